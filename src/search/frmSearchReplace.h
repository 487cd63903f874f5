// The "Search and Replace" dialog: the text to find, its replacement, the first entry to
// treat and the scope (one field of every entry, or all fields). OK leaves them in the
// shared state (gSearchText, gReplaceText, gReplaceStart, gReplaceField, gReplaceAll).
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSearchReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmSearchReplace(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* txtSearchString;
    QLabel* Label2;
    QLineEdit* txtReplaceString;
    QLabel* Label4;
    QLineEdit* txtStartRec;
    QFrame* Panel3D1;
    QRadioButton* optField;
    QRadioButton* optGlobal;
    QLabel* Label3;
    QComboBox* cboFields;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
};

// Shows the dialog modally; answers true after OK (gDialogCancelled false).
bool ShowSearchReplace(QWidget* parent);
