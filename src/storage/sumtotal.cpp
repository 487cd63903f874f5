/*
 * Keeps an exact decimal running total of number texts, so that the result never depends on the
 * order of the additions. Add parses each text with ReadNumber and first tries AddFast, which
 * holds the total as a 128-bit count of units of 10^-scale_. When a value has too many digits or
 * the sum would overflow, ToBig moves the total into Big (a GMP integer and its scale), and AddBig
 * reparses the text with every digit kept. Once Big exists every later addition goes there. Digits
 * reads whichever form is in use, and Rounded and Exact format it.
 */
#include "storage/sumtotal.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>

#include "storage/support.h"

namespace {

// Digits beyond these are not gathered on the 128-bit path.
constexpr uint64_t kMantissaLimit = 1000000000000000000ULL;  // 10^18
// The most decimals the 128-bit path keeps (10^38 still fits it).
constexpr int kMaxScale = 38;
// A number whose first digit stands further than this from the point may lie beyond the
// range of a double (about 10^-324 to 10^308).
constexpr long long kSafeOrder = 300;

// Table of 10^0 to 10^38 for the 128-bit path, built at compile time; 10^38 is the largest power
// that fits a signed __int128.
constexpr std::array<__int128, kMaxScale + 1> PowersOfTen() {
    std::array<__int128, kMaxScale + 1> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}
constexpr auto kPowers = PowersOfTen();

// n must not be negative; Big::Add only passes differences of scales that are zero or more.
mpz_class PowerOfTen(long long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return p;
}

// Writes at least one digit, so a zero magnitude gives "0".
std::string DigitsOf(unsigned __int128 m) {
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Adds one unit in the last place of a run of decimal digits ("199" -> "200", "99" -> "100").
void IncrementDigits(std::string& digits) {
    // Walks from the last digit, turning 9s into 0s until a digit can be raised; if every digit
    // was 9, a 1 is put in front.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// A decimal number, given as the digits of its magnitude, how many of them are decimals
// and its sign, rounded once to that many decimals, halves away from zero.
std::string RoundDecimal(std::string digits, long long scale, bool negative, int decimals) {
    // Example: digits "12345", scale 3 (12.345), decimals 2: cut is 1, the dropped digit '5'
    // rounds up, "1234" becomes "1235", giving "12.35". A smaller scale is padded with zeros
    // instead, so 12.3 to 2 decimals gives "12.30".
    const auto keep = static_cast<long long>(decimals);
    if (scale <= keep) {
        digits.append(static_cast<size_t>(keep - scale), '0');
    } else {
        // Enough leading zeros that a digit is kept and the first one dropped exists.
        const auto cut = static_cast<size_t>(scale - keep);
        if (digits.size() < cut + 1) digits.insert(0, cut + 1 - digits.size(), '0');
        const bool up = digits[digits.size() - cut] >= '5';
        digits.resize(digits.size() - cut);
        if (up) IncrementDigits(digits);
    }
    const auto places = static_cast<size_t>(decimals);
    // Pads so that at least one digit stands before the point.
    if (digits.size() < places + 1) digits.insert(0, places + 1 - digits.size(), '0');
    // Example: -0.0004 to 2 decimals leaves only zeros, so no minus sign is written and the result
    // is "0.00".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += digits.substr(0, digits.size() - places);
    if (places > 0) out += "." + digits.substr(digits.size() - places);
    return out;
}

}  // namespace

// Scale only grows: each addition is brought to the larger of the two scales by multiplying the
// side with fewer decimals.
struct SumTotal::Big {
    mpz_class units;  // the total in units of 10^-scale
    long long scale = 0;

    // Adds value times 10^-decimals.
    void Add(const mpz_class& value, long long decimals) {
        if (decimals > scale) {
            // The existing total is rescaled first, so that adding a value with more decimals
            // loses none of them.
            units *= PowerOfTen(decimals - scale);
            scale = decimals;
        }
        if (decimals == scale)
            units += value;
        else
            units += value * PowerOfTen(scale - decimals);
    }
};

SumTotal::SumTotal() = default;
SumTotal::~SumTotal() = default;

// Copies are deep: each SumTotal owns its own Big.
SumTotal::SumTotal(const SumTotal& other)
    : units_(other.units_), scale_(other.scale_), big_(other.big_ ? std::make_unique<Big>(*other.big_) : nullptr) {}

SumTotal& SumTotal::operator=(const SumTotal& other) {
    if (this == &other) return *this;
    units_ = other.units_;
    scale_ = other.scale_;
    big_ = other.big_ ? std::make_unique<Big>(*other.big_) : nullptr;
    return *this;
}

void SumTotal::Add(const char* text, size_t n) {
    // Gathers at most 19 significant digits: a digit is taken only while the mantissa is below
    // 10^18, so the mantissa stays below 10^19, which fits in uint64_t.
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
            // Counts only the gathered digits after the point; once gathered is false these counts
            // are not used.
            fraction += point;
        } else {
            gathered = false;
        }
    });
    // A text that does not begin with a number changes nothing.
    if (!shape.digits) return;
    // Decimals are the digits after the point minus the exponent: "1.5E2" gives mantissa 15 and
    // decimals -1, which is 150.
    if (gathered && !big_ && AddFast(mantissa, fraction - shape.exponentValue, negative)) return;
    AddBig(text, n);
}

bool SumTotal::AddFast(uint64_t mantissa, long long decimals, bool negative) {
    // A zero value leaves both the total and its scale unchanged.
    if (mantissa == 0) return true;
    __int128 value = mantissa;
    if (decimals < 0) {
        // A negative decimals count multiplies the value into whole units; beyond 10^38 it cannot
        // fit.
        if (decimals < -kMaxScale || __builtin_mul_overflow(value, kPowers[static_cast<size_t>(-decimals)], &value))
            return false;
        decimals = 0;
    }
    if (decimals > kMaxScale) return false;
    __int128 units = units_;
    // Example: total 1.25 (units 125, scale 2) plus "3" (decimals 0): value becomes 300 and units
    // 425.
    if (decimals > scale_) {
        if (__builtin_mul_overflow(units, kPowers[static_cast<size_t>(decimals - scale_)], &units)) return false;
    } else if (decimals < scale_) {
        if (__builtin_mul_overflow(value, kPowers[static_cast<size_t>(scale_ - decimals)], &value)) return false;
    }
    if (__builtin_add_overflow(units, negative ? -value : value, &units)) return false;
    // units_ and scale_ are written only after every overflow check passes, so a false answer
    // leaves the total as it was for AddBig.
    units_ = units;
    scale_ = std::max(scale_, static_cast<int>(decimals));
    return true;
}

void SumTotal::AddBig(const char* text, size_t n) {
    std::string digits;
    long long fraction = 0;
    bool negative = false, point = false;
    const NumberShape shape = ReadNumber(text, n, [&](char c) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else {
            digits += c;
            fraction += point;
        }
    });
    // Leading zeros are dropped; a value of only zeros adds nothing.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return;  // zero
    digits.erase(0, first);
    const long long decimals = fraction - shape.exponentValue;
    // Position of the first significant digit against the point: "0.00123" gives digits "123",
    // decimals 5, order -3.
    const long long order = static_cast<long long>(digits.size()) - 1 - decimals;
    // Only far from the point is the double rule asked; if the double can still hold the value,
    // the exact digits are added below.
    if (order > kSafeOrder || order < -kSafeOrder) {
        // Beyond the range of a double the rule's own value counts: the largest double, or 0.
        bool beyond = false;
        const double value = TextValue(std::string(text, n), &beyond);
        if (beyond) {
            // DBL_MAX and -DBL_MAX are whole numbers, so they go in exactly at scale 0; a value
            // too small adds nothing.
            if (value != 0) ToBig().Add(mpz_class(value), 0);
            return;
        }
    }
    mpz_class value(digits, 10);
    if (negative) value = -value;
    // decimals may be negative, and Big::Add then multiplies the value by the matching power of
    // ten.
    ToBig().Add(value, decimals);
}

SumTotal::Big& SumTotal::ToBig() {
    if (big_) return *big_;
    big_ = std::make_unique<Big>();
    const bool negative = units_ < 0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative 128-bit total
    // converts.
    const auto magnitude = negative ? -static_cast<unsigned __int128>(units_) : static_cast<unsigned __int128>(units_);
    // The GMP integer is built from the two 64-bit halves of the magnitude.
    mpz_class high(static_cast<unsigned long>(magnitude >> 64));
    big_->units = (high << 64) + mpz_class(static_cast<unsigned long>(magnitude & ~uint64_t{0}));
    if (negative) big_->units = -big_->units;
    big_->scale = scale_;
    return *big_;
}

void SumTotal::Digits(std::string& digits, long long& scale, bool& negative) const {
    if (big_) {
        negative = sgn(big_->units) < 0;
        digits = mpz_class(abs(big_->units)).get_str();
        scale = big_->scale;
        return;
    }
    negative = units_ < 0;
    digits = DigitsOf(negative ? -static_cast<unsigned __int128>(units_) : static_cast<unsigned __int128>(units_));
    scale = scale_;
}

std::string SumTotal::Rounded(int decimals) const {
    std::string digits;
    long long scale = 0;
    bool negative = false;
    Digits(digits, scale, negative);
    return RoundDecimal(std::move(digits), scale, negative, decimals);
}

std::string SumTotal::Exact() const {
    std::string digits;
    long long scale = 0;
    bool negative = false;
    Digits(digits, scale, negative);
    // A zero total is "0" whatever its scale.
    if (digits.find_first_not_of('0') == std::string::npos) return "0";
    const auto places = static_cast<size_t>(scale);
    // Example: digits "1950" with scale 2 split into "19" and "50"; the trailing zero is dropped,
    // giving "19.5".
    if (digits.size() < places + 1) digits.insert(0, places + 1 - digits.size(), '0');
    std::string fraction = digits.substr(digits.size() - places);
    // A fraction of only zeros is erased whole, since find_last_not_of gives npos and npos + 1
    // wraps to 0.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string out = negative ? "-" : "";
    out += digits.substr(0, digits.size() - places);
    if (!fraction.empty()) out += "." + fraction;
    return out;
}
