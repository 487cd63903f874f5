/*
 * Opens the current catalog's data file again, or when that fails gives the catalog up and returns
 * the window to its state without a catalog.
 */
#include "entry/opencatalog.h"

#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/settings.h"

bool ReopenOpenCatalog(EntryView& view) {
    gDataFile = gCatalogName.empty() ? 0 : OpenCatalog(gCatalogDir, gCatalogName);
    if (gDataFile > 0) return true;
    ForgetOpenCatalog(view);
    return false;
}

void ForgetOpenCatalog(EntryView& view) {
    CloseHeldIndex();
    if (gDataFile > 0) CloseFile(gDataFile);
    gDataFile = 0;
    gCatalogName.clear();
    SaveCurrentDB("");
    BlankCatalogDefinition(gFieldDefs, gHeader);
    view.DisableCatalogCommands();
    view.FitScreenToCatalog();
    // This must follow the clearing of gCatalogName so that EraseScreen blanks the Entry and
    // SearchMode panels.
    EraseScreen(view);
    view.SetPanel(kPanelCatName, "");
    view.SetPanel(kPanelSorted, "");
}
