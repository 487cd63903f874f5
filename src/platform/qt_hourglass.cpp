/*
 * Sets a wait override cursor when busy begins and restores it when busy ends; repeated calls are
 * ignored to keep the two paired.
 */
#include "platform/qt_hourglass.h"

#include <QApplication>
#include <QCursor>

void QtHourglass::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}
