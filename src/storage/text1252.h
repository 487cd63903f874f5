// Windows-1252 text: the one upper-case fold shared by searches, index keys and end-point
// tests; the CP437 conversion of stored field names; conversion to and from UTF-8 at the
// edges of the program; and the blank padding of fixed-width fields.
#pragma once

#include <string>

#include "storage/globals.h"

unsigned char UpperChar1252(unsigned char c);
Text UpperCase1252(const Text& s);
// Byte-wise comparison of the upper-case folds: <0, 0, >0.
int CompareFolded1252(const Text& a, const Text& b);

Text AnsiToOem(const Text& s);
// True when CP437 holds every character of the Windows-1252 text s (AnsiToOem keeps it).
bool FitsOem(const Text& s);
Text OemToAnsi(const Text& s);

// Unicode of one Windows-1252 byte. Every byte has a character of its own: the five bytes
// the code page leaves undefined stand for the control characters U+0081, U+008D, U+008F,
// U+0090 and U+009D, so stored text that holds them (from a dBase file, an old catalog)
// comes back from the screen byte for byte.
char32_t UnicodeOf1252(unsigned char c);
// The Windows-1252 byte of a code point, or -1 when Windows-1252 cannot hold it; the
// inverse of UnicodeOf1252 for all 256 bytes.
int AnsiOfUnicode(char32_t cp);
std::string Utf8FromAnsi(const Text& s);
// Converts UTF-8 to Windows-1252; characters it cannot hold become '?' and clear *lossless.
Text AnsiFromUtf8(const std::string& s, bool* lossless = nullptr);

// Trailing blanks (spaces) removed.
Text RTrim(const Text& s);
// Leading and trailing blanks removed.
Text Trim(const Text& s);
// Padded with spaces or cut to exactly n bytes.
Text PadOrCut(const Text& s, size_t n);
