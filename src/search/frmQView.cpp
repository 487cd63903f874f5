#include "search/frmQView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

#include "dialogs/qt_place.h"
#include "platform/qt_text.h"
#include "storage/globals.h"

namespace {

constexpr int kVisibleDataRows = 24;

// The edit box: a frameless line holding at most the field's length, Windows-1252 only.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(QuickViewRows& rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* box = new QLineEdit(parent);
        box->setObjectName("Text1");
        box->setFrame(false);
        box->setMaxLength(rows_.Column(index.column()).length);
        box->setValidator(new AnsiValidator(box));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    // The window writes cells back itself.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // The window acts on the box's keys itself. The grid puts this filter back in front of
    // the window's each time the box loses the focus; Qt's own use of Escape and Tab here
    // would then come first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) return false;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QuickViewRows& rows_;
};

// Pixels of one character of the grid's columns.
int CharPixels(const QWidget* w) {
    return gMaxCharWidth > 0 ? TwipsToPixelsX(gMaxCharWidth) : w->fontMetrics().horizontalAdvance(QLatin1Char('W'));
}

// The first scrolling column in view. Column 0 (the entry numbers) is hidden in the table
// and shown by its row header, which stays at the left; the sideways bar counts the
// scrolling columns from 0, so its value v shows column v + 1 first.
int FirstScrollingColumn(const QTableView* grid) { return grid->horizontalScrollBar()->value() + 1; }

// The grid scrolls a new current cell into view row by row as a table does, and column by
// column as the window's keys want: a column left of the view becomes the first one in
// view; a column that starts right of the view moves the bar on one column at a time
// until it starts inside, or the bar is at its end (a column can be wider than the grid).
class QuickViewGrid final : public QTableView {
public:
    using QTableView::QTableView;
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        if (!index.isValid()) return;
        QTableView::scrollTo(model()->index(index.row(), FirstScrollingColumn(this)), hint);  // the row only
        QScrollBar* bar = horizontalScrollBar();
        if (index.column() < FirstScrollingColumn(this)) bar->setValue(index.column() - 1);
        while (columnViewportPosition(index.column()) >= viewport()->width() && bar->value() < bar->maximum())
            bar->setValue(bar->value() + 1);
    }
};

}  // namespace

// ---------------------------------------------------------------------------

QuickViewModel::QuickViewModel(QuickViewRows& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

int QuickViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.RowCount(); }

int QuickViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.ColumnCount() + 1;
}

QVariant QuickViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const int row = index.row() + 1;
    if (index.column() == 0) return QString::number(rows_.EntryNumber(row));
    return ToQt(rows_.Cell(row, index.column()));
}

QVariant QuickViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return data(index(section, 0), role);  // column 0, fixed at the left
    if (section < 1 || section > rows_.ColumnCount()) return {};
    return ToQt(rows_.Column(section).header);
}

Qt::ItemFlags QuickViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!IsReadOnlyUse()) f |= Qt::ItemIsEditable;
    return f;
}

void QuickViewModel::CellChanged(int row, int col) {
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i);
}

// ---------------------------------------------------------------------------

frmQView::frmQView(QuickViewRows& rows, QWidget* parent) : QDialog(parent) {
    setObjectName("frmQView");
    setFont(ProgramFont());
    setWindowTitle("Quick View");
    model_ = new QuickViewModel(rows, this);

    grdQV = new QuickViewGrid(this);
    grdQV->setObjectName("grdQV");
    grdQV->horizontalScrollBar()->setObjectName("HScroll1");
    grdQV->verticalScrollBar()->setObjectName("VScroll1");
    grdQV->setModel(model_);
    grdQV->setItemDelegate(new CellDelegate(rows, grdQV));
    grdQV->setSelectionMode(QAbstractItemView::SingleSelection);
    grdQV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQV->setTabKeyNavigation(false);
    grdQV->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdQV->horizontalHeader()->setHighlightSections(false);
    grdQV->installEventFilter(this);
    grdQV->viewport()->installEventFilter(this);
    const int rowPx = QLineEdit().sizeHint().height();
    grdQV->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdQV->verticalHeader()->setDefaultSectionSize(rowPx);
    grdQV->horizontalHeader()->setFixedHeight(rowPx);

    // One column per field in use, as wide as its width in characters. Column 0, the entry
    // numbers, is the rows' header, which stays at the left while the other columns scroll.
    const int charPx = CharPixels(this);
    grdQV->setColumnHidden(0, true);
    grdQV->verticalHeader()->setFixedWidth(6 * charPx);
    grdQV->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 1; c <= rows.ColumnCount(); ++c) grdQV->setColumnWidth(c, rows.Column(c).widthChars * charPx);
    // The header row and 24 data rows.
    const int gridHeight = rowPx * (kVisibleDataRows + 1) + grdQV->frameWidth() * 2 +
                           grdQV->horizontalScrollBar()->sizeHint().height();
    grdQV->setGeometry(0, 0, TwipsToPixelsX(9132) + grdQV->verticalScrollBar()->sizeHint().width(), gridHeight);

    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdOK->installEventFilter(this);
    const int below = gridHeight + TwipsToPixelsY(200);
    cmdOK->setGeometry(TwipsToPixelsX(480), below, TwipsToPixelsX(972), TwipsToPixelsY(372));
    lblEntries = new QLabel(this);
    lblEntries->setObjectName("lblEntries");
    lblEntries->move(TwipsToPixelsX(3600), below + TwipsToPixelsY(60));
    lblDesc = new QLabel("Entries", this);
    lblDesc->setObjectName("lblDesc");
    lblDesc->move(TwipsToPixelsX(4560), below + TwipsToPixelsY(60));
    setFixedSize(grdQV->width(), below + TwipsToPixelsY(372 + 200));
    CenterForm(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmQView::cmdOK_Click);
    connect(grdQV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentCellChanged(current); });
    connect(grdQV->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(grdQV->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    // A click on an entry number picks its row's first field (a hidden edit box comes back
    // when that is its cell).
    connect(grdQV->verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        SetCurrent(row + 1, 1);
        if (editorHidden_) ShowHiddenEditor();
    });
    // A click on the current cell (which changes no cell) shows a hidden edit box again.
    connect(grdQV, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (editorHidden_ && index.row() + 1 == mEditRow && index.column() == mEditCol) ShowHiddenEditor();
    });
}

QLineEdit* frmQView::Text1() const {
    if (mEditRow < 1) return nullptr;
    return qobject_cast<QLineEdit*>(grdQV->indexWidget(model_->index(mEditRow - 1, mEditCol)));
}

void frmQView::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!mReady) Form_Activate();
}

void frmQView::Form_Activate() {
    const int rows = model_->rowCount();
    lblEntries->setText(QString::number(rows));
    lblEntries->adjustSize();
    lblDesc->setText(rows == 1 ? "Entry" : "Entries");
    lblDesc->adjustSize();
    mReady = true;
    if (rows > 0 && model_->Rows().ColumnCount() > 0) SetCurrent(1, 1);
}

void frmQView::SetCurrent(int row, int col, bool scroll) {
    // The grid scrolls to show the new cell: that scroll is the move's, not the user's.
    moving_ = true;
    grdQV->setAutoScroll(scroll);
    grdQV->setCurrentIndex(model_->index(row - 1, col));
    grdQV->setAutoScroll(true);
    moving_ = false;
}

bool frmQView::CellInView(int row, int col) const {
    const int y = grdQV->rowViewportPosition(row - 1);
    return col >= FirstScrollingColumn(grdQV) && grdQV->columnViewportPosition(col) < grdQV->viewport()->width() &&
           y >= 0 && y < grdQV->viewport()->height();
}

Text frmQView::EditedText() const {
    if (QLineEdit* box = Text1()) return FromQt(box->text());
    return editorHidden_ ? hiddenText_ : mEditText;
}

// Leaving a cell writes its text back when it differs from the stored text; then the edit
// box moves to the new current cell.
void frmQView::CurrentCellChanged(const QModelIndex& current) {
    if (!mReady || !current.isValid()) return;
    if (current.column() == 0) {  // the entry numbers are not edited: their row's first field is
        SetCurrent(current.row() + 1, 1);
        return;
    }
    const Text typed = EditedText();
    if (typed != mEditText) {
        model_->Rows().WriteBack(mEditRow, mEditCol, typed);
        model_->CellChanged(mEditRow, mEditCol);  // the new text, or the stored one after a failure
    }
    if (Text1()) grdQV->closePersistentEditor(model_->index(mEditRow - 1, mEditCol));
    MoveEditor(current.row() + 1, current.column());
}

void frmQView::MoveEditor(int row, int col) {
    mEditRow = row;
    mEditCol = col;
    mEditText = model_->Rows().Cell(row, col);
    editorHidden_ = false;
    hiddenText_.clear();
    if (IsReadOnlyUse()) return;
    const QModelIndex index = model_->index(row - 1, col);
    grdQV->openPersistentEditor(index);
    if (QLineEdit* box = Text1()) {
        box->installEventFilter(this);
        box->setFocus();
        box->selectAll();
    }
}

// The edit box goes, keeping what it holds for its cell; the focus goes to the grid, which
// passes no key to any cell.
void frmQView::HideEditor() {
    QLineEdit* box = Text1();
    if (!box) return;
    hiddenText_ = FromQt(box->text());
    editorHidden_ = true;
    grdQV->setFocus();
    grdQV->closePersistentEditor(model_->index(mEditRow - 1, mEditCol));
}

// A vertical scroll made by the user hides the edit box, whose cell may have left the view.
void frmQView::VScroll1_Change() {
    if (mReady && !moving_) HideEditor();
}

// A sideways scroll made by the user: a current column now left of the first one in view
// moves to that one, its row kept (the edit box's text goes to its own cell first, as on
// every change of cell). The edit box then lies on the current cell when that cell is in
// view, and is hidden, its text kept, when it is not (after a scroll to the left, or
// when a vertical scroll took its row out of view).
void frmQView::HScroll1_Change() {
    if (!mReady || moving_ || mEditRow < 1) return;
    const int first = FirstScrollingColumn(grdQV);
    if (mEditCol < first) SetCurrent(mEditRow, first, false);
    if (!CellInView(mEditRow, mEditCol))
        HideEditor();
    else if (editorHidden_)
        ShowHiddenEditor();
}

// The user picked the edit cell again: the edit box comes back with what it held.
void frmQView::ShowHiddenEditor() {
    const Text kept = hiddenText_;
    MoveEditor(mEditRow, mEditCol);
    if (QLineEdit* box = Text1()) {
        box->setText(ToQt(kept));
        box->selectAll();
    }
}

void frmQView::MoveUp() {
    if (mEditRow > 1)
        SetCurrent(mEditRow - 1, mEditCol);
    else
        ShowEditBox();
}

void frmQView::MoveDown() {
    if (mEditRow < model_->rowCount())
        SetCurrent(mEditRow + 1, mEditCol);
    else
        ShowEditBox();
}

// The edit box on the current cell gets the focus; one that a scroll hid comes back there,
// the grid scrolled to show its cell.
void frmQView::ShowEditBox() {
    if (mEditRow < 1) return;
    if (editorHidden_) {
        moving_ = true;
        grdQV->scrollTo(model_->index(mEditRow - 1, mEditCol));
        moving_ = false;
        ShowHiddenEditor();
    } else if (QLineEdit* box = Text1()) {
        box->setFocus();
    }
}

void frmQView::MoveLeft() {
    if (mEditCol > 1) SetCurrent(mEditRow, mEditCol - 1);
}

void frmQView::MoveRight() {
    if (mEditCol < model_->Rows().ColumnCount()) {
        SetCurrent(mEditRow, mEditCol + 1);
    } else if (mEditRow < model_->rowCount()) {
        SetCurrent(mEditRow + 1, 1);  // the grid scrolls back to its first column
    }
}

// The window sees the keys before the edit box: Up and Down act when the key comes up,
// Tab and Shift+Tab move right and left (never the focus), Enter and Escape press OK.
// Shift+Up and Shift+Down are the edit box's own keys.
bool frmQView::HandleKey(QObject* watched, QEvent* event) {
    const auto* k = static_cast<QKeyEvent*>(event);
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    const bool upDown = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
    if (event->type() == QEvent::KeyRelease) {
        if (!upDown || shift || k->isAutoRepeat()) return false;
        if (k->key() == Qt::Key_Up)
            MoveUp();
        else
            MoveDown();
        return true;
    }
    switch (k->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With Shift the key goes to the edit box alone; the grid must not move on its own.
        return !shift || watched != Text1();
    case Qt::Key_Tab:
        if (shift)
            MoveLeft();
        else
            MoveRight();
        return true;
    case Qt::Key_Backtab: MoveLeft(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: cmdOK_Click(); return true;
    default: return false;
    }
}

bool frmQView::eventFilter(QObject* watched, QEvent* event) {
    // Shift turns the wheel over the cells sideways.
    if (event->type() == QEvent::Wheel && watched == grdQV->viewport()) {
        const auto* w = static_cast<QWheelEvent*>(event);
        if ((w->modifiers() & Qt::ShiftModifier) && w->angleDelta().x() == 0) {
            QWheelEvent sideways(w->position(), w->globalPosition(), w->pixelDelta(), w->angleDelta(), w->buttons(),
                                 w->modifiers() & ~Qt::ShiftModifier, w->phase(), w->inverted(), w->source());
            QApplication::sendEvent(grdQV->horizontalScrollBar(), &sideways);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (HandleKey(watched, event)) return true;
        // While the edit box is hidden no key reaches a cell, nor picks one by its letters.
        if (watched == grdQV && editorHidden_) return true;
    }
    if (event->type() == QEvent::FocusIn) {
        QLineEdit* box = Text1();
        // The grid hands its focus to the edit box (not while a scroll is hiding it).
        if (box && watched == grdQV && !editorHidden_) box->setFocus();
        // The edit box selects its whole text when it gets the focus (after the click
        // or key that gave it, which would move the selection).
        if (box && watched == box) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frmQView::cmdOK_Click() {
    // The edit cell is written back when its text differs from the stored text, also
    // when a scroll has hidden its edit box (the user's change is kept).
    if (mEditRow >= 1) {
        const Text typed = EditedText();
        if (typed != mEditText) model_->Rows().WriteBack(mEditRow, mEditCol, typed);
    }
    mReady = false;
    accept();
}

void frmQView::reject() { cmdOK_Click(); }

void ShowQuickView(QuickViewRows& rows) {
    frmQView form(rows, QApplication::activeWindow());
    form.exec();
}
