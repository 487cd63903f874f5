/*
 * Builds a column of label-and-box pairs, one per field number, and shows only the fields whose
 * length is nonzero. Sizes come from the main window's font metrics, or from this widget's own
 * when start-up has not set them. The boxes are frameless; paintEvent draws their sunken frames on
 * this widget, so recolouring a row also repaints its frame area. The search dialog fills the
 * boxes from a criteria list, reads every text back by field number and marks the key field's row
 * red. FillIndexList and SelectedKeyField keep field numbers as item data.
 */
#include "search/qt_criteriarows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include "dialogs/qt_formkit.h"
#include "entry/screenlayout.h"
#include "platform/qt_text.h"
#include "search/runsearch.h"

namespace {

const QColor kLineGrey(0xC0, 0xC0, 0xC0);
const QColor kKeyRed(0xFF, 0x00, 0x00);

// A key row gets red label text and a red box; any other row gets black text and a grey box.
void Colour(QLabel* label, QLineEdit* box, bool key) {
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, key ? kKeyRed : QColor(Qt::black));
    label->setPalette(lp);
    QPalette bp = box->palette();
    bp.setColor(QPalette::Base, key ? kKeyRed : kLineGrey);
    box->setPalette(bp);
}

// The area of a box's sunken frame, its lines included: the box and the strips beside it
// that the frame's painting fills with the box's colour.
QRect FrameArea(const QWidget* box) {
    const QRect g = box->geometry();
    const std::array<FrameLine, 4> lines = SunkenFrameLines(g.x(), g.y(), g.width(), g.height(), 1, 1);
    return QRect(QPoint(lines[2].x1, lines[0].y1), QPoint(lines[3].x1, lines[1].y1));
}

// A metric of the main window's font in twips, or the same measured here when the
// start-up has not set it.
int OrTwips(int value, int pixels, double twipsPerPixel) {
    // Adding 0.5 rounds to the nearest twip: 15 pixels at 15 twips per pixel give 225.
    return value > 0 ? value : static_cast<int>(pixels * twipsPerPixel + 0.5);
}

}  // namespace

CriteriaRows::CriteriaRows(QWidget* parent, int rows, int labelWidthTwips) : QWidget(parent) {
    setObjectName("CriteriaRows");
    const TwipScale s = ScreenTwipScale();
    const QFontMetrics fm(font());
    const int rowHeight = OrTwips(gRowHeight, fm.height() + 4, s.y);
    const int charWidth = OrTwips(gCharWidth, fm.averageCharWidth(), s.x);
    // A frameless box made only to measure the height boxes need; it is destroyed when the
    // constructor ends.
    QLineEdit probe(this);
    probe.setFrame(false);
    const int boxHeight = probe.minimumSizeHint().height();
    const int labelWidth = PixelsX(labelWidthTwips, s);
    const int boxLeft = labelWidth + 3;
    // Room for 40 characters with 2 pixels each to spare: a 120-twip character at 15 twips per
    // pixel gives 40 × 10 = 400 pixels.
    const int boxWidth = 40 * (PixelsX(charWidth, s) + 2);
    const int top = 2;
    for (int i = 0; i < rows; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFieldName(%1)").arg(i));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtFieldData(%1)").arg(i));
        box->setFrame(false);
        box->setMaxLength(32767);
        box->setValidator(new AnsiValidator(box));
        // Rows are spaced by box height plus 3 pixels; rowHeight sets only the label height.
        const int y = top + i * (boxHeight + 3);
        label->setGeometry(0, y, labelWidth, PixelsY(rowHeight, s));
        box->setGeometry(boxLeft, y, boxWidth, boxHeight);
        Colour(label, box, false);
        // Unused fields keep their hidden row, so row i always stays field i.
        const bool used = gHeader.FieldLength[static_cast<size_t>(i)] > 0;
        label->setText(ToQt(gFieldDefs[static_cast<size_t>(i)].Name));
        label->setVisible(used);
        box->setVisible(used);
        lblFieldName.push_back(label);
        txtFieldData.push_back(box);
    }
    // Room for the frames too, their right lines included.
    setMinimumSize(FrameArea(txtFieldData.back()).right() + 1, top + rows * (boxHeight + 3) + 2);
}

// The range check also keeps criteria lines with out-of-range field numbers from indexing past the
// boxes.
bool CriteriaRows::Used(int i) const { return i >= 0 && i < Rows() && gHeader.FieldLength[static_cast<size_t>(i)] > 0; }

std::vector<Text> CriteriaRows::Texts() const {
    std::vector<Text> texts;
    for (const QLineEdit* box : boxes_) texts.push_back(FromQt(box->text()));
    return texts;
}

void CriteriaRows::Show(const std::array<CriteriaLine, kFieldCount>& list, int count) {
    // The count is clamped to 0..kFieldCount; boxes that no line names keep their current text.
    for (int i = 0; i < std::clamp(count, 0, kFieldCount); ++i) {
        const CriteriaLine& c = list[static_cast<size_t>(i)];
        if (Used(c.FieldNo)) boxes_[static_cast<size_t>(c.FieldNo)]->setText(ToQt(c.Text));
    }
}

void CriteriaRows::ClearTexts() {
    for (int i = 0; i < Rows(); ++i)
        if (Used(i)) boxes_[static_cast<size_t>(i)]->clear();
}

void CriteriaRows::MarkRowsNamed(const QString& name) {
    for (int i = 0; i < Rows(); ++i) {
        if (!Used(i)) continue;
        QLabel* label = lblFieldName[static_cast<size_t>(i)];
        QLineEdit* box = boxes_[static_cast<size_t>(i)];
        // An empty name marks no row.
        Colour(label, box, !name.isEmpty() && label->text() == name);
        // The strips beside the box are this widget's painting: they change colour with it.
        update(FrameArea(box));
    }
}

void CriteriaRows::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter painter(this);
    for (const QLineEdit* box : boxes_)
        if (box->isVisible()) Draw3DFrame(painter, box);
}

void FillIndexList(QComboBox* list) {
    int selected = -1;
    list->clear();
    for (const KeyFieldItem& item : KeyFieldItems(selected)) list->addItem(ToQt(item.name), item.field);
    // KeyFieldItems sets selected; -1 leaves the list with no current item.
    list->setCurrentIndex(selected);
}

void FillIndexList(QListWidget* list) {
    int selected = -1;
    list->clear();
    for (const KeyFieldItem& item : KeyFieldItems(selected)) {
        auto* row = new QListWidgetItem(ToQt(item.name), list);
        row->setData(Qt::UserRole, item.field);
    }
    list->setCurrentRow(selected);
}

int SelectedKeyField(const QComboBox* list) {
    // -1 when the list is empty or nothing is selected; otherwise the field number stored with the
    // item.
    return list->count() > 0 && list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
}
