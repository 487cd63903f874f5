// Expression evaluator: expands field references, then replaces the innermost call by its
// result until the announced number of operations has run. The macro layout is described
// in expreval.h.
#include "dbase/expreval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "dbase/dbfengine.h"
#include "dbase/exprcompile.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

// Markers of the body, as the header lays it out: 254 opens the whole body and each argument list,
// 255 closes it, and 253 separates arguments. Field texts and results are inserted as they are, so
// any of these bytes inside them changes how the rest of the body is split.
constexpr char kOpen = '\xFE';
constexpr char kClose = '\xFF';
constexpr char kSeparator = '\xFD';

// Result of one operation: 0 done; kFail a failure that takes the pending code; any other
// value a code the operation raises itself.
constexpr int16_t kFail = -1;
// The body of a macro may not grow beyond this through the results of its operations.
constexpr size_t kMaxBody = 1 << 20;

// Indexed by month − 1 in FormatDateStyle.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed by (Julian day + 1) % 7. For example, 2000-01-01 has day number 2451545, and 2451546 % 7
// = 6 gives Saturday.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The code is matched against the upper-cased style. In the pattern, yyyy, yy, mmmm, mm, dddd and
// dd are replaced by date parts, '/' becomes gDateSeparator, and every other character is copied.
struct DateStyle {
    const char* code;
    const char* pattern;
};
// Style codes are unique. The formatter keeps the last match, so the order of this table does not
// matter.
constexpr DateStyle kStyles[] = {
    {"A0", "yyyymmdd"},     {"A1", "mm dd, yyyy"},   {"A2", "dddd mm dd, yyyy"}, {"A3", "dddd mm dd"},
    {"A4", "mm dd"},        {"A5", "dd mm, yyyy"},   {"A6", "mm yyyy"},          {"A7", "mm/dd/yy"},
    {"A8", "mm dd, yyyy"},  {"A9", "yy/mm/dd"},      {"A10", "mm-dd-yyyy"},      {"A11", "yy mm dd"},
    {"A12", "dd/mm/yy"},    {"A13", "dd mm yy"},     {"A14", "dd-mm-yy"},        {"A15", "mmmm dd, yyyy"},
};

// The table is built on the first call by inverting UpperChar1252: each byte whose upper form
// differs becomes the lower form of that upper byte. When two bytes share an upper form, the
// higher byte wins. Bytes with no lower form map to themselves.
unsigned char LowerChar1252(unsigned char c) {
    static unsigned char table[256];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
        for (int i = 0; i < 256; ++i) {
            unsigned char u = UpperChar1252(static_cast<unsigned char>(i));
            if (u != i) table[u] = static_cast<unsigned char>(i);
        }
        built = true;
    }
    return table[c];
}

Text Lower(const Text& s) {
    Text r(s);
    for (char& c : r) c = static_cast<char>(LowerChar1252(static_cast<unsigned char>(c)));
    return r;
}

// Gives the last two digits, zero-padded: 2024 gives "24" and 7 gives "07".
Text Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

// Whole value of a text; false when it does not fit in 32 bits.
bool WholeOf(const Text& text, int32_t& out) { return WholeValue(TextValue(text), out); }

// A count or width of a text to build: 0 to kMaxBuiltText.
int16_t SizeOf(const Text& text, int32_t& out) {
    // Refuses values that are not whole, negative, or above kMaxBuiltText, so a count taken from a
    // macro cannot build a text the evaluator would reject later anyway.
    if (!WholeOf(text, out) || out < 0 || out > kMaxBuiltText) return kFail;
    return 0;
}

// Position (from 1) of needle in hay searching from start; 0 when not found.
int32_t InStr(int32_t start, const Text& hay, const Text& needle) {
    // Requires start ≥ 1, which the callers guarantee. An empty needle is found at start. For
    // example, "c" in "abcabc" is 3 from start 1 and 6 from start 4.
    if (start > static_cast<int64_t>(hay.size())) return 0;
    if (needle.empty()) return start;
    size_t p = hay.find(needle, static_cast<size_t>(start - 1));
    return p == Text::npos ? 0 : static_cast<int32_t>(p + 1);
}

// The fill character of operations 15, 16 and 18: the character with the code of spec's
// value, or its first character when that value is 0.
int16_t FillChar(const Text& spec, char& fill) {
    int32_t code = 0;
    if (!WholeOf(spec, code)) return kFail;
    if (code == 0) {
        if (spec.empty()) return kFail;
        fill = spec[0];
        return 0;
    }
    if (code < 0 || code > 255) return kFail;
    fill = static_cast<char>(code);
    return 0;
}

// When both texts pass NumberTextCheck they are compared by value, otherwise byte by byte. So "10"
// against "9" is greater, but "10" against "9a" is less. A nonzero st from either check fails the
// call. Codes 3 to 8 test ≠, ≥, >, <, ≤ and =, and give "T" or "F".
int16_t Compare(int code, const Text& a1, const Text& a2, Text& out) {
    int16_t st = 0;
    bool n1 = NumberTextCheck(a1, st) != 0;
    bool n2 = NumberTextCheck(a2, st) != 0;
    if (st != 0) return kFail;
    int c;
    if (n1 && n2) {
        double v1 = TextValue(a1), v2 = TextValue(a2);
        c = v1 < v2 ? -1 : (v1 > v2 ? 1 : 0);
    } else {
        c = a1.compare(a2);
    }
    bool r = false;
    switch (code) {
    case 3: r = c != 0; break;
    case 4: r = c >= 0; break;
    case 5: r = c > 0; break;
    case 6: r = c < 0; break;
    case 7: r = c <= 0; break;
    case 8: r = c == 0; break;
    }
    out.assign(1, r ? 'T' : 'F');
    return 0;
}

void Today(int& y, int& m, int& d) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    y = tm.tm_year + 1900;
    m = tm.tm_mon + 1;
    d = tm.tm_mday;
}

bool AllDigits(const Text& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// An empty style uses gDateStyle, and an empty date uses today. Only the trimmed length must be 8,
// but the parts are cut from the untrimmed text, so a date with leading blanks fails the digit
// test with 146. An invalid date also gives 146, and an unknown style gives 149.
int16_t DateInStyle(const Text& a1, const Text& a2, Text& out) {
    Text style = a1.empty() ? gDateStyle : a1;
    int y, m, d;
    if (!a2.empty()) {
        if (Trim(a2).size() != 8) return 110;
        // The year, month and day are cut from a2 as given; they must be digits, so that no
        // other byte can pass through into a macro.
        Text ys = a2.substr(0, 4), ms = a2.substr(4, 2), ds = a2.substr(6, 2);
        if (!AllDigits(ys) || !AllDigits(ms) || !AllDigits(ds)) return 146;
        y = std::stoi(ys);
        m = std::stoi(ms);
        d = std::stoi(ds);
        if (!IsValidDate(y, m, d)) return 146;
    } else {
        Today(y, m, d);
    }
    if (!FormatDateStyle(style, y, m, d, out)) return 149;
    return 0;
}

// Writes value a1 right-aligned in width a2 with a3 decimals. For example, "123.456", 6, 2 gives
// "123.46". If the digits before the point plus the decimals reach the width, the result is all
// asterisks, so width 5 gives "*****". Zero decimals use NumberText. A leading "0." loses its 0,
// so 0.5 with 2 decimals gives ".50".
int16_t FixedWidth(const Text& a1, const Text& a2, const Text& a3, Text& out) {
    double v = TextValue(a1);
    int32_t w = 0, d = 0;
    if (!WholeOf(a2, w) || !WholeOf(a3, d)) return kFail;
    if (w == 0) return 134;
    if (w < 0 || d < 0 || w > kMaxBuiltText || d > kMaxBuiltText) return kFail;
    size_t point = a1.find('.');
    Text whole = point == Text::npos ? Text() : a1.substr(0, point);
    if (static_cast<int64_t>(Trim(whole).size()) + d >= w) {
        out.assign(static_cast<size_t>(w), '*');
        return 0;
    }
    Text t;
    if (d == 0) {
        t = NumberText(v);
    } else {
        // As "%.*f" prints it in the C locale: a point, never the locale's separator.
        t.resize(static_cast<size_t>(d) + 330);  // sign, 309 digits of DBL_MAX, point, decimals
        const auto r = std::to_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed, d);
        if (r.ec != std::errc()) return kFail;
        t.resize(static_cast<size_t>(r.ptr - t.data()));
        if (t.compare(0, 2, "0.") == 0) t.erase(0, 1);
        else if (t.compare(0, 3, "-0.") == 0) t.erase(1, 1);
    }
    if (t.size() < static_cast<size_t>(w)) t.insert(0, static_cast<size_t>(w) - t.size(), ' ');
    out = std::move(t);
    return 0;
}

// The Julian day number in 64 bits, so that a caller can tell when it leaves 32 bits.
int64_t JulianDay64(int64_t y, int64_t m, int64_t d) {
    // The divisions truncate toward zero, which the formula relies on. For example, 2000-01-01: a
    // = −1, and the terms 2483334 + 336 − 51 − 32074 give 2451545.
    int64_t a = (m - 14) / 12;
    return d - 32075 + (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4;
}

struct Args {
    Text a1, a2, a3;
};

// Gives 0 with out set, kFail, or a status of its own. A code with no case here, such as 43, ends
// in kFail.
int16_t RunOperation(int code, const Args& a, int32_t recNo, const Text& record, Text& out) {
    int32_t n = 0, m = 0;
    char fill = ' ';
    switch (code) {
    case 1: out.assign(1, (a.a1 == "T" && a.a2 == "T") ? 'T' : 'F'); return 0;
    case 2: out.assign(1, (a.a1 == "T" || a.a2 == "T") ? 'T' : 'F'); return 0;
    case 3: case 4: case 5: case 6: case 7: case 8: return Compare(code, a.a1, a.a2, out);
    case 9: out.assign(1, a.a1 == "T" ? 'F' : 'T'); return 0;
    case 10: {
        if (!WholeOf(a.a1, n)) return kFail;
        if (n < 2299239 || n > 5373484) return 156;
        int y, mo, d;
        CalendarOf(n, y, mo, d);
        // Turns a day number into YYYYMMDD, so 2451545 gives "20000101". Numbers outside the
        // accepted range give 156.
        out = std::to_string(y) + Two(mo) + Two(d);
        return 0;
    }
    case 11: {
        double v = TextValue(a.a1);
        // Parses the inverse of case 10 from characters 1–4, 5–6 and 7–8, so "20000101" gives
        // "2451545". A value outside the accepted range gives 157.
        if (v < 15830101 || v > 99991231) return 157;
        int32_t y = 0, mo = 0, d = 0;
        if (!WholeOf(a.a1.substr(0, 4), y) || !WholeOf(a.a1.size() > 4 ? a.a1.substr(4, 2) : Text(), mo) ||
            !WholeOf(a.a1.size() > 6 ? a.a1.substr(6, 2) : Text(), d))
            return kFail;
        // A year written with an exponent (2E7) gives a day number beyond 32 bits.
        int64_t julian = JulianDay64(y, mo, d);
        if (julian < INT32_MIN || julian > INT32_MAX) return kFail;
        out = std::to_string(julian);
        return 0;
    }
    case 12:
        // Start position n counts from 1, and length m = 0 means to the end. For example,
        // "abcdef", 2, 3 gives "bcd". A start past the end gives an empty text.
        if (!WholeOf(a.a2, n) || !WholeOf(a.a3, m) || n < 1 || m < 0) return kFail;
        if (static_cast<size_t>(n) > a.a1.size()) out.clear();
        else out = a.a1.substr(static_cast<size_t>(n) - 1, m == 0 ? Text::npos : static_cast<size_t>(m));
        return 0;
    case 13:
        // With a first argument of value 0, the position of a2 in a1 is searched from 1. Otherwise
        // a1 is the start position, a2 the text searched and a3 the text sought.
        if (TextValue(a.a1) == 0) {
            out = std::to_string(InStr(1, a.a1, a.a2));
        } else {
            if (!WholeOf(a.a1, n) || n < 1) return kFail;
            out = std::to_string(InStr(n, a.a2, a.a3));
        }
        return 0;
    case 14: {
        // Lower-cases everything, then upper-cases the first byte and each byte whose original
        // predecessor lies outside 65..122 and is not an apostrophe (39). So "o'neil smith" gives
        // "O'neil Smith".
        out = Lower(a.a1);
        for (size_t i = 0; i < out.size(); ++i) {
            unsigned char prev = i == 0 ? 0 : static_cast<unsigned char>(a.a1[i - 1]);
            if (i == 0 || ((prev < 65 || prev > 122) && prev != 39))
                out[i] = static_cast<char>(UpperChar1252(static_cast<unsigned char>(out[i])));
        }
        return 0;
    }
    case 15: case 16:
        if (SizeOf(a.a2, n) != 0 || FillChar(a.a3, fill) != 0) return kFail;
        out = a.a1;
        // Case 15 pads on the left and never shortens, while case 16 pads or cuts on the right.
        // For example, "7", 3, "0" gives "007" and "700"; with width 0, case 16 gives an empty
        // text.
        if (code == 15) {
            if (out.size() < static_cast<size_t>(n)) out.insert(0, static_cast<size_t>(n) - out.size(), fill);
        } else {
            out.resize(static_cast<size_t>(n), fill);
        }
        return 0;
    case 17: out = std::to_string(InStr(1, a.a2, a.a1)); return 0;
    case 18:
        if (SizeOf(a.a1, n) != 0 || FillChar(a.a2, fill) != 0) return kFail;
        out.assign(static_cast<size_t>(n), fill);
        return 0;
    case 19: case 20:
        if (!WholeOf(a.a2, n) || n < 0) return kFail;
        // Case 19 takes the first n bytes and case 20 the last n. An n at or beyond the length
        // returns the whole text.
        if (static_cast<size_t>(n) >= a.a1.size()) out = a.a1;
        else out = code == 19 ? a.a1.substr(0, static_cast<size_t>(n)) : a.a1.substr(a.a1.size() - static_cast<size_t>(n));
        return 0;
    case 21: out = NumberText(std::max(TextValue(a.a1), TextValue(a.a2))); return 0;
    case 22: out = NumberText(std::min(TextValue(a.a1), TextValue(a.a2))); return 0;
    case 23:
        if (a.a1.empty() || SizeOf(a.a2, n) != 0) return kFail;
        out.assign(static_cast<size_t>(n), a.a1[0]);
        return 0;
    case 24: out = record; return 0;
    case 25: out = std::to_string(recNo); return 0;
    // Gives "T" only when the record's first byte is '*'.
    case 26: out.assign(1, (!record.empty() && record[0] == '*') ? 'T' : 'F'); return 0;
    case 27: out = Trim(a.a1); return 0;
    case 28: {
        std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        out = Two(tm.tm_hour) + ":" + Two(tm.tm_min) + ":" + Two(tm.tm_sec);
        return 0;
    }
    case 29:
        if (SizeOf(a.a1, n) != 0) return kFail;
        out.assign(static_cast<size_t>(n), ' ');
        return 0;
    case 30: out = RTrim(a.a1); return 0;
    case 31: {
        size_t p = a.a1.find_first_not_of(' ');
        out = p == Text::npos ? Text() : a.a1.substr(p);
        return 0;
    }
    case 32: out = Lower(a.a1); return 0;
    case 33: out = UpperCase1252(a.a1); return 0;
    case 34: out = std::to_string(a.a1.size()); return 0;
    // Rewrites the value as a number text.
    case 35: case 36: out = NumberText(TextValue(a.a1)); return 0;
    case 37: out = NumberText(std::fabs(TextValue(a.a1))); return 0;
    case 38:
        if (a.a1.empty()) return kFail;
        out = std::to_string(static_cast<unsigned char>(a.a1[0]));
        return 0;
    case 39:
        if (!WholeOf(a.a1, n) || n < 0 || n > 255) return kFail;
        out = Text(1, static_cast<char>(n));
        return 0;
    // Truncates toward zero, so −2.7 gives "-2".
    case 40: out = NumberText(std::trunc(TextValue(a.a1))); return 0;
    case 41: {
        int y, mo, d;
        Today(y, mo, d);
        out = Two(mo) + "-" + Two(d) + "-" + std::to_string(y);
        return 0;
    }
    case 42: return DateInStyle(a.a1, a.a2, out);
    case 44: {
        double v = 0;
        // Any failure of ExprCompile becomes 134 through PendingCodeOf, not the compiler's own
        // code.
        if (ExprCompile(a.a1, v) != 0) return kFail;
        out = NumberText(v);
        return 0;
    }
    case 45: return FixedWidth(a.a1, a.a2, a.a3, out);
    default: return kFail;
    }
}

// The status reported when an operation answers kFail.
int16_t PendingCodeOf(int code) {
    if ((code >= 3 && code <= 8) || code == 44) return 134;
    if (code == 42) return 146;
    return 138;
}

// The text of field n of the record for the field references; false when the handle's
// field table or the record cannot give it.
bool FieldText(int handle, int n, const Text& record, Text& out) {
    // The handle must name an open file in the table. The field number and the field's offset both
    // count from 1, and the field must lie wholly inside the record: offset 2 with length 5 reads
    // record bytes 1 to 5.
    if (handle < 1 || handle > gMaxDbfs || static_cast<size_t>(handle) >= gDbfTable.size()) return false;
    const DbfControlBlock& cb = gDbfTable[handle];
    if (cb.FileNo == -1 || n < 1 || n > cb.FieldCount) return false;
    const DbfFieldEntry& e = DbfField(n, handle);
    if (e.Offset < 1 || e.Length < 1 || static_cast<size_t>(e.Offset + e.Length - 1) > record.size()) return false;
    out = record.substr(static_cast<size_t>(e.Offset - 1), static_cast<size_t>(e.Length));
    return true;
}

}  // namespace

// The cast keeps only 32 bits; case 11 checks the range itself before using the 64-bit form.
int32_t JulianDayOf(int year, int month, int day) { return static_cast<int32_t>(JulianDay64(year, month, day)); }

// The inverse of JulianDayOf: for 2451545, k = 68, i = 99 and j = 11 give 2000-01-01.
void CalendarOf(int32_t julian, int& year, int& month, int& day) {
    int64_t l = static_cast<int64_t>(julian) + 68569;
    int64_t k = (4 * l) / 146097;
    l = l - (146097 * k + 3) / 4;
    int64_t i = (4000 * (l + 1)) / 1461001;
    l = l - (1461 * i) / 4 + 31;
    int64_t j = (80 * l) / 2447;
    day = static_cast<int>(l - (2447 * j) / 80);
    l = j / 11;
    month = static_cast<int>(j + 2 - 12 * l);
    year = static_cast<int>(100 * (k - 49) + i + l);
}

bool FormatDateStyle(const Text& style, int year, int month, int day, Text& out) {
    Text code = UpperCase1252(style);
    const char* pattern = nullptr;
    for (const DateStyle& s : kStyles)
        if (code == s.code) pattern = s.pattern;
    if (!pattern) return false;
    // Day number + 1 modulo 7 gives 0 for Sunday.
    int weekday = static_cast<int>((static_cast<int64_t>(JulianDayOf(year, month, day)) + 1) % 7);
    Text p = pattern;
    Text r;
    for (size_t i = 0; i < p.size();) {
        auto at = [&](const char* token) { return p.compare(i, std::strlen(token), token) == 0; };
        if (at("yyyy")) { char b[8]; std::snprintf(b, sizeof b, "%04d", year); r += b; i += 4; }
        else if (at("yy")) { r += Two(year); i += 2; }
        else if (at("mmmm")) { r += kMonths[month - 1]; i += 4; }
        else if (at("mm")) { r += Two(month); i += 2; }
        else if (at("dddd")) { r += kWeekdays[weekday]; i += 4; }
        else if (at("dd")) { r += Two(day); i += 2; }
        else if (p[i] == '/') { r += gDateSeparator; ++i; }
        else { r += p[i]; ++i; }
    }
    // The style is compared as given, not upper-cased. For example, A11 on 2024-01-15 gives "24 01
    // 15", then "24.01.15".
    if ((style == "A11" || style == "A13") && r.size() >= 6) r[2] = r[5] = '.';
    out = std::move(r);
    return true;
}

void ExprEvaluate(int16_t& status, const Text& macro, int32_t recNo, const Text& record, Text& result) {
    if (!gEngineReady) DbfEngineInit();
    // The length read by BytesToInt must equal the macro's actual size, or the macro is refused
    // with 139.
    if (BytesToInt(macro) != static_cast<int64_t>(macro.size())) {
        status = 139;
        return;
    }
    if (macro.size() < 5) {
        status = 5;
        return;
    }
    int count = static_cast<unsigned char>(macro[4]);
    int handle = static_cast<unsigned char>(macro[3]);
    Text body = macro.substr(5);

    // Field references; the inserted field texts are not searched again.
    size_t from = 0;
    // Each pass finds the next 0-followed-by-254 pair and replaces its four bytes with the field
    // text. Scanning resumes after the inserted text, so field contents are never taken as
    // references. Each reference uses up one operation of the count.
    for (;;) {
        size_t p = from;
        while (p + 1 < body.size() && !(body[p] == '\0' && body[p + 1] == kOpen)) ++p;
        if (p + 1 >= body.size()) break;
        Text field;
        if (p + 3 >= body.size() ||
            !FieldText(handle, static_cast<unsigned char>(body[p + 2]), record, field)) {
            status = 106;
            return;
        }
        body.replace(p, 4, field);
        from = p + field.size();
        --count;
    }

    Args args;
    // Runs the remaining count. On each pass, the first 255 and the nearest 254 before it bound
    // the innermost call, whose code is the byte before that 254. Reaching the body's own opening
    // 254 (open 0) means there are more operations than calls, which gives 138.
    for (--count; count >= 0; --count) {
        size_t close = body.find(kClose);
        size_t open = close == Text::npos || close == 0 ? Text::npos : body.rfind(kOpen, close - 1);
        if (open == Text::npos) {
            status = 5;
            return;
        }
        if (open == 0) {
            status = 138;
            return;
        }
        int code = static_cast<unsigned char>(body[open - 1]);
        Text list = body.substr(open + 1, close - open - 1);
        // Only the first two separators split the arguments; a third argument keeps any further
        // 253 bytes.
        size_t s1 = list.find(kSeparator);
        if (s1 == Text::npos) {
            args.a1 = list;
        } else {
            args.a1 = list.substr(0, s1);
            size_t s2 = list.find(kSeparator, s1 + 1);
            if (s2 == Text::npos) {
                args.a2 = list.substr(s1 + 1);
            } else {
                args.a2 = list.substr(s1 + 1, s2 - s1 - 1);
                args.a3 = list.substr(s2 + 1);
            }
        }
        Text out;
        int16_t rc = RunOperation(code, args, recNo, record, out);
        if (rc != 0) {
            status = rc == kFail ? PendingCodeOf(code) : rc;
            return;
        }
        if (out.size() > static_cast<size_t>(kMaxBuiltText)) {
            status = 138;
            return;
        }
        // Replaces the code byte through the closing 255 with the result, so the enclosing call
        // now sees plain text.
        body.replace(open - 1, close - open + 2, out);
        if (body.size() > kMaxBody) {
            status = 138;
            return;
        }
    }
    // What remains should be 254, the value, 255; the two outer bytes are dropped.
    if (body.size() < 2) {
        status = 5;
        return;
    }
    result = body.substr(1, body.size() - 2);
    status = 0;
}
