#pragma once

#include <string>

namespace lumetra::output {

// The two text forms of a double, both built from the shortest digits that read back to the same
// number.
//
// JSON form (finite values only: the writer reports the others): plain decimal, or exponent form
// only for magnitudes below 1e-6 or from 1e21 (1e+21, 1.5e-7: no leading zero in a negative
// exponent). Integral values below 1e21 are written without a fraction (12345678901234567000).
std::string FormatJsonDouble(double value);

// Plain text (%v) form: plain decimal while the decimal exponent is within [-4, 6), otherwise
// exponent form with at least two exponent digits (1e+06, 1.234567895e+08, 1e-05). A value
// that is not finite reads NaN, +Inf or -Inf.
std::string FormatPlainDouble(double value);

}  // namespace lumetra::output
