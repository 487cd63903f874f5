// Reads arbitrary bytes as a report layout file.
#include "fuzzkit.h"
#include "storage/reportfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    FuzzWrite("LAYOUT.FMT", data, size);
    RptLayout layout{};
    RptField header{};
    ReadReportFormat("LAYOUT", layout, header);
    return 0;
}
