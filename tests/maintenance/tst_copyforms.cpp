// The copy's two dialogs, and Copy Entries and Eliminate Deleted run from the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSrcDest.h"
#include "mainwindow/frmWrongCatalog.h"
#include "mainwindow/frmZELMain.h"
#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

class CopyForms : public QObject {
    Q_OBJECT
    QtZelCaseHolder c;

    // Reads the label's Window palette colour, which the field-map checks compare against grey
    // (the destination length is enough) and red (it is shorter than its source).
    static QColor Back(QLabel* l) { return l->palette().color(QPalette::Window); }

private slots:
    void init() { c.Start(); }
    void cleanup() {
        // Resets the global wrong-catalog hook before the case is stopped, so a value one test
        // sets does not reach the next.
        gShowWrongCatalog = nullptr;
        c.Stop();
    }

    // The file list is in name order with names upper-cased, so ALPHA, BETA and the lone data file
    // LONE fill items 0 to 2. The source stays on its first item, and moving the destination to
    // item 1 gives ALPHA to BETA on OK.
    void sourceAndDestinationComeFromTheDataFiles() {
        MakeTestCatalog(c->dir.path(), "BETA", {{"A", 2}}, {});
        MakeTestCatalog(c->dir.path(), "ALPHA", {{"A", 2}}, {});
        WriteFileBytes(c->dir / "lone.dat", "x");  // offered without its settings file
        // gDialogCancelled is preset to the opposite of the expected result (true before OK, false
        // before Cancel), so the later check proves the button itself wrote the flag.
        for (bool ok : {true, false}) {
            frmSrcDest d;
            QCOMPARE(d.windowTitle(), QString("Enter Source/Destination"));
            QCOMPARE(d.cboCopyFrom->count(), 3);
            QCOMPARE(d.cboCopyFrom->itemText(2), QString("LONE"));
            QCOMPARE(d.cboCopyTo->currentText(), QString("ALPHA"));
            d.cboCopyTo->setCurrentIndex(1);
            gDialogCancelled = ok;
            ClickButton(&d, ok ? "cmdOK" : "cmdCancel");
            QCOMPARE(gDialogCancelled, !ok);
            if (ok) {
                QCOMPARE(QString::fromStdString(gCopySource), QString("ALPHA"));
                QCOMPARE(QString::fromStdString(gCopyDest), QString("BETA"));
            }
        }
    }

    // Source field lengths run 10 to 15, and destination lengths are 12 except field 3 at 15. With
    // the identity map, row 4 copies 14 into 12 and is red, while row 2 (12 from 12) and row 3 (13
    // into 15) stay grey.
    void fieldMapSwapsRowsAndShowsShortDestinationsRed() {
        std::vector<FieldSpec> src, dst;
        for (int i = 0; i < 6; ++i) {
            src.push_back({"Src " + std::to_string(i), 10 + i});
            dst.push_back({"Dst " + std::to_string(i), i == 3 ? 15 : 12});
        }
        MakeTestCatalog(c->dir.path(), "S", src, {});
        MakeTestCatalog(c->dir.path(), "D", dst, {});
        gCopySource = "S";
        gCopyDest = "D";
        gCopyMap[4] = 7;  // a map left from before is set back
        frmConfigCpy d;
        QCOMPARE(d.lblName1->text(), QString("S"));
        QCOMPARE(d.lblName2->text(), QString("D"));
        // The list always holds kFieldCount items, not only the six named fields.
        QCOMPARE(d.cboFieldName->count(), kFieldCount);
        QCOMPARE(d.cboFieldName->itemText(5), QString("Src 5"));
        QCOMPARE(gCopyMap[4], 4);
        const QColor grey(0x80, 0x80, 0x80), red(0xFF, 0, 0);
        QCOMPARE(Back(d.lblCopyTo[2]), grey);  // 12 from 12
        QCOMPARE(Back(d.lblCopyToLen[3]), grey);  // 15 from 13
        QCOMPARE(Back(d.lblCopyTo[4]), red);   // 12 from 14
        QCOMPARE(Back(d.lblCopyFrom[4]), grey);

        // Choosing row 3 and then list item 5 swaps the map entries, so row 3 now takes Src 5 (15)
        // and row 5 takes Src 3 (13). Colours are worked out again: row 3 is 15 from 15 (grey),
        // and row 5 is 12 from 13 (red). activated is emitted by hand because setCurrentIndex
        // alone does not emit it.
        d.optCopyFrom[3]->click();
        d.cboFieldName->setCurrentIndex(5);
        emit d.cboFieldName->activated(5);
        QCOMPARE(d.lblCopyFrom[3]->text(), QString("Src 5"));
        QCOMPARE(d.lblCopyFromLen[3]->text(), QString("15"));
        QCOMPARE(d.lblCopyFrom[5]->text(), QString("Src 3"));
        QCOMPARE(d.lblCopyFromLen[5]->text(), QString("13"));
        QCOMPARE(gCopyMap[3], 5);
        QCOMPARE(gCopyMap[5], 3);
        QCOMPARE(Back(d.lblCopyTo[3]), grey);  // 15 from 15
        QCOMPARE(Back(d.lblCopyTo[5]), red);   // 12 from 13
        ClickButton(&d, "cmdCancel");
        QVERIFY(gDialogCancelled);

        // A data file without its settings file shows no fields, and gets no file made.
        WriteFileBytes(c->dir / "LONE.DAT", std::string(100, 'x'));
        // A source with no settings file shows an empty name and length "0" in row 0, and opening
        // the form must not create LONE.SET.
        gCopySource = "LONE";
        frmConfigCpy lone;
        QCOMPARE(lone.lblCopyFrom[0]->text(), QString(""));
        QCOMPARE(lone.lblCopyFromLen[0]->text(), QString("0"));
        QVERIFY(!FileExists(c->dir / "LONE.SET"));
    }

    void copyAndPurgeFromTheMainWindow() {
        // Copies a two-entry catalog into itself. The queued answers check that the source
        // defaults to the open catalog and then press OK on both dialogs. pending() being 0 proves
        // that both dialogs appeared. The entry count goes from 2 to 4, and the Entry panel then
        // shows the next free number, 5.
        MakeTestCatalog(c->dir.path(), "CDS", {{"Title", 10, kKeyField}}, {{"One"}, {"Two"}});
        WriteIni(c->dir.path(), {"[Database]", "CurrentDB=" + (c->dir / "CDS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        QCOMPARE(gHeader.EntryCount, 2);
        ModalAnswers answers;
        answers.Then([](QWidget* d) {
                   auto* from = d->findChild<QComboBox*>("cboCopyFrom");
                   QCOMPARE(from->currentText(), QString("CDS"));
                   ClickButton(d, "cmdOK");
               }, "frmSrcDest")
            .Click("cmdOK", "frmConfigCpy");
        w->mnuUCopyEntries->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(gHeader.EntryCount, 4);
        QVERIFY(w->isEnabled());
        QCOMPARE(c->msgs.Texts().back(), std::string("2 entries were copied from CDS to CDS."));
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 5"));

        // Entry 3 deleted, then purged.
        Entry e;
        // Entry 3 is marked deleted on disk. Eliminate Deleted, confirmed with Yes, drops the
        // count from 4 to 3, marks the catalog UNSORTED and moves the Entry panel to 4.
        ReadEntry(e, gHeader, 3, gDataFile);
        e.Status = kDeletedEntry;
        WriteEntry(e, gHeader, 3, gDataFile);
        c->msgs.Answer(MsgAnswer::Yes);
        w->mnuUEliminateDeleted->trigger();
        QCOMPARE(gHeader.EntryCount, 3);
        QVERIFY(w->isEnabled());
        QCOMPARE(w->PanelText("Sorted"), std::string("UNSORTED"));
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 4"));
    }

    // Copy Entries into the open catalog and Eliminate Deleted, when the catalog cannot be
    // opened again afterwards: the window is left without a catalog, and takes it up again
    // once the user selects it in Catalog Maintenance.
    void aCatalogThatCannotBeOpenedAgainLeavesTheWindowWithoutOne() {
        const std::string kDiskError = "The disk is full.";
        // Each case gives the command to run under the reopen fault and the messages expected in
        // their order. In the copy case the disk error comes before the success text; in the
        // eliminate case the confirmation comes first.
        struct Case {
            const char* what;
            std::function<void(frmZELMain& w, ModalAnswers& answers)> run;
            std::vector<std::string> told;
            const char* entry;  // the "Entry" panel once the catalog is selected again
        };
        // Catalog of three entries with entry 2 deleted. The copy takes all 3, so the count goes
        // from 3 to 6 and the Entry panel shows 7. Eliminating leaves 2 entries, so the panel
        // shows 3.
        const Case cases[] = {
            {"copy",
             [](frmZELMain& w, ModalAnswers& answers) {
                 answers.Click("cmdOK", "frmSrcDest").Click("cmdOK", "frmConfigCpy");
                 w.mnuUCopyEntries->trigger();
             },
             {kDiskError, "3 entries were copied from CDS to CDS."}, "Entry # 7"},
            {"eliminate deleted",
             [this](frmZELMain& w, ModalAnswers&) {
                 c->msgs.Answer(MsgAnswer::Yes);
                 w.mnuUEliminateDeleted->trigger();
             },
             {"This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?", kDiskError},
             "Entry # 3"},
        };
        for (const Case& k : cases) {
            const QByteArray what = k.what;
            MakeTestCatalog(c->dir.path(), "CDS", {{"Title", 10, kKeyField}}, {{"One"}, {"Two"}, {"Three"}});
            WriteIni(c->dir.path(), {"[Database]", "CurrentDB=" + (c->dir / "CDS")});
            auto w = StartMainWindow();
            QVERIFY(w);
            Entry e;
            ReadEntry(e, gHeader, 2, gDataFile);
            e.Status = kDeletedEntry;
            WriteEntry(e, gHeader, 2, gDataFile);
            w->SetPanel("Sorted", "SORTED");
            c->msgs.Clear();
            ModalAnswers answers;
            // The fault is armed only around the command. It is disarmed straight after, so the
            // later reopen through Catalog Maintenance succeeds.
            FailReopenOfOpenCatalog(true);
            k.run(*w, answers);
            DisarmFaults();
            RecordFaultOps(false);
            QVERIFY2(answers.pending() == 0, what);
            QVERIFY2(c->msgs.Texts() == k.told, what);
            QVERIFY2(w->isEnabled(), what);
            // Returns a description of whichever part of the no-catalog window state is absent; an
            // empty string means every part is present.
            const std::string missing = NoCatalogStateMissing(*w);
            QVERIFY2(missing.empty(), what + ": " + missing.c_str());

            // Selecting CDS again must reopen it (gDataFile > 0) and re-enable the entry actions,
            // the save button and the first field box.
            answers.Click("cmdSelect", "frmCatMaint").Click("cmdOK", "frmCatMaint");
            w->mnuFCatalogMaintenance->trigger();
            QVERIFY2(answers.pending() == 0, what);
            QVERIFY2(gDataFile > 0, what);
            for (QAction* a : {w->mnuESaveEntry, w->mnuVSelNumber, w->mnuUReIndex, w->mnuUEliminateDeleted})
                QVERIFY2(a->isEnabled(), what + " " + a->objectName().toUtf8());
            QVERIFY2(w->cmdSave->isEnabled(), what);
            QVERIFY2(!w->txtFieldData[0]->isHidden(), what);
            QCOMPARE(w->PanelText("Entry"), std::string(k.entry));
            QCOMPARE(w->PanelText("CatName"), std::string("CDS"));
            QCOMPARE(w->PanelText("SearchMode"), std::string("Make Entries"));
            // The window is closed and every file is shut so the next case can rebuild CDS from
            // scratch.
            w->close();
            w.reset();
            CloseAllFiles();
        }
    }

    // A catalog of an older format chosen as the source: the warning window and Select's
    // words, and the field map is not shown.
    void aRefusedCatalogIsToldBeforeTheFieldMap() {
        MakeTestCatalog(c->dir.path(), "CDS", {{"Title", 10, kKeyField}}, {{"One"}});
        MakeTestCatalog(c->dir.path(), "OLD", {{"A", 2}}, {{"ab"}});
        // The altered bytes are kept so the check at the end can prove the refused catalog was
        // left untouched.
        std::string old = ReadFileBytes(c->dir / "OLD.DAT");
        old.replace(54, 4, std::string(4, '\0'));  // entry 1 without a status
        WriteFileBytes(c->dir / "OLD.DAT", old);
        WriteIni(c->dir.path(), {"[Database]", "CurrentDB=" + (c->dir / "CDS")});
        InstallWrongCatalogForm();
        auto w = StartMainWindow();
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then([](QWidget* d) {
                   auto* from = d->findChild<QComboBox*>("cboCopyFrom");
                   from->setCurrentIndex(from->findText("OLD"));
                   ClickButton(d, "cmdOK");
               }, "frmSrcDest")
            .Click("cmdOK", "frmWrongCatalog")
            .Click("cmdCancel", "frmConfigCpy");
        w->mnuUCopyEntries->trigger();
        // Three answers were queued and one remains: frmConfigCpy's Cancel was never used because
        // the field map never opened.
        QCOMPARE(answers.pending(), 1);  // the field map was not shown
        QCOMPARE(c->msgs.Texts(), std::vector<std::string>{"The default catalog is invalid or missing. No catalog selected."});
        QCOMPARE(ReadFileBytes(c->dir / "OLD.DAT"), old);
        QCOMPARE(gHeader.EntryCount, 1);
        w->close();
    }
};

QTEST_MAIN(CopyForms)
#include "tst_copyforms.moc"
