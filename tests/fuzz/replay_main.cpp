// Runs a fuzz target over every file of a corpus folder, as an ordinary program.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by whichever fuzz target is linked with this file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error-code form does not throw on a missing or unreadable folder. The code is checked
    // after the loop.
    for (const auto& e : fs::directory_iterator(argv[1], ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // An unreadable folder exits with 2, the same code as a usage error.
    if (ec) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        // Reads the whole file as raw bytes, and each file becomes one input.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    // Reports how many inputs ran.
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
