/*
 * Shows the list of report formats and drives a ReportMaintenance object that holds the names, the
 * selection and the commands. Each button runs one command through Run, which then rebuilds the
 * list and the button states from maintenance_, so the widgets only mirror its state. Selection
 * flows the other way: a change of row tells maintenance_ which row is selected. maintenance_
 * reaches the layout designer through a callback that opens it with this dialog as parent.
 */
#include "reports/frmRptMaintenance.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/qt_place.h"
#include "platform/qt_text.h"
#include "reports/frmRptSetup.h"

namespace {

// All command buttons share one column, width and height; only their top, in twips, differs.
QPushButton* Button(QWidget* parent, const char* name, const char* text, int top) {
    auto* b = DialogButton(parent, name, text);
    PlaceTwips(b, 3480, top, 1440, 390);
    return b;
}

}  // namespace

// maintenance_ gets the designer launcher as a callback, so editing a layout opens the designer
// over this dialog.
frmRptMaintenance::frmRptMaintenance(QWidget* parent)
    : QDialog(parent), maintenance_([this](const std::string& suffix) { return RunLayoutDesigner(this, suffix); }) {
    setObjectName("frmRptMaintenance");
    setFont(ProgramFont());
    setWindowTitle("Report Maintenance");
    setFixedSize(TwipsToPixelsX(5220), TwipsToPixelsY(3900));
    lblReport = new QLabel("Report Formats", this);
    lblReport->setObjectName("lblReport");
    PlaceTwips(lblReport, 240, 150, 2880, 285);
    lstReport = new QListWidget(this);
    lstReport->setObjectName("lstReport");
    PlaceTwips(lstReport, 240, 450, 2880, 2565);
    Label1 = new QLabel("Current Report:", this);
    Label1->setObjectName("Label1");
    PlaceTwips(Label1, 240, 3210, 1500, 285);
    lblCurrentReport = new QLabel(this);
    lblCurrentReport->setObjectName("lblCurrentReport");
    PlaceTwips(lblCurrentReport, 1740, 3210, 1380, 285);
    cmdNew = Button(this, "cmdNew", "&New", 450);
    cmdDesign = Button(this, "cmdDesign", "&Edit", 900);
    cmdCopy = Button(this, "cmdCopy", "&Copy", 1350);
    cmdRename = Button(this, "cmdRename", "&Rename", 1800);
    cmdDelete = Button(this, "cmdDelete", "&Delete", 2250);
    cmdSelect = Button(this, "cmdSelect", "&Select", 2700);
    cmdOK = Button(this, "cmdOK", "&OK", 3210);
    cmdOK->setDefault(true);  // Enter; Escape closes the dialog as well
    CenterForm(this);

    // maintenance_ loads its names before the widgets are filled from it. The connections come
    // after, so this first fill reaches no slot.
    maintenance_.FillList();
    FillList();

    connect(cmdNew, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::New); });
    connect(cmdDesign, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::Edit); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::Copy); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::Rename); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::Delete); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { Run(&ReportMaintenance::SelectReport); });
    connect(lstReport, &QListWidget::itemDoubleClicked, this, [this] { Run(&ReportMaintenance::SelectReport); });
    connect(lstReport, &QListWidget::currentRowChanged, this, [this](int row) { maintenance_.SetSelected(row); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmRptMaintenance::FillList() {
    // Blocks lstReport's signals while rebuilding, so clear and setCurrentRow cannot call
    // SetSelected and overwrite the selection held by maintenance_.
    const QSignalBlocker quiet(lstReport);
    lstReport->clear();
    for (const Text& name : maintenance_.Names()) lstReport->addItem(ToQt(name));
    lstReport->setCurrentRow(maintenance_.Selected());
    lblCurrentReport->setText(ToQt(gReportName));
    // Edit, Copy, Rename and Delete need both a listed report and permission for changes. New
    // needs only the permission, and Select needs only a listed report.
    const bool listed = maintenance_.ReportButtonsEnabled();
    const bool changes = ReportMaintenance::ChangesAllowed();
    cmdNew->setEnabled(changes);
    for (QPushButton* b : {cmdDesign, cmdCopy, cmdRename, cmdDelete}) b->setEnabled(listed && changes);
    cmdSelect->setEnabled(listed);
}

// Takes a member pointer so every command shares the refresh after it, keeping the list and
// buttons in step with whatever the command changed.
void frmRptMaintenance::Run(void (ReportMaintenance::*command)()) {
    (maintenance_.*command)();
    FillList();
}

// Escape closes the dialog as OK does.
void frmRptMaintenance::reject() { accept(); }

// Runs the dialog modally; it lives on the stack and is destroyed on return.
void ShowReportMaintenance(QWidget* parent) {
    frmRptMaintenance form(parent);
    form.exec();
}
