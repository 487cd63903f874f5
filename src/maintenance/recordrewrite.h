// Whole-catalog rewrites: records rebuilt from one field layout into another without
// decoding them into Entry values.
//
// A record of RecordLength bytes holds the status (MBF, 4 bytes), the texts of the used
// fields in field order (each exactly its length), NextEntry, PrevEntry and MemoRecord
// (MBF, 4 bytes each) and zero bytes to the end of the record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "storage/globals.h"

// Builds records of one layout from records of another: field j of the new record holds
// the text of field sourceOf[j] of the old one, placed at the left of spaces and cut at
// field j's length; fields of length 0 hold nothing.
class RecordRewriter {
public:
    enum class Links {
        Keep,   // status, NextEntry, PrevEntry and MemoRecord copied as they are
        Fresh,  // an active entry without chain links or memo
    };
    RecordRewriter(const CatalogHeader& from, const CatalogHeader& to, const std::array<int, kFieldCount>& sourceOf,
                   Links links);
    // in: from's RecordLength bytes; out: to's RecordLength bytes.
    void Rewrite(const char* in, char* out) const;
    size_t OutLength() const { return outLength_; }

private:
    struct Piece {
        int from = 0;     // offset of the old text
        int fromLen = 0;  // bytes of it that are taken
        int to = 0;       // offset in the new record
        int toLen = 0;    // the new field's length
    };
    std::vector<Piece> pieces_;
    int fromLinks_ = 0;
    int toLinks_ = 0;
    size_t outLength_ = 0;
    Links links_;
};

// Byte offset of each field in a record of the layout (fields of length 0 take none), and
// of NextEntry (the three links follow the last field).
std::array<int, kFieldCount> FieldOffsets(const CatalogHeader& header);
int LinksOffset(const CatalogHeader& header);
