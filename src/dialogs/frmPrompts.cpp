/*
 * Builds the two generic prompts on one layout: a label across the top, a frameless box that
 * paintEvent draws with a sunken frame, and OK and Cancel below. frmEnterName checks each key and
 * the whole text against the rule selected by Tag. frmEnterNumber takes digits only. Both resize
 * and centre again when shown, because the caller sets the texts after construction. OK and Cancel
 * set gDialogCancelled before done.
 */
#include "dialogs/frmPrompts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "dialogs/promptkeys.h"
#include "dialogs/qt_formkit.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "storage/globals.h"

namespace {

// The box has no frame of its own because Draw3DFrame paints one. Its minimum width is 4000 twips,
// converted to pixels for the screen.
QLineEdit* FramelessBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFrame(false);
    box->setMinimumWidth(TwipsToPixelsX(4000));
    return box;
}

// The caller makes the box first, so its validator and filters are in place. The label and buttons
// come back through the references.
void BuildPrompt(QDialog* form, QLabel*& label, QLineEdit* box, QPushButton*& ok, QPushButton*& cancel) {
    form->setFont(ProgramFont());
    label = new QLabel(form);
    label->setObjectName("lblUserAction");
    label->setWordWrap(true);
    ok = DialogButton(form, "cmdOK", "&OK");
    ok->setDefault(true);
    cancel = DialogButton(form, "cmdCancel", "&Cancel");
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(box, 1, 0, 1, 2);
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1);
}

}  // namespace

// ---------------------------------------------------------------------------

frmEnterName::frmEnterName(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEnterName");
    txtName = FramelessBox(this, "txtName");
    // A name or code holds at most 8 characters.
    txtName->setMaxLength(8);
    // The whole text, pasted text included, must pass the same rule as single keys. Tag is read at
    // each check, so a Tag set after construction still applies.
    txtName->setValidator(new AnsiValidator(txtName, [this](const std::string& t) { return NameTextPasses(Tag, t); }));
    txtName->installEventFilter(this);
    BuildPrompt(this, lblUserAction, txtName, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmEnterName::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnterName::cmdCancel_Click);
    adjustSize();
    CenterForm(this);
}

frmEnterName::~frmEnterName() {
    // A prompt deleted while it shows checks its text once more as the box loses the focus;
    // the check reads Tag, which is gone by then.
    txtName->setValidator(nullptr);
}

bool frmEnterName::eventFilter(QObject* watched, QEvent* event) {
    // A refused key press beeps and is swallowed here; other events go to the base class.
    if (watched == txtName && RefusedKey(event, [this](int key) { return NameKeyPasses(Tag, key); })) return true;
    return QDialog::eventFilter(watched, event);
}

void frmEnterName::paintEvent(QPaintEvent* e) {
    // The frame is painted after the dialog's background, so it stays visible.
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtName);
}

void frmEnterName::showEvent(QShowEvent* e) {
    // The caller has set the texts: fit and centre the prompt around them.
    adjustSize();
    CenterForm(this);
    QDialog::showEvent(e);
}

void frmEnterName::cmdOK_Click() {
    if (txtName->text().isEmpty()) {
        // The empty-text message depends on the caption the caller set.
        MsgBox(windowTitle() == "Set Security Code" ? "Invalid Code" : "Invalid name");
        return;
    }
    // Tag now holds the typed text, which the caller reads after the dialog closes.
    Tag = FromQt(txtName->text());
    gDialogCancelled = false;
    done(Accepted);
}

void frmEnterName::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

void frmEnterName::reject() { cmdCancel_Click(); }

// ---------------------------------------------------------------------------

frmEnterNumber::frmEnterNumber(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEnterNumber");
    txtNumber = FramelessBox(this, "txtNumber");
    // Digits only, whether typed or pasted; a pasted number is taken whole or refused with a beep.
    TakeDigitsOnly(txtNumber);
    txtNumber->installEventFilter(this);
    BuildPrompt(this, lblUserAction, txtNumber, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmEnterNumber::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnterNumber::cmdCancel_Click);
    adjustSize();
    CenterForm(this);
}

void frmEnterNumber::SetPasswordChar() {
    // The shared style gives a 4-pixel caret and shows "*" for each digit.
    txtNumber->setStyle(SharedWideCaretStyle());
    txtNumber->setEchoMode(QLineEdit::Password);
}

bool frmEnterNumber::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNumber && RefusedKey(event, NumberKeyPasses)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmEnterNumber::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtNumber);
}

void frmEnterNumber::showEvent(QShowEvent* e) {
    adjustSize();
    CenterForm(this);
    QDialog::showEvent(e);
    // Focus goes to the box after the base show handling.
    Form_Activate();
}

void frmEnterNumber::Form_Activate() { txtNumber->setFocus(); }

void frmEnterNumber::cmdOK_Click() {
    // A blank number is refused and focus returns to the box, so the prompt stays open.
    if (txtNumber->text().isEmpty()) {
        MsgBox("Number cannot be blank.");
        txtNumber->setFocus();
        return;
    }
    gDialogCancelled = false;
    done(Accepted);
}

void frmEnterNumber::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

void frmEnterNumber::reject() { cmdCancel_Click(); }
