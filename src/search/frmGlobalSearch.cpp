/*
 * Builds the Global Search dialog: a frameless line for the search text, a case box, and Report
 * Setup, OK and Cancel buttons. Form_Load fills both controls from gCaseSensitive and gSearchText.
 * Each click on the case box calls SetCaseSensitive straight away, even if the dialog is later
 * cancelled. OK passes the text to AcceptGlobalSearch and closes only when that returns true.
 * Cancel, Escape and closing set gDialogCancelled.
 */
#include "search/frmGlobalSearch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "platform/qt_text.h"
#include "search/frmSearch.h"
#include "search/listcommands.h"
#include "storage/globals.h"

namespace {
constexpr int kClientWidthTwips = 6030;
constexpr int kClientHeightTwips = 1950;
}  // namespace

frmGlobalSearch::frmGlobalSearch(QWidget* parent) : QDialog(parent) {
    setObjectName("frmGlobalSearch");
    setFont(ProgramFont());
    setWindowTitle("Global Search");
    txtGlobalString = new QLineEdit(this);
    txtGlobalString->setObjectName("txtGlobalString");
    txtGlobalString->setFrame(false);
    txtGlobalString->setValidator(new AnsiValidator(txtGlobalString));
    chkCaseSense = new QCheckBox("Case Sensiti&ve", this);
    chkCaseSense->setObjectName("chkCaseSense");
    cmdRptSetup = DialogButton(this, "cmdRptSetup", "&Report Setup");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(txtGlobalString, 0, 0, 1, 4);
    grid->addWidget(chkCaseSense, 1, 0);
    grid->addWidget(cmdRptSetup, 1, 1);
    grid->addWidget(cmdOK, 1, 2);
    grid->addWidget(cmdCancel, 1, 3);
    grid->setColumnStretch(0, 1);

    Form_Load();
    // clicked fires only on user action, not on the setChecked in Form_Load, and its state is
    // turned into the 0 or 1 that chkCaseSense_Click takes.
    connect(chkCaseSense, &QCheckBox::clicked, this, [this] { chkCaseSense_Click(chkCaseSense->isChecked() ? 1 : 0); });
    connect(cmdOK, &QPushButton::clicked, this, &frmGlobalSearch::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGlobalSearch::cmdCancel_Click);
    connect(cmdRptSetup, &QPushButton::clicked, this, &frmGlobalSearch::cmdRptSetup_Click);
    // The minimum size comes from the twip constants; adjustSize can then grow the dialog to fit
    // the layout.
    setMinimumSize(TwipsToPixelsX(kClientWidthTwips), TwipsToPixelsY(kClientHeightTwips));
    adjustSize();
    CenterForm(this);
}

void frmGlobalSearch::Form_Load() {
    chkCaseSense->setChecked(gCaseSensitive);
    txtGlobalString->setText(ToQt(gSearchText));
}

void frmGlobalSearch::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtGlobalString->setFocus();
}

void frmGlobalSearch::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    // The text line was made frameless, so each repaint draws its 3D frame on the dialog around
    // it.
    Draw3DFrame(painter, txtGlobalString);
}

void frmGlobalSearch::chkCaseSense_Click(int value) { SetCaseSensitive(value != 0); }

void frmGlobalSearch::cmdOK_Click() {
    // When AcceptGlobalSearch refuses the text, the dialog stays open and the focus returns to the
    // line for correction.
    if (AcceptGlobalSearch(FromQt(txtGlobalString->text()))) {
        done(Accepted);
        return;
    }
    txtGlobalString->setFocus();
}

void frmGlobalSearch::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

void frmGlobalSearch::reject() { cmdCancel_Click(); }

void frmGlobalSearch::cmdRptSetup_Click() {
    // gShowReportSettings may be empty, and then the button does nothing.
    if (gShowReportSettings) gShowReportSettings(this);
}
