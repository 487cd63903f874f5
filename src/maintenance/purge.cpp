#include "maintenance/purge.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "entry/opencatalog.h"
#include "maintenance/catalogrewrite.h"
#include "maintenance/recordrewrite.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "search/recordscan.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/ndx.h"

namespace {

// One key field's new index: where its text lies in a record and the keys of the kept
// entries under their new numbers.
struct KeyBuild {
    int offset = 0;
    int length = 0;
    std::string temp;
    std::vector<NdxKeyRow> rows;
    int result = kNdxOk;
};

bool AnyDeleted() {
    RecordBlocks in(gDataFile, gHeader, 1, gHeader.EntryCount);
    int32_t number = 0;
    while (const char* rec = in.Next(number))
        if (GetMbfCount(rec) == kDeletedEntry) return true;
    return false;
}

// Writes the new data file into temp: slot 0 with the new count, the kept entries from 1,
// then the old bytes from the first slot no kept entry took to the old end (what compacting
// in place would leave there). Fills each key build's rows. Answers the number of entries
// kept, -1 after a failure told to the user.
int32_t WriteKeptEntries(const std::string& temp, std::vector<std::unique_ptr<KeyBuild>>& keys) {
    const int64_t rl = gHeader.RecordLength;
    int out = OpenDataFile(temp, kModeBinary, 0);
    if (out <= 0) return -1;
    std::vector<char> slot(static_cast<size_t>(rl));
    bool ok = FileRead(gDataFile, 0, slot.data(), slot.size());
    FileBeginBatch(out);
    ok = ok && FileWrite(out, 0, slot.data(), slot.size());
    int32_t next = 1;
    RecordBlocks in(gDataFile, gHeader, 1, gHeader.EntryCount);
    int32_t number = 0;
    while (ok) {
        const char* rec = in.Next(number);
        if (!rec) break;
        GaugeStep();
        if (GetMbfCount(rec) == kDeletedEntry) continue;
        for (auto& k : keys) k->rows.push_back(MakeNdxKeyRow(rec + k->offset, static_cast<size_t>(k->length), next));
        ok = FileWrite(out, next * rl, rec, static_cast<size_t>(rl));
        ++next;
    }
    ok = ok && !in.Failed();
    // The tail, block by block.
    const int64_t end = FileLength(gDataFile);
    std::vector<char> block(1 << 20);
    for (int64_t at = next * rl; ok && at < end; at += static_cast<int64_t>(block.size())) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(end - at, static_cast<int64_t>(block.size())));
        ok = FileRead(gDataFile, at, block.data(), n) && FileWrite(out, at, block.data(), n);
    }
    ok = FileEndBatch(out) && ok;
    CatalogHeader header = gHeader;
    header.EntryCount = next - 1;
    ok = ok && WriteHeader(out, header);
    ok = CloseFile(out) && ok;
    return ok ? next - 1 : -1;
}

// Starts writing a finished file out to the disk, so that the sync before the files are
// put in place (which stays the one that counts) finds little left to do.
void WriteBack(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Builds the new indexes, several at once, while the new data file goes to the disk.
bool BuildKeyIndexes(std::vector<std::unique_ptr<KeyBuild>>& keys, const std::string& dataTemp) {
    std::vector<std::thread> threads;
    threads.emplace_back([&dataTemp] { WriteBack(dataTemp); });
    for (auto& k : keys) threads.emplace_back([&b = *k] {
        b.result = BuildNDXInto(b.temp, b.rows);
        std::vector<NdxKeyRow>().swap(b.rows);
        if (b.result == kNdxOk) WriteBack(b.temp);
    });
    for (auto& t : threads) t.join();
    for (const auto& k : keys)
        if (k->result != kNdxOk) {
            MsgBox("An index file of the catalog could not be written; the catalog was left as it was.");
            return false;
        }
    return true;
}

// Everything of the purge that writes: the new files beside the old ones, then in place.
// Answers the number kept, -1 when the old catalog was left (told to the user).
int32_t RewriteWithoutDeleted() {
    PendingReplace files;
    const std::string dat = FilePath(gDataFile);
    const std::string datTemp = files.Add(dat);
    if (datTemp.empty()) return -1;
    std::vector<std::unique_ptr<KeyBuild>> keys;
    const auto offsets = FieldOffsets(gHeader);
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        const auto k = static_cast<size_t>(f);
        if (!IsIndexedType(gFieldDefs[k].Type)) continue;
        auto b = std::make_unique<KeyBuild>();
        b->offset = offsets[k];
        b->length = gHeader.FieldLength[k];
        b->temp = files.Add(ResolvePath(JoinPath(gCatalogDir, IndexFileName(f, gCatalogName))));
        if (b->temp.empty()) return -1;
        b->rows.reserve(static_cast<size_t>(gHeader.EntryCount));
        keys.push_back(std::move(b));
    }
    const std::string set = ResolvePath(CatalogFilePath(gCatalogDir, gCatalogName, ".SET"));
    const std::string setTemp = files.Add(set);
    if (setTemp.empty()) return -1;

    const int32_t kept = WriteKeptEntries(datTemp, keys);
    if (kept < 0 || !BuildKeyIndexes(keys, datTemp)) return -1;
    CatalogSettings settings = gSettings;
    settings.Sorted = 0;
    if (!CopyFileBytes(set, setTemp) || !WriteCatalogSettingsAt(setTemp, settings)) return -1;

    // The data file's number lets go of the old file; the catalog is opened again below.
    CloseFile(gDataFile);
    gDataFile = 0;
    return files.Commit() ? kept : -1;
}

}  // namespace

bool EliminateDeleted(EntryView& view, const std::function<void(bool)>& setWindowEnabled, PurgeResult* result) {
    if (IsReadOnlyUse() || gDataFile <= 0) return false;
    if (MsgBox("This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?", MsgButtons::YesNo,
               MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    // Erasing the screen first closes a key index held open by a search.
    EraseScreen(view);
    auto enable = [&](bool on) {
        if (setWindowEnabled) setWindowEnabled(on);
    };
    const int32_t before = gHeader.EntryCount;
    HourglassOn();
    enable(false);
    ShowGauge(before, "Purging deleted entries....", false);
    int32_t kept = before;
    const bool rewrite = AnyDeleted();
    if (rewrite) {
        kept = RewriteWithoutDeleted();
        // The catalog, let go of for the rewrite, is open again, or no catalog is open.
        if (gDataFile <= 0) ReopenOpenCatalog(view);
        if (gDataFile > 0) ReadCatalogSettings(gCatalogName, gSettings);
    }
    enable(true);
    HourglassOff();
    CloseGauge();
    // The panel shows the catalog as it was opened again, whatever the outcome.
    if (rewrite && gDataFile > 0) view.SetPanel(kPanelSorted, gSettings.Sorted == 1 ? "SORTED" : "UNSORTED");
    EraseScreen(view);
    // After a failure the count is the reopened catalog's: a replacement that was committed
    // but not finished is completed by that open.
    const int32_t now = kept >= 0 ? kept : gDataFile > 0 ? gHeader.EntryCount : before;
    if (result) *result = {now, before - now};
    return kept >= 0;
}
