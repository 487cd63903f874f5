// The main window's print and report commands: Print Setup, Print Current Entry, Eject
// Page, Totals and Reports > Setup.
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "reports/frmReportDest.h"
#include "reports/printcommands.h"
#include "reports/reportdialogs.h"

void frmZELMain::mnuFPrintSetup_Click() { ReportDialogs().PrintSetup(); }

void frmZELMain::mnuVPrintEntry_Click() { PrintCurrentEntry(); }

void frmZELMain::mnuFEjectPage_Click() { EjectPage(); }

void frmZELMain::mnuVTotals_Click() {
    TotalEntries([this](bool enabled) { setEnabled(enabled); });
}

void frmZELMain::mnuOSetup_Click() {
    MainView view(*this);
    ShowReportSetup(view, this);
}
