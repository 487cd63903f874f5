// Field index files: one index per key field of a catalog, named after the catalog and the
// field (see IndexFileName), holding one key per entry: the field's text cut to 24 bytes
// with its trailing blanks removed, and the entry's number. The wrappers turn the index
// engine's result codes into entry numbers and the program's messages; the catalog-level
// routines open, fill, close and delete the indexes of all key fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/globals.h"

// Wrappers over the engine. mode 0 opens an existing file (creating it empty when it is
// missing), 2 creates it empty. A failed open shows "ERROR OPENING INDEX FILE" and
// leaves handle -1.
bool OpenIndexFile(const std::string& path, int& handle, int mode);
void AddIndexKey(int handle, const Text& key, int32_t entry, int32_t order);
void DeleteIndexKey(int handle, const Text& key, int32_t entry);
// Entry number of the first key not less than key; 0 when there is none or on failure.
int32_t FindIndexKey(int handle, const Text& key);
// Entry number of the first key; 0 for an empty index; -1 (after "Error Getting Key")
// when the index cannot be read.
int32_t FirstIndexKey(int handle);
// Entry number of the next or previous key; 0 at the end or on failure.
int32_t NextIndexKey(int handle);
int32_t PrevIndexKey(int handle);
// The entry numbers of up to max next keys, in order (a scan that reads ahead); empty at
// the end or on failure. The position is the last key returned.
std::vector<int32_t> NextIndexKeys(int handle, int max);
void CloseIndexFile(int handle);

// The index file's name without directory: the catalog name cut or padded with "X" to 6
// characters, the field number in two digits, ".WDX". "" for a name that breaks the
// catalog name rule or a field number outside 0 to 20.
std::string IndexFileName(int fieldNo, const Text& catalogName);
// True when catalogs named a and b have the same index file names (compared without
// regard to letter case): names that agree in their first six characters, a shorter name
// counting as padded with "X".
bool ShareIndexFiles(const Text& a, const Text& b);
// Opens the field's index in gCatalogDir; answers the handle, -1 when the open failed.
int OpenFieldIndex(int fieldNo, const Text& catalogName, int mode);
// While one of these lives, a failure to open an index file is told once for each file:
// a command that opens the indexes again and again (a replace run, a grid session, a list)
// holds one for its whole run, so one unreadable index gives one message. Nested scopes
// share the outermost one's memory.
class IndexFaultsOnce {
public:
    IndexFaultsOnce();
    ~IndexFaultsOnce();
    IndexFaultsOnce(const IndexFaultsOnce&) = delete;
    IndexFaultsOnce& operator=(const IndexFaultsOnce&) = delete;
};

// Fill items 1 to gIndexCount with the key fields of gFieldDefs (or defs), in field order.
// A slot whose open failed (told to the user) holds handle -1; the routines below pass it
// over without a further message.
void OpenAllIndexes(IndexSlotList& slots);
// Creates every key field's index empty; true when there was a key field and none failed.
bool OpenAllIndexesFor(IndexSlotList& slots, const FieldDefs& defs);
void CloseAllIndexes(IndexSlotList& slots);
void AddEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number);
void DeleteEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number);
void DeleteIndexFile(int fieldNo, const Text& catalogName);
void DeleteAllIndexFiles();

// Empties and rebuilds the index of every key field of catalog NAME in DIR from its data
// file: every entry, deleted ones included, order 0. Uses the open catalog's header and
// layout when NAME in DIR is the open catalog, else reads them from DIR. The new files are
// written beside the old ones (several at once, in worker threads) and put in place when
// all are complete. progress is asked now and then on the calling thread with the number
// of entries read so far: first with 0, last with the entry count just before the files are
// put in place; answering false cancels. Answers true when every index was rebuilt (also
// when there is no key field); false when cancelled, or when the catalog could not be read
// or an index not written (told to the user); every index file is then left as it was.
bool RebuildAllIndexes(const std::string& dir, const Text& name, std::function<bool(int32_t done)> progress = {});

// One index to be built from a data file: where its field's text lies in a record (offset
// from the record's start, the field's length) and the file it is written into, which
// exists empty (a temporary of the caller, who keeps or removes it).
struct IndexBuild {
    int offset = 0;
    int length = 0;
    std::string into;
};
// Builds each index from the keys of entries 1 to header.EntryCount of the data file at
// dataPath (deleted entries included, order 0), several at once: as many as there are
// threads and as the memory for their keys allows. progress as for RebuildAllIndexes,
// without its last call. Answers true when every index was written; false, without a
// message, when cancelled or when one could not be read or written.
bool BuildIndexesFromData(const std::string& dataPath, const CatalogHeader& header, const std::vector<IndexBuild>& builds,
                          const std::function<bool(int32_t done)>& progress = {});
