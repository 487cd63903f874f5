// Entry editing commands: K saves of existing entries through the routine Save uses.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "bench.h"
#include "entry/entrycommands.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/text1252.h"

namespace {

long long Percentile(std::vector<long long> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int Save(const BenchArgs& in) {
    BenchArgs args = in;
    // The seed is taken out before the argument count is checked, so "--seed S" may stand
    // anywhere. The same seed picks the same entries and the same tags on every run.
    const uint64_t seed = static_cast<uint64_t>(ArgNumber(TakeOption(args, "--seed", "1"), "seed"));
    if (args.size() != 3) return BenchFail("usage: save DIR NAME K [--seed S]");
    const long long k = ArgNumber(args[2], "K");
    if (k < 1) return BenchFail("K must be at least 1");
    if (!BenchOpenCatalog(args[0], args[1])) return 2;
    if (gHeader.EntryCount < 1) return BenchFail("the catalog has no entries");
    // A catalog straight from "make" has no index files yet: build them first (not timed).
    bool missing = false;
    for (int f = 0; f < kFieldCount; ++f)
        if (IsIndexedType(gFieldDefs[f].Type) && !FileExists(JoinPath(gCatalogDir, IndexFileName(f, gCatalogName))))
            missing = true;
    if (missing) {
        const auto start = std::chrono::steady_clock::now();
        if (!RebuildAllIndexes(gCatalogDir, gCatalogName)) return BenchFail("cannot build the index files");
        std::printf("indexes_built_ms=%lld\n", ElapsedMs(start));
    }

    Rng r{seed};
    std::vector<long long> times;
    times.reserve(static_cast<size_t>(k));
    long long failed = 0;
    for (long long i = 0; i < k; ++i) {
        // The entry number is drawn from 1 to EntryCount.
        const auto n = static_cast<int32_t>(1 + r.Below(static_cast<uint64_t>(gHeader.EntryCount)));
        Entry old;
        if (!ReadEntry(old, gHeader, n, gDataFile)) return BenchFail("cannot read entry " + std::to_string(n));
        // The user's edit: every key field gets a new text.
        Entry edited = old;
        for (int f = 0; f < kFieldCount; ++f) {
            const int len = gHeader.FieldLength[f];
            if (len <= 0 || !IsIndexedType(gFieldDefs[f].Type)) continue;
            const std::string tag = "E" + std::to_string(r.Below(1000000));
            // Keeps the first len - 8 characters of the trimmed old text and appends a tag of "E"
            // plus up to six digits, then pads or cuts the result to len. For example, a
            // 30-character field keeps 22 characters, while a field of 8 or fewer gets only the
            // tag.
            edited.Field[f] = PadOrCut(RTrim(old.Field[f]).substr(0, len > 8 ? len - 8 : 0) + tag, len);
        }
        const auto start = std::chrono::steady_clock::now();
        // Only this call is timed, in microseconds; reading the entry and building the edit stay
        // outside the span. A failed save is counted and the run goes on, and the command fails at
        // the end.
        const bool ok = WriteEntryWithKeys(&old, edited, n);
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                            .count());
        if (!ok) ++failed;
    }
    CloseCatalogFile(gDataFile);
    if (failed) return BenchFail(std::to_string(failed) + " saves failed");
    std::printf("saves=%lld median_us=%lld p99_us=%lld\n", k, Percentile(times, 0.5), Percentile(times, 0.99));
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("save", "DIR NAME K [--seed S]    K saves of existing entries, new key texts", Save);
