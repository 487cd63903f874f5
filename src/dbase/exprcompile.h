// Numeric expressions written as text (2*(3+4.5)/1E2): the operators + - * / \ (whole-number
// division) and MOD, parentheses, and numbers with sign, decimal point and an E or D
// exponent. The text is rewritten step by step, each step replacing a parenthesised part or
// one operation by the number text of its result, until one number remains.
#pragma once

#include <cstdint>

#include "storage/globals.h"

// The text of a double as the evaluator writes every number: no leading blank, "-" for
// negative values, at most 15 significant digits, no "0" before the point of a magnitude
// below 1 (.5), no trailing zeros or point, exponent form (1E+15, 1.5E-05) for magnitudes
// from 1E+15 up and below 1E-04.
Text NumberText(double value);

// The nearest whole number, a half going to the even neighbour; false when the result does
// not fit in 32 bits.
bool WholeValue(double value, int32_t& out);

// Computes the value of an expression. Answers 0 and sets value, or a failure code:
// 142 an operator in the first position, 11 division by zero, 6 an operand of \ or MOD
// beyond 32 bits, 5 a "(" without its ")", 134 anything that does not reduce to a single
// plain number (also too deep a nesting, too many steps, a result that is not finite).
int16_t ExprCompile(const Text& expression, double& value);
