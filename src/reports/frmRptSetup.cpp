/*
 * Builds the layout designer dialog and keeps it in step with its LayoutModel. The constructor
 * creates one hidden label per layout slot and an end-of-entry line above a raised panel of
 * controls, then wires the buttons, the name box and the titles box to model calls. Each handler
 * asks the model for a change and, when one is reported, calls DrawFields, which places and
 * colours every label and refills the panel's numbers from the model. Mouse presses and moves are
 * turned from pixels into twips and handed to the model, for placing items and choosing the
 * cursor. OK copies the titles flag into gWorkLayoutHeader and clears gDialogCancelled; any other
 * close sets it.
 */
#include "reports/frmRptSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "dialogs/qt_place.h"
#include "platform/hourglass.h"
#include "platform/qt_text.h"

namespace {

// A caption label 315 twips high, placed in twips inside parent.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
    QLabel* l = DialogLabel(parent, name, text);
    PlaceTwips(l, left, top, width, 315);
    return l;
}

// A sunken panel showing a number.
QLabel* NumberPanel(QWidget* parent, const char* name, int left, int top) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // 330 twips high so that the two 165-twip arrow buttons of SpinButtons stack exactly beside
    // it.
    PlaceTwips(l, left, top, 600, 330);
    return l;
}

// Up and down arrow buttons stacked beside a number panel.
void SpinButtons(QWidget* parent, const char* up, const char* down, int left, int top, QToolButton*& upButton,
                 QToolButton*& downButton) {
    upButton = DialogArrowButton(parent, up, Qt::UpArrow);
    downButton = DialogArrowButton(parent, down, Qt::DownArrow);
    // The down button starts 165 twips lower, so the pair fills the number panel's 330-twip
    // height.
    PlaceTwips(upButton, left, top, 270, 165);
    PlaceTwips(downButton, left, top + 165, 270, 165);
}

// Pixels become twips with the screen scale, truncated toward zero; at 15 twips per pixel, (10.5,
// 3) becomes (157, 45).
QPoint ToTwips(const QPointF& px) {
    const TwipScale s = ScreenTwipScale();
    return {static_cast<int>(px.x() * s.x), static_cast<int>(px.y() * s.y)};
}

}  // namespace

frmRptSetup::frmRptSetup(const std::string& captionSuffix, QWidget* parent)
    : QDialog(parent), model_(gWorkLayout, gWorkLayoutHeader, gHeader, gCharWidth, gLineHeight) {
    setObjectName("frmRptSetup");
    setFont(ProgramFont());
    setWindowTitle(ToQt("Edit Report Format" + captionSuffix));
    // The client area is sized from the same twip constants the model uses, so the model's
    // coordinates line up with the form's.
    setFixedSize(TwipsToPixelsX(kDesignerWidthTwips), TwipsToPixelsY(kDesignerHeightTwips));
    // Without mouse tracking, mouseMoveEvent would arrive only while a button is held, and the
    // cursor could not follow the pointer.
    setMouseTracking(true);

    for (int i = 0; i < kLayoutSlots; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("lblField(%1)").arg(i));
        l->setAutoFillBackground(true);
        // Clicks and the pointer over a label are the form's (see mousePressEvent).
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // DrawFields shows only the placed items' labels.
        l->hide();
        lblField[static_cast<size_t>(i)] = l;
    }
    linRptEnd = new QFrame(this);
    linRptEnd->setObjectName("linRptEnd");
    linRptEnd->setFrameStyle(QFrame::HLine | QFrame::Plain);
    // Like the labels, the line lets clicks through to the form.
    linRptEnd->setAttribute(Qt::WA_TransparentForMouseEvents);
    // BuildPanel creates the name box and the titles box, so it must run before they are filled
    // below.
    BuildPanel();
    CenterForm(this);

    // The name box lists the items in item order, so its index is the item number that
    // cboFieldName_Click passes to SetCurrent.
    for (int i = 0; i < kLayoutSlots; ++i) cboFieldName->addItem(ToQt(LayoutModel::Caption(i)));
    // setChecked does not emit clicked, so this only mirrors the header's flag without calling
    // SetTitles.
    chkTitles->setChecked(model_.ShowTitles());
    // The first draw comes before the signals are connected, so setting the name box's index here
    // does not call back into the model.
    DrawFields();

    connect(cboFieldName, &QComboBox::currentIndexChanged, this, &frmRptSetup::cboFieldName_Click);
    connect(chkTitles, &QCheckBox::clicked, this, &frmRptSetup::chkTitles_Click);
    // Spin2 changes the current item's width and Spin1 the lines per entry.
    connect(Spin2Up, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::WidthUp); });
    connect(Spin2Down, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::WidthDown); });
    connect(Spin1Up, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::LinesUp); });
    connect(Spin1Down, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::LinesDown); });
    connect(cmdUp, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::MoveUp); });
    connect(cmdDown, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::MoveDown); });
    connect(cmdLeft, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::MoveLeft); });
    connect(cmdRight, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::MoveRight); });
    connect(cmdScrLeft, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::ScrollLeft); });
    connect(cmdScrRight, &QToolButton::clicked, this, [this] { Apply(&LayoutModel::ScrollRight); });
    // Remove reports nothing, so the form always redraws.
    connect(cmdRemove, &QPushButton::clicked, this, [this] {
        model_.Remove();
        DrawFields();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmRptSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRptSetup::reject);
}

void frmRptSetup::BuildPanel() {
    Panel3D3 = new QFrame(this);
    Panel3D3->setObjectName("Panel3D3");
    Panel3D3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3D3->setLineWidth(2);
    Panel3D3->setAutoFillBackground(true);
    Panel3D3->setCursor(Qt::ArrowCursor);
    // The panel spans the full width from kDesignerPanelTopTwips to the bottom; the model's design
    // area stops at the same top.
    PlaceTwips(Panel3D3, 0, kDesignerPanelTopTwips, kDesignerWidthTwips, kDesignerHeightTwips - kDesignerPanelTopTwips);
    QWidget* p = Panel3D3;

    lblFieldList = Caption(p, "lblFieldList", "Name:", 180, 240, 600);
    cboFieldName = new QComboBox(p);
    cboFieldName->setObjectName("cboFieldName");
    PlaceTwips(cboFieldName, 780, 210, 2400, 360);
    Label1 = Caption(p, "Label1", " Width:", 3420, 240, 720);
    panFieldLength = NumberPanel(p, "panFieldLength", 4140, 225);
    SpinButtons(p, "Spin2Up", "Spin2Down", 4740, 225, Spin2Up, Spin2Down);
    lblLines = Caption(p, "lblLines", "# Lines:", 5280, 240, 780);
    panNumLines = NumberPanel(p, "panNumLines", 6060, 225);
    SpinButtons(p, "Spin1Up", "Spin1Down", 6660, 225, Spin1Up, Spin1Down);
    chkTitles = new QCheckBox("Show Titles", p);
    chkTitles->setObjectName("chkTitles");
    PlaceTwips(chkTitles, 7320, 240, 1800, 315);

    cmdUp = DialogArrowButton(p, "cmdUp", Qt::UpArrow);
    cmdLeft = DialogArrowButton(p, "cmdLeft", Qt::LeftArrow);
    cmdRight = DialogArrowButton(p, "cmdRight", Qt::RightArrow);
    cmdDown = DialogArrowButton(p, "cmdDown", Qt::DownArrow);
    PlaceTwips(cmdUp, 660, 780, 330, 330);
    PlaceTwips(cmdLeft, 330, 1110, 330, 330);
    PlaceTwips(cmdRight, 990, 1110, 330, 330);
    PlaceTwips(cmdDown, 660, 1440, 330, 330);
    Label2 = Caption(p, "Label2", "Col:", 1560, 900, 480);
    lblXCoord = Caption(p, "lblXCoord", "", 2040, 900, 600);
    Label4 = Caption(p, "Label4", "Row:", 1560, 1320, 480);
    lblYCoord = Caption(p, "lblYCoord", "", 2040, 1320, 600);
    cmdRemove = DialogButton(p, "cmdRemove", "&Remove");
    PlaceTwips(cmdRemove, 2760, 1080, 1140, 390);
    Label3 = Caption(p, "Label3", "Scroll Page:", 4200, 1110, 1140);
    cmdScrLeft = DialogArrowButton(p, "cmdScrLeft", Qt::LeftArrow);
    cmdScrRight = DialogArrowButton(p, "cmdScrRight", Qt::RightArrow);
    PlaceTwips(cmdScrLeft, 5340, 1080, 390, 390);
    PlaceTwips(cmdScrRight, 5730, 1080, 390, 390);
    cmdOK = DialogButton(p, "cmdOK", "&OK");
    // As the default button, OK answers the Enter key.
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 6780, 1080, 1140, 390);
    cmdCancel = DialogButton(p, "cmdCancel", "&Cancel");
    PlaceTwips(cmdCancel, 8040, 1080, 1140, 390);
}

void frmRptSetup::DrawFields() {
    const int current = model_.Current();
    for (int i = 0; i < kLayoutSlots; ++i) {
        QLabel* l = lblField[static_cast<size_t>(i)];
        const TwipRect r = model_.LabelRect(i);
        l->setText(ToQt(LayoutModel::Caption(i)));
        // LabelRect has already subtracted the scroll, so a label scrolled past the left edge gets
        // a negative x and is clipped by the form.
        l->setGeometry(TwipsToPixelsX(r.x), TwipsToPixelsY(r.y), TwipsToPixelsX(r.width), TwipsToPixelsY(r.height));
        // Each label starts again from the form's palette, so an item that stops being current
        // loses its white-on-black colours.
        QPalette colours = palette();
        if (i == current) {
            colours.setColor(QPalette::WindowText, Qt::white);
            colours.setColor(QPalette::Window, Qt::black);
        }
        l->setPalette(colours);
        l->setVisible(model_.IsPlaced(i));
    }
    // With 3 lines per entry and a 240-twip line height, the line lies at 720 twips.
    linRptEnd->setGeometry(0, TwipsToPixelsY(model_.EndLineY()), width(), 1);
    const RptField& item = model_.Item(current);
    panFieldLength->setText(QString::number(item.Width));
    lblXCoord->setText(QString::number(item.Col));
    lblYCoord->setText(QString::number(item.Row));
    panNumLines->setText(QString::number(model_.Lines()));
    // Setting the index emits currentIndexChanged, which runs cboFieldName_Click and so DrawFields
    // again; this guard stops that second pass.
    if (cboFieldName->currentIndex() != current) cboFieldName->setCurrentIndex(current);
}

void frmRptSetup::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    HourglassOff();  // Edit turns it on while the designer loads
}

void frmRptSetup::cboFieldName_Click(int index) {
    model_.SetCurrent(index);
    DrawFields();
}

void frmRptSetup::chkTitles_Click(bool checked) {
    // A refused SetTitles leaves the header off, so the box is unchecked to match; the redraw runs
    // either way because label widths depend on titles.
    if (!model_.SetTitles(checked)) chkTitles->setChecked(false);
    DrawFields();
}

void frmRptSetup::Apply(bool (LayoutModel::*change)()) {
    // Changes refused at a limit, including the scroll beeps, report false and leave the form as
    // drawn.
    if ((model_.*change)()) DrawFields();
}

void frmRptSetup::mousePressEvent(QMouseEvent* e) {
    // Only the left button places or selects items; other buttons go to QDialog.
    if (e->button() != Qt::LeftButton) return QDialog::mousePressEvent(e);
    const QPoint at = ToTwips(e->position());
    if (model_.Click(at.x(), at.y())) DrawFields();
}

void frmRptSetup::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = ToTwips(e->position());
    switch (model_.PointerAt(at.x(), at.y())) {
    // The cursor is set on the form; the panel keeps the arrow cursor set in BuildPanel.
    case LayoutModel::Pointer::Cross: setCursor(Qt::CrossCursor); break;
    case LayoutModel::Pointer::Arrow: setCursor(Qt::ArrowCursor); break;
    case LayoutModel::Pointer::Default: unsetCursor(); break;
    }
    QDialog::mouseMoveEvent(e);
}

void frmRptSetup::cmdOK_Click() {
    // The header already holds this value through SetTitles; writing the box's state here keeps
    // the two equal.
    gWorkLayoutHeader.Width = chkTitles->isChecked() ? 1 : 0;
    gDialogCancelled = false;
    accept();
}

void frmRptSetup::reject() {
    // Every close other than OK comes here, including Escape and the window's close button.
    gDialogCancelled = true;
    QDialog::reject();
}

bool RunLayoutDesigner(QWidget* parent, const std::string& captionSuffix) {
    // The dialog lives on the stack and is destroyed when exec returns.
    frmRptSetup form(captionSuffix, parent);
    return form.exec() == QDialog::Accepted;
}
