// Imports arbitrary bytes as a dBase III file into a new catalog. Afterwards there is no
// catalog, or one that opens and whose every entry reads.
#include <cstdint>
#include <cstdio>
#include <string>

#include "dbase/dbfengine.h"
#include "dbase/dbfimport.h"
#include "fuzzkit.h"
#include "platform/messages.h"
#include "storage/catalog.h"

namespace {

class QuietMessages final : public MessageSeam {
public:
    MsgAnswer Show(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        if (++shown > 8) std::abort();  // a hostile file gets a few messages, never a flood
        return DefaultAnswer(buttons);
    }
    void Beep() override {}
    void PumpEvents() override {}
    int shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    DbfEngineReset();
    gShortDateFormat = "MM/dd/yy";
    QuietMessages messages;
    InstallMessages(&messages);
    std::remove((FuzzDir() + "/IMP.DAT").c_str());
    std::remove((FuzzDir() + "/IMP.SET").c_str());
    FuzzWrite("IN.DBF", data, size);
    ImportDbf3(FuzzDir() + "/IN.DBF", "IMP", FuzzDir());
    const int f = OpenCatalog(FuzzDir(), "IMP");
    if (f > 0) {
        Entry e;
        for (int32_t n = 1; n <= gHeader.EntryCount; ++n)
            if (!ReadEntry(e, gHeader, n, f)) std::abort();
        CloseCatalogFile(f);
    }
    InstallMessages(nullptr);
    return 0;
}
