// The index engine: sorted key files, one per key field (see ndx.cpp for the file's contents).
// Handles are small non-negative integers; -1 is "no handle", on which every call fails.
//
// Keys are at most 24 bytes with trailing blanks removed (longer keys are cut first). They
// are ordered by their Windows-1252 upper-case fold, byte by byte, then by the order value
// given when they were added, then by entry number. A handle's position is the last key it
// returned, so it stays meaningful while another handle on the same file adds or removes
// keys. A new handle stands before the first key (GetNext gives the first key); a GetKey
// that finds nothing leaves it after the last (GetPrev gives the last key). Writes through
// the handles of one file form one transaction, committed when a handle on that file
// closes. While a handle is open the file is locked against other programs; no
// transaction stays open between calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/globals.h"

inline constexpr int kNdxOk = 0;
inline constexpr int kNdxFailed = -1;   // bad handle, unreadable or unwritable file
inline constexpr int kNdxMissing = -3;  // OpenNDX mode 0: the file does not exist
inline constexpr int kNdxNoKey = -4;    // no (further) key
inline constexpr int kNdxCancelled = -5;  // BuildNDX: stopped through its cancel flag

inline constexpr size_t kNdxKeyLength = 24;
inline constexpr int kNdxMaxHandles = 256;

// Closes every open handle (without committing pending writes) and every kept connection.
int InitIndexes();
// mode 0 opens an existing index file, 2 creates an empty one (emptying an existing one).
// Answers 0 and sets handle, or kNdxMissing / kNdxFailed with handle -1.
int OpenNDX(int& handle, const std::string& path, int mode);
int CloseNDX(int handle);
// Adds a key; a negative order counts as 0. A key that the entry already has in this index
// (same fold) is not added a second time; that answers 0 too.
int AddKey(int handle, const Text& key, int32_t entry, int32_t order);
// Removes the entry's key (whatever its order); kNdxNoKey when it was not there.
int DeleteKey(int handle, const Text& key, int32_t entry);
// Positions at the first key not less than the partial key ("" = the first key).
int GetKey(int handle, const Text& key, int32_t& entry);
int GetFirst(int handle, int32_t& entry);
// Step from the last key returned; kNdxNoKey at either end, the position unchanged.
int GetNext(int handle, int32_t& entry);
int GetPrev(int handle, int32_t& entry);
// Up to max steps forward at once (as many GetNext calls would take them): entries gets
// the keys' entry numbers in order and the position is the last of them. kNdxNoKey when
// there was no further key.
int GetNextRun(int handle, int max, std::vector<int32_t>& entries);

// The key rule: cut to 24 bytes, trailing blanks removed.
Text NdxKey(const Text& text);
// True while a handle is open on the file at path.
bool NdxFileInUse(const std::string& path);
// The engine keeps a file's connection for a while after its last handle closed; this
// lets go of it, before the file is deleted or replaced.
void NdxRelease(const std::string& path);

// One key of a bulk build: the key as NdxKey makes it, the entry number and the order
// value (its fold is made when it is needed, which keeps a million of them small).
struct NdxKeyRow {
    int32_t entry;
    uint8_t length;
    char key[kNdxKeyLength];
    int32_t order = 0;  // 0 or more
};
// Makes the row for a field text of n bytes.
NdxKeyRow MakeNdxKeyRow(const char* text, size_t n, int32_t entry);
// Writes a new index file beside path (path + ".new") holding the rows with their order
// values (they are sorted here unless they come in key order). Safe to run in several
// threads at once for different files. Polls cancel now and then; a cancelled or failed
// build leaves nothing behind.
int BuildNDX(const std::string& path, std::vector<NdxKeyRow>& rows, const std::atomic<bool>* cancel = nullptr);
// The same, written into the file at tmp (missing or empty; removed when the build fails
// or is cancelled), for a caller that puts it in place itself.
int BuildNDXInto(const std::string& tmp, std::vector<NdxKeyRow>& rows, const std::atomic<bool>* cancel = nullptr);
// Adds the rows (with their order values; a key an entry already has is not added again)
// to the index file at tmp, a copy of an index file that the caller puts in place itself,
// written without a journal as BuildNDXInto writes. kNdxMissing: tmp is no index file to
// add to (not one of ours, one with keys of other orders than 0, or one that does not hold
// keysBefore keys); nothing was written. kNdxFailed: a write failed; tmp is to be thrown
// away. progress (may be empty) is asked every few thousand rows with the number added so
// far; answering false stops with kNdxCancelled, tmp to be thrown away.
int AddRowsInto(const std::string& tmp, int64_t keysBefore, std::vector<NdxKeyRow>& rows,
                const std::function<bool(size_t added)>& progress = {});
// Where BuildNDXFrom takes its rows: each call points rows at the next ones, in key order
// after those of the call before (a negative order counts as 0; a row equal to the one
// before is left out), and answers true; rows empty means there are no more. False: the
// rows could not be made, and the build fails.
using NdxRowSource = std::function<bool(std::span<const NdxKeyRow>& rows)>;
// BuildNDX for rows that come in key order a part at a time, so that they need not all be
// in memory at once. Rows out of key order fail the build.
int BuildNDXFrom(const std::string& path, const NdxRowSource& next, const std::atomic<bool>* cancel = nullptr);
// Puts the file BuildNDX or BuildNDXFrom wrote in place of path (keep), or throws it away.
// No handle may be open on path (see NdxFileInUse, NdxRelease).
int PlaceNDX(const std::string& path, bool keep);
