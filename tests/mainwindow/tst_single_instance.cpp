// One running copy per program directory, across two processes: this test holds the
// lock as the running copy, starts the real program as a second copy, and sees it end
// with status 0 after this copy's window came to the front.
#include <QProcess>
#include <QWidget>
#include <QtTest>

#include "mainwindow/appwindow.h"
#include "mainwindow/qt_appwindow.h"
#include "platform/qt_single_instance.h"
#include "support/qt_zelcase.h"

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

private slots:
    void init() { env.Start(); }
    void cleanup() { env.Stop(); }

    void aSecondStartRaisesTheFirstAndEnds() {
        SingleInstance first(env->dir.path());
        QVERIFY(first.TryLock());
        int requests = 0;
        bool raised = false;
        QVERIFY(first.Listen([&] {
            ++requests;
            raised = RaiseAppWindow();
        }));
        QWidget notes;
        notes.setWindowTitle("Notes");
        notes.show();
        QWidget main;
        main.setWindowTitle(kMainCaption);
        main.showMinimized();
        QVERIFY(main.isMinimized());

        QProcess second;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert("ZEL_HOME", QString::fromStdString(env->dir.path()));
        penv.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(penv);
        second.start(QStringLiteral(ZEL_BINARY_DIR "/src/zel"), {});
        QVERIFY(second.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(requests, 1);
        QVERIFY(raised);
        QVERIFY(!main.isMinimized());
        QVERIFY(main.isVisible());
        // The second copy opened nothing in the program directory.
        QVERIFY(!QFile::exists(QString::fromStdString(env->dir / "ZEL.INI")));
    }

    void theLockAdmitsOneCopyAtATime() {
        SingleInstance first(env->dir.path());
        QVERIFY(first.TryLock());
        SingleInstance second(env->dir.path());
        QVERIFY(!second.TryLock());
        TempDir elsewhere;
        SingleInstance other(elsewhere.path());
        QVERIFY(other.TryLock());  // another program directory runs its own copy
    }

    void aLockThatCannotBeMadeIsNotAnotherCopy() {
        // A program folder that cannot be written must not pass for a running copy,
        // or the program would end without a word.
        const std::string file = env->dir / "plain";
        WriteFileBytes(file, "x");
        SingleInstance blocked(file + "/sub");
        QVERIFY(!blocked.TryLock());
        QVERIFY(!blocked.HeldByAnotherCopy());
        SingleInstance first(env->dir.path());
        QVERIFY(first.TryLock());
        SingleInstance second(env->dir.path());
        QVERIFY(!second.TryLock());
        QVERIFY(second.HeldByAnotherCopy());
    }

    void noRunningCopyMeansNoAnswer() {
        SingleInstance lone(env->dir.path());
        QVERIFY(!lone.AskRunningCopyToRaise(200));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
