// The sort setup dialog: its buttons as one table of click sequences, the staircase of
// levels, and Cancel after the catalog was marked unsorted.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <sstream>

#include "dialogs/qt_formkit.h"
#include "entry/textscreen.h"
#include "maintenance/frmSortSetup.h"
#include "maintenance/sortcatalog.h"
#include "mainwindow/frmZELMain.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

class SortSetupForm : public QObject {
    Q_OBJECT
    QtZelCaseHolder c;

    // Catalog SONGS of ten used fields "F0".."F9" and an unused eleventh, marked sorted.
    void OpenFixtureCatalog() {
        std::vector<FieldSpec> fields;
        for (int k = 0; k < 10; ++k) fields.push_back({"F" + std::to_string(k) + "   ", 5});
        fields.push_back({"Unused", 0});
        MakeTestCatalog(c->dir.path(), "SONGS", fields, {{"a"}, {"b"}});
        gCatalogName = "SONGS";
        gDataFile = OpenCatalog(c->dir.path(), "SONGS");
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings("SONGS", gSettings);
        gSettings.Sorted = 1;
        QVERIFY(WriteCatalogSettings("SONGS", gSettings));
    }
    // Reads the settings back from the file, not from gSettings, so checks see what was actually
    // written.
    static int SortedOnDisk() {
        CatalogSettings s;
        ReadCatalogSettings("SONGS", s);
        return s.Sorted;
    }

private slots:
    void init() {
        c.Start();
        OpenFixtureCatalog();
    }
    void cleanup() { c.Stop(); }

    // Ten items: the length-0 field is left out. Each text is trimmed ("F3   " becomes "F3"), each
    // item's data is its field number, and Remove starts disabled with no levels.
    void FieldListHoldsUsedFieldsTrimmed() {
        frmSortSetup form;
        QCOMPARE(form.cboFieldName->count(), 10);
        QCOMPARE(form.cboFieldName->currentIndex(), 0);
        QCOMPARE(form.cboFieldName->itemText(3), QString("F3"));
        QCOMPARE(form.cboFieldName->itemData(3).toInt(), 3);
        QVERIFY(!form.cmdRemove->isEnabled());
    }

    // Steps: "A<n>" adds the field of list item n, "R" Remove, "C" Clear All, "U" Unsort,
    // "O" OK.
    void ButtonsFollowTheLevelRules() {
        // Each row gives: steps, expected level count, messages, beeps, Sorted on disk, and
        // whether the dialog was accepted. For example, "A3 A4 R" leaves one level and Sorted
        // stays 1, but a second R empties the list and writes Sorted 0. Ten adds keep 9 levels and
        // refuse the tenth with one message and one beep.
        const struct {
            const char* steps;
            int levels;
            std::vector<std::string> messages;
            int beeps;
            int sortedAfter;
            bool accepted;
        } cases[] = {
            {"A0 A1 A2 A3 A4 A5 A6 A7 A8 A9", 9, {"Only 9 sorting levels allowed."}, 1, 1, false},
            {"A2 A2", 1, {"Key already in use. Select another."}, 0, 1, false},
            {"O", 0, {"No sort pattern specified."}, 0, 1, false},
            {"A3 A4 R", 1, {}, 0, 1, false},
            {"A3 A4 R R", 0, {}, 0, 0, false},
            {"A1 A2 C", 0, {}, 0, 0, false},
            {"C", 0, {}, 0, 0, false},
            {"A1 U", 1, {}, 0, 0, false},
            {"A1 U O", 1, {}, 0, 0, true},
            {"A5 A0 O", 2, {}, 0, 1, true},
        };
        for (const auto& t : cases) {
            // Sorted is written back to 1 each time, because earlier cases leave 0 on disk.
            gSettings.Sorted = 1;
            QVERIFY(WriteCatalogSettings("SONGS", gSettings));
            c->msgs.Clear();
            frmSortSetup form;
            form.show();
            std::istringstream steps(t.steps);
            std::vector<int> added;
            for (std::string s; steps >> s;) {
                if (s[0] == 'A') {
                    form.cboFieldName->setCurrentIndex(std::stoi(s.substr(1)));
                    form.cmdAdd->click();
                } else {
                    // Any step other than R, C or U presses OK.
                    QPushButton* b = s == "R" ? form.cmdRemove : s == "C" ? form.cmdClearAll : s == "U" ? form.cmdUnsort : form.cmdOK;
                    b->click();
                }
            }
            const QByteArray what(t.steps);
            QVERIFY2(gSortLevelCount == t.levels, what);
            QVERIFY2(c->msgs.Texts() == t.messages, what);
            QVERIFY2(c->msgs.beeps == t.beeps, what);
            QVERIFY2(SortedOnDisk() == t.sortedAfter, what);
            QVERIFY2(form.result() == (t.accepted ? QDialog::Accepted : 0), what);
            QVERIFY2(form.cmdRemove->isEnabled() == (t.levels > 0), what);
            // There are nine level labels and eight arrows. Label k and arrow k-1 are visible only
            // while k is below the level count, so each arrow appears together with the level it
            // points to.
            for (int k = 0; k < 9; ++k) {
                QVERIFY2(form.lblFieldName[static_cast<size_t>(k)]->isVisibleTo(&form) == (k < t.levels), what);
                if (k > 0) QVERIFY2(form.picArrow[static_cast<size_t>(k - 1)]->isVisibleTo(&form) == (k < t.levels), what);
            }
            if (t.accepted) QVERIFY2(!gDialogCancelled, what);
        }
    }

    void LevelsFormAStaircase() {
        frmSortSetup form;
        // Adding items 4, 0 and 7 stores those list indices in gSortKeys in order. Level 2 then
        // sits 80 pixels right of level 0 and two rows of (height + 3) lower, and arrow 1 starts
        // 50 twips right of label 1 and reaches down into level 2's row.
        for (int i : {4, 0, 7}) {
            form.cboFieldName->setCurrentIndex(i);
            form.cmdAdd_Click();
        }
        QCOMPARE(form.lblFieldName[1]->text(), QString("F0"));
        QCOMPARE((std::vector<int>(gSortKeys.begin(), gSortKeys.begin() + 3)), (std::vector<int>{4, 0, 7}));
        const QRect l0 = form.lblFieldName[0]->geometry(), l2 = form.lblFieldName[2]->geometry();
        QCOMPARE(l2.left() - l0.left(), 80);
        QCOMPARE(l2.top() - l0.top(), 2 * (l0.height() + 3));
        QCOMPARE(form.picArrow[1]->geometry().left(), form.lblFieldName[1]->geometry().left() + TwipsToPixelsX(50));
        QVERIFY(form.picArrow[1]->geometry().intersects(QRect(0, l2.top(), form.width(), l2.height())));
    }

    void CancelAfterClearAllShowsUnsorted() {
        TextScreen screen;
        // Clear All has already written Sorted 0 to disk, so even after Cancel the panel must read
        // UNSORTED. The enable callback must finish with the window on, and no message may be
        // shown.
        screen.SetPanel("Sorted", "SORTED");
        ModalAnswers answers;
        answers.Then(
            [](QWidget* w) {
                ClickButton(w, "cmdAdd");
                ClickButton(w, "cmdClearAll");
                ClickButton(w, "cmdCancel");
            },
            "frmSortSetup");
        bool disabled = false;
        SortCommand(screen, [] { return ShowSortSetup(nullptr); }, [&](bool on) { disabled = !on; });
        QCOMPARE(answers.pending(), 0);
        QVERIFY(gDialogCancelled);
        QCOMPARE(SortedOnDisk(), 0);
        QCOMPARE(QString::fromStdString(screen.Panel("Sorted")), QString("UNSORTED"));
        QVERIFY(!disabled);
        QVERIFY(c->msgs.shown.empty());
    }

    // The menu items of the main window run the commands and leave the window enabled.
    void MainWindowSortsAndReIndexes() {
        CloseAllFiles();
        std::vector<FieldSpec> fields(kFieldCount);
        fields[0] = {"Title", 10, kKeyField};
        fields[1] = {"Artist", 20};
        // Sorting by Artist (x, y, w for entries 1 to 3) makes entry 3 first and entry 2 last.
        // After the Title index is deleted, Re-Index rebuilds it. Walking that index gives entries
        // 2, 1, 3 (a, b, B).
        MakeTestCatalog(c->dir.path(), "CDS", fields, {{"b", "x"}, {"a", "y"}, {"B", "w"}});
        WriteIni(c->dir.path(), {"[Database]", "CurrentDB=" + (c->dir / "CDS")});
        std::string shared(86, '\0');
        PutInt16(shared.data() + 84, 999);  // no security lock
        WriteFileBytes(c->dir / "BRANWICK.SET", shared);
        auto w = StartMainWindow();
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then(
            [](QWidget* form) {
                form->findChild<QComboBox*>("cboFieldName")->setCurrentIndex(1);  // Artist
                ClickButton(form, "cmdAdd");
                ClickButton(form, "cmdOK");
            },
            "frmSortSetup");
        w->mnuUSort->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(QString::fromStdString(w->PanelText("Sorted")), QString("SORTED"));
        QVERIFY(w->isEnabled());
        CatalogSettings s;
        ReadCatalogSettings("CDS", s);
        QCOMPARE(s.Sorted, 1);
        QCOMPARE(s.FirstSorted, 3);  // w, x, y
        QCOMPARE(s.LastSorted, 2);

        DeleteIndexFile(0, "CDS");
        w->mnuUReIndex->trigger();
        QVERIFY(w->isEnabled());
        int h = -1;
        QCOMPARE(OpenNDX(h, c->dir / IndexFileName(0, "CDS"), 0), kNdxOk);
        std::vector<int32_t> walked;
        int32_t e = 0;
        for (int rc = GetFirst(h, e); rc == kNdxOk; rc = GetNext(h, e)) walked.push_back(e);
        CloseNDX(h);
        QCOMPARE(walked, (std::vector<int32_t>{2, 1, 3}));
        QVERIFY(c->msgs.shown.empty());
    }
};

QTEST_MAIN(SortSetupForm)
#include "tst_sortsetup.moc"
