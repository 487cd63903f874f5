/*
 * Converts keyboard macros between the typed form, where keys are names in braces, and the stored
 * form of one byte per keystroke, and expands a stored form into MacroStroke values for playback.
 * kKeyNames is the one table used in both directions: CodeOfName turns a name found between braces
 * into its byte, and NameOfCode turns a stored control byte back into its name. UnFilterMacro
 * rebuilds a typed form from what FilterMacro stored, with key names in upper case.
 */
#include "storage/macrotext.h"

#include <cstring>
#include <string>

#include "storage/text1252.h"

namespace {

struct KeyName {
    const char* name;
    unsigned char code;
};

constexpr KeyName kKeyNames[] = {
    {"ENTER", 0x0D}, {"TAB", 0x09}, {"ESC", 0x1B}, {"BS", 0x08},  {"DEL", 0x7F},
    {"HOME", 0x01},  {"END", 0x02}, {"LEFT", 0x03}, {"RIGHT", 0x04}, {"UP", 0x05},
    {"DOWN", 0x06},  {"F1", 0x0E},  {"F2", 0x0F},  {"F3", 0x10},  {"F4", 0x11},
    {"F5", 0x12},    {"F6", 0x13},  {"F7", 0x14},  {"F8", 0x15},  {"F9", 0x16},
    {"F10", 0x17},   {"F11", 0x18}, {"F12", 0x19},
};

const char* NameOfCode(unsigned char code) {
    for (const auto& k : kKeyNames)
        if (k.code == code) return k.name;
    return nullptr;
}

// Letter case is ignored by upper-casing the name first, so "enter" and "Enter" both give 0x0D; -1
// means no key has that name.
int CodeOfName(const Text& name) {
    Text upper = UpperCase1252(name);
    for (const auto& k : kKeyNames)
        if (upper == k.name) return k.code;
    return -1;
}

// Bytes below 0x20 and 0x7F are keys or unknown control bytes; kStoredEndBlank (0x1A) is below
// 0x20, so it is never a literal.
bool IsLiteral(unsigned char c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

int MacroStroke::FunctionKey() const {
    auto k = static_cast<unsigned char>(key);
    // F1 to F12 are 0x0E to 0x19 in order, so F5 (0x12) gives 0x12 - 0x0E + 1 = 5.
    return k >= 0x0E && k <= 0x19 ? k - 0x0E + 1 : 0;
}

int FilterMacro(const Text& typed, Text& stored) {
    stored.clear();
    Text out;
    for (size_t i = 0; i < typed.size(); ++i) {
        auto c = static_cast<unsigned char>(typed[i]);
        if (c != '{') {
            if (IsLiteral(c)) out += static_cast<char>(c);
            continue;  // control bytes would read as keys: left out
        }
        // This is checked before the search for '}', so "{{}" gives '{' instead of a lookup of the
        // name "{".
        if (typed.compare(i, 3, "{{}") == 0) {
            out += '{';
            i += 2;
            continue;
        }
        // An unclosed brace or an unknown name, including the empty "{}", fails the whole
        // conversion and leaves stored empty.
        size_t close = typed.find('}', i + 1);
        if (close == Text::npos) return -1;
        int code = CodeOfName(typed.substr(i + 1, close - i - 1));
        if (code < 0) return -1;
        out += static_cast<char>(code);
        i = close;
    }
    // The typed text must fit as well as the stored form.
    if (out.size() > static_cast<size_t>(kMacroTextMax) || typed.size() > static_cast<size_t>(kMacroTextMax))
        return -1;
    // Blanks are replaced from the end back to the last non-blank, so "ab  " is stored as a, b,
    // 0x1A, 0x1A; blanks inside the text stay blanks.
    for (size_t n = out.size(); n > 0 && out[n - 1] == ' '; --n) out[n - 1] = kStoredEndBlank;
    stored = out;
    return static_cast<int>(stored.size());
}

int UnFilterMacro(const Text& stored, Text& typed) {
    typed.clear();
    for (unsigned char c : stored) {
        std::string piece;
        // '{' is tested first because it is also a literal byte.
        if (c == '{')
            piece = "{{}";
        else if (c == kStoredEndBlank)
            piece = " ";
        else if (IsLiteral(c))
            piece = std::string(1, static_cast<char>(c));
        else if (const char* name = NameOfCode(c))
            piece = std::string("{") + name + "}";
        else
            continue;
        // A piece that does not fit ends the output whole, so a key name is never cut.
        if (typed.size() + piece.size() > static_cast<size_t>(kMacroTextMax)) break;
        typed += piece;
    }
    return static_cast<int>(typed.size());
}

std::vector<MacroStroke> MacroKeystrokes(const Text& stored) {
    std::vector<MacroStroke> strokes;
    for (unsigned char c : stored) {
        // kStoredEndBlank plays back as a blank. Bytes that are neither literal nor named are
        // skipped, as in UnFilterMacro.
        if (IsLiteral(c))
            strokes.push_back({MacroKey::None, c});
        else if (c == kStoredEndBlank)
            strokes.push_back({MacroKey::None, ' '});
        else if (NameOfCode(c))
            strokes.push_back({static_cast<MacroKey>(c), 0});
    }
    return strokes;
}
