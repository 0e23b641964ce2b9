// Output editing of numbers by edit descriptor (I, F, E, G) into fixed-width character fields.
#include "platform/number_edit.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

// Room for the widest text the editors build: F of a value below 1e156 with up to
// kMaxEditWidth decimals, or E with as many decimals.
constexpr int kEditBufferSize = 2 * kMaxEditWidth + 32;

// Values from this magnitude on have more integer digits than any accepted field.
constexpr double kTooWideForFixed = 1e156;

void fill(char* out, int w, char c)
{
    for (int i = 0; i < w; ++i) out[i] = c;
}

// Right-aligns `text` in the field, or fills the field with asterisks when it does not fit.
void place(char* out, int w, const char* text, int length)
{
    if (length > w) {
        fill(out, w, '*');
        return;
    }
    fill(out, w - length, ' ');
    std::memcpy(out + (w - length), text, static_cast<std::size_t>(length));
}

// Writes NaN and infinities; returns false for finite values.
bool place_non_finite(char* out, int w, double v)
{
    if (std::isnan(v)) {
        place(out, w, "NaN", 3);
        return true;
    }
    if (std::isinf(v)) {
        if (v < 0.0) {
            place(out, w, "-Inf", 4);
        } else {
            place(out, w, "Inf", 3);
        }
        return true;
    }
    return false;
}

// Decimal digits of |v| in scientific form with `decimals` digits after the first one:
// digits[] receives decimals + 1 digits, *exponent the decimal exponent of the first.
void scientific_digits(double magnitude, int decimals, char* digits, int* exponent)
{
    char text[kEditBufferSize];
    std::snprintf(text, sizeof text, "%.*e", decimals, magnitude);
    int n = 0;
    const char* p = text;
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p != '.') digits[n++] = *p;
    }
    *exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Appends the exponent part as this system writes it: "E", sign and two digits within
// -99..99, sign and three digits beyond. Returns the new length, or -1 when it cannot be written.
int append_exponent(char* text, int length, int exponent)
{
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude > 999) return -1;
    if (magnitude <= 99) text[length++] = 'E';
    text[length++] = exponent < 0 ? '-' : '+';
    if (magnitude > 99) text[length++] = static_cast<char>('0' + magnitude / 100);
    text[length++] = static_cast<char>('0' + (magnitude / 10) % 10);
    text[length++] = static_cast<char>('0' + magnitude % 10);
    return length;
}

// The normalised exponent form: sign, "0.", the given digits, exponent; the leading 0 is left
// out when the field would be one column short.
void place_normalised(char* out, int w, bool negative, const char* digits, int digit_count,
                      int exponent)
{
    char text[kEditBufferSize];
    int n = 0;
    if (negative) text[n++] = '-';
    const int zero_at = n;
    text[n++] = '0';
    text[n++] = '.';
    std::memcpy(text + n, digits, static_cast<std::size_t>(digit_count));
    n += digit_count;
    n = append_exponent(text, n, exponent);
    if (n < 0) {
        fill(out, w, '*');
        return;
    }
    if (n == w + 1) {
        std::memmove(text + zero_at, text + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
        --n;
    }
    place(out, w, text, n);
}

}  // namespace

void edit_integer(char* out, int w, std::int64_t v)
{
    if (w < 1) return;
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, v);
    place(out, w, text, static_cast<int>(result.ptr - text));
}

void edit_fixed(char* out, int w, int d, double v)
{
    if (w < 1) return;
    if (w > kMaxEditWidth || d < 0 || d >= w) {
        // The point and d decimals alone need d + 1 columns.
        fill(out, w, '*');
        return;
    }
    if (place_non_finite(out, w, v)) return;
    const double magnitude = std::fabs(v);
    if (!(magnitude < kTooWideForFixed)) {
        fill(out, w, '*');
        return;
    }

    char text[kEditBufferSize];
    int n = 0;
    if (v < 0.0) text[n++] = '-';
    const int digits_at = n;
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%.*f", d, magnitude);
    if (d == 0) text[n++] = '.';
    // Below 1 the 0 before the point is optional; it goes when the field has no room for it.
    if (d > 0 && n > w && text[digits_at] == '0' && text[digits_at + 1] == '.') {
        std::memmove(text + digits_at, text + digits_at + 1,
                     static_cast<std::size_t>(n - digits_at - 1));
        --n;
    }
    place(out, w, text, n);
}

void edit_exponent(char* out, int w, int d, double v)
{
    if (w < 1) return;
    if (w > kMaxEditWidth || d < 0 || d >= w) {
        fill(out, w, '*');
        return;
    }
    if (place_non_finite(out, w, v)) return;

    char digits[kEditBufferSize];
    int exponent = 0;
    scientific_digits(std::fabs(v), d, digits, &exponent);

    char text[kEditBufferSize];
    int n = 0;
    if (v < 0.0) text[n++] = '-';
    text[n++] = digits[0];
    text[n++] = '.';
    std::memcpy(text + n, digits + 1, static_cast<std::size_t>(d));
    n += d;
    n = append_exponent(text, n, exponent);
    if (n < 0) {
        fill(out, w, '*');
        return;
    }
    place(out, w, text, n);
}

void edit_general(char* out, int w, int d, double v, GeneralZero zero)
{
    if (w < 1) return;
    if (w > kMaxEditWidth || d < 1 || d >= w) {
        fill(out, w, '*');
        return;
    }
    if (place_non_finite(out, w, v)) return;

    const bool negative = v < 0.0;
    if (v == 0.0) {
        if (zero == GeneralZero::fixed_form) {
            if (w < 5) {
                fill(out, w, '*');
                return;
            }
            edit_fixed(out, w - 4, d - 1, v);
            fill(out + (w - 4), 4, ' ');
            return;
        }
        char zeros[kEditBufferSize];
        fill(zeros, d, '0');
        place_normalised(out, w, negative, zeros, d, 0);
        return;
    }

    // The form follows from the value rounded to d significant digits: m.mmm * 10^e.
    char digits[kEditBufferSize];
    int e = 0;
    scientific_digits(std::fabs(v), d - 1, digits, &e);
    if (e >= -1 && e <= d - 1) {
        if (w < 5) {
            fill(out, w, '*');
            return;
        }
        const int k = e >= 0 ? e + 1 : 0;  // digits before the point
        edit_fixed(out, w - 4, d - k, v);
        fill(out + (w - 4), 4, ' ');
        return;
    }
    place_normalised(out, w, negative, digits, d, e + 1);
}

}  // namespace qv
