// The warning shown when a catalog of an older format is refused.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmWrongCatalog final : public QDialog {
    Q_OBJECT
public:
    explicit frmWrongCatalog(QWidget* parent = nullptr);
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* cmdOK;
    void cmdOK_Click();
};

// Makes OpenCatalog show this window (modally, over the active window).
void InstallWrongCatalogForm();
