// Next and Previous through the result of a search or list shown in the main window:
// one walker of each direction for navigation modes 2 to 7. Each works from the state the
// command left (criteria, key field and ending point, search text and case flag, range,
// the held key index) and from gCurrentEntry, and keeps the contract of navigation.h: it
// reads the entry it moves to into the caller's scratch entry and answers its number, or
// tells the user there is no further member and answers gCurrentEntry (0 for the two
// walkers of mode 6). The only state a walker changes is the held index's position.
//
// Walks in entry order test each record in place and decode only the one they stop at;
// Next reads through the file layer's read-ahead and Previous through its read-behind,
// so a long walk reads the file in blocks. Walks along the sorted chain end at a link
// outside the catalog or back to an entry already visited, as at the chain's end.
#pragma once

#include <cstdint>

#include "storage/globals.h"

int32_t SeqSearchNext(Entry& scratch);
int32_t SeqSearchPrev(Entry& scratch);
int32_t AlphaSearchNext(Entry& scratch);
int32_t AlphaSearchPrev(Entry& scratch);
int32_t GlobalSearchNext(Entry& scratch);
int32_t GlobalSearchPrev(Entry& scratch);
int32_t SeqListNext(Entry& scratch);
int32_t SeqListPrev(Entry& scratch);
int32_t AlphaListNext(Entry& scratch);
int32_t AlphaListPrev(Entry& scratch);
int32_t DeletedNext(Entry& scratch);
int32_t DeletedPrev(Entry& scratch);

// Puts the twelve walkers into gNextWalkers and gPrevWalkers (modes 2 to 7).
void RegisterWalkers();
