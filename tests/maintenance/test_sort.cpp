// Sort: the chain and the level files against a plain model, the stored bytes of a small
// sort, Cancel at each stage, an empty catalog; and ReIndex.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "entry/textscreen.h"
#include "maintenance/sortcatalog.h"
#include "sortkit.h"
#include "storage/faultpoints.h"
#include "storage/mbf.h"

namespace {

// Each case sorts a random catalog by its levels and checks the result against the ExpectedOrder
// model. There is one gauge per level plus one for the links. The settings on disk hold Sorted,
// FirstSorted and LastSorted; the chain and each level file walk in model order. For example, the
// nine-level case opens ten gauges.
TEST_F(SortTest, ChainAndLevelFilesFollowTheFoldedKeysThenEntryNumber) {
    const struct {
        unsigned seed;
        int entries;
        std::vector<int> levels;
    } cases[] = {
        {1, 150, {0}},
        {2, 233, {3, 6}},
        {3, 400, {2, 1, 5}},
        {4, 317, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {5, 180, {5, 2, 8}},  // short fields full of ties
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        InitIndexes();
        CloseAllFiles();
        std::mt19937 rng(c.seed);
        OpenTestCatalog(RandomEntries(rng, c.entries), {3, 17, static_cast<int32_t>(c.entries)});
        progress.opened = 0;
        ASSERT_EQ(SortCatalog(c.levels), SortOutcome::Sorted);
        EXPECT_EQ(progress.opened, static_cast<int>(c.levels.size()) + 1);  // a gauge per level and the links
        EXPECT_EQ(progress.message, "SORTING....");

        const std::vector<int32_t> want = ExpectedOrder(c.levels);
        const CatalogSettings s = SettingsOnDisk();
        EXPECT_EQ(s.Sorted, 1);
        EXPECT_EQ(s.FirstSorted, want.front());
        EXPECT_EQ(s.LastSorted, want.back());
        EXPECT_EQ(Chain(s), want);
        // The chain's ends point to themselves: the first entry's PrevEntry and the last entry's
        // NextEntry are their own numbers.
        EXPECT_EQ(Stored(want.front()).PrevEntry, want.front());
        EXPECT_EQ(Stored(want.back()).NextEntry, want.back());
        for (size_t k = 0; k < c.levels.size(); ++k) EXPECT_EQ(IndexWalk(c.levels[k]), ExpectedOrder(c.levels, k)) << "level " << k;
        EXPECT_TRUE(msgs.shown.empty());
    }
}

// The sort leaves field 1's key index holding order values in its place. Deleting and adding keys
// on it must still work, and adding a key an entry already has must not list the entry twice.
TEST_F(SortTest, ALevelFileOfAKeyFieldStaysUsableForSavedEntries) {
    std::mt19937 rng(9);
    OpenTestCatalog(RandomEntries(rng, 160));
    ASSERT_EQ(SortCatalog({4, 1}), SortOutcome::Sorted);
    // The key field index now holds order values; a later save removes and adds keys.
    int h = OpenFieldIndex(1, gCatalogName, 0);
    const Text old = Stored(5).Field[1];
    DeleteIndexKey(h, old, 5);
    AddIndexKey(h, "zzzz", 5, 0);
    AddIndexKey(h, "zzzz", 5, 0);  // the entry has that key already
    CloseIndexFile(h);
    std::vector<int32_t> want = ExpectedOrder({4, 1}, 1);  // F1 is the last level
    // The test checks only that entry 5 appears once among its walked place; the rest must keep
    // the model's order.
    want.erase(std::find(want.begin(), want.end(), 5));
    std::vector<int32_t> walked = IndexWalk(1);
    EXPECT_EQ(std::count(walked.begin(), walked.end(), 5), 1);
    walked.erase(std::find(walked.begin(), walked.end(), 5));
    EXPECT_EQ(walked, want);
    EXPECT_TRUE(msgs.shown.empty());
}

// cherry, Apple and banana sort case-folded as 2, 3, 1. So entry 2 has prev 2 and next 3, entry 3
// has prev 2 and next 1, and entry 1 has prev 3 and next 1, as the last entry. Slot 0 of both
// arrays is unused.
TEST_F(SortTest, ThreeEntriesOrderedTwoThreeOneAreStoredByteForByte) {
    OpenTestCatalog({{"cherry"}, {"Apple"}, {"banana"}});
    const std::string dataBefore = ReadFileBytes(DataPath());
    const std::string setBefore = ReadFileBytes(SetPath());
    ASSERT_EQ(SortCatalog({0}), SortOutcome::Sorted);

    std::string data = dataBefore;
    const size_t rl = static_cast<size_t>(gHeader.RecordLength);
    // The 124 bytes before the link pair in each record; next and prev are MBF floats 4 bytes
    // apart.
    const size_t links = 4 + 30 + 8 + 3 + 26 + 2 + 12 + 1 + 4 + 6 + 28;
    const int32_t next[] = {0, 1, 3, 1}, prev[] = {0, 3, 2, 2};
    for (size_t n = 1; n <= 3; ++n) {
        PutMbf(&data[n * rl + links], static_cast<float>(next[n]));
        PutMbf(&data[n * rl + links + 4], static_cast<float>(prev[n]));
    }
    EXPECT_EQ(ReadFileBytes(DataPath()), data);

    std::string set = setBefore;
    // In the settings file, Sorted, LastSorted and FirstSorted are MBF floats at 400, 404 and 408.
    // LastSorted is entry 1, cherry, and FirstSorted is entry 2, Apple.
    PutMbf(&set[336 + 64], 1.0f);  // Sorted
    PutMbf(&set[336 + 68], 1.0f);  // LastSorted
    PutMbf(&set[336 + 72], 2.0f);  // FirstSorted
    EXPECT_EQ(ReadFileBytes(SetPath()), set);
    EXPECT_EQ(IndexWalk(0), (std::vector<int32_t>{2, 3, 1}));
}

// The level files are built last level first (F9, F0, F1), and then the links are written. A
// cancel during a level build deletes only that level's file and leaves the data, the settings and
// the old chain. A cancel during the link pass marks the catalog unsorted, and every level file is
// already new.
TEST_F(SortTest, CancelLeavesWhatEachStageHasDone) {
    enum Stage { Level2, Level0, LinksFirst, LinksLast };
    const struct {
        Stage stage;
        const char* message;
    } cases[] = {
        {Level2, "Sorting aborted. F9 index has been deleted."},
        {Level0, "Sorting aborted. F1 index has been deleted."},
        {LinksFirst, "Sorting aborted. Catalog marked as UNSORTED."},
        {LinksLast, "Sorting aborted. Catalog marked as UNSORTED."},
    };
    const std::vector<int> levels = {1, 0, 9};  // F1 is a key field
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        InitIndexes();
        CloseAllFiles();
        std::mt19937 rng(20 + c.stage);
        OpenTestCatalog(RandomEntries(rng, 200));
        // These two earlier sorts give an old chain and an old level file for field 0.
        // RebuildAllIndexes then remakes the key-field indexes from the entries.
        ASSERT_EQ(SortCatalog({5}), SortOutcome::Sorted);  // an earlier chain and level files
        ASSERT_EQ(SortCatalog({0}), SortOutcome::Sorted);
        ASSERT_EQ(RebuildAllIndexes(gCatalogDir, gCatalogName), true);
        const std::vector<int32_t> oldChain = Chain(SettingsOnDisk());
        const std::string dataBefore = FileDigest(DataPath());
        const std::string setBefore = FileDigest(SetPath());

        const char* gauge = c.stage == Level2 ? "Building F9 Index...." : c.stage == Level0 ? "Building F1 Index...." : "SORTING....";
        // The hook cancels only while the gauge named for the stage is open. For LinksLast it
        // waits until one step remains, so every link but one is written.
        msgs.OnPump([&] {
            if (!progress.open || progress.message != gauge) return;
            if (c.stage != LinksLast || static_cast<int>(progress.values.size()) + 1 == progress.maximum) gGaugeCancel = true;
        });
        TextScreen screen;
        // What the user sees when the window comes back: a stopped link pass has marked the
        // catalog unsorted before it says so; a stopped level build says so first.
        size_t toldBeforeEnabled = 0;
        std::string panelWhenEnabled = "-";
        SortCommand(
            screen,
            [&] {
                gSortLevelCount = 3;
                std::copy(levels.begin(), levels.end(), gSortKeys.begin());
                return true;
            },
            [&](bool on) {
                if (!on || panelWhenEnabled != "-") return;
                toldBeforeEnabled = msgs.shown.size();
                panelWhenEnabled = screen.Panel("Sorted");
            });
        msgs.OnPump({});
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message});
        const bool linkPass = c.stage == LinksFirst || c.stage == LinksLast;
        EXPECT_EQ(toldBeforeEnabled, linkPass ? 0u : 1u);
        EXPECT_EQ(panelWhenEnabled, linkPass ? "UNSORTED" : "");
        const CatalogSettings s = SettingsOnDisk();
        switch (c.stage) {
        case Level2:
        case Level0:
            EXPECT_EQ(FileDigest(DataPath()), dataBefore);
            EXPECT_EQ(FileDigest(SetPath()), setBefore);
            EXPECT_EQ(screen.Panel("Sorted"), "");
            // Field 9's file is deleted for Level2, and field 1's for Level0.
            EXPECT_FALSE(IndexExists(levels[c.stage == Level2 ? 2 : 0]));
            if (c.stage == Level0) {
                EXPECT_EQ(IndexWalk(9), ExpectedOrder(levels, 2));
                EXPECT_EQ(IndexWalk(0), ExpectedOrder(levels, 1));
            } else {
                EXPECT_EQ(IndexWalk(0), ExpectedOrder({0}));  // the earlier sort's file
            }
            EXPECT_EQ(Chain(s), oldChain);
            EXPECT_EQ(s.Sorted, 1);
            break;
        case LinksFirst:
        case LinksLast:
            EXPECT_EQ(s.Sorted, 0);
            EXPECT_EQ(gSettings.Sorted, 0);
            EXPECT_EQ(screen.Panel("Sorted"), "UNSORTED");
            for (size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(IndexWalk(levels[k]), ExpectedOrder(levels, k));
            if (c.stage == LinksFirst) {
                EXPECT_EQ(FileDigest(DataPath()), dataBefore);
            } else {
                // Every entry but the last has its new links.
                const std::vector<int32_t> want = ExpectedOrder(levels);
                for (size_t i = 0; i < want.size(); ++i) {
                    // Entry 200, the highest entry number, is the one the stopped pass had not
                    // written.
                    if (want[i] == 200) continue;
                    EXPECT_EQ(Stored(want[i]).NextEntry, i + 1 < want.size() ? want[i + 1] : want[i]) << want[i];
                }
            }
            break;
        }
        msgs.Clear();
    }
}

// An empty catalog shows no message. It is marked unsorted even though it was sorted before, and
// both level files exist with empty walks.
TEST_F(SortTest, AnEmptyCatalogGetsEmptyLevelFilesAndStaysUnsorted) {
    OpenTestCatalog({});
    gSettings.Sorted = 1;
    WriteCatalogSettings(gCatalogName, gSettings);
    TextScreen screen;
    SortCommand(
        screen,
        [] {
            gSortLevelCount = 2;
            gSortKeys[0] = 1;
            gSortKeys[1] = 7;
            return true;
        },
        [](bool) {});
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(SettingsOnDisk().Sorted, 0);
    EXPECT_EQ(screen.Panel("Sorted"), "UNSORTED");
    EXPECT_EQ(IndexWalk(1), std::vector<int32_t>{});
    EXPECT_EQ(IndexWalk(7), std::vector<int32_t>{});
}

// A sort stopped at any write, sync or rename (the process killed, or the operation
// failing as on a full disk) leaves Sorted = 1 only over a complete chain, old or new,
// and every level file walking in its old or its new order.
TEST_F(SortTest, AStoppedSortLeavesTheOldStateOrTheNew) {
    std::mt19937 rng(31);
    OpenTestCatalog(RandomEntries(rng, 180));
    const std::vector<int> oldLevels = {1, 0}, newLevels = {0, 9, 1};
    ASSERT_EQ(SortCatalog(oldLevels), SortOutcome::Sorted);
    const std::vector<int32_t> oldChain = ExpectedOrder(oldLevels), newChain = ExpectedOrder(newLevels);
    // For each field, the two walks accepted after a stopped sort are its old and its new order.
    const std::map<int, std::vector<std::vector<int32_t>>> walks = {
        {1, {ExpectedOrder(oldLevels, 0), ExpectedOrder(newLevels, 2)}},
        {0, {ExpectedOrder(oldLevels, 1), ExpectedOrder(newLevels, 0)}},
        {9, {{-1}, ExpectedOrder(newLevels, 1)}},  // no file before
    };
    ASSERT_NE(oldChain, newChain);
    InitIndexes();
    CloseAllFiles();
    std::map<std::string, std::string> saved;
    // Every file is saved as bytes, so restore can rebuild the directory exactly before each
    // stopped run.
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) saved[f.path().string()] = ReadFileBytes(f.path().string());
    auto restore = [&] {
        InitIndexes();
        CloseAllFiles();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        for (const auto& [path, bytes] : saved) WriteFileBytes(path, bytes);
        gDataFile = OpenCatalog(dir.path(), "SONGS");
        ReadCatalogSettings("SONGS", gSettings);
    };

    restore();
    DisarmFaults();
    ASSERT_EQ(SortCatalog(newLevels), SortOutcome::Sorted);
    // The undisturbed run counts its fault points; each point from 1 to that count is then stopped
    // in turn, first by a kill and then by a failure.
    const long checks = FaultChecksPassed();
    ASSERT_GT(checks, 3);

    int sawOld = 0, sawNew = 0;
    for (FaultAction action : {FaultAction::Kill, FaultAction::Fail}) {
        for (long k = 1; k <= checks; ++k) {
            SCOPED_TRACE((action == FaultAction::Kill ? "kill at " : "fail at ") + std::to_string(k));
            restore();
            if (action == FaultAction::Kill) {
                const pid_t pid = fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    ArmFault(k, FaultAction::Kill);
                    SortCatalog(newLevels);
                    _exit(0);
                }
                int status = 0;
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFEXITED(status));
                // Exit status 70 shows the armed kill fired; a child that ran to its end would
                // exit with 0.
                EXPECT_EQ(WEXITSTATUS(status), 70);
            } else {
                ArmFault(k, FaultAction::Fail, ENOSPC);
                SortCatalog(newLevels);
                DisarmFaults();
                EXPECT_FALSE(msgs.shown.empty());  // every failure is told
                msgs.Clear();
            }
            InitIndexes();
            CloseAllFiles();
            gDataFile = OpenCatalog(dir.path(), "SONGS");
            ASSERT_GT(gDataFile, 0);
            const CatalogSettings s = SettingsOnDisk();
            // The chain is checked only when the settings say sorted; an unsorted mark may stand
            // over a half-written chain.
            if (s.Sorted == 1) {
                const std::vector<int32_t> chain = Chain(s);
                EXPECT_TRUE(chain == oldChain || chain == newChain);
                sawOld += chain == oldChain;
                sawNew += chain == newChain;
            }
            for (const auto& [field, either] : walks) {
                const std::vector<int32_t> walked = IndexWalk(field);
                EXPECT_TRUE(walked == either[0] || walked == either[1]) << "field " << field;
            }
        }
    }
    // Both outcomes must occur, so the fault points reach both before and after the point where
    // the new chain takes effect.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// Catalogs whose keys split unevenly into the ranges the ranking reads one at a time:
// one or two entries, one key in nearly every entry, one key in all of them, and keys
// that differ only past their first sixteen bytes.
TEST_F(SortTest, FewEntriesAndLopsidedKeysSortAsTheModelSays) {
    using TextOf = std::function<std::string(int entry, int field)>;
    // The helper builds n entries of 10 fields each from text(entry, field).
    auto entries = [](int n, const TextOf& text) {
        std::vector<std::vector<std::string>> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 10; ++k) v[static_cast<size_t>(i)].push_back(text(i, k));
        return v;
    };
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> entries;
        std::vector<int> levels;
    } cases[] = {
        {"one entry", entries(1, [](int, int) { return "only"; }), {0, 3}},
        {"two entries", entries(2, [](int i, int) { return i ? "a" : "B"; }), {9}},
        {"one key nearly everywhere",
         entries(310, [](int i, int k) { return i % 29 == 3 ? std::string(1, static_cast<char>('a' + (i + k) % 5)) : i % 2 ? "same" : "SAME "; }),
         {0, 9, 1}},
        {"one key everywhere", entries(170, [](int i, int) { return i % 3 ? "Same" : "same  "; }), {3, 0}},
        {"long keys differing late", entries(260, [](int i, int k) { return "abcdefghijklmnop" + std::to_string((i * 7919 + k) % 1000); }),
         {0, 3, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InitIndexes();
        CloseAllFiles();
        OpenTestCatalog(c.entries);
        ASSERT_EQ(SortCatalog(c.levels), SortOutcome::Sorted);
        const CatalogSettings s = SettingsOnDisk();
        EXPECT_EQ(s.Sorted, 1);
        EXPECT_EQ(Chain(s), ExpectedOrder(c.levels));
        for (size_t k = 0; k < c.levels.size(); ++k) EXPECT_EQ(IndexWalk(c.levels[k]), ExpectedOrder(c.levels, k)) << "level " << k;
        EXPECT_TRUE(msgs.shown.empty());
    }
}

// When Sorted = 0 cannot be written before the first link (either write of the settings
// or their sync failing), no link is written: the chain stands, the settings in memory
// and the "Sorted" panel stay as they were, the file error is all the user is told, and
// the level files go in place.
TEST_F(SortTest, AFailedFirstStateWriteLeavesTheChainAndSettingsAsTheyWere) {
    // The earlier sort by field 3 gives the chain that must stand.
    std::mt19937 rng(41);
    OpenTestCatalog(RandomEntries(rng, 190));
    const std::vector<int> levels = {0, 9, 1};
    ASSERT_EQ(SortCatalog({3}), SortOutcome::Sorted);
    const CatalogSettings before = gSettings;
    const std::vector<int32_t> oldChain = Chain(SettingsOnDisk());
    ASSERT_NE(oldChain, ExpectedOrder(levels));
    const std::string dataBefore = FileDigest(DataPath());
    const std::string setBefore = FileDigest(SetPath());
    // The sort's first checked operations: the two writes of the settings, then the sync.
    for (long k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        TextScreen screen;
        screen.SetPanel(kPanelSorted, "SORTED");
        ArmFault(k, FaultAction::Fail, ENOSPC);
        SortCommand(
            screen,
            [&] {
                gSortLevelCount = 3;
                std::copy(levels.begin(), levels.end(), gSortKeys.begin());
                return true;
            },
            [](bool) {});
        DisarmFaults();
        // The file error is the only message, so there is no "aborted" or success message.
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].title, "File Error");
        EXPECT_EQ(screen.Panel(kPanelSorted), "SORTED");
        EXPECT_EQ(gSettings.Sorted, 1);
        EXPECT_EQ(gSettings.FirstSorted, before.FirstSorted);
        EXPECT_EQ(gSettings.LastSorted, before.LastSorted);
        EXPECT_EQ(FileDigest(DataPath()), dataBefore);
        EXPECT_EQ(Chain(gSettings), oldChain);
        // On disk the settings say the old chain, or (when the failure came after the
        // byte of Sorted) unsorted.
        if (k == 1) {
            EXPECT_EQ(FileDigest(SetPath()), setBefore);
        }
        const CatalogSettings s = SettingsOnDisk();
        EXPECT_TRUE(s.Sorted == 0 || Chain(s) == oldChain);
        for (size_t l = 0; l < levels.size(); ++l) EXPECT_EQ(IndexWalk(levels[l]), ExpectedOrder(levels, l)) << "level " << l;
        msgs.Clear();
        // The settings in memory are written back, so the next k starts from the old state on
        // disk.
        ASSERT_TRUE(WriteCatalogSettings(gCatalogName, gSettings));
    }
}

// ReIndex --------------------------------------------------------------------------

TEST_F(SortTest, ReIndexRebuildsKeyFieldsAndCancelDeletesThem) {
    // Fields 1 and 4 start with index files that hold a stale key for entry 99. With key fields,
    // ReIndex rebuilds those files from the entries, and field 0 never gets an index. A layout
    // with no key field leaves the old files as they were. A cancel deletes the index files and
    // tells the user. The window's disables and enables must balance in every case.
    const struct {
        const char* what;
        std::vector<FieldSpec> fields;
        int entries;
        bool cancel;
        std::vector<std::string> messages;
        bool filesAfter;
    } cases[] = {
        {"no key field", {{"Plain", 10}}, 200, false, {}, false},
        {"no entries", TenFields(), 0, false, {}, true},
        {"deleted entries", TenFields(), 170, false, {}, true},
        {"cancelled", TenFields(), 170, true, {"Indexing aborted. Index files have been deleted."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InitIndexes();
        CloseAllFiles();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        std::mt19937 rng(7);
        auto entries = RandomEntries(rng, c.entries);
        for (auto& e : entries) e.resize(c.fields.size());
        MakeTestCatalog(dir.path(), "SONGS", c.fields, entries);
        gCatalogName = "SONGS";
        gDataFile = OpenCatalog(dir.path(), "SONGS");
        ASSERT_GT(gDataFile, 0);
        ReadCatalogSettings("SONGS", gSettings);
        std::vector<int32_t> deleted;
        // Every fifth entry from entry 2 is marked deleted before the rebuild.
        for (int32_t n = 2; n <= c.entries; n += 5) {
            Entry e = Stored(n);
            e.Status = kDeletedEntry;
            WriteEntry(e, gHeader, n, gDataFile);
        }
        for (int f : {1, 4}) {  // old files with a key no entry has
            int h = -1;
            ASSERT_EQ(OpenNDX(h, dir / IndexFileName(f, "SONGS"), 2), kNdxOk);
            AddKey(h, "stale", 99, 0);
            CloseNDX(h);
        }
        progress.opened = 0;
        msgs.OnPump([&] {
            if (c.cancel && progress.open) gGaugeCancel = true;
        });
        TextScreen screen;
        int enables = 0;
        // The callback adds one for each enable and subtracts one for each disable, so a balanced
        // run ends at 0.
        const bool ok = ReIndexCommand(screen, [&](bool on) { enables += on ? 1 : -1; });
        msgs.OnPump({});
        EXPECT_EQ(ok, !c.cancel);
        EXPECT_EQ(enables, 0);
        EXPECT_EQ(msgs.Texts(), c.messages);
        // A gauge opens only for 150 or more entries in a layout with key fields; "deleted
        // entries" with 170 opens one, and "no entries" opens none.
        EXPECT_EQ(progress.opened, c.entries >= 150 && c.fields.size() > 1 ? 1 : 0);
        EXPECT_EQ(IndexExists(0), false);
        for (int f : {1, 4}) {
            EXPECT_EQ(IndexExists(f), c.filesAfter || c.fields.size() == 1) << f;
            if (c.filesAfter) EXPECT_EQ(IndexWalk(f), ExpectedOrder({f}));
            if (c.fields.size() == 1) EXPECT_EQ(IndexWalk(f), std::vector<int32_t>{99});  // not a key field: left alone
        }
        msgs.Clear();
    }
}

}  // namespace
