// The dBase III engine's handles, open, create, describe and close, and how it meets
// malformed files.
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "dbftest.h"

namespace {

// Helpers over DbfTest. Create builds a file from field specs. OpenStatus writes bytes to T.DBF in
// the scratch directory and opens them. Today3 gives the three date bytes the engine stamps into
// the header it writes on close.
class DbfEngineTest : public DbfTest {
protected:
    // Creates a file from field specs with mode 6; answers the handle (asserts success).
    int16_t Create(const std::string& path, const std::vector<DbfFieldSpec>& fields, int16_t mode = 6) {
        // Status starts at -1 so that a DbfCreate that never sets it fails the check instead of
        // passing as 0.
        int16_t h = 0, st = -1;
        DbfCreate(path, h, FieldTable(fields), mode, st);
        EXPECT_EQ(st, 0) << path;
        return h;
    }
    // Opens with type 3 and the given mode. Without a handle pointer, a successful open is closed
    // again with mode 2, so the next case finds slot 1 free. Either way the open's status is the
    // answer.
    int16_t OpenStatus(const std::string& bytes, int16_t mode = 4, int16_t* handle = nullptr) {
        std::string path = dir / "T.DBF";
        WriteFileBytes(path, bytes);
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, path, type, mode);
        if (handle) *handle = h;
        else if (st == 0) DbfClose(h, st, 2);
        return st;
    }
    // The local date as header bytes 1 to 3: years since 1900, month 1 to 12, and day of the
    // month, each cast to one char.
    static std::string Today3() {
        std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        return std::string{static_cast<char>(tm.tm_year), static_cast<char>(tm.tm_mon + 1),
                           static_cast<char>(tm.tm_mday)};
    }
};

TEST_F(DbfEngineTest, CreatedFileIsLaidOutByteForByte) {
    std::string path = dir / "EXPORT.DBF";
    int16_t h = Create(path, {{"name", 'C', 10}, {"City", 'c', 20}});
    EXPECT_EQ(h, 1);
    // Offsets count from 1 within the record, and byte 1 is the deletion flag. So NAME starts at 2
    // and CITY at 2 + 10 = 12.
    EXPECT_EQ(DbfField(1, h).Offset, 2);
    EXPECT_EQ(DbfField(2, h).Offset, 12);
    int16_t st = -1, fc = 2;
    int32_t rec = 0;
    // values[0] is the deletion flag. The expected records below show an empty text stored as a
    // blank and "*" kept, with each field text padded to its width.
    std::vector<Text> values{"", "Smith", "Springfield"};
    DbfAddRecord(h, st, fc, values, rec);
    ASSERT_EQ(st, 0);
    values = {"*", "Jones", "Shelbyville"};
    // rec is reset before each add and comes back as the number the new record got: 2 for the
    // second.
    rec = 0;
    DbfAddRecord(h, st, fc, values, rec);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(rec, 2);
    // The header is held in memory: the file counts no record until the close.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 32), std::string(32, '\0'));
    DbfClose(h, st, 0);
    ASSERT_EQ(st, 0);

    // Header length 97 is 32 + 2 × 32 descriptor bytes + 1 for the 0x0D terminator. Record length
    // 31 is the flag byte plus 10 + 20. The expected image ends right after the second record.
    std::string want;
    want += '\x03';
    want += Today3();
    want += std::string("\x02\x00\x00\x00", 4);  // two records
    want += std::string("\x61\x00\x1F\x00", 4);  // header length 97, record length 31
    want += std::string(20, '\0');
    // Each 32-byte descriptor holds the upper-cased name NUL-filled to 11 bytes, then the type
    // letter at byte 11, the length at 16 (0x0A = 10, 0x14 = 20) and decimals at 17. The
    // lower-case 'c' given for City is stored as 'C'.
    want += std::string("NAME\0\0\0\0\0\0\0C\0\0\0\0\x0A\0", 18) + std::string(14, '\0');
    want += std::string("CITY\0\0\0\0\0\0\0C\0\0\0\0\x14\0", 18) + std::string(14, '\0');
    want += '\x0D';
    want += " Smith     Springfield         ";
    want += "*Jones     Shelbyville         ";
    EXPECT_EQ(ReadFileBytes(path), want);
}

TEST_F(DbfEngineTest, EmptyExportEndsWithTerminatorAndEndMarker) {
    std::string path = dir / "EMPTY.DBF";
    // The 5000-byte file must be cut, not overwritten in place, or its tail would survive behind
    // the new header.
    WriteFileBytes(path, std::string(5000, 'x'));  // an older, longer file is replaced
    int16_t h = Create(path, {{"A", 'C', 10}, {"B", 'C', 20}}), st = -1;
    DbfClose(h, st, 0);
    std::string bytes = ReadFileBytes(path);
    // 97 header bytes plus the 0x1A end marker. Any other size means the older file's bytes were
    // not replaced.
    ASSERT_EQ(bytes.size(), 98u);
    EXPECT_EQ(bytes.substr(96), "\x0D\x1A");
    // Bytes 12 to 31 of the header stay zero, and bytes 4 to 7, the record count, hold 0 for a
    // file without records.
    EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
}

TEST_F(DbfEngineTest, VersionByteDecidesWhetherAFileOpens) {
    // Each case gives a version byte, the open status it must get, and the file type and memo flag
    // DbfGetInfo then reports. 0x03 and 0x83 give type 3, 0x8B and 0x63 give type 4, only 0x83 and
    // 0x8B report a memo, and 0xF5, 0x30 and 0x04 are refused with 115.
    struct Case {
        unsigned char version;
        int16_t status, type;
        bool memo;
    } cases[] = {{0x03, 0, 3, false}, {0x83, 0, 3, true}, {0x8B, 0, 4, true},
                 {0x63, 0, 4, false}, {0xF5, 115, 0, false}, {0x30, 115, 0, false}, {0x04, 115, 0, false}};
    for (const Case& c : cases) {
        int16_t h = 0;
        int16_t st = OpenStatus(DbfBytes({{"A", 'C', 5}}, {" hello"}, c.version), 4, &h);
        EXPECT_EQ(st, c.status) << int(c.version);
        // Only a handle that opened is described and closed. A refused open leaves nothing to
        // close.
        if (st != 0) continue;
        int16_t type = 0, fields = 0, rl = 0;
        bool memo = false;
        int32_t count = 0;
        Text date;
        DbfGetInfo(h, st, type, memo, count, fields, rl, date);
        EXPECT_EQ(type, c.type) << int(c.version);
        EXPECT_EQ(memo, c.memo) << int(c.version);
        EXPECT_EQ(count, 1);
        DbfClose(h, st, 0);
    }
}

TEST_F(DbfEngineTest, FieldDefinitionRules) {
    // Statuses by case: 106 for a name the rule refuses, 109 for a name already in use (whatever
    // its case), 108 for a field number that skips one, 110 for a length out of range for its
    // type, 111 for decimals out of range, and 103 for a type dBase III does not take. Number 0
    // defines by name, adding the field or redefining an existing one.
    struct Case {
        const char* what;
        std::vector<DbfFieldSpec> before;
        int16_t number;
        DbfFieldSpec field;
        int16_t status;
    } cases[] = {
        {"lower case name", {}, 1, {"name", 'C', 10}, 0},
        {"name with a space", {}, 1, {"FIRST NAME", 'C', 10}, 106},
        {"leading underscore", {}, 1, {"_NOTES", 'C', 10}, 106},
        {"leading digit 1", {}, 1, {"1ST_LINE", 'C', 10}, 106},
        {"zero then letter", {}, 1, {"0A", 'C', 10}, 0},
        {"eleven characters", {}, 1, {"ABCDEFGHIJK", 'C', 10}, 106},
        {"ten characters", {}, 1, {"ABCDEFGHIJ", 'C', 10}, 0},
        {"punctuation", {}, 1, {"A-B", 'C', 10}, 106},
        {"same name twice", {{"NAME", 'C', 5}}, 2, {"name", 'C', 10}, 109},
        {"field 3 before 2", {{"A", 'C', 5}}, 3, {"C", 'C', 10}, 108},
        {"by name, new", {{"A", 'C', 5}}, 0, {"B", 'C', 10}, 0},
        {"by name, redefines", {{"A", 'C', 5}}, 0, {"A", 'N', 10}, 0},
        {"character 0", {}, 1, {"A", 'C', 0}, 110},
        {"character 254", {}, 1, {"A", 'C', 254}, 0},
        {"character 255", {}, 1, {"A", 'C', 255}, 110},
        {"date 8", {}, 1, {"D", 'D', 8}, 0},
        {"date 6", {}, 1, {"D", 'D', 6}, 110},
        {"logical 1", {}, 1, {"L", 'L', 1}, 0},
        {"logical 2", {}, 1, {"L", 'L', 2}, 110},
        {"memo 10", {}, 1, {"M", 'M', 10}, 0},
        {"numeric 10.2", {}, 1, {"N", 'N', 10, 2}, 0},
        {"numeric 10.10", {}, 1, {"N", 'N', 10, 10}, 111},
        {"numeric 19", {}, 1, {"N", 'N', 19}, 0},
        {"numeric 20 in dBase III", {}, 1, {"N", 'N', 20}, 110},
        {"numeric 18 with 16 decimals", {}, 1, {"N", 'N', 18, 16}, 111},
        {"negative decimals", {}, 1, {"N", 'N', 10, -1}, 111},
        {"floating in dBase III", {}, 1, {"F", 'F', 10}, 103},
        {"unknown type", {}, 1, {"X", 'X', 10}, 103},
    };
    for (const Case& c : cases) {
        std::string path = dir / "DEF.DBF";
        int16_t h = 0, st = -1, type = 3;
        // Mode 6 opens a new file, as Create does, so every case starts without fields. The before
        // fields are then defined as numbers 1, 2 and so on.
        DbfOpen(h, st, path, type, 6);
        ASSERT_EQ(st, 0);
        int16_t n = 1;
        for (const DbfFieldSpec& f : c.before) {
            DbfCheckFieldDef(h, st, n++, f.name, std::string(1, f.type), f.length, f.decimals);
            ASSERT_EQ(st, 0) << c.what;
        }
        const DbfFieldSpec& f = c.field;
        int16_t countBefore = gDbfTable[h].FieldCount;
        DbfCheckFieldDef(h, st, c.number, f.name, std::string(1, f.type), f.length, f.decimals);
        EXPECT_EQ(st, c.status) << c.what;
        // A refused definition must leave the field count as it was, so a failed call adds no
        // half-made field.
        if (st != 0) {
            EXPECT_EQ(gDbfTable[h].FieldCount, countBefore) << c.what;
        }
        DbfClose(h, st, 2);
    }
    // The stored name is upper case and NUL-filled; the caller's text is left alone.
    std::string path = dir / "NAME.DBF";
    int16_t h = 0, st = -1, type = 3;
    DbfOpen(h, st, path, type, 6);
    Text name = " name ";
    DbfCheckFieldDef(h, st, 1, name, "C", 5, 0);
    // Name holds the trimmed, upper-cased four letters and six NULs, ten bytes in all.
    EXPECT_EQ(DbfField(1, h).Name, std::string("NAME\0\0\0\0\0\0", 10));
    EXPECT_EQ(name, " name ");
}

TEST_F(DbfEngineTest, ManyDefinitionRowsMakeADBaseIVFile) {
    DbfFieldTable t = FieldTable({{"F", 'F', 20, 18}, {"N", 'N', 20}});
    // t announces two fields in t[0][0] but holds 131 rows. The create succeeds and gives FileType
    // 4, though an F field and an N field 20 wide are refused for dBase III in the cases above.
    t.resize(131, std::vector<Text>(5));
    int16_t h = 0, st = -1;
    DbfCreate(dir / "BIG.DBF", h, t, 6, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(gDbfTable[h].FileType, 4);
    DbfClose(h, st, 0);
    int16_t rh = 0;
    // Reopening reads type 4 back from the file's own bytes, not from the table entry of the
    // create.
    EXPECT_EQ(OpenStatus(ReadFileBytes(dir / "BIG.DBF"), 4, &rh), 0);
    EXPECT_EQ(gDbfTable[rh].FileType, 4);
}

TEST_F(DbfEngineTest, MalformedFilesEndInAStatusAndLeaveNoHandle) {
    // good has its descriptors at bytes 32 and 64 and its 0x0D terminator at 96. The cases below
    // change single bytes there: the type letter at +11 and the length at +16.
    std::string good = DbfBytes({{"NAME", 'C', 10}, {"AGE", 'N', 3}}, {" Smith      42"});
    auto withByte = [](std::string b, size_t at, unsigned char v) {
        b[at] = static_cast<char>(v);
        return b;
    };
    auto withHeaderLength = [](std::string b, int hl) {
        b[8] = static_cast<char>(hl & 0xFF);
        b[9] = static_cast<char>(hl >> 8);
        return b;
    };
    // 130 fields of 254 bytes give a record of 1 + 130 × 254 = 33021 bytes, beyond the 32767 a
    // signed 16-bit offset holds.
    std::vector<DbfFieldSpec> wide;
    for (int i = 0; i < 130; ++i) wide.push_back({"F" + std::to_string(i), 'C', 254});
    struct Case {
        const char* what;
        std::string bytes;
        int16_t status;
    } cases[] = {
        {"empty file", "", 62},
        {"shorter than the header", good.substr(0, 20), 62},
        {"more descriptors than allowed, none present", withHeaderLength(good.substr(0, 32), 33 + 32 * 300), 116},
        {"descriptors cut off", good.substr(0, 70), 62},
        {"terminator cut off", good.substr(0, 96), 62},
        {"header length below 32", withHeaderLength(good, 20), 115},
        {"no field", withHeaderLength(good.substr(0, 32) + "\x0D", 33), 115},
        {"unknown type letter", withByte(good, 32 + 11, 'X'), 115},
        {"character length 0", withByte(good, 32 + 16, 0), 110},
        {"character length 255", withByte(good, 32 + 16, 255), 110},
        {"numeric length 21", withByte(good, 64 + 16, 21), 110},
        {"date length 6", withByte(withByte(good, 64 + 11, 'D'), 64 + 16, 6), 110},
        {"terminator missing", withByte(good, 96, 'x'), 115},
        {"record length beyond 16-bit offsets", DbfBytes(wide, {}), 110},
        {"mode word 20", good, 117},
    };
    for (const Case& c : cases) {
        int16_t h = 0;
        // Only the last case opens with mode word 20; all others use 4.
        int16_t mode = std::string(c.what) == "mode word 20" ? 20 : 4;
        EXPECT_EQ(OpenStatus(c.bytes, mode, &h), c.status) << c.what;
        // Every refused open must leave slot 1 unused, with no file number and no fields.
        EXPECT_EQ(gDbfTable[1].FileNo, -1) << c.what;
        EXPECT_EQ(gDbfTable[1].FieldCount, 0) << c.what;
        // Whatever handle the failed open returned, closing it answers 105: the status for a
        // handle that is not open, as after a double close below.
        int16_t st = 0;
        DbfClose(h, st, 0);
        EXPECT_EQ(st, 105) << c.what;
    }
}

TEST_F(DbfEngineTest, TerminatorMayStandOneByteEarly) {
    // Header length 34 + 32n: 0x0D at 32 + 32n followed by one more byte.
    std::string b = DbfBytes({{"A", 'C', 3}}, {});
    // DbfBytes made 65 header bytes, ending in 0x0D at 64, plus the end marker. Dropping the
    // marker and adding a NUL gives a 66-byte header (b[8] = 66), so the one record, counted by
    // b[4] = 1, starts at byte 66.
    b.pop_back();  // no end marker
    b += '\0';
    b[8] = 66;
    b += " abc";
    b[4] = 1;
    int16_t h = 0;
    ASSERT_EQ(OpenStatus(b, 4, &h), 0);
    int16_t st = -1;
    int32_t n = 1;
    Text rec;
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(rec, " abc");
}

TEST_F(DbfEngineTest, NameWithoutNulAndLyingRecordLength) {
    std::string b = DbfBytes({{"ABCDEFGHIJK", 'C', 4}, {"NAME", 'N', 20}}, {" abcd" + std::string(20, '7')});
    // 0x7FFF replaces the true record length. DbfGetInfo answers 25 = 1 + 4 + 20 below, so the
    // length is summed from the descriptors.
    b[10] = static_cast<char>(0xFF);  // record length in the header is wrong
    b[11] = 0x7F;
    int16_t h = 0;
    ASSERT_EQ(OpenStatus(b, 4, &h), 0);
    int16_t st = -1, number = 1, len = 0, dec = 0, type3 = 0, fields = 0, rl = 0;
    Text name, type, date;
    DbfGetFieldInfo(h, st, number, name, type, len, dec);
    EXPECT_EQ(st, 0);
    // The eleven letters fill the name bytes with no NUL, and the name read back stops at ten.
    EXPECT_EQ(name, "ABCDEFGHIJ");
    bool memo = true;
    int32_t count = 0;
    DbfGetInfo(h, st, type3, memo, count, fields, rl, date);
    EXPECT_EQ(rl, 25);
    EXPECT_EQ(type3, 4);  // a numeric field of length 20
    // The date is built from header bytes 1 to 3 as month, day, and 1900 plus the year byte.
    // DbfBytes writes 96, 7, 29.
    EXPECT_EQ(date, "07-29-1996");
}

TEST_F(DbfEngineTest, RecordsTheFileDoesNotHoldAreReadPastTheEnd) {
    std::string b = DbfBytes({{"A", 'C', 3}}, {" one", " two"}, 3, false);
    // The file holds only two records and no end marker, yet the header counts five.
    b[4] = 5;  // the header counts five records
    int16_t h = 0;
    ASSERT_EQ(OpenStatus(b, 4, &h), 0);
    int16_t st = -1;
    Text rec;
    int32_t n = 2;
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(rec, " two");
    n = 0;
    // Record 2 lies within the file. The n = 0 read that follows fails with 62, the status of a
    // cut-off file above, and moves neither n nor the current record.
    DbfReadRecord(h, st, n, rec);
    EXPECT_EQ(st, 62);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(gDbfTable[h].CurrentRecord, 2);
    // A count beyond what a 32-bit number holds takes no append over the header.
    b[7] = static_cast<char>(0xFF);
    // With bytes 4 to 7 all 0xFF the count is 4294967295. One more record cannot be counted in 32
    // bits, so the append is refused with 113.
    b[4] = b[5] = b[6] = static_cast<char>(0xFF);
    DbfClose(h, st, 0);
    ASSERT_EQ(OpenStatus(b, 4, &h), 0);
    n = 0;
    DbfWriteRecord(h, st, n, " new");
    EXPECT_EQ(st, 113);
}

TEST_F(DbfEngineTest, DescribingTheHeaderAndTheFields) {
    std::string b = DbfBytes({{"LASTNAME", 'C', 10}, {"NAME", 'C', 8}, {"PAY", 'N', 10, 2}}, {});
    // Bytes 5, 12, 1 make the date read back as month 12, day 1, and 1900 + 5. The record length
    // is 1 + 10 + 8 + 10 = 29.
    b[1] = 5;
    b[2] = 12;
    b[3] = 1;
    int16_t h = 0;
    ASSERT_EQ(OpenStatus(b, 4, &h), 0);
    int16_t st = -1, type = 0, fields = 0, rl = 0;
    bool memo = true;
    int32_t count = -1;
    Text date;
    DbfGetInfo(h, st, type, memo, count, fields, rl, date);
    EXPECT_EQ(date, "12-01-1905");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fields, 3);
    EXPECT_EQ(rl, 29);
    EXPECT_FALSE(memo);

    int16_t number = 0, len = 0, dec = 0;
    Text name = " name", t;
    // Number 0 asks for a field by name. number and name come back filled in from the field found.
    DbfGetFieldInfo(h, st, number, name, t, len, dec);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(number, 1);  // LASTNAME holds NAME and comes first
    EXPECT_EQ(name, "NAME");
    number = 3;
    DbfGetFieldInfo(h, st, number, name, t, len, dec);
    EXPECT_EQ(name, "PAY");
    EXPECT_EQ(t, "N");
    EXPECT_EQ(len, 10);
    EXPECT_EQ(dec, 2);
    number = 0;
    name = "SALARY";
    // A name no field has answers 106. A number past the three fields answers 116.
    DbfGetFieldInfo(h, st, number, name, t, len, dec);
    EXPECT_EQ(st, 106);
    number = 4;
    DbfGetFieldInfo(h, st, number, name, t, len, dec);
    EXPECT_EQ(st, 116);
}

TEST_F(DbfEngineTest, HandleTableLimitsAndBadHandles) {
    std::string path = dir / "A.DBF";
    WriteFileBytes(path, DbfBytes({{"A", 'C', 3}}, {}));
    // Ten failed opens in a row must leave every slot free, or the loop below would run out of
    // handles early.
    for (int i = 0; i < 10; ++i) {
        std::string missing = dir / "MISSING.DBF";
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, missing, type, 4);
        EXPECT_EQ(st, 53);
    }
    std::vector<int16_t> handles;
    // Ten handles fit. The eleventh open answers 101 and hands back 11, one past the table, which
    // the close loop below refuses as a bad handle (104).
    for (int i = 0; i < 11; ++i) {
        std::string p = path;
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, p, type, 4);
        EXPECT_EQ(st, i < 10 ? 0 : 101) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(handles[0], 1);
    EXPECT_EQ(handles[10], 11);
    int16_t st = 0;
    for (int16_t bad : {int16_t(0), int16_t(11), int16_t(-3)}) {
        DbfClose(bad, st, 0);
        EXPECT_EQ(st, 104) << bad;
    }
    DbfClose(handles[0], st, 0);
    EXPECT_EQ(st, 0);
    // A second close of the same handle, and any read through it, answer 105 rather than 104: the
    // handle is in range but not open.
    DbfClose(handles[0], st, 0);
    EXPECT_EQ(st, 105);
    Text rec;
    int32_t n = 1;
    DbfReadRecord(handles[0], st, n, rec);
    EXPECT_EQ(st, 105);
}

TEST_F(DbfEngineTest, FileNamesKeepTheirCaseAndGainAnExtension) {
    std::string name = dir / "customer ";
    int16_t h = 0, st = -1, type = 0;
    // name is rewritten in place: the trailing blank goes and .DBF is added, while the letter case
    // stays. type comes back 3 for the new file.
    DbfOpen(h, st, name, type, 6);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(name, dir / "customer.DBF");
    EXPECT_EQ(type, 3);
    DbfClose(h, st, 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "customer.DBF"));
    // An existing file is found whatever the letter case of its name.
    WriteFileBytes(dir / "customer.DBF", DbfBytes({{"A", 'C', 3}}, {}));
    std::string upper = dir / "CUSTOMER";
    DbfOpen(h, st, upper, type, 4);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(upper, dir / "customer.DBF");
    DbfClose(h, st, 0);
    // A period in the directory part does not count as an extension.
    std::filesystem::create_directory(dir / "v1.2");
    std::string inDotted = dir / "v1.2/out";
    DbfOpen(h, st, inDotted, type, 6);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(inDotted, dir / "v1.2/out.DBF");
    DbfClose(h, st, 2);
}

TEST_F(DbfEngineTest, OpenAndCreateFailures) {
    WriteFileBytes(dir / "HERE.DBF", DbfBytes({{"A", 'C', 3}}, {}));
    struct Case {
        const char* what;
        std::string name;
        int16_t mode, status;
    } cases[] = {
        {"missing file", dir / "NOPE.DBF", 4, 53},
        {"missing directory", dir / "nodir/X.DBF", 4, 53},
        {"create in a missing directory", dir / "nodir/X.DBF", 6, 76},
        {"create new over an existing file", dir / "HERE.DBF", 1, 58},
        {"a directory", dir.path() + "/.", 3, 75},
        {"mode word 64", dir / "HERE.DBF", 64, 117},
        {"mode word -1", dir / "HERE.DBF", -1, 117},
        {"mode word 36", dir / "HERE.DBF", 36, 117},
    };
    // Every failure must leave slot 1 without a file number. The mode words 64, -1 and 36 are
    // refused with 117 before any file is touched.
    for (const Case& c : cases) {
        std::string name = c.name;
        int16_t h = 0, st = -1, type = 3;
        DbfOpen(h, st, name, type, c.mode);
        EXPECT_EQ(st, c.status) << c.what;
        EXPECT_EQ(gDbfTable[1].FileNo, -1) << c.what;
    }
    // A failed field definition leaves the new file open for the caller to close.
    int16_t h = 0, st = -1;
    DbfCreate(dir / "BAD.DBF", h, FieldTable({{"OK", 'C', 5}, {"_BAD", 'C', 5}}), 6, st);
    EXPECT_EQ(st, 106);
    EXPECT_EQ(h, 1);
    DbfClose(h, st, 2);
    EXPECT_EQ(st, 0);
    // A definition table without the rows it announces.
    DbfFieldTable t = FieldTable({{"OK", 'C', 5}});
    t[0][0] = "3";
    DbfCreate(dir / "SHORT.DBF", h, t, 6, st);
    // t announces three field rows but holds only one, and the create answers 9.
    EXPECT_EQ(st, 9);
    DbfClose(h, st, 2);
    // Header-writing needs a created file.
    std::string here = dir / "HERE.DBF";
    int16_t type = 3;
    DbfOpen(h, st, here, type, 0);
    DbfWriteNewHeader(h, st);
    EXPECT_EQ(st, 105);
    DbfClose(h, st, 2);
}

TEST_F(DbfEngineTest, ReadOnlyHandleRefusesWrites) {
    std::string path = dir / "RO.DBF";
    std::string bytes = DbfBytes({{"A", 'C', 3}}, {" abc"});
    WriteFileBytes(path, bytes);
    int16_t h = 0, st = -1, type = 3;
    // 8 | 4 opens read-only. Both the overwrite of record 1 and the append (n = 0) answer 54, and
    // neither the count in memory nor the file's bytes change.
    DbfOpen(h, st, path, type, 8 | 4);
    ASSERT_EQ(st, 0);
    int32_t n = 1;
    DbfWriteRecord(h, st, n, " xyz");
    EXPECT_EQ(st, 54);
    n = 0;
    DbfWriteRecord(h, st, n, " xyz");
    EXPECT_EQ(st, 54);
    EXPECT_EQ(gDbfTable[h].Header.RecordCount, 1);
    DbfClose(h, st, 0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(DbfEngineTest, SharingClausesAndLocksConflictWithStatus70) {
    std::string path = dir / "SHARE.DBF";
    WriteFileBytes(path, DbfBytes({{"A", 'C', 3}}, {" abc"}));
    int16_t a = 0, b = 0, st = -1, type = 3;
    std::string p1 = path, p2 = path;
    // Mode 48 holds the file exclusively, so a shared open (16) of the same file answers 70 and
    // takes no slot.
    DbfOpen(a, st, p1, type, 48);  // exclusive
    ASSERT_EQ(st, 0);
    DbfOpen(b, st, p2, type, 16);
    EXPECT_EQ(st, 70);
    EXPECT_EQ(gDbfTable[b].FileNo, -1);
    DbfClose(a, st, 0);

    // Two shared handles work side by side; a byte-range lock held elsewhere stops a write.
    DbfOpen(a, st, p1, type, 16);
    ASSERT_EQ(st, 0);
    DbfOpen(b, st, p2, type, 16);
    ASSERT_EQ(st, 0);
    int32_t n = 0;
    DbfWriteRecord(a, st, n, " def");
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 2);
    // An OFD lock belongs to its own open file description rather than the process. Unlike a
    // classic fcntl lock, it can therefore block the engine's handle inside this same test
    // process. Bytes 0 to 9 cover the header's record count.
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 10;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    n = 0;
    DbfWriteRecord(b, st, n, " ghi");
    EXPECT_EQ(st, 70);
    ::close(fd);
    n = 0;
    DbfWriteRecord(b, st, n, " ghi");
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 3);  // the header is re-read before each append
    DbfClose(a, st, 0);
    DbfClose(b, st, 0);
    // The one record plus the two appends leave a count of 3 in the header byte on disk.
    EXPECT_EQ(ReadFileBytes(path).substr(4, 1), "\x03");
}

}  // namespace
