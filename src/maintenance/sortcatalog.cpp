// Sort and ReIndex. The sort reaches the order without inserting entries one by one:
//
// 1. Ranking: for every level, its keys are read from the data file in large pieces,
//    folded and sorted, and each entry gets the rank of its key among the level's
//    distinct keys (4 bytes per entry). So that a level's folded keys (32 bytes each)
//    are never all in memory, the keys at a few thousand evenly spread entries split the
//    keys into kRankPasses ranges of about as many entries each, and each range is read,
//    sorted and ranked in a pass of its own; the entries whose key is a split key get
//    its rank without being kept, so that a key most entries share costs nothing.
// 2. Ordering: least significant level first, a stable counting sort of the order of
//    level k+1 by level k's ranks gives level k's order, kept as each entry's position in
//    it (the last level starts from entry-number order). Level 0's order is the chain.
// 3. Writing: as soon as a level is ordered, a worker thread writes its index file
//    beside the old one (the bulk builder, with each key's position in level k+1's order
//    as its order value), kBuildPasses parts of the rows at a time, each part gathered
//    in a pass over the data file. A level's positions are let go once the files of
//    that level and the one before it are written. The links go into the data file in
//    entry-number order, a large piece at a time, changing only each entry's 8 link
//    bytes, while the last files are written; the files are put in place when all are.
//
// Only a few levels are ranked ahead of the one being ordered and only a few files are
// written at once (the ordering waits for one of them to end), so that memory stays at a
// few dozen bytes per entry whatever the number of levels.
//
// The chain is marked invalid (Sorted = 0, synced) before the first link is written; the
// data file is synced after the last, and only then Sorted = 1 is written with the ends.
#include "maintenance/sortcatalog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <thread>

#include "dialogs/gauge.h"
#include "entry/entrycommands.h"
#include "platform/hourglass.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/mbf.h"
#include "storage/ndx.h"
#include "storage/text1252.h"

namespace {

constexpr size_t kPieceBytes = 4u << 20;  // data file reads and writes of the link pass
constexpr size_t kScanBytes = 256u << 10;  // data file reads for keys: they stay in the cache
// Passes over the data file for ranking a level, and for writing a level's file: each
// holds the folded keys (32 bytes) or the rows (36 bytes) of about 1/passes of the entries.
constexpr size_t kRankPasses = 3;
constexpr size_t kBuildPasses = 4;
constexpr size_t kSampleSize = 4096;  // keys read to split a level's keys into ranges
// Threads ranking levels, and threads writing level files: fewer with many levels. The
// ranking runs at most this many levels ahead of the ordering, and the ordering waits
// while one level file waits to be written besides this many being written.
size_t WorkersFor(size_t levels) { return levels <= 4 ? 3 : 2; }

// An allocator of pages of their own, given back to the system when freed. The sort's
// arrays are many megabytes each and come and go level by level in several threads;
// from the heap, their freed memory would stay with the program and add up.
template <class T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) {}
    static size_t Bytes(size_t n) { return std::max<size_t>(n * sizeof(T), 1); }
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = ::mmap(nullptr, Bytes(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) { ::munmap(p, Bytes(n)); }
    template <class U>
    bool operator==(const PageAllocator<U>&) const {
        return true;
    }
};
template <class T>
using BigVector = std::vector<T, PageAllocator<T>>;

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

// Reads n bytes at offset at through descriptor fd; the part past the end of the file
// reads as zero bytes.
bool ReadAt(int fd, char* buf, size_t n, off_t at) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, buf + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    std::memset(buf + got, 0, n - got);
    return true;
}

// Reads entries first to first+n-1.
bool ReadSlots(int fd, const RecordShape& s, int32_t first, size_t n, BigVector<char>& buf) {
    buf.resize(n * s.length);
    return ReadAt(fd, buf.data(), buf.size(), static_cast<off_t>(first) * static_cast<off_t>(s.length));
}

// Calls each(entry, fieldBytes) for every entry, reading the data file in large pieces;
// progress, when given, gets the number of entries done after each piece. False when
// reading failed or stop was set.
template <class Each>
bool ForEachField(const std::string& dataPath, const RecordShape& s, int field, const std::atomic<bool>& stop,
                  const std::function<void(int32_t)>& progress, Each each) {
    int fd = ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t per = std::max<size_t>(1, kScanBytes / s.length);
    const size_t offset = s.offset[static_cast<size_t>(field)];
    BigVector<char> buf;
    bool ok = true;
    for (int32_t first = 1; ok && first <= s.count; first += static_cast<int32_t>(per)) {
        const size_t n = std::min(per, static_cast<size_t>(s.count - first + 1));
        if (stop.load() || !ReadSlots(fd, s, first, n, buf)) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < n; ++i) each(first + static_cast<int32_t>(i), buf.data() + i * s.length + offset);
        if (progress) progress(first + static_cast<int32_t>(n) - 1);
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

// Key order, the entry aside.
bool KeyLess(const FoldedKey& a, const FoldedKey& b) {
    if (a.w[0] != b.w[0]) return a.w[0] < b.w[0];
    if (a.w[1] != b.w[1]) return a.w[1] < b.w[1];
    if (a.w[2] != b.w[2]) return a.w[2] < b.w[2];
    return a.length < b.length;
}

// Key order, then entry number.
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
        uint64_t v;
        std::memcpy(&v, bytes + 8 * w, 8);
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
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
    BigVector<uint32_t> rank;  // by entry - 1: the rank of the entry's key
    uint32_t distinct = 0;       // more than every rank
    BigVector<int32_t> position;  // by entry - 1: 1-based place in this level's order
    int positionUsers = 2;          // the files of this level and the one before; under the lock
    std::atomic<int32_t> read{0};   // how far the ranking is, 0 to the entry count
    std::atomic<bool> ranked{false};
    int buildResult = kNdxFailed;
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

// Runs job(i) for each i added, in the order added, on up to most threads.
class JobQueue {
public:
    JobQueue(size_t most, std::function<void(size_t)> job) : job_(std::move(job)) {
        const size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, most);
        for (size_t t = 0; t < n; ++t) threads_.emplace_back([this] { Serve(); });
    }
    ~JobQueue() { Join(); }
    void Add(size_t i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(i);
        }
        wake_.notify_one();
    }
    // Waits until every job added has run; no more can be added.
    void Join() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    void Serve() {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                i = jobs_.front();
                jobs_.pop_front();
            }
            job_(i);
        }
    }

    std::function<void(size_t)> job_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<size_t> jobs_;
    bool closed_ = false;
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
        workers_ = WorkersFor(levels_.size());
        frontier_ = levels_.size();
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

    void RankLevel(size_t k);
    bool SplitKeys(const Level& l, std::vector<FoldedKey>& split);
    bool RankKeys(Level& l);
    void SetFrontier(size_t k, bool stop = false);
    bool WaitForRanks(size_t k);
    void OrderFrom(size_t k);
    void BuildLevelFile(size_t k);
    void LetGoOfPositions(size_t k);
    bool PlaceLevelFiles(size_t from);
    bool WriteLinks();
    bool WriteSortState();
    void BuildAndPlace(size_t from);
    void BuildFile(JobQueue& building, size_t k);
    void FinishFiles(JobQueue& building);

    RecordShape shape_;
    std::function<void()> chainWritten_;
    std::function<void()> chainStopped_;
    std::string dataPath_;
    std::vector<std::unique_ptr<Level>> levels_;
    size_t workers_ = 1;
    std::mutex mutex_;
    std::condition_variable wake_;
    size_t frontier_ = 0;                   // the level being ordered next; under the lock
    std::atomic<bool> stop_{false};         // the ranking stops
    std::atomic<bool> dropFiles_{false};    // the level files are not wanted
    std::atomic<size_t> filesOpen_{0};      // level files asked for and not yet written
    BigVector<int32_t> chain_;  // level 0's order: entry numbers
};

// Ranks level k once the ordering has come within a few levels of it.
void Sorter::RankLevel(size_t k) {
    Level& l = *levels_[k];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_.load() || k + workers_ > frontier_; });
    }
    const bool ok = !stop_.load() && RankKeys(l);
    l.rankFailed = !ok && !stop_.load();
    l.ranked = true;
}

// The keys of kSampleSize entries spread over the catalog, sorted, give the keys that
// split level l's keys into kRankPasses ranges of about as many entries each (fewer when
// keys repeat): split is left sorted, each key once.
bool Sorter::SplitKeys(const Level& l, std::vector<FoldedKey>& split) {
    split.clear();
    const size_t n = Count();
    const size_t ranges = std::min(kRankPasses, n);
    if (ranges <= 1) return true;
    const size_t samples = std::min(n, kSampleSize);
    int fd = ::open(dataPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t want = std::min(l.fieldLength, kNdxKeyLength);
    char text[kNdxKeyLength];
    std::vector<FoldedKey> sample;
    sample.reserve(samples);
    bool ok = true;
    for (size_t i = 0; ok && i < samples; ++i) {
        // An entry of the i-th stretch of samples, at a place that varies from stretch to
        // stretch, so that a pattern repeating along the catalog does not skew the sample.
        const size_t from = i * n / samples, stretch = (i + 1) * n / samples - from;
        const size_t e = 1 + from + (i * 2654435761u) % stretch;
        const off_t at = static_cast<off_t>(e * shape_.length + shape_.offset[static_cast<size_t>(l.field)]);
        ok = ReadAt(fd, text, want, at);
        sample.push_back(FoldKey(text, want, static_cast<int32_t>(e)));
    }
    ::close(fd);
    if (!ok) return false;
    std::sort(sample.begin(), sample.end(), KeyBefore);
    for (size_t r = 1; r < ranges; ++r) {
        const FoldedKey& s = sample[r * samples / ranges];
        if (split.empty() || !SameKey(split.back(), s)) split.push_back(s);
    }
    return true;
}

bool Sorter::RankKeys(Level& l) {
    const size_t n = Count();
    std::vector<FoldedKey> split;
    if (!SplitKeys(l, split)) return false;
    const size_t ranges = split.size() + 1;
    // The range a key falls in: range r > 0 starts with split key r - 1 (opens is then
    // set for that key itself) and ends before split key r.
    auto rangeOf = [&split](const FoldedKey& key, bool& opens) {
        size_t r = 0;
        while (r < split.size() && !KeyLess(key, split[r])) ++r;
        opens = r > 0 && SameKey(key, split[r - 1]);
        return r;
    };
    // Until its range is ranked, an entry's rank holds its range, marked as such; the
    // first pass finds every entry's range, the others fold only the keys of their own.
    constexpr uint32_t kRangeMark = 0x80000000u, kOpens = 0x40000000u;
    l.rank.assign(n, 0);
    std::vector<size_t> kept(ranges, 0);  // keys each range keeps
    BigVector<FoldedKey> keys;
    keys.reserve(n / ranges + n / (8 * ranges) + 1);
    uint32_t first = 0;  // the rank of the range's first key
    for (size_t r = 0; r < ranges; ++r) {
        keys.clear();
        keys.reserve(kept[r]);
        const int64_t done = static_cast<int64_t>(r) * shape_.count;
        const uint32_t mark = kRangeMark | static_cast<uint32_t>(r);
        auto progress = [&](int32_t read) { l.read = static_cast<int32_t>((done + read) / static_cast<int64_t>(ranges)); };
        const bool ok = ForEachField(dataPath_, shape_, l.field, stop_, progress, [&](int32_t e, const char* text) {
            uint32_t& slot = l.rank[static_cast<size_t>(e - 1)];
            if (r == 0) {
                const FoldedKey key = FoldKey(text, l.fieldLength, e);
                bool opens;
                const size_t at = rangeOf(key, opens);
                if (!opens) ++kept[at];
                if (at == 0)
                    keys.push_back(key);
                else
                    slot = kRangeMark | (opens ? kOpens : 0) | static_cast<uint32_t>(at);
            } else if (slot == mark) {
                keys.push_back(FoldKey(text, l.fieldLength, e));
            } else if (slot == (mark | kOpens)) {
                slot = first;
            }
        });
        if (!ok) return false;
        std::sort(keys.begin(), keys.end(), [](const FoldedKey& a, const FoldedKey& b) { return KeyBefore(a, b); });
        uint32_t rank = r > 0 ? first + 1 : first;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0 && !SameKey(keys[i], keys[i - 1])) ++rank;
            l.rank[static_cast<size_t>(keys[i].entry - 1)] = rank;
        }
        first = keys.empty() ? rank : rank + 1;
    }
    l.distinct = first;
    return true;
}

// Tells the ranking threads which level is ordered next (stop: that no more are).
void Sorter::SetFrontier(size_t k, bool stop) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frontier_ = k;
        if (stop) stop_ = true;
    }
    wake_.notify_all();
}

// Shows level k's gauge while its keys are read and ranked, and while a level file waits
// for a thread to write it besides those being written; false when Cancel was pressed.
bool Sorter::WaitForRanks(size_t k) {
    Level& l = *levels_[k];
    ShowGauge(shape_.count, "Building " + FieldName(k) + " Index....", true);
    int32_t stepped = 0;
    bool cancelled = false;
    for (;;) {
        const bool ranked = l.ranked.load() && (l.rankFailed || filesOpen_.load() <= workers_);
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
    BigVector<int32_t> before(n);
    if (k + 1 == levels_.size()) {
        for (size_t i = 0; i < n; ++i) before[i] = static_cast<int32_t>(i + 1);
    } else {
        const auto& pos = levels_[k + 1]->position;
        for (size_t i = 0; i < n; ++i) before[static_cast<size_t>(pos[i] - 1)] = static_cast<int32_t>(i + 1);
    }
    Level& l = *levels_[k];
    BigVector<uint32_t> start(static_cast<size_t>(l.distinct) + 1, 0);
    for (uint32_t r : l.rank) ++start[r + 1];
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    l.position.assign(n, 0);
    BigVector<int32_t> order(k == 0 ? n : 0);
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
    const size_t n = Count();
    const BigVector<int32_t>& place = l.position;
    const BigVector<int32_t>* next = k + 1 < levels_.size() ? &levels_[k + 1]->position : nullptr;
    const size_t per = std::max<size_t>(1, (n + kBuildPasses - 1) / kBuildPasses);
    BigVector<NdxKeyRow> rows;
    size_t from = 0;  // the first place of level k's order that the next part holds
    l.buildResult = BuildNDXFrom(
        l.path,
        [&](std::span<const NdxKeyRow>& part) {
            part = {};
            if (from >= n) return true;
            const size_t to = std::min(n, from + per);
            rows.resize(to - from);
            const bool ok = ForEachField(dataPath_, shape_, l.field, dropFiles_, {}, [&](int32_t e, const char* text) {
                const size_t i = static_cast<size_t>(e - 1);
                const size_t at = static_cast<size_t>(place[i] - 1);
                if (at < from || at >= to) return;
                NdxKeyRow& r = rows[at - from];
                r = MakeNdxKeyRow(text, l.fieldLength, e);
                r.order = next ? (*next)[i] : e;
            });
            from = to;
            part = rows;
            return ok;
        },
        &dropFiles_);
    BigVector<NdxKeyRow>().swap(rows);
    LetGoOfPositions(k);
    --filesOpen_;
}

// Level k's file is written: the positions of level k and k+1 have one user less. Level
// 0's stay for the links.
void Sorter::LetGoOfPositions(size_t k) {
    BigVector<int32_t> drop[2];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t j = k; j <= k + 1 && j < levels_.size(); ++j) {
            Level& l = *levels_[j];
            if (--l.positionUsers == 0 && j > 0) drop[j - k].swap(l.position);
        }
    }
}

void Sorter::BuildFile(JobQueue& building, size_t k) {
    ++filesOpen_;
    building.Add(k);
}

// Waits, under the hourglass, until every level file asked for is written.
void Sorter::FinishFiles(JobQueue& building) {
    HourglassOn();
    building.Join();
    HourglassOff();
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

// Builds and places the files of levels from..L-1 (their order is known).
void Sorter::BuildAndPlace(size_t from) {
    if (from >= levels_.size()) return;
    JobQueue building(workers_, [this](size_t k) { BuildLevelFile(k); });
    for (size_t k : LeastFirst(from)) BuildFile(building, k);
    FinishFiles(building);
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
    const BigVector<int32_t>& place = levels_[0]->position;  // by entry - 1: 1-based place in chain_
    ShowGauge(shape_.count, "SORTING....", true);
    const size_t per = EntriesPerPiece(shape_);
    BigVector<char> buf;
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

    // Ranking in worker threads, a few levels ahead of the ordering; the gauges follow
    // the levels from the least significant. Each level's file is begun once it is ordered.
    JobQueue building(workers_, [this](size_t k) { BuildLevelFile(k); });
    HourglassOn();
    size_t cancelledAt = L;
    bool failed = false;
    {
        Workers ranking(LeastFirst(0), workers_, [this](size_t k) { RankLevel(k); });
        for (size_t k : LeastFirst(0)) {
            SetFrontier(k);
            if (!WaitForRanks(k)) {
                cancelledAt = k;
                break;
            }
            if (levels_[k]->rankFailed) {
                failed = true;
                break;
            }
            OrderFrom(k);
            BuildFile(building, k);
        }
        SetFrontier(0, true);
        ranking.Join();
    }
    HourglassOff();
    if (failed) {
        dropFiles_ = true;
        FinishFiles(building);
        for (const auto& l : levels_) PlaceNDX(l->path, false);
        MsgBox("The catalog " + gCatalogName + " cannot be read, so it was not sorted.");
        return SortOutcome::Failed;
    }
    if (cancelledAt < L) {
        FinishFiles(building);
        PlaceLevelFiles(cancelledAt + 1);
        DeleteIndexFile(levels_[cancelledAt]->field, gCatalogName);
        MsgBox("Sorting aborted. " + FieldName(cancelledAt) + " index has been deleted.");
        return SortOutcome::LevelCancelled;
    }

    // The links are written while the last level files are.
    const CatalogSettings settingsBefore = gSettings;
    gSettings.Sorted = 0;
    if (!WriteSortState()) {
        // No link was written, so the chain and the settings stand as they were; the
        // failure has been told. The level files go in place, as after a Cancel in a level.
        gSettings = settingsBefore;
        FinishFiles(building);
        PlaceLevelFiles(0);
        return SortOutcome::StateNotWritten;
    }
    bool linked = WriteLinks();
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
    FinishFiles(building);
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
    bool cancelled = false;
    const bool ok = RebuildAllIndexes(gCatalogDir, gCatalogName, [&](int32_t done) {
        cancelled = GaugeStepTo(done);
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
