// Text routines shared by every area: substring tests and replacement, and the
// text-to-number rule used by totals, the dBase III exchange and the expression evaluator.
#pragma once

#include "storage/globals.h"

// True when find occurs in searched; matchCase false compares the Windows-1252 folds.
// An empty find is found everywhere.
bool IsSubstr(const Text& find, const Text& searched, bool matchCase);

// Replaces every non-overlapping occurrence of find in text, left to right, without
// rescanning inserted text. Answers whether anything was replaced (a text replaced by ""
// counts); text receives the result. An empty find replaces nothing.
bool ReplaceSubstr(const Text& find, const Text& replacement, Text& text, bool matchCase);

// Numeric value of a text: blanks, tabs and line feeds anywhere are skipped; from the
// start an optional sign, digits with at most one decimal point and an optional exponent
// (E or D, optional sign, digits) are read; reading stops at the first other character.
// A text that does not begin with a number is 0. A number beyond the range of a double
// gives the largest double when too large and 0 when too small; beyondRange, when given,
// tells whether it was.
double TextValue(const Text& text, bool* beyondRange = nullptr);

// The number a text begins with under the rule of TextValue, read once for every caller
// that needs it in another form than a double.
struct NumberShape {
    bool digits = false;       // false: the text does not begin with a number (its value is 0)
    bool exponent = false;     // an exponent with at least one digit was read
    long long exponentValue = 0;  // its value, sign applied (at most 11 digits are read)
};
// Calls mantissa(c) for each character of the number before its exponent: '-' for a
// minus sign, then the digits and the point in order.
template <class Mantissa>
NumberShape ReadNumber(const char* text, size_t n, Mantissa&& mantissa) {
    NumberShape shape;
    enum { kSign, kMantissa, kExpSign, kExpDigits } state = kSign;
    bool point = false, negativeExponent = false;
    int exponentChars = 0;  // the sign counts
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (state == kSign) {
            state = kMantissa;
            if (c == '+' || c == '-') {
                if (c == '-') mantissa('-');
                continue;
            }
        }
        if (state == kMantissa) {
            if (c >= '0' && c <= '9') {
                mantissa(c);
                shape.digits = true;
                continue;
            }
            if (c == '.' && !point) {
                mantissa(c);
                point = true;
                continue;
            }
            if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && shape.digits) {
                state = kExpSign;
                continue;
            }
            break;
        }
        if (state == kExpSign) {
            state = kExpDigits;
            if (c == '+' || c == '-') {
                negativeExponent = c == '-';
                ++exponentChars;
                continue;
            }
        }
        if (c >= '0' && c <= '9' && exponentChars < 12) {
            shape.exponent = true;
            shape.exponentValue = shape.exponentValue * 10 + (c - '0');
            ++exponentChars;
            continue;
        }
        break;
    }
    if (negativeExponent) shape.exponentValue = -shape.exponentValue;
    if (!shape.digits) shape.exponent = false;
    return shape;
}
