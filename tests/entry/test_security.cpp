/*
 * Tests the security check and what read-only use blocks. The stored shared-settings code decides
 * whether a password is asked at all and whether the result is full use, read-only use or denial.
 * Read-only use is marked by setting the stored code to -1. Setting a new code writes it into the
 * shared settings file. In read-only use a fixed list of controls is disabled and every writing
 * routine refuses, leaving each file's bytes unchanged.
 */
#include <gmock/gmock.h>

#include "editing_fixture.h"
#include "dialogs/scripted_prompts.h"
#include "entry/attachments.h"
#include "entry/macros.h"
#include "entry/security.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/mbf.h"
#include "storage/settings.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// A shared settings file of 86 bytes holding a security code.
std::string SharedSettingsBytes(int16_t code) {
    // The code is stored as an int16 in the last two bytes (offset 84), and every other byte is
    // zero.
    std::string b(86, '\0');
    PutInt16(b.data() + 84, code);
    return b;
}

}  // namespace

using SecurityTest = ZelTest;

TEST_F(SecurityTest, StoredCodeChoosesTheLock) {
    struct Case {
        int16_t stored;
        std::optional<Text> typed;  // nullopt = Cancel; not asked when the code is 501 up
        SecurityResult result;
    } cases[] = {
        {501, std::nullopt, SecurityResult::FullUse}, {999, std::nullopt, SecurityResult::FullUse},
        {500, "500", SecurityResult::FullUse},        {500, "499", SecurityResult::ReadOnly},
        {251, "1", SecurityResult::ReadOnly},         {250, "1", SecurityResult::Denied},
        {250, "250", SecurityResult::FullUse},        {42, "042", SecurityResult::FullUse},
        {42, "42", SecurityResult::FullUse},          {42, std::nullopt, SecurityResult::Denied},
        {300, std::nullopt, SecurityResult::ReadOnly}, {0, "0", SecurityResult::FullUse},
    };
    // The table shows these rules. Codes of 501 and up pass without asking. From 251 to 500 a
    // wrong code or Cancel gives read-only use. At 250 or below it is denied. "042" matches 42, so
    // the typed text is compared as a number.
    for (const auto& c : cases) {
        // Labels any failure with the stored code and the typed answer, so a failing row of the
        // table can be found.
        SCOPED_TRACE(std::to_string(c.stored) + " / " + c.typed.value_or("cancel"));
        ScriptedPrompts prompts;
        prompts.Answer(c.typed);
        // Messages are cleared for each case, because a denial's message and beep are checked
        // right after the call.
        msgs.Clear();
        gSharedSettings.SecurityCode = c.stored;
        EXPECT_EQ(CheckSecurityCode(), c.result);
        EXPECT_EQ(prompts.asked.size(), c.stored >= 501 ? 0u : 1u);
        if (!prompts.asked.empty()) {
            EXPECT_EQ(prompts.asked[0].caption, "Security Check");
            EXPECT_EQ(prompts.asked[0].label, "Please Enter Password");
            EXPECT_TRUE(prompts.asked[0].password);
            EXPECT_EQ(prompts.asked[0].maxLength, 3);
        }
        // Only read-only use changes the stored code, to -1. Full use and denial leave it as it
        // was.
        EXPECT_EQ(gSharedSettings.SecurityCode, c.result == SecurityResult::ReadOnly ? -1 : c.stored);
        if (c.result == SecurityResult::Denied) {
            EXPECT_THAT(msgs.Texts(), ElementsAre("ACCESS DENIED!!!"));
            EXPECT_EQ(msgs.beeps, 1);
        } else {
            EXPECT_THAT(msgs.Texts(), IsEmpty());
        }
    }
}

TEST_F(SecurityTest, AMissingSharedSettingsFileAsksAndZeroPasses) {
    gSharedSettings.SecurityCode = 777;
    // With no shared settings file the code loads as 0, replacing 777, and 0 is still below 501,
    // so the password is asked.
    LoadSharedSettings();
    EXPECT_EQ(gSharedSettings.SecurityCode, 0);
    ScriptedPrompts prompts;
    prompts.Answer("0");
    EXPECT_EQ(CheckSecurityCode(), SecurityResult::FullUse);
    EXPECT_EQ(prompts.asked.size(), 1u);
}

TEST_F(SecurityTest, SetSecurityCodeStoresDigitsAndRefusesOthers) {
    gSharedSettings.SecurityCode = 600;  // no shared settings file yet
    ScriptedPrompts prompts;
    prompts.Answer("7");
    // The new code is written to the file while the code in memory stays 600. Only the
    // LoadSharedSettings call below picks it up.
    ASSERT_TRUE(SetSecurityCode());
    // The file is created for its owner only.
    EXPECT_EQ(std::filesystem::status(dir / "BRANWICK.SET").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(prompts.asked[0].caption, "Set Security Code");
    EXPECT_EQ(prompts.asked[0].label, "Enter 3-Digit Number");
    EXPECT_FALSE(prompts.asked[0].password);  // the new code shows as it is typed
    // The typed "7" is stored as the number 7 at offset 84.
    EXPECT_EQ(GetInt16(ReadFileBytes(dir / "BRANWICK.SET").data() + 84), 7);
    // The running program keeps its use; the next start asks, and a wrong code ends it.
    gSharedSettings.SecurityCode = 0;
    LoadSharedSettings();
    EXPECT_EQ(gSharedSettings.SecurityCode, 7);

    // Letters and more than three characters are refused with one "Invalid Code" message each.
    for (const char* bad : {"7a", "x", "1234"}) {
        msgs.Clear();
        prompts.Answer(Text(bad));
        EXPECT_FALSE(SetSecurityCode());
        EXPECT_THAT(msgs.Texts(), ElementsAre("Invalid Code")) << bad;
    }
    // Cancel also refuses, and neither the code in memory nor the file changes.
    prompts.Answer(std::nullopt);
    EXPECT_FALSE(SetSecurityCode());
    EXPECT_EQ(gSharedSettings.SecurityCode, 7);
    EXPECT_EQ(GetInt16(ReadFileBytes(dir / "BRANWICK.SET").data() + 84), 7);
}

TEST_F(SecurityTest, ReadOnlyUseDisablesExactlyTheListedControls) {
    // Order does not matter, but the set must match exactly, with nothing missing and nothing
    // added.
    EXPECT_THAT(ReadOnlyDisabledControls(),
                UnorderedElementsAreArray({"mnuESaveEntry", "mnuEDeleteEntry", "mnuEUndeleteEntry", "mnuECopyPrev",
                                           "mnuECopyLast", "mnuEMemo", "mnuERemoveMemo", "mnuEPicSound", "mnuVReplace",
                                           "mnuVFindDeleted", "mnuUtilities", "cmdClear", "cmdDelete", "cmdCopyLast",
                                           "cmdSave"}));
}

using ReadOnlyTest = EditingTest;

TEST_F(ReadOnlyTest, WritingRoutinesRefuseInReadOnlyUse) {
    InitAltKeyTable();
    AddEntries(2);
    msgs.Clear();
    // Creates the shared settings file first, so that its digest can be compared after the refused
    // writes.
    WriteFileBytes(dir / "BRANWICK.SET", SharedSettingsBytes(300));
    ShowEntry(1);
    // -1 is the marker that read-only use leaves, as in the table test above.
    gSharedSettings.SecurityCode = -1;
    const std::string dat = FileDigest(dir / "CDS.DAT");
    const std::string set = FileDigest(dir / "BRANWICK.SET");
    const std::string catalogSet = FileDigest(dir / "CDS.SET");

    // Changes the screen first, so a refusal to save cannot be explained by there being nothing to
    // save.
    screen.SetFieldText(0, "Changed");
    EXPECT_FALSE(SaveEntry(screen));
    EXPECT_FALSE(DeleteEntry(screen));
    EXPECT_FALSE(WriteMemo(screen, "memo"));
    EXPECT_FALSE(SavePicSound(screen, "A.WAV", ""));
    EXPECT_FALSE(SaveMacro(14, "text"));
    EXPECT_FALSE(SetSecurityCode());
    EXPECT_FALSE(SaveSharedSettings());
    EXPECT_FALSE(WriteMacros());
    EXPECT_FALSE(WriteEntry(gEntry, gHeader, 1, gDataFile));
    EXPECT_FALSE(WriteHeader(gDataFile, gHeader));
    EXPECT_FALSE(WriteCatalogSettings("CDS", gSettings));
    FieldDefs renamed = gFieldDefs;
    renamed[0].Name = "Renamed";
    EXPECT_FALSE(WriteCatalogDefinition(dir / "CDS", renamed, gHeader));

    // Digests taken before the attempts show that no byte of the data, shared or catalog settings
    // file changed. No memo or macro file was created either.
    EXPECT_EQ(FileDigest(dir / "CDS.DAT"), dat);
    EXPECT_EQ(FileDigest(dir / "BRANWICK.SET"), set);
    EXPECT_EQ(FileDigest(dir / "CDS.SET"), catalogSet);
    EXPECT_FALSE(FileExists(dir / "CDS.MEM"));
    EXPECT_FALSE(FileExists(dir / "CDS.MCR"));
    EXPECT_EQ(gMacro[14], "");
    EXPECT_EQ(gSharedSettings.SecurityCode, -1);
}
