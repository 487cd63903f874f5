// Printing to a print queue, against a CUPS scheduler the test starts for itself: its own
// configuration, spool and socket in a temporary folder, CUPS_SERVER naming that socket,
// and one queue of the cups-pdf driver whose jobs are held when they come (so that nothing
// reaches the driver, which writes outside the folder). The program learns whether the
// queue took the job: a queue that takes it, or a stopped one that holds it, prints the
// list; a queue that refuses jobs, or one deleted meanwhile, is a printer error.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "platform/qt_printer.h"
#include "reports/printcommands.h"
#include "reports/printed_pdf.h"
#include "storage/catalog.h"
#include "support/catalogkit.h"
#include "support/qt_zelcase.h"

namespace {

constexpr const char* kQueue = "ZELQUEUE";
constexpr const char* kDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";

// A CUPS scheduler of the test's own, with the queue kQueue. Start answers "" when it
// runs, else why it cannot.
class Scheduler {
public:
    ~Scheduler() { Stop(); }

    QString Start() {
        // A scheduler run by another user takes no queue of the cups-pdf backend, which
        // only root may run.
        if (::geteuid() != 0) return "not root: a CUPS scheduler with a cups-pdf queue needs root";
        const QStringList sbin = {"/usr/sbin", "/sbin"};
        const QString cupsd = QStandardPaths::findExecutable("cupsd", sbin);
        for (const char* tool : {"lpadmin", "cupsreject", "cupsaccept", "cupsdisable", "cupsenable", "lpstat"})
            if (QStandardPaths::findExecutable(tool).isEmpty() && QStandardPaths::findExecutable(tool, sbin).isEmpty())
                return QString("%1 is not installed (cups, cups-client)").arg(tool);
        if (cupsd.isEmpty()) return "cupsd is not installed (cups-daemon)";
        if (!QFile::exists(kDriver)) return "the cups-pdf driver is not installed (printer-driver-cups-pdf)";
        if (!dir_.isValid()) return "no temporary folder";
        const QString root = dir_.path();
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"}) QDir(root).mkpath(sub);
        socket_ = root + "/cups.sock";
        Write("cupsd.conf", QString("Listen %1\n"
                                    "LogLevel warn\n"
                                    "Browsing No\n"
                                    "WebInterface No\n"
                                    "DefaultAuthType None\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                .arg(socket_));
        Write("cups-files.conf", QString("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                         "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\nFileDevice No\n")
                                     .arg(root));
        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // The scheduler ends with the test, should the test end before it can stop it.
        cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd_.start(cupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        if (!cupsd_.waitForStarted()) return "cupsd does not start: " + cupsd_.errorString();
        // Up once its socket is there; a scheduler that cannot run ends (or, on a machine
        // gone wrong, never makes the socket).
        const QDeadlineTimer patience(60000);
        while (!QFile::exists(socket_) && cupsd_.state() == QProcess::Running && !patience.hasExpired())
            cupsd_.waitForFinished(20);
        if (!QFile::exists(socket_))
            return "cupsd did not start: " + QString::fromLocal8Bit(cupsd_.readAll()) + ErrorLog();
        if (!MakeQueue()) return "the queue cannot be made: " + ErrorLog();
        return {};
    }

    // The queue, taking jobs and holding them, and the scheduler's default.
    static bool MakeQueue() {
        return Run("lpadmin", {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", kDriver, "-o",
                               "job-hold-until-default=indefinite"}) &&
               Run("lpadmin", {"-d", kQueue});
    }

    void Stop() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
        cupsd_.waitForFinished();
    }

    // Runs a CUPS tool on this scheduler; true when it succeeded.
    static bool Run(const char* tool, const QStringList& args) {
        QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty()) path = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
        QProcess p;
        p.start(path, args);
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The jobs of a queue that have not ended (held ones included).
    static int Jobs(const char* queue = kQueue) {
        QProcess p;
        p.start(QStandardPaths::findExecutable("lpstat"), {"-W", "not-completed", "-o", queue});
        p.waitForFinished(-1);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
    }

    // The document of the newest job, as the scheduler keeps it.
    QString NewestDocument() const {
        const QStringList docs = QDir(dir_.path() + "/spool").entryList({"d*-001"}, QDir::Files, QDir::Name);
        return docs.isEmpty() ? QString() : dir_.path() + "/spool/" + docs.last();
    }

private:
    void Write(const char* name, const QString& text) {
        QFile f(dir_.path() + "/" + name);
        if (f.open(QIODevice::WriteOnly)) f.write(text.toLocal8Bit());
    }
    QString ErrorLog() const {
        QFile f(dir_.path() + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).right(2000) : QString();
    }

    QTemporaryDir dir_{QDir::tempPath() + "/zelcups-XXXXXX"};
    QString socket_;
    QProcess cupsd_;
};

}  // namespace

class PrintQueueTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;
    Scheduler scheduler;
    QString notStarted;
    std::optional<QByteArray> tmpdir;  // TMPDIR as it was, if it was set

    void OpenShop() {
        MakeTestCatalog(env->dir.path(), "SHOP", {{"Title", 12, kKeyField}, {"Artist", 10}, {"Price", 8, kSumField}},
                        {{"Blue Moon", "Ann", "12.50"}, {"Red Sky", "Bob", "3"}, {"Zed", "Cy", "1"}}, "SHOPLIST");
        gCatalogName = "SHOP";
        gDataFile = OpenCatalog(env->dir.path(), "SHOP");
        ReadCatalogSettings("SHOP", gSettings);
        gReportName = "SHOPLIST";
        gSettings.PageLength = 60;
        for (RptField& f : gActiveLayout) f.Lines = 1;
        gActiveLayout[0] = {{}, 12, 1, 1, 1, {}};
    }

    // The files the program left in the temporary folder (its own for the test).
    QStringList Leftovers() {
        return QDir(QString::fromStdString(env->dir / "tmp")).entryList(QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        notStarted = scheduler.Start();
        if (qEnvironmentVariableIsSet("TMPDIR")) tmpdir = qgetenv("TMPDIR");
    }
    void cleanupTestCase() { scheduler.Stop(); }
    void init() {
        if (!notStarted.isEmpty()) QSKIP(qPrintable(notStarted));
        env.Start();
        QVERIFY(QDir().mkpath(QString::fromStdString(env->dir / "tmp")));
        qputenv("TMPDIR", QByteArray::fromStdString(env->dir / "tmp"));
        QVERIFY(Scheduler::MakeQueue());  // again, after a test that deleted it
        OpenShop();
    }
    void cleanup() {
        if (tmpdir) qputenv("TMPDIR", *tmpdir);
        else qunsetenv("TMPDIR");
        env.Stop();
    }

    // A printed list goes to the queue as one job, which the queue takes and holds (a
    // stopped queue holds it as well): the count is shown, and the job's document is the
    // list. A queue that refuses jobs takes none: "Printer Error." alone, no count.
    void theQueueTakesTheJobOrThePrintFails() {
        struct Case {
            const char* state;
            const char* tool;  // puts the queue in that state
            bool printed;
        };
        const Case cases[] = {
            {"taking jobs", "cupsenable", true},
            {"stopped", "cupsdisable", true},
            {"refusing jobs", "cupsreject", false},
        };
        for (const Case& c : cases) {
            QVERIFY2(Scheduler::Run(c.tool, {kQueue}), c.state);
            QtPrinter printer;
            QCOMPARE(printer.Setup().outputFormat(), QPrinter::NativeFormat);
            QCOMPARE(printer.Setup().printerName(), QString(kQueue));
            InstallPrinter(&printer);
            const auto uninstall = qScopeGuard([] { InstallPrinter(nullptr); });
            const int jobs = Scheduler::Jobs();
            env->msgs.Clear();
            const int32_t listed = PrintAll("Stock");
            QVERIFY2(listed == 3, c.state);
            const std::vector<std::string> told = env->msgs.Texts();
            if (c.printed) {
                QVERIFY2(told.size() == 1 && told[0].rfind("Printed 3 entries.\r\rTOTALS:", 0) == 0, c.state);
                QVERIFY2(Scheduler::Jobs() == jobs + 1, c.state);
                if (!QStandardPaths::findExecutable("pdftotext").isEmpty())
                    QVERIFY2(Words(SheetTexts(scheduler.NewestDocument()).join(' ').toStdString()) ==
                                 (std::vector<std::string>{"Stock", "1", "Blue", "Moon", "Red", "Sky", "Zed",
                                                           "TOTAL", "PRINTED:", "3", "ENTRY", "TOTALS:", "Price", ":",
                                                           "16.50"}),
                             c.state);
            } else {
                QVERIFY2(told == std::vector<std::string>{"Printer Error."}, c.state);
                QVERIFY2(Scheduler::Jobs() == jobs, c.state);
            }
            QVERIFY2(Leftovers().isEmpty(), c.state);
            QVERIFY(Scheduler::Run("cupsaccept", {kQueue}));
        }
    }

    // A queue deleted after Print Setup chose it takes no print, and no other queue takes
    // it in its place (here the scheduler's default queue): the print fails.
    void aQueueDeletedBeforeThePrintTakesItNowhereElse() {
        const char* other = "ZELOTHER";
        QVERIFY(Scheduler::Run("lpadmin", {"-p", other, "-E", "-v", "cups-pdf:/", "-P", kDriver, "-o",
                                           "job-hold-until-default=indefinite"}));
        const auto removeOther = qScopeGuard([other] { Scheduler::Run("lpadmin", {"-x", other}); });
        QtPrinter printer;
        QCOMPARE(printer.Setup().printerName(), QString(kQueue));
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] { InstallPrinter(nullptr); });
        QVERIFY(Scheduler::Run("lpadmin", {"-x", kQueue}));
        QVERIFY(Scheduler::Run("lpadmin", {"-d", other}));
        env->msgs.Clear();
        gCurrentEntry = 1;
        QVERIFY(ReadEntry(gEntry, gHeader, 1, gDataFile));
        PrintCurrentEntry();
        EjectPage();
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error"});
        QCOMPARE(Scheduler::Jobs(other), 0);
        QVERIFY(Leftovers().isEmpty());
    }

    // Sheets of Print Current Entry are held for Eject Page; a queue deleted meanwhile
    // takes none of them, and Eject Page says so.
    void ejectPageAfterTheQueueWasDeletedFails() {
        QtPrinter printer;
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] { InstallPrinter(nullptr); });
        env->msgs.Clear();
        for (int32_t n : {1, 2}) {
            gCurrentEntry = n;
            QVERIFY(ReadEntry(gEntry, gHeader, n, gDataFile));
            PrintCurrentEntry();
        }
        QVERIFY(env->msgs.Texts().empty());
        QVERIFY(printer.Document() != nullptr);
        QVERIFY(Scheduler::Run("lpadmin", {"-x", kQueue}));
        EjectPage();
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error."});
        QVERIFY(printer.Document() == nullptr);
        QVERIFY(Leftovers().isEmpty());
    }
};

QTEST_MAIN(PrintQueueTest)
#include "tst_printqueue.moc"
