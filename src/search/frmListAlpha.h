// The dialog of List Alphabetically: the key field, and the starting and ending points
// through the criteria dialog. Loading it without a key field in the catalog tells the
// user and cancels it (gDialogCancelled) before it is shown.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmListAlpha final : public QDialog {
    Q_OBJECT
public:
    explicit frmListAlpha(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cboKeyFields;
    QPushButton* cmdSetStart;
    QPushButton* cmdSetEnd;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSetStart_Click();
    void cmdSetEnd_Click();
    void cmdRptSetup_Click();

protected:
    void reject() override;
};
