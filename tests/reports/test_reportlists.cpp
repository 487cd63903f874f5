// Lists through the printer and ASCII destinations, compared with golden files: the
// ASCII files byte for byte, the printed ones as transcripts of the recording printer;
// the report of the sample catalog, and zel-bench's printed report.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "report_fixture.h"
#include "reports/layoutdesign.h"
#include "storage/fileio.h"
#include "storage/reportfile.h"
#include "storage/text1252.h"

namespace {

// Compares with tests/fixtures/reports/NAME; ZEL_UPDATE_GOLDEN=1 rewrites the file.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::string path = FixturePath("reports/" + name);
    // Only the presence of ZEL_UPDATE_GOLDEN is checked, so any value rewrites the golden file.
    // The comparison below then reads back what was just written and passes.
    if (std::getenv("ZEL_UPDATE_GOLDEN")) WriteFileBytes(path, actual);
    EXPECT_EQ(ReadFileBytes(path), actual) << "golden file " << name;
}

// One row of the ASCII table. Apply puts headings, dashed and lock into gSettings and paper into
// gPaperOption.
struct ListCase {
    const char* golden;
    int headings, dashed, lock;
    int layout;  // 0 list layout, 1 titles with an item below the last line, 2 nothing placed
    int paper;
};

// Each golden file pairs with one combination of settings. The rows differ from "plain.TXT" in one
// or two values, so a mismatch points at the setting responsible.
const ListCase kAsciiCases[] = {
    {"plain.TXT", 0, 0, 0, 0, kPaperContinuous},
    {"headings_dashed.TXT", 1, 1, 0, 0, kPaperContinuous},
    {"lock1.TXT", 0, 0, 1, 0, kPaperContinuous},
    {"lock2_headings.TXT", 1, 0, 2, 0, kPaperContinuous},
    {"titles.TXT", 1, 1, 0, 1, kPaperContinuous},
    {"nothing_placed.TXT", 0, 1, 0, 2, kPaperContinuous},
    {"labels.TXT", 1, 0, 0, 0, kPaperLabels},
};

class ReportListTest : public ReportTest {
protected:
    // Apply sets every setting the case names. A layout number outside 0 to 2 would leave whatever
    // layout was last in use.
    void Apply(const ListCase& c) {
        gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
        gSettings.DashedLine = static_cast<int16_t>(c.dashed);
        gSettings.LockTopLine = static_cast<int16_t>(c.lock);
        gPaperOption = c.paper;
        if (c.layout == 0) UseLayout(ListLayout());
        // The item at row 3 lies below this layout's 2 lines, which is what case 1 checks.
        if (c.layout == 1) UseLayout(Layout({{0, 1, 1, 8}, {2, 2, 1, 8}, {21, 2, 30, 6}, {1, 3, 1, 10}}, 2), true);
        if (c.layout == 2) UseLayout(Layout({}, 2));
    }
};

// The prompt is answered "OUT" each time, and the file is removed after each case. Because the
// next run then finds no existing file and asks no overwrite question, msgs.shown holds exactly
// the count message.
TEST_F(ReportListTest, AsciiListsMatchTheirGoldenFiles) {
    for (const ListCase& c : kAsciiCases) {
        SCOPED_TRACE(c.golden);
        Apply(c);
        prompts.Answer(Text("OUT"));
        msgs.Clear();
        EXPECT_EQ(RunTo(kDestAscii), 6);
        ExpectGolden(c.golden, ReadFileBytes(dir / "OUT.TXT"));
        ASSERT_EQ(msgs.shown.size(), 1u);
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the count and the totals heading.
        EXPECT_EQ(msgs.shown[0].text.rfind("Wrote 6 entries to ASCII file: " + (dir / "OUT.TXT") + "\r\rTOTALS:\r\r", 0), 0u);
        std::remove((dir / "OUT.TXT").c_str());
    }
    // The prompt proposes the catalog's name, letters and digits only.
    ASSERT_FALSE(prompts.asked.empty());
    // The first prompt comes from the first case. Its preset is the fixture's catalog name.
    EXPECT_EQ(prompts.asked[0].caption, "ASCII File");
    EXPECT_EQ(prompts.asked[0].label, "Enter ASCII File Name, Extension will be .TXT");
    EXPECT_EQ(prompts.asked[0].preset, "SHOP");
    EXPECT_FALSE(prompts.asked[0].anyKey);
}

TEST_F(ReportListTest, PrintedListsMatchTheirTranscripts) {
    struct PrintCase {
        const char* golden;
        std::optional<Text> title;
        int topMargin, pageLength, lock, paper, pageNumbers;
    };
    const PrintCase cases[] = {
        // count -5 after the title block, breaks at exactly the page length on page 2
        {"titled.PRN", Text("Stock List"), 3, 8, 2, kPaperContinuous, 2},
        {"no_title.PRN", std::nullopt, 3, 8, 0, kPaperContinuous, 1},
        {"single_sheets.PRN", Text("Sheets"), 0, 6, 0, kPaperSingleSheets, 2},
        {"long_title.PRN", Text(std::string(70, 'T')), 0, 60, 0, kPaperContinuous, 1},
        {"labels.PRN", std::nullopt, 1, 6, 0, kPaperLabels, 2},
    };
    // The settings are set anew for every case, so no case depends on the one before it.
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.golden);
        gSettings.ColumnHeadings = 1;
        gSettings.TopMargin = static_cast<int16_t>(c.topMargin);
        gSettings.PageLength = static_cast<int16_t>(c.pageLength);
        gSettings.LockTopLine = static_cast<int16_t>(c.lock);
        gSettings.PageNumbers = static_cast<int16_t>(c.pageNumbers);
        gPaperOption = c.paper;
        // Resetting the line count keeps an earlier case's position on the page from shifting this
        // case's page breaks.
        gLineCount = 0;
        dialogs.Title(c.title);
        // Clearing the documents leaves the transcript holding only this case's output.
        printer.documents.clear();
        msgs.Clear();
        EXPECT_EQ(RunTo(kDestPrinter), 6);
        ExpectGolden(c.golden, printer.Transcript());
        // The labels paper never asks for a title; every other paper asks once per run.
        EXPECT_EQ(dialogs.titlesAsked, c.paper == kPaperLabels ? 0 : 1);
        dialogs.titlesAsked = 0;
        int sheetPrompts = 0;
        // Each match adds a bool, which counts as 1.
        for (const auto& m : msgs.shown) sheetPrompts += m.text == "Insert a New Sheet of Paper in the Printer";
        EXPECT_EQ(sheetPrompts, c.paper == kPaperSingleSheets ? 3 : 0);
        const std::string shown = msgs.Texts().empty() ? "" : msgs.Texts().back();
        EXPECT_EQ(shown.rfind("Printed 6 entries.\r\rTOTALS:\r\r", 0), 0u);
    }
}

// The sample catalog's report, as the sample tool writes it: the designer's spacing rule
// holds for every placed item, and its ASCII list shows every value of every entry after
// the value's title.
TEST_F(ReportListTest, TheSampleReportKeepsItsItemsApartAndListsEveryValue) {
    // zel-sample writes a fresh sample catalog into this directory in a child process.
    const std::string sample = dir / "sample";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If execl fails, the child exits with 127, and the assertion on the exit status below fails.
    if (child == 0) {
        ::execl(ZEL_BINARY_DIR "/tools/zel-sample", "zel-sample", sample.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The fixture's catalog is closed before the program's directories and catalog globals are
    // pointed at the sample.
    CloseFile(gDataFile);
    gProgramDir = gCatalogDir = sample;
    gCatalogName = "SONGS";
    gDataFile = OpenCatalog(sample, "SONGS");
    ASSERT_GT(gDataFile, 0);
    ReadCatalogSettings("SONGS", gSettings);
    ASSERT_TRUE(ReadReportFormat("SONGS", gActiveLayout, gActiveLayoutHeader));

    // The designer model is built from the stored layout, the layout header and the catalog
    // header.
    LayoutModel designer(gActiveLayout, gActiveLayoutHeader, gHeader, 100, 200);
    EXPECT_TRUE(designer.ShowTitles());
    int placed = 0;
    for (int i = 0; i < kLayoutSlots; ++i) {
        if (!designer.IsPlaced(i)) continue;
        ++placed;
        // The item is checked at its own position, so this asks whether the designer would reject
        // the spot the sample gave it.
        EXPECT_FALSE(designer.FieldTooClose(i, designer.Item(i).Col, designer.Item(i).Row)) << "item " << i;
        EXPECT_LE(designer.Item(i).Row, designer.Lines()) << "item " << i;
    }
    EXPECT_GT(placed, 0);

    entries.clear();
    // Entries are read in record order, 1 to EntryCount.
    for (int32_t n = 1; n <= gHeader.EntryCount; ++n) {
        Entry e;
        ASSERT_TRUE(ReadEntry(e, gHeader, n, gDataFile));
        entries.push_back({n, e});
    }
    prompts.Answer(Text("SONGS"));
    ASSERT_EQ(RunTo(kDestAscii, entries.size()), gHeader.EntryCount);
    const std::string list = ReadFileBytes(sample + "/SONGS.TXT");
    int values = 0;
    for (const ShopEntry& s : entries) {
        for (int k = 0; k < kFieldCount; ++k) {
            const Text value = RTrim(s.entry.Field[k]);
            if (value.empty()) continue;
            ++values;
            // Each value is expected after its field name, cut or padded to 14 characters, and ":
            // ".
            EXPECT_NE(list.find(PadOrCut(gFieldDefs[k].Name, 14) + ": " + value), std::string::npos) << value;
        }
    }
    // More values than entries shows that at least one entry listed more than one field.
    EXPECT_GT(values, gHeader.EntryCount);
}

// zel-bench report prints its PDF on the paper named by --paper, A4 without it.
TEST_F(ReportListTest, BenchReportPrintsOnThePaperNamed) {
    // The test is skipped, not failed, when pdfinfo is missing from the path.
    if (std::system("command -v pdfinfo > /dev/null") != 0) GTEST_SKIP() << "pdfinfo is not installed";
    gCatalogDir = dir.path();
    RptLayout layout = ListLayout();
    RptField titles{};
    ASSERT_TRUE(WriteReportFormat("SHOPLIST", layout, titles));
    struct Case {
        const char* paper;  // "": not given
        const char* size;   // as pdfinfo tells it
    };
    // pdfinfo gives the page size in points: A4 is 595 x 842 and letter is 612 x 792. The first
    // case checks the A4 default.
    const Case cases[] = {{"", "595 x 842 pts"}, {"letter", "612 x 792 pts"}, {"a4", "595 x 842 pts"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        // The directory path is single-quoted for the shell.
        std::string command = std::string(ZEL_BINARY_DIR "/bench/zel-bench report '") + dir.path() +
                              "' SHOP SHOPLIST pdf PAPER --count 2";
        if (*c.paper) command += std::string(" --paper ") + c.paper;
        // Output is discarded; only a zero exit status is required before the PDF is inspected.
        ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0);
        FILE* info = ::popen(("pdfinfo '" + (dir / "PAPER.PDF") + "'").c_str(), "r");
        ASSERT_NE(info, nullptr);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, info)) text += buf;
        ::pclose(info);
        // The spacing after "Page size:" has to match pdfinfo's output exactly.
        EXPECT_NE(text.find(std::string("Page size:       ") + c.size), std::string::npos) << text;
    }
}

}  // namespace
