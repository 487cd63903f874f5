// Copy Entries: appends every entry of one catalog of the catalog directory to another
// catalog there (the open one, or the same one, included) through a field map.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "entry/entryview.h"
#include "storage/catalog.h"
#include "storage/globals.h"

// The field map of the copy: gCopyMap[j] is the source field copied into destination
// field j (one row per destination field); rowOfSource[s] is the row that takes source
// field s. Both stay permutations of 0 to 20.
using CopyRows = std::array<int, kFieldCount>;

// gCopyMap and rowOfSource become the identity.
void ResetCopyMap(CopyRows& rowOfSource);
// Maps source field into row by swapping: the row that takes it now gets the row's
// former source field. Answers that other row, or -1 when row already takes it (then
// nothing changes) or an argument is out of range.
int MapSourceIntoRow(int row, int source, CopyRows& rowOfSource);
// True when destination field row is shorter than the source field gCopyMap maps into it.
bool CopyRowTooShort(int row, const CatalogHeader& source, const CatalogHeader& dest);

// The layout of catalog name of gCatalogDir as the field map shows it; a data file without
// its definition file shows no field names or lengths (and no file is created for it).
void LoadCopyLayout(const Text& name, FieldDefs& defs, CatalogHeader& header);

// True when OpenCatalog would open gCopySource and gCopyDest, checked once the two are
// chosen so that the field map is not shown for a catalog that cannot be read; otherwise
// the user has been told as CatalogUsable tells it, and nothing was written.
bool CopyCatalogsUsable();

// The catalogs of dir that a copy offers: every data file ("*.DAT" in any letter case)
// whose name without the extension keeps the catalog name rule, upper-cased, in order.
std::vector<Text> CatalogNamesIn(const std::string& dir);

// Copies the entries of gCopySource to the end of gCopyDest in gCatalogDir through
// gCopyMap and reports the count. The destination's new data file (its bytes, the copies
// after its last entry, the raised count), its key indexes built from it and, when it was
// sorted, its definition file marked unsorted are written beside its files and replace
// them together, so that a crash or a failure leaves the old catalog or the new one.
// setWindowEnabled (may be empty) disables the main window during the run. A gauge shows
// the copying, and a second one the building of the key indexes; Cancel in either, up to
// the moment the files are put in place, stops the copy without a message. Answers true
// when the entries were copied; a cancel, a refusal or a failure (told to the user) leaves
// every file of the destination as it was. When the destination is the open catalog and
// it cannot be opened again afterwards, no catalog is open (ForgetOpenCatalog). The entry
// screen is erased after a run.
// copied (may be null) receives the number of entries copied.
bool CopyEntries(EntryView& view, const std::function<void(bool)>& setWindowEnabled, int32_t* copied = nullptr);
