// The dialogs of List Range, List Alphabetically and Global Search, headless, and their
// commands from the main window's View menu.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"
#include "support/testkit.h"

// Tests for the List Range, List Alphabetically and Global Search dialogs; the helpers below build
// the four-entry SONGS catalog that every test works on.
class ListForms : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Entry numbers follow the list order, so "Love Me" is entry 2 and "Lovely" is entry 4;
    // keyField decides whether Title is a key field or a plain one.
    void WriteSongs(bool keyField) {
        std::vector<FieldSpec> fields = {{"Title", 20, keyField ? kKeyField : kPlainField}, {"Artist", 20, kPlainField}};
        MakeTestCatalog(env->dir.path(), "SONGS", fields,
                        {{"Mellow", "Ann"}, {"Love Me", "Bob"}, {"Nash", "Cy"}, {"Lovely", "Dee"}});
    }
    // Opens SONGS straight into the globals that the dialogs read (gCatalogName, gDataFile,
    // gSettings), with no main window and no index rebuild.
    void OpenSongs(bool keyField = true) {
        WriteSongs(keyField);
        gCatalogName = "SONGS";
        gDataFile = ::OpenCatalog(gCatalogDir, gCatalogName);
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings(gCatalogName, gSettings);
    }
    // Rebuilds the indexes, then points CurrentDB in the ini file at SONGS so that the started
    // main window opens it; returns nullptr when the rebuild fails, which the caller's QVERIFY(w)
    // catches.
    std::unique_ptr<frmZELMain> StartOnSongs(bool keyField) {
        WriteSongs(keyField);
        if (!RebuildAllIndexes(env->dir.path(), "SONGS")) return nullptr;
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "SONGS")});
        return StartMainWindow();
    }
    // Waits until the form is the active window, so that the checks of QApplication::focusWidget()
    // that follow mean something; returns false if that wait times out.
    static bool ShowActive(QWidget* form) {
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form);
    }

private slots:
    // Each test runs between its own Start and Stop of env.
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    // Typing "1a2" rejects only the 'a', with one beep, and leaves "12"; inserting "3x" at once is
    // rejected whole, so the end box stays empty.
    void rangeBoxesTakeDigitsOnly() {
        OpenSongs();
        frmListRange form;
        QVERIFY(ShowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.txtStartRec);
        QTest::keyClicks(form.txtStartRec, "1a2");
        QCOMPARE(form.txtStartRec->text(), QString("12"));
        QCOMPARE(env->msgs.beeps, 1);
        form.txtEndRec->insert("3x");  // as pasted
        QCOMPARE(form.txtEndRec->text(), QString());
    }

    // Each case fails at its own check, in order, and the later checks never run; for example,
    // start 2 and end 9 with four entries shows the entry-count message and puts 4 into the end
    // box.
    void rangeChecksInOrderKeepTheDialogOpen() {
        OpenSongs();
        struct Case {
            const char* start;
            const char* end;
            const char* message;
            const char* focus;
            const char* endAfter;
        };
        const Case cases[] = {
            {"", "", "Invalid Start #", "txtStartRec", ""},
            {"1", "", "Invalid End #", "txtEndRec", ""},
            {"0", "2", "Start # must be greater than 0", "txtStartRec", "2"},
            {"3", "2", "End # must be greater than or equal to Start #", "txtEndRec", "2"},
            {"2", "9", "End # must not be greater than the number on entries.", "txtEndRec", "4"},
        };
        frmListRange form;
        QVERIFY(ShowActive(&form));
        for (const Case& c : cases) {
            env->msgs.Clear();
            form.txtStartRec->setText(c.start);
            form.txtEndRec->setText(c.end);
            // Focus starts on the start box each time, so the focus check shows where the failed
            // check moved it.
            form.txtStartRec->setFocus();
            ClickButton(&form, "cmdOK");
            QCOMPARE(env->msgs.Texts(), std::vector<std::string>{c.message});
            QVERIFY(form.isVisible());
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(c.focus));
            QCOMPARE(form.txtEndRec->text(), QString(c.endAfter));
        }
        // The end box now holds the entry count: OK confirms it.
        ClickButton(&form, "cmdOK");
        // With start 2 and end 4 valid, OK hides the dialog, stores the range in gRangeStart and
        // gRangeEnd, and leaves gDialogCancelled false.
        QVERIFY(!form.isVisible());
        QCOMPARE(gRangeStart, 2);
        QCOMPARE(gRangeEnd, 4);
        QVERIFY(!gDialogCancelled);
        // The dialog shows the last range again.
        frmListRange again;
        QCOMPARE(again.txtStartRec->text(), QString("2"));
        QCOMPARE(again.txtEndRec->text(), QString("4"));
    }

    // Title is a plain field here, so the catalog has no key field; the queued answer staying
    // pending proves that no frmListAlpha came up.
    void listAlphabeticallyWithoutKeyFieldShowsNoDialog() {
        auto w = StartOnSongs(false);
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then([](QWidget* form) { ClickButton(form, "cmdCancel"); }, "frmListAlpha");
        w->mnuVListAlpha->trigger();
        QCOMPARE(answers.pending(), 1);  // no dialog came up
        QCOMPARE(env->msgs.Texts(),
                 std::vector<std::string>{"You must define at least on index field to list alphabetically."});
        QCOMPARE(env->msgs.beeps, 1);
    }

    // In Title order, "Love Me" comes before "Lovely", then "Mellow" and "Nash", so the list opens
    // on entry 2 and Next reaches entry 4.
    void listAlphabeticallyToTheMainWindowThenNext() {
        auto w = StartOnSongs(true);
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then(
            [](QWidget* form) {
                QCOMPARE(form->findChild<QComboBox*>("cboKeyFields")->currentText().trimmed(), QString("Title"));
                ClickButton(form, "cmdOK");
            },
            "frmListAlpha");
        w->mnuVListAlpha->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(w->txtFieldData[0]->text(), QString("Love Me"));
        QCOMPARE(w->PanelText("SearchMode"), std::string("Alpha List"));
        w->mnuVNext->trigger();
        QCOMPARE(w->txtFieldData[0]->text(), QString("Lovely"));
        QCOMPARE(w->PanelText("Entry"), std::string("Entry # 4"));
    }

    // gSearchText is put into the box when the dialog is built; focus is moved to another button
    // so that the focus check proves an empty search sends it back to the text box.
    void globalSearchWithoutTextStaysOpen() {
        OpenSongs();
        gSearchText = "old";
        frmGlobalSearch form;
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.txtGlobalString->text(), QString("old"));
        form.txtGlobalString->clear();
        form.cmdRptSetup->setFocus();
        ClickButton(&form, "cmdOK");
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"No Search Text Specified"});
        QVERIFY(form.isVisible());
        QCOMPARE(QApplication::focusWidget(), form.txtGlobalString);
        QTest::keyClicks(form.txtGlobalString, "lo");
        ClickButton(&form, "cmdOK");
        QVERIFY(!form.isVisible());
        QCOMPARE(QString::fromStdString(gSearchText), QString("lo"));
    }

    // The first click stores the setting in the file at once: clearing the global and rereading
    // the settings brings back true. With SecurityCode -1, the second click changes only the
    // global, and the digest of SONGS.SET stays the same.
    void caseBoxIsStoredAtOnceExceptInReadOnlyUse() {
        OpenSongs();
        frmGlobalSearch form;
        QVERIFY(ShowActive(&form));
        QVERIFY(!form.chkCaseSense->isChecked());
        QTest::mouseClick(form.chkCaseSense, Qt::LeftButton, {}, QPoint(4, form.chkCaseSense->height() / 2));
        QVERIFY(gCaseSensitive);
        gCaseSensitive = false;
        ReadCatalogSettings(gCatalogName, gSettings);
        QVERIFY(gCaseSensitive);

        const std::string set = env->dir / "SONGS.SET";
        const std::string before = FileDigest(set);
        gSharedSettings.SecurityCode = -1;
        QTest::mouseClick(form.chkCaseSense, Qt::LeftButton, {}, QPoint(4, form.chkCaseSense->height() / 2));
        QVERIFY(!gCaseSensitive);  // for this run
        QCOMPARE(FileDigest(set), before);
    }

    // "LOVE" finds both "Love Me" and "Lovely", since case sensitivity is off by default. With no
    // deleted entries in the catalog, Find Deleted shows its message, clears the fields and
    // returns to Make Entries mode.
    void globalSearchAndFindDeletedFromTheMenu() {
        auto w = StartOnSongs(true);
        QVERIFY(w);
        ModalAnswers answers;
        answers.Then(
            [](QWidget* form) {
                form->findChild<QLineEdit*>("txtGlobalString")->setText("LOVE");
                ClickButton(form, "cmdOK");
            },
            "frmGlobalSearch");
        w->mnuVGlobalSearch->trigger();
        QCOMPARE(w->txtFieldData[0]->text(), QString("Love Me"));
        QCOMPARE(w->PanelText("SearchMode"), std::string("Global Search"));
        w->mnuVNext->trigger();
        QCOMPARE(w->txtFieldData[0]->text(), QString("Lovely"));
        QVERIFY(w->menuBar()->isEnabled());

        env->msgs.Clear();
        w->mnuVFindDeleted->trigger();
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"No Deleted Records Found"});
        QCOMPARE(w->txtFieldData[0]->text(), QString());
        QCOMPARE(w->PanelText("SearchMode"), std::string("Make Entries"));
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn, with init and cleanup
// around each one.
QTEST_MAIN(ListForms)
#include "tst_listforms.moc"
