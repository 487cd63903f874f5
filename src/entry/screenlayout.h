// Layout arithmetic of the entry screen, in twips (1440 per inch) as the window's design
// gives it, and in pixels where markers are drawn: the text metrics, the places of the
// 21 field rows, the layout of a catalog's fields onto them, the Enter walk between the
// visible boxes and the sunken frame around a box.
#pragma once

#include <array>

#include "storage/catalog.h"
#include "storage/globals.h"

// Twips per pixel of the screen, across and down (15 at 96 dots per inch).
struct TwipScale {
    double x = 15.0;
    double y = 15.0;
};
int PixelsX(int twips, TwipScale s);
int PixelsY(int twips, TwipScale s);

// Where a row's key or sum marker is drawn (pixels of the window's client area).
struct IconSpot {
    int X = 0;
    int Y = 0;
    bool Shown = false;
};

// Text metrics of the main window's font, in pixels.
struct FontMeasures {
    int maxCharPx = 0;   // width of the widest letter ("W")
    int avgCharPx = 0;
    int charHeightPx = 0;
    int dialogBaseUnitPx = 0;
};
// Sets gMaxCharPixels, gMaxCharWidth, gCharWidth, gLineHeight, gRowHeight, gDialogBaseUnit.
void SetTextMetrics(const FontMeasures& m, TwipScale s);

inline constexpr int kLabelLeftTwips = 360;
inline constexpr int kFirstRowTopTwips = 480;
inline constexpr int kLaidOutRows = 20;       // rows 0 to 19 can be shown; row 20 never
inline constexpr int kWideBoxChars = 35;      // longer fields scroll inside 35 characters
inline constexpr int kKeyMarkerLeftTwips = 40;
inline constexpr int kSumMarkerGapTwips = 80;
inline constexpr int kMarkerPixels = 16;

// The fixed place of one row (twips): label and text box share the top.
struct RowPlace {
    int labelLeft = 0;
    int labelWidth = 0;
    int labelHeight = 0;
    int boxLeft = 0;
    int boxHeight = 0;
    int top = 0;
};
using RowPlaces = std::array<RowPlace, kFieldCount>;
// Rows from top t0, each one box height plus 3 pixels below the one before; labels
// 14 characters wide, boxes 3 pixels right of the labels. Uses gMaxCharWidth, gRowHeight.
RowPlaces PlaceFieldRows(int labelLeft, int t0, int boxHeightTwips, TwipScale s);

// One row laid out for a catalog.
struct RowLayout {
    bool visible = false;
    int boxWidth = 0;    // twips
    int maxLength = 0;   // characters the box accepts
    int tabIndex = -1;   // place in the tab order; -1 for a hidden row
    IconSpot key;
    IconSpot sum;
};
struct ScreenLayout {
    std::array<RowLayout, kFieldCount> rows;
    std::array<int, 3> speedField{-1, -1, -1};  // the first three key fields
    std::array<Text, 3> speedCaption;           // "Search for " + the field's name
};
ScreenLayout LayOutScreen(const CatalogHeader& header, const FieldDefs& defs, const RowPlaces& places,
                          int maxCharWidth, TwipScale s);

// The visible row after `from` in field order, wrapping after row 20; `from` itself when
// no other row is visible.
int NextVisibleRow(const std::array<bool, kFieldCount>& visible, int from);

// The four one-pixel lines of the sunken frame around a control at L, T of size W x H,
// with p pixels across and q down (as many units as one pixel).
struct FrameLine {
    int x1, y1, x2, y2;
    bool dark;  // black; otherwise white
};
std::array<FrameLine, 4> SunkenFrameLines(int L, int T, int W, int H, int p, int q);
