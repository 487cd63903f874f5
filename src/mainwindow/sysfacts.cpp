/*
 * Builds the about box's system facts from uname, /proc/cpuinfo and /proc/meminfo, with sysconf as
 * the fallback for memory. The parsing functions work on any given text, so they run without the
 * live system. The Running functions feed them the live values.
 */
#include "mainwindow/sysfacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Leading decimal number of s from pos; pos moves past it. 0 when there is none.
unsigned long NumberAt(const std::string& s, size_t& pos) {
    unsigned long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits keep being consumed, but they stop adding once v reaches 100000000, so the value
        // stays below 10^9 instead of overflowing.
        if (v < 100000000UL) v = v * 10 + static_cast<unsigned long>(s[pos] - '0');
        ++pos;
    }
    return v;
}

// At most 64 KiB of a small system file; "" when it cannot be read.
std::string ReadSmallFile(const char* path) {
    std::string out;
    FILE* f = std::fopen(path, "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while (out.size() < 65536 && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

std::string TrimBlanks(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // Empty or all-blank text gives "".
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string VersionText(const std::string& systemName, const std::string& release) {
    size_t pos = 0;
    unsigned long major = NumberAt(release, pos);
    unsigned long minor = 0;
    // A minor number is read only when a dot follows the major digits directly, so "5" gives
    // "v5.0" and "6-rc" gives "v6.0".
    if (pos < release.size() && release[pos] == '.') {
        ++pos;
        minor = NumberAt(release, pos);
    }
    return systemName + " v" + std::to_string(major) + "." + std::to_string(minor);
}

int ProcessorType(const std::string& machine) {
    if (machine == "i386") return 386;
    if (machine == "i486") return 486;
    if (machine == "i586") return 586;
    return 0;
}

std::string ProcessorText(int type, const std::string& modelName, const std::string& machine) {
    switch (type) {
    case 386: return "80386";
    case 486: return "80486";
    case 586: return "Pentium";
    // Any other type, including 0, shows the cpuinfo model name and falls back to the machine
    // name.
    default: return modelName.empty() ? machine : modelName;
    }
}

std::string MemoryText(uint64_t bytes) {
    std::string digits = std::to_string(bytes / 1024);
    std::string out;
    // A comma follows a digit whenever the count of digits after it is a nonzero multiple of 3.
    // For example, 1073741824 bytes is 1048576 KiB and becomes "1,048,576K". Under 1024 bytes
    // gives "0K".
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out + "K";
}

std::string CpuModelFromCpuInfo(const std::string& cpuinfo) {
    std::istringstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The key is trimmed, so "model name\t: X" matches and answers "X".
        if (TrimBlanks(line.substr(0, colon)) == "model name") return TrimBlanks(line.substr(colon + 1));
    }
    return "";
}

uint64_t MemTotalFromMemInfo(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that begin with "MemTotal:" are read. The first digit run is taken as
        // kilobytes and multiplied by 1024.
        if (line.rfind("MemTotal:", 0) != 0) continue;
        size_t pos = line.find_first_of("0123456789");
        if (pos == std::string::npos) return 0;
        uint64_t kb = 0;
        // The 2^50 cap keeps kb times 1024 inside 64 bits.
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && kb < (1ULL << 50))
            kb = kb * 10 + static_cast<uint64_t>(line[pos++] - '0');
        return kb * 1024;
    }
    return 0;
}

std::string RunningVersionText() {
    utsname u{};
    // A uname failure gives an empty text.
    if (uname(&u) != 0) return "";
    return VersionText(u.sysname, u.release);
}

std::string RunningProcessorText() {
    utsname u{};
    // When uname fails, the machine is "" and the type is 0, so the text is the model name or "".
    std::string machine = uname(&u) == 0 ? u.machine : "";
    return ProcessorText(ProcessorType(machine), CpuModelFromCpuInfo(ReadSmallFile("/proc/cpuinfo")), machine);
}

std::string RunningMemoryText() {
    uint64_t bytes = MemTotalFromMemInfo(ReadSmallFile("/proc/meminfo"));
    // When meminfo gives 0, the size comes from pages times page size. If sysconf fails too, the
    // result is "0K".
    if (bytes == 0) {
        long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && size > 0) bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
    }
    return MemoryText(bytes);
}
