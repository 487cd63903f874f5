#include "entry/entrycommands.h"

#include "dialogs/prompts.h"
#include "entry/mainstate.h"
#include "entry/security.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"

namespace {

constexpr const char* kOutOfRange = "Entry number is out of range.";

// Asks the number prompt; answers the entry number typed, or 0 after Cancel or after
// telling the user the number is out of range.
int32_t AskEntryNumber(const char* caption, const char* label) {
    Text typed;
    if (!Prompts().AskNumber({caption, label}, typed)) return 0;
    const int32_t n = TypedNumber(typed);
    if (n < 1 || n > gHeader.EntryCount) {
        MsgBox(kOutOfRange);
        return 0;
    }
    return n;
}

// Writes gEntry with its status changed, taking its keys out of or into the indexes.
// On a failed write everything is put back as it was.
bool WriteStatusChange(EntryView& view, int32_t status) {
    const Entry before = gEntry;
    IndexSlotList slots{};
    OpenAllIndexes(slots);
    if (status == kDeletedEntry)
        DeleteEntryKeys(slots, gEntry, gCurrentEntry);
    else
        AddEntryKeys(slots, gEntry, gCurrentEntry);
    gEntry.Status = status;
    const bool ok = WriteEntry(gEntry, gHeader, gCurrentEntry, gDataFile);
    if (!ok) {
        if (status == kDeletedEntry)
            AddEntryKeys(slots, before, gCurrentEntry);
        else
            DeleteEntryKeys(slots, before, gCurrentEntry);
        gEntry = before;
    }
    CloseAllIndexes(slots);
    if (ok)
        view.SetPanel(kPanelDeleted, status == kDeletedEntry ? "DELETED" : "");
    return ok;
}

}  // namespace

int32_t TypedNumber(const Text& digits) {
    if (digits.empty()) return -1;
    int32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        // Leading zeros count for nothing; a value past every entry number stops growing.
        n = n > (INT32_MAX - 9) / 10 ? INT32_MAX : n * 10 + (c - '0');
    }
    return n;
}

bool OnNewEntryScreen() { return gCurrentEntry == gHeader.EntryCount + 1; }

bool WriteEntryWithKeys(const Entry* old, Entry& entry, int32_t number) {
    const int32_t oldStatus = entry.Status;
    // A deleted entry's keys are out of the indexes already.
    if (old && old->Status == kDeletedEntry) old = nullptr;
    IndexSlotList slots{};
    OpenAllIndexes(slots);
    if (old) DeleteEntryKeys(slots, *old, number);
    entry.Status = kActiveEntry;
    const bool ok = WriteEntry(entry, gHeader, number, gDataFile);
    if (ok)
        AddEntryKeys(slots, entry, number);
    else {
        entry.Status = oldStatus;
        if (old) AddEntryKeys(slots, *old, number);
    }
    CloseAllIndexes(slots);
    return ok;
}

bool SaveEntry(EntryView& view) {
    static bool saving = false;  // the events pumped below must not start a second save
    if (saving || IsReadOnlyUse() || gDataFile <= 0) return false;
    const bool isNew = OnNewEntryScreen();
    if (isNew && gHeader.EntryCount >= kMaxEntryNumber) {
        MsgBox("The catalog cannot hold more entries.");
        return false;
    }
    saving = true;
    view.ShowSavingBox(gCurrentEntry);

    const Entry before = gEntry;
    AssembleEntry(view, gEntry);
    bool ok = WriteEntryWithKeys(isNew ? nullptr : &before, gEntry, gCurrentEntry);
    if (!ok) gEntry = before;
    if (ok) {
        view.SetPanel(kPanelDeleted, DeletedPanelText(gEntry));
        if (isNew) {
            ++gHeader.EntryCount;
            if (!WriteHeader(gDataFile, gHeader)) {
                --gHeader.EntryCount;
                ok = false;
            } else {
                EraseScreen(view);
            }
        }
    }
    for (int i = 0; i < 100; ++i) DoEvents();
    view.CloseSavingBox();
    view.FocusFirstField();
    saving = false;
    return ok;
}

void EraseScreen(EntryView& view) {
    view.SetSoundMenu(false);
    view.SetPictureMenu(false);
    view.ShowThumbnail("");
    view.ShowSoundIndicator(false);
    for (int i = 0; i < kFieldCount; ++i) view.SetFieldText(i, "");
    gCurrentEntry = gHeader.EntryCount + 1;
    // Without a catalog there is no entry to number and no mode to show.
    const bool open = !gCatalogName.empty();
    view.SetPanel(kPanelEntry, open ? EntryPanelText(gCurrentEntry) : "");
    view.SetPanel(kPanelDeleted, "");
    view.SetPanel(kPanelSearchMode, open ? NavModeText(kNavMakeEntries) : "");
    gNavMode = kNavMakeEntries;
    CloseHeldIndex();
    gEntry.Status = kBlankSlot;
    gEntry.MemoRecord = 0;
    gEntry.NextEntry = 0;
    gEntry.PrevEntry = 0;
}

bool DeleteEntry(EntryView& view) {
    // The new-entry screen has nothing stored to delete.
    if (IsReadOnlyUse() || gDataFile <= 0 || OnNewEntryScreen()) return false;
    if (gEntry.Status == kDeletedEntry) return SaveEntry(view);
    return WriteStatusChange(view, kDeletedEntry);
}

bool UndeleteEntry(EntryView& view) {
    if (IsReadOnlyUse() || gDataFile <= 0 || OnNewEntryScreen()) return false;
    if (gEntry.Status != kDeletedEntry) return false;
    return WriteStatusChange(view, kActiveEntry);
}

void CopyLast(EntryView& view) {
    if (gCurrentEntry <= 1 || gDataFile <= 0) return;
    Entry scratch;
    ReadEntry(scratch, gHeader, gCurrentEntry - 1, gDataFile);
    DisplayEntry(view, scratch);
}

void CopyAnyPrevious(EntryView& view) {
    const int32_t n = AskEntryNumber("Copy Any Previous", "Enter the number of the entry you wish to copy.");
    if (n < 1) return;
    Entry scratch;
    ReadEntry(scratch, gHeader, n, gDataFile);
    DisplayEntry(view, scratch);
}

void SelectNumber(EntryView& view) {
    const int32_t n = AskEntryNumber("Select Number", "Enter the number of the entry you wish to display.");
    if (n < 1) return;
    CloseHeldIndex();  // the alphabetical walk it served is over
    gCurrentEntry = n;
    ReadEntry(gEntry, gHeader, n, gDataFile);
    DisplayEntry(view, gEntry);
    view.SetPanel(kPanelEntry, EntryPanelText(n));
    view.SetPanel(kPanelSearchMode, NavModeText(kNavEdit));
    gNavMode = kNavEdit;
}
