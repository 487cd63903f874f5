// Field index commands: list an index, rebuild all indexes, and time the index work of a
// save and of an alphabetical walk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench.h"
#include "platform/messages.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/ndx.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives the span from a to b in microseconds, as a double so that short spans keep their fraction.
double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Sorts us in place and picks by rank q * size, capped at the last element. For 10 rounds the
// median is element 5 and p90 is element 9, the maximum. Times are stored in microseconds and
// printed as milliseconds. Callers require at least one round, since an empty vector would be read
// out of range.
void PrintTimes(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))]; };
    std::printf("rounds=%zu median_ms=%.3f p90_ms=%.3f max_ms=%.3f\n", us.size(), at(0.5) / 1000, at(0.9) / 1000,
                us.back() / 1000);
}

// Reads args[i] as a field number. The range test comes before the type test, so gFieldDefs is
// never indexed outside 0 to kMaxFieldNo.
bool KeyFieldOf(const BenchArgs& args, size_t i, int& field) {
    field = static_cast<int>(ArgNumber(args[i], "FIELD"));
    if (field < 0 || field > kMaxFieldNo || !IsIndexedType(gFieldDefs[static_cast<size_t>(field)].Type)) {
        std::fprintf(stderr, "zel-bench: field %d is not a key field\n", field);
        return false;
    }
    return true;
}

// A key field's index, or the level file a sort left for any other used field.
int Keys(const BenchArgs& args) {
    if (args.size() != 3) return BenchFail("usage: keys DIR NAME FIELD");
    StderrMessages messages;
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    const int field = static_cast<int>(ArgNumber(args[2], "FIELD"));
    // Any field with a length above zero passes this test. Whether it can be listed then depends
    // only on its index file existing, which also lets sort-level files of non-key fields through.
    if (field < 0 || field > kMaxFieldNo || gHeader.FieldLength[static_cast<size_t>(field)] <= 0)
        return BenchFail("field " + args[2] + " is not a used field");
    if (!FileExists(JoinPath(gCatalogDir, IndexFileName(field, gCatalogName))))
        return BenchFail("field " + args[2] + " has no index file (neither a key field nor a sort level)");
    // A negative handle is a failure; any message about it has already gone to stderr through
    // StderrMessages.
    int h = OpenFieldIndex(field, gCatalogName, 0);
    if (h < 0) return 1;
    // Prints entry numbers in key order until the index answers 0 or less.
    for (int32_t n = FirstIndexKey(h); n > 0; n = NextIndexKey(h)) std::printf("%d\n", n);
    CloseIndexFile(h);
    return 0;
}

int Reindex(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: reindex DIR NAME");
    StderrMessages messages;
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    auto start = Clock::now();
    // Only the rebuild is timed; opening the catalog is outside the span.
    bool ok = RebuildAllIndexes(gCatalogDir, gCatalogName);
    std::printf("elapsed_ms=%lld\n", ElapsedMs(start));
    return ok ? 0 : 1;
}

// The index work of saving an entry: open every key field's index, remove the entry's
// keys, add them again, close.
int IndexUpdate(const BenchArgs& args) {
    BenchArgs rest = args;
    // Only "--cold yes" turns on cold rounds. Any other value, or no option, keeps the connections
    // from round to round.
    const bool cold = TakeOption(rest, "--cold", "no") == "yes";
    const BenchArgs& a = rest;
    if (a.size() != 3) return BenchFail("usage: index-update DIR NAME ROUNDS [--cold yes]");
    StderrMessages messages;
    if (!BenchOpenCatalog(a[0], a[1])) return 1;
    const long long rounds = ArgNumber(a[2], "ROUNDS");
    // ROUNDS below 1 is refused with the same message.
    if (gHeader.EntryCount < 1 || rounds < 1) return BenchFail("the catalog has no entries");
    // The fixed seed makes a given catalog get the same sequence of entries on every run.
    std::mt19937 rng(42);
    std::vector<double> us;
    IndexSlotList slots;
    for (long long r = 0; r < rounds; ++r) {
        int32_t n = static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(gHeader.EntryCount));
        Entry e;
        // Reading the entry is outside the timed span, and its result is not checked.
        ReadEntry(e, gHeader, n, gDataFile);
        // InitIndexes between rounds makes each round pay the full cost of opening the indexes.
        if (cold) InitIndexes();  // no connection kept from the round before
        auto t0 = Clock::now();
        // The keys are deleted and then added again from the same entry, so after each round the
        // indexes hold the same keys as before it.
        OpenAllIndexes(slots);
        DeleteEntryKeys(slots, e, n);
        AddEntryKeys(slots, e, n);
        CloseAllIndexes(slots);
        us.push_back(Micros(t0, Clock::now()));
    }
    // Prints gIndexCount as it stands after the last round.
    std::printf("indexes=%d ", gIndexCount);
    PrintTimes(us);
    return 0;
}

// An alphabetical walk: a seek on the first letters of some entry's key, then 100 steps.
int IndexSeek(const BenchArgs& args) {
    if (args.size() != 4) return BenchFail("usage: index-seek DIR NAME FIELD ROUNDS");
    StderrMessages messages;
    int field;
    if (!BenchOpenCatalog(args[0], args[1]) || !KeyFieldOf(args, 2, field)) return 1;
    const long long rounds = ArgNumber(args[3], "ROUNDS");
    if (gHeader.EntryCount < 1 || rounds < 1) return BenchFail("the catalog has no entries");
    // One handle stays open for all rounds, so only the seek and the steps are timed.
    int h = OpenFieldIndex(field, gCatalogName, 0);
    if (h < 0) return 1;
    std::mt19937 rng(7);
    std::vector<double> us;
    long long steps = 0;
    for (long long r = 0; r < rounds; ++r) {
        Entry e;
        ReadEntry(e, gHeader, static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(gHeader.EntryCount)), gDataFile);
        // The seek key is the first three characters of the stored field text; a shorter field
        // gives a shorter key.
        Text key = e.Field[static_cast<size_t>(field)].substr(0, 3);
        auto t0 = Clock::now();
        int32_t n = FindIndexKey(h, key);
        // Each round takes up to 100 steps, fewer when the index runs out. steps adds up the steps
        // taken over all rounds.
        for (int i = 0; i < 100 && n > 0; ++i, ++steps) n = NextIndexKey(h);
        us.push_back(Micros(t0, Clock::now()));
    }
    CloseIndexFile(h);
    std::printf("steps=%lld ", steps);
    PrintTimes(us);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("keys", "DIR NAME FIELD   entry numbers of FIELD's index or sort level file in key order", Keys);
ZEL_BENCH_COMMAND("reindex", "DIR NAME   rebuild every key field's index", Reindex);
ZEL_BENCH_COMMAND("index-update", "DIR NAME ROUNDS [--cold yes]   open all indexes, delete and add one entry's keys, close",
                  IndexUpdate);
ZEL_BENCH_COMMAND("index-seek", "DIR NAME FIELD ROUNDS   seek and 100 steps along FIELD's index", IndexSeek);
