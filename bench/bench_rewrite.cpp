// Whole-catalog rewrites: purge the deleted entries of a catalog, copy one catalog's
// entries into another (identity map; the destination's key indexes kept in step).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "bench.h"
#include "entry/textscreen.h"
#include "maintenance/copyentries.h"
#include "maintenance/purge.h"
#include "platform/messages.h"
#include "storage/fileio.h"
#include "storage/globals.h"

namespace {

// Answers Yes to the purge's question; every other message goes to stderr.
class BenchMessages final : public MessageSeam {
public:
    // The seam is installed for exactly the life of this object, so it must be declared before any
    // call that can show a message and is removed when Purge or Copy returns.
    BenchMessages() { InstallMessages(this); }
    ~BenchMessages() override { InstallMessages(nullptr); }
    MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon) override {
        // Every Yes/No question gets Yes so the purge runs unattended; any other button set is
        // printed to stderr and gets DefaultAnswer's choice.
        if (buttons == MsgButtons::YesNo) return MsgAnswer::Yes;
        std::fprintf(stderr, "zel-bench: message: %s: %s\n", title.c_str(), text.c_str());
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
};

long PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Integer division by 1024 truncates: a ru_maxrss of 52223 gives 50.
    return u.ru_maxrss / 1024;
}

int Purge(const BenchArgs& args) {
    if (args.size() != 2) return BenchFail("usage: purge DIR NAME");
    BenchMessages messages;
    if (!BenchOpenCatalog(args[0], args[1])) return 1;
    TextScreen screen;
    PurgeResult r;
    auto start = std::chrono::steady_clock::now();
    // EliminateDeleted works on the catalog that BenchOpenCatalog left in the storage globals, and
    // returns its counts through r.
    const bool ok = EliminateDeleted(screen, {}, &r);
    const long long ms = ElapsedMs(start);
    // The file is closed before the result is tested, so a failed purge closes it too; the test is
    // the same one BenchOpenCatalog uses for a handle that is open.
    if (gDataFile > 0) CloseFile(gDataFile);
    if (!ok) return 1;
    std::printf("kept=%d removed=%d elapsed_ms=%lld peak_mb=%ld\n", r.kept, r.removed, ms, PeakMb());
    return 0;
}

int Copy(const BenchArgs& args) {
    if (args.size() != 3) return BenchFail("usage: copy DIR SOURCE DEST");
    BenchMessages messages;
    // No catalog is opened here: the directory and both names reach CopyEntries only through these
    // globals.
    gProgramDir = gCatalogDir = args[0];
    gCopySource = args[1];
    gCopyDest = args[2];
    CopyRows rows;
    ResetCopyMap(rows);
    TextScreen screen;
    auto start = std::chrono::steady_clock::now();
    int32_t copied = 0;
    const bool ok = CopyEntries(screen, {}, &copied);
    const long long ms = ElapsedMs(start);
    // A failed copy returns 1 without printing, as Purge does; usage errors return BenchFail's 2.
    if (!ok) return 1;
    std::printf("copied=%d elapsed_ms=%lld peak_mb=%ld\n", copied, ms, PeakMb());
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("purge", "DIR NAME                 remove the deleted entries for good", Purge);
ZEL_BENCH_COMMAND("copy", "DIR SOURCE DEST          append SOURCE's entries to DEST (identity map), indexes in step", Copy);
