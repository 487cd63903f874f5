// The range dialog of List Range: the first and last entry number, digits only (other keys
// beep; pasted text is held to digits too). OK checks the range and sets gRangeStart and
// gRangeEnd; the caller lists them unless gDialogCancelled.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmListRange final : public QDialog {
    Q_OBJECT
public:
    explicit frmListRange(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtStartRec;
    QLabel* Label2;
    QLineEdit* txtEndRec;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRptSetup_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;
};
