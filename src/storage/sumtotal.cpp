#include "storage/sumtotal.h"

#include <charconv>
#include <string>

#include "storage/support.h"

namespace {

constexpr int kUnitDecimals = 4;                                // ten-thousandths
constexpr uint64_t kUnitLimit = 1000000000000000000ULL;         // 10^14 in ten-thousandths
constexpr uint64_t kMantissaLimit = 1000000000000000000ULL;     // digits beyond are not gathered

uint64_t PowerOfTen(int n) {
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The value of a mantissa of digits with fraction digits after the point, times 10 to
// the exponent, in ten-thousandths; false when it is not a whole number of them below
// the limit.
bool ToUnits(uint64_t mantissa, long long fraction, long long exponent, uint64_t& units) {
    if (mantissa == 0) {
        units = 0;
        return true;
    }
    const long long shift = kUnitDecimals - fraction + exponent;
    if (shift >= 0) {
        if (shift > 18) return false;
        const uint64_t scale = PowerOfTen(static_cast<int>(shift));
        if (mantissa >= kUnitLimit / scale) return false;
        units = mantissa * scale;
        return true;
    }
    if (shift < -18) return false;
    const uint64_t scale = PowerOfTen(static_cast<int>(-shift));
    if (mantissa % scale != 0) return false;
    units = mantissa / scale;
    return units < kUnitLimit;
}

// The units as decimal text with four decimals ("-12.3400").
std::string UnitsText(__int128 units) {
    const bool negative = units < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-units) : static_cast<unsigned __int128>(units);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= kUnitDecimals) digits.insert(0, kUnitDecimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - kUnitDecimals, 1, '.');
    return negative ? "-" + digits : digits;
}

}  // namespace

void SumTotal::Add(const char* text, size_t n) {
    uint64_t mantissa = 0;
    long long fraction = 0;
    bool negative = false, point = false, gathered = true;
    const NumberShape shape = ReadNumber(text, n, [&](char c) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else if (mantissa < kMantissaLimit) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++fraction;
        } else {
            gathered = false;
        }
    });
    if (!shape.digits) return;
    uint64_t units = 0;
    if (gathered && ToUnits(mantissa, fraction, shape.exponentValue, units)) {
        units_ += negative ? -static_cast<__int128>(units) : static_cast<__int128>(units);
        return;
    }
    rest_ += TextValue(Text(text, n));
    anyRest_ = true;
}

bool SumTotal::Exact() const {
    return !anyRest_ && units_ < static_cast<__int128>(kUnitLimit) && units_ > -static_cast<__int128>(kUnitLimit);
}

double SumTotal::Value() const {
    const std::string text = UnitsText(units_);
    double exact = 0;
    std::from_chars(text.data(), text.data() + text.size(), exact);
    return anyRest_ ? exact + rest_ : exact;
}
