// Next and Previous through every kind of result, and the list commands, Global Search
// and Find Deleted to the main window and to a recording destination.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "dialogs/scripted_prompts.h"
#include "entry/navigation.h"
#include "platform/scripted_printer.h"
#include "reports/reportsinks.h"
#include "search/criteria.h"
#include "search/listcommands.h"
#include "search/walkers.h"
#include "songsfixture.h"
#include "storage/text1252.h"

namespace {

using Texts = std::vector<std::string>;

// The songs again, with a Names field 20 (entry 7 holds "lobby AN.bmp" there) and entries
// 5 and 9 deleted. Title keys in index order: "" (7), Love Me (4), Lovelorn (5, deleted),
// Lovely (2), Mellow (1), Midnight Bl (8), Midnight Al (9, deleted), Midnight Bz (10),
// Miller (6), Nash (3).
class ListsTest : public SearchTest {
protected:
    // The catalog has kFieldCount fields, each "Unused" with width 0, except Title, Artist and a
    // 20-wide Names field at index 20. Entry 7 (songs[6]) is widened to every field so that its
    // Names value can be set.
    ListsTest() {
        std::vector<FieldSpec> layout(kFieldCount, FieldSpec{"Unused", 0, kPlainField});
        layout[0] = kLayout[0];
        layout[1] = kLayout[1];
        layout[20] = {"Names", 20, kPlainField};
        std::vector<std::vector<std::string>> songs = kSongs;
        songs[6].resize(kFieldCount);
        songs[6][20] = "lobby AN.bmp";
        MakeTestCatalog(dir.path(), "LISTS", layout, songs);
        OpenTestCatalog("LISTS");
        // Entries 5 and 9 are marked deleted before the rebuild, so their keys are still in the
        // Title index. RegisterWalkers then fills the Next and Previous walker tables that the
        // destructor empties again.
        for (int32_t n : {5, 9}) SetStatus(n, kDeletedEntry);
        EXPECT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
        RegisterWalkers();
    }
    ~ListsTest() override {
        for (auto* walkers : {&gNextWalkers, &gPrevWalkers}) walkers->fill(nullptr);
    }
    void SetStatus(int32_t n, int32_t status) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        e.Status = status;
        WriteEntry(e, gHeader, n, gDataFile);
    }
    // Makes entry n a blank slot: a record of zero bytes (status 0), as reserved space is.
    void BlankSlot(int32_t n) {
        const std::vector<char> zeros(static_cast<size_t>(gHeader.RecordLength), 0);
        ASSERT_TRUE(FileWrite(gDataFile, static_cast<int64_t>(n) * gHeader.RecordLength, zeros.data(), zeros.size()));
    }
    // Only NextEntry changes. The walker table uses this to plant a bad link and to undo a chain
    // between cases.
    void SetLink(int32_t n, int32_t next) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        e.NextEntry = next;
        WriteEntry(e, gHeader, n, gDataFile);
    }
    Text TitleOf(int32_t n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return RTrim(e.Field[0]);
    }
    // Holds the Title index at entry n's key, as a command to the main window leaves it.
    void HoldIndexAt(int32_t n) {
        CloseHeldIndex();
        mSearchIndex = OpenFieldIndex(0, gCatalogName, 0);
        ASSERT_GT(mSearchIndex, -1);
        for (int32_t at = FirstIndexKey(mSearchIndex); at != n; at = NextIndexKey(mSearchIndex)) ASSERT_GT(at, 0);
    }
    // gReportDest is set together with the recording sink, so the command under test sends its
    // output to that sink.
    std::shared_ptr<SinkRecord> Record(int dest) {
        gReportDest = dest;
        return InstallRecordingSink(dest);
    }
    // Builds the callback a command runs for its dialog. It sets gDialogCancelled to !ok and runs
    // onOk only on OK, where the dialog's values are filled in.
    static std::function<void()> Dialog(bool ok, const std::function<void()>& onOk = {}) {
        return [ok, onOk] {
            gDialogCancelled = !ok;
            if (ok && onOk) onOk();
        };
    }
    void ListAlpha(bool ok = true) { ListAlphaCommand(screen, Dialog(ok, [] { gKeyField = 0; })); }
    // gCaseSensitive is set before the command runs, since AcceptGlobalSearch is reached only from
    // inside its dialog callback.
    void GlobalSearch(const Text& text, bool matchCase) {
        gCaseSensitive = matchCase;
        GlobalSearchCommand(screen, Dialog(true, [text] { ASSERT_TRUE(AcceptGlobalSearch(text)); }));
    }
    void ListRange(int32_t start, int32_t end) {
        ListRangeCommand(screen, Dialog(true, [start, end] {
                             gRangeStart = start;
                             gRangeEnd = end;
                         }));
    }
    // Checks everything the main window shows for entry n in a mode: the current entry, the mode
    // and its panel text, the entry panel, the Title field, a live window and no hourglass.
    void ExpectShown(int32_t n, int mode) {
        EXPECT_EQ(gCurrentEntry, n);
        EXPECT_EQ(gNavMode, mode);
        EXPECT_EQ(screen.Panel(kPanelSearchMode), NavModeText(mode));
        EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # " + std::to_string(n));
        EXPECT_EQ(screen.FieldText(0), TitleOf(n));
        EXPECT_TRUE(screen.windowEnabled);
        EXPECT_FALSE(hourglass.busy);
    }
};

// ---------------------------------------------------------------------------
// The walkers
// ---------------------------------------------------------------------------

TEST_F(ListsTest, WalkersFindTheNextMemberOrReportTheEnd) {
    // Each row calls one walker straight out of the tables by its mode number: 2 sequential or
    // chained, 3 alphabetical search, 4 global, 5 range, 6 alphabetical list and 7 deleted. It
    // checks the walker's answer, its message and its beep.
    constexpr bool kNext = true;
    constexpr bool kPrev = false;
    struct Case {
        const char* what;
        int mode;
        Lines criteria;     // modes 2 and 3, on key field 0
        Numbers chain;      // mode 2: the sorted chain (empty: unsorted)
        int32_t badLinkOf;  // mode 2: this entry's NextEntry points past EntryCount
        Lines end;          // modes 3 and 6: the ending point
        Text text;          // mode 4
        int32_t rangeStart, rangeEnd;  // mode 5
        int32_t heldAt;     // modes 3 and 6: the index's position (0: at the shown entry)
        int32_t shown;
        bool next;
        int32_t answer;
        const char* message;  // "" = none
        bool beep;
    };
    // Example: "seq: criteria pass the deleted entry by" starts at 4 and asks for Artist Ann. It
    // passes 5 (deleted), 6 (Cy) and 7 (Bob) and lands on 8. In "chain: a cycle ends the walk",
    // SetChain stops at the second 4, which leaves 1 linked back to 4. Nothing matches Zed, so the
    // walk must stop at No Match Found and not loop forever.
    const std::vector<Case> cases = {
        {"seq: no criteria takes the deleted entry", 2, {}, {}, 0, {}, "", 0, 0, 0, 4, kNext, 5, "", false},
        {"seq: criteria pass the deleted entry by", 2, {{1, "Ann"}}, {}, 0, {}, "", 0, 0, 0, 4, kNext, 8, "", false},
        {"seq: previous with criteria", 2, {{1, "Ann"}}, {}, 0, {}, "", 0, 0, 0, 8, kPrev, 4, "", false},
        {"seq: next at the last entry", 2, {{1, "Ann"}}, {}, 0, {}, "", 0, 0, 0, 10, kNext, 10, "No Match Found", true},
        {"seq: previous reports without a beep", 2, {{1, "Ann"}}, {}, 0, {}, "", 0, 0, 0, 1, kPrev, 1, "No Match Found", false},
        {"chain: next link", 2, {}, {4, 2, 1, 6, 3}, 0, {}, "", 0, 0, 0, 4, kNext, 2, "", false},
        {"chain: criteria", 2, {{1, "Ann"}}, {4, 2, 1, 6, 3}, 0, {}, "", 0, 0, 0, 4, kNext, 1, "", false},
        {"chain: previous with criteria", 2, {{1, "Ann"}}, {4, 2, 1, 6, 3}, 0, {}, "", 0, 0, 0, 1, kPrev, 4, "", false},
        {"chain: no criteria takes the deleted entry", 2, {}, {4, 5, 8, 2}, 0, {}, "", 0, 0, 0, 4, kNext, 5, "", false},
        {"chain: criteria pass the deleted entry by", 2, {{1, "Ann"}}, {4, 5, 8, 2}, 0, {}, "", 0, 0, 0, 4, kNext, 8, "", false},
        {"chain: previous with criteria passes it by", 2, {{1, "Ann"}}, {4, 5, 8, 2}, 0, {}, "", 0, 0, 0, 8, kPrev, 4, "", false},
        {"chain: next at its end", 2, {}, {4, 2, 1, 6, 3}, 0, {}, "", 0, 0, 0, 3, kNext, 3, "No Match Found", true},
        {"chain: previous at its start", 2, {}, {4, 2, 1, 6, 3}, 0, {}, "", 0, 0, 0, 4, kPrev, 4, "No Match Found", false},
        {"chain: a cycle ends the walk", 2, {{1, "Zed"}}, {4, 2, 1, 4}, 0, {}, "", 0, 0, 0, 4, kNext, 4, "No Match Found", true},
        {"chain: a link past the entries ends it", 2, {{1, "Zed"}}, {4, 2, 1, 6, 3}, 1, {}, "", 0, 0, 0, 4, kNext, 4, "No Match Found", true},
        {"alpha: next match", 3, {{0, "M"}}, {}, 0, {}, "", 0, 0, 0, 1, kNext, 8, "", false},
        {"alpha: the shown entry and a deleted key passed over", 3, {{0, "Lo"}}, {}, 0, {}, "", 0, 0, 7, 4, kNext, 2, "", false},
        {"alpha: previous over a deleted key", 3, {{0, "Lo"}}, {}, 0, {}, "", 0, 0, 0, 2, kPrev, 4, "", false},
        {"alpha: the key leaves the range", 3, {{0, "Lo"}}, {}, 0, {}, "", 0, 0, 0, 2, kNext, 2, "You are at the end.", true},
        {"alpha: the ending point", 3, {}, {}, 0, {{0, "M"}}, "", 0, 0, 0, 6, kNext, 6, "You are at the end.", true},
        {"alpha: previous at the range's start", 3, {{0, "Lo"}}, {}, 0, {}, "", 0, 0, 0, 4, kPrev, 4, "You are at the beginning.", true},
        {"global: a deleted entry with the text", 4, {}, {}, 0, {}, "ann", 0, 0, 0, 4, kNext, 5, "", false},
        {"global: field 20", 4, {}, {}, 0, {}, "LOBBY", 0, 0, 0, 10, kPrev, 7, "", false},
        {"global: next at the last entry", 4, {}, {}, 0, {}, "ann", 0, 0, 0, 10, kNext, 10, "No matches found.", true},
        {"global: previous at entry 1", 4, {}, {}, 0, {}, "ann", 0, 0, 0, 1, kPrev, 1, "No matches found.", true},
        {"range: next shows a deleted entry", 5, {}, {}, 0, {}, "", 3, 6, 0, 4, kNext, 5, "", false},
        {"range: previous", 5, {}, {}, 0, {}, "", 3, 6, 0, 4, kPrev, 3, "", false},
        {"range: next at its end", 5, {}, {}, 0, {}, "", 3, 6, 0, 6, kNext, 6, "End of Current List", true},
        {"range: previous at its start", 5, {}, {}, 0, {}, "", 3, 6, 0, 3, kPrev, 3, "Start of Current List", true},
        {"range of one: next", 5, {}, {}, 0, {}, "", 5, 5, 0, 5, kNext, 5, "End of Current List", true},
        {"range of one: previous", 5, {}, {}, 0, {}, "", 5, 5, 0, 5, kPrev, 5, "Start of Current List", true},
        {"alpha list: a deleted entry shown", 6, {}, {}, 0, {{0, "M"}}, "", 0, 0, 0, 4, kNext, 5, "", false},
        {"alpha list: past the ending point", 6, {}, {}, 0, {{0, "M"}}, "", 0, 0, 0, 6, kNext, 3, "", false},
        {"alpha list: next at the last key", 6, {}, {}, 0, {{0, "M"}}, "", 0, 0, 0, 3, kNext, 0, "You are at the end.", true},
        {"alpha list: previous at the first key", 6, {}, {}, 0, {}, "", 0, 0, 0, 7, kPrev, 0, "You are at the beginning.", true},
        {"deleted: next", 7, {}, {}, 0, {}, "", 0, 0, 0, 5, kNext, 9, "", false},
        {"deleted: previous", 7, {}, {}, 0, {}, "", 0, 0, 0, 9, kPrev, 5, "", false},
        {"deleted: next past the last", 7, {}, {}, 0, {}, "", 0, 0, 0, 9, kNext, 9, "No More Deleted Records", true},
        {"deleted: previous before the first", 7, {}, {}, 0, {}, "", 0, 0, 0, 5, kPrev, 5, "Start of Current List", true},
        {"deleted: next on the last entry", 7, {}, {}, 0, {}, "", 0, 0, 0, 10, kNext, 10, "No More Deleted Records", true},
    };
    // Each case resets the state it reads. Sorted goes back to 0 so that only rows with a chain
    // walk one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        gSettings.Sorted = 0;
        if (!c.chain.empty()) SetChain(c.chain, c.chain.back());
        // The bad link points 50 past the last entry.
        if (c.badLinkOf) SetLink(c.badLinkOf, gHeader.EntryCount + 50);
        Criteria(c.criteria);
        SetList(gEndPoint, gEndPointCount, c.end);
        gSearchText = c.text;
        gCaseSensitive = false;
        gRangeStart = c.rangeStart;
        gRangeEnd = c.rangeEnd;
        // The alphabetical walkers read the held index. heldAt leaves it at another key than the
        // shown entry's. For example, held at 7's empty key with 4 shown, "Lo" skips 4 and deleted
        // 5 and answers Lovely (2).
        if (c.mode == kNavAlphaSearch || c.mode == kNavAlphaList) HoldIndexAt(c.heldAt ? c.heldAt : c.shown);
        gNavMode = c.mode;
        gCurrentEntry = c.shown;
        // The entry buffer and the screen are set to a marker so the checks below can prove that
        // the walker wrote only into scratch.
        gEntry = Entry{};
        gEntry.Field[0] = "on screen";
        screen.SetFieldText(0, "on screen");

        Entry scratch;
        const Walker& walker = (c.next ? gNextWalkers : gPrevWalkers)[static_cast<size_t>(c.mode)];
        ASSERT_TRUE(walker);
        EXPECT_EQ(walker(scratch), c.answer);
        // Only a walker that moved to another entry has to fill scratch with it. An answer of 0 or
        // of the shown entry leaves scratch unchecked.
        if (c.answer != 0 && c.answer != c.shown) {
            EXPECT_EQ(RTrim(scratch.Field[0]), TitleOf(c.answer));
        }
        // The alphabetical list rows at an end answer 0, while every other mode answers the shown
        // entry with its end message.
        EXPECT_EQ(msgs.Texts(), *c.message ? Texts{c.message} : Texts{});
        EXPECT_EQ(msgs.beeps, c.beep ? 1 : 0);
        // A walker changes nothing the caller owns.
        EXPECT_EQ(gCurrentEntry, c.shown);
        EXPECT_EQ(gEntry.Field[0], "on screen");
        EXPECT_EQ(gNavMode, c.mode);
        EXPECT_EQ(screen.FieldText(0), "on screen");
        EXPECT_FALSE(hourglass.busy);
        // The chain undo sets every NextEntry back to 0 but leaves PrevEntry as it is. The next
        // chain row rewrites the links it uses through SetChain.
        CloseHeldIndex();
        if (!c.chain.empty()) {
            // Undo the links for the next case.
            for (int32_t n = 1; n <= gHeader.EntryCount; ++n) SetLink(n, 0);
        }
    }
}

// A run to the main window leaves Find Deleted as the Next and Previous mode. Next at the last
// deleted entry stays put and gives its message once.
TEST_F(ListsTest, NextAndPreviousMoveTheScreenThroughARun) {
    // Find Deleted shows entry 5; Next goes to 9 and stays there; Previous comes back.
    gReportDest = kDestMainWindow;
    FindDeletedCommand(screen);
    ExpectShown(5, kNavFindDeleted);
    NextEntry(screen);
    ExpectShown(9, kNavFindDeleted);
    NextEntry(screen);
    ExpectShown(9, kNavFindDeleted);
    EXPECT_EQ(msgs.Texts(), Texts{"No More Deleted Records"});
    PreviousEntry(screen);
    ExpectShown(5, kNavFindDeleted);
}

// From 10, the previous deleted entry is 9. After 9 is reactivated and 7 deleted, the same call
// from 10 answers 7, and from 7 it answers 5.
TEST_F(ListsTest, PreviousSeesAnEntryChangedSinceTheLastCall) {
    // The blocks Previous keeps between calls are the file layer's: a write is seen.
    gNavMode = kNavFindDeleted;
    gCurrentEntry = 10;
    Entry scratch;
    ASSERT_EQ(DeletedPrev(scratch), 9);
    SetStatus(9, kActiveEntry);
    SetStatus(7, kDeletedEntry);
    EXPECT_EQ(DeletedPrev(scratch), 7);
    gCurrentEntry = 7;
    EXPECT_EQ(DeletedPrev(scratch), 5);
}

// ---------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------

TEST_F(ListsTest, ListRangeListsEveryEntryOfTheRangeDeletedOnesToo) {
    // A range of one lists deleted entry 5. A run to the printer ends in mode kNavMakeEntries with
    // the screen's fields erased.
    auto rec = Record(kDestPrinter);
    screen.SetFieldText(0, "left over");
    ListRange(5, 5);
    EXPECT_EQ(rec->numbers, Numbers{5});
    EXPECT_EQ(rec->closedCount, 1);
    EXPECT_EQ(gNavMode, kNavMakeEntries);
    EXPECT_EQ(screen.FieldText(0), "");
    ExpectRunEnded();

    rec = Record(kDestPrinter);
    ListRange(3, 7);
    EXPECT_EQ(rec->numbers, (Numbers{3, 4, 5, 6, 7}));

    // To the main window, the range's first entry is shown and gRangeEnd is kept, so Next knows
    // where the list ends.
    gReportDest = kDestMainWindow;
    ListRange(5, 6);
    ExpectShown(5, kNavSeqList);
    EXPECT_EQ(gRangeEnd, 6);

    // Cancelled dialog: nothing happens.
    rec = Record(kDestPrinter);
    // A cancelled dialog makes no destination and leaves entry 5 on screen.
    ListRangeCommand(screen, Dialog(false));
    EXPECT_EQ(rec->made, 0);
    ExpectShown(5, kNavSeqList);
}

// The list runs over index keys and ignores criteria and deleted status. An ending point takes in
// every key that starts with it: "Mi" keeps the three Midnight titles and Miller, and stops before
// Nash. "Love " sorts before "Lovel", so the last case lists nothing yet still closes normally and
// not as empty.
TEST_F(ListsTest, ListAlphabeticallyFromTheStartingPointToTheEndingPoint) {
    struct Case {
        const char* what;
        Lines start;
        Lines end;
        Lines criteria;  // not looked at
        Numbers expected;
    };
    const std::vector<Case> cases = {
        {"whole index, deleted entries too", {}, {}, {}, {7, 4, 5, 2, 1, 8, 9, 10, 6, 3}},
        {"from the starting point to the ending point", {{0, "Lovel"}}, {{0, "Mi"}}, {}, {5, 2, 1, 8, 9, 10, 6}},
        {"criteria are not tested", {{0, "Mil"}}, {}, {{1, "Zed"}}, {6, 3}},
        {"ending point before the first key: empty list kept", {{0, "Lovel"}}, {{0, "Love "}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        SetPoints(c.start, c.end);
        Criteria(c.criteria);
        auto rec = Record(kDestAscii);
        ListAlpha();
        EXPECT_EQ(rec->numbers, c.expected);
        EXPECT_EQ(rec->closed, 1);
        EXPECT_EQ(rec->closedCount, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(rec->closedEmpty, 0);
        EXPECT_TRUE(msgs.Texts().empty());
        // After a run to a destination, the index is released and both points are cleared.
        EXPECT_EQ(mSearchIndex, -1);
        EXPECT_EQ(gStartPointCount, 0);
        EXPECT_EQ(gEndPointCount, 0);
        ExpectRunEnded();
    }
}

// A cancelled prompt, a printer failing at its second output and the quick view each end with the
// index closed before the destination closes and with both points cleared. Only the runs whose
// prompt was answered reached the scan, so only they are checked for a disabled window.
TEST_F(ListsTest, ListAlphabeticallyEndsWithoutIndexOrPoints) {
    struct Case {
        const char* what;
        int dest;
        bool prepareAnswer;
        int failOutputAt;
    };
    for (const Case& c : {Case{"cancelled file-name prompt", kDestAscii, false, 0},
                          Case{"printer error", kDestPrinter, true, 2}, Case{"quick view", kDestQuickView, true, 0}}) {
        SCOPED_TRACE(c.what);
        SetPoints({{0, "M"}}, {{0, "N"}});
        auto rec = Record(c.dest);
        rec->prepareAnswer = c.prepareAnswer;
        rec->failOutputAt = c.failOutputAt;
        ListAlpha();
        EXPECT_EQ(mSearchIndex, -1);
        EXPECT_EQ(gStartPointCount, 0);
        EXPECT_EQ(gEndPointCount, 0);
        EXPECT_FALSE(rec->indexHeldAtClose);
        ExpectRunEnded(c.prepareAnswer);  // a list's file-name prompt stands over a live window
    }
}

// Start and end are both "Mil", so the list is Miller alone. The main window keeps the index and
// the starting point, and Next walks past the ending point to Nash (3).
TEST_F(ListsTest, ListAlphabeticallyToTheMainWindowHoldsTheIndexForNext) {
    SetPoints({{0, "Mil"}}, {{0, "Mil"}});
    gReportDest = kDestMainWindow;
    ListAlpha();
    ExpectShown(6, kNavAlphaList);
    EXPECT_EQ(gStartPointCount, 1);
    NextEntry(screen);  // past the ending point
    ExpectShown(3, kNavAlphaList);

    // No key at the starting point: nothing shown, no index held.
    SetList(gStartPoint, gStartPointCount, {{0, "Q"}});
    msgs.Clear();
    ListAlpha();
    EXPECT_EQ(msgs.Texts(), Texts{"No Matches Found"});
    EXPECT_EQ(mSearchIndex, -1);
    EXPECT_EQ(gNavMode, kNavMakeEntries);

    // Cancelled dialog: nothing happens.
    msgs.Clear();
    auto rec = Record(kDestPrinter);
    ListAlpha(false);
    EXPECT_EQ(rec->made, 0);
    EXPECT_TRUE(msgs.Texts().empty());
}

// Every field is searched on its own. "an", with case ignored, finds each Ann plus entry 7's
// "lobby AN.bmp". "Bl  Ann" would only match across Title and Artist, so it finds nothing. "y"
// finds Lovely, Cy and lobby.
TEST_F(ListsTest, GlobalSearchFindsTheTextInAnyFieldDeletedEntriesToo) {
    struct Case {
        const char* what;
        Text text;
        bool matchCase;
        Numbers expected;
    };
    const std::vector<Case> cases = {
        {"case ignored: Ann, and AN in field 20", "an", false, {1, 3, 4, 5, 7, 8, 9, 10}},
        {"case respected: nothing", "an", true, {}},
        {"case respected: AN in field 20 only", "AN", true, {7}},
        {"a text across two fields is not found", "Bl  Ann", false, {}},
        {"the end of a long field", "Georgia Bz", false, {10}},
        {"one letter", "y", false, {2, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        auto rec = Record(kDestAscii);
        screen.SetFieldText(0, "left over");
        GlobalSearch(c.text, c.matchCase);
        EXPECT_EQ(rec->numbers, c.expected);
        EXPECT_EQ(rec->prepared, 1);
        // An empty result closes the destination as empty and gives one message after one beep.
        if (c.expected.empty()) {
            EXPECT_EQ(rec->closedEmpty, 1);
            EXPECT_EQ(rec->closed, 0);
            EXPECT_EQ(msgs.Texts(), Texts{"No Matches Found"});
            EXPECT_EQ(msgs.beeps, 1);
        } else {
            EXPECT_EQ(rec->closedCount, static_cast<int32_t>(c.expected.size()));
            EXPECT_TRUE(msgs.Texts().empty());
        }
        EXPECT_EQ(screen.FieldText(0), "");
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        ExpectRunEnded();
    }
}

// To the main window, each command shows its first hit (7 for "lobby", 5 for Find Deleted) and
// takes over Next and Previous.
TEST_F(ListsTest, FindDeletedAndGlobalSearchToTheMainWindow) {
    gReportDest = kDestMainWindow;
    GlobalSearch("lobby", false);
    ExpectShown(7, kNavGlobalSearch);
    FindDeletedCommand(screen);
    ExpectShown(5, kNavFindDeleted);

    // Nothing found: the message after a beep, and an erased screen in mode 1.
    for (int32_t n : {5, 9}) SetStatus(n, kActiveEntry);
    msgs.Clear();
    FindDeletedCommand(screen);
    EXPECT_EQ(msgs.Texts(), Texts{"No Deleted Records Found"});
    EXPECT_EQ(msgs.beeps, 1);
    EXPECT_EQ(gNavMode, kNavMakeEntries);
    EXPECT_EQ(screen.FieldText(0), "");
    ExpectRunEnded();
}

// A blank slot (status 0) is neither active nor deleted: Find Deleted and its walkers pass
// it by.
TEST_F(ListsTest, FindDeletedAndItsWalkersPassBlankSlots) {
    for (int32_t n : {3, 7}) BlankSlot(n);
    auto rec = Record(kDestPrinter);
    FindDeletedCommand(screen);
    EXPECT_EQ(rec->numbers, (Numbers{5, 9}));

    gReportDest = kDestMainWindow;
    FindDeletedCommand(screen);
    EXPECT_EQ(gCurrentEntry, 5);
    struct Case {
        int32_t shown;
        bool next;
        int32_t answer;
    } cases[] = {{5, true, 9}, {9, false, 5}, {5, false, 5}, {1, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        gCurrentEntry = c.shown;
        Entry scratch;
        EXPECT_EQ((c.next ? DeletedNext : DeletedPrev)(scratch), c.answer);
    }
}

// With nothing deleted, the printer is still prepared and then closed empty.
TEST_F(ListsTest, FindDeletedWithNoneEndsItsDestinationEmpty) {
    for (int32_t n : {5, 9}) SetStatus(n, kActiveEntry);
    auto rec = Record(kDestPrinter);
    FindDeletedCommand(screen);
    EXPECT_EQ(rec->prepared, 1);
    EXPECT_EQ(rec->closedEmpty, 1);
    EXPECT_EQ(msgs.Texts(), Texts{"No Deleted Records Found"});

    // A cancelled file-name prompt ends it before any scan or message.
    msgs.Clear();
    rec = Record(kDestAscii);
    rec->prepareAnswer = false;
    FindDeletedCommand(screen);
    EXPECT_EQ(rec->closedEmpty, 0);
    EXPECT_TRUE(msgs.Texts().empty());
    ExpectRunEnded();
}

// An empty key index is no error: every command that opens one on an empty catalog ends
// with its own no-match message (the walkers with their end message), and nothing else.
TEST_F(ListsTest, CommandsOnAnEmptyKeyIndexEndAsFindingNothing) {
    // The catalog is rebuilt with no entries, so the Title index is empty. prompts answers the
    // speed search's text.
    MakeSongs("EMPTY", {});
    OpenTestCatalog("EMPTY");
    ASSERT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
    ScriptedPrompts prompts;
    struct Case {
        const char* what;
        int dest;
        std::function<void()> command;
        const char* message;
    };
    // Builds a command that runs RunSearch with the given mode and criteria.
    const auto search = [this](int mode, const Lines& criteria) {
        return [this, mode, criteria] {
            Criteria(criteria);
            gSearchMode = mode;
            RunSearch(screen);
        };
    };
    // Builds a command that calls one walker directly in the given mode with entry 1 shown, then
    // drops the index.
    const auto walk = [this](int mode, Walker walker) {
        return [this, mode, walker] {
            HoldIndexAt(0);  // the empty index, held as a command to the main window leaves it
            gNavMode = mode;
            gCurrentEntry = 1;
            Entry scratch;
            walker(scratch);
            CloseHeldIndex();
        };
    };
    const std::vector<Case> cases = {
        {"List Alphabetically, main window", kDestMainWindow, [this] { ListAlpha(); }, "No Matches Found"},
        {"List Alphabetically, printer", kDestPrinter, [this] { ListAlpha(); }, "No Matches Found"},
        {"List Alphabetically from a starting point", kDestPrinter,
         [this] {
             SetPoints({{0, "M"}}, {});
             ListAlpha();
         },
         "No Matches Found"},
        {"alphabetical search without key text", kDestMainWindow, search(kSearchAlpha, {}), "No Matches Found"},
        {"alphabetical search with key text", kDestPrinter, search(kSearchAlpha, {{0, "Lo"}}), "No Matches Found"},
        {"speed search", kDestMainWindow,
         [this, &prompts] {
             prompts.Answer(Text("Lo"));
             SpeedSearch(screen, 0, "Title");
         },
         "No Matches Found"},
        {"alphabetical search, Next", kDestMainWindow, walk(kNavAlphaSearch, AlphaSearchNext), "You are at the end."},
        {"alphabetical list, Previous", kDestMainWindow, walk(kNavAlphaList, AlphaListPrev),
         "You are at the beginning."},
    };
    // The points are cleared for each case, so a starting point set by one case does not carry
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        gStartPointCount = gEndPointCount = 0;
        auto rec = Record(c.dest);
        c.command();
        EXPECT_EQ(msgs.Texts(), Texts{c.message});
        EXPECT_TRUE(rec->numbers.empty());
        EXPECT_EQ(mSearchIndex, -1);
        EXPECT_TRUE(screen.windowEnabled);
        EXPECT_FALSE(gGaugeShown);
        EXPECT_FALSE(hourglass.busy);
    }
}

// The "Lo" alphabetical search shows Love Me (4) first and holds the index. Each command below
// then has its file-name prompt cancelled.
TEST_F(ListsTest, CancelledFileNamePromptLeavesTheScreenAndItsResult) {
    // An alphabetical search result is on screen, its index held.
    Criteria({{0, "Lo"}});
    gSearchMode = kSearchAlpha;
    gReportDest = kDestMainWindow;
    RunSearch(screen);
    ASSERT_EQ(gCurrentEntry, 4);
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"List Range", [this] { ListRange(2, 3); }},
        {"Global Search", [this] { GlobalSearch("Ann", false); }},
        {"Find Deleted", [this] { FindDeletedCommand(screen); }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        auto rec = Record(kDestAscii);
        rec->prepareAnswer = false;
        command();
        EXPECT_EQ(rec->prepared, 1);
        EXPECT_TRUE(rec->numbers.empty());
        EXPECT_TRUE(msgs.Texts().empty());
        ExpectShown(4, kNavAlphaSearch);
        EXPECT_FALSE(gGaugeShown);
        ASSERT_GT(mSearchIndex, -1);
    }
    // Next goes on through the search's result.
    NextEntry(screen);
    ExpectShown(2, kNavAlphaSearch);
}

// The commands through the printer and ASCII file destinations: their lists, totals and
// count messages, and the empty ends (the printer still prints its totals; an empty
// search leaves no file behind, an empty alphabetical list keeps its file).
TEST_F(ListsTest, PrinterAndAsciiFileEndsOfEachCommand) {
    struct Case {
        const char* what;
        std::function<void()> command;
        int dest;
        bool noneDeleted;
        std::vector<std::string> lines;  // printed, or the file's lines; {} = no file
        Texts messages;
    };
    // Each command's file prompt is answered "HITS", so ASCII output goes to HITS.TXT in the test
    // directory.
    const std::string file = dir / "HITS.TXT";
    const std::vector<Case> cases = {
        {"Find Deleted, printer", [this] { FindDeletedCommand(screen); }, kDestPrinter, false,
         {"Lovelorn", "Midnight Train To Georgia Al", " ", "          TOTAL PRINTED: 2", " "}, {"Printed 2 entries."}},
        {"Find Deleted, printer, none deleted", [this] { FindDeletedCommand(screen); }, kDestPrinter, true,
         {" ", "          TOTAL PRINTED: 0", " "}, {"No Deleted Records Found", "Printed 0 entries."}},
        {"Global Search, ASCII file, nothing found", [this] { GlobalSearch("zzz", false); }, kDestAscii, false, {},
         {"No Matches Found"}},
        {"List Range, ASCII file", [this] { ListRange(4, 5); }, kDestAscii, false,
         {"Love Me", "Lovelorn", " ", "          TOTAL PRINTED: 2", " "}, {"Wrote 2 entries to ASCII file: " + file}},
        {"List Alphabetically, ASCII file, empty list",
         [this] {
             SetPoints({{0, "Lovel"}}, {{0, "Love "}});
             ListAlpha();
         },
         kDestAscii, false, {" ", "          TOTAL PRINTED: 0", " "}, {"Wrote 0 entries to ASCII file: " + file}},
    };
    RecordingPrinter printer;
    ScriptedPrompts prompts;
    RegisterPrinterSink();
    RegisterAsciiSink();
    UseTitleLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        printer.documents.clear();
        // The file is removed first, so FileExists reports only what this case left.
        std::remove(file.c_str());
        // Statuses are set for every case, because the none-deleted case reactivates 5 and 9.
        for (int32_t n : {5, 9}) SetStatus(n, c.noneDeleted ? kActiveEntry : kDeletedEntry);
        prompts.Answer(Text("HITS"));
        gReportDest = c.dest;
        c.command();
        printer.EndDocument();
        std::vector<std::string> lines;
        if (c.dest == kDestPrinter) {
            ASSERT_EQ(printer.documents.size(), 1u);
            lines = printer.documents[0].pages[0];
        } else {
            EXPECT_EQ(FileExists(file), !c.lines.empty());
            std::string text = ReadFileBytes(file);
            // Splits the file at each CRLF, so the list of lines holds only lines that end with
            // one.
            for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
                lines.push_back(text.substr(at, end - at));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(msgs.Texts(), c.messages);
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        ExpectRunEnded();
    }
}

// Without a report layout selected for the catalog (the layout in memory is another
// catalog's), a list to the printer or to an ASCII file says so once, prints and writes
// nothing and ends as after a cancelled file-name prompt; the main window, the quick view
// and a dBase III file take the list as ever.
TEST_F(ListsTest, WithoutAReportLayoutPrinterAndFileListNothing) {
    // gReportName is cleared after UseTitleLayout, so the layout is in memory but not selected.
    // The first range puts 5 on screen, and each refused run below must leave it there.
    RecordingPrinter printer;
    ScriptedPrompts prompts;
    RegisterPrinterSink();
    RegisterAsciiSink();
    UseTitleLayout();
    gReportName.clear();
    gReportDest = kDestMainWindow;
    ListRange(5, 6);
    for (int dest : {kDestPrinter, kDestAscii}) {
        SCOPED_TRACE(dest);
        msgs.Clear();
        prompts.Answer(Text("HITS"));
        gReportDest = dest;
        ListRange(3, 7);
        // One OK box with no icon, shown before any prompt, any print call and any file.
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, "No report format selected. Printer and file output disabled.");
        EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::OK);
        EXPECT_EQ(msgs.shown[0].icon, MsgIcon::None);
        EXPECT_EQ(printer.calls, 0);
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_FALSE(FileExists(dir / "HITS.TXT"));
        ExpectShown(5, kNavSeqList);
    }
    // These destinations list the range normally and give no message.
    for (int dest : {kDestQuickView, kDestDbase}) {
        SCOPED_TRACE(dest);
        msgs.Clear();
        auto rec = Record(dest);
        ListRange(3, 3);
        EXPECT_EQ(rec->numbers, Numbers{3});
        EXPECT_EQ(rec->closedCount, 1);
        EXPECT_TRUE(msgs.Texts().empty());
    }
    gReportDest = kDestMainWindow;
    ListRange(4, 4);
    ExpectShown(4, kNavSeqList);
    EXPECT_TRUE(msgs.Texts().empty());
}

// Start is checked before End and End against Start, each with its own message and focus. "11" is
// past the 10 entries, so End is reset to "10". A 20-digit End gets that same message. On success
// both globals take the typed numbers and gDialogCancelled is cleared.
TEST_F(ListsTest, RangeDialogChecksItsBoxesInOrder) {
    struct Case {
        Text start;
        Text end;
        const char* message;  // "" = accepted
        RangeBox focus;
        Text endAfter;
    };
    const std::vector<Case> cases = {
        {"", "3", "Invalid Start #", RangeBox::Start, "3"},
        {"2", "", "Invalid End #", RangeBox::End, ""},
        {"0", "3", "Start # must be greater than 0", RangeBox::Start, "3"},
        {"4", "3", "End # must be greater than or equal to Start #", RangeBox::End, "3"},
        {"4", "11", "End # must not be greater than the number on entries.", RangeBox::End, "10"},
        {"4", "99999999999999999999", "End # must not be greater than the number on entries.", RangeBox::End, "10"},
        {"1x", "3", "Invalid Start #", RangeBox::Start, "3"},
        {"4", "4", "", RangeBox::Start, "4"},
        {"1", "10", "", RangeBox::Start, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + ".." + c.end);
        msgs.Clear();
        gRangeStart = gRangeEnd = 0;
        // gDialogCancelled starts true, so an accepted range must be seen to clear it.
        gDialogCancelled = true;
        Text end = c.end;
        RangeBox focus = RangeBox::Start;
        const bool accepted = AcceptListRange(c.start, end, focus);
        EXPECT_EQ(accepted, !*c.message);
        EXPECT_EQ(end, c.endAfter);
        if (accepted) {
            EXPECT_EQ(std::to_string(gRangeStart) + ".." + std::to_string(gRangeEnd), c.start + ".." + c.end);
            EXPECT_FALSE(gDialogCancelled);
        } else {
            EXPECT_EQ(msgs.Texts(), Texts{c.message});
            EXPECT_EQ(focus, c.focus);
            EXPECT_EQ(gRangeEnd, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Long results to the quick view
// ---------------------------------------------------------------------------

class LongListsTest : public LongSearchTest {};

// QVMaxLines caps each command's quick-view output at 2000 of 2500. "song" matches every title, so
// the global search keeps entries 1 to 2000 and ends on 2000.
TEST_F(LongListsTest, QuickViewTakes2000OfThe2500EntriesOfEachCommand) {
    gSettings.QVMaxLines = 2000;
    gReportDest = kDestQuickView;
    auto rec = InstallRecordingSink(kDestQuickView);
    ListRangeCommand(screen, [] {
        gRangeStart = 1;
        gRangeEnd = 2500;
        gDialogCancelled = false;
    });
    EXPECT_EQ(rec->numbers.size(), 2000u);
    EXPECT_EQ(rec->closedCount, 2000);

    rec = InstallRecordingSink(kDestQuickView);
    GlobalSearchCommand(screen, [] {
        gSearchText = "song";
        gDialogCancelled = false;
    });
    EXPECT_EQ(rec->numbers.size(), 2000u);
    EXPECT_EQ(rec->numbers.back(), 2000);

    // Every entry is marked deleted directly, so Find Deleted has all 2500 to list.
    for (int32_t n = 1; n <= 2500; ++n) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        e.Status = kDeletedEntry;
        WriteEntry(e, gHeader, n, gDataFile);
    }
    rec = InstallRecordingSink(kDestQuickView);
    FindDeletedCommand(screen);
    EXPECT_EQ(rec->numbers.size(), 2000u);
    EXPECT_EQ(rec->closedCount, 2000);
}

// Where each command stands when its destination is prepared and when it is closed. The
// list commands prepare over a live main window and close it after the gauge is gone, the
// window enabled and the hourglass off; the field search keeps the window disabled and the
// gauge up until its destination is closed.
TEST_F(LongListsTest, GaugeAndWindowWhenTheDestinationIsPreparedAndClosed) {
    // Entry 1 is deleted so that Find Deleted has an entry to list. "Zed" matches only entry 2500,
    // and "Quux" matches nothing.
    Entry first;
    ReadEntry(first, gHeader, 1, gDataFile);
    first.Status = kDeletedEntry;
    WriteEntry(first, gHeader, 1, gDataFile);
    struct Case {
        const char* what;
        std::function<void()> command;
        std::vector<std::string> looks;
    };
    const auto dialog = [](const std::function<void()>& set) {
        return [set] {
            set();
            gDialogCancelled = false;
        };
    };
    const std::vector<Case> cases = {
        {"List Range",
         [&] { ListRangeCommand(screen, dialog([] {
             gRangeStart = 1;
             gRangeEnd = 2500;
         })); },
         {"prepare: gauge, live window", "close: no gauge, live window"}},
        {"List Alphabetically",
         [&] { ListAlphaCommand(screen, dialog([] { gKeyField = 0; })); },
         {"prepare: gauge, live window", "close: no gauge, live window"}},
        {"Global Search",
         [&] { GlobalSearchCommand(screen, dialog([] { gSearchText = "Zed"; })); },
         {"prepare: no gauge, live window", "close: no gauge, live window"}},
        {"Global Search finding nothing",
         [&] { GlobalSearchCommand(screen, dialog([] { gSearchText = "Quux"; })); },
         {"prepare: no gauge, live window", "close empty: no gauge, live window"}},
        {"Find Deleted",
         [&] { FindDeletedCommand(screen); },
         {"prepare: no gauge, live window", "close: no gauge, live window"}},
        {"field search, sequential",
         [&] {
             Criteria({{1, "Zed"}});
             gSearchMode = kSearchSequential;
             RunSearch(screen);
         },
         {"prepare: gauge, disabled window", "close: gauge, disabled window"}},
        {"field search, alphabetical",
         [&] {
             Criteria({{0, "Song 24"}});
             gSearchMode = kSearchAlpha;
             RunSearch(screen);
         },
         {"prepare: gauge, disabled window", "close: gauge, disabled window"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> looks;
        auto rec = InstallRecordingSink(kDestPrinter);
        gReportDest = kDestPrinter;
        // Each prepare and close step records whether the gauge is open and the window is live at
        // that moment, and checks that the hourglass is off.
        rec->onStep = [&](const std::string& step) {
            // The pointer is the ordinary arrow at both steps: a prompt or a message follows.
            EXPECT_FALSE(hourglass.busy) << step;
            looks.push_back(step + (progress.open ? ": gauge" : ": no gauge") +
                            (screen.windowEnabled ? ", live window" : ", disabled window"));
        };
        c.command();
        EXPECT_EQ(looks, c.looks);
        ExpectRunEnded();
    }
}

// Nothing is deleted, so DeletedNext from 0 scans all 2500 entries, pumps messages once per 20
// (125 times) and then gives its end message.
TEST_F(LongListsTest, DeletedWalkersPumpEveryTwentyEntries) {
    msgs.Clear();
    gNavMode = kNavFindDeleted;
    gCurrentEntry = 0;
    Entry scratch;
    EXPECT_EQ(DeletedNext(scratch), 0);
    EXPECT_EQ(msgs.Texts(), Texts{"No More Deleted Records"});
    EXPECT_EQ(msgs.pumps, 2500 / 20);
}

}  // namespace
