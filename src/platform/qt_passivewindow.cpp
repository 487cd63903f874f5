/*
 * Keeps progress windows from taking the keyboard when shown or clicked.
 */
#include "platform/qt_passivewindow.h"

#include <QWidget>

void MakePassiveWindow(QWidget* window) {
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
}
