// The copy's first dialog: the source and the destination catalog, chosen among the data
// files of the catalog directory. OK leaves them in gCopySource and gCopyDest.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmSrcDest final : public QDialog {
    Q_OBJECT
public:
    explicit frmSrcDest(QWidget* parent = nullptr);
    QLabel* Label1;
    QComboBox* cboCopyFrom;
    QLabel* Label2;
    QComboBox* cboCopyTo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override;
};
