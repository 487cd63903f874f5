/*
 * Runs a command chosen by the first command-line word, from a table that BenchRegistrar fills,
 * and hands it the remaining words. It also holds the helpers the commands share: taking an option
 * out of the arguments, reading a whole number, reporting a failure, and opening a catalog into
 * the storage globals.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "bench.h"
#include "storage/catalog.h"
#include "storage/globals.h"

namespace {

struct CommandInfo {
    std::string usage;
    BenchCommand command;
};

std::map<std::string, CommandInfo>& Commands() {
    // A function-local static is built on first use, so registrars running during other files'
    // static initialisation find the map ready.
    static std::map<std::string, CommandInfo> commands;
    return commands;
}

int Usage() {
    std::fprintf(stderr, "usage: zel-bench COMMAND ARGS...\n");
    for (const auto& [name, info] : Commands()) std::fprintf(stderr, "  %s %s\n", name.c_str(), info.usage.c_str());
    return 2;
}

}  // namespace

BenchRegistrar::BenchRegistrar(const char* name, const char* usage, BenchCommand command) {
    Commands()[name] = {usage, command};
}

std::string TakeOption(BenchArgs& args, const std::string& name, const std::string& fallback) {
    // i + 1 < size makes sure a value follows the name; an option given as the last word stays in
    // args and the fallback is returned. Only the first occurrence is removed.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            std::string v = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
    }
    return fallback;
}

long long ArgNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // An empty text or any trailing character, as in "12x", ends the whole program with status 2.
    if (text.empty() || *end != '\0') {
        std::fprintf(stderr, "zel-bench: %s must be a whole number, not '%s'\n", what, text.c_str());
        std::exit(2);
    }
    return v;
}

int BenchFail(const std::string& message) {
    std::fprintf(stderr, "zel-bench: %s\n", message.c_str());
    return 2;
}

bool BenchOpenCatalog(const std::string& dir, const std::string& name) {
    gProgramDir = dir;
    gCatalogDir = dir;
    gCatalogName = name;
    gDataFile = OpenCatalog(dir, name);
    if (gDataFile <= 0) {
        std::fprintf(stderr, "zel-bench: cannot open catalog %s in %s\n", name.c_str(), dir.c_str());
        // The name is cleared on failure, so no later code sees a catalog name without an open
        // file.
        gCatalogName.clear();
        return false;
    }
    ReadCatalogSettings(name, gSettings);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end()) return Usage();
    // The command sees only the words after its own name.
    BenchArgs args(argv + 2, argv + argc);
    return it->second.command(args);
}
