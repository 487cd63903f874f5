// Sort command: sorts a catalog on the given fields without dialogs and reports when the
// chain was on disk, when every level file was in place, and the peak memory.
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "bench.h"
#include "maintenance/sortcatalog.h"
#include "platform/messages.h"
#include "storage/globals.h"

namespace {

int Sort(const BenchArgs& args) {
    if (args.size() < 3 || args.size() > 2 + static_cast<size_t>(kMaxSortLevels))
        return BenchFail("usage: sort DIR NAME F1 [F2 ... F9]");
    StderrMessages messages;
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    std::vector<int> levels;
    for (size_t i = 2; i < args.size(); ++i) levels.push_back(static_cast<int>(ArgNumber(args[i], "FIELD")));
    const auto start = std::chrono::steady_clock::now();
    long long chainMs = -1;
    const SortOutcome outcome = SortCatalog(levels, [&] { chainMs = ElapsedMs(start); });
    const long long elapsedMs = ElapsedMs(start);
    if (outcome == SortOutcome::Failed) return BenchFail("the catalog was not sorted (levels must be used fields, none twice)");
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("entries=%d levels=%zu chain_ms=%lld elapsed_ms=%lld peak_mb=%.0f\n", gHeader.EntryCount, levels.size(),
                chainMs, elapsedMs, static_cast<double>(ru.ru_maxrss) / 1024.0);
    return outcome == SortOutcome::Sorted || outcome == SortOutcome::NoEntries ? 0 : 1;
}

}  // namespace

ZEL_BENCH_COMMAND("sort", "DIR NAME F1 [F2 ... F9]   sort on those fields (chain and level files)", Sort);
