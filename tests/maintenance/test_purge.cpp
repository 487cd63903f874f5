/*
 * Tests EliminateDeleted on a small catalog that is opened as the current one and marked sorted.
 * After a Yes answer, the kept entries close up in their old order and are renumbered. The
 * key-field indexes follow the new numbers, and the catalog is marked unsorted on disk and on the
 * screen. A No answer, or a catalog with no deleted entry, leaves every file byte for byte as it
 * was. The last test checks the window disabling and the progress gauge around the run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "entry/mainstate.h"
#include "maintenance/purge.h"
#include "platform/scripted_progress.h"
#include "rewritekit.h"

namespace {

// Title and Code are key fields, so the catalog has indexes for fields 0 and 2. The widths 6, 4
// and 5 cut the texts, so "cdelta" is stored as "cdelt".
const std::vector<FieldSpec> kFields = {{"Title", 6, kKeyField}, {"Note", 4}, {"Code", 5, kKeySumField}};

// Each entry's Note is "n" and the title's first letter; its Code is "c" and the title.
KitEntry Make(const std::string& title, int32_t status, int32_t memo = 0) {
    return {{title, "n" + title.substr(0, 1), "c" + title}, status, 1, 1, memo};
}

class PurgeTest : public ZelTest {
protected:
    TextScreen screen;
    // Opens CAT as the current catalog, marked sorted.
    void Open(const std::vector<KitEntry>& entries) {
        MakeKitCatalog(dir.path(), "CAT", kFields, entries);
        ASSERT_TRUE(OpenAsCurrent("CAT"));
        // Open marks the catalog sorted on disk so that a purge can be seen clearing the mark.
        gSettings.Sorted = 1;
        ASSERT_TRUE(WriteCatalogSettings("CAT", gSettings));
    }
    bool Purge(PurgeResult* r = nullptr) {
        // Purge answers Yes to the confirmation before it runs.
        msgs.Answer(MsgAnswer::Yes);
        return EliminateDeleted(screen, {}, r);
    }
    // Files lists each file of the directory as name=digest, sorted, so a whole directory can be
    // compared before and after.
    std::vector<std::string> Files() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string() + "=" + FileDigest(e.path().string()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PurgeTest, KeptEntriesCloseUpAndTheirKeysFollow) {
    Open({Make("delta", kActiveEntry, 4), Make("alpha", kDeletedEntry), Make("echo", kActiveEntry),
          Make("bravo", kDeletedEntry), Make("charly", kActiveEntry, 9)});
    const auto oldBytes = ReadFileBytes(dir / "CAT.DAT");
    // A search holds the title index open.
    mSearchIndex = OpenFieldIndex(0, "CAT", 0);
    PurgeResult r;
    ASSERT_TRUE(Purge(&r));
    EXPECT_EQ(r.kept, 3);
    EXPECT_EQ(r.removed, 2);
    // The purge closes the open search index and sets its handle to -1.
    EXPECT_EQ(mSearchIndex, -1);
    EXPECT_EQ(msgs.shown.at(0).text, "This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?");
    EXPECT_EQ(msgs.shown.at(0).buttons, MsgButtons::YesNo);
    EXPECT_EQ(msgs.shown.at(0).icon, MsgIcon::Question);
    EXPECT_EQ(msgs.shown.size(), 1u);

    EXPECT_EQ(gHeader.EntryCount, 3);
    EXPECT_EQ(gCurrentEntry, 4);
    EXPECT_EQ(EntryLines(dir.path(), "CAT"),
              (std::vector<std::string>{"5 1/1/4|delta |nd  |cdelt", "5 1/1/0|echo  |ne  |cecho", "5 1/1/9|charly|nc  |cchar"}));
    // The alphabetical walk: charly (old 5, now 3), delta (1), echo (old 3, now 2).
    EXPECT_EQ(IndexOrder(dir.path(), "CAT", 0), "3 1 2 ");
    EXPECT_EQ(IndexOrder(dir.path(), "CAT", 2), "3 1 2 ");
    gCatalogDir = dir.path();
    int h = OpenFieldIndex(0, "CAT", 0);
    EXPECT_EQ(FindIndexKey(h, "CHARLY"), 3);
    EXPECT_NE(FindIndexKey(h, "ALPHA"), 2);  // the removed keys are gone
    EXPECT_EQ(FindIndexKey(h, "BRAVO"), 3);
    CloseIndexFile(h);

    // Unsorted, on the disk and on the screen; the data file keeps its length and the old
    // bytes of the slots past the new last entry.
    EXPECT_EQ(gSettings.Sorted, 0);
    EXPECT_EQ(screen.Panel(kPanelSorted), "UNSORTED");
    CatalogSettings stored;
    ReadCatalogSettings("CAT", stored);
    EXPECT_EQ(stored.Sorted, 0);
    const auto newBytes = ReadFileBytes(dir / "CAT.DAT");
    const size_t rl = static_cast<size_t>(gHeader.RecordLength);
    ASSERT_EQ(newBytes.size(), oldBytes.size());
    // The file keeps its old size: slots 4 and 5, which held old entries past the new last one,
    // keep their old bytes, as does the part of slot 0 after kHeaderBytes.
    EXPECT_EQ(newBytes.substr(4 * rl), oldBytes.substr(4 * rl));
    EXPECT_EQ(newBytes.substr(kHeaderBytes, rl - kHeaderBytes), oldBytes.substr(kHeaderBytes, rl - kHeaderBytes));
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
}

TEST_F(PurgeTest, EdgeCasesOfWhatIsDeleted) {
    struct Case {
        const char* what;
        std::vector<int32_t> statuses;
        int32_t kept;
        std::string titleOrder;
    };
    const Case cases[] = {
        {"deleted only at the end", {5, 5, 5, 9, 9}, 3, "1 2 3 "},
        {"all deleted", {9, 9, 9}, 0, ""},
        {"deleted only at the start", {9, 5, 5}, 2, "1 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old files are closed and the data file removed, so each case builds its catalog
        // anew.
        CloseAllFiles();
        std::filesystem::remove(dir / "CAT.DAT");
        std::vector<KitEntry> entries;
        // Titles run "ax", "bx" and so on, in entry-number order.
        for (size_t i = 0; i < c.statuses.size(); ++i) entries.push_back(Make(std::string(1, static_cast<char>('a' + i)) + "x", c.statuses[i]));
        Open(entries);
        ASSERT_TRUE(Purge());
        EXPECT_EQ(gHeader.EntryCount, c.kept);
        EXPECT_EQ(static_cast<int32_t>(EntryLines(dir.path(), "CAT").size()), c.kept);
        EXPECT_EQ(IndexOrder(dir.path(), "CAT", 0), c.titleOrder);
        EXPECT_EQ(gSettings.Sorted, 0);
        // The data file stays at slot 0 plus one slot per old entry, even when every entry is
        // removed.
        EXPECT_EQ(std::filesystem::file_size(dir / "CAT.DAT"), (c.statuses.size() + 1) * static_cast<size_t>(gHeader.RecordLength));
    }
}

TEST_F(PurgeTest, NothingDeletedOrNoLeavesEveryFileAsItWas) {
    Open({Make("one", kActiveEntry), Make("two", kDeletedEntry)});
    const auto before = Files();
    msgs.Answer(MsgAnswer::No);
    // Answering No makes EliminateDeleted return false before it writes anything.
    EXPECT_FALSE(EliminateDeleted(screen, {}));
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(gHeader.EntryCount, 2);

    CloseAllFiles();
    Open({Make("one", kActiveEntry), Make("two", kActiveEntry)});
    const auto clean = Files();
    PurgeResult r;
    // With no deleted entry, the purge still returns true but removes nothing, and the catalog
    // stays sorted.
    ASSERT_TRUE(Purge(&r));
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(Files(), clean);
    EXPECT_EQ(gSettings.Sorted, 1);
}

TEST_F(PurgeTest, GaugeRunsWithoutCancelAndTheWindowIsDisabledMeanwhile) {
    ScriptedProgress progress;
    std::vector<KitEntry> entries;
    // Every third entry (i % 3 == 0) is deleted, so 100 of the 300 are removed and 200 are kept.
    for (int i = 0; i < 300; ++i) entries.push_back(Make("t" + std::to_string(i), i % 3 ? kActiveEntry : kDeletedEntry));
    Open(entries);
    std::vector<bool> states;
    msgs.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(EliminateDeleted(screen, [&](bool on) { states.push_back(on); }));
    // The window-enable callback is called once to disable the window and once to enable it again.
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    EXPECT_EQ(progress.message, "Purging deleted entries....");
    EXPECT_FALSE(progress.cancellable);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(gHeader.EntryCount, 200);
}

}  // namespace
