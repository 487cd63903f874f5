/*
 * Tests for the entry screen layout. The fixture sets the text metrics of one font at 96 dpi,
 * places the field rows once, and lays out the screen from a catalog header and field definitions
 * that each test fills with Define. The tests check how pixel metrics become twips, where rows,
 * labels and boxes fall, box widths and tab order, key and sum markers, and speed search choice.
 * They also cover the Enter-key walk between visible rows and the lines of a sunken frame.
 */
#include <gtest/gtest.h>

#include "entry/screenlayout.h"
#include "support/testkit.h"

namespace {

constexpr TwipScale k96Dpi{15.0, 15.0};

class ScreenLayoutTest : public ZelTest {
protected:
    ScreenLayoutTest() {
        // A bold 8.25 pt sans-serif at 96 dpi: "W" 12 px, average 7 px, 14 px high.
        SetTextMetrics({12, 7, 14, 8}, k96Dpi);
        // Boxes are 17 px (255 twips) high, so rows step 255 + 45 = 300 twips. Labels are 14
        // widest characters wide (14 * 180 = 2520 twips).
        places = PlaceFieldRows(kLabelLeftTwips, kFirstRowTopTwips, 17 * 15, k96Dpi);
    }
    void Define(int field, int length, int type = kPlainField) {
        header.FieldLength[static_cast<size_t>(field)] = static_cast<int16_t>(length);
        // Pads the name and then cuts it to exactly 14 characters. "Field 2" becomes "Field 2"
        // plus seven spaces, the text that shows up inside the speed caption below.
        defs[static_cast<size_t>(field)].Name = "Field " + std::to_string(field) + std::string(14, ' ');
        defs[static_cast<size_t>(field)].Name.resize(14);
        defs[static_cast<size_t>(field)].Type = static_cast<int16_t>(type);
    }
    ScreenLayout Lay() { return LayOutScreen(header, defs, places, gMaxCharWidth, k96Dpi); }

    CatalogHeader header{};
    FieldDefs defs{};
    RowPlaces places{};
};

}  // namespace

TEST_F(ScreenLayoutTest, MetricsBecomeTwips) {
    // Each pixel is 15 twips at 96 dpi: "W" 12 px gives 180, average 7 px gives 105, height 14 px
    // gives 210, and 270 is 18 px.
    EXPECT_EQ(gMaxCharPixels, 12);
    EXPECT_EQ(gMaxCharWidth, 180);
    EXPECT_EQ(gCharWidth, 105);
    EXPECT_EQ(gLineHeight, 210);
    EXPECT_EQ(gRowHeight, 270);
    EXPECT_EQ(gDialogBaseUnit, 8);
}

TEST_F(ScreenLayoutTest, RowsStepOneBoxHeightPlusThreePixelsAndNeverOverlap) {
    for (int i = 0; i < kFieldCount; ++i) {
        const RowPlace& p = places[static_cast<size_t>(i)];
        // Row 0 starts at 480 and row 1 at 780.
        EXPECT_EQ(p.top, 480 + i * (255 + 45));
        EXPECT_EQ(p.labelLeft, 360);
        EXPECT_EQ(p.labelWidth, 14 * 180);
        // 360 + 2520 + 45 = 2925: the box starts 3 px past the end of the label.
        EXPECT_EQ(p.boxLeft, 360 + 14 * 180 + 45);
        EXPECT_LE(p.labelLeft + p.labelWidth, p.boxLeft);
        if (i > 0) {
            EXPECT_GE(p.top, places[static_cast<size_t>(i - 1)].top + p.boxHeight + 45);
        }
    }
}

TEST_F(ScreenLayoutTest, TwentyFieldsOfAllLengthsWithGaps) {
    // Fields 0..19 of lengths 1 to 64, with 3, 8 and 15 unused; field 20 carries names.
    const int lengths[] = {1, 10, 34, 0, 35, 36, 50, 64, 0, 2, 20, 30, 40, 60, 5, 0, 12, 35, 64, 8};
    for (int i = 0; i < 20; ++i) Define(i, lengths[i]);
    Define(20, 40);
    const ScreenLayout l = Lay();
    int tab = 0;
    for (int i = 0; i < 20; ++i) {
        const RowLayout& row = l.rows[static_cast<size_t>(i)];
        EXPECT_EQ(row.visible, lengths[i] > 0) << i;
        if (!row.visible) {
            EXPECT_EQ(row.tabIndex, -1);
            continue;
        }
        EXPECT_EQ(row.maxLength, lengths[i]) << i;
        // Boxes stop growing at 35 characters, so lengths 35, 36, 50 and 64 all give 6300 twips,
        // while length 10 gives 1800.
        EXPECT_EQ(row.boxWidth, std::min(lengths[i], 35) * 180) << i;
        // Tab order counts only visible rows, so field 4 gets index 3 because field 3 is skipped.
        EXPECT_EQ(row.tabIndex, tab++) << i;
    }
    EXPECT_FALSE(l.rows[20].visible);  // never shown, whatever its length
    EXPECT_EQ(l.speedField, (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(ScreenLayoutTest, KeyAndSumMarkersStandBesideTheirRow) {
    Define(0, 10, kKeyField);
    Define(1, 10, kSumField);
    Define(2, 50, kKeySumField);
    Define(4, 8, kKeyField);
    Define(5, 8, kKeyField);
    const ScreenLayout l = Lay();
    // Key marker: 40 twips from the left edge (3 px), at the row's top.
    EXPECT_TRUE(l.rows[0].key.Shown);
    // Marker positions are in pixels: 40 twips rounds to 3 px, and the row top 480 gives 32.
    EXPECT_EQ(l.rows[0].key.X, 3);
    EXPECT_EQ(l.rows[0].key.Y, 32);
    EXPECT_FALSE(l.rows[0].sum.Shown);
    // Sum marker: 80 twips right of the box's right edge.
    EXPECT_TRUE(l.rows[1].sum.Shown);
    // Adding 7 before dividing by 15 rounds to the nearest pixel. For row 1: 2925 + 1800 + 80 + 7
    // = 4812, and 4812 / 15 = 320.
    EXPECT_EQ(l.rows[1].sum.X, (places[1].boxLeft + 10 * 180 + 80 + 7) / 15);
    EXPECT_EQ(l.rows[1].sum.Y, places[1].top / 15);
    EXPECT_FALSE(l.rows[1].key.Shown);
    // Both markers on a key and sum field; its box is 35 characters wide.
    EXPECT_TRUE(l.rows[2].key.Shown);
    EXPECT_TRUE(l.rows[2].sum.Shown);
    EXPECT_EQ(l.rows[2].sum.X, (places[2].boxLeft + 35 * 180 + 80 + 7) / 15);
    EXPECT_FALSE(l.rows[3].key.Shown);
    // Four key fields: the speed searches take the first three.
    EXPECT_EQ(l.speedField, (std::array<int, 3>{0, 2, 4}));
    EXPECT_EQ(l.speedCaption[1], "Search for Field 2       ");
}

TEST(EnterWalk, GoesToTheNextVisibleRowAndWraps) {
    std::array<bool, kFieldCount> visible{};
    visible[0] = visible[1] = visible[4] = true;
    // From the last visible row the walk wraps to the first; with a single visible row it returns
    // that row.
    EXPECT_EQ(NextVisibleRow(visible, 0), 1);
    EXPECT_EQ(NextVisibleRow(visible, 1), 4);
    EXPECT_EQ(NextVisibleRow(visible, 4), 0);
    std::array<bool, kFieldCount> one{};
    one[7] = true;
    EXPECT_EQ(NextVisibleRow(one, 7), 7);
}

TEST(SunkenFrame, DarkTopAndLeftLightBottomAndRight) {
    // The top line runs from 3 units left of x to 3 units right of x + width (97 to 303), one unit
    // above the top. The bottom line lies at y + height = 57.
    const auto lines = SunkenFrameLines(100, 40, 200, 17, 1, 1);
    EXPECT_EQ(lines[0].x1, 97);
    EXPECT_EQ(lines[0].y1, 39);
    EXPECT_EQ(lines[0].x2, 303);
    EXPECT_TRUE(lines[0].dark);
    EXPECT_EQ(lines[1].y1, 57);
    EXPECT_FALSE(lines[1].dark);
    EXPECT_EQ(lines[2].x1, 97);
    EXPECT_EQ(lines[2].y2, 57);
    EXPECT_TRUE(lines[2].dark);
    EXPECT_EQ(lines[3].x1, 303);
    EXPECT_FALSE(lines[3].dark);
}
