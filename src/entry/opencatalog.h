// The open catalog as the main window holds it: opened again after a command let go of its
// data file, or given up when that open fails or the catalog is gone. Every command that
// closes the open catalog to rewrite, rename or back up its files ends through here.
#pragma once

#include "entry/entryview.h"

// Opens the open catalog (gCatalogName of gCatalogDir) again into gDataFile after a command
// let go of its data file. When it cannot be opened (the open has told the user why), no
// catalog is open afterwards (ForgetOpenCatalog). Answers true when it is open again.
bool ReopenOpenCatalog(EntryView& view);

// No catalog is open any more (it was deleted, or it could not be opened again): none is
// current and CurrentDB is emptied, the layout in memory is the blank one, and the main
// window shows the state without a catalog: its catalog commands off, no field rows, an
// empty screen and every panel of the catalog blank ("Entry", "CatName", "Deleted",
// "Sorted", "SearchMode"). Nothing more is written into the catalog's files. The user opens
// a catalog again through Catalog Maintenance.
void ForgetOpenCatalog(EntryView& view);
