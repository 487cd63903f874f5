// zel-bench: a command-line tool over the program's logic, for benchmarks and inspection.
// Each command lives in a bench_*.cpp file and registers itself with ZEL_BENCH_COMMAND.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "search/resultsink.h"

// splitmix64: small, fast, and the same sequence for the same seed everywhere.
struct Rng {
    uint64_t s;
    uint64_t Next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    uint64_t Below(uint64_t n) { return Next() % n; }
};

using BenchArgs = std::vector<std::string>;
using BenchCommand = int (*)(const BenchArgs& args);

struct BenchRegistrar {
    BenchRegistrar(const char* name, const char* usage, BenchCommand command);
};

#define ZEL_BENCH_CAT2(a, b) a##b
#define ZEL_BENCH_CAT(a, b) ZEL_BENCH_CAT2(a, b)
#define ZEL_BENCH_COMMAND(name, usage, fn) \
    static BenchRegistrar ZEL_BENCH_CAT(benchRegistrar_, __LINE__)(name, usage, fn)

// Milliseconds since a start point, for the elapsed_ms= lines.
inline long long ElapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Reads "--name value" from args (removing both); answers fallback when absent.
std::string TakeOption(BenchArgs& args, const std::string& name, const std::string& fallback);
// Parses a whole number argument; exits with a usage error when it is not one.
long long ArgNumber(const std::string& text, const char* what);
// Prints "zel-bench: message" to stderr and answers exit status 2.
int BenchFail(const std::string& message);
// Opens catalog NAME in DIR as the current catalog (globals set, silent messages);
// answers false with a message on stderr when it cannot.
bool BenchOpenCatalog(const std::string& dir, const std::string& name);

// Prints every message box to stderr, so that a failing index shows up in a run.
class StderrMessages final : public MessageSeam {
public:
    StderrMessages() { InstallMessages(this); }
    ~StderrMessages() override { InstallMessages(nullptr); }
    MsgAnswer Show(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon) override {
        std::fprintf(stderr, "zel-bench: message: %s: %s\n", title.c_str(), text.c_str());
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
};

// A result destination that counts the entries a search or list run sends it.
class CountingSink final : public ResultSink {
public:
    explicit CountingSink(long long& count) : count_(count) {}
    bool Prepare() override { return true; }
    bool Output(int32_t, const Entry&) override {
        ++count_;
        return true;
    }
    void Close(int32_t) override {}
    void CloseEmpty() override {}

private:
    long long& count_;
};
