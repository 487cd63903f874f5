/*
 * Builds the search dialog and carries its choices between the shared search state and the screen.
 * The criteria boxes sit beside the order choice, the key-field list and the start and end
 * buttons. Form_Load fills the boxes from gSearchCriteria, lists the key fields and forces
 * sequential order when there are none. The order buttons then enable or disable the alphabetical
 * controls and mark the key field's row in red. OK passes the box texts, the chosen key field and
 * the order to AcceptSearchDialog and closes only on its consent; Cancel, Escape and the close box
 * set gDialogCancelled.
 */
#include "search/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/qt_formkit.h"
#include "search/frmCriteria.h"
#include "search/listcommands.h"
#include "search/qt_criteriarows.h"
#include "search/runsearch.h"
#include "storage/catalog.h"
#include "storage/globals.h"

// Empty until something assigns it; cmdRptSetup_Click then does nothing.
std::function<void(QWidget* parent)> gShowReportSettings;

namespace {

// Client area in twips, handed to SizeToLayout once the layout exists.
constexpr int kClientWidthTwips = 9030;
constexpr int kClientHeightTwips = 6780;
constexpr int kCriteriaRows = 20;  // fields 0 to 19: field 20 carries the attachments

constexpr const char* kHelpText =
    "If you are doing an alphabetical search, the line used to set the alphabetical order for the search is "
    "highlighted in red. If no information is entered for this line, the search may take a long time. If text is "
    "entered on this line, the search looks only for exact matches of that text. Example: enter \"Love\" on the "
    "Song Title line to find all songs that start with the word \"Love\".";

}  // namespace

// Form_Load runs before any signal is connected, so the setChecked calls it makes reach no slot
// and its explicit handler calls are the only ones.
frmSearch::frmSearch(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSearch");
    setFont(ProgramFont());
    setWindowTitle("Search");

    auto* order = new QGroupBox("Search Order", this);
    optAlpha = new QRadioButton("&Alphabetically By Key Field", order);
    optAlpha->setObjectName("optAlpha");
    optSequential = new QRadioButton("Entire Catalog Se&quentially", order);
    optSequential->setObjectName("optSequential");
    auto* orderBox = new QVBoxLayout(order);
    orderBox->addWidget(optAlpha);
    orderBox->addWidget(optSequential);

    auto* setup = new QGroupBox("Alphabetical Search Order Setup", this);
    cmdSetStart = DialogButton(setup, "cmdSetStart", "Set &Start");
    cmdSetEnd = DialogButton(setup, "cmdSetEnd", "Set &End");
    cboKeyFields = new QComboBox(setup);
    cboKeyFields->setObjectName("cboKeyFields");
    auto* setupGrid = new QGridLayout(setup);
    setupGrid->addWidget(cmdSetStart, 0, 0);
    setupGrid->addWidget(cmdSetEnd, 0, 1);
    setupGrid->addWidget(new QLabel("Key Field:", setup), 1, 0, 1, 2);
    setupGrid->addWidget(cboKeyFields, 2, 0, 1, 2);

    auto* criteria = new QGroupBox("Field Search Criteria", this);
    // The label column's width in twips comes from the field-name length times the widest
    // character, less 800.
    rows = new CriteriaRows(criteria, kCriteriaRows, kFieldNameLength * gMaxCharWidth - 800);
    auto* criteriaBox = new QVBoxLayout(criteria);
    criteriaBox->addWidget(rows);

    Label5 = new QLabel("Enter text to search for on the appropriate line(s).", this);
    Label5->setObjectName("Label5");
    Label5->setWordWrap(true);
    Label7 = new QLabel(kHelpText, this);
    Label7->setObjectName("Label7");
    Label7->setWordWrap(true);
    cmdClear = DialogButton(this, "cmdClear", "Clear");
    cmdRptSetup = DialogButton(this, "cmdRptSetup", "&Report/Output Setup");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    cmdSrcSetup = DialogButton(this, "cmdSrcSetup", "Search Setu&p");
    cmdSrcSetup->hide();
    chkCaseSense = new QCheckBox("Case Sensiti&ve", this);
    chkCaseSense->setObjectName("chkCaseSense");
    chkCaseSense->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(order);
    right->addWidget(setup);
    right->addWidget(Label5);
    right->addWidget(Label7);
    right->addStretch(1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdClear, 0, 0);
    buttons->addWidget(cmdRptSetup, 0, 1);
    buttons->addWidget(cmdOK, 1, 0);
    buttons->addWidget(cmdCancel, 1, 1);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(12, 12, 12, 12);
    top->addWidget(criteria);
    top->addLayout(right);
    // Both texts wrap within 3600 twips, so the long help text cannot widen the right-hand column.
    Label7->setMaximumWidth(TwipsToPixelsX(3600));
    Label5->setMaximumWidth(TwipsToPixelsX(3600));

    Form_Load();

    // Connected after loading, so only a later change of key field recolours the rows.
    connect(cboKeyFields, &QComboBox::currentIndexChanged, this, [this] { cboKeyFields_Click(); });
    // Switching order toggles both buttons; the one losing its check gets false and returns at
    // once, so only the newly chosen order acts.
    connect(optAlpha, &QRadioButton::toggled, this, &frmSearch::optAlpha_Click);
    connect(optSequential, &QRadioButton::toggled, this, &frmSearch::optSequential_Click);
    // clicked fires on user action only; the checked state reaches the handler as 1 or 0.
    connect(chkCaseSense, &QCheckBox::clicked, this, [this] { chkCaseSense_Click(chkCaseSense->isChecked() ? 1 : 0); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::cmdCancel_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmSearch::cmdClear_Click);
    connect(cmdSetStart, &QPushButton::clicked, this, &frmSearch::cmdSetStart_Click);
    connect(cmdSetEnd, &QPushButton::clicked, this, &frmSearch::cmdSetEnd_Click);
    connect(cmdSrcSetup, &QPushButton::clicked, this, &frmSearch::cmdSrcSetup_Click);
    connect(cmdRptSetup, &QPushButton::clicked, this, &frmSearch::cmdRptSetup_Click);

    SizeToLayout(this, kClientWidthTwips, kClientHeightTwips);
    CenterForm(this);
}

// With an empty key-field list the shared mode is overwritten with sequential, so an alphabetical
// mode saved earlier cannot select a disabled button.
void frmSearch::Form_Load() {
    rows->Show(gSearchCriteria, gSearchCriteriaCount);
    FillIndexList(cboKeyFields);
    if (cboKeyFields->count() == 0) {
        optAlpha->setEnabled(false);
        gSearchMode = kSearchSequential;
    }
    chkCaseSense->setChecked(gCaseSensitive);
    // The handler is called directly because no signal is connected yet.
    if (gSearchMode == kSearchAlpha) {
        optAlpha->setChecked(true);
        optAlpha_Click(true);
    } else {
        optSequential->setChecked(true);
        optSequential_Click(true);
    }
}

// Rows whose label text equals the chosen name turn red; an empty list yields an empty name, which
// marks none.
void frmSearch::cboKeyFields_Click() { rows->MarkRowsNamed(cboKeyFields->currentText()); }

void frmSearch::optAlpha_Click(bool value) {
    if (!value) return;
    // Case sensitivity is disabled here while the alphabetical order is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSetStart, cmdSetEnd, cboKeyFields}) w->setEnabled(true);
    chkCaseSense->setEnabled(false);
    cboKeyFields_Click();
}

void frmSearch::optSequential_Click(bool value) {
    if (!value) return;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSetStart, cmdSetEnd, cboKeyFields}) w->setEnabled(false);
    // An empty name removes the red marking from every row.
    rows->MarkRowsNamed(QString());
}

// The setting is written to the catalog's settings at once, not on OK.
void frmSearch::chkCaseSense_Click(int value) { SetCaseSensitive(value != 0); }

void frmSearch::cmdOK_Click() {
    // A refusal keeps the dialog open, with whatever message AcceptSearchDialog gave.
    if (AcceptSearchDialog(rows->Texts(), SelectedKeyField(cboKeyFields), optAlpha->isChecked())) done(Accepted);
}

void frmSearch::cmdCancel_Click() {
    // Set before closing so the caller skips the search.
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close box come here too, so every way out other than OK sets gDialogCancelled.
void frmSearch::reject() { cmdCancel_Click(); }

void frmSearch::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The criteria are typed at once: the first line of the catalog takes the keys.
    for (int i = 0; i < rows->Rows(); ++i) {
        // Fields of length zero have hidden boxes that cannot take focus; when no field is in use
        // the focus stays where Qt put it.
        if (!rows->Used(i)) continue;
        rows->txtFieldData[static_cast<size_t>(i)]->setFocus();
        return;
    }
}

void frmSearch::cmdClear_Click() { rows->ClearTexts(); }

void frmSearch::ShowCriteria(int mode) {
    // The mode is stored in shared state before the criteria dialog is built; its result is not
    // examined here.
    gCriteriaMode = mode;
    frmCriteria form(this);
    form.exec();
}

void frmSearch::cmdSetStart_Click() { ShowCriteria(kCriteriaStart); }
void frmSearch::cmdSetEnd_Click() { ShowCriteria(kCriteriaEnd); }
void frmSearch::cmdSrcSetup_Click() { ShowCriteria(kCriteriaSearch); }

void frmSearch::cmdRptSetup_Click() {
    if (gShowReportSettings) gShowReportSettings(this);
}
