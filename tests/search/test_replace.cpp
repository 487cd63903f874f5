#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "dialogs/gauge.h"
#include "replacekit.h"
#include "search/replace.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/ndx.h"

namespace {

class ReplaceTest : public CatalogTest {
protected:
    int32_t RunField(int field, const Text& find, const Text& replacement, bool matchCase = false,
                     int32_t start = 1) {
        gSearchText = find;
        gReplaceText = replacement;
        gReplaceField = field;
        gReplaceStart = start;
        gCaseSensitive = matchCase;
        gReplaceAll = false;
        return FieldReplace(screen);
    }
    int32_t RunGlobal(const Text& find, const Text& replacement) {
        gSearchText = find;
        gReplaceText = replacement;
        gReplaceStart = 1;
        gCaseSensitive = false;
        gReplaceAll = true;
        return GlobalReplace(screen);
    }
};

const std::vector<FieldSpec> kTitleNotes = {{"Title", 10, kKeyField}, {"Notes", 254}};

}  // namespace

TEST(ReplaceStart, EmptyAndZeroAreTheFirstEntryAndTooLargeAnswersZero) {
    struct Case {
        const char* typed;
        int32_t count;
        int32_t start;
    } cases[] = {
        {"", 5, 1}, {"0", 5, 1}, {"000", 5, 1}, {"5", 5, 5}, {"6", 5, 0}, {"", 0, 0},
        {"0", 0, 0}, {"99999999999999999999", 5, 0}, {"16777216", 16777216, 16777216},
        {"2a", 5, 0}, {"-1", 5, 0}, {" 2", 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceStartFrom(c.typed, c.count), c.start) << c.typed << " of " << c.count;
}

TEST_F(ReplaceTest, StoredTextAfterAFieldReplace) {
    const std::string longText(254, 'a');
    struct Case {
        int field;
        const char* text;
        std::string find;
        std::string replacement;
        bool matchCase;
        std::string stored;
    } cases[] = {
        {0, "abcdefghij", "j", "xyz", false, "abcdefghix"},  // cut at the field's length
        {0, "banana", "a", "aa", false, "baanaanaa"},        // inserted text is not searched again
        {0, "whole", "whole", "", false, ""},                // replaced by nothing: still a change
        {0, "Love Me", "love", "Hate", false, "Hate Me"},
        {0, "Love Me", "love", "Hate", true, "Love Me"},
        {0, "Love Me", "Love", "Hate", true, "Hate Me"},
        {0, "caf\xE9 au", "CAF\xC9", "bar", false, "bar au"},  // accented letters fold too
        {0, "caf\xE9 au", "CAF\xC9", "bar", true, "caf\xE9 au"},
        {1, longText.c_str(), "a", std::string(300, 'b'), false, std::string(254, 'b')},
        {1, "x", "x", std::string(1000, 'y'), false, std::string(254, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 20) + " / " + c.find);
        Close();
        std::vector<std::string> texts(2);
        texts[static_cast<size_t>(c.field)] = c.text;
        Open(kTitleNotes, {texts});
        msgs.Clear();
        const bool changes = c.stored != RTrim(c.text);
        EXPECT_EQ(RunField(c.field, c.find, c.replacement, c.matchCase), changes ? 1 : 0);
        EXPECT_EQ(StoredText(1, c.field), c.stored);
        EXPECT_EQ(Stored(1).Field[static_cast<size_t>(c.field)].size(), c.field == 0 ? 10u : 254u);
        EXPECT_EQ(msgs.Texts(), changes ? std::vector<std::string>{} : std::vector<std::string>{"No Matches Found"});
        EXPECT_EQ(msgs.beeps, changes ? 0 : 1);
    }
}

TEST_F(ReplaceTest, AKeyFieldReplacedIsFiledUnderItsNewText) {
    Open(kTitleNotes, {{"Love One"}, {"Rain"}, {"Love Two"}});
    EXPECT_EQ(RunField(0, "Love", "Hate"), 2);
    EXPECT_EQ(Lookup(0, "Hate One"), 1);
    EXPECT_EQ(Lookup(0, "Hate Two"), 3);
    EXPECT_EQ(Lookup(0, "Love One"), 0);
    EXPECT_EQ(Lookup(0, "Love Two"), 0);
    EXPECT_EQ(Indexed(0), (std::vector<int32_t>{1, 3, 2}));  // each entry once
}

// A key index that cannot be opened is told once in a run: whether its own field changes
// in every entry, or another key field does and the run opens the indexes again to commit
// its keys. The run replaces all the same, and the index that opens follows.
TEST_F(ReplaceTest, ABrokenKeyIndexIsToldOncePerRun) {
    struct Case {
        const char* what;
        const char* broken;
        int keptField;  // the key field whose index opens
        int32_t count;
    } cases[] = {
        {"the replaced field's index", "CDSXXX00.WDX", 1, 50},
        {"another key field's index, opened at each commit", "CDSXXX01.WDX", 0, kReplaceCommitEvery + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        Open({{"Title", 10, kKeyField}, {"Artist", 10, kKeyField}},
             std::vector<std::vector<std::string>>(static_cast<size_t>(c.count), {"Love song", "Ann"}));
        InitIndexes();
        WriteFileBytes(dir / c.broken, "this is no index file, just some text of a different program");
        msgs.Clear();
        EXPECT_EQ(RunField(0, "Love", "Hate"), c.count);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].title, "ERROR OPENING INDEX FILE");
        EXPECT_EQ(StoredText(1, 0), "Hate song");
        EXPECT_EQ(StoredText(c.count, 0), "Hate song");
        EXPECT_EQ(Indexed(c.keptField).size(), static_cast<size_t>(c.count));
    }
}

TEST_F(ReplaceTest, GlobalReplaceTreatsEveryFieldAndRewritesTheEntryOnce) {
    Open({{"Title", 10, kKeyField}, {"Artist", 10}, {"Notes", 20}}, {{"red sky", "red", "a red day"}, {"blue"}});
    DisarmFaults();
    EXPECT_EQ(RunGlobal("RED", "green"), 1);  // one entry rewritten
    EXPECT_EQ(FaultChecksPassed(), 1);       // in one write
    const Entry e = Stored(1);
    EXPECT_EQ(RTrim(e.Field[0]), "green sky");
    EXPECT_EQ(RTrim(e.Field[1]), "green");
    EXPECT_EQ(RTrim(e.Field[2]), "a green day");
    EXPECT_EQ(StoredText(2, 0), "blue");
    EXPECT_EQ(Indexed(0), (std::vector<int32_t>{2, 1}));
}

TEST_F(ReplaceTest, DeletedEntriesAreTreatedAndStayDeletedFromTheStartingEntryOn) {
    Open(kTitleNotes, {{"old 1"}, {"old 2"}, {"old 3"}, {"old 4"}});
    MarkDeleted(3);
    EXPECT_EQ(RunField(0, "old", "new", false, 2), 3);
    EXPECT_EQ(StoredText(1, 0), "old 1");  // before the starting entry
    EXPECT_EQ(StoredText(2, 0), "new 2");
    EXPECT_EQ(StoredText(3, 0), "new 3");
    EXPECT_EQ(Stored(3).Status, kDeletedEntry);
    EXPECT_EQ(Stored(2).Status, kActiveEntry);
    EXPECT_EQ(StoredText(4, 0), "new 4");
}

TEST_F(ReplaceTest, TheRunShowsItsGaugeDisablesTheWindowAndErasesTheScreen) {
    std::vector<std::vector<std::string>> entries(300, {"x"});
    Open(kTitleNotes, entries);
    screen.SetFieldText(0, "on screen");
    gCurrentEntry = 2;
    bool disabledDuringRun = false;
    msgs.OnPump([&] { disabledDuringRun = disabledDuringRun || !screen.windowEnabled; });
    EXPECT_EQ(RunGlobal("x", "y"), 300);
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(screen.windowEnabled);
    EXPECT_FALSE(gGaugeShown);
    EXPECT_EQ(screen.fields[0], "");
    EXPECT_EQ(gCurrentEntry, gHeader.EntryCount + 1);

    msgs.Clear();
    EXPECT_EQ(RunField(0, "nowhere", "y"), 0);  // nothing matches: the screen is erased too
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"No Matches Found"});
    EXPECT_EQ(msgs.beeps, 1);
    EXPECT_TRUE(screen.windowEnabled);
}

TEST_F(ReplaceTest, CancelKeepsTheEntriesAlreadyRewritten) {
    std::vector<std::vector<std::string>> entries;
    for (int i = 1; i <= 400; ++i) entries.push_back({"old " + std::to_string(i)});
    Open(kTitleNotes, entries);
    int pumps = 0;
    msgs.OnPump([&] {
        if (++pumps == 11) gGaugeCancel = true;  // during the tenth step's pump
    });
    const int32_t reached = 10 * GaugeStepFor(400) - 1;
    EXPECT_EQ(RunField(0, "old", "new"), reached);
    for (int32_t n = 1; n <= 400; ++n) {
        const std::string expect = (n <= reached ? "new " : "old ") + std::to_string(n);
        ASSERT_EQ(StoredText(n, 0), expect) << n;
        ASSERT_EQ(Lookup(0, expect), n);
    }
    EXPECT_TRUE(msgs.Texts().empty());
}

TEST_F(ReplaceTest, ReadOnlyUseRefusesBeforeReadingAnything) {
    Open(kTitleNotes, {{"old"}});
    const std::string before = FileDigest(dir / "CDS.DAT");
    gSharedSettings.SecurityCode = -1;
    EXPECT_EQ(RunField(0, "old", "new"), 0);
    EXPECT_EQ(RunGlobal("old", "new"), 0);
    EXPECT_EQ(FileDigest(dir / "CDS.DAT"), before);
    EXPECT_TRUE(msgs.Texts().empty());
    EXPECT_EQ(msgs.pumps, 0);
}

// A replace killed while its gauge pumps leaves every record wholly old or wholly new:
// new exactly for the entries reached, the header as it was, and each entry once in the
// key index under its old or its new key.
TEST_F(ReplaceTest, AKilledRunLeavesEachRecordOldOrNew) {
    struct Case {
        int count;
        int killAt;  // the pump that ends the child
    } cases[] = {{400, 1}, {400, 2}, {400, 40}, {400, 101}, {2400, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.killAt));
        std::vector<std::vector<std::string>> entries;
        for (int i = 1; i <= c.count; ++i) entries.push_back({(i % 3 == 0 ? "Rain " : "Love ") + std::to_string(i)});
        const int step = GaugeStepFor(c.count);
        Close();
        Open(kTitleNotes, entries);
        const int recLen = gHeader.RecordLength;
        const std::string old = ReadFileBytes(dir / "CDS.DAT");
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int pumps = 0;
            msgs.OnPump([&] {
                if (++pumps == c.killAt) _exit(0);
            });
            RunField(0, "love", "Hate");
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        Close();
        Reopen();
        const std::string now = ReadFileBytes(dir / "CDS.DAT");
        ASSERT_EQ(now.size(), old.size());
        EXPECT_EQ(now.substr(0, static_cast<size_t>(recLen)), old.substr(0, static_cast<size_t>(recLen)));
        // The pump that killed it ran in the step of entry (killAt - 1) * step (the first
        // pump is the gauge's own, before any entry).
        const int reached = c.killAt == 1 ? 0 : (c.killAt - 1) * step - 1;
        std::multiset<int32_t> indexed;
        for (int32_t n : Indexed(0)) indexed.insert(n);
        // Key changes are committed every kReplaceCommitEvery changed entries.
        int committed = 0;
        for (int n = 1; n <= reached; ++n) committed += n % 3 != 0;
        committed -= committed % kReplaceCommitEvery;
        int changedSoFar = 0;
        for (int n = 1; n <= c.count; ++n) {
            const bool changes = n % 3 != 0;
            const std::string oldText = entries[static_cast<size_t>(n - 1)][0];
            const std::string newText = changes ? "Hate " + std::to_string(n) : oldText;
            const std::string expect = n <= reached ? newText : oldText;
            const std::string record = now.substr(static_cast<size_t>(n * recLen), static_cast<size_t>(recLen));
            ASSERT_EQ(StoredText(n, 0), expect) << n;
            ASSERT_EQ(record.substr(14), old.substr(static_cast<size_t>(n * recLen + 14), static_cast<size_t>(recLen - 14)))
                << n;  // nothing beyond the title moved
            ASSERT_EQ(indexed.count(n), 1u) << n;
            const int h = OpenFieldIndex(0, "CDS", 0);
            const bool filedNew = FindIndexKey(h, newText) == n;
            const bool filed = filedNew || FindIndexKey(h, oldText) == n;
            CloseIndexFile(h);
            ASSERT_TRUE(filed) << n;
            if (changes && ++changedSoFar <= committed) ASSERT_TRUE(filedNew) << n;
        }
    }
}

// The k-th write of a run fails (a full disk): the entries written before it are new, the
// others old, every key in step with its entry, the failure told once, the run stopped.
TEST_F(ReplaceTest, AFailedWriteStopsTheRunWithTheKeysInStep) {
    struct Case {
        bool everyOther;  // every other entry changes, so each write holds one entry
        long failAt;
    } cases[] = {{true, 1}, {true, 2}, {true, 40}, {false, 1}, {false, 3}};
    const int count = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.everyOther) + " " + std::to_string(c.failAt));
        std::vector<std::vector<std::string>> entries;
        for (int i = 1; i <= count; ++i)
            entries.push_back({(c.everyOther && i % 2 == 0 ? "Rain " : "Love ") + std::to_string(i)});
        Close();
        Open(kTitleNotes, entries);
        const std::string header = ReadFileBytes(dir / "CDS.DAT").substr(0, static_cast<size_t>(gHeader.RecordLength));
        msgs.Clear();
        ArmFault(c.failAt, FaultAction::Fail, ENOSPC);
        const int32_t written = RunField(0, "love", "Hate");
        DisarmFaults();
        EXPECT_EQ(msgs.Texts().size(), 1u);
        EXPECT_NE(msgs.Texts().front(), "No Matches Found");
        EXPECT_EQ(ReadFileBytes(dir / "CDS.DAT").substr(0, header.size()), header);
        if (c.everyOther) EXPECT_EQ(written, c.failAt - 1);
        EXPECT_EQ(written > 0, c.failAt > 1);
        int32_t seenNew = 0;
        bool oldSeen = false;
        for (int32_t n = 1; n <= count; ++n) {
            const Text stored = StoredText(n, 0);
            const bool isNew = stored.rfind("Hate", 0) == 0;
            const bool changes = stored.rfind("Rain", 0) != 0;
            if (changes && !isNew) oldSeen = true;
            ASSERT_FALSE(isNew && oldSeen) << n;  // the new entries come first
            if (isNew) ++seenNew;
            ASSERT_EQ(Lookup(0, stored), n) << n;
        }
        EXPECT_EQ(seenNew, written);
        EXPECT_EQ(Indexed(0).size(), static_cast<size_t>(count));
    }
}

// A write of gathered records stops part way (a short write that puts the first half of
// its bytes, then fails): the entries whose new record is on disk count as rewritten, and
// every entry is filed under the title it has on disk, also the one whose record the write
// cut. Records are 281 bytes, the title at bytes 4 to 13: half of an odd number of records
// ends at byte 140 of the middle one, after its title.
TEST_F(ReplaceTest, AWriteThatStopsPartWayKeepsEachEntryFiledAsOnDisk) {
    const std::string farNotes = std::string(200, '-') + " love";  // changed beyond byte 140
    struct Case {
        const char* name;
        int count;
        std::vector<int> unchanged;  // entries that do not match
        bool global;                 // the notes, far in, change too
        long failAt;                 // the write that stops part way
        int newTitles;               // changed entries, in order, whose new title is on disk
        int32_t written;
    } cases[] = {
        {"nine in one write, the fifth cut after its title", 9, {}, false, 1, 5, 5},
        {"eight in one write, cut between the fourth and fifth", 8, {}, false, 1, 4, 4},
        {"the fifth cut between its new title and old notes", 9, {}, true, 1, 5, 4},
        {"one entry a write, the third cut", 9, {2, 4, 6, 8}, false, 3, 3, 3},
        {"the second write of five, its third cut", 9, {4}, false, 2, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> entries;
        for (int i = 1; i <= c.count; ++i) {
            const bool skip = std::find(c.unchanged.begin(), c.unchanged.end(), i) != c.unchanged.end();
            entries.push_back({(skip ? "Rain " : "Love ") + std::to_string(i), c.global ? farNotes : "notes"});
        }
        Close();
        Open(kTitleNotes, entries);
        ASSERT_EQ(gHeader.RecordLength, 281);
        const std::string header = ReadFileBytes(dir / "CDS.DAT").substr(0, 281);
        msgs.Clear();
        ArmFault(c.failAt, FaultAction::ShortWrite, ENOSPC);
        const int32_t written = c.global ? RunGlobal("love", "Hate") : RunField(0, "love", "Hate");
        DisarmFaults();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"The disk is full."});
        EXPECT_EQ(ReadFileBytes(dir / "CDS.DAT").substr(0, header.size()), header);
        int changedSoFar = 0;
        int32_t wholeNew = 0;
        for (int32_t n = 1; n <= c.count; ++n) {
            const std::string oldTitle = entries[static_cast<size_t>(n - 1)][0];
            const bool changes = oldTitle.rfind("Love", 0) == 0;
            const bool titleNew = changes && ++changedSoFar <= c.newTitles;
            const Text title = StoredText(n, 0);
            ASSERT_EQ(title, titleNew ? "Hate " + std::to_string(n) : oldTitle) << n;
            ASSERT_EQ(Lookup(0, title), n) << n;
            const std::string newNotes = c.global ? std::string(200, '-') + " Hate" : "notes";
            if (titleNew && StoredText(n, 1) == newNotes) ++wholeNew;
        }
        EXPECT_EQ(wholeNew, written);
        EXPECT_EQ(Indexed(0).size(), static_cast<size_t>(c.count));
    }
}
