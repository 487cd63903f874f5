// Search commands: one field search through the result frame to a counting destination.
#include <cstdio>
#include <string>

#include "bench.h"
#include "entry/textscreen.h"
#include "search/quickview.h"
#include "search/resultsink.h"
#include "search/runsearch.h"
#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/globals.h"

namespace {

int Search(const BenchArgs& in) {
    BenchArgs args = in;
    // TakeOption removes "--dest VALUE" from the copy, so the count of positional words below sees
    // only DIR NAME FIELD TEXT.
    const std::string dest = TakeOption(args, "--dest", "count");
    if (dest != "count" && dest != "quickview") return BenchFail("--dest must be count or quickview");
    bool alpha = false;
    // The loop continues from the iterator that erase returns, so every "--alpha" is removed, even
    // repeated ones.
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--alpha") {
            alpha = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() != 4) return BenchFail("usage: search DIR NAME FIELD TEXT [--alpha] [--dest quickview]");
    const long long field = ArgNumber(args[2], "FIELD");
    if (field < 0 || field > kMaxFieldNo) return BenchFail("FIELD must be 0 to 20");
    // An unopened catalog returns 2 here, where the rewrite commands return 1.
    if (!BenchOpenCatalog(args[0], args[1])) return 2;

    long long found = 0;
    if (dest == "quickview") {
        // The quick view's row store is filled as for the grid, which is not shown.
        gReportDest = kDestQuickView;
        // found is captured by reference and set from the row count of the quick view's store once
        // the search fills it.
        RegisterQuickViewSink([&found](QuickViewRows& rows) { found = rows.RowCount(); });
    } else {
        gReportDest = kDestPrinter;
        // The counting sink takes the printer's slot in the maker table, so output aimed at the
        // printer is counted instead of printed.
        gResultSinkMakers[kDestPrinter] = [&found] { return std::make_unique<CountingSink>(found); };
    }
    gSearchCriteriaCount = 1;
    gSearchCriteria[0] = {static_cast<int>(field), args[3]};
    gSearchMode = alpha ? kSearchAlpha : kSearchSequential;
    // An alphabetical search also makes the searched field the key field.
    if (alpha) gKeyField = static_cast<int>(field);
    TextScreen screen;
    const auto start = std::chrono::steady_clock::now();
    RunSearch(screen);
    const long long ms = ElapsedMs(start);
    // The close comes after the time is taken, so it does not count in elapsed_ms.
    CloseFile(gDataFile);
    std::printf("found=%lld elapsed_ms=%lld\n", found, ms);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("search",
                  "DIR NAME FIELD TEXT [--alpha] [--dest quickview]   one field search to a counting destination "
                  "or the quick view's rows",
                  Search);
