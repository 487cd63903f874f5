// Next and Previous of the main window. Modes 0 and 1 step through the entry numbers;
// modes 2 to 7 ask the walker of the search or list that set the mode.
//
// A walker gets a scratch record and reads everything else from shared state; it answers
// the number of the entry to show, having read it into the record, or 0 (or the current
// number) for no move, after telling the user why. It never changes gCurrentEntry,
// gEntry, the mode, the screen or the status bar.
#pragma once

#include <array>
#include <functional>

#include "entry/entryview.h"

using Walker = std::function<int32_t(Entry& scratch)>;

// Walkers by navigation mode (items 2 to 7 used); an empty one answers "no move".
extern std::array<Walker, 8> gNextWalkers;
extern std::array<Walker, 8> gPrevWalkers;

void NextEntry(EntryView& view);
void PreviousEntry(EntryView& view);
