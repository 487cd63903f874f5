// Eliminate Deleted: removes for good every deleted entry of the open catalog. The kept
// entries close up in their order and are renumbered; the key indexes follow them.
#pragma once

#include <functional>

#include "entry/entryview.h"

struct PurgeResult {
    int32_t kept = 0;
    int32_t removed = 0;
};

// Asks first; No changes nothing. The new data file (the kept entries, then the old bytes
// from the first freed slot to the old end), the key fields' new indexes and, when entries
// were removed, the definition file marked unsorted replace the old files together, so
// that a crash or failure leaves the old catalog or the new one. With no deleted entry
// nothing is written. setWindowEnabled (may be empty) disables the main window meanwhile.
// When the catalog cannot be opened again after the rewrite, no catalog is open
// (ForgetOpenCatalog). Answers true when the purge ran to its end (result tells what it
// did).
bool EliminateDeleted(EntryView& view, const std::function<void(bool)>& setWindowEnabled, PurgeResult* result = nullptr);
