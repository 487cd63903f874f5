// The report layout designer "Edit Report Format": the working layout (gWorkLayout,
// gWorkLayoutHeader) on a character grid above a panel of controls. The form draws what
// its LayoutModel holds and hands every click and button to it.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "reports/layoutdesign.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class frmRptSetup : public QDialog {
    Q_OBJECT
public:
    // captionSuffix follows the caption (the report's name in parentheses).
    explicit frmRptSetup(const std::string& captionSuffix, QWidget* parent = nullptr);

    std::array<QLabel*, kLayoutSlots> lblField{};
    QFrame* linRptEnd;
    QFrame* Panel3D3;
    QLabel* lblFieldList;
    QComboBox* cboFieldName;
    QLabel* Label1;
    QLabel* panFieldLength;
    QToolButton* Spin2Up;
    QToolButton* Spin2Down;
    QToolButton* cmdUp;
    QToolButton* cmdDown;
    QToolButton* cmdLeft;
    QToolButton* cmdRight;
    QLabel* Label2;
    QLabel* lblXCoord;
    QLabel* Label4;
    QLabel* lblYCoord;
    QPushButton* cmdRemove;
    QLabel* lblLines;
    QLabel* panNumLines;
    QToolButton* Spin1Up;
    QToolButton* Spin1Down;
    QCheckBox* chkTitles;
    QLabel* Label3;
    QToolButton* cmdScrLeft;
    QToolButton* cmdScrRight;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    const LayoutModel& Model() const { return model_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void BuildPanel();
    // Draws the labels, the end-of-entry line and the panel's values from the model.
    void DrawFields();
    void cboFieldName_Click(int index);
    void chkTitles_Click(bool checked);
    // Runs a model change and redraws.
    void Apply(bool (LayoutModel::*change)());
    void cmdOK_Click();

    LayoutModel model_;
};

// Runs the designer modally on the working layout; true when it ended with OK.
bool RunLayoutDesigner(QWidget* parent, const std::string& captionSuffix);
