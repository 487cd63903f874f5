// The pieces the sequential scans are made of.
//
// RecordBlocks reads the records of a range of entries of the data file in large blocks
// (about 1 MB) and hands out each record's bytes in place, so that a scan tests fields
// where they lie and decodes (DecodeEntry) only the entries it outputs. Its memory stays
// one block whatever the catalog's size.
//
// ChainStepper walks a chain of entries (the sorted chain through NextEntry or PrevEntry)
// and guarantees the walk ends: after the stop entry, at a link outside 1..EntryCount, or
// at a link back to an entry already visited (a damaged chain with a cycle), so no entry
// is visited twice. Every walk of the sorted chain goes through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "storage/catalog.h"
#include "storage/globals.h"

class RecordBlocks {
public:
    // Records first..last (inclusive) of the data file fileNo, laid out by header.
    RecordBlocks(int fileNo, const CatalogHeader& header, int32_t first, int32_t last);
    // The next record's bytes (header.RecordLength of them) and its number; nullptr at the
    // end of the range or when a read failed (told to the user; Failed() then answers true).
    const char* Next(int32_t& number);
    bool Failed() const { return failed_; }
    // True when the next call of Next reads the file (a caller that gathers writes to the
    // same file puts them on disk first).
    bool NextReads() const { return !failed_ && next_ <= last_ && next_ >= blockFirst_ + blockCount_; }

private:
    bool Fill();
    int fileNo_;
    int64_t recordBytes_;
    int32_t next_;
    int32_t last_;
    int32_t perBlock_;
    int32_t blockFirst_ = 0;
    int32_t blockCount_ = 0;
    bool failed_ = false;
    std::vector<char> block_;
};

class ChainStepper {
public:
    // A walk that starts at start and ends once stop has been visited, over entries
    // 1..entryCount.
    ChainStepper(int32_t start, int32_t stop, int32_t entryCount);
    // The first entry of the walk, 0 when start is no entry.
    int32_t First();
    // The entry after current, given current's link in the walk's direction; 0 when the
    // walk is over.
    int32_t After(int32_t current, int32_t link);

private:
    int32_t start_;
    int32_t stop_;
    int32_t count_;
    std::vector<bool> visited_;
};

// Reads the bytes of one record (for walks in index or chain order, one record at a time).
// False when the number is no entry or the read failed (told to the user).
bool ReadRecord(int fileNo, const CatalogHeader& header, int32_t number, std::vector<char>& rec);
// Reads the bytes of one record for a walk in entry order that goes on from call to call:
// forward through the file layer's read-ahead, backward (backward true) through its
// read-behind, so a long walk reads the file in blocks in either direction.
bool ReadRecordStepping(int fileNo, const CatalogHeader& header, int32_t number, bool backward, std::vector<char>& rec);

// The next keys of an index (handle), read in runs that grow from 16 to 4096 keys: for a
// scan that alone uses the index's position from then on.
class IndexRun {
public:
    explicit IndexRun(int handle) : handle_(handle) {}
    // The entry number of the next key; 0 at the end.
    int32_t Next();

private:
    int handle_;
    int size_ = 16;
    bool ended_ = false;
    size_t at_ = 0;
    std::vector<int32_t> keys_;
};

// The NextEntry and PrevEntry links of a record's bytes (0 for a value that is no number).
int32_t NextLinkOf(const RecordLayout& layout, const char* rec);
int32_t PrevLinkOf(const RecordLayout& layout, const char* rec);

// The visiting order of a sequential search over the open catalog: along the sorted chain
// from FirstSorted to LastSorted when the catalog is sorted, else entries 1 to EntryCount.
// Each visit first steps the gauge (its Cancel ends the scan); a failed read ends it too.
// The test sees each record's bytes in place; only entries that pass are decoded.
class SequentialScan {
public:
    using Test = std::function<bool(const char* rec)>;
    explicit SequentialScan(Test test);
    // The next entry that passes, decoded into entry; 0 when the scan is over.
    int32_t NextMatch(Entry& entry);

private:
    const char* NextRecord(int32_t& number);
    Test test_;
    RecordLayout layout_;
    bool chain_;
    bool started_ = false;
    bool over_ = false;
    std::unique_ptr<RecordBlocks> blocks_;
    ChainStepper stepper_;
    int32_t current_ = 0;
    std::vector<char> rec_;
};
