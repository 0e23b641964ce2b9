// Output editing of numbers by edit descriptor (I, F, E, G) into fixed-width character fields.
#pragma once

#include <cstdint>

namespace qv {

// Widest field the editors accept; a wider request is filled with asterisks.
inline constexpr int kMaxEditWidth = 156;

// What G editing writes for the value 0.
enum class GeneralZero {
    exponent_form,  // listings: "0.", d zeros and "E+00"
    fixed_form,     // data-file writer: F(w-4).(d-1) and four blanks
};

// Each editor writes exactly `w` characters into out[0..w-1] (no terminator): the number
// right-aligned and blank-padded on the left, "-" before a negative value even when all its
// written digits are 0, and w asterisks when the text does not fit. w < 1 writes nothing.
// Decimal digits are the correctly rounded value of the binary number. NaN and infinities are
// written as "NaN", "Inf" and "-Inf" when they fit.

// I w.
void edit_integer(char* out, int w, std::int64_t v);

// F w.d: a single 0 before the point when |v| rounds below 1 and the field has room for it;
// for d = 0 the point ends the text ('12345.').
void edit_fixed(char* out, int w, int d, double v);

// E w.d: one non-zero digit before the point (0 for the value 0), d decimals, then "E", sign and
// two digits for exponents -99..99, otherwise sign and three digits without the "E".
void edit_exponent(char* out, int w, int d, double v);

// G w.d (d >= 1): when |v| rounded to d significant digits lies in [0.1, 10^d), F(w-4).(d-k) and
// four blanks, k being the digits before the point of the rounded value (0 below 1); otherwise
// the normalised exponent form "0." + d digits + exponent as for E, whose leading 0 is left out
// when the field would be one column short. Zero follows `zero`.
void edit_general(char* out, int w, int d, double v, GeneralZero zero);

}  // namespace qv
