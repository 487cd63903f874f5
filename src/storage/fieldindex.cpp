// Field index files: names, keys, the wrappers over the index engine and the routines that
// keep the indexes of all key fields in step with the entries. The files' contents are the
// engine's (ndx.cpp).
#include "storage/fieldindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "storage/faultpoints.h"
#include "storage/fileio.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

constexpr const char* kOpenErrorTitle = "ERROR OPENING INDEX FILE";

void ShowIndexError(const std::string& path, const char* what) {
    MsgBox("The index file " + ShownFileName(path) + what, MsgButtons::OK, MsgIcon::Exclamation, kOpenErrorTitle);
}

// The files whose failed open was told while an IndexFaultsOnce lives.
int gFaultsOnceDepth = 0;
std::set<std::string> gFaultsTold;

void ShowOpenError(const std::string& path) {
    if (gFaultsOnceDepth > 0 && !gFaultsTold.insert(path).second) return;
    ShowIndexError(path, " cannot be opened. Rebuild the indexes with Utilities, ReIndex.");
}

// The field's text as a key: its first 24 characters, trailing blanks removed.
Text EntryFieldKey(const Entry& entry, int fieldNo) { return NdxKey(entry.Field[static_cast<size_t>(fieldNo)]); }

bool ValidSlotField(const IndexSlot& s) { return s.FieldNo >= 0 && s.FieldNo <= kMaxFieldNo; }

int SlotCount() { return std::clamp(gIndexCount, 0, kFieldCount); }

}  // namespace

bool OpenIndexFile(const std::string& path, int& handle, int mode) {
    int rc = OpenNDX(handle, path, mode);
    if (rc == kNdxOk) return true;
    if (rc == kNdxMissing && OpenNDX(handle, path, 2) == kNdxOk) return true;
    handle = -1;
    ShowOpenError(path);
    return false;
}

void AddIndexKey(int handle, const Text& key, int32_t entry, int32_t order) {
    if (AddKey(handle, key, entry, order < 0 ? 0 : order) != kNdxOk) MsgBox("Error adding Key to Index");
}

void DeleteIndexKey(int handle, const Text& key, int32_t entry) { DeleteKey(handle, RTrim(key), entry); }

int32_t FindIndexKey(int handle, const Text& key) {
    int32_t entry = 0;
    return GetKey(handle, RTrim(key), entry) == kNdxOk ? entry : 0;
}

int32_t FirstIndexKey(int handle) {
    int32_t entry = 0;
    const int rc = GetFirst(handle, entry);
    if (rc == kNdxNoKey) return 0;  // an empty index
    if (rc != kNdxOk) {
        MsgBox("Error Getting Key");
        return -1;
    }
    return entry;
}

int32_t NextIndexKey(int handle) {
    int32_t entry = 0;
    return GetNext(handle, entry) == kNdxOk ? entry : 0;
}

std::vector<int32_t> NextIndexKeys(int handle, int max) {
    std::vector<int32_t> entries;
    if (GetNextRun(handle, max, entries) != kNdxOk) entries.clear();
    return entries;
}

int32_t PrevIndexKey(int handle) {
    int32_t entry = 0;
    return GetPrev(handle, entry) == kNdxOk ? entry : 0;
}

void CloseIndexFile(int handle) {
    if (CloseNDX(handle) != kNdxOk) MsgBox("Error Closing Index File");
}

std::string IndexFileName(int fieldNo, const Text& catalogName) {
    if (!IsValidCatalogName(catalogName) || fieldNo < 0 || fieldNo > kMaxFieldNo) return "";
    std::string base = catalogName.substr(0, 6);
    base.resize(6, 'X');
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", fieldNo);
    return base + digits + ".WDX";
}

bool ShareIndexFiles(const Text& a, const Text& b) {
    const std::string first = IndexFileName(0, a);
    return !first.empty() && UpperCase1252(first) == UpperCase1252(IndexFileName(0, b));
}

int OpenFieldIndex(int fieldNo, const Text& catalogName, int mode) {
    const std::string name = IndexFileName(fieldNo, catalogName);
    int handle = -1;
    if (name.empty()) {
        ShowOpenError(catalogName);
        return -1;
    }
    return OpenIndexFile(JoinPath(gCatalogDir, name), handle, mode) ? handle : -1;
}

IndexFaultsOnce::IndexFaultsOnce() { ++gFaultsOnceDepth; }

IndexFaultsOnce::~IndexFaultsOnce() {
    if (--gFaultsOnceDepth == 0) gFaultsTold.clear();
}

void OpenAllIndexes(IndexSlotList& slots) {
    gIndexCount = 0;
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        if (!IsIndexedType(gFieldDefs[static_cast<size_t>(f)].Type)) continue;
        ++gIndexCount;
        slots[static_cast<size_t>(gIndexCount)] = {f, OpenFieldIndex(f, gCatalogName, 0)};
    }
}

bool OpenAllIndexesFor(IndexSlotList& slots, const FieldDefs& defs) {
    bool answer = false;
    gIndexCount = 0;
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        if (!IsIndexedType(defs[static_cast<size_t>(f)].Type)) continue;
        answer = true;
        ++gIndexCount;
        IndexSlot& slot = slots[static_cast<size_t>(gIndexCount)];
        slot = {f, OpenFieldIndex(f, gCatalogName, 2)};
        if (slot.Handle < 0) return false;
    }
    return answer;
}

void CloseAllIndexes(IndexSlotList& slots) {
    for (int i = 1; i <= SlotCount(); ++i)
        if (slots[static_cast<size_t>(i)].Handle >= 0) CloseIndexFile(slots[static_cast<size_t>(i)].Handle);
}

void AddEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number) {
    for (int i = 1; i <= SlotCount(); ++i) {
        const IndexSlot& s = slots[static_cast<size_t>(i)];
        if (!ValidSlotField(s) || s.Handle < 0) continue;
        AddIndexKey(s.Handle, EntryFieldKey(entry, s.FieldNo), number, 0);
    }
}

void DeleteEntryKeys(IndexSlotList& slots, const Entry& entry, int32_t number) {
    for (int i = 1; i <= SlotCount(); ++i) {
        const IndexSlot& s = slots[static_cast<size_t>(i)];
        if (!ValidSlotField(s) || s.Handle < 0) continue;
        DeleteIndexKey(s.Handle, EntryFieldKey(entry, s.FieldNo), number);
    }
}

void DeleteIndexFile(int fieldNo, const Text& catalogName) {
    const std::string name = IndexFileName(fieldNo, catalogName);
    if (name.empty()) return;
    const std::string path = ResolvePath(JoinPath(gCatalogDir, name));
    NdxRelease(path);
    if (FaultCheck(FaultOp::Remove) != 0) return;
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
}

void DeleteAllIndexFiles() {
    for (int f = 0; f <= kMaxFieldNo; ++f)
        if (IsIndexedType(gFieldDefs[static_cast<size_t>(f)].Type)) DeleteIndexFile(f, gCatalogName);
}

namespace {

// Keys of entries a build holds in memory at once, over all the indexes being built, as far
// as building one index at a time allows.
constexpr size_t kKeyMemory = size_t{150} << 20;

// One index being built: where its field's text lies in a record, the file it is written
// into, and how far it got.
struct FieldBuild {
    int offset = 0;
    int length = 0;
    std::string path;   // the index file (RebuildAllIndexes) or the file to write (into)
    bool into = false;  // written into path itself, not beside it
    std::atomic<int32_t> read{0};
    int result = kNdxOk;
};

bool LayoutIsSound(const CatalogHeader& h) {
    if (h.EntryCount < 0 || h.EntryCount > kMaxEntryNumber) return false;
    for (int16_t l : h.FieldLength)
        if (l < 0 || l > kMaxStoredFieldLength) return false;
    return h.RecordLength == RecordLengthFor(h.FieldLength);
}

// True when the data file holds every entry the header counts (a count read from a file
// must not size the work).
bool EntriesInFile(const std::string& dataPath, const CatalogHeader& h) {
    struct stat st;
    if (::stat(dataPath.c_str(), &st) != 0) return false;
    return h.EntryCount == 0 || (static_cast<int64_t>(h.EntryCount) + 1) * h.RecordLength <= st.st_size;
}

// Reads the field's key of every entry from the data file through its own descriptor
// (the numbered files are not for other threads); the part past the end reads as zero
// bytes, as ReadEntry reads it.
bool ReadFieldKeys(int fd, const CatalogHeader& h, FieldBuild& b, std::vector<NdxKeyRow>& rows,
                   const std::atomic<bool>& cancel) {
    const size_t rl = static_cast<size_t>(h.RecordLength);
    const int32_t perChunk = static_cast<int32_t>(std::max<size_t>(1, (1u << 20) / rl));
    std::vector<char> buf(rl * static_cast<size_t>(perChunk));
    rows.reserve(static_cast<size_t>(h.EntryCount));
    for (int32_t first = 1; first <= h.EntryCount; first += perChunk) {
        if (cancel.load()) return false;
        const int32_t n = std::min(perChunk, h.EntryCount - first + 1);
        const size_t want = rl * static_cast<size_t>(n);
        size_t got = 0;
        while (got < want) {
            ssize_t r = ::pread(fd, buf.data() + got, want - got, static_cast<off_t>(static_cast<int64_t>(first) * static_cast<int64_t>(rl) + static_cast<int64_t>(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        std::fill(buf.begin() + static_cast<long>(got), buf.begin() + static_cast<long>(want), '\0');
        for (int32_t i = 0; i < n; ++i)
            rows.push_back(MakeNdxKeyRow(buf.data() + rl * static_cast<size_t>(i) + b.offset, static_cast<size_t>(b.length), first + i));
        b.read.store(first + n - 1);
    }
    return true;
}

// Starts writing a complete file to the disk without waiting, so that the sync before it
// is put in place finds little left to do. Only a hint: a failure shows at that sync.
void StartWriteback(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// Reads and writes the indexes, several at once: as many as there are threads, and as the
// memory for their keys allows. progress is asked about every 20 ms with the number of
// entries that every index has read so far.
bool BuildIndexes(const std::string& dataPath, const CatalogHeader& h, std::vector<std::unique_ptr<FieldBuild>>& builds,
                  const std::function<bool(int32_t)>& progress) {
    std::atomic<bool> cancel{false};
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    auto work = [&] {
        for (size_t i; (i = next++) < builds.size(); ++finished) {
            FieldBuild& b = *builds[i];
            int fd = ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
            std::vector<NdxKeyRow> rows;
            bool read = fd >= 0 && ReadFieldKeys(fd, h, b, rows, cancel);
            if (fd >= 0) ::close(fd);
            if (!read) {
                b.result = cancel.load() ? kNdxCancelled : kNdxFailed;
                continue;
            }
            b.result = b.into ? BuildNDXInto(b.path, rows, &cancel) : BuildNDX(b.path, rows, &cancel);
            if (b.result == kNdxOk && b.into) StartWriteback(b.path);
        }
    };
    const size_t keyBytes = std::max<size_t>(1, static_cast<size_t>(h.EntryCount) * sizeof(NdxKeyRow));
    const size_t byMemory = std::max<size_t>(1, kKeyMemory / keyBytes);
    const size_t workers = std::min({std::max<size_t>(1, std::thread::hardware_concurrency()), builds.size(), byMemory});
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
    while (progress && finished.load() < builds.size() && !cancel.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int32_t done = h.EntryCount;
        for (const auto& b : builds) done = std::min(done, b->read.load());
        if (!progress(done)) cancel = true;
    }
    for (auto& t : threads) t.join();
    return !cancel.load();
}

}  // namespace

bool BuildIndexesFromData(const std::string& dataPath, const CatalogHeader& header, const std::vector<IndexBuild>& jobs,
                          const std::function<bool(int32_t done)>& progress) {
    std::vector<std::unique_ptr<FieldBuild>> builds;
    for (const IndexBuild& j : jobs) {
        auto b = std::make_unique<FieldBuild>();
        b->offset = j.offset;
        b->length = j.length;
        b->path = j.into;
        b->into = true;
        builds.push_back(std::move(b));
    }
    bool ok = BuildIndexes(dataPath, header, builds, progress);
    for (const auto& b : builds)
        if (b->result != kNdxOk) ok = false;
    return ok;
}

bool RebuildAllIndexes(const std::string& dir, const Text& name, std::function<bool(int32_t done)> progress) {
    if (!IsValidCatalogName(name)) return false;
    FieldDefs defs;
    CatalogHeader header;
    std::string dataPath;
    const bool isOpen = gDataFile > 0 && IsCurrentCatalog(dir, name);
    if (isOpen) {
        defs = gFieldDefs;
        header = gHeader;
        dataPath = FilePath(gDataFile);
    } else {
        LoadCatalogDefinition(dir, name, defs, header);
        dataPath = ResolvePath(CatalogFilePath(dir, name, ".DAT"));
    }
    // The open catalog's header was checked when it was opened; one read from the files
    // now is checked against the data file as the open checks it.
    if (!FileExists(dataPath) || !LayoutIsSound(header) || (!isOpen && !EntriesInFile(dataPath, header))) {
        MsgBox("The catalog " + name + " cannot be read, so its indexes were not rebuilt.");
        return false;
    }

    std::vector<std::unique_ptr<FieldBuild>> builds;
    int offset = 4;
    for (int f = 0; f <= kMaxFieldNo; ++f) {
        const int len = header.FieldLength[static_cast<size_t>(f)];
        if (IsIndexedType(defs[static_cast<size_t>(f)].Type)) {
            auto b = std::make_unique<FieldBuild>();
            b->offset = offset;
            b->length = len;
            b->path = JoinPath(dir, IndexFileName(f, name));
            if (NdxFileInUse(b->path)) {
                ShowIndexError(b->path, " is in use and cannot be rebuilt now.");
                return false;
            }
            NdxRelease(b->path);
            builds.push_back(std::move(b));
        }
        offset += len;
    }
    if (builds.empty()) return true;
    // The new files are written beside the old ones and put in place when all are
    // complete, so that a cancelled or failed rebuild leaves every index as it was.
    bool ok = (!progress || progress(0)) && BuildIndexes(dataPath, header, builds, progress);
    for (const auto& b : builds)
        if (b->result != kNdxOk) ok = false;
    if (ok && progress) ok = progress(header.EntryCount);
    for (const auto& b : builds) {
        if (PlaceNDX(b->path, ok) != kNdxOk) b->result = kNdxFailed;
        if (b->result == kNdxFailed) ShowIndexError(b->path, " could not be written; it was left as it was.");
    }
    for (const auto& b : builds)
        if (b->result != kNdxOk) ok = false;
    return ok;
}
