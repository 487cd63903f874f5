// The entry commands of the main window: Save, Erase Screen, Delete, Undelete, Copy Last,
// Copy Any Previous and Select Number. They act on gEntry and gCurrentEntry of the open
// catalog and on the screen through an EntryView; gCurrentEntry = EntryCount + 1 is the
// new-entry screen.
#pragma once

#include "entry/entryview.h"

// Writes entry at number as an active entry and keeps the key indexes in step: opens all
// indexes, removes the keys of old (the stored entry, when there is one and it is not
// deleted), writes, adds the new keys, closes.
// When the write fails the old keys are put back and the entry's status restored.
// Save and zel-bench's save run both go through it.
bool WriteEntryWithKeys(const Entry* old, Entry& entry, int32_t number);

// True while gCurrentEntry is the new-entry number.
bool OnNewEntryScreen();

bool SaveEntry(EntryView& view);
// The new-entry screen: every field box empty, the next entry's number and "Make Entries"
// in the panels (both blank while no catalog is open).
void EraseScreen(EntryView& view);
bool DeleteEntry(EntryView& view);
bool UndeleteEntry(EntryView& view);
void CopyLast(EntryView& view);
void CopyAnyPrevious(EntryView& view);
void SelectNumber(EntryView& view);

// The whole number of a prompt's digits, leading zeros allowed; -1 when the text is empty
// or holds anything but digits. A value at or near the 32-bit limit, or beyond, answers INT32_MAX.
int32_t TypedNumber(const Text& digits);
