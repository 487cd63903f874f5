// The index engine: sorted key files, one per key field (see ndx.cpp for the file's contents).
// Handles are small non-negative integers; -1 is "no handle", on which every call fails.
#pragma once

#include <cstdint>
#include <string>

#include "storage/globals.h"

inline constexpr int kNdxOk = 0;
inline constexpr int kNdxMissing = -3;  // OpenNDX mode 0: the file does not exist
inline constexpr int kNdxNoKey = -4;    // no (further) key

int InitIndexes();
// mode 0 opens an existing index file, 2 creates an empty one (emptying an existing one).
int OpenNDX(int& handle, const std::string& path, int mode);
int CloseNDX(int handle);
int AddKey(int handle, const Text& key, int32_t entry, int32_t order);
int DeleteKey(int handle, const Text& key, int32_t entry);
int GetKey(int handle, const Text& key, int32_t& entry);
int GetFirst(int handle, int32_t& entry);
int GetNext(int handle, int32_t& entry);
int GetPrev(int handle, int32_t& entry);
