/*
 * Implements the designer's model. Every query and edit works through references to the caller's
 * layout and header, so a change is in the working layout as soon as a method returns true. Hit
 * tests turn twip points into items or grid cells using the cell size and the horizontal scroll.
 * FieldTooClose is the one spacing check shared by placing, moving, widening and turning titles
 * on. Editing methods report whether anything changed, so the form knows when to redraw.
 */
#include "reports/layoutdesign.h"

#include <algorithm>

#include "platform/messages.h"
#include "storage/text1252.h"

namespace {

constexpr int kTopStripTwips = 50;
constexpr int kMaxScroll = 90;
constexpr int kMaxLines = 21;
constexpr int kLastRightMoveFrom = 90;  // Right stops once the item reaches column 91
constexpr int kEntryNumberMaxWidth = 11;
constexpr int kTitleExtra = 15;  // what titles add to a width in the spacing rule
constexpr int kMaxColumn = 255;  // the last column a layout file holds

}  // namespace

// Cell sizes are kept at 1 or more, so the divisions in Click cannot divide by zero.
LayoutModel::LayoutModel(RptLayout& layout, RptField& header, const CatalogHeader& fieldLengths, int charWidth,
                         int lineHeight)
    : layout_(layout),
      header_(header),
      lengths_(fieldLengths),
      charWidth_(std::max(charWidth, 1)),
      lineHeight_(std::max(lineHeight, 1)) {}

void LayoutModel::SetCurrent(int item) {
    if (item >= 0 && item < kLayoutSlots) current_ = item;
}

Text LayoutModel::Caption(int item) { return item == kEntryNumberItem ? Text("Entry #") : gFieldDefs[item].Name; }

TwipRect LayoutModel::LabelRect(int item) const {
    const RptField& f = layout_[item];
    // With titles, a width of 10 takes 26 cells.
    const int width = f.Width + (ShowTitles() ? kItemTitleWidth : 0);
    // Col 5, Row 2, scroll 3, cells 120 by 240 twips: x = (5-1-3)*120 = 120 and y = 240.
    return {(f.Col - 1 - scroll_) * charWidth_, (f.Row - 1) * lineHeight_, width * charWidth_, lineHeight_};
}

bool LayoutModel::DesignAreaHit(int x, int y) const {
    (void)x;
    y = std::max(y, 0);
    // The tests are strict, so a point exactly on the strip's edge or on the end line misses.
    return y > kTopStripTwips && y < EndLineY() && y < kDesignerPanelTopTwips;
}

int LayoutModel::LabelAt(int x, int y) const {
    // Where labels overlap, the first item in item order wins.
    for (int i = 0; i < kLayoutSlots; ++i) {
        if (!IsPlaced(i)) continue;
        const TwipRect r = LabelRect(i);
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return i;
    }
    return -1;
}

LayoutModel::Pointer LayoutModel::PointerAt(int x, int y) const {
    if (LabelAt(x, y) >= 0) return Pointer::Arrow;
    return DesignAreaHit(x, y) ? Pointer::Cross : Pointer::Default;
}

bool LayoutModel::FieldTooClose(int index, int column, int row) const {
    const int extra = ShowTitles() ? kTitleExtra : 0;
    const int end = column + layout_[index].Width + extra;
    for (int j = 0; j < kLayoutSlots; ++j) {
        const RptField& other = layout_[j];
        // Items with Row 0 or less are never on the checked row, so an unplaced item clashes with
        // none.
        if (j == index || other.Row <= 0 || other.Row != row) continue;
        // Width 5 at column 10 without titles ends at 15; another item at column 15 is too close,
        // while one at column 16 is not.
        if (column <= other.Col + other.Width + extra && other.Col <= end) return true;
    }
    return false;
}

bool LayoutModel::Click(int x, int y) {
    const int label = LabelAt(x, y);
    if (label >= 0) {
        SetCurrent(label);
        return true;
    }
    if (!DesignAreaHit(x, y)) return false;
    const int row = std::max(y, 0) / lineHeight_ + 1;
    // With y = 500 and 240-twip lines the row is 3; with x = 250, 120-twip cells and scroll 2 the
    // column is 5.
    const int column = std::max(x, 0) / charWidth_ + scroll_ + 1;
    if (column > kMaxColumn || FieldTooClose(current_, column, row)) return false;
    layout_[current_].Col = static_cast<int16_t>(column);
    layout_[current_].Row = static_cast<int16_t>(row);
    return true;
}

bool LayoutModel::MoveTo(int column, int row) {
    if (FieldTooClose(current_, column, row)) return false;
    layout_[current_].Col = static_cast<int16_t>(column);
    layout_[current_].Row = static_cast<int16_t>(row);
    return true;
}

bool LayoutModel::MoveUp() {
    const RptField& f = layout_[current_];
    // The && chain reaches MoveTo only when the item is placed and inside the bounds.
    return IsPlaced(current_) && f.Row > 1 && MoveTo(f.Col, f.Row - 1);
}

bool LayoutModel::MoveDown() {
    const RptField& f = layout_[current_];
    return IsPlaced(current_) && f.Row < Lines() && MoveTo(f.Col, f.Row + 1);
}

bool LayoutModel::MoveLeft() {
    const RptField& f = layout_[current_];
    return IsPlaced(current_) && f.Col > 1 && MoveTo(f.Col - 1, f.Row);
}

bool LayoutModel::MoveRight() {
    const RptField& f = layout_[current_];
    // A move from column 90 to 91 is allowed; from 91 it is refused.
    return IsPlaced(current_) && f.Col <= kLastRightMoveFrom && MoveTo(f.Col + 1, f.Row);
}

void LayoutModel::Remove() {
    // The width stays, so a removed item comes back with it when placed again.
    layout_[current_].Row = 0;
    layout_[current_].Col = 0;
}

int LayoutModel::MaxWidth(int item) const {
    return item == kEntryNumberItem ? kEntryNumberMaxWidth : lengths_.FieldLength[item];
}

bool LayoutModel::WidthUp() {
    RptField& f = layout_[current_];
    // A field of length 0 returns here at once, so its width stays 0.
    if (f.Width >= MaxWidth(current_)) return false;
    ++f.Width;
    // The width is raised on trial and lowered again if the wider item would be too close.
    if (FieldTooClose(current_, f.Col, f.Row)) {
        --f.Width;
        return false;
    }
    return true;
}

bool LayoutModel::WidthDown() {
    RptField& f = layout_[current_];
    if (f.Width <= 1) return false;
    --f.Width;
    return true;
}

bool LayoutModel::LinesUp() {
    // Lines per entry live in item 0's record.
    if (layout_[0].Lines >= kMaxLines) return false;
    ++layout_[0].Lines;
    return true;
}

bool LayoutModel::LinesDown() {
    if (layout_[0].Lines <= 1) return false;
    --layout_[0].Lines;
    return true;
}

bool LayoutModel::ScrollLeft() {
    if (scroll_ >= kMaxScroll) {
        Beep();
        return false;
    }
    ++scroll_;
    return true;
}

bool LayoutModel::ScrollRight() {
    if (scroll_ <= 0) {
        Beep();
        return false;
    }
    --scroll_;
    return true;
}

bool LayoutModel::SetTitles(bool on) {
    // The flag is set before the check so that FieldTooClose counts the titles' extra 15; turning
    // titles off always returns false, because titles then do not show.
    header_.Width = on ? 1 : 0;
    if (!on) return false;
    for (int i = 0; i < kLayoutSlots; ++i) {
        if (!FieldTooClose(i, layout_[i].Col, layout_[i].Row)) continue;
        Beep();
        MsgBox(RTrim(Caption(i)) + " is too close to another field. Increase spacing.", MsgButtons::OK,
               MsgIcon::Exclamation);
        // The first clash ends the check and turns titles off again.
        header_.Width = 0;
        return false;
    }
    return true;
}
