// The title dialog of a printed list: OK with a title, or No Title. Both hide the dialog;
// the caller reads txtRptTitle afterwards.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmRTitle final : public QDialog {
    Q_OBJECT
public:
    explicit frmRTitle(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* txtRptTitle;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void paintEvent(QPaintEvent* e) override;
    void reject() override;
};
