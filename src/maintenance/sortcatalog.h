// Sort and ReIndex of the Utilities menu: linking the open catalog's entries into a chain
// in the order of up to nine fields, with an index file per sort level, and rebuilding the
// indexes of all key fields.
//
// The chain lives in each entry's NextEntry and PrevEntry and in the settings' Sorted,
// FirstSorted and LastSorted; entries never move. Level k's index file lists the entries
// by level k's key, then in the order of level k+1's file (its position there is the order
// value of the key), the last level's ties going by entry number; level 0's file thus holds
// the chain's order. A key is the field's first 24 bytes without trailing blanks, compared
// through the Windows-1252 upper-case fold as the index engine compares.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entry/entryview.h"

inline constexpr int kMaxSortLevels = 9;

enum class SortOutcome {
    Sorted,          // chain written, Sorted = 1, every level file in place
    NoEntries,       // level files written empty, Sorted = 0
    LevelCancelled,  // Cancel while a level was built; chain and Sorted untouched
    ChainCancelled,  // Cancel or a failure in the link pass; Sorted = 0
    StateNotWritten, // Sorted = 0 could not be written before the first link: chain and
                     // settings as they were, every level file in place
    Failed,          // nothing sorted (bad levels, read-only use, unreadable catalog)
};

// Sorts the open catalog on the fields of levels (field numbers, most significant first;
// 1 to 9 used fields, none twice). Shows a gauge for each level, from the least
// significant, then "SORTING...." for the link pass, each with Cancel, and the messages of
// a cancelled or failed sort. chainWritten, when given, runs once the chain and Sorted = 1
// are on disk, before the command waits for the last level files; chainStopped runs when
// the link pass stopped and Sorted = 0 is written, before the user is told.
SortOutcome SortCatalog(const std::vector<int>& levels, const std::function<void()>& chainWritten = {},
                        const std::function<void()>& chainStopped = {});

// The Sort command: setup shows the sort setup, which leaves the levels in gSortKeys and
// gSortLevelCount (false when it was cancelled); enableWindow disables and enables the
// main window around the work. The "Sorted" panel shows the outcome.
void SortCommand(EntryView& view, const std::function<bool()>& setup, const std::function<void(bool)>& enableWindow);

// The ReIndex command: rebuilds the index of every key field from the entries, with the
// gauge "Building Indexes....". Cancel deletes the key fields' index files and says so.
// Answers true when the indexes were rebuilt (or there is no key field).
bool ReIndexCommand(EntryView& view, const std::function<void(bool)>& enableWindow);
