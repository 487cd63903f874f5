#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance/catalogrewrite.h"
#include "maintenance/copyentries.h"
#include "platform/scripted_progress.h"
#include "rewritekit.h"
#include "storage/faultpoints.h"
#include "storage/ndx.h"

namespace {

// n entries whose every field holds the prefix and a number, in a scattered order.
std::vector<KitEntry> ScatteredEntries(const std::string& prefix, int n, size_t fields) {
    std::vector<KitEntry> e;
    for (int i = 1; i <= n; ++i) e.push_back({std::vector<std::string>(fields, prefix + std::to_string(i * 7919 % 1000))});
    return e;
}

// The file of the catalog that path belongs to: its name, without the tail (".~" and six
// characters) of a new file written beside it.
std::string TargetOf(const std::string& path) {
    std::string name = FileNamePart(path);
    const size_t tail = name.rfind(".~");
    if (tail != std::string::npos && tail + 8 == name.size()) name.resize(tail);
    return name;
}

// A step of a command on a file, as a trace shows it: "write DST.SET (new)".
std::string FileStep(FileEvent e, const std::string& path) {
    return std::string(e == FileEvent::Open ? "open " : "write ") + TargetOf(path) +
           (TargetOf(path) == FileNamePart(path) ? "" : " (new)");
}

class CopyEntriesTest : public ZelTest {
protected:
    TextScreen screen;
    int32_t EntryCountOf(const std::string& name) {
        FieldDefs defs;
        CatalogHeader h;
        LoadCatalogDefinition(dir.path(), name, defs, h);
        return h.EntryCount;
    }
    bool Copy(const std::string& from, const std::string& to) {
        gCopySource = from;
        gCopyDest = to;
        return CopyEntries(screen, {});
    }
};

// The field map: a swap keeps both arrays permutations and each other's inverse.
TEST_F(CopyEntriesTest, MapSwapsRowsAndColoursShortDestinations) {
    CopyRows rowOfSource{};
    ResetCopyMap(rowOfSource);
    EXPECT_EQ(MapSourceIntoRow(3, 5, rowOfSource), 5);  // row 5 took source 5
    EXPECT_EQ(gCopyMap[3], 5);
    EXPECT_EQ(gCopyMap[5], 3);  // row 5 gets row 3's former source
    EXPECT_EQ(rowOfSource[5], 3);
    EXPECT_EQ(rowOfSource[3], 5);
    EXPECT_EQ(MapSourceIntoRow(3, 5, rowOfSource), -1);  // already so: nothing changes
    EXPECT_EQ(MapSourceIntoRow(0, 3, rowOfSource), 5);   // source 3 now sits in row 5
    EXPECT_EQ(gCopyMap[0], 3);
    EXPECT_EQ(gCopyMap[5], 0);
    for (int r = 0; r < kFieldCount; ++r) EXPECT_EQ(rowOfSource[static_cast<size_t>(gCopyMap[static_cast<size_t>(r)])], r);

    CatalogHeader src{}, dst{};
    src.FieldLength[0] = 10;
    src.FieldLength[3] = 4;
    dst.FieldLength[0] = 4;
    dst.FieldLength[5] = 10;
    EXPECT_FALSE(CopyRowTooShort(5, src, dst));  // takes source 0 (10) into 10
    EXPECT_FALSE(CopyRowTooShort(0, src, dst));  // takes source 3 (4) into 4
    ResetCopyMap(rowOfSource);
    EXPECT_TRUE(CopyRowTooShort(0, src, dst));  // 10 into 4
    EXPECT_FALSE(CopyRowTooShort(5, src, dst));
}

// One source entry copied through a map into a destination with one entry of its own.
TEST_F(CopyEntriesTest, CopiedTextsFollowTheMapAndTheDestinationLengths) {
    struct Case {
        const char* what;
        std::vector<int> destLengths;
        std::vector<std::pair<int, int>> moves;  // (row, source)
        std::string copied;                      // the copied entry's line
    };
    const std::vector<int> srcLengths = {10, 5, 0, 8, 6, 6};
    const KitEntry source{{"Abcdefghij", "Bravo", "", "Delta", "Echo", "Foxtrt"}, kDeletedEntry, 2, 3, 7};
    const Case cases[] = {
        {"identity", {10, 5, 0, 8, 6, 6}, {}, "5 0/0/0|Abcdefghij|Bravo|Delta   |Echo  |Foxtrt"},
        {"row 3 takes row 5's source", {10, 5, 0, 8, 6, 6}, {{3, 5}}, "5 0/0/0|Abcdefghij|Bravo|Foxtrt  |Echo  |Delta "},
        {"shorter destination cuts", {4, 5, 0, 8, 6, 6}, {}, "5 0/0/0|Abcd|Bravo|Delta   |Echo  |Foxtrt"},
        {"length-0 destination gets nothing, length-0 source gives blanks", {10, 0, 4, 8, 6, 6}, {},
         "5 0/0/0|Abcdefghij|    |Delta   |Echo  |Foxtrt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FieldSpec> src, dst;
        for (int l : srcLengths) src.push_back({"S", l});
        for (int l : c.destLengths) dst.push_back({"D", l});
        MakeKitCatalog(dir.path(), "SRC", src, {source});
        MakeKitCatalog(dir.path(), "DST", dst, {KitEntry{{"old"}}});
        const auto before = EntryLines(dir.path(), "DST");
        CopyRows rows{};
        ResetCopyMap(rows);
        for (auto [row, from] : c.moves) MapSourceIntoRow(row, from, rows);
        ASSERT_TRUE(Copy("SRC", "DST"));
        const auto after = EntryLines(dir.path(), "DST");
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], c.copied);
    }
}

TEST_F(CopyEntriesTest, EveryEntryBecomesAnActiveCopyAndTheCountIsReported) {
    std::vector<KitEntry> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back({{"T" + std::to_string(i)}, i == 4 || i == 7 ? kDeletedEntry : kActiveEntry, i, i, i});
    MakeKitCatalog(dir.path(), "S", {{"Title", 6, kKeyField}}, ten);
    MakeKitCatalog(dir.path(), "D", {{"Name", 6, kKeyField}}, {});
    ASSERT_TRUE(Copy("S", "D"));
    const auto lines = EntryLines(dir.path(), "D");
    ASSERT_EQ(lines.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], "5 0/0/0|T" + std::to_string(i + 1) + (i == 9 ? "   " : "    "));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"10 entries were copied from S to D."});
    EXPECT_EQ(IndexOrder(dir.path(), "D", 0), "1 10 2 3 4 5 6 7 8 9 ");
    EXPECT_EQ(gCurrentEntry, gHeader.EntryCount + 1);  // the screen was erased
}

TEST_F(CopyEntriesTest, CopyIntoItselfAndIntoTheOpenCatalog) {
    MakeKitCatalog(dir.path(), "SELF", {{"A", 3}}, {{{"one"}}, {{"two"}}, {{"thr"}}});
    ASSERT_TRUE(Copy("SELF", "SELF"));
    EXPECT_EQ(EntryLines(dir.path(), "SELF"),
              (std::vector<std::string>{"5 0/0/0|one", "5 0/0/0|two", "5 0/0/0|thr", "5 0/0/0|one", "5 0/0/0|two",
                                        "5 0/0/0|thr"}));
    EXPECT_EQ(OpenFileCount(), 0);

    // The open catalog as destination: its count in memory is the raised one.
    MakeKitCatalog(dir.path(), "OPEN", {{"A", 3}}, {{{"abc"}}});
    ASSERT_TRUE(OpenAsCurrent("OPEN"));
    ASSERT_TRUE(Copy("SELF", "OPEN"));
    EXPECT_EQ(gHeader.EntryCount, 7);
    EXPECT_EQ(gCurrentEntry, 8);
    ASSERT_TRUE(Copy("OPEN", "OPEN"));  // open and into itself
    EXPECT_EQ(gHeader.EntryCount, 14);
    EXPECT_EQ(OpenFileCount(), 1);
    CloseCatalogFile(gDataFile);
    EXPECT_EQ(EntryLines(dir.path(), "OPEN").size(), 14u);
}

// The open catalog's name keeps the letter case it was opened under (the settings file's),
// while the chosen names are upper case: the copy still goes through the open catalog's
// file number and header, so the copies survive closing and opening it again.
TEST_F(CopyEntriesTest, TheOpenCatalogInAnyLetterCaseKeepsTheCopies) {
    MakeKitCatalog(dir.path(), "SRC", {{"A", 3}}, {{{"one"}}, {{"two"}}});
    for (const char* openAs : {"OPEN", "open", "Open"}) {
        SCOPED_TRACE(openAs);
        MakeKitCatalog(dir.path(), "OPEN", {{"A", 3}}, {{{"abc"}}});
        ASSERT_TRUE(OpenAsCurrent(openAs));
        msgs.Clear();
        ASSERT_TRUE(Copy("SRC", "OPEN"));
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"2 entries were copied from SRC to OPEN."});
        EXPECT_EQ(gHeader.EntryCount, 3);
        ASSERT_TRUE(Copy("OPEN", "OPEN"));  // the open catalog as source too
        EXPECT_EQ(gHeader.EntryCount, 6);
        EXPECT_EQ(OpenFileCount(), 1);
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
        ASSERT_TRUE(OpenAsCurrent(openAs));
        EXPECT_EQ(gHeader.EntryCount, 6);
        CloseCatalogFile(gDataFile);
        gDataFile = 0;
        EXPECT_EQ(EntryLines(dir.path(), "OPEN"),
                  (std::vector<std::string>{"5 0/0/0|abc", "5 0/0/0|one", "5 0/0/0|two", "5 0/0/0|abc", "5 0/0/0|one",
                                            "5 0/0/0|two"}));
    }
}

// A definition or data file that is there but cannot be opened, of the source or of the
// destination: the open's message alone, when the catalogs are chosen and again from the
// copy itself, and nothing written.
TEST_F(CopyEntriesTest, AFileThatCannotBeOpenedIsToldOnceAndNothingChanges) {
    MakeKitCatalog(dir.path(), "SRC", {{"A", 3}}, {{{"one"}}});
    MakeKitCatalog(dir.path(), "DST", {{"A", 3}}, {{{"abc"}}});
    const std::vector<std::string> files = {"SRC.DAT", "SRC.SET", "DST.DAT", "DST.SET"};
    const auto digests = [&] {
        std::vector<std::string> d;
        for (const std::string& f : files) d.push_back(FileDigest(dir / f));
        return d;
    };
    const auto before = digests();
    const std::vector<std::string> told = {"Can't open your file for that type of access."};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        gCopySource = "SRC";
        gCopyDest = "DST";
        ArmOpenFault(file);
        msgs.Clear();
        EXPECT_FALSE(CopyCatalogsUsable());
        EXPECT_EQ(msgs.Texts(), told);
        msgs.Clear();
        EXPECT_FALSE(Copy("SRC", "DST"));
        EXPECT_EQ(msgs.Texts(), told);
        DisarmFaults();
        EXPECT_EQ(digests(), before);
        EXPECT_EQ(OpenFileCount(), 0);
    }
    msgs.Clear();
    EXPECT_TRUE(CopyCatalogsUsable());
    EXPECT_TRUE(Copy("SRC", "DST"));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"1 entries were copied from SRC to DST."});
}

// Cancel at any moment before the destination's files are put in place (in the copying,
// as the indexes are built anew or as each old index is given the copied keys, and at the
// last moment before the replacement) stops the copy without a message: every file of the
// folder stays byte for byte and none is left behind, the open catalog stays open with its
// old count, the gauges close, and nothing pumps after the Cancel.
TEST_F(CopyEntriesTest, CancelAtAnyMomentLeavesEveryFileOfTheDestinationAsItWas) {
    ScriptedProgress progress;
    const std::vector<FieldSpec> keyed = {{"Title", 6, kKeyField}, {"Note", 3}, {"Code", 4, kKeySumField}};
    struct Case {
        const char* what;
        std::vector<FieldSpec> fields;
        int destEntries;
        bool sorted;
        bool open;
        // The indexes are built in threads, which pump as long as they take: the pumps that
        // follow the first one while they work are not the same in every run.
        bool threads;
    };
    const Case cases[] = {
        {"indexes built anew, a sorted destination", keyed, 20, true, false, true},
        {"keys added to copies of the old indexes, the open catalog", keyed, 700, false, true, false},
        {"no key field, the open catalog sorted", {{"Title", 6}, {"Note", 3}}, 5, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The catalogs in a folder of their own; answers the digests of its files.
        const auto make = [&](const TempDir& sub) {
            CloseAllFiles();
            InitIndexes();
            gDataFile = 0;
            gCatalogName.clear();
            gCatalogDir = sub.path();
            MakeKitCatalog(sub.path(), "DST", c.fields, ScatteredEntries("d", c.destEntries, c.fields.size()));
            MakeKitCatalog(sub.path(), "SRC", c.fields, ScatteredEntries("s", 160, c.fields.size()));
            CatalogSettings s = NewCatalogSettings();
            s.Sorted = c.sorted ? 1 : 0;
            WriteCatalogSettings("DST", s);
            if (c.open) EXPECT_TRUE(OpenAsCurrent("DST"));
            return DirectoryDigests(sub.path());
        };
        // A copy run through, for the gauge's message at each pump.
        std::vector<std::string> pumps;
        {
            const TempDir sub;
            make(sub);
            msgs.OnPump([&] { pumps.push_back(progress.message); });
            ASSERT_TRUE(Copy("SRC", "DST"));
        }
        ASSERT_FALSE(pumps.empty());
        EXPECT_EQ(pumps.front(), "Copying Entries....");
        // The key indexes have a gauge of their own.
        const size_t firstBuild = std::find(pumps.begin(), pumps.end(), "Building Indexes....") - pumps.begin();
        ASSERT_EQ(firstBuild < pumps.size(), c.fields.size() == keyed.size());
        const size_t last = c.threads ? firstBuild + 2 : pumps.size() - 1;
        ASSERT_LT(last, pumps.size());
        for (size_t k = 0; k <= last; ++k) {
            // Every ninth pump, and the first and last of each gauge.
            const bool edge = k == last || (k > 0 && pumps[k] != pumps[k - 1]) || pumps[k + 1] != pumps[k];
            if (k % 9 != 0 && !edge) continue;
            SCOPED_TRACE(::testing::Message() << "Cancel at pump " << k << " of " << pumps.size() << ", " << pumps[k]);
            const TempDir sub;
            const auto before = make(sub);
            size_t pumped = 0, afterCancel = 0;
            msgs.OnPump([&] {
                if (pumped == k) gGaugeCancel = true;
                if (pumped++ > k) ++afterCancel;
            });
            msgs.Clear();
            progress.opened = progress.closed = 0;
            EXPECT_FALSE(Copy("SRC", "DST"));
            EXPECT_GT(pumped, k);
            EXPECT_EQ(afterCancel, 0u);
            EXPECT_TRUE(progress.cancellable);
            EXPECT_EQ(progress.closed, progress.opened);
            EXPECT_TRUE(msgs.Texts().empty());
            if (c.open) {
                EXPECT_GT(gDataFile, 0);
                EXPECT_EQ(gHeader.EntryCount, c.destEntries);
                EXPECT_EQ(gSettings.Sorted, c.sorted ? 1 : 0);
                EXPECT_EQ(OpenFileCount(), 1);
                CloseCatalogFile(gDataFile);
                gDataFile = 0;
            } else {
                EXPECT_EQ(OpenFileCount(), 0);
            }
            EXPECT_EQ(DirectoryDigests(sub.path()), before);
        }
    }
    msgs.OnPump({});
    gCatalogName.clear();
}

// Where Cancel is answered. The user presses Cancel on the gauge that is up at each moment
// the copy opens or writes a file (the destination's data file and its new copy, each old
// key index and its copy, the definition file and its copy), and halfway through the
// copying; the press reaches the copy when it next looks at the gauge, and is lost should
// that gauge close first. Every press is answered, and before the copy opens a file that
// belongs to another of the destination's files: the copy stops there without a message,
// looks at the gauge no more and leaves every file of the folder as it was. Halfway
// through the copying, not all the copies are written yet.
TEST_F(CopyEntriesTest, CancelIsAnsweredBeforeTheCopyMovesOnToAnotherFile) {
    ScriptedProgress progress;
    const std::vector<FieldSpec> keyed = {{"Title", 6, kKeyField}, {"Note", 3}, {"Code", 4, kKeySumField}};
    struct Case {
        const char* what;
        std::vector<FieldSpec> fields;
        int destEntries;
        bool sorted;
        bool open;
    };
    const Case cases[] = {
        {"keys added to copies of the old indexes, a sorted destination", keyed, 700, true, false},
        {"keys added to copies of the old indexes, the open catalog", keyed, 700, false, true},
        {"indexes built anew, the open catalog sorted", keyed, 20, true, true},
        {"no key field, a sorted destination", {{"Title", 6}, {"Note", 3}}, 5, true, false},
    };
    constexpr int kCopied = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir sub;
        // The catalogs afresh; answers the digests of the folder's files.
        const auto make = [&] {
            CloseAllFiles();
            InitIndexes();
            gDataFile = 0;
            gCatalogName.clear();
            gCatalogDir = sub.path();
            const std::vector<std::filesystem::directory_entry> files(std::filesystem::directory_iterator(sub.path()), {});
            for (const auto& e : files) std::filesystem::remove(e.path());
            MakeKitCatalog(sub.path(), "DST", c.fields, ScatteredEntries("d", c.destEntries, c.fields.size()));
            MakeKitCatalog(sub.path(), "SRC", c.fields, ScatteredEntries("s", kCopied, c.fields.size()));
            CatalogSettings s = NewCatalogSettings();
            s.Sorted = c.sorted ? 1 : 0;
            WriteCatalogSettings("DST", s);
            if (c.open) EXPECT_TRUE(OpenAsCurrent("DST"));
            return DirectoryDigests(sub.path());
        };
        // A copy run through: its steps while a gauge is up, and the length of the data file
        // it leaves.
        std::vector<std::string> steps;
        make();
        WatchFiles([&](FileEvent e, const std::string& path) {
            if (progress.open) steps.push_back(FileStep(e, path));
        });
        ASSERT_TRUE(Copy("SRC", "DST"));
        WatchFiles({});
        const auto copiedLength = std::filesystem::file_size(sub / "DST.DAT");
        ASSERT_FALSE(steps.empty());
        auto before = make();
        for (size_t k = 0; k <= steps.size(); ++k) {
            const bool halfway = k == steps.size();
            SCOPED_TRACE(halfway ? std::string("halfway through the copying") : "at step " + std::to_string(k) + ", " + steps[k]);
            size_t step = 0;
            bool pressed = false, answered = false, lost = false, allWritten = false;
            int pressedOn = 0;        // the gauge pressed, by the number of gauges opened
            std::string pressedFile;  // the file the copy was at
            std::string movedOn;      // a step onto another file before the answer
            std::string dataCopy;     // the new data file
            size_t pumpsAfter = 0;
            WatchFiles([&](FileEvent e, const std::string& path) {
                if (!progress.open) return;
                if (TargetOf(path) == "DST.DAT" && TargetOf(path) != FileNamePart(path)) dataCopy = path;
                if (pressed && !answered && e == FileEvent::Open && TargetOf(path) != pressedFile && movedOn.empty())
                    movedOn = FileStep(e, path);
                if (halfway || step++ != k) return;
                EXPECT_EQ(FileStep(e, path), steps[k]);
                pressed = true;
                pressedOn = progress.opened;
                pressedFile = TargetOf(path);
            });
            msgs.OnPump([&] {
                if (answered) {
                    ++pumpsAfter;
                    return;
                }
                if (halfway && !pressed && progress.message == "Copying Entries...." && gGaugeCount * 2 >= kCopied) {
                    pressed = true;
                    pressedOn = progress.opened;
                    allWritten = !dataCopy.empty() && std::filesystem::file_size(dataCopy) >= copiedLength;
                }
                if (!pressed || lost) return;
                if (progress.open && progress.opened == pressedOn) {
                    gGaugeCancel = true;
                    answered = true;
                } else {
                    lost = true;
                }
            });
            msgs.Clear();
            progress.opened = progress.closed = 0;
            const bool copied = Copy("SRC", "DST");
            WatchFiles({});
            msgs.OnPump({});
            EXPECT_TRUE(pressed);
            EXPECT_FALSE(lost) << "the gauge pressed closed before the copy looked at it";
            EXPECT_TRUE(answered);
            EXPECT_EQ(movedOn, "") << "the copy moved on before it answered the Cancel";
            EXPECT_FALSE(allWritten) << "halfway through, every copy was written already";
            EXPECT_FALSE(copied);
            EXPECT_TRUE(msgs.Texts().empty());
            EXPECT_EQ(pumpsAfter, 0u);
            EXPECT_EQ(progress.closed, progress.opened);
            if (c.open) {
                EXPECT_GT(gDataFile, 0);
                EXPECT_EQ(gHeader.EntryCount, c.destEntries);
                EXPECT_EQ(gSettings.Sorted, c.sorted ? 1 : 0);
                EXPECT_EQ(OpenFileCount(), 1);
            } else {
                EXPECT_EQ(OpenFileCount(), 0);
            }
            const auto after = DirectoryDigests(sub.path());
            EXPECT_EQ(after, before);
            // The next press starts from the catalogs as they were.
            if (copied || after != before) before = make();
        }
        CloseAllFiles();
        gDataFile = 0;
    }
    gCatalogName.clear();
}

// A Cancel while the copied keys are added to the old indexes of the open catalog, past the
// thousands of keys after which the adding first looks at the gauge: no message at all, and
// every file of the folder as it was, none left behind.
TEST_F(CopyEntriesTest, CancelWhileManyKeysAreAddedToTheOldIndexesTellsNothing) {
    ScriptedProgress progress;
    // Few copies beside many kept entries: their keys go into copies of the old indexes.
    constexpr int kKept = 16400;
    constexpr int kCopied = kKept / 4;
    MakeKitCatalog(dir.path(), "DST", {{"Title", 6, kKeyField}}, ScatteredEntries("d", kKept, 1));
    MakeKitCatalog(dir.path(), "SRC", {{"Title", 6}}, ScatteredEntries("s", kCopied, 1));
    ASSERT_TRUE(OpenAsCurrent("DST"));
    const auto before = DirectoryDigests(dir.path());
    const std::string oldIndex = dir / IndexFileName(0, "DST");
    std::string indexCopy;
    bool keysRead = false, pressed = false, stillOld = false;
    WatchFiles([&](FileEvent e, const std::string& path) {
        if (e != FileEvent::Open || !progress.open || progress.message != "Building Indexes....") return;
        if (TargetOf(path) == FileNamePart(oldIndex) && TargetOf(path) != FileNamePart(path)) indexCopy = path;
        // The new data file, read for the keys of the copies.
        if (TargetOf(path) == "DST.DAT") keysRead = true;
    });
    msgs.OnPump([&] {
        if (!keysRead || pressed) return;
        // Pressed while the keys are added: the copy of the old index does not hold them yet.
        pressed = true;
        stillOld = !indexCopy.empty() && FileDigest(indexCopy) == FileDigest(oldIndex);
        gGaugeCancel = true;
    });
    EXPECT_FALSE(Copy("SRC", "DST"));
    WatchFiles({});
    msgs.OnPump({});
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stillOld) << "every key was added before the copy looked at the gauge";
    EXPECT_TRUE(msgs.Texts().empty());
    EXPECT_EQ(gHeader.EntryCount, kKept);
    EXPECT_EQ(DirectoryDigests(dir.path()), before);
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
    CloseCatalogFile(gDataFile);
    gDataFile = 0;
    gCatalogName.clear();
}

TEST_F(CopyEntriesTest, RefusalsWriteNothing) {
    MakeKitCatalog(dir.path(), "GOOD", {{"A", 2}}, {{{"ab"}}});
    WriteFileBytes(dir / "NOSET.DAT", std::string(200, '\0'));
    // A destination that holds all but 1 of the entries a catalog may have (a sparse file).
    MakeKitCatalog(dir.path(), "FULL", {{"A", 2}}, {{{"zz"}}});
    {
        FieldDefs defs;
        CatalogHeader h;
        LoadCatalogDefinition(dir.path(), "FULL", defs, h);
        h.EntryCount = kMaxEntryNumber - 1;
        int f = OpenDataFile(dir / "FULL.DAT", kModeBinary, 0);
        WriteHeader(f, h);
        CloseFile(f);
        std::filesystem::resize_file(dir / "FULL.DAT", static_cast<uintmax_t>(kMaxEntryNumber) * h.RecordLength);
    }
    MakeKitCatalog(dir.path(), "TWO", {{"A", 2}}, {{{"ab"}}, {{"cd"}}});
    struct Case {
        const char* from;
        const char* to;
        std::string message;
    };
    const Case cases[] = {
        {"NOSET", "GOOD", kCatalogNotOpenedText},
        {"GOOD", "NOSET", kCatalogNotOpenedText},
        {"GOOD", "GONE", kCatalogNotOpenedText},
        {"TWO", "FULL", "The catalog cannot hold more entries."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        msgs.Clear();
        const auto good = FileDigest(dir / "GOOD.DAT");
        const auto full = std::filesystem::file_size(dir / "FULL.DAT");
        EXPECT_FALSE(Copy(c.from, c.to));
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(FileDigest(dir / "GOOD.DAT"), good);
        EXPECT_EQ(std::filesystem::file_size(dir / "FULL.DAT"), full);
        EXPECT_EQ(EntryCountOf("FULL"), kMaxEntryNumber - 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "NOSET.SET"));
        EXPECT_FALSE(std::filesystem::exists(dir / "GONE.DAT"));
        EXPECT_EQ(OpenFileCount(), 0);
    }
    MakeKitCatalog(dir.path(), "ONE", {{"A", 2}}, {{{"ab"}}});
    ASSERT_TRUE(Copy("ONE", "FULL"));  // the last one fits
    EXPECT_EQ(EntryCountOf("FULL"), kMaxEntryNumber);
}

TEST_F(CopyEntriesTest, OfferedCatalogsAreTheDataFilesOfTheDirectory) {
    for (const char* f : {"beta.dat", "ALPHA.DAT", "Gamma.Dat", "notes.txt", "TOOLONGNAME.DAT", "a-b.DAT"})
        WriteFileBytes(dir / f, "x");
    std::filesystem::create_directory(dir / "DIR.DAT");
    EXPECT_EQ(CatalogNamesIn(dir.path()), (std::vector<Text>{"ALPHA", "BETA", "GAMMA"}));
}

// After a copy every key index of the destination walks all its entries, old and copied,
// in key order (keys cut at 24 characters and at the field's length), and a sorted
// destination is marked unsorted: on the disk, and in memory and on the panel when it is
// the open catalog. An unsorted destination keeps its definition file byte for byte.
TEST_F(CopyEntriesTest, KeyIndexesWalkEveryEntryAndASortedDestinationBecomesUnsorted) {
    const std::vector<FieldSpec> dstFields = {{"Long", 30, kKeyField}, {"Plain", 4}, {"Short", 3, kKeySumField}};
    const std::vector<KitEntry> dstEntries = {
        {{"mmmmmmmmmmmmmmmmmmmmmmmmmmzz", "p1", "k"}},
        {{"Berta", "p2", "a"}, kDeletedEntry},
    };
    // Source fields 0 and 1 go into destination fields 2 and 0 (a 6-letter text into 3).
    const std::vector<FieldSpec> srcFields = {{"Code", 6}, {"Title", 30}};
    const std::vector<KitEntry> srcEntries = {
        {{"zebra1", "mmmmmmmmmmmmmmmmmmmmmmmmmmaa"}},  // the same first 24 as entry 1
        {{"BETA", "anton"}},
        {{"\xE9t\xE9", "\xC9MILE"}},  // an accented capital folds with its small letter
    };
    struct Case {
        const char* what;
        bool sorted;
        bool open;
    };
    for (const Case c : {Case{"sorted", true, false}, Case{"unsorted", false, false}, Case{"open and sorted", true, true}}) {
        SCOPED_TRACE(c.what);
        CloseAllFiles();
        gDataFile = 0;
        gCatalogName.clear();
        MakeKitCatalog(dir.path(), "DST", dstFields, dstEntries);
        MakeKitCatalog(dir.path(), "SRC", srcFields, srcEntries);
        gCatalogDir = dir.path();
        CatalogSettings s = NewCatalogSettings();
        s.Sorted = c.sorted ? 1 : 0;
        s.FirstSorted = 2;
        s.LastSorted = 1;
        WriteCatalogSettings("DST", s);
        const std::string set = ReadFileBytes(dir / "DST.SET");
        if (c.open) ASSERT_TRUE(OpenAsCurrent("DST"));
        screen.panels.clear();
        CopyRows rows{};
        ResetCopyMap(rows);
        MapSourceIntoRow(2, 0, rows);
        MapSourceIntoRow(0, 1, rows);
        ASSERT_TRUE(Copy("SRC", "DST"));
        if (c.open) {
            EXPECT_EQ(gHeader.EntryCount, 5);
            EXPECT_EQ(gSettings.Sorted, 0);
            EXPECT_EQ(screen.Panel(kPanelSorted), "UNSORTED");
            CloseCatalogFile(gDataFile);
            gDataFile = 0;
        } else {
            EXPECT_EQ(screen.panels.count(kPanelSorted), 0u);
        }
        // Long: anton(4), Berta(2), m...zz(1) and m...aa(3) alike in their first 24, then
        // Emile with its accented capital after the plain letters.
        EXPECT_EQ(IndexOrder(dir.path(), "DST", 0), "4 2 1 3 5 ");
        // Short, 3 characters: a(2), BET(4), k(1), zeb(3) (cut from zebra1), then the
        // accented text (5), whose small e acute folds to the capital.
        EXPECT_EQ(IndexOrder(dir.path(), "DST", 2), "2 4 1 3 5 ");
        CatalogSettings stored;
        ReadCatalogSettings("DST", stored);
        EXPECT_EQ(stored.Sorted, 0);
        EXPECT_EQ(stored.FirstSorted, 2);
        if (!c.sorted) {
            EXPECT_EQ(ReadFileBytes(dir / "DST.SET"), set);
        }
        EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
    }
}

// A catalog that Select refuses, chosen as the source or as the destination: refused with
// Select's words once the two are chosen (so the field map is not shown) and again by the
// copy itself, and every file stays byte for byte.
TEST_F(CopyEntriesTest, ARefusedCatalogIsToldBeforeTheFieldMapAndKeepsEveryByte) {
    int wrongShown = 0;
    gShowWrongCatalog = [&] { ++wrongShown; };
    for (const RefusedCatalog& r : RefusedCatalogs())
        for (bool asSource : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (asSource ? " as the source" : " as the destination"));
            const TempDir sub;
            gCatalogDir = sub.path();
            MakeKitCatalog(sub.path(), "GOOD", {{"Title", 10, kKeyField}}, {{{"Abc"}}});
            MakeKitCatalog(sub.path(), "BAD", {{"Title", 10, kKeyField}, {"Note", 5}}, {{{"Abcdefghij", "Bravo"}}});
            r.spoil(sub / "BAD.DAT", sub / "BAD.SET");
            const auto before = DirectoryDigests(sub.path());
            gCopySource = asSource ? "BAD" : "GOOD";
            gCopyDest = asSource ? "GOOD" : "BAD";
            for (bool copy : {false, true}) {
                msgs.Clear();
                wrongShown = 0;
                EXPECT_FALSE(copy ? CopyEntries(screen, {}) : CopyCatalogsUsable());
                EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kCatalogNotOpenedText});
                EXPECT_EQ(wrongShown, r.wrongWindow ? 1 : 0);
                EXPECT_EQ(DirectoryDigests(sub.path()), before);
                EXPECT_EQ(OpenFileCount(), 0);
            }
        }
    gShowWrongCatalog = nullptr;
}

// A few copies into a larger catalog: whatever its old index holds (every key, one key
// short, garbage, nothing, a key of an unfinished write), the new index walks every entry,
// old and copied, in key order.
TEST_F(CopyEntriesTest, AFewCopiesLeaveTheIndexWholeWhateverTheOldOneHeld) {
    const std::vector<std::string> names = {"hotel", "alpha", "golf", "charlie", "echo", "bravo", "foxtrot", "delta"};
    std::vector<KitEntry> eight;
    for (const auto& n : names) eight.push_back({{n}});
    struct Case {
        const char* what;
        std::function<void(const std::string& index)> spoil;
    };
    const Case cases[] = {
        {"in step", [](const std::string&) {}},
        {"one key short", [](const std::string& index) {
             int h = -1;
             ASSERT_EQ(OpenNDX(h, index, 0), kNdxOk);
             ASSERT_EQ(DeleteKey(h, "golf", 3), kNdxOk);
             CloseNDX(h);
         }},
        {"garbage", [](const std::string& index) { WriteFileBytes(index, std::string(5000, 'x')); }},
        {"no file", [](const std::string& index) { std::filesystem::remove(index); }},
        // A crash while a key was being changed: one key altered, the count as it was, and
        // the journal that would put the key back beside it.
        {"a key altered, its journal beside it", [](const std::string& index) {
             int h = -1;
             ASSERT_EQ(OpenNDX(h, index, 0), kNdxOk);
             ASSERT_EQ(DeleteKey(h, "golf", 3), kNdxOk);
             ASSERT_EQ(AddKey(h, "zulu", 3, 0), kNdxOk);
             CloseNDX(h);
             WriteFileBytes(index + "-journal", std::string(4096, 'j'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseAllFiles();
        InitIndexes();
        MakeKitCatalog(dir.path(), "DST", {{"Name", 8, kKeyField}}, eight);
        MakeKitCatalog(dir.path(), "SRC", {{"Name", 8}}, {{{"India"}}, {{"Bea"}}});
        c.spoil(dir / IndexFileName(0, "DST"));
        msgs.Clear();
        ASSERT_TRUE(Copy("SRC", "DST"));
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"2 entries were copied from SRC to DST."});
        // alpha Bea bravo charlie delta echo foxtrot golf hotel India
        EXPECT_EQ(IndexOrder(dir.path(), "DST", 0), "2 10 6 4 8 5 7 3 1 9 ");
        EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
        EXPECT_FALSE(std::filesystem::exists(dir / (IndexFileName(0, "DST") + "-journal")));
    }
}

}  // namespace
