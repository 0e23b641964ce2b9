// Range array routines, text scans, the integer-field reader and the placeholder modules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "data/utilities.hpp"
#include "messages/message_buffer.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace {

using Reals = std::array<double, 6>;
using Integers = std::array<std::int32_t, 6>;

// Bounds are 1-based and both ends are included, although the data pointer is that of a 0-based
// array: 2 to 4 touches r[1] to r[3]. Comparing whole arrays also catches a write just outside the
// range.
TEST(RangeRoutines, TouchExactlyElementsLoToHi)
{
    Reals r = {1, 2, 3, 4, 5, 6};
    qv::fill_reals(2, 4, r.data(), -1.0);
    EXPECT_EQ(r, (Reals{1, -1, -1, -1, 5, 6}));

    Integers n = {1, 2, 3, 4, 5, 6};
    qv::fill_integers(5, 6, n.data(), 9);
    EXPECT_EQ(n, (Integers{1, 2, 3, 4, 9, 9}));

    Integers m = {0, 0, 0, 0, 0, 0};
    // The destination comes before the source in the copy, add and scaled copy routines.
    qv::copy_integers(1, 3, m.data(), n.data());
    EXPECT_EQ(m, (Integers{1, 2, 3, 0, 0, 0}));

    Reals d = {};
    const Reals s = {10, 20, 30, 40, 50, 60};
    qv::copy_reals(3, 6, d.data(), s.data());
    EXPECT_EQ(d, (Reals{0, 0, 30, 40, 50, 60}));

    // d still holds the result of the copy above, so element 2 becomes 0 + 20 and element 3
    // becomes 30 + 30 = 60.
    qv::add_reals(2, 3, d.data(), s.data());
    EXPECT_EQ(d, (Reals{0, 20, 60, 40, 50, 60}));

    Reals q = {};
    // The last argument is a divisor, not a multiplier: 10 / 4 = 2.5 and 20 / 4 = 5.
    qv::scaled_copy_reals(1, 2, q.data(), s.data(), 4.0);
    EXPECT_EQ(q, (Reals{2.5, 5, 0, 0, 0, 0}));

    EXPECT_EQ(qv::sum_reals(2, 4, s.data()), 90.0);
    EXPECT_EQ(qv::dot_reals(1, 3, s.data(), s.data()), 100.0 + 400.0 + 900.0);
}

// A lower bound above the upper one is a valid empty range, so callers can pass one without a
// guard. Both bounds just crossed, as in 4 to 3, and far apart, as in 6 to 1, are tried.
TEST(RangeRoutines, EmptyRangeChangesNothingAndSumsToZero)
{
    const Reals original = {1, 2, 3, 4, 5, 6};
    const Integers original_n = {1, 2, 3, 4, 5, 6};
    Reals r = original;
    Integers n = original_n;
    const Reals s = {7, 7, 7, 7, 7, 7};
    const Integers t = {7, 7, 7, 7, 7, 7};

    qv::fill_reals(4, 3, r.data(), 0.0);
    qv::fill_integers(4, 3, n.data(), 0);
    qv::copy_reals(6, 1, r.data(), s.data());
    qv::copy_integers(6, 1, n.data(), t.data());
    qv::add_reals(2, 1, r.data(), s.data());
    qv::scale_reals(2, 1, r.data(), 4.0);
    // Even a zero divisor is harmless here, since no element is divided.
    qv::scaled_copy_reals(2, 1, r.data(), s.data(), 0.0);
    EXPECT_EQ(r, original);
    EXPECT_EQ(n, original_n);
    EXPECT_EQ(qv::sum_reals(3, 2, r.data()), 0.0);
    EXPECT_EQ(qv::dot_reals(3, 2, r.data(), s.data()), 0.0);
}

// A zero divisor leaves the elements as they are instead of producing infinities, so an all-zero
// set can be normalised by its own sum. Negative divisors are ordinary ones: 1 / -0.5 = -2.
TEST(RangeRoutines, ScaleDividesUnlessTheDivisorIsZero)
{
    Reals r = {1, 2, 3, 4, 5, 6};
    qv::scale_reals(1, 6, r.data(), 0.0);
    EXPECT_EQ(r, (Reals{1, 2, 3, 4, 5, 6}));
    qv::scale_reals(2, 3, r.data(), 4.0);
    EXPECT_EQ(r, (Reals{1, 0.5, 0.75, 4, 5, 6}));
    qv::scale_reals(1, 1, r.data(), -0.5);
    EXPECT_EQ(r[0], -2.0);
}

TEST(ScalarRoutines, SwapsAndCancellationCut)
{
    std::int32_t a = 1, b = 2;
    qv::swap_integers(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    qv::swap_reals(x, y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);

    double d = 1.0;
    // The difference becomes 0 when the subtracted value is larger than the remainder times the
    // limit, meaning that mostly rounding error is left.
    qv::subtract_with_cancellation_cut(d, 0.999999, 1e5);  // 0.999999 > 1e-6 x 1e5
    EXPECT_EQ(d, 0.0);
    d = 1.0;
    // With the higher limit the bound is 1e-6 x 1e7 = 10, above 0.999999, so the small remainder
    // is kept.
    qv::subtract_with_cancellation_cut(d, 0.999999, 1e7);
    EXPECT_NEAR(d, 1e-6, 1e-15);
    d = 5.0;
    qv::subtract_with_cancellation_cut(d, 2.0, 1.0);  // |b| = 2 is not above |3| x 1
    EXPECT_EQ(d, 3.0);
}

TEST(ScalarRoutines, SafeLogarithm)
{
    // The result must meet without a jump at 1e75, where it is 75 ln 10, about 172.69; the next
    // line tries a value just above.
    EXPECT_EQ(qv::safe_logarithm(1e75, -1.0), 172.693881974553);
    EXPECT_NEAR(qv::safe_logarithm(1e75 * (1 + 1e-15), -1.0), 75.0 * std::log(10.0), 1e-12);
    EXPECT_EQ(qv::safe_logarithm(1.0, -1.0), 0.0);
    EXPECT_NEAR(qv::safe_logarithm(std::exp(2.5), -1.0), 2.5, 1e-15);
    // Zero and negative arguments return the caller's substitute. NaN has to do the same, although
    // it compares false with everything and so slips past a plain test for x <= 0.
    EXPECT_EQ(qv::safe_logarithm(0.0, -7.0), -7.0);
    EXPECT_EQ(qv::safe_logarithm(-3.0, -7.0), -7.0);
    EXPECT_EQ(qv::safe_logarithm(std::nan(""), -7.0), -7.0);
}

// Positions are 1-based, and both scans start at the given position itself. A set is two
// characters, and their order matters for a blank: " ," means blank and comma, but a blank in
// second place adds nothing, so ", " means comma alone. Repeating a character, as in "  ", also
// gives a set of one.
struct ScanCase {
    std::string_view text;
    int start;
    std::string_view set;
    int skip;  // skip_separators
    int find;  // find_separator
};

// clang-format off
constexpr ScanCase kScanCases[] = {
    {"  AB,CD", 1, "  ", 3, 1},
    {"  AB,CD", 3, "  ", 3, 8},   // no blank after position 3: n + 1
    {"  AB,CD", 3, " ,", 3, 5},   // blank and comma
    {"AB,, CD", 3, " ,", 6, 3},
    {"AB,, CD", 3, ", ", 5, 3},   // comma only: the blank at 5 is not a separator
    {"AB, ",    3, ", ", 4, 3},
    {",,,",     1, ", ", 4, 1},   // all separators: n + 1
    {"ABC",     4, "  ", 4, 4},   // start beyond the text: start
    {"ABC",     9, "  ", 9, 9},
    {"",        1, "  ", 1, 1},
    {"A;B",     1, ";X", 1, 2},   // two-character set
    {"A;BX",    1, "X;", 1, 2},
};
// clang-format on

TEST(TextScans, SkipAndFindSeparators)
{
    for (const ScanCase& c : kScanCases) {
        // With "AB,, CD" from 3 and the set " ," the skip passes the commas at 3 and 4 and the
        // blank at 5 and stops at C, position 6. The find stops at once, as position 3 is already
        // a separator.
        EXPECT_EQ(qv::skip_separators(c.text, c.start, c.set), c.skip)
            << "'" << c.text << "' from " << c.start << " set '" << c.set << "'";
        EXPECT_EQ(qv::find_separator(c.text, c.start, c.set), c.find)
            << "'" << c.text << "' from " << c.start << " set '" << c.set << "'";
    }
}

// Trailing blanks are dropped from the end down to position 2, so the result is never below 1. A
// blank text and an empty one give 1 as well, which means that a result of 1 does not prove there
// is a character.
TEST(TextScans, TrimmedLengthNeverExaminesPositionOne)
{
    EXPECT_EQ(qv::trimmed_length("ABC   "), 3);
    EXPECT_EQ(qv::trimmed_length(" A    "), 2);
    EXPECT_EQ(qv::trimmed_length("ABCDEF"), 6);
    EXPECT_EQ(qv::trimmed_length("      "), 1);
    EXPECT_EQ(qv::trimmed_length("A     "), 1);
    EXPECT_EQ(qv::trimmed_length(" "), 1);
    EXPECT_EQ(qv::trimmed_length("X"), 1);
    EXPECT_EQ(qv::trimmed_length(""), 1);
    EXPECT_EQ(qv::trimmed_length("A B  "), 3);
}

// The search covers the trimmed length and returns 0 when nothing is found. For an empty text that
// length is 1, yet the result must be 0, since there is no character to look at.
TEST(TextScans, FindCharWithinTheTrimmedText)
{
    EXPECT_EQ(qv::find_char_trimmed(" +", ' '), 1);
    EXPECT_EQ(qv::find_char_trimmed(" +", '+'), 2);
    EXPECT_EQ(qv::find_char_trimmed("!-", '-'), 2);
    EXPECT_EQ(qv::find_char_trimmed("#?", '!'), 0);
    EXPECT_EQ(qv::find_char_trimmed("AB  ", ' '), 0);  // blanks after the last character
    EXPECT_EQ(qv::find_char_trimmed("    ", ' '), 1);  // all blank: position 1 only
    EXPECT_EQ(qv::find_char_trimmed("A   ", 'A'), 1);
    EXPECT_EQ(qv::find_char_trimmed("", 'A'), 0);
}

// The reader takes its text from a shared input line and records the format it used in another
// global. Each test therefore starts with a fresh library state and a blank line.
class IntegerField : public testing::Test {
protected:
    void SetUp() override
    {
        int32_t info = 0;
        TQINI(&info);
        qv::name_work_buffer.input_line.blank();
    }
    // Writes text from 1-based position p and leaves the rest of the line alone. Later calls in a
    // test use other positions or cover the earlier text completely, so that no old characters
    // join the field.
    static void put(int p, std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            qv::name_work_buffer.input_line[p + static_cast<int>(i)] = text[i];
        }
    }
};

TEST_F(IntegerField, FieldEndsBeforeTheNextBlankOrComma)
{
    // The field starts at 10 and the comma at 12 ends it, so the width is 2 and the format "(I
    // 2)". The second read starts just past the comma and ends at the blank after the 5.
    put(10, "12,5");
    EXPECT_EQ(qv::read_integer_field(10), 12);
    EXPECT_EQ(qv::integer_field_format.view(), "(I 2)");
    EXPECT_EQ(qv::read_integer_field(13), 5);

    put(20, " -37 9");  // the first character is not scanned, so a field may begin with a blank
    EXPECT_EQ(qv::read_integer_field(20), -37);
    EXPECT_EQ(qv::integer_field_format.view(), "(I 4)");

    put(30, "+8");
    EXPECT_EQ(qv::read_integer_field(30), 8);
}

TEST_F(IntegerField, LastPositionsAndLongFields)
{
    put(78, "7");
    EXPECT_EQ(qv::read_integer_field(78), 7);
    EXPECT_EQ(qv::integer_field_format.view(), "(I 1)");

    // A width of two digits fills both places in the format, where a single digit is preceded by a
    // blank. The value still fits in 32 bits, unlike the ten nines that follow, which give 0
    // instead of a wrapped number.
    put(60, "1234567890");
    EXPECT_EQ(qv::read_integer_field(60), 1234567890);
    EXPECT_EQ(qv::integer_field_format.view(), "(I10)");

    put(60, "9999999999");  // beyond 32 bits
    EXPECT_EQ(qv::read_integer_field(60), 0);

    // Without a separator the field runs to position 78.
    for (int i = 1; i <= 77; ++i) qv::name_work_buffer.input_line[i] = '0';
    qv::name_work_buffer.input_line[78] = '5';
    // The 77 leading zeros are no overflow: the size of the value counts, not the number of
    // digits.
    EXPECT_EQ(qv::read_integer_field(1), 5);
    EXPECT_EQ(qv::integer_field_format.view(), "(I78)");
    EXPECT_EQ(qv::read_integer_field(61), 5);
    EXPECT_EQ(qv::integer_field_format.view(), "(I18)");

    // Position 79 lies beyond the last readable one. The format is set beforehand to show that
    // such a call returns 0 without touching it, so afterwards it may still describe an earlier
    // read.
    qv::integer_field_format.assign("(I 5)");
    EXPECT_EQ(qv::read_integer_field(79), 0);
    EXPECT_EQ(qv::integer_field_format.view(), "(I 5)");  // nothing read
}

TEST_F(IntegerField, BlankAndInvalidFieldsReadAsZero)
{
    EXPECT_EQ(qv::read_integer_field(5), 0);  // all blank: the field is position 5 alone
    EXPECT_EQ(qv::integer_field_format.view(), "(I 1)");

    // Letters, decimal points, doubled signs and trailing signs make the whole field 0, with no
    // partial value such as 1 from "1.5". The return value alone cannot tell these from a real
    // zero.
    put(10, "A1");
    EXPECT_EQ(qv::read_integer_field(10), 0);
    put(20, "1.5");
    EXPECT_EQ(qv::read_integer_field(20), 0);
    put(30, "--1");
    EXPECT_EQ(qv::read_integer_field(30), 0);
    put(40, "1-");
    EXPECT_EQ(qv::read_integer_field(40), 0);
    // The first character is not tested as a separator, so the field is ",3" and not an empty one
    // before the comma. It is no valid integer and gives 0.
    put(50, ",3");
    EXPECT_EQ(qv::read_integer_field(50), 0);
}

TEST(Placeholders, WaterModelIsUnavailable)
{
    std::int32_t status = 0;
    double values[24] = {};
    // The routine takes 24 reals and a status, all by address. The status is the one result
    // checked: it must change from 0 to 154.
    qv::external_water_model(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                             &values[6], &values[7], &values[8], &values[9], &values[10],
                             &values[11], &values[12], &values[13], &values[14], &values[15],
                             &values[16], &values[17], &values[18], &values[19], &values[20],
                             &values[21], &values[22], &values[23], &status);
    EXPECT_EQ(status, 154);
}

TEST(Placeholders, IdentificationTextsFillAllEightyCharacters)
{
    qv::FixedText<80> water;
    qv::FixedText<80> date;
    qv::water_module_identification(water);
    qv::date_module_identification(date);
    EXPECT_FALSE(water.trimmed().empty());
    EXPECT_FALSE(date.trimmed().empty());
    EXPECT_NE(water, date);
    // Positions count from 1, and from the end of the text up to 80 there must be blanks.
    for (int i = static_cast<int>(water.trimmed().size()) + 1; i <= 80; ++i) EXPECT_EQ(water[i], ' ');
}

// Checks "yyyy/mm/dd hh:mm:ss" digit by digit and against the clock.
void expect_date_time(std::string_view text)
{
    // A d stands for a digit; the other characters must match as they are.
    const std::string_view pattern = "dddd/dd/dd dd:dd:dd";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd') {
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        } else {
            EXPECT_EQ(text[i], pattern[i]) << text;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The text is in local time, so it is compared with the local clock, whose year counts from
    // 1900. The month is only checked for its range.
    localtime_r(&now, &local);
    EXPECT_EQ(std::stoi(std::string(text.substr(0, 4))), local.tm_year + 1900);
    const int month = std::stoi(std::string(text.substr(5, 2)));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}

TEST(Placeholders, DateAndTimeTexts)
{
    std::array<char, 30> text;
    // The question marks show that the routine writes the whole buffer: everything after the 19
    // characters of date and time must have turned into blanks.
    text.fill('?');
    qv::current_date_time_text(text);
    expect_date_time({text.data(), 19});
    for (std::size_t i = 19; i < text.size(); ++i) EXPECT_EQ(text[i], ' ');

    text.fill('?');
    qv::current_date_time_text_ms(text);
    expect_date_time({text.data(), 19});
    // The millisecond form puts a point and three digits right after the same 19 characters, so
    // the blanks begin at index 23.
    EXPECT_EQ(text[19], '.');
    for (std::size_t i = 20; i < 23; ++i) EXPECT_TRUE(text[i] >= '0' && text[i] <= '9');
    for (std::size_t i = 23; i < text.size(); ++i) EXPECT_EQ(text[i], ' ');

    // Ten characters hold just the date part, yyyy/mm/dd. The text is cut to the size of the
    // buffer, and both slashes keep their places.
    std::array<char, 10> short_text;
    qv::current_date_time_text(short_text);
    EXPECT_EQ(short_text[4], '/');
    EXPECT_EQ(short_text[7], '/');
}

}  // namespace
