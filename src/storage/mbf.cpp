/*
 * Converts between IEEE singles and Microsoft Binary Format, and reads and writes little-endian
 * integers in byte buffers one byte at a time, so the host's byte order does not matter. PutMbf
 * and GetMbf combine the float conversion with the 32-bit helpers, and GetMbfCount builds on
 * GetMbf to accept only whole counts.
 */
#include "storage/mbf.h"

#include <cmath>
#include <cstring>

#include "storage/globals.h"

uint32_t IEEE2MSBIN(float value) {
    if (std::isnan(value)) return 0;
    uint32_t ieee;
    // memcpy reads the float's bits without type punning.
    std::memcpy(&ieee, &value, 4);
    uint32_t sign = ieee >> 31;
    uint32_t exp = (ieee >> 23) & 0xFF;
    uint32_t mant = ieee & 0x7FFFFF;
    if (exp == 0) return 0;  // zero and denormals
    // For example, 1.0f has exponent 127 and mantissa 0, which gives 129 (0x81) and the word
    // 0x81000000. Exponents 254 and 255, which include infinity, overflow the byte and become the
    // largest magnitude with the sign kept.
    exp += 2;
    if (exp > 0xFF) return 0xFF000000u | (sign << 23) | 0x7FFFFFu;
    return (exp << 24) | (sign << 23) | mant;
}

float MSBIN2IEEE(uint32_t mbf) {
    uint32_t exp = mbf >> 24;
    if (exp <= 2) return 0.0f;  // zero, or below the smallest normal IEEE single
    uint32_t sign = (mbf >> 23) & 1;
    uint32_t mant = mbf & 0x7FFFFF;
    // The sign moves from bit 23 back to bit 31, and the mantissa bits carry over unchanged.
    uint32_t ieee = (sign << 31) | ((exp - 2) << 23) | mant;
    float f;
    std::memcpy(&f, &ieee, 4);
    return f;
}

void PutInt32(char* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // Byte 0 gets the low bits, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t GetInt32(const char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

void PutInt16(char* p, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<char>(u & 0xFF);
    p[1] = static_cast<char>(u >> 8);
}

int16_t GetInt16(const char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(p[0]) |
                                                      (static_cast<unsigned char>(p[1]) << 8)));
}

void PutMbf(char* p, float value) { PutInt32(p, static_cast<int32_t>(IEEE2MSBIN(value))); }

float GetMbf(const char* p) { return MSBIN2IEEE(static_cast<uint32_t>(GetInt32(p))); }

int32_t GetMbfCount(const char* p) {
    float f = GetMbf(p);
    // The test is negated so that anything not at least zero fails; the floor comparison rejects
    // fractions such as 2.5.
    if (!(f >= 0.0f) || f > static_cast<float>(kMaxEntryNumber) || f != std::floor(f)) return -1;
    return static_cast<int32_t>(f);
}
