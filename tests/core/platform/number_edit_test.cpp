// Output editing by I, F, E and G descriptors against fields worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "platform/number_edit.hpp"

namespace {

using qv::GeneralZero;

// Lets each editor write into a string of w question marks and compares the whole string with a
// field worked out by hand, so a column the editor fails to write shows up as a question mark. The
// tests run through tables of width, decimals, value and expected text, chosen where rounding, a
// sign or the exponent changes the space needed. A value that does not fit turns its whole field
// into asterisks.
std::string integer_field(int w, std::int64_t v)
{
    // The width must not be negative, since the cast would turn it into a huge length.
    std::string out(static_cast<std::size_t>(w), '?');
    qv::edit_integer(out.data(), w, v);
    return out;
}

std::string fixed_field(int w, int d, double v)
{
    std::string out(static_cast<std::size_t>(w), '?');
    qv::edit_fixed(out.data(), w, d, v);
    return out;
}

std::string exponent_field(int w, int d, double v)
{
    std::string out(static_cast<std::size_t>(w), '?');
    qv::edit_exponent(out.data(), w, d, v);
    return out;
}

// The last argument chooses how a zero is shown: in exponent form, or in fixed form followed by
// four blanks.
std::string general_field(int w, int d, double v, GeneralZero zero)
{
    std::string out(static_cast<std::size_t>(w), '?');
    qv::edit_general(out.data(), w, d, v, zero);
    return out;
}

struct IntegerCase {
    int w;
    std::int64_t v;
    // Must be exactly w characters long, leading blanks included.
    const char* expected;
};

TEST(NumberEdit, IntegerFields)
{
    // -99 just fills three columns, while -100 needs four and is not cut. The magnitude of the
    // smallest 64-bit integer has no positive counterpart, so its digits cannot be had by simple
    // negation.
    const IntegerCase cases[] = {
        {5, 42, "   42"},
        {5, -42, "  -42"},
        {1, 0, "0"},
        {3, -99, "-99"},
        {3, -100, "***"},
        {3, 1234, "***"},
        {20, std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(integer_field(c.w, c.v), c.expected) << "I" << c.w << " of " << c.v;
    }
}

struct RealCase {
    int w;
    int d;
    double v;
    const char* expected;
};

TEST(NumberEdit, FixedFields)
{
    // The width is judged after rounding: -99.95 gains a digit and fills all six columns. With no
    // decimals the point is still written, so 12345.4 needs six columns, not five.
    const RealCase cases[] = {
        {8, 3, 3.14159, "   3.142"},
        {8, 5, 0.5, " 0.50000"},
        {7, 5, 0.5, "0.50000"},
        {6, 5, 0.5, ".50000"},       // no room for the 0 before the point
        {5, 2, -0.001, "-0.00"},     // sign kept although every digit is 0
        {4, 2, -0.001, "-.00"},
        {5, 2, 0.0, " 0.00"},
        {6, 0, 12345.4, "12345."},
        {5, 0, 12345.4, "*****"},
        {5, 2, 2.675, " 2.67"},      // 2.675 is 2.67499999... in binary
        {6, 1, -99.95, "-100.0"},    // -99.95000000000000284... rounds away
        {15, 8, 1.5, "     1.50000000"},
        {9, 2, 1e10, "*********"},
        {5, 5, 0.5, "*****"},        // the point and 5 decimals need 6 columns
    };
    for (const RealCase& c : cases) {
        EXPECT_EQ(fixed_field(c.w, c.d, c.v), c.expected) << "F" << c.w << "." << c.d << " of " << c.v;
    }
}

TEST(NumberEdit, ExponentFields)
{
    // One digit stands before the point, so d = 4 shows five digits and a negative value needs 11
    // columns. A carry raises the exponent: 9.99996 becomes 1.0000E+01. A three-digit exponent
    // drops the E and so keeps the width.
    const RealCase cases[] = {
        {11, 4, 12345.678, " 1.2346E+04"},
        {11, 4, -12345.678, "-1.2346E+04"},
        {10, 4, -12345.678, "**********"},
        {11, 4, 0.0, " 0.0000E+00"},
        {11, 4, 0.05, " 5.0000E-02"},
        {11, 4, 9.99996, " 1.0000E+01"},
        {11, 4, 0.0999994, " 9.9999E-02"},
        {11, 4, 99999.6, " 1.0000E+05"},
        {11, 4, 1e9, " 1.0000E+09"},
        {11, 4, 1e-99, " 1.0000E-99"},
        {11, 4, 1e-120, " 1.0000-120"},
        {11, 4, -1e-120, "-1.0000-120"},
        {11, 4, 1e100, " 1.0000+100"},
        {11, 4, 1.7976931348623157e308, " 1.7977+308"},
    };
    for (const RealCase& c : cases) {
        EXPECT_EQ(exponent_field(c.w, c.d, c.v), c.expected) << "E" << c.w << "." << c.d << " of " << c.v;
    }
}

struct GeneralCase {
    int w;
    int d;
    double v;
    GeneralZero zero;
    const char* expected;
};

constexpr GeneralZero kListing = GeneralZero::exponent_form;
constexpr GeneralZero kWriter = GeneralZero::fixed_form;

TEST(NumberEdit, GeneralFields)
{
    // A value that rounds to at least 0.1 and below 10^d is shown with d significant digits and
    // four blanks in place of the exponent. With d = 5, 99999.4 stays fixed but 99999.6 rounds to
    // 100000 and changes form. The exponent form here starts with "0.", so 1e200 has exponent 201.
    const GeneralCase cases[] = {
        {12, 5, 2.5, kListing, "  2.5000    "},
        {12, 5, 0.5, kListing, " 0.50000    "},
        {12, 5, 12345.4, kListing, "  12345.    "},
        {12, 5, -123456.0, kListing, "-0.12346E+06"},
        {12, 4, -0.5, kListing, " -0.5000    "},
        {12, 4, -0.01, kListing, " -0.1000E-01"},
        // Where the fixed part ends: d significant digits after rounding.
        {12, 5, 99999.4, kListing, "  99999.    "},
        {12, 5, 99999.6, kListing, " 0.10000E+06"},
        {12, 5, 0.0999996, kListing, " 0.10000    "},
        {12, 5, 0.0999994, kListing, " 0.99999E-01"},
        {12, 5, 9.99996, kListing, "  10.000    "},
        {12, 5, 0.999996, kListing, "  1.0000    "},
        {12, 5, -1e-120, kListing, "-0.10000-119"},
        {12, 5, 1e200, kListing, " 0.10000+201"},
        // Zero in the two variants.
        {12, 5, 0.0, kListing, " 0.00000E+00"},
        {12, 5, 0.0, kWriter, "  0.0000    "},
        {15, 9, 0.0, kWriter, " 0.00000000    "},
        {12, 6, 0.0, kWriter, " 0.00000    "},
        // The data-file writer's fields; the 0 of "0." goes when one column is missing.
        {15, 9, -298.15, kWriter, "-298.150000    "},
        {15, 9, 123456789.4, kWriter, " 123456789.    "},
        {15, 9, 1.5e-5, kWriter, "0.150000000E-04"},
        {15, 9, -1.5e-5, kWriter, "-.150000000E-04"},
        {15, 9, -1.5e-5, kListing, "-.150000000E-04"},
        {12, 6, -1234567.0, kWriter, "-.123457E+07"},
        {11, 6, -1234567.0, kWriter, "***********"},
    };
    for (const GeneralCase& c : cases) {
        EXPECT_EQ(general_field(c.w, c.d, c.v, c.zero), c.expected)
            << "G" << c.w << "." << c.d << " of " << c.v;
    }
}

TEST(NumberEdit, WritesExactlyTheFieldAndNothingBeyondIt)
{
    // The 12-column field starts at offset 2, which leaves two guard characters on either side.
    char line[16];
    std::fill(std::begin(line), std::end(line), '#');
    qv::edit_general(line + 2, 12, 5, 2.5, kListing);
    EXPECT_EQ(std::string(line, 16), "##  2.5000    ##");
    qv::edit_fixed(line, 0, 2, 1.0);  // a field of no width writes nothing
    EXPECT_EQ(line[0], '#');
}

TEST(NumberEdit, NonFiniteValuesAreNamed)
{
    // Names are set against the right edge like numbers, and one that is too long, such as Inf in
    // two columns, becomes asterisks.
    EXPECT_EQ(fixed_field(6, 2, std::nan("")), "   NaN");
    EXPECT_EQ(exponent_field(11, 4, -INFINITY), "       -Inf");
    EXPECT_EQ(general_field(2, 1, INFINITY, kListing), "**");
}

}  // namespace
