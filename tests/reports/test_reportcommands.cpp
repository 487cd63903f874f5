// Printer and file failures, hostile layouts, the print commands, the Totals command,
// the "Standard" number format and the report settings checks.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "entry/textscreen.h"
#include "platform/scripted_progress.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/text1252.h"
#include "report_fixture.h"
#include "reports/reportsetup.h"
#include "storage/settings.h"

namespace {

bool AnyLineHas(const RecordingPrinter& p, const std::string& part) {
    return p.Transcript().find(part) != std::string::npos ||
           (p.OpenDocument() && [&] {
               for (const auto& page : p.OpenDocument()->pages)
                   for (const auto& line : page)
                       if (line.find(part) != std::string::npos) return true;
               return false;
           }());
}

class ReportFailureTest : public ReportTest {
protected:
    // The names in the scratch directory, sorted.
    std::vector<std::string> ListFiles() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A printer failure anywhere ends the list there, told once: nothing of the list is
// printed after it (not even on a page after a failed page break), and no count is shown.
TEST_F(ReportFailureTest, PrinterFailuresEndTheListWhereverTheyHappen) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&, const std::string&)> fail;
        bool withFont;
        int topMargin;
        int32_t listed;           // -1 = the list ended early
        const char* message;      // the failure message, the only one shown
        int beeps;
        bool totalsPrinted;
    };
    const Case cases[] = {
        {"entry block", [](const std::string& c, const std::string& t) { return c == "Print" && t.find("Bob") != std::string::npos; },
         false, 3, -1, "Printer Error", 0, false},
        {"page feed", [](const std::string& c, const std::string&) { return c == "NewPage"; }, false, 3, -1, "Printer Error.",
         1, false},
        {"page-number line", [](const std::string& c, const std::string& t) { return c == "Print" && t == "2"; }, false, 3, -1,
         "Printer Error.", 1, false},
        {"title block", [](const std::string& c, const std::string&) { return c != "SetFont"; }, false, 3, -1,
         "Printer error. Please try again.", 0, false},
        {"title line", [](const std::string& c, const std::string& t) { return c == "Print" && t == "Stock"; }, false, 3, -1,
         "Printer error. Please try again.", 0, false},
        {"blank line after the title", [](const std::string& c, const std::string& t) { return c == "Print" && t == " "; },
         false, 0, -1, "Printer error. Please try again.", 0, false},
        {"printer font", [](const std::string& c, const std::string&) { return c == "SetFont"; }, true, 3, -1,
         "Printer error. Please try again.", 0, false},
        // What is counted as printed is on the sheets, whole.
        {"totals line", [](const std::string& c, const std::string& t) { return c == "Print" && t.find("ENTRY TOTALS") != std::string::npos; },
         false, 3, 6, "Printer Error.", 0, true},
        {"end of the document", [](const std::string& c, const std::string&) { return c == "EndDocument"; }, false, 3, 6,
         "Printer Error.", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.TopMargin = static_cast<int16_t>(c.topMargin);
        gSettings.PageLength = 8;  // entries 3 to 6 on a page after the first
        gSettings.PageNumbers = 2;
        gPrinterFontName = c.withFont ? "Mono" : "";
        gPrinterFontSize = 10;
        dialogs.Title(Text("Stock"));
        printer.failWhen = c.fail;
        msgs.Clear();
        EXPECT_EQ(RunTo(kDestPrinter), c.listed);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(msgs.beeps, c.beeps);
        printer.FailNothing();
        EXPECT_EQ(AnyLineHas(printer, "TOTAL PRINTED"), c.totalsPrinted);
        EXPECT_EQ(AnyLineHas(printer, "Zed"), c.listed >= 0);  // the last entry
        printer.EndDocument();
        printer.documents.clear();
    }
}

// A list printed to a PDF file names the file in the count message (its path as the file
// system spells it, in the program's character set).
TEST_F(ReportFailureTest, ThePrintedCountNamesThePdfFile) {
    printer.documentFile = "/home/J\xC3\xBCrgen/print-2.pdf";
    dialogs.Title(Text("Stock"));
    EXPECT_EQ(RunTo(kDestPrinter), 6);
    ASSERT_FALSE(msgs.Texts().empty());
    EXPECT_EQ(msgs.Texts().back().rfind("Printed 6 entries to PDF file: /home/J\xFCrgen/print-2.pdf\r\rTOTALS:\r\r", 0), 0u);
}

TEST_F(ReportFailureTest, PrintCurrentEntryRestoresTheDestinationAfterAFailure) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&, const std::string&)> fail;
        int topMargin, headings;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"printer font", [](const std::string& c, const std::string&) { return c == "SetFont"; }, 0, 0, {"Printer Error."}},
        {"top margin", [](const std::string& c, const std::string& t) { return c == "Print" && t == " "; }, 2, 0,
         {"Printer Error."}},
        {"headings", [](const std::string& c, const std::string& t) { return c == "Print" && t == "Title"; }, 0, 1,
         {"Printer Error."}},
        {"entry block", [](const std::string& c, const std::string& t) { return c == "Print" && t.find("Bob") != std::string::npos; },
         0, 0, {"Printer Error"}},
        {"everything", [](const std::string&, const std::string&) { return true; }, 0, 0, {"Printer Error.", "Printer Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gReportDest = kDestAscii;
        gPrinterFontName = "Mono";
        gCurrentEntry = 2;
        gEntry = entries[1].entry;
        gSettings.TopMargin = static_cast<int16_t>(c.topMargin);
        gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
        gLineCount = 1;  // on a page begun by an earlier print
        gTopOfPage = true;
        msgs.Clear();
        printer.failWhen = c.fail;
        PrintCurrentEntry();
        EXPECT_EQ(msgs.Texts(), c.told);
        EXPECT_EQ(gReportDest, kDestAscii);
    }
}

TEST_F(ReportFailureTest, PrintCurrentEntryTwiceThenEjectGivesOneDocument) {
    gPrinterFontName = "Mono";
    gPrinterFontSize = 9;
    for (int n : {2, 4}) {
        gCurrentEntry = n;
        gEntry = entries[n - 1].entry;
        PrintCurrentEntry();
    }
    EXPECT_TRUE(printer.documents.empty());
    // The printer knows how long a page may grow: 59 lines, an entry of 2, the page number.
    EXPECT_EQ(printer.pageLines, 62);
    EjectPage();
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_EQ(printer.Transcript(),
              "=== document\nfont Mono 9\nfont Mono 9\n--- page 1\n|Blue Moo|\n|2      Bob         3e2|\n"
              "|Red Sky|\n|4      Dee Dee Ra  x|\n");
    // Ejecting again with nothing printed prints nothing.
    EjectPage();
    EXPECT_EQ(printer.documents.size(), 1u);
}

// Without a report layout selected for the catalog, Print Current Entry says so once and
// prints nothing, not even the printer font; the destination stays.
TEST_F(ReportFailureTest, PrintCurrentEntryWithoutAReportLayoutPrintsNothing) {
    gReportName.clear();
    gPrinterFontName = "Mono";
    gReportDest = kDestAscii;
    gCurrentEntry = 2;
    gEntry = entries[1].entry;
    PrintCurrentEntry();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "No report format selected. Printer and file output disabled.");
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::OK);
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(printer.calls, 0);
    EXPECT_FALSE(printer.DocumentOpen());
    EXPECT_EQ(gReportDest, kDestAscii);
}

// The ASCII file is cut short by a file-size limit; the old file stays as it was and
// no count message is shown, only the file layer's one message.
TEST_F(ReportFailureTest, AsciiWriteCutShortLeavesTheOldFile) {
    WriteFileBytes(dir / "OUT.TXT", "old list\r\n");
    WriteFileBytes(dir / "OLD.TXT", "old list\r\n");
    // A big list, so that the limit is met in the middle of the run as well as at its end.
    const Entry big = entries[1].entry;
    entries.clear();
    for (int32_t n = 1; n <= 60000; ++n) entries.push_back({n, big});
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    for (rlim_t limit : {rlim_t{0}, rlim_t{500}, rlim_t{1500000}, rlim_t{2000000}}) {
        SCOPED_TRACE(limit);
        prompts.Answer(Text("OUT"));
        msgs.Answer(MsgAnswer::Yes);  // overwrite
        msgs.Clear();
        rlimit lim = saved;
        lim.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const int32_t listed = RunTo(kDestAscii, entries.size());
        setrlimit(RLIMIT_FSIZE, &saved);
        // Below 1 MB the limit is met during the run (the list stops), above it at the close.
        EXPECT_EQ(listed, limit < 1000000 ? -1 : 60000);
        EXPECT_EQ(FileDigest(dir / "OUT.TXT"), FileDigest(dir / "OLD.TXT"));
        ASSERT_EQ(msgs.shown.size(), 2u);  // the overwrite question, the failure
        EXPECT_EQ(msgs.shown[1].text.rfind("Could not write the file OUT.TXT.~", 0), 0u);
        EXPECT_EQ(ListFiles(), (std::vector<std::string>{"OLD.TXT", "OUT.TXT", "SHOP.DAT", "SHOP.SET"}));
        EXPECT_EQ(gAsciiFile, 0);
    }
    signal(SIGXFSZ, SIG_DFL);
}

TEST_F(ReportFailureTest, AsciiPromptCancelDeclineAndCaseOfTheExistingFile) {
    WriteFileBytes(dir / "out.txt", "old\r\n");
    // Cancelled prompt: nothing written, nothing shown.
    EXPECT_EQ(RunTo(kDestAscii), -1);
    EXPECT_TRUE(msgs.shown.empty());
    // Declined overwrite of the file found without regard to case.
    prompts.Answer(Text("OUT"));
    msgs.Answer(MsgAnswer::No);
    EXPECT_EQ(RunTo(kDestAscii), -1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "ASCII File: " + (dir / "out.txt") + " already exists, OVERWRITE?");
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "old\r\n");
    // Accepted: that same file is replaced, no second file appears.
    prompts.Answer(Text("OUT"));
    msgs.Answer(MsgAnswer::Yes);
    EXPECT_EQ(RunTo(kDestAscii, 1), 1);
    EXPECT_EQ(ReadFileBytes(dir / "out.txt").substr(0, 3), " \r\n");
    EXPECT_EQ(ListFiles(), (std::vector<std::string>{"SHOP.DAT", "SHOP.SET", "out.txt"}));
    // A run that found nothing after preparing leaves the old file as it was.
    prompts.Answer(Text("OUT"));
    msgs.Answer(MsgAnswer::Yes);
    const std::string before = ReadFileBytes(dir / "out.txt");
    gReportDest = kDestAscii;
    auto sink = MakeResultSink(kDestAscii);
    ASSERT_TRUE(sink->Prepare());
    sink->CloseEmpty();
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), before);
    EXPECT_EQ(ListFiles(), (std::vector<std::string>{"SHOP.DAT", "SHOP.SET", "out.txt"}));
}

// Layouts from hand-made files place nothing outside the line buffers.
TEST_F(ReportFailureTest, HostileLayoutsStayInsideTheLineBuffers) {
    struct Case {
        const char* name;
        RptLayout layout;
        std::optional<std::string> lines;  // what the entry prints (ASCII, dashed line off)
    };
    const Case cases[] = {
        {"row -1 and 22", Layout({{0, -1, 1, 8}, {1, 22, 1, 10}, {2, 1, 1, 8}}, 1), "3e2\r\n"},
        {"col 300 and 250", Layout({{0, 1, 300, 8}, {1, 1, 250, 10}}, 1), std::string(249, ' ') + "Bob\r\n"},
        {"negative width", Layout({{0, 1, 1, -5}, {21, 1, 3, -1}, {2, 1, 10, 8}}, 1), "TiEntry #       :      : 3e2\r\n"},
        {"lines 0", Layout({{0, 1, 1, 8}}, 0), ""},
        {"lines 300", Layout({{0, 1, 1, 8}}, 300), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLayout(c.layout, std::string(c.name) == "negative width");
        prompts.Answer(Text("EDGE"));
        msgs.Answer(MsgAnswer::Yes);
        gPaperOption = kPaperLabels;  // no totals block
        EXPECT_EQ(RunTo(kDestAscii, 1 + 1) , 2);
        const std::string out = ReadFileBytes(dir / "EDGE.TXT");
        if (c.lines) {
            ASSERT_GE(out.size(), c.lines->size());
            EXPECT_EQ(out.substr(out.size() - c.lines->size()), *c.lines);
        } else {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 * 21);
        }
        for (int row = 1; row <= 21; ++row) EXPECT_EQ(gPrintLines[row].size(), 255u);
    }
}

TEST_F(ReportFailureTest, StoredTopMarginAbovePageLengthCountsAsPageLength) {
    gSettings.PageLength = 4;
    gSettings.TopMargin = 9;
    gSettings.PageNumbers = 1;
    EXPECT_EQ(RunTo(kDestPrinter, 3), 3);
    // No title: entries 1 and 2 fill the page, then four margin lines before entry 3.
    ASSERT_EQ(printer.documents.size(), 1u);
    ASSERT_EQ(printer.documents[0].pages.size(), 2u);
    const auto& page2 = printer.documents[0].pages[1];
    ASSERT_GE(page2.size(), 6u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(page2[k], " ");
    EXPECT_EQ(page2[4], "Blue Moo");
}

// ---------------------------------------------------------------------------
// Totals
// ---------------------------------------------------------------------------

using TotalsTest = ReportTest;

TEST_F(TotalsTest, TotalsCommandAddsEveryRecordAndShowsTheMessage) {
    Entry e = entries[2].entry;
    e.Status = kDeletedEntry;
    ASSERT_TRUE(WriteEntry(e, gHeader, 3, gDataFile));
    std::vector<bool> enabled;
    EXPECT_TRUE(TotalEntries([&](bool on) { enabled.push_back(on); }));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text,
              "\r\rTOTALS:\r\rPrice         \t\t:\t313.50\rQty           \t\t:\t16,777,217.00\r");
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::None);
}

TEST_F(TotalsTest, CancelNoSumFieldsAndNoEntries) {
    // Cancel on the gauge: nothing shown, the window enabled again.
    ScriptedProgress progress;
    CatalogHeader big = gHeader;
    std::vector<bool> enabled;
    gHeader.EntryCount = 6;
    gGaugeCancel = false;
    msgs.OnPump([] { gGaugeCancel = true; });
    // Over 150 records the gauge is shown and pumps; make the catalog look that long.
    Entry e = entries[5].entry;
    for (int32_t n = 7; n <= 400; ++n) WriteEntry(e, gHeader, n, gDataFile);
    gHeader.EntryCount = 400;
    EXPECT_FALSE(TotalEntries([&](bool on) { enabled.push_back(on); }));
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(progress.message, "TOTALING ENTRIES....");
    msgs.OnPump(nullptr);
    // No entries: every total 0.00.
    gHeader.EntryCount = 0;
    EXPECT_TRUE(TotalEntries([](bool) {}));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"\r\rTOTALS:\r\rPrice         \t\t:\t0.00\rQty           \t\t:\t0.00\r"});
    // No sum fields: nothing at all.
    msgs.Clear();
    gFieldDefs[2].Type = kPlainField;
    gFieldDefs[3].Type = kKeyField;
    enabled.clear();
    EXPECT_FALSE(TotalEntries([&](bool on) { enabled.push_back(on); }));
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_TRUE(enabled.empty());
    gHeader = big;
}

TEST_F(TotalsTest, DisplayTotalsAfterACountMessageAndWithoutSumFields) {
    gTotals[2].Add("1234.5");
    Text m = "Printed 3 entries.";
    DisplayTotals(m);
    EXPECT_EQ(m, "Printed 3 entries.\r\rTOTALS:\r\rPrice         \t\t:\t1,234.50\rQty           \t\t:\t0.00\r");
    gFieldDefs[2].Type = gFieldDefs[3].Type = kPlainField;
    Text plain = "Printed 3 entries.";
    DisplayTotals(plain);
    EXPECT_EQ(msgs.Texts().back(), "Printed 3 entries.");
}

TEST(StandardFormat, TwoDecimalsGroupedByThreeWithTheSeparatorsInUse) {
    auto shown = [](const char* text) {
        SumTotal total;
        total.Add(text);
        return FormatStandard(total);
    };
    SetNumberSeparators({",", "."});
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0.00"},           {"1234.5", "1,234.50"},  {"-1234567.891", "-1,234,567.89"}, {"0.125", "0.13"},
        {"999.999", "1,000.00"}, {"-0.001", "0.00"},      {"16777216", "16,777,216.00"},
        {"1e21", "1,000,000,000,000,000,000,000.00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(shown(value), text) << value;
    SetNumberSeparators({".", ","});
    EXPECT_EQ(shown("1234567.5"), "1.234.567,50");
    SetNumberSeparators({"", "."});
    EXPECT_EQ(shown("1234567.5"), "1234567.50");
    SetNumberSeparators({",", "."});
}

// A total is the exact decimal sum of what the field texts begin with, whatever their
// digits, decimals and exponent, rounded once to two decimals with halves away from zero;
// a number beyond the range of a double counts as the text-to-number rule gives it.
TEST(ExactTotals, TextsAddUpToTheDecimalSumRoundedOnce) {
    SetNumberSeparators({",", "."});
    auto times = [](int n, const char* text) { return std::vector<std::string>(static_cast<size_t>(n), text); };
    const std::string thousandZeros = ",000";
    std::string twoE308 = "200";  // 2 * 10^308, grouped
    for (int k = 0; k < 102; ++k) twoE308 += thousandZeros;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"2.675"}, "2.68"},
        {{"1.005"}, "1.01"},
        {{"-2.675"}, "-2.68"},
        {{"0.0049"}, "0.00"},
        {{"-0.005"}, "-0.01"},
        {{"1.0025", "1.0025"}, "2.01"},
        {{"0.004", "0.004"}, "0.01"},
        {times(10, "0.1"), "1.00"},
        {{"16777216", "1"}, "16,777,217.00"},
        {{" 1 2 3 4 . 5 ", "1\t0\n0"}, "1,334.50"},
        {{"3e2", "2.5E-1", "1D1", "12.5e-3", "5E+0"}, "315.26"},
        {{"+7", "-2", "- 1", "--3", "+-4"}, "4.00"},
        {{"abc", "", "$5", ".", "-", "E5", "1,234.5", "12abc", "1e", "2e+", ".5", "-.5"}, "16.00"},
        // five, six and nine decimals, and exponents, that end on a half cent
        {times(500, "0.00009"), "0.05"},
        {{"1.00499", "0.00001"}, "1.01"},
        {{"0.004999", "0.000001"}, "0.01"},
        {{"2.674999999", "0.000000001"}, "2.68"},
        {{"-0.004999999", "-0.000000001"}, "-0.01"},
        {times(1000, "4.5E-5"), "0.05"},
        {{"4.5E-5", "0.004955"}, "0.01"},
        {{"45D-7", "0.0049955"}, "0.01"},
        {{"0.00001", "0.00001"}, "0.00"},
        {{"1.23450", "0.0000"}, "1.23"},
        // past 10^14, past 128 bits, and many digits
        {{"99999999999999.99", "0.01"}, "100,000,000,000,000.00"},
        {{"99999999999999.995", "0.000000001"}, "100,000,000,000,000.00"},
        {{"123456789012345678.125"}, "123,456,789,012,345,678.13"},
        {{"1E20", "0.005"}, "100,000,000,000,000,000,000.01"},
        {{"1E40", "-1E40", "0.005"}, "0.01"},
        {{"170141183460469231731687303715884105727", "1", "-170141183460469231731687303715884105728"}, "0.00"},
        {{"0.00499999999999999999999999999999999999999999999999", "0.00000000000000000000000000000000000000000000000001"},
         "0.01"},
        {{"1e308", "1e308"}, twoE308 + ".00"},
        // where the 128-bit count hands over to big numbers: the sign, a carry past 128
        // bits, a change of scale that no longer fits, both ends of the powers of ten, and
        // more digits than are gathered
        {{"-1", "1E40"}, "9,999,999,999,999,999,999,999,999,999,999,999,999,999.00"},
        {{"-1.7E38", "-1.7E38"}, "-340,000,000,000,000,000,000,000,000,000,000,000,000.00"},
        {{"1E38", "0.5"}, "100,000,000,000,000,000,000,000,000,000,000,000,000.50"},
        {{"1E39"}, "1,000,000,000,000,000,000,000,000,000,000,000,000,000.00"},
        {{"1E-38", "-1"}, "-1.00"},
        {{"1E-39", "-0.005"}, "0.00"},
        {{"99999999999999999999", "1"}, "100,000,000,000,000,000,000.00"},
        // beyond a double's range: the largest double, or 0
        {{"1E309", "-1E999"}, "0.00"},
        {{"-1E-400", "0.005"}, "0.01"},
    };
    for (const auto& [texts, shown] : cases) {
        SumTotal forward, backward;
        for (const std::string& t : texts) forward.Add(t);
        for (auto t = texts.rbegin(); t != texts.rend(); ++t) backward.Add(*t);
        EXPECT_EQ(FormatStandard(forward), shown) << texts[0];
        EXPECT_EQ(FormatStandard(backward), shown) << texts[0];
        EXPECT_EQ(forward, backward) << texts[0];
    }
    // The largest double exactly, from a number too large for one.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", DBL_MAX);
    SumTotal largest;
    largest.Add("1E309");
    largest.Add("0.005");
    EXPECT_EQ(largest.Rounded(2), std::string(digits) + ".01");
    EXPECT_EQ(largest.Exact(), std::string(digits) + ".005");
}

// Many entries, summed by the Totals command and by an ASCII list in the opposite order,
// against the decimal sum the test keeps in ten-thousandths; a plain sum field and a key
// and sum field alike.
TEST_F(TotalsTest, ManyEntriesTotalTheirDecimalSumInAnyOrder) {
    std::mt19937 random(23);
    std::uniform_int_distribution<long long> value(-1000000000, 9999999999);  // -100,000.0000 .. 999,999.9999
    auto spell = [&](long long units) {
        const std::string sign = units < 0 ? "-" : (random() % 4 == 0 ? "+" : "");
        const long long a = units < 0 ? -units : units;
        std::string whole = std::to_string(a / 10000), frac = std::to_string(a % 10000);
        frac.insert(0, 4 - frac.size(), '0');
        switch (random() % 4) {
        case 0: return sign + whole + "." + frac;
        case 1: return " " + sign + whole.substr(0, 1) + " " + whole.substr(1) + "." + frac;
        case 2: return sign + std::to_string(a) + "E-4";
        default: return sign + whole + "." + frac + "0xy";
        }
    };
    std::vector<std::vector<std::string>> texts;
    long long sums[2] = {0, 0};
    for (int n = 0; n < 20000; ++n) {
        std::vector<std::string> row{"Item " + std::to_string(n), "", "", ""};
        for (int k : {0, 1}) {
            long long units = value(random);
            if (n == 19999) units += 50 - (sums[k] + units) % 100;  // a total of a half cent
            sums[k] += units;
            row[static_cast<size_t>(2 + k)] = spell(units);
        }
        texts.push_back(row);
    }
    auto standard = [](long long units) {  // rounded half away from zero, grouped
        const long long cents = (units < 0 ? -units + 50 : units + 50) / 100;
        std::string whole = std::to_string(cents / 100);
        for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
        return (units < 0 ? "-" : "") + whole + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
    };
    const std::string expected = "\r\rTOTALS:\r\rPrice         \t\t:\t" + standard(sums[0]) + "\rQty           \t\t:\t" +
                                 standard(sums[1]) + "\r";
    ASSERT_EQ(std::abs(sums[0]) % 100, 50);

    CloseFile(gDataFile);
    MakeTestCatalog(dir.path(), "MANY",
                    {{"Title", 12, kKeyField}, {"Artist", 10}, {"Price", 20, kSumField}, {"Qty", 20, kKeySumField}}, texts);
    gCatalogName = "MANY";
    gDataFile = OpenCatalog(dir.path(), "MANY");
    ASSERT_GT(gDataFile, 0);
    EXPECT_TRUE(TotalEntries([](bool) {}));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{expected});

    entries.clear();
    for (int32_t n = gHeader.EntryCount; n >= 1; --n) {
        Entry e;
        ASSERT_TRUE(ReadEntry(e, gHeader, n, gDataFile));
        entries.push_back({n, e});
    }
    prompts.Answer(Text("OUT"));
    msgs.Clear();
    EXPECT_EQ(RunTo(kDestAscii, entries.size()), 20000);
    ASSERT_EQ(msgs.shown.size(), 1u);
    const std::string& shown = msgs.shown[0].text;
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(shown.substr(shown.size() - expected.size()), expected);
}

// ---------------------------------------------------------------------------
// Report settings
// ---------------------------------------------------------------------------

TEST(ReportSetupChecks, FirstFailingBoxInOrder) {
    struct Case {
        SetupTexts texts;
        const char* message;
        SetupBox focus;
        const char* boxText;
    };
    const Case cases[] = {
        {{"", "0", "5", "20"}, "Page Length is blank.", SetupBox::PageLength, ""},
        {{"3", "0", "5", "20"}, "Page length must be between 4 and 500.", SetupBox::PageLength, ""},
        {{"501", "0", "5", "20"}, "Page length must be between 4 and 500.", SetupBox::PageLength, ""},
        {{"6x", "0", "5", "20"}, "Page length must be between 4 and 500.", SetupBox::PageLength, ""},
        {{"60", "", "5", "20"}, "Top Margin is blank.", SetupBox::TopMargin, ""},
        {{"50", "60", "5", "20"}, "Top Margin must be between 0 and Page Length.", SetupBox::TopMargin, ""},
        {{"60", "-1", "5", "20"}, "Top Margin must be between 0 and Page Length.", SetupBox::TopMargin, ""},
        {{"60", "0", "", "20"}, "Quick View max # of lines is blank.", SetupBox::QVMaxLines, ""},
        {{"60", "0", "0", "20"}, "Quick View must be set to have at least one entry.", SetupBox::QVMaxLines, "1"},
        {{"60", "0", "2500", "20"}, "Quick View can only be set for a maximum of 2000 entries.", SetupBox::QVMaxLines, "2000"},
        {{"60", "0", "5", ""}, "Quick View column width is blank.", SetupBox::QVColWidth, ""},
        {{"60", "0", "5", "2"}, "Quick View column width must be between 3 and 64.", SetupBox::QVColWidth, ""},
        {{"60", "0", "5", "65"}, "Quick View column width must be between 3 and 64.", SetupBox::QVColWidth, ""},
        {{"99999999999", "0", "5", "20"}, "Page length must be between 4 and 500.", SetupBox::PageLength, ""},
    };
    for (const Case& c : cases) {
        SetupCheck r = CheckReportSetup(c.texts);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, c.focus) << c.message;
        EXPECT_EQ(r.boxText, c.boxText) << c.message;
    }
    SetupCheck ok = CheckReportSetup({"60", "60", "2000", "64"});
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.topMargin, 60);
    EXPECT_EQ(ok.qvMaxLines, 2000);
}

using ReportSetupStore = ReportTest;

TEST_F(ReportSetupStore, OkStoresSettingsPanelAndDestination) {
    TextScreen screen;
    SetupChoice choice{kDestAscii, kPaperSingleSheets, true, true, true, true, true};
    StoreReportSetup(CheckReportSetup({"66", "2", "100", "30"}), choice, screen);
    EXPECT_EQ(screen.Panel(kPanelRptDest), "ASCII FILE");
    EXPECT_EQ(gReportDest, kDestAscii);
    EXPECT_EQ(gPaperOption, kPaperSingleSheets);
    EXPECT_EQ(GetReportDest(), kDestAscii);
    CatalogSettings stored;
    ReadCatalogSettings("SHOP", stored);
    EXPECT_EQ(stored.PageLength, 66);
    EXPECT_EQ(stored.TopMargin, 2);
    EXPECT_EQ(stored.QVMaxLines, 100);
    EXPECT_EQ(stored.QVColWidth, 30);
    EXPECT_EQ(stored.LockTopLine, 2);
    EXPECT_EQ(stored.PageNumbers, 2);
    EXPECT_EQ(stored.DashedLine, 1);
    choice = {kDestPrinter, kPaperContinuous, false, false, true, false, false};
    StoreReportSetup(CheckReportSetup({"66", "2", "100", "30"}), choice, screen);
    ReadCatalogSettings("SHOP", stored);
    EXPECT_EQ(stored.LockTopLine, 1);
    EXPECT_EQ(stored.PageNumbers, 1);
    EXPECT_EQ(stored.ColumnHeadings, 0);
}

TEST_F(ReportSetupStore, WithoutACatalogNoSettingsFileIsWritten) {
    CloseFile(gDataFile);
    gDataFile = 0;
    gCatalogName.clear();
    TextScreen screen;
    StoreReportSetup(CheckReportSetup({"40", "1", "10", "10"}), SetupChoice{kDestPrinter}, screen);
    EXPECT_FALSE(FileExists(dir / ".SET"));
    EXPECT_EQ(gSettings.PageLength, 40);
    EXPECT_EQ(GetReportDest(), kDestPrinter);
}

TEST_F(ReportSetupStore, ChosenFontAppliesAtOnceAndCancelChangesNothing) {
    dialogs.Font({"Courier", 700, true, false}, 12);
    ChoosePrinterFont();
    EXPECT_EQ(gPrinterFontName, "Courier");
    EXPECT_EQ(gPrinterFontSize, 12);
    EXPECT_TRUE(gPrinterFontBold);
    EXPECT_TRUE(gPrinterFontItalic);
    ASSERT_NE(printer.OpenDocument(), nullptr);
    ASSERT_EQ(printer.OpenDocument()->fonts.size(), 1u);
    EXPECT_EQ(printer.OpenDocument()->fonts[0].name, "Courier");
    ChoosePrinterFont();  // cancelled
    EXPECT_EQ(gPrinterFontName, "Courier");
    EXPECT_EQ(gPrinterFontSize, 12);
    EXPECT_EQ(printer.OpenDocument()->fonts.size(), 1u);
}

}  // namespace

namespace {

// A run killed at each write, sync and rename of the new list leaves the old file or
// the complete new one.
TEST_F(ReportFailureTest, AsciiRunKilledAnywhereLeavesTheOldOrTheNewFile) {
    WriteFileBytes(dir / "OUT.TXT", "old list\r\n");
    prompts.Answer(Text("OUT"));
    msgs.Answer(MsgAnswer::Yes);
    DisarmFaults();
    ASSERT_EQ(RunTo(kDestAscii), 6);
    const long checks = FaultChecksPassed();
    const std::string complete = ReadFileBytes(dir / "OUT.TXT");
    ASSERT_GE(checks, 3);
    bool sawOld = false, sawNew = false;
    for (long k = 1; k <= checks; ++k) {
        SCOPED_TRACE(k);
        WriteFileBytes(dir / "OUT.TXT", "old list\r\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prompts.Answer(Text("OUT"));
            msgs.Answer(MsgAnswer::Yes);
            ArmFault(k, FaultAction::Kill);
            RunTo(kDestAscii);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 70);
        const std::string now = ReadFileBytes(dir / "OUT.TXT");
        EXPECT_TRUE(now == "old list\r\n" || now == complete);
        sawOld = sawOld || now == "old list\r\n";
        sawNew = sawNew || now == complete;
    }
    EXPECT_TRUE(sawOld);
    DisarmFaults();
}

}  // namespace
