/*
 * Carries an entry between record and screen: DisplayEntry puts a record's fields, attachment
 * items and status text on the view, and AssembleEntry copies the boxes back as fixed-length
 * fields.
 */
#include "entry/entryview.h"

#include "storage/attachnames.h"
#include "storage/text1252.h"

std::string EntryPanelText(int32_t entry) { return "Entry # " + std::to_string(entry); }

std::string DeletedPanelText(const Entry& entry) {
    // A memo record of 1 or more comes before the deleted state, so a deleted entry with a memo
    // shows "SEE MEMO".
    if (entry.MemoRecord >= 1) return "SEE MEMO";
    return entry.Status == kDeletedEntry ? "DELETED" : "";
}

void DisplayEntry(EntryView& view, const Entry& entry) {
    // A field of length 0 holds nothing of this catalog, whatever the record says.
    auto text = [&](int i) { return gHeader.FieldLength[i] > 0 ? RTrim(entry.Field[i]) : Text(); };
    for (int i = 0; i < kFieldCount; ++i) view.SetFieldText(i, text(i));
    const Text names = text(kMaxFieldNo);
    Text name;
    const bool sound = GetWAVName(names, name) == 0;
    view.SetSoundMenu(sound);
    view.ShowSoundIndicator(sound);
    // The lookup writes over name, so only the picture's name reaches the thumbnail.
    const bool picture = GetBMPName(names, name) == 0;
    view.SetPictureMenu(picture);
    view.ShowThumbnail(picture ? name : Text());
    view.SetPanel(kPanelDeleted, DeletedPanelText(entry));
}

void AssembleEntry(const EntryView& view, Entry& entry) {
    for (int i = 0; i < kFieldCount; ++i) {
        const int n = gHeader.FieldLength[i];
        // A field of length 0 keeps whatever the record already held.
        if (n > 0) entry.Field[i] = PadOrCut(view.FieldText(i), static_cast<size_t>(n));
    }
}
