// The "Report Maintenance" dialog: the list of report layouts, the current report, and
// the buttons of the maintenance commands (ReportMaintenance does the work).
#pragma once

#include <QDialog>

#include "reports/reportmaint.h"

class QLabel;
class QListWidget;
class QPushButton;

class frmRptMaintenance : public QDialog {
    Q_OBJECT
public:
    explicit frmRptMaintenance(QWidget* parent = nullptr);

    QLabel* lblReport;
    QListWidget* lstReport;
    QLabel* Label1;
    QLabel* lblCurrentReport;
    QPushButton* cmdNew;
    QPushButton* cmdDesign;
    QPushButton* cmdCopy;
    QPushButton* cmdRename;
    QPushButton* cmdDelete;
    QPushButton* cmdSelect;
    QPushButton* cmdOK;

protected:
    void reject() override;

private:
    // Shows the list, its selection, the current report and which buttons work.
    void FillList();
    void Run(void (ReportMaintenance::*command)());

    ReportMaintenance maintenance_;
};

// Reports > Report Maintenance.
void ShowReportMaintenance(QWidget* parent);
