// The running total of a sum field. Each value is the number a field text begins with
// (the text-to-number rule, support.h). A value that is a whole number of ten-thousandths
// below 10^14 is added exactly, any other value as a double; so while every value added
// was exact and the sum stays below 10^14, the total is the exact decimal sum, whatever
// the number and order of the values. Otherwise it is the nearest double of the sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SumTotal {
public:
    // Adds the value of the text (0 for a text that does not begin with a number).
    void Add(const char* text, size_t n);
    void Add(const std::string& text) { Add(text.data(), text.size()); }

    // True when Units() holds the exact total.
    bool Exact() const;
    // The total in ten-thousandths; meaningful when Exact().
    int64_t Units() const { return static_cast<int64_t>(units_); }
    // The total as the nearest double (the exact part rounded once, then the rest added).
    double Value() const;

    bool operator==(const SumTotal&) const = default;

private:
    __int128 units_ = 0;   // the values added exactly, in ten-thousandths
    double rest_ = 0;      // the other values
    bool anyRest_ = false;
};
