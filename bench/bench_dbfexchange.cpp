// zel-bench export and import: the dBase III export of every entry of a catalog (as a list
// of entries 1 to EntryCount does) and the import of a dBase III file into a new catalog.
#include <sys/resource.h>

#include "bench.h"
#include "dbase/dbfexport.h"
#include "dbase/dbfimport.h"
#include "storage/catalog.h"
#include "storage/fileio.h"

namespace {

// This is the peak resident size of the process; on Linux ru_maxrss is in kilobytes.
long PeakKb() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Counts the message boxes shown, so that a failure makes the command fail.
class CountingMessages final : public MessageSeam {
public:
    CountingMessages() { InstallMessages(this); }
    ~CountingMessages() override { InstallMessages(nullptr); }
    MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) override {
        // Only boxes with an icon count as failures. Plain notices are still printed but do not
        // change the exit status.
        if (icon != MsgIcon::None) ++failures;
        std::fprintf(stderr, "zel-bench: message: %s: %s\n", title.c_str(), text.c_str());
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
    int failures = 0;
};

int Export(const BenchArgs& args) {
    if (args.size() != 3) return BenchFail("usage: export DIR NAME FILE");
    CountingMessages messages;
    // BenchOpenCatalog has already printed its reason on stderr, so only the status is answered
    // here.
    if (!BenchOpenCatalog(args[0], args[1])) return 2;
    const auto start = std::chrono::steady_clock::now();
    int16_t handle = -1, fields = 0;
    CreateExportDbf(args[2], handle, fields);
    Entry entry;
    // The loop stops at the first entry that cannot be read or written. It never runs when
    // creating the export left handle at 0 or below.
    for (int32_t n = 1; n <= gHeader.EntryCount && handle > 0; ++n) {
        if (!ReadEntry(entry, gHeader, n, gDataFile) || !WriteDbf3Record(entry, handle, fields)) break;
    }
    const bool ok = CloseDbf3(handle);
    // The record count printed is gDbfLastRecord, as the export keeps it, not the loop counter.
    std::printf("records=%d elapsed_ms=%lld peak_kb=%ld\n", gDbfLastRecord, ElapsedMs(start), PeakKb());
    // The command succeeds only when the close succeeded and no message box with an icon was
    // shown.
    return ok && messages.failures == 0 ? 0 : 2;
}

int Import(const BenchArgs& args) {
    if (args.size() != 3) return BenchFail("usage: import FILE DIR NAME");
    CountingMessages messages;
    const std::string& dir = args[1];
    const Text name = args[2];
    if (!IsValidCatalogName(name)) return BenchFail("a catalog name is 1 to 8 letters and digits");
    // An existing catalog is refused, so every import writes a new one.
    if (FileExists(CatalogFilePath(dir, name, ".DAT"))) return BenchFail("catalog " + name + " exists in " + dir);
    const auto start = std::chrono::steady_clock::now();
    ImportDbf3(args[0], name, dir);
    // The timing stops before the new catalog is opened again just to read its entry count.
    const long long ms = ElapsedMs(start);
    gCatalogDir = dir;
    const int f = OpenCatalog(dir, name);
    // When the new catalog cannot be opened, records is printed as 0 and the exit status is 2.
    const int32_t records = f > 0 ? gHeader.EntryCount : 0;
    if (f > 0) CloseCatalogFile(f);
    std::printf("records=%d elapsed_ms=%lld peak_kb=%ld\n", records, ms, PeakKb());
    return f > 0 && messages.failures == 0 ? 0 : 2;
}

}  // namespace

ZEL_BENCH_COMMAND("export", "DIR NAME FILE", Export);
ZEL_BENCH_COMMAND("import", "FILE DIR NAME", Import);
