/*
 * Plays and edits keyboard macros: Alt plus a digit or letter picks a slot through gDigitSlot or
 * gLetterSlot and sends that slot's gMacro as keys, while the editor converts between typed and
 * stored forms and writes the macro file on Save.
 */
#include "entry/macros.h"

#include <cstring>

#include "entry/hooks.h"
#include "entry/security.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "storage/macrofile.h"
#include "storage/macrotext.h"

bool ExecuteKeyMacro(int keyCode) {
    // While set, keys that SendKeys delivers back here play nothing, so a macro cannot start
    // another.
    static bool playing = false;
    if (playing || Keys().Busy()) return false;
    if (keyCode <= 0 || keyCode > 255) return false;
    const char c = static_cast<char>(keyCode);
    // These letters never play a macro; MacroKeyCaptions skips the same letters, so both lists
    // must stay alike for list positions to match slots.
    if (std::strchr("EFHOUVR", c)) return false;
    int slot = -1;
    if (c >= '0' && c <= '9')
        slot = gDigitSlot[c - '0'];
    else if (c >= 'A' && c <= 'Z')
        slot = gLetterSlot[c - 'A'];
    if (slot < 0 || slot >= kMacroSlots || gMacro[slot].empty()) return false;
    playing = true;
    Keys().SendKeys(gMacro[slot]);
    playing = false;
    return true;
}

std::vector<std::string> MacroKeyCaptions() {
    std::vector<std::string> items;
    for (char d : std::string("1234567890")) items.push_back(std::string("Alt + ") + d);
    for (char l = 'A'; l <= 'Z'; ++l)
        if (!std::strchr("EFHOUVR", l)) items.push_back(std::string("Alt + ") + l);
    return items;
}

Text MacroTypedText(int slot) {
    if (slot < 0 || slot >= kMacroSlots) return "";
    Text typed;
    UnFilterMacro(gMacro[slot], typed);
    return typed;
}

bool SaveMacro(int slot, const Text& typed) {
    // Only slots 0 to kMacroSlots - 2 can be saved; the last slot is refused.
    if (IsReadOnlyUse() || slot < 0 || slot >= kMacroSlots - 1) return false;
    if (gCatalogName.empty()) {
        MsgBox("Macros are kept with a catalog. No catalog is open, so nothing was saved.");
        return false;
    }
    if (typed.empty()) {
        MsgBox("No Macro Text Specified.");
        return false;
    }
    Text stored;
    if (FilterMacro(typed, stored) < 0) {
        MsgBox("The macro text names an unknown key. Keys are written {ENTER}, {TAB}, {ESC}, {BS}, {DEL}, "
               "{HOME}, {END}, {LEFT}, {RIGHT}, {UP}, {DOWN} and {F1} to {F12}; {{} types \"{\".");
        return false;
    }
    // The old text is put back when the write fails, so memory keeps matching the file.
    const Text old = gMacro[slot];
    gMacro[slot] = stored;
    if (!WriteMacros()) {
        gMacro[slot] = old;
        return false;
    }
    return true;
}
