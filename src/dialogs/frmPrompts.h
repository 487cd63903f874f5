// The generic prompts: frmEnterName (a name or code, with the letters-and-digits filter
// unless its tag is "1") and frmEnterNumber (digits only). OK clears gDialogCancelled and
// hides the prompt; Cancel, Escape and the close box set it and hide the prompt. The
// caller reads the text afterwards and then deletes the prompt.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class frmEnterName final : public QDialog {
    Q_OBJECT
public:
    explicit frmEnterName(QWidget* parent = nullptr);
    ~frmEnterName() override;
    QLabel* lblUserAction;
    QLineEdit* txtName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // "1" lets every key through; any other value filters. OK copies the text here.
    std::string Tag = "0";

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
};

class frmEnterNumber final : public QDialog {
    Q_OBJECT
public:
    explicit frmEnterNumber(QWidget* parent = nullptr);
    QLabel* lblUserAction;
    QLineEdit* txtNumber;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // Each typed digit shows as "*".
    void SetPasswordChar();

    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
};
