/*
 * These tests cover NextEntry and PreviousEntry on the fixture's catalog. In Edit and Make Entries
 * modes they step one entry number at a time, stop at either end with a message and a beep, and
 * set the mode panel. In the search modes the move is left to the walker stored in gNextWalkers or
 * gPrevWalkers for gNavMode. A walker returns the entry number to show, and a return of 0 or the
 * current number means no move.
 */
#include <gmock/gmock.h>

#include "editing_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using NavigationTest = EditingTest;

TEST_F(NavigationTest, ModesZeroAndOneStopAtBothEnds) {
    AddEntries(3);
    struct Case {
        int mode;
        int32_t start;
        bool next;
        int32_t end;
        const char* message;
        const char* modeText;
    } cases[] = {
        {kNavEdit, 2, true, 3, nullptr, "Edit"},
        {kNavEdit, 3, true, 3, "End of List", "Edit"},
        {kNavEdit, 2, false, 1, nullptr, "Edit"},
        {kNavEdit, 1, false, 1, "Start of List", "Edit"},
        {kNavMakeEntries, 4, true, 4, "End of List", "Make Entries"},
        {kNavMakeEntries, 4, false, 3, nullptr, "Edit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.start) + (c.next ? " next" : " prev"));
        if (c.mode == kNavMakeEntries)
            EraseScreen(screen);
        else
            ShowEntry(c.start);
        // The panel is set from the case's mode, so each case checks what the command writes
        // there.
        screen.SetPanel(kPanelSearchMode, NavModeText(c.mode));
        msgs.Clear();
        c.next ? NextEntry(screen) : PreviousEntry(screen);
        EXPECT_EQ(gCurrentEntry, c.end);
        EXPECT_EQ(screen.Panel(kPanelSearchMode), c.modeText);
        if (c.message) {
            EXPECT_THAT(msgs.Texts(), ElementsAre(c.message));
            EXPECT_EQ(msgs.beeps, 1);
        } else {
            EXPECT_THAT(msgs.Texts(), IsEmpty());
            EXPECT_EQ(screen.fields[0], "T" + std::to_string(c.end));
            EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # " + std::to_string(c.end));
        }
    }
}

TEST_F(NavigationTest, PreviousOnAnEmptyCatalogsNewEntryScreenKeepsMakeEntries) {
    PreviousEntry(screen);
    EXPECT_THAT(msgs.Texts(), ElementsAre("Start of List"));
    EXPECT_EQ(gNavMode, kNavMakeEntries);
    // With no entries the new-entry screen is entry 1, and there is nothing before it.
    EXPECT_EQ(gCurrentEntry, 1);
}

TEST_F(NavigationTest, PreviousFromTheNewEntryScreenDropsTypedTextAndShowsTheLastEntry) {
    AddEntries(10);
    screen.SetFieldText(0, "typed");
    PreviousEntry(screen);
    EXPECT_EQ(gCurrentEntry, 10);
    EXPECT_EQ(gNavMode, kNavEdit);
    EXPECT_EQ(screen.fields[0], "T10");
    NextEntry(screen);
    // From the last entry Next stops with "End of List" rather than moving on to a new-entry
    // screen. The count is unchanged, so the dropped "typed" text was never saved.
    EXPECT_THAT(msgs.Texts(), ElementsAre("End of List"));
    EXPECT_EQ(gHeader.EntryCount, 10);
}

TEST_F(NavigationTest, DeletedEntriesAreVisitedAndShownDeleted) {
    AddEntries(3);
    ShowEntry(2);
    ASSERT_TRUE(DeleteEntry(screen));
    ShowEntry(1);
    // The panel is cleared by hand so the DELETED shown after Next must come from displaying entry
    // 2.
    screen.SetPanel(kPanelDeleted, "");
    NextEntry(screen);
    EXPECT_EQ(gCurrentEntry, 2);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "DELETED");
}

TEST_F(NavigationTest, WalkersDecideInSearchModesAndNoMoveChangesNothing) {
    AddEntries(5);
    ShowEntry(2);
    gNavMode = kNavSeqSearch;
    screen.SetPanel(kPanelSearchMode, "Seq Search");
    int32_t answer = 0;
    // The walker fills the scratch entry only when it reports a real entry number, and the command
    // shows whatever number it returns.
    gNextWalkers[kNavSeqSearch] = [&](Entry& scratch) {
        if (answer > 0) ReadEntry(scratch, gHeader, answer, gDataFile);
        return answer;
    };
    const std::string panel = screen.Panel(kPanelEntry);
    // Returning 0 or the current entry number, 2, leaves the fields and the entry panel exactly as
    // they were.
    for (int32_t noMove : {0, 2}) {
        answer = noMove;
        NextEntry(screen);
        EXPECT_EQ(gCurrentEntry, 2);
        EXPECT_EQ(screen.fields[0], "T2");
        EXPECT_EQ(screen.Panel(kPanelEntry), panel);
    }
    answer = 5;
    NextEntry(screen);
    EXPECT_EQ(gCurrentEntry, 5);
    EXPECT_EQ(gEntry.Field[0], "T5        ");
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 5");
    // The walker decided the move, so the search mode stays in place.
    EXPECT_EQ(gNavMode, kNavSeqSearch);

    // A mode without a walker, and a mode out of range, do not move.
    for (int mode : {int{kNavFindDeleted}, 8, -1}) {
        gNavMode = mode;
        NextEntry(screen);
        PreviousEntry(screen);
        EXPECT_EQ(gCurrentEntry, 5);
    }
    EXPECT_THAT(msgs.Texts(), IsEmpty());
}
