// Reads a memo from arbitrary bytes; the first four bytes give the memo record number.
#include <cstring>

#include "fuzzkit.h"
#include "storage/memofile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    if (size < 4) return 0;
    gCatalogName = "CD";
    int32_t record;
    std::memcpy(&record, data, 4);
    FuzzWrite("CD.MEM", data + 4, size - 4);
    gEntry.MemoRecord = record;
    ReadMemo();
    return 0;
}
