#include "qt_zelcase.h"

#include <cstdlib>

#include "storage/fileio.h"

QtZelCase::QtZelCase() {
    CloseAllFiles();
    ResetGlobals();
    setenv("ZEL_HOME", dir.path().c_str(), 1);
    gProgramDir = dir.path();
    gCatalogDir = dir.path();
    gIniPath = dir / "ZEL.INI";
}

QtZelCase::~QtZelCase() {
    CloseAllFiles();
    ResetGlobals();
    unsetenv("ZEL_HOME");
}
