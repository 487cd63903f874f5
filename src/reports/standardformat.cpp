#include "reports/standardformat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "storage/text1252.h"

namespace {

std::optional<NumberSeparators> gSeparators;

// A locale's separator as one Windows-1252 character; a character the code page lacks
// (a narrow no-break space, say) becomes a plain blank.
std::string AnsiSeparator(const char* utf8) {
    if (!utf8) return "";
    bool lossless = true;
    std::string s = AnsiFromUtf8(utf8, &lossless);
    return lossless ? s : std::string(" ");
}

NumberSeparators UserNumberSeparators() {
    NumberSeparators sep{",", "."};
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return sep;
    sep.thousands = AnsiSeparator(nl_langinfo_l(THOUSEP, loc));
    sep.decimal = AnsiSeparator(nl_langinfo_l(RADIXCHAR, loc));
    if (sep.decimal.empty()) sep.decimal = ".";
    freelocale(loc);
    return sep;
}

// Adds one unit in the last place of a run of decimal digits ("199" -> "200", "99" -> "100").
void IncrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

NumberSeparators CurrentNumberSeparators() {
    if (!gSeparators) gSeparators = UserNumberSeparators();
    return *gSeparators;
}

void SetNumberSeparators(const NumberSeparators& separators) { gSeparators = separators; }

namespace {

// Whole digits grouped by three with the separators in use, then the two decimals.
std::string Grouped(bool negative, const std::string& whole, const std::string& frac) {
    const NumberSeparators sep = CurrentNumberSeparators();
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += sep.thousands;
        grouped += whole[i];
    }
    const bool zero = whole.find_first_not_of('0') == std::string::npos && frac == "00";
    return (negative && !zero ? "-" : "") + grouped + sep.decimal + frac;
}

}  // namespace

std::string FormatStandard(double value) {
    if (!std::isfinite(value)) return "Overflow";
    const bool negative = std::signbit(value) && value != 0;
    // Shortest digits that read back as the value, then rounded to two places in decimal
    // (a binary value of exactly x.xx5 rounds away from zero).
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, res.ptr);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    frac.resize(std::max<size_t>(frac.size(), 3), '0');
    const bool roundUp = frac[2] >= '5';
    std::string digits = whole + frac.substr(0, 2);
    if (roundUp) IncrementDigits(digits);
    return Grouped(negative, digits.substr(0, digits.size() - 2), digits.substr(digits.size() - 2));
}

std::string FormatStandard(const SumTotal& total) {
    if (!total.Exact()) return FormatStandard(total.Value());
    const int64_t units = total.Units();  // ten-thousandths
    const uint64_t magnitude = static_cast<uint64_t>(units < 0 ? -units : units);
    const uint64_t cents = (magnitude + 50) / 100;  // halves away from zero
    const std::string frac{static_cast<char>('0' + cents / 10 % 10), static_cast<char>('0' + cents % 10)};
    return Grouped(units < 0, std::to_string(cents / 100), frac);
}
