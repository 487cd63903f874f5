// Where the keyboard goes in the main window: after a search or a list shown in the window
// and after a sort, the field box that had it has it again (on a catalog long enough for
// the progress gauge to come and go); View > Search takes its criteria in its first line;
// a field given the focus while another window is active (Save's first field under its
// "Saving..." box) is the one that has it when the main window is active again.
#include <QDialog>
#include <QLineEdit>
#include <QtTest>
#include <functional>

#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "platform/qt_progress.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

constexpr int kEntries = 200;   // enough for the gauge (150 and more)
constexpr int kHarbour = 170;   // the one Title holding "Harbour"
constexpr int kFirstFolk = 38;  // the first entry of Genre "Folk"

std::vector<std::vector<std::string>> Songs() {
    std::vector<std::vector<std::string>> songs;
    for (int n = 1; n <= kEntries; ++n) {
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

    void Start() {
        MakeTestCatalog(env->dir.path(), "FOCUS", {{"Title", 20, kKeyField}, {"Artist", 20, kKeyField}, {"Genre", 10}},
                        Songs());
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/FOCUS", "[Search]", "SearchMode=1",
                                   "[Reports]", "ReportDest=0"});
        w = StartMainWindow();
        QVERIFY(w);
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
};

QTEST_MAIN(KeyboardFocusTest)
#include "tst_keyboardfocus.moc"
