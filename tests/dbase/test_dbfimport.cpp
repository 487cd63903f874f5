// Import of a dBase III file into a new catalog: the layout taken from the file, texts
// and dates, hostile headers refused without a flood of messages, and a catalog that is
// there whole or not at all after a crash or a failed write.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dbase/dbfexport.h"
#include "dbase/dbfimport.h"
#include "catalogkit.h"
#include "dbftest.h"
#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

namespace {

class DbfImportTest : public DbfTest {
protected:
    // Writes the dBase file and imports it as catalog IMP.
    void Import(const std::string& bytes) {
        // The source is written as IN.DBF in the test folder, so messages from the import name
        // that path and the catalog's files land beside it.
        WriteFileBytes(dir / "IN.DBF", bytes);
        ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
    }

    // A snapshot of one catalog as read back. When the catalog cannot be opened, exists stays
    // false and the other members stay empty, so a test can check for absence without another
    // call.
    struct Catalog {
        bool exists = false;
        FieldDefs defs;
        CatalogHeader header;
        std::vector<Entry> entries;
    };
    // OpenCatalog leaves gFieldDefs and gHeader filled, and they are copied before the entries are
    // read. Entries are numbered from 1 to EntryCount, and a handle of zero or below means there
    // is no catalog. The file is closed before returning.
    Catalog Load(const std::string& name = "IMP") {
        Catalog c;
        int f = OpenCatalog(dir.path(), name);
        if (f <= 0) return c;
        c.exists = true;
        c.defs = gFieldDefs;
        c.header = gHeader;
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            Entry e;
            // A failed read is reported, but the entry is still kept, so the vector's size still
            // matches EntryCount.
            EXPECT_TRUE(ReadEntry(e, gHeader, n, f));
            c.entries.push_back(e);
        }
        CloseCatalogFile(f);
        return c;
    }

    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        // Only file names are kept. Sorting them makes the comparison independent of directory
        // order.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Pads s with spaces to n characters. n must be at least s.size(), since the subtraction is
// unsigned. Example: Pad("Ann", 30) gives Ann followed by 27 spaces.
std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST_F(DbfImportTest, FieldsDatesAndNumbersComeOverAsStored) {
    // Each record string begins with the dBase deletion flag, a space for a live record and '*'
    // for a deleted one. The fields follow at their full widths, here 1 + 30 + 8 + 10 = 49 bytes
    // per record.
    const std::string bytes = DbfBytes({{"NAME", 'C', 30}, {"BORN", 'D', 8}, {"SALARY", 'N', 10, 2}},
                                       {" " + Pad("Ann", 30) + "19590704" + "   1234.50",
                                        "*" + Pad("Bob", 30) + "        " + "      0.00"});
    Import(bytes);
    // The record count is the only message, so the blank date in Bob's record is not treated as an
    // error.
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"DBASE contains 2 Records"});
    Catalog c = Load();
    ASSERT_TRUE(c.exists);
    // 65 is the field widths 30 + 8 + 10 = 48 plus 17, the same 17 that the layout cases below add
    // to their field widths.
    EXPECT_EQ(c.header.RecordLength, 65);
    EXPECT_EQ(RTrim(c.defs[0].Name), "NAME");
    EXPECT_EQ(c.header.FieldLength[0], 30);
    EXPECT_EQ(c.header.FieldLength[1], 8);
    EXPECT_EQ(c.header.FieldLength[2], 10);
    // Slots past the file's three fields are named LINE n by their position counted from 1, and
    // have length 0. Index 20 is the 21st slot.
    EXPECT_EQ(RTrim(c.defs[3].Name), "LINE 4");
    EXPECT_EQ(RTrim(c.defs[20].Name), "LINE 21");
    EXPECT_EQ(c.header.FieldLength[3], 0);
    // Every slot, used or not, gets the plain field type, whatever its dBase type was.
    for (const FieldDef& d : c.defs) EXPECT_EQ(d.Type, kPlainField);
    ASSERT_EQ(c.entries.size(), 2u);
    // A stored 19590704 comes out in the default short date form as month/day/two-digit year,
    // 07/04/59. The number field keeps its leading spaces.
    EXPECT_EQ(c.entries[0].Field[1], "07/04/59");
    EXPECT_EQ(c.entries[0].Field[2], "   1234.50");
    // The deletion flag is not carried over, so Bob's record comes in as a live entry.
    EXPECT_EQ(c.entries[1].Status, kActiveEntry);  // deleted in the dBase file
    // A date of eight spaces stays eight spaces and is not converted.
    EXPECT_EQ(c.entries[1].Field[1], "        ");
    // No staging or temporary file is left next to the source after a successful import.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"IMP.DAT", "IMP.SET", "IN.DBF"}));
}

TEST_F(DbfImportTest, TheDateSeparatorAndDayFirstFormatsGiveTheSameDate) {
    DbfEngineReset();
    gShortDateFormat = "dd.MM.yy";
    Import(DbfBytes({{"BORN", 'D', 8}}, {" 19590704"}));
    EXPECT_EQ(Load().entries.at(0).Field[0], "07.04.59");
}

TEST_F(DbfImportTest, LayoutFollowsTheFieldsOfTheFile) {
    struct Case {
        const char* what;
        std::vector<DbfFieldSpec> fields;
        int recordLength;
        int lastLength;  // field 20
    };
    // Builds n character fields F1 to Fn of width 3, so 20 of them fill 60 bytes.
    auto many = [](int n) {
        std::vector<DbfFieldSpec> f;
        for (int i = 1; i <= n; ++i) f.push_back({"F" + std::to_string(i), 'C', 3});
        return f;
    };
    // 20 and 25 fields give the same record length of 17 + 60, because only the first 20 fields
    // are taken and slot 20, the 21st, stays empty.
    const Case cases[] = {
        {"25 fields keep 20", many(25), 17 + 60, 0},
        {"20 fields", many(20), 17 + 60, 0},
        {"one field of 10", {{"SHORT", 'C', 10}}, 54, 0},
        {"a character field of 100", {{"LONG", 'C', 100}}, 117, 0},
        {"a name of 10 characters", {{"ABCDEFGHIJ", 'C', 40}}, 57, 0},
    };
    for (const Case& c : cases) {
        // A single record holds a live deletion flag and then each field filled with 'x' at its
        // full width.
        std::string record = " ";
        for (const auto& f : c.fields) record += std::string(static_cast<size_t>(f.length), 'x');
        // The import leaves an existing catalog of the same name untouched, so the previous case's
        // files must be removed first.
        std::filesystem::remove(dir / "IMP.DAT");
        std::filesystem::remove(dir / "IMP.SET");
        Import(DbfBytes(c.fields, {record}));
        Catalog cat = Load();
        ASSERT_TRUE(cat.exists) << c.what;
        EXPECT_EQ(cat.header.RecordLength, c.recordLength) << c.what;
        EXPECT_EQ(cat.header.FieldLength[20], c.lastLength) << c.what;
        // The catalog's first field name is compared with PadOrCut of the dBase name to 14
        // characters.
        EXPECT_EQ(cat.defs[0].Name, PadOrCut(c.fields[0].name, 14)) << c.what;
        const size_t kept = std::min<size_t>(c.fields.size(), 20);
        // With 25 fields, field 20 is checked as the last one kept, and it holds its three x's.
        EXPECT_EQ(cat.entries.at(0).Field[kept - 1], std::string(static_cast<size_t>(c.fields[kept - 1].length), 'x'))
            << c.what;
    }
}

TEST_F(DbfImportTest, NoRecordsGiveTheLayoutAndNoEntries) {
    Import(DbfBytes({{"NAME", 'C', 30}}, {}));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"DBASE contains 0 Records"});
    Catalog c = Load();
    ASSERT_TRUE(c.exists);
    EXPECT_EQ(c.header.EntryCount, 0);
    EXPECT_EQ(c.header.FieldLength[0], 30);
}

TEST_F(DbfImportTest, DatesThatCannotBeConvertedKeepTheirRecordsTextsAndAreToldOnce) {
    // Ann's month 13 and Cid's 'x' are bad dates. Bob's 00000000 counts as no date and Dee's date
    // converts, so two records fail.
    Import(DbfBytes({{"NAME", 'C', 4}, {"BORN", 'D', 8}, {"CITY", 'C', 4}},
                    {" Ann 19591304Oslo", " Bob 00000000Rome", " Cid 1959x704Nice", " Dee 19600101Linz"}));
    Catalog c = Load();
    ASSERT_EQ(c.entries.size(), 4u);
    EXPECT_EQ(c.entries[0].Field[0], "Ann ");
    // The failing record keeps all its texts, and its bad date stays as the raw eight characters.
    EXPECT_EQ(c.entries[0].Field[1], "19591304");
    EXPECT_EQ(c.entries[0].Field[2], "Oslo");
    // 00000000 becomes eight spaces and is not reported as an error.
    EXPECT_EQ(c.entries[1].Field[1], "        ");
    EXPECT_EQ(c.entries[2].Field[1], "1959x704");
    EXPECT_EQ(c.entries[2].Field[2], "Nice");
    EXPECT_EQ(c.entries[3].Field[1], "01/01/60");
    const std::string path = dir / "IN.DBF";
    // Of the two failing records, only the first (Ann) gets the full error 146 message. Cid is
    // counted in the summary line as 1 more record.
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{
                                "DBASE contains 4 Records",
                                "Error 146\r\nInvalid date string When Reading DBaseIII File: " + path,
                                "Dates could not be converted in 1 more record.",
                            }));
}

// After the message for the first record whose date failed, one line counts the others.
TEST_F(DbfImportTest, FurtherBadDatesAreCountedInOneLine) {
    struct Case {
        int bad;
        const char* last;  // the last message; nullptr: the one for the first bad date
    } cases[] = {{1, nullptr}, {2, "Dates could not be converted in 1 more record."},
                 {3, "Dates could not be converted in 2 more records."}};
    for (const Case& c : cases) {
        // A good date comes first, so message 0 is the count and message 1 is the first bad date's
        // error.
        std::vector<std::string> records{" 19600101"};
        for (int i = 0; i < c.bad; ++i) records.push_back(" 19591304");
        msgs.shown.clear();
        std::filesystem::remove_all(dir / "IMP.DAT");
        std::filesystem::remove_all(dir / "IMP.SET");
        Import(DbfBytes({{"BORN", 'D', 8}}, records));
        const std::vector<std::string> texts = msgs.Texts();
        // One bad date gives only the count and the error. Every further bad date adds to the
        // summary line, whose noun is singular for 1 and plural for 2.
        ASSERT_EQ(texts.size(), c.last ? 3u : 2u) << c.bad;
        // rfind starting at position 0 is a starts-with check.
        EXPECT_EQ(texts[1].rfind("Error 146\r\nInvalid date string", 0), 0u) << c.bad;
        if (c.last) EXPECT_EQ(texts[2], c.last);
    }
}

std::string WithCount(std::string bytes, int32_t count) {
    // Writes count little-endian into bytes 4 to 7, the record count in the dBase header. 16777217
    // becomes the bytes 01 00 00 01, and -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(4 + i)] = static_cast<char>(static_cast<uint32_t>(count) >> (8 * i));
    return bytes;
}

// A file the reader refuses (a hostile header, another program's table beyond what it
// reads, no dBase file at all) makes no catalog: its message, then that the catalog was not
// made, and every file of the folder as it was.
TEST_F(DbfImportTest, AFileTheReaderRefusesMakesNoCatalog) {
    // Two live records of one 10-character field, which the cases below cut or patch.
    const std::string good = DbfBytes({{"NAME", 'C', 10}}, {" aaaaaaaaaa", " bbbbbbbbbb"});
    std::vector<DbfFieldSpec> wide;
    // 17 fields of 254 give records of 1 + 17 * 254 = 4319 bytes, which is over the 4096 of the
    // case below.
    for (int i = 0; i < 17; ++i) wide.push_back({"W" + std::to_string(i), 'C', 254});
    std::vector<DbfFieldSpec> many;
    // 282 fields of 2 make a record of only 565 bytes, so it is the number of fields that is
    // refused, not the record length.
    for (int i = 0; i < 282; ++i) many.push_back({"F" + std::to_string(i), 'C', 2});
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    };
    // The code of each case picks the error text that opens the first message. The header is 32
    // bytes long, so substr(0, 40) keeps only 8 bytes of the first field descriptor. 16777217 is
    // one above 16,777,216, a count that the interop test's hostile file gets past.
    const Case cases[] = {
        {"a text file", "Titles of my songs\r\nAnd who sang them\r\n", 115},
        {"version 0x30", DbfBytes({{"NAME", 'C', 10}}, {" aaaaaaaaaa"}, 0x30), 115},
        {"descriptors cut off", good.substr(0, 40), 62},
        {"negative count", WithCount(good, -1), 113},
        {"count above 16,777,216", WithCount(good, 16777217), 113},
        {"records above 4096 bytes", DbfBytes(wide, {}), 118},
        {"an N field of 24", DbfBytes({{"REAL", 'N', 24, 15}}, {}), 110},
        {"282 fields", DbfBytes(many, {std::string(1 + 2 * 282, 'x')}), 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / "IN.DBF", c.bytes);
        std::vector<std::string> before;
        // Each file's name and digest is recorded, so any change to any file shows up, including a
        // change to IN.DBF itself.
        for (const std::string& name : Listing()) before.push_back(name + " " + FileDigest(dir / name));
        msgs.Clear();
        ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
        Text error;
        // DbfErrorText gives the text for the case's code, and that text begins the expected open
        // message.
        DbfErrorText(static_cast<int16_t>(c.code), error);
        // There are exactly two messages: why the file was refused, then that no catalog was made.
        // The record count is not announced.
        EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{error + "When Opening DBaseIII File: " + (dir / "IN.DBF"),
                                                           "The catalog IMP was not made from " + (dir / "IN.DBF") + "."}));
        std::vector<std::string> after;
        for (const std::string& name : Listing()) after.push_back(name + " " + FileDigest(dir / name));
        EXPECT_EQ(after, before);
    }
}

TEST_F(DbfImportTest, DateBytesThatAreNoDigitsFailWithoutAMacro) {
    // The eight date bytes are not digits. They are stored as they are, and the bad-date error
    // follows the count as the second message.
    Import(DbfBytes({{"BORN", 'D', 8}}, {std::string(" ") + "\x1D\xFE\x32\x45\x39\x78\x78\x78"}));
    const std::vector<std::string> texts = msgs.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rfind("Error 146\r\n", 0), 0u);
    EXPECT_EQ(Load().entries.at(0).Field[0], "\x1D\xFE\x32\x45\x39\x78\x78\x78");
}

TEST_F(DbfImportTest, OpenDescribesTheFileAndReadGivesItsFieldTexts) {
    WriteFileBytes(dir / "IN.DBF", DbfBytes({{"NAME", 'C', 4}, {"BORN", 'D', 8}, {"CITY", 'C', 4}},
                                            {" Ann 19591304Oslo", " Bob 19600101Rome"}));
    // Starting values of -1 and 0 let the test see that OpenDbf3 filled in the handle and the
    // count.
    int16_t handle = -1;
    DbfFieldList fields;
    int32_t records = 0;
    OpenDbf3(dir / "IN.DBF", handle, fields, records);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(records, 2);
    ASSERT_EQ(fields.size(), 4u);
    // The list holds one entry per field plus entry 0, whose first text is the field count, 3
    // here. fields[2] is the second field, BORN, with its length, type and name at indexes 2 to 4.
    EXPECT_EQ(fields[0][0], "3");
    EXPECT_EQ(fields[2], (std::vector<Text>{"", "", "8", "D", "BORN", ""}));

    struct Case {
        const char* what;
        int16_t handle;
        int32_t recNo;
        int16_t status;
        int16_t fieldCount;  // 99: left as it was
        std::vector<Text> values;  // the first ones expected
    };
    // A good record gives the whole record text as value 0, then each field with its date
    // converted. A bad date stops with status 146 after 2 fields. Each refused handle or record
    // number leaves fieldCount at 99 and values at kept. Handle gMaxDbfs + 1 gives 9 only while it
    // is still below gMaxVbFiles; otherwise it gives 104, like any number past the file numbers.
    const Case cases[] = {
        {"a good record", handle, 2, 0, 3, {" Bob 19600101Rome", "Bob ", "01/01/60", "Rome"}},
        {"a bad date stops at its field", handle, 1, 146, 2, {"", "Ann "}},
        {"a record past the end", handle, 3, 113, 99, {"kept"}},
        {"handle 0", 0, 1, 104, 99, {"kept"}},
        {"beyond the file numbers", static_cast<int16_t>(gMaxVbFiles + 1), 1, 104, 99, {"kept"}},
        {"beyond the slots", static_cast<int16_t>(gMaxDbfs + 1), 1, gMaxDbfs < gMaxVbFiles ? int16_t{9} : int16_t{104},
         99, {"kept"}},
        {"a free slot", static_cast<int16_t>(handle + 1), 1, 105, 99, {"kept"}},
    };
    for (const Case& c : cases) {
        // Status starts at -1, so a path that never sets it fails every case.
        int16_t status = -1, fieldCount = 99;
        std::vector<Text> values{"kept"};
        ReadDbf3Fields(c.handle, status, fieldCount, values, c.recNo);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(fieldCount, c.fieldCount) << c.what;
        ASSERT_GE(values.size(), c.values.size()) << c.what;
        for (size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(values[k], c.values[k]) << c.what << " " << k;
    }
    // Reads report only through status, so nothing at all reached the message seam.
    EXPECT_TRUE(CloseDbf3(handle));
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(DbfImportTest, AnExistingCatalogOfTheNameIsLeftAsItIs) {
    // The lower-case round shows that a catalog whose name differs only in letter case also counts
    // as existing.
    for (const char* existing : {"IMP", "imp"}) {
        MakeTestCatalog(dir.path(), existing, {{"Title", 10}}, {{"Kept"}});
        const std::string set = ReadFileBytes(dir / (std::string(existing) + ".SET"));
        const std::string dat = ReadFileBytes(dir / (std::string(existing) + ".DAT"));
        // The import announces the count and then refuses. Neither file of the old catalog
        // changes, and no IMP file is added.
        Import(DbfBytes({{"NAME", 'C', 30}}, {" " + Pad("Ann", 30)}));
        EXPECT_EQ(ReadFileBytes(dir / (std::string(existing) + ".SET")), set) << existing;
        EXPECT_EQ(ReadFileBytes(dir / (std::string(existing) + ".DAT")), dat) << existing;
        EXPECT_EQ(Listing().size(), 3u) << existing;  // the two files and IN.DBF
        EXPECT_EQ(msgs.shown.size(), 2u) << existing;  // the record count, then why nothing was made
        msgs.Clear();
        // Both files are removed, so the upper-case and lower-case rounds do not see each other's
        // catalog.
        for (const char* ext : {".SET", ".DAT"}) std::filesystem::remove(dir / (std::string(existing) + ext));
    }
}

// The import's writes, renames and removals, counted once for a whole run.
class DbfImportCrashTest : public DbfImportTest {
protected:
    std::string Source() {
        std::vector<std::string> records;
        // 300 records of 1 + 20 + 8 = 29 bytes each, all with a valid date, so a whole run shows
        // only the count message.
        for (int i = 0; i < 300; ++i) records.push_back(" " + Pad("Entry " + std::to_string(i), 20) + "19990101");
        return DbfBytes({{"NAME", 'C', 20}, {"DAY", 'D', 8}}, records);
    }
    // The catalog is absent, or there whole with every record.
    void ExpectNoneOrWhole(const std::string& at) {
        Catalog c = Load();
        if (!c.exists) {
            // When the catalog cannot be opened, its data file must be gone too, so no
            // half-written IMP.DAT is left behind.
            EXPECT_FALSE(FileExists(dir / "IMP.DAT")) << at;
            return;
        }
        // A catalog that opens must hold all 300 entries, the last being Entry 299, since entries
        // are named from 0.
        ASSERT_EQ(c.entries.size(), 300u) << at;
        EXPECT_EQ(RTrim(c.entries[299].Field[0]), "Entry 299") << at;
    }
};

TEST_F(DbfImportCrashTest, AKilledImportLeavesNoCatalogOrAWholeOne) {
    WriteFileBytes(dir / "IN.DBF", Source());
    // A run with faults disarmed counts how many fault checks one whole import passes.
    DisarmFaults();
    ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
    const long points = FaultChecksPassed();
    ASSERT_GE(points, 3);
    // k runs one past the last check, so the final child is armed at a check it never reaches and
    // finishes normally.
    for (long k = 1; k <= points + 1; ++k) {
        // Each round starts without the catalog, because an existing one would be left as it is
        // and prove nothing.
        std::filesystem::remove(dir / "IMP.DAT");
        std::filesystem::remove(dir / "IMP.SET");
        // The kill happens in a forked child, so the test process survives. The parent only waits
        // and then inspects the folder.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the child's memory is armed, so the parent stays disarmed for Load.
            ArmFault(k, FaultAction::Kill);
            ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Whichever check the kill hit, the folder must hold either no catalog or a whole one.
        ExpectNoneOrWhole("kill at " + std::to_string(k));
    }
    // The next import clears what a killed one left.
    std::filesystem::remove(dir / "IMP.DAT");
    // IMP.SET from the last round is still there while IMP.DAT is gone. The import must still make
    // the catalog and leave no other file beside it.
    ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"IMP.DAT", "IMP.SET", "IN.DBF"}));
}

// The dBase file is cut short by another program once the import has counted its
// records: the read error is told, and then that the catalog was not made.
TEST_F(DbfImportCrashTest, AReadErrorMidwayTellsThatTheCatalogWasNotMade) {
    const std::string source = Source();
    const std::string path = dir / "IN.DBF";
    WriteFileBytes(path, source);
    // A message seam that records each text and truncates the source when the count message
    // appears. The file therefore shrinks between counting the records and reading them.
    class CutOnCount final : public MessageSeam {
    public:
        explicit CutOnCount(std::string path) : path_(std::move(path)) {}
        MsgAnswer Show(const std::string& text, const std::string&, MsgButtons buttons, MsgIcon) override {
            texts.push_back(text);
            // 97 is the header for two fields, 32 + 2 * 32 + 1. Adding 150 * 29 bytes keeps the
            // first 150 of the 300 records whole.
            if (text.rfind("DBASE contains", 0) == 0) std::filesystem::resize_file(path_, 97 + 150 * 29);
            return DefaultAnswer(buttons);
        }
        void Beep() override {}
        void PumpEvents() override {}
        std::vector<std::string> texts;

    private:
        std::string path_;
    } seam(path);
    InstallMessages(&seam);
    ImportDbf3(path, "IMP", dir.path());
    // The seam is a local object, so the fixture's recorder is put back right after the import,
    // before the seam goes out of scope.
    InstallMessages(&msgs);
    Text error;
    // Code 62 is the same code the refused-file test expects for cut-off field descriptors.
    DbfErrorText(62, error);
    EXPECT_EQ(seam.texts, (std::vector<std::string>{"DBASE contains 300 Records",
                                                    error + " When Reading DBaseIII File: " + path,
                                                    "The catalog IMP was not made from " + path + "."}));
    // Not even a partial catalog file is left after the read error.
    EXPECT_EQ(Listing(), std::vector<std::string>{"IN.DBF"});
}

TEST_F(DbfImportCrashTest, AFailedWriteLeavesNoCatalogAndNoStaging) {
    WriteFileBytes(dir / "IN.DBF", Source());
    DisarmFaults();
    ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
    const long points = FaultChecksPassed();
    // Unlike in the kill test, k stops at the last check, so every round really fails somewhere.
    for (long k = 1; k <= points; ++k) {
        std::filesystem::remove(dir / "IMP.DAT");
        std::filesystem::remove(dir / "IMP.SET");
        msgs.Clear();
        // The k-th check fails with ENOSPC, as on a full disk. The process keeps running, so the
        // import has to clean up by itself.
        ArmFault(k, FaultAction::Fail, ENOSPC);
        ImportDbf3(dir / "IN.DBF", "IMP", dir.path());
        // Faults are disarmed again before Load, so reading the result does not trip a fault.
        DisarmFaults();
        ExpectNoneOrWhole("failure at " + std::to_string(k));
        // When the failure left no catalog, at least two messages were shown and the folder holds
        // only the source.
        if (!FileExists(dir / "IMP.DAT")) {
            EXPECT_GE(msgs.shown.size(), 2u) << k;
            EXPECT_EQ(Listing(), std::vector<std::string>{"IN.DBF"}) << k;
        }
    }
}

}  // namespace
