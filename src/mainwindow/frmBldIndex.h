// The small progress box of Save Entry ("Saving..."): a caption, a field name line and
// the number of the entry being saved. Shown without being modal, and without taking the
// keyboard from the main window.
#pragma once

#include <QDialog>

class QLabel;

class frmBldIndex final : public QDialog {
    Q_OBJECT
public:
    explicit frmBldIndex(QWidget* parent = nullptr);
    QLabel* lblFieldName;
    QLabel* Label1;
    QLabel* lblRecNum;
};
