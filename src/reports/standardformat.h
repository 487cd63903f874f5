// The "Standard" number format of totals: thousands separators and two decimals
// (1234.5 gives 1,234.50), with the separators of the user's locale. The digits never
// depend on the C library's current locale.
#pragma once

#include <string>

#include "storage/sumtotal.h"

struct NumberSeparators {
    std::string thousands;  // may be empty: no grouping
    std::string decimal;
};

// The separators in use: those of the user's locale (LC_NUMERIC of the environment)
// until SetNumberSeparators fixes others.
NumberSeparators CurrentNumberSeparators();
void SetNumberSeparators(const NumberSeparators& separators);

// A total: its exact sum rounded once to two decimals, halves away from zero (2.675 gives
// 2.68; 0.045 gives 0.05), grouped by three.
std::string FormatStandard(const SumTotal& total);
