/*
 * Builds and runs the main entry window: the menus, the row of command buttons, the attachment
 * pictures, the status panels, and up to kFieldCount label and field rows on an EntryArea. The
 * window filters the events of the area, the buttons, the field boxes, the pictures and itself.
 * Each key press goes first to Form_KeyDown for macros and shortcuts, then to a field's Enter
 * handling. RunStartup drives start-up and calls back into helpers such as CreateFieldRows and
 * FitScreenToCatalog. Menu commands hand a MainView over this window to the search, list and
 * report modules, and Form_Unload runs the shutdown at most once.
 */
#include "mainwindow/frmZELMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "dbase/dbfexport.h"
#include "dialogs/qt_formkit.h"
#include "dialogs/qt_pictures.h"
#include "entry/hooks.h"
#include "mainwindow/appwindow.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmStart.h"
#include "mainwindow/help.h"
#include "mainwindow/qt_mainview.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "reports/frmReportDest.h"
#include "reports/frmRptMaintenance.h"
#include "reports/reportsinks.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmQView.h"
#include "search/frmSearch.h"
#include "search/frmSearchReplace.h"
#include "search/listcommands.h"
#include "search/quickview.h"
#include "search/replace.h"
#include "search/runsearch.h"
#include "search/walkers.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"

namespace {

// These are the window's design size and the heights of the button row and the first field box, in
// twips. FitWindowToRows never makes the window smaller than the design size.
constexpr int kDesignWidthTwips = 9510;
constexpr int kDesignHeightTwips = 6480;
constexpr int kButtonHeightTwips = 252;
constexpr int kFirstBoxHeightTwips = 288;

// The client area below the menu bar: it paints the frames and markers of the rows.
class EntryArea final : public QWidget {
public:
    // The area is filled with the light grey, so the rows and markers stand on it.
    explicit EntryArea(frmZELMain* owner) : QWidget(owner), owner_(owner) {
        setObjectName("EntryArea");
        setAutoFillBackground(true);
        UseLightGrey(this, QPalette::Window);
    }

protected:
    // Painting is handed to the owner, which draws the field frames and the key and sum markers
    // from its own state.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_->Form_Paint(painter);
    }

private:
    frmZELMain* owner_;
};

// Windows key codes of the keys the macros and shortcuts use.
int WindowsKeyCode(int qtKey) {
    // Letters and digits keep Qt's codes, which equal the Windows ones. F1 to F24 map from 112
    // upward, so F5 gives 112 + 4 = 116. A key not listed gives 0, which Form_KeyDown treats as no
    // macro.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 65..90
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // 48..57
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Tab: return 9;
    default: return 0;
    }
}

}  // namespace

frmZELMain::frmZELMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmZELMain");
    setFont(ProgramFont());
    // Every window made from here on, the menus too, shows disabled text that reads.
    UseProgramColours();
    // An access key acts at once: the keys typed after it go where its click sends the focus.
    ClickOnAccessKeys();
    // The menu titles, buttons, labels and status panels stand on the light grey.
    UseLightGrey(this, QPalette::Window);
    setWindowIcon(QIcon(ProgramIconPicture()));
    RegisterWalkers();
    area_ = new EntryArea(this);
    setCentralWidget(area_);
    // The window filters the area's events to learn when the entry screen is enabled again,
    // through EntryScreen_Enabled.
    area_->installEventFilter(this);
    BuildMenus();
    BuildButtons();
    BuildPictures();
    BuildStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);

    // Element 0 of the field rows is part of the design; the start-up sizes it from the
    // font, copies it into rows 1 to 20, and a catalog's layout shows the rows it uses.
    lblFieldName[0] = new QLabel(area_);
    lblFieldName[0]->setObjectName("lblFieldName(0)");
    lblFieldName[0]->hide();
    txtFieldData[0] = new QLineEdit(area_);
    txtFieldData[0]->setObjectName("txtFieldData(0)");
    txtFieldData[0]->hide();
    // Row 0 starts with design positions only. CreateFieldRows takes its labelLeft and top as the
    // start for placing every row.
    places_[0].labelLeft = kLabelLeftTwips;
    places_[0].top = kFirstRowTopTwips;
    places_[0].boxHeight = kFirstBoxHeightTwips;
    resize(TwipsToPixelsX(kDesignWidthTwips), TwipsToPixelsY(kDesignHeightTwips));
    // The window filters its own events too, so key presses sent to the window, not only those
    // sent to a field or button, pass through Form_KeyDown.
    installEventFilter(this);
    RegisterQuickViewSink(ShowQuickView);
    RegisterPrinterSink();
    RegisterAsciiSink();
    RegisterDbfSink();
    // The Report/Output Setup button of the search dialog opens Report Setup over it.
    gShowReportSettings = [this](QWidget* over) {
        MainView view(*this);
        ShowReportSetup(view, over);
    };
}

frmZELMain::~frmZELMain() { gShowReportSettings = nullptr; }

// ---------------------------------------------------------------------------
// Construction of the menus, buttons, pictures and status bar
// ---------------------------------------------------------------------------

QAction* frmZELMain::AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
    // Captions and shortcuts are read as Latin-1; a null shortcut leaves the action without one.
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(name);
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return a;
}

void frmZELMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto addMenu = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromLatin1(caption));
        m->setObjectName(name);
        // The menu and its action in the bar carry the same object name, so either can be found by
        // that name.
        m->menuAction()->setObjectName(name);
        return m;
    };
    mnuFile = addMenu("mnuFile", "&File");
    mnuFCatalogMaintenance = AddItem(mnuFile, "mnuFCatalogMaintenance", "&Catalog Maintenance");
    mnuFPrintSetup = AddItem(mnuFile, "mnuFPrintSetup", "Print &Setup");
    mnuVPrintEntry = AddItem(mnuFile, "mnuVPrintEntry", "Print &Current Entry");
    mnuFEjectPage = AddItem(mnuFile, "mnuFEjectPage", "&Eject Page");
    mnuFile->addSeparator();
    mnuFExit = AddItem(mnuFile, "mnuFExit", "E&xit");

    mnuEdit = addMenu("mnuEdit", "&Edit");
    mnuESaveEntry = AddItem(mnuEdit, "mnuESaveEntry", "&Save Entry", "F5");
    mnuEEraseScreen = AddItem(mnuEdit, "mnuEEraseScreen", "&Erase Screen", "F7");
    mnuEDeleteEntry = AddItem(mnuEdit, "mnuEDeleteEntry", "&Delete Entry", "F4");
    mnuEUndeleteEntry = AddItem(mnuEdit, "mnuEUndeleteEntry", "&Undelete Entry");
    mnuEdit->addSeparator();
    mnuECopyPrev = AddItem(mnuEdit, "mnuECopyPrev", "Copy &Any Previous");
    mnuECopyLast = AddItem(mnuEdit, "mnuECopyLast", "Copy &Last", "F3");
    mnuEdit->addSeparator();
    mnuEMemo = AddItem(mnuEdit, "mnuEMemo", "&Memo");
    mnuERemoveMemo = AddItem(mnuEdit, "mnuERemoveMemo", "&Remove Memo");
    mnuEdit->addSeparator();
    mnuEPicSound = AddItem(mnuEdit, "mnuEPicSound", "Picture/Sound");

    mnuView = addMenu("mnuView", "&View");
    mnuVSelNumber = AddItem(mnuView, "mnuVSelNumber", "Select &Number");
    mnuVPrevious = AddItem(mnuView, "mnuVPrevious", "&Previous", "F1");
    mnuVNext = AddItem(mnuView, "mnuVNext", "Ne&xt", "F2");
    mnuView->addSeparator();
    mnuVListRange = AddItem(mnuView, "mnuVListRange", "List &Range");
    mnuVListAlpha = AddItem(mnuView, "mnuVListAlpha", "List &Alphabetically");
    mnuView->addSeparator();
    mnuVSearch = AddItem(mnuView, "mnuVSearch", "&Search");
    mnuVReplace = AddItem(mnuView, "mnuVReplace", "Search && Rep&lace");
    mnuVGlobalSearch = AddItem(mnuView, "mnuVGlobalSearch", "&Global Search");
    mnuVFindDeleted = AddItem(mnuView, "mnuVFindDeleted", "Find &Deleted");
    // The three speed search items start hidden and without text. FitScreenToCatalog names and
    // shows those that the catalog's layout provides.
    mnuVSpeed1 = AddItem(mnuView, "mnuVSpeed1", "");
    mnuVSpeed2 = AddItem(mnuView, "mnuVSpeed2", "");
    mnuVSpeed3 = AddItem(mnuView, "mnuVSpeed3", "");
    for (QAction* speed : {mnuVSpeed1, mnuVSpeed2, mnuVSpeed3}) speed->setVisible(false);
    mnuView->addSeparator();
    mnuVShowBMP = AddItem(mnuView, "mnuVShowBMP", "Picture");
    mnuVPlayWav = AddItem(mnuView, "mnuVPlayWav", "Sound");
    mnuVThumbnail = AddItem(mnuView, "mnuVThumbnail", "Thumbnail");
    mnuVThumbnail->setCheckable(true);
    mnuVThumbnail->setChecked(true);
    mnuView->addSeparator();
    mnuVTotals = AddItem(mnuView, "mnuVTotals", "Totals");

    mnuReports = addMenu("mnuReports", "&Reports");
    mnuOSetup = AddItem(mnuReports, "mnuOSetup", "&Setup");
    mnuRSelectLayout = AddItem(mnuReports, "mnuRSelectLayout", "&Report Maintenance");

    mnuUtilities = addMenu("mnuUtilities", "&Utilities");
    mnuUReIndex = AddItem(mnuUtilities, "mnuUReIndex", "&ReIndex");
    mnuUSort = AddItem(mnuUtilities, "mnuUSort", "&Sort");
    mnuUCopyEntries = AddItem(mnuUtilities, "mnuUCopyEntries", "Copy &Entries");
    mnuUEliminateDeleted = AddItem(mnuUtilities, "mnuUEliminateDeleted", "Eliminate Deleted");
    mnuUSetSecurityCode = AddItem(mnuUtilities, "mnuUSetSecurityCode", "Set Security &Code");
    mnuUSetupMacro = AddItem(mnuUtilities, "mnuUSetupMacro", "Setup &Macro");

    mnuHelp = addMenu("mnuHelp", "&Help");
    mnuHContents = AddItem(mnuHelp, "mnuHContents", "Contents");
    mnuHelp->addSeparator();
    mnuHAbout = AddItem(mnuHelp, "mnuHAbout", "&About");

    // on connects an action's triggered signal to a member slot that takes no arguments. The speed
    // items need an index, so they use lambdas instead.
    auto on = [this](QAction* a, void (frmZELMain::*slot)()) { connect(a, &QAction::triggered, this, slot); };
    on(mnuFCatalogMaintenance, &frmZELMain::mnuFCatalogMaintenance_Click);
    on(mnuFPrintSetup, &frmZELMain::mnuFPrintSetup_Click);
    on(mnuVPrintEntry, &frmZELMain::mnuVPrintEntry_Click);
    on(mnuFEjectPage, &frmZELMain::mnuFEjectPage_Click);
    on(mnuFExit, &frmZELMain::mnuFExit_Click);
    on(mnuESaveEntry, &frmZELMain::mnuESaveEntry_Click);
    on(mnuEEraseScreen, &frmZELMain::mnuEEraseScreen_Click);
    on(mnuEDeleteEntry, &frmZELMain::mnuEDeleteEntry_Click);
    on(mnuEUndeleteEntry, &frmZELMain::mnuEUndeleteEntry_Click);
    on(mnuECopyPrev, &frmZELMain::mnuECopyPrev_Click);
    on(mnuECopyLast, &frmZELMain::mnuECopyLast_Click);
    on(mnuEMemo, &frmZELMain::mnuEMemo_Click);
    on(mnuERemoveMemo, &frmZELMain::mnuERemoveMemo_Click);
    on(mnuEPicSound, &frmZELMain::mnuEPicSound_Click);
    on(mnuVSelNumber, &frmZELMain::mnuVSelNumber_Click);
    on(mnuVPrevious, &frmZELMain::mnuVPrevious_Click);
    on(mnuVNext, &frmZELMain::mnuVNext_Click);
    on(mnuVListRange, &frmZELMain::mnuVListRange_Click);
    on(mnuVListAlpha, &frmZELMain::mnuVListAlpha_Click);
    on(mnuVSearch, &frmZELMain::mnuVSearch_Click);
    on(mnuVReplace, &frmZELMain::mnuVReplace_Click);
    on(mnuVGlobalSearch, &frmZELMain::mnuVGlobalSearch_Click);
    on(mnuVFindDeleted, &frmZELMain::mnuVFindDeleted_Click);
    connect(mnuVSpeed1, &QAction::triggered, this, [this] { mnuVSpeed_Click(0); });
    connect(mnuVSpeed2, &QAction::triggered, this, [this] { mnuVSpeed_Click(1); });
    connect(mnuVSpeed3, &QAction::triggered, this, [this] { mnuVSpeed_Click(2); });
    on(mnuVShowBMP, &frmZELMain::mnuVShowBMP_Click);
    on(mnuVPlayWav, &frmZELMain::mnuVPlayWav_Click);
    on(mnuVThumbnail, &frmZELMain::mnuVThumbnail_Click);
    on(mnuVTotals, &frmZELMain::mnuVTotals_Click);
    on(mnuOSetup, &frmZELMain::mnuOSetup_Click);
    on(mnuRSelectLayout, &frmZELMain::mnuRSelectLayout_Click);
    on(mnuUReIndex, &frmZELMain::mnuUReIndex_Click);
    on(mnuUSort, &frmZELMain::mnuUSort_Click);
    on(mnuUCopyEntries, &frmZELMain::mnuUCopyEntries_Click);
    on(mnuUEliminateDeleted, &frmZELMain::mnuUEliminateDeleted_Click);
    on(mnuUSetSecurityCode, &frmZELMain::mnuUSetSecurityCode_Click);
    on(mnuUSetupMacro, &frmZELMain::mnuUSetupMacro_Click);
    on(mnuHContents, &frmZELMain::mnuHContents_Click);
    on(mnuHAbout, &frmZELMain::mnuHAbout_Click);
}

QPushButton* frmZELMain::AddButton(const char* name, const char* caption, int leftTwips, int widthTwips) {
    QPushButton* b = DialogButton(area_, name, caption);
    // Every button sits at the top of the area with one height and a left edge given in twips. The
    // window filters each button, so the Alt macros and Ctrl shortcuts also work while a button
    // has the focus.
    b->setGeometry(TwipsToPixelsX(leftTwips), 0, TwipsToPixelsX(widthTwips), TwipsToPixelsY(kButtonHeightTwips));
    b->installEventFilter(this);
    return b;
}

void frmZELMain::BuildButtons() {
    // Left edges step by 1200 twips, so each button overlaps the next by 12 twips: Previous ends
    // at 1092 and Next starts at 1080.
    cmdPrevious = AddButton("cmdPrevious", "Previous", 0, 1092);
    cmdNext = AddButton("cmdNext", "Next", 1080, 1212);
    cmdCopyLast = AddButton("cmdCopyLast", "Copy Last", 2280, 1212);
    cmdDelete = AddButton("cmdDelete", "Delete", 3480, 1212);
    cmdSave = AddButton("cmdSave", "Save", 4680, 1212);
    cmdAlpha = AddButton("cmdAlpha", "Alpha ", 5880, 1212);
    cmdClear = AddButton("cmdClear", "Clear", 7080, 1212);
    cmdSequential = AddButton("cmdSequential", "Sequential", 8280, 1212);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmZELMain::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmZELMain::cmdNext_Click);
    connect(cmdCopyLast, &QPushButton::clicked, this, &frmZELMain::cmdCopyLast_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmZELMain::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmZELMain::cmdSave_Click);
    connect(cmdAlpha, &QPushButton::clicked, this, &frmZELMain::cmdAlpha_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmZELMain::cmdClear_Click);
    connect(cmdSequential, &QPushButton::clicked, this, &frmZELMain::cmdSequential_Click);
}

void frmZELMain::BuildPictures() {
    // picKey and picSum are the marker pictures that Form_Paint draws beside key fields and summed
    // fields.
    picKey = KeyMarkerPicture();
    picSum = SumMarkerPicture();
    auto picture = [&](const char* name, const QPixmap& pix) {
        auto* l = new QLabel(area_);
        l->setObjectName(name);
        l->setPixmap(pix);
        l->setScaledContents(true);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
        // The label is two pixels larger than the picture, which leaves room for the one-pixel
        // sunken frame on each side.
        l->resize(pix.size() + QSize(2, 2));
        return l;
    };
    // Image3 and Image4 stay hidden. Image3 holds the placeholder picture and Image4 holds the
    // size that ShowPlaceholderPictures copies. Image1 and Image2 are the visible pictures and
    // take clicks.
    Image3 = picture("Image3", PlaceholderPicture());
    Image3->hide();
    Image4 = picture("Image4", SoundCardPicture());
    Image4->hide();
    Image1 = picture("Image1", PlaceholderPicture());
    Image2 = picture("Image2", PlaceholderPicture());
    Image1->installEventFilter(this);
    Image2->installEventFilter(this);
}

void frmZELMain::BuildStatusBar() {
    // statusBar() creates the window's status bar on first use.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    QFont plain = font();
    plain.setBold(false);  // the status bar keeps the system's plain weight
    StatusBar1->setFont(plain);
    struct PanelDesign {
        const char* key;
        const char* text;
        int widthTwips;  // 0 = takes the room left over
    };
    // Each text is the panel's sample content. Panels of width 0 share the room left over, with at
    // least 1000 twips each. Every label is stored under its key in panels_ for Panel to find.
    const PanelDesign design[] = {{"Entry", "Entry # 999999", 1500}, {"CatName", "", 0},
                                  {"Deleted", "DELETED", 1200},      {"Sorted", "UNSORTED", 1300},
                                  {"RptDest", "MAIN WINDOW", 1600},  {"SearchMode", "Alpha Search", 0}};
    for (const PanelDesign& d : design) {
        auto* l = new QLabel(QString::fromLatin1(d.text), StatusBar1);
        l->setObjectName(d.key);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setContentsMargins(2, 0, 2, 0);
        if (d.widthTwips > 0) {
            l->setFixedWidth(TwipsToPixelsX(d.widthTwips));
            StatusBar1->addPermanentWidget(l, 0);
        } else {
            l->setMinimumWidth(TwipsToPixelsX(1000));
            StatusBar1->addPermanentWidget(l, 1);
        }
        panels_[d.key] = l;
    }
}

// ---------------------------------------------------------------------------
// Status panels and menu states
// ---------------------------------------------------------------------------

QLabel* frmZELMain::Panel(const char* key) const {
    // An unknown key gives null, so SetPanel does nothing and PanelText answers an empty string.
    auto it = panels_.find(key);
    return it == panels_.end() ? nullptr : it->second;
}

void frmZELMain::SetPanel(const char* key, const std::string& text) {
    if (QLabel* l = Panel(key)) l->setText(ToQt(text));
}

std::string frmZELMain::PanelText(const char* key) const {
    QLabel* l = Panel(key);
    return l ? FromQt(l->text()) : std::string();
}

void frmZELMain::SetMenuEnabled(QMenu* menu, bool enabled) {
    // Setting both the menu and its bar action greys out the title and keeps the menu from
    // opening.
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

void frmZELMain::DisableCatalogCommands() {
    SetMenuEnabled(mnuEdit, false);
    SetMenuEnabled(mnuView, false);
    // Every item of Edit and View is disabled as well, so their shortcuts, such as F5 or F1, stop
    // acting while the commands are off.
    for (QAction* a : mnuEdit->actions()) a->setEnabled(false);
    for (QAction* a : mnuView->actions()) a->setEnabled(false);
    mnuUReIndex->setEnabled(false);
    mnuUSort->setEnabled(false);
    mnuUEliminateDeleted->setEnabled(false);
    for (QPushButton* b : {cmdPrevious, cmdNext, cmdCopyLast, cmdDelete, cmdSave, cmdAlpha, cmdClear, cmdSequential})
        b->setEnabled(false);
}

void frmZELMain::EnableCatalogCommands() {
    SetMenuEnabled(mnuEdit, true);
    SetMenuEnabled(mnuView, true);
    for (QAction* a : mnuEdit->actions()) a->setEnabled(true);
    for (QAction* a : mnuView->actions()) a->setEnabled(true);
    mnuUReIndex->setEnabled(true);
    mnuUSort->setEnabled(true);
    mnuUEliminateDeleted->setEnabled(true);
    for (QPushButton* b : {cmdPrevious, cmdNext, cmdCopyLast, cmdDelete, cmdSave, cmdAlpha, cmdClear, cmdSequential})
        b->setEnabled(true);
    // Everything is enabled first and read-only use is then applied again, so its limits hold
    // after each enable.
    if (IsReadOnlyUse()) ApplyReadOnlyUse(*this);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

bool frmZELMain::Form_Load() {
    // EndProgram can be called while RunStartup runs. endRequested_ turns that call into a failed
    // load even when RunStartup answers true.
    endRequested_ = false;
    const bool ok = RunStartup(*this) && !endRequested_;
    if (ok && IsReadOnlyUse()) ApplyReadOnlyUse(*this);
    return ok;
}

void frmZELMain::SetCaption() { setWindowTitle(QString::fromLatin1(kMainCaption)); }

void frmZELMain::ShowPlaceholderPictures() {
    for (QLabel* l : {Image1, Image2}) {
        l->resize(Image4->size());
        // Image1 and Image2 take Image4's size, not the placeholder's own, and show Image3's
        // placeholder picture.
        l->setPixmap(Image3->pixmap());
    }
}

void frmZELMain::ResetSearchIndex() { mSearchIndex = -1; }

void frmZELMain::CenterWindow() { CenterForm(this); }

void frmZELMain::InitMetrics() {
    const QFontMetrics fm(font());
    const QFontMetrics sys(QApplication::font());
    FontMeasures m;
    // The width of W serves as the widest character for maxCharPx.
    m.maxCharPx = fm.horizontalAdvance(QLatin1Char('W'));
    m.avgCharPx = fm.averageCharWidth();
    m.charHeightPx = fm.height();
    // The horizontal dialog base unit: the average width of the letters of the system font.
    m.dialogBaseUnitPx = (sys.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    SetTextMetrics(m, ScreenTwipScale());
}

void frmZELMain::EndProgram() {
    endRequested_ = true;
    // Setting unloaded_ makes Form_Unload skip ShutdownProgram, and hiding the window leaves the
    // end to whoever called.
    unloaded_ = true;  // nothing is open yet: the shutdown has nothing to write
    hide();
}

void frmZELMain::ShowSplash() {
    frmStart splash(this);
    // splashMilliseconds replaces the splash's 7000 ms before exec. This takes effect because the
    // splash timer starts only when the window shows.
    splash.Timer1->setInterval(splashMilliseconds);
    splash.exec();
}

void frmZELMain::EraseScreen() { mnuEEraseScreen_Click(); }

void frmZELMain::ShowPrevious() { mnuVPrevious_Click(); }

void frmZELMain::CreateFieldRows(bool readOnly) {
    const TwipScale s = ScreenTwipScale();
    // A frameless line edit in the program font gives the pixel height of a field box. That height
    // is converted to twips, rounded, for PlaceFieldRows.
    QLineEdit probe(area_);
    probe.setFrame(false);
    probe.setFont(font());
    const int boxHeightPx = probe.minimumSizeHint().height();
    const int t0 = places_[0].top;
    // With s.y at 15, a 20 pixel box gives 20 * 15 + 0.5 = 300.5, which truncates to 300 twips.
    places_ = PlaceFieldRows(places_[0].labelLeft, t0, static_cast<int>(boxHeightPx * s.y + 0.5), s);
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Row 0 exists from the constructor. The other rows are created on the first call and
        // reused on later calls, which only reset and place them.
        if (!lblFieldName[k]) {
            lblFieldName[k] = new QLabel(area_);
            lblFieldName[k]->setObjectName(QStringLiteral("lblFieldName(%1)").arg(i));
            txtFieldData[k] = new QLineEdit(area_);
            txtFieldData[k]->setObjectName(QStringLiteral("txtFieldData(%1)").arg(i));
        }
        QLineEdit* box = txtFieldData[k];
        box->setFrame(false);
        box->setStyle(SharedWideCaretStyle());
        // Every box, row 0 included, gets the same settings: no frame, the shared wide caret
        // style, the ANSI validator, a light grey base, and this window as its event filter.
        box->setValidator(new AnsiValidator(box));
        UseLightGrey(box, QPalette::Base);
        box->installEventFilter(this);
        // Hidden until a catalog lays the rows out.
        lblFieldName[k]->hide();
        box->hide();
        if (readOnly) SetReadOnly(box);
        PlaceField(i);
    }
    // The window is sized and the pictures are placed only after every row has its place.
    FitWindowToRows();
}

void frmZELMain::PlaceField(int i) {
    const size_t k = static_cast<size_t>(i);
    const RowPlace& p = places_[k];
    const TwipScale s = ScreenTwipScale();
    // Places are kept in twips and converted with the current scale. Only the box's position and
    // height are set here; FitScreenToCatalog sets its width for each catalog.
    lblFieldName[k]->setGeometry(PixelsX(p.labelLeft, s), PixelsY(p.top, s), PixelsX(p.labelWidth, s),
                                 PixelsY(p.labelHeight, s));
    QLineEdit* box = txtFieldData[k];
    box->move(PixelsX(p.boxLeft, s), PixelsY(p.top, s));
    box->setFixedHeight(PixelsY(p.boxHeight, s));
}

void frmZELMain::FitWindowToRows() {
    // The window is at least its design size and holds every row of the widest layout,
    // with the markers and the picture column at its right.
    const TwipScale s = ScreenTwipScale();
    const RowPlace& last = places_[kLaidOutRows - 1];
    // The right edge of the rows is, in twips, the last laid-out row's box start plus
    // kWideBoxChars widest characters plus the sum marker gap, and then the marker's own pixels.
    // The pictures stand 8 pixels further right, one under the other with 8 pixels between them.
    const int rowsRight = PixelsX(last.boxLeft + kWideBoxChars * gMaxCharWidth + kSumMarkerGapTwips, s) + kMarkerPixels;
    const int picLeft = rowsRight + 8;
    const int firstTop = PixelsY(places_[0].top, s);
    Image1->move(picLeft, firstTop);
    Image2->move(picLeft, firstTop + Image1->height() + 8);
    const int areaWidth = picLeft + Image1->width() + 8;
    const int areaHeight = PixelsY(last.top + last.boxHeight, s) + 8;
    // The heights of the menu bar and the status bar are added, so the area itself, not the whole
    // window, holds the rows.
    const int chrome = menuBar()->sizeHint().height() + StatusBar1->sizeHint().height();
    const int w = std::max(TwipsToPixelsX(kDesignWidthTwips), areaWidth);
    const int h = std::max(TwipsToPixelsY(kDesignHeightTwips), areaHeight + chrome);
    resize(w, h);
    // The area's minimum size keeps the rows and pictures from being cut off when the window is
    // made smaller.
    area_->setMinimumSize(areaWidth, areaHeight);
    CenterForm(this);
}

// ---------------------------------------------------------------------------
// The entry screen
// ---------------------------------------------------------------------------

void frmZELMain::ResetSpeedMenus() {
    for (QAction* a : {mnuVSpeed1, mnuVSpeed2, mnuVSpeed3}) a->setVisible(false);
    // -1 marks a speed slot without a field, which mnuVSpeed_Click ignores.
    mSpeedField = {-1, -1, -1};
}

void frmZELMain::FitScreenToCatalog() {
    ResetSpeedMenus();
    const TwipScale s = ScreenTwipScale();
    // LayOutScreen decides for each row whether it shows, its box width and length, and its key
    // and sum markers. Rows whose widgets were never created are skipped.
    const ScreenLayout layout = LayOutScreen(gHeader, gFieldDefs, places_, gMaxCharWidth, s);
    QWidget* previous = nullptr;
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!lblFieldName[k]) continue;
        const RowLayout& row = layout.rows[k];
        mKeyIcon[k] = row.key;
        mSumIcon[k] = row.sum;
        QLabel* label = lblFieldName[k];
        QLineEdit* box = txtFieldData[k];
        if (!row.visible) {
            label->hide();
            box->hide();
            continue;
        }
        label->setText(ToQt(gFieldDefs[k].Name));
        box->setFixedWidth(PixelsX(row.boxWidth, s));
        box->setMaxLength(row.maxLength);
        label->show();
        box->show();
        // The tab order follows the shown rows from top to bottom, linking only the boxes shown.
        if (previous) QWidget::setTabOrder(previous, box);
        previous = box;
    }
    QAction* speed[] = {mnuVSpeed1, mnuVSpeed2, mnuVSpeed3};
    for (size_t n = 0; n < 3; ++n) {
        mSpeedField[n] = layout.speedField[n];
        // Only slots with a field in the layout get a caption and are shown; the rest stay hidden
        // from ResetSpeedMenus.
        if (layout.speedField[n] < 0) continue;
        speed[n]->setText(ToQt(layout.speedCaption[n]));
        speed[n]->setVisible(true);
    }
    // Repainting the area draws the frames and markers at their new places.
    area_->update();
}

void frmZELMain::DisplayEntry(const Entry& entry) {
    // MainView adapts this window to the EntryView interface that the free DisplayEntry and
    // AssembleEntry functions use.
    MainView view(*this);
    ::DisplayEntry(view, entry);
}

void frmZELMain::AssembleEntry(Entry& entry) {
    MainView view(*this);
    ::AssembleEntry(view, entry);
}

void frmZELMain::CopyFieldFromLast() {
    // Copies one field, the one that last had the focus, from the entry numbered one below the
    // current one. Nothing happens on entry 1 or when the read fails.
    if (gCurrentEntry <= 1) return;
    Entry scratch;
    if (!ReadEntry(scratch, gHeader, gCurrentEntry - 1, gDataFile)) return;
    const size_t k = static_cast<size_t>(mLastField);
    // An mLastField out of range copies nothing.
    if (k < kFieldCount && txtFieldData[k]) txtFieldData[k]->setText(ToQt(RTrim(scratch.Field[k])));
}

void frmZELMain::Form_Paint(QPainter& painter) {
    for (size_t i = 0; i < kFieldCount; ++i)
        if (txtFieldData[i] && txtFieldData[i]->isVisible()) Draw3DFrame(painter, txtFieldData[i]);
    for (size_t i = 0; i < kFieldCount; ++i) {
        // Only the top-left kMarkerPixels square of each marker picture is drawn. The sum marker
        // is drawn one pixel above its stored place.
        if (mKeyIcon[i].Shown) painter.drawPixmap(mKeyIcon[i].X, mKeyIcon[i].Y, picKey, 0, 0, kMarkerPixels, kMarkerPixels);
        if (mSumIcon[i].Shown)
            painter.drawPixmap(mSumIcon[i].X, mSumIcon[i].Y - 1, picSum, 0, 0, kMarkerPixels, kMarkerPixels);
    }
}

void frmZELMain::Form_Activate() {
    // The wide caret comes back to the field that last had the focus, wherever else in the
    // window the focus stood before (a button clicked to open the dialog that has just
    // closed). A field given the focus while another window was active (Save's first
    // field) keeps it.
    if (!FieldHoldsFocus()) FocusLastField();
}

bool frmZELMain::FieldHoldsFocus() const {
    QWidget* focus = focusWidget();
    // A field that is hidden or disabled does not count as holding the focus.
    return focus && FieldIndexOf(focus) >= 0 && focus->isVisible() && focus->isEnabled();
}

void frmZELMain::FocusLastField() {
    const size_t k = static_cast<size_t>(mLastField);
    QLineEdit* box = k < kFieldCount ? txtFieldData[k] : nullptr;
    if (box && box->isVisible() && box->isEnabled()) {
        box->setFocus();
        return;
    }
    // A catalog laid out without that field: the first field of the screen.
    MainView view(*this);
    view.FocusFirstField();
}

void frmZELMain::txtFieldData_GotFocus(int index) { mLastField = index; }

bool frmZELMain::txtFieldData_KeyPress(int index, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Enter moves the focus to the row that NextVisibleRow picks among the shown boxes. Enter is
    // always consumed, so the field never receives it, even when there is nowhere else to go.
    std::array<bool, kFieldCount> visible{};
    for (size_t i = 0; i < kFieldCount; ++i) visible[i] = txtFieldData[i] && txtFieldData[i]->isVisible();
    const int next = NextVisibleRow(visible, index);
    // TabFocusReason makes the box react as if it were reached by Tab, which in a line edit
    // selects its text.
    if (next != index) txtFieldData[static_cast<size_t>(next)]->setFocus(Qt::TabFocusReason);
    return true;
}

bool frmZELMain::Form_KeyDown(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    bool consumed = false;
    // Alt with any other key runs the macro for that key's Windows code; the Alt key alone does
    // nothing here.
    if ((mods & Qt::AltModifier) && key != Qt::Key_Alt) {
        // The keypad's digits have key codes of their own (96 to 105), which play nothing.
        const bool keypadDigit = (mods & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9;
        // Alt with keypad 3 gives 96 + 3 = 99 rather than 51.
        const int code = keypadDigit ? 96 + (key - Qt::Key_0) : WindowsKeyCode(key);
        if (code) ExecuteKeyMacro(code);
        // A field box must not also type the letter or digit (Alt+key types nothing there).
        consumed = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    }
    // Ctrl+F3 copies the focused field from the previous entry. Ctrl+PageDown opens the picture
    // only while its menu item is enabled.
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_F3) {
            CopyFieldFromLast();
            consumed = true;
        } else if (key == Qt::Key_PageDown && mnuVShowBMP->isEnabled()) {
            mnuVShowBMP_Click();
            consumed = true;
        }
    }
    // Only consumed keys are withheld from the watched widget; all other keys pass on to it.
    return consumed;
}

int frmZELMain::FieldIndexOf(QObject* o) const {
    for (int i = 0; i < kFieldCount; ++i)
        if (txtFieldData[static_cast<size_t>(i)] == o) return i;
    return -1;
}

bool frmZELMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A watched key press goes first to Form_KeyDown and then, for a field, to the Enter
        // handling. A key that neither consumes continues to the widget.
        if (Form_KeyDown(key)) return true;
        int field = FieldIndexOf(watched);
        if (field >= 0 && txtFieldData_KeyPress(field, key)) return true;
        break;
    }
    case QEvent::FocusIn: {
        int field = FieldIndexOf(watched);
        // The focused field is remembered in mLastField for Form_Activate, FocusLastField and
        // Ctrl+F3.
        if (field >= 0) txtFieldData_GotFocus(field);
        break;
    }
    case QEvent::EnabledChange:
        if (watched == area_) EntryScreen_Enabled();
        break;
    case QEvent::MouseButtonRelease:
        if (watched == Image1) Image1_Click();
        if (watched == Image2) Image2_Click();
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmZELMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Form_Activate runs only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void frmZELMain::EntryScreen_Enabled() {
    // Disabling the entry screen for a long command (a search, a list, a sort) took the
    // focus out of its field: it comes back to the field that had it. (Enabling the whole
    // window enables the entry screen too, which tells this.)
    if (isEnabled() && area_->isEnabled() && !FieldHoldsFocus()) FocusLastField();
}

// ---------------------------------------------------------------------------
// Shutdown, help and about
// ---------------------------------------------------------------------------

void frmZELMain::closeEvent(QCloseEvent* event) {
    // Every close, by Exit or by the title bar, runs Form_Unload and is always accepted.
    Form_Unload();
    event->accept();
}

void frmZELMain::Form_Unload() {
    // unloaded_ prevents a second shutdown, and EndProgram sets it beforehand so no shutdown runs
    // at all.
    if (unloaded_) return;
    unloaded_ = true;
    ShutdownProgram();
}

void frmZELMain::mnuFExit_Click() { close(); }

void frmZELMain::mnuHContents_Click() { ShowHelpContents(); }

void frmZELMain::mnuHAbout_Click() {
    // The about box is shown modally and destroyed when this function returns.
    frmAbout about(this);
    about.exec();
}

// ---------------------------------------------------------------------------
// Commands of other modules: each is connected when its module lands.
// ---------------------------------------------------------------------------

void frmZELMain::mnuVListRange_Click() {
    MainView view(*this);
    // Each command receives a callback that shows its dialog, and the command module calls it.
    ListRangeCommand(view, [this] {
        frmListRange form(this);
        form.exec();
    });
}
void frmZELMain::mnuVListAlpha_Click() {
    MainView view(*this);
    ListAlphaCommand(view, [this] {
        frmListAlpha form(this);
        // The alphabetic list opens only while gDialogCancelled is false at the moment the
        // callback runs.
        if (!gDialogCancelled) form.exec();
    });
}
void frmZELMain::mnuVSearch_Click() {
    MainView view(*this);
    SearchCommand(view, [this] {
        frmSearch form(this);
        form.exec();
    });
}
void frmZELMain::mnuVReplace_Click() {
    // Nothing happens when the Search and Replace dialog is dismissed. Otherwise gReplaceAll
    // chooses GlobalReplace, or FieldReplace when it is false.
    if (!ShowSearchReplace(this)) return;
    MainView view(*this);
    if (gReplaceAll)
        GlobalReplace(view);
    else
        FieldReplace(view);
}
void frmZELMain::mnuVGlobalSearch_Click() {
    MainView view(*this);
    GlobalSearchCommand(view, [this] {
        frmGlobalSearch form(this);
        form.exec();
    });
}
void frmZELMain::mnuVFindDeleted_Click() {
    MainView view(*this);
    FindDeletedCommand(view);
}
// Indexes 0 to 2 match the three speed items connected in BuildMenus.
void frmZELMain::mnuVSpeed_Click(int index) {
    if (index < 0 || index > 2) return;
    const int field = mSpeedField[static_cast<size_t>(index)];
    // The slot's field must be in range and have a label. The label's caption is passed to
    // SpeedSearch together with the field.
    if (field < 0 || field > kMaxFieldNo || !lblFieldName[static_cast<size_t>(field)]) return;
    MainView view(*this);
    SpeedSearch(view, field, FromQt(lblFieldName[static_cast<size_t>(field)]->text()));
}
void frmZELMain::mnuRSelectLayout_Click() { ShowReportMaintenance(this); }
void frmZELMain::cmdPrevious_Click() { mnuVPrevious_Click(); }
void frmZELMain::cmdNext_Click() { mnuVNext_Click(); }
void frmZELMain::cmdCopyLast_Click() { mnuECopyLast_Click(); }
void frmZELMain::cmdDelete_Click() { mnuEDeleteEntry_Click(); }
void frmZELMain::cmdSave_Click() { mnuESaveEntry_Click(); }
void frmZELMain::cmdAlpha_Click() {
    // Alpha and Sequential set gSearchMode before opening the same Search command.
    gSearchMode = kSearchAlpha;
    mnuVSearch_Click();
}
void frmZELMain::cmdClear_Click() { mnuEEraseScreen_Click(); }
void frmZELMain::cmdSequential_Click() {
    gSearchMode = kSearchSequential;
    mnuVSearch_Click();
}
