// The field layout editor's rules: lengths and the record length, Add and Subtract, the
// Key and Sum ticks, and what OK writes into the work layout.
#include "maintenance/layouteditor.h"
#include "storage/catalog.h"
#include "storage/text1252.h"
#include "support/testkit.h"

namespace {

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
    gWorkFieldDefs[3] = {"Price         ", kKeySumField};
    gWorkHeader.FieldLength[3] = 12;
    editor.Load();
    EXPECT_EQ(editor.name[0], "Line 1");
    EXPECT_EQ(editor.name[3], "Price");
    EXPECT_EQ(editor.length[0], "");
    EXPECT_EQ(editor.length[3], "12");
    EXPECT_EQ(editor.type[3], kKeySumField);
}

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
        {{{7, "99"}}, true, 81, "Field Length Maximum is 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordLength);
        msgs.Clear();
        gWorkHeader.RecordLength = 0;
        gWorkHeader.FieldLength.fill(0);
        editor.Load();
        for (const auto& [row, text] : c.typed) {
            editor.length[static_cast<size_t>(row)] = text;
            editor.LengthChanged(row);
        }
        EXPECT_EQ(editor.Accept(), c.accepted);
        EXPECT_EQ(msgs.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(gWorkHeader.RecordLength, c.recordLength);
        for (const auto& [row, text] : c.typed)
            EXPECT_EQ(gWorkHeader.FieldLength[static_cast<size_t>(row)], std::min(std::stoi(text), 64));
    }
    EXPECT_EQ(editor.length[7], "64");
    EXPECT_EQ(editor.SampleWidth(), 66 * 100);
}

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
        editor.SelectRow(9);
        EXPECT_EQ(editor.KeyTicked(), c.before == kKeyField || c.before == kKeySumField);
        EXPECT_EQ(editor.SumTicked(), c.before == kSumField || c.before == kKeySumField);
        c.key ? editor.SetKey(c.ticked) : editor.SetSum(c.ticked);
        EXPECT_EQ(editor.type[9], c.after);
    }
}

TEST_F(LayoutEditorTest, OkStoresNamesTypesAndAMarkerOnAnUnusedField) {
    editor.name[0] = "Title";
    editor.name[1] = "A name too long to keep";
    editor.length[0] = "30";
    editor.SelectRow(2);
    editor.SetKey(true);  // row 2 has no length
    ASSERT_TRUE(editor.Accept());
    EXPECT_EQ(gWorkFieldDefs[0].Name, "Title         ");
    EXPECT_EQ(gWorkFieldDefs[1].Name, "A name too lon");
    EXPECT_EQ(gWorkFieldDefs[2].Type, kKeyField);
    EXPECT_EQ(gWorkHeader.FieldLength[2], 0);
    EXPECT_EQ(gWorkHeader.FieldLength[0], 30);
    EXPECT_EQ(gWorkHeader.RecordLength, 54);
}

TEST(LengthKeys, OnlyDigitsAndBackspacePass) {
    for (char c : std::string("0123456789\b")) EXPECT_TRUE(LengthKeyAllowed(c)) << int(c);
    for (char c : std::string("a -.+Z\t")) EXPECT_FALSE(LengthKeyAllowed(c)) << int(c);
}
