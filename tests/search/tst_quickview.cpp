// The quick-view grid: columns, editing and writing back, the keys that move the edit box,
// OK, read-only use, and the sink that the main window registers.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>
#include <sqlite3.h>

#include <cstdio>

#include "mainwindow/frmZELMain.h"
#include "search/frmQView.h"
#include "search/quickview.h"
#include "search/resultsink.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

// Counts the paint events of a widget.
class PaintWatch final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// Counts the presses of Up and Down it sees as an event filter.
class UpDownCount final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) ++presses;
        }
        return false;
    }
    int presses = 0;
};

}  // namespace

class QuickViewForm : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    QuickViewRows rows;

    // Catalog CDS: fields 0, 1 and 3 in use (field 2 has length 0), Title a key field;
    // every entry in the rows.
    void OpenWithRows(const std::vector<std::vector<std::string>>& entries,
                      const std::vector<FieldSpec>& fields = {
                          {"Title", 10, kKeyField}, {"Artist", 10}, {"Gap", 0}, {"Label", 10}}) {
        MakeTestCatalog(env->dir.path(), "CDS", fields, entries);
        QVERIFY(RebuildAllIndexes(gCatalogDir, "CDS"));
        gCatalogName = "CDS";
        gDataFile = OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings(gCatalogName, gSettings);
        rows.Load();
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
            Entry e;
            ReadEntry(e, gHeader, n, gDataFile);
            rows.AddQuickViewRow(n, e, n);
        }
    }
    Text StoredText(int32_t n, int field) {
        Entry e;
        ReadEntry(e, gHeader, n, gDataFile);
        return RTrim(e.Field[static_cast<size_t>(field)]);
    }
    // Takes the entry's title key out of the index, so that a rewrite shows by putting it back.
    void DropKey(int32_t n) {
        const int h = OpenFieldIndex(0, "CDS", 0);
        DeleteIndexKey(h, StoredText(n, 0), n);
        CloseIndexFile(h);
    }
    bool Filed(int32_t n) {
        const int h = OpenFieldIndex(0, "CDS", 0);
        const bool found = FindIndexKey(h, StoredText(n, 0)) == n;
        CloseIndexFile(h);
        return found;
    }
    static void Key(frmQView& form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = form.Text1() ? static_cast<QWidget*>(form.Text1()) : form.grdQV;
        QTest::keyClick(target, key, mods);
    }
    static QPoint Cell(const frmQView& f) { return {f.mEditCol, f.mEditRow}; }
    // Forty entries "Title 01" / "Artist 01" and on: more than the grid shows at once.
    static std::vector<std::vector<std::string>> FortyRows() {
        std::vector<std::vector<std::string>> entries;
        for (int i = 1; i <= 40; ++i) {
            char title[32], artist[32];
            std::snprintf(title, sizeof title, "Title %02d", i);
            std::snprintf(artist, sizeof artist, "Artist %02d", i);
            entries.push_back({title, artist});
        }
        return entries;
    }
    // Entry numbers in the title index, in key order: a stale key shows as a number twice.
    std::vector<int32_t> Indexed() {
        std::vector<int32_t> out;
        const int h = OpenFieldIndex(0, "CDS", 0);
        for (int32_t n = FirstIndexKey(h); n > 0; n = NextIndexKey(h)) out.push_back(n);
        CloseIndexFile(h);
        return out;
    }
    // Scrolls the grid as the user does, with the scroll bar to the first visible row top
    // (0-based), or with the mouse wheel over the grid, a notch at a time, until at least
    // that far.
    static void Scroll(frmQView& form, const char* how, int top) {
        QScrollBar* bar = form.grdQV->verticalScrollBar();
        if (std::string(how) != "wheel") {
            bar->setValue(top);
            return;
        }
        QWidget* over = form.grdQV->viewport();
        const QPointF at(over->rect().center());
        const bool down = top > bar->value();
        for (int notch = 0; notch < 50 && (down ? bar->value() < top : bar->value() > top); ++notch) {
            QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &wheel);
        }
        QVERIFY(down ? bar->value() >= top : bar->value() <= top);
    }
    // Catalog CDS with seven fields, three of them key fields, whose columns (20 characters
    // at most) are together much wider than the grid; thirty entries.
    static const std::vector<FieldSpec>& WideFields() {
        static const std::vector<FieldSpec> fields = {
            {"Title", 20, kKeyField}, {"Artist", 20, kKeyField}, {"Year", 4},  {"Price", 8, kSumField},
            {"Notes", 40},            {"Code", 10, kKeyField},   {"Text6", 10}};
        return fields;
    }
    static std::vector<std::vector<std::string>> WideEntries() {
        std::vector<std::vector<std::string>> entries;
        for (int i = 1; i <= 30; ++i) {
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            entries.push_back({"Title " + n, "Artist " + n, "19" + n, n + ".50", "Notes of entry " + n, "A" + n,
                               "Six " + n});
        }
        return entries;
    }
    // The keys of an index file, each with its entry number, in the index's order.
    static QStringList IndexRows(const std::string& path) {
        NdxRelease(path);
        QStringList out;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT key, entry FROM keys ORDER BY fold, ord, entry", -1, &st, nullptr) ==
                SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromLatin1(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                           sqlite3_column_bytes(st, 0)) +
                           "=" + QString::number(sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // The catalog holds exactly the entries want: its data file byte for byte, and every
    // key index whole (each key's bytes and entry), as a catalog written afresh with them.
    void ExpectCatalog(const std::vector<FieldSpec>& fields, const std::vector<std::vector<std::string>>& want) {
        for (size_t n = 0; n < want.size(); ++n)
            for (size_t f = 0; f < want[n].size(); ++f)
                QCOMPARE(StoredText(static_cast<int32_t>(n + 1), static_cast<int>(f)), RTrim(want[n][f]));
        TempDir fresh;
        MakeTestCatalog(fresh.path(), "CDS", fields, want);
        QVERIFY(RebuildAllIndexes(fresh.path(), "CDS"));
        QVERIFY(ReadFileBytes(env->dir / "CDS.DAT") == ReadFileBytes(fresh / "CDS.DAT"));
        for (size_t f = 0; f < fields.size(); ++f) {
            if (!IsIndexedType(fields[f].type)) continue;
            const std::string name = IndexFileName(static_cast<int>(f), "CDS");
            QCOMPARE(IndexRows(env->dir / name), IndexRows(fresh / name));
            QVERIFY(!IndexRows(fresh / name).isEmpty());
        }
    }
    // The wide catalog holds its entries as written, but for these fields of entry 1.
    void ExpectWideWithEntry1(const std::vector<std::pair<int, std::string>>& edits) {
        std::vector<std::vector<std::string>> want = WideEntries();
        for (const auto& [field, text] : edits) want[0][static_cast<size_t>(field)] = text;
        ExpectCatalog(WideFields(), want);
    }
    // Scrolls the grid sideways as the user does, until the bar stands at least at value
    // (or, going left, at most): clicks on the bar's arrow or its track, a drag of its
    // thumb, a sideways wheel or Shift+wheel over the cells.
    static void ScrollSideways(frmQView& form, const QString& how, int value) {
        QScrollBar* bar = form.grdQV->horizontalScrollBar();
        const bool right = value > bar->value();
        const auto there = [&] { return right ? bar->value() >= value : bar->value() <= value; };
        for (int step = 0; step < 20 && !there(); ++step) {
            if (how.endsWith("wheel")) {
                const bool shift = how == "shift+wheel";
                QWidget* over = form.grdQV->viewport();
                const QPointF at(over->rect().center());
                const int notch = right ? -120 : 120;
                QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), shift ? QPoint(0, notch) : QPoint(notch, 0),
                                  Qt::NoButton, shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(over, &wheel);
                continue;
            }
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.subControls = QStyle::SC_All;
            opt.orientation = Qt::Horizontal;
            opt.state |= QStyle::State_Horizontal;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.sliderPosition = opt.sliderValue = bar->value();
            opt.singleStep = bar->singleStep();
            opt.pageStep = bar->pageStep();
            const auto part = [&](QStyle::SubControl sc) {
                return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar).center();
            };
            if (how == "thumb") {
                const QPoint from = part(QStyle::SC_ScrollBarSlider);
                const QPoint to = from + QPoint(right ? bar->width() : -bar->width(), 0);
                QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
                QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(bar, &move);
                QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
            } else if (how == "arrow") {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  part(right ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine));
            } else {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                  part(right ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage));
            }
        }
        QVERIFY2(there(), qPrintable(how));
    }
    static void SidewaysData() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"arrow", "track", "thumb", "wheel", "shift+wheel"}) QTest::newRow(how) << QString(how);
    }
    // The first scrolling column whose left edge is in view.
    static int FirstInView(const frmQView& form) {
        const int col = form.grdQV->columnAt(0);
        return form.grdQV->columnViewportPosition(col) < 0 ? col + 1 : col;
    }
    // The edit box is shown and starts inside the cells' area.
    static bool BoxInView(const frmQView& form) {
        QLineEdit* box = form.Text1();
        if (!box || !box->isVisible()) return false;
        const QRect r = box->geometry();
        return r.left() >= 0 && r.left() < form.grdQV->viewport()->width() && r.top() >= 0 &&
               r.bottom() < form.grdQV->viewport()->height();
    }

    static void ShowActive(frmQView& form) {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    // Clicks the cell of data row row, column col.
    static void ClickCell(frmQView& form, int row, int col) {
        const QRect r = form.grdQV->visualRect(form.grdQV->model()->index(row - 1, col));
        QVERIFY(form.grdQV->viewport()->rect().contains(r.center()));
        QTest::mouseClick(form.grdQV->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

private slots:
    void init() { env.Start(); }
    void cleanup() {
        rows.Unload();
        env.Stop();
    }

    void threeColumnsAndAnEditInTheThirdChangesField3() {
        OpenWithRows({{"One", "Ann", "", "L1"}, {"Two", "Bob", "", "L2"}});
        frmQView form(rows);
        form.show();
        QCOMPARE(form.grdQV->model()->columnCount(), 4);
        QCOMPARE(form.grdQV->model()->headerData(3, Qt::Horizontal).toString(), QString("Label"));
        QCOMPARE(form.grdQV->model()->index(1, 0).data().toString(), QString("2"));
        QCOMPARE(Cell(form), QPoint(1, 1));
        QVERIFY(form.Text1());
        QCOMPARE(form.Text1()->text(), QString("One"));
        QCOMPARE(form.Text1()->maxLength(), 10);
        Key(form, Qt::Key_Tab);
        Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(3, 1));
        QTest::keyClicks(form.Text1(), "New");  // the whole text is selected: typing replaces it
        Key(form, Qt::Key_Tab);                 // leaving the cell writes it back
        QCOMPARE(StoredText(1, 3), Text("New"));
        QCOMPARE(form.grdQV->model()->index(0, 3).data().toString(), QString("New"));
        QCOMPARE(StoredText(1, 1), Text("Ann"));
    }

    void oneRowSaysEntry() {
        OpenWithRows({{"One"}});
        frmQView form(rows);
        form.show();
        QCOMPARE(form.lblEntries->text(), QString("1"));
        QCOMPARE(form.lblDesc->text(), QString("Entry"));
        form.cmdOK_Click();
        rows.Unload();
        OpenWithRows({{"One"}, {"Two"}});
        frmQView two(rows);
        two.show();
        QCOMPARE(two.lblEntries->text(), QString("2"));
        QCOMPARE(two.lblDesc->text(), QString("Entries"));
    }

    void onlyAChangedCellIsWrittenWhenLeft() {
        OpenWithRows({{"One"}, {"Two"}});
        DropKey(1);
        frmQView form(rows);
        form.show();
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        Key(form, Qt::Key_Tab);  // leaving "One" unchanged
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
        QVERIFY(!Filed(1));
        Key(form, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Cell(form), QPoint(1, 1));
        QTest::keyClick(form.Text1(), Qt::Key_End);
        QTest::keyClick(form.Text1(), Qt::Key_Space);  // one trailing blank is a change
        Key(form, Qt::Key_Tab);
        QVERIFY(Filed(1));  // written: its keys were taken out and put back
        QCOMPARE(form.grdQV->model()->index(0, 1).data().toString(), QString("One "));
    }

    // Escape and Enter on the edit box still press OK after the user went to another window
    // and came back (the box lost the focus meanwhile).
    void okKeysActAfterTheUserCameBack_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void okKeysActAfterTheUserCameBack() {
        QFETCH(int, key);
        OpenWithRows({{"One"}, {"Two"}});
        frmQView form(rows);
        ShowActive(form);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.Text1() && form.Text1()->hasFocus());
        QTest::keyClick(form.Text1(), Qt::Key(key));
        QVERIFY(!form.isVisible());
    }

    // OK writes the current cell only when its text differs from the stored text.
    void okWritesTheCurrentCellOnlyWhenChanged() {
        OpenWithRows({{"One"}, {"Two"}});
        DropKey(2);
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        {
            frmQView form(rows);
            form.show();
            Key(form, Qt::Key_Down);  // acts when the key comes up
            QCOMPARE(Cell(form), QPoint(1, 2));
            QTest::keyClick(form.Text1(), Qt::Key_Return);  // Enter presses OK
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
        QVERIFY(!Filed(2));  // not rewritten: its keys were not put back
        frmQView form(rows);
        form.show();
        Key(form, Qt::Key_Down);
        QTest::keyClicks(form.Text1(), "Deux");
        form.cmdOK_Click();
        QCOMPARE(StoredText(2, 0), Text("Deux"));
        QVERIFY(Filed(2));
    }

    // Bytes that Windows-1252 leaves undefined (a dBase import can bring them) come back
    // from the edit box as they were: leaving the cell or OK writes nothing, and an edit
    // keeps them.
    void undefinedBytesComeBackFromTheEditBoxUnchanged() {
        const std::string odd = "Caf\x81\x8D\x8F\x90\x9D";
        OpenWithRows({{odd, "Ann"}, {"Two", "Bob"}});
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        const std::vector<int32_t> index = Indexed();
        {
            frmQView form(rows);
            form.show();
            QCOMPARE(form.Text1()->text(), QString::fromUtf16(u"Caf\u0081\u008D\u008F\u0090\u009D"));
            Key(form, Qt::Key_Tab);
            Key(form, Qt::Key_Tab, Qt::ShiftModifier);
            form.cmdOK_Click();
        }
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
        QCOMPARE(Indexed(), index);
        frmQView form(rows);
        form.show();
        QTest::keyClick(form.Text1(), Qt::Key_End);
        QTest::keyClick(form.Text1(), Qt::Key_Exclam);
        form.cmdOK_Click();
        QCOMPARE(StoredText(1, 0), Text(odd + "!"));
        QVERIFY(Filed(1));
    }

    // A vertical scroll hides the edit box: typing then changes no cell, nor picks a row by
    // its first letters, and clicking another cell writes nothing.
    void keysAfterAScrollReachNoCell() {
        for (const char* how : {"scroll bar", "wheel"}) {
            rows.Unload();
            OpenWithRows(FortyRows());
            const std::string before = FileDigest(env->dir / "CDS.DAT");
            const std::vector<int32_t> index = Indexed();
            frmQView form(rows);
            ShowActive(form);
            QCOMPARE(Cell(form), QPoint(1, 1));
            Scroll(form, how, 10);
            QVERIFY2(!form.Text1(), how);
            QVERIFY(QApplication::focusWidget());
            QTest::keyClicks(QApplication::focusWidget(), "Title 2");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QCOMPARE(Cell(form), QPoint(1, 1));
            QVERIFY(!form.Text1());
            ClickCell(form, 20, 2);
            QCOMPARE(Cell(form), QPoint(2, 20));
            QCOMPARE(form.Text1()->text(), QString("Artist 20"));
            QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
            QCOMPARE(Indexed(), index);
            QCOMPARE(form.grdQV->model()->index(0, 1).data().toString(), QString("Title 01"));
            form.cmdOK_Click();
            QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
        }
    }

    // What was typed before the scroll belongs to its cell: picking another cell writes
    // it; clicking the same cell brings the edit box back with it, and OK writes it.
    void whatWasTypedBeforeAScrollIsKept() {
        OpenWithRows(FortyRows());
        frmQView form(rows);
        ShowActive(form);
        QTest::keyClicks(form.Text1(), "Kept");
        Scroll(form, "scroll bar", 10);
        QVERIFY(!form.Text1());
        ClickCell(form, 15, 1);
        QCOMPARE(StoredText(1, 0), Text("Kept"));
        QVERIFY(Filed(1));
        QTest::keyClicks(form.Text1(), "Also");
        Scroll(form, "scroll bar", 0);
        QVERIFY(!form.Text1());
        ClickCell(form, 15, 1);
        QVERIFY(form.Text1());
        QCOMPARE(form.Text1()->text(), QString("Also"));
        QCOMPARE(StoredText(15, 0), Text("Title 15"));
        Scroll(form, "wheel", 5);
        form.cmdOK_Click();  // OK with the edit box hidden still keeps the change
        QCOMPARE(StoredText(15, 0), Text("Also"));
        QVERIFY(Filed(15));
    }

    // Moving with the keys is not a scroll of the user's: Down past the last visible row
    // keeps the edit box.
    void downPastTheLastVisibleRowKeepsTheEditBox() {
        OpenWithRows(FortyRows());
        frmQView form(rows);
        form.show();
        for (int i = 0; i < 30; ++i) Key(form, Qt::Key_Down);
        QCOMPARE(Cell(form), QPoint(1, 31));
        QVERIFY(form.grdQV->verticalScrollBar()->value() > 0);
        QVERIFY(form.Text1());
        QVERIFY(form.Text1()->isVisible());
    }

    // Up on the first row and Down on the last move nowhere, but an edit box that a scroll
    // hid comes back on its cell, scrolled into view, with the focus and what it held.
    void upOnTheFirstRowAndDownOnTheLastShowTheHiddenEditBox() {
        OpenWithRows(FortyRows());
        struct Case {
            Qt::Key key;
            int row;
            int scrollTo;  // top row of the view that hides the edit box (0-based)
        } cases[] = {{Qt::Key_Up, 1, 10}, {Qt::Key_Down, 40, 0}};
        for (const Case& c : cases) {
            frmQView form(rows);
            ShowActive(form);
            for (int i = 1; i < c.row; ++i) Key(form, Qt::Key_Down);
            QCOMPARE(Cell(form), QPoint(1, c.row));
            QTest::keyClicks(form.Text1(), "Kept");
            Scroll(form, "wheel", c.scrollTo);
            QVERIFY(!form.Text1());
            Key(form, c.key);
            QCOMPARE(Cell(form), QPoint(1, c.row));
            QVERIFY(BoxInView(form));
            QVERIFY(form.Text1()->hasFocus());
            QCOMPARE(form.Text1()->text(), QString("Kept"));
        }
    }

    // Shift+Up and Shift+Down are the edit box's keys: they reach it, and neither the window
    // nor the grid moves the edit box for them.
    void shiftUpAndShiftDownReachTheEditBox() {
        OpenWithRows(FortyRows());
        frmQView form(rows);
        ShowActive(form);
        for (int i = 0; i < 4; ++i) Key(form, Qt::Key_Down);
        QCOMPARE(Cell(form), QPoint(1, 5));
        QLineEdit* box = form.Text1();
        // Counts what gets past the window's look at the keys into the box.
        UpDownCount past;
        box->removeEventFilter(&form);
        box->installEventFilter(&past);
        box->installEventFilter(&form);
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
            past.presses = 0;
            QTest::keyClick(box, key, Qt::ShiftModifier);
            QVERIFY2(past.presses == 1, qPrintable(QString::number(key, 16)));
            QCOMPARE(Cell(form), QPoint(1, 5));
            QCOMPARE(form.Text1(), box);
            QVERIFY(box->hasFocus());
        }
    }

    // One Shift+wheel notch over the cells moves the sideways bar exactly as far as one
    // sideways notch: a few columns, less than a page.
    void aShiftWheelNotchScrollsAsFarAsASidewaysNotch() {
        std::vector<FieldSpec> fields;
        std::vector<std::string> entry;
        for (int f = 1; f <= 20; ++f) {
            fields.push_back({"F" + std::to_string(f), 4});
            entry.push_back(std::to_string(f));
        }
        OpenWithRows({entry, entry}, fields);
        int moved[2] = {};
        for (bool shift : {false, true}) {
            frmQView form(rows);
            ShowActive(form);
            QScrollBar* bar = form.grdQV->horizontalScrollBar();
            QCOMPARE(bar->value(), 0);
            // A page of columns is more than a notch scrolls, and the bar can go a page.
            QVERIFY(bar->pageStep() > QApplication::wheelScrollLines());
            QVERIFY(bar->maximum() > QApplication::wheelScrollLines());
            QWidget* over = form.grdQV->viewport();
            const QPointF at(over->rect().center());
            QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), shift ? QPoint(0, -120) : QPoint(-120, 0),
                              Qt::NoButton, shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &wheel);
            moved[shift] = bar->value();
        }
        QVERIFY(moved[0] > 0);
        QCOMPARE(moved[1], moved[0]);
    }

    // A sideways scroll that takes the edited cell out of view on the left writes its text
    // into its own cell at once; the edit box moves to the first column in view, on the
    // same row, and what is typed there goes there.
    void aScrollToTheRightMovesTheEditBoxIntoView_data() { SidewaysData(); }
    void aScrollToTheRightMovesTheEditBoxIntoView() {
        QFETCH(QString, how);
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(2, 1));
        QTest::keyClicks(form.Text1(), "Edited");
        ScrollSideways(form, how, 2);
        const int first = FirstInView(form);
        QVERIFY(first > 2);
        QCOMPARE(StoredText(1, 1), Text("Edited"));
        QCOMPARE(Cell(form), QPoint(first, 1));
        QVERIFY(BoxInView(form));
        QCOMPARE(form.Text1()->text(), QString::fromStdString(WideEntries()[0][static_cast<size_t>(first - 1)]));
        QVERIFY(form.Text1()->hasFocus());
        QTest::keyClicks(form.Text1(), "QQQ");
        QTest::keyClick(form.Text1(), Qt::Key_Return);  // OK
        QVERIFY(!form.isVisible());
        ExpectWideWithEntry1({{1, "Edited"}, {first - 1, "QQQ"}});
    }

    // A sideways scroll that leaves the current cell right of the view hides the edit box,
    // keeping its text for its cell: keys then reach no cell (not even the grid's pick of a
    // row by its first letters), and clicking another cell writes the kept text alone.
    void aScrollToTheLeftHidesTheEditBox_data() { SidewaysData(); }
    void aScrollToTheLeftHidesTheEditBox() {
        QFETCH(QString, how);
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        for (int i = 0; i < 5; ++i) Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(6, 1));
        QVERIFY(BoxInView(form));
        QTest::keyClicks(form.Text1(), "Typed");
        ScrollSideways(form, how, 0);
        QVERIFY(form.grdQV->columnViewportPosition(6) >= form.grdQV->viewport()->width());
        QVERIFY(!form.Text1());
        QVERIFY(QApplication::focusWidget());
        for (Qt::Key key : {Qt::Key_A, Qt::Key_2, Qt::Key_Right, Qt::Key_End, Qt::Key_Backspace})
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(Cell(form), QPoint(6, 1));
        QVERIFY(!form.Text1());
        ClickCell(form, 3, 1);
        QCOMPARE(Cell(form), QPoint(1, 3));
        QCOMPARE(form.Text1()->text(), QString("Title 03"));
        ExpectWideWithEntry1({{5, "Typed"}});
    }

    // Scrolling back brings the hidden edit box to its cell with what it held; Up, Down,
    // Tab and Shift+Tab bring its cell into view.
    void theHiddenEditBoxComesBackOnItsCell() {
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        QScrollBar* bar = form.grdQV->horizontalScrollBar();
        for (int i = 0; i < 5; ++i) Key(form, Qt::Key_Tab);
        QTest::keyClicks(form.Text1(), "Typed");
        const int shown = bar->value();
        ScrollSideways(form, "arrow", 0);
        QVERIFY(!form.Text1());
        ScrollSideways(form, "arrow", shown);
        QVERIFY(BoxInView(form));
        QCOMPARE(form.Text1()->text(), QString("Typed"));
        QCOMPARE(StoredText(1, 5), Text("A01"));
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Backtab}) {
            ScrollSideways(form, "arrow", 0);
            QVERIFY(!form.Text1());
            Key(form, key);
            QVERIFY2(BoxInView(form), qPrintable(QString::number(key, 16)));
        }
        QCOMPARE(Cell(form), QPoint(6, 1));
        QCOMPARE(StoredText(1, 5), Text("Typed"));
    }

    // After a vertical scroll took the edited row out of view, a sideways scroll that moves
    // the current column leaves the edit box hidden: the text goes to its own cell, and keys
    // reach no cell.
    void aSidewaysScrollKeepsTheEditBoxOffARowOutOfView() {
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        Key(form, Qt::Key_Tab);
        QTest::keyClicks(form.Text1(), "Kept");
        Scroll(form, "wheel", 6);
        QVERIFY(!form.Text1());
        ScrollSideways(form, "arrow", 2);
        QCOMPARE(Cell(form), QPoint(FirstInView(form), 1));
        QVERIFY(!form.Text1());
        QTest::keyClicks(QApplication::focusWidget(), "Title 2");
        QCOMPARE(Cell(form), QPoint(FirstInView(form), 1));
        ClickCell(form, 10, FirstInView(form));
        ExpectWideWithEntry1({{1, "Kept"}});
    }

    // Column 0 holds the entry numbers at the left at every place of the sideways bar: the
    // grid's left strip, as wide as that column, looks the same at every place, and its
    // row headers are the rows' entry numbers (here the last entry comes first).
    void theEntryNumbersStayAtTheLeft() {
        OpenWithRows(WideEntries(), WideFields());
        rows.Load();
        for (int32_t r = 1; r <= 30; ++r) {
            Entry e;
            ReadEntry(e, gHeader, 31 - r, gDataFile);
            rows.AddQuickViewRow(31 - r, e, r);
        }
        frmQView form(rows);
        ShowActive(form);
        QScrollBar* bar = form.grdQV->horizontalScrollBar();
        QVERIFY(bar->maximum() >= 3);
        QHeaderView* numbers = form.grdQV->verticalHeader();
        QVERIFY(numbers->isVisible());
        for (int r = 1; r <= 30; ++r)
            QCOMPARE(form.grdQV->model()->headerData(r - 1, Qt::Vertical).toString(), QString::number(31 - r));
        const QRect strip(0, 0, numbers->geometry().right() + 1, form.grdQV->viewport()->geometry().bottom() + 1);
        const QImage atFirst = form.grdQV->grab(strip).toImage();
        const QImage cellsAtFirst = form.grdQV->viewport()->grab().toImage();
        for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
            bar->setValue(v);
            QVERIFY2(form.grdQV->grab(strip).toImage() == atFirst, qPrintable(QString::number(v)));
            QVERIFY(v == 0 || form.grdQV->viewport()->grab().toImage() != cellsAtFirst);
        }
    }

    // A click on an entry number picks its row's first field, from any place of the
    // sideways bar; when that is the current cell under an edit box that a scroll hid, the
    // edit box comes back with what it held.
    void aClickOnAnEntryNumberPicksItsRowsFirstField() {
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        QScrollBar* bar = form.grdQV->horizontalScrollBar();
        QHeaderView* numbers = form.grdQV->verticalHeader();
        const auto clickNumber = [&](int row) {
            const QPoint at(numbers->width() / 2,
                            numbers->sectionViewportPosition(row - 1) + numbers->sectionSize(row - 1) / 2);
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };
        ScrollSideways(form, "thumb", bar->maximum());
        clickNumber(5);
        QCOMPARE(Cell(form), QPoint(1, 5));
        QCOMPARE(bar->value(), 0);
        QVERIFY(BoxInView(form));
        QTest::keyClicks(form.Text1(), "Five");
        Scroll(form, "scroll bar", 1);
        QVERIFY(!form.Text1());
        clickNumber(5);
        QCOMPARE(Cell(form), QPoint(1, 5));
        QVERIFY(BoxInView(form));
        QCOMPARE(form.Text1()->text(), QString("Five"));
    }

    // A key index that cannot be opened is told once in a session, however many cells
    // are written, and once again in the next session; the cells are written all the same.
    void aBrokenKeyIndexIsToldOncePerSession() {
        OpenWithRows({{"One", "Ann"}, {"Two", "Bob"}, {"Three", "Cy"}});
        InitIndexes();
        WriteFileBytes(env->dir / "CDSXXX00.WDX", "this is no index file, just some text of a different program");
        for (const std::string session : {"1", "2"}) {
            env->msgs.Clear();
            frmQView form(rows);
            form.show();
            for (const char* text : {"Eins", "Zwei"}) {
                QTest::keyClicks(form.Text1(), QString::fromStdString(text + session));
                Key(form, Qt::Key_Down);
            }
            QTest::keyClicks(form.Text1(), QString::fromStdString("Drei" + session));
            form.cmdOK_Click();
            QCOMPARE(env->msgs.shown.size(), size_t{1});
            QCOMPARE(env->msgs.shown[0].title, std::string("ERROR OPENING INDEX FILE"));
            QCOMPARE(StoredText(1, 0), "Eins" + session);
            QCOMPARE(StoredText(3, 0), "Drei" + session);
        }
    }

    // Tab moves the sideways bar on by one column when the next column starts right of the
    // grid, and not when it starts inside; Shift+Tab into a column left of the view makes
    // it the first one in view. The edit box is always in view.
    void tabAndShiftTabScrollAsLittleAsKeepsTheEditBoxInView() {
        OpenWithRows(WideEntries(), WideFields());
        frmQView form(rows);
        ShowActive(form);
        QScrollBar* bar = form.grdQV->horizontalScrollBar();
        const int width = form.grdQV->viewport()->width();
        int stepped = 0, cutOff = 0;
        for (int col = 1; col < 7; ++col) {
            const int before = bar->value();
            const int left = form.grdQV->columnViewportPosition(col + 1);
            const bool startsOutside = left >= width;
            cutOff += !startsOutside && left + form.grdQV->columnWidth(col + 1) > width;
            Key(form, Qt::Key_Tab);
            QCOMPARE(Cell(form), QPoint(col + 1, 1));
            QVERIFY(BoxInView(form));
            QCOMPARE(bar->value(), before + (startsOutside ? 1 : 0));
            stepped += startsOutside;
        }
        QVERIFY(stepped > 0 && cutOff > 0);  // both kinds of step were taken
        Key(form, Qt::Key_Tab);  // the end of the row: the start of the next
        QCOMPARE(Cell(form), QPoint(1, 2));
        QCOMPARE(bar->value(), 0);
        QVERIFY(BoxInView(form));
        for (int i = 0; i < 6; ++i) Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(7, 2));
        int jumped = 0;
        for (int col = 7; col > 1; --col) {
            const int before = bar->value();
            const bool leftOfView = col - 1 < FirstInView(form);
            if (col % 2)
                Key(form, Qt::Key_Tab, Qt::ShiftModifier);
            else
                Key(form, Qt::Key_Backtab);
            QCOMPARE(Cell(form), QPoint(col - 1, 2));
            QVERIFY(BoxInView(form));
            if (leftOfView)
                QCOMPARE(form.grdQV->columnViewportPosition(col - 1), 0);
            else
                QCOMPARE(bar->value(), before);
            jumped += leftOfView;
        }
        QVERIFY(jumped > 0);
        QCOMPARE(bar->value(), 0);
    }

    void tabWrapsAtTheRowsEndAndStopsAtTheEdges() {
        OpenWithRows({{"One"}, {"Two"}});
        frmQView form(rows);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Key(form, Qt::Key_Tab, Qt::ShiftModifier);  // Shift+Tab in column 1
        QCOMPARE(Cell(form), QPoint(1, 1));
        for (int i = 0; i < 3; ++i) Key(form, Qt::Key_Tab);  // Tab at the end of row 1 wraps
        QCOMPARE(Cell(form), QPoint(1, 2));
        QCOMPARE(form.grdQV->horizontalScrollBar()->value(), 0);
        Key(form, Qt::Key_Tab);
        Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(3, 2));
        Key(form, Qt::Key_Tab);  // the last cell
        QCOMPARE(Cell(form), QPoint(3, 2));
        QVERIFY(form.Text1()->hasFocus());
        // Up and Down move when the key comes up, and not with Shift held.
        QTest::keyPress(form.Text1(), Qt::Key_Up);
        QCOMPARE(Cell(form), QPoint(3, 2));
        QTest::keyRelease(form.Text1(), Qt::Key_Up);
        QCOMPARE(Cell(form), QPoint(3, 1));
        Key(form, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(Cell(form), QPoint(3, 1));
        Key(form, Qt::Key_Up);  // row 1: nothing above
        QCOMPARE(Cell(form), QPoint(3, 1));
        QTest::keyClick(form.Text1(), Qt::Key_Escape);  // Escape presses OK too
        QVERIFY(!form.isVisible());
    }

    void readOnlyUseOnlyShows() {
        OpenWithRows({{"One"}, {"Two"}});
        gSharedSettings.SecurityCode = -1;
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        frmQView form(rows);
        form.show();
        QVERIFY(!form.Text1());
        QVERIFY(!(form.grdQV->model()->flags(form.grdQV->model()->index(0, 1)) & Qt::ItemIsEditable));
        Key(form, Qt::Key_Tab);
        QCOMPARE(Cell(form), QPoint(2, 1));
        form.cmdOK_Click();
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
    }

    void theMainWindowRegistersTheSinkThatShowsTheGrid() {
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}}, {{"One"}, {"Two"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "CDS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        auto sink = MakeResultSink(kDestQuickView);
        QVERIFY(sink);
        QVERIFY(sink->Prepare());
        Entry e;
        ReadEntry(e, gHeader, 2, gDataFile);
        QVERIFY(sink->Output(2, e));
        int shownRows = -1;
        ModalAnswers answers;
        answers.Then(
            [&](QWidget* form) {
                shownRows = form->findChild<QTableView*>("grdQV")->model()->rowCount();
                ClickButton(form, "cmdOK");
            },
            "frmQView");
        sink->Close(1);
        QCOMPARE(shownRows, 1);
    }

    // The time from the first row added to the first paint of 2000 rows of a catalog with
    // six fields, printed for the benchmark notes (not asserted).
    void openTimeOf2000Rows() {
        MakeTestCatalog(env->dir.path(), "QV",
                        {{"Artist", 30, kKeyField}, {"Title", 40, kKeyField}, {"Year", 4}, {"Price", 8, kSumField},
                         {"Notes", 64}, {"Code", 10, kKeySumField}},
                        {});
        gCatalogName = "QV";
        gDataFile = OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings(gCatalogName, gSettings);
        std::vector<Entry> entries(2000);
        for (int i = 0; i < 2000; ++i) {
            Entry& e = entries[static_cast<size_t>(i)];
            e.Status = kActiveEntry;
            e.Field[0] = PadOrCut("Artist " + std::to_string(i), 30);
            e.Field[1] = PadOrCut("Love song " + std::to_string(i), 40);
            e.Field[2] = "1999";
            e.Field[3] = PadOrCut("12.50", 8);
            e.Field[4] = PadOrCut("Generated entry notes " + std::to_string(i), 64);
            e.Field[5] = PadOrCut(std::to_string(100000 + i), 10);
        }
        QElapsedTimer clock;
        clock.start();
        rows.Load();
        for (int i = 0; i < 2000; ++i) rows.AddQuickViewRow(i + 1, entries[static_cast<size_t>(i)], i + 1);
        frmQView form(rows);
        PaintWatch watch;
        form.grdQV->viewport()->installEventFilter(&watch);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(watch.paints > 0, 5000);
        std::printf("qv_open_ms=%lld\n", static_cast<long long>(clock.elapsed()));
        QCOMPARE(form.lblEntries->text(), QString("2000"));
        form.cmdOK_Click();
    }
};

QTEST_MAIN(QuickViewForm)
#include "tst_quickview.moc"
