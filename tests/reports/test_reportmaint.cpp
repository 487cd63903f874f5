// Report maintenance over a scratch program directory holding a small catalog and a few
// report layouts.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "catalogkit.h"
#include "dialogs/scripted_prompts.h"
#include "platform/scripted_hourglass.h"
#include "reports/reportmaint.h"
#include "storage/catalog.h"
#include "storage/mbf.h"
#include "storage/reportfile.h"
#include "testkit.h"

namespace {

// One item placed by WriteLayout: slot indexes gWorkLayout, and row, col and width become that
// record's Row, Col and Width.
struct Placed {
    int slot, row, col, width;
};

class ReportMaintTest : public ZelTest {
protected:
    // The catalog SONGS gets three fields (Title 20, Artist 12, Year 4), one entry and REPA as its
    // report. ReadCatalogSettings also sets gReportName, as the select test shows, so every test
    // starts with REPA as the current report and REPB beside it.
    ReportMaintTest() {
        MakeTestCatalog(dir.path(), "SONGS", {{"Title", 20}, {"Artist", 12}, {"Year", 4}}, {{"One", "A", "1990"}},
                        "REPA");
        OpenFixtureCatalog();
        WriteLayout("REPA", {{0, 1, 1, 20}, {21, 1, 30, 6}});
        WriteLayout("REPB", {{1, 2, 5, 12}});
    }

    void OpenFixtureCatalog() {
        gCatalogName = "SONGS";
        LoadCatalogDefinition(dir.path(), "SONGS", gFieldDefs, gHeader);
        ReadCatalogSettings("SONGS", gSettings);
    }

    // A layout file with the given items placed; every other item as a new report has it.
    void WriteLayout(const Text& name, const std::vector<Placed>& items, int lines = 2) {
        // InitLayout gives every slot its new-report value, so only the slots listed in items
        // differ from a new report.
        InitLayout();
        for (const Placed& p : items) {
            gWorkLayout[p.slot].Row = static_cast<int16_t>(p.row);
            gWorkLayout[p.slot].Col = static_cast<int16_t>(p.col);
            gWorkLayout[p.slot].Width = static_cast<int16_t>(p.width);
        }
        // Only slot 0 gets the line count here, yet the select and edit tests find it in other
        // slots after a read or write, so that path takes the entry's line count from slot 0.
        gWorkLayout[0].Lines = static_cast<int16_t>(lines);
        // In this void helper, ASSERT_TRUE ends the helper, not the test; the caller carries on
        // after a failed write.
        ASSERT_TRUE(WriteReportFormat(name, gWorkLayout, gWorkLayoutHeader));
        // Clears the working layout so nothing written here leaks into what a test's own commands
        // start from.
        gWorkLayout = RptLayout{};
    }

    // The designer callback records the caption suffix and whether the hourglass was on, runs the
    // test's design hook, and returns designerOK, where false stands for a cancelled design.
    // FillList runs at once so the list reflects the directory as it is now.
    ReportMaintenance Maintenance() {
        // The lambda captures this, so the returned object must not outlive the fixture.
        ReportMaintenance m([this](const std::string& suffix) {
            captions.push_back(suffix);
            seenBusy.push_back(hourglass.busy);
            if (design) design();
            return designerOK;
        });
        m.FillList();
        return m;
    }

    // The names in the program directory, to show that nothing was added, left or lost.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
        return names;
    }
    // Reads a file's raw bytes under the exact name given, so a lower-case file needs its
    // lower-case name here.
    std::string Layout(const std::string& file) const { return ReadFileBytes(dir / file); }

    // Queued answers for the name prompts; asked records each prompt's caption, label and anyKey
    // flag.
    ScriptedPrompts prompts;
    ScriptedHourglass hourglass;
    std::vector<std::string> captions;
    // One entry per designer run: whether the hourglass was on while the designer was open.
    std::vector<bool> seenBusy;
    bool designerOK = true;
    // Runs inside the designer and may change gWorkLayout, standing in for the user's edits.
    std::function<void()> design;
};

// Reads the 16-bit value at offset bytes into record slot. As the tests use it, offset 2 is Width,
// 4 is Row, 6 is Col and 8 is Lines.
int16_t SlotValue(const std::string& bytes, int slot, int offset) {
    return GetInt16(bytes.data() + kLayoutRecordBytes * slot + offset);
}

// Only regular, non-hidden files ending in .FMT (in any case) are listed, upper-cased and sorted;
// crash leftovers and a directory named like a layout are left out. The selection is the index of
// gReportName, so REPA sits at 1.
TEST_F(ReportMaintTest, ListShowsLayoutFilesInNameOrderWithTheCurrentReportSelected) {
    WriteFileBytes(dir / "alpha.fmt", Layout("REPB.FMT"));
    WriteFileBytes(dir / "Zed.Fmt", Layout("REPB.FMT"));
    WriteFileBytes(dir / "NOTES.TXT", "x");
    WriteFileBytes(dir / "REPA.FMT.~x1y2z3", "left by a crash");
    WriteFileBytes(dir / ".hidden.fmt", "x");
    std::filesystem::create_directory(dir / "FOLDER.FMT");
    auto m = Maintenance();
    EXPECT_EQ(m.Names(), (std::vector<Text>{"ALPHA", "REPA", "REPB", "ZED"}));
    EXPECT_EQ(m.Selected(), 1);
    EXPECT_TRUE(m.ReportButtonsEnabled());

    // With no current report, FillList selects the first name.
    gReportName = "";
    m.FillList();
    EXPECT_EQ(m.Selected(), 0);
}

TEST_F(ReportMaintTest, WithoutLayoutFilesOnlyNewIsUsable) {
    std::filesystem::remove(dir / "REPA.FMT");
    std::filesystem::remove(dir / "REPB.FMT");
    auto m = Maintenance();
    EXPECT_TRUE(m.Names().empty());
    EXPECT_FALSE(m.ReportButtonsEnabled());
    const auto before = Files();
    // With an empty list, each of these commands returns without prompting, messaging or touching
    // a file.
    m.Edit();
    m.Copy();
    m.Rename();
    m.Delete();
    m.SelectReport();
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(msgs.shown.empty());

    // The first new name becomes the selected item and the buttons work.
    prompts.Answer("first");
    m.New();
    EXPECT_EQ(m.Names(), std::vector<Text>{"FIRST"});
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_TRUE(m.ReportButtonsEnabled());
}

// New starts from a new report's layout, widths from the catalog fields, runs the designer and
// writes NAME.FMT in upper case.
TEST_F(ReportMaintTest, NewWritesTheLayoutOfANewReportUnderAnUpperCaseName) {
    auto m = Maintenance();
    prompts.Answer("repc");
    design = [] {
        EXPECT_EQ(gWorkLayout[1].Width, 12);
        gWorkLayout[1].Row = 1;
        gWorkLayout[1].Col = 4;
    };
    m.New();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, "New Report");
    EXPECT_EQ(prompts.asked[0].label, "Enter New Report");
    EXPECT_FALSE(prompts.asked[0].anyKey);
    // New's caption suffix has two leading blanks; Edit's has three.
    EXPECT_EQ(captions, std::vector<std::string>{"  (REPC)"});
    EXPECT_TRUE(Files().count("REPC.FMT"));
    const std::string b = Layout("REPC.FMT");
    ASSERT_EQ(b.size(), 276u);
    // Slots 0 to 2 take the catalog's field lengths 20, 12 and 4; slots 3 and 4 have no field and
    // stay 0.
    const int widths[] = {20, 12, 4, 0, 0};
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(SlotValue(b, slot, 2), widths[slot]) << slot;
    EXPECT_EQ(SlotValue(b, 21, 2), 6);
    EXPECT_EQ(SlotValue(b, 1, 4), 1);
    EXPECT_EQ(SlotValue(b, 1, 6), 4);
    // Every one of slots 0 to 21 carries the default line count of 1.
    for (int slot = 0; slot < 22; ++slot) EXPECT_EQ(SlotValue(b, slot, 8), 1) << slot;
    EXPECT_EQ(SlotValue(b, 22, 2), 0);  // no titles
    EXPECT_EQ(m.Names().back(), "REPC");
    // A new report is appended to the list without moving the selection or the current report.
    EXPECT_EQ(m.Selected(), 0);  // selection unchanged
    EXPECT_EQ(gReportName, "REPA");

    // Cancelled in the designer: nothing written, nothing listed.
    designerOK = false;
    design = nullptr;
    prompts.Answer("REPD");
    m.New();
    EXPECT_FALSE(Files().count("REPD.FMT"));
    EXPECT_EQ(m.Names().size(), 3u);
}

// The existing-name check ignores case and covers lower-case files on disk; renaming a report to
// its own name is refused too. Each case gets a fresh list, and the designer never opens.
TEST_F(ReportMaintTest, AnExistingNameStopsNewCopyAndRename) {
    WriteFileBytes(dir / "repl.fmt", Layout("REPB.FMT"));
    struct Case {
        const char* what;
        void (ReportMaintenance::*command)();
        const char* typed;
        const char* message;
    } cases[] = {
        {"new", &ReportMaintenance::New, "REPB", "Report format already exists. NEW Aborted."},
        {"new, other case", &ReportMaintenance::New, "repb", "Report format already exists. NEW Aborted."},
        {"copy onto a lower-case file", &ReportMaintenance::Copy, "REPL", "Report format already exists. Copy Aborted."},
        {"rename", &ReportMaintenance::Rename, "Repb", "Report format already exists. Rename Aborted."},
        {"rename to its own name", &ReportMaintenance::Rename, "repa", "Report format already exists. Rename Aborted."},
    };
    // Every refusal shows one message with one beep and leaves files, list, REPB's bytes and the
    // current report as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        auto m = Maintenance();
        const auto files = Files();
        const auto names = m.Names();
        const std::string digest = FileDigest(dir / "REPB.FMT");
        prompts.Answer(c.typed);
        (m.*c.command)();
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(msgs.beeps, 1);
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(m.Names(), names);
        EXPECT_EQ(FileDigest(dir / "REPB.FMT"), digest);
        EXPECT_EQ(gReportName, "REPA");
    }
    EXPECT_TRUE(captions.empty());
}

// Copy duplicates the file byte for byte, trailing bytes past the layout included, and appends the
// new name unsorted while keeping the selection.
TEST_F(ReportMaintTest, CopyMakesAnIdenticalFileAndAppendsItsName) {
    WriteFileBytes(dir / "old.fmt", Layout("REPB.FMT") + "extra bytes kept");
    auto m = Maintenance();
    m.SetSelected(0);  // OLD
    prompts.Answer("copy1");
    m.Copy();
    EXPECT_EQ(prompts.asked.back().caption, "Copy Report Format");
    EXPECT_EQ(prompts.asked.back().label, "Enter New Report Name");
    EXPECT_EQ(Layout("COPY1.FMT"), Layout("old.fmt"));
    EXPECT_EQ(m.Names(), (std::vector<Text>{"OLD", "REPA", "REPB", "COPY1"}));
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_FALSE(hourglass.busy);
    // The hourglass is turned on once for the copy and is off again afterwards.
    EXPECT_EQ(hourglass.turnedOn, 1);
    EXPECT_TRUE(msgs.shown.empty());
}

// Renaming the current report moves gReportName to the new name but leaves the settings file as it
// is.
TEST_F(ReportMaintTest, RenameOfTheCurrentReportKeepsItCurrentWithoutWritingSettings) {
    const std::string settings = FileDigest(dir / "SONGS.SET");
    const std::string bytes = Layout("REPA.FMT");
    auto m = Maintenance();
    ASSERT_EQ(m.Selected(), 0);
    prompts.Answer("main");
    m.Rename();
    EXPECT_EQ(prompts.asked.back().caption, "Rename Report");
    EXPECT_EQ(Layout("MAIN.FMT"), bytes);
    EXPECT_FALSE(Files().count("REPA.FMT"));
    EXPECT_EQ(gReportName, "MAIN");
    EXPECT_EQ(FileDigest(dir / "SONGS.SET"), settings);
    // The renamed report is appended at the end and the selection follows it, here to index 1.
    EXPECT_EQ(m.Names(), (std::vector<Text>{"REPB", "MAIN"}));
    EXPECT_EQ(m.Selected(), 1);

    // Another report renamed leaves the current one alone; a file copied in under a
    // lower-case name is renamed as its upper-case name.
    WriteFileBytes(dir / "low.fmt", bytes);
    m.FillList();
    m.SetSelected(0);  // LOW
    prompts.Answer("HIGH");
    m.Rename();
    EXPECT_TRUE(Files().count("HIGH.FMT"));
    EXPECT_FALSE(Files().count("low.fmt"));
    EXPECT_EQ(gReportName, "MAIN");
}

// Edit writes back to the lower-case file itself, not to an upper-case twin, and Delete removes
// that same file.
TEST_F(ReportMaintTest, ALayoutCopiedInUnderALowerCaseNameIsEditedAndDeletedInPlace) {
    WriteFileBytes(dir / "low.fmt", Layout("REPB.FMT"));
    auto m = Maintenance();
    ASSERT_EQ(m.Names()[0], "LOW");
    m.SetSelected(0);
    design = [] { gWorkLayout[1].Col = 33; };
    m.Edit();
    EXPECT_EQ(SlotValue(Layout("low.fmt"), 1, 6), 33);
    EXPECT_FALSE(Files().count("LOW.FMT"));
    msgs.Answer(MsgAnswer::Yes);
    m.Delete();
    EXPECT_FALSE(Files().count("low.fmt"));
    EXPECT_EQ(m.Names(), (std::vector<Text>{"REPA", "REPB"}));
}

// Answering No leaves everything as it was. Deleting the current report clears gReportName but
// keeps gActiveLayout and the settings file.
TEST_F(ReportMaintTest, DeleteAsksAndOfTheCurrentReportLeavesNoneButKeepsTheActiveLayout) {
    gActiveLayout[0].Col = 17;
    const std::string settings = FileDigest(dir / "SONGS.SET");
    auto m = Maintenance();
    msgs.Answer(MsgAnswer::No);
    m.Delete();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "Really want to delete REPA?");
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Question);
    EXPECT_TRUE(Files().count("REPA.FMT"));
    EXPECT_EQ(gReportName, "REPA");

    msgs.Answer(MsgAnswer::Yes);
    m.Delete();
    EXPECT_FALSE(Files().count("REPA.FMT"));
    EXPECT_EQ(gReportName, "");
    EXPECT_EQ(gActiveLayout[0].Col, 17);
    EXPECT_EQ(FileDigest(dir / "SONGS.SET"), settings);
    EXPECT_EQ(m.Names(), std::vector<Text>{"REPB"});
    EXPECT_EQ(m.Selected(), 0);

    // After the last name is deleted, nothing is selected (-1) and the report buttons are
    // disabled.
    msgs.Answer(MsgAnswer::Yes);
    m.Delete();
    EXPECT_TRUE(m.Names().empty());
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_FALSE(m.ReportButtonsEnabled());
}

// Select fits each field slot's width to the catalog's field length (60 to 20, 30 to 4), leaves
// slot 21 at 11, keeps columns, spreads slot 0's line count, and stores the list index in the
// settings file.
TEST_F(ReportMaintTest, SelectFitsTheWidthsMakesTheLayoutActiveAndRecordsIt) {
    // A layout made for a catalog with longer fields.
    WriteLayout("WIDE", {{0, 1, 1, 60}, {2, 1, 70, 30}, {21, 2, 1, 11}}, 3);
    // Starts from 0 so that the stored index of 2 shows the change.
    gSettings.ReportSelected = 0;
    auto m = Maintenance();
    m.SetSelected(2);  // WIDE
    m.SelectReport();
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(gReportName, "WIDE");
    EXPECT_EQ(gActiveLayout[0].Width, 20);
    EXPECT_EQ(gActiveLayout[2].Width, 4);
    EXPECT_EQ(gActiveLayout[21].Width, 11);
    EXPECT_EQ(gActiveLayout[2].Col, 70);
    EXPECT_EQ(gActiveLayout[5].Lines, 3);
    EXPECT_EQ(gSettings.ReportSelected, 2);
    CatalogSettings stored;
    // Cleared first, so the value afterwards shows that reading the settings sets the report name
    // from the stored index.
    gReportName = "";
    ReadCatalogSettings("SONGS", stored);
    EXPECT_EQ(stored.ReportSelected, 2);
    EXPECT_EQ(gReportName, "WIDE");
    // The file itself keeps its widths.
    EXPECT_EQ(SlotValue(Layout("WIDE.FMT"), 0, 2), 60);
}

// With no catalog name, the layout becomes active but no settings file is written.
TEST_F(ReportMaintTest, SelectWithoutACatalogUsesTheLayoutForTheRunOnly) {
    gCatalogName = "";
    const auto files = Files();
    auto m = Maintenance();
    m.SetSelected(1);  // REPB
    m.SelectReport();
    EXPECT_EQ(gReportName, "REPB");
    EXPECT_EQ(gActiveLayout[1].Row, 2);
    EXPECT_EQ(Files(), files);  // no settings file under an empty name
}

TEST_F(ReportMaintTest, SelectInReadOnlyUseChangesTheReportForTheRunOnly) {
    // A SecurityCode of -1 makes ChangesAllowed false.
    gSharedSettings.SecurityCode = -1;
    const std::string settings = FileDigest(dir / "SONGS.SET");
    auto m = Maintenance();
    EXPECT_FALSE(ReportMaintenance::ChangesAllowed());
    m.SetSelected(1);
    m.SelectReport();
    EXPECT_EQ(gReportName, "REPB");
    EXPECT_EQ(FileDigest(dir / "SONGS.SET"), settings);

    // Nothing that changes files runs.
    const auto files = Files();
    // Answers are queued so that any command that did prompt would go on; empty captions show the
    // designer never opened.
    prompts.Answer("X1");
    msgs.Answer(MsgAnswer::Yes);
    m.New();
    m.Edit();
    m.Copy();
    m.Rename();
    m.Delete();
    EXPECT_EQ(Files(), files);
    EXPECT_TRUE(captions.empty());
}

// Edit shows and writes widths fitted to the catalog, keeps the stored column 70, and spreads the
// three lines across the slots.
TEST_F(ReportMaintTest, EditShowsAndWritesWidthsFittedToTheCatalog) {
    WriteLayout("WIDE", {{0, 1, 1, 60}, {1, 1, 70, 30}}, 3);
    const std::string before = Layout("WIDE.FMT");
    const RptLayout active = gActiveLayout;
    auto m = Maintenance();
    m.SetSelected(2);  // WIDE
    design = [] {
        EXPECT_EQ(gWorkLayout[0].Width, 20);
        EXPECT_EQ(gWorkLayout[1].Width, 12);
    };
    m.Edit();
    EXPECT_EQ(captions, std::vector<std::string>{"   (WIDE)"});
    EXPECT_EQ(seenBusy, std::vector<bool>{true});
    EXPECT_FALSE(hourglass.busy);
    const std::string after = Layout("WIDE.FMT");
    EXPECT_EQ(SlotValue(after, 0, 2), 20);
    EXPECT_EQ(SlotValue(after, 1, 2), 12);
    EXPECT_EQ(SlotValue(after, 1, 6), 70);
    EXPECT_EQ(SlotValue(after, 7, 8), 3);
    // WIDE is not the current report, so the active layout stays as it was.
    EXPECT_EQ(gActiveLayout, active);  // not the current report

    // Cancelled: the file stays as it is.
    designerOK = false;
    // The earlier edit rewrote the file, so its first bytes are restored before the cancelled run.
    WriteFileBytes(dir / "WIDE.FMT", before);
    m.Edit();
    EXPECT_EQ(Layout("WIDE.FMT"), before);
}

// Editing the current report copies the result, titles record included, into gActiveLayout and
// gActiveLayoutHeader.
TEST_F(ReportMaintTest, EditOfTheCurrentReportIsUsedForOutputAtOnce) {
    ASSERT_TRUE(ReadReportFormat("REPA", gActiveLayout, gActiveLayoutHeader));
    auto m = Maintenance();
    design = [] {
        gWorkLayout[2].Row = 2;
        gWorkLayout[2].Col = 40;
        gWorkLayout[0].Lines = 4;
        gWorkLayoutHeader.Width = 1;
    };
    m.Edit();
    EXPECT_EQ(gActiveLayout[2].Col, 40);
    EXPECT_EQ(gActiveLayout[21].Lines, 4);
    EXPECT_EQ(gActiveLayoutHeader.Width, 1);
    EXPECT_EQ(SlotValue(Layout("REPA.FMT"), 2, 6), 40);
}

TEST_F(ReportMaintTest, AnInvalidLayoutStopsEditAndSelect) {
    std::string bad = Layout("REPB.FMT");
    PutInt16(bad.data() + kLayoutRecordBytes * 4 + 8, 0);  // Lines 0
    struct Case { const char* what; const char* file; std::string bytes; } cases[] = {
        {"empty", "EMPTY.FMT", ""},
        {"bad slot", "BADSLOT.FMT", bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / c.file, c.bytes);
        auto m = Maintenance();
        const auto& names = m.Names();
        // Finds the listed name by dropping the four-character .FMT suffix.
        const auto at = std::find(names.begin(), names.end(), std::string(c.file).substr(0, std::string(c.file).size() - 4));
        ASSERT_NE(at, names.end());
        const RptLayout active = gActiveLayout;
        // Both commands are tried on each bad file; each must show one exclamation message with a
        // beep and change nothing.
        for (void (ReportMaintenance::*command)() : {&ReportMaintenance::Edit, &ReportMaintenance::SelectReport}) {
            msgs.Clear();
            m.SetSelected(static_cast<int>(at - names.begin()));
            (m.*command)();
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0].text, "Report is invalid.");
            EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(msgs.beeps, 1);
        }
        EXPECT_TRUE(captions.empty());
        EXPECT_EQ(gReportName, "REPA");
        EXPECT_EQ(gActiveLayout, active);
        std::filesystem::remove(dir / c.file);
    }
    // A listed name whose file has gone.
    auto m = Maintenance();
    std::filesystem::remove(dir / "REPB.FMT");
    m.SetSelected(1);
    msgs.Clear();
    m.SelectReport();
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Report is invalid."});
}

// A file name is taken once from the file system's bytes into Windows-1252; one that has
// no such form, or is not a report name in it, is not listed, so no command reaches it.
TEST_F(ReportMaintTest, NamesBreakingTheNameRuleAreNotListed) {
    // Each of these names breaks the rule above, by a character, a blank or its length, so none is
    // listed.
    for (const char* file : {"MY-REP.FMT", "caf\xC3\xA9.FMT", "\xC3\x84\xC3\x84.fmt", "\xE9t\xE9.FMT", "TOOLONGNAME.FMT",
                             "\xE2\x82\xAC.FMT", "new 1.fmt"})
        WriteFileBytes(dir / file, Layout("REPB.FMT"));
    WriteFileBytes(dir / "good2.fmt", Layout("REPB.FMT"));
    const auto files = Files();
    auto m = Maintenance();
    EXPECT_EQ(m.Names(), (std::vector<Text>{"GOOD2", "REPA", "REPB"}));
    m.SetSelected(0);
    msgs.Answer(MsgAnswer::Yes);
    m.Delete();
    EXPECT_EQ(m.Names(), (std::vector<Text>{"REPA", "REPB"}));
    // Delete removes only good2.fmt; unlisted files are never touched.
    auto left = files;
    left.erase("good2.fmt");
    EXPECT_EQ(Files(), left);
}

// Runs body with writes limited to limit bytes per file.
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& body) {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {limit, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

// BIG.FMT is written before the 100-byte limit applies. New and Edit still open the designer (two
// captions), but their writes fail, and so does copying the 200 KiB file.
TEST_F(ReportMaintTest, AFailedWriteIsNotCountedAsDone) {
    ASSERT_TRUE(ReadReportFormat("REPA", gActiveLayout, gActiveLayoutHeader));
    const RptLayout active = gActiveLayout;
    const std::string repa = Layout("REPA.FMT");
    WriteFileBytes(dir / "BIG.FMT", std::string(200 * 1024, 'x'));
    auto m = Maintenance();
    const auto files = Files();
    const auto names = m.Names();
    design = [] { gWorkLayout[2].Col = 50; };
    WithFileSizeLimit(100, [&] {
        prompts.Answer("NEWONE");
        m.New();
        m.SetSelected(1);  // REPA, the current report
        m.Edit();
        m.SetSelected(0);  // BIG
        prompts.Answer("BIGCOPY");
        m.Copy();
    });
    EXPECT_EQ(captions.size(), 2u);
    ASSERT_EQ(msgs.shown.size(), 3u);  // each failure told once
    for (const auto& shown : msgs.shown) EXPECT_EQ(shown.text.rfind("Could not write the file ", 0), 0u) << shown.text;
    EXPECT_EQ(Files(), files);  // nothing added, no temporary left
    EXPECT_EQ(m.Names(), names);
    EXPECT_EQ(Layout("REPA.FMT"), repa);
    EXPECT_EQ(gActiveLayout, active);
    EXPECT_FALSE(hourglass.busy);
}

}  // namespace
