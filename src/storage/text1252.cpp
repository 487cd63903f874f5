/*
 * Converts text byte by byte through fixed lookup tables: upper-case folding and case-blind
 * comparison in Windows-1252, conversion to and from the OEM code page, and conversion between
 * Windows-1252 and Unicode or UTF-8. Each function keeps the length of its input, except the UTF-8
 * conversions, which go one code point at a time. The trimming and padding helpers at the end work
 * on spaces only.
 */
#include "storage/text1252.h"

#include "storage/text1252_tables.inc"

unsigned char UpperChar1252(unsigned char c) { return kUpper1252[c]; }

Text UpperCase1252(const Text& s) {
    Text r(s);
    for (char& c : r) c = static_cast<char>(kUpper1252[static_cast<unsigned char>(c)]);
    return r;
}

int CompareFolded1252(const Text& a, const Text& b) {
    // Compares the folded bytes as unsigned values up to the shorter length; when they agree, the
    // shorter text sorts first, so "ab" is before "ABC".
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = kUpper1252[static_cast<unsigned char>(a[i])];
        unsigned char y = kUpper1252[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Text AnsiToOem(const Text& s) {
    Text r(s);
    for (char& c : r) c = static_cast<char>(kAnsiToOem[static_cast<unsigned char>(c)]);
    return r;
}

bool FitsOem(const Text& s) {
    for (unsigned char c : s)
        if (kAnsiToOem[c] == '?' && c != '?') return false;
    return true;
}

Text OemToAnsi(const Text& s) {
    Text r(s);
    for (char& c : r) c = static_cast<char>(kOemToAnsi[static_cast<unsigned char>(c)]);
    return r;
}

char32_t UnicodeOf1252(unsigned char c) { return kUnicodeOf1252[c]; }

int AnsiOfUnicode(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; only bytes 0x80 to 0x9F
    // need the table search, and -1 means no byte holds the code point.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int b = 0x80; b < 0xA0; ++b)
        if (kUnicodeOf1252[b] == cp) return b;
    return -1;
}

std::string Utf8FromAnsi(const Text& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        char32_t cp = kUnicodeOf1252[c];
        // Each code point is written as one, two or three UTF-8 bytes.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

Text AnsiFromUtf8(const std::string& s, bool* lossless) {
    Text out;
    if (lossless) *lossless = true;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { cp = 0xFFFD; len = 1; }
        // A sequence cut off by the end of the input becomes U+FFFD and takes the remaining bytes.
        if (i + len > s.size()) { cp = 0xFFFD; len = s.size() - i; }
        for (size_t k = 1; k < len && cp != 0xFFFD; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            // A byte that is not a continuation ends the sequence before it, so that byte starts
            // the next one.
            if ((cc & 0xC0) != 0x80) { cp = 0xFFFD; len = k; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A code point with no Windows-1252 byte, including U+FFFD from malformed input, becomes
        // '?' and clears lossless.
        int b = AnsiOfUnicode(cp);
        if (b < 0) {
            out += '?';
            if (lossless) *lossless = false;
        } else {
            out += static_cast<char>(b);
        }
        i += len;
    }
    return out;
}

Text RTrim(const Text& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

Text Trim(const Text& s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return RTrim(s.substr(b));
}

Text PadOrCut(const Text& s, size_t n) {
    // The result is always exactly n bytes: cut when longer, padded with spaces when shorter.
    Text r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}
