/*
 * Provides substring search, non-overlapping replacement and the text-to-double rule built on
 * ReadNumber. Both search and replacement go through FindFrom, which compares exactly or through
 * Windows-1252 upper-case folding. TextValue collects the characters ReadNumber reports and parses
 * them with std::from_chars.
 */
#include "storage/support.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

#include "storage/text1252.h"

namespace {

// Without matchCase the search tries each start position and compares folded bytes one by one; an
// empty needle is found at from.
size_t FindFrom(const Text& hay, const Text& needle, size_t from, bool matchCase) {
    if (matchCase) return hay.find(needle, from);
    if (needle.size() > hay.size()) return Text::npos;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() &&
               UpperChar1252(static_cast<unsigned char>(hay[i + k])) ==
                   UpperChar1252(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return i;
    }
    return Text::npos;
}

}  // namespace

bool IsSubstr(const Text& find, const Text& searched, bool matchCase) {
    return FindFrom(searched, find, 0, matchCase) != Text::npos;
}

bool ReplaceSubstr(const Text& find, const Text& replacement, Text& text, bool matchCase) {
    if (find.empty()) return false;
    Text out;
    bool replaced = false;
    size_t pos = 0;
    for (;;) {
        size_t hit = FindFrom(text, find, pos, matchCase);
        if (hit == Text::npos) break;
        out.append(text, pos, hit - pos);
        out += replacement;
        // The search resumes after the match, so matches never overlap and the inserted text is
        // never searched.
        pos = hit + find.size();
        replaced = true;
    }
    if (!replaced) return false;
    out.append(text, pos, Text::npos);
    text = std::move(out);
    return true;
}

double TextValue(const Text& text, bool* beyondRange) {
    if (beyondRange) *beyondRange = false;
    std::string num;
    const NumberShape shape = ReadNumber(text.data(), text.size(), [&num](char c) { num += c; });
    if (!shape.digits) return 0.0;
    // Whatever exponent letter was read, the exponent is written back as "e" with its sign
    // applied, so "1D3" becomes "1e3".
    if (shape.exponent) num += "e" + std::to_string(shape.exponentValue);
    // A leading point gets a zero in front, so ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (num.front() == '.') num = "0" + num;
    else if (num.compare(0, 2, "-.") == 0) num = "-0" + num.substr(1);
    double v = 0.0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives the largest magnitude, too small gives 0.
        if (beyondRange) *beyondRange = true;
        bool negative = num.front() == '-';
        size_t e = num.find('e');
        // An exponent without a minus sign is taken as too large, any other case as too small:
        // "1e400" gives DBL_MAX and "1e-400" gives 0.
        bool big = e != std::string::npos && num[e + 1] != '-';
        return big ? (negative ? -DBL_MAX : DBL_MAX) : 0.0;
    }
    return v;
}
