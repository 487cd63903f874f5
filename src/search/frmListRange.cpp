/*
 * Builds the List Range dialog: two frameless boxes for the first and last entry number, plus
 * Report Setup, OK and Cancel. Form_Load fills each box from gRangeStart or gRangeEnd. Keys sent
 * to either box pass through this dialog's eventFilter, which drops those that RefusedKey turns
 * down with NumberKeyPasses, on top of the TakeDigitsOnly set on each box. OK passes both texts to
 * AcceptListRange, which may rewrite the end text and chooses the box that gets the focus when it
 * refuses. Cancel and Escape set gDialogCancelled.
 */
#include "search/frmListRange.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/promptkeys.h"
#include "dialogs/qt_formkit.h"
#include "platform/qt_text.h"
#include "search/frmSearch.h"
#include "search/listcommands.h"
#include "storage/globals.h"

namespace {
constexpr int kClientWidthTwips = 5355;
constexpr int kClientHeightTwips = 1665;

// Both number boxes are built the same way: without a frame (paintEvent draws one) and held to
// digits by TakeDigitsOnly.
QLineEdit* NumberBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFrame(false);
    TakeDigitsOnly(box);
    return box;
}
}  // namespace

frmListRange::frmListRange(QWidget* parent) : QDialog(parent) {
    setObjectName("frmListRange");
    setFont(ProgramFont());
    setWindowTitle("List Range");
    Label1 = new QLabel("Start #", this);
    Label1->setObjectName("Label1");
    txtStartRec = NumberBox(this, "txtStartRec");
    Label2 = new QLabel("End #", this);
    Label2->setObjectName("Label2");
    txtEndRec = NumberBox(this, "txtEndRec");
    cmdRptSetup = DialogButton(this, "cmdRptSetup", "&Report Setup");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    // Installing the dialog as filter lets eventFilter see each key before the box does.
    for (QLineEdit* box : {txtStartRec, txtEndRec}) box->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtStartRec, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(txtEndRec, 0, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRptSetup);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    Form_Load();
    connect(cmdOK, &QPushButton::clicked, this, &frmListRange::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmListRange::cmdCancel_Click);
    connect(cmdRptSetup, &QPushButton::clicked, this, &frmListRange::cmdRptSetup_Click);
    setMinimumSize(TwipsToPixelsX(kClientWidthTwips), TwipsToPixelsY(kClientHeightTwips));
    adjustSize();
    CenterForm(this);
}

void frmListRange::Form_Load() {
    // A value of 0 or less leaves its box empty instead of showing a number; for example,
    // gRangeStart 0 shows a blank start box.
    if (gRangeStart > 0) txtStartRec->setText(QString::number(gRangeStart));
    if (gRangeEnd > 0) txtEndRec->setText(QString::number(gRangeEnd));
}

void frmListRange::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtStartRec->setFocus();
}

void frmListRange::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    // Each box has no frame of its own, so every repaint draws a 3D frame around both boxes.
    for (QLineEdit* box : {txtStartRec, txtEndRec}) Draw3DFrame(painter, box);
}

bool frmListRange::eventFilter(QObject* watched, QEvent* event) {
    // Returning true drops the event, so a refused key never reaches the box; any other object or
    // event goes to QDialog's own filter.
    if ((watched == txtStartRec || watched == txtEndRec) && RefusedKey(event, NumberKeyPasses)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmListRange::cmdOK_Click() {
    // end is passed by reference and put back into the box whether or not the range is accepted,
    // so any change AcceptListRange makes to it is shown.
    Text end = FromQt(txtEndRec->text());
    // Start gets the focus after a refusal unless AcceptListRange changes focus to the end box.
    RangeBox focus = RangeBox::Start;
    const bool accepted = AcceptListRange(FromQt(txtStartRec->text()), end, focus);
    txtEndRec->setText(ToQt(end));
    if (accepted) {
        done(Accepted);
        return;
    }
    (focus == RangeBox::Start ? txtStartRec : txtEndRec)->setFocus();
}

void frmListRange::cmdCancel_Click() {
    // The flag is set before done() so the caller, which lists the range only when it is clear,
    // sees the cancel.
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close button also go through cmdCancel_Click, so they set gDialogCancelled too.
void frmListRange::reject() { cmdCancel_Click(); }

void frmListRange::cmdRptSetup_Click() {
    if (gShowReportSettings) gShowReportSettings(this);
}
