// The tests of the field search and of the alphabetical lists: the criteria lines
// (gSearchCriteria), the key field (gKeyField) and the ending point (gEndPoint), applied to
// an Entry or to the bytes of a record in place. Letter case never counts: both sides are
// compared through the Windows-1252 upper-case fold.
//
// A scan prepares one CriteriaMatcher for its run and tests every record through it; the
// free functions prepare one per call, for the walkers that test one entry at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/globals.h"

// Answers of the alphabetical test.
enum AlphaAnswer : int { kAlphaStop = 0, kAlphaMatch = 1, kAlphaSkip = 2 };

class CriteriaMatcher {
public:
    // Prepares the tests of the current criteria, key field and ending point for records
    // laid out by header.
    explicit CriteriaMatcher(const CatalogHeader& header);

    // The sequential test: no criteria lines match every entry, deleted ones too; otherwise
    // the entry is not deleted and each line's text occurs somewhere in its field.
    bool Match(const Entry& entry) const;
    bool MatchRecord(const char* rec) const;

    // The alphabetical test. No lines: kAlphaMatch. A deleted entry: kAlphaSkip. The key
    // field's line must begin the field: when it does not, kAlphaStop once the entry's
    // index key has left the line's range, else kAlphaSkip (entries further on may still
    // match: their keys agree in the part the index holds). Another line that fails:
    // kAlphaSkip. Otherwise kAlphaMatch.
    int MatchAlpha(const Entry& entry) const;
    int MatchAlphaRecord(const char* rec) const;

    // Where the entry's index key lies against the range of keys that can begin with the
    // key field's line: -1 before it, 0 in it, 1 past it. 0 when there is no such line.
    int KeyRangeOrder(const Entry& entry) const;
    int KeyRangeOrderRecord(const char* rec) const;

    // The ending point: true when, on some line, the field's first characters (as many as
    // the line has, at most the field's width) sort after the line's text.
    bool PastEndPoint(const Entry& entry) const;
    bool PastEndPointRecord(const char* rec) const;
    bool HasEndPoint() const { return !endLines_.empty(); }

    const RecordLayout& Layout() const { return layout_; }

private:
    struct Line {
        int field = 0;
        Text folded;  // the line's text, folded
    };
    template <class Fields>
    bool MatchLines(int32_t status, const Fields& field) const;
    template <class Fields>
    int MatchAlphaLines(int32_t status, const Fields& field) const;
    template <class Fields>
    int RangeOrder(const Fields& field) const;
    template <class Fields>
    bool PastEnd(const Fields& field) const;

    RecordLayout layout_;
    bool any_ = false;
    std::vector<Line> lines_;
    std::vector<Line> endLines_;
    int keyField_ = -1;
    bool hasKeyLine_ = false;
    Text keyRange_;  // folded prefix every index key in the key line's range starts with
};

// The global search's test: some field (0 to 20, whatever its length) contains a text,
// letter case ignored unless matchCase. An empty text is found in every entry. The text
// must lie within one field. Prepared once per run; tests the bytes of a record in place.
class TextMatcher {
public:
    TextMatcher(const CatalogHeader& header, const Text& text, bool matchCase);
    bool MatchRecord(const char* rec) const;
    // The same answer from the plain byte loop alone, without the vector part in front of
    // it (the loop a build without the vector instructions runs over whole records).
    bool MatchRecordPlain(const char* rec) const;

private:
    bool Verify(const unsigned char* at) const;
    bool MatchScalar(const unsigned char* rec, int from, int last) const;

    Text needle_;  // folded unless matchCase
    bool matchCase_;
    int begin_ = 0;            // the fields' bytes: begin_ to end_ of the record
    int end_ = 0;
    int bytes_ = 0;            // the record's length
    int longest_ = 0;          // the longest field
    std::vector<int> fieldEnd_;  // for each byte of the fields, the end of its field
    // The bytes that match the text's first and last byte (several when case is ignored).
    std::vector<unsigned char> firsts_;
    std::vector<unsigned char> lasts_;
};

bool MatchCriteria(const Entry& entry);
int MatchAlphaCriteria(const Entry& entry);
bool IsPastEndPoint(const Entry& entry);

// Cuts an index search key to the key field's length and to the 24 bytes of an index key.
void GetSearchKey(Text& key);

// Opens the key field's index into handle (-1 when it fails; answers 0) and places it at
// the first key not less than the starting point's key-field text (when a starting point
// is set) or else the search criteria's key-field text, right-trimmed, in gAlphaKey.
// Answers the entry number there, 0 when no key is there. The index stays open.
int32_t AlphaPosition(int& handle);

// Builds a criteria list from the texts of a dialog's lines (item i is field i's box): a
// line for each field whose length is not 0 and whose text is not empty, in field order,
// the text as typed.
void CollectCriteria(const std::vector<Text>& boxTexts, std::array<CriteriaLine, kFieldCount>& list, int& count);

// The starting and ending points each belong to the catalog they were set in.
// NotePointSet records the open catalog for the list that criteria mode edits
// (kCriteriaStart or kCriteriaEnd); ForgetPointsOfOtherCatalog clears each point that was
// set in another catalog than the open one (the searches and lists call it first).
void NotePointSet(int criteriaMode);
void ForgetPointsOfOtherCatalog();
