// The seam to the report dialogs the output logic opens: the title dialog of a printed
// list, the font dialog and the printer setup dialog. The program installs the Qt forms
// (qt_reportdialogs.h); tests install ScriptedReportDialogs (scripted_reportdialogs.h).
#pragma once

#include <string>

#include "storage/globals.h"

// A font chosen in the font dialog.
struct FontPick {
    std::string face;
    int weight = 400;  // 700 = bold
    bool italic = false;
    bool underline = false;
};

class ReportDialogSeam {
public:
    virtual ~ReportDialogSeam() = default;
    // The title dialog: true with the title typed on OK, false on No Title
    // (gDialogCancelled set as the dialog protocol asks).
    virtual bool AskTitle(Text& title) = 0;
    // The font dialog, starting from the last choice of the run: the point size chosen,
    // 0 when the dialog was cancelled (pick unchanged then).
    virtual int GetFont(FontPick& pick) = 0;
    // The printer setup dialog.
    virtual void PrintSetup() = 0;
};

// The dialogs in use; until others are installed, No Title, a cancelled font dialog and
// no setup dialog.
ReportDialogSeam& ReportDialogs();
void InstallReportDialogs(ReportDialogSeam* dialogs);
