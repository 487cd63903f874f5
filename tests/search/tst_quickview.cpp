// The quick-view grid: columns, editing and writing back, the keys that move the edit box,
// OK, read-only use, and the sink that the main window registers.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>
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

}  // namespace

class QuickViewForm : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    QuickViewRows rows;

    // Catalog CDS: fields 0, 1 and 3 in use (field 2 has length 0), Title a key field;
    // every entry in the rows.
    void OpenWithRows(const std::vector<std::vector<std::string>>& entries) {
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}, {"Artist", 10}, {"Gap", 0}, {"Label", 10}},
                        entries);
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

    // A vertical scroll hides the edit box: typing then changes no cell, and clicking
    // another cell writes nothing.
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
            QTest::keyClicks(QApplication::focusWidget(), "wheel");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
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

    // A key index that cannot be opened is told once in a session, however many cells
    // are written; the cells are written all the same.
    void aBrokenKeyIndexIsToldOncePerSession() {
        OpenWithRows({{"One", "Ann"}, {"Two", "Bob"}, {"Three", "Cy"}});
        InitIndexes();
        WriteFileBytes(env->dir / "CDSXXX00.WDX", "this is no index file, just some text of a different program");
        env->msgs.Clear();
        frmQView form(rows);
        form.show();
        for (const char* text : {"Eins", "Zwei"}) {
            QTest::keyClicks(form.Text1(), text);
            Key(form, Qt::Key_Down);
        }
        QTest::keyClicks(form.Text1(), "Drei");
        form.cmdOK_Click();
        QCOMPARE(env->msgs.shown.size(), size_t{1});
        QCOMPARE(env->msgs.shown[0].title, std::string("ERROR OPENING INDEX FILE"));
        QCOMPARE(StoredText(1, 0), Text("Eins"));
        QCOMPARE(StoredText(3, 0), Text("Drei"));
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
