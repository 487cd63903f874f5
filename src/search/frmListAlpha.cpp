/*
 * Builds the List Alphabetically dialog: a combo of key fields, Set Start and Set End buttons that
 * open frmCriteria, and Report Setup, OK and Cancel. Form_Load runs inside the constructor: it
 * clears gDialogCancelled, fills the combo and refuses the list when no key field exists. The
 * start and end points are kept only by the criteria dialog through globals. OK stores the chosen
 * field in gKeyField, and Cancel or Escape sets gDialogCancelled.
 */
#include "search/frmListAlpha.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "dialogs/qt_formkit.h"
#include "search/frmCriteria.h"
#include "search/frmSearch.h"
#include "search/listcommands.h"
#include "search/qt_criteriarows.h"
#include "storage/globals.h"

namespace {
constexpr int kClientWidthTwips = 6420;
constexpr int kClientHeightTwips = 2415;
}  // namespace

frmListAlpha::frmListAlpha(QWidget* parent) : QDialog(parent) {
    setObjectName("frmListAlpha");
    setFont(ProgramFont());
    setWindowTitle("List Alphabetically");
    Label1 = new QLabel("Key Field:", this);
    Label1->setObjectName("Label1");
    cboKeyFields = new QComboBox(this);
    cboKeyFields->setObjectName("cboKeyFields");
    cmdSetStart = DialogButton(this, "cmdSetStart", "Set &Start");
    cmdSetEnd = DialogButton(this, "cmdSetEnd", "Set &End");
    cmdRptSetup = DialogButton(this, "cmdRptSetup", "&Report Setup");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(cboKeyFields, 1, 0, 1, 2);
    grid->addWidget(cmdSetStart, 2, 0);
    grid->addWidget(cmdSetEnd, 2, 1);
    grid->addWidget(cmdRptSetup, 0, 2);
    grid->addWidget(cmdOK, 1, 2);
    grid->addWidget(cmdCancel, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    Form_Load();
    connect(cmdOK, &QPushButton::clicked, this, &frmListAlpha::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmListAlpha::cmdCancel_Click);
    connect(cmdSetStart, &QPushButton::clicked, this, &frmListAlpha::cmdSetStart_Click);
    connect(cmdSetEnd, &QPushButton::clicked, this, &frmListAlpha::cmdSetEnd_Click);
    connect(cmdRptSetup, &QPushButton::clicked, this, &frmListAlpha::cmdRptSetup_Click);
    setMinimumSize(TwipsToPixelsX(kClientWidthTwips), TwipsToPixelsY(kClientHeightTwips));
    adjustSize();
    CenterForm(this);
}

void frmListAlpha::Form_Load() {
    // Clears a cancel left by an earlier dialog. This runs before exec(), because Form_Load is
    // called from the constructor.
    gDialogCancelled = false;
    FillIndexList(cboKeyFields);
    // An empty combo means there is no field to sort by, so the refusal runs during construction,
    // before the dialog can be shown.
    if (cboKeyFields->count() == 0) RefuseListWithoutKeyField();
}

void frmListAlpha::cmdOK_Click() {
    // Cleared again because cancelling a Set Start or Set End criteria dialog sets
    // gDialogCancelled to true, which would otherwise make this accepted list look cancelled.
    gDialogCancelled = false;
    gKeyField = SelectedKeyField(cboKeyFields);
    done(Accepted);
}

void frmListAlpha::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

void frmListAlpha::reject() { cmdCancel_Click(); }

void frmListAlpha::cmdSetStart_Click() {
    // The mode must be set before frmCriteria is constructed, because its constructor picks its
    // title and list from gCriteriaMode.
    gCriteriaMode = kCriteriaStart;
    frmCriteria form(this);
    // The result of exec() is ignored: the criteria dialog's effects reach the caller only through
    // globals.
    form.exec();
}

void frmListAlpha::cmdSetEnd_Click() {
    gCriteriaMode = kCriteriaEnd;
    frmCriteria form(this);
    form.exec();
}

void frmListAlpha::cmdRptSetup_Click() {
    if (gShowReportSettings) gShowReportSettings(this);
}
