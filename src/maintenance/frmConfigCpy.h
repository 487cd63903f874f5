// The copy's field map: one row per destination field with the source field mapped into
// it; choosing a source field in cboFieldName maps it into the current row, and the row
// that took it before gets the current row's former source field. A row shows red while
// its destination field is shorter than its source field.
#pragma once

#include <QDialog>
#include <array>

#include "maintenance/copyentries.h"
#include "storage/catalog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmConfigCpy final : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigCpy(QWidget* parent = nullptr);
    QLabel* Label3;
    QLabel* lblName1;
    QLabel* Label4;
    QLabel* lblName2;
    std::array<QRadioButton*, kFieldCount> optCopyFrom{};
    std::array<QLabel*, kFieldCount> lblCopyFrom{};
    std::array<QLabel*, kFieldCount> lblCopyFromLen{};
    std::array<QLabel*, kFieldCount> lblCopyTo{};
    std::array<QLabel*, kFieldCount> lblCopyToLen{};
    QComboBox* cboFieldName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void optCopyFrom_Click(int row);
    void cboFieldName_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    void ShowSource(int row);
    void ColourRow(int row);
    FieldDefs sourceDefs_{}, destDefs_{};
    CatalogHeader sourceHeader_{}, destHeader_{};
    int mCurrentRow = 0;
    CopyRows mRowOfSource{};
};
