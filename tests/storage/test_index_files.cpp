// Field index files: names, the wrappers' answers and messages, and the routines that keep
// the indexes of all key fields in step with the entries.
#include <filesystem>

#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "support/testkit.h"

namespace {

namespace fs = std::filesystem;

class FieldIndexTest : public ZelTest {
protected:
    // Makes catalog NAME the open catalog: fields of the given lengths and types, and
    // entries whose field texts are given in field order (status 9 when marked deleted).
    struct Field {
        int length;
        int16_t type;
    };
    struct Row {
        std::vector<Text> texts;
        bool deleted = false;
    };
    void MakeCatalog(const Text& name, const std::vector<Field>& fields, const std::vector<Row>& rows) {
        FieldDefs defs;
        CatalogHeader header;
        for (size_t k = 0; k < fields.size(); ++k) {
            defs[k] = {"Field " + std::to_string(k), fields[k].type};
            header.FieldLength[k] = static_cast<int16_t>(fields[k].length);
        }
        for (size_t k = fields.size(); k < kFieldCount; ++k) defs[k] = {"Line", kPlainField};
        header.RecordLength = static_cast<int16_t>(RecordLengthFor(header.FieldLength));
        header.EntryCount = static_cast<int32_t>(rows.size());
        ASSERT_TRUE(WriteCatalogDefinition(dir / name, defs, header));
        gCatalogName = name;
        gFieldDefs = defs;
        gHeader = header;
        gDataFile = OpenDataFile(dir / (name + ".DAT"), kModeBinary, 0);
        ASSERT_GT(gDataFile, 0);
        for (size_t n = 0; n < rows.size(); ++n) {
            Entry e;
            e.Status = rows[n].deleted ? kDeletedEntry : kActiveEntry;
            for (size_t k = 0; k < rows[n].texts.size(); ++k) e.Field[k] = rows[n].texts[k];
            ASSERT_TRUE(WriteEntry(e, header, static_cast<int32_t>(n + 1), gDataFile));
        }
    }
    Entry Read(int32_t n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return e;
    }
    // The ReIndex way: every index created empty, every entry's keys added.
    void IndexOneByOne() {
        IndexSlotList slots;
        ASSERT_TRUE(OpenAllIndexesFor(slots, gFieldDefs));
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) AddEntryKeys(slots, Read(n), n);
        CloseAllIndexes(slots);
    }
    // The entry numbers of a field's index from the first key to the last.
    std::vector<int32_t> Walk(int field) {
        int h = OpenFieldIndex(field, gCatalogName, 0);
        std::vector<int32_t> out;
        for (int32_t n = FirstIndexKey(h); n > 0; n = NextIndexKey(h)) out.push_back(n);
        CloseIndexFile(h);
        return out;
    }
};

TEST_F(FieldIndexTest, IndexFileNames) {
    const struct {
        int field;
        Text name;
        std::string want;
    } cases[] = {
        {0, "CD", "CDXXXX00.WDX"},      {20, "ABCDEFGH", "ABCDEF20.WDX"}, {3, "MUSIC", "MUSICX03.WDX"},
        {12, "COLLECT8", "COLLEC12.WDX"}, {7, "ABCDEF", "ABCDEF07.WDX"},
        // Names that break the catalog name rule, and fields that do not exist, name no file.
        {0, "", ""}, {0, "../ETC", ""}, {0, "A/B", ""}, {0, "NINECHARS", ""}, {0, "A.B", ""},
        {21, "CD", ""}, {-1, "CD", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(IndexFileName(c.field, c.name), c.want) << c.name << " " << c.field;
}

TEST_F(FieldIndexTest, OpenFieldIndexForABadNameOpensNothing) {
    EXPECT_EQ(OpenFieldIndex(0, "../X", 0), -1);
    EXPECT_EQ(OpenFieldIndex(0, "../X", 2), -1);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[0].title, "ERROR OPENING INDEX FILE");
}

// Saving into a catalog whose index file was deleted outside the program creates it empty
// and adds the key, without a message.
TEST_F(FieldIndexTest, MissingIndexIsCreatedOnOpen) {
    MakeCatalog("MUSIC", {{10, kKeyField}}, {{{"Lovely"}}});
    IndexSlotList slots;
    OpenAllIndexes(slots);
    ASSERT_EQ(gIndexCount, 1);
    EXPECT_GE(slots[1].Handle, 0);
    AddEntryKeys(slots, Read(1), 1);
    CloseAllIndexes(slots);
    EXPECT_TRUE(fs::exists(dir / "MUSICX00.WDX"));
    EXPECT_EQ(Walk(0), std::vector<int32_t>{1});
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FieldIndexTest, WalkingAnswersZeroAtEitherEnd) {
    MakeCatalog("MUSIC", {{10, kKeyField}}, {{{"Mellow"}}, {{"Love Me"}}, {{"Lovely"}}});
    IndexOneByOne();
    int h = OpenFieldIndex(0, "MUSIC", 0);
    EXPECT_EQ(FindIndexKey(h, "lo   "), 2);
    EXPECT_EQ(PrevIndexKey(h), 0);  // before the first key
    EXPECT_EQ(NextIndexKey(h), 3);
    EXPECT_EQ(NextIndexKey(h), 1);
    EXPECT_EQ(NextIndexKey(h), 0);  // past the last key
    EXPECT_EQ(PrevIndexKey(h), 3);
    EXPECT_EQ(FindIndexKey(h, "Q"), 0);
    CloseIndexFile(h);
    EXPECT_TRUE(msgs.shown.empty());
}

// A handle whose open failed: the key wrappers answer "no entry" rather than a stray
// number, the add and close wrappers say so, the delete wrapper stays silent.
TEST_F(FieldIndexTest, FailedOpenAndTheWrappersAfterIt) {
    WriteFileBytes(dir / "MUSICX00.WDX", "this is no index file, just some text of a different program");
    int h = 3;
    EXPECT_FALSE(OpenIndexFile(dir / "MUSICX00.WDX", h, 0));
    EXPECT_EQ(h, -1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].title, "ERROR OPENING INDEX FILE");
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::OK);
    msgs.Clear();

    EXPECT_EQ(FindIndexKey(h, "x"), 0);
    EXPECT_EQ(NextIndexKey(h), 0);
    EXPECT_EQ(PrevIndexKey(h), 0);
    DeleteIndexKey(h, "x", 1);
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(FirstIndexKey(h), -1);
    AddIndexKey(h, "x", 1, 0);
    CloseIndexFile(h);
    EXPECT_EQ(msgs.Texts(), (std::vector<std::string>{"Error Getting Key", "Error adding Key to Index", "Error Closing Index File"}));
}

// An empty index answers "no entry" as the end of a walk does, without a message.
TEST_F(FieldIndexTest, AnEmptyIndexHasNoFirstKey) {
    MakeCatalog("MUSIC", {{10, kKeyField}}, {});
    IndexOneByOne();
    const int h = OpenFieldIndex(0, "MUSIC", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(FirstIndexKey(h), 0);
    EXPECT_EQ(NextIndexKey(h), 0);
    CloseIndexFile(h);
    EXPECT_TRUE(msgs.shown.empty());
}

// A key index that cannot be opened is told when it is opened; the routines over all key
// fields pass its slot over without a message of their own. While an IndexFaultsOnce
// lives, each such file is told once, however often it is opened; the next scope tells
// it once again.
TEST_F(FieldIndexTest, FailedOpensAreToldOncePerFileWithinAScope) {
    MakeCatalog("MUSIC", {{10, kKeyField}, {10, kKeyField}, {10, kKeyField}}, {{{"a", "b", "c"}}});
    IndexOneByOne();
    InitIndexes();
    for (const char* file : {"MUSICX00.WDX", "MUSICX02.WDX"})
        WriteFileBytes(dir / file, "this is no index file, just some text of a different program");
    const auto rewrite = [this] {
        IndexSlotList slots;
        OpenAllIndexes(slots);
        DeleteEntryKeys(slots, Read(1), 1);
        AddEntryKeys(slots, Read(1), 1);
        CloseAllIndexes(slots);
    };
    const std::vector<std::string> bothFiles = {
        "The index file MUSICX00.WDX cannot be opened. Rebuild the indexes with Utilities, ReIndex.",
        "The index file MUSICX02.WDX cannot be opened. Rebuild the indexes with Utilities, ReIndex."};
    rewrite();
    EXPECT_EQ(msgs.Texts(), bothFiles);
    msgs.Clear();
    {
        const IndexFaultsOnce once;
        rewrite();
        rewrite();
        {
            const IndexFaultsOnce inner;
            rewrite();
        }
        rewrite();
    }
    EXPECT_EQ(msgs.Texts(), bothFiles);
    msgs.Clear();
    {
        const IndexFaultsOnce next;
        rewrite();
        rewrite();
    }
    EXPECT_EQ(msgs.Texts(), bothFiles);
    msgs.Clear();
    rewrite();  // a command without a scope tells them again
    EXPECT_EQ(msgs.Texts(), bothFiles);
    EXPECT_EQ(Walk(1), std::vector<int32_t>{1});
}

// Keys: a long field gives its first 24 characters without the blanks at their end; a
// short field its text without the padding.
TEST_F(FieldIndexTest, KeysOfLongAndShortFields) {
    const Text alpha = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 characters
    MakeCatalog("KEYS", {{40, kKeyField}, {10, kKeySumField}},
                {{{alpha + "Z later text", "word"}},
                 {{alpha + "A", "WORD"}},
                 {{"ABCDEFGHIJKLMNOPQRSTUVW Y", "wordy"}},  // the 24th character is a blank
                 {{"abcdefghijklmnopqrstuvwxyz", "wor"}}});
    IndexOneByOne();
    // Entries 1, 2 and 4 have the same key: entry-number order after entry 3's shorter key.
    EXPECT_EQ(Walk(0), (std::vector<int32_t>{3, 1, 2, 4}));
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{4, 1, 2, 3}));
    int h = OpenFieldIndex(0, "KEYS", 0);
    EXPECT_EQ(FindIndexKey(h, alpha + "ZZZZ"), 1);  // a search text is cut like a key
    CloseIndexFile(h);
    h = OpenFieldIndex(1, "KEYS", 0);
    EXPECT_EQ(FindIndexKey(h, "word"), 1);
    EXPECT_EQ(NextIndexKey(h), 2);
    EXPECT_EQ(NextIndexKey(h), 3);
    CloseIndexFile(h);
}

TEST_F(FieldIndexTest, SaveAndDeleteKeepTheIndexesInStep) {
    MakeCatalog("SAVE", {{12, kKeyField}, {8, kPlainField}, {6, kKeyField}},
                {{{"beta", "x", "one"}}, {{"alpha", "y", "two"}}, {{"gamma", "z", "three"}}});
    IndexOneByOne();
    // Save entry 1 with new texts: old keys out, new keys in.
    Entry old = Read(1), changed = old;
    changed.Field[0] = "delta";
    changed.Field[2] = "aaa";
    IndexSlotList slots;
    OpenAllIndexes(slots);
    EXPECT_EQ(gIndexCount, 2);
    EXPECT_EQ(slots[1].FieldNo, 0);
    EXPECT_EQ(slots[2].FieldNo, 2);
    DeleteEntryKeys(slots, old, 1);
    AddEntryKeys(slots, changed, 1);
    CloseAllIndexes(slots);
    EXPECT_EQ(Walk(0), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(Walk(2), (std::vector<int32_t>{1, 3, 2}));
    // Delete entry 2; undelete it twice (keys are not doubled).
    OpenAllIndexes(slots);
    DeleteEntryKeys(slots, Read(2), 2);
    CloseAllIndexes(slots);
    EXPECT_EQ(Walk(0), (std::vector<int32_t>{1, 3}));
    for (int i = 0; i < 2; ++i) {
        OpenAllIndexes(slots);
        AddEntryKeys(slots, Read(2), 2);
        CloseAllIndexes(slots);
    }
    EXPECT_EQ(Walk(0), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FieldIndexTest, CatalogWithoutKeyFields) {
    MakeCatalog("PLAIN", {{10, kPlainField}, {5, kSumField}}, {{{"a", "1"}}});
    IndexSlotList slots;
    gIndexCount = 5;
    OpenAllIndexes(slots);
    EXPECT_EQ(gIndexCount, 0);
    EXPECT_FALSE(OpenAllIndexesFor(slots, gFieldDefs));
    EXPECT_EQ(gIndexCount, 0);
    AddEntryKeys(slots, Read(1), 1);
    CloseAllIndexes(slots);
    EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
    for (const auto& f : fs::directory_iterator(dir.path())) EXPECT_NE(f.path().extension(), ".WDX");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FieldIndexTest, DeletingIndexFiles) {
    MakeCatalog("DEL", {{10, kKeyField}, {10, kPlainField}, {10, kKeyField}}, {{{"a", "b", "c"}}});
    IndexOneByOne();
    WriteFileBytes(dir / "DELXXX01.WDX", "a sort level's index");
    DeleteAllIndexFiles();
    EXPECT_FALSE(fs::exists(dir / "DELXXX00.WDX"));
    EXPECT_FALSE(fs::exists(dir / "DELXXX02.WDX"));
    EXPECT_TRUE(fs::exists(dir / "DELXXX01.WDX"));  // not a key field's
    DeleteIndexFile(0, "DEL");                      // already gone: nothing to say
    DeleteIndexFile(0, "../DEL");
    EXPECT_TRUE(msgs.shown.empty());
    // A new index of the same name starts empty.
    int h = OpenFieldIndex(0, "DEL", 0);
    EXPECT_EQ(NextIndexKey(h), 0);
    CloseIndexFile(h);
}

// The bulk rebuild gives the same indexes as adding every entry's keys one by one,
// deleted entries included, and replaces whatever the files held.
TEST_F(FieldIndexTest, RebuildMatchesKeysAddedOneByOne) {
    std::vector<Row> rows;
    const char* words[] = {"Love Me", "lovely", "Mellow", "", "LOVE ME", "\xE9t\xE9", "\xC9T\xC9 long enough to be cut"};
    for (int n = 0; n < 300; ++n)
        rows.push_back({{words[n % 7], std::to_string(n % 13), words[(n * 5) % 7]}, n % 4 == 0});
    MakeCatalog("REBUILD", {{30, kKeyField}, {4, kKeyField}, {25, kKeySumField}}, rows);
    IndexOneByOne();
    const auto want0 = Walk(0), want1 = Walk(1), want2 = Walk(2);
    ASSERT_EQ(want0.size(), 300u);

    WriteFileBytes(dir / "REBUIL00.WDX", "garbage");
    fs::remove(dir / "REBUIL01.WDX");
    std::vector<int32_t> seen;
    EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName, [&](int32_t done) {
        seen.push_back(done);
        return true;
    }));
    EXPECT_EQ(Walk(0), want0);
    EXPECT_EQ(Walk(1), want1);
    EXPECT_EQ(Walk(2), want2);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 300);
    EXPECT_TRUE(msgs.shown.empty());

    // The same from the files alone, with no catalog open.
    CloseFile(gDataFile);
    gDataFile = 0;
    WriteFileBytes(dir / "REBUIL02.WDX", "garbage");
    EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, "REBUILD"));
    EXPECT_EQ(Walk(2), want2);

    // A data file whose header counts more entries than it holds is not rebuilt from.
    std::string dat = ReadFileBytes(dir / "REBUILD.DAT");
    PutMbf(dat.data(), 100000);
    WriteFileBytes(dir / "REBUILD.DAT", dat);
    const std::string before = FileDigest(dir / "REBUIL00.WDX");
    msgs.Clear();
    EXPECT_FALSE(RebuildAllIndexes(gCatalogDir, "REBUILD"));
    EXPECT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(FileDigest(dir / "REBUIL00.WDX"), before);
}

TEST_F(FieldIndexTest, CancelledOrRefusedRebuildLeavesTheFilesAlone) {
    std::vector<Row> rows(500, Row{{"same key", "other"}});
    MakeCatalog("CANCEL", {{10, kKeyField}, {10, kKeyField}}, rows);
    IndexOneByOne();
    const std::string before0 = FileDigest(dir / "CANCEL00.WDX"), before1 = FileDigest(dir / "CANCEL01.WDX");
    // Cancelled at the start, and at the very end when every new file is written.
    for (int32_t cancelAt : {0, 500}) {
        EXPECT_FALSE(RebuildAllIndexes(gCatalogDir, gCatalogName, [&](int32_t done) { return done < cancelAt; }));
        EXPECT_EQ(FileDigest(dir / "CANCEL00.WDX"), before0);
        EXPECT_EQ(FileDigest(dir / "CANCEL01.WDX"), before1);
    }
    EXPECT_TRUE(msgs.shown.empty());

    // An index held open (the main window's key index) is not replaced under its handle.
    int h = OpenFieldIndex(1, "CANCEL", 0);
    EXPECT_FALSE(RebuildAllIndexes(gCatalogDir, gCatalogName));
    EXPECT_EQ(msgs.shown.size(), 1u);
    CloseIndexFile(h);
    EXPECT_EQ(FileDigest(dir / "CANCEL01.WDX"), before1);
    for (const auto& f : fs::directory_iterator(dir.path())) EXPECT_NE(f.path().extension(), ".new");
}

}  // namespace
