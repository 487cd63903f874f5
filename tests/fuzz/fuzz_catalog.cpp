// Opens arbitrary bytes as a catalog's definition and data files and reads every entry.
// The first two bytes give the length of the definition part; the rest is the data file.
#include "fuzzkit.h"
#include "storage/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    if (size < 2) return 0;
    size_t setLen = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8)) % (size - 1);
    FuzzWrite("CD.SET", data + 2, setLen);
    FuzzWrite("CD.DAT", data + 2 + setLen, size - 2 - setLen);
    gCatalogName = "CD";
    gDataFile = OpenCatalog(FuzzDir(), "CD");
    if (gDataFile > 0) {
        ReadCatalogSettings("CD", gSettings);
        Entry e;
        for (int32_t n = 1; n <= gHeader.EntryCount && n <= 100000; ++n) ReadEntry(e, gHeader, n, gDataFile);
        CloseFile(gDataFile);
    }
    return 0;
}
