// Lists through the printer and ASCII destinations, compared with golden files: the
// ASCII files byte for byte, the printed ones as transcripts of the recording printer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "report_fixture.h"

namespace {

// Compares with tests/fixtures/reports/NAME; ZEL_UPDATE_GOLDEN=1 rewrites the file.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::string path = FixturePath("reports/" + name);
    if (std::getenv("ZEL_UPDATE_GOLDEN")) WriteFileBytes(path, actual);
    EXPECT_EQ(ReadFileBytes(path), actual) << "golden file " << name;
}

struct ListCase {
    const char* golden;
    int headings, dashed, lock;
    int layout;  // 0 list layout, 1 titles with an item below the last line, 2 nothing placed
    int paper;
};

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
    void Apply(const ListCase& c) {
        gSettings.ColumnHeadings = static_cast<int16_t>(c.headings);
        gSettings.DashedLine = static_cast<int16_t>(c.dashed);
        gSettings.LockTopLine = static_cast<int16_t>(c.lock);
        gPaperOption = c.paper;
        if (c.layout == 0) UseLayout(ListLayout());
        if (c.layout == 1) UseLayout(Layout({{0, 1, 1, 8}, {2, 2, 1, 8}, {21, 2, 30, 6}, {1, 3, 1, 10}}, 2), true);
        if (c.layout == 2) UseLayout(Layout({}, 2));
    }
};

TEST_F(ReportListTest, AsciiListsMatchTheirGoldenFiles) {
    for (const ListCase& c : kAsciiCases) {
        SCOPED_TRACE(c.golden);
        Apply(c);
        prompts.Answer(Text("OUT"));
        msgs.Clear();
        EXPECT_EQ(RunTo(kDestAscii), 6);
        ExpectGolden(c.golden, ReadFileBytes(dir / "OUT.TXT"));
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text.rfind("Wrote 6 entries to ASCII file: " + (dir / "OUT.TXT") + "\r\rTOTALS:\r\r", 0), 0u);
        std::remove((dir / "OUT.TXT").c_str());
    }
    // The prompt proposes the catalog's name, letters and digits only.
    ASSERT_FALSE(prompts.asked.empty());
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
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.golden);
        gSettings.ColumnHeadings = 1;
        gSettings.TopMargin = static_cast<int16_t>(c.topMargin);
        gSettings.PageLength = static_cast<int16_t>(c.pageLength);
        gSettings.LockTopLine = static_cast<int16_t>(c.lock);
        gSettings.PageNumbers = static_cast<int16_t>(c.pageNumbers);
        gPaperOption = c.paper;
        gLineCount = 0;
        dialogs.Title(c.title);
        printer.documents.clear();
        msgs.Clear();
        EXPECT_EQ(RunTo(kDestPrinter), 6);
        ExpectGolden(c.golden, printer.Transcript());
        EXPECT_EQ(dialogs.titlesAsked, c.paper == kPaperLabels ? 0 : 1);
        dialogs.titlesAsked = 0;
        int sheetPrompts = 0;
        for (const auto& m : msgs.shown) sheetPrompts += m.text == "Insert a New Sheet of Paper in the Printer";
        EXPECT_EQ(sheetPrompts, c.paper == kPaperSingleSheets ? 3 : 0);
        const std::string shown = msgs.Texts().empty() ? "" : msgs.Texts().back();
        EXPECT_EQ(shown.rfind("Printed 6 entries.\r\rTOTALS:\r\r", 0), 0u);
    }
}

}  // namespace
