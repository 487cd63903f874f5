/*
 * Moves an entry between its record and the entry view. DisplayEntry fills the fields, the sound
 * and picture markers and the deleted panel. AssembleEntry reads the fields back into the record,
 * each cut or padded to its stored length.
 */
#include "mainwindow/entryview.h"

#include "storage/attachnames.h"
#include "storage/text1252.h"

std::string EntryPanelText(int32_t entry) { return "Entry # " + std::to_string(entry); }

std::string DeletedPanelText(const Entry& entry) {
    // A memo wins: an entry with a memo record shows SEE MEMO even when it is deleted.
    if (entry.MemoRecord >= 1) return "SEE MEMO";
    return entry.Status == kDeletedEntry ? "DELETED" : "";
}

void DisplayEntry(EntryView& view, const Entry& entry) {
    for (int i = 0; i < kFieldCount; ++i) view.SetFieldText(i, RTrim(entry.Field[i]));
    Text name;
    const bool sound = GetWAVName(entry.Field[kMaxFieldNo], name) == 0;
    view.SetSoundMenu(sound);
    view.ShowSoundIndicator(sound);
    const bool picture = GetBMPName(entry.Field[kMaxFieldNo], name) == 0;
    view.SetPictureMenu(picture);
    view.ShowThumbnail(picture ? name : Text());
    view.SetPanel(kPanelDeleted, DeletedPanelText(entry));
}

void AssembleEntry(const EntryView& view, Entry& entry) {
    for (int i = 0; i < kFieldCount; ++i) {
        const int n = gHeader.FieldLength[i];
        // A field whose length in gHeader is zero or negative keeps whatever the record already
        // held.
        if (n > 0) entry.Field[i] = PadOrCut(view.FieldText(i), static_cast<size_t>(n));
    }
}
