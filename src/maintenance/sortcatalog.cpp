// Sort and ReIndex. The sort reaches the order without inserting entries one by one:
//
// 1. Ranking: for every level, its keys are read from the data file in large pieces,
//    folded, sorted once, and each entry gets the rank of its key among the level's
//    distinct keys (4 bytes per entry and level). Levels are ranked in worker threads, a
//    few at a time, so that memory stays near 32 bytes per entry per running worker.
// 2. Ordering: least significant level first, a stable counting sort of the order of
//    level k+1 by level k's ranks gives level k's order (the last level starts from entry
//    number order). Level 0's order is the chain.
// 3. Writing: the links go into the data file in entry-number order, a large piece at a
//    time, changing only each entry's 8 link bytes, while worker threads write each
//    level's index file beside the old one (the bulk builder, with each key's position in
//    level k+1's order as its order value); the files are put in place when complete.
//
// The chain is marked invalid (Sorted = 0, synced) before the first link is written; the
// data file is synced after the last, and only then Sorted = 1 is written with the ends.
#include "maintenance/sortcatalog.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "mainwindow/entrycommands.h"
#include "mainwindow/gauge.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

constexpr size_t kPieceBytes = 4u << 20;  // data file reads and writes
// Level threads at once: each holds one level's keys (about 36 bytes per entry); with
// many levels the positions kept for every level take their share of the memory.
size_t WorkersFor(size_t levels) { return levels <= 4 ? 3 : 2; }

using Clock = std::chrono::steady_clock;

const std::array<unsigned char, 256>& Fold() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = UpperChar1252(static_cast<unsigned char>(c));
        return t;
    }();
    return table;
}

// Where things lie in a record of the open catalog.
struct RecordShape {
    size_t length = 0;
    int32_t count = 0;
    std::array<size_t, kFieldCount> offset{};
    size_t links = 0;  // NextEntry, then PrevEntry
};

RecordShape ShapeOf(const CatalogHeader& h) {
    RecordShape s;
    s.length = static_cast<size_t>(h.RecordLength);
    s.count = h.EntryCount;
    size_t at = 4;
    for (int f = 0; f < kFieldCount; ++f) {
        s.offset[static_cast<size_t>(f)] = at;
        at += static_cast<size_t>(std::max<int16_t>(h.FieldLength[static_cast<size_t>(f)], 0));
    }
    s.links = at;
    return s;
}

size_t EntriesPerPiece(const RecordShape& s) { return std::max<size_t>(1, kPieceBytes / s.length); }

// Reads entries first to first+n-1 through descriptor fd; the part past the end of the
// file reads as zero bytes.
bool ReadSlots(int fd, const RecordShape& s, int32_t first, size_t n, std::vector<char>& buf) {
    const size_t want = n * s.length;
    buf.resize(want);
    size_t got = 0;
    const off_t base = static_cast<off_t>(first) * static_cast<off_t>(s.length);
    while (got < want) {
        ssize_t r = ::pread(fd, buf.data() + got, want - got, base + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    std::fill(buf.begin() + static_cast<long>(got), buf.end(), '\0');
    return true;
}

// Calls each(entry, fieldBytes) for every entry, reading the data file in large pieces;
// read counts the entries done. False when reading failed or stop was set.
template <class Each>
bool ForEachField(const std::string& dataPath, const RecordShape& s, int field, std::atomic<int32_t>& read,
                  const std::atomic<bool>& stop, Each each) {
    int fd = ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t per = EntriesPerPiece(s);
    const size_t offset = s.offset[static_cast<size_t>(field)];
    std::vector<char> buf;
    bool ok = true;
    for (int32_t first = 1; ok && first <= s.count; first += static_cast<int32_t>(per)) {
        const size_t n = std::min(per, static_cast<size_t>(s.count - first + 1));
        if (stop.load() || !ReadSlots(fd, s, first, n, buf)) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < n; ++i) each(first + static_cast<int32_t>(i), buf.data() + i * s.length + offset);
        read.store(first + static_cast<int32_t>(n) - 1);
    }
    ::close(fd);
    return ok;
}

// A folded key packed for fast comparison: the fold's 24 bytes, zero-filled, as three
// big-endian words, then its length (a key before any longer key it begins), then entry.
struct FoldedKey {
    uint64_t w[3];
    int32_t entry;
    uint8_t length;
};

bool SameKey(const FoldedKey& a, const FoldedKey& b) {
    return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] && a.length == b.length;
}

bool KeyBefore(const FoldedKey& a, const FoldedKey& b) {
    if (a.w[0] != b.w[0]) return a.w[0] < b.w[0];
    if (a.w[1] != b.w[1]) return a.w[1] < b.w[1];
    if (a.w[2] != b.w[2]) return a.w[2] < b.w[2];
    if (a.length != b.length) return a.length < b.length;
    return a.entry < b.entry;
}

FoldedKey FoldKey(const char* text, size_t fieldLength, int32_t entry) {
    const auto& fold = Fold();
    size_t n = std::min(fieldLength, kNdxKeyLength);
    while (n > 0 && text[n - 1] == ' ') --n;
    unsigned char bytes[kNdxKeyLength] = {};
    for (size_t i = 0; i < n; ++i) bytes[i] = fold[static_cast<unsigned char>(text[i])];
    FoldedKey k{};
    for (size_t w = 0; w < 3; ++w) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v = (v << 8) | bytes[8 * w + i];
        k.w[w] = v;
    }
    k.length = static_cast<uint8_t>(n);
    k.entry = entry;
    return k;
}

// One sort level: its field, its ranks, its order, and the state of its index file.
struct Level {
    int field = 0;
    size_t fieldLength = 0;
    std::string path;
    std::vector<uint32_t> rank;  // by entry - 1: the rank of the entry's key
    uint32_t distinct = 0;
    std::vector<int32_t> position;  // by entry - 1: 1-based place in this level's order
    std::atomic<int32_t> read{0};
    std::atomic<bool> ranked{false};
    std::atomic<bool> built{false};
    int buildResult = kNdxOk;
    bool rankFailed = false;
};

// Runs job(i) for i in the given order on up to most threads.
class Workers {
public:
    Workers(std::vector<size_t> order, size_t most, std::function<void(size_t)> job)
        : order_(std::move(order)), job_(std::move(job)) {
        const size_t n = std::min(order_.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, most));
        for (size_t t = 0; t < n; ++t) threads_.emplace_back([this] {
            for (size_t i; (i = next_++) < order_.size();) job_(order_[i]);
        });
    }
    ~Workers() { Join(); }
    void Join() {
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    std::vector<size_t> order_;
    std::function<void(size_t)> job_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> threads_;
};

class Sorter {
public:
    Sorter(const std::vector<int>& fields, const std::function<void()>& chainWritten,
           const std::function<void()>& chainStopped)
        : shape_(ShapeOf(gHeader)), chainWritten_(chainWritten), chainStopped_(chainStopped) {
        dataPath_ = FilePath(gDataFile);
        for (int f : fields) {
            auto l = std::make_unique<Level>();
            l->field = f;
            l->fieldLength = static_cast<size_t>(gHeader.FieldLength[static_cast<size_t>(f)]);
            l->path = JoinPath(gCatalogDir, IndexFileName(f, gCatalogName));
            levels_.push_back(std::move(l));
        }
    }

    SortOutcome Run();

private:
    size_t Count() const { return static_cast<size_t>(shape_.count); }
    std::vector<size_t> LeastFirst(size_t from) const {
        std::vector<size_t> v;
        for (size_t k = levels_.size(); k-- > from;) v.push_back(k);
        return v;
    }
    std::string FieldName(size_t k) const { return RTrim(gFieldDefs[static_cast<size_t>(levels_[k]->field)].Name); }

    void RankLevel(Level& l);
    bool WaitForRanks(size_t k);
    void OrderFrom(size_t k);
    void BuildLevelFile(size_t k);
    bool PlaceLevelFiles(size_t from);
    bool WriteLinks();
    bool WriteSortState();
    void BuildAndPlace(size_t from);

    RecordShape shape_;
    std::function<void()> chainWritten_;
    std::function<void()> chainStopped_;
    std::string dataPath_;
    std::vector<std::unique_ptr<Level>> levels_;
    std::atomic<bool> stop_{false};
    std::vector<int32_t> chain_;  // level 0's order: entry numbers
};

void Sorter::RankLevel(Level& l) {
    std::vector<FoldedKey> keys;
    keys.reserve(Count());
    const bool read = ForEachField(dataPath_, shape_, l.field, l.read, stop_, [&](int32_t e, const char* text) {
        keys.push_back(FoldKey(text, l.fieldLength, e));
    });
    if (!read) {
        l.rankFailed = !stop_.load();
        l.ranked = true;
        return;
    }
    std::sort(keys.begin(), keys.end(), KeyBefore);
    l.rank.assign(Count(), 0);
    uint32_t r = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && !SameKey(keys[i], keys[i - 1])) ++r;
        l.rank[static_cast<size_t>(keys[i].entry - 1)] = r;
    }
    l.distinct = keys.empty() ? 0 : r + 1;
    l.ranked = true;
}

// Shows level k's gauge while its keys are read and ranked; false when Cancel was pressed.
bool Sorter::WaitForRanks(size_t k) {
    Level& l = *levels_[k];
    ShowGauge(shape_.count, "Building " + FieldName(k) + " Index....", true);
    int32_t stepped = 0;
    bool cancelled = false;
    for (;;) {
        const bool ranked = l.ranked.load();
        const int32_t read = l.read.load();
        for (; stepped < read && !cancelled; ++stepped) cancelled = GaugeStep();
        if (cancelled || ranked) break;
        // The sort after the last read moves no bar; the window stays live meanwhile.
        if (gGaugeShown && read == shape_.count) {
            DoEvents();
            if (gGaugeCancel) cancelled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CloseGauge();
    return !cancelled;
}

// Orders level k from level k+1's order (or entry order for the last level) and its ranks;
// keeps the positions, and level 0's order as the chain.
void Sorter::OrderFrom(size_t k) {
    const size_t n = Count();
    std::vector<int32_t> before(n);
    if (k + 1 == levels_.size()) {
        for (size_t i = 0; i < n; ++i) before[i] = static_cast<int32_t>(i + 1);
    } else {
        const auto& pos = levels_[k + 1]->position;
        for (size_t i = 0; i < n; ++i) before[static_cast<size_t>(pos[i] - 1)] = static_cast<int32_t>(i + 1);
    }
    Level& l = *levels_[k];
    std::vector<uint32_t> start(static_cast<size_t>(l.distinct) + 1, 0);
    for (uint32_t r : l.rank) ++start[r + 1];
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    l.position.assign(n, 0);
    std::vector<int32_t> order(k == 0 ? n : 0);
    for (int32_t e : before) {
        const uint32_t at = start[l.rank[static_cast<size_t>(e - 1)]]++;
        l.position[static_cast<size_t>(e - 1)] = static_cast<int32_t>(at + 1);
        if (k == 0) order[at] = e;
    }
    l.rank = {};
    if (k == 0) chain_ = std::move(order);
}

// Writes level k's index file beside the old one: keys in level k's order, each with its
// position in level k+1's order (the last level: its entry number) as order value.
void Sorter::BuildLevelFile(size_t k) {
    Level& l = *levels_[k];
    const std::vector<int32_t>* next = k + 1 < levels_.size() ? &levels_[k + 1]->position : nullptr;
    std::vector<NdxKeyRow> rows(Count());
    std::atomic<int32_t> read{0};
    const std::atomic<bool> never{false};
    const bool ok = ForEachField(dataPath_, shape_, l.field, read, never, [&](int32_t e, const char* text) {
        const size_t i = static_cast<size_t>(e - 1);
        NdxKeyRow& r = rows[static_cast<size_t>(l.position[i] - 1)];
        r = MakeNdxKeyRow(text, l.fieldLength, e);
        r.order = next ? (*next)[i] : e;
    });
    l.buildResult = ok ? BuildNDX(l.path, rows) : kNdxFailed;
    l.built = true;
}

// Puts the files of levels from..L-1 in place; false when one could not be written.
bool Sorter::PlaceLevelFiles(size_t from) {
    bool ok = true;
    for (size_t k : LeastFirst(from)) {
        Level& l = *levels_[k];
        NdxRelease(l.path);
        if (l.buildResult != kNdxOk || PlaceNDX(l.path, true) != kNdxOk) {
            PlaceNDX(l.path, false);
            MsgBox("The index file " + ShownFileName(l.path) + " could not be written; it was left as it was.",
                   MsgButtons::OK, MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
            ok = false;
        }
    }
    return ok;
}

// Builds and places the files of levels from..L-1 (their order is known), under the hourglass.
void Sorter::BuildAndPlace(size_t from) {
    if (from >= levels_.size()) return;
    HourglassOn();
    Workers(LeastFirst(from), WorkersFor(levels_.size()), [this](size_t k) { BuildLevelFile(k); }).Join();
    HourglassOff();
    PlaceLevelFiles(from);
}

bool Sorter::WriteSortState() {
    if (!WriteCatalogSettings(gCatalogName, gSettings)) return false;
    const int f = OpenDataFile(CatalogFilePath(gCatalogDir, gCatalogName, ".SET"), kModeBinary, 0);
    if (f <= 0) return false;
    const bool synced = FileSync(f);
    return CloseFile(f) && synced;
}

// The link pass, with the gauge "SORTING....": each entry's NextEntry and PrevEntry in
// entry-number order, then the data file synced. False when it was cancelled or failed.
bool Sorter::WriteLinks() {
    const size_t n = Count();
    const std::vector<int32_t>& place = levels_[0]->position;  // by entry - 1: 1-based place in chain_
    ShowGauge(shape_.count, "SORTING....", true);
    const size_t per = EntriesPerPiece(shape_);
    std::vector<char> buf;
    bool ok = true;
    for (int32_t first = 1; ok && first <= shape_.count; first += static_cast<int32_t>(per)) {
        const size_t count = std::min(per, static_cast<size_t>(shape_.count - first + 1));
        buf.resize(count * shape_.length);
        const int64_t at = static_cast<int64_t>(first) * static_cast<int64_t>(shape_.length);
        if (!FileRead(gDataFile, at, buf.data(), buf.size())) {
            ok = false;
            break;
        }
        size_t linked = 0;
        for (; linked < count; ++linked) {
            if (GaugeStep()) {
                ok = false;
                break;
            }
            const int32_t e = first + static_cast<int32_t>(linked);
            const size_t i = static_cast<size_t>(place[static_cast<size_t>(e - 1)] - 1);
            const int32_t next = i + 1 < n ? chain_[i + 1] : e;
            const int32_t prev = i > 0 ? chain_[i - 1] : e;
            char* links = buf.data() + linked * shape_.length + shape_.links;
            PutMbf(links, static_cast<float>(next));
            PutMbf(links + 4, static_cast<float>(prev));
        }
        // The links written before a Cancel stay.
        if (linked > 0 && !FileWrite(gDataFile, at, buf.data(), linked * shape_.length)) ok = false;
    }
    CloseGauge();
    return ok && FileSync(gDataFile);
}

SortOutcome Sorter::Run() {
    for (const auto& l : levels_) {
        if (NdxFileInUse(l->path)) {
            MsgBox("The index file " + ShownFileName(l->path) + " is in use and cannot be rebuilt now.", MsgButtons::OK,
                   MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
            return SortOutcome::Failed;
        }
    }
    const size_t L = levels_.size();
    if (shape_.count == 0) {
        BuildAndPlace(0);
        gSettings.Sorted = 0;
        WriteSortState();
        return SortOutcome::NoEntries;
    }

    // Ranking in worker threads; the gauges follow the levels from the least significant.
    HourglassOn();
    size_t cancelledAt = L;
    bool failed = false;
    {
        Workers ranking(LeastFirst(0), WorkersFor(levels_.size()), [this](size_t k) { RankLevel(*levels_[k]); });
        for (size_t k : LeastFirst(0)) {
            if (!WaitForRanks(k)) {
                cancelledAt = k;
                break;
            }
            if (levels_[k]->rankFailed) {
                failed = true;
                break;
            }
            OrderFrom(k);
        }
        stop_ = true;
        ranking.Join();
    }
    malloc_trim(0);  // the ranking threads' keys, before the level files take their rows
    HourglassOff();
    if (failed) {
        MsgBox("The catalog " + gCatalogName + " cannot be read, so it was not sorted.");
        return SortOutcome::Failed;
    }
    if (cancelledAt < L) {
        BuildAndPlace(cancelledAt + 1);
        DeleteIndexFile(levels_[cancelledAt]->field, gCatalogName);
        MsgBox("Sorting aborted. " + FieldName(cancelledAt) + " index has been deleted.");
        return SortOutcome::LevelCancelled;
    }

    // The level files are written while the links are.
    Workers building(LeastFirst(0), WorkersFor(levels_.size()), [this](size_t k) { BuildLevelFile(k); });
    gSettings.Sorted = 0;
    bool linked = WriteSortState() && WriteLinks();
    if (linked) {
        gSettings.Sorted = 1;
        gSettings.FirstSorted = chain_.front();
        gSettings.LastSorted = chain_.back();
        linked = WriteSortState();
        if (!linked) {
            gSettings.Sorted = 0;
            WriteSortState();
        }
    }
    if (linked && chainWritten_) chainWritten_();
    HourglassOn();
    building.Join();
    HourglassOff();
    PlaceLevelFiles(0);
    if (!linked) {
        if (chainStopped_) chainStopped_();
        MsgBox("Sorting aborted. Catalog marked as UNSORTED.");
        return SortOutcome::ChainCancelled;
    }
    return SortOutcome::Sorted;
}

bool LevelsAreSound(const std::vector<int>& levels) {
    if (levels.empty() || levels.size() > static_cast<size_t>(kMaxSortLevels)) return false;
    for (size_t i = 0; i < levels.size(); ++i) {
        const int f = levels[i];
        if (f < 0 || f > kMaxFieldNo || gHeader.FieldLength[static_cast<size_t>(f)] <= 0) return false;
        if (std::find(levels.begin(), levels.begin() + static_cast<long>(i), f) != levels.begin() + static_cast<long>(i))
            return false;
    }
    return true;
}

}  // namespace

SortOutcome SortCatalog(const std::vector<int>& levels, const std::function<void()>& chainWritten,
                        const std::function<void()>& chainStopped) {
    if (IsReadOnlyUse() || gDataFile <= 0 || !LevelsAreSound(levels)) return SortOutcome::Failed;
    return Sorter(levels, chainWritten, chainStopped).Run();
}

void SortCommand(EntryView& view, const std::function<bool()>& setup, const std::function<void(bool)>& enableWindow) {
    const bool chosen = setup();
    DoEvents();
    if (chosen) {
        EraseScreen(view);
        enableWindow(false);
        std::vector<int> levels(gSortKeys.begin(), gSortKeys.begin() + std::clamp(gSortLevelCount, 0, kMaxSortLevels));
        // A stopped link pass gives the window back marked unsorted before it says so.
        const SortOutcome outcome = SortCatalog(levels, {}, [&] {
            view.SetPanel(kPanelSorted, "UNSORTED");
            enableWindow(true);
        });
        enableWindow(true);
        if (outcome == SortOutcome::Sorted) {
            view.SetPanel(kPanelSorted, "SORTED");
            return;
        }
    }
    if (gSettings.Sorted == 0) view.SetPanel(kPanelSorted, "UNSORTED");
}

bool ReIndexCommand(EntryView& view, const std::function<void(bool)>& enableWindow) {
    EraseScreen(view);
    if (std::none_of(gFieldDefs.begin(), gFieldDefs.end(), [](const FieldDef& d) { return IsIndexedType(d.Type); }))
        return true;
    HourglassOn();
    enableWindow(false);
    ShowGauge(gHeader.EntryCount, "Building Indexes....", true);
    int32_t stepped = 0;
    bool cancelled = false;
    const bool ok = RebuildAllIndexes(gCatalogDir, gCatalogName, [&](int32_t done) {
        for (; stepped < done && !cancelled; ++stepped) cancelled = GaugeStep();
        if (!cancelled && gGaugeShown) {
            DoEvents();
            cancelled = gGaugeCancel;
        }
        return !cancelled;
    });
    CloseGauge();
    if (cancelled) {
        DeleteAllIndexFiles();
        MsgBox("Indexing aborted. Index files have been deleted.");
    }
    enableWindow(true);
    HourglassOff();
    return ok;
}
