// The "Search and Replace" dialog and View > Search & Replace in the main window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "mainwindow/frmZELMain.h"
#include "search/frmSearchReplace.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

// Qt Test cases for the search-and-replace dialog. Each test gets a fresh environment from init,
// which cleanup stops. OpenCatalog builds a catalog and loads it into the global catalog name,
// data file and settings that the dialog reads. The dialog takes its starting search text from
// gSearchText when shown. On an accepted OK it hands its choices back through globals such as
// gReplaceField, gReplaceStart and gDialogCancelled. The last test drives the dialog from the main
// window's menu, queuing its answers before the menu item fires.
class SearchReplaceForm : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Catalog CDS: fields 0, 1 and 3 in use (field 2 has length 0), opened as the current one.
    void OpenCatalog(const std::vector<std::vector<std::string>>& entries) {
        // Gap has length 0, which is why the dialog lists three fields and its third item, Label,
        // maps to field 3.
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}, {"Artist", 10}, {"Gap", 0}, {"Label", 10}},
                        entries);
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "CDS")});
        gCatalogName = "CDS";
        gDataFile = ::OpenCatalog(gCatalogDir, gCatalogName);
        ReadCatalogSettings(gCatalogName, gSettings);
    }

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    void loadingFillsTheFieldListAndOkLeavesTheChoices() {
        OpenCatalog({{"a"}, {"b"}, {"c"}});
        gSearchText = "last";
        frmSearchReplace form;
        form.show();
        QCOMPARE(form.txtSearchString->text(), QString("last"));
        QCOMPARE(form.txtReplaceString->text(), QString());
        QCOMPARE(form.txtStartRec->text(), QString("1"));
        QVERIFY(form.optField->isChecked());
        QCOMPARE(form.cboFields->count(), 3);
        QCOMPARE(form.cboFields->itemText(2), QString("Label"));
        // QTRY_VERIFY polls, since focus can arrive only after the event loop has handled the
        // show.
        QTRY_VERIFY(form.txtSearchString->hasFocus());
        form.optGlobal->setChecked(true);
        QVERIFY(!form.cboFields->isEnabled());
        form.optField->setChecked(true);
        QVERIFY(form.cboFields->isEnabled());

        form.cboFields->setCurrentIndex(2);
        form.txtReplaceString->setText("new");
        form.txtStartRec->setText("2");
        QTest::mouseClick(form.cmdOK, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // An accepted OK clears the cancel flag, and the start box text "2" arrives in
        // gReplaceStart as the number 2.
        QCOMPARE(gDialogCancelled, false);
        QCOMPARE(gReplaceField, 3);  // the third item is field 3
        QCOMPARE(gReplaceAll, false);
        QCOMPARE(gReplaceStart, 2);
        QCOMPARE(gSearchText, Text("last"));
        QCOMPARE(gReplaceText, Text("new"));
    }

    void okRefusesAnEmptyTextAndAStartPastTheLastEntry() {
        // Each case gives the entry count, the search and start texts, the one message expected
        // and the start box text left after the refusal. For example, a start of 4 with 3 entries,
        // or an overlong digit string, resets the box to 3, the last entry, and with no entries it
        // is reset to 0.
        struct Case {
            int entries;
            const char* find;
            const char* start;
            const char* message;
            const char* boxAfter;
        } cases[] = {
            {3, "", "1", "No Search Text Specified", "1"},
            {3, "x", "4", "Starting Record is too large!", "3"},
            {3, "x", "99999999999999", "Starting Record is too large!", "3"},
            {0, "x", "", "Starting Record is too large!", "0"},
            {0, "x", "0", "Starting Record is too large!", "0"},
        };
        for (const Case& c : cases) {
            CloseAllFiles();
            OpenCatalog(std::vector<std::vector<std::string>>(static_cast<size_t>(c.entries), {"e"}));
            env->msgs.Clear();
            // Set to true so the check below shows that a refused OK leaves the flag untouched.
            gDialogCancelled = true;
            frmSearchReplace form;
            form.show();
            form.txtSearchString->setText(c.find);
            form.txtStartRec->setText(c.start);
            // The OK slot is called directly; the dialog must stay visible with exactly the case's
            // message.
            form.cmdOK_Click();
            QVERIFY2(form.isVisible(), c.message);
            QCOMPARE(env->msgs.Texts(), std::vector<std::string>{c.message});
            QCOMPARE(form.txtStartRec->text(), QString(c.boxAfter));
            QCOMPARE(gDialogCancelled, true);
        }
    }

    void theStartBoxTakesDigitsOnly() {
        OpenCatalog({{"a"}});
        frmSearchReplace form;
        form.show();
        form.txtStartRec->clear();
        form.txtStartRec->setFocus();
        // The x is dropped with one beep and the digits around it are kept.
        QTest::keyClicks(form.txtStartRec, "1x2");
        QCOMPARE(form.txtStartRec->text(), QString("12"));
        QCOMPARE(env->msgs.beeps, 1);
        QApplication::clipboard()->setText("3y");
        // A paste holding a non-digit is refused as a whole, so the 3 is not added either.
        QTest::keyClick(form.txtStartRec, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.txtStartRec->text(), QString("12"));
    }

    void cancelAndTheCloseBoxSetTheCancelFlag() {
        OpenCatalog({{"a"}});
        for (bool closeBox : {false, true}) {
            gDialogCancelled = false;
            frmSearchReplace form;
            form.show();
            if (closeBox)
                form.close();
            else
                QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(gDialogCancelled, true);
        }
    }

    void theMenuItemRunsTheReplaceAndErasesTheScreen() {
        // The lower-case search text still matches the capitalised Love in the Title of entry 1
        // and the Artist of entry 2, so the replace run here does not match by letter case.
        MakeTestCatalog(env->dir.path(), "CDS", {{"Title", 10, kKeyField}, {"Artist", 10}},
                        {{"Love me", "Ann"}, {"Rain", "Love"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "CDS")});
        auto w = StartMainWindow();
        QVERIFY(w);
        ModalAnswers answers;
        // The answer is queued before the menu item fires because the dialog is filled in and
        // accepted while that call is still running; pending() of 0 afterwards shows it was used.
        answers.Then(
            [](QWidget* form) {
                form->findChild<QLineEdit*>("txtSearchString")->setText("love");
                form->findChild<QLineEdit*>("txtReplaceString")->setText("Hate");
                form->findChild<QRadioButton*>("optGlobal")->setChecked(true);
                ClickButton(form, "cmdOK");
            },
            "frmSearchReplace");
        w->mnuVReplace->trigger();
        QCOMPARE(answers.pending(), 0);
        Entry e;
        ReadEntry(e, gHeader, 1, gDataFile);
        QCOMPARE(RTrim(e.Field[0]), Text("Hate me"));
        ReadEntry(e, gHeader, 2, gDataFile);
        QCOMPARE(RTrim(e.Field[1]), Text("Hate"));
        // After a replace the current entry is one past the last, the field boxes are blank and
        // the menu bar is usable again.
        QCOMPARE(gCurrentEntry, gHeader.EntryCount + 1);
        QCOMPARE(w->txtFieldData[0]->text(), QString());
        QVERIFY(w->menuBar()->isEnabled());

        // A cancelled second run must leave the data file's bytes and the message list as they
        // were.
        answers.Click("cmdCancel", "frmSearchReplace");  // Cancel: nothing more happens
        const std::string before = FileDigest(env->dir / "CDS.DAT");
        w->mnuVReplace->trigger();
        QCOMPARE(FileDigest(env->dir / "CDS.DAT"), before);
        QVERIFY(env->msgs.Texts().empty());
    }
};

QTEST_MAIN(SearchReplaceForm)
#include "tst_searchreplace.moc"
