/*
 * Sets up and tears down program-wide state for one Qt test case, and adds two helpers on the main
 * window. The constructor points the program, catalog and INI paths and $ZEL_HOME at the case's
 * scratch directory before any window starts, so start-up reads from there. StartMainWindow runs
 * that start-up and waits for the window to become active. NoCatalogStateMissing then checks the
 * window's no-catalog state.
 */
#include "qt_zelcase.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/settings.h"

QtZelCase::QtZelCase() {
    // Files left open and globals set by an earlier case are cleared before the paths below are
    // set.
    CloseAllFiles();
    ResetGlobals();
    setenv("ZEL_HOME", dir.path().c_str(), 1);
    gProgramDir = dir.path();
    gCatalogDir = dir.path();
    gIniPath = dir / "ZEL.INI";
    // As an installation starts: a shared settings file whose code means no lock, so that
    // the start-up does not ask for a code (a test of the lock writes its own).
    std::string shared(86, '\0');
    // All 86 bytes are zero except the 16-bit code that PutInt16 writes at offset 84.
    PutInt16(shared.data() + 84, 501);
    WriteFileBytes(dir / kSharedSettingsFileName, shared);
}

QtZelCase::~QtZelCase() {
    CloseAllFiles();
    ResetGlobals();
    unsetenv("ZEL_HOME");
}

std::unique_ptr<frmZELMain> StartMainWindow() {
    auto w = std::make_unique<frmZELMain>();
    // Zero skips the splash wait, so start-up does not hold up the test.
    w->splashMilliseconds = 0;
    if (!w->Form_Load()) return nullptr;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
    return w;
}

std::string NoCatalogStateMissing(const frmZELMain& w) {
    for (const QMenu* menu : {w.mnuEdit, w.mnuView}) {
        // A menu counts as on when either the menu widget or its action in the menu bar is
        // enabled; separators among its items are not counted.
        if (menu->isEnabled() || menu->menuAction()->isEnabled()) return menu->objectName().toStdString() + " is on";
        for (const QAction* a : menu->actions())
            if (a->isEnabled() && !a->isSeparator()) return a->objectName().toStdString() + " is on";
    }
    for (const QAction* a : {w.mnuUReIndex, w.mnuUSort, w.mnuUEliminateDeleted})
        if (a->isEnabled()) return a->objectName().toStdString() + " is on";
    for (const QPushButton* b : w.findChildren<QPushButton*>())
        if (b->isEnabled()) return b->objectName().toStdString() + " is on";
    // Null slots in txtFieldData are skipped, and a box counts as shown only when it is not hidden
    // itself.
    for (const QLineEdit* box : w.txtFieldData)
        if (box && !box->isHidden()) return box->objectName().toStdString() + " is shown";
    for (const char* key : {"Entry", "CatName", "Deleted", "Sorted", "SearchMode"})
        if (!w.PanelText(key).empty()) return std::string("the ") + key + " panel shows " + w.PanelText(key);
    return {};
}
