// The running total of a sum field: the exact decimal sum of the values the field texts
// begin with (the text-to-number rule, support.h), whatever their number of digits,
// decimals and exponent, so that it does not depend on the number or order of the
// values. A number beyond the range of a double counts as the rule gives it (the largest
// double, or 0). While the values and the sum fit, the total is a 128-bit count of units
// of 10^-scale; beyond that it goes on in GMP's integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SumTotal {
public:
    SumTotal();
    ~SumTotal();
    SumTotal(const SumTotal& other);
    SumTotal& operator=(const SumTotal& other);

    // Adds the value of the text (nothing for a text that does not begin with a number).
    void Add(const char* text, size_t n);
    void Add(const std::string& text) { Add(text.data(), text.size()); }

    // The total rounded once to that many decimals, halves away from zero, as decimal
    // text: "-1234.57", "0.00" (a total that rounds to zero has no sign).
    std::string Rounded(int decimals) const;
    // The exact total as decimal text, without trailing zeros after the point: "19.5", "0".
    std::string Exact() const;

    // Equal totals, however they were added up.
    bool operator==(const SumTotal& other) const { return Exact() == other.Exact(); }

private:
    struct Big;
    // Adds mantissa times 10^-decimals on the 128-bit path; false when it does not fit there.
    bool AddFast(uint64_t mantissa, long long decimals, bool negative);
    void AddBig(const char* text, size_t n);
    Big& ToBig();
    // The magnitude's digits, the scale and the sign of the total.
    void Digits(std::string& digits, long long& scale, bool& negative) const;

    __int128 units_ = 0;  // the total in units of 10^-scale_, while big_ is not in use
    int scale_ = 0;
    std::unique_ptr<Big> big_;
};
