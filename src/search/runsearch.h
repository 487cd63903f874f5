// The field search: the commands that start it (View > Search, the Sequential and Alpha
// buttons, the three speed searches), what the search and criteria dialogs do on OK, and
// RunSearch, which finds the matches and sends them to the report destination.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entry/entryview.h"
#include "storage/globals.h"

// Runs the search that gSearchCriteria, gKeyField, gSearchMode and the points describe.
// Sequential order (gSearchMode 1) tests every entry, or the sorted chain's entries, in
// place; alphabetical order walks the key field's index from AlphaPosition. The first
// match goes to the main window (modes 2 and 3; the index stays held in mode 3), or the
// matches to the destination of gReportDest.
void RunSearch(EntryView& view);

// View > Search: shows the search dialog (showDialog), pumps the events, and runs the
// search unless the dialog was cancelled.
void SearchCommand(EntryView& view, const std::function<void()>& showDialog);

// A speed search on field: asks for the text (any key, at most the field's length) under
// the caption "Search for " and labelCaption, then searches alphabetically by that field
// for entries whose field begins with the text. The order is not written to the INI file.
void SpeedSearch(EntryView& view, int field, const Text& labelCaption);

// The key fields (types 3 and 5) of fields 0 to 20 as a key-field list shows them: the
// stored names, each with its field number. selected: the item of gKeyField, else 0, or
// -1 for an empty list.
struct KeyFieldItem {
    Text name;
    int field = 0;
};
std::vector<KeyFieldItem> KeyFieldItems(int& selected);

// OK of the search dialog, given the texts of its lines 0 to 19, the key field chosen (-1
// when the list is empty) and the order chosen: rebuilds gSearchCriteria, sets gKeyField
// and gSearchMode, and saves the order to the INI file. Alphabetical order without text on
// the key field's line asks whether to search anyway; false (No) keeps the dialog open.
bool AcceptSearchDialog(const std::vector<Text>& lineTexts, int keyField, bool alphabetical);

// The criteria dialog of gCriteriaMode: its caption, and its OK given the texts of its 21
// lines (rebuilds the mode's list).
std::string CriteriaCaption(int mode);
void AcceptCriteriaDialog(const std::vector<Text>& lineTexts);
// The list a criteria dialog edits.
void CriteriaListOf(int mode, std::array<CriteriaLine, kFieldCount>*& list, int*& count);
