// Catalog data and definition files: byte layouts, the open checks, settings limits.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/settings.h"
#include "testkit.h"

namespace {

class CatalogTest : public ZelTest {
protected:
    // Writes a catalog NAME with the given field lengths (the rest 0) and no entries.
    void MakeCatalog(const Text& name, std::initializer_list<int> lengths, int keyField = -1) {
        // Starts from a new catalog's definitions and header, then sets lengths and names only for
        // the listed fields. RecordLengthFor keeps the header's record length on the rule that the
        // open checks.
        FieldDefs defs;
        CatalogHeader h;
        NewCatalogDefinition(dir.path(), name, defs, h);
        int k = 0;
        for (int l : lengths) {
            h.FieldLength[k] = static_cast<int16_t>(l);
            defs[k].Name = "Field " + std::to_string(k);
            ++k;
        }
        if (keyField >= 0) defs[keyField].Type = kKeyField;
        h.RecordLength = static_cast<int16_t>(RecordLengthFor(h.FieldLength));
        ASSERT_TRUE(WriteCatalogDefinition(dir / name, defs, h));
    }
    std::string Dat(const Text& name) { return dir / (name + ".DAT"); }
    std::string Set(const Text& name) { return dir / (name + ".SET"); }
};

TEST_F(CatalogTest, RecordLengthRule) {
    // The cases fit a record length of the field lengths' total plus 17, never below 54: 37 gives
    // 54, 40 gives 57, and 64 plus 36 gives 117.
    struct Case { std::vector<int> lengths; int expected; } cases[] = {
        {{}, 54}, {{37}, 54}, {{20, 17}, 54}, {{40}, 57}, {{64, 36}, 117}};
    for (const auto& c : cases) {
        std::array<int16_t, kFieldCount> l{};
        for (size_t i = 0; i < c.lengths.size(); ++i) l[i] = static_cast<int16_t>(c.lengths[i]);
        EXPECT_EQ(RecordLengthFor(l), c.expected);
    }
}

// Record 0 of the data file is the header, and entry N starts at N times the record length, so
// entry 1 of this 54-byte record spans bytes 54 to 107.
TEST_F(CatalogTest, EntryBytesOfShortRecord) {
    MakeCatalog("CD", {10, 20});
    gDataFile = OpenCatalog(dir.path(), "CD");
    ASSERT_GT(gDataFile, 0);
    EXPECT_EQ(gHeader.RecordLength, 54);
    Entry e;
    e.Status = kActiveEntry;
    e.Field[0] = "Abba";                        // padded to 10
    e.Field[1] = "A text longer than twenty bytes";  // cut to 20
    e.Field[2] = "ignored: field of length 0";
    e.NextEntry = 1;
    e.PrevEntry = 1;
    e.MemoRecord = 5;
    ASSERT_TRUE(WriteEntry(e, gHeader, 1, gDataFile));
    gHeader.EntryCount = 1;
    CloseCatalogFile(gDataFile);

    std::string b = ReadFileBytes(Dat("CD"));
    ASSERT_EQ(b.size(), 108u);
    // Within the record there is a 4-byte status at 54, field 0 at 58, field 1 at 68, NextEntry at
    // 88 and MemoRecord at 96. The 46 bytes used are followed by 8 zero bytes up to the record
    // length.
    EXPECT_EQ(b.substr(54, 4), std::string("\x00\x00\x20\x83", 4));
    EXPECT_EQ(b.substr(58, 10), "Abba      ");
    EXPECT_EQ(b.substr(68, 20), "A text longer than t");
    EXPECT_EQ(b.substr(88, 4), std::string("\x00\x00\x00\x81", 4));
    EXPECT_EQ(b.substr(96, 4), std::string("\x00\x00\x20\x83", 4));
    EXPECT_EQ(b.substr(100, 8), std::string(8, '\0'));
    EXPECT_EQ(b.substr(0, 4), std::string("\x00\x00\x00\x81", 4));  // entry count 1

    gDataFile = OpenCatalog(dir.path(), "CD");
    Entry r;
    r.Field[2] = "stale";
    ASSERT_TRUE(ReadEntry(r, gHeader, 1, gDataFile));
    EXPECT_EQ(r.Status, kActiveEntry);
    EXPECT_EQ(r.Field[0], "Abba      ");
    EXPECT_EQ(r.Field[1], "A text longer than t");
    EXPECT_EQ(r.Field[2], "");  // a field of length 0 is empty, not what the buffer held
    EXPECT_EQ(r.MemoRecord, 5);
}

// With 100 bytes of fields the record is 4 + 100 + 12 = 116 bytes, plus the one zero byte that
// makes 117; writing entry 2 grows the file to three records.
TEST_F(CatalogTest, LongRecordHasOneZeroByte) {
    MakeCatalog("LONG", {64, 36});
    gDataFile = OpenCatalog(dir.path(), "LONG");
    ASSERT_GT(gDataFile, 0);
    Entry e;
    e.Status = kDeletedEntry;
    ASSERT_TRUE(WriteEntry(e, gHeader, 2, gDataFile));
    CloseFile(gDataFile);
    std::string b = ReadFileBytes(Dat("LONG"));
    ASSERT_EQ(b.size(), 3u * 117);
    EXPECT_EQ(b[3 * 117 - 1], '\0');
    EXPECT_EQ(b[3 * 117 - 2], '\0');  // MemoRecord 0, last byte of the MBF
    // The entry's empty fields are written as spaces, all 100 of them from offset 4 of the record.
    EXPECT_EQ(b.substr(2 * 117 + 4, 100), std::string(100, ' '));
}

// Record numbers below 1 are refused for reads and writes, each with a Bad RecNum message and no
// change to the entry.
TEST_F(CatalogTest, BadRecordNumber) {
    MakeCatalog("CD", {10});
    gDataFile = OpenCatalog(dir.path(), "CD");
    Entry e;
    e.Field[0] = "keep";
    EXPECT_FALSE(ReadEntry(e, gHeader, 0, gDataFile));
    EXPECT_FALSE(WriteEntry(e, gHeader, -1, gDataFile));
    EXPECT_EQ(e.Field[0], "keep");
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{"Bad RecNum", "Bad RecNum"}));
}

TEST_F(CatalogTest, DefinitionFileBytes) {
    FieldDefs defs;
    CatalogHeader h;
    NewCatalogDefinition(dir.path(), "MUSIC", defs, h);
    EXPECT_EQ(defs[20].Name, "Line 21");
    defs[0].Name = "Caf\xE9";  // Windows-1252 e acute
    defs[0].Type = kKeySumField;
    h.FieldLength[0] = 12;
    h.RecordLength = 54;
    ASSERT_TRUE(WriteCatalogDefinition(dir / "MUSIC", defs, h));
    std::string first = ReadFileBytes(Set("MUSIC"));
    ASSERT_TRUE(WriteCatalogDefinition(dir / "MUSIC", defs, h));
    EXPECT_EQ(ReadFileBytes(Set("MUSIC")), first);  // same definitions, same bytes
    ASSERT_GE(first.size(), 1076u);
    // Each field definition takes 16 bytes, a space-padded 14-byte name followed by a 2-byte type,
    // so the 21 definitions fill bytes 0 to 335.
    EXPECT_EQ(first.substr(0, 16), std::string("Caf\x82          \x05\x00", 16));  // CP437 e acute
    EXPECT_EQ(first.substr(1072, 4), std::string("\x02\x00\x00\x00", 4));
    EXPECT_EQ(GetInt16(first.data() + 382), 60);   // PageLength
    EXPECT_EQ(GetInt16(first.data() + 638), 20);   // QVColWidth
    EXPECT_EQ(GetInt16(first.data() + 670), 2000); // QVMaxLines
    EXPECT_EQ(GetInt16(first.data() + 702), 1);    // Spare1
    EXPECT_EQ(GetInt16(first.data() + 734), 1);    // PageNumbers

    FieldDefs back;
    CatalogHeader hb;
    LoadCatalogDefinition(dir.path(), "MUSIC", back, hb);
    // Read back, the name is converted to Windows-1252 again and keeps its padding to 14
    // characters.
    EXPECT_EQ(back[0].Name, "Caf\xE9          ");
    EXPECT_EQ(back[0].Type, kKeySumField);
    EXPECT_EQ(hb.FieldLength[0], 12);
}

TEST_F(CatalogTest, SettingsLimitsAndUntouchedBytes) {
    MakeCatalog("CD", {10});
    std::string set = ReadFileBytes(Set("CD"));
    set[500] = 'Z';  // bytes 412 to 621 are not the settings writer's
    std::memcpy(set.data() + 336, "MYREPORT      ", 14);
    // Each case writes raw values into the settings bytes and checks what the reader makes of
    // them. Page lengths 4 and 500 are kept, but 3 and 501 give 60, and the column width is held
    // between 3 and 64. A line limit of 5000 comes back as 2000, selected 2 keeps the report name
    // while 1 clears it, and ignoreCase 0 means case-sensitive.
    struct Case {
        int16_t selected, page, colWidth, maxLines, ignoreCase;
        int16_t wantPage, wantColWidth, wantMaxLines;
        Text wantReport;
        bool wantCase;
    } cases[] = {
        {2, 3, 0, 5000, 0, 60, 3, 2000, "MYREPORT", true},
        {1, 501, 65, 100, 1, 60, 64, 100, "", false},
        {2, 4, 3, 2000, 0, 4, 3, 2000, "MYREPORT", true},
        {2, 500, 64, 0, 0, 500, 64, 0, "MYREPORT", true},
    };
    for (const auto& c : cases) {
        PutInt16(set.data() + 350, c.selected);
        PutInt16(set.data() + 382, c.page);
        PutInt16(set.data() + 638, c.colWidth);
        PutInt16(set.data() + 670, c.maxLines);
        PutInt16(set.data() + 686, c.ignoreCase);
        WriteFileBytes(Set("CD"), set);
        CatalogSettings s;
        ReadCatalogSettings("CD", s);
        EXPECT_EQ(s.PageLength, c.wantPage);
        EXPECT_EQ(s.QVColWidth, c.wantColWidth);
        EXPECT_EQ(s.QVMaxLines, c.wantMaxLines);
        EXPECT_EQ(gReportName, c.wantReport);
        EXPECT_EQ(gCaseSensitive, c.wantCase);
    }
    // A write takes the report name and the case flag from program-wide state.
    CatalogSettings s;
    ReadCatalogSettings("CD", s);
    // gCaseSensitive true overrides s.IgnoreCase, which the write sets to 0 in the struct and the
    // file, and gReportName replaces the name at 336.
    gCaseSensitive = true;
    s.IgnoreCase = 1;
    gReportName = "OTHER";
    s.Sorted = 1;
    s.FirstSorted = 7;
    ASSERT_TRUE(WriteCatalogSettings("CD", s));
    EXPECT_EQ(s.IgnoreCase, 0);
    std::string after = ReadFileBytes(Set("CD"));
    EXPECT_EQ(after[500], 'Z');
    EXPECT_EQ(after.substr(336, 14), "OTHER         ");
    EXPECT_EQ(GetInt16(after.data() + 686), 0);
    // FirstSorted is stored as an MBF float at offset 408.
    EXPECT_EQ(GetMbf(after.data() + 408), 7.0f);
    // The definitions part, bytes 0 to 335, is left as it was.
    EXPECT_EQ(after.substr(0, 336), set.substr(0, 336));
}

TEST_F(CatalogTest, OpensGoodCatalogs) {
    MakeCatalog("EMPTY", {10});
    EXPECT_GT(OpenCatalog(dir.path(), "EMPTY"), 0);
    EXPECT_EQ(gHeader.EntryCount, 0);
    // Catalogs copied from other systems open whatever the letter case of their files.
    MakeCatalog("lower", {10});
    EXPECT_GT(OpenCatalog(dir.path(), "LOWER"), 0);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(CatalogTest, RefusesDamagedOrOlderCatalogsAtTheLimitsAndLeavesThemUnchanged) {
    int wrongShown = 0;
    // Counts calls to the wrong-catalog warning hook instead of showing the warning.
    gShowWrongCatalog = [&] { ++wrongShown; };
    // Field 3 of the given length, the record length that goes with it, and no entries,
    // so that only the length limit can refuse it.
    auto field3 = [](int16_t length) {
        // In the data file header, field k's length is a 2-byte value at 4 + 2k, the record length
        // is at 46 and the entry count is an MBF at 0. Here 10 + 20 + length + 17 is the record
        // length rule for fields 0, 1 and 3.
        return [length](std::string& d) {
            PutInt16(d.data() + 4 + 2 * 3, length);
            PutInt16(d.data() + 46, static_cast<int16_t>(10 + 20 + length + 17));
            PutMbf(d.data(), 0);
        };
    };
    // Each case damages a copy of a good one-entry file and says whether it opens and whether the
    // warning shows. A negative count is refused without the warning, and a count of 2 with one
    // entry on file is already refused.
    struct Case {
        const char* what;
        std::function<void(std::string& dat)> damage;
        bool opens;
        bool showsWarning;
    } cases[] = {
        {"one entry that just fits the file", [](std::string&) {}, true, false},
        {"field length 254 with its record length", field3(254), true, false},
        {"older format: entry 1 has status 0", [](std::string& d) { d[54 + 3] = 0; }, false, true},
        {"field length 255 with its record length", field3(255), false, true},
        {"field length above 254", [](std::string& d) { PutInt16(d.data() + 4 + 2 * 3, 300); }, false, true},
        {"negative field length", [](std::string& d) { PutInt16(d.data() + 4, -5); }, false, true},
        {"record length off the rule", [](std::string& d) { PutInt16(d.data() + 46, 60); }, false, true},
        {"count one past the file", [](std::string& d) { PutMbf(d.data(), 2); }, false, true},
        {"count beyond the file", [](std::string& d) { PutMbf(d.data(), 3); }, false, true},
        {"fractional count", [](std::string& d) { PutMbf(d.data(), 1.5f); }, false, true},
        {"huge count", [](std::string& d) { PutMbf(d.data(), 1e20f); }, false, true},
        {"negative count", [](std::string& d) { PutMbf(d.data(), -1); }, false, false},
    };
    // The good file holds one active entry and an entry count of 1, so it is exactly two 54-byte
    // records.
    MakeCatalog("GOOD", {10, 20});
    gDataFile = OpenCatalog(dir.path(), "GOOD");
    Entry e;
    e.Status = kActiveEntry;
    WriteEntry(e, gHeader, 1, gDataFile);
    gHeader.EntryCount = 1;
    CloseCatalogFile(gDataFile);
    const std::string good = ReadFileBytes(Dat("GOOD"));
    const std::string goodSet = ReadFileBytes(Set("GOOD"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dat = good;
        c.damage(dat);
        WriteFileBytes(Dat("GOOD"), dat);
        // The digest is taken after the damage, so the check below shows that the open itself
        // writes nothing.
        const std::string before = FileDigest(Dat("GOOD"));
        wrongShown = 0;
        const int f = OpenCatalog(dir.path(), "GOOD");
        EXPECT_EQ(f > 0, c.opens);
        if (f > 0) CloseFile(f);
        EXPECT_EQ(wrongShown, c.showsWarning ? 1 : 0);
        EXPECT_EQ(FileDigest(Dat("GOOD")), before);
        EXPECT_EQ(ReadFileBytes(Set("GOOD")), goodSet);
        // Whether refused or opened and closed, no file may be left open.
        EXPECT_EQ(OpenFileCount(), 0);
        if (c.showsWarning) {
            EXPECT_EQ(gHeader.RecordLength, 0);
            EXPECT_EQ(gFieldDefs[4].Name, "Line 5");
        }
    }
    // The hook is global, so it is cleared before other tests run.
    gShowWrongCatalog = nullptr;
}

TEST_F(CatalogTest, MissingFilesOpenNothingSilently) {
    MakeCatalog("CD", {10});
    MakeCatalog("NOSET", {10});
    std::filesystem::remove(Set("NOSET"));
    int wrongShown = 0;
    gShowWrongCatalog = [&] { ++wrongShown; };
    // A catalog without its definition file, a name with no files and a name with a path part all
    // give 0 without a warning or a message.
    EXPECT_EQ(OpenCatalog(dir.path(), "NOSET"), 0);
    EXPECT_EQ(OpenCatalog(dir.path(), "NONE"), 0);
    EXPECT_EQ(OpenCatalog(dir.path(), "../CD"), 0);  // not a catalog name
    EXPECT_EQ(wrongShown, 0);
    EXPECT_TRUE(msgs.shown.empty());
    gShowWrongCatalog = nullptr;
}

// The start-up's open of the current catalog with its files cut short: a definition file
// needs its 21 field definitions (336 bytes), a data file its 54 header bytes; settings
// past the end of a shorter definition file read as a new catalog's.
TEST_F(CatalogTest, ShortFilesAreRefusedWithTheWarningAndLeftUnchanged) {
    int wrongShown = 0;
    gShowWrongCatalog = [&] { ++wrongShown; };
    // OpenCurrentCatalog takes the catalog to open from the CurrentDB entry written here.
    WriteFileBytes(dir / "ZEL.INI", "[Database]\r\nCurrentDB=CD\r\n");
    MakeCatalog("CD", {10});
    // A non-default page length and column width let each case show whether a setting came from
    // the file or from the defaults.
    CatalogSettings own = NewCatalogSettings();
    own.PageLength = 50;
    own.QVColWidth = 33;
    ASSERT_TRUE(WriteCatalogSettings("CD", own));
    const std::string fullSet = ReadFileBytes(Set("CD"));
    const std::string fullDat = ReadFileBytes(Dat("CD"));
    ASSERT_EQ(fullDat.size(), 54u);
    // With 336 bytes the definitions are whole and every setting is a default (60, 20, 1). With
    // 400 bytes the page length at 382 is read as 50, but the column width at 638 lies past the
    // end and stays 20. Either 335 definition bytes or fewer than 54 data bytes are refused.
    struct Case {
        size_t setBytes, datBytes;
        bool opens;
        int16_t page, colWidth, pageNumbers;  // the settings read when it opens
    } cases[] = {
        {0, 54, false, 0, 0, 0},
        {100, 54, false, 0, 0, 0},
        {335, 54, false, 0, 0, 0},
        {336, 54, true, 60, 20, 1},
        {400, 54, true, 50, 20, 1},
        {fullSet.size(), 54, true, 50, 33, 1},
        {fullSet.size(), 0, false, 0, 0, 0},
        {fullSet.size(), 53, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setBytes) + " definition bytes, " + std::to_string(c.datBytes) + " data bytes");
        WriteFileBytes(Set("CD"), fullSet.substr(0, c.setBytes));
        WriteFileBytes(Dat("CD"), fullDat.substr(0, c.datBytes));
        wrongShown = 0;
        // Cleared so that values seen after an open come from this case's files.
        gSettings = CatalogSettings{};
        OpenCurrentCatalog();
        EXPECT_EQ(wrongShown, c.opens ? 0 : 1);
        EXPECT_EQ(gDataFile > 0, c.opens);
        EXPECT_EQ(gCatalogName, c.opens ? "CD" : "");  // so nothing is saved into it on exit
        if (c.opens) {
            EXPECT_EQ(gSettings.PageLength, c.page);
            EXPECT_EQ(gSettings.QVColWidth, c.colWidth);
            EXPECT_EQ(gSettings.QVMaxLines, 2000);
            EXPECT_EQ(gSettings.PageNumbers, c.pageNumbers);
            CloseFile(gDataFile);
        } else {
            // A refusal leaves a new catalog's definitions in place.
            EXPECT_EQ(gFieldDefs[0].Name, "Line 1");
        }
        // Reset so the handle closed above is not used by the next case.
        gDataFile = 0;
        EXPECT_EQ(OpenFileCount(), 0);
        EXPECT_EQ(ReadFileBytes(Set("CD")), fullSet.substr(0, c.setBytes));
        EXPECT_EQ(ReadFileBytes(Dat("CD")), fullDat.substr(0, c.datBytes));
    }
    EXPECT_TRUE(msgs.shown.empty());
    gShowWrongCatalog = nullptr;
}

}  // namespace
