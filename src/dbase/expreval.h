// Expression evaluator: computes the value of an expression macro against the current record
// of an open dBase III file. Every argument and result is a text: truth values "T" and "F",
// numbers as number texts, dates as YYYYMMDD.
//
// Bytes of a macro (numbered from 1):
//   1..2  total length of the macro, 16-bit little-endian
//   3     result type letter (not examined)
//   4     engine handle of the file the field references read from
//   5     number of operations in the body (field references plus calls)
//   6..   body: 254, the expression, 255
// An expression mixes literal bytes (anything but 253, 254, 255, and 0 followed by 254),
// field references (0, 254, field number, one skipped byte) and calls (operation code, 254,
// one to three arguments separated by 253, 255); arguments are expressions themselves.
#pragma once

#include <cstdint>

#include "storage/globals.h"

// status: 0 on entry; on success 0 and result holds the value; on failure a status code
// (texts through DbfErrorText) and result is left as it was.
void ExprEvaluate(int16_t& status, const Text& macro, int32_t recNo, const Text& record, Text& result);

// Julian day number of a date (JULIAN; month and day need not form a valid date).
int32_t JulianDayOf(int year, int month, int day);
// The date of a Julian day number (CALENDAR).
void CalendarOf(int32_t julian, int& year, int& month, int& day);
// A date written in one of the date styles A0 to A15 (code compared in upper case);
// false for a code outside the table.
bool FormatDateStyle(const Text& style, int year, int month, int day, Text& out);

// Texts of one operation are capped at this many bytes (status 138 beyond).
inline constexpr int kMaxBuiltText = 65535;
