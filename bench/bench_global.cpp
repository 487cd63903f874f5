// Global search: one run through the result frame to a counting destination, or a walk of
// Next or Previous through the whole result.
#include <cstdio>
#include <string>

#include "bench.h"
#include "entry/textscreen.h"
#include "search/listcommands.h"
#include "search/resultsink.h"
#include "search/walkers.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/globals.h"

namespace {

// Moves through the result with Next (or Previous) until the walker reports the end.
long long Walk(bool backward) {
    // Walking backward starts one past the last entry and walking forward starts at 0, so the
    // first call finds the first match from that end.
    gNavMode = kNavGlobalSearch;
    gCurrentEntry = backward ? gHeader.EntryCount + 1 : 0;
    long long moves = 0;
    Entry scratch;
    for (;;) {
        const int32_t n = backward ? GlobalSearchPrev(scratch) : GlobalSearchNext(scratch);
        // The walk ends when there is no match (0) or when the walker answers the entry it is
        // already on. moves counts each entry reached.
        if (n == 0 || n == gCurrentEntry) return moves;
        // Both globals are updated at each step, so the next call continues from the entry just
        // found.
        gCurrentEntry = n;
        gEntry = scratch;
        ++moves;
    }
}

int Global(const BenchArgs& in) {
    BenchArgs args = in;
    const std::string walk = TakeOption(args, "--walk", "");
    bool matchCase = false;
    // --case takes no value, so it is removed here by hand; TakeOption only handles options that
    // are followed by a value.
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--case") {
            matchCase = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() != 3 || (!walk.empty() && walk != "next" && walk != "prev"))
        return BenchFail("usage: global DIR NAME TEXT [--case] [--walk next|prev]");
    if (!BenchOpenCatalog(args[0], args[1])) return 2;
    gSearchText = args[2];
    gCaseSensitive = matchCase;

    long long found = 0;
    const auto start = std::chrono::steady_clock::now();
    if (walk.empty()) {
        gReportDest = kDestPrinter;
        // The printer destination's maker is replaced, so the search result goes to a CountingSink
        // that adds into found.
        gResultSinkMakers[kDestPrinter] = [&found] { return std::make_unique<CountingSink>(found); };
        TextScreen screen;
        // The callback only clears gDialogCancelled and asks nothing, so the search runs with the
        // text and case set above.
        GlobalSearchCommand(screen, [] { gDialogCancelled = false; });
    } else {
        found = Walk(walk == "prev");
    }
    const long long ms = ElapsedMs(start);
    CloseFile(gDataFile);
    std::printf("found=%lld elapsed_ms=%lld\n", found, ms);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("global", "DIR NAME TEXT [--case] [--walk next|prev]   global search, or a walk through its result",
                  Global);
