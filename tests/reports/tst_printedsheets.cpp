// Printed lists read back from PDF files, sheet by sheet. While the user has chosen no
// font, every page keeps to one sheet at any page length, on A4 and Letter, with its page
// number at the top and the totals on the last page; a font the user chose keeps its
// size, and a page too long for it runs on over further sheets, never onto a blank one.
// No line is drawn below a sheet's printable area. ctest runs this program once under
// each font configuration of tests/fixtures/fonts, each of which makes another font the
// desktop's monospace font (ZEL_MONOSPACE names it), so that none of them shows here.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <array>

#include "platform/qt_printer.h"
#include "platform/scripted_printer.h"
#include "reports/printcommands.h"
#include "reports/printed_pdf.h"
#include "reports/reportengine.h"
#include "reports/standardformat.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/text1252.h"
#include "support/catalogkit.h"
#include "support/qt_zelcase.h"

namespace {

constexpr QPageSize::PageSizeId kPapers[] = {QPageSize::A4, QPageSize::Letter};

bool PrintLineOn(PrinterSink& p, const std::string& text) { return p.Print(text) && p.EndLine(); }

QString PaperName(QPageSize::PageSizeId paper) { return paper == QPageSize::A4 ? "A4" : "Letter"; }

// A list as the recording printer keeps it: the words of each page, and each page's lines
// up to the last one that shows.
struct RecordedList {
    int32_t count = 0;
    std::vector<std::vector<std::string>> pages;
    std::vector<int> shownLines;
};

RecordedList RecordList(int32_t entries = INT32_MAX) {
    RecordedList list;
    RecordingPrinter recorder;
    list.count = PrintAll("Songs", entries);
    if (recorder.documents.size() != 1) return list;
    for (const auto& page : recorder.documents[0].pages) {
        std::string text;
        int shown = 0;
        for (size_t k = 0; k < page.size(); ++k) {
            text += page[k] + "\n";
            if (page[k].find_first_not_of(' ') != std::string::npos) shown = static_cast<int>(k) + 1;
        }
        list.pages.push_back(Words(Utf8FromAnsi(text)));  // as pdftotext gives it
        list.shownLines.push_back(shown);
    }
    return list;
}

// The list printed by the Qt printer into a PDF file on that paper.
struct PrintedList {
    int32_t count = 0;
    int sheetLines = 0;  // the lines a sheet held
    QFont font;          // the font the lines were printed in
};

PrintedList PrintToPdf(const QString& pdf, QPageSize::PageSizeId paper, int32_t entries = INT32_MAX) {
    QFile::remove(pdf);
    PrintedList printed;
    QtPrinter printer;
    printer.SetPdfOutput(pdf);
    printer.Setup().setPageSize(QPageSize(paper));
    InstallPrinter(&printer);
    printed.count = PrintAll("Songs", entries);
    InstallPrinter(nullptr);
    printed.sheetLines = printer.SheetLines();
    printed.font = printer.SheetFont();
    return printed;
}

// The lines of a sheet that show.
QStringList ShownLines(const QString& sheet) {
    QStringList lines = sheet.split('\n');
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines;
}

// What keeps the sheets from being the pages one to one, each page on a sheet of its own
// that begins with its number (the first with the title and "1") and holds the page's
// words; empty when they are.
QString SheetsAgainstPages(const QStringList& sheets, const RecordedList& list) {
    if (sheets.size() != static_cast<int>(list.pages.size()))
        return QString("%1 sheets for %2 pages").arg(sheets.size()).arg(list.pages.size());
    for (int k = 0; k < sheets.size(); ++k) {
        const QStringList lines = ShownLines(sheets[k]);
        if (lines.isEmpty()) return QString("sheet %1 is blank").arg(k + 1);
        const std::vector<std::string> top = LineWords(lines[0]);
        const std::string number = std::to_string(k + 1);
        if (k == 0 ? top.back() != number : top != std::vector<std::string>{number})
            return QString("sheet %1 begins with \"%2\"").arg(k + 1).arg(lines[0].simplified());
        std::vector<std::string> words;
        for (const QString& line : lines)
            for (const std::string& w : LineWords(line)) words.push_back(w);
        if (words != list.pages[static_cast<size_t>(k)]) return QString("sheet %1 differs from its page").arg(k + 1);
    }
    return {};
}

// What keeps the sheets from being the pages run on over further sheets of sheetLines
// lines, never onto a blank one, each page beginning a sheet with its number; empty when
// they are.
QString SheetsAgainstRunOnPages(const QStringList& sheets, const RecordedList& list, int sheetLines) {
    int expected = 0;
    for (int shown : list.shownLines) expected += (shown + sheetLines - 1) / sheetLines;
    if (sheets.size() != expected) return QString("%1 sheets where %2 are due").arg(sheets.size()).arg(expected);
    std::vector<std::vector<std::string>> printed;
    for (const QString& sheet : sheets) {
        const QStringList lines = ShownLines(sheet);
        if (lines.isEmpty()) return "a blank sheet";
        const bool begins =
            printed.empty() || LineWords(lines[0]) == std::vector<std::string>{std::to_string(printed.size() + 1)};
        if (begins) printed.emplace_back();
        for (const QString& line : lines)
            for (const std::string& w : LineWords(line)) printed.back().push_back(w);
    }
    return printed == list.pages ? QString() : QString("the sheets do not hold the pages' words");
}

// The words of a PDF file with their boxes (points from the paper's top left), and the
// sheet each is on (from 0), as pdftotext -bbox gives them.
struct WordBox {
    int sheet;
    QString text;
    double left, top, right, bottom;
};

std::vector<WordBox> WordBoxes(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    text.waitForFinished(-1);
    static const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<WordBox> boxes;
    int sheet = -1;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
        if (line.trimmed().startsWith("<page ")) ++sheet;
        const auto m = word.match(line);
        if (m.hasMatch())
            boxes.push_back({sheet, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return boxes;
}

// The printed lines of a PDF file, sheet after sheet, top to bottom: the words that stand
// on one line (the same top), left to right.
std::vector<std::vector<WordBox>> PrintedLines(const QString& pdf) {
    std::vector<WordBox> boxes = WordBoxes(pdf);
    std::stable_sort(boxes.begin(), boxes.end(), [](const WordBox& a, const WordBox& b) {
        return a.sheet != b.sheet ? a.sheet < b.sheet : a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<std::vector<WordBox>> lines;
    for (const WordBox& w : boxes) {
        if (lines.empty() || lines.back()[0].sheet != w.sheet || lines.back()[0].top != w.top) lines.emplace_back();
        lines.back().push_back(w);
    }
    return lines;
}

std::vector<std::string> WordsOf(const std::vector<WordBox>& line) {
    std::vector<std::string> words;
    for (const WordBox& w : line) words.push_back(w.text.toStdString());
    return words;
}

// What keeps a PDF file's printed lines from holding every line of an ASCII report that
// shows, in order, and from standing inside the printable area (points); empty when
// they do.
QString AsciiAgainstPrinted(const std::vector<std::string>& ascii, const std::vector<std::vector<WordBox>>& printed,
                            const QRectF& area) {
    for (const auto& line : printed)
        for (const WordBox& w : line)
            if (w.left < area.left() - 0.05 || w.right > area.right() + 0.05 || w.top < area.top() - 0.05 ||
                w.bottom > area.bottom() + 0.05)
                return QString("\"%1\" on sheet %2 stands at %3..%4 across, %5..%6 down")
                    .arg(w.text)
                    .arg(w.sheet + 1)
                    .arg(w.left)
                    .arg(w.right)
                    .arg(w.top)
                    .arg(w.bottom);
    size_t next = 0;
    for (const std::string& line : ascii) {
        const std::vector<std::string> words = Words(Utf8FromAnsi(line));
        if (words.empty()) continue;
        while (next < printed.size() && WordsOf(printed[next]) != words) ++next;
        if (next == printed.size()) return QString("no printed line \"%1\"").arg(QString::fromStdString(line));
        ++next;
    }
    return {};
}

// Layouts of the 64 songs of OpenSongs.
RptLayout FourLines() {  // three lines of two fields, the fourth blank
    RptLayout l{};
    for (RptField& f : l) f.Lines = 4;
    l[0] = {{}, 30, 1, 1, 4, {}};
    l[3] = {{}, 4, 1, 49, 4, {}};
    l[1] = {{}, 24, 2, 1, 4, {}};
    l[4] = {{}, 12, 2, 49, 4, {}};
    l[2] = {{}, 30, 3, 1, 4, {}};
    l[5] = {{}, 6, 3, 49, 4, {}};
    return l;
}

RptLayout Tallest() {  // 21 lines, the first and the last showing
    RptLayout l{};
    for (RptField& f : l) f.Lines = 21;
    l[0] = {{}, 30, 1, 1, 21, {}};
    l[1] = {{}, 24, 21, 1, 21, {}};
    return l;
}

RptLayout Tall() {  // 21 lines, only the first showing
    RptLayout l = Tallest();
    l[1] = RptField{{}, 24, 0, 0, 21, {}};
    return l;
}

// A layout of items (slot, row, column, width) on lines per entry.
RptLayout LayoutOf(std::initializer_list<std::array<int, 4>> items, int lines) {
    RptLayout l{};
    for (RptField& f : l) f.Lines = static_cast<int16_t>(lines);
    for (const auto& [slot, row, col, width] : items)
        l[static_cast<size_t>(slot)] = {{}, static_cast<int16_t>(width), static_cast<int16_t>(row),
                                        static_cast<int16_t>(col), static_cast<int16_t>(lines), {}};
    return l;
}

// One line: the six fields of a song side by side out to column 111, the sum field last.
RptLayout OneLineTo111() { return LayoutOf({{0, 1, 1, 30}, {1, 1, 32, 24}, {2, 1, 57, 30}, {3, 1, 88, 4}, {4, 1, 93, 12}, {5, 1, 106, 6}}, 1); }

// Two lines with titles on out to column 255, the last a line buffer holds: the album at
// column 210 (its title and 30 characters), the artist and the entry number far right
// on the second.
RptLayout TwoLinesTo255() { return LayoutOf({{0, 1, 1, 30}, {2, 1, 210, 30}, {1, 2, 100, 24}, {21, 2, 200, 6}}, 2); }

RptLayout OneLine() {
    RptLayout l{};
    for (RptField& f : l) f.Lines = 1;
    l[0] = {{}, 30, 1, 1, 1, {}};
    return l;
}

}  // namespace

class PrintedSheetsTest : public QObject {
    Q_OBJECT
    QtZelCaseHolder env;

    // Makes and opens the song catalog name of these songs (the six fields of a song, the
    // last a sum field), with its report of the same name: page numbers on, continuous paper.
    void OpenSongCatalog(const char* name, const std::vector<std::vector<std::string>>& songs) {
        MakeTestCatalog(env->dir.path(), name,
                        {{"Title", 30, kKeyField}, {"Artist", 24, kKeyField}, {"Album", 30}, {"Year", 4},
                         {"Genre", 12}, {"Minutes", 6, kSumField}},
                        songs, name);
        gCatalogName = name;
        gDataFile = OpenCatalog(env->dir.path(), name);
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings(name, gSettings);
        gReportName = name;
        gActiveLayoutHeader = RptField{};
        gSettings.PageNumbers = 2;
        gPaperOption = kPaperContinuous;
    }

    // 64 songs with a sum field, titles on and page numbers on.
    void OpenSongs() {
        std::vector<std::vector<std::string>> songs;
        for (int n = 1; n <= 64; ++n) {
            const std::string k = std::to_string(n);
            songs.push_back({"Song " + k, "Artist " + k, "Album " + k, std::to_string(1960 + n), "Folk", "3.45"});
        }
        OpenSongCatalog("SONGS", songs);
        gActiveLayoutHeader.Width = 1;
    }

    // 20 songs whose every field is full to its length with one word (the sum field with
    // minutes, six characters), titles off and page numbers on.
    void OpenFullSongs(const char* minutes) {
        std::vector<std::vector<std::string>> songs;
        auto full = [](const std::string& word, size_t length) { return (word + std::string(length, 'x')).substr(0, length); };
        for (int n = 1; n <= 20; ++n) {
            const std::string k = std::to_string(n);
            songs.push_back({full("Title" + k, 30), full("Artist" + k, 24), full("Album" + k, 30), std::to_string(1960 + n),
                             full("Genre" + k, 12), minutes});
        }
        OpenSongCatalog("FULL", songs);
        gSettings.TopMargin = 0;
    }

private slots:
    // The font configuration this run is under is in effect.
    void initTestCase() {
        const QString expected = qEnvironmentVariable("ZEL_MONOSPACE");
        if (expected.isEmpty()) return;
        const QString monospace = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
        QVERIFY2(monospace.startsWith(expected), qPrintable(monospace));
    }

    void init() {
        env.Start();
        SetNumberSeparators({",", "."});
    }
    void cleanup() {
        InstallPrinter(nullptr);
        gPrinterFontName.clear();
        env.Stop();
    }

    // Lists with a title and page numbers to PDF on A4 and Letter, read back sheet by sheet.
    // With the printer's own font, each page of every length keeps to one sheet: four-line
    // entries (the last line blank) with headings and dashed lines, as the sample's report;
    // the tallest page the page logic makes (a top margin, 23 lines an entry with its dashed
    // line and Lock Top Line blank line, the entry by which the page runs over, the
    // page-number line) from the shortest page length to the longest; tall entries that end
    // in 20 blank lines; a last page as tall as a page gets, with the totals below it. In a
    // font the user chose, at its size, longer pages run on over further sheets, never onto
    // a blank one (some page ends in blank lines past a sheet's bottom whatever a sheet
    // holds), and each page begins a sheet with its number.
    void printedPagesKeepToTheirSheets() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        if (QStandardPaths::findExecutable("pdffonts").isEmpty()) QSKIP("pdffonts is not installed");
        OpenSongs();
        const RptLayout fourLines = FourLines(), tallest = Tallest(), tall = Tall();
        struct Case {
            const char* name;
            const RptLayout& layout;
            int length, margin, headings, dashed, lock;
            int chosenPoints;  // 0: no font chosen
            int32_t entries;   // listed from the first (each sheet of a PDF costs time)
        };
        const Case cases[] = {
            {"four-line entries, default length", fourLines, 60, 0, 1, 1, 0, 0, 64},
            {"tallest page, default length", tallest, 60, 13, 0, 1, 1, 0, 64},
            {"tallest page, 4 lines", tallest, 4, 4, 1, 1, 1, 0, 6},
            {"four-line entries, 5 lines", fourLines, 5, 2, 1, 1, 0, 0, 6},
            {"four-line entries, 33 lines", fourLines, 33, 0, 0, 1, 2, 0, 64},
            {"tall entries, 80 lines", tall, 80, 0, 0, 0, 0, 0, 24},
            {"tall entries, 97 lines", tall, 97, 0, 0, 1, 0, 0, 24},
            {"four-line entries, 120 lines", fourLines, 120, 0, 1, 1, 0, 0, 64},
            {"four-line entries, 96 lines, the last page at its tallest", fourLines, 96, 0, 0, 1, 0, 0, 39},
            {"tallest page, 150 lines", tallest, 150, 20, 1, 1, 1, 0, 24},
            {"tall entries, 263 lines", tall, 263, 0, 0, 0, 0, 0, 64},
            {"tallest page, 377 lines", tallest, 377, 99, 1, 1, 1, 0, 64},
            {"tallest page, 500 lines", tallest, 500, 0, 1, 1, 1, 0, 64},
            {"four-line entries, 120 lines, font chosen", fourLines, 120, 0, 1, 1, 0, 10, 64},
            {"tall entries, 80 lines, font chosen", tall, 80, 0, 0, 0, 0, 10, 64},
            {"tall entries, 100 lines, font chosen", tall, 100, 0, 0, 0, 0, 10, 64},
            {"tall entries, 120 lines, font chosen", tall, 120, 0, 0, 0, 0, 10, 64},
        };
        const QString pdf = QString::fromStdString(env->dir / "SHEETS.pdf");
        for (const Case& c : cases) {
            gActiveLayout = c.layout;
            gSettings.PageLength = static_cast<int16_t>(c.length);
            gSettings.TopMargin = static_cast<int16_t>(c.margin);
            gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
            gSettings.DashedLine = static_cast<int16_t>(c.dashed);
            gSettings.LockTopLine = static_cast<int16_t>(c.lock);
            gPrinterFontName = c.chosenPoints > 0 ? "DejaVu Sans Mono" : "";
            gPrinterFontSize = c.chosenPoints;
            const RecordedList list = RecordList(c.entries);
            QCOMPARE(list.count, c.entries);
            for (const QPageSize::PageSizeId paper : kPapers) {
                const QString name = QString("%1 on %2").arg(c.name, PaperName(paper));
                const PrintedList printed = PrintToPdf(pdf, paper, c.entries);
                QCOMPARE(printed.count, c.entries);
                const QStringList sheets = SheetTexts(pdf);
                QString fault;
                if (c.chosenPoints == 0) {
                    fault = SheetsAgainstPages(sheets, list);
                } else {
                    QCOMPARE(printed.font.pointSizeF(), double(c.chosenPoints));
                    QVERIFY2(sheets.size() > static_cast<int>(list.pages.size()),
                             qPrintable(name + ": no page runs on"));
                    fault = SheetsAgainstRunOnPages(sheets, list, printed.sheetLines);
                }
                QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
                QCOMPARE(PdfFontNames(pdf), QStringList{"DejaVuSansMono"});
            }
        }
    }

    // The sample catalog listed with an 18-line layout of every field and the entry number,
    // titles on (so that every line shows), the sum field's totals, page numbers on and no
    // top margin, at page lengths 80 and 97, on A4 and Letter: each page on a sheet of its
    // own, the totals on the last.
    void theSampleListKeepsToItsSheets() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        const std::string sample = env->dir / "sample";
        QProcess tool;
        tool.start(ZEL_BINARY_DIR "/tools/zel-sample", {QString::fromStdString(sample)});
        QVERIFY(tool.waitForFinished(-1));
        QCOMPARE(tool.exitCode(), 0);
        gProgramDir = gCatalogDir = sample;
        gCatalogName = "SONGS";
        gDataFile = OpenCatalog(sample, "SONGS");
        QVERIFY(gDataFile > 0);
        ReadCatalogSettings("SONGS", gSettings);
        gReportName = "SONGS";
        RptLayout layout{};
        for (RptField& f : layout) f.Lines = 18;
        for (int i = 0; i < 18; ++i)
            layout[static_cast<size_t>(i)] = {{}, gHeader.FieldLength[i], static_cast<int16_t>(i + 1), 1, 18, {}};
        for (int i = 18; i < kFieldCount; ++i)
            layout[static_cast<size_t>(i)] = {{}, gHeader.FieldLength[i], static_cast<int16_t>(i - 17), 50, 18, {}};
        layout[21] = {{}, 6, 4, 50, 18, {}};  // the entry number
        gActiveLayout = layout;
        gActiveLayoutHeader = RptField{};
        gActiveLayoutHeader.Width = 1;
        gSettings.PageNumbers = 2;
        gSettings.TopMargin = 0;
        gPaperOption = kPaperContinuous;
        const QString pdf = QString::fromStdString(sample + "/SHEETS.pdf");
        for (const int length : {80, 97}) {
            gSettings.PageLength = static_cast<int16_t>(length);
            const RecordedList list = RecordList();
            QCOMPARE(list.count, gHeader.EntryCount);
            QVERIFY(list.pages.size() > 1);
            for (const QPageSize::PageSizeId paper : kPapers) {
                const QString name = QString("length %1 on %2").arg(length).arg(PaperName(paper));
                QCOMPARE(PrintToPdf(pdf, paper).count, gHeader.EntryCount);
                const QStringList sheets = SheetTexts(pdf);
                const QString fault = SheetsAgainstPages(sheets, list);
                QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
                QVERIFY2(sheets.last().contains("TOTAL PRINTED: 32"), qPrintable(name));
            }
        }
    }

    // The printer's own font over every page length from 4 to 500, on A4 and Letter, for
    // four-line entries, the tallest entries under the largest top margin, one-line
    // entries, and layouts wider than a sheet at 10 points: the tallest page a list makes,
    // its totals included, fits one sheet from top to bottom, and its widest line fits
    // between the margins, in DejaVu Sans Mono (the font the printer finds, not only the
    // name it asks for) at the largest size, in tenths of a point up to 10, at which both
    // do. A column is the advance of a character.
    void theDefaultFontFitsEveryPageLength() {
        OpenSongs();
        struct Case {
            const char* name;
            RptLayout layout;
            bool largestMargin, titles;
            int headings, dashed, lock;
        };
        const Case cases[] = {
            {"four-line entries", FourLines(), false, false, 1, 1, 0},
            {"tallest entries", Tallest(), true, false, 1, 1, 1},
            {"one-line entries", OneLine(), false, false, 0, 0, 0},
            {"one line out to column 111", OneLineTo111(), false, false, 1, 0, 0},
            {"titles out to column 255", TwoLinesTo255(), true, true, 1, 1, 1},
        };
        QStringList faults;
        for (const Case& c : cases) {
            gActiveLayout = c.layout;
            gActiveLayoutHeader.Width = c.titles ? 1 : 0;
            gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
            gSettings.DashedLine = static_cast<int16_t>(c.dashed);
            gSettings.LockTopLine = static_cast<int16_t>(c.lock);
            for (const QPageSize::PageSizeId paper : kPapers) {
                QtPrinter printer;
                printer.Setup().setPageSize(QPageSize(paper));
                const QRectF area = printer.Setup().pageRect(QPrinter::DevicePixel);
                for (int length = 4; length <= 500; ++length) {
                    gSettings.PageLength = static_cast<int16_t>(length);
                    gSettings.TopMargin = static_cast<int16_t>(c.largestMargin ? std::min(length, 99) : 0);
                    const int needed = PageLinesAtMost() + TotalsBlockLines();
                    const int columns = PageColumnsAtMost();
                    printer.SetPageLines(needed);
                    printer.SetPageColumns(columns);
                    QFont font = printer.SheetFont();
                    const double points = font.pointSizeF();
                    const QString at = QString("%1, length %2 on %3").arg(c.name).arg(length).arg(PaperName(paper));
                    auto fits = [&](const QFont& f, double slack) {
                        const QFontMetricsF m(f, &printer.Setup());
                        return m.height() * needed <= area.height() + slack &&
                               m.horizontalAdvance(QString(columns, 'x')) <= area.width() + slack;
                    };
                    if (QFontInfo(font).family() != "DejaVu Sans Mono") faults << at + ": the font is " + QFontInfo(font).family();
                    if (printer.SheetLines() < needed)
                        faults << at + QString(": a sheet holds %1 lines of %2").arg(printer.SheetLines()).arg(needed);
                    if (!fits(font, 1)) faults << at + QString(": %1 points are too large").arg(points);
                    if (points > 10) faults << at + QString(": %1 points").arg(points);
                    if (points < 10) {
                        font.setPointSizeF(points + 0.1);
                        if (fits(font, 0)) faults << at + QString(": %1 points fit as well as %2").arg(points + 0.1).arg(points);
                    }
                }
            }
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString("%1 faults, first: %2").arg(faults.size()).arg(faults.mid(0, 3).join("; "))));
    }

    // No line is drawn below a sheet's printable area, and a sheet holds the lines the
    // printer says it holds: a page of that many lines fills one sheet, a page of one line
    // more takes a second. With the printer's own font sized to pages of various lengths,
    // and with a font chosen at its own size, on A4 and Letter.
    void noLineIsDrawnBelowTheSheet() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        struct Case {
            QPageSize::PageSizeId paper;
            int pageLines;
            int chosenPoints;  // 0: no font chosen
        };
        const Case cases[] = {
            {QPageSize::A4, 60, 0}, {QPageSize::Letter, 97, 0}, {QPageSize::Letter, 549, 0},
            {QPageSize::A4, 0, 10}, {QPageSize::Letter, 300, 12},
        };
        const QString pdf = QString::fromStdString(env->dir / "LINES.pdf");
        for (const Case& c : cases) {
            const QString name = QString("%1 lines on %2, %3 points chosen")
                                     .arg(c.pageLines)
                                     .arg(PaperName(c.paper))
                                     .arg(c.chosenPoints);
            QFile::remove(pdf);
            QtPrinter printer;
            printer.SetPdfOutput(pdf);
            printer.Setup().setPageSize(QPageSize(c.paper));
            printer.SetPageLines(c.pageLines);
            if (c.chosenPoints > 0) QVERIFY(printer.SetFont({"DejaVu Sans Mono", c.chosenPoints}));
            const int held = printer.SheetLines();
            int n = 0;
            for (const int lines : {held, held + 1}) {
                for (int k = 0; k < lines; ++k) QVERIFY(PrintLineOn(printer, "line " + std::to_string(++n)));
                QVERIFY(printer.NewPage());
            }
            QVERIFY(printer.EndDocument());
            const QRectF area = printer.Setup().pageLayout().paintRect(QPageLayout::Point);
            std::vector<int> perSheet;
            double lowest = 0;
            for (const WordBox& w : WordBoxes(pdf)) {
                if (w.text != "line") continue;
                if (w.sheet >= static_cast<int>(perSheet.size())) perSheet.resize(static_cast<size_t>(w.sheet) + 1);
                ++perSheet[static_cast<size_t>(w.sheet)];
                lowest = std::max(lowest, w.bottom);
                QVERIFY2(w.top >= area.top() - 0.05, qPrintable(name));
            }
            QVERIFY2(perSheet == (std::vector<int>{held, held, 1}), qPrintable(name));
            QVERIFY2(lowest <= area.bottom() + 0.05,
                     qPrintable(name + QString(": a line reaches %1 of %2").arg(lowest).arg(area.bottom())));
        }
    }

    // While no font is chosen, every character of every line of a list's ASCII report
    // stands on the printed sheets, inside the printable area, on A4 and Letter, each page
    // on a sheet of its own: songs whose fields are full in a one-line layout out to
    // column 111 with the sum field last, a layout with titles out to column 255, the
    // longest title (130 characters; its "1" goes to the line below), and totals far wider
    // than the pages' lines (20 sums of 9.9E99).
    void everyCharacterOfAWideListStandsOnItsSheets() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        std::string longTitle;
        for (int k = 1; longTitle.size() < 130; ++k) longTitle += "Words" + std::to_string(k) + " ";
        longTitle.resize(130, 'x');
        struct Case {
            const char* name;
            RptLayout layout;
            bool titles;
            int headings, dashed;
            std::string title;
            const char* minutes;
            int32_t entries;
        };
        const Case cases[] = {
            {"one line out to column 111", OneLineTo111(), false, 1, 0, "Songs", "123.45", 20},
            {"titles out to column 255", TwoLinesTo255(), true, 1, 1, "Songs", "123.45", 20},
            {"a 130-character title", OneLine(), false, 0, 0, longTitle, "123.45", 4},
            {"totals wider than the pages", OneLine(), false, 1, 1, "Songs", "9.9E99", 20},
        };
        const QString pdf = QString::fromStdString(env->dir / "WIDE.pdf");
        for (const Case& c : cases) {
            OpenFullSongs(c.minutes);
            gActiveLayout = c.layout;
            gActiveLayoutHeader.Width = c.titles ? 1 : 0;
            gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
            gSettings.DashedLine = static_cast<int16_t>(c.dashed);
            gSettings.PageLength = 30;
            const std::vector<std::string> ascii = ListToAscii("WIDE", c.entries);
            QVERIFY2(!ascii.empty(), c.name);
            size_t widest = 0;
            for (const std::string& line : ascii) widest = std::max(widest, line.size());
            QVERIFY2(widest > 100 || c.title.size() > 100, c.name);
            std::vector<std::string> titleLines = {c.title};
            if (c.title.size() <= 64) titleLines[0] += " 1";
            else titleLines.push_back("1");
            for (const QPageSize::PageSizeId paper : kPapers) {
                const QString name = QString("%1 on %2").arg(c.name, PaperName(paper));
                QFile::remove(pdf);
                QtPrinter printer;
                printer.SetPdfOutput(pdf);
                printer.Setup().setPageSize(QPageSize(paper));
                InstallPrinter(&printer);
                QCOMPARE(PrintAll(c.title.c_str(), c.entries), c.entries);
                InstallPrinter(nullptr);
                const QRectF area = printer.Setup().pageLayout().paintRect(QPageLayout::Point);
                const std::vector<std::vector<WordBox>> printed = PrintedLines(pdf);
                QVERIFY2(printed.size() > titleLines.size(), qPrintable(name));
                for (size_t k = 0; k < titleLines.size(); ++k)
                    QVERIFY2(WordsOf(printed[k]) == Words(titleLines[k]), qPrintable(name + ": the title line"));
                const QString fault = AsciiAgainstPrinted(ascii, printed, area);
                QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
                QCOMPARE(PdfFontNames(pdf), QStringList{"DejaVuSansMono"});
            }
            CloseFile(gDataFile);
        }
    }

    // The page numbers and the title's "1" begin in column 65 of the text, as the title's
    // own characters measure it, and stay inside the printable area: in the printer's own
    // font, in fonts chosen whose average character is wider than their characters
    // (two-digit page numbers in 14 points on Letter), and in proportional fonts chosen.
    void pageNumbersBeginInColumn65() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        OpenSongs();
        gActiveLayout = OneLine();
        gActiveLayoutHeader.Width = 0;
        gSettings.PageLength = 4;  // four entries a page: 11 pages, two-digit page numbers
        gSettings.TopMargin = 0;
        gSettings.ColumnHeadings = 0;
        gSettings.DashedLine = 0;
        gSettings.LockTopLine = 0;
        // Digits, which the columns are measured by in any font; blanks in columns 63 and 64.
        const std::string title(62, '8');
        struct Case {
            const char* font;  // "": none chosen
            int points;
            QPageSize::PageSizeId paper;
        };
        const Case cases[] = {
            {"", 0, QPageSize::A4},
            {"Noto Sans Mono", 10, QPageSize::A4},
            {"Noto Sans Mono", 14, QPageSize::Letter},
            {"Nimbus Mono PS", 10, QPageSize::A4},
            // Proportional fonts, whose blank is narrower than a digit.
            {"DejaVu Sans", 12, QPageSize::A4},
            {"Nimbus Sans", 10, QPageSize::Letter},
        };
        const QString pdf = QString::fromStdString(env->dir / "NUMBERS.pdf");
        for (const Case& c : cases) {
            const QString name = QString("%1 %2 on %3").arg(c.font).arg(c.points).arg(PaperName(c.paper));
            gPrinterFontName = c.font;
            gPrinterFontSize = c.points;
            QFile::remove(pdf);
            QtPrinter printer;
            printer.SetPdfOutput(pdf);
            printer.Setup().setPageSize(QPageSize(c.paper));
            InstallPrinter(&printer);
            QCOMPARE(PrintAll(title.c_str(), 42), 42);
            InstallPrinter(nullptr);
            const QRectF area = printer.Setup().pageLayout().paintRect(QPageLayout::Point);
            const std::vector<std::vector<WordBox>> printed = PrintedLines(pdf);
            QVERIFY2(!printed.empty() && printed[0].size() == 2 && printed[0][0].text == QString::fromStdString(title),
                     qPrintable(name));
            const double column = (printed[0][0].right - printed[0][0].left) / 62;
            const double column65 = printed[0][0].left + 64 * column;
            const WordBox& one = printed[0][1];  // the title line's page number
            QVERIFY2(one.text == "1" && std::abs(one.left - column65) < column / 10, qPrintable(name));
            int sheet = -1;
            QStringList numbers;
            for (const auto& line : printed) {
                if (line[0].sheet == sheet) continue;  // a sheet's first line holds its number
                sheet = line[0].sheet;
                const WordBox& number = line.back();
                numbers << number.text;
                QVERIFY2(std::abs(number.left - column65) < column / 10,
                         qPrintable(name + QString(": \"%1\" begins %2 columns off column 65")
                                               .arg(number.text)
                                               .arg((number.left - column65) / column)));
                QVERIFY2(number.right <= area.right() + 0.05, qPrintable(name + ": past the printable area"));
            }
            QCOMPARE(numbers.size(), 11);
            QCOMPARE(numbers.last(), QString("11"));
        }
        gPrinterFontName.clear();
    }
};

QTEST_MAIN(PrintedSheetsTest)
#include "tst_printedsheets.moc"
