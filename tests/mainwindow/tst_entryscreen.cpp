// The entry screen laid out for a catalog: rows, gaps, widths, markers, the Enter walk,
// and entries shown and read back byte for byte.
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

#include "mainwindow/frmZELMain.h"
#include "support/catalogkit.h"
#include "support/qt_zelcase.h"

namespace {

// Fields 0..19 of lengths from 1 to 64; 3, 8 and 15 unused; 20 carries names.
const int kLengths[kFieldCount] = {1, 10, 34, 0, 35, 36, 50, 64, 0, 2, 20, 30, 40, 60, 5, 0, 12, 35, 64, 8, 40};

// Builds a spec for each index below kFieldCount, named "F" plus the index and given its kLengths
// length. Field 1 becomes a key, 2 a sum and 7 both, so the marker checks cover each kind and one
// field with two markers.
std::vector<FieldSpec> TwentyFields() {
    std::vector<FieldSpec> f;
    for (int i = 0; i < kFieldCount; ++i) f.push_back({"F" + std::to_string(i), kLengths[i], kPlainField});
    f[1].type = kKeyField;
    f[2].type = kSumField;
    f[7].type = kKeySumField;
    return f;
}

}  // namespace

class EntryScreenTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    std::unique_ptr<frmZELMain> w;

    // Writes a catalog named SCREEN into the test directory and points the ini's CurrentDB at it.
    // It then loads and shows the window and waits until the window is active, so that later focus
    // and key clicks reach it.
    void Start(const std::vector<FieldSpec>& fields, const std::vector<std::vector<std::string>>& entries) {
        MakeTestCatalog(env->dir.path(), "SCREEN", fields, entries);
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/SCREEN"});
        w = std::make_unique<frmZELMain>();
        w->splashMilliseconds = 0;
        QVERIFY(w->Form_Load());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // A box's rectangle in the window's coordinates.
    QRect InWindow(QWidget* c) { return QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()); }

private slots:
    void init() { env.Start(); }
    // The window is released before env.Stop(), so it goes before the environment it was started
    // in.
    void cleanup() {
        w.reset();
        env.Stop();
    }

    void rowsOfTwentyFieldsFitWithoutOverlapAndKeepGaps() {
        Start(TwentyFields(), {});
        const QRect window = w->rect();
        std::vector<QRect> taken;
        // step is the row pitch taken from the first two boxes. Requiring it to exceed a box's
        // height keeps rows from touching vertically.
        const int step = w->txtFieldData[1]->y() - w->txtFieldData[0]->y();
        QVERIFY(step > w->txtFieldData[0]->height());
        for (int i = 0; i < kFieldCount; ++i) {
            QLabel* label = w->lblFieldName[static_cast<size_t>(i)];
            QLineEdit* box = w->txtFieldData[static_cast<size_t>(i)];
            // Only indexes below 20 with a nonzero length show. Lengths of 0 at 3, 8 and 15 hide
            // those rows, and index 20 is hidden by its number.
            const bool shown = i < 20 && kLengths[i] > 0;
            QCOMPARE(box->isVisible(), shown);
            QCOMPARE(label->isVisible(), shown);
            // For example, the hidden row 8 still sits at the first box's y plus 8 steps.
            QCOMPARE(box->y(), w->txtFieldData[0]->y() + i * step);  // a hidden row keeps its place
            if (!shown) continue;
            QCOMPARE(box->maxLength(), kLengths[i]);
            QVERIFY(!box->hasFrame());  // the window paints the sunken frame
            QCOMPARE(box->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, box), 4);
            // Width is capped at 35 characters: length 64 gives 35 * gMaxCharPixels, while length
            // 12 gives 12 * gMaxCharPixels.
            QCOMPARE(box->width(), std::min(kLengths[i], 35) * gMaxCharPixels);
            QCOMPARE(label->text().trimmed(), QString("F%1").arg(i));
            for (QWidget* c : {static_cast<QWidget*>(label), static_cast<QWidget*>(box)}) {
                const QRect r = InWindow(c);
                QVERIFY2(window.contains(r), qPrintable(c->objectName()));
                // The sunken frame reaches 3 pixels beyond a box on each side.
                const QRect outer = c == box ? r.adjusted(-3, -1, 3, 1) : r;
                // Each label, and each box widened by its frame, is tested against every rectangle
                // recorded for earlier rows.
                for (const QRect& other : taken) QVERIFY2(!outer.intersects(other), qPrintable(c->objectName()));
            }
            // Rectangles are recorded only after both checks, so a row's own label and box are
            // never tested against each other.
            taken.push_back(InWindow(label));
            taken.push_back(InWindow(box).adjusted(-3, -1, 3, 1));
        }
        // Markers: key left of the label at its top, sum right of the box.
        const QPoint area = w->centralWidget()->mapTo(w.get(), QPoint(0, 0));
        // Fields 1 and 7 are keys. The marker sits at x 3, level with the label's top, and its 16
        // pixels must end at or before the label's left edge.
        for (int i : {1, 7}) {
            QVERIFY(w->mKeyIcon[static_cast<size_t>(i)].Shown);
            QCOMPARE(w->mKeyIcon[static_cast<size_t>(i)].X, 3);
            QCOMPARE(w->mKeyIcon[static_cast<size_t>(i)].Y, w->lblFieldName[static_cast<size_t>(i)]->y());
            QVERIFY(w->mKeyIcon[static_cast<size_t>(i)].X + 16 <= w->lblFieldName[static_cast<size_t>(i)]->x());
        }
        // Fields 2 and 7 carry sums. X and Y are relative to the central widget, so area shifts
        // them into window coordinates, and the 16 by 16 icon, drawn from one pixel above Y, must
        // stay inside the window.
        for (int i : {2, 7}) {
            const IconSpot& s = w->mSumIcon[static_cast<size_t>(i)];
            QLineEdit* box = w->txtFieldData[static_cast<size_t>(i)];
            QVERIFY(s.Shown);
            QCOMPARE(s.X, box->x() + box->width() + 5);
            QVERIFY(window.contains(QRect(area + QPoint(s.X, s.Y - 1), QSize(16, 16))));
        }
        QVERIFY(!w->mKeyIcon[2].Shown && !w->mSumIcon[1].Shown && !w->mKeyIcon[0].Shown);
        // mSpeedField lists the key fields in order, with -1 filling the unused third slot. So
        // only two speed items show, and the first is labelled with field 1's name.
        QCOMPARE(w->mSpeedField, (std::array<int, 3>{1, 7, -1}));
        QVERIFY(w->mnuVSpeed1->isVisible() && w->mnuVSpeed2->isVisible() && !w->mnuVSpeed3->isVisible());
        QCOMPARE(w->mnuVSpeed1->text().trimmed(), QString("Search for F1"));
    }

    // Fields 2 and 3 keep default specs and are expected to be skipped. From box 0, Enter should
    // reach 1, then 4, wrap to 0, then return to 1.
    void enterWalksTheVisibleBoxesInOrderAndWraps() {
        std::vector<FieldSpec> f(5);
        f[0] = {"First", 10};
        f[1] = {"Second", 10};
        f[4] = {"Fifth", 10};
        Start(f, {});
        std::vector<int> visited;
        w->txtFieldData[0]->setFocus();
        for (int n = 0; n < 4; ++n) {
            // Each press goes to whichever widget now has focus, so it acts on the box the
            // previous press moved to. mLastField records where it landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited.push_back(w->mLastField);
        }
        QCOMPARE(visited, (std::vector<int>{1, 4, 0, 1}));
        QCOMPARE(w->txtFieldData[4]->text(), QString());  // Enter types nothing
    }

    void enterStaysInTheOnlyVisibleBox() {
        Start({{"Only", 10}}, {});
        w->txtFieldData[0]->setFocus();
        QTest::keyClick(w->txtFieldData[0], Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtFieldData[0]));
    }

    // The bytes include 0x80, 0x9C and 0x9F, which Windows-1252 maps to printable characters where
    // Latin-1 has control codes. A match therefore shows the 1252 table was used.
    void displayThenAssembleKeepsWindows1252Bytes() {
        std::vector<FieldSpec> f = {{"Title", 30}, {"Artist", 20}, {"Unused", 0}, {"Note", 12}};
        Start(f, {});
        Entry e;
        e.Status = kActiveEntry;
        e.Field[0] = "Caf\xE9 \x80 na\xEFve \x9C\x9F\xFF";  // e acute, euro, i diaeresis, oe, Y diaeresis, y diaeresis
        e.Field[1] = "\xC5ngstr\xF6m";
        e.Field[2] = "stale bytes";  // a field of length 0 shows nothing
        e.Field[3] = "  lead";
        w->DisplayEntry(e);
        QCOMPARE(w->txtFieldData[0]->text(), QString::fromUtf8("Café € naïve œŸÿ"));
        QCOMPARE(w->txtFieldData[2]->text(), QString());
        // back starts with its own field 2, status and memo, so the checks show AssembleEntry
        // rewrites only the shown fields.
        Entry back;
        back.Field[2] = "kept";
        back.Status = kDeletedEntry;
        back.MemoRecord = 4;
        w->AssembleEntry(back);
        // Fields return cut or space-padded to their lengths. For example, "  lead" becomes 12
        // bytes: both leading spaces kept and six spaces added.
        QCOMPARE(back.Field[0], PadOrCutForTest(e.Field[0], 30));
        QCOMPARE(back.Field[1], PadOrCutForTest(e.Field[1], 20));
        QCOMPARE(back.Field[2], std::string("kept"));
        QCOMPARE(back.Field[3], PadOrCutForTest("  lead", 12));
        QCOMPARE(back.Status, static_cast<int32_t>(kDeletedEntry));
        QCOMPARE(back.MemoRecord, 4);
    }

    void aTextThatFillsItsBoxIsShownFromItsStart() {
        Start({{"Title", 64}, {"Note", 60}}, {});
        w->txtFieldData[0]->setFocus();
        // Typed text leaves the cursor at the end, so DisplayEntry must move it back to 0 for the
        // start to show.
        QTest::keyClicks(w->txtFieldData[0], "typed");  // the cursor stands at the end
        Entry e;
        e.Status = kActiveEntry;
        // 5 + 54 + 5 makes exactly 64 characters, filling the length-64 field. The next line makes
        // 60 for the length-60 field.
        e.Field[0] = "Start" + std::string(54, 'W') + "Final";
        e.Field[1] = "Begin" + std::string(50, 'W') + "Close";
        w->DisplayEntry(e);
        for (int i : {0, 1}) {
            QLineEdit* box = w->txtFieldData[static_cast<size_t>(i)];
            QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) > box->width());  // it overflows
            QCOMPARE(box->cursorPosition(), 0);
            const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            // A cursor rectangle starting within one average character of the left edge means the
            // box has scrolled to its start.
            QVERIFY2(cursor.left() < box->fontMetrics().averageCharWidth(), qPrintable(box->objectName()));
        }
    }

    void typedTextThatWindows1252CannotHoldIsRefused() {
        Start({{"Title", 30}}, {});
        QLineEdit* box = w->txtFieldData[0];
        // The euro sign exists in Windows-1252, so this insert is kept. The next insert cannot be
        // encoded, so the text stays "ab€".
        box->insert(QString::fromUtf8("ab€"));
        box->insert(QString::fromUtf8("漢"));
        QCOMPARE(box->text(), QString::fromUtf8("ab€"));
    }

    void memoOutranksTheDeletedMark() {
        Start({{"Title", 30}}, {});
        struct Case {
            int status, memo;
            const char* panel;
        } cases[] = {{kActiveEntry, 0, ""}, {kDeletedEntry, 0, "DELETED"}, {kDeletedEntry, 3, "SEE MEMO"},
                     {kActiveEntry, 1, "SEE MEMO"}};
        // The Deleted panel is empty for an active entry without memo and shows DELETED for a
        // deleted one. Any nonzero MemoRecord shows SEE MEMO instead, even on a deleted entry.
        for (const Case& c : cases) {
            Entry e;
            e.Status = c.status;
            e.MemoRecord = c.memo;
            w->DisplayEntry(e);
            QCOMPARE(QString::fromStdString(w->PanelText("Deleted")), QString(c.panel));
        }
        QVERIFY(!w->mnuVPlayWav->isEnabled());
        QVERIFY(!w->mnuVShowBMP->isEnabled());
    }

private:
    // Expected stored form of a field: cut to n bytes, then space-padded to n. For example,
    // ("abc", 5) gives "abc  " and ("abcdef", 3) gives "abc".
    static std::string PadOrCutForTest(const std::string& s, size_t n) {
        std::string t = s.substr(0, n);
        t.resize(n, ' ');
        return t;
    }
};

QTEST_MAIN(EntryScreenTest)
#include "tst_entryscreen.moc"
