/*
 * Finds the help file in the program directory and gives it to the installed help viewer. An
 * exclamation box names the file when it is missing or when the viewer declines it.
 */
#include "mainwindow/help.h"

#include "platform/helpviewer.h"
#include "platform/messages.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/text1252.h"

std::string HelpFilePath() { return JoinPath(gProgramDir, "ZELHELP.HLP"); }

void ShowHelpContents() {
    const std::string path = HelpFilePath();
    if (!FileExists(path)) {
        MsgBox("Help is not available: the help file " + AnsiFromUtf8(path) + " is missing.", MsgButtons::OK,
               MsgIcon::Exclamation);
        return;
    }
    if (!HelpViewer().ShowContents(ResolvePath(path)))
        MsgBox("Help is not available: no program on this desktop shows the help file " + AnsiFromUtf8(path) + ".",
               MsgButtons::OK, MsgIcon::Exclamation);
}
