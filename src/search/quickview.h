// The quick view's rows: what the quick-view grid shows and edits, kept apart from the
// window so that a search fills it without one. Loading builds one column per field in
// use (in field order); each row added holds an entry's number (also in gQVEntryNos) and
// its field texts without trailing blanks, and adds its sum fields to gTotals once. An
// edited cell is written back into its entry in the data file, keys kept in step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "storage/globals.h"

inline constexpr int kQuickViewMaxRows = 2000;

struct QuickViewColumn {
    int field = 0;       // the field shown
    int length = 0;      // the field's length: the most bytes a cell can take
    int widthChars = 0;  // width in characters
    Text header;         // the field's name
};

class QuickViewRows {
public:
    // Builds the columns from the open catalog's layout and quick-view column width, and
    // empties the rows.
    void Load();
    // Forgets columns and rows.
    void Unload();

    // Fills row (1 to 2000) with the entry: its number and each column's text; the grid
    // grows to that row. Answers false, changing nothing, for a row outside 1..2000.
    bool AddQuickViewRow(int32_t number, const Entry& entry, int32_t row);

    int RowCount() const { return static_cast<int>(cells_.size()); }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Data columns and rows count from 1, as in the grid.
    const QuickViewColumn& Column(int col) const { return columns_[static_cast<size_t>(col - 1)]; }
    const Text& Cell(int row, int col) const { return cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]; }
    int32_t EntryNumber(int row) const { return gQVEntryNos[static_cast<size_t>(row)]; }

    // Writes text into the field of column col of row's entry, padded to the field's
    // length, keeping the entry's status and moving its keys; the cell then shows text.
    // When the write fails the old keys go back and the cell shows the stored text. In
    // read-only use nothing is written. Answers whether the entry was written.
    bool WriteBack(int row, int col, const Text& text);

private:
    std::vector<QuickViewColumn> columns_;
    std::vector<std::vector<Text>> cells_;
};

// Shows the grid over rows modally (installed by the window; without it nothing is shown).
using QuickViewShower = std::function<void(QuickViewRows& rows)>;
// Puts the quick-view sink in gResultSinkMakers for destination 2. Each run fills a fresh
// row store, at most QVMaxLines rows (1 to 2000), and shows it through show when a row
// was added.
void RegisterQuickViewSink(QuickViewShower show = {});
