// The report layout designer's model: the working layout on a character grid. Items 0 to
// 20 are the catalog's fields, item 21 the entry number; an item is placed at a cell
// (1-based column and row of the entry block) or not at all (Col and Row 0). Every change
// is made in the layout at once; the designer form only draws what this holds. Positions
// are in twips from the top left of the designer's client area; a cell is charWidth wide
// and lineHeight high, and the grid can be scrolled left by up to 90 columns.
#pragma once

#include "storage/globals.h"

inline constexpr int kDesignerWidthTwips = 9480;
inline constexpr int kDesignerHeightTwips = 6810;
inline constexpr int kDesignerPanelTopTwips = 4920;  // the design area lies above
inline constexpr int kEntryNumberItem = kLayoutSlots - 1;
inline constexpr int kItemTitleWidth = 16;  // "Name          : " before an item when titles show

struct TwipRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class LayoutModel {
public:
    enum class Pointer { Default, Cross, Arrow };

    // Works on layout and header (ShowTitles is header.Width) with the field lengths of
    // fieldLengths; the cell size comes from charWidth and lineHeight (at least 1 twip).
    LayoutModel(RptLayout& layout, RptField& header, const CatalogHeader& fieldLengths, int charWidth, int lineHeight);

    const RptField& Item(int item) const { return layout_[item]; }
    bool IsPlaced(int item) const { return layout_[item].Row != 0 && layout_[item].Col != 0; }
    int Current() const { return current_; }
    void SetCurrent(int item);
    int Lines() const { return layout_[0].Lines; }
    int Scroll() const { return scroll_; }
    bool ShowTitles() const { return header_.Width == 1; }

    // The caption of an item's label and name-box entry: the field name as stored, or
    // "Entry #".
    static Text Caption(int item);
    // Where an item's label lies (its width grows by the title while titles show).
    TwipRect LabelRect(int item) const;
    // The Y of the end-of-entry line.
    int EndLineY() const { return Lines() * lineHeight_; }
    // A point lies in the design area below the 50-twip strip at the top and above both
    // the end-of-entry line and the panel; negative coordinates count as 0.
    bool DesignAreaHit(int x, int y) const;
    // The placed item whose label holds the point, -1 for none.
    int LabelAt(int x, int y) const;
    Pointer PointerAt(int x, int y) const;

    // True when item index at column and row would meet another placed item on that row:
    // both column ranges run from the column to the column plus the width (plus 15 while
    // titles show), both ends included.
    bool FieldTooClose(int index, int column, int row) const;

    // A left click: on a label it makes that item current; in the design area it places
    // the current item at the cell under the point unless that is too close to another
    // or lies beyond column 255 (possible only with a very narrow font).
    // Answers true when anything changed.
    bool Click(int x, int y);
    // The arrow buttons move the current item, when placed, by one cell: not above row 1,
    // not below the last line of the entry, not left of column 1, not right of column 91,
    // and never too close to another item.
    bool MoveUp();
    bool MoveDown();
    bool MoveLeft();
    bool MoveRight();
    // Takes the current item off the layout.
    void Remove();
    // Width of the current item: 1 up to its field length (a field of length 0 keeps 0),
    // up to 11 for the entry number; a raise that makes it too close is undone.
    bool WidthUp();
    bool WidthDown();
    // Lines per entry, 1 to 21; items on lower rows stay where they are.
    bool LinesUp();
    bool LinesDown();
    // Scroll Page: left shows the page one column further right (up to 90), right goes
    // back (down to 0); at the limit a beep.
    bool ScrollLeft();
    bool ScrollRight();
    // Titles on: refused with a message naming the first item (in item order) that would
    // be too close to another, and then left off. Answers whether titles show.
    bool SetTitles(bool on);

private:
    bool MoveTo(int column, int row);
    int MaxWidth(int item) const;

    RptLayout& layout_;
    RptField& header_;
    const CatalogHeader& lengths_;
    int charWidth_;
    int lineHeight_;
    int current_ = 0;
    int scroll_ = 0;
};
