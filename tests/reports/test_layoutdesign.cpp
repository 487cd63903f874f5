// The layout designer's model on a grid of 100 x 200 twips per cell.
#include <gtest/gtest.h>

#include "reports/layoutdesign.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"
#include "testkit.h"

namespace {

constexpr int kCw = 100;
constexpr int kLh = 200;

// Each test starts with item 0 (Title, field length 20, width 5), item 1 (Artist, 12, width 3),
// item 2 (Year, 4, width 4) and the entry number (width 6) unplaced. The model is built over
// layout, header and lengths, so the tests check its work by reading these members directly. The
// tests treat layout[0].Lines as the lines per entry, here 5.
class LayoutDesignTest : public ZelTest {
protected:
    LayoutDesignTest() : model(layout, header, lengths, kCw, kLh) {
        const char* names[] = {"Title", "Artist", "Year"};
        for (int i = 0; i < kFieldCount; ++i) gFieldDefs[i].Name = PadOrCut(i < 3 ? names[i] : "", 14);
        for (auto& f : layout) f.Lines = 1;
        layout[0].Lines = 5;
        lengths.FieldLength[0] = 20;
        lengths.FieldLength[1] = 12;
        lengths.FieldLength[2] = 4;
        layout[0].Width = 5;
        layout[1].Width = 3;
        layout[2].Width = 4;
        layout[kEntryNumberItem].Width = 6;
    }
    // Puts an item at a cell as the designer would (through a click in that cell).
    void Put(int item, int col, int row) {
        model.SetCurrent(item);
        ASSERT_TRUE(model.Click(CellX(col), CellY(row))) << item;
    }
    // Aims at the middle of a cell and takes the scroll offset into account. For example, column 7
    // with offset 0 gives 6 * 100 + 50 = 650 twips, and row 3 gives 2 * 200 + 100 = 500.
    int CellX(int col) const { return (col - 1 - model.Scroll()) * kCw + kCw / 2; }
    static int CellY(int row) { return (row - 1) * kLh + kLh / 2; }

    RptLayout layout{};
    RptField header{};
    CatalogHeader lengths{};
    LayoutModel model;
};

TEST_F(LayoutDesignTest, ItemsKeepAFreeColumnBetweenThemOrMayTouchWithTitles) {
    // Without titles, an item starting at column c with width w reaches to c + w. B (width 3) at
    // 17 reaches 20, which meets A at 20, so B is refused. At 16 it reaches only 19, so B is
    // placed.
    struct Case { bool titles; int aCol; int bCol; bool placed; } cases[] = {
        {false, 1, 6, false},  {false, 1, 7, true},    // A covers 1..6
        {false, 20, 17, false}, {false, 20, 16, true},  // B (width 3) left of A
        {true, 1, 21, false},  {true, 1, 22, true},    // each range 15 longer
        {true, 30, 12, false}, {true, 30, 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.titles << " A at " << c.aCol << " B at " << c.bCol);
        // Both items are unplaced and titles turned off before each case, so no earlier case can
        // block this one.
        layout[0].Row = layout[0].Col = layout[1].Row = layout[1].Col = 0;
        header.Width = 0;
        Put(0, c.aCol, 1);
        // SetTitles returns whether titles are on afterwards. With A alone, any request succeeds.
        ASSERT_EQ(model.SetTitles(c.titles), c.titles);
        model.SetCurrent(1);
        EXPECT_EQ(model.FieldTooClose(1, c.bCol, 1), !c.placed);
        // A click there places B, unless it lands on A's label (which chooses A).
        if (model.LabelAt(CellX(c.bCol), CellY(1)) < 0) {
            EXPECT_EQ(model.Click(CellX(c.bCol), CellY(1)), c.placed);
            EXPECT_EQ(layout[1].Col, c.placed ? c.bCol : 0);
        }
        // The gap rule only compares items on the same row.
        EXPECT_EQ(model.FieldTooClose(1, c.bCol, 2), false);  // another row is free
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(LayoutDesignTest, TitlesAreRefusedNamingTheFirstItemThatWouldBeTooClose) {
    // The entry number (width 6) at column 1 reaches column 7 without titles. With titles it
    // reaches 22, which overlaps Year at 10. Artist and Title on row 1 still stay clear of each
    // other.
    Put(kEntryNumberItem, 1, 2);
    Put(2, 10, 2);  // 3 free columns after the entry number's 6: too close with titles
    Put(1, 40, 1);
    Put(0, 60, 1);  // 40..58 and 60..80 stay apart with titles
    EXPECT_FALSE(model.SetTitles(true));
    EXPECT_EQ(header.Width, 0);
    EXPECT_FALSE(model.ShowTitles());
    // A refused SetTitles beeps once, shows one message naming Year, and leaves header.Width at 0.
    EXPECT_EQ(msgs.beeps, 1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "Year is too close to another field. Increase spacing.");
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Exclamation);

    model.SetCurrent(2);
    model.Remove();
    EXPECT_TRUE(model.SetTitles(true));
    EXPECT_EQ(header.Width, 1);
    // With titles on, a label spans the item's width plus 16 cells: for Artist, 3 + 16 = 19 cells.
    EXPECT_EQ(model.LabelRect(1).width, (3 + 16) * kCw);
    // Turning titles off also returns false, because the return value reports the new state.
    EXPECT_FALSE(model.SetTitles(false));
    EXPECT_EQ(header.Width, 0);
}

TEST_F(LayoutDesignTest, WidthStaysWithinTheFieldOrEntryNumberLimits) {
    struct Case { int item; int length; int start; int ups; int downs; int expected; } cases[] = {
        {kEntryNumberItem, 0, 9, 5, 0, 11}, {kEntryNumberItem, 0, 3, 0, 5, 1},
        {1, 12, 10, 5, 0, 12},              {1, 12, 2, 0, 4, 1},
        {3, 0, 0, 2, 0, 0},                 {3, 0, 0, 0, 2, 0},  // a field of length 0 keeps 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " from " << c.start);
        // The entry number has no field length of its own. For it, field 0 is given length 20, so
        // the index stays in range.
        lengths.FieldLength[c.item < kFieldCount ? c.item : 0] = static_cast<int16_t>(c.item < kFieldCount ? c.length : 20);
        layout[c.item].Width = static_cast<int16_t>(c.start);
        model.SetCurrent(c.item);
        // From width 9, five WidthUp calls on the entry number stop at 11. Five WidthDown calls
        // from 3 stop at 1. An Artist of length 12 stops at 12.
        for (int k = 0; k < c.ups; ++k) model.WidthUp();
        for (int k = 0; k < c.downs; ++k) model.WidthDown();
        EXPECT_EQ(layout[c.item].Width, c.expected);
    }
}

TEST_F(LayoutDesignTest, AWiderItemThatWouldBeTooCloseGoesBack) {
    Put(0, 1, 1);  // width 5
    Put(1, 8, 1);
    model.SetCurrent(0);
    EXPECT_TRUE(model.WidthUp());   // 6: range 1..7
    // A width-7 item at column 1 would reach column 8, where B starts. The widening is refused
    // silently, with no message, unlike SetTitles.
    EXPECT_FALSE(model.WidthUp());  // 7: range 1..8 would meet B
    EXPECT_EQ(layout[0].Width, 6);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(LayoutDesignTest, LinesPerEntryRunFrom1To21AndLowerItemsStay) {
    for (int k = 0; k < 30; ++k) model.LinesUp();
    EXPECT_EQ(model.Lines(), 21);
    // The end line lies at lines * kLh, which is 21 * 200 = 4200 twips at the upper limit.
    EXPECT_EQ(model.EndLineY(), 21 * kLh);
    for (int k = 0; k < 30; ++k) model.LinesDown();
    EXPECT_EQ(model.Lines(), 1);

    layout[0].Lines = 6;
    Put(1, 4, 6);
    // Shrinking the lines per entry behind the model's back leaves item 1 on row 6, below the end
    // line.
    layout[0].Lines = 3;  // item now below the end
    model.SetCurrent(1);
    // Moving further down is refused, but moving up is still allowed even though row 5 is also
    // below the new end.
    EXPECT_FALSE(model.MoveDown());
    EXPECT_EQ(layout[1].Row, 6);
    EXPECT_TRUE(model.MoveUp());
    EXPECT_EQ(layout[1].Row, 5);
}

TEST_F(LayoutDesignTest, ArrowsStopAtTheEdgesOfTheGrid) {
    enum Dir { Up, Down, Left, Right };
    struct Case { int col, row; Dir dir; int toCol, toRow; } cases[] = {
        {5, 1, Up, 5, 1},    {5, 2, Up, 5, 1},     {5, 5, Down, 5, 5},   {5, 4, Down, 5, 5},
        {1, 3, Left, 1, 3},  {2, 3, Left, 1, 3},   {91, 3, Right, 91, 3}, {90, 3, Right, 91, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " dir " << c.dir);
        layout[1].Col = static_cast<int16_t>(c.col);
        layout[1].Row = static_cast<int16_t>(c.row);
        model.SetCurrent(1);
        const bool moved = c.dir == Up ? model.MoveUp() : c.dir == Down ? model.MoveDown()
                         : c.dir == Left ? model.MoveLeft() : model.MoveRight();
        EXPECT_EQ(moved, c.toCol != c.col || c.toRow != c.row);
        EXPECT_EQ(layout[1].Col, c.toCol);
        EXPECT_EQ(layout[1].Row, c.toRow);
    }
    // A move next to another item, and any move of an item that is not placed, does nothing.
    Put(1, 10, 2);
    Put(0, 16, 2);  // A covers 16..21; B (width 3) at 10 covers 10..13
    model.SetCurrent(1);
    EXPECT_TRUE(model.MoveRight());
    EXPECT_TRUE(model.MoveRight());   // 12..15, column 15 still free
    // Column 13 would reach 16, where A starts.
    EXPECT_FALSE(model.MoveRight());  // 13..16 would meet A
    EXPECT_EQ(layout[1].Col, 12);
    model.SetCurrent(2);
    // Item 2 has Row 0, so it is unplaced, and no arrow moves it.
    EXPECT_FALSE(model.MoveDown() || model.MoveUp() || model.MoveLeft() || model.MoveRight());
    EXPECT_EQ(layout[2].Row, 0);
}

TEST_F(LayoutDesignTest, ScrollRunsFrom0To90WithABeepAtEachLimit) {
    // The offset starts at 0. ScrollRight lowers it, so at 0 it can only beep.
    EXPECT_FALSE(model.ScrollRight());
    EXPECT_EQ(msgs.beeps, 1);
    for (int k = 0; k < 90; ++k) ASSERT_TRUE(model.ScrollLeft());
    EXPECT_EQ(msgs.beeps, 1);
    EXPECT_FALSE(model.ScrollLeft());
    EXPECT_EQ(msgs.beeps, 2);
    EXPECT_EQ(model.Scroll(), 90);
    // The cell under a click and a label's place follow the offset.
    model.SetCurrent(1);
    ASSERT_TRUE(model.Click(kCw / 2, CellY(2)));
    // With offset 90, a click in the first visible cell lands in column 1 + 90 = 91. The label is
    // then drawn at x = (91 - 1 - 90) * 100 = 0.
    EXPECT_EQ(layout[1].Col, 91);
    EXPECT_EQ(model.LabelRect(1).x, 0);
    EXPECT_TRUE(model.ScrollRight());
    EXPECT_EQ(model.LabelRect(1).x, kCw);

    // With a very narrow font the grid reaches past the last column a layout file holds.
    LayoutModel narrow(layout, header, lengths, 30, kLh);
    for (int k = 0; k < 90; ++k) narrow.ScrollLeft();
    narrow.SetCurrent(2);
    // With 30-twip cells and offset 90, pixel cell 164 is column 164 + 90 + 1 = 255, and this
    // click is accepted.
    EXPECT_TRUE(narrow.Click(164 * 30 + 15, CellY(1)));
    EXPECT_EQ(layout[2].Col, 255);
    // Cell 169 maps to column 260. That click is refused and leaves the item at 255.
    EXPECT_FALSE(narrow.Click(169 * 30 + 15, CellY(1)));  // column 260, right of its label
    EXPECT_EQ(layout[2].Col, 255);
}

TEST_F(LayoutDesignTest, ClicksOutsideTheDesignAreaPlaceNothing) {
    // Lines per entry 5: the end-of-entry line lies at 1000 twips.
    struct Case { int y; int row; } cases[] = {
        {-30, 0}, {0, 0}, {50, 0}, {51, 1}, {999, 5}, {1000, 0}, {1400, 0}, {5000, 0},
    };
    model.SetCurrent(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        layout[1].Row = layout[1].Col = 0;
        // The Cross pointer appears exactly where a click would place the current item.
        EXPECT_EQ(model.PointerAt(350, c.y) == LayoutModel::Pointer::Cross, c.row != 0);
        EXPECT_EQ(model.Click(350, c.y), c.row != 0);
        EXPECT_EQ(layout[1].Row, c.row);
        EXPECT_EQ(layout[1].Col, c.row ? 4 : 0);
    }
}

TEST_F(LayoutDesignTest, AClickOnALabelChoosesItsItem) {
    Put(2, 3, 2);
    model.SetCurrent(0);
    const TwipRect r = model.LabelRect(2);
    // Item 2 at column 3, row 2 has its label at x = 2 * 100 and y = 200. The label is 4 cells
    // wide, matching Year's width of 4.
    EXPECT_EQ(r.x, 2 * kCw);
    EXPECT_EQ(r.y, kLh);
    EXPECT_EQ(r.width, 4 * kCw);
    // A click on the last twip inside the label chooses item 2 rather than placing item 0 there.
    // One twip to the right of the label is open grid again.
    EXPECT_EQ(model.PointerAt(r.x + r.width - 1, r.y + 1), LayoutModel::Pointer::Arrow);
    EXPECT_TRUE(model.Click(r.x + r.width - 1, r.y + 1));
    EXPECT_EQ(model.Current(), 2);
    EXPECT_EQ(layout[0].Row, 0);  // item 0 was not placed there
    EXPECT_EQ(layout[2].Col, 3);
    EXPECT_EQ(model.PointerAt(r.x + r.width, r.y + 1), LayoutModel::Pointer::Cross);
    EXPECT_EQ(model.PointerAt(100, 6000), LayoutModel::Pointer::Default);
}

TEST_F(LayoutDesignTest, ARemovedItemIsWrittenUnplaced) {
    Put(1, 7, 3);
    model.Remove();
    EXPECT_FALSE(model.IsPlaced(1));
    layout[1].Lines = 5;
    // Writing the layout to a file and reading it back checks that the removed item's Row and Col
    // are stored as 0.
    ASSERT_TRUE(WriteReportFormat("GONE", layout, header));
    RptLayout back{};
    RptField backHeader{};
    ASSERT_TRUE(ReadReportFormat("GONE", back, backHeader));
    EXPECT_EQ(back[1].Row, 0);
    EXPECT_EQ(back[1].Col, 0);
}

}  // namespace
