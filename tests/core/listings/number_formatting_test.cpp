// Real fields inserted into the listing line: the forms chosen by magnitude, worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "messages/message_buffer.hpp"
#include "listings/number_formatting.hpp"
#include "platform/file_units.hpp"

namespace {

// Checks how a real number becomes text inside the shared line buffer. Each test fills the buffer,
// calls one of two formatting routines that edit it in place, and compares the resulting line. One
// table of cases drives each routine; separate tests cover zero, the shifting of text behind the
// insertion, and the mode that also writes the line to a unit. The buffer is shared state, so it
// has to be set again before every call.
void set_line(const std::string& text) { qv::text_line_buffer.line.assign(text); }

std::string line_trimmed()
{
    return std::string(qv::text_line_buffer.line.trimmed());
}

struct FieldCase {
    const char* id;
    int column;
    double value;
    const char* expected;  // the line " P =" after the insertion, up to its last non-blank
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.id; }

// The form follows the value after rounding to five significant digits: 99999.4 rounds to 99999
// and stays fixed, while 99999.6 rounds to 100000 and turns scientific. Likewise 0.0999996 becomes
// 0.10000, but 0.0999994 stays below a tenth and gives 9.9999E-02.
const FieldCase kFieldCases[] = {
    {"integer", 5, 1.0, " P = 1"},
    {"general_above_one", 5, 2.5, " P = 2.5000"},
    {"general_below_one", 5, 0.986923, " P = 0.98692"},
    {"negative_below_minus_one", 5, -2.25, " P = -2.2500"},
    {"negative_above_minus_one", 5, -0.5, " P = -0.5000"},
    {"small_scientific", 5, 0.05, " P = 5.0000E-02"},
    {"large_scientific", 5, 123456.7, " P = 1.2346E+05"},
    {"billion_scientific", 5, 1e9, " P = 1.0000E+09"},
    {"negative_integer", 5, -3.0, " P = -3"},
    {"negative_column_general", -5, 2.5, " P = 2.5000"},
    {"negative_column_forbids_integer", -5, 3.0, " P = 3.0000"},
    {"nearly_integral", 5, 3.0000000000001, " P = 3"},
    {"not_integral", 5, 3.001, " P = 3.0010"},
    {"largest_integer_form", 5, 999999999.0, " P = 999999999"},
    {"fixed_below_e5", 5, 99999.4, " P = 99999."},
    {"scientific_from_e5", 5, 99999.6, " P = 1.0000E+05"},
    {"scientific_just_below_tenth", 5, 0.0999994, " P = 9.9999E-02"},
    {"general_just_above_tenth", 5, 0.0999996, " P = 0.10000"},
    {"ten_digit_negative_integer", 5, -123456789.0, " P = *********"},
};

class RealField : public testing::TestWithParam<FieldCase> {};

TEST_P(RealField, InsertsTheFormItsMagnitudeSelects)
{
    const FieldCase& c = GetParam();
    set_line(" P =");
    qv::format_real_field(qv::RealInsert::in_place, c.column, c.value, 6);
    EXPECT_EQ(line_trimmed(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(NumberFormatting, RealField, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(NumberFormatting, ZeroTakesTheIntegerFormEvenWithANegativeColumn)
{
    set_line("");
    qv::format_real_field(qv::RealInsert::in_place, -30, 0.0, 6);
    // Positions in the line count from 1: the leading blank of the insertion takes column 30 and
    // the digit column 31.
    EXPECT_EQ(qv::text_line_buffer.line[31], '0');
    EXPECT_EQ(line_trimmed(), std::string(30, ' ') + "0");
}

TEST(NumberFormatting, InsertionMovesTheFollowingTextRight)
{
    set_line(" T =  K");
    qv::format_real_field(qv::RealInsert::in_place, 5, 2.5, 6);
    // The insertion is 11 characters wide: a blank, 2.5000 and four blanks, followed by the two
    // blanks and K already there. The short form below adds no trailing blanks.
    EXPECT_EQ(line_trimmed(), " T = 2.5000      K");
    set_line(" T =  K");
    qv::format_real_field_short(5, 298.15);
    EXPECT_EQ(line_trimmed(), " T = 298.15  K");
}

TEST(NumberFormatting, ModeOneWritesTheLineAndModeZeroDoesNot)
{
    const auto dir = std::filesystem::temp_directory_path() / "qv_number_formatting";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "listing.txt").string();
    ASSERT_TRUE(qv::open_unit(41, path, qv::OpenStatus::unknown, qv::AccessForm::formatted));
    set_line(" P =");
    qv::format_real_field(qv::RealInsert::in_place, 5, 2.5, 41);
    set_line(" V =");
    qv::format_real_field(qv::RealInsert::write_line, 5, 0.05, 41);
    ASSERT_TRUE(qv::close_unit(41));
    std::ifstream in(path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, " V = 5.0000E-02\n");
    std::filesystem::remove_all(dir);
}

struct ShortCase {
    const char* id;
    double value;
    const char* inserted;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.id; }

// Integral values lose their decimals only above zero: 1000.0 gives 1000, but -3.0 gives -3.00. At
// -6000.50 the eight characters leave no leading blank; -12000.00 would need nine, so asterisks
// appear instead.
const ShortCase kShortCases[] = {
    {"integer", 1000.0, " 1000"},
    {"temperature", 298.15, " 298.15"},
    {"celsius", 726.85, " 726.85"},
    {"zero", 0.0, " 0.00"},
    {"negative_integral_is_fixed", -3.0, " -3.00"},
    {"absolute_zero_celsius", -273.15, " -273.15"},
    {"large", 12345.678, " 12345.68"},
    {"width_five", 9.99, " 9.99"},
    {"rounds_into_width_six", 9.996, " 10.00"},
    {"small_positive", 0.004, " 0.00"},
    {"small_negative", -0.004, " -0.00"},
    {"integer_6000", 6000.0, " 6000"},
    {"fills_its_field", -6000.5, "-6000.50"},
    {"too_negative", -12000.0, "********"},
};

class ShortField : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortField, InsertsTwoDecimalsOrAnInteger)
{
    const ShortCase& c = GetParam();
    // The bar is pushed right by the insertion and marks its end, so trailing blanks, which
    // trimming would hide, make the comparison fail.
    set_line("|");
    qv::format_real_field_short(1, c.value);
    EXPECT_EQ(line_trimmed(), std::string(c.inserted) + "|");
}

INSTANTIATE_TEST_SUITE_P(NumberFormatting, ShortField, testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
