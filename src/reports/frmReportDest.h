// The Report Setup dialog: report destination, paper option, page layout of printed
// lists, quick-view limits and the printer font. OK checks the boxes and stores
// everything; Cancel stores nothing (a font chosen meanwhile stays chosen).
#pragma once

#include <QDialog>

class EntryView;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmReportDest final : public QDialog {
    Q_OBJECT
public:
    frmReportDest(EntryView& view, QWidget* parent = nullptr);

    // Fills the dialog from the settings; tells first when no report layout is selected.
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void chkLockTop_Click(bool checked);
    void cmdFonts_Click();

    QGroupBox* Frame3D1;
    QRadioButton* optMonitor;
    QRadioButton* optPrinter;
    QRadioButton* optQuickView;
    QRadioButton* optASCIIFile;
    QRadioButton* optDBase;
    QGroupBox* Frame3D3;
    QRadioButton* optContinuous;
    QRadioButton* optSingle;
    QRadioButton* optLabels;
    QGroupBox* Frame3D2;
    QCheckBox* chkDashed;
    QCheckBox* chkColHeadings;
    QCheckBox* chkLockTop;
    QCheckBox* chkNoSpace;
    QCheckBox* chkPageNum;
    QLineEdit* txtPageLength;
    QLineEdit* txtTopMargin;
    QLineEdit* txtQVMaxLines;
    QLineEdit* txtQVColWidth;
    QPushButton* cmdFonts;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The choices OK applies.
    int mPendingDest = 0;
    int mPendingPaper = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;

private:
    EntryView& view_;
};

// Reports > Setup: the dialog, modally.
void ShowReportSetup(EntryView& view, QWidget* parent);
