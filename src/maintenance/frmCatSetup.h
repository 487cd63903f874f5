// The field layout editor's dialog: 21 rows of option button, name box, key and sum
// markers and length box; the Key and Sum check boxes of the current row, Add and
// Subtract, and the sample panel. The caller prepares the work layout, sets the caption
// and shows the dialog modally; gDialogCancelled tells OK (false) from Cancel (true).
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>

#include "entry/screenlayout.h"
#include "maintenance/layouteditor.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmCatSetup final : public QDialog {
    Q_OBJECT
public:
    explicit frmCatSetup(QWidget* parent = nullptr);

    std::array<QRadioButton*, kFieldCount> optField{};
    std::array<QLineEdit*, kFieldCount> txtFieldName{};
    std::array<QLineEdit*, kFieldCount> txtFieldLength{};
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QCheckBox* optKey;
    QCheckBox* optSum;
    QPushButton* cmdAdd;
    QPushButton* cmdSubtract;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblSamp;
    QFrame* panSample;
    QLabel* lblSample;

    // Where each row's markers are drawn (pixels of the dialog).
    std::array<IconSpot, kFieldCount> mKeyIcon{};
    std::array<IconSpot, kFieldCount> mSumIcon{};
    const LayoutEditor& Editor() const { return editor_; }

    void optField_Click(int row);
    void optKey_Click();
    void optSum_Click();
    void cmdAdd_Click();
    void cmdSubtract_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void txtFieldLength_Change(int row);
    // The row's length box shows the editor's text (without running the change again).
    void ShowLength(int row);
    void ShowMarkers(int row);
    void ShowCurrentRow();
    void ShowSample();
    int RowOf(QObject* o) const;

    LayoutEditor editor_;
    QPixmap picKey;
    QPixmap picSum;
    bool settingText_ = false;
    int sampleRoom_ = 0;  // the widest the sample panel may be, in pixels: up to the dialog's edge
};
