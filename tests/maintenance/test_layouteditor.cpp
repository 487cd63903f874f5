// The field layout editor's rules: lengths and the record length, Add and Subtract, the
// Key and Sum ticks, and what OK writes into the work layout.
#include <functional>

#include "maintenance/layouteditor.h"
#include "storage/catalog.h"
#include "storage/text1252.h"
#include "support/testkit.h"

namespace {

// Each test starts from a new BLANK definition loaded into the editor. Setting gCharWidth to 100
// makes SampleWidth read as (length + 2) * 100; for example, 64 gives 6600 and 254 gives 25600.
class LayoutEditorTest : public ZelTest {
protected:
    LayoutEditorTest() {
        NewCatalogDefinition(dir.path(), "BLANK", gWorkFieldDefs, gWorkHeader);
        gCharWidth = 100;
        editor.Load();
    }
    LayoutEditor editor;
};

}  // namespace

TEST_F(LayoutEditorTest, LoadsTheWorkLayout) {
    // Load trims the trailing spaces of a stored name. It shows each length as text: zero and
    // negative lengths show empty, 254 shows as it is, and 255 shows as "64".
    gWorkFieldDefs[3] = {"Price         ", kKeySumField};
    gWorkHeader.FieldLength[3] = 12;
    gWorkHeader.FieldLength[4] = 254;
    gWorkHeader.FieldLength[5] = 255;  // no catalog holds these: a damaged layout's
    gWorkHeader.FieldLength[6] = -3;
    editor.Load();
    EXPECT_EQ(editor.name[0], "Line 1");
    EXPECT_EQ(editor.name[3], "Price");
    EXPECT_EQ(editor.length[0], "");
    EXPECT_EQ(editor.length[3], "12");
    EXPECT_EQ(editor.length[4], "254");
    EXPECT_EQ(editor.length[5], "64");
    EXPECT_EQ(editor.length[6], "");
    EXPECT_EQ(editor.type[3], kKeySumField);
}

// Lengths reach the header only through LengthChanged and Accept. Accept refuses only a layout
// with no nonzero length, and it shows that message. A typed length above 64 gives one "Field
// Length Maximum is 64" message, but Accept still succeeds and stores 64. So 65 and 99 give the
// same record length, 81, as 64 itself.
TEST_F(LayoutEditorTest, OkComputesTheRecordLengthAndRefusesNoLengthAtAll) {
    struct Case {
        std::vector<std::pair<int, std::string>> typed;  // row, length text
        bool accepted;
        int recordLength;
        const char* message;
    };
    const Case cases[] = {
        {{}, false, 0, "Must Specify at lease one nozero length field."},
        {{{0, "10"}, {5, "20"}}, true, 54, nullptr},
        {{{0, "40"}, {20, "40"}}, true, 97, nullptr},
        {{{7, "64"}}, true, 81, nullptr},  // the limit itself is no fault
        {{{7, "65"}}, true, 81, "Field Length Maximum is 64"},
        {{{7, "99"}}, true, 81, "Field Length Maximum is 64"},
    };
    for (const Case& c : cases) {
        // The trace names the case by its last typed length, or "nothing typed".
        SCOPED_TRACE(c.typed.empty() ? std::string("nothing typed") : c.typed.back().second);
        msgs.Clear();
        // The header is cleared and reloaded before each case, so no length typed in an earlier
        // case can add to this case's record length.
        gWorkHeader.RecordLength = 0;
        gWorkHeader.FieldLength.fill(0);
        editor.Load();
        for (const auto& [row, text] : c.typed) {
            editor.length[static_cast<size_t>(row)] = text;
            // Assigning to length[] alone only changes the text; LengthChanged is what applies the
            // 64 limit.
            editor.LengthChanged(row);
        }
        EXPECT_EQ(editor.Accept(), c.accepted);
        EXPECT_EQ(msgs.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(gWorkHeader.RecordLength, c.recordLength);
        for (const auto& [row, text] : c.typed)
            EXPECT_EQ(gWorkHeader.FieldLength[static_cast<size_t>(row)], std::min(std::stoi(text), 64));
    }
    // The last case typed 99, so the box now reads "64", and the sample is (64 + 2) * 100.
    EXPECT_EQ(editor.length[7], "64");
    EXPECT_EQ(editor.SampleWidth(), 66 * 100);
}

// Add on empty text gives 1 and stops at 64. Subtract from 1 or 0 empties the text, and Subtract
// on empty text leaves it empty. An empty length gives a sample width of 0; any other length gives
// (n + 2) * 100. For example, "63" Add gives "64" and a width of 6600.
TEST_F(LayoutEditorTest, AddAndSubtractStayWithinOneTo64) {
    struct Case {
        std::string before;
        bool add;
        std::string after;
    };
    const Case cases[] = {
        {"", true, "1"}, {"5", true, "6"}, {"63", true, "64"}, {"64", true, "64"},
        {"", false, ""}, {"5", false, "4"}, {"1", false, ""},  {"0", false, ""},
    };
    // Add and Subtract act on the selected row.
    editor.SelectRow(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + (c.add ? " +" : " -"));
        editor.length[4] = c.before;
        c.add ? editor.Add() : editor.Subtract();
        EXPECT_EQ(editor.length[4], c.after);
        const bool untouched = c.before.empty() && !c.add;  // no text set: the sample stays
        if (!untouched) EXPECT_EQ(editor.SampleWidth(), c.after.empty() ? 0 : (std::stoi(c.after) + 2) * 100);
    }
    EXPECT_TRUE(msgs.Texts().empty());
}

TEST_F(LayoutEditorTest, KeyAndSumTicksGiveTheTypeCodes) {
    struct Case {
        int16_t before;
        bool key;    // which box is clicked
        bool ticked;
        int16_t after;
    };
    const Case cases[] = {
        {kPlainField, true, true, kKeyField},   {kPlainField, false, true, kSumField},
        {kKeyField, false, true, kKeySumField}, {kSumField, true, true, kKeySumField},
        {kKeySumField, true, false, kSumField}, {kKeySumField, false, false, kKeyField},
        {kKeyField, true, false, kPlainField},  {kSumField, false, false, kPlainField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + "->" + std::to_string(c.after));
        editor.type[9] = c.before;
        // SelectRow reads the Key and Sum ticks from type[9], so the type has to be set before the
        // row is selected.
        editor.SelectRow(9);
        EXPECT_EQ(editor.KeyTicked(), c.before == kKeyField || c.before == kKeySumField);
        EXPECT_EQ(editor.SumTicked(), c.before == kSumField || c.before == kKeySumField);
        // Each tick sets or clears its own part of the type code and leaves the other part alone.
        // For example, clearing Key on kKeySumField leaves kSumField.
        c.key ? editor.SetKey(c.ticked) : editor.SetSum(c.ticked);
        EXPECT_EQ(editor.type[9], c.after);
    }
}

// Accept pads names with spaces to 14 characters and cuts longer names to 14. It stores a Key type
// even on a row whose length is zero.
TEST_F(LayoutEditorTest, OkStoresNamesTypesAndAMarkerOnAnUnusedField) {
    editor.name[0] = "Title";
    editor.name[1] = "A name too long to keep";
    editor.length[0] = "30";
    editor.SelectRow(2);
    editor.SetKey(true);  // row 2 has no length
    ASSERT_TRUE(editor.Accept());
    EXPECT_EQ(gWorkFieldDefs[0].Name, "Title         ");
    // Only the first 14 characters are kept: "A name too lon".
    EXPECT_EQ(gWorkFieldDefs[1].Name, "A name too lon");
    EXPECT_EQ(gWorkFieldDefs[2].Type, kKeyField);
    EXPECT_EQ(gWorkHeader.FieldLength[2], 0);
    EXPECT_EQ(gWorkHeader.FieldLength[0], 30);
    EXPECT_EQ(gWorkHeader.RecordLength, 54);
}

// A length box passes only the ten digits and backspace; signs, the point, letters, space and tab
// are refused.
TEST(LengthKeys, OnlyDigitsAndBackspacePass) {
    for (char c : std::string("0123456789\b")) EXPECT_TRUE(LengthKeyAllowed(c)) << int(c);
    for (char c : std::string("a -.+Z\t")) EXPECT_FALSE(LengthKeyAllowed(c)) << int(c);
}

// A stored length above 64 (an imported catalog's) stays as it is while the row is only
// selected, stepped by Add and Subtract from it, or left alone; typing into the row keeps
// the 64 limit.
TEST_F(LayoutEditorTest, AStoredLengthAbove64StaysUntilTheUserTypesIntoItsRow) {
    struct Case {
        const char* what;
        std::function<void(LayoutEditor&)> act;  // on row 2, stored 100
        int16_t stored;                          // what OK takes for row 2
        bool told;                               // "Field Length Maximum is 64"
    };
    const Case cases[] = {
        {"left alone", [](LayoutEditor&) {}, 100, false},
        {"selected", [](LayoutEditor& e) { e.SelectRow(2); }, 100, false},
        {"Add", [](LayoutEditor& e) { e.SelectRow(2); e.Add(); }, 100, false},
        {"Subtract twice", [](LayoutEditor& e) { e.SelectRow(2); e.Subtract(); e.Subtract(); }, 98, false},
        {"typed 99", [](LayoutEditor& e) {
             e.length[2] = "99";
             e.LengthChanged(2);
         }, 64, true},
        {"typed 12", [](LayoutEditor& e) {
             e.length[2] = "12";
             e.LengthChanged(2);
         }, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over from a new BLANK definition, with rows 0, 2 and 5 given stored
        // lengths of 10, 100 and 254.
        NewCatalogDefinition(dir.path(), "BLANK", gWorkFieldDefs, gWorkHeader);
        gWorkHeader.FieldLength[0] = 10;
        gWorkHeader.FieldLength[2] = 100;
        gWorkHeader.FieldLength[5] = 254;
        editor.Load();
        msgs.Clear();
        EXPECT_EQ(editor.length[2], "100");
        // The sample of the 254 row is 256 * 100, so neither the sample nor the stored length is
        // held to 64 on load.
        editor.SelectRow(5);
        EXPECT_EQ(editor.SampleWidth(), 256 * 100);
        c.act(editor);
        // The rename of row 1 gives Accept something to write while row 2's stored length decides
        // the result. Add leaves 100 as 100, and two Subtracts step it down to 98.
        editor.SelectRow(1);
        editor.name[1] = "Renamed";
        ASSERT_TRUE(editor.Accept());
        EXPECT_EQ(msgs.Texts(), c.told ? std::vector<std::string>{"Field Length Maximum is 64"} : std::vector<std::string>{});
        EXPECT_EQ(gWorkHeader.FieldLength[2], c.stored);
        EXPECT_EQ(gWorkHeader.FieldLength[5], 254);
        EXPECT_EQ(gWorkHeader.FieldLength[0], 10);
        EXPECT_EQ(gWorkHeader.RecordLength, 17 + 10 + c.stored + 254);
    }
}

// Field names are stored in CP437: a Windows-1252 character it cannot hold is refused.
TEST(NameKeys, OnlyCharactersTheStoredCodePageHoldsPass) {
    const struct {
        unsigned char c;
        bool allowed;
    } cases[] = {
        {'A', true},  {'z', true},   {'?', true},  {' ', true},   {0xE9, true},   // e acute
        {0xC4, true}, {0xDF, true},  {0xA3, true}, {0xF1, true},  {0x83, true},   // A umlaut, sharp s, pound, n tilde, f hook
        {0x80, false}, {0x8A, false}, {0x99, false}, {0xA4, false}, {0xC0, false},  // euro, S caron, trade mark, currency, A grave
        {0xFE, false}, {0x81, false}, {0x09, false}, {0x7F, false},              // thorn, unassigned, tab, delete
    };
    // NameCharAllowed takes the Windows-1252 byte; each case lists one byte with its expected
    // answer.
    for (const auto& c : cases) EXPECT_EQ(NameCharAllowed(c.c), c.allowed) << int(c.c);
}
