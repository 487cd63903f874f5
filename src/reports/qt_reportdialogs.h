// The report dialogs of the program: the title dialog, the font dialog (the choice is
// kept for the run and starts the next dialog) and the printer setup dialog on the
// printer's settings.
#pragma once

#include <QFont>

#include "reports/reportdialogs.h"

class QtPrinter;

class QtReportDialogs final : public ReportDialogSeam {
public:
    explicit QtReportDialogs(QtPrinter& printer);
    bool AskTitle(Text& title) override;
    int GetFont(FontPick& pick) override;
    void PrintSetup() override;

private:
    QtPrinter& printer_;
    QFont choice_;  // FontChoice: the last font chosen in the run
};
