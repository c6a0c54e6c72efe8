// The mathematical routines of the System unit.
//
// Script singles are widened to long double (x87 extended) and every routine computes in
// extended precision; the caller rounds to single when it stores the result. Domain errors
// never raise: they give NaN or infinities. Conversions to integers are formed as 64-bit values
// whose low 32 bits are kept; a value with no 64-bit form (NaN, infinities, magnitudes of 2^63
// and more) gives 0.
#pragma once

#include <cstdint>

namespace qorvex::system_unit {

// 0 for magnitudes of 2^63 and more, where the hardware sine gives up.
long double Sin(long double x);
long double Cos(long double x);
// Tan does the same for magnitudes of 2^63 and more.
long double Tan(long double x);
long double ArcSin(long double x);
long double ArcCos(long double x);
long double ArcTan(long double x);
long double Power(long double base, long double exponent);
long double IntPower(long double base, int32_t exponent);
// Ties go to the even neighbour: Round(2.5) = 2, Round(-2.5) = -2.
int32_t Round(long double x);
int32_t Trunc(long double x);
long double Int(long double x);
long double Frac(long double x);

}  // namespace qorvex::system_unit
