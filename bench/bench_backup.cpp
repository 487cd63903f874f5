// backup DIR NAME: times the backup helper durevar on catalog NAME of DIR against cp of the
// same files followed by sync, five rounds each, alternating; prints each round and the
// median of each.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "storage/catalog.h"
#include "storage/fieldindex.h"
#include "storage/fileio.h"

// The spawned programs get this process's environment, so the helper, cp and sync see the same
// variables and PATH as zel-bench.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs program, looked up on PATH by posix_spawnp, with args, and waits for it. It answers the
// exit status, or -1 when the program cannot be started, waitpid fails, or the program ended
// without a normal exit. The argv pointers point into program and args, so both must outlive the
// call.
int Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The vector is taken by value so the caller's list keeps its round order. For five rounds
// v.size()/2 is 2, the third of the sorted times. An empty vector would be read out of range.
long long Median(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int BackupCommand(const BenchArgs& given) {
    BenchArgs args = given;
    std::error_code ec;
    // For an executable at X/bench/zel-bench the default helper is X/src/durevar. When the link
    // cannot be read, ec is set and exe is empty, so the default becomes the relative path
    // "src/durevar".
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const std::string helper = TakeOption(args, "--helper", (exe.parent_path().parent_path() / "src/durevar").string());
    if (args.size() != 2) return BenchFail("usage: backup DIR NAME [--helper PATH]");
    const std::string dir = args[0];
    const Text name = args[1];
    if (!IsValidCatalogName(name)) return BenchFail("not a catalog name: " + name);

    // Only the catalog files that exist are collected, as resolved paths, so that cp copies the
    // same set the helper is pointed at.
    std::vector<std::string> files;
    for (const char* ext : {".DAT", ".SET", ".MCR", ".MEM"})
        if (FileExists(CatalogFilePath(dir, name, ext))) files.push_back(ResolvePath(CatalogFilePath(dir, name, ext)));
    // Field numbers run from 0 up to and including kMaxFieldNo; each one whose index file exists
    // is added.
    for (int k = 0; k <= kMaxFieldNo; ++k)
        if (FileExists(JoinPath(dir, IndexFileName(k, name)))) files.push_back(ResolvePath(JoinPath(dir, IndexFileName(k, name))));
    long long bytes = 0;
    for (const std::string& f : files) bytes += static_cast<long long>(fs::file_size(f, ec));
    std::printf("files=%zu bytes=%lld\n", files.size(), bytes);

    std::vector<long long> helperMs, cpMs;
    for (int round = 1; round <= 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        // The helper gets the catalog's path without an extension, DIR/NAME. The timed span
        // includes starting the process.
        if (Spawn(helper, {JoinPath(dir, name)}) != 0) return BenchFail("durevar failed");
        helperMs.push_back(ElapsedMs(start));
        // The helper's output directory, BACKUP, is removed after each round and outside the
        // timing, so every round starts from the same state.
        fs::remove_all(fs::path(dir) / "BACKUP", ec);

        const fs::path target = fs::path(dir) / "cp-copy";
        fs::create_directory(target, ec);
        std::vector<std::string> cpArgs = files;
        cpArgs.push_back(target.string());
        start = std::chrono::steady_clock::now();
        // sync is inside the timed span, so the cp figure includes flushing the copies to disk,
        // not only writing them to the cache.
        if (Spawn("cp", cpArgs) != 0 || Spawn("sync", {}) != 0) return BenchFail("cp or sync failed");
        cpMs.push_back(ElapsedMs(start));
        // The copy is removed before the next round, so cp never writes over files from an earlier
        // round.
        fs::remove_all(target, ec);
        std::printf("round=%d durevar_ms=%lld cp_sync_ms=%lld\n", round, helperMs.back(), cpMs.back());
    }
    std::printf("median durevar_ms=%lld cp_sync_ms=%lld\n", Median(helperMs), Median(cpMs));
    return 0;
}

}  // namespace

ZEL_BENCH_COMMAND("backup", "backup DIR NAME [--helper PATH]: durevar against cp + sync of the same files",
                  BackupCommand);
