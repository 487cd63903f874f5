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

private:
    QuickViewRows& rows_;
};

// Pixels of one character of the grid's columns.
int CharPixels(const QWidget* w) {
    return gMaxCharWidth > 0 ? TwipsToPixelsX(gMaxCharWidth) : w->fontMetrics().horizontalAdvance(QLatin1Char('W'));
}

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
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 1 || section > rows_.ColumnCount())
        return {};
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

    grdQV = new QTableView(this);
    grdQV->setObjectName("grdQV");
    grdQV->setModel(model_);
    grdQV->setItemDelegate(new CellDelegate(rows, grdQV));
    grdQV->setSelectionMode(QAbstractItemView::SingleSelection);
    grdQV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQV->setTabKeyNavigation(false);
    grdQV->verticalHeader()->hide();
    grdQV->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdQV->horizontalHeader()->setHighlightSections(false);
    grdQV->installEventFilter(this);
    const int rowPx = QLineEdit().sizeHint().height();
    grdQV->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdQV->verticalHeader()->setDefaultSectionSize(rowPx);
    grdQV->horizontalHeader()->setFixedHeight(rowPx);

    // One column per field in use, as wide as its width in characters; column 0 holds
    // the entry numbers.
    const int charPx = CharPixels(this);
    grdQV->setColumnWidth(0, 6 * charPx);
    for (int c = 1; c <= rows.ColumnCount(); ++c) grdQV->setColumnWidth(c, rows.Column(c).widthChars * charPx);
    // The header row and 24 data rows.
    const int gridHeight = rowPx * (kVisibleDataRows + 1) + grdQV->frameWidth() * 2 +
                           grdQV->horizontalScrollBar()->sizeHint().height();
    grdQV->setGeometry(0, 0, TwipsToPixelsX(9132) + grdQV->verticalScrollBar()->sizeHint().width(), gridHeight);

    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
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

void frmQView::SetCurrent(int row, int col) {
    // The grid scrolls to show the new cell: that scroll is the move's, not the user's.
    moving_ = true;
    grdQV->setCurrentIndex(model_->index(row - 1, col));
    moving_ = false;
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

// A vertical scroll made by the user hides the edit box, whose cell may have left the
// view; the focus goes to the grid, which passes no key to any cell.
void frmQView::VScroll1_Change() {
    QLineEdit* box = Text1();
    if (!mReady || moving_ || !box) return;
    hiddenText_ = FromQt(box->text());
    editorHidden_ = true;
    grdQV->setFocus();
    grdQV->closePersistentEditor(model_->index(mEditRow - 1, mEditCol));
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
    if (mEditRow > 1) SetCurrent(mEditRow - 1, mEditCol);
}

void frmQView::MoveDown() {
    if (mEditRow < model_->rowCount()) SetCurrent(mEditRow + 1, mEditCol);
}

void frmQView::MoveLeft() {
    if (mEditCol > 1) SetCurrent(mEditRow, mEditCol - 1);
}

void frmQView::MoveRight() {
    if (mEditCol < model_->Rows().ColumnCount()) {
        SetCurrent(mEditRow, mEditCol + 1);
    } else if (mEditRow < model_->rowCount()) {
        SetCurrent(mEditRow + 1, 1);
        grdQV->horizontalScrollBar()->setValue(0);
    }
}

// The window sees the keys before the edit box: Up and Down act when the key comes up,
// Tab and Shift+Tab move right and left (never the focus), Enter and Escape press OK.
bool frmQView::HandleKey(QEvent* event) {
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
    case Qt::Key_Down: return true;  // the grid must not move on its own either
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
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (HandleKey(event)) return true;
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
