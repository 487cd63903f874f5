// Reads arbitrary bytes as a macro file, then writes the macros back.
#include "fuzzkit.h"
#include "storage/macrofile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    gCatalogName = "CD";
    FuzzWrite("CD.MCR", data, size);
    ReadMacros();
    WriteMacros();
    return 0;
}
