// Microsoft Binary Format singles and little-endian integers, as stored in catalog files.
//
// MBF, 4 bytes little-endian: byte 3 is the exponent (the IEEE single exponent plus 2;
// 0 means the value is zero), bit 7 of byte 2 is the sign, the remaining 23 bits are the
// mantissa below the implied leading 1. 1 is 00 00 00 81, 5 is 00 00 20 83.
#pragma once

#include <cstdint>

// IEEE single to MBF bytes (as a little-endian 32-bit word). NaN gives 0; values too
// large for MBF give the largest MBF magnitude; values too small give 0.
uint32_t IEEE2MSBIN(float value);
float MSBIN2IEEE(uint32_t mbf);

void PutMbf(char* p, float value);
float GetMbf(const char* p);
// An MBF value that must be a whole number from 0 to 16,777,216: answers it, or -1
// when the bytes hold anything else (a fraction, a negative number, a larger value).
int32_t GetMbfCount(const char* p);

void PutInt16(char* p, int16_t v);
int16_t GetInt16(const char* p);
void PutInt32(char* p, int32_t v);
int32_t GetInt32(const char* p);
