// The "Quick View" window: a grid of the entries a search or list found, one row per
// entry (its number in column 0) and one column per field in use, in which any cell can be
// edited. The edit box lies on the current cell; leaving a changed cell, or OK, writes its
// text back into the entry (a cell whose text is as stored is never written). Enter and
// Escape press OK.
//
// The entry numbers stay at the left while the other columns scroll sideways. Scrolling the
// grid vertically (wheel, scroll bar) hides the edit box, keeping what was typed in it for
// its cell: keys then go to no cell, until the user picks a cell again by clicking it or
// moving with Up, Down or Tab. Scrolling sideways (scroll bar, a sideways wheel or
// Shift+wheel) moves a current column that leaves the view on the left to the first one in
// view, after writing back a changed text as leaving a cell does; when the current cell is
// out of view the edit box is hidden as after a vertical scroll. An index that cannot be
// opened is told once for the whole session.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include "search/quickview.h"
#include "storage/fieldindex.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The grid's model: reads the row store, no item per cell. Column 0 holds the entry
// numbers, column c (1..n) the store's column c; model row r - 1 is grid row r.
class QuickViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QuickViewModel(QuickViewRows& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Tells the view that the cell's text changed in the store.
    void CellChanged(int row, int col);
    QuickViewRows& Rows() { return rows_; }

private:
    QuickViewRows& rows_;
};

class frmQView : public QDialog {
    Q_OBJECT
public:
    // Form_Load: builds the columns of the grid over rows (filled already or afterwards).
    explicit frmQView(QuickViewRows& rows, QWidget* parent = nullptr);
    QTableView* grdQV;
    QPushButton* cmdOK;
    QLabel* lblEntries;
    QLabel* lblDesc;
    // The edit box on the current cell (nullptr in read-only use, where cells do not edit,
    // and while a scroll has hidden it).
    QLineEdit* Text1() const;

    int mEditCol = 0;
    int mEditRow = 0;

    void cmdOK_Click();
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void Form_Activate();
    // Makes (row, col) the current cell; scroll false leaves the grid where it is.
    void SetCurrent(int row, int col, bool scroll = true);
    bool CellInView(int row, int col) const;
    void CurrentCellChanged(const QModelIndex& current);
    void MoveEditor(int row, int col);
    void HideEditor();
    void VScroll1_Change();
    void HScroll1_Change();
    void ShowHiddenEditor();
    void ShowEditBox();
    // The text for the edit cell: the edit box's, the one it held when it was hidden, or
    // the stored text when there is neither.
    Text EditedText() const;
    bool HandleKey(QObject* watched, QEvent* event);

    const IndexFaultsOnce faultsOnce_;
    QuickViewModel* model_;
    bool mReady = false;
    Text mEditText;
    bool moving_ = false;        // the window itself is changing the current cell
    bool editorHidden_ = false;  // a scroll hid the edit box
    Text hiddenText_;            // what the edit box held then
};

// Shows the grid over rows modally (the quick-view sink's window).
void ShowQuickView(QuickViewRows& rows);
