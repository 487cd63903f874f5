/*
 * Supplies the record sources for sequential scans: blocked reads in entry order, chain walks that
 * end on cycles, single-record reads, growing runs of index keys, and link decoding.
 * SequentialScan combines them. For a sorted catalog it walks the chain through ChainStepper and
 * ReadRecord, taking each next link from the record just read. Otherwise it takes records from
 * RecordBlocks. NextMatch steps the gauge before each record, tests the raw bytes and decodes only
 * an entry that passes. Record n lies at byte n times RecordLength of the data file.
 */
#include "search/recordscan.h"

#include <algorithm>

#include "dialogs/gauge.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"

namespace {

// The size of one block read: 1 MiB.
constexpr int64_t kBlockBytes = 1 << 20;

}  // namespace

// A record length of 0 or less becomes 1 so the per-block division works, and a first below 1
// starts at entry 1. Example: 512-byte records give 2048 records per block; records over 1 MiB
// give 1.
RecordBlocks::RecordBlocks(int fileNo, const CatalogHeader& header, int32_t first, int32_t last)
    : fileNo_(fileNo),
      recordBytes_(header.RecordLength > 0 ? header.RecordLength : 1),
      next_(std::max(first, 1)),
      last_(last),
      perBlock_(static_cast<int32_t>(std::max<int64_t>(1, kBlockBytes / recordBytes_))) {}

bool RecordBlocks::Fill() {
    // The last block of a range is shorter: with 2048 per block and 100 records left, count is
    // 100.
    const int32_t count = std::min(perBlock_, last_ - next_ + 1);
    // The record's bytes are read whole even when a header lies about the length, so a
    // record is never shorter than the 16 bytes of a status and three links.
    const size_t want = static_cast<size_t>(count * recordBytes_ + 16);
    block_.resize(want);
    if (!FileRead(fileNo_, next_ * recordBytes_, block_.data(), want)) {
        // failed_ stays set, so every later Next answers nullptr.
        failed_ = true;
        return false;
    }
    blockFirst_ = next_;
    blockCount_ = count;
    return true;
}

const char* RecordBlocks::Next(int32_t& number) {
    if (failed_ || next_ > last_) return nullptr;
    // A refill happens only once next_ runs past the records held; the first call always fills,
    // since blockCount_ starts at 0.
    if (next_ >= blockFirst_ + blockCount_ && !Fill()) return nullptr;
    number = next_++;
    return block_.data() + (number - blockFirst_) * recordBytes_;
}

ChainStepper::ChainStepper(int32_t start, int32_t stop, int32_t entryCount)
    : start_(start), stop_(stop), count_(entryCount) {}

int32_t ChainStepper::First() {
    if (start_ < 1 || start_ > count_) return 0;
    // visited_ holds one flag per entry number 1..count, with index 0 unused; First resets it.
    visited_.assign(static_cast<size_t>(count_) + 1, false);
    visited_[static_cast<size_t>(start_)] = true;
    return start_;
}

int32_t ChainStepper::After(int32_t current, int32_t link) {
    // Testing current against stop_ first ends the walk right after the stop entry, before its
    // link is followed. An empty visited_ means First found no start.
    if (current == stop_ || link < 1 || link > count_ || visited_.empty()) return 0;
    if (visited_[static_cast<size_t>(link)]) return 0;  // the chain runs in a circle
    visited_[static_cast<size_t>(link)] = true;
    return link;
}

bool ReadRecord(int fileNo, const CatalogHeader& header, int32_t number, std::vector<char>& rec) {
    if (number < 1 || number > header.EntryCount) return false;
    // The buffer is at least 16 bytes, so the status and links can be read even from a short
    // record.
    rec.resize(static_cast<size_t>(std::max<int>(header.RecordLength, 16)));
    return FileReadScattered(fileNo, static_cast<int64_t>(number) * header.RecordLength, rec.data(), rec.size());
}

bool ReadRecordStepping(int fileNo, const CatalogHeader& header, int32_t number, bool backward, std::vector<char>& rec) {
    if (number < 1 || number > header.EntryCount) return false;
    rec.resize(static_cast<size_t>(std::max<int>(header.RecordLength, 16)));
    const int64_t pos = static_cast<int64_t>(number) * header.RecordLength;
    return backward ? FileReadBackward(fileNo, pos, rec.data(), rec.size()) : FileRead(fileNo, pos, rec.data(), rec.size());
}

int32_t IndexRun::Next() {
    // A new run is fetched only when the current one is used up, and a run shorter than asked
    // marks the index as ended. Run sizes go 16, 64, 256, 1024, then stay at 4096.
    if (at_ == keys_.size()) {
        if (ended_) return 0;
        keys_ = NextIndexKeys(handle_, size_);
        at_ = 0;
        ended_ = keys_.size() < static_cast<size_t>(size_);
        size_ = std::min(size_ * 4, 4096);
        if (keys_.empty()) return 0;
    }
    return keys_[at_++];
}

// The next link is the number at layout.links and the previous link the one 4 bytes later.
// Negative values give 0, which ChainStepper takes as the end.
int32_t NextLinkOf(const RecordLayout& layout, const char* rec) { return std::max(GetMbfCount(rec + layout.links), 0); }

int32_t PrevLinkOf(const RecordLayout& layout, const char* rec) {
    return std::max(GetMbfCount(rec + layout.links + 4), 0);
}

SequentialScan::SequentialScan(Test test)
    : test_(std::move(test)),
      layout_(RecordLayoutOf(gHeader)),
      chain_(gSettings.Sorted == 1),
      stepper_(gSettings.FirstSorted, gSettings.LastSorted, gHeader.EntryCount) {
    // Only entry-order scans get a block reader; the stepper is built either way but used only for
    // chains.
    if (!chain_) blocks_ = std::make_unique<RecordBlocks>(gDataFile, gHeader, 1, gHeader.EntryCount);
}

const char* SequentialScan::NextRecord(int32_t& number) {
    if (!chain_) return blocks_->Next(number);
    if (!started_) {
        started_ = true;
        current_ = stepper_.First();
    } else {
        // rec_ still holds the record just visited, so its next link is read before the following
        // read overwrites rec_.
        current_ = stepper_.After(current_, NextLinkOf(layout_, rec_.data()));
    }
    if (current_ == 0 || !ReadRecord(gDataFile, gHeader, current_, rec_)) return nullptr;
    number = current_;
    return rec_.data();
}

int32_t SequentialScan::NextMatch(Entry& entry) {
    while (!over_) {
        // GaugeStep answering true ends the scan, as does a missing record; over_ then makes later
        // calls answer 0.
        if (GaugeStep()) break;
        int32_t number = 0;
        const char* rec = NextRecord(number);
        if (!rec) break;
        if (test_(rec)) {
            DecodeEntry(entry, layout_, rec);
            return number;
        }
    }
    over_ = true;
    return 0;
}
