/*
 * Loads and saves the 30 macro texts of gMacro as one 2100-byte block of the catalog's macro file,
 * and fills the Alt-key slot tables. The binary open mode creates a missing file; its bytes read
 * as zeros, so every macro comes out empty.
 */
#include "storage/macrofile.h"

#include <cstring>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "storage/globals.h"
#include "storage/mbf.h"
#include "storage/text1252.h"

void ReadMacros() {
    if (!IsValidCatalogName(gCatalogName)) return;  // no catalog open: no macro file
    int f = OpenDataFile(CatalogFilePath(gCatalogDir, gCatalogName, ".MCR"), kModeBinary, 0);
    if (f <= 0) return;
    char b[kMacroSlots * kMacroSlotBytes];
    if (FileRead(f, 0, b, sizeof b)) {
        for (int i = 0; i < kMacroSlots; ++i) {
            // Only the first 68 bytes of a slot are the text; the 2-byte marker after them is
            // skipped.
            Text t(b + kMacroSlotBytes * i, kMacroTextBytes);
            // A text ends at its first zero byte (a short or damaged file).
            size_t nul = t.find('\0');
            if (nul != Text::npos) t.resize(nul);
            gMacro[i] = RTrim(t);
        }
    }
    CloseFile(f);
}

bool WriteMacros() {
    if (IsReadOnlyUse() || !IsValidCatalogName(gCatalogName)) return false;
    int f = OpenDataFile(CatalogFilePath(gCatalogDir, gCatalogName, ".MCR"), kModeBinary, 0);
    if (f <= 0) return false;
    char b[kMacroSlots * kMacroSlotBytes];
    for (int i = 0; i < kMacroSlots; ++i) {
        std::memcpy(b + kMacroSlotBytes * i, PadOrCut(gMacro[i], kMacroTextBytes).data(), kMacroTextBytes);
        PutInt16(b + kMacroSlotBytes * i + kMacroTextBytes, 2);
    }
    bool ok = FileWrite(f, 0, b, sizeof b);
    // The file is closed even when the write failed, so its file number is always freed.
    return CloseFile(f) && ok;
}

// Alt+1 gives slot 0 and Alt+0 slot 9. A is slot 10, B 11, C 12, D 13, and G is 14 after E and F
// are skipped. The 19 letters that keep a slot fill slots 10 to 28, and the skipped letters get
// -1.
void InitAltKeyTable() {
    gDigitSlot[0] = 9;
    for (int d = 1; d <= 9; ++d) gDigitSlot[d] = d - 1;
    int slot = 10;
    for (int letter = 0; letter < 26; ++letter) {
        char c = static_cast<char>('A' + letter);
        if (std::strchr("EFHOURV", c))
            gLetterSlot[letter] = -1;
        else
            gLetterSlot[letter] = slot++;
    }
}
