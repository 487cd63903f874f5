// The sort setup dialog: the user picks up to nine fields as sort levels, shown as a
// staircase from the most significant level down.
#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

class frmSortSetup final : public QDialog {
    Q_OBJECT
public:
    explicit frmSortSetup(QWidget* parent = nullptr);

    QComboBox* cboFieldName;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdClearAll;
    QPushButton* cmdUnsort;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    std::array<QLabel*, 9> lblFieldName{};  // objectName "lblFieldName(k)"
    std::array<QLabel*, 8> picArrow{};      // element k-1 stands before level k

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClearAll_Click();
    void cmdUnsort_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void HideLastLevel();
};

// Shows the dialog modally over parent; false when it was cancelled.
bool ShowSortSetup(QWidget* parent);
