/*
 * Shows the picture named in field 20 in a window sized to the image. LoadFrom must succeed before
 * exec. A field without a bitmap name gives Invalid Picture, and an image that loads as null gives
 * false; in both cases ShowPictureWindow never shows the window.
 */
#include "mainwindow/frmPicture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "dialogs/qt_place.h"
#include "mainwindow/qt_picture.h"
#include "platform/messages.h"
#include "storage/attachnames.h"

frmPicture::frmPicture(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPicture");
    setFont(ProgramFont());
    setWindowTitle(" ");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->move(0, 0);
    // The label covers the whole window, so presses on it are caught in eventFilter.
    // mousePressEvent only sees presses outside the label.
    Image1->installEventFilter(this);
}

bool frmPicture::LoadFrom(const Text& field20) {
    Text name;
    if (GetBMPName(field20, name) != 0) {
        MsgBox("Invalid Picture");
        return false;
    }
    const QImage image = LoadPictureFile(name);
    if (image.isNull()) return false;
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->resize(image.size());
    setFixedSize(image.size());
    CenterForm(this);
    return true;
}

void frmPicture::mousePressEvent(QMouseEvent*) { close(); }

void frmPicture::keyPressEvent(QKeyEvent* e) {
    // A key that types a character, or Return, Enter or Escape, closes the window. Other keys,
    // such as arrows or Shift, are swallowed without effect.
    if (!e->text().isEmpty() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
        close();
}

bool frmPicture::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image1 && e->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void ShowPictureWindow(const Text& field20, QWidget* parent) {
    frmPicture form(parent);
    if (form.LoadFrom(field20)) form.exec();
}
