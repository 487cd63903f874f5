// Search and replace: one run of the replace routine over a whole catalog.
#include <cstdio>
#include <string>

#include "bench.h"
#include "entry/textscreen.h"
#include "search/replace.h"
#include "storage/catalog.h"
#include "storage/globals.h"

namespace {

int Replace(const BenchArgs& in) {
    BenchArgs args = in;
    const std::string field = TakeOption(args, "--field", "");
    if (args.size() != 4) return BenchFail("usage: replace DIR NAME FIND REPLACEMENT [--field F]");
    if (!BenchOpenCatalog(args[0], args[1])) return 2;
    gSearchText = args[2];
    gReplaceText = args[3];
    // Every run starts at entry 1 and ignores case.
    gReplaceStart = 1;
    gCaseSensitive = false;
    // Without --field, GlobalReplace covers every field; with it, FieldReplace works on field F
    // alone.
    gReplaceAll = field.empty();
    if (!gReplaceAll) {
        const long long f = ArgNumber(field, "F");
        // F must be between 0 and kMaxFieldNo and have a length above zero, the same test that
        // keys uses for a used field.
        if (f < 0 || f > kMaxFieldNo || gHeader.FieldLength[static_cast<size_t>(f)] <= 0)
            return BenchFail("F must be a field in use");
        gReplaceField = static_cast<int>(f);
    }
    TextScreen screen;
    const auto start = std::chrono::steady_clock::now();
    const int32_t changed = gReplaceAll ? GlobalReplace(screen) : FieldReplace(screen);
    const long long elapsed = ElapsedMs(start);
    CloseCatalogFile(gDataFile);
    // changed is printed exactly as the replace routine answered it.
    std::printf("changed=%d elapsed_ms=%lld\n", changed, elapsed);
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("replace", "DIR NAME FIND REPLACEMENT [--field F]    replace in field F or everywhere, case ignored",
                  Replace);
