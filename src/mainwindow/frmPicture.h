// The picture window: the entry's picture at its own size, without a caption text. A
// click on the picture or a key that types a character closes it.
#pragma once

#include <QDialog>

#include "storage/globals.h"

class QLabel;

class frmPicture : public QDialog {
    Q_OBJECT
public:
    explicit frmPicture(QWidget* parent = nullptr);
    QLabel* Image1;
    // Loads the picture named in the given field 20 text; answers false (after "Invalid
    // Picture" or "Error Loading Picture: " and the name) when there is nothing to show.
    bool LoadFrom(const Text& field20);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// View > Picture: shows the picture named in field 20 modally.
void ShowPictureWindow(const Text& field20, QWidget* parent);
