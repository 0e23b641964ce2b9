// Real numbers inserted into the shared listing line in fixed-width fields.
#include "listings/number_formatting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "data/utilities.hpp"
#include "messages/error_reporter.hpp"
#include "messages/message_buffer.hpp"
#include "platform/file_units.hpp"
#include "platform/number_edit.hpp"

namespace qv {
namespace {

constexpr int kWidth = kListingLineWidth;

// Moves columns c..156-w right by w, so that a field of width w can go into columns c..c+w-1.
void open_gap(int c, int w)
{
    ListingLine& line = text_line_buffer.line;
    for (int pos = kWidth; pos >= c + w; --pos) line[pos] = line[pos - w];
}

// Copies `field` into columns c.. of the line, as far as the line reaches.
void put_field(int c, const char* field, int w)
{
    ListingLine& line = text_line_buffer.line;
    for (int i = 0; i < w && c + i <= kWidth; ++i) {
        if (c + i >= 1) line[c + i] = field[i];
    }
}

// The truncation of `shifted` when it stands for the integral value `v`; it must also fit
// the 4-byte integer of the integer form.
bool integral_value(double v, double shifted, std::int32_t* n)
{
    const double t = std::trunc(shifted);
    if (!(std::fabs(t - v) < 1e-13 * std::fabs(v))) return false;
    if (!(t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max()))
        return false;
    *n = static_cast<std::int32_t>(t);
    return true;
}

// Decimal exponent of |v| rounded to five significant digits (9.99995 counts as 1.0000E+01);
// 99 for NaN and infinities, which take the exponent forms.
int five_digit_exponent(double v)
{
    if (!std::isfinite(v)) return 99;
    char text[32];
    std::snprintf(text, sizeof text, "%.4e", std::fabs(v));
    const char* e = std::strchr(text, 'e');
    return e == nullptr ? 0 : std::atoi(e + 1);
}

// Width of the F w.2 field: one blank before the text of the value rounded to two decimals,
// at least 5 (6 for a negative value), at most 9 (8); a longer text fills its field with
// asterisks. The width follows the rounded text, so 9.995 stored a little below itself takes
// the width of 9.99.
int short_field_width(double v)
{
    if (!std::isfinite(v)) {
        if (v >= 9999.995) return 9;
        return v < 0.0 ? 8 : 5;
    }
    const int digits = std::snprintf(nullptr, 0, "%.2f", std::fabs(v));
    if (v < 0.0) return std::clamp(digits + 2, 6, 8);
    return std::clamp(digits + 1, 5, 9);
}

}  // namespace

void format_real_field(RealInsert mode, std::int32_t column, double v, std::int32_t unit)
{
    const int c = std::abs(column);
    std::int32_t n = 0;
    const bool integer_form =
        v == 0.0 ||
        (column > 0 && std::fabs(v) > 0.0 && std::fabs(v) < 1e9 && integral_value(v, v * (1.0 + 1e-13), &n));
    char field[12];
    if (integer_form) {
        format_integer(IntegerInsert::in_place, c + 1, n);
    } else {
        // The thresholds 0.0999995, 0.999995 and 99999.5 are where the value rounded to five
        // significant digits reaches the next power of ten; deciding by the rounded value keeps
        // a binary value at a threshold in the field its text needs.
        const int e = five_digit_exponent(v);
        if (v < 0.0) {
            edit_general(field, 12, e >= 0 ? 5 : 4, v, GeneralZero::exponent_form);
            open_gap(c, 12);
            put_field(c, field, 12);
        } else if (e == -1) {
            // "0." and five digits leave the 12-wide general field a single leading blank.
            edit_general(field, 12, 5, v, GeneralZero::exponent_form);
            open_gap(c, 12);
            put_field(c, field, 12);
        } else if (e >= 0 && e <= 4) {
            // From 1 to below 99999.5 the 12-wide general field starts with a blank that can go.
            edit_general(field, 12, 5, v, GeneralZero::exponent_form);
            open_gap(c, 11);
            put_field(c, field + 1, 11);
        } else {
            edit_exponent(field, 11, 4, v);
            open_gap(c, 11);
            put_field(c, field, 11);
        }
    }
    if (mode == RealInsert::write_line) {
        const int last = trimmed_length(text_line_buffer.line.view());
        (void)write_record(unit, text_line_buffer.line.view().substr(0, static_cast<std::size_t>(last)));
    }
}

void format_real_field_short(std::int32_t column, double v)
{
    const int c = column;
    std::int32_t n = 0;
    // Only positive values can pass the truncation test in exact arithmetic; asking for v > 0
    // keeps large negative integers, where 1e-13 is lost in rounding, out of it as well.
    if (v > 0.0 && integral_value(v, v + 1e-13, &n)) {
        open_gap(c, 2);
        text_line_buffer.line[c] = ' ';
        text_line_buffer.line[c + 1] = ' ';
        format_integer(IntegerInsert::in_place, c + 1, n);
        return;
    }
    const int w = short_field_width(v);
    char field[9];
    edit_fixed(field, w, 2, v);
    open_gap(c, w);
    put_field(c, field, w);
}

}  // namespace qv
