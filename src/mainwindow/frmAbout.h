// The about box: the program's name and notice, the running system, its processor and
// its memory.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QLabel* Picture1;
    QLabel* Label1;
    QLabel* Label2;
    QFrame* Line1;
    QLabel* Label3;
    QLabel* lblProcessor;
    QLabel* Label4;
    QLabel* lblMemory;
    QLabel* lblVersion;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();
};
