// The macro editor "Edit Macro": a key list of the 29 Alt keys with macros and the
// chosen key's macro in its typed form.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmEditMacro : public QDialog {
    Q_OBJECT
public:
    explicit frmEditMacro(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* txtMacroText;
    QComboBox* cboKeys;
    QPushButton* cmdSave;
    QPushButton* cmdOK;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void cboKeys_Click(int index);
    void cmdSave_Click();
};

// Utilities > Setup Macro.
void ShowMacroEditor(QWidget* parent);
