#include "search/replace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/recordscan.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/support.h"
#include "storage/text1252.h"

namespace {

// Most bytes of entries gathered before they go to the data file in one write.
constexpr int64_t kRunBytes = 512 * 1024;

// A key that a changed entry moved in one index, kept until its entry is on disk so that
// a failed write can file the entry under what the disk holds.
struct KeyMove {
    int handle;
    int field;
    int32_t number;
    Text before;
    Text after;
};

// One replace run. The records are read in blocks; changed entries are gathered while
// they follow each other, and the gathered records go to the data file in one write when
// the next changed entry does not follow, when they fill kRunBytes, before the next block
// is read, before the gauge pumps, before a key commit and at the end. A failed write
// stops the run; as it may have stopped part way, its records are read back and each
// entry is settled by what is on disk (SettleFailedWrite).
class ReplaceRun {
public:
    explicit ReplaceRun(bool global) : global_(global) {}
    int32_t Run(EntryView& view);

private:
    // Answers the set of fields changed, one bit per field.
    uint32_t ReplaceFields(Entry& entry) const;
    bool Rewrite(int32_t number, uint32_t changed);
    // Writes the gathered records; false when the write failed.
    bool FlushWrites();
    void SettleFailedWrite();
    void CommitKeys();

    const bool global_;
    IndexSlotList slots_{};
    RecordLayout layout_{};
    int32_t runFirst_ = 0;  // the gathered entries are runFirst_ .. runNext_ - 1
    int32_t runNext_ = 0;
    std::vector<char> run_;  // their new records
    std::vector<KeyMove> runKeys_;
    int32_t uncommitted_ = 0;  // changed entries whose key moves are not committed
    int32_t written_ = 0;
    Entry before_;  // the entry as read, and as changed (kept to reuse their buffers)
    Entry after_;
};

uint32_t ReplaceRun::ReplaceFields(Entry& entry) const {
    uint32_t changed = 0;
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        if (!global_ && f != gReplaceField) continue;
        const int len = gHeader.FieldLength[static_cast<size_t>(f)];
        if (len > 0 && ReplaceInField(entry.Field[static_cast<size_t>(f)], len, gSearchText, gReplaceText, gCaseSensitive))
            changed |= 1u << f;
    }
    return changed;
}

// Moves the keys of the key fields whose key changed (the others stay as they are, which
// ends the same as taking every key out and putting it back) and gathers the entry.
bool ReplaceRun::Rewrite(int32_t number, uint32_t changed) {
    const int64_t maxRun = std::max<int64_t>(1, kRunBytes / std::max<int16_t>(gHeader.RecordLength, 1));
    if (runNext_ > runFirst_ && (number != runNext_ || runNext_ - runFirst_ >= maxRun) && !FlushWrites()) return false;
    if (runNext_ == runFirst_) runFirst_ = runNext_ = number;
    bool moved = false;
    for (int i = 1; i <= gIndexCount; ++i) {
        const IndexSlot& slot = slots_[static_cast<size_t>(i)];
        // A slot whose index could not be opened was told once; it takes no keys.
        if (slot.Handle < 0 || slot.FieldNo < 0 || slot.FieldNo > kMaxFieldNo || !(changed & (1u << slot.FieldNo)))
            continue;
        Text oldKey = NdxKey(before_.Field[static_cast<size_t>(slot.FieldNo)]);
        Text newKey = NdxKey(after_.Field[static_cast<size_t>(slot.FieldNo)]);
        if (oldKey == newKey) continue;
        DeleteIndexKey(slot.Handle, oldKey, number);
        AddIndexKey(slot.Handle, newKey, number, 0);
        runKeys_.push_back({slot.Handle, slot.FieldNo, number, std::move(oldKey), std::move(newKey)});
        moved = true;
    }
    if (moved) ++uncommitted_;
    EncodeEntry(after_, gHeader, run_);
    runNext_ = number + 1;
    return true;
}

bool ReplaceRun::FlushWrites() {
    if (runNext_ == runFirst_) return true;
    const bool ok = FileWrite(gDataFile, static_cast<int64_t>(runFirst_) * gHeader.RecordLength, run_.data(), run_.size());
    if (ok)
        written_ += runNext_ - runFirst_;
    else
        SettleFailedWrite();
    run_.clear();
    runKeys_.clear();
    runFirst_ = runNext_ = 0;
    return ok;
}

// The failed write may have put some of the records before it stopped, and the record
// where it stopped may be part new, part old. Each entry whose new record is on disk keeps
// its new keys and counts as rewritten; every other entry is filed under the keys of the
// text it has on disk. When even reading back fails, the old keys go back.
void ReplaceRun::SettleFailedWrite() {
    const size_t recordBytes = static_cast<size_t>(gHeader.RecordLength);
    std::vector<char> disk(run_.size());
    const bool read = FileRead(gDataFile, static_cast<int64_t>(runFirst_) * gHeader.RecordLength, disk.data(), disk.size());
    Entry stored;
    size_t k = 0;
    for (int32_t n = runFirst_; n < runNext_; ++n) {
        const size_t at = static_cast<size_t>(n - runFirst_) * recordBytes;
        const bool isNew = read && std::memcmp(disk.data() + at, run_.data() + at, recordBytes) == 0;
        if (isNew) ++written_;
        if (read && !isNew) DecodeEntry(stored, layout_, disk.data() + at);
        for (; k < runKeys_.size() && runKeys_[k].number == n; ++k) {
            const KeyMove& m = runKeys_[k];
            if (isNew) continue;
            const Text key = read ? NdxKey(stored.Field[static_cast<size_t>(m.field)]) : m.before;
            if (key == m.after) continue;
            DeleteIndexKey(m.handle, m.after, n);
            AddIndexKey(m.handle, key, n, 0);
        }
    }
}

void ReplaceRun::CommitKeys() {
    CloseAllIndexes(slots_);
    OpenAllIndexes(slots_);
    uncommitted_ = 0;
}

int32_t ReplaceRun::Run(EntryView& view) {
    if (IsReadOnlyUse() || gDataFile <= 0) return 0;
    const IndexFaultsOnce toldOnce;  // the indexes are opened again at each commit
    HourglassOn();
    view.SetWindowEnabled(false);
    const int32_t first = std::max<int32_t>(gReplaceStart, 1);
    const int32_t last = gHeader.EntryCount;
    ShowGauge(static_cast<double>(last) + 1 - first, global_ ? "Replacing Globally...." : "Replacing ....", true);
    OpenAllIndexes(slots_);
    layout_ = RecordLayoutOf(gHeader);
    RecordBlocks blocks(gDataFile, gHeader, first, last);
    bool matched = false;
    for (int32_t n = first; n <= last; ++n) {
        if ((GaugeStepPumps() || blocks.NextReads()) && !FlushWrites()) break;
        if (GaugeStep()) break;
        const char* rec = blocks.Next(n);
        if (!rec) break;
        DecodeEntry(before_, layout_, rec);
        after_ = before_;
        const uint32_t changed = ReplaceFields(after_);
        if (!changed) continue;
        matched = true;
        if (!Rewrite(n, changed)) break;
        if (uncommitted_ >= kReplaceCommitEvery) {
            if (!FlushWrites()) break;
            CommitKeys();
        }
    }
    FlushWrites();
    CloseAllIndexes(slots_);
    HourglassOff();
    view.SetWindowEnabled(true);
    CloseGauge();
    if (!matched) {
        Beep();
        MsgBox("No Matches Found");
    }
    EraseScreen(view);
    return written_;
}

}  // namespace

int32_t ReplaceStartFrom(const Text& typed, int32_t entryCount) {
    int32_t n = typed.empty() ? 1 : TypedNumber(typed);
    if (n < 0) return 0;  // not a number: something other than digits
    if (n == 0) n = 1;
    return n > entryCount ? 0 : n;
}

bool ReplaceInField(Text& field, int fieldLength, const Text& find, const Text& replacement, bool matchCase) {
    if (fieldLength <= 0) return false;
    const size_t len = static_cast<size_t>(fieldLength);
    Text text = RTrim(field);
    // Whatever follows the first len bytes of a replacement is cut off with the rest of
    // the text, so a longer one costs nothing more.
    const Text bounded = replacement.size() > len ? replacement.substr(0, len) : replacement;
    if (!ReplaceSubstr(find, bounded, text, matchCase)) return false;
    field = PadOrCut(text, len);
    return true;
}

int32_t FieldReplace(EntryView& view) { return ReplaceRun(false).Run(view); }

int32_t GlobalReplace(EntryView& view) { return ReplaceRun(true).Run(view); }
