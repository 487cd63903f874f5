/*
 * Keeps an entry's memo, picture and sound attachments. Memos live in fixed-size records of the
 * catalog's .MEM file, and the entry's MemoRecord holds the record's number; attachment names live
 * in the catalog's last field. Writing or removing a memo changes the memo file first and then
 * rewrites the entry, restoring MemoRecord when either step fails, so the entry in memory matches
 * the one on disk. Sound goes through the shared WavePlayer, with mPlayingSound naming the file
 * that is playing and SoundDone clearing it.
 */
#include "entry/attachments.h"

#include <algorithm>

#include "entry/entrycommands.h"
#include "entry/hooks.h"
#include "entry/mainstate.h"
#include "entry/security.h"
#include "platform/messages.h"
#include "platform/waveplayer.h"
#include "storage/attachnames.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/memofile.h"
#include "storage/text1252.h"

namespace {

std::string MemoPath() { return CatalogFilePath(gCatalogDir, gCatalogName, ".MEM"); }

// Writes a whole memo record; answers false when the file could not be written.
// Records in the memo file, a short last one included; -1 when it cannot be opened.
int64_t MemoRecordCount() {
    int f = OpenDataFile(MemoPath(), kModeRandom, kMemoBytes);
    if (f <= 0) return -1;
    const int64_t length = FileLength(f);
    CloseFile(f);
    if (length < 0) return -1;
    // Rounds up so a short last record counts: a length of 2 * kMemoBytes + 1 gives 3.
    return (length + kMemoBytes - 1) / kMemoBytes;
}

bool WriteMemoRecord(int32_t record, const Text& bytes) {
    int f = OpenDataFile(MemoPath(), kModeRandom, kMemoBytes);
    if (f <= 0) return false;
    // Widening to 64 bits before the multiply keeps a large record number from overflowing. The
    // close runs even when the write fails, and its failure also makes the result false.
    bool ok = FileWrite(f, static_cast<int64_t>(record - 1) * kMemoBytes, bytes.data(), bytes.size());
    return CloseFile(f) && ok;
}

}  // namespace

Text MemoFromEditor(const Text& editorText) {
    Text out;
    for (char c : editorText) {
        // Lone CRs are dropped and each LF becomes CR LF, so "a\r\nb" and "a\nb" both store as
        // "a\r\nb".
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

Text MemoToEditor(const Text& stored) {
    Text out;
    for (char c : stored)
        if (c != '\r') out += c;
    return out;
}

bool WriteMemo(EntryView& view, const Text& memo) {
    if (IsReadOnlyUse() || gCatalogName.empty()) return false;
    if (memo.size() > static_cast<size_t>(kMemoBytes)) {
        MsgBox("The memo is longer than " + std::to_string(kMemoBytes) + " characters.");
        return false;
    }
    const int32_t oldRecord = gEntry.MemoRecord;
    const int64_t records = MemoRecordCount();
    if (records < 0) return false;
    // A record number past the end of the memo file holds no memo (a damaged entry): the
    // memo takes a new record instead of a place gigabytes into the file.
    if (gEntry.MemoRecord < 1 || gEntry.MemoRecord > records) {
        if (records + 1 > kMaxEntryNumber) {
            MsgBox("The memo file is full.");
            return false;
        }
        gEntry.MemoRecord = static_cast<int32_t>(records + 1);
    }
    // PadOrCut fills the whole record, so a shorter memo leaves none of the old memo's bytes
    // behind.
    if (!WriteMemoRecord(gEntry.MemoRecord, PadOrCut(memo, kMemoBytes)) ||
        !WriteEntry(gEntry, gHeader, gCurrentEntry, gDataFile)) {
        gEntry.MemoRecord = oldRecord;
        return false;
    }
    view.SetPanel(kPanelDeleted, "SEE MEMO");
    return true;
}

bool RemoveMemo(EntryView& view) {
    if (IsReadOnlyUse() || gCatalogName.empty()) return false;
    if (gEntry.MemoRecord < 1) {
        MsgBox("No memo to delete.");
        return false;
    }
    const int32_t record = gEntry.MemoRecord;
    const int64_t records = MemoRecordCount();
    if (records < 0) return false;
    // A record past the end of the file has nothing to blank.
    if (record <= records && !WriteMemoRecord(record, Text(kMemoBytes, ' '))) return false;
    gEntry.MemoRecord = 0;
    if (!WriteEntry(gEntry, gHeader, gCurrentEntry, gDataFile)) {
        gEntry.MemoRecord = record;
        return false;
    }
    view.SetPanel(kPanelDeleted, "");
    return true;
}

std::string CheckAttachNames(const Text& wavName, const Text& bmpName) {
    for (const Text* n : {&wavName, &bmpName})
        if (!n->empty() && !IsBareFileName(*n)) return "Invalid file name: " + *n;
    // The field is padded with blanks, so the text's own trailing blanks need no room.
    const Text names = RTrim(AttachNamesText(wavName, bmpName));
    // std::max keeps a negative field length from turning into a huge size_t. For example, names
    // that need 30 characters are refused in a 25-character field.
    if (names.size() > static_cast<size_t>(std::max<int>(gHeader.FieldLength[kMaxFieldNo], 0)))
        return "The names need " + std::to_string(names.size()) + " characters; the last field of this catalog holds " +
               std::to_string(gHeader.FieldLength[kMaxFieldNo]) + ".";
    return "";
}

bool SavePicSound(EntryView& view, const Text& wavName, const Text& bmpName) {
    if (IsReadOnlyUse()) return false;
    const std::string refusal = CheckAttachNames(wavName, bmpName);
    if (!refusal.empty()) {
        MsgBox(refusal);
        return false;
    }
    view.SetFieldText(kMaxFieldNo, AttachNamesText(wavName, bmpName));
    // The number is taken before SaveEntry, which moves a new entry's screen on to the next entry.
    const int32_t number = gCurrentEntry;
    const bool isNew = OnNewEntryScreen();
    if (!SaveEntry(view)) return false;
    // A new entry's save clears the screen for the next one: show the entry just saved.
    if (isNew) {
        gCurrentEntry = number;
        gNavMode = kNavEdit;
        view.SetPanel(kPanelEntry, EntryPanelText(number));
        view.SetPanel(kPanelSearchMode, NavModeText(kNavEdit));
    }
    // Rereading from disk shows the entry as it was saved, its names field included.
    ReadEntry(gEntry, gHeader, gCurrentEntry, gDataFile);
    DisplayEntry(view, gEntry);
    return true;
}

// Names are stored as Windows-1252 bytes and are converted to UTF-8 before being joined to the
// catalog's folder.
std::string AttachmentPath(const Text& name) { return ResolvePath(JoinPath(gCatalogDir, Utf8FromAnsi(name))); }

std::string PictureLoadError(const Text& name) { return "Error Loading Picture: " + name; }

void SetUpSound() {
    // Without this, a sound that ends on its own would leave mPlayingSound set, and the next
    // command would stop instead of play.
    if (WavePlayer* d = Player()) d->onDone = SoundDone;
}

void PlayWavCommand(const EntryView& view) {
    // The command toggles: while a sound plays, it stops that sound instead of starting another.
    if (!mPlayingSound.empty()) {
        if (Player()) Player()->Stop();
        SoundDone();
        return;
    }
    Text name;
    if (GetWAVName(view.FieldText(kMaxFieldNo), name) != 0) {
        MsgBox("No Sound File");
        return;
    }
    // mPlayingSound is set only when playback really started.
    if (PlaySoundFile(AttachmentPath(RTrim(name)))) mPlayingSound = RTrim(name);
}

bool PlaySoundFile(const std::string& path) {
    WavePlayer* d = Player();
    if (!gSoundReady || !d) return false;
    d->Open(path);
    // Each failure closes the player, so a failed file never stays open.
    if (d->Error() != 0) {
        d->Close();
        return false;
    }
    d->Play();
    if (d->Error() != 0) {
        d->Close();
        return false;
    }
    return true;
}

void SoundDone() {
    mPlayingSound.clear();
    if (Player()) Player()->Close();
}

void CloseSound() {
    mPlayingSound.clear();
    if (Player()) Player()->Close();
}

bool FindSoundName(const Text& field20, Text& name) { return GetWAVName(field20, name) == 0; }

bool FindPictureName(const Text& field20, Text& name) { return GetBMPName(field20, name) == 0; }
