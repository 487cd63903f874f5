/*
 * Holds the rules behind the buttons of the sort setup dialog, over the shared gSortKeys and
 * gSortLevelCount. The first gSortLevelCount slots of gSortKeys are the chosen levels, in order.
 * Removing the last level, clearing all levels and unsorting each write the catalog settings with
 * Sorted set to 0 straight away.
 */
#include "maintenance/sortsetup.h"

#include <algorithm>

#include "maintenance/sortcatalog.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/globals.h"

namespace {

// Written at once: Cancel afterwards does not undo it.
void MarkUnsorted() {
    gSettings.Sorted = 0;
    WriteCatalogSettings(gCatalogName, gSettings);
}

}  // namespace

void SortSetupStart() { gSortLevelCount = 0; }

bool SortSetupAdd(int field) {
    if (gSortLevelCount >= kMaxSortLevels) {
        Beep();
        MsgBox("Only 9 sorting levels allowed.");
        return false;
    }
    // Only the first gSortLevelCount slots count. A field left in a slot past them by
    // SortSetupRemove does not stop it from being added again.
    const auto used = gSortKeys.begin() + gSortLevelCount;
    if (std::find(gSortKeys.begin(), used, field) != used) {
        MsgBox("Key already in use. Select another.");
        return false;
    }
    gSortKeys[static_cast<size_t>(gSortLevelCount++)] = field;
    return true;
}

bool SortSetupRemove() {
    if (gSortLevelCount <= 0) return false;
    if (--gSortLevelCount == 0) MarkUnsorted();
    return true;
}

void SortSetupClearAll() {
    gSortLevelCount = 0;
    MarkUnsorted();
}

void SortSetupUnsort() { MarkUnsorted(); }

bool SortSetupAccept() {
    if (gSortLevelCount > 0) return true;
    MsgBox("No sort pattern specified.");
    return false;
}
