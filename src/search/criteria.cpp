/*
 * Tests entries and raw records against the search criteria, the key field and the ending point,
 * and searches records for a text. CriteriaMatcher copies the criteria globals when it is built,
 * folding each text once. Later changes to those globals do not reach an existing matcher. Its
 * private templates take a field accessor: EntryFields reads an Entry and RecordFields views a
 * record's bytes through its layout, so both paths share one test. TextMatcher precomputes each
 * field byte's field end and the bytes that can start or end the text. With SSE2, sixteen start
 * places are screened at once before Verify confirms a candidate. The remaining helpers trim index
 * search keys, position the key index, collect dialog lines and tie the starting and ending points
 * to a catalog.
 */
#include "search/criteria.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "storage/fieldindex.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

// The fold as a table of this file: the tests run over every byte of a scanned field.
struct FoldTable {
    unsigned char up[256];
    // For each folded byte, the bytes that fold to it.
    std::array<std::vector<unsigned char>, 256> variants;
    // Every byte is pushed exactly once, into the list of its own fold, so the variants lists
    // split the 256 bytes between them.
    FoldTable() {
        for (int c = 0; c < 256; ++c) {
            up[c] = UpperChar1252(static_cast<unsigned char>(c));
            variants[up[c]].push_back(static_cast<unsigned char>(c));
        }
    }
};
const FoldTable kFold;

inline unsigned char Up(char c) { return kFold.up[static_cast<unsigned char>(c)]; }

// True when folded (already folded) occurs in hay; an empty text occurs everywhere.
bool ContainsFolded(std::string_view hay, const Text& folded) {
    const size_t m = folded.size();
    if (m == 0) return true;
    // Besides being a quick answer, this keeps hay.size() - m below from wrapping around as
    // size_t.
    if (m > hay.size()) return false;
    const unsigned char first = static_cast<unsigned char>(folded[0]);
    const size_t last = hay.size() - m;
    // A plain scan that starts only where the first byte agrees. For hay "abcd" and folded "BC",
    // i=1 matches 'B', k reaches 2, and the answer is true.
    for (size_t i = 0; i <= last; ++i) {
        if (Up(hay[i]) != first) continue;
        size_t k = 1;
        while (k < m && Up(hay[i + k]) == static_cast<unsigned char>(folded[k])) ++k;
        if (k == m) return true;
    }
    return false;
}

// Compares the fold of a with the folded b over their first n bytes (both have n).
int CompareFoldedPrefix(std::string_view a, const Text& b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Up(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Bytes are compared unsigned, so order follows the folded byte values; 0xC0 sorts after
        // 'Z'.
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool ValidField(int f) { return f >= 0 && f <= kMaxFieldNo; }

struct EntryFields {
    const Entry& e;
    std::string_view operator()(int k) const { return e.Field[static_cast<size_t>(k)]; }
};

// The view points straight into the record at the field's offset for its full fixed width, without
// copying.
struct RecordFields {
    const RecordLayout& layout;
    const char* rec;
    std::string_view operator()(int k) const {
        const size_t i = static_cast<size_t>(k);
        return {rec + layout.offset[i], static_cast<size_t>(layout.length[i])};
    }
};

// Each point's catalog: directory and name when that point was last set.
std::string gStartPointCatalog;
std::string gEndPointCatalog;

// Always contains "/", so it never equals the empty catalog of a point that was never set.
std::string OpenCatalogId() { return gCatalogDir + "/" + gCatalogName; }

}  // namespace

CriteriaMatcher::CriteriaMatcher(const CatalogHeader& header) : layout_(RecordLayoutOf(header)) {
    // The counts are clamped so a stray global count never indexes past the criteria arrays.
    const int count = std::clamp(gSearchCriteriaCount, 0, kFieldCount);
    any_ = count > 0;
    keyField_ = ValidField(gKeyField) ? gKeyField : -1;
    for (int i = 0; i < count; ++i) {
        const CriteriaLine& c = gSearchCriteria[static_cast<size_t>(i)];
        lines_.push_back({c.FieldNo, UpperCase1252(c.Text)});
        // Only the first line on the key field defines the key range; later lines on it are still
        // tested as ordinary lines.
        if (c.FieldNo == keyField_ && !hasKeyLine_) {
            hasKeyLine_ = true;
            // Index keys hold at most 24 bytes of the field, trailing blanks removed.
            const int width = header.FieldLength[static_cast<size_t>(keyField_)];
            // With text "SMITH JOHN" and a key field 8 wide, t is 8 and the range becomes "SMITH
            // JO". Trailing blanks are then trimmed, as the index does.
            size_t t = std::min<size_t>({c.Text.size(), kNdxKeyLength, static_cast<size_t>(std::max(width, 0))});
            keyRange_ = UpperCase1252(RTrim(c.Text.substr(0, t)));
        }
    }
    const int ends = std::clamp(gEndPointCount, 0, kFieldCount);
    for (int i = 0; i < ends; ++i) {
        const CriteriaLine& c = gEndPoint[static_cast<size_t>(i)];
        endLines_.push_back({c.FieldNo, UpperCase1252(c.Text)});
    }
}

template <class Fields>
bool CriteriaMatcher::MatchLines(int32_t status, const Fields& field) const {
    if (!any_) return true;
    // Deleted entries are excluded only when there are criteria lines; with none, the check above
    // has already answered true.
    if (status == kDeletedEntry) return false;
    for (const Line& l : lines_) {
        // A line on a field number out of range never matches, so the entry fails.
        if (!ValidField(l.field) || !ContainsFolded(field(l.field), l.folded)) return false;
    }
    return true;
}

template <class Fields>
int CriteriaMatcher::RangeOrder(const Fields& field) const {
    if (!hasKeyLine_) return 0;
    std::string_view f = field(keyField_);
    f = f.substr(0, std::min(f.size(), kNdxKeyLength));
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    const size_t n = std::min(f.size(), keyRange_.size());
    const int c = CompareFoldedPrefix(f, keyRange_, n);
    if (c != 0) return c;
    // With a range of "SMI": "SMITH" gives 0, "SMJ" gives 1 and "SA" gives -1. "SM" has an equal
    // prefix but is shorter, so it also gives -1.
    return f.size() < keyRange_.size() ? -1 : 0;
}

template <class Fields>
int CriteriaMatcher::MatchAlphaLines(int32_t status, const Fields& field) const {
    if (!any_) return kAlphaMatch;
    // A deleted entry keeps its keys in the index: it is passed over, not an end.
    if (status == kDeletedEntry) return kAlphaSkip;
    for (const Line& l : lines_) {
        if (!ValidField(l.field)) return kAlphaSkip;
        std::string_view f = field(l.field);
        if (l.field == keyField_) {
            // The key line's whole folded text must begin the field, which is stricter than the
            // 24-byte range. A nonzero order, before or past, gives kAlphaStop.
            const bool begins = f.size() >= l.folded.size() && CompareFoldedPrefix(f, l.folded, l.folded.size()) == 0;
            if (!begins) return RangeOrder(field) == 0 ? kAlphaSkip : kAlphaStop;
        } else if (!ContainsFolded(f, l.folded)) {
            return kAlphaSkip;
        }
    }
    return kAlphaMatch;
}

template <class Fields>
bool CriteriaMatcher::PastEnd(const Fields& field) const {
    for (const Line& l : endLines_) {
        // Unlike the criteria lines, an ending line on an invalid field is ignored rather than
        // failing.
        if (!ValidField(l.field)) continue;
        std::string_view f = field(l.field);
        const size_t n = std::min(f.size(), l.folded.size());
        // Only the shared prefix counts, so an equal prefix is never past. With end "M", "NORTH"
        // is past and "MZ" is not.
        if (CompareFoldedPrefix(f, l.folded, n) > 0) return true;
    }
    return false;
}

bool CriteriaMatcher::Match(const Entry& entry) const { return MatchLines(entry.Status, EntryFields{entry}); }
// A record's status comes from its bytes through GetMbfCount, and its fields are viewed in place
// through layout_.
bool CriteriaMatcher::MatchRecord(const char* rec) const {
    return MatchLines(GetMbfCount(rec), RecordFields{layout_, rec});
}
int CriteriaMatcher::MatchAlpha(const Entry& entry) const { return MatchAlphaLines(entry.Status, EntryFields{entry}); }
int CriteriaMatcher::MatchAlphaRecord(const char* rec) const {
    return MatchAlphaLines(GetMbfCount(rec), RecordFields{layout_, rec});
}
int CriteriaMatcher::KeyRangeOrder(const Entry& entry) const { return RangeOrder(EntryFields{entry}); }
int CriteriaMatcher::KeyRangeOrderRecord(const char* rec) const { return RangeOrder(RecordFields{layout_, rec}); }
bool CriteriaMatcher::PastEndPoint(const Entry& entry) const { return PastEnd(EntryFields{entry}); }
bool CriteriaMatcher::PastEndPointRecord(const char* rec) const { return PastEnd(RecordFields{layout_, rec}); }

TextMatcher::TextMatcher(const CatalogHeader& header, const Text& text, bool matchCase)
    : needle_(matchCase ? text : UpperCase1252(text)), matchCase_(matchCase) {
    const RecordLayout layout = RecordLayoutOf(header);
    begin_ = 4;
    end_ = layout.links;
    bytes_ = layout.bytes;
    // Bytes outside every field keep 0, so any start there fails the check p + m <= fieldEnd.
    fieldEnd_.assign(static_cast<size_t>(std::max(end_ - begin_, 0)), 0);
    for (int k = 0; k < kFieldCount; ++k) {
        const int len = layout.length[static_cast<size_t>(k)];
        longest_ = std::max(longest_, len);
        // A field at offset 10, 5 long, gives bytes 10 to 14 the end 15. A 3-byte text at 13 needs
        // 16, so no match crosses into the next field.
        for (int i = 0; i < len; ++i) fieldEnd_[static_cast<size_t>(layout.offset[static_cast<size_t>(k)] + i - begin_)] = layout.offset[static_cast<size_t>(k)] + len;
    }
    // An empty text builds no firsts_ or lasts_; MatchRecord answers true before it would read
    // them.
    if (needle_.empty()) return;
    const auto variants = [&](unsigned char c) {
        // When case is ignored, every byte that folds to the text's byte is a candidate. More than
        // four of them turn the vector path off.
        return matchCase_ ? std::vector<unsigned char>{c} : kFold.variants[c];
    };
    firsts_ = variants(static_cast<unsigned char>(needle_.front()));
    lasts_ = variants(static_cast<unsigned char>(needle_.back()));
}

bool TextMatcher::Verify(const unsigned char* at) const {
    const size_t m = needle_.size();
    if (matchCase_) return std::memcmp(at, needle_.data(), m) == 0;
    for (size_t k = 0; k < m; ++k)
        if (kFold.up[at[k]] != static_cast<unsigned char>(needle_[k])) return false;
    return true;
}

bool TextMatcher::MatchScalar(const unsigned char* rec, int from, int last) const {
    const int m = static_cast<int>(needle_.size());
    for (int p = from; p <= last; ++p)
        if (p + m <= fieldEnd_[static_cast<size_t>(p - begin_)] && Verify(rec + p)) return true;
    return false;
}

bool TextMatcher::MatchRecord(const char* record) const {
    const int m = static_cast<int>(needle_.size());
    if (m == 0) return true;
    if (m > longest_) return false;
    const auto* rec = reinterpret_cast<const unsigned char*>(record);
    const int last = end_ - m;  // the last place the text can begin
    int p = begin_;
#if defined(__SSE2__)
    // Sixteen places at a time: a place is a candidate when its byte can be the text's
    // first and the byte m - 1 further on its last; candidates are checked in full.
    if (firsts_.size() <= 4 && lasts_.size() <= 4) {
        __m128i f[4], l[4];
        for (size_t i = 0; i < 4; ++i) {
            // With fewer than four candidates the last one is repeated, which only repeats a
            // comparison.
            f[i] = _mm_set1_epi8(static_cast<char>(firsts_[std::min(i, firsts_.size() - 1)]));
            l[i] = _mm_set1_epi8(static_cast<char>(lasts_[std::min(i, lasts_.size() - 1)]));
        }
        // The second load reads 16 bytes from p + m - 1, so the loop runs only while that stays
        // within bytes_.
        for (; p <= last && p + m - 1 + 16 <= bytes_; p += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec + p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec + p + m - 1));
            const __m128i fa = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f[0]), _mm_cmpeq_epi8(a, f[1])),
                                            _mm_or_si128(_mm_cmpeq_epi8(a, f[2]), _mm_cmpeq_epi8(a, f[3])));
            const __m128i lb = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, l[0]), _mm_cmpeq_epi8(b, l[1])),
                                            _mm_or_si128(_mm_cmpeq_epi8(b, l[2]), _mm_cmpeq_epi8(b, l[3])));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fa, lb)));
            // Places beyond last are masked off: with last - p = 5 only the low 6 bits stay.
            if (last - p < 15) mask &= (1u << (last - p + 1)) - 1;
            while (mask != 0) {
                const int q = p + __builtin_ctz(mask);
                if (q + m <= fieldEnd_[static_cast<size_t>(q - begin_)] && Verify(rec + q)) return true;
                // Clears the lowest candidate, which __builtin_ctz just chose, so candidates are
                // tried from left to right.
                mask &= mask - 1;
            }
        }
    }
#endif
    // Finishes the places the vector loop left, or all of them when it did not run.
    return MatchScalar(rec, p, last);
}

bool TextMatcher::MatchRecordPlain(const char* record) const {
    const int m = static_cast<int>(needle_.size());
    if (m == 0) return true;
    if (m > longest_) return false;
    return MatchScalar(reinterpret_cast<const unsigned char*>(record), begin_, end_ - m);
}

// Each call builds a whole matcher from gHeader and the current globals, then drops it.
bool MatchCriteria(const Entry& entry) { return CriteriaMatcher(gHeader).Match(entry); }
int MatchAlphaCriteria(const Entry& entry) { return CriteriaMatcher(gHeader).MatchAlpha(entry); }
bool IsPastEndPoint(const Entry& entry) { return CriteriaMatcher(gHeader).PastEndPoint(entry); }

void GetSearchKey(Text& key) {
    size_t limit = kNdxKeyLength;
    if (ValidField(gKeyField))
        limit = std::min(limit, static_cast<size_t>(std::max<int>(gHeader.FieldLength[static_cast<size_t>(gKeyField)], 0)));
    if (key.size() > limit) key.resize(limit);
}

int32_t AlphaPosition(int& handle) {
    handle = OpenFieldIndex(gKeyField, gCatalogName, 0);
    if (handle == -1) return 0;
    auto keyText = [](const std::array<CriteriaLine, kFieldCount>& list, int count) {
        for (int i = 0; i < std::clamp(count, 0, kFieldCount); ++i)
            if (list[static_cast<size_t>(i)].FieldNo == gKeyField) return RTrim(list[static_cast<size_t>(i)].Text);
        return Text();
    };
    // A set starting point wins even when it has no key-field line; gAlphaKey is then empty rather
    // than the criteria's text.
    gAlphaKey = gStartPointCount > 0 ? keyText(gStartPoint, gStartPointCount)
                                     : keyText(gSearchCriteria, gSearchCriteriaCount);
    GetSearchKey(gAlphaKey);
    return FindIndexKey(handle, gAlphaKey);
}

void CollectCriteria(const std::vector<Text>& boxTexts, std::array<CriteriaLine, kFieldCount>& list, int& count) {
    count = 0;
    for (size_t i = 0; i < boxTexts.size() && i < static_cast<size_t>(kFieldCount); ++i) {
        if (gHeader.FieldLength[i] <= 0 || boxTexts[i].empty()) continue;
        // Lines are packed in field order, skipping blank or zero-length fields: boxes "", "AB",
        // "C" give two lines, on fields 1 and 2.
        list[static_cast<size_t>(count++)] = {static_cast<int>(i), boxTexts[i]};
    }
}

void NotePointSet(int criteriaMode) {
    if (criteriaMode == kCriteriaStart) gStartPointCatalog = OpenCatalogId();
    // Any other mode records nothing.
    if (criteriaMode == kCriteriaEnd) gEndPointCatalog = OpenCatalogId();
}

void ForgetPointsOfOtherCatalog() {
    const std::string open = OpenCatalogId();
    if (gStartPointCatalog != open) gStartPointCount = 0;
    // A point never set has an empty catalog, which never equals OpenCatalogId, so its count is
    // cleared.
    if (gEndPointCatalog != open) gEndPointCount = 0;
}
