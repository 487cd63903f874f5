// The dBase III engine's program-wide settings: table sizes and their one-time set-up,
// the configuration keywords, the system's short date format, and the message texts of
// every status code the engine, the evaluator and file access can give.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>

#include "dbase/dbfengine.h"
#include "platform/messages.h"
#include "storage/support.h"
#include "storage/text1252.h"

// Set only at the end of DbfEngineInit; once true, later DbfEngineInit calls return at once and
// DbfSetConfig ignores the size keywords.
bool gEngineReady = false;
// Zero means no size has been set; DbfEngineInit puts in the defaults.
int16_t gMaxDbfs = 0;
int16_t gMaxFields = 0;
int16_t gMaxVbFiles = 0;
int16_t gMaxNdxs = 0;
int16_t gMaxDbts = 0;
int16_t gMaxBufs = 0;
// A style code from "A0" to "A14", set by the DATE keyword; DbfEngineInit falls back to "A7".
Text gDateStyle;
bool gDayFirst = false;
Text gShortDateFormat;
char gDateSeparator = '/';
// Indexed by handle from 1; slot 0 is never used, and DbfEngineReset and DbfEngineInit both start
// at 1.
std::vector<DbfControlBlock> gDbfTable;
// The outer index is the field number up to gMaxFields and the inner one the handle up to
// gMaxDbfs, each with an unused slot 0.
std::vector<std::vector<DbfFieldEntry>> gDbfFields;

namespace {

// Memory the engine reserves for index and memo files. Nothing reads it; only the fallbacks
// of its reservation show.
struct ReservedBuffers {
    std::vector<char> indexPool;
    std::vector<int32_t> indexMap;
    std::vector<char> memoBlocks;
    std::vector<char> indexPages;
    std::vector<char> indexBlocks;
} gReserved;

constexpr size_t kSector = 512;

void FatalEngineError(const char* line) {
    MsgBox(std::string("Unexpected Application Error\r\n") + line, MsgButtons::OK, MsgIcon::Exclamation,
           "Internal Error");
    // std::_Exit ends the process at once, without destructors or atexit handlers.
    std::_Exit(1);
}

// The answer to a request for a number of file handles: this system has no such request,
// so every number asked for is granted.
int16_t SetHandleCount(int16_t wanted) { return wanted; }

int16_t ConfigNumber(const Text& value) {
    // nearbyint follows the current rounding mode, by default to nearest even, so "2.5" gives 2;
    // values past the int16_t range are clamped, so "40000" gives 32767.
    double v = std::nearbyint(TextValue(value));
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

// Windows-style short date pattern from the C library's strftime pattern of the locale.
Text ShortDateOfLocale() {
    // The locale's strftime pattern is translated piece by piece: "%m/%d/%y" becomes "MM/dd/yy"
    // and "%d.%m.%Y" becomes "dd.MM.yyyy".
    const char* fmt = nl_langinfo(D_FMT);
    Text out;
    for (const char* p = fmt; p && *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') ++p;
        switch (*p) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "MM"; break;
        case 'y': out += "yy"; break;
        case 'Y': out += "yyyy"; break;
        case 'b': case 'h': out += "MMM"; break;
        case 'B': out += "MMMM"; break;
        case 'D': out += "MM/dd/yy"; break;
        case 'F': out += "yyyy-MM-dd"; break;
        // A '%' at the very end: stepping back lets the loop's ++p land on the terminator instead
        // of past it.
        case '\0': --p; break;
        // Conversions with no counterpart, such as the weekday, are dropped.
        default: break;
        }
    }
    // A pattern that yields nothing falls back to month-day-year.
    return out.empty() ? Text("MM/dd/yy") : out;
}

// The order of day, month and year in the short date format: "MDY", "DMY" or "YMD".
Text DateOrder() {
    Text f = UpperCase1252(gShortDateFormat);
    // The first D, M and Y of the uppercased format decide the order: "dd.MM.yyyy" gives 0, 3 and
    // 6, so "DMY"; "yyyy-MM-dd" gives "YMD".
    size_t d = f.find('D'), m = f.find('M'), y = f.find('Y');
    if (d == Text::npos || m == Text::npos || y == Text::npos) return "MDY";
    if (y < m && y < d) return "YMD";
    return d < m ? "DMY" : "MDY";
}

}  // namespace

void DbfEngineReset() {
    // Each open handle is closed through DbfClose, and its descriptor is closed directly if
    // DbfClose left it open.
    for (size_t h = 1; h < gDbfTable.size(); ++h) {
        if (gDbfTable[h].Fd >= 0) {
            int16_t st = 0;
            DbfClose(static_cast<int16_t>(h), st, 2);
            if (gDbfTable[h].Fd >= 0) ::close(gDbfTable[h].Fd);
        }
    }
    gDbfTable.clear();
    gDbfFields.clear();
    // Assigning an empty set of buffers releases their memory.
    gReserved = ReservedBuffers{};
    gEngineReady = false;
    // With the sizes back at zero, the next DbfEngineInit applies the defaults again, or whatever
    // DbfSetConfig sets before it.
    gMaxDbfs = gMaxFields = gMaxVbFiles = gMaxNdxs = gMaxDbts = gMaxBufs = 0;
    gDateStyle.clear();
    gDayFirst = false;
    gShortDateFormat.clear();
    gDateSeparator = '/';
}

void DbfEngineInit() {
    // Only the first call after start-up or a DbfEngineReset does any work.
    if (gEngineReady) return;
    if (gMaxFields == 0) gMaxFields = 256;
    if (gMaxDbfs == 0) gMaxDbfs = 10;
    if (gMaxDbts == 0) gMaxDbts = 10;
    if (gMaxNdxs == 0) gMaxNdxs = 10;
    if (gMaxBufs == 0) gMaxBufs = 120;
    // Negative table counts are cut to zero, so the allocations below get one slot each.
    if (gMaxDbfs < 0) gMaxDbfs = 0;
    if (gMaxDbts < 0) gMaxDbts = 0;
    if (gMaxNdxs < 0) gMaxNdxs = 0;

    // Index buffer pool: shrink until it fits; without it index files go unbuffered.
    for (;;) {
        try {
            // The pool holds gMaxBufs + 1 buffers of 516 bytes: at the default 120 that is 121 ×
            // 516 = 62436 bytes, and the map 122 entries.
            gReserved.indexPool.assign(static_cast<size_t>(gMaxBufs + 1) * (kSector + 4), 0);
            gReserved.indexMap.assign(static_cast<size_t>(gMaxBufs + 2), 0);
            break;
        } catch (const std::bad_alloc&) {
            // Each failed allocation drops one buffer and tries again; below one buffer the pool
            // is given up with a warning rather than ending the program.
            if (--gMaxBufs < 1) {
                MsgBox("Insufficient memory to create index internal buffers.\r\nIndex files will be non-buffered only.",
                       MsgButtons::OK, MsgIcon::Exclamation, "Internal Error");
                gMaxBufs = 0;
                break;
            }
        }
    }
    // MAXFLDS is clamped to 1 to 256 again here, in case the value was set without DbfSetConfig.
    if (gMaxFields > 256) gMaxFields = 256;
    if (gMaxFields < 1) gMaxFields = 1;
    for (;;) {
        try {
            // At the defaults this is 257 rows of 11 entries, for fields 0 to 256 and handles 0 to
            // 10.
            gDbfFields.assign(static_cast<size_t>(gMaxFields) + 1,
                              std::vector<DbfFieldEntry>(static_cast<size_t>(gMaxDbfs) + 1));
            gDbfTable.assign(static_cast<size_t>(gMaxDbfs) + 1, DbfControlBlock{});
            break;
        } catch (const std::bad_alloc&) {
            // These tables are required: each failure gives up one table, and failing with none
            // left ends the program.
            if (--gMaxDbfs < 1) FatalEngineError("Insufficient memory to create internal database buffers.");
        }
    }
    for (;;) {
        try {
            // At the default of 10 this reserves 11 sectors, 5632 bytes.
            gReserved.memoBlocks.assign(static_cast<size_t>(gMaxDbts + 1) * kSector, 0);
            break;
        } catch (const std::bad_alloc&) {
            if (--gMaxDbts < 1) FatalEngineError("Insufficient memory to create internal memo file buffers.");
        }
    }
    for (;;) {
        try {
            gReserved.indexPages.assign(26 * kSector, 0);
            // Twenty-six fixed sectors, plus 576 bytes for each index file and slot 0.
            gReserved.indexBlocks.assign(static_cast<size_t>(gMaxNdxs + 1) * (kSector + 64), 0);
            break;
        } catch (const std::bad_alloc&) {
            if (--gMaxNdxs < 1) FatalEngineError("Insufficient memory to create internal index file buffers.");
        }
    }
    // need counts every file the tables could hold open: 10 + 10 + 10 = 30 at the defaults, so the
    // default of 40 stands.
    int need = gMaxNdxs + gMaxDbfs + gMaxDbts;
    if (gMaxVbFiles < 1) gMaxVbFiles = 40;
    if (gMaxVbFiles < need) gMaxVbFiles = static_cast<int16_t>(need);
    gMaxVbFiles = SetHandleCount(gMaxVbFiles);
    if (gMaxVbFiles <= 0 || gMaxVbFiles < need) FatalEngineError("Couldn't allocate enough Windows file handles.");
    for (int h = 1; h <= gMaxDbfs; ++h) gDbfTable[h] = DbfControlBlock{};
    if (gDateStyle.empty()) gDateStyle = "A7";
    if (gShortDateFormat.empty()) gShortDateFormat = ShortDateOfLocale();
    Text f = UpperCase1252(Trim(gShortDateFormat));
    // Day-first only when the trimmed format starts with D: "dd.MM.yyyy" sets it, "yyyy-MM-dd"
    // does not.
    gDayFirst = !f.empty() && f[0] == 'D';
    gDateSeparator = '/';
    // The separator is the first character that is neither a letter nor a blank: "dd.MM.yyyy"
    // gives '.', and a format with none keeps '/'.
    for (char c : gShortDateFormat) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ') {
            gDateSeparator = c;
            break;
        }
    }
    gEngineReady = true;
}

void DbfSetConfig(const Text& keyword, int16_t& status, const Text& value) {
    // Keywords are matched without regard to case.
    Text key = UpperCase1252(keyword);
    // The table sizes are fixed once the engine is set up; later size keywords do nothing.
    bool sizeKeyword = key == "MAXDBFS" || key == "MAXDBTS" || key == "MAXNDXS" || key == "MAXBUFS" || key == "MAXFLDS";
    if (sizeKeyword && gEngineReady) return;
    if (key == "MAXDBFS") {
        // MAXDBFS, MAXDBTS and MAXNDXS are at least 1; MAXBUFS is at least 120, so a smaller value
        // is raised to the default.
        gMaxDbfs = std::max<int16_t>(ConfigNumber(value), 1);
    } else if (key == "MAXDBTS") {
        gMaxDbts = std::max<int16_t>(ConfigNumber(value), 1);
    } else if (key == "MAXNDXS") {
        gMaxNdxs = std::max<int16_t>(ConfigNumber(value), 1);
    } else if (key == "MAXBUFS") {
        gMaxBufs = std::max<int16_t>(ConfigNumber(value), 120);
    } else if (key == "MAXFLDS") {
        int16_t n = ConfigNumber(value);
        // A MAXFLDS below 1 gives 128, not the 256 that DbfEngineInit would use; above 256 it is
        // cut to 256.
        gMaxFields = n < 1 ? 128 : (n > 256 ? 256 : n);
    } else if (key == "VBFILES") {
        // VBFILES is raised to the sum of the table sizes set so far, so sizes set after it are
        // not counted here; DbfEngineInit raises it again.
        int need = gMaxDbts + gMaxDbfs + gMaxNdxs;
        int16_t n = ConfigNumber(value);
        if (n < need) n = static_cast<int16_t>(need);
        gMaxVbFiles = SetHandleCount(n);
    } else if (key == "DATE") {
        Text v = UpperCase1252(value);
        // The dBase date names map to style codes; any other name, and any unknown DATE value,
        // gives "A7".
        if (v == "DBASE") gDateStyle = "A0";
        else if (v == "ANSI") gDateStyle = "A11";
        else if (v == "FRENCH" || v == "BRITISH") gDateStyle = "A12";
        else if (v == "ITALIAN") gDateStyle = "A14";
        else if (v == "GERMAN") gDateStyle = "A13";
        else gDateStyle = "A7";
    }
    // TEXTLIMIT addressed the window with the keyboard focus, which the engine cannot see;
    // it is accepted like CHARACTERS and every other keyword, without effect.
}

namespace {

// Returns null for codes that have no engine text, so DbfErrorText can try the system's texts
// next.
const char* EngineMessage(int code) {
    switch (code) {
    case 0: return "No errors detected";
    case 70: return "Record or file locking error";
    case 100: return "Internal error; no more file Handles";
    case 101: return "Internal error; no more database pool storage space";
    case 102: return "Invalid file name";
    case 103: return "Invalid file or field type";
    case 104: return "Invalid file Handle";
    case 105: return "Invalid file mode for operation";
    case 106: return "Invalid field name";
    case 107: return "Invalid field(s) defined; none defined";
    case 108: return "Invalid field(s) defined; field number too high";
    case 109: return "Invalid field name; already in use";
    case 110: return "Invalid field length";
    case 111: return "Invalid number of decimal places";
    case 112: return "Invalid record length; Record size is greater than 4096 bytes";
    case 113: return "Invalid DBF record number or DBT sector number";
    case 114: return "Invalid record length; doesn't match header";
    case 115: return "Invalid file type; file is not a DBF";
    case 116: return "Invalid field number; too high";
    case 117: return "Invalid mode request";
    case 118: return "Internal error; pool invalid";
    case 119: return "Field Not found";
    case 120: return "Invalid file type; file is not an NDX";
    case 121: return "Invalid key expression; too long";
    case 122: return "Key Not found";
    case 123: return "End of index";
    case 124: return "Invalid key name; duplicate keys not allowed";
    case 125: return "Invalid key length; too long/short";
    case 132: return "Quoataion mark missing from literal";
    case 133: return "Invalid field or function";
    case 134: return "Invalid operator";
    case 135: return "Missing left parenthesis";
    case 136: return "Missing right parenthesis";
    case 137: return "Data type mismatch";
    case 138: return "Missing function argument";
    case 139: return "Expression macro corrupted";
    case 146: return "Invalid date string";
    case 148: return "Invalid date argument, must use YYYYMMDD format";
    case 149: return "Invalid date format, must use A0 to A14";
    case 150: return "Too many or no records requested for lock";
    case 152: return "Unknown configuration parameter";
    case 153: return "Invalid configuration definition";
    case 154: return "Index lock error - file already locked or unlocked";
    case 155: return "Index Corrupted";
    case 156: return "Invalid Julian date in CALENDAR function";
    case 157: return "Invalid Calendar date in JULIAN function";
    case 200: return "Invalid cipher engine number";
    case 201: return "Invalid cipher engine type";
    default: return nullptr;
    }
}

// The system's texts for its run-time error codes.
const char* SystemMessage(int code) {
    switch (code) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 71: return "Disk not ready";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    // Every unknown code gets this text, so SystemMessage never returns null and DbfErrorText
    // always has a message.
    default: return "Application-defined or object-defined error";
    }
}

}  // namespace

void DbfErrorText(int16_t code, Text& text) {
    const char* m = EngineMessage(code);
    if (!m) m = SystemMessage(code);
    // Code 53, for example, gives "Error 53\r\nFile not found".
    text = "Error " + std::to_string(code) + "\r\n" + m;
}

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[month - 1];
    // A year divisible by 4 is a leap year unless it is a century year not divisible by 400: 2000
    // has 29 February, 1900 does not.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
    return day <= last;
}

bool ReadShortDate(const Text& text, int& year, int& month, int& day) {
    // Three groups of digits, separated by blanks or the usual date separators.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int n = 0;
    bool inGroup = false;
    for (unsigned char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inGroup) {
                // A fourth group of digits makes the text invalid.
                if (n == 3) return false;
                inGroup = true;
                ++n;
            }
            // A group of more than four digits, as in "12345", is rejected as soon as the fifth
            // digit is read.
            if (++digits[n - 1] > 4) return false;
            parts[n - 1] = parts[n - 1] * 10 + (c - '0');
        } else if (c == ' ' || c == '/' || c == '-' || c == '.' || c == ',' ||
                   c == static_cast<unsigned char>(gDateSeparator)) {
            // Any separator ends the current group, and several in a row are allowed, so
            // "3//14//2024" still gives three groups.
            inGroup = false;
        } else {
            return false;
        }
    }
    // Fewer than three groups fails, as in "3/2024".
    if (n != 3) return false;
    // The groups are matched by DateOrder: with "MM/dd/yyyy", "3/14/2024" gives month 3, day 14,
    // year 2024.
    Text order = DateOrder();
    int yi = static_cast<int>(order.find('Y')), mi = static_cast<int>(order.find('M')),
        di = static_cast<int>(order.find('D'));
    year = parts[yi];
    month = parts[mi];
    day = parts[di];
    // Month and day may have at most two digits.
    if (digits[mi] > 2 || digits[di] > 2) return false;
    // Years of one or two digits fall in 1930 to 2029.
    if (digits[yi] <= 2) year += year < 30 ? 2000 : 1900;
    // The calendar check comes last, so "4/31/2024" fails here even though its digits are well
    // formed.
    return IsValidDate(year, month, day);
}
