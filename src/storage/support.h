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
// A text that does not begin with a number is 0. Overflow gives the largest double.
double TextValue(const Text& text);
