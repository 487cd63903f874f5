// Keyboard macros: playback on Alt+digit and Alt+letter, and the macro editor's logic.
#pragma once

#include <string>
#include <vector>

#include "storage/globals.h"

// Plays the macro bound to the key that went down with Alt held (a virtual key code:
// 48-57 digits, 65-90 letters; the keypad digits are 96-105 and play nothing). Answers
// whether a macro was sent. Keys typed by a macro never start another one.
bool ExecuteKeyMacro(int keyCode);
// The editor's key list: "Alt + 1" ... "Alt + 0", then the letters with a slot; the
// position in the list is the slot.
std::vector<std::string> MacroKeyCaptions();
// The macro of a slot in its typed form.
Text MacroTypedText(int slot);
// The editor's Save: stores the typed text's stored form in the slot and writes the
// macro file. Refuses, with a message, a Save while no catalog is open (the macros are
// kept in the catalog's macro file), an empty text ("No Macro Text Specified.") and an
// unknown key name.
bool SaveMacro(int slot, const Text& typed);
