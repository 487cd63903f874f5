#include "qt_zelcase.h"

#include <QTest>

#include <cstdlib>

#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/settings.h"

QtZelCase::QtZelCase() {
    CloseAllFiles();
    ResetGlobals();
    setenv("ZEL_HOME", dir.path().c_str(), 1);
    gProgramDir = dir.path();
    gCatalogDir = dir.path();
    gIniPath = dir / "ZEL.INI";
    // As an installation starts: a shared settings file whose code means no lock, so that
    // the start-up does not ask for a code (a test of the lock writes its own).
    std::string shared(86, '\0');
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
    w->splashMilliseconds = 0;
    if (!w->Form_Load()) return nullptr;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
    return w;
}
