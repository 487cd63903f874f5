/*
 * Restores, raises and activates the program's main window, found among the shown top-level
 * widgets.
 */
#include "mainwindow/qt_appwindow.h"

#include <QApplication>
#include <QWidget>

#include "mainwindow/appwindow.h"
#include "platform/qt_text.h"

bool RaiseAppWindow() {
    std::vector<std::string> titles;
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || w->isHidden()) continue;
        titles.push_back(FromQt(w->windowTitle()));
        windows.push_back(w);
    }
    const size_t found = FindAppWindow(titles, kProductName);
    // FindAppWindow answers a 1-based position, with 0 for no match. windows is kept parallel to
    // titles, so windows[found - 1] is the matching widget.
    if (found == 0) return false;
    QWidget* w = windows[found - 1];
    w->showNormal();  // restored when it was minimised
    w->raise();
    w->activateWindow();
    return true;
}
