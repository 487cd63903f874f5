/*
 * Builds the Report Setup dialog and holds the user's choices as pending until OK. Form_Load must
 * run before exec. It fills every control from gReportDest, gPaperOption and gSettings, and in
 * read-only use it locks the dialog. On OK the four number boxes go through CheckReportSetup. A
 * failing check shows its message and puts focus on the box it names. Only a passing check reaches
 * StoreReportSetup, together with the pending radio choices and the check boxes. Cancel, Escape
 * and the close box set gDialogCancelled and store nothing.
 */
#include "reports/frmReportDest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/promptkeys.h"
#include "dialogs/qt_formkit.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "reports/reportsetup.h"
#include "storage/globals.h"

namespace {

// Adds a radio button to the frame's layout, so the frame must come from Frame, which gives it
// one. Buttons sharing a group box are auto-exclusive, so each frame forms its own single choice.
QRadioButton* Option(QGroupBox* frame, const char* name, const char* caption) {
    auto* o = new QRadioButton(QString::fromLatin1(caption), frame);
    o->setObjectName(name);
    frame->layout()->addWidget(o);
    return o;
}

QCheckBox* Check(QGroupBox* frame, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), frame);
    c->setObjectName(name);
    frame->layout()->addWidget(c);
    return c;
}

// The QVBoxLayout set here is what Option and Check add to, so controls stack in the order they
// are created.
QGroupBox* Frame(QWidget* parent, const char* name, const char* caption) {
    auto* f = new QGroupBox(QString::fromLatin1(caption), parent);
    f->setObjectName(name);
    new QVBoxLayout(f);
    return f;
}

// A frameless box of fixed width whose frame is painted by paintEvent. maxLength caps its
// characters, for example 3 for page length and 2 for top margin.
QLineEdit* NumberBox(QWidget* parent, const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFrame(false);
    box->setMaxLength(maxLength);
    TakeDigitsOnly(box);
    box->setFixedWidth(TwipsToPixelsX(600));
    return box;
}

}  // namespace

frmReportDest::frmReportDest(EntryView& view, QWidget* parent) : QDialog(parent), view_(view) {
    setObjectName("frmReportDest");
    setWindowTitle("Report Setup");
    setFont(ProgramFont());

    Frame3D1 = Frame(this, "Frame3D1", "Report Destination");
    optMonitor = Option(Frame3D1, "optMonitor", "&Monitor");
    optPrinter = Option(Frame3D1, "optPrinter", "&Printer");
    optQuickView = Option(Frame3D1, "optQuickView", "&Quick View");
    optASCIIFile = Option(Frame3D1, "optASCIIFile", "&ASCII File");
    optDBase = Option(Frame3D1, "optDBase", "d&Base File");
    Frame3D3 = Frame(this, "Frame3D3", "Paper Options");
    optContinuous = Option(Frame3D3, "optContinuous", "Contin&uous");
    optSingle = Option(Frame3D3, "optSingle", "Single Sh&eet");
    optLabels = Option(Frame3D3, "optLabels", "&Labels");
    Frame3D2 = Frame(this, "Frame3D2", "Report Format");
    chkDashed = Check(Frame3D2, "chkDashed", "&Dashed Line");
    chkColHeadings = Check(Frame3D2, "chkColHeadings", "Column &Headings");
    chkLockTop = Check(Frame3D2, "chkLockTop", "Loc&k Top Line");
    chkNoSpace = Check(Frame3D2, "chkNoSpace", "&No Space");
    chkPageNum = Check(Frame3D2, "chkPageNum", "Page Numbers");

    txtPageLength = NumberBox(this, "txtPageLength", 3);
    txtTopMargin = NumberBox(this, "txtTopMargin", 2);
    txtQVMaxLines = NumberBox(this, "txtQVMaxLines", 4);
    txtQVColWidth = NumberBox(this, "txtQVColWidth", 2);
    cmdFonts = DialogButton(this, "cmdFonts", "Fonts...");
    cmdOK = DialogButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", "&Cancel");

    auto* numbers = new QGridLayout;
    numbers->setSpacing(8);
    // Room on the right for the frames painted around the boxes, which stand 4 pixels out,
    // so that they keep to the column of the Fonts button.
    numbers->setContentsMargins(0, 0, 4, 0);
    // Each pair gives one grid row, label then box, in this order from top to bottom.
    const std::pair<const char*, QLineEdit*> rows[] = {{"Page Length:", txtPageLength},
                                                       {"Top Margin", txtTopMargin},
                                                       {"QV Max # Lines:", txtQVMaxLines},
                                                       {"QV Max Col Width:", txtQVColWidth}};
    int r = 0;
    for (const auto& [label, box] : rows) {
        numbers->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        numbers->addWidget(box, r++, 1);
        // With this dialog as the filter, every key typed in the box passes through eventFilter
        // first.
        box->installEventFilter(this);
    }
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(8);
    boxes->addLayout(numbers);
    boxes->addWidget(cmdFonts);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setSpacing(10);
    grid->addWidget(Frame3D1, 0, 0, 2, 1);
    grid->addWidget(Frame3D3, 0, 1);
    grid->addLayout(boxes, 1, 1);
    grid->addWidget(Frame3D2, 0, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // Toggling a destination only records it in mPendingDest; nothing is stored until OK.
    const std::pair<QRadioButton*, int> dests[] = {
        {optMonitor, kDestMainWindow}, {optPrinter, kDestPrinter}, {optQuickView, kDestQuickView},
        {optASCIIFile, kDestAscii},    {optDBase, kDestDbase}};
    for (const auto& [o, d] : dests)
        connect(o, &QRadioButton::toggled, this, [this, d = d](bool on) {
            // Only the button turning on writes, so the button turning off in the same exclusive
            // group cannot overwrite the choice.
            if (on) mPendingDest = d;
        });
    const std::pair<QRadioButton*, int> papers[] = {
        {optContinuous, kPaperContinuous}, {optSingle, kPaperSingleSheets}, {optLabels, kPaperLabels}};
    for (const auto& [o, p] : papers)
        connect(o, &QRadioButton::toggled, this, [this, p = p](bool on) {
            if (on) mPendingPaper = p;
        });
    connect(chkLockTop, &QCheckBox::toggled, this, &frmReportDest::chkLockTop_Click);
    connect(cmdFonts, &QPushButton::clicked, this, &frmReportDest::cmdFonts_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmReportDest::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReportDest::cmdCancel_Click);
}

void frmReportDest::Form_Load() {
    adjustSize();
    CenterForm(this);
    // When no report layout is selected, the ASCII File and Printer buttons stay disabled for the
    // rest of this dialog after the message.
    if (gReportName.empty()) {
        MsgBox(kNoReportFormat);
        optASCIIFile->setEnabled(false);
        optPrinter->setEnabled(false);
    }
    const int dest = gReportDest;
    const int paper = gPaperOption;
    QRadioButton* destOptions[] = {optMonitor, optPrinter, optQuickView, optASCIIFile, optDBase};
    QRadioButton* paperOptions[] = {optContinuous, optSingle, optLabels};
    // A value outside 0 to 4 or 0 to 2 checks no button, yet the raw value still goes into the
    // pending field. For example, gReportDest 7 checks nothing and is stored as 7 again on OK
    // unless the user picks a destination.
    if (dest >= 0 && dest <= 4) destOptions[dest]->setChecked(true);
    if (paper >= 0 && paper <= 2) paperOptions[paper]->setChecked(true);
    mPendingDest = dest;
    mPendingPaper = paper;
    chkDashed->setChecked(gSettings.DashedLine == 1);
    chkColHeadings->setChecked(gSettings.ColumnHeadings == 1);
    // LockTopLine holds both boxes: 0 means neither, 1 means Lock Top Line, and 2 or more means
    // Lock Top Line plus No Space.
    chkLockTop->setChecked(gSettings.LockTopLine > 0);
    // Set after chkLockTop, because checking that box fires chkLockTop_Click, which can clear and
    // disable No Space.
    chkNoSpace->setChecked(gSettings.LockTopLine > 1);
    chkNoSpace->setEnabled(gSettings.LockTopLine > 0);
    // Checked only for the value 2; any other value leaves it clear.
    chkPageNum->setChecked(gSettings.PageNumbers == 2);
    txtPageLength->setText(QString::number(gSettings.PageLength));
    txtQVMaxLines->setText(QString::number(gSettings.QVMaxLines));
    txtQVColWidth->setText(QString::number(gSettings.QVColWidth));
    txtTopMargin->setText(QString::number(gSettings.TopMargin));
    // In read-only use the frames, Fonts and OK are disabled and the boxes made read-only, so the
    // dialog only shows the settings.
    if (IsReadOnlyUse()) {
        for (QWidget* w : std::initializer_list<QWidget*>{Frame3D1, Frame3D2, Frame3D3, cmdFonts, cmdOK}) w->setEnabled(false);
        for (QLineEdit* box : {txtPageLength, txtTopMargin, txtQVMaxLines, txtQVColWidth}) SetReadOnly(box);
    }
}

void frmReportDest::cmdOK_Click() {
    // Guards direct calls as well, since the OK button itself is already disabled in read-only
    // use.
    if (IsReadOnlyUse()) return;
    // The box texts go in raw; CheckReportSetup decides whether they are valid and which box to
    // blame.
    SetupCheck c = CheckReportSetup({FromQt(txtPageLength->text()), FromQt(txtTopMargin->text()),
                                     FromQt(txtQVMaxLines->text()), FromQt(txtQVColWidth->text())});
    if (!c.ok) {
        MsgBox(c.message);
        // Any focus value other than the first three falls through to txtQVColWidth.
        QLineEdit* box = c.focus == SetupBox::PageLength  ? txtPageLength
                         : c.focus == SetupBox::TopMargin ? txtTopMargin
                         : c.focus == SetupBox::QVMaxLines ? txtQVMaxLines
                                                           : txtQVColWidth;
        // A non-empty boxText from the check replaces what the user typed; an empty one leaves the
        // box as it is.
        if (!c.boxText.empty()) box->setText(ToQt(c.boxText));
        box->setFocus();
        return;
    }
    // The pending choices and the check boxes are read only now, so every toggle before OK counts
    // and Cancel discards them.
    SetupChoice choice{mPendingDest,          mPendingPaper,          chkDashed->isChecked(), chkColHeadings->isChecked(),
                       chkLockTop->isChecked(), chkNoSpace->isChecked(), chkPageNum->isChecked()};
    StoreReportSetup(c, choice, view_);
    done(Accepted);
}

void frmReportDest::cmdCancel_Click() {
    // Callers read gDialogCancelled after the dialog closes; no setting is written here.
    gDialogCancelled = true;
    done(Rejected);
}

// Escape and the close box take the same path as Cancel.
void frmReportDest::reject() { cmdCancel_Click(); }

// Turning Lock Top Line off also clears No Space, since LockTopLine has no value for No Space
// alone.
void frmReportDest::chkLockTop_Click(bool checked) {
    if (!checked) chkNoSpace->setChecked(false);
    chkNoSpace->setEnabled(checked);
}

// The font is chosen at once, whether the dialog later ends with OK or Cancel.
void frmReportDest::cmdFonts_Click() { ChoosePrinterFont(); }

// The number boxes take Backspace and digits; any other typed key is dropped with a beep.
bool frmReportDest::eventFilter(QObject* watched, QEvent* event) {
    // Only the four number boxes have this filter installed; answering true swallows the event, so
    // the box never sees a refused key.
    if (qobject_cast<QLineEdit*>(watched) && RefusedKey(event, NumberKeyPasses)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmReportDest::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    for (QLineEdit* box : {txtPageLength, txtTopMargin, txtQVMaxLines, txtQVColWidth}) Draw3DFrame(painter, box);
}

// Form_Load runs before exec so the controls show the current settings; the dialog lives on the
// stack and is gone on return.
void ShowReportSetup(EntryView& view, QWidget* parent) {
    frmReportDest form(view, parent);
    form.Form_Load();
    form.exec();
}
