// Where the keyboard goes in the main window: after a search or a list shown in the window
// and after a sort, the field box that had it has it again (on a catalog long enough for
// the progress gauge to come and go), also when the window stays active meanwhile; after a
// dialog opened by a button, the caret is back in the field that last had it, or in the
// first field when that one is gone; View > Search takes its criteria in its first used
// line; a field given the focus while another window is active (Save's first field under
// its "Saving..." box) is the one that has it when the main window is active again.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <functional>

#include "dialogs/qt_prompts.h"
#include "maintenance/frmCatMaint.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "platform/qt_messages.h"
#include "platform/qt_progress.h"
#include "storage/catalog.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

constexpr int kEntries = 200;   // enough for the gauge (150 and more)
constexpr int kHarbour = 170;   // the one Title holding "Harbour"
constexpr int kFirstFolk = 38;  // the first entry of Genre "Folk"

std::vector<std::vector<std::string>> Songs(int count = kEntries) {
    std::vector<std::vector<std::string>> songs;
    for (int n = 1; n <= count; ++n) {
        const std::string title = n == kHarbour ? "Harbour Bell" : "Song " + std::to_string(n);
        songs.push_back({title, "Band " + std::to_string(n), n >= kFirstFolk && n % 19 == 0 ? "Folk" : "Pop"});
    }
    return songs;
}

// A command of the main window, and how its dialog is answered.
struct Command {
    const char* name;
    const char* dialog;
    std::function<void(QWidget*)> answer;
    std::function<void(frmZELMain&)> run;
    int shown;  // the entry shown afterwards; 0 for the new-entry screen
};

QLineEdit* Box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

// A command run by clicking a button of the main window, which opens a dialog; the keys
// that answer the dialog; what the keys typed after it must have done once saved.
struct ButtonDialog {
    const char* name;
    std::function<void(frmZELMain&)> before;  // with the caret in Artist
    QPushButton* frmZELMain::*button;
    std::function<void(QWidget*)> answer;
    const char* typedAfter;
    int entry;          // 0: the new entry
    const char* artist;  // its Artist once saved
};

Text StoredField(int32_t n, int field) {
    Entry e;
    ReadEntry(e, gHeader, n, gDataFile);
    return RTrim(e.Field[static_cast<size_t>(field)]);
}

// Types text with the keyboard, into whichever widget has it.
void TypeKeys(const char* text) {
    QWidget* typing = QApplication::focusWidget();
    QVERIFY2(typing, "no widget has the keyboard");
    QTest::keyClicks(typing, text);
}

void PressKey(Qt::Key key) {
    QWidget* typing = QApplication::focusWidget();
    QVERIFY2(typing, "no widget has the keyboard");
    QTest::keyClick(typing, key);
}

// Answers a dialog by keys once it has the keyboard.
std::function<void(QWidget*)> KeysTo(std::function<void(QWidget*)> keys) {
    return [keys](QWidget* d) {
        QTRY_VERIFY(QApplication::activeWindow() == d);
        keys(d);
    };
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"View > Search, criteria typed at once", "frmSearch",
         [](QWidget* d) {
             // (A dialog counts as active for Qt while the window under it is.)
             QTRY_VERIFY(QApplication::activeWindow() == d);
             QWidget* typedInto = QApplication::focusWidget();
             QVERIFY(typedInto);
             QTest::keyClicks(typedInto, "Harbour");
             ClickButton(d, "cmdOK");
         },
         [](frmZELMain& m) { m.mnuVSearch_Click(); }, kHarbour},
        {"Global Search", "frmGlobalSearch",
         [](QWidget* d) {
             Box(d, "txtGlobalString")->setText("Folk");
             ClickButton(d, "cmdOK");
         },
         [](frmZELMain& m) { m.mnuVGlobalSearch_Click(); }, kFirstFolk},
        {"List Range to the main window", "frmListRange",
         [](QWidget* d) {
             Box(d, "txtStartRec")->setText("5");
             Box(d, "txtEndRec")->setText("9");
             ClickButton(d, "cmdOK");
         },
         [](frmZELMain& m) { m.mnuVListRange_Click(); }, 5},
        {"Sort", "frmSortSetup",
         [](QWidget* d) {
             ClickButton(d, "cmdAdd");
             ClickButton(d, "cmdOK");
         },
         [](frmZELMain& m) { m.mnuUSort_Click(); }, 0},
    };
    return commands;
}

}  // namespace

class KeyboardFocusTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    std::unique_ptr<frmZELMain> w;
    std::unique_ptr<QtProgress> progress;

    void Start(int entries = kEntries) {
        MakeTestCatalog(env->dir.path(), "FOCUS", {{"Title", 20, kKeyField}, {"Artist", 20, kKeyField}, {"Genre", 10}},
                        Songs(entries));
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/FOCUS", "[Search]", "SearchMode=1",
                                   "[Reports]", "ReportDest=0"});
        w = StartMainWindow();
        QVERIFY(w);
    }
    // As the window manager does when a dialog over the main window has closed.
    void ActivateMainWindow() {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

private slots:
    void init() {
        env.Start();
        progress = std::make_unique<QtProgress>();
        InstallProgress(progress.get());
    }
    void cleanup() {
        w.reset();
        InstallProgress(nullptr);
        progress.reset();
        env.Stop();
    }

    void aFieldBoxHasTheKeyboardAgainAfterTheCommand_data() {
        QTest::addColumn<int>("row");
        for (size_t row = 0; row < Commands().size(); ++row) QTest::newRow(Commands()[row].name) << int(row);
    }
    void aFieldBoxHasTheKeyboardAgainAfterTheCommand() {
        QFETCH(int, row);
        const Command& c = Commands()[static_cast<size_t>(row)];
        Start();
        QLineEdit* artist = w->txtFieldData[1];
        artist->setFocus();
        QCOMPARE(w->mLastField, 1);
        ModalAnswers answers;
        answers.Then(c.answer, c.dialog);
        c.run(*w);
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(gCurrentEntry, c.shown ? c.shown : gHeader.EntryCount + 1);
        // The box the window gives the keyboard to, now or when it is active again.
        QVERIFY2(w->focusWidget() == artist, c.name);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY2(QApplication::focusWidget() == artist, c.name);
        QCOMPARE(w->mLastField, 1);
    }

    void aFieldFocusedWhileAnotherWindowIsActiveHasTheKeyboardOnReturn() {
        Start();
        w->txtFieldData[1]->setFocus();
        QCOMPARE(w->mLastField, 1);
        QDialog other(w.get());
        other.show();
        other.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &other);
        // As Save does while its "Saving..." box is shown.
        MainView(*w).FocusFirstField();
        QCOMPARE(w->mLastField, 1);  // the box has not had the keyboard yet
        other.close();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtFieldData[0]));
        QCOMPARE(w->mLastField, 0);
    }

    // A button clicked to open a dialog takes the focus from the field; when the dialog has
    // closed, the caret is back in the field that last had it, and the keys typed go there.
    void theCaretComesBackAfterADialogOpenedByAButton_data() {
        QTest::addColumn<int>("row");
        const std::vector<ButtonDialog> rows = ButtonDialogs();
        for (size_t row = 0; row < rows.size(); ++row) QTest::newRow(rows[row].name) << int(row);
    }
    void theCaretComesBackAfterADialogOpenedByAButton() {
        QFETCH(int, row);
        const std::vector<ButtonDialog> rows = ButtonDialogs();
        const ButtonDialog& c = rows[static_cast<size_t>(row)];
        Start(20);
        // The real message boxes and prompts, which are windows of their own.
        QtMessages boxes;
        QtPrompts prompts;
        InstallMessages(&boxes);
        InstallPrompts(&prompts);
        const auto restore = qScopeGuard([this] {
            InstallMessages(&env->msgs);
            InstallPrompts(nullptr);
        });
        w->txtFieldData[0]->setFocus();
        PressKey(Qt::Key_Return);
        QCOMPARE(w->mLastField, 1);
        c.before(*w);
        if (QTest::currentTestFailed()) return;
        QPushButton* button = (*w).*c.button;
        ModalAnswers answers;
        answers.Then(c.answer);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(answers.pending(), 0);
        ActivateMainWindow();
        const int32_t number = c.entry ? c.entry : gHeader.EntryCount + 1;
        TypeKeys(c.typedAfter);
        PressKey(Qt::Key_F5);
        QCOMPARE(StoredField(number, 1), Text(c.artist));
    }

    // A long command that runs with the main window active throughout (no dialog, no
    // gauge) gives the keyboard back to the field when it enables the window again: the
    // entry screen (Find Deleted) or the whole window (ReIndex).
    void theFieldHasTheKeyboardAgainWhenTheWindowIsEnabled_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Find Deleted") << "mnuVFindDeleted";
        QTest::newRow("ReIndex") << "mnuUReIndex";
    }
    void theFieldHasTheKeyboardAgainWhenTheWindowIsEnabled() {
        QFETCH(QString, command);
        Start(20);
        QLineEdit* artist = w->txtFieldData[1];
        artist->setFocus();
        QVERIFY(artist->hasFocus());
        QAction* item = w->findChild<QAction*>(command);
        QVERIFY(item);
        item->trigger();
        QVERIFY(w->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(artist));
        artist->clear();
        TypeKeys("zz");
        QCOMPARE(artist->text(), QString("zz"));
    }

    // The catalog manager opens a catalog without the field that last had the caret: the
    // caret goes to the first field of the new screen.
    void theCaretGoesToTheFirstFieldWhenItsFieldIsGone() {
        Start(20);
        MakeTestCatalog(env->dir.path(), "SHORT", {{"Title", 20, kKeyField}, {"Artist", 20}}, {{"One", "Ann"}});
        w->txtFieldData[2]->setFocus();
        QCOMPARE(w->mLastField, 2);
        ModalAnswers answers;
        answers.Then(
            [](QWidget* dialog) {
                auto* m = static_cast<frmCatMaint*>(dialog);
                const QList<QListWidgetItem*> items = m->lstDB->findItems("SHORT", Qt::MatchStartsWith);
                QCOMPARE(items.size(), 1);
                m->lstDB->setCurrentItem(items[0]);
                ClickButton(m, "cmdSelect");
                ClickButton(m, "cmdOK");
            },
            "frmCatMaint");
        w->mnuFCatalogMaintenance->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(gCatalogName, Text("SHORT"));
        QVERIFY(!w->txtFieldData[2]->isVisible());
        ActivateMainWindow();
        TypeKeys("Two");
        PressKey(Qt::Key_F5);
        QCOMPARE(gHeader.EntryCount, 2);
        QCOMPARE(StoredField(2, 0), Text("Two"));
    }

    // View > Search takes the criteria typed at once in its first used line, also when the
    // catalog does not use its first field.
    void searchTakesItsCriteriaInTheFirstUsedLine() {
        std::vector<std::vector<std::string>> songs;
        for (int n = 1; n <= 20; ++n) songs.push_back({"", n == 12 ? "Harbour Bell" : "Song " + std::to_string(n), "Band"});
        MakeTestCatalog(env->dir.path(), "GAP", {{"", 0}, {"Title", 20, kKeyField}, {"Artist", 20}}, songs);
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/GAP", "[Search]", "SearchMode=1",
                                   "[Reports]", "ReportDest=0"});
        w = StartMainWindow();
        QVERIFY(w);
        QString typedInto;
        ModalAnswers answers;
        answers.Then(KeysTo([&](QWidget* d) {
                         if (QApplication::focusWidget()) typedInto = QApplication::focusWidget()->objectName();
                         TypeKeys("Harbour");
                         ClickButton(d, "cmdOK");
                     }),
                     "frmSearch");
        w->mnuVSearch_Click();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(typedInto, QString("txtFieldData(1)"));
        QCOMPARE(gSearchCriteriaCount, 1);
        QCOMPARE(gSearchCriteria[0].FieldNo, 1);
        QCOMPARE(gCurrentEntry, 12);
    }

private:
    std::vector<ButtonDialog> ButtonDialogs() {
        return {
            {"Alpha, then Escape in Search",
             [](frmZELMain&) { TypeKeys("abc"); }, &frmZELMain::cmdAlpha,
             KeysTo([](QWidget* d) {
                 QCOMPARE(d->objectName(), QString("frmSearch"));
                 PressKey(Qt::Key_Escape);
             }),
             "xyz", 0, "abcxyz"},
            {"Previous on entry 1, then Enter at Start of List",
             [this](frmZELMain& m) {
                 ModalAnswers number;
                 number.Then(KeysTo([](QWidget*) {
                     TypeKeys("1");
                     PressKey(Qt::Key_Return);
                 }));
                 m.mnuVSelNumber_Click();
                 QCOMPARE(number.pending(), 0);
                 ActivateMainWindow();
                 QCOMPARE(gCurrentEntry, 1);
             },
             &frmZELMain::cmdPrevious,
             KeysTo([](QWidget* d) {
                 auto* box = qobject_cast<QMessageBox*>(d);
                 QVERIFY(box);
                 QCOMPARE(box->text(), QString("Start of List"));
                 PressKey(Qt::Key_Return);
             }),
             "xy", 1, "xyBand 1"},
        };
    }
};

QTEST_MAIN(KeyboardFocusTest)
#include "tst_keyboardfocus.moc"
