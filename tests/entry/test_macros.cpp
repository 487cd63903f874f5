/*
 * These tests cover keyboard macros: turning typed macro text with brace-named keys into stored
 * bytes and back, and listing the Alt-key slots. They also cover saving a slot to CDS.MCR, reading
 * it back and playing it through ScriptedKeys. ExecuteKeyMacro maps a key code to a slot through
 * the table that InitAltKeyTable builds. Two tests run on the bare ZelTest with no catalog open
 * and check that nothing is written to the directory.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "editing_fixture.h"
#include "entry/attachments.h"
#include "entry/macros.h"
#include "mainwindow/startup.h"
#include "platform/scripted_keys.h"
#include "storage/fileio.h"
#include "storage/macrofile.h"
#include "storage/macrotext.h"
#include "storage/memofile.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each case checks the return value as well as the text. FilterMacro returns the stored length and
// UnFilterMacro returns the typed length. typedBack differs from typed when a key name was typed
// in lower case: "{tab}" comes back as "{TAB}".
TEST(MacroTextTest, TypedAndStoredFormsConvertBothWays) {
    struct Case {
        Text typed;
        Text stored;
        Text typedBack;  // the typed form UnFilterMacro gives for the stored form
    } cases[] = {
        {"abc", "abc", "abc"},
        {"Smith{ENTER}", "Smith\x0D", "Smith{ENTER}"},
        {"a{tab}b{Enter}", "a\x09" "b\x0D", "a{TAB}b{ENTER}"},
        {"{F1}{F5}{F12}", "\x0E\x12\x19", "{F1}{F5}{F12}"},
        {"{{}x}", "{x}", "{{}x}"},
        {"{ESC}{BS}{DEL}{HOME}{END}{LEFT}{RIGHT}{UP}{DOWN}", "\x1B\x08\x7F\x01\x02\x03\x04\x05\x06",
         "{ESC}{BS}{DEL}{HOME}{END}{LEFT}{RIGHT}{UP}{DOWN}"},
        {"\xE9t\xE9", "\xE9t\xE9", "\xE9t\xE9"},
        // The macro file drops trailing blanks: blanks at the end are stored as keys.
        {"Mr. ", "Mr.\x1A", "Mr. "},
        {"a b  ", "a b\x1A\x1A", "a b  "},
    };
    for (const auto& c : cases) {
        Text stored, typed;
        EXPECT_EQ(FilterMacro(c.typed, stored), static_cast<int>(c.stored.size())) << c.typed;
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(UnFilterMacro(stored, typed), static_cast<int>(c.typedBack.size()));
        EXPECT_EQ(typed, c.typedBack);
    }
    Text stored = "kept";
    // Each bad text returns -1 and empties the output, which was "kept" before the first call. The
    // 65-character text fails on length alone, since 64 'a's are accepted.
    for (Text bad : std::initializer_list<Text>{"{F13}", "{ENTER", "{}", "x{NOPE}", std::string(65, 'a')}) {
        EXPECT_EQ(FilterMacro(bad, stored), -1) << bad;
        EXPECT_EQ(stored, "");
    }
    EXPECT_EQ(FilterMacro(std::string(64, 'a'), stored), 64);
}

TEST(MacroTextTest, ForeignStoredTextsStayWithinTheLimit) {
    Text typed;
    // 64 Enter keys would need 448 typed characters: the typed form stops at 9 whole keys.
    EXPECT_EQ(UnFilterMacro(Text(64, '\x0D'), typed), 63);
    EXPECT_EQ(typed.size(), 63u);
    EXPECT_EQ(UnFilterMacro("a\x07\x1F" "b", typed), 2);  // unknown control bytes are dropped
    // Four bytes give three keystrokes: a character, Enter and function key 7. The last byte maps
    // to no key and is dropped.
    auto strokes = MacroKeystrokes("a\x0D\x14\x07");
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].ch, 'a');
    EXPECT_EQ(strokes[1].key, MacroKey::Enter);
    EXPECT_EQ(strokes[2].FunctionKey(), 7);
}

class MacroTest : public EditingTest {
protected:
    MacroTest() { InitAltKeyTable(); }
    ScriptedKeys keys;
};

TEST_F(MacroTest, EditorListsTwentyNineKeysInSlotOrder) {
    const auto items = MacroKeyCaptions();
    // Slots 0 to 9 are the digits 1 to 0. The 19 letters left after removing E, F, H, O, R, U and
    // V take slots 10 to 28, so G, the fifth letter kept, is slot 14.
    ASSERT_EQ(items.size(), 29u);
    EXPECT_EQ(items[0], "Alt + 1");
    EXPECT_EQ(items[9], "Alt + 0");
    EXPECT_EQ(items[10], "Alt + A");
    EXPECT_EQ(items[14], "Alt + G");
    EXPECT_EQ(items[28], "Alt + Z");
    for (const auto& i : items) EXPECT_EQ(i.find_first_of("EFHORUV", 6), std::string::npos) << i;
    // Every letter with a slot in gLetterSlot must have its own letter as that slot's caption.
    for (int letter = 0; letter < 26; ++letter) {
        const int slot = gLetterSlot[letter];
        if (slot >= 0) {
            EXPECT_EQ(items[slot], std::string("Alt + ") + char('A' + letter));
        }
    }
}

TEST_F(MacroTest, SavedMacroIsWrittenToItsSlotAndPlayedByItsKey) {
    ASSERT_TRUE(SaveMacro(14, "Hello{ENTER}"));
    EXPECT_EQ(gMacro[14], "Hello\x0D");
    const std::string mcr = ReadFileBytes(dir / "CDS.MCR");
    // The macro file has a fixed size of 2100 bytes. Slot 14 starts at byte 70 × 14 = 980.
    ASSERT_EQ(mcr.size(), 2100u);
    EXPECT_EQ(mcr.substr(70 * 14, 6), "Hello\x0D");
    EXPECT_EQ(MacroTypedText(14), "Hello{ENTER}");

    // Clearing the slot before ReadMacros shows the text played by Alt+G came back from the file.
    gMacro[14].clear();
    ReadMacros();
    EXPECT_TRUE(ExecuteKeyMacro('G'));
    EXPECT_THAT(keys.sent, ElementsAre("Hello\x0D"));

    // A blank at the end, or a macro of blanks only, survives the macro file.
    ASSERT_TRUE(SaveMacro(15, "Dear "));
    ASSERT_TRUE(SaveMacro(16, "  "));
    ReadMacros();
    EXPECT_EQ(MacroTypedText(15), "Dear ");
    EXPECT_EQ(MacroTypedText(16), "  ");
    const auto strokes = MacroKeystrokes(gMacro[15]);
    ASSERT_EQ(strokes.size(), 5u);
    // The trailing blank comes back from the file as an ordinary space character, not as a special
    // key.
    EXPECT_EQ(strokes[4].key, MacroKey::None);
    EXPECT_EQ(strokes[4].ch, ' ');

    gMacro[0] = "one";
    gMacro[9] = "zero";
    gMacro[10] = "A";
    // Each of these codes is refused. 'B' does have a slot, but the slot is empty, and an empty
    // slot also counts as no macro.
    for (int code : std::initializer_list<int>{'E', 'F', 'H', 'O', 'R', 'U', 'V', 96, 97, 105, 18, 0, 300, 'B'})
        EXPECT_FALSE(ExecuteKeyMacro(code)) << code;
    EXPECT_TRUE(ExecuteKeyMacro('1'));
    EXPECT_TRUE(ExecuteKeyMacro('0'));
    EXPECT_TRUE(ExecuteKeyMacro('A'));
    EXPECT_THAT(keys.sent, ElementsAre("Hello\x0D", "one", "zero", "A"));
}

TEST_F(MacroTest, AMacroCannotSetOffPlaybackAgain) {
    gMacro[14] = "g";
    int nested = 0;
    // duringSend runs while keys are being sent. A G macro started from there returns false, so
    // only one text is sent.
    keys.duringSend = [&] {
        if (ExecuteKeyMacro('G')) ++nested;
    };
    EXPECT_TRUE(ExecuteKeyMacro('G'));
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(keys.sent.size(), 1u);
}

TEST_F(MacroTest, EmptyOrUnknownTextsAreRefusedAndChangeNothing) {
    gMacro[3] = "old";
    // Both refusals give a message. Only the first is checked here: an empty text is "No Macro
    // Text Specified.".
    EXPECT_FALSE(SaveMacro(3, ""));
    EXPECT_FALSE(SaveMacro(3, "x{F99}"));
    EXPECT_EQ(msgs.Texts().size(), 2u);
    EXPECT_EQ(msgs.Texts()[0], "No Macro Text Specified.");
    EXPECT_EQ(gMacro[3], "old");
    // The slot keeps its old text in memory, and no macro file is created for a refused save.
    EXPECT_FALSE(FileExists(dir / "CDS.MCR"));
}

// With no catalog open no routine reads or writes a catalog file: none may build a name
// such as ".MCR" in the program or catalog directory.
TEST_F(ZelTest, CatalogFileRoutinesTouchNothingWithNoCatalogOpen) {
    ASSERT_EQ(gCatalogName, "");
    // A memo number is set so ReadMemo and WriteMemo have a record to try. Only the missing
    // catalog name can stop them.
    gEntry.MemoRecord = 1;
    TextScreen screen;
    struct Case {
        const char* what;
        std::function<bool()> run;  // answers whether it reported success
    } cases[] = {
        {"macro editor's Save", [] { return SaveMacro(0, "Hello"); }},
        {"WriteMacros", [] { return WriteMacros(); }},
        {"ReadMacros", [] { ReadMacros(); return false; }},
        {"WriteCatalogSettings", [] { return WriteCatalogSettings(gCatalogName, gSettings); }},
        {"ReadCatalogSettings", [] { ReadCatalogSettings(gCatalogName, gSettings); return false; }},
        {"ReadMemo", [] { return !ReadMemo().empty(); }},
        {"WriteMemo", [&] { return WriteMemo(screen, "note"); }},
        {"ShutdownProgram", [] { ShutdownProgram(); return false; }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.run()) << c.what;
        // After each routine the directory must still be empty.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.what;
    }
    EXPECT_EQ(gMacro[0], "");
}

// With no catalog open the editor's Save has nowhere to keep a macro: it says so, in one
// message, and keeps nothing, not even in memory, whatever was typed.
TEST_F(ZelTest, SaveWithNoCatalogOpenSaysNothingWasSaved) {
    // The empty and the invalid text get the same no-catalog message, not the messages from the
    // test with a catalog open. The missing catalog is therefore reported before the text is
    // checked.
    for (const Text& typed : {Text("Hello"), Text(""), Text("x{F99}")}) {
        msgs.Clear();
        EXPECT_FALSE(SaveMacro(14, typed));
        EXPECT_THAT(msgs.Texts(),
                    ElementsAre("Macros are kept with a catalog. No catalog is open, so nothing was saved."))
            << typed;
    }
    EXPECT_EQ(gMacro[14], "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
