/*
 * These tests drive the entry commands on the fixture's catalog: save, delete and undelete, copy
 * last, copy any previous, select number and erase screen. Each test builds entries with AddEntry
 * and then runs a command. It checks the stored records through Stored, the title index through
 * Lookup and Indexed, and the shared state in gHeader, gCurrentEntry, gNavMode and the screen's
 * panels. ScriptedPrompts supplies the typed answers for commands that ask for a number, and
 * std::nullopt stands for a cancelled prompt.
 */
#include <gmock/gmock.h>

#include "editing_fixture.h"
#include "dialogs/scripted_prompts.h"
#include "storage/fileio.h"
#include "storage/mbf.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SaveTest = EditingTest;

TEST_F(SaveTest, NewEntryRaisesCountWritesHeaderAndIsIndexed) {
    AddEntries(10);
    screen.SetFieldText(0, "Zebra");
    screen.SetFieldText(1, "Someone");
    screen.SetFieldText(20, "S.WAV P.BMP");
    ASSERT_TRUE(SaveEntry(screen));

    EXPECT_EQ(gHeader.EntryCount, 11);
    const std::string dat = ReadFileBytes(dir / "CDS.DAT");
    // GetMbfCount reads the count from the start of the file, which shows the header on disk was
    // rewritten, not only gHeader.
    EXPECT_EQ(GetMbfCount(dat.data()), 11);  // header bytes on disk
    Entry e = Stored(11);
    EXPECT_EQ(e.Status, kActiveEntry);
    // The 10-byte key field is padded with blanks: "Zebra" plus five.
    EXPECT_EQ(e.Field[0], "Zebra     ");
    EXPECT_EQ(e.Field[1], PadOrCut("Someone", 20));
    EXPECT_EQ(e.Field[20], PadOrCut("S.WAV P.BMP", 30));
    EXPECT_EQ(Lookup("Zebra"), 11);
    // The screen is ready for the next new entry.
    EXPECT_EQ(gCurrentEntry, 12);
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 12");
    EXPECT_EQ(screen.Panel(kPanelSearchMode), "Make Entries");
    EXPECT_EQ(gNavMode, kNavMakeEntries);
    EXPECT_EQ(screen.fields[0], "");
    EXPECT_FALSE(screen.savingShown);
    EXPECT_EQ(screen.savingEntry, 11);
}

TEST_F(SaveTest, EditedEntryMovesItsKeyAndKeepsItsNumber) {
    AddEntries(3);
    ShowEntry(2);
    screen.SetFieldText(0, "Renamed");
    ASSERT_TRUE(SaveEntry(screen));
    EXPECT_EQ(gHeader.EntryCount, 3);
    EXPECT_EQ(gCurrentEntry, 2);
    // The old key is gone and the new one points to the same number. The index still holds exactly
    // three keys, so nothing was duplicated.
    EXPECT_EQ(Lookup("T2"), 0);
    EXPECT_EQ(Lookup("Renamed"), 2);
    EXPECT_EQ(Indexed().size(), 3u);
}

TEST_F(SaveTest, SavingADeletedEntryMakesItActiveAndRefreshesThePanel) {
    AddEntries(2);
    ShowEntry(1);
    ASSERT_TRUE(DeleteEntry(screen));
    EXPECT_EQ(screen.Panel(kPanelDeleted), "DELETED");
    // Saving a deleted entry marks it active, clears the DELETED panel and puts its key back in
    // the index.
    ASSERT_TRUE(SaveEntry(screen));
    EXPECT_EQ(Stored(1).Status, kActiveEntry);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "");
    EXPECT_EQ(Lookup("T1"), 1);

    // An entry with a memo keeps "SEE MEMO" after a save.
    gEntry.MemoRecord = 3;
    ASSERT_TRUE(SaveEntry(screen));
    EXPECT_EQ(screen.Panel(kPanelDeleted), "SEE MEMO");
}

TEST_F(SaveTest, EventsPumpedDuringSaveCannotStartAnotherSave) {
    int nested = 0, pumped = 0;
    // The pump callback tries a save each time the save lets events run. Since nested stays 0 and
    // the count ends at 1, each inner attempt was refused while the first save was in progress.
    msgs.OnPump([&] {
        ++pumped;
        if (SaveEntry(screen)) ++nested;
    });
    AddEntry("Once");
    EXPECT_GT(pumped, 0);  // the save let events run
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(gHeader.EntryCount, 1);
}

TEST_F(SaveTest, AFailedWriteIsNotCounted) {
    AddEntries(1);
    const int fileNo = gDataFile;
    // Closing the data file under the open catalog makes the save's write fail.
    CloseFile(fileNo);  // every write now fails
    screen.SetFieldText(0, "Lost");
    EXPECT_FALSE(SaveEntry(screen));
    // On failure the count stays 1 and the screen stays on new entry 2 with the typed title, and
    // no key was added.
    EXPECT_EQ(gHeader.EntryCount, 1);
    EXPECT_EQ(gCurrentEntry, 2);
    EXPECT_EQ(screen.fields[0], "Lost");  // the typed text stays for another try
    EXPECT_EQ(Lookup("Lost"), 0);
}

using DeleteTest = EditingTest;

TEST_F(DeleteTest, DeleteUndeleteAndDeleteAgainKeepTheKeysInStep) {
    AddEntries(3);
    ShowEntry(2);
    // The typed title is not saved by Delete or Undelete: the stored field stays "T2" and the
    // index keys follow the stored record.
    screen.SetFieldText(0, "Unsaved");  // Delete and Undelete ignore the screen's edits

    ASSERT_TRUE(DeleteEntry(screen));
    EXPECT_EQ(Stored(2).Status, kDeletedEntry);
    EXPECT_EQ(Stored(2).Field[0], "T2        ");
    EXPECT_EQ(Lookup("T2"), 0);
    EXPECT_THAT(Indexed(), ElementsAre(1, 3));

    ASSERT_TRUE(UndeleteEntry(screen));
    EXPECT_EQ(Stored(2).Status, kActiveEntry);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "");
    EXPECT_EQ(Lookup("T2"), 2);
    // Undelete on an active entry returns false and changes nothing.
    EXPECT_FALSE(UndeleteEntry(screen));  // not deleted: nothing happens

    ASSERT_TRUE(DeleteEntry(screen));
    // Deleting an entry that is already deleted saves the screen instead. Entry 2 becomes active
    // under the typed key "Unsaved" and "T2" leaves the index, with no entry added.
    ASSERT_TRUE(DeleteEntry(screen));  // a second Delete saves the screen as active
    EXPECT_EQ(Stored(2).Status, kActiveEntry);
    EXPECT_EQ(Lookup("Unsaved"), 2);
    EXPECT_EQ(Lookup("T2"), 0);
    EXPECT_EQ(gHeader.EntryCount, 3);
}

TEST_F(DeleteTest, OnTheNewEntryScreenNothingChanges) {
    AddEntries(2);
    const std::string before = FileDigest(dir / "CDS.DAT");
    // On the new-entry screen there is no stored entry, so both commands return false and the file
    // digest is unchanged.
    EXPECT_FALSE(DeleteEntry(screen));
    EXPECT_FALSE(DeleteEntry(screen));
    EXPECT_FALSE(UndeleteEntry(screen));
    EXPECT_EQ(FileDigest(dir / "CDS.DAT"), before);
    EXPECT_EQ(gHeader.EntryCount, 2);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "");
}

using CopyTest = EditingTest;

TEST_F(CopyTest, CopyLastShowsThePreviousEntryWithoutMovingOrSaving) {
    AddEntries(10);
    // Copying fills the fields from entry 10 but keeps the screen on 11 as an unsaved blank slot,
    // and EntryCount stays 10.
    CopyLast(screen);  // new-entry screen: copies entry 10
    EXPECT_EQ(screen.fields[0], "T10");
    EXPECT_EQ(gCurrentEntry, 11);
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 11");
    EXPECT_EQ(gEntry.Status, kBlankSlot);
    EXPECT_EQ(gHeader.EntryCount, 10);

    ShowEntry(1);
    screen.SetFieldText(0, "Mine");
    // Entry 1 has no entry before it, so the typed text stays.
    CopyLast(screen);  // entry 1: nothing
    EXPECT_EQ(screen.fields[0], "Mine");

    ShowEntry(3);
    ASSERT_TRUE(DeleteEntry(screen));
    ShowEntry(4);
    // Entry 4 copies deleted entry 3, and the panel shows DELETED. A later save stores the copied
    // title in entry 4.
    CopyLast(screen);  // a deleted entry is copied all the same
    EXPECT_EQ(screen.fields[0], "T3");
    EXPECT_EQ(screen.Panel(kPanelDeleted), "DELETED");
    ASSERT_TRUE(SaveEntry(screen));
    EXPECT_EQ(Stored(4).Field[0], "T3        ");
}

TEST_F(CopyTest, CopyAnyPreviousTakesAnyNumberInRange) {
    AddEntries(5);
    ScriptedPrompts prompts;
    struct Case {
        std::optional<Text> typed;
        Text shown;
        bool outOfRange;
    } cases[] = {
        {"4", "T4", false}, {"5", "T5", false}, {"0", "", true}, {"6", "", true},
        {"99999999999", "", true}, {std::nullopt, "", false},
        // The value decides, not the count of digits.
        {"0000000005", "T5", false}, {"00000000000000000004", "T4", false}, {"0000000000", "", true},
        {"00000000000000000006", "", true}, {"18446744073709551621", "", true}, {"4294967301", "", true},
    };
    for (const auto& c : cases) {
        // EraseScreen before each case puts the screen back on new entry 6, so every case starts
        // the same way and shows that copying never moves off it.
        EraseScreen(screen);
        msgs.Clear();
        prompts.Answer(c.typed);
        CopyAnyPrevious(screen);
        EXPECT_EQ(screen.fields[0], c.shown) << c.typed.value_or("cancel");
        EXPECT_EQ(gCurrentEntry, 6);
        // A cancelled prompt shows nothing and gives no message; only an out-of-range value gets
        // one.
        EXPECT_EQ(msgs.Texts(), c.outOfRange ? std::vector<std::string>{"Entry number is out of range."}
                                             : std::vector<std::string>{});
    }
    EXPECT_EQ(prompts.asked[0].caption, "Copy Any Previous");
}

using SelectTest = EditingTest;

TEST_F(SelectTest, InRangeShowsTheEntryInEditModeOutOfRangeChangesNothing) {
    AddEntries(10);
    ScriptedPrompts prompts;
    // The catalog starts in alphabetic search with an index held open, so the test can check that
    // selecting by number leaves that mode.
    gNavMode = kNavAlphaSearch;
    mSearchIndex = OpenFieldIndex(0, "CDS", 0);
    ASSERT_GE(mSearchIndex, 0);

    prompts.Answer("5");
    SelectNumber(screen);
    EXPECT_EQ(gCurrentEntry, 5);
    EXPECT_EQ(gEntry.Field[0], "T5        ");
    EXPECT_EQ(screen.fields[0], "T5");
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 5");
    EXPECT_EQ(screen.Panel(kPanelSearchMode), "Edit");
    EXPECT_EQ(gNavMode, kNavEdit);
    EXPECT_EQ(mSearchIndex, -1);  // the held index is closed
    // Once the mode is Edit, Next goes to entry 6 in number order rather than in the index's key
    // order.
    NextEntry(screen);
    EXPECT_EQ(gCurrentEntry, 6);

    // With 10 entries, 0 and 11 are the nearest values on either side of the range. Each gets one
    // message and the screen stays on 6.
    for (const char* bad : {"0", "11"}) {
        msgs.Clear();
        prompts.Answer(Text(bad));
        SelectNumber(screen);
        EXPECT_EQ(gCurrentEntry, 6);
        EXPECT_THAT(msgs.Texts(), ElementsAre("Entry number is out of range."));
    }
    prompts.Answer(std::nullopt);
    SelectNumber(screen);
    EXPECT_EQ(gCurrentEntry, 6);
    EXPECT_EQ(prompts.asked[0].caption, "Select Number");
}

TEST_F(SelectTest, EraseScreenClosesTheHeldIndexAndBlanksTheRecord) {
    AddEntries(2);
    ShowEntry(1);
    // A memo number is set so the test can show EraseScreen resets it with the rest of the record.
    gEntry.MemoRecord = 4;
    mSearchIndex = OpenFieldIndex(0, "CDS", 0);
    EraseScreen(screen);
    EXPECT_EQ(mSearchIndex, -1);
    // The new-entry screen takes EntryCount + 1, here 3.
    EXPECT_EQ(gCurrentEntry, 3);
    EXPECT_EQ(gEntry.MemoRecord, 0);
    EXPECT_EQ(gEntry.Status, kBlankSlot);
    EXPECT_FALSE(screen.pictureMenu);
    EXPECT_FALSE(screen.soundMenu);
}
