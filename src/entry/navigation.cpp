/*
 * Next and Previous read the entry to move to into a scratch record: the neighbouring number in
 * Edit and Make Entries modes, otherwise whatever the mode's walker answers. ShowResult then makes
 * it gEntry and gCurrentEntry and refreshes the screen.
 */
#include "entry/navigation.h"

#include "platform/messages.h"
#include "storage/catalog.h"

std::array<Walker, 8> gNextWalkers;
std::array<Walker, 8> gPrevWalkers;

namespace {

int32_t AskWalker(const std::array<Walker, 8>& walkers, int mode, Entry& scratch) {
    // A mode outside kNavSeqSearch to kNavFindDeleted, or one with no walker, answers 0, which
    // means no move.
    if (mode < kNavSeqSearch || mode > kNavFindDeleted || !walkers[mode]) return 0;
    return walkers[mode](scratch);
}

void ShowResult(EntryView& view, const Entry& scratch, int32_t result) {
    // On 0 or the current number the scratch record is dropped and gEntry stays as it was.
    if (result == 0 || result == gCurrentEntry) return;
    gEntry = scratch;
    gCurrentEntry = result;
    DisplayEntry(view, gEntry);
    view.SetPanel(kPanelEntry, EntryPanelText(gCurrentEntry));
    view.RepaintStatusBar();
}

void EndMessage(const char* text) {
    Beep();
    MsgBox(text);
}

}  // namespace

void NextEntry(EntryView& view) {
    const int mode = gNavMode;
    Entry scratch;
    int32_t result = 0;
    if (mode == kNavEdit || mode == kNavMakeEntries) {
        // The new-entry screen is EntryCount + 1, so Next stops there too.
        if (gCurrentEntry + 1 > gHeader.EntryCount) {
            EndMessage("End of List");
            return;
        }
        result = gCurrentEntry + 1;
        ReadEntry(scratch, gHeader, result, gDataFile);
    } else {
        result = AskWalker(gNextWalkers, mode, scratch);
    }
    ShowResult(view, scratch, result);
}

void PreviousEntry(EntryView& view) {
    const int mode = gNavMode;
    Entry scratch;
    int32_t result = 0;
    if (mode == kNavEdit || mode == kNavMakeEntries) {
        if (gCurrentEntry <= 1) {
            EndMessage("Start of List");
            return;
        }
        // Stepping back from the new-entry screen lands on a stored entry, so the mode becomes
        // Edit.
        if (mode == kNavMakeEntries) {
            gNavMode = kNavEdit;
            view.SetPanel(kPanelSearchMode, NavModeText(kNavEdit));
        }
        result = gCurrentEntry - 1;
        ReadEntry(scratch, gHeader, result, gDataFile);
    } else {
        result = AskWalker(gPrevWalkers, mode, scratch);
    }
    ShowResult(view, scratch, result);
}
