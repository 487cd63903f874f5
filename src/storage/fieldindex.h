// Field index files: one per key field, named from the catalog name and the field
// number, kept in step with the entries through the index engine (ndx.h).
#pragma once

#include <cstdint>
#include <string>

#include "storage/catalog.h"
#include "storage/globals.h"

bool OpenIndexFile(const std::string& path, int& handle, int mode);
void AddIndexKey(int handle, const Text& key, int32_t entry, int32_t order);
void DeleteIndexKey(int handle, const Text& key, int32_t entry);
int32_t FindIndexKey(int handle, const Text& key);
int32_t FirstIndexKey(int handle);
int32_t NextIndexKey(int handle);
int32_t PrevIndexKey(int handle);
void CloseIndexFile(int handle);

std::string IndexFileName(int field, const Text& catalogName);
int OpenFieldIndex(int field, const Text& catalogName, int mode);
void OpenAllIndexes(IndexSlotList& slots);
bool OpenAllIndexesFor(IndexSlotList& slots, const FieldDefs& defs);
void CloseAllIndexes(IndexSlotList& slots);
void AddEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number);
void DeleteEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number);
void DeleteIndexFile(int field, const Text& catalogName);
void DeleteAllIndexFiles();
