// The report forms: Report Setup (checks, No Space, no report, read-only use, OK, the
// font), the title dialog, Print Setup, and the Qt printer behind them: its documents and
// their PDF files (their names, a full disk), its setup, a printer that fails, the font
// dialog, and a printed list in a PDF file.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QtTest>
#include <csignal>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

#include "entry/textscreen.h"
#include "platform/qt_printer.h"
#include "platform/scripted_printer.h"
#include "reports/frmRTitle.h"
#include "reports/frmReportDest.h"
#include "reports/printcommands.h"
#include "reports/printed_pdf.h"
#include "reports/qt_reportdialogs.h"
#include "reports/reportsinks.h"
#include "reports/scripted_reportdialogs.h"
#include "reports/standardformat.h"
#include "storage/catalog.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/reportfile.h"
#include "storage/settings.h"
#include "support/catalogkit.h"
#include "support/qt_modal.h"
#include "support/qt_zelcase.h"

namespace {

bool PrintLineOn(PrinterSink& p, const std::string& text) { return p.Print(text) && p.EndLine(); }

// A printer as Qt makes one where no printer is installed: PDF output to no file yet.
std::unique_ptr<QPrinter> NoPrinterInstalled() {
    std::unique_ptr<QPrinter> p = MakeQPrinter();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString());
    return p;
}

// A printer that refuses to begin any sheet after the first.
class SheetRefusingPrinter final : public QPrinter {
public:
    SheetRefusingPrinter() : QPrinter(QPrinter::HighResolution) {}
    bool newPage() override { return false; }
};

// Entries printed as one line: the title.
void UseTitleLayout() {
    for (RptField& f : gActiveLayout) f.Lines = 1;
    gActiveLayout[0] = {{}, 12, 1, 1, 1, {}};
}

void UseEntry(int32_t number) {
    gCurrentEntry = number;
    ReadEntry(gEntry, gHeader, number, gDataFile);
}

// While it lives, files the process writes cannot grow past limit bytes: a write that
// would fails (EFBIG, with the signal ignored), as writes do on a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = static_cast<rlim_t>(limit);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        set_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
        QVERIFY(set_);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool set_ = false;
};

// A file's bytes ("(none)" when it cannot be read).
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void PutFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

QStringList FilesIn(const std::string& folder) { return QDir(QString::fromStdString(folder)).entryList(QDir::Files); }

// The page size of a PDF file as pdfinfo tells it ("612 x 792 pts").
QString PdfPageSize(const QString& pdf) {
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(-1);
    static const QRegularExpression size("Page size:\\s+(\\d+ x \\d+ pts)");
    const auto match = size.match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

class ReportOutputFormsTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Three entries, and that many more items after them.
    void OpenShop(int more = 0) {
        std::vector<std::vector<std::string>> entries = {
            {"Blue Moon", "Ann", "12.50"}, {"Red Sky", "Bob", "3"}, {"Zed", "Cy", "1"}};
        for (int k = 1; k <= more; ++k) entries.push_back({"Item " + std::to_string(k), "Di", "2"});
        MakeTestCatalog(env->dir.path(), "SHOP", {{"Title", 12, kKeyField}, {"Artist", 10}, {"Price", 8, kSumField}},
                        entries, "SHOPLIST");
        gCatalogName = "SHOP";
        gDataFile = OpenCatalog(env->dir.path(), "SHOP");
        ReadCatalogSettings("SHOP", gSettings);
        gReportName = "SHOPLIST";
        gSettings.PageLength = 60;
        gSettings.QVMaxLines = 100;
        gSettings.QVColWidth = 20;
    }

    // The program's next start opens the shop, whose report lists the title a line each.
    void StartWithTheShop() {
        CloseFile(gDataFile);
        WriteIni(env->dir.path(), {"[Database]", "CurrentDB=" + (env->dir / "SHOP")});
        RptLayout layout{};
        for (RptField& f : layout) f.Lines = 1;
        layout[0] = {{}, 12, 1, 1, 1, {}};
        QVERIFY(WriteReportFormat("SHOPLIST", layout, RptField{}));
    }

    // The shop with that many more entries, listed a line each, pageLength lines a page
    // with page numbers.
    void OpenNumberedList(int more, int pageLength) {
        CloseFile(gDataFile);
        OpenShop(more);
        UseTitleLayout();
        gSettings.PageLength = static_cast<int16_t>(pageLength);
        gSettings.PageNumbers = 2;
    }

    // Chooses a font through Report Setup's Fonts button: act acts on the font dialog,
    // which is then accepted, and Report Setup's OK follows.
    void ChooseFontInReportSetup(std::function<void(QFontDialog*)> act) {
        TextScreen screen;
        // A window opened from an answer is answered from answers of its own.
        int fontAnswers = -1;
        ModalAnswers answers;
        answers.Then([&fontAnswers, act](QWidget* f) {
            ModalAnswers font;
            font.Then([act](QWidget* w) {
                auto* dialog = qobject_cast<QFontDialog*>(w);
                QVERIFY(dialog);
                act(dialog);
                dialog->accept();
            });
            ClickButton(f, "cmdFonts");
            fontAnswers = font.pending();
            ClickButton(f, "cmdOK");
        }, "frmReportDest");
        ShowReportSetup(screen, nullptr);
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(fontAnswers, 0);
    }

    // The file Print Setup proposes (the dialog is cancelled).
    static QString ProposedFile(QtReportDialogs& dialogs) {
        QString shown;
        ModalAnswers answers;
        answers.Then([&](QWidget* w) {
            if (auto* name = w->findChild<QLineEdit*>("filename")) shown = name->text();
            qobject_cast<QDialog*>(w)->reject();
        });
        dialogs.PrintSetup();
        return answers.pending() == 0 ? shown : QString("(no dialog)");
    }

    // Opens Report Setup, lets answer act on it, and answers whether it was cancelled.
    void RunSetup(TextScreen& screen, std::function<void(frmReportDest*)> answer) {
        ModalAnswers answers;
        answers.Then([answer](QWidget* w) { answer(qobject_cast<frmReportDest*>(w)); }, "frmReportDest");
        ShowReportSetup(screen, nullptr);
        QCOMPARE(answers.pending(), 0);
    }

private slots:
    void init() {
        env.Start();
        SetNumberSeparators({",", "."});
        OpenShop();
    }
    void cleanup() { env.Stop(); }

    void refusedBoxesKeepTheDialogOpenAndStoreNothing() {
        struct Case {
            const char *page, *margin, *rows, *width;
            const char* message;
            const char* focus;
            const char* boxAfter;
        };
        const Case cases[] = {
            {"", "0", "5", "20", "Page Length is blank.", "txtPageLength", ""},
            {"50", "60", "5", "20", "Top Margin must be between 0 and Page Length.", "txtTopMargin", "60"},
            {"60", "0", "0", "20", "Quick View must be set to have at least one entry.", "txtQVMaxLines", "1"},
            {"60", "0", "2500", "20", "Quick View can only be set for a maximum of 2000 entries.", "txtQVMaxLines", "2000"},
            {"60", "0", "5", "65", "Quick View column width must be between 3 and 64.", "txtQVColWidth", "65"},
        };
        for (const Case& c : cases) {
            const CatalogSettings before = gSettings;
            TextScreen screen;
            bool stayed = false;
            QString focus, boxText;
            RunSetup(screen, [&](frmReportDest* f) {
                f->txtPageLength->setText(c.page);
                f->txtTopMargin->setText(c.margin);
                f->txtQVMaxLines->setText(c.rows);
                f->txtQVColWidth->setText(c.width);
                env->msgs.Clear();
                ClickButton(f, "cmdOK");
                stayed = f->isVisible();
                auto* box = qobject_cast<QLineEdit*>(f->focusWidget());
                focus = box ? box->objectName() : QString();
                boxText = box ? box->text() : QString();
                ClickButton(f, "cmdCancel");
            });
            QVERIFY(stayed);
            QCOMPARE(env->msgs.Texts(), std::vector<std::string>{c.message});
            QCOMPARE(focus, QString(c.focus));
            QCOMPARE(boxText, QString(c.boxAfter));
            QCOMPARE(gSettings.PageLength, before.PageLength);
            QCOMPARE(gSettings.QVMaxLines, before.QVMaxLines);
            QVERIFY(gDialogCancelled);
            QVERIFY(screen.Panel(kPanelRptDest).empty());
        }
    }

    void noSpaceFollowsLockTopLineAndOkStoresEverything() {
        gSettings.LockTopLine = 2;
        TextScreen screen;
        RunSetup(screen, [](frmReportDest* f) {
            QVERIFY(f->chkNoSpace->isChecked());
            QVERIFY(f->chkNoSpace->isEnabled());
            f->chkLockTop->click();
            QVERIFY(!f->chkNoSpace->isChecked());
            QVERIFY(!f->chkNoSpace->isEnabled());
            f->optASCIIFile->click();
            f->optLabels->click();
            f->chkPageNum->click();
            f->txtPageLength->setText("66");
            ClickButton(f, "cmdOK");
        });
        QCOMPARE(screen.Panel(kPanelRptDest), std::string("ASCII FILE"));
        QCOMPARE(gReportDest, int(kDestAscii));
        QCOMPARE(gPaperOption, int(kPaperLabels));
        QCOMPARE(GetReportDest(), int(kDestAscii));
        CatalogSettings stored;
        ReadCatalogSettings("SHOP", stored);
        QCOMPARE(stored.LockTopLine, int16_t(0));
        QCOMPARE(stored.PageLength, int16_t(66));
        QCOMPARE(stored.PageNumbers, int16_t(2));
        QVERIFY(!gDialogCancelled);
    }

    void withoutAReportPrinterAndFileCannotBeChosen() {
        gReportName.clear();
        gReportDest = kDestPrinter;
        TextScreen screen;
        std::vector<std::string> beforeShown;
        RunSetup(screen, [&](frmReportDest* f) {
            beforeShown = env->msgs.Texts();
            QVERIFY(!f->optPrinter->isEnabled());
            QVERIFY(!f->optASCIIFile->isEnabled());
            QVERIFY(f->optPrinter->isChecked());  // the current destination stays
            ClickButton(f, "cmdOK");
        });
        QCOMPARE(beforeShown, std::vector<std::string>{"No report format selected. Printer and file output disabled."});
        QCOMPARE(gReportDest, int(kDestPrinter));
    }

    // The four number boxes take digits, Backspace and Delete (also when the key carries the
    // DEL character); other typed keys beep and change nothing.
    void numberBoxesTakeDigitsBackspaceAndDelete() {
        TextScreen screen;
        QStringList seen;  // per box: the text after Delete, after refused keys, after the rest
        std::vector<int> beeps;
        RunSetup(screen, [&](frmReportDest* f) {
            for (QLineEdit* box : {f->txtPageLength, f->txtTopMargin, f->txtQVMaxLines, f->txtQVColWidth}) {
                box->setFocus();
                box->setText("12");
                box->setCursorPosition(0);
                env->msgs.Clear();
                QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
                QApplication::sendEvent(box, &del);
                seen << box->text();
                QTest::keyClick(box, Qt::Key_X);
                QTest::keyClick(box, Qt::Key_Minus);
                seen << box->text();
                QTest::keyClick(box, Qt::Key_7);
                QTest::keyClick(box, Qt::Key_End);
                QTest::keyClick(box, Qt::Key_Backspace);
                seen << box->text();
                beeps.push_back(env->msgs.beeps);
            }
            ClickButton(f, "cmdCancel");
        });
        QCOMPARE(seen, (QStringList{"2", "2", "7", "2", "2", "7", "2", "2", "7", "2", "2", "7"}));
        QCOMPARE(beeps, (std::vector<int>{2, 2, 2, 2}));
    }

    // Each number box stands whole inside the sunken frame painted around it, whose side
    // lines stand 3 pixels left and right of the box: between them, the rows of the box show
    // only its own background, no strip of the dialog's. The frames keep to the column of
    // the Fonts button below them.
    void numberBoxesStandWholeInsideTheirFrames() {
        TextScreen screen;
        QStringList strays;  // pixels between a frame's lines that are not the box's
        RunSetup(screen, [&strays](frmReportDest* f) {
            const QImage image = f->grab().toImage();
            for (QLineEdit* box : {f->txtPageLength, f->txtTopMargin, f->txtQVMaxLines, f->txtQVColWidth}) {
                const QRect g = box->geometry();
                if (g.right() + 4 > f->cmdFonts->geometry().right()) strays << box->objectName() + " past the column";
                const QColor own = box->palette().color(QPalette::Base);
                for (int y = g.top(); y <= g.bottom(); ++y)
                    for (int x : {g.left() - 2, g.left() - 1, g.right() + 1, g.right() + 2, g.right() + 3})
                        if (image.pixelColor(x, y) != own) strays << QString("%1 %2,%3").arg(box->objectName()).arg(x).arg(y);
            }
            ClickButton(f, "cmdCancel");
        });
        QVERIFY2(strays.isEmpty(), qPrintable(strays.mid(0, 4).join("; ")));
    }

    // Print Setup sets the printer up and prints nothing: its confirm button reads OK.
    void printSetupConfirmsWithOk() {
        QtPrinter printer;
        QtReportDialogs reportDialogs(printer);
        QString confirm;
        ModalAnswers answers;
        answers.Then([&](QWidget* w) {
            if (auto* buttons = w->findChild<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) confirm = ok->text().remove('&');
            qobject_cast<QDialog*>(w)->reject();
        });
        reportDialogs.PrintSetup();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(confirm, QString("OK"));
    }

    // Print Current Entry through the Qt printer: a print the printer refuses leaves no
    // document open, so that Print Setup's choice makes the next document, which goes to
    // the file named there; further documents go to numbered files until the setup is
    // chosen again.
    void afterAFailedPrintTheSetupMakesTheNextDocument() {
        QtPrinter printer;
        QtReportDialogs reportDialogs(printer);
        InstallPrinter(&printer);
        InstallReportDialogs(&reportDialogs);
        for (RptField& f : gActiveLayout) f.Lines = 1;
        gActiveLayout[0] = {{}, 12, 1, 1, 1, {}};
        gCurrentEntry = 1;
        ReadEntry(gEntry, gHeader, 1, gDataFile);
        printer.SetPdfOutput(QString::fromStdString(env->dir / "missing/P0.pdf"));
        env->msgs.Clear();
        PrintCurrentEntry();
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error"});
        QVERIFY(printer.Document() == nullptr);

        const QString p4 = QString::fromStdString(env->dir / "P4.pdf");
        auto printSetup = [&] {
            printer.Setup().setOutputFileName(p4);  // as typed into the dialog
            ModalAnswers answers;
            answers.Then([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
            ReportDialogs().PrintSetup();
            QCOMPARE(answers.pending(), 0);
        };
        printSetup();
        for (int n : {1, 2}) {
            gCurrentEntry = n;
            ReadEntry(gEntry, gHeader, n, gDataFile);
            PrintCurrentEntry();
        }
        EjectPage();
        PrintCurrentEntry();
        EjectPage();
        printSetup();
        PrintCurrentEntry();
        EjectPage();
        InstallReportDialogs(nullptr);
        InstallPrinter(nullptr);
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error"});
        const QString p4second = QString::fromStdString(env->dir / "P4-2.pdf");
        QCOMPARE(printer.pdfFiles, (QStringList{p4, p4second, p4}));
        QVERIFY(!QFile::exists(QString::fromStdString(env->dir / "P4-3.pdf")));
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        const QStringList sheets = SheetTexts(p4second);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(LineWords(sheets[0]), (std::vector<std::string>{"Red", "Sky"}));
    }

    // A document the printer could not begin takes no file name of the run: once the
    // missing folder is made, the next print writes the very file named, not a numbered one.
    void aFailedDocumentTakesNoFileNumber() {
        QtPrinter printer;
        InstallPrinter(&printer);
        UseTitleLayout();
        UseEntry(1);
        const std::string folder = env->dir / "later";
        const QString named = QString::fromStdString(folder + "/A.pdf");
        printer.SetPdfOutput(named);
        env->msgs.Clear();
        PrintCurrentEntry();
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error"});
        QVERIFY(printer.Document() == nullptr);
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        PrintCurrentEntry();
        EjectPage();
        InstallPrinter(nullptr);
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error"});
        QCOMPARE(printer.pdfFiles, QStringList{named});
        QVERIFY(QFile::exists(named));
        QVERIFY(!QFile::exists(QString::fromStdString(folder + "/A-2.pdf")));
    }

    // A printer that fails to begin a new sheet: the print that needed the sheet fails and
    // leaves no document open, nor a file of the sheets before; in a printed list the user
    // is told at the page break.
    void aSheetThePrinterRefusesFailsThePrint() {
        const QString pdf = QString::fromStdString(env->dir / "REFUSED.pdf");
        QtPrinter printer([] { return std::unique_ptr<QPrinter>(new SheetRefusingPrinter); });
        printer.SetPdfOutput(pdf);
        const QStringList before = QDir(QString::fromStdString(env->dir.path())).entryList(QDir::Files);
        QVERIFY(PrintLineOn(printer, "first sheet"));
        QVERIFY(printer.NewPage());
        QVERIFY(!printer.Print("second sheet"));
        QVERIFY(printer.Document() == nullptr);
        QCOMPARE(QDir(QString::fromStdString(env->dir.path())).entryList(QDir::Files), before);
        QVERIFY(printer.pdfFiles.isEmpty());

        UseTitleLayout();
        gSettings.PageLength = 4;  // the title block and two entries, then a page break
        gSettings.PageNumbers = 2;
        InstallPrinter(&printer);
        env->msgs.Clear();
        PrintAll("Stock");
        InstallPrinter(nullptr);
        const std::vector<std::string> told = env->msgs.Texts();
        QVERIFY(!told.empty());
        QCOMPARE(told.front(), std::string("Printer Error."));
        QCOMPARE(env->msgs.beeps, 1);
    }

    // Print Setup's choices hold for the next document, whatever came before the dialog: a
    // printer font chosen in Report Setup, or a document opened with nothing shown on it yet
    // (an entry of blank lines printed and not ejected). Letter and a file name chosen in
    // the dialog, the next entry prints on Letter into that file, in the font chosen.
    void printSetupHoldsForTheNextDocument() {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) QSKIP("pdfinfo is not installed");
        UseTitleLayout();
        for (const bool fontFirst : {true, false}) {
            const QString named = QString::fromStdString(env->dir / (fontFirst ? "FONT.pdf" : "BLANK.pdf"));
            QtPrinter printer(NoPrinterInstalled);
            printer.Setup().setPageSize(QPageSize(QPageSize::A4));
            QtReportDialogs reportDialogs(printer);
            InstallPrinter(&printer);
            InstallReportDialogs(&reportDialogs);
            gPrinterFontName.clear();
            if (fontFirst) {
                ChooseFontInReportSetup([](QFontDialog* dialog) { dialog->setCurrentFont(QFont("Nimbus Mono PS", 9)); });
                const QString chosen = QString::fromStdString(gPrinterFontName);
                QVERIFY2(chosen.startsWith("Nimbus Mono PS"), qPrintable(chosen));
                // The font waits for the next document: none is opened on the paper of now.
                QVERIFY(printer.Document() == nullptr);
            } else {
                UseEntry(1);
                gEntry.Field[0] = std::string(12, ' ');
                PrintCurrentEntry();
            }
            int propertyAnswers = -1;
            ModalAnswers answers;
            answers.Then([&](QWidget* w) {
                auto* name = w->findChild<QLineEdit*>("filename");
                auto* properties = w->findChild<QPushButton*>("properties");
                QVERIFY(name && properties);
                ModalAnswers paper;
                paper.Then([](QWidget* p) {
                    auto* sizes = p->findChild<QComboBox*>("pageSizeCombo");
                    QVERIFY(sizes);
                    for (int k = 0; k < sizes->count(); ++k)
                        if (sizes->itemData(k).value<QPageSize>().id() == QPageSize::Letter) sizes->setCurrentIndex(k);
                    qobject_cast<QDialog*>(p)->accept();
                });
                properties->click();
                propertyAnswers = paper.pending();
                name->setText(named);
                qobject_cast<QDialog*>(w)->accept();
            });
            ReportDialogs().PrintSetup();
            QCOMPARE(answers.pending(), 0);
            QCOMPARE(propertyAnswers, 0);
            env->msgs.Clear();
            UseEntry(1);
            PrintCurrentEntry();
            EjectPage();
            InstallReportDialogs(nullptr);
            InstallPrinter(nullptr);
            QVERIFY(env->msgs.Texts().empty());
            QCOMPARE(printer.pdfFiles, QStringList{named});
            QCOMPARE(PdfPageSize(named), QString("612 x 792 pts"));
            if (fontFirst) QCOMPARE(PdfFontNames(named), QStringList{"NimbusMonoPS-Regular"});
        }
        gPrinterFontName.clear();
    }

    // With no printer installed, printing goes to a PDF file in the home folder: the first
    // name not taken of print.pdf, print-2.pdf, ..., which Print Setup proposes before the
    // first print (whether the dialog was opened or not) and after each print for the
    // next one. The message after a printed list names the file. Files the program did
    // not write keep what they hold, also one that takes the proposed name before a
    // document begins or while it prints.
    void withoutAPrinterPrintingGoesToAFreeNameInTheHomeFolder() {
        const QString home = QString::fromStdString(env->dir / "home");
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        auto freshHome = [&](const QStringList& held) {
            QVERIFY(QDir(home).removeRecursively() && QDir().mkpath(home));
            for (const QString& name : held) {
                QFile f(home + "/" + name);
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write("mine: " + name.toUtf8()) > 0);
            }
        };
        auto heldKeptWhole = [&](const QStringList& held) {
            for (const QString& name : held) {
                QFile f(home + "/" + name);
                if (!f.open(QIODevice::ReadOnly) || f.readAll() != "mine: " + name.toUtf8()) return false;
            }
            return true;
        };
        UseTitleLayout();
        struct Case {
            const char* name;
            QStringList held;  // the user's files in the home folder
            bool setupFirst;   // Print Setup opened (and cancelled) before the print
            const char* printedTo;
            const char* proposedAfter;
        };
        const Case cases[] = {
            {"an empty home folder", {}, false, "print.pdf", "print-2.pdf"},
            {"an empty home folder, Print Setup opened first", {}, true, "print.pdf", "print-2.pdf"},
            {"the user's print.pdf", {"print.pdf"}, false, "print-2.pdf", "print-3.pdf"},
            {"the user's print.pdf and print-2.pdf, Print Setup opened first", {"print.pdf", "print-2.pdf"}, true,
             "print-3.pdf", "print-4.pdf"},
        };
        for (const Case& c : cases) {
            freshHome(c.held);
            const QString printedTo = home + "/" + c.printedTo;
            QtPrinter printer(NoPrinterInstalled);
            QtReportDialogs reportDialogs(printer);
            InstallPrinter(&printer);
            if (c.setupFirst) QCOMPARE(ProposedFile(reportDialogs), printedTo);
            env->msgs.Clear();
            QCOMPARE(PrintAll("Stock"), 3);
            InstallPrinter(nullptr);
            const std::vector<std::string> told = env->msgs.Texts();
            QVERIFY2(told.size() == 1 && told[0].rfind("Printed 3 entries to PDF file: " + printedTo.toStdString() +
                                                           "\r\rTOTALS:\r\r", 0) == 0,
                     c.name);
            QCOMPARE(printer.pdfFiles, QStringList{printedTo});
            QCOMPARE(ProposedFile(reportDialogs), home + "/" + c.proposedAfter);
            QVERIFY2(heldKeptWhole(c.held), c.name);
        }
        auto hold = [&] {
            QFile f(home + "/print.pdf");
            QVERIFY(f.open(QIODevice::NewOnly) && f.write("mine: print.pdf") > 0);
        };
        for (const bool whilePrinting : {false, true}) {
            freshHome({});
            QtPrinter printer(NoPrinterInstalled);
            if (!whilePrinting) hold();
            QVERIFY(PrintLineOn(printer, "sheet"));
            if (whilePrinting) hold();
            QVERIFY(printer.EndDocument());
            QCOMPARE(printer.pdfFiles, QStringList{home + "/print-2.pdf"});
            QVERIFY(heldKeptWhole({"print.pdf"}));
        }
    }

    // OK in Print Setup on the name it proposes keeps the numbering of the run: with the
    // user's print.pdf in the home folder, OK on print-2.pdf prints there and the next
    // proposal is print-3.pdf; OK on that prints there, and print-4.pdf comes next.
    void okOnTheProposedNameKeepsTheNumbering() {
        const QString home = QString::fromStdString(env->dir / "home");
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            InstallPrinter(nullptr);
        });
        QVERIFY(QDir().mkpath(home));
        PutFileBytes(home + "/print.pdf", "mine");
        UseTitleLayout();
        QtPrinter printer(NoPrinterInstalled);
        QtReportDialogs reportDialogs(printer);
        InstallPrinter(&printer);
        for (const char* proposed : {"print-2.pdf", "print-3.pdf"}) {
            QString shown;
            ModalAnswers answers;
            answers.Then([&shown](QWidget* w) {
                auto* name = w->findChild<QLineEdit*>("filename");
                auto* buttons = w->findChild<QDialogButtonBox*>();
                QVERIFY(name && buttons);
                shown = name->text();
                buttons->button(QDialogButtonBox::Ok)->click();
            });
            reportDialogs.PrintSetup();
            QCOMPARE(answers.pending(), 0);
            QCOMPARE(shown, home + "/" + proposed);
            QCOMPARE(PrintAll("Stock"), 3);
            QCOMPARE(printer.pdfFiles.back(), home + "/" + proposed);
        }
        QCOMPARE(ProposedFile(reportDialogs), home + "/print-4.pdf");
        QCOMPARE(FileBytes(home + "/print.pdf"), QByteArray("mine"));
    }

    // A PDF file that a print replaces keeps its permissions; a new one gets those a new
    // file gets under the process's file mode mask (not those of the temporary file that
    // Qt writes, which others may not read).
    void aReplacedFileKeepsItsPermissions() {
        UseTitleLayout();
        QtPrinter printer;
        InstallPrinter(&printer);
        const mode_t oldMask = ::umask(027);
        const auto restore = qScopeGuard([oldMask] {
            ::umask(oldMask);
            InstallPrinter(nullptr);
        });
        struct Case {
            const char* name;
            int before;  // the mode of the file there before; -1: none
            int after;
        };
        const Case cases[] = {{"REPLACED.pdf", 0604, 0604}, {"NEW.pdf", -1, 0640}};
        for (const Case& c : cases) {
            const QString path = QString::fromStdString(env->dir / c.name);
            if (c.before >= 0) {
                PutFileBytes(path, "old");
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(c.before)), 0);
            }
            printer.SetPdfOutput(path);
            QCOMPARE(PrintAll("Stock"), 3);
            QCOMPARE(printer.pdfFiles.back(), path);
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            QVERIFY2((st.st_mode & 07777) == static_cast<mode_t>(c.after),
                     qPrintable(QString("%1: %2").arg(c.name).arg(st.st_mode & 07777, 0, 8)));
        }
    }

    // A document's file is on the disk before it takes its name: it is synced right before
    // the rename, whether it replaces a file (a name confirmed) or takes a free one (a name
    // proposed); when that sync fails the print fails, and the files there stay as they were.
    void theFileIsSyncedBeforeItTakesItsName() {
        UseTitleLayout();
        const QString named = QString::fromStdString(env->dir / "SYNC.pdf");
        PutFileBytes(named, "old");
        QtPrinter printer;
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] {
            RecordFaultOps(false);
            DisarmFaults();
            InstallPrinter(nullptr);
        });
        for (const bool confirmed : {true, false}) {
            const char* what = confirmed ? "a name confirmed" : "a name proposed";
            printer.SetPdfOutput(named);
            if (!confirmed) QCOMPARE(PrintAll("Stock"), 3);  // the prints below go to the names proposed after it
            RecordFaultOps(true);
            QCOMPARE(PrintAll("Stock"), 3);
            const std::string ops = RecordedFaultOps();
            const size_t sync = ops.find("SR");
            QVERIFY2(sync != std::string::npos, (std::string(what) + ": " + ops).c_str());
            PutFileBytes(named, "old");
            const QStringList before = FilesIn(env->dir.path());
            const qsizetype written = printer.pdfFiles.size();
            if (confirmed) printer.SetPdfOutput(named);
            env->msgs.Clear();
            ArmFault(static_cast<long>(sync) + 1, FaultAction::Fail, EIO);
            PrintAll("Stock");
            DisarmFaults();
            QVERIFY2(env->msgs.Texts() == std::vector<std::string>{"Printer Error."}, what);
            QVERIFY2(printer.pdfFiles.size() == written, what);
            QVERIFY2(FilesIn(env->dir.path()) == before, what);
            QVERIFY2(FileBytes(named) == "old", what);
        }
    }

    // A print that cannot be written wholly (a disk that fills up) is a printer failure:
    // "Printer Error." in place of the count, and the file named keeps what it held (here a
    // file of the user's, which Print Setup was told to replace), with nothing left beside
    // it. The writes fail as on a full disk through a limit on the size of the files the
    // process writes, which Qt's own writes of the PDF file meet like any other: at the
    // first sheet, at a middle one, and at the document's last byte. Then the same print
    // goes through to that file.
    void aPrintThatCannotBeWrittenWhollyIsAPrinterError() {
        OpenNumberedList(6, 4);
        const QString named = QString::fromStdString(env->dir / "FULL.pdf");
        auto contents = [&named] { return FileBytes(named); };
        QtPrinter printer;
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] { InstallPrinter(nullptr); });
        printer.SetPdfOutput(named);
        QCOMPARE(PrintAll("Stock"), 9);
        const QByteArray whole = contents();
        // Where each sheet's page is written.
        std::vector<qint64> sheets;
        for (qint64 at = whole.indexOf("/Type /Page\n"); at >= 0; at = whole.indexOf("/Type /Page\n", at + 1))
            sheets.push_back(at);
        QVERIFY(sheets.size() >= 3);
        const QByteArray old = "the user's own file";
        {
            QFile f(named);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        const QStringList before = QDir(QString::fromStdString(env->dir.path())).entryList(QDir::Files);
        struct Case {
            const char* where;
            qint64 limit;  // bytes a file can grow to
        };
        const Case cases[] = {
            {"at the first sheet", sheets.front() + 4},
            {"at a middle sheet", sheets[sheets.size() / 2] + 4},
            {"at the document's end", whole.size() - 1},
        };
        for (const Case& c : cases) {
            printer.SetPdfOutput(named);  // as after Print Setup's question was answered Yes
            env->msgs.Clear();
            {
                FileSizeLimit full(c.limit);
                PrintAll("Stock");
            }
            QVERIFY2(env->msgs.Texts() == std::vector<std::string>{"Printer Error."}, c.where);
            QVERIFY2(contents() == old, c.where);
            QCOMPARE(QDir(QString::fromStdString(env->dir.path())).entryList(QDir::Files), before);
            QCOMPARE(printer.pdfFiles.size(), 1);
            QVERIFY(printer.Document() == nullptr);
            QVERIFY(printer.DocumentFile().empty());
        }
        env->msgs.Clear();
        QCOMPARE(PrintAll("Stock"), 9);
        QCOMPARE(contents().size(), whole.size());
        QVERIFY(PdfFileIsWhole(named));
        QCOMPARE(env->msgs.Texts().size(), size_t(1));
        QCOMPARE(env->msgs.Texts()[0].rfind("Printed 9 entries to PDF file: " + named.toStdString(), 0), size_t(0));
    }

    // A list whose document fails is over: the failure is told once, in place of the
    // count; nothing of the list prints after it and no later line starts a new document;
    // the file named (one of the user's, which Print Setup was told to replace) keeps what
    // it held, and nothing is left beside it. The disk fills where a sheet begins with the
    // element named: the printer's write of that sheet fails (Qt writes the file at the
    // start of a document, at each further sheet and at the end; the file layer's fault
    // point fails the k-th of those writes as a full disk does). Each case is printed
    // whole first, to show that the element begins that sheet.
    void aListWhoseDocumentFailsIsOver() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        CloseFile(gDataFile);
        OpenShop(30);
        UseTitleLayout();
        const QString named = QString::fromStdString(env->dir / "OVER.pdf");
        const QByteArray old = "the user's own file";
        const auto uninstall = qScopeGuard([] {
            DisarmFaults();
            InstallPrinter(nullptr);
            gPrinterFontName.clear();
        });
        auto pages = [](int length, int numbers, int headings) {
            gSettings.PageLength = static_cast<int16_t>(length);
            gSettings.PageNumbers = static_cast<int16_t>(numbers);
            gSettings.ColumnHeadings = static_cast<int16_t>(headings);
        };
        // The entries that fill the first sheet of a large chosen font but for the title
        // block and the blank line before the totals, so that the totals begin the second.
        auto totalsBeginASheet = [](QtPrinter& printer) {
            gPrinterFontName = "DejaVu Sans Mono";
            gPrinterFontSize = 36;
            ApplyPrinterFont();
            printer.SetPageLines(PageLinesAtMost() + TotalsBlockLines());
            return printer.SheetLines() - 2;
        };
        struct Case {
            const char* where;
            std::function<int(QtPrinter&)> set;  // sets the list up; the entries to list
            int sheet;                 // the sheet whose write fails
            const char* begins;        // its first word when the list prints whole ("": the end)
            const char* told;
            int beeps;
        };
        const Case cases[] = {
            {"the title", [&](QtPrinter&) { pages(4, 2, 1); return 9; }, 1, "Stock", "Printer error. Please try again.", 0},
            {"a page-number line", [&](QtPrinter&) { pages(4, 2, 1); return 9; }, 2, "2", "Printer Error.", 1},
            {"a heading", [&](QtPrinter&) { pages(4, 1, 1); return 9; }, 2, "Title", "Printer Error", 0},
            {"an entry line", [&](QtPrinter&) { pages(4, 1, 0); return 9; }, 2, "Zed", "Printer Error", 0},
            {"the totals", [&](QtPrinter& p) { pages(500, 1, 0); return totalsBeginASheet(p); }, 2, "TOTAL",
             "Printer Error.", 0},
            {"the document's end", [&](QtPrinter&) { pages(60, 2, 1); return 9; }, 2, "", "Printer Error.", 0},
        };
        for (const Case& c : cases) {
            gPrinterFontName.clear();
            QtPrinter printer;
            InstallPrinter(&printer);
            const int entries = c.set(printer);
            printer.SetPdfOutput(named);
            QVERIFY2(PrintAll("Stock", entries) == entries, c.where);
            const QStringList sheets = SheetTexts(named);
            const bool ends = *c.begins == '\0';
            QVERIFY2(ends ? sheets.size() == c.sheet - 1 : sheets.size() >= c.sheet, c.where);
            if (!ends) QVERIFY2(Words(sheets[c.sheet - 1].toStdString()).front() == c.begins, c.where);

            PutFileBytes(named, old);
            const QStringList before = FilesIn(env->dir.path());
            const qsizetype written = printer.pdfFiles.size();
            printer.SetPdfOutput(named);  // as after Print Setup's question was answered Yes
            env->msgs.Clear();
            ArmFault(c.sheet, FaultAction::Fail, ENOSPC);
            PrintAll("Stock", entries);
            DisarmFaults();
            QVERIFY2(env->msgs.Texts() == std::vector<std::string>{c.told}, c.where);
            QVERIFY2(env->msgs.beeps == c.beeps, c.where);
            QVERIFY2(printer.Document() == nullptr, c.where);
            QVERIFY2(printer.pdfFiles.size() == written, c.where);
            QVERIFY2(FileBytes(named) == old, c.where);
            QVERIFY2(FilesIn(env->dir.path()) == before, c.where);
            InstallPrinter(nullptr);
        }
    }

    // The same on a disk that fills up indeed (a limit on the size of the files the process
    // writes, which Qt's own writes meet), in the middle of a list long enough that Qt
    // writes sheets out before its end: the failure comes at a page break, at the
    // page-number line that begins a sheet, and the list is over there.
    void aListWhoseDiskFillsAtAPageBreakIsOver() {
        OpenNumberedList(3000, 20);
        const QString named = QString::fromStdString(env->dir / "FILLS.pdf");
        QtPrinter printer;
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] { InstallPrinter(nullptr); });
        const QStringList before = FilesIn(env->dir.path());
        printer.SetPdfOutput(named);
        env->msgs.Clear();
        {
            FileSizeLimit full(2000);
            PrintAll("Stock");
        }
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error."});
        QCOMPARE(env->msgs.beeps, 1);  // told at a page break, not at the end
        QVERIFY(printer.Document() == nullptr);
        QVERIFY(printer.pdfFiles.isEmpty());
        QCOMPARE(FilesIn(env->dir.path()), before);
    }

    // File > Exit with sheets of Print Current Entry not ejected, on a disk that has filled
    // up meanwhile (the printer's write of the document's end fails, as on a full disk):
    // "Printer Error." before the program ends, no file left, and the rest of the shutdown
    // as ever (the catalog's file closed, its header written).
    void exitTellsOfSheetsItCouldNotPrint() {
        StartWithTheShop();
        const QString named = QString::fromStdString(env->dir / "EXIT.pdf");
        QtPrinter printer;
        printer.SetPdfOutput(named);
        InstallPrinter(&printer);
        const auto uninstall = qScopeGuard([] {
            DisarmFaults();
            InstallPrinter(nullptr);
        });
        auto w = StartMainWindow();
        QVERIFY(w);
        for (int n : {1, 2}) {
            UseEntry(n);
            w->mnuVPrintEntry->trigger();
        }
        QVERIFY(printer.Document() != nullptr);
        gHeader.EntryCount = 2;  // as if the count had changed while the program ran
        QCOMPARE(FilesIn(env->dir.path()).filter("EXIT.pdf").size(), 1);  // the file being written
        env->msgs.Clear();
        ArmFault(1, FaultAction::Fail, ENOSPC);  // the first write of the shutdown: the document's end
        w->mnuFExit->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Printer Error."});
        QVERIFY(printer.Document() == nullptr);
        QCOMPARE(FilesIn(env->dir.path()).filter("EXIT.pdf"), QStringList());  // nor the file being written
        QCOMPARE(gDataFile, 0);
        CatalogHeader h;
        FieldDefs defs;
        LoadCatalogDefinition(env->dir.path(), "SHOP", defs, h);
        QCOMPARE(h.EntryCount, 2);
    }

    // Reports > Setup > Fonts opens on the regular face of the font in use: OK without a
    // change chooses DejaVu Sans Mono, upright at normal weight, and a list then prints in
    // that face. After the bold face was chosen, the dialog opens on the bold face.
    void theFontDialogOpensOnTheFaceInUse() {
        if (QStandardPaths::findExecutable("pdffonts").isEmpty()) QSKIP("pdffonts is not installed");
        QtPrinter printer;
        QtReportDialogs reportDialogs(printer);
        InstallPrinter(&printer);
        InstallReportDialogs(&reportDialogs);
        const auto uninstall = qScopeGuard([] {
            InstallReportDialogs(nullptr);
            InstallPrinter(nullptr);
            gPrinterFontName.clear();
        });
        QFont opened;
        ChooseFontInReportSetup([&opened](QFontDialog* dialog) { opened = dialog->currentFont(); });
        QCOMPARE(QFontInfo(opened).family(), QString("DejaVu Sans Mono"));
        QVERIFY(!opened.italic());
        QCOMPARE(opened.weight(), QFont::Normal);
        QCOMPARE(gPrinterFontName, std::string("DejaVu Sans Mono"));
        QVERIFY(!gPrinterFontItalic && !gPrinterFontBold);
        const QString pdf = QString::fromStdString(env->dir / "FACE.pdf");
        printer.SetPdfOutput(pdf);
        UseTitleLayout();
        QCOMPARE(PrintAll("Stock"), 3);
        QCOMPARE(PdfFontNames(pdf), QStringList{"DejaVuSansMono"});

        InstallReportDialogs(&reportDialogs);  // the list had dialogs of its own
        ChooseFontInReportSetup([](QFontDialog* dialog) {
            QFont bold = dialog->currentFont();
            bold.setBold(true);
            bold.setStyleName(QString());
            dialog->setCurrentFont(bold);
        });
        QVERIFY(gPrinterFontBold && !gPrinterFontItalic);
        ChooseFontInReportSetup([&opened](QFontDialog* dialog) { opened = dialog->currentFont(); });
        QCOMPARE(opened.weight(), QFont::Bold);
        QVERIFY(!opened.italic());
    }

    void readOnlyUseLeavesOnlyCancel() {
        gSharedSettings.SecurityCode = -1;
        TextScreen screen;
        RunSetup(screen, [](frmReportDest* f) {
            QCOMPARE(f->txtPageLength->text(), QString("60"));
            QVERIFY(f->txtPageLength->isReadOnly());
            for (QWidget* w : std::initializer_list<QWidget*>{f->cmdOK, f->cmdFonts, f->optPrinter, f->chkDashed, f->optSingle})
                QVERIFY(!w->isEnabled());
            QVERIFY(f->cmdCancel->isEnabled());
            ClickButton(f, "cmdCancel");
        });
        QVERIFY(gDialogCancelled);
    }

    void chosenFontStaysWhenTheDialogIsCancelled() {
        RecordingPrinter printer;
        ScriptedReportDialogs dialogs;
        dialogs.Font({"Courier", 400, false, true}, 11);
        TextScreen screen;
        RunSetup(screen, [](frmReportDest* f) {
            ClickButton(f, "cmdFonts");
            ClickButton(f, "cmdCancel");
        });
        QCOMPARE(gPrinterFontName, std::string("Courier"));
        QCOMPARE(gPrinterFontSize, 11);
        QVERIFY(gPrinterFontUnderline);
        QVERIFY(printer.OpenDocument() != nullptr);
    }

    void titleDialogNeedsATitleOrNoTitle() {
        frmRTitle form;
        ModalAnswers answers;
        answers.Then([&](QWidget*) {
            ClickButton(&form, "cmdOK");
            QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"Please enter a title. Press CANCEL for no title."});
            QVERIFY(form.isVisible());
            form.txtRptTitle->setText("Stock");
            ClickButton(&form, "cmdOK");
        }, "frmRTitle");
        form.exec();
        QVERIFY(!gDialogCancelled);
        QCOMPARE(form.txtRptTitle->maxLength(), 130);
        answers.Then([&](QWidget*) { QTest::keyClick(&form, Qt::Key_Escape); }, "frmRTitle");
        form.exec();
        QVERIFY(gDialogCancelled);
    }

    // The main window's Totals, Print Current Entry and Eject Page, and Reports > Setup.
    void mainWindowCommands() {
        StartWithTheShop();
        RecordingPrinter printer;
        auto w = StartMainWindow();
        QVERIFY(w);
        env->msgs.Clear();
        w->mnuVTotals->trigger();
        QVERIFY(w->isEnabled());
        QCOMPARE(env->msgs.Texts(), std::vector<std::string>{"\r\rTOTALS:\r\rPrice         \t\t:\t16.50\r"});
        gCurrentEntry = 2;
        ReadEntry(gEntry, gHeader, 2, gDataFile);
        w->mnuVPrintEntry->trigger();
        w->mnuFEjectPage->trigger();
        QCOMPARE(printer.Transcript(), std::string("=== document\n--- page 1\n|Red Sky|\n"));
        ModalAnswers answers;
        answers.Then([](QWidget* f) {
            auto* form = qobject_cast<frmReportDest*>(f);
            form->optPrinter->click();
            form->txtQVMaxLines->setText("100");
            ClickButton(f, "cmdOK");
            if (f->isVisible()) ClickButton(f, "cmdCancel");
        }, "frmReportDest");
        w->mnuOSetup->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(w->PanelText("RptDest"), std::string("PRINTER"));
        QCOMPARE(gReportDest, int(kDestPrinter));
    }

    // A document with nothing printed writes no file; each further document of the run
    // goes to a file of its own.
    void qtPrinterDocumentsAndTheirFiles() {
        const QString pdf = QString::fromStdString(env->dir / "OUT.pdf");
        QtPrinter printer;
        printer.SetPdfOutput(pdf);
        QVERIFY(printer.Print(""));  // opens the document, as the printer font does
        QVERIFY(printer.EndDocument());
        QVERIFY(printer.pdfFiles.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QStringList ended;  // the file each document ended in, as the printer tells it
        for (const char* text : {"first", "second", "third"}) {
            QVERIFY(PrintLineOn(printer, text));
            QVERIFY(printer.EndDocument());
            ended << QString::fromStdString(printer.DocumentFile());
        }
        const QString base = QString::fromStdString(env->dir / "OUT");
        QCOMPARE(printer.pdfFiles, (QStringList{pdf, base + "-2.pdf", base + "-3.pdf"}));
        QCOMPARE(ended, printer.pdfFiles);
        for (const QString& f : printer.pdfFiles) QVERIFY(QFile::exists(f));
        // Ending with no document open ends none, in no file.
        QVERIFY(printer.EndDocument());
        QVERIFY(printer.DocumentFile().empty());
    }

    // Each document takes every setting the setup holds when it starts, so that a Print
    // Setup between two documents changes the next one; each goes to a PDF file of its own.
    // (A PDF printer keeps no duplex mode, so that one is not seen here.)
    void qtPrinterCarriesTheSetupToEachDocument() {
        struct Settings {
            QPageSize::PageSizeId size;
            QPageLayout::Orientation orientation;
            QMarginsF margins;  // millimetres
            bool fullPage;
            int resolution;
            QPrinter::PaperSource source;
            bool collate;
            int copies;
            QPrinter::PageOrder order;
            QPrinter::ColorMode color;
            bool embedFonts;
            int from, to;  // 0, 0: all pages
            const char* pageSize;  // of the PDF, as pdfinfo tells it
        };
        const Settings documents[] = {
            {QPageSize::A5, QPageLayout::Landscape, {10, 12, 14, 16}, true, 300, QPrinter::Envelope, false, 3,
             QPrinter::LastPageFirst, QPrinter::GrayScale, false, 2, 3, "595 x 420 pts"},
            {QPageSize::Letter, QPageLayout::Portrait, {5, 6, 7, 8}, false, 600, QPrinter::Manual, true, 1,
             QPrinter::FirstPageFirst, QPrinter::Color, true, 0, 0, "612 x 792 pts"},
        };
        const QString pdf = QString::fromStdString(env->dir / "SET.pdf");
        QtPrinter printer;
        printer.SetPdfOutput(pdf);
        for (const Settings& s : documents) {
            QPrinter& setup = printer.Setup();
            setup.setPageLayout(QPageLayout(QPageSize(s.size), s.orientation, s.margins, QPageLayout::Millimeter));
            setup.setFullPage(s.fullPage);
            setup.setResolution(s.resolution);
            setup.setPaperSource(s.source);
            setup.setCollateCopies(s.collate);
            setup.setCopyCount(s.copies);
            setup.setPageOrder(s.order);
            setup.setColorMode(s.color);
            setup.setFontEmbeddingEnabled(s.embedFonts);
            if (s.from > 0) {
                setup.setPrintRange(QPrinter::PageRange);
                setup.setFromTo(s.from, s.to);
            } else {
                setup.setPrintRange(QPrinter::AllPages);
                setup.setPageRanges(QPageRanges());
            }
            QVERIFY(PrintLineOn(printer, "carried"));
            const QPrinter* doc = printer.Document();
            QVERIFY(doc != nullptr);
            QCOMPARE(doc->outputFormat(), QPrinter::PdfFormat);
            QCOMPARE(doc->pageLayout().pageSize().id(), s.size);
            QCOMPARE(doc->pageLayout().orientation(), s.orientation);
            QCOMPARE(doc->pageLayout().margins(QPageLayout::Millimeter), s.margins);
            QCOMPARE(doc->fullPage(), s.fullPage);
            QCOMPARE(doc->resolution(), s.resolution);
            QCOMPARE(doc->paperSource(), s.source);
            QCOMPARE(doc->collateCopies(), s.collate);
            QCOMPARE(doc->copyCount(), s.copies);
            QCOMPARE(doc->pageOrder(), s.order);
            QCOMPARE(doc->colorMode(), s.color);
            QCOMPARE(doc->fontEmbeddingEnabled(), s.embedFonts);
            QCOMPARE(doc->printRange(), s.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
            QCOMPARE(doc->fromPage(), s.from);
            QCOMPARE(doc->toPage(), s.to);
            QCOMPARE(doc->docName(), QString("ZEL"));
            QVERIFY(printer.EndDocument());
        }
        const QString base = QString::fromStdString(env->dir / "SET");
        QCOMPARE(printer.pdfFiles, (QStringList{pdf, base + "-2.pdf"}));
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) QSKIP("pdfinfo is not installed");
        for (int i = 0; i < 2; ++i) {
            QProcess info;
            info.start("pdfinfo", {printer.pdfFiles[i]});
            QVERIFY(info.waitForFinished());
            const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
            const QRegularExpression size(QString("Page size:\\s+") + documents[i].pageSize);
            QVERIFY2(text.contains(size), qPrintable(text));
        }
    }

    // The same list through the recording printer and through the Qt printer into a PDF:
    // the same pages with the same words.
    void printedListInAPdfMatchesTheRecording() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        gSettings.ColumnHeadings = 1;
        gSettings.PageNumbers = 2;
        gSettings.PageLength = 6;
        gSettings.TopMargin = 1;
        RptLayout l{};
        for (RptField& f : l) f.Lines = 2;
        l[0] = {{}, 12, 1, 1, 2, {}};
        l[1] = {{}, 10, 2, 5, 2, {}};
        l[21] = {{}, 3, 2, 1, 2, {}};
        gActiveLayout = l;
        std::vector<std::vector<std::string>> expected;
        {
            RecordingPrinter recorder;
            QCOMPARE(PrintAll("Stock List"), 3);
            QCOMPARE(recorder.documents.size(), size_t(1));
            for (const auto& page : recorder.documents[0].pages) {
                std::string text;
                for (const auto& line : page) text += line + "\n";
                expected.push_back(Words(text));
            }
        }
        const QString pdf = QString::fromStdString(env->dir / "LIST.pdf");
        {
            QtPrinter printer;
            printer.SetPdfOutput(pdf);
            InstallPrinter(&printer);
            QCOMPARE(PrintAll("Stock List"), 3);
            InstallPrinter(nullptr);
            QCOMPARE(printer.pdfFiles, QStringList{pdf});
        }
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished());
        const QString infoText = QString::fromLocal8Bit(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(expected.size()))), qPrintable(infoText));
        for (size_t p = 0; p < expected.size(); ++p) {
            QProcess text;
            const QString page = QString::number(p + 1);
            text.start("pdftotext", {"-layout", "-f", page, "-l", page, pdf, "-"});
            QVERIFY(text.waitForFinished());
            QCOMPARE(Words(text.readAllStandardOutput().toStdString()), expected[p]);
        }
    }
};

QTEST_MAIN(ReportOutputFormsTest)
#include "tst_reportoutput.moc"
