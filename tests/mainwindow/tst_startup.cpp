// The start-up sequence on different program directories: no INI file, a catalog in
// another directory, a missing catalog, a missing report layout, an older catalog, INI
// values out of range, and with or without a sound device.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "entry/attachments.h"
#include "entry/macros.h"
#include "mainwindow/frmWrongCatalog.h"
#include "mainwindow/frmZELMain.h"
#include "mainwindow/qt_mainview.h"
#include "platform/scripted_hourglass.h"
#include "platform/scripted_sounddevice.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/memofile.h"
#include "storage/reportfile.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

class StartupTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    std::unique_ptr<frmZELMain> w;

    bool Start() {
        w = std::make_unique<frmZELMain>();
        w->splashMilliseconds = 0;
        return w->Form_Load();
    }
    std::string Panel(const char* key) { return w->PanelText(key); }
    void VerifyNoCatalog() {
        QCOMPARE(gCatalogName, Text());
        QCOMPARE(gDataFile, 0);
        QVERIFY(!w->mnuEdit->isEnabled());
        QVERIFY(!w->mnuView->isEnabled());
        QVERIFY(!w->mnuUSort->isEnabled());
        QVERIFY(!w->cmdSave->isEnabled());
        QCOMPARE(Panel("CatName"), std::string());
        QCOMPARE(Panel("Sorted"), std::string());
    }

private slots:
    void init() { env.Start(); }
    void cleanup() {
        w.reset();
        gShowWrongCatalog = nullptr;
        env.Stop();
    }

    void withoutAnIniFile() {
        ScriptedHourglass hourglass;
        QVERIFY(Start());
        VerifyNoCatalog();
        QCOMPARE(w->windowTitle(), QString("ZELNORA - WIN'95 v3.15a"));
        QCOMPARE(Panel("RptDest"), std::string("MAIN WINDOW"));
        QCOMPARE(gSearchMode, static_cast<int>(kSearchSequential));
        QCOMPARE(gProgramDir, env->dir.path());
        QVERIFY(gMaxCharWidth > 0 && gRowHeight > 0);
        QVERIFY(hourglass.turnedOn > 0);
        QVERIFY(!hourglass.busy);
        QVERIFY(env->msgs.shown.empty());
    }

    void aCatalogInAnotherDirectory() {
        TempDir other;
        MakeTestCatalog(other.path(), "FAR", {{"Title", 20, kKeyField}, {"Cost", 8, kSumField}}, {{"One", "1"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + other.path() + "/FAR", "[Reports]", "ReportDest=1"});
        QVERIFY(Start());
        QCOMPARE(gCatalogName, Text("FAR"));
        QCOMPARE(gCatalogDir, other.path());
        QVERIFY(gDataFile > 0);
        QCOMPARE(Panel("CatName"), std::string("FAR"));
        QCOMPARE(Panel("Sorted"), std::string("UNSORTED"));
        QCOMPARE(Panel("RptDest"), std::string("PRINTER"));
        QVERIFY(w->mnuEdit->isEnabled() && w->cmdSave->isEnabled());
        QVERIFY(!w->txtFieldData[0]->isHidden() && !w->txtFieldData[1]->isHidden());
        QVERIFY(w->txtFieldData[2]->isHidden());
        QVERIFY(!w->txtFieldData[0]->isReadOnly());
    }

    // A catalog in a folder whose path is longer than 97 characters opens at the next
    // start, as the catalog manager left it named in ZEL.INI.
    void aCatalogInADeepFolder() {
        TempDir top;
        const std::string deep = top.path() + "/" + std::string(50, 'a') + "/" + std::string(50, 'b');
        QVERIFY(QDir().mkpath(QString::fromStdString(deep)));
        QVERIFY(deep.size() > 97);
        MakeTestCatalog(deep, "DEEP", {{"Title", 20}}, {{"One"}});
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + deep + "/DEEP"});
        QVERIFY(Start());
        QCOMPARE(gCatalogName, Text("DEEP"));
        QCOMPARE(gCatalogDir, deep);
        QVERIFY(gDataFile > 0);
        QCOMPARE(Panel("CatName"), std::string("DEEP"));
        QVERIFY(env->msgs.shown.empty());
    }

    void anIniNamingAMissingCatalog() {
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/GONE"});
        QVERIFY(Start());
        VerifyNoCatalog();
        QVERIFY(env->msgs.shown.empty());
    }

    // A catalog named in ZEL.INI in other letter case takes the upper case of every catalog
    // name: the panel shows it so, and its first memo and macro files are named like that.
    // Its own files are found in whatever case they are stored.
    void aCatalogNamedInLowerCaseTakesUpperCase() {
        struct Case {
            const char* stored;  // the name the catalog's files carry
            const char* named;   // the name in ZEL.INI
        } cases[] = {{"SONGS", "songs"}, {"songs", "Songs"}};
        for (const Case& c : cases) {
            TempDir cats;
            MakeTestCatalog(cats.path(), c.stored, {{"Title", 20}}, {{"One"}});
            WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + cats.path() + "/" + c.named});
            QVERIFY(Start());
            QCOMPARE(gCatalogName, Text("SONGS"));
            QCOMPARE(Panel("CatName"), std::string("SONGS"));
            QVERIFY(SaveMacro(0, "Hi"));
            MainView view(*w);
            QVERIFY(WriteMemo(view, "note"));
            QStringList files = QDir(QString::fromStdString(cats.path())).entryList(QDir::Files);
            const QString s = c.stored;
            QStringList want{"SONGS.MCR", "SONGS.MEM", s + ".DAT", s + ".SET"};
            files.sort();
            want.sort();
            QCOMPARE(files, want);
            QCOMPARE(ReadMemo(), Text("note"));
            w.reset();
        }
    }

    void aMissingReportLayoutIsToldAndDropped() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}}, {{"One"}}, "NOREP");
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        QVERIFY(Start());
        QCOMPARE(gCatalogName, Text("TUNES"));
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Report NOREP is missing or invalid. No report selected."});
        QCOMPARE(env->msgs.shown[0].icon, MsgIcon::Exclamation);
        QCOMPARE(env->msgs.beeps, 1);
        QCOMPARE(gReportName, Text());
        QVERIFY(!w->txtFieldData[0]->isHidden());  // the start-up went on
    }

    void aPresentReportLayoutIsLoaded() {
        MakeTestCatalog(env->dir.path(), "TUNES", {{"Title", 20}}, {{"One"}}, "REP1");
        RptLayout layout{};
        for (auto& slot : layout) slot.Lines = 2;
        layout[0].Width = 20;
        QVERIFY(WriteReportFormat("REP1", layout, RptField{}));
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/TUNES"});
        QVERIFY(Start());
        QVERIFY(env->msgs.shown.empty());
        QCOMPARE(gReportName, Text("REP1"));
        QCOMPARE(gActiveLayout[0].Width, 20);
        QCOMPARE(gActiveLayout[5].Lines, 2);
    }

    void anOlderCatalogShowsTheWarningAndStaysClosed() {
        MakeTestCatalog(env->dir.path(), "OLD", {{"Title", 20}}, {{"One"}});
        // Entry 1's status of an older format: neither 5 nor 9.
        int f = OpenDataFile(env->dir / "OLD.DAT", kModeBinary, 0);
        QVERIFY(f > 0);
        const char zero[4] = {0, 0, 0, 0};
        QVERIFY(FileWrite(f, 54, zero, 4));
        CloseFile(f);
        const std::string before = FileDigest(env->dir / "OLD.DAT");
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + env->dir.path() + "/OLD"});
        InstallWrongCatalogForm();
        ModalAnswers answers;
        QString caption, warning;
        answers.Then([&](QWidget* form) {
            auto* wrong = qobject_cast<frmWrongCatalog*>(form);
            QVERIFY(wrong);
            caption = wrong->windowTitle();
            warning = wrong->Label2->text();
            ClickButton(wrong, "cmdOK");
        }, "frmWrongCatalog");
        QVERIFY(Start());
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(caption, QString(" CATALOG NOT COMPATIBLE"));
        QCOMPARE(warning, QString("DO NOT TRY TO USE THIS CATALOG--you may damage it."));
        VerifyNoCatalog();
        w->close();
        QCOMPARE(FileDigest(env->dir / "OLD.DAT"), before);
    }

    void iniValuesOutOfRangeGiveTheDefaults() {
        struct Case {
            const char* dest;
            const char* mode;
            const char* panel;
            int searchMode;
        } cases[] = {{"7", "9", "MAIN WINDOW", kSearchSequential}, {"-1", "0", "MAIN WINDOW", kSearchAlpha},
                     {"4", "1", "DBASE III", kSearchSequential},   {"2", "x", "QUICK VIEW", kSearchAlpha}};
        for (const Case& c : cases) {
            WriteIni(env->dir.path(), {"[Search]", std::string("SearchMode=") + c.mode, "[Reports]",
                                       std::string("ReportDest=") + c.dest});
            QVERIFY(Start());
            QCOMPARE(Panel("RptDest"), std::string(c.panel));
            QCOMPARE(gSearchMode, c.searchMode);
            w.reset();
        }
    }

    void theSoundDeviceIsReadyOnlyWithAnOutput() {
        for (bool present : {false, true}) {
            ScriptedSoundDevice device(present);
            gSoundReady = !present;
            QVERIFY(Start());
            QCOMPARE(gSoundReady, present);
            QCOMPARE(device.opened, 1);
            w->close();
            QCOMPARE(device.closed, 1);
            w.reset();
        }
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
