// Keyboard macro texts: the typed form the user edits, the stored form kept in the macro
// file and played back, and the keystrokes that playback sends. This is the one place
// that defines them.
//
// Typed form: characters are typed as they stand; a key is written as its name in
// braces, in any letter case: {ENTER} {TAB} {ESC} {BS} {DEL} {HOME} {END} {LEFT} {RIGHT}
// {UP} {DOWN} {F1} ... {F12}; "{{}" stands for a literal "{". Any other "{" is an error.
//
// Stored form: one byte per keystroke. Bytes from 32 up (except 127) are typed as they
// stand; each key is one control byte (see MacroKey). Blanks at the end are stored as
// kStoredEndBlank, because the macro file drops trailing blanks. The stored form is never
// longer than the typed form, and both fit kMacroTextMax bytes.
#pragma once

#include <vector>

#include "storage/globals.h"

inline constexpr int kMacroTextMax = 64;
// A blank typed at the end of a macro, in the stored form.
inline constexpr char kStoredEndBlank = 0x1A;

enum class MacroKey : unsigned char {
    None = 0,
    Home = 0x01, End = 0x02, Left = 0x03, Right = 0x04, Up = 0x05, Down = 0x06,
    Backspace = 0x08, Tab = 0x09, Enter = 0x0D,
    F1 = 0x0E,  // F1 to F12 are 0x0E to 0x19
    Escape = 0x1B, Delete = 0x7F
};

// One keystroke of a stored macro: a key, or a character to type (key None).
struct MacroStroke {
    MacroKey key = MacroKey::None;
    unsigned char ch = 0;
    int FunctionKey() const;  // 1 to 12 for F1 to F12, else 0
};

// Typed form to stored form. Answers the stored form's length, or -1 when the typed text
// holds an unknown key name or does not fit kMacroTextMax bytes (stored is then empty).
int FilterMacro(const Text& typed, Text& stored);
// Stored form to typed form; answers its length. Unknown control bytes are dropped and
// the result stops before a keystroke that would not fit kMacroTextMax bytes.
int UnFilterMacro(const Text& stored, Text& typed);
// The keystrokes a stored macro sends, in order (unknown control bytes are dropped).
std::vector<MacroStroke> MacroKeystrokes(const Text& stored);
