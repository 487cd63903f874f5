/*
 * Keeps the report dialogs in use behind one pointer: a built-in set answering No Title, a
 * cancelled font dialog and no setup serves until others are installed, and after null.
 */
#include "reports/reportdialogs.h"

namespace {

class NoReportDialogs final : public ReportDialogSeam {
public:
    bool AskTitle(Text&) override {
        gDialogCancelled = true;
        return false;
    }
    int GetFont(FontPick&) override { return 0; }
    void PrintSetup() override {}
};

NoReportDialogs gNoDialogs;
ReportDialogSeam* gDialogs = &gNoDialogs;

}  // namespace

ReportDialogSeam& ReportDialogs() { return *gDialogs; }

void InstallReportDialogs(ReportDialogSeam* dialogs) { gDialogs = dialogs ? dialogs : &gNoDialogs; }
