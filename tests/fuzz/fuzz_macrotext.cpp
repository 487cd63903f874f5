// Reads arbitrary bytes as a macro file and turns every slot into its typed form and its
// keystrokes; the typed form must fit the editor and convert back. The same bytes are
// read as an entry's picture and sound names.
#include <cstdlib>

#include "fuzzkit.h"
#include "storage/attachnames.h"
#include "storage/macrofile.h"
#include "storage/macrotext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReset();
    gCatalogName = "CD";
    FuzzWrite("CD.MCR", data, size);
    ReadMacros();
    for (const Text& stored : gMacro) {
        Text typed, again;
        if (UnFilterMacro(stored, typed) > kMacroTextMax) std::abort();
        if (FilterMacro(typed, again) < 0 || again.size() > typed.size()) std::abort();
        MacroKeystrokes(stored);
    }
    const Text field20(reinterpret_cast<const char*>(data), size);
    Text name;
    if (GetWAVName(field20, name) == 0 && !IsBareFileName(name)) std::abort();
    if (GetBMPName(field20, name) == 0 && !IsBareFileName(name)) std::abort();
    return 0;
}
