/*
 * Runs the list and search commands over the catalog's records and sends what they find to the
 * report destination. The commands with a dialog show it through a function from the caller and
 * stop when gDialogCancelled is set. Each command resets gTotals and passes decoded entries to a
 * ResultRun one at a time until the records end, the gauge is cancelled or Send refuses. List
 * Range, Global Search and Find Deleted read records in entry order; List Alphabetically walks the
 * held key-field index. The Accept functions check dialog input and store it in shared state.
 */
#include "search/listcommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/criteria.h"
#include "search/recordscan.h"
#include "search/resultrun.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/mbf.h"

namespace {

constexpr const char* kNoAlphaMatch = "No Matches Found";

// Shows entry number in the main window as the first member of a result in navMode.
void ShowFirstInMainWindow(EntryView& view, int32_t number, int navMode) {
    ResultRun run(view, navMode, RunOrder::List);
    std::vector<char> rec;
    // An unreadable record leaves the main window as it was: nothing is sent.
    if (!ReadRecord(gDataFile, gHeader, number, rec)) return;
    Entry entry;
    DecodeEntry(entry, RecordLayoutOf(gHeader), rec.data());
    if (run.Prepare()) run.Send(number, entry);
}

// Global Search and Find Deleted: every entry in entry order, tested in place. The
// destination is prepared before anything is known to match; an empty result beeps, shows
// noMatchText and ends the destination empty.
template <class Test>
void FindInEntryOrder(EntryView& view, int navMode, const char* gaugeText, const char* noMatchText, Test test) {
    ResultRun run(view, navMode, RunOrder::List);
    run.KeepAllWhenUnprepared();
    if (!run.Prepare()) return;
    // The held index of an alphabetical mode is let go: this result replaces the mode.
    CloseHeldIndex();
    DoEvents();
    ShowGauge(gHeader.EntryCount, gaugeText, true);
    // Records 1 to EntryCount, deleted ones included; the test decides which are sent.
    RecordBlocks blocks(gDataFile, gHeader, 1, gHeader.EntryCount);
    const RecordLayout layout = RecordLayoutOf(gHeader);
    Entry entry;
    bool found = false;
    for (;;) {
        // A cancelled gauge ends the loop like the end of records: any matches found so far are
        // still closed normally.
        if (GaugeStep()) break;
        int32_t n = 0;
        const char* rec = blocks.Next(n);
        if (!rec) break;
        if (!test(rec)) continue;
        found = true;
        DecodeEntry(entry, layout, rec);
        if (!run.Send(n, entry)) break;
    }
    // A cancel before the first match also reaches the no-match message below.
    if (found) {
        run.Close();
        return;
    }
    // The gauge and hourglass are taken down and the window enabled before the message box opens.
    CloseGauge();
    HourglassOff();
    view.SetWindowEnabled(true);
    Beep();
    MsgBox(noMatchText);
    run.CloseEmpty();
    run.End();
    // An empty result sent to the main window clears the screen.
    if (run.ToMainWindow()) EraseScreen(view);
}

// The value of a range box: -1 for an empty box or one holding anything but digits;
// digits beyond every entry number give kTooLarge.
constexpr int64_t kTooLarge = int64_t{1} << 40;
// "0042" gives 42 and "12a" gives -1. Each step is capped at 2^40, so "99999999999999" gives
// kTooLarge without overflowing; that exceeds any entry count and is refused as too large.
int64_t RangeBoxValue(const Text& text) {
    if (text.empty()) return -1;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = std::min(v * 10 + (c - '0'), kTooLarge);
    }
    return v;
}

// Always false, so callers can return its result directly.
bool RefuseRange(const char* message, RangeBox box, RangeBox& focus) {
    MsgBox(message);
    focus = box;
    return false;
}

}  // namespace

void ListRangeCommand(EntryView& view, const std::function<void()>& showDialog) {
    showDialog();
    DoEvents();
    if (gDialogCancelled) return;
    gTotals.fill(SumTotal{});
    // The main window takes only the first entry of the range; the rest are reached by walking.
    if (gReportDest == kDestMainWindow) {
        CloseHeldIndex();
        ShowFirstInMainWindow(view, gRangeStart, kNavSeqList);
        return;
    }
    // The gauge counts the requested range; reading stops at EntryCount when the range reaches
    // past it.
    ShowGauge(gRangeEnd - gRangeStart + 1, "Listing Entries....", true);
    DoEvents();
    ResultRun run(view, kNavSeqList, RunOrder::List);
    run.KeepAllWhenUnprepared();
    if (!run.Prepare()) return;
    CloseHeldIndex();
    RecordBlocks blocks(gDataFile, gHeader, gRangeStart, std::min(gRangeEnd, gHeader.EntryCount));
    const RecordLayout layout = RecordLayoutOf(gHeader);
    Entry entry;
    for (;;) {
        if (GaugeStep()) break;
        int32_t n = 0;
        const char* rec = blocks.Next(n);
        if (!rec) break;
        DecodeEntry(entry, layout, rec);
        if (!run.Send(n, entry)) break;
    }
    run.Close();
}

void ListAlphaCommand(EntryView& view, const std::function<void()>& loadAndShow) {
    // Cleared first because loadAndShow may cancel the dialog, as it does when there is no key
    // field.
    gDialogCancelled = false;
    loadAndShow();
    DoEvents();
    if (gDialogCancelled) return;
    EraseScreen(view);
    ForgetPointsOfOtherCatalog();
    gTotals.fill(SumTotal{});
    int32_t n = 0;
    // With a starting point, the index held since the point was set gives the position; otherwise
    // the key field's index is opened and its first key used.
    if (gStartPointCount > 0) {
        n = AlphaPosition(mSearchIndex);
    } else {
        mSearchIndex = OpenFieldIndex(gKeyField, gCatalogName, 0);
        if (mSearchIndex != -1) n = FirstIndexKey(mSearchIndex);
    }
    if (mSearchIndex == -1) return;  // the index layer has told the user
    // n is 0 when no key was found; a negative n ends quietly without a message.
    if (n <= 0) {
        CloseHeldIndex();
        HourglassOff();
        if (n == 0) MsgBox(kNoAlphaMatch);  // no key at the starting point, or none at all
        return;
    }
    if (gReportDest == kDestMainWindow) {
        // The index stays held at n for the walkers.
        ShowFirstInMainWindow(view, n, kNavAlphaList);
        return;
    }
    ShowGauge(gHeader.EntryCount, "Listing Alphabetically....", true);
    {
        ResultRun run(view, kNavAlphaList, RunOrder::List);
        if (run.Prepare()) {
            // Built once from the header; it gives both the end-point test and the record layout
            // used for decoding.
            const CriteriaMatcher ending(gHeader);
            IndexRun keys(mSearchIndex);
            std::vector<char> rec;
            Entry entry;
            // keys.Next() returns 0 after the last key, which ends the walk.
            while (n != 0) {
                if (GaugeStep() || !ReadRecord(gDataFile, gHeader, n, rec)) break;
                if (ending.HasEndPoint() && ending.PastEndPointRecord(rec.data())) break;
                // Only printing lets events through for each entry.
                if (gReportDest == kDestPrinter) DoEvents();
                DecodeEntry(entry, ending.Layout(), rec.data());
                if (!run.Send(n, entry)) break;
                n = keys.Next();
            }
            run.Close();
        }
    }
    // Every end of a list to another destination lets the index and both points go.
    CloseHeldIndex();
    gStartPointCount = 0;
    gEndPointCount = 0;
}

void GlobalSearchCommand(EntryView& view, const std::function<void()>& showDialog) {
    showDialog();
    DoEvents();
    gTotals.fill(SumTotal{});
    // gTotals is reset even when the dialog was cancelled.
    if (gDialogCancelled) return;
    // The matcher is built once, outside the per-record test.
    const TextMatcher matcher(gHeader, gSearchText, gCaseSensitive);
    FindInEntryOrder(view, kNavGlobalSearch, "Searching Globally....", "No Matches Found",
                     [&matcher](const char* rec) { return matcher.MatchRecord(rec); });
}

void FindDeletedCommand(EntryView& view) {
    gTotals.fill(SumTotal{});
    // An entry is taken as deleted when its count field holds kDeletedEntry.
    FindInEntryOrder(view, kNavFindDeleted, "Finding Deleted Entries....", "No Deleted Records Found",
                     [](const char* rec) { return GetMbfCount(rec) == kDeletedEntry; });
}

// Checks run in order and the first failure wins: start "5" with end "3" gives the End # message
// and focuses End. With 120 entries and end "500", the end box is rewritten to "120" and refused,
// so a second OK succeeds.
bool AcceptListRange(const Text& startText, Text& endText, RangeBox& focus) {
    const int64_t start = RangeBoxValue(startText);
    const int64_t end = RangeBoxValue(endText);
    if (start < 0) return RefuseRange("Invalid Start #", RangeBox::Start, focus);
    if (end < 0) return RefuseRange("Invalid End #", RangeBox::End, focus);
    if (start < 1) return RefuseRange("Start # must be greater than 0", RangeBox::Start, focus);
    if (start > end) return RefuseRange("End # must be greater than or equal to Start #", RangeBox::End, focus);
    if (end > gHeader.EntryCount) {
        endText = std::to_string(gHeader.EntryCount);
        return RefuseRange("End # must not be greater than the number on entries.", RangeBox::End, focus);
    }
    // Both values lie between 1 and EntryCount here, so they fit in int32_t.
    gRangeStart = static_cast<int32_t>(start);
    gRangeEnd = static_cast<int32_t>(end);
    gDialogCancelled = false;
    return true;
}

bool AcceptGlobalSearch(const Text& text) {
    if (text.empty()) {
        MsgBox("No Search Text Specified");
        return false;
    }
    gSearchText = text;
    gDialogCancelled = false;
    return true;
}

void SetCaseSensitive(bool on) {
    gCaseSensitive = on;
    // Every change is written to the catalog's settings at once.
    WriteCatalogSettings(gCatalogName, gSettings);
}

void RefuseListWithoutKeyField() {
    Beep();
    MsgBox("You must define at least on index field to list alphabetically.");
    // Cancelling here lets ListAlphaCommand return without listing.
    gDialogCancelled = true;
}
