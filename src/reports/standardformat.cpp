#include "reports/standardformat.h"

#include <langinfo.h>
#include <locale.h>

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

}  // namespace

NumberSeparators CurrentNumberSeparators() {
    if (!gSeparators) gSeparators = UserNumberSeparators();
    return *gSeparators;
}

void SetNumberSeparators(const NumberSeparators& separators) { gSeparators = separators; }

namespace {

// A number rounded to two decimals ("-1234.57") with its whole digits grouped by three
// and the separators in use.
std::string Grouped(const std::string& rounded) {
    const NumberSeparators sep = CurrentNumberSeparators();
    const bool negative = rounded[0] == '-';
    const size_t point = rounded.find('.');
    const std::string whole = rounded.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
    std::string grouped = negative ? "-" : "";
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += sep.thousands;
        grouped += whole[i];
    }
    return grouped + sep.decimal + rounded.substr(point + 1);
}

}  // namespace

std::string FormatStandard(const SumTotal& total) { return Grouped(total.Rounded(2)); }
