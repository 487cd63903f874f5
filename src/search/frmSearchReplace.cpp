/*
 * Builds the fixed-size search-and-replace dialog from twip-placed widgets and loads it with the
 * last search text, entry 1 and the fields in use. OK checks the search text and the starting
 * entry, then copies every choice into shared globals and accepts. ShowSearchReplace marks the
 * dialog cancelled before showing it, so every exit except a successful OK makes it answer false.
 */
#include "search/frmSearchReplace.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "dialogs/promptkeys.h"
#include "dialogs/qt_place.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "search/replace.h"
#include "storage/globals.h"
#include "storage/text1252.h"

namespace {

// Places a label at a twip position, converted to pixels.
QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    QLabel* label = DialogLabel(parent, name, text);
    label->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    return label;
}

// Boxes are frameless and 288 twips high; paintEvent draws their sunken frames around them.
QLineEdit* AddBox(QWidget* parent, const char* name, int left, int top, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFrame(false);
    PlaceTwips(box, left, top, width, 288);
    return box;
}

}  // namespace

frmSearchReplace::frmSearchReplace(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSearchReplace");
    setFont(ProgramFont());
    setWindowTitle("Search and Replace");
    setFixedSize(TwipsToPixelsX(6000), TwipsToPixelsY(4200));

    Label1 = AddLabel(this, "Label1", "Search For:", 200, 120);
    txtSearchString = AddBox(this, "txtSearchString", 240, 480, 5532);
    txtSearchString->setValidator(new AnsiValidator(txtSearchString));
    Label2 = AddLabel(this, "Label2", "Replace With:", 200, 960);
    txtReplaceString = AddBox(this, "txtReplaceString", 240, 1320, 5532);
    txtReplaceString->setValidator(new AnsiValidator(txtReplaceString));
    Label4 = AddLabel(this, "Label4", "Starting Record:", 200, 1680);
    txtStartRec = AddBox(this, "txtStartRec", 240, 2016, 972);
    // Keys other than those NumberKeyPasses allows are also stopped in eventFilter.
    TakeDigitsOnly(txtStartRec);
    txtStartRec->installEventFilter(this);

    Panel3D1 = new QFrame(this);
    Panel3D1->setObjectName("Panel3D1");
    Panel3D1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceTwips(Panel3D1, 210, 2520, 5535, 975);
    optField = new QRadioButton("Field Replace", Panel3D1);
    optField->setObjectName("optField");
    optField->move(TwipsToPixelsX(3000), TwipsToPixelsY(240));
    optGlobal = new QRadioButton("Global Replace", Panel3D1);
    optGlobal->setObjectName("optGlobal");
    optGlobal->move(TwipsToPixelsX(3000), TwipsToPixelsY(600));
    Label3 = AddLabel(Panel3D1, "Label3", "Fields:", 240, 120);
    cboFields = new QComboBox(Panel3D1);
    cboFields->setObjectName("cboFields");
    PlaceTwips(cboFields, 240, 360, 2052, 315);

    cmdOK = DialogButton(this, "cmdOK", "&OK");
    PlaceTwips(cmdOK, 3240, 3600, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    PlaceTwips(cmdCancel, 4560, 3600, 1092, 372);
    setTabOrder(txtSearchString, txtReplaceString);
    setTabOrder(txtReplaceString, txtStartRec);

    // Loading: the last text searched, the fields in use, the field scope, entry 1.
    CenterForm(this);
    txtSearchString->setText(ToQt(gSearchText));
    txtStartRec->setText("1");
    // Only fields with a nonzero length are listed, each carrying its field number as item data;
    // with fields 0 and 3 in use, list position 1 carries 3.
    for (int f = 0; f <= kMaxFieldNo; ++f)
        if (gHeader.FieldLength[static_cast<size_t>(f)] > 0)
            cboFields->addItem(ToQt(RTrim(gFieldDefs[static_cast<size_t>(f)].Name)), f);
    if (cboFields->count() > 0) cboFields->setCurrentIndex(0);
    optField->setChecked(true);
    // In read-only use only Cancel can close the dialog.
    cmdOK->setEnabled(!IsReadOnlyUse());

    // Choosing Global Replace unchecks Field Replace and so disables the field list.
    connect(optField, &QRadioButton::toggled, cboFields, &QComboBox::setEnabled);
    connect(cmdOK, &QPushButton::clicked, this, &frmSearchReplace::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearchReplace::cmdCancel_Click);
}

bool frmSearchReplace::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the refused key before the box sees it.
    if (watched == txtStartRec && RefusedKey(event, NumberKeyPasses)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmSearchReplace::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    // Drawn after the base painting so the frames lie on top of the dialog's background.
    Draw3DFrame(painter, txtSearchString);
    Draw3DFrame(painter, txtReplaceString);
    Draw3DFrame(painter, txtStartRec);
}

void frmSearchReplace::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtSearchString->setFocus();
}

void frmSearchReplace::cmdOK_Click() {
    if (txtSearchString->text().isEmpty()) {
        MsgBox("No Search Text Specified");
        txtSearchString->setFocus();
        return;
    }
    // A zero here is taken as a start beyond the last entry: the box is reset to the entry count
    // and the dialog stays open.
    const int32_t start = ReplaceStartFrom(FromQt(txtStartRec->text()), gHeader.EntryCount);
    if (start == 0) {
        MsgBox("Starting Record is too large!");
        txtStartRec->setText(QString::number(gHeader.EntryCount));
        txtStartRec->setFocus();
        return;
    }
    gSearchText = FromQt(txtSearchString->text());
    gReplaceText = FromQt(txtReplaceString->text());
    gReplaceStart = start;
    // With no field listed the field number falls back to 0.
    gReplaceField = cboFields->currentIndex() >= 0 ? cboFields->currentData().toInt() : 0;
    gReplaceAll = optGlobal->isChecked();
    gDialogCancelled = false;
    accept();
}

void frmSearchReplace::cmdCancel_Click() {
    gDialogCancelled = true;
    // The base reject is called directly because this class's reject leads here and would recurse.
    QDialog::reject();
}

void frmSearchReplace::reject() { cmdCancel_Click(); }

bool ShowSearchReplace(QWidget* parent) {
    // Set first so that closing without OK answers false.
    gDialogCancelled = true;
    frmSearchReplace form(parent);
    form.exec();
    return !gDialogCancelled;
}
