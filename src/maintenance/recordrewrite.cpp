/*
 * Computes the byte offsets of a record layout and rebuilds records from one layout into another.
 * The constructor works out once, as a list of pieces, which old bytes go where. Rewrite then
 * copies each record piece by piece without decoding its fields.
 */
#include "maintenance/recordrewrite.h"

#include <algorithm>
#include <cstring>

#include "storage/mbf.h"

namespace {
constexpr int kStatusBytes = 4;
// The three links: NextEntry, PrevEntry and MemoRecord, 4 MBF bytes each.
constexpr int kLinkBytes = 12;
}  // namespace

std::array<int, kFieldCount> FieldOffsets(const CatalogHeader& header) {
    std::array<int, kFieldCount> at{};
    int offset = kStatusBytes;
    for (int k = 0; k < kFieldCount; ++k) {
        at[static_cast<size_t>(k)] = offset;
        // A negative length takes no bytes: lengths 10, 0 and 5 give offsets 4, 14 and 14.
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
        // The source index is clamped, so an out-of-range entry reads field 0 or kMaxFieldNo
        // rather than outside the arrays.
        const size_t s = static_cast<size_t>(std::clamp(sourceOf[j], 0, kMaxFieldNo));
        const int fromLen = std::max<int>(0, from.FieldLength[s]);
        // Only the shorter length is copied: 10 bytes into a field of 6 copy 6, and 4 into 6 copy
        // 4, which Rewrite follows with 2 spaces.
        pieces_.push_back({fromAt[s], std::min(fromLen, toLen), toAt[j], toLen});
    }
}

void RecordRewriter::Rewrite(const char* in, char* out) const {
    // Zeroing first leaves zero bytes from the links to the record's end.
    std::memset(out, 0, outLength_);
    if (links_ == Links::Keep) {
        std::memcpy(out, in, kStatusBytes);
        std::memcpy(out + toLinks_, in + fromLinks_, kLinkBytes);
    } else {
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
