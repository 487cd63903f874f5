/*
 * Checks the conversions between IEEE floats and the 32-bit MBF form in both directions, the
 * clamping of values outside either range, and GetMbfCount reading a stored value back as an entry
 * count.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "storage/mbf.h"

TEST(Mbf, KnownValues) {
    struct Case { float value; uint32_t mbf; } cases[] = {
        {0.0f, 0x00000000}, {1.0f, 0x81000000}, {5.0f, 0x83200000}, {9.0f, 0x84100000},
        {-1.0f, 0x81800000}, {0.5f, 0x80000000}, {16777215.0f, 0x987FFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IEEE2MSBIN(c.value), c.mbf) << c.value;
        EXPECT_EQ(MSBIN2IEEE(c.mbf), c.value) << c.value;
    }
}

// Runs 2^24 + 1 conversions, covering every whole number a float holds exactly; FAIL stops at the
// first mismatch instead of reporting millions.
TEST(Mbf, EveryWholeNumberUpTo2Pow24RoundTrips) {
    for (uint32_t n = 0; n <= (1u << 24); ++n) {
        float f = static_cast<float>(n);
        if (MSBIN2IEEE(IEEE2MSBIN(f)) != f) FAIL() << n;
    }
}

TEST(Mbf, OutOfRangeValuesStayFinite) {
    EXPECT_EQ(IEEE2MSBIN(std::nanf("")), 0u);
    EXPECT_TRUE(std::isfinite(MSBIN2IEEE(IEEE2MSBIN(INFINITY))));
    EXPECT_EQ(MSBIN2IEEE(0x02123456), 0.0f);  // below the smallest IEEE normal
    // Values past the largest MBF value saturate at it, keeping their sign.
    const float largest = std::ldexp(static_cast<float>(0xFFFFFF), 103);  // (2 - 2^-23) * 2^126
    struct Case { float value; uint32_t mbf; } cases[] = {
        {largest, 0xFF7FFFFF},         {-largest, 0xFFFFFFFF},
        {std::ldexp(1.0f, 127), 0xFF7FFFFF}, {-std::ldexp(1.0f, 127), 0xFFFFFFFF},
        {FLT_MAX, 0xFF7FFFFF},         {-FLT_MAX, 0xFFFFFFFF},
        {INFINITY, 0xFF7FFFFF},        {-INFINITY, 0xFFFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(IEEE2MSBIN(c.value), c.mbf) << c.value;
    // The saturated pattern must convert back to exactly the largest value.
    EXPECT_EQ(MSBIN2IEEE(0xFF7FFFFF), largest);
}

// Fractions, negatives and anything above 2^24 give -1, while 2^24 itself still counts.
TEST(Mbf, CountsRefuseWhatIsNoEntryNumber) {
    char b[4];
    struct Case { float v; int32_t want; } cases[] = {
        {0, 0}, {7, 7}, {16777216.0f, 16777216}, {2.5f, -1}, {-3, -1}, {16777218.0f, -1}};
    for (const auto& c : cases) {
        PutMbf(b, c.v);
        EXPECT_EQ(GetMbfCount(b), c.want) << c.v;
    }
}
