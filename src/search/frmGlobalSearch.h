// The dialog of Global Search: the text to find and the case box (stored in the catalog's
// settings when clicked). OK refuses an empty text and sets gSearchText.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmGlobalSearch final : public QDialog {
    Q_OBJECT
public:
    explicit frmGlobalSearch(QWidget* parent = nullptr);

    QLineEdit* txtGlobalString;
    QCheckBox* chkCaseSense;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void chkCaseSense_Click(int value);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRptSetup_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;
};
