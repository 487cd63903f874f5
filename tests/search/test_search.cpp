// The field search: the matchers on entries and on record bytes, the sequential and
// alphabetical scans, and the result frame's ends for each kind of destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "catalogkit.h"
#include "dialogs/scripted_prompts.h"
#include "entry/mainstate.h"
#include "entry/textscreen.h"
#include "platform/scripted_hourglass.h"
#include "platform/scripted_printer.h"
#include "platform/scripted_progress.h"
#include "recordingsink.h"
#include "songsfixture.h"
#include "reports/reportsinks.h"
#include "search/criteria.h"
#include "search/quickview.h"
#include "search/recordscan.h"
#include "search/resultrun.h"
#include "search/runsearch.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/settings.h"
#include "storage/text1252.h"
#include "testkit.h"

namespace {

// ---------------------------------------------------------------------------
// The matchers
// ---------------------------------------------------------------------------

TEST_F(SearchTest, MatchersAnswerAlikeOnEntriesAndRecordBytes) {
    // Each case runs one entry through both matchers. The alphabetical answer has three values:
    // match, skip this entry and go on, or stop because the entry lies past the key range the
    // criteria open.
    struct Case {
        const char* what;
        Lines lines;
        int32_t entry;
        bool sequential;
        int alphabetical;
    };
    // This is longer than the 24 bytes GetSearchKey cuts a key to, so the matchers must compare
    // the whole text and not only the part an index key holds.
    const std::string longKey = "Midnight Train To Georgia B";  // 27 bytes
    const std::vector<Case> cases = {
        {"key text begins the key", {{0, "Lo"}}, 4, true, kAlphaMatch},
        {"letter case ignored", {{0, "lO"}}, 2, true, kAlphaMatch},
        {"deleted entry is passed over", {{0, "Lo"}}, 5, false, kAlphaSkip},
        {"text inside the key: found, but the range is left", {{0, "Lo"}}, 1, true, kAlphaStop},
        {"empty key before the range", {{0, "Lo"}}, 7, false, kAlphaStop},
        {"failing other line skips", {{0, "Lo"}, {1, "Bob"}}, 4, false, kAlphaSkip},
        {"both lines pass", {{0, "Lo"}, {1, "Bob"}}, 2, true, kAlphaMatch},
        {"trailing blank kept", {{0, "Love "}}, 4, true, kAlphaMatch},
        {"trailing blank kept: other key in range", {{0, "Love "}}, 2, false, kAlphaSkip},
        {"no lines match deleted entries", {}, 5, true, kAlphaMatch},
        {"long key text matches whole", {{0, longKey}}, 8, true, kAlphaMatch},
        {"long key text: same indexed key, later byte differs", {{0, longKey}}, 9, false, kAlphaSkip},
        {"long key text: past the range", {{0, longKey}}, 6, false, kAlphaStop},
    };
    // One buffer serves every case, because ReadRecord refills it with the raw bytes of the case's
    // entry.
    std::vector<char> rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The matcher is built after Criteria has set this case's lines, and it is built again for
        // every case.
        Criteria(c.lines);
        Entry e;
        ASSERT_TRUE(ReadEntry(e, gHeader, c.entry, gDataFile));
        ASSERT_TRUE(ReadRecord(gDataFile, gHeader, c.entry, rec));
        const CriteriaMatcher m(gHeader);
        // The decoded entry and the raw record must give the same answer, for the sequential test
        // and for the alphabetical one.
        EXPECT_EQ(MatchCriteria(e), c.sequential);
        EXPECT_EQ(m.MatchRecord(rec.data()), c.sequential);
        EXPECT_EQ(MatchAlphaCriteria(e), c.alphabetical);
        EXPECT_EQ(m.MatchAlphaRecord(rec.data()), c.alphabetical);
    }
}

TEST_F(SearchTest, EndPointIsInclusiveByPrefixOnAnyField) {
    // past tells whether the entry lies beyond the end point, which would end an alphabetical run
    // before it.
    struct Case {
        Lines end;
        int32_t entry;
        bool past;
    };
    // The end point is inclusive by prefix. With "M" on the title, entry 1 (Mellow) begins with M
    // and is not past, but entry 3 (Nash) sorts after every M title and is past, also for "m". An
    // empty list puts no entry past.
    const std::vector<Case> cases = {
        {{{0, "M"}}, 6, false}, {{{0, "M"}}, 1, false}, {{{0, "M"}}, 3, true},  {{{0, "m"}}, 3, true},
        {{{1, "B"}}, 4, false}, {{{1, "B"}}, 2, false}, {{{1, "B"}}, 6, true},  {{}, 3, false},
    };
    std::vector<char> rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SetList(gEndPoint, gEndPointCount, c.end);
        Entry e;
        // The read results are not checked here, because the previous test already checks that
        // these entries read.
        ReadEntry(e, gHeader, c.entry, gDataFile);
        ReadRecord(gDataFile, gHeader, c.entry, rec);
        EXPECT_EQ(IsPastEndPoint(e), c.past);
        EXPECT_EQ(CriteriaMatcher(gHeader).PastEndPointRecord(rec.data()), c.past);
    }
}

TEST(SearchKey, IsCutToTheKeyFieldAndTo24Bytes) {
    // The test changes gKeyField and the header's field lengths directly, so globals are reset
    // before and after to keep it from leaking into other tests.
    ResetGlobals();
    gKeyField = 3;
    gHeader.FieldLength[3] = 10;
    Text k = "Midnight Train";
    // With a key field of 10 bytes, the 14-byte "Midnight Train" is cut to its first 10 bytes.
    GetSearchKey(k);
    EXPECT_EQ(k, "Midnight T");
    gHeader.FieldLength[3] = 40;
    k = std::string(30, 'x');
    // The field is 40 bytes here, so the 24-byte limit cuts the 30-byte text.
    GetSearchKey(k);
    EXPECT_EQ(k.size(), 24u);
    k = "short";
    GetSearchKey(k);
    EXPECT_EQ(k, "short");
    ResetGlobals();
}

// ---------------------------------------------------------------------------
// Scans to a recording destination
// ---------------------------------------------------------------------------

TEST_F(SearchTest, AlphabeticalSearchOutputsTheKeyRange) {
    // expected lists entry numbers in output order, which for an alphabetical run is key order.
    struct Case {
        const char* what;
        Lines criteria;
        Lines start;
        Lines end;
        Numbers expected;
    };
    // In key order the titles run 7, 4, 5, 2, 1, 8, 9, 10, 6 and then 3 (Nash). Entry 5 is
    // deleted: it is output when there are no criteria lines and passed over when key text is
    // given.
    const std::vector<Case> cases = {
        {"Lo: deleted Lovelorn passed over, ends at Mellow", {{0, "Lo"}}, {}, {}, {4, 2}},
        {"letter case ignored", {{0, "lo"}}, {}, {}, {4, 2}},
        {"failing other line skips", {{0, "Lo"}, {1, "Bob"}}, {}, {}, {2}},
        {"end point M lists Miller, stops before Nash", {}, {}, {{0, "M"}}, {7, 4, 5, 2, 1, 8, 9, 10, 6}},
        {"end point on another field", {}, {}, {{1, "B"}}, {7, 4, 5, 2, 1, 8, 9, 10}},
        {"Q begins no key", {{0, "Q"}}, {}, {}, {}},
        {"start point wins over the key text", {{0, "M"}}, {{0, "Mi"}}, {}, {8, 9, 10, 6}},
        {"start point on another field is not read", {{0, "M"}}, {{1, "Zed"}}, {}, {1, 8, 9, 10, 6}},
        {"key text over 24 bytes", {{0, "Midnight Train To Georgia B"}}, {}, {}, {8, 10}},
        {"trailing blank kept", {{0, "Love "}}, {}, {}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        Criteria(c.criteria);
        SetPoints(c.start, c.end);
        auto rec = Run(kSearchAlpha);
        EXPECT_EQ(rec->numbers, c.expected);
        // With no match the sink is never prepared, and the alphabetical run shows "No Matches
        // Found" without the exclamation marks the sequential run adds.
        if (c.expected.empty()) {
            EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"No Matches Found"});
            EXPECT_EQ(rec->prepared, 0);
        } else {
            EXPECT_TRUE(msgs.Texts().empty());
            EXPECT_EQ(rec->closed, 1);
            EXPECT_EQ(rec->closedCount, static_cast<int32_t>(c.expected.size()));
        }
        // After a run to a recording destination, no key index stays open and navigation returns
        // to making entries.
        EXPECT_EQ(mSearchIndex, -1);
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        ExpectRunEnded();
    }
}

TEST_F(SearchTest, SequentialSearchVisitsEntriesOrTheSortedChain) {
    // last names the chain's final entry. In {4, 2, 1, 6, 3} that is 3, which is output once.
    struct Case {
        const char* what;
        Numbers chain;  // empty: unsorted
        int32_t last;
        Lines criteria;
        Numbers expected;
    };
    // A chain link that repeats an entry, lies beyond the entry count, or is zero or negative ends
    // the walk. The entries reached before it are still output.
    const std::vector<Case> cases = {
        {"no criteria: every entry, deleted too", {}, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"anywhere in the field", {}, 0, {{1, "Bob"}}, {2, 7}},
        {"trailing blank kept, case ignored", {}, 0, {{1, "ann "}}, {1, 3, 4, 8, 9, 10}},
        {"nothing matches", {}, 0, {{0, "zzz"}}, {}},
        {"sorted: only the chain", {4, 2, 1, 6, 3}, 3, {}, {4, 2, 1, 6, 3}},
        {"sorted: entry outside the chain not searched", {4, 2, 1, 6, 3}, 3, {{1, "Bob"}}, {2}},
        {"sorted: last of the chain output once", {4, 2, 1, 6, 3}, 3, {{0, "Nash"}}, {3}},
        {"sorted: a cycle ends the scan", {4, 2, 1, 4}, 3, {}, {4, 2, 1}},
        {"sorted: a link past the entries ends the scan", {4, 2, 1, 11}, 3, {}, {4, 2, 1}},
        {"sorted: a link far past the entries ends the scan", {4, 2, 1, 1 << 24}, 3, {}, {4, 2, 1}},
        {"sorted: a link of 0 ends the scan", {4, 2, 0}, 3, {}, {4, 2}},
        {"sorted: a negative link ends the scan", {4, 2, -1}, 3, {}, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        // Sorted is cleared before every case, so a chain set by an earlier case does not carry
        // into an unsorted one.
        gSettings.Sorted = 0;
        if (!c.chain.empty()) SetChain(c.chain, c.last);
        Criteria(c.criteria);
        auto rec = Run(kSearchSequential);
        EXPECT_EQ(rec->numbers, c.expected);
        if (c.expected.empty()) {
            EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"No Matches Found!!!"});
            EXPECT_EQ(rec->prepared, 0);
        } else {
            EXPECT_EQ(rec->closedCount, static_cast<int32_t>(c.expected.size()));
        }
        ExpectRunEnded();
    }
}

TEST_F(SearchTest, EmptyCatalogHasNoMatchesWithOrWithoutCriteria) {
    // The EMPTY catalog has no entries, so a run finds nothing with no lines and with a line
    // alike.
    MakeSongs("EMPTY", {});
    OpenTestCatalog("EMPTY");
    for (const Lines& lines : {Lines{}, Lines{{0, "Lo"}}}) {
        msgs.Clear();
        Criteria(lines);
        auto rec = Run(kSearchSequential);
        EXPECT_TRUE(rec->numbers.empty());
        EXPECT_EQ(rec->prepared, 0);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"No Matches Found!!!"});
        ExpectRunEnded();
    }
}

// ---------------------------------------------------------------------------
// The main window
// ---------------------------------------------------------------------------

TEST_F(SearchTest, MainWindowShowsTheFirstMatchAndLeavesStateForTheWalkers) {
    // Bob in field 1 first matches entry 2 (Lovely) in entry order, so the main window shows that
    // entry.
    Criteria({{1, "Bob"}});
    Run(kSearchSequential, kDestMainWindow);
    EXPECT_EQ(gCurrentEntry, 2);
    EXPECT_EQ(gNavMode, kNavSeqSearch);
    EXPECT_EQ(screen.Panel(kPanelSearchMode), "Seq Search");
    EXPECT_EQ(screen.Panel(kPanelEntry), "Entry # 2");
    EXPECT_EQ(screen.FieldText(0), "Lovely");
    EXPECT_EQ(RTrim(gEntry.Field[0]), "Lovely");
    // A sequential run leaves no index open, since its walker steps by entry number.
    EXPECT_EQ(mSearchIndex, -1);
    ExpectRunEnded();

    Criteria({{0, "Lo"}});
    // Alphabetically, "Lo" first matches entry 4 (Love Me), the second title in key order.
    Run(kSearchAlpha, kDestMainWindow);
    EXPECT_EQ(gCurrentEntry, 4);
    EXPECT_EQ(gNavMode, kNavAlphaSearch);
    EXPECT_EQ(screen.Panel(kPanelSearchMode), "Alpha Search");
    EXPECT_EQ(screen.FieldText(0), "Love Me");
    ASSERT_GT(mSearchIndex, -1);
    // The index stands at the shown entry's key: the walker continues from there.
    EXPECT_EQ(NextIndexKey(mSearchIndex), 5);
    ExpectRunEnded();
    // The run leaves kFieldCount of the totals equal to a default SumTotal.
    EXPECT_EQ(std::count(gTotals.begin(), gTotals.end(), SumTotal{}), kFieldCount);
}

TEST_F(SearchTest, MainWindowNoMatchErasesTheScreenWithoutIndex) {
    for (int mode : {kSearchSequential, kSearchAlpha}) {
        msgs.Clear();
        // The edit mode and the leftover field text are set first, so the test shows that a run
        // with no match resets both.
        gNavMode = kNavEdit;
        screen.SetFieldText(0, "left over");
        Criteria({{0, "Qz"}});
        Run(mode, kDestMainWindow);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{mode == kSearchAlpha ? "No Matches Found" : "No Matches Found!!!"});
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        EXPECT_EQ(screen.FieldText(0), "");
        EXPECT_EQ(mSearchIndex, -1);
        ExpectRunEnded();
    }
}

// ---------------------------------------------------------------------------
// Ends of runs to other destinations
// ---------------------------------------------------------------------------

TEST_F(SearchTest, EndsOfRunsToOtherDestinations) {
    struct Case {
        // failOutputAt and throwOutputAt give the Output call, counted from 1, that fails or
        // throws; 0 means never. closed counts Close calls, and pointsKept tells whether the start
        // and end points survive the run.
        const char* what;
        int dest;
        bool installSink;
        bool prepareAnswer;
        int failOutputAt;
        int throwOutputAt;
        Numbers output;
        int closed;
        bool pointsKept;
        std::vector<std::string> messages;
    };
    // A failed Output ends the run without Close, so the printer-error case got entry 4 but was
    // never closed. Only a thrown failure with no message of its own shows the general "Printer
    // Error.".
    const std::vector<Case> cases = {
        {"printed in full", kDestPrinter, true, true, 0, 0, {4, 2}, 1, false, {}},
        {"cancelled file-name prompt", kDestAscii, true, false, 0, 0, {}, 0, false, {}},
        {"destination without its sink", kDestDbase, false, true, 0, 0, {}, 0, false, {}},
        {"printer error on the second entry", kDestPrinter, true, true, 2, 0, {4}, 0, false, {}},
        {"failure without a message of its own", kDestPrinter, true, true, 0, 1, {}, 0, false, {"Printer Error."}},
        {"quick view lets the index go before its grid", kDestQuickView, true, true, 0, 0, {4, 2}, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        // Sinks are cleared so the case without a sink really has none for its destination.
        ClearResultSinks();
        // The row limit is set high so it does not cut the quick view's output.
        gSettings.QVMaxLines = 2000;
        Criteria({{0, "Lo"}});
        // From L to N, "Lo" outputs 4 (Love Me) and 2 (Lovely). The deleted entry 5 between them
        // is passed over.
        SetPoints({{0, "L"}}, {{0, "N"}});
        std::shared_ptr<SinkRecord> rec;
        if (c.installSink) {
            rec = InstallRecordingSink(c.dest);
            rec->prepareAnswer = c.prepareAnswer;
            rec->failOutputAt = c.failOutputAt;
            rec->throwOutputAt = c.throwOutputAt;
        }
        gReportDest = c.dest;
        gSearchMode = kSearchAlpha;
        screen.SetFieldText(0, "left over");
        RunSearch(screen);
        if (rec) {
            EXPECT_EQ(rec->numbers, c.output);
            EXPECT_EQ(rec->closed, c.closed);
            if (c.dest == kDestQuickView) EXPECT_FALSE(rec->indexHeldAtClose);
        }
        EXPECT_EQ(msgs.Texts(), c.messages);
        EXPECT_EQ(mSearchIndex, -1);
        // The points are cleared after every run except one to the quick view.
        EXPECT_EQ(gStartPointCount, c.pointsKept ? 1 : 0);
        EXPECT_EQ(gEndPointCount, c.pointsKept ? 1 : 0);
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        EXPECT_EQ(screen.FieldText(0), "");
        ExpectRunEnded();
    }
}

// The printer and ASCII file destinations themselves: the matches printed or written, with
// the totals and the count message; a printer error ends the run without them.
TEST_F(SearchTest, PrinterAndAsciiFileDestinationsOutputTheMatches) {
    struct Case {
        const char* what;
        int dest;
        // failOn holds text whose Print call the recording printer fails.
        const char* failOn;  // printed text that fails, "" = none
        std::vector<std::string> lines;
        std::string message;
    };
    // Each match prints its title, then a blank line, the total line and another blank. A printer
    // error keeps only the lines printed before it, and its message has no period.
    const std::vector<Case> cases = {
        {"printer", kDestPrinter, "", {"Love Me", "Lovely", " ", "          TOTAL PRINTED: 2", " "}, "Printed 2 entries."},
        {"printer error", kDestPrinter, "Lovely", {"Love Me"}, "Printer Error"},
        {"ASCII file", kDestAscii, "", {"Love Me", "Lovely", " ", "          TOTAL PRINTED: 2", " "},
         "Wrote 2 entries to ASCII file: " + (dir / "HITS.TXT")},
    };
    RecordingPrinter printer;
    ScriptedPrompts prompts;
    RegisterPrinterSink();
    RegisterAsciiSink();
    UseTitleLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        printer.documents.clear();
        const std::string failOn = c.failOn;
        printer.failWhen = [failOn](const std::string& call, const std::string& text) {
            return !failOn.empty() && call == "Print" && text.find(failOn) != std::string::npos;
        };
        // The prompt's answer HITS becomes the ASCII file HITS.TXT in the test directory.
        prompts.Answer(Text("HITS"));
        Criteria({{0, "Lo"}});
        gReportDest = c.dest;
        gSearchMode = kSearchAlpha;
        RunSearch(screen);
        printer.EndDocument();
        std::vector<std::string> lines;
        if (c.dest == kDestPrinter) {
            ASSERT_EQ(printer.documents.size(), 1u);
            lines = printer.documents[0].pages[0];
        } else {
            std::string text = ReadFileBytes(dir / "HITS.TXT");
            // The file is split at each CRLF, so text after the last CRLF is not taken as a line.
            for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
                lines.push_back(text.substr(at, end - at));
        }
        EXPECT_EQ(lines, c.lines);
        ASSERT_FALSE(msgs.Texts().empty());
        EXPECT_EQ(msgs.Texts().back(), c.message);
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        ExpectRunEnded();
    }
}

// The quick view's own sink: the grid gets the rows of the run, at most the row limit,
// and is shown only when a row was added.
TEST_F(SearchTest, QuickViewGridGetsTheRowsOfARun) {
    // rows holds the entry number of each grid row, and titles holds the grid's first column.
    struct Case {
        const char* what;
        Lines criteria;
        int16_t maxLines;
        Numbers rows;
        std::vector<std::string> titles;
    };
    // A sequential run matches anywhere in the field, so Mellow (entry 1) is a row for "Lo". With
    // a limit of 2, only the first two of Ann's six matches (1 and 3) are kept.
    const std::vector<Case> cases = {
        {"every match", {{0, "Lo"}}, 2000, {1, 2, 4}, {"Mellow", "Lovely", "Love Me"}},
        {"up to the row limit", {{1, "Ann"}}, 2, {1, 3}, {"Mellow", "Nash"}},
        {"nothing found", {{0, "Zz"}}, 2000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.Clear();
        int shown = 0;
        Numbers rows;
        std::vector<std::string> titles;
        // The callback runs when the grid is shown. Rows are counted from 1.
        RegisterQuickViewSink([&](QuickViewRows& grid) {
            ++shown;
            EXPECT_FALSE(hourglass.busy);  // the user edits in the grid
            for (int r = 1; r <= grid.RowCount(); ++r) {
                rows.push_back(grid.EntryNumber(r));
                titles.push_back(grid.Cell(r, 1));
            }
        });
        gSettings.QVMaxLines = c.maxLines;
        Criteria(c.criteria);
        gReportDest = kDestQuickView;
        gSearchMode = kSearchSequential;
        RunSearch(screen);
        // The grid is never shown for an empty run.
        EXPECT_EQ(shown, c.rows.empty() ? 0 : 1);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(gNavMode, kNavMakeEntries);
        ExpectRunEnded();
    }
}

// The pointer is the hourglass while entries are scanned, and the ordinary arrow while the
// destination asks the user (a title, a file name) and when it closes.
TEST_F(SearchTest, PointerIsBusyOnlyWhileEntriesAreScanned) {
    // The sink logs each call it gets together with the hourglass state, so the test can check
    // when the pointer is busy.
    class PointerSink final : public ResultSink {
    public:
        PointerSink(const ScriptedHourglass& h, std::vector<std::string>& log) : h_(h), log_(log) {}
        bool Prepare() override { return Note("prepare"); }
        bool Output(int32_t, const Entry&) override { return Note("output"); }
        void Close(int32_t) override { Note("close"); }
        void CloseEmpty() override { Note("close empty"); }

    private:
        // Note returns true, so Prepare and every Output succeed and the run goes to its end.
        bool Note(const char* step) {
            log_.push_back(std::string(step) + (h_.busy ? " busy" : " arrow"));
            return true;
        }
        const ScriptedHourglass& h_;
        std::vector<std::string>& log_;
    };
    for (int mode : {kSearchSequential, kSearchAlpha}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> log;
        // This maker replaces the ASCII destination's sink with the logging one for the run.
        gResultSinkMakers[kDestAscii] = [&] { return std::make_unique<PointerSink>(hourglass, log); };
        gReportDest = kDestAscii;
        gSearchMode = mode;
        Criteria({{0, "Lov"}});
        RunSearch(screen);
        // "Lov" matches Love Me and Lovely in both modes, which gives two outputs.
        EXPECT_EQ(log, (std::vector<std::string>{"prepare arrow", "output busy", "output busy", "close arrow"}));
        ExpectRunEnded();
    }
}

TEST_F(SearchTest, FailedReadEndsTheRunAsNoMatch) {
    Criteria({{0, "Lo"}});
    // With the data file closed, each mode's run ends before any output and its sink is never
    // prepared.
    CloseFile(gDataFile);  // every read of the data file now fails
    for (int mode : {kSearchSequential, kSearchAlpha}) {
        SCOPED_TRACE(mode);
        auto rec = Run(mode);
        EXPECT_TRUE(rec->numbers.empty());
        EXPECT_EQ(rec->prepared, 0);
        EXPECT_EQ(mSearchIndex, -1);
        ExpectRunEnded();
    }
}

// Each point belongs to the catalog it was set in: one set in another catalog is cleared,
// the other point stays. OTHER's Title keys: Lola (1), Milo (2), Zed (3).
TEST_F(SearchTest, EachPointIsClearedInAnotherCatalogThanItsOwn) {
    MakeSongs("OTHER", {{"Lola", "Ann"}, {"Milo", "Ann"}, {"Zed", "Ann"}});
    struct Case {
        const char* what;
        Lines startInSongs, endInSongs, startInOther, endInOther;
        Numbers expected;
    };
    const std::vector<Case> cases = {
        {"both set in SONGS", {{0, "Mi"}}, {{0, "Mi"}}, {}, {}, {1, 2, 3}},
        {"start from SONGS, end from OTHER", {{0, "Mi"}}, {}, {}, {{0, "Mi"}}, {1, 2}},
        {"end from SONGS, start from OTHER", {}, {{0, "L"}}, {{0, "Mi"}}, {}, {2, 3}},
        {"both set in OTHER", {}, {}, {{0, "Mi"}}, {{0, "Mi"}}, {2}},
    };
    // An empty list leaves that point unset. NotePointSet records a point as set in the catalog
    // open at the time.
    const auto set = [](int mode, const Lines& lines) {
        if (lines.empty()) return;
        if (mode == kCriteriaStart)
            SetList(gStartPoint, gStartPointCount, lines);
        else
            SetList(gEndPoint, gEndPointCount, lines);
        NotePointSet(mode);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are cleared so no point carries over from the previous case.
        gStartPointCount = gEndPointCount = 0;
        OpenTestCatalog("SONGS");
        set(kCriteriaStart, c.startInSongs);
        set(kCriteriaEnd, c.endInSongs);
        OpenTestCatalog("OTHER");
        // OTHER's indexes are rebuilt so the alphabetical run has a key index to walk.
        ASSERT_TRUE(RebuildAllIndexes(gCatalogDir, gCatalogName));
        set(kCriteriaStart, c.startInOther);
        set(kCriteriaEnd, c.endInOther);
        Criteria({});
        // With no criteria lines, only the points that survive narrow the run. In the second case,
        // the end point Mi set in OTHER keeps Lola and Milo (the end is inclusive by prefix), and
        // the start set in SONGS is cleared.
        auto rec = Run(kSearchAlpha);
        EXPECT_EQ(rec->numbers, c.expected);
    }
}

// The global search's test finds a text only within one field, letter case ignored unless
// asked. Each case runs through the whole test and through the plain loop alone: the
// vector part takes the first places of a record and the plain loop the rest, and in a
// record of fields of 34 and 2 bytes the place where the two fields meet falls to the
// plain loop.
TEST_F(SearchTest, GlobalSearchTextLiesWithinOneField) {
    // The record holds a 34-byte field ending "aa" followed by a 2-byte field "bb", so "aabb"
    // would match only across the meeting point.
    MakeTestCatalog(dir.path(), "EDGES", {{"Long", 34, kPlainField}, {"Short", 2, kPlainField}},
                    {{std::string(32, 'x') + "aa", "bb"}});
    OpenTestCatalog("EDGES");
    struct Case {
        const char* what;
        Text text;
        bool matchCase;
        bool found;
    };
    const std::vector<Case> cases = {
        {"across the fields' meeting", "aabb", false, false},
        {"one byte into the next field", "aab", false, false},
        {"one byte back into the field before", "abb", false, false},
        {"the long field's end", "xaa", false, true},
        {"the short field whole, case ignored", "BB", false, true},
        {"case respected", "XAA", true, false},
        {"case respected, found", "xaa", true, true},
        {"the first bytes", "xxx", false, true},
        {"longer than any field", std::string(35, 'x'), false, false},
    };
    std::vector<char> rec;
    // The record is read once, and every case tests the same bytes.
    ASSERT_TRUE(ReadRecord(gDataFile, gHeader, 1, rec));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A matcher is built per case because the text and the case setting are given at
        // construction.
        const TextMatcher m(gHeader, c.text, c.matchCase);
        EXPECT_EQ(m.MatchRecord(rec.data()), c.found);
        EXPECT_EQ(m.MatchRecordPlain(rec.data()), c.found);
    }
}

// ---------------------------------------------------------------------------
// Long runs: the gauge's Cancel and the quick view's row limit
// ---------------------------------------------------------------------------

TEST_F(LongSearchTest, QuickViewRowLimitFromTheSettingsFile) {
    struct Case {
        int16_t stored;
        size_t rows;
    };
    // A stored limit below 1, such as 0 or -5, gives one row. A stored limit of 2000 gives 2000
    // rows.
    for (const Case& c : {Case{1, 1}, Case{2000, 2000}, Case{0, 1}, Case{-5, 1}}) {
        SCOPED_TRACE(c.stored);
        gSettings.QVMaxLines = c.stored;
        ASSERT_TRUE(WriteCatalogSettings(gCatalogName, gSettings));
        // The settings are reset to their defaults before reading, so the limit the run sees comes
        // from the file.
        gSettings = CatalogSettings{};
        ReadCatalogSettings(gCatalogName, gSettings);
        Criteria({{0, "Song"}});
        auto rec = Run(kSearchSequential, kDestQuickView);
        EXPECT_EQ(rec->numbers.size(), c.rows);
        EXPECT_EQ(rec->closedCount, static_cast<int32_t>(c.rows));
    }
}

TEST_F(LongSearchTest, CancelInTheFirstMatchScanIsNoMatch) {
    for (int mode : {kSearchSequential, kSearchAlpha}) {
        SCOPED_TRACE(mode);
        msgs.Clear();
        // Only the last entry matches.
        Criteria({{0, "S"}, {1, "Zed"}});
        // The cancel comes before the scan reaches the one matching entry, so the run reports no
        // match and never prepares its sink.
        CancelAtPump(5);
        auto rec = Run(mode);
        EXPECT_EQ(rec->prepared, 0);
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{mode == kSearchAlpha ? "No Matches Found" : "No Matches Found!!!"});
        EXPECT_EQ(mSearchIndex, -1);
        ExpectRunEnded();
    }
}

TEST_F(LongSearchTest, CancelInTheContinuationClosesWithWhatWasOutput) {
    for (int mode : {kSearchSequential, kSearchAlpha}) {
        SCOPED_TRACE(mode);
        Criteria({{0, "Song"}});
        // "Song" matches early, so the cancel falls after the first output. The sink is closed
        // once with a count equal to the entries it got, more than one but fewer than all.
        CancelAtPump(5);
        auto rec = Run(mode);
        EXPECT_EQ(rec->closed, 1);
        EXPECT_GT(rec->numbers.size(), 1u);
        EXPECT_LT(rec->numbers.size(), 2500u);
        EXPECT_EQ(rec->closedCount, static_cast<int32_t>(rec->numbers.size()));
        EXPECT_EQ(mSearchIndex, -1);
        ExpectRunEnded();
    }
}

// ---------------------------------------------------------------------------
// Pieces the list commands reuse
// ---------------------------------------------------------------------------

TEST_F(SearchTest, IndexReadAheadStepsAsSingleStepsDo) {
    int h = OpenFieldIndex(0, gCatalogName, 0);
    ASSERT_GT(h, -1);
    // The search stops at the first key not below "L", entry 4. The reads that follow go on in key
    // order 5, 2, 1, 8, 9, 10, 6, 3.
    ASSERT_EQ(FindIndexKey(h, "L"), 4);
    // Three keys read at once are the same three that single steps would give, and the index then
    // stands after them.
    EXPECT_EQ(NextIndexKeys(h, 3), (Numbers{5, 2, 1}));
    EXPECT_EQ(NextIndexKey(h), 8);
    // Asking for more keys than remain returns only the rest, and a further read returns none.
    EXPECT_EQ(NextIndexKeys(h, 100), (Numbers{9, 10, 6, 3}));
    EXPECT_TRUE(NextIndexKeys(h, 100).empty());
    CloseIndexFile(h);
}

TEST_F(SearchTest, BlockReaderHandsOutEveryRecordInPlace) {
    // The reader spans entries 1 to the entry count. Next returns a pointer into its block and
    // sets n to that record's entry number, or returns null at the end.
    RecordBlocks blocks(gDataFile, gHeader, 1, gHeader.EntryCount);
    const RecordLayout layout = RecordLayoutOf(gHeader);
    std::vector<std::string> titles;
    int32_t n = 0;
    while (const char* rec = blocks.Next(n)) {
        Entry e;
        DecodeEntry(e, layout, rec);
        titles.push_back(std::to_string(n) + ":" + RTrim(e.Field[0]));
    }
    // Failed tells a read error apart from the normal end of the records.
    EXPECT_FALSE(blocks.Failed());
    ASSERT_EQ(titles.size(), kSongs.size());
    EXPECT_EQ(titles.front(), "1:Mellow");
    EXPECT_EQ(titles.back(), "10:Midnight Train To Georgia Bz");
}

// ---------------------------------------------------------------------------
// The commands
// ---------------------------------------------------------------------------

TEST_F(SearchTest, SpeedSearchSetsOneLineAndTheKeyFieldWithoutSavingTheOrder) {
    ScriptedPrompts prompts;
    gSearchMode = kSearchSequential;
    // The cancelled prompt must leave both criteria lines and the sequential mode as they were.
    Criteria({{1, "Bob"}, {0, "x"}}, 1);
    prompts.Answer(std::nullopt);
    SpeedSearch(screen, 0, "Title");
    EXPECT_EQ(gSearchCriteriaCount, 2);  // cancelled: nothing changed
    EXPECT_EQ(gSearchMode, kSearchSequential);

    prompts.Answer(Text("Lo"));
    SpeedSearch(screen, 0, "Title");
    // The prompt has now been asked twice: once cancelled, once answered.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].caption, "Search for Title");
    EXPECT_EQ(prompts.asked[1].label, "Enter search criteria");
    EXPECT_EQ(prompts.asked[1].maxLength, 30);
    EXPECT_TRUE(prompts.asked[1].anyKey);
    // The answer replaces the whole list with one line on the chosen field, makes that field the
    // key field and switches to alphabetical mode.
    EXPECT_EQ(gSearchCriteriaCount, 1);
    EXPECT_EQ(gSearchCriteria[0].FieldNo, 0);
    EXPECT_EQ(gSearchCriteria[0].Text, "Lo");
    EXPECT_EQ(gKeyField, 0);
    EXPECT_EQ(gSearchMode, kSearchAlpha);
    // The speed search does not save the order, so no settings file appears.
    EXPECT_FALSE(FileExists(gIniPath));
    // The run shows Love Me, the first title in key order that begins with "Lo".
    EXPECT_EQ(screen.FieldText(0), "Love Me");
}

TEST_F(SearchTest, SearchDialogOkRebuildsTheListAndAsksWithoutKeyText) {
    std::vector<Text> lines(20);
    lines[1] = "Bob ";
    // Only the Bob line enters the list, as the count of 1 shows. The trailing blank in its text
    // is kept.
    lines[2] = "text of a field without length";
    // Alphabetical without key text, answered No: the list is rebuilt, the dialog stays.
    msgs.Answer(MsgAnswer::No);
    // The third argument asks for an alphabetical search, which has no key text here, so the
    // dialog asks a Yes/No question.
    EXPECT_FALSE(AcceptSearchDialog(lines, 0, true));
    ASSERT_EQ(gSearchCriteriaCount, 1);
    EXPECT_EQ(gSearchCriteria[0].FieldNo, 1);
    EXPECT_EQ(gSearchCriteria[0].Text, "Bob ");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(msgs.shown[0].icon, MsgIcon::Question);
    EXPECT_FALSE(FileExists(gIniPath));
    // Yes: the order is saved.
    msgs.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(AcceptSearchDialog(lines, 0, true));
    // Answering Yes accepts the dialog and saves the alphabetical mode.
    EXPECT_EQ(GetSearchMode(), kSearchAlpha);
}

}  // namespace
