// The program's entry: one running copy per program directory, then the main window,
// whose start-up runs before it is first shown.
#include "dialogs/qt_prompts.h"
#include "entry/attachments.h"
#include "mainwindow/frmWrongCatalog.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_appwindow.h"
#include "platform/qt_application.h"
#include "platform/qt_helpviewer.h"
#include "platform/qt_hourglass.h"
#include "platform/qt_keyforward.h"
#include "platform/qt_keys.h"
#include "platform/qt_messages.h"
#include "platform/qt_printer.h"
#include "platform/qt_programrunner.h"
#include "platform/qt_progress.h"
#include "platform/qt_single_instance.h"
#include "platform/qt_sounddevice.h"
#include "platform/qt_waveplayer.h"
#include "reports/qt_reportdialogs.h"
#include "storage/settings.h"
#include "storage/text1252.h"

int main(int argc, char** argv) {
    ZelApplication app(argc, argv);
    QApplication::setApplicationName("zel");

    QtMessages messages;
    // Messages go in first so that a lock failure can still be shown in a box.
    InstallMessages(&messages);
    const std::string programDir = FindProgramDir();
    SingleInstance instance(programDir);
    // TryLock fails either because another copy holds the lock or because the program folder
    // cannot be written; HeldByAnotherCopy tells the two apart.
    if (!instance.TryLock()) {
        if (!instance.HeldByAnotherCopy()) {
            MsgBox("Cannot start: the program folder " + AnsiFromUtf8(programDir) + " cannot be written.", MsgButtons::OK,
                   MsgIcon::Critical);
            InstallMessages(nullptr);
            return 1;
        }
        // Another copy runs: it comes to the front, and this one ends without a window.
        instance.AskRunningCopyToRaise();
        InstallMessages(nullptr);
        return 0;
    }
    // A later copy's request to raise brings this copy's window to the front.
    instance.Listen([] { RaiseAppWindow(); });

    QtProgress progress;
    QtHourglass hourglass;
    QtHelpViewer help;
    QtProgramRunner runner;
    InstallProgramRunner(&runner);
    QtSoundDevice sound;
    InstallProgress(&progress);
    InstallHourglass(&hourglass);
    InstallHelpViewer(&help);
    InstallSoundDevice(&sound);
    // A player is made only when there is an audio output to play on.
    std::unique_ptr<WavePlayer> player = CreateQtWavePlayer();
    // player is null when no player was made, so null is installed in that case.
    InstallPlayer(player.get());
    SetUpSound();
    QtPrompts prompts;
    InstallPrompts(&prompts);
    QtKeys keys;
    KeyForwarding forwarding;
    QtPrinter printer;
    InstallPrinter(&printer);
    // The report dialogs take the printer, so the printer is declared first and outlives them.
    QtReportDialogs reportDialogs(printer);
    InstallReportDialogs(&reportDialogs);
    InstallWrongCatalogForm();

    frmZELMain window;
    // When Form_Load returns false the program ends with status 0 and no window is shown.
    if (!window.Form_Load()) return 0;
    window.show();
    window.activateWindow();
    const int status = QApplication::exec();
    // The seams are removed after the event loop and before the local objects they point to are
    // destroyed at the end of main.
    InstallMessages(nullptr);
    InstallProgress(nullptr);
    InstallHourglass(nullptr);
    InstallHelpViewer(nullptr);
    InstallProgramRunner(nullptr);
    InstallSoundDevice(nullptr);
    InstallPlayer(nullptr);
    InstallPrompts(nullptr);
    InstallReportDialogs(nullptr);
    InstallPrinter(nullptr);
    return status;
}
