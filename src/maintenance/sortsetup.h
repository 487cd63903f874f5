// The rules of the sort setup dialog: up to nine levels of distinct fields kept in
// gSortKeys and gSortLevelCount, and the buttons that mark the catalog unsorted at once.
#pragma once

// Form_Load: no level.
void SortSetupStart();
// cmdAdd: adds field as the next level; false (after a beep and/or a message) when nine
// levels exist or the field is already a level.
bool SortSetupAdd(int field);
// cmdRemove: drops the last level; with none left the catalog is marked unsorted. False
// when there was no level.
bool SortSetupRemove();
// cmdClearAll: drops every level and marks the catalog unsorted.
void SortSetupClearAll();
// cmdUnsort: marks the catalog unsorted; the levels stay.
void SortSetupUnsort();
// cmdOK: true when there is a level to sort on, else says so.
bool SortSetupAccept();
