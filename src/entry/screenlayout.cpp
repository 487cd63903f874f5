/*
 * Converts between twips and pixels, keeps the font metrics in shared globals, places the 21 field
 * rows and lays a catalog's fields onto them with widths, markers, tab order and speed-search
 * fields. SetTextMetrics must run before PlaceFieldRows, which reads gMaxCharWidth and gRowHeight.
 */
#include "entry/screenlayout.h"

#include <algorithm>
#include <cmath>

// Twips divided by twips per pixel, rounded: 480 twips at scale 15 give 32 pixels.
int PixelsX(int twips, TwipScale s) { return static_cast<int>(std::lround(twips / s.x)); }

int PixelsY(int twips, TwipScale s) { return static_cast<int>(std::lround(twips / s.y)); }

namespace {

int TwipsX(double px, TwipScale s) { return static_cast<int>(std::lround(px * s.x)); }
int TwipsY(double px, TwipScale s) { return static_cast<int>(std::lround(px * s.y)); }

}  // namespace

void SetTextMetrics(const FontMeasures& m, TwipScale s) {
    gMaxCharPixels = m.maxCharPx;
    gMaxCharWidth = TwipsX(m.maxCharPx, s);
    gCharWidth = TwipsX(m.avgCharPx, s);
    gLineHeight = TwipsY(m.charHeightPx, s);
    // A row is the character height plus 4 pixels: 16-pixel text at scale 15 gives 300 twips.
    gRowHeight = TwipsY(m.charHeightPx + 4, s);
    gDialogBaseUnit = m.dialogBaseUnitPx;
}

RowPlaces PlaceFieldRows(int labelLeft, int t0, int boxHeightTwips, TwipScale s) {
    RowPlaces places{};
    const int labelWidth = kFieldNameLength * gMaxCharWidth;
    const int boxLeft = labelLeft + labelWidth + TwipsX(3, s);
    // A 300-twip box at scale 15 gives a step of 345, so row 2's top is t0 + 690.
    const int step = boxHeightTwips + TwipsY(3, s);
    for (int i = 0; i < kFieldCount; ++i) {
        RowPlace& p = places[static_cast<size_t>(i)];
        p.labelLeft = labelLeft;
        p.labelWidth = labelWidth;
        p.labelHeight = gRowHeight;
        p.boxLeft = boxLeft;
        p.boxHeight = boxHeightTwips;
        p.top = t0 + i * step;
    }
    return places;
}

ScreenLayout LayOutScreen(const CatalogHeader& header, const FieldDefs& defs, const RowPlaces& places,
                          int maxCharWidth, TwipScale s) {
    ScreenLayout out;
    int tab = 0;
    int speed = 0;
    for (int i = 0; i < kLaidOutRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int n = header.FieldLength[k];
        RowLayout& row = out.rows[k];
        if (n <= 0) continue;  // hidden; the row keeps its place, leaving a gap
        const RowPlace& p = places[k];
        row.visible = true;
        row.maxLength = n;
        // A 50-character field at 135 twips per character is capped at 35 characters, 4725 twips
        // wide.
        row.boxWidth = std::min(n, kWideBoxChars) * maxCharWidth;
        const int type = defs[k].Type;
        if (type == kKeyField || type == kKeySumField) {
            row.key = {PixelsX(kKeyMarkerLeftTwips, s), PixelsY(p.top, s), true};
            // Only the first three key fields in row order get speed-search captions; later ones
            // still show the key marker.
            if (speed < 3) {
                out.speedField[static_cast<size_t>(speed)] = i;
                out.speedCaption[static_cast<size_t>(speed)] = "Search for " + defs[k].Name;
                ++speed;
            }
        }
        if (type == kSumField || type == kKeySumField)
            row.sum = {PixelsX(p.boxLeft + row.boxWidth + kSumMarkerGapTwips, s), PixelsY(p.top, s), true};
        // Only visible rows take a tab index, so hidden rows leave no holes in the order.
        row.tabIndex = tab++;
    }
    return out;
}

int NextVisibleRow(const std::array<bool, kFieldCount>& visible, int from) {
    // From row 20 with row 0 visible, (20 + 1) % 21 gives 0.
    for (int step = 1; step < kFieldCount; ++step) {
        int i = (from + step) % kFieldCount;
        if (visible[static_cast<size_t>(i)]) return i;
    }
    return from;
}

std::array<FrameLine, 4> SunkenFrameLines(int L, int T, int W, int H, int p, int q) {
    return {{
        {L - 3 * p, T - q, L + W + 3 * p, T - q, true},
        {L - 3 * p, T + H, L + W + 3 * p, T + H, false},
        {L - 3 * p, T - q, L - 3 * p, T + H, true},
        {L + W + 3 * p, T - q, L + W + 3 * p, T + H, false},
    }};
}
