/*
 * Edits a catalog's field layout through a LayoutEditor held by the dialog. The constructor loads
 * the editor and builds one row of widgets per field from its names and lengths. Each click, key
 * or text change goes to the editor first and is then shown back from it. The current row is set
 * by the row's option button or by a click into its boxes, and Key, Sum, Add and Subtract act on
 * that row. Key and sum markers are not widgets: paintEvent draws them at spots kept per row, and
 * ShowMarkers invalidates a spot only when its state changes.
 */
#include "maintenance/frmCatSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "dialogs/qt_formkit.h"
#include "dialogs/qt_pictures.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "storage/text1252.h"

namespace {

// A key typed into a name box: true unless it types one character that the stored code
// page of field names cannot hold.
bool NameKeyAllowed(const QString& typed) {
    const std::u32string chars = typed.toStdU32String();
    // Text of any length other than one character, such as the empty text of an arrow key, passes,
    // and so does a control character. A printable character is refused when AnsiOfUnicode gives a
    // negative value, and otherwise it must pass NameCharAllowed.
    if (chars.size() != 1 || chars[0] < 0x20 || chars[0] == 0x7F) return true;
    const int ansi = AnsiOfUnicode(chars[0]);
    return ansi >= 0 && NameCharAllowed(static_cast<unsigned char>(ansi));
}

// The width a frameless one-line box in font needs to show each of texts whole, with the
// caret after it: the box's margin of 2 pixels at either side, the text, and the caret's
// pixel with one more (a box slides its text aside once the caret reaches its edge).
int BoxWidthFor(const QFont& font, const QStringList& texts) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
    // For example, a widest text of 14 pixels gives 2 + 14 + 2 + 2 = 20 pixels.
    return 2 + widest + 2 + 2;
}

// Column positions in twips, turned into pixels with TwipsToPixelsX or TwipsToPixelsY where they
// are used.
constexpr int kOptionLeft = 240;
constexpr int kNameLeft = 720;
constexpr int kNameWidth = 1680;
constexpr int kKeySpotLeft = 2760;
constexpr int kSumSpotLeft = 3240;
constexpr int kLengthLeft = 3960;
constexpr int kLengthWidth = 375;
constexpr int kFirstRowTop = 480;
constexpr int kRightColumnLeft = 4700;

}  // namespace

frmCatSetup::frmCatSetup(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCatSetup");
    setWindowTitle("Catalog Setup");
    setFont(ProgramFont());
    // The hourglass stays on through loading and building, and showEvent turns it off.
    HourglassOn();
    picKey = KeyMarkerPicture();
    picSum = SumMarkerPicture();
    editor_.Load();

    // A throwaway box in the dialog's font gives the height h used for every row, heading and
    // check box.
    QLineEdit probe(this);
    probe.setFont(font());
    const int h = probe.sizeHint().height();
    const int top0 = TwipsToPixelsY(kFirstRowTop);
    // The length boxes show every length whole: two digits are typed, but an imported
    // catalog's stored length may have three.
    QStringList lengths = {QString::number(kMaxEditLength)};
    for (const std::string& l : editor_.length) lengths << QString::fromStdString(l);
    // Each length box takes the wider of the fixed width and the room that the widest of these
    // texts needs.
    const int lengthWidth = std::max(TwipsToPixelsX(kLengthWidth), BoxWidthFor(font(), lengths));
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Rows are h + 3 pixels apart; with h = 20, row 2 starts at top0 + 46.
        const int top = top0 + i * (h + 3);
        optField[k] = new QRadioButton(this);
        optField[k]->setObjectName(QStringLiteral("optField(%1)").arg(i));
        optField[k]->setGeometry(TwipsToPixelsX(kOptionLeft), top, TwipsToPixelsX(kNameLeft - kOptionLeft - 60), h);
        group->addButton(optField[k], i);
        txtFieldName[k] = new QLineEdit(this);
        txtFieldName[k]->setObjectName(QStringLiteral("txtFieldName(%1)").arg(i));
        txtFieldName[k]->setFrame(false);
        txtFieldName[k]->setMaxLength(kFieldNameLength);
        // Names are stored in CP437: a pasted name it cannot hold is refused whole.
        txtFieldName[k]->setValidator(new AnsiValidator(txtFieldName[k], [](const std::string& t) { return FitsOem(t); }));
        txtFieldName[k]->setGeometry(TwipsToPixelsX(kNameLeft), top, TwipsToPixelsX(kNameWidth), h);
        txtFieldName[k]->setText(ToQt(editor_.name[k]));
        txtFieldLength[k] = new QLineEdit(this);
        txtFieldLength[k]->setObjectName(QStringLiteral("txtFieldLength(%1)").arg(i));
        txtFieldLength[k]->setFrame(false);
        // Two digits can be typed; a longer length from the layout shows as it is.
        TakeDigitsOnly(txtFieldLength[k], 2);
        txtFieldLength[k]->setGeometry(TwipsToPixelsX(kLengthLeft), top, lengthWidth, h);
        // Marker spots share the row's top. Shown starts false, so ShowMarkers repaints any marker
        // that the row's type turns on.
        mKeyIcon[k] = {TwipsToPixelsX(kKeySpotLeft), top, false};
        mSumIcon[k] = {TwipsToPixelsX(kSumSpotLeft), top, false};
        ShowMarkers(i);
        // The filter selects the row on a click and handles Enter and refused keys in both boxes.
        for (QLineEdit* box : {txtFieldName[k], txtFieldLength[k]}) box->installEventFilter(this);
        connect(txtFieldName[k], &QLineEdit::textChanged, this,
                [this, k](const QString& t) { editor_.name[k] = FromQt(t); });
        // The length text goes through txtFieldLength_Change so the editor can check it and
        // rewrite it.
        connect(txtFieldLength[k], &QLineEdit::textChanged, this, [this, i](const QString&) { txtFieldLength_Change(i); });
    }
    connect(group, &QButtonGroup::idClicked, this, &frmCatSetup::optField_Click);

    // The headings sit h + 2 pixels above the first row.
    const int headTop = TwipsToPixelsY(kFirstRowTop) - h - 2;
    Label1 = DialogLabel(this, "Label1", "Field Name");
    Label1->move(TwipsToPixelsX(kNameLeft), headTop);
    Label2 = DialogLabel(this, "Label2", "Options");
    Label2->move(TwipsToPixelsX(kKeySpotLeft), headTop);
    Label3 = DialogLabel(this, "Label3", "Length (1 - 64)");
    Label3->move(TwipsToPixelsX(kLengthLeft - 400), headTop);

    // The right column keeps its distance from wider length boxes.
    const int right = std::max(TwipsToPixelsX(kRightColumnLeft),
                               TwipsToPixelsX(kLengthLeft) + lengthWidth +
                                   TwipsToPixelsX(kRightColumnLeft - kLengthLeft - kLengthWidth));
    const int buttonWidth = TwipsToPixelsX(1200);
    Label4 = DialogLabel(this, "Label4", "Options");
    Label4->move(right, top0);
    optKey = new QCheckBox("&Key", this);
    optKey->setObjectName("optKey");
    optKey->setGeometry(right, top0 + 2 * h, buttonWidth, h);
    optSum = new QCheckBox("Su&m", this);
    optSum->setObjectName("optSum");
    optSum->setGeometry(right, top0 + 3 * h + 4, buttonWidth, h);
    cmdAdd = DialogButton(this, "cmdAdd", "&Add");
    cmdSubtract = DialogButton(this, "cmdSubtract", "&Subtract");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");
    int y = top0 + 6 * h;
    for (QPushButton* b : {cmdAdd, cmdSubtract, cmdOK, cmdCancel}) {
        b->setGeometry(right, y, buttonWidth, b->sizeHint().height());
        // Buttons are 8 pixels apart, with a gap of three rows after Subtract that sets OK and
        // Cancel apart.
        y += b->sizeHint().height() + (b == cmdSubtract ? 3 * h : 8);
    }
    connect(optKey, &QCheckBox::clicked, this, &frmCatSetup::optKey_Click);
    connect(optSum, &QCheckBox::clicked, this, &frmCatSetup::optSum_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmCatSetup::cmdAdd_Click);
    connect(cmdSubtract, &QPushButton::clicked, this, &frmCatSetup::cmdSubtract_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCatSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCatSetup::cmdCancel_Click);

    // Just below the last row, counted with the same h + 3 spacing.
    const int bottom = top0 + kFieldCount * (h + 3) + 8;
    lblSamp = DialogLabel(this, "lblSamp", "Sample");
    lblSamp->move(TwipsToPixelsX(kOptionLeft), bottom + 4);
    panSample = new QFrame(this);
    panSample->setObjectName("panSample");
    panSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblSamp->adjustSize();
    // The sample panel starts at the name column, or further right if the "Sample" label reaches
    // past it.
    const int sampleLeft = std::max(TwipsToPixelsX(kNameLeft), lblSamp->geometry().right() + 8);
    panSample->setGeometry(sampleLeft, bottom, 0, h + 4);
    lblSample = new QLabel("Sample Text", panSample);
    lblSample->setObjectName("lblSample");
    lblSample->move(3, 2);
    // Wide enough for the buttons and for the widest sample that can be typed, that of a
    // 64-character field; the sample of a longer stored length stops there, at the edge.
    const int widest = std::max(right + buttonWidth, sampleLeft + TwipsToPixelsX(SampleWidthOf(kMaxEditLength)));
    sampleRoom_ = widest - sampleLeft;
    setFixedSize(widest + TwipsToPixelsX(360), bottom + h + 16);
    // The stored lengths, as they are (only typing caps a length at 64).
    for (int i = 0; i < kFieldCount; ++i) ShowLength(i);
    ShowCurrentRow();
    CenterForm(this);
}

int frmCatSetup::RowOf(QObject* o) const {
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (o == txtFieldName[k] || o == txtFieldLength[k]) return i;
    }
    return -1;
}

void frmCatSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing starts on row 0, as if its option button had been clicked.
    optField[0]->setChecked(true);
    optField_Click(0);
    txtFieldName[0]->setFocus();
    HourglassOff();
}

void frmCatSetup::ShowMarkers(int row) {
    const size_t k = static_cast<size_t>(row);
    const bool key = IsIndexedType(editor_.type[k]);
    const bool sum = IsSumType(editor_.type[k]);
    // Only a change invalidates the marker's square; paintEvent then draws the marker or leaves it
    // out according to Shown.
    if (mKeyIcon[k].Shown != key) update(mKeyIcon[k].X, mKeyIcon[k].Y, kMarkerPixels, kMarkerPixels);
    if (mSumIcon[k].Shown != sum) update(mSumIcon[k].X, mSumIcon[k].Y, kMarkerPixels, kMarkerPixels);
    mKeyIcon[k].Shown = key;
    mSumIcon[k].Shown = sum;
}

void frmCatSetup::ShowCurrentRow() {
    optKey->setChecked(editor_.KeyTicked());
    optSum->setChecked(editor_.SumTicked());
    ShowSample();
}

void frmCatSetup::ShowSample() {
    // The editor's sample width is in twips. Capping it at sampleRoom_ stops the sample of a long
    // stored length at the dialog's edge.
    panSample->resize(std::min(TwipsToPixelsX(editor_.SampleWidth()), sampleRoom_), panSample->height());
}

void frmCatSetup::optField_Click(int row) {
    editor_.SelectRow(row);
    ShowLength(row);
    ShowCurrentRow();
}

void frmCatSetup::optKey_Click() {
    editor_.SetKey(optKey->isChecked());
    ShowMarkers(editor_.CurrentRow());
}

void frmCatSetup::optSum_Click() {
    editor_.SetSum(optSum->isChecked());
    ShowMarkers(editor_.CurrentRow());
}

void frmCatSetup::txtFieldLength_Change(int row) {
    // ShowLength's own setText lands here, and the guard keeps it from feeding the editor a second
    // time.
    if (settingText_) return;
    const size_t k = static_cast<size_t>(row);
    editor_.length[k] = txtFieldLength[k]->text().toStdString();
    // The editor may rewrite the length; ShowLength then puts the editor's text back in the box
    // and resizes the sample.
    editor_.LengthChanged(row);
    ShowLength(row);
}

void frmCatSetup::ShowLength(int row) {
    const size_t k = static_cast<size_t>(row);
    const QString shown = QString::fromStdString(editor_.length[k]);
    // When the text is already equal it is left alone, so the caret stays where the user typed.
    if (txtFieldLength[k]->text() != shown) {
        settingText_ = true;
        txtFieldLength[k]->setText(shown);
        settingText_ = false;
    }
    ShowSample();
}

void frmCatSetup::cmdAdd_Click() {
    // After Add or Subtract the current row's length is shown again from the editor.
    editor_.Add();
    ShowLength(editor_.CurrentRow());
}

void frmCatSetup::cmdSubtract_Click() {
    editor_.Subtract();
    ShowLength(editor_.CurrentRow());
}

void frmCatSetup::cmdOK_Click() {
    // If the editor refuses the layout, the dialog stays open and gDialogCancelled is left
    // untouched.
    if (!editor_.Accept()) return;
    gDialogCancelled = false;
    done(Accepted);
}

void frmCatSetup::cmdCancel_Click() {
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close button count as Cancel.
void frmCatSetup::reject() { cmdCancel_Click(); }

bool frmCatSetup::eventFilter(QObject* watched, QEvent* event) {
    const int row = RowOf(watched);
    // Only the rows' name and length boxes are handled here; everything else goes to QDialog.
    if (row < 0) return QDialog::eventFilter(watched, event);
    const size_t k = static_cast<size_t>(row);
    if (event->type() == QEvent::MouseButtonPress) {
        // A click into a row's box makes it the current row; moving the focus does not.
        optField[k]->setChecked(true);
        optField_Click(row);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtFieldName[k]) {
            if (enter) {
                txtFieldLength[k]->setFocus();
                return true;
            }
            // Ctrl and Meta combinations pass so that shortcuts such as paste reach the box, where
            // the validator judges the whole text.
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !NameKeyAllowed(key->text())) {
                Beep();
                return true;
            }
        } else if (enter) {
            // Enter in the last row's length box wraps to the first row's name box.
            txtFieldName[static_cast<size_t>((row + 1) % kFieldCount)]->setFocus();
            return true;
        } else if (key->key() != Qt::Key_Backspace && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            const QString t = key->text();
            if (t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F &&
                !LengthKeyAllowed(static_cast<char>(t[0].unicode() < 0x80 ? t[0].unicode() : 0))) {
                Beep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCatSetup::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // The name and length boxes have no frame of their own, so one is drawn around each of
        // them.
        Draw3DFrame(painter, txtFieldName[k]);
        Draw3DFrame(painter, txtFieldLength[k]);
        if (mKeyIcon[k].Shown) painter.drawPixmap(mKeyIcon[k].X, mKeyIcon[k].Y, picKey, 0, 0, kMarkerPixels, kMarkerPixels);
        if (mSumIcon[k].Shown) painter.drawPixmap(mSumIcon[k].X, mSumIcon[k].Y, picSum, 0, 0, kMarkerPixels, kMarkerPixels);
    }
}
