#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "maintenance/catalogrewrite.h"
#include "maintenance/changeformat.h"
#include "maintenance/layouteditor.h"
#include "rewritekit.h"
#include "storage/faultpoints.h"

namespace {

ino_t InodeOf(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

class ChangeFormatTest : public ZelTest {
protected:
    // CAT: lengths 10, 5, 0 and 6, a key field 0 and an accented name, three entries (the
    // second deleted, with links and a memo number), two blank slots reserved after them,
    // a memo file and the index.
    void MakeFixture(bool withEntries = true) {
        std::vector<KitEntry> entries;
        if (withEntries)
            entries = {{{"Abcdefghij", "Bravo", "", "Sechs6"}},
                       {{"Kurz", "Zw", "", "x"}, kDeletedEntry, 3, 1, 7},
                       {{"Dritter", "Eins", "", "666666"}, kActiveEntry, 0, 2, 0}};
        MakeKitCatalog(dir.path(), "CAT", {{"Title", 10, kKeyField}, {"Caf\xE9 Cr\xE8me", 5}, {"Leer", 0}, {"Sum", 6, kSumField}},
                       entries);
        gCatalogDir = dir.path();
        CatalogSettings s = NewCatalogSettings();
        s.Sorted = 1;
        s.FirstSorted = 3;
        s.LastSorted = 1;
        gReportName = "MYREP";
        WriteCatalogSettings("CAT", s);
        gReportName.clear();
        // Reserve Space: two blank slots past the last entry.
        const auto rl = static_cast<size_t>(RecordLengthFor({10, 5, 0, 6}));
        std::string dat = ReadFileBytes(dir / "CAT.DAT");
        dat.resize(dat.size() + 2 * rl, '\0');
        WriteFileBytes(dir / "CAT.DAT", dat);
        WriteFileBytes(dir / "CAT.MEM", std::string(128, 'm'));
        LoadCatalogDefinition(dir.path(), "CAT", defs, header);
    }
    std::vector<std::string> Untouched() { return {FileDigest(dir / "CAT.MEM")}; }
    FieldDefs defs;
    CatalogHeader header;
};

TEST_F(ChangeFormatTest, NewLengthsRebuildEveryEntry) {
    for (bool current : {false, true}) {
        SCOPED_TRACE(current ? "the open catalog" : "another catalog");
        CloseAllFiles();
        std::filesystem::remove(dir / "CAT.DAT");
        MakeFixture();
        if (current) ASSERT_TRUE(OpenAsCurrent("CAT"));
        const std::string oldSet = ReadFileBytes(dir / "CAT.SET");
        const auto untouched = Untouched();
        // The same names written without a rebuild, for comparison.
        ASSERT_TRUE(CopyFileBytes(dir / "CAT.SET", dir / "SAME.SET"));
        defs[1].Name = "Caf\xE9 Cr\xE8me Br\xFBl\xE9";
        defs[2].Type = kKeyField;
        ASSERT_TRUE(WriteFieldDefinitions(dir / "SAME.SET", defs));
        msgs.Clear();

        CatalogHeader edited = header;
        edited.FieldLength[0] = 4;
        edited.FieldLength[1] = 8;
        edited.FieldLength[2] = 3;
        edited.FieldLength[3] = 0;
        ASSERT_TRUE(ChangeCatalogFormat(dir.path(), "CAT", defs, edited, current));

        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Field lengths were changed. About to rebuild catalog."});
        EXPECT_EQ(EntryLines(dir.path(), "CAT"),
                  (std::vector<std::string>{"5 0/0/0|Abcd|Bravo   |   ", "9 3/1/7|Kurz|Zw      |   ",
                                            "5 0/2/0|Drit|Eins    |   "}));
        const size_t rl = static_cast<size_t>(RecordLengthFor(edited.FieldLength));
        EXPECT_EQ(std::filesystem::file_size(dir / "CAT.DAT"), 4 * rl);  // the blank slots are gone
        const std::string newSet = ReadFileBytes(dir / "CAT.SET");
        EXPECT_EQ(newSet, ReadFileBytes(dir / "SAME.SET"));
        EXPECT_EQ(newSet.substr(336), oldSet.substr(336));
        EXPECT_EQ(Untouched(), untouched);
        // The shortened key field's keys are cut with it (Abcd, Drit, Kurz); the field made
        // a key field holds blanks only, in entry order.
        EXPECT_EQ(IndexOrder(dir.path(), "CAT", 0), "1 3 2 ");
        EXPECT_EQ(IndexOrder(dir.path(), "CAT", 2), "1 2 3 ");
        gCatalogDir = dir.path();
        const int h = OpenFieldIndex(0, "CAT", 0);
        EXPECT_EQ(FindIndexKey(h, "DRIT"), 3);
        EXPECT_EQ(FindIndexKey(h, "DRITTER"), 2);  // no key is longer than its field now
        CloseIndexFile(h);
        EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
        if (current) {
            EXPECT_GT(gDataFile, 0);
            EXPECT_EQ(gHeader.FieldLength[1], 8);
            EXPECT_EQ(gHeader.EntryCount, 3);
            EXPECT_EQ(RTrim(gFieldDefs[1].Name), "Caf\xE9 Cr\xE8me Br\xFB");
            CloseCatalogFile(gDataFile);
        }
    }
}

TEST_F(ChangeFormatTest, SameLengthsChangeOnlyNamesAndMarkersInPlace) {
    MakeFixture();
    const std::string oldDat = ReadFileBytes(dir / "CAT.DAT");
    const auto untouched = Untouched();
    const std::string index0 = FileDigest(dir / IndexFileName(0, "CAT"));
    const ino_t dat = InodeOf(dir / "CAT.DAT");
    // A stale index of the field about to become a key field, left from long ago.
    WriteFileBytes(dir / IndexFileName(3, "CAT"), "stale");
    defs[0].Name = "Renamed";
    defs[3].Type = kKeySumField;
    CatalogHeader edited = header;
    ASSERT_TRUE(ChangeCatalogFormat(dir.path(), "CAT", defs, edited, false));
    EXPECT_TRUE(msgs.Texts().empty());
    EXPECT_EQ(ReadFileBytes(dir / "CAT.DAT"), oldDat);
    EXPECT_EQ(InodeOf(dir / "CAT.DAT"), dat);
    EXPECT_EQ(Untouched(), untouched);
    EXPECT_EQ(FileDigest(dir / IndexFileName(0, "CAT")), index0);
    // The new key field's index walks every entry in key order: 666666, Sechs6, x.
    EXPECT_EQ(IndexOrder(dir.path(), "CAT", 3), "3 1 2 ");
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
    FieldDefs now;
    CatalogHeader h;
    LoadCatalogDefinition(dir.path(), "CAT", now, h);
    EXPECT_EQ(RTrim(now[0].Name), "Renamed");
    EXPECT_EQ(now[3].Type, kKeySumField);
}

TEST_F(ChangeFormatTest, AnEmptyCatalogGetsBothFilesAnew) {
    MakeFixture(false);
    const ino_t dat = InodeOf(dir / "CAT.DAT");
    const ino_t set = InodeOf(dir / "CAT.SET");
    CatalogHeader edited = header;
    edited.FieldLength[4] = 20;
    ASSERT_TRUE(ChangeCatalogFormat(dir.path(), "CAT", defs, edited, false));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Field lengths were changed. About to rebuild catalog."});
    EXPECT_NE(InodeOf(dir / "CAT.DAT"), dat);
    EXPECT_NE(InodeOf(dir / "CAT.SET"), set);
    EXPECT_EQ(std::filesystem::file_size(dir / "CAT.DAT"), static_cast<uintmax_t>(kHeaderBytes));
    FieldDefs now;
    CatalogHeader h;
    LoadCatalogDefinition(dir.path(), "CAT", now, h);
    EXPECT_EQ(h.FieldLength, edited.FieldLength);
    EXPECT_EQ(h.EntryCount, 0);
}

// A definition or data file that is there but cannot be opened: the open's message alone,
// with or without a rebuild, for the open catalog (which stays open) and another one.
TEST_F(ChangeFormatTest, AFileThatCannotBeOpenedIsToldOnceAndNothingChanges) {
    for (bool current : {false, true})
        for (const char* file : {"CAT.DAT", "CAT.SET"})
            for (bool rebuild : {true, false}) {
                SCOPED_TRACE(std::string(file) + (current ? ", open catalog" : "") + (rebuild ? ", rebuild" : ""));
                CloseAllFiles();
                gDataFile = 0;
                std::filesystem::remove(dir / "CAT.DAT");
                MakeFixture();
                if (current) {
                    ASSERT_TRUE(OpenAsCurrent("CAT"));
                }
                const int open = gDataFile;
                const auto digests = [&] {
                    std::vector<std::string> d;
                    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                        d.push_back(e.path().filename().string() + " " + FileDigest(e.path()));
                    std::sort(d.begin(), d.end());
                    return d;
                };
                const auto before = digests();
                CatalogHeader edited = header;
                if (rebuild) edited.FieldLength[0] = 4;
                FieldDefs renamed = defs;
                renamed[1].Name = "Other";
                msgs.Clear();
                ArmOpenFault(file);
                EXPECT_FALSE(ChangeCatalogFormat(dir.path(), "CAT", renamed, edited, current));
                DisarmFaults();
                EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Can't open your file for that type of access."});
                EXPECT_EQ(digests(), before);
                EXPECT_EQ(gDataFile, open);
                if (current) {
                    EXPECT_EQ(gHeader.FieldLength[0], 10);
                }
            }
}

}  // namespace

#include "manager_fixture.h"

namespace {

// Change Format from the catalog manager: the editor on the highlighted catalog's layout,
// and the current catalog closed and opened again in its new layout.
TEST_F(ManagerTest, ChangeFormatEditsTheHighlightedLayoutAndReopensTheCurrentCatalog) {
    MakeKitCatalog(dir.path(), "CAT", {{"Title", 10, kKeyField}, {"Note", 5}}, {{{"Abcdefghij", "Bravo"}}});
    MakeKitCatalog(dir.path(), "OTHER", {{"A", 3}}, {{{"xyz"}}});
    OpenAsCurrent(dir.path(), "CAT");
    const auto files = [&] {
        return std::vector<std::string>{FileDigest(dir / "CAT.DAT"), FileDigest(dir / "CAT.SET")};
    };
    const auto before = files();
    Highlight("CAT");
    forms.editor = [] { return false; };
    manager.ChangeFormat();
    EXPECT_EQ(forms.captions, std::vector<std::string>{"Catalog Setup  (CAT)"});
    EXPECT_EQ(files(), before);

    forms.editor = [] {
        EXPECT_EQ(gWorkHeader.FieldLength[0], 10);
        EXPECT_EQ(RTrim(gWorkFieldDefs[1].Name), "Note");
        gWorkHeader.FieldLength[0] = 4;
        return true;
    };
    manager.ChangeFormat();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Field lengths were changed. About to rebuild catalog."});
    ASSERT_GT(gDataFile, 0);
    EXPECT_EQ(gCatalogName, "CAT");
    EXPECT_EQ(gHeader.FieldLength[0], 4);
    EXPECT_EQ(gHeader.RecordLength, RecordLengthFor(gHeader.FieldLength));
    Entry e;
    ReadEntry(e, gHeader, 1, gDataFile);
    EXPECT_EQ(e.Field[0], "Abcd");
    EXPECT_EQ(e.Field[1], "Bravo");

    // Another catalog: the open one stays as it is.
    const int open = gDataFile;
    Highlight("OTHER");
    forms.editor = [] {
        gWorkHeader.FieldLength[0] = 6;
        return true;
    };
    manager.ChangeFormat();
    EXPECT_EQ(gDataFile, open);
    EXPECT_EQ(gHeader.FieldLength[0], 4);
    EXPECT_EQ(EntryLines(dir.path(), "OTHER"), std::vector<std::string>{"5 0/0/0|xyz   "});

    // A data file that cannot be opened: told once, and the editor is not shown for it.
    forms.captions.clear();
    msgs.Clear();
    const std::string other = FileDigest(dir / "OTHER.DAT");
    ArmOpenFault("OTHER.DAT");
    manager.ChangeFormat();
    DisarmFaults();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Can't open your file for that type of access."});
    EXPECT_TRUE(forms.captions.empty());
    EXPECT_EQ(FileDigest(dir / "OTHER.DAT"), other);
}

// A catalog that Select refuses is refused before the layout editor opens, with Select's
// words, and every file stays byte for byte; ChangeFormat called on it alone refuses it too.
TEST_F(ManagerTest, ARefusedCatalogIsToldBeforeTheEditorAndKeepsEveryByte) {
    int wrongShown = 0;
    gShowWrongCatalog = [&] { ++wrongShown; };
    for (const RefusedCatalog& r : RefusedCatalogs()) {
        SCOPED_TRACE(r.what);
        const TempDir sub;
        MakeKitCatalog(sub.path(), "BAD", {{"Title", 10, kKeyField}, {"Note", 5}}, {{{"Abcdefghij", "Bravo"}}});
        r.spoil(sub / "BAD.DAT", sub / "BAD.SET");
        const auto before = DirectoryDigests(sub.path());
        std::vector<std::string> told = {kCatalogNotOpenedText};
        if (r.listed) {
            manager.ChangeDirectory(sub.path());
            Highlight("BAD");
            forms.captions.clear();
            forms.editor = [] {
                gWorkHeader.FieldLength[0] = 4;
                return true;
            };
            msgs.Clear();
            wrongShown = 0;
            manager.ChangeFormat();
            EXPECT_TRUE(forms.captions.empty());
            EXPECT_EQ(msgs.Texts(), told);
            EXPECT_EQ(msgs.shown.back().icon, MsgIcon::Exclamation);
            EXPECT_EQ(wrongShown, r.wrongWindow ? 1 : 0);
            EXPECT_EQ(DirectoryDigests(sub.path()), before);
        }
        for (bool rebuild : {false, true}) {
            FieldDefs defs;
            CatalogHeader header;
            BlankCatalogDefinition(defs, header);
            defs[1].Type = kKeyField;  // a new key field, without a rebuild
            header.FieldLength = {10, 5};
            if (rebuild) header.FieldLength[0] = 4;
            msgs.Clear();
            wrongShown = 0;
            EXPECT_FALSE(ChangeCatalogFormat(sub.path(), "BAD", defs, header, false));
            EXPECT_EQ(msgs.Texts(), told);
            EXPECT_EQ(wrongShown, r.wrongWindow ? 1 : 0);
            EXPECT_EQ(DirectoryDigests(sub.path()), before);
        }
    }
    gShowWrongCatalog = nullptr;
}

// An imported catalog's field of 100 characters: renaming another field in the layout
// editor and pressing OK changes the names only; no rebuild, every text whole.
TEST_F(ManagerTest, RenamingBesideALongImportedFieldKeepsEveryText) {
    const std::string longText = std::string(60, 'a') + std::string(39, 'b') + "z";
    MakeKitCatalog(dir.path(), "WIDE", {{"Title", 10, kKeyField}, {"Notes", 100}}, {{{"One", longText}}, {{"Two", "short"}}});
    const std::string dat = ReadFileBytes(dir / "WIDE.DAT");
    Highlight("WIDE");
    LayoutEditor editor;
    forms.editor = [&] {
        editor.Load();
        editor.SelectRow(0);
        editor.name[0] = "Name";
        editor.SelectRow(1);
        return editor.Accept();
    };
    manager.ChangeFormat();
    EXPECT_TRUE(msgs.Texts().empty());
    EXPECT_EQ(ReadFileBytes(dir / "WIDE.DAT"), dat);
    FieldDefs defs;
    CatalogHeader h;
    LoadCatalogDefinition(dir.path(), "WIDE", defs, h);
    EXPECT_EQ(RTrim(defs[0].Name), "Name");
    EXPECT_EQ(h.FieldLength[1], 100);
    EXPECT_EQ(EntryLines(dir.path(), "WIDE"),
              (std::vector<std::string>{"5 0/0/0|One       |" + longText, "5 0/0/0|Two       |" + PadOrCut("short", 100)}));
}

}  // namespace
