/*
 * Reads a data file's entries in blocks of about a megabyte and rebuilds an entry from one field
 * layout into another. An entry is four status bytes, each field in field order, then twelve link
 * bytes. RecordRewriter works out its copy pieces once from the two headers, then applies them to
 * each entry that EntryBlockReader hands out.
 */
#include "maintenance/entryblocks.h"

#include <algorithm>
#include <cstring>

#include "storage/fileio.h"
#include "storage/mbf.h"

namespace {
constexpr size_t kBlockBytes = 1 << 20;
constexpr int kStatusBytes = 4;
constexpr int kLinkBytes = 12;
}  // namespace

EntryBlockReader::EntryBlockReader(int fileNo, int recordLength, int32_t first, int32_t last)
    : fileNo_(fileNo), recordLength_(static_cast<size_t>(recordLength > 0 ? recordLength : 1)), next_(first), last_(last) {}

const char* EntryBlockReader::Next() {
    // After a failed read, every later call answers null; failed_ tells this apart from the end of
    // the range.
    if (failed_ || next_ > last_ || next_ < 1) return nullptr;
    if (next_ >= blockFirst_ + blockCount_ || next_ < blockFirst_) {
        // At least one entry per block, even when an entry is longer than a block: a record length
        // of 500 gives 2097 entries per block, fewer near last_.
        const int32_t perBlock = static_cast<int32_t>(std::max<size_t>(1, kBlockBytes / recordLength_));
        blockFirst_ = next_;
        blockCount_ = std::min(perBlock, last_ - next_ + 1);
        block_.resize(recordLength_ * static_cast<size_t>(blockCount_));
        // Entry n lies at n times the record length, so entry 1 follows the header's slot.
        if (!FileRead(fileNo_, static_cast<int64_t>(blockFirst_) * static_cast<int64_t>(recordLength_), block_.data(),
                      block_.size())) {
            failed_ = true;
            return nullptr;
        }
    }
    // The pointer holds only until a later call loads another block.
    const char* rec = block_.data() + recordLength_ * static_cast<size_t>(next_ - blockFirst_);
    ++next_;
    return rec;
}

// Lengths 10 and 20 give offsets 4, 14, then 34 for the next field.
std::array<int, kFieldCount> FieldOffsets(const CatalogHeader& header) {
    std::array<int, kFieldCount> at{};
    int offset = kStatusBytes;
    for (int k = 0; k < kFieldCount; ++k) {
        at[static_cast<size_t>(k)] = offset;
        offset += std::max<int>(0, header.FieldLength[static_cast<size_t>(k)]);
    }
    return at;
}

int LinksOffset(const CatalogHeader& header) {
    int offset = kStatusBytes;
    for (int16_t l : header.FieldLength) offset += std::max<int>(0, l);
    return offset;
}

RecordRewriter::RecordRewriter(const CatalogHeader& from, const CatalogHeader& to,
                               const std::array<int, kFieldCount>& sourceOf, Links links)
    : fromLinks_(LinksOffset(from)), toLinks_(LinksOffset(to)), outLength_(static_cast<size_t>(to.RecordLength)),
      links_(links) {
    const auto fromAt = FieldOffsets(from);
    const auto toAt = FieldOffsets(to);
    for (size_t j = 0; j < kFieldCount; ++j) {
        const int toLen = std::max<int>(0, to.FieldLength[j]);
        if (toLen == 0) continue;
        const size_t s = static_cast<size_t>(std::clamp(sourceOf[j], 0, kMaxFieldNo));
        const int fromLen = std::max<int>(0, from.FieldLength[s]);
        // A 30-byte field going into 20 bytes is cut to 20; a 10-byte one is copied and padded
        // with 10 spaces.
        pieces_.push_back({fromAt[s], std::min(fromLen, toLen), toAt[j], toLen});
    }
}

void RecordRewriter::Rewrite(const char* in, char* out) const {
    std::memset(out, 0, outLength_);
    if (links_ == Links::Keep) {
        std::memcpy(out, in, kStatusBytes);
        std::memcpy(out + toLinks_, in + fromLinks_, kLinkBytes);
    } else {
        // Fresh entries are marked active and get three zero links, stored as MBF floats.
        PutMbf(out, static_cast<float>(kActiveEntry));
        PutMbf(out + toLinks_, 0.0f);
        PutMbf(out + toLinks_ + 4, 0.0f);
        PutMbf(out + toLinks_ + 8, 0.0f);
    }
    for (const Piece& p : pieces_) {
        std::memcpy(out + p.to, in + p.from, static_cast<size_t>(p.fromLen));
        std::memset(out + p.to + p.fromLen, ' ', static_cast<size_t>(p.toLen - p.fromLen));
    }
}
