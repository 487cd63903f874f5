// The dialog kit: the prompts' key filters and cancel flag, the progress window's Cancel,
// the splash window's ways of closing, and the file chooser.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "dialogs/frmOpen.h"
#include "dialogs/frmPrompts.h"
#include "dialogs/gauge.h"
#include "mainwindow/frmStart.h"
#include "platform/qt_progress.h"
#include "storage/fileio.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

// Qt tests of the prompts, the gauge window, the splash window and the file chooser, each slot run
// in an environment started in init and stopped in cleanup, whose message log counts beeps and
// shown texts.
class DialogsTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Runs the prompt modally with one answer; answers whether it was cancelled.
    template <class Prompt>
    bool RunPrompt(Prompt& prompt, std::function<void(QWidget*)> answer) {
        // The answer is queued before exec, so it acts on the dialog while the modal loop runs.
        ModalAnswers answers;
        answers.Then(std::move(answer));
        // For example, after a cancelled run the flag is true and becomes false here, so a Cancel
        // that failed to set it would show up as not cancelled.
        gDialogCancelled = !gDialogCancelled;  // neither answer may be left over from before
        prompt.exec();
        return gDialogCancelled;
    }

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    void nameFilterDropsOtherKeysWithABeep() {
        frmEnterName prompt;
        prompt.show();
        // Space, '-' and '.' are dropped, one beep each, so 3 beeps and "ab1" remains.
        QTest::keyClicks(prompt.txtName, "ab -.1");
        QCOMPARE(prompt.txtName->text(), QString("ab1"));
        QCOMPARE(env->msgs.beeps, 3);
        QTest::keyClick(prompt.txtName, Qt::Key_Backspace);
        QCOMPARE(prompt.txtName->text(), QString("ab"));
        QTest::keyClicks(prompt.txtName, "cdefghij");
        QCOMPARE(prompt.txtName->text(), QString("abcdefgh"));  // 8 characters at most

        prompt.txtName->clear();
        // Tag "1" turns the filter off, so the same keys all go in without a beep.
        prompt.Tag = "1";
        env->msgs.Clear();
        QTest::keyClicks(prompt.txtName, "a -.1");
        QCOMPARE(prompt.txtName->text(), QString("a -.1"));
        QCOMPARE(env->msgs.beeps, 0);
    }

    void pastedTextObeysTheFilters() {
        frmEnterName name;
        // A paste holding any refused character is dropped whole, not trimmed: "MY SONGS" leaves
        // the box empty rather than "MYSONGS".
        name.txtName->insert("MY SONGS");
        QCOMPARE(name.txtName->text(), QString());
        name.txtName->insert("SONGS2");
        QCOMPARE(name.txtName->text(), QString("SONGS2"));
        frmEnterNumber number;
        // Likewise "12a" leaves nothing, not "12"; leading zeros in "0042" pass.
        number.txtNumber->insert("12a");
        QCOMPARE(number.txtNumber->text(), QString());
        number.txtNumber->insert("0042");
        QCOMPARE(number.txtNumber->text(), QString("0042"));
    }

    void numberFilterRefusesLettersWithABeep() {
        frmEnterNumber prompt;
        prompt.show();
        // Only 'a' and '-' are refused, so 2 beeps.
        QTest::keyClicks(prompt.txtNumber, "1a2-3");
        QCOMPARE(prompt.txtNumber->text(), QString("123"));
        QCOMPARE(env->msgs.beeps, 2);
    }

    void cancelFlagAfterOkCancelEscapeAndTheCloseBox() {
        struct Case {
            const char* how;
            bool cancelled;
        } cases[] = {{"ok", false}, {"cancel", true}, {"escape", true}, {"close", true}};
        for (const Case& c : cases) {
            auto answer = [how = QString(c.how)](QWidget* w) {
                if (how == "ok") ClickButton(w, "cmdOK");
                if (how == "cancel") ClickButton(w, "cmdCancel");
                if (how == "escape") QTest::keyClick(w, Qt::Key_Escape);
                if (how == "close") w->close();
            };
            frmEnterName name;
            name.txtName->setText("SONGS");
            QCOMPARE(RunPrompt(name, answer), c.cancelled);
            QVERIFY(!name.isVisible());
            // OK leaves the typed name in Tag for the caller.
            if (!c.cancelled) QCOMPARE(name.Tag, std::string("SONGS"));
            frmEnterNumber number;
            number.txtNumber->setText("12");
            QCOMPARE(RunPrompt(number, answer), c.cancelled);
            QCOMPARE(number.txtNumber->text(), QString("12"));  // still there for the caller
        }
    }

    void anEmptyOkIsRefusedAndThePromptStays() {
        struct Case {
            const char* caption;
            const char* message;
        } cases[] = {{"Set Security Code", "Invalid Code"}, {"New Report", "Invalid name"}};
        for (const Case& c : cases) {
            env->msgs.Clear();
            frmEnterName name;
            name.setWindowTitle(c.caption);
            bool stayed = false;
            ModalAnswers answers;
            answers.Then([&](QWidget* w) {
                ClickButton(w, "cmdOK");
                // Read before Cancel, which is needed to end exec so the loop does not wait
                // forever.
                stayed = w->isVisible();
                ClickButton(w, "cmdCancel");
            });
            name.exec();
            QVERIFY(stayed);
            // Exactly one message, so the refused OK showed it once and Cancel showed none.
            QCOMPARE(env->msgs.Texts(), std::vector<std::string>{c.message});
        }
        env->msgs.Clear();
        frmEnterNumber number;
        bool stayed = false;
        ModalAnswers answers;
        answers.Then([&](QWidget* w) {
            ClickButton(w, "cmdOK");
            // The focus comes back to the box once the prompt is active again.
            stayed = w->isVisible() && QTest::qWaitFor([&] { return number.txtNumber->hasFocus(); }, 5000);
            // The second OK, with a digit in the box, passes and ends exec with the flag clear.
            number.txtNumber->setText("7");
            ClickButton(w, "cmdOK");
        });
        number.exec();
        QVERIFY(stayed);
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Number cannot be blank."});
        QVERIFY(!gDialogCancelled);
    }

    void gaugeCancelWorksWhileTheMainWindowIsDisabled() {
        QtProgress progress;
        InstallProgress(&progress);
        QMainWindow main;
        main.show();
        // The main window disabled, as during a long run, must not stop the gauge's own Cancel
        // from taking a click.
        main.setEnabled(false);
        ShowGauge(1000, "Sorting", true);
        frmGauge* window = progress.Window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->lblMessage->text(), QString("Sorting"));
        // 1000 records give a step of 10, so the bar runs 0 to 100.
        QCOMPARE(window->Gauge1->maximum(), 100);
        QVERIFY(window->cmdCancel->isEnabled());
        for (int i = 0; i < 50; ++i) QVERIFY(!GaugeStep());
        // 50 steps at 10 records a step move the bar to 5.
        QCOMPARE(window->Gauge1->value(), 5);
        QTest::mouseClick(window->cmdCancel, Qt::LeftButton);
        // The click only sets the flag; the next step reports it.
        QVERIFY(GaugeStep());
        QVERIFY(window->isVisible());  // until the loop closes it
        CloseGauge();
        QVERIFY(!progress.Window());

        ShowGauge(200, "Copying", true);
        // Escape acts as Cancel when the run can be cancelled.
        QTest::keyClick(progress.Window(), Qt::Key_Escape);
        QVERIFY(GaugeStep());
        CloseGauge();

        ShowGauge(200, "Purging", false);
        QVERIFY(!progress.Window()->cmdCancel->isEnabled());
        QTest::keyClick(progress.Window(), Qt::Key_Escape);
        // A run that cannot be cancelled ignores Escape, and its Cancel button is disabled.
        QVERIFY(!GaugeStep());
        CloseGauge();
        // The progress object is local, so it is uninstalled before it goes out of scope.
        InstallProgress(nullptr);
    }

    void keysTypedWhileTheGaugeShowsDoNotCancelIt() {
        QtProgress progress;
        InstallProgress(&progress);
        ShowGauge(1000, "Sorting", true);
        frmGauge* window = progress.Window();
        // Keys are only sent once the gauge window is active, as they would be during a run.
        QTRY_VERIFY(QApplication::activeWindow() == window);
        // Typed ahead while the loop runs, where the keyboard is.
        QWidget* typedInto = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(typedInto, Qt::Key_Space);
        QTest::keyClick(typedInto, Qt::Key_Return);
        // Space or Return could press a focused button, yet the step still answers false.
        QVERIFY(!GaugeStep());
        CloseGauge();
        InstallProgress(nullptr);
    }

    void splashClosesOnAKeyAClickOrItsTimer() {
        for (const char* how : {"key", "click", "picture", "timer"}) {
            frmStart splash;
            // The splash closes on its own after 7 seconds unless a key or click closes it first.
            QCOMPARE(splash.Timer1->interval(), 7000);
            ModalAnswers answers;
            answers.Then([&splash, how = QString(how)](QWidget*) {
                if (how == "key") QTest::keyClick(&splash, Qt::Key_Space);
                if (how == "click") QTest::mouseClick(&splash, Qt::LeftButton);
                if (how == "picture") QTest::mouseClick(splash.Picture1, Qt::LeftButton);
                if (how == "timer") {
                    QVERIFY(splash.Timer1->isActive());
                    // Restarted with no delay, the timer fires on the next pass of the event loop
                    // instead of after 7 seconds.
                    splash.Timer1->setInterval(0);
                    splash.Timer1->start();
                }
            });
            splash.exec();
            QVERIFY2(!splash.isVisible(), how);
            // Each way of closing leaves the window sized to its picture.
            QCOMPARE(splash.size(), splash.Picture1->size());
        }
    }

    void fileChooserLeavesTheChosenPath() {
        std::filesystem::remove(env->dir / "BRANWICK.SET");  // only the two files below
        WriteFileBytes(env->dir / "PEOPLE.DBF", "x");
        WriteFileBytes(env->dir / "notes.txt", "x");
        frmOpen chooser;
        QCOMPARE(chooser.Path(), QString::fromStdString(env->dir.path()));
        QCOMPARE(chooser.txtSearchSpec->text(), QString("*.*"));
        // With "*.*" both files are listed; "*.DBF" keeps only PEOPLE.DBF.
        QCOMPARE(chooser.filList->count(), 2);
        chooser.txtSearchSpec->setText("*.DBF");
        QCOMPARE(chooser.filList->count(), 1);

        ModalAnswers answers;
        bool stayed = false;
        answers.Then([&](QWidget* w) {
            ClickButton(w, "btnOK");  // nothing selected yet
            stayed = w->isVisible();
            chooser.filList->setCurrentRow(0);
            ClickButton(w, "btnOK");
        });
        chooser.exec();
        QVERIFY(stayed);
        // The first OK, with nothing selected, shows one message and beeps once.
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"No file selected."});
        QCOMPARE(env->msgs.beeps, 1);
        // The chosen file is the current folder joined with the selected name.
        QCOMPARE(gChosenFile, env->dir / "PEOPLE.DBF");
        QVERIFY(!gDialogCancelled);

        frmOpen again;
        // Cancel sets the cancel flag, so RunPrompt answers true.
        QVERIFY(RunPrompt(again, [](QWidget* w) { ClickButton(w, "btnCancel"); }));
    }

    // A path keeps the file system's bytes: a folder named with an accented letter gives a
    // path that opens as it stands.
    void fileChooserPathOfAnAccentedFolderOpensAsItStands() {
        const std::string folder = env->dir / "Disques \xC3\xA9t\xC3\xA9";  // UTF-8 e acute
        std::filesystem::create_directory(folder);
        WriteFileBytes(folder + "/PEOPLE.DBF", "x");
        frmOpen chooser;
        // SetPath answers whether the folder could be shown.
        QVERIFY(chooser.SetPath(QString::fromUtf8(folder.c_str())));
        QCOMPARE(chooser.filList->count(), 1);
        chooser.filList->setCurrentRow(0);
        QVERIFY(!RunPrompt(chooser, [](QWidget* w) { ClickButton(w, "btnOK"); }));
        // The chosen path holds the folder's UTF-8 bytes unchanged, so FileExists finds the file.
        QCOMPARE(gChosenFile, folder + "/PEOPLE.DBF");
        QVERIFY(FileExists(gChosenFile));
    }

    void fileChooserKeepsItsDriveWhenANewOneCannotBeRead() {
        frmOpen chooser;
        const QString before = chooser.Path();
        chooser.drvList->addItem("/no/such/drive");
        chooser.drvList->setCurrentIndex(chooser.drvList->count() - 1);
        // The change handler is called directly, after the unreadable entry has been made current.
        chooser.drvList_Change();
        QCOMPARE(chooser.Path(), before);
        // Both the path and the list's selection go back to the drive in use before.
        QVERIFY(chooser.drvList->currentText() != "/no/such/drive");
    }
};

// QTEST_MAIN makes the application and runs each private slot in turn, with init before and
// cleanup after each one.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
