// The criteria dialog: edits one of the three criteria lists (gCriteriaMode: 0 starting
// point, 1 ending point, 2 search criteria) in 21 lines, one per field.
#pragma once

#include <QDialog>

class CriteriaRows;
class QPushButton;

class frmCriteria final : public QDialog {
    Q_OBJECT
public:
    explicit frmCriteria(QWidget* parent = nullptr);

    CriteriaRows* rows;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override;
};
