#include "search/walkers.h"

#include <algorithm>
#include <vector>

#include "entry/mainstate.h"
#include "entry/navigation.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/criteria.h"
#include "search/recordscan.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/mbf.h"

namespace {

enum Direction : bool { kForward = false, kBackward = true };

// The result has no further member in this direction: tells the user and answers answer.
int32_t ReportEnd(const char* text, bool beep, int32_t answer) {
    HourglassOff();
    if (beep) Beep();
    MsgBox(text);
    return answer;
}

int32_t Found(Entry& scratch, const RecordLayout& layout, const std::vector<char>& rec, int32_t number) {
    DecodeEntry(scratch, layout, rec.data());
    HourglassOff();
    return number;
}

// Visits the entries beside the current one in entry order, toward EntryCount or toward 1,
// and stops at the first whose record passes test. pump: the event queue is pumped
// before each number that is a multiple of 20. A failed read (told to the user) ends the
// walk without a move.
template <class Test>
int32_t ScanEntryOrder(Direction dir, Entry& scratch, const char* endText, bool beep, bool pump, Test test) {
    HourglassOn();
    const RecordLayout layout = RecordLayoutOf(gHeader);
    std::vector<char> rec;
    const int32_t last = gHeader.EntryCount;
    int32_t n = dir == kBackward ? std::min(gCurrentEntry - 1, last) : std::max(gCurrentEntry + 1, 1);
    for (; dir == kBackward ? n >= 1 : n <= last; n += dir == kBackward ? -1 : 1) {
        if (pump && n % 20 == 0) DoEvents();
        if (!ReadRecordStepping(gDataFile, gHeader, n, dir == kBackward, rec)) {
            HourglassOff();
            return gCurrentEntry;
        }
        if (test(rec.data())) return Found(scratch, layout, rec, n);
    }
    return ReportEnd(endText, beep, gCurrentEntry);
}

// Follows the sorted chain from the current entry (NextEntry forward, PrevEntry backward)
// to the first entry that meets the criteria.
int32_t WalkChain(Direction dir, Entry& scratch) {
    HourglassOn();
    const CriteriaMatcher matcher(gHeader);
    const RecordLayout& layout = matcher.Layout();
    ChainStepper stepper(gCurrentEntry, 0, gHeader.EntryCount);
    std::vector<char> rec;
    int32_t n = stepper.First();
    bool readFailed = n != 0 && !ReadRecord(gDataFile, gHeader, n, rec);
    while (n != 0 && !readFailed) {
        const int32_t link = dir == kBackward ? PrevLinkOf(layout, rec.data()) : NextLinkOf(layout, rec.data());
        n = stepper.After(n, link);
        if (n == 0) break;
        readFailed = !ReadRecord(gDataFile, gHeader, n, rec);
        if (!readFailed && matcher.MatchRecord(rec.data())) return Found(scratch, layout, rec, n);
    }
    if (readFailed) {
        HourglassOff();
        return gCurrentEntry;
    }
    return ReportEnd("No Match Found", dir == kForward, gCurrentEntry);
}

int32_t SeqSearch(Direction dir, Entry& scratch) {
    if (gSettings.Sorted == 1) return WalkChain(dir, scratch);
    const CriteriaMatcher matcher(gHeader);
    return ScanEntryOrder(dir, scratch, "No Match Found", dir == kForward, false,
                          [&matcher](const char* rec) { return matcher.MatchRecord(rec); });
}

int32_t StepIndex(Direction dir) { return dir == kBackward ? PrevIndexKey(mSearchIndex) : NextIndexKey(mSearchIndex); }

const char* IndexEndText(Direction dir) { return dir == kBackward ? "You are at the beginning." : "You are at the end."; }

// Steps the held index to the next match of the alphabetical search; the entry on the
// screen is passed over, and forward the ending point ends the walk.
int32_t AlphaSearch(Direction dir, Entry& scratch) {
    HourglassOn();
    const CriteriaMatcher matcher(gHeader);
    std::vector<char> rec;
    for (;;) {
        const int32_t n = StepIndex(dir);
        if (n == 0 || !ReadRecord(gDataFile, gHeader, n, rec)) break;
        const int answer = matcher.MatchAlphaRecord(rec.data());
        if (answer == kAlphaStop) break;
        if (answer == kAlphaSkip) continue;
        if (dir == kForward && matcher.PastEndPointRecord(rec.data())) break;
        if (n != gCurrentEntry) return Found(scratch, matcher.Layout(), rec, n);
    }
    return ReportEnd(IndexEndText(dir), true, gCurrentEntry);
}

int32_t GlobalSearch(Direction dir, Entry& scratch) {
    const TextMatcher matcher(gHeader, gSearchText, gCaseSensitive);
    return ScanEntryOrder(dir, scratch, "No matches found.", true, false,
                          [&matcher](const char* rec) { return matcher.MatchRecord(rec); });
}

// One step of the listed range; every number in it is shown, deleted entries too.
int32_t SeqList(Direction dir, Entry& scratch) {
    const bool atEnd = dir == kBackward ? gCurrentEntry <= std::max(gRangeStart, 1)
                                        : gCurrentEntry >= std::min(gRangeEnd, gHeader.EntryCount);
    if (atEnd) return ReportEnd(dir == kBackward ? "Start of Current List" : "End of Current List", true, gCurrentEntry);
    const int32_t n = gCurrentEntry + (dir == kBackward ? -1 : 1);
    std::vector<char> rec;
    if (!ReadRecordStepping(gDataFile, gHeader, n, dir == kBackward, rec)) return gCurrentEntry;
    return Found(scratch, RecordLayoutOf(gHeader), rec, n);
}

// One step of the held index, without a test: the list is browsed along the whole index.
int32_t AlphaList(Direction dir, Entry& scratch) {
    const int32_t n = StepIndex(dir);
    std::vector<char> rec;
    if (n > 0 && ReadRecord(gDataFile, gHeader, n, rec)) return Found(scratch, RecordLayoutOf(gHeader), rec, n);
    return ReportEnd(IndexEndText(dir), true, 0);
}

int32_t Deleted(Direction dir, Entry& scratch) {
    return ScanEntryOrder(dir, scratch, dir == kBackward ? "Start of Current List" : "No More Deleted Records", true,
                          true, [](const char* rec) { return GetMbfCount(rec) == kDeletedEntry; });
}

}  // namespace

int32_t SeqSearchNext(Entry& scratch) { return SeqSearch(kForward, scratch); }
int32_t SeqSearchPrev(Entry& scratch) { return SeqSearch(kBackward, scratch); }
int32_t AlphaSearchNext(Entry& scratch) { return AlphaSearch(kForward, scratch); }
int32_t AlphaSearchPrev(Entry& scratch) { return AlphaSearch(kBackward, scratch); }
int32_t GlobalSearchNext(Entry& scratch) { return GlobalSearch(kForward, scratch); }
int32_t GlobalSearchPrev(Entry& scratch) { return GlobalSearch(kBackward, scratch); }
int32_t SeqListNext(Entry& scratch) { return SeqList(kForward, scratch); }
int32_t SeqListPrev(Entry& scratch) { return SeqList(kBackward, scratch); }
int32_t AlphaListNext(Entry& scratch) { return AlphaList(kForward, scratch); }
int32_t AlphaListPrev(Entry& scratch) { return AlphaList(kBackward, scratch); }
int32_t DeletedNext(Entry& scratch) { return Deleted(kForward, scratch); }
int32_t DeletedPrev(Entry& scratch) { return Deleted(kBackward, scratch); }

void RegisterWalkers() {
    gNextWalkers[kNavSeqSearch] = SeqSearchNext;
    gPrevWalkers[kNavSeqSearch] = SeqSearchPrev;
    gNextWalkers[kNavAlphaSearch] = AlphaSearchNext;
    gPrevWalkers[kNavAlphaSearch] = AlphaSearchPrev;
    gNextWalkers[kNavGlobalSearch] = GlobalSearchNext;
    gPrevWalkers[kNavGlobalSearch] = GlobalSearchPrev;
    gNextWalkers[kNavSeqList] = SeqListNext;
    gPrevWalkers[kNavSeqList] = SeqListPrev;
    gNextWalkers[kNavAlphaList] = AlphaListNext;
    gPrevWalkers[kNavAlphaList] = AlphaListPrev;
    gNextWalkers[kNavFindDeleted] = DeletedNext;
    gPrevWalkers[kNavFindDeleted] = DeletedPrev;
}
