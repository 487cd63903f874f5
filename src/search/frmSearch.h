// The search dialog: the field criteria (fields 0 to 19), the search order (sequential or
// alphabetical by a key field), the key field, and the starting and ending points through
// the criteria dialog. OK rebuilds gSearchCriteria and sets the order and key field; the
// caller then runs the search unless gDialogCancelled.
#pragma once

#include <QDialog>
#include <functional>

class CriteriaRows;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Opens the report settings dialog; installed by the report settings when they exist.
extern std::function<void(QWidget* parent)> gShowReportSettings;

class frmSearch final : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);

    QRadioButton* optAlpha;
    QRadioButton* optSequential;
    QPushButton* cmdSetStart;
    QPushButton* cmdSetEnd;
    QComboBox* cboKeyFields;
    CriteriaRows* rows;
    QLabel* Label5;
    QLabel* Label7;
    QPushButton* cmdClear;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdSrcSetup;  // never visible
    QCheckBox* chkCaseSense;   // never visible

    void Form_Load();
    void cboKeyFields_Click();
    void optAlpha_Click(bool value);
    void optSequential_Click(bool value);
    void chkCaseSense_Click(int value);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    void cmdSetStart_Click();
    void cmdSetEnd_Click();
    void cmdSrcSetup_Click();
    void cmdRptSetup_Click();

protected:
    void reject() override;
    void showEvent(QShowEvent* e) override;

private:
    void ShowCriteria(int mode);
};
