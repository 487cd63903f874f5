/*
 * Runs the field search and stores what the search and criteria dialogs hold on OK. RunSearch
 * erases the screen, then picks the sequential or alphabetical scan by gSearchMode. Each scan
 * opens a ResultRun, shows the gauge and finds its first match itself; when there is none, it ends
 * the run before the no-match message, so the window is enabled under it. On a match, SendMatches
 * prepares the destination, sends the first entry and asks the scan for more until Send answers
 * false or the scan gives 0, then closes. The dialog handlers only write the shared criteria
 * globals that RunSearch later reads.
 */
#include "search/runsearch.h"

#include <algorithm>
#include <vector>

#include "dialogs/gauge.h"
#include "dialogs/prompts.h"
#include "entry/entrycommands.h"
#include "entry/mainstate.h"
#include "platform/messages.h"
#include "search/criteria.h"
#include "search/recordscan.h"
#include "search/resultrun.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/settings.h"

namespace {

// The sequential and alphabetical scans each show their own no-match text.
constexpr const char* kNoSeqMatch = "No Matches Found!!!";
constexpr const char* kNoAlphaMatch = "No Matches Found";

// Sends the first match and the rest of the scan to the destination.
template <class NextMatch>
void SendMatches(ResultRun& run, int32_t first, const Entry& entry, NextMatch next) {
    // A false Prepare ends the run with nothing sent; the ResultRun destructor still runs End.
    if (!run.Prepare()) return;
    // Send and next share one scratch copy: next decodes each later match into it, overwriting the
    // entry just sent.
    Entry scratch = entry;
    bool more = run.Send(first, scratch);
    // Stops when Send answers false (the main window has its first entry, or the sink is full or
    // failed) or when next answers 0 for no further match.
    for (int32_t n; more && (n = next(scratch)) != 0;) more = run.Send(n, scratch);
    run.Close();
}

void RunSequential(EntryView& view) {
    // In Search order the window is disabled and the hourglass is on from here, before the gauge
    // appears.
    ResultRun run(view, kNavSeqSearch, RunOrder::Search);
    ShowGauge(gHeader.EntryCount, "Searching....", true);
    const CriteriaMatcher matcher(gHeader);
    SequentialScan scan([&matcher](const char* rec) { return matcher.MatchRecord(rec); });
    Entry entry;
    const int32_t first = scan.NextMatch(entry);
    if (first == 0) {
        // End comes before the message, so the gauge is closed and the window enabled while the
        // message shows.
        run.End();
        MsgBox(kNoSeqMatch);
        return;
    }
    SendMatches(run, first, entry, [&scan](Entry& e) { return scan.NextMatch(e); });
}

void RunAlphabetical(EntryView& view) {
    ResultRun run(view, kNavAlphaSearch, RunOrder::Search);
    ShowGauge(gHeader.EntryCount, "Searching....", true);
    // AlphaPosition answers the first entry number to try; on failure it leaves mSearchIndex at
    // -1, and the early return lets the ResultRun destructor end the run.
    int32_t n = AlphaPosition(mSearchIndex);
    if (mSearchIndex == -1) return;  // the index layer has told the user
    const CriteriaMatcher matcher(gHeader);
    std::vector<char> rec;
    bool found = false;
    while (n != 0) {
        // A failed read, or GaugeStep answering true, ends the walk as no match.
        if (!ReadRecord(gDataFile, gHeader, n, rec) || GaugeStep()) break;
        const int m = matcher.MatchAlphaRecord(rec.data());
        if (m == kAlphaMatch) {
            // A first key match that lies past the ending point counts as no match.
            found = !matcher.PastEndPointRecord(rec.data());
            break;
        }
        // Keys are in order: once they have left the key text's range nothing further matches.
        if (matcher.KeyRangeOrderRecord(rec.data()) > 0) break;
        // NextIndexKey answering 0 at the index's end also ends the loop.
        n = NextIndexKey(mSearchIndex);
    }
    if (!found) {
        // No result is shown, so the held index is released before End.
        CloseHeldIndex();
        run.End();
        MsgBox(kNoAlphaMatch);
        return;
    }
    Entry entry;
    // Only this first match is decoded up front; later records are tested raw and decoded only
    // when they match.
    DecodeEntry(entry, matcher.Layout(), rec.data());
    // Past the first match the index is read ahead in runs of keys: nothing needs its
    // position then but this scan (the main window takes only the first match).
    IndexRun keys(mSearchIndex);
    // Each call reads keys until one matches. It answers 0 at the index's end, on a gauge stop or
    // failed read, past the ending point, or when MatchAlphaRecord answers kAlphaStop; other
    // non-match answers skip the key.
    SendMatches(run, n, entry, [&](Entry& e) -> int32_t {
        for (;;) {
            const int32_t next = keys.Next();
            if (next == 0 || GaugeStep() || !ReadRecord(gDataFile, gHeader, next, rec)) return 0;
            if (matcher.HasEndPoint() && matcher.PastEndPointRecord(rec.data())) return 0;
            const int m = matcher.MatchAlphaRecord(rec.data());
            if (m == kAlphaStop) return 0;
            if (m == kAlphaMatch) {
                DecodeEntry(e, matcher.Layout(), rec.data());
                return next;
            }
        }
    });
}

}  // namespace

void RunSearch(EntryView& view) {
    EraseScreen(view);
    ForgetPointsOfOtherCatalog();
    DoEvents();
    // Any value of gSearchMode other than sequential runs the alphabetical search.
    if (gSearchMode == kSearchSequential)
        RunSequential(view);
    else
        RunAlphabetical(view);
}

void SearchCommand(EntryView& view, const std::function<void()>& showDialog) {
    showDialog();
    DoEvents();
    // The flag is read only after events are pumped, once the dialog has finished;
    // AcceptSearchDialog clears it on OK.
    if (gDialogCancelled) return;
    RunSearch(view);
}

void SpeedSearch(EntryView& view, int field, const Text& labelCaption) {
    // Field numbers outside 0..kMaxFieldNo are ignored, since they index FieldLength.
    if (field < 0 || field > kMaxFieldNo) return;
    PromptSetup setup;
    setup.caption = "Search for " + labelCaption;
    setup.label = "Enter search criteria";
    setup.maxLength = gHeader.FieldLength[static_cast<size_t>(field)];
    setup.anyKey = true;
    Text typed;
    // A cancelled prompt leaves every criterion as it was.
    if (!Prompts().AskName(setup, typed)) return;
    // Replaces all criteria with this one line and forces alphabetical order by the field; unlike
    // AcceptSearchDialog, it does not save the mode.
    gSearchCriteriaCount = 1;
    gSearchCriteria[0] = {field, typed};
    gKeyField = field;
    gSearchMode = kSearchAlpha;
    RunSearch(view);
}

// selected is a position in the list, not a field number: indexed fields 2, 5 and 9 with gKeyField
// 5 give selected 1. When gKeyField is not indexed, the first item is chosen.
std::vector<KeyFieldItem> KeyFieldItems(int& selected) {
    std::vector<KeyFieldItem> items;
    selected = -1;
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        if (!IsIndexedType(gFieldDefs[static_cast<size_t>(f)].Type)) continue;
        if (f == gKeyField) selected = static_cast<int>(items.size());
        items.push_back({gFieldDefs[static_cast<size_t>(f)].Name, f});
    }
    if (selected < 0 && !items.empty()) selected = 0;
    return items;
}

bool AcceptSearchDialog(const std::vector<Text>& lineTexts, int keyField, bool alphabetical) {
    // Only the first kMaxFieldNo texts are passed on; a shorter vector is passed whole.
    std::vector<Text> texts(lineTexts.begin(), lineTexts.begin() + std::min<size_t>(lineTexts.size(), kMaxFieldNo));
    CollectCriteria(texts, gSearchCriteria, gSearchCriteriaCount);
    gDialogCancelled = false;
    // The -1 from an empty key list keeps the previous gKeyField.
    if (keyField >= 0) gKeyField = keyField;
    if (alphabetical) {
        gSearchMode = kSearchAlpha;
        bool keyText = false;
        // Looks for a criteria line on the key field that has text; without one, the user is
        // warned that the whole catalog will be searched.
        for (int i = 0; i < gSearchCriteriaCount; ++i) {
            const CriteriaLine& c = gSearchCriteria[static_cast<size_t>(i)];
            if (c.FieldNo == gKeyField && !c.Text.empty()) keyText = true;
        }
        if (!keyText &&
            MsgBox("There is no search text in the Key Field.\rThis will search the entire catalog and may take "
                   "awhile.\r\rDo you want continue the search anyway?",
                   MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::No)
            return false;
    } else {
        gSearchMode = kSearchSequential;
    }
    SaveSearchMode(gSearchMode);
    return true;
}

std::string CriteriaCaption(int mode) {
    switch (mode) {
    case kCriteriaStart: return "Setup Alpha Starting Point";
    case kCriteriaEnd: return "Setup Alpha Ending Point";
    default: return "Setup Search Criteria";
    }
}

// Both outputs point into the globals, so the caller edits the live list and its count.
void CriteriaListOf(int mode, std::array<CriteriaLine, kFieldCount>*& list, int*& count) {
    switch (mode) {
    case kCriteriaStart: list = &gStartPoint; count = &gStartPointCount; break;
    case kCriteriaEnd: list = &gEndPoint; count = &gEndPointCount; break;
    default: list = &gSearchCriteria; count = &gSearchCriteriaCount; break;
    }
}

void AcceptCriteriaDialog(const std::vector<Text>& lineTexts) {
    std::array<CriteriaLine, kFieldCount>* list = nullptr;
    int* count = nullptr;
    CriteriaListOf(gCriteriaMode, list, count);
    // Rebuilds the mode's list from the line texts, then tells NotePointSet which mode's list
    // changed.
    CollectCriteria(lineTexts, *list, *count);
    NotePointSet(gCriteriaMode);
    gDialogCancelled = false;
}
