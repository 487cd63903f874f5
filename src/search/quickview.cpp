/*
 * Keeps the quick-view grid's columns and rows and plugs them into the search result pipeline.
 * Load derives one column per field with a length. AddQuickViewRow fills rows by row number,
 * records entry numbers in gQVEntryNos and adds sum fields to gTotals. WriteBack sends an edited
 * cell to the data file and the indexes. QuickViewSink drives a run: Prepare loads, each Output
 * appends the next row, and Close shows the grid and then unloads.
 */
#include "search/quickview.h"

#include <algorithm>
#include <memory>

#include "search/resultrun.h"
#include "search/resultsink.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/support.h"
#include "storage/text1252.h"

void QuickViewRows::Load() {
    Unload();
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        const int len = gHeader.FieldLength[static_cast<size_t>(f)];
        if (len <= 0) continue;
        QuickViewColumn c;
        c.field = f;
        c.length = len;
        c.header = RTrim(gFieldDefs[static_cast<size_t>(f)].Name);
        // The width is the field length capped at the QVColWidth setting, but never narrower than
        // the header: length 40 with a setting of 20 gives 20, and length 3 under the header
        // Author gives 6.
        c.widthChars = std::max(std::min<int>(len, gSettings.QVColWidth), static_cast<int>(c.header.size()));
        columns_.push_back(std::move(c));
    }
}

void QuickViewRows::Unload() {
    columns_.clear();
    cells_.clear();
}

bool QuickViewRows::AddQuickViewRow(int32_t number, const Entry& entry, int32_t row) {
    if (row < 1 || row > kQuickViewMaxRows) return false;
    // Rows skipped on the way stay empty, with no entry behind them.
    for (int r = RowCount() + 1; r < row; ++r) {
        cells_.emplace_back(columns_.size());
        gQVEntryNos[static_cast<size_t>(r)] = 0;
    }
    if (RowCount() < row) cells_.emplace_back();
    std::vector<Text>& cells = cells_[static_cast<size_t>(row - 1)];
    cells.clear();
    for (const QuickViewColumn& c : columns_) cells.push_back(RTrim(entry.Field[static_cast<size_t>(c.field)]));
    // Every sum-type field counts toward gTotals, whether or not it has a column.
    for (int f = 0; f <= kMaxFieldNo; ++f)
        if (IsSumType(gFieldDefs[static_cast<size_t>(f)].Type))
            gTotals[static_cast<size_t>(f)].Add(entry.Field[static_cast<size_t>(f)]);
    gQVEntryNos[static_cast<size_t>(row)] = number;
    return true;
}

bool QuickViewRows::WriteBack(int row, int col, const Text& text) {
    if (IsReadOnlyUse() || gDataFile <= 0 || row < 1 || row > RowCount() || col < 1 || col > ColumnCount())
        return false;
    const QuickViewColumn& c = Column(col);
    const int32_t number = EntryNumber(row);
    if (number < 1) return false;  // a row that was skipped
    Entry old;
    if (!ReadEntry(old, gHeader, number, gDataFile)) return false;
    Entry changed = old;
    changed.Field[static_cast<size_t>(c.field)] = PadOrCut(text, static_cast<size_t>(c.length));
    // Old keys come out before the write and keys go back after it: those of the changed entry on
    // success, else those of the old entry.
    IndexSlotList slots{};
    OpenAllIndexes(slots);
    DeleteEntryKeys(slots, old, number);
    const bool ok = WriteEntry(changed, gHeader, number, gDataFile);
    AddEntryKeys(slots, ok ? changed : old, number);
    CloseAllIndexes(slots);
    cells_[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] =
        ok ? text : RTrim(old.Field[static_cast<size_t>(c.field)]);
    return ok;
}

namespace {

class QuickViewSink final : public ResultSink {
public:
    explicit QuickViewSink(QuickViewShower show) : show_(std::move(show)) {}
    bool Prepare() override {
        rows_.Load();
        return true;
    }
    // Rows are numbered by arrival: the first Output fills row 1, the next row 2, and so on.
    bool Output(int32_t number, const Entry& entry) override { return rows_.AddQuickViewRow(number, entry, ++added_); }
    bool Full() const override { return added_ >= QuickViewRowLimit(); }
    void Close(int32_t) override {
        // The grid is shown only when a row was added and a shower is installed; the rows are
        // freed either way.
        if (added_ > 0 && show_) show_(rows_);
        rows_.Unload();
    }
    void CloseEmpty() override { rows_.Unload(); }

private:
    QuickViewShower show_;
    QuickViewRows rows_;
    int32_t added_ = 0;
};

}  // namespace

void RegisterQuickViewSink(QuickViewShower show) {
    // The lambda holds its own copy of show and builds a fresh sink, with fresh rows and count,
    // for every run.
    gResultSinkMakers[kDestQuickView] = [show] { return std::make_unique<QuickViewSink>(show); };
}
