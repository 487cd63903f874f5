// Opens arbitrary bytes as an index file and walks it in both directions, seeks, writes,
// and then rebuilds it. The engine must answer with its own codes: no crash, no endless
// walk, and a rebuild (mode 2) always leaves a working, empty index.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzzkit.h"
#include "storage/ndx.h"

namespace {

// Walks to one end; a walk longer than any file of this size could hold is a hang.
void WalkToEnd(int h, bool forward) {
    int32_t e = 0;
    long steps = 0;
    while ((forward ? GetNext(h, e) : GetPrev(h, e)) == kNdxOk)
        if (++steps > 1000000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzDir() + "/FUZZXX00.WDX";
    InitIndexes();
    for (const char* side : {"", "-journal", "-wal", "-shm", ".new"}) ::unlink((path + side).c_str());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int h = -1;
    if (OpenNDX(h, path, 0) == kNdxOk) {
        int32_t e = 0;
        if (GetFirst(h, e) == kNdxOk) WalkToEnd(h, true);
        WalkToEnd(h, false);
        GetKey(h, "M", e);
        WalkToEnd(h, true);
        GetKey(h, "", e);
        AddKey(h, "fuzz", 1, 0);
        AddKey(h, "Fuzz", 2, 3);
        DeleteKey(h, "FUZZ", 1);
        GetKey(h, "f", e);
        WalkToEnd(h, false);
        CloseNDX(h);
    }
    // Rebuilding replaces whatever the file was.
    if (OpenNDX(h, path, 2) != kNdxOk) std::abort();
    int32_t e = 0;
    if (GetFirst(h, e) != kNdxNoKey || AddKey(h, "k", 1, 0) != kNdxOk || CloseNDX(h) != kNdxOk) std::abort();
    if (OpenNDX(h, path, 0) != kNdxOk || GetFirst(h, e) != kNdxOk || e != 1 || GetNext(h, e) != kNdxNoKey) std::abort();
    CloseNDX(h);
    InitIndexes();
    return 0;
}
