// Reads arbitrary bytes as the INI file, then changes one key.
#include "fuzzkit.h"
#include "storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    FuzzWrite("ZEL.INI", data, size);
    GetSearchMode();
    GetReportDest();
    ReadCurrentDB();
    SaveReportDest(2);
    GetReportDest();
    return 0;
}
