// Search and replace over the open catalog: the starting entry typed in the dialog, the
// replacement inside one field, and the run over the entries, either in the field
// gReplaceField of every entry (FieldReplace) or in all fields (GlobalReplace), from
// gReplaceStart to the last entry, deleted entries included.
//
// A run rewrites each changed entry in place, whole, keeping its status; entries already
// rewritten stay so when the run is cancelled or a write fails (there is no undo); after a
// write that failed part way, the entries whose new record reached the file count as
// rewritten and every entry is filed under the keys of the text it has on disk. Key
// changes go to the indexes as the entries change and are committed at least every
// kReplaceCommitEvery changed entries and at the end. Before each pump of the gauge every
// entry reached is on disk, so a run stopped there leaves each record wholly old or new.
// A key index that cannot be opened is told once per run; the run goes on without it.
#pragma once

#include <cstdint>

#include "entry/entryview.h"
#include "storage/globals.h"

inline constexpr int32_t kReplaceCommitEvery = 1000;

// The starting entry from the text of the dialog's box: an empty box or 0 is entry 1.
// Answers 0 when the number is larger than entryCount (also for more digits than an entry
// number holds) and for a text with anything but digits.
int32_t ReplaceStartFrom(const Text& typed, int32_t entryCount);

// Replaces find by replacement in a stored field text of fieldLength bytes: the text
// without its trailing blanks is searched, and the result is padded or cut to the field's
// length. Answers whether anything was replaced (replacing the whole text by "" counts).
bool ReplaceInField(Text& field, int fieldLength, const Text& find, const Text& replacement, bool matchCase);

// The runs, from the shared state (gSearchText, gReplaceText, gReplaceField,
// gReplaceStart, gCaseSensitive). Each shows the gauge, disables the main window while it
// runs, beeps and says "No Matches Found" when nothing matched, and erases the screen at
// its end. They answer the number of entries rewritten; in read-only use they refuse at
// once and answer 0.
int32_t FieldReplace(EntryView& view);
int32_t GlobalReplace(EntryView& view);
