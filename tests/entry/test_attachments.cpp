/*
 * These tests cover attachment names, memos, the picture-and-sound chooser and sound playback on
 * the fixture's CDS catalog. GetWAVName and GetBMPName pick names out of the chooser's text.
 * WriteMemo and RemoveMemo manage fixed-size records in CDS.MEM and the entry's MemoRecord.
 * SavePicSound stores the names in field 20 and refreshes the screen's menus. PlayWavCommand sends
 * Open, Play, Stop and Close to a scripted player, and mPlayingSound records what is playing.
 */
#include <gmock/gmock.h>

#include "editing_fixture.h"
#include "entry/attachments.h"
#include "platform/scripted_waveplayer.h"
#include "storage/attachnames.h"
#include "storage/fileio.h"
#include "storage/memofile.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each case feeds the same text to both pickers. The sound's name is taken only from the first
// word and the picture's only from the second. A failed pick returns -1 and leaves the output name
// unchecked.
TEST(AttachNamesTest, NamesArePickedFromTheChoosersText) {
    struct Case {
        Text text;
        const char* wav;  // nullptr = none
        const char* bmp;
    } cases[] = {
        {"SONG.WAV PIC.BMP", "SONG.WAV", "PIC.BMP"},
        {"SONG.WAV PIC.BMP              ", "SONG.WAV", "PIC.BMP"},
        {"SONG.WAV ", "SONG.WAV", nullptr},
        {" PIC.BMP", nullptr, "PIC.BMP"},
        {" ", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"../X.WAV sub/P.BMP", nullptr, nullptr},
        {".. .", nullptr, nullptr},
        {"A.WAV B C", "A.WAV", nullptr},  // a name with a blank in it is no name
        {"A\\B.WAV", nullptr, nullptr},
        // Only a sound's or a picture's extension, in any letter case, makes a name.
        {"x.wav", "x.wav", nullptr},
        {" pic.png", nullptr, "pic.png"},
        {"pic.png", nullptr, nullptr},  // in the sound's place
        {"Hello world", nullptr, nullptr},
        {"PIC.BMP SONG.WAV", nullptr, nullptr},
        {"SONG.MP3 NOTES.TXT", nullptr, nullptr},
        {"WAV BMP", nullptr, nullptr},
        {"A.WAV.TXT B.BMP.DOC", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The name is reset to "old" before each pick, so a stale name from the previous case
        // cannot pass for a correct one.
        Text name = "old";
        EXPECT_EQ(GetWAVName(c.text, name), c.wav ? 0 : -1) << c.text;
        if (c.wav) {
            EXPECT_EQ(name, c.wav);
        }
        name = "old";
        EXPECT_EQ(GetBMPName(c.text, name), c.bmp ? 0 : -1) << c.text;
        if (c.bmp) {
            EXPECT_EQ(name, c.bmp);
        }
    }
    // The limit is on the whole name, 64 characters: 60 A's plus ".WAV" is accepted and 61 A's
    // plus ".WAV" (65 characters) is refused.
    Text name;
    EXPECT_EQ(GetWAVName(Text(61, 'A') + ".WAV", name), -1);
    EXPECT_EQ(GetWAVName(Text(60, 'A') + ".WAV", name), 0);
}

using MemoTest = EditingTest;

// Memo records are handed out in order of writing, not by entry number. Entry 1 gets record 1 and
// entry 3 gets record 2.
TEST_F(MemoTest, NewMemosTakeTheNextRecordsAndRemovalBlanksOnlyItsOwn) {
    AddEntries(3);
    ShowEntry(1);
    ASSERT_TRUE(WriteMemo(screen, "first"));
    EXPECT_EQ(gEntry.MemoRecord, 1);
    EXPECT_EQ(Stored(1).MemoRecord, 1);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "SEE MEMO");
    ShowEntry(3);
    ASSERT_TRUE(WriteMemo(screen, "second\r\nline"));
    EXPECT_EQ(Stored(3).MemoRecord, 2);
    EXPECT_EQ(ReadMemo(), "second\r\nline");

    // Rewriting keeps the record; an empty memo is 1420 blanks and keeps its number.
    ASSERT_TRUE(WriteMemo(screen, ""));
    EXPECT_EQ(Stored(3).MemoRecord, 2);
    // The file still holds exactly two records, so rewriting record 2 with an empty memo did not
    // append a third.
    EXPECT_EQ(ReadFileBytes(dir / "CDS.MEM").size(), 2u * kMemoBytes);

    ASSERT_TRUE(RemoveMemo(screen));
    EXPECT_EQ(Stored(3).MemoRecord, 0);
    EXPECT_EQ(screen.Panel(kPanelDeleted), "");
    // Removal blanks only the second kMemoBytes-sized block; record 1 still starts with "first".
    const std::string mem = ReadFileBytes(dir / "CDS.MEM");
    EXPECT_EQ(mem.substr(kMemoBytes), std::string(kMemoBytes, ' '));
    EXPECT_EQ(mem.substr(0, 5), "first");

    msgs.Clear();
    // With MemoRecord now 0 there is nothing to remove, so the call fails with a single message.
    EXPECT_FALSE(RemoveMemo(screen));
    EXPECT_THAT(msgs.Texts(), ElementsAre("No memo to delete."));

    // The blanked record is not used again.
    ASSERT_TRUE(WriteMemo(screen, "third"));
    // Record 2 is blank but not reclaimed, so the next memo goes to record 3.
    EXPECT_EQ(gEntry.MemoRecord, 3);
}

TEST_F(MemoTest, ARecordNumberPastTheEndOfTheFileIsNoMemo) {
    AddEntries(2);
    ShowEntry(1);
    ASSERT_TRUE(WriteMemo(screen, "first"));
    ShowEntry(2);
    // A record number far past the two-record file must not make WriteMemo seek there. It appends
    // record 2 instead, and the file stays at two records.
    gEntry.MemoRecord = 16000000;  // a damaged entry
    ASSERT_TRUE(WriteMemo(screen, "second"));
    EXPECT_EQ(Stored(2).MemoRecord, 2);
    EXPECT_EQ(ReadFileBytes(dir / "CDS.MEM").size(), 2u * kMemoBytes);

    gEntry.MemoRecord = 16000000;
    // Removing through the same bad number clears the entry's MemoRecord without growing the file.
    ASSERT_TRUE(RemoveMemo(screen));
    EXPECT_EQ(Stored(2).MemoRecord, 0);
    EXPECT_EQ(ReadFileBytes(dir / "CDS.MEM").size(), 2u * kMemoBytes);
}

TEST_F(MemoTest, AMemoOnTheNewEntryScreenIsStoredAtOnceAndKeptBySave) {
    AddEntries(2);
    // After AddEntries(2) the screen is on new entry 3. The memo's record number is written into
    // slot 3 on disk while EntryCount is still 2.
    ASSERT_TRUE(WriteMemo(screen, "early"));
    EXPECT_EQ(gHeader.EntryCount, 2);
    EXPECT_EQ(Stored(3).MemoRecord, 1);
    screen.SetFieldText(0, "New");
    // The save then activates slot 3 and keeps its memo record rather than zeroing it.
    ASSERT_TRUE(SaveEntry(screen));
    EXPECT_EQ(gHeader.EntryCount, 3);
    EXPECT_EQ(Stored(3).MemoRecord, 1);
    EXPECT_EQ(Stored(3).Status, kActiveEntry);
}

TEST_F(MemoTest, TheLimitCountsStoredBytesWithCrLf) {
    AddEntries(2);
    ShowEntry(1);
    // 709 lines of "x" make 710 editor characters with LF but 1418 + 709 bytes with CR LF.
    Text editor;
    for (int i = 0; i < 709; ++i) editor += "x\n";
    // Each "x\n" becomes "x\r\n", 3 bytes, so 709 lines store 2127 bytes. That is over kMemoBytes,
    // so the write is refused with one message and no record is taken.
    EXPECT_EQ(MemoFromEditor(editor).size(), 709u * 3);
    msgs.Clear();
    EXPECT_FALSE(WriteMemo(screen, MemoFromEditor(editor)));
    EXPECT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(gEntry.MemoRecord, 0);
    // A memo of exactly kMemoBytes is the largest that fits.
    EXPECT_TRUE(WriteMemo(screen, Text(kMemoBytes, 'y')));
    ShowEntry(2);
    ASSERT_TRUE(WriteMemo(screen, "next"));
    ShowEntry(1);
    EXPECT_EQ(ReadMemo(), Text(kMemoBytes, 'y'));  // did not spill into record 2
    EXPECT_EQ(MemoToEditor("a\r\nb"), "a\nb");
}

using ChooserTest = EditingTest;

// Unlike SaveEntry, SavePicSound leaves the screen on the entry it just saved, number 3, and
// displays it. Both names are joined by one blank into field 20, padded to 30.
TEST_F(ChooserTest, NamesGoToFieldTwentyAndTheSavedEntryIsShown) {
    AddEntries(2);
    screen.SetFieldText(0, "Fresh");
    ASSERT_TRUE(SavePicSound(screen, "SONG.WAV", "PIC.BMP"));
    EXPECT_EQ(gHeader.EntryCount, 3);
    EXPECT_EQ(gCurrentEntry, 3);  // the entry just saved, not the empty slot after it
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 3");
    EXPECT_EQ(screen.fields[0], "Fresh");
    EXPECT_EQ(Stored(3).Field[20], PadOrCut("SONG.WAV PIC.BMP", 30));
    EXPECT_TRUE(screen.soundMenu);
    EXPECT_TRUE(screen.pictureMenu);
    EXPECT_EQ(screen.thumbnail, "PIC.BMP");

    // An existing entry keeps its number; empty names leave a single blank.
    ShowEntry(1);
    // Saving empty names on existing entry 1 keeps its number and leaves field 20 all blanks. Both
    // menus are turned off.
    ASSERT_TRUE(SavePicSound(screen, "", ""));
    EXPECT_EQ(gCurrentEntry, 1);
    EXPECT_EQ(Stored(1).Field[20], Text(30, ' '));
    EXPECT_FALSE(screen.soundMenu);
    EXPECT_FALSE(screen.pictureMenu);
}

TEST_F(ChooserTest, NamesThatAreNotBareOrDoNotFitAreRefused) {
    AddEntries(1);
    ShowEntry(1);
    // The digest taken before the loop shows that no refused save wrote anything to the data file.
    const std::string before = FileDigest(dir / "CDS.DAT");
    for (auto [wav, bmp] : std::initializer_list<std::pair<Text, Text>>{
             {"../X.WAV", ""}, {"", "a/b.bmp"}, {"..", ""}, {"ABCDEFGHIJKLMNO.WAV", "ABCDEFGHIJKLM.BMP"}}) {
        msgs.Clear();
        EXPECT_FALSE(SavePicSound(screen, wav, bmp));
        EXPECT_EQ(msgs.Texts().size(), 1u) << wav << " " << bmp;
    }
    EXPECT_EQ(FileDigest(dir / "CDS.DAT"), before);
    // An empty string from CheckAttachNames means accepted: 12 + 1 + 12 = 25 characters fits in
    // 30.
    EXPECT_EQ(CheckAttachNames("ABCDEFGH.WAV", "ABCDEFGH.BMP"), "");
}

TEST_F(ChooserTest, OnlyTheNamesThemselvesMustFitTheLastField) {
    AddEntries(1);
    ShowEntry(1);
    // A sound name alone fills the field exactly: the blank after it is only padding.
    gHeader.FieldLength[20] = 8;
    // With field 20 set to 8 bytes, "SONG.WAV" alone is 8 characters and fits. Adding " P.BMP"
    // makes 14, which does not.
    EXPECT_EQ(CheckAttachNames("SONG.WAV", ""), "");
    EXPECT_NE(CheckAttachNames("SONG.WAV", "P.BMP"), "");
    // A catalog without a last field stores no names, and saving none is not refused.
    gHeader.FieldLength[20] = 0;
    EXPECT_NE(CheckAttachNames("", "P.BMP"), "");
    screen.SetFieldText(0, "Kept");
    // With no field 20, empty names still save the screen: "Kept" reaches field 0 and no message
    // is shown.
    EXPECT_TRUE(SavePicSound(screen, "", ""));
    EXPECT_THAT(msgs.Texts(), IsEmpty());
    EXPECT_EQ(Stored(1).Field[0], PadOrCut("Kept", 10));
    EXPECT_FALSE(screen.soundMenu);
    EXPECT_FALSE(screen.pictureMenu);
}

class SoundTest : public EditingTest {
protected:
    // Sound is marked ready and the field holds a sound name, so PlayWavCommand reaches the player
    // unless a test changes one of them.
    SoundTest() {
        gSoundReady = true;
        SetUpSound();
        screen.SetFieldText(20, "SONG.WAV");
    }
    // Resetting the installed player in the destructor body runs before the member sound is
    // destroyed.
    ~SoundTest() override { InstallPlayer(nullptr); }
    ScriptedPlayer sound;
};

TEST_F(SoundTest, PlayStopAndCompletionFollowTheDevice) {
    PlayWavCommand(screen);
    // The device is opened with the sound's full path in the catalog's directory.
    EXPECT_THAT(sound.commands, ElementsAre("Open " + (dir / "SONG.WAV"), "Play"));
    EXPECT_EQ(mPlayingSound, "SONG.WAV");

    // While it plays, Sound stops it; the next Sound plays again.
    PlayWavCommand(screen);
    EXPECT_EQ(mPlayingSound, "");
    EXPECT_THAT(sound.commands, ElementsAre("Open " + (dir / "SONG.WAV"), "Play", "Stop", "Close"));
    sound.commands.clear();
    PlayWavCommand(screen);
    EXPECT_THAT(sound.commands, ElementsAre("Open " + (dir / "SONG.WAV"), "Play"));

    // The end of the sound (or an error while playing) ends the playing state.
    sound.Finish();
    EXPECT_EQ(mPlayingSound, "");
    EXPECT_EQ(sound.commands.back(), "Close");
    sound.commands.clear();
    PlayWavCommand(screen);
    EXPECT_EQ(sound.commands.size(), 2u);
    EXPECT_THAT(msgs.Texts(), IsEmpty());
}

TEST_F(SoundTest, AFailedOpenPlaysNothingAndTheNextCommandTriesAgain) {
    // A nonzero open error makes the command close the device at once and leave nothing marked as
    // playing.
    sound.openError = 3;
    PlayWavCommand(screen);
    EXPECT_EQ(mPlayingSound, "");
    EXPECT_THAT(sound.commands, ElementsAre("Open " + (dir / "SONG.WAV"), "Close"));
    sound.commands.clear();
    PlayWavCommand(screen);
    // Because the failed open left nothing playing, the next command opens again instead of
    // sending Stop.
    EXPECT_EQ(sound.commands.front(), "Open " + (dir / "SONG.WAV"));  // not "Stop"
    EXPECT_THAT(msgs.Texts(), IsEmpty());
}

TEST_F(SoundTest, NoNameOrNoDeviceSendsNothing) {
    // The text has only a picture in the second place, so GetWAVName finds no sound and the
    // command reports it without touching the device.
    screen.SetFieldText(20, " PIC.BMP");
    PlayWavCommand(screen);
    EXPECT_THAT(msgs.Texts(), ElementsAre("No Sound File"));
    EXPECT_THAT(sound.commands, IsEmpty());

    screen.SetFieldText(20, "SONG.WAV");
    gSoundReady = false;  // the machine has no audio output
    PlayWavCommand(screen);
    EXPECT_THAT(sound.commands, IsEmpty());
    EXPECT_EQ(mPlayingSound, "");
}
