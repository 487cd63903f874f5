// The memo editor "Edit Memo": shows the memo of the entry on the screen and writes it
// on OK. The text is held to what the memo record stores: 1420 bytes in Windows-1252 with
// line breaks as CR LF.
#pragma once

#include <QDialog>

#include "entry/entryview.h"

class QPlainTextEdit;
class QPushButton;

class frmMemo : public QDialog {
    Q_OBJECT
public:
    frmMemo(EntryView& view, QWidget* parent = nullptr);
    QPlainTextEdit* txtMemo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The memo as it would be stored.
    Text StoredText() const;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The text as typed, line breaks as LF.
    QString EditorText() const;
    void cmdOK_Click();
    void cmdCancel_Click();
    void txtMemo_Change();

    EntryView& view_;
    QString lastGood_;
};

// Edit > Memo: shows the editor modally for the entry on the screen.
void ShowMemoEditor(EntryView& view, QWidget* parent);
