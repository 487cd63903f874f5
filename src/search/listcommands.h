// The list commands and the searches without field criteria: List Range (a range of
// entry numbers), List Alphabetically (a span of a key field's index), Global Search
// (entries with a text in any field) and Find Deleted. Each sends its result to the report
// destination through the result frame (resultrun.h); shown in the main window, the first
// member becomes the current entry and the navigation mode the command's, for the walkers.
#pragma once

#include <functional>
#include <string>

#include "entry/entryview.h"
#include "storage/globals.h"

// View > List Range: shows the range dialog (showDialog), then lists gRangeStart to
// gRangeEnd, deleted entries included.
void ListRangeCommand(EntryView& view, const std::function<void()>& showDialog);

// View > List Alphabetically: loads the dialog (loadAndShow loads it and shows it unless
// loading cancelled it: no key field), then lists the key field's index from the starting
// point (or its first key) up to the ending point.
void ListAlphaCommand(EntryView& view, const std::function<void()>& loadAndShow);

// View > Global Search: shows the dialog, then finds the entries that hold gSearchText
// in any field (gCaseSensitive), deleted ones too.
void GlobalSearchCommand(EntryView& view, const std::function<void()>& showDialog);

// View > Find Deleted: finds the deleted entries; no dialog.
void FindDeletedCommand(EntryView& view);

// The boxes of the range dialog.
enum class RangeBox { Start, End };

// OK of the range dialog, given the texts of its two boxes: checks them in order and
// shows the message of the first that fails (focus: the box to put the focus in; endText
// may be set to the entry count). On success sets gRangeStart, gRangeEnd and clears
// gDialogCancelled. Digits that make a number too large for an entry number count as
// larger than the entry count; other text counts as no number.
bool AcceptListRange(const Text& startText, Text& endText, RangeBox& focus);

// OK of the global search dialog: an empty text is refused with its message (false).
bool AcceptGlobalSearch(const Text& text);

// The case box of the global search and search dialogs: sets gCaseSensitive and stores it
// in the catalog's settings at once (refused in read-only use: then for this run only).
void SetCaseSensitive(bool on);

// Loading the alphabetical list's dialog with an empty key-field list: beeps, tells the
// user, and cancels the dialog.
void RefuseListWithoutKeyField();
