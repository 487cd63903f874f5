// Report commands: list a catalog through the report engine to an ASCII file or a PDF,
// and total its sum fields.
#include <sys/resource.h>

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench.h"
#include "dialogs/scripted_prompts.h"
#include "platform/messages.h"
#include "platform/qt_printer.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "reports/reportsinks.h"
#include "reports/standardformat.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"

namespace {

// Answers every question with Yes (replace the old output) and shows nothing.
class YesMessages final : public MessageSeam {
public:
    // Yes/No questions are answered Yes without being stored. Every other message is kept in last,
    // which Report adds to its failure text, and gets DefaultAnswer.
    MsgAnswer Show(const std::string& text, const std::string&, MsgButtons buttons, MsgIcon) override {
        if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) return MsgAnswer::Yes;
        last = text;
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
    std::string last;
};

// The file's size in bytes as text and, when asked, the number of its lines.
std::string FileSizeAndLines(const std::string& path, long long* lines) {
    // Reads the file in 64 KiB blocks. A file that cannot be opened gives "0" and leaves *lines
    // unchanged. Lines are counted as '\n' bytes, so a last line without one is not counted. The
    // buffer is static, so it is shared by every call.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "0";
    long long size = 0, ends = 0;
    static char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        size += static_cast<long long>(got);
        if (lines) ends += std::count(buf, buf + got, '\n');
    }
    std::fclose(f);
    if (lines) *lines = ends;
    return std::to_string(size);
}

// On Linux ru_maxrss is in kilobytes.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Counts the lines ended on the printer it passes calls to.
class CountingPrinter final : public PrinterSink {
public:
    // Every call is passed unchanged to inner. Only EndLine also adds to lines, so lines counts
    // the line ends the report sends and not its page breaks.
    explicit CountingPrinter(PrinterSink& inner) : inner_(inner) {}
    bool Print(const std::string& t) override { return inner_.Print(t); }
    bool TabTo(int c) override { return inner_.TabTo(c); }
    bool EndLine() override {
        ++lines;
        return inner_.EndLine();
    }
    bool NewPage() override { return inner_.NewPage(); }
    bool EndDocument() override { return inner_.EndDocument(); }
    bool SetFont(const PrinterFont& f) override { return inner_.SetFont(f); }
    void SetPageLines(int lines) override { inner_.SetPageLines(lines); }
    void SetPageColumns(int columns) override { inner_.SetPageColumns(columns); }
    std::string DocumentFile() const override { return inner_.DocumentFile(); }
    long long lines = 0;

private:
    PrinterSink& inner_;
};

int Report(const BenchArgs& in) {
    BenchArgs args = in;
    // The default of -1 lists every entry; a count above EntryCount is capped further down.
    const long long count = ArgNumber(TakeOption(args, "--count", "-1"), "count");
    const long long pageLength = ArgNumber(TakeOption(args, "--page-length", "60"), "page length");
    const std::string paper = TakeOption(args, "--paper", "a4");
    if (args.size() != 5)
        return BenchFail("usage: report DIR NAME LAYOUT DEST OUT [--count N] [--page-length N] [--paper a4|letter]");
    const std::string dir = args[0], dest = args[3];
    const Text out = args[4];
    if (dest != "ascii" && dest != "pdf") return BenchFail("DEST must be ascii or pdf");
    // The page length is checked to be between 4 and 500 before it is narrowed to int16_t.
    if (pageLength < 4 || pageLength > 500) return BenchFail("the page length must be between 4 and 500");
    if (paper != "a4" && paper != "letter") return BenchFail("PAPER must be a4 or letter");
    // OUT becomes the base of the output file's name, so it must pass the catalog-name test.
    if (!IsValidCatalogName(out)) return BenchFail("OUT must be 1 to 8 letters and digits");
    YesMessages messages;
    // YesMessages does not install itself, so it is installed here and removed again before a
    // successful return.
    InstallMessages(&messages);
    if (!BenchOpenCatalog(dir, args[1])) return 1;
    if (!ReadReportFormat(args[2], gActiveLayout, gActiveLayoutHeader)) return BenchFail("cannot read the layout");
    gReportName = args[2];  // the layout listed is the report selected
    // These settings are fixed, so every run lays out its pages the same way; only the page length
    // comes from the command line.
    gSettings.ColumnHeadings = 1;
    gSettings.PageNumbers = 2;
    gSettings.DashedLine = 0;
    gSettings.LockTopLine = 0;
    gSettings.TopMargin = 0;
    gSettings.PageLength = static_cast<int16_t>(pageLength);
    gPaperOption = kPaperContinuous;
    // Example: --count 500 on a catalog of 300 entries gives last = 300.
    const int32_t last = count < 0 ? gHeader.EntryCount : static_cast<int32_t>(std::min<long long>(count, gHeader.EntryCount));

    // QApplication keeps argc and argv. They are locals of this function, declared before app, so
    // they outlive it.
    int argc = 1;
    char name[] = "zel-bench";
    char* argv[] = {name, nullptr};
    // offscreen is set only for pdf and only when the variable is not already set, so a value the
    // user gave is kept.
    if (dest == "pdf" && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QtPrinter> qtPrinter;
    std::unique_ptr<CountingPrinter> printer;
    ScriptedPrompts prompts;
    std::string path;
    if (dest == "pdf") {
        app = std::make_unique<QApplication>(argc, argv);
        qtPrinter = std::make_unique<QtPrinter>();
        path = JoinPath(dir, out + ".PDF");
        // The old PDF is removed so that the size read afterwards comes from this run.
        std::remove(path.c_str());
        qtPrinter->SetPdfOutput(QString::fromStdString(path));
        qtPrinter->Setup().setPageSize(QPageSize(paper == "letter" ? QPageSize::Letter : QPageSize::A4));
        printer = std::make_unique<CountingPrinter>(*qtPrinter);
        // The CountingPrinter wraps the QtPrinter and is installed as the printer, so every report
        // line passes through its count.
        InstallPrinter(printer.get());
        gReportDest = kDestPrinter;
        RegisterPrinterSink();
    } else {
        // The scripted answer OUT is queued for the list's prompt, and the output is afterwards
        // read from DIR/OUT.TXT.
        prompts.Answer(out);
        path = JoinPath(dir, out + ".TXT");
        gReportDest = kDestAscii;
        RegisterAsciiSink();
    }
    auto start = std::chrono::steady_clock::now();
    // The sink is made only after the destination's sink has been registered above.
    auto sink = MakeResultSink(gReportDest);
    int32_t n = 0;
    // The reader gives entries 1 to last in order and answers false after last, which ends the
    // list; a failed read also answers false.
    const int32_t listed = RunList(*sink, [&](int32_t& number, Entry& entry) {
        if (n >= last) return false;
        number = ++n;
        return ReadEntry(entry, gHeader, number, gDataFile);
    });
    // The sink is destroyed before the timing stops, so closing the output counts toward
    // elapsed_ms.
    sink.reset();
    const long long ms = ElapsedMs(start);
    // The printer is uninstalled before the CountingPrinter and the QtPrinter are destroyed when
    // the function returns.
    InstallPrinter(nullptr);
    CloseFile(gDataFile);
    if (listed < 0) return BenchFail("the list did not complete: " + messages.last);
    // For pdf, lines comes from the CountingPrinter; for ascii, FileSizeAndLines counts '\n' in
    // the written file instead.
    long long lines = printer ? printer->lines : 0;
    const std::string bytes = FileSizeAndLines(path, dest == "ascii" ? &lines : nullptr);
    std::printf("entries=%d lines=%lld bytes=%s elapsed_ms=%lld maxrss_kb=%ld\n", listed, lines, bytes.c_str(), ms,
                MaxRssKb());
    InstallMessages(nullptr);
    return 0;
}

int Totals(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: totals DIR NAME");
    YesMessages messages;
    InstallMessages(&messages);
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    auto start = std::chrono::steady_clock::now();
    // The progress callback ignores its argument; the totals are read from gTotals once the run
    // has ended.
    const bool done = TotalEntries([](bool) {});
    const long long ms = ElapsedMs(start);
    CloseFile(gDataFile);
    if (!done) return BenchFail("the catalog has no sum field, or reading failed");
    // Only sum-type fields are printed, each name trimmed and each total in the standard format.
    for (int i = 0; i < kFieldCount; ++i)
        if (IsSumType(gFieldDefs[i].Type))
            std::printf("field=%s total=%s\n", RTrim(gFieldDefs[i].Name).c_str(), FormatStandard(gTotals[i]).c_str());
    std::printf("elapsed_ms=%lld\n", ms);
    InstallMessages(nullptr);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("report",
                  "DIR NAME LAYOUT DEST OUT [--count N] [--page-length N] [--paper a4|letter]   list entries 1..N to "
                  "OUT.TXT (ascii) or OUT.PDF (pdf; page length 60 and A4 unless given)",
                  Report);
ZEL_BENCH_COMMAND("totals", "DIR NAME   total the sum fields of every entry", Totals);
