// Reads arbitrary bytes as the shared settings file and writes it back.
#include "fuzzkit.h"
#include "storage/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    FuzzWrite("BRANWICK.SET", data, size);
    LoadSharedSettings();
    if (gSharedSettings.SecurityCode != -1) SaveSharedSettings();
    return 0;
}
