/*
 * Edits the memo of the entry on the screen. The text from ReadMemo is converted for the editor,
 * and every change is checked against what the memo record can hold and undone if it does not fit.
 * OK writes the stored form through WriteMemo. gDialogCancelled reports the outcome: it is false
 * only after a successful write, and true after Cancel or after closing the window.
 */
#include "mainwindow/frmMemo.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>

#include "dialogs/qt_place.h"
#include "entry/attachments.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "storage/memofile.h"

frmMemo::frmMemo(EntryView& view, QWidget* parent) : QDialog(parent), view_(view) {
    setObjectName("frmMemo");
    setFont(ProgramFont());
    setWindowTitle("Edit Memo");
    setFixedSize(TwipsToPixelsX(6480), TwipsToPixelsY(6420));
    txtMemo = new QPlainTextEdit(this);
    txtMemo->setObjectName("txtMemo");
    txtMemo->setFrameShape(QFrame::NoFrame);
    txtMemo->setTabChangesFocus(true);  // Tab goes on to the buttons, as in every dialog
    PlaceTwips(txtMemo, 120, 120, 6132, 5172);
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    PlaceTwips(cmdOK, 1800, 5640, 972, 372);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    PlaceTwips(cmdCancel, 3120, 5640, 972, 372);
    CenterForm(this);

    txtMemo->setPlainText(ToQt(MemoToEditor(ReadMemo())));
    // lastGood_ is the last text that fitted. txtMemo_Change puts it back when an edit makes the
    // memo too large.
    lastGood_ = EditorText();
    connect(txtMemo, &QPlainTextEdit::textChanged, this, &frmMemo::txtMemo_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmMemo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMemo::cmdCancel_Click);
}

QString frmMemo::EditorText() const {
    // toPlainText would turn no-break spaces into blanks; the raw text keeps every
    // character and marks line breaks as separators.
    QString text = txtMemo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text;
}

Text frmMemo::StoredText() const { return MemoFromEditor(FromQt(EditorText())); }

void frmMemo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtMemo->setFocus();
}

void frmMemo::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    Draw3DFrame(painter, txtMemo);
}

void frmMemo::closeEvent(QCloseEvent* e) {
    gDialogCancelled = true;
    QDialog::closeEvent(e);
}

void frmMemo::txtMemo_Change() {
    const QString now = EditorText();
    // There are two tests. Every character must be encodable in Windows-1252, and the stored form,
    // with its converted line breaks, must be at most kMemoBytes long.
    if (FitsAnsi(now) && StoredText().size() <= static_cast<size_t>(kMemoBytes)) {
        lastGood_ = now;
        return;
    }
    // Typed or pasted text that the memo record cannot hold is taken back.
    const int cursor = txtMemo->textCursor().position() - static_cast<int>(now.size() - lastGood_.size());
    // Blocking signals stops setPlainText from calling this handler again.
    QSignalBlocker block(txtMemo);
    txtMemo->setPlainText(lastGood_);
    QTextCursor c = txtMemo->textCursor();
    c.setPosition(std::clamp(cursor, 0, static_cast<int>(lastGood_.size())));
    txtMemo->setTextCursor(c);
    Beep();
}

void frmMemo::cmdOK_Click() {
    if (!WriteMemo(view_, StoredText())) return;  // told the user; the text stays for another try
    gDialogCancelled = false;
    accept();
}

void frmMemo::cmdCancel_Click() {
    gDialogCancelled = true;
    reject();
}

void ShowMemoEditor(EntryView& view, QWidget* parent) {
    frmMemo form(view, parent);
    form.exec();
}
