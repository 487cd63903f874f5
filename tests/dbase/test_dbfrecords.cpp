// Reading, writing and appending records, the record text routines, the configuration and
// the status texts.
#include <sys/resource.h>

#include <csignal>

#include "dbftest.h"
#include "storage/text1252.h"

namespace {

// Fixture whose helpers put a file in place under the fixture's dir and return the engine handle,
// expecting status 0 from the open or create.
class DbfRecordTest : public DbfTest {
protected:
    // Writes the prepared bytes to R.DBF and opens them with type 3 and the given mode; the read
    // tests use the default mode 4.
    int16_t OpenBytes(const std::string& bytes, int16_t mode = 4) {
        std::string path = dir / "R.DBF";
        WriteFileBytes(path, bytes);
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, path, type, mode);
        EXPECT_EQ(st, 0);
        return h;
    }
    // Creates W.DBF from the field specs with mode 6 unless told otherwise; a new file starts with
    // no records.
    int16_t CreateFile(const std::vector<DbfFieldSpec>& fields, int16_t mode = 6) {
        int16_t h = 0, st = -1;
        DbfCreate(dir / "W.DBF", h, FieldTable(fields), mode, st);
        EXPECT_EQ(st, 0);
        return h;
    }
};

// Record number 0 reads the next record and -1 the previous one; any other number reads that
// record. The number passed in is set to the record read.
TEST_F(DbfRecordTest, ReadingNextPreviousAndByNumber) {
    int16_t h = OpenBytes(DbfBytes({{"A", 'C', 3}}, {" one", "*two"}));
    int16_t st = -1;
    Text rec = "unchanged";
    int32_t n = -1;
    // Before any record has been read, -1 has no record to step back to, so the call fails with
    // 113 and n keeps its value.
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(st, 113);
    EXPECT_EQ(n, -1);
    // One read: the number asked for, the status expected, the number expected back and the record
    // text expected after the call.
    struct Step {
        int32_t ask;
        int16_t status;
        int32_t got;
        const char* text;
    } steps[] = {{0, 0, 1, " one"}, {0, 0, 2, "*two"}, {0, 113, 0, "*two"}, {-1, 0, 1, " one"},
                 {3, 113, 3, " one"}, {-5, 113, -5, " one"}, {2, 0, 2, "*two"}};
    // Traced on two records: 0, 0 give 1 and 2; a third 0 runs past the end, giving 113 with n set
    // to 0 and the text left at "*two"; -1 then steps back to 1. Numbers 3 and -5 fail with n
    // unchanged. The leading deletion byte, blank or '*', stays part of the text.
    for (const Step& s : steps) {
        n = s.ask;
        DbfReadRecord(h, st, n, rec);
        EXPECT_EQ(st, s.status) << s.ask;
        EXPECT_EQ(n, s.got) << s.ask;
        EXPECT_EQ(rec, s.text) << s.ask;
    }
}

TEST_F(DbfRecordTest, AppendingToAnEmptyFileOverwritesTheEndMarker) {
    int16_t h = CreateFile({{"A", 'C', 3}});
    int16_t st = -1;
    Text rec;
    int32_t n = 0;
    // The first record of an empty file does not exist yet, so the read fails with 113.
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(st, 113);
    // Number 0 appends, and the number of the new record is returned in n.
    DbfWriteRecord(h, st, n, " abc");
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 1);
    n = 0;
    DbfWriteRecord(h, st, n, " ab");  // one character short
    EXPECT_EQ(st, 114);
    // A rejected write leaves the record count untouched.
    EXPECT_EQ(gDbfTable[h].Header.RecordCount, 1);
    n = 2;
    DbfWriteRecord(h, st, n, " xyz");  // beyond the last record
    EXPECT_EQ(st, 113);
    n = 1;
    // Writing an existing number rewrites that record in place, deletion byte included.
    DbfWriteRecord(h, st, n, "*xyz");
    EXPECT_EQ(st, 0);
    DbfClose(h, st, 0);
    std::string bytes = ReadFileBytes(dir / "W.DBF");
    // 65 bytes of header are 32 for the file header, 32 for the one field descriptor and 1
    // terminator byte. The record text follows at once.
    EXPECT_EQ(bytes.substr(65), "*xyz");  // header length 65, no end marker after it
    // Byte 4 is the low byte of the record count in the header.
    EXPECT_EQ(bytes[4], 1);
}

// With mode 2 the header is not kept in memory, so the count at byte 4 is rewritten on disk after
// each append. Byte 8 holds the header length.
TEST_F(DbfRecordTest, HeaderOnDiskFollowsEveryAppendWhenNotHeldInMemory) {
    int16_t h = CreateFile({{"A", 'C', 3}}, 2);
    EXPECT_EQ(ReadFileBytes(dir / "W.DBF")[8], 65);  // header written at creation
    int16_t st = -1;
    for (int i = 1; i <= 3; ++i) {
        int32_t n = 0;
        DbfWriteRecord(h, st, n, " abc");
        ASSERT_EQ(st, 0);
        EXPECT_EQ(ReadFileBytes(dir / "W.DBF")[4], i);
    }
    DbfClose(h, st, 0);
    EXPECT_EQ(st, 0);
}

TEST_F(DbfRecordTest, ManyAppendsReachTheFileInOrder) {
    // Each record is 40 bytes: the deletion byte and the 39-character field.
    int16_t h = CreateFile({{"N", 'C', 39}});
    int16_t st = -1;
    for (int i = 1; i <= 5000; ++i) {
        int32_t n = 0;
        DbfWriteRecord(h, st, n, " " + PadOrCut(std::to_string(i), 39));
        ASSERT_EQ(st, 0);
        ASSERT_EQ(n, i);
    }
    Text rec;
    // A record in the middle is read back after 5000 appends and before further appends, so reads
    // and appends can follow each other.
    int32_t n = 4321;
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(rec, " " + PadOrCut("4321", 39));
    for (int i = 5001; i <= 5003; ++i) {
        n = 0;
        DbfWriteRecord(h, st, n, " " + PadOrCut(std::to_string(i), 39));
    }
    DbfClose(h, st, 0);
    ASSERT_EQ(st, 0);
    std::string bytes = ReadFileBytes(dir / "W.DBF");
    // 65 + 5003 × 40 = 200185 bytes: every record is on disk in order, with nothing after the last
    // one.
    ASSERT_EQ(bytes.size(), 65u + 5003u * 40u);
    // Record i starts at 65 + (i - 1) × 40; record 5000 starts at 65 + 4999 × 40.
    EXPECT_EQ(bytes.substr(65 + 4999 * 40, 40), " " + PadOrCut("5000", 39));
    EXPECT_EQ(bytes.substr(65 + 5002 * 40, 40), " " + PadOrCut("5003", 39));
}

TEST_F(DbfRecordTest, AFullDiskLeavesOnlyWholeWrittenRecordsCounted) {
    int16_t h = CreateFile({{"N", 'C', 99}});
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the file size limit fails instead of ending the process.
    // That failure is what the engine must report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // At 100 bytes per record, (200000 - 65) / 100 gives at most 1999 whole records before the
    // limit stops a write.
    small.rlim_cur = 200000;  // the file may not grow beyond this
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int16_t st = 0;
    int32_t last = 0;
    // Appends go on until the first failure; last keeps the number of the last append that
    // succeeded.
    for (int i = 0; i < 5000 && st == 0; ++i) {
        int32_t n = 0;
        DbfWriteRecord(h, st, n, Text(100, 'x'));
        if (st == 0) last = n;
    }
    // 61 is the engine's "Disk full" code.
    EXPECT_EQ(st, 61);
    int32_t counted = gDbfTable[h].Header.RecordCount;
    // The file is closed while the limit is still in force, so the header written at close must
    // also fit.
    DbfClose(h, st, 0);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The old limit and handler are restored before the checks, so a failed expectation cannot
    // leave them changed for later tests.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(st, 0);
    std::string bytes = ReadFileBytes(dir / "W.DBF");
    // Whole records on disk: the bytes after the 65-byte header divided by the 100-byte record
    // length. A partly written record is not counted.
    int32_t whole = static_cast<int32_t>((bytes.size() - 65) / 100);
    EXPECT_EQ(counted, whole);
    EXPECT_LE(counted, last);
    // Bytes 4 and 5 hold the low 16 bits of the count in little-endian order, which is enough for
    // a count below 2000.
    uint32_t onDisk = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8;
    EXPECT_EQ(onDisk, static_cast<uint32_t>(whole));
}

// Each case adds one record to a new file made of a two-character key field and one field of the
// type under test. It then checks the status, the record count and the field text stored.
TEST_F(DbfRecordTest, BuildingRecordsFromValues) {
    struct Case {
        const char* what;
        DbfFieldSpec field;
        Text value;
        int16_t status;
        Text stored;  // the field's text in the record
    } cases[] = {
        {"character", {"C", 'C', 5}, "ABC", 0, "ABC  "},
        {"character too long", {"C", 'C', 5}, "ABCDEFG", 0, "ABCDE"},
        {"numeric", {"N", 'N', 5}, "12", 0, "   12"},
        {"numeric too long", {"N", 'N', 5}, "1234567", 0, "12345"},
        {"logical", {"L", 'L', 1}, "T", 0, "T"},
        {"date month first", {"D", 'D', 8}, "07/29/96", 0, "19960729"},
        {"date four-digit year", {"D", 'D', 8}, "7/4/1959", 0, "19590704"},
        {"date two-digit year below 30", {"D", 'D', 8}, "01/02/03", 0, "20030102"},
        {"date blank", {"D", 'D', 8}, "   ", 0, "        "},
        {"date empty", {"D", 'D', 8}, "", 0, "        "},
        {"date word", {"D", 'D', 8}, "tomorrow", 146, ""},
        {"date month 13", {"D", 'D', 8}, "13/01/96", 146, ""},
        {"date 30 February", {"D", 'D', 8}, "02/30/96", 146, ""},
        {"date 29 February 2000", {"D", 'D', 8}, "02/29/2000", 0, "20000229"},
        {"date 29 February 1900", {"D", 'D', 8}, "02/29/1900", 146, ""},
        {"date 29 February 2100", {"D", 'D', 8}, "02/29/2100", 146, ""},
        {"date control bytes", {"D", 'D', 8}, "07/29/96\xFF", 146, ""},
    };
    for (const Case& c : cases) {
        // Every case recreates W.DBF, so the record count starts at 0 each time.
        int16_t h = CreateFile({{"K", 'C', 2}, c.field});
        int16_t st = -1, fc = 2;
        int32_t n = 0;
        // values[0] is the deletion flag, where empty means a blank byte, and the rest are the
        // field values in field order. The count fc is 2.
        std::vector<Text> values{"", "ab", c.value};
        DbfAddRecord(h, st, fc, values, n);
        EXPECT_EQ(st, c.status) << c.what;
        // A value that is rejected, such as a date with status 146, appends no record.
        EXPECT_EQ(gDbfTable[h].Header.RecordCount, c.status == 0 ? 1 : 0) << c.what;
        if (st == 0) {
            Text rec;
            n = 1;
            DbfReadRecord(h, st, n, rec);
            EXPECT_EQ(rec, " ab" + c.stored) << c.what;
            // Date values are rewritten in the caller's vector in their stored YYYYMMDD form. The
            // check is limited to dates that are not blank.
            if (c.field.type == 'D' && c.stored != "        ") {
                EXPECT_EQ(values[2], c.stored) << c.what;
            }
        }
        DbfClose(h, st, 2);
    }
}

TEST_F(DbfRecordTest, DatesAreReadDayFirstWhenTheShortDateFormatSaysSo) {
    DbfEngineReset();
    gShortDateFormat = "dd.MM.yyyy";
    // Creating the file starts the engine, which takes its day order and separator from
    // gShortDateFormat.
    int16_t h = CreateFile({{"D", 'D', 8}});
    EXPECT_TRUE(gDayFirst);
    EXPECT_EQ(gDateSeparator, '.');
    int16_t st = -1, fc = 1;
    int32_t n = 0;
    std::vector<Text> values{"", "29.07.1996"};
    DbfAddRecord(h, st, fc, values, n);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(values[1], "19960729");
    values = {"", "07.29.1996"};
    // Read day first, "07.29.1996" would be day 7 of month 29, so it is rejected with 146.
    DbfAddRecord(h, st, fc, values, n);
    EXPECT_EQ(st, 146);
}

// The field count asked for is cut to both the number of fields and the number of values given,
// and 0 means all values given. Fields without a value are left blank.
TEST_F(DbfRecordTest, DeletionFlagAndFieldCount) {
    int16_t h = CreateFile({{"A", 'C', 1}, {"B", 'C', 1}, {"C", 'C', 1}, {"D", 'C', 1}, {"E", 'C', 1}});
    int16_t st = -1;
    struct Case {
        Text flag;
        int16_t askCount, gotCount;
        std::vector<Text> values;
        Text record;
    } cases[] = {
        {"", 30, 5, {"1", "2", "3", "4", "5"}, " 12345"},
        {"*", 2, 2, {"1", "2", "3", "4", "5"}, "*12   "},
        {"", 0, 3, {"1", "2", "3"}, " 123  "},
        {"", 4, 2, {"1", "2"}, " 12   "},
    };
    int32_t expectNumber = 0;
    for (const Case& c : cases) {
        std::vector<Text> values{c.flag};
        values.insert(values.end(), c.values.begin(), c.values.end());
        int16_t fc = c.askCount;
        int32_t n = 0;
        DbfAddRecord(h, st, fc, values, n);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(fc, c.gotCount);
        // Every add appends, so the record numbers run 1 to 4 across the cases.
        EXPECT_EQ(n, ++expectNumber);
        Text rec;
        DbfReadRecord(h, st, n, rec);
        EXPECT_EQ(rec, c.record);
    }
}

// NumberTextCheck returns -1 for texts like "12", ".5", "1E+15" and " 12 ", and 0 for others such
// as "0.5", "007", "-5", "1E3" and " 0". Only the empty text changes the status.
TEST_F(DbfRecordTest, NumberTextCheck) {
    struct Case {
        Text text;
        int16_t result;
    } cases[] = {{"12", -1},    {"0", -1},     {"1.5", -1},  {".5", -1},   {" 12 ", -1}, {"12.50", 0},
                 {"0.5", 0},    {"007", 0},    {"-5", 0},    {"+5", 0},    {"1E3", 0},   {"12 apples", 0},
                 {" 0", 0},     {"1E+15", -1}, {"abc", 0}};
    for (const Case& c : cases) {
        int16_t st = 0;
        EXPECT_EQ(NumberTextCheck(c.text, st), c.result) << c.text;
        EXPECT_EQ(st, 0);
    }
    int16_t st = 0;
    NumberTextCheck("", st);
    EXPECT_EQ(st, 5);
}

TEST_F(DbfRecordTest, BytesToInt) {
    // Two bytes are read as a signed little-endian 16-bit value: 0x15 gives 21, FF FF gives -1,
    // and 00 80 gives -32768. The length is given because the texts hold NUL bytes.
    EXPECT_EQ(BytesToInt(Text("\x15\x00", 2)), 21);
    EXPECT_EQ(BytesToInt("\xFF\xFF"), -1);
    EXPECT_EQ(BytesToInt(Text("\x00\x80", 2)), -32768);
    // A single byte gives its own value and an empty text gives 0.
    EXPECT_EQ(BytesToInt("A"), 65);
    EXPECT_EQ(BytesToInt(""), 0);
}

TEST_F(DbfRecordTest, ErrorTexts) {
    // "Error", the code, CR LF and the message: every code of the engine's own table, and
    // a few of the system's run-time codes.
    const struct {
        int16_t code;
        const char* message;
    } cases[] = {
        {53, "File not found"},
        {61, "Disk full"},
        {5, "Invalid procedure call or argument"},
        {0, "No errors detected"},
        {70, "Record or file locking error"},
        {100, "Internal error; no more file Handles"},
        {101, "Internal error; no more database pool storage space"},
        {102, "Invalid file name"},
        {103, "Invalid file or field type"},
        {104, "Invalid file Handle"},
        {105, "Invalid file mode for operation"},
        {106, "Invalid field name"},
        {107, "Invalid field(s) defined; none defined"},
        {108, "Invalid field(s) defined; field number too high"},
        {109, "Invalid field name; already in use"},
        {110, "Invalid field length"},
        {111, "Invalid number of decimal places"},
        {112, "Invalid record length; Record size is greater than 4096 bytes"},
        {113, "Invalid DBF record number or DBT sector number"},
        {114, "Invalid record length; doesn't match header"},
        {115, "Invalid file type; file is not a DBF"},
        {116, "Invalid field number; too high"},
        {117, "Invalid mode request"},
        {118, "Internal error; pool invalid"},
        {119, "Field Not found"},
        {120, "Invalid file type; file is not an NDX"},
        {121, "Invalid key expression; too long"},
        {122, "Key Not found"},
        {123, "End of index"},
        {124, "Invalid key name; duplicate keys not allowed"},
        {125, "Invalid key length; too long/short"},
        {132, "Quoataion mark missing from literal"},
        {133, "Invalid field or function"},
        {134, "Invalid operator"},
        {135, "Missing left parenthesis"},
        {136, "Missing right parenthesis"},
        {137, "Data type mismatch"},
        {138, "Missing function argument"},
        {139, "Expression macro corrupted"},
        {146, "Invalid date string"},
        {148, "Invalid date argument, must use YYYYMMDD format"},
        {149, "Invalid date format, must use A0 to A14"},
        {150, "Too many or no records requested for lock"},
        {152, "Unknown configuration parameter"},
        {153, "Invalid configuration definition"},
        {154, "Index lock error - file already locked or unlocked"},
        {155, "Index Corrupted"},
        {156, "Invalid Julian date in CALENDAR function"},
        {157, "Invalid Calendar date in JULIAN function"},
        {200, "Invalid cipher engine number"},
        {201, "Invalid cipher engine type"},
    };
    for (const auto& c : cases) {
        Text t;
        DbfErrorText(c.code, t);
        // Each text is "Error", a blank, the code, CR LF and then the message.
        EXPECT_EQ(t, "Error " + std::to_string(c.code) + "\r\n" + c.message);
    }
    Text t;
    DbfErrorText(999, t);
    // A code outside both tables still gets the "Error 999" line, 11 characters with the CR LF,
    // and some message after it.
    EXPECT_EQ(t.rfind("Error 999\r\n", 0), 0u);
    EXPECT_GT(t.size(), 11u);
}

// Numeric keywords are limited to ranges and set in list order. MAXFLDS has 256 as its top and 0
// gives 128. MAXBUFS values below 120 give 120. MAXDBFS and MAXNDXS have 1 as their bottom. "4.6"
// rounds to 5. VBFILES 2 gives 9. Keywords are matched regardless of case.
TEST_F(DbfRecordTest, ConfigurationKeywords) {
    struct Case {
        const char* keyword;
        const char* value;
        int16_t* variable;
        int16_t want;
    } numbers[] = {
        {"MAXFLDS", "300", &gMaxFields, 256}, {"maxflds", "0", &gMaxFields, 128}, {"MAXFLDS", "12", &gMaxFields, 12},
        {"MAXBUFS", "50", &gMaxBufs, 120},    {"MAXBUFS", "-5", &gMaxBufs, 120},  {"MAXBUFS", "200", &gMaxBufs, 200},
        {"MAXDBFS", "0", &gMaxDbfs, 1},       {"MAXDBFS", "3", &gMaxDbfs, 3},     {"MAXNDXS", "-2", &gMaxNdxs, 1},
        {"MAXDBTS", "4.6", &gMaxDbts, 5},     {"VBFILES", "2", &gMaxVbFiles, 9},
    };
    for (const Case& c : numbers) {
        int16_t st = 77;
        DbfSetConfig(c.keyword, st, c.value);
        EXPECT_EQ(*c.variable, c.want) << c.keyword << " " << c.value;
        // The status is never written by these calls, so the 77 put in stays.
        EXPECT_EQ(st, 77);
    }
    struct DateCase {
        const char* value;
        const char* style;
    } dates[] = {{"german", "A13"}, {"Atlantis", "A7"}, {"DBASE", "A0"},   {"ansi", "A11"},
                 {"BRITISH", "A12"}, {"FRENCH", "A12"}, {"ITALIAN", "A14"}, {"AMERICAN", "A7"}};
    // Date names map to styles regardless of case, and an unknown name such as "Atlantis" gives
    // A7.
    for (const DateCase& c : dates) {
        int16_t st = 0;
        DbfSetConfig("date", st, c.value);
        EXPECT_EQ(gDateStyle, c.style) << c.value;
    }
    int16_t before = gMaxFields, st = 0;
    DbfSetConfig("DELAY", st, "5");
    DbfSetConfig("TEXTLIMIT", st, "5");
    // DELAY and TEXTLIMIT are accepted without changing the other settings.
    EXPECT_EQ(gMaxFields, before);
    // Once the tables exist their sizes stay.
    DbfEngineInit();
    DbfSetConfig("MAXDBFS", st, "50");
    // The value 3 is the one set before DbfEngineInit.
    EXPECT_EQ(gMaxDbfs, 3);
    Text rec;
    int32_t n = 1;
    // With a table of 3 entries, handle 40 is rejected as an invalid file handle.
    DbfReadRecord(40, st, n, rec);
    EXPECT_EQ(st, 104);
}

TEST_F(DbfRecordTest, FirstUseSetsUpDefaultsAndDateOrder) {
    // The fixture starts each test with the engine not yet set up.
    EXPECT_FALSE(gEngineReady);
    DbfEngineInit();
    EXPECT_TRUE(gEngineReady);
    EXPECT_EQ(gMaxDbfs, 10);
    EXPECT_EQ(gMaxFields, 256);
    EXPECT_EQ(gMaxVbFiles, 40);
    EXPECT_EQ(gMaxBufs, 120);
    EXPECT_EQ(gDateStyle, "A7");
    EXPECT_FALSE(gDayFirst);
    struct Case {
        const char* format;
        bool dayFirst;
        char separator;
    } cases[] = {{"dd.MM.yy", true, '.'}, {"M/d/yy", false, '/'}, {" d-M-yyyy", true, '-'}, {"yyyy-MM-dd", false, '-'}};
    // In these cases the day comes first when 'd' appears before 'M'. The separator is the
    // character after the first part of the format, with a leading blank not counted.
    for (const Case& c : cases) {
        DbfEngineReset();
        gShortDateFormat = c.format;
        DbfEngineInit();
        EXPECT_EQ(gDayFirst, c.dayFirst) << c.format;
        EXPECT_EQ(gDateSeparator, c.separator) << c.format;
    }
    // Without a fixed format the locale's date format is taken.
    DbfEngineReset();
    DbfEngineInit();
    EXPECT_FALSE(gShortDateFormat.empty());
}

}  // namespace
