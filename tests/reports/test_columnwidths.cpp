// Fitting a layout's widths to the open catalog.
#include <gtest/gtest.h>

#include "reports/columnwidths.h"
#include "testkit.h"

namespace {

using ColumnWidthsTest = ZelTest;

TEST_F(ColumnWidthsTest, WidthsAboveTheFieldLengthAreReduced) {
    struct Case { int fieldLength; int width; int expected; } cases[] = {
        {10, 30, 10},  // made for a catalog with a longer field
        {10, 10, 10},  // exactly the length
        {10, 4, 4},    // narrower than the field stays
        {0, 12, 0},    // a field the catalog does not use
        {254, 255, 254},
    };
    for (const auto& c : cases) {
        RptLayout layout{};
        gHeader.FieldLength.fill(0);
        gHeader.FieldLength[7] = static_cast<int16_t>(c.fieldLength);
        layout[7].Width = static_cast<int16_t>(c.width);
        layout[7].Row = 3;
        layout[7].Col = 9;
        ClampColumnWidths(layout);
        EXPECT_EQ(layout[7].Width, c.expected) << c.fieldLength << " " << c.width;
        EXPECT_EQ(layout[7].Row, 3);
        EXPECT_EQ(layout[7].Col, 9);
    }
}

TEST_F(ColumnWidthsTest, EntryNumberSlotKeepsItsWidth) {
    RptLayout layout{};
    gHeader.FieldLength.fill(0);
    for (auto& slot : layout) slot.Width = 11;
    ClampColumnWidths(layout);
    EXPECT_EQ(layout[20].Width, 0);
    EXPECT_EQ(layout[kLayoutSlots - 1].Width, 11);
}

}  // namespace
