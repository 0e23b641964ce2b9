// What the public routines give at their edges: messages that keep their layout (names
// trimmed, never an empty "<>"), the full save-name table, the sign of a zero charge, number
// fields where rounding reaches the next power of ten, and merged copies with long names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/datafile.hpp"
#include "messages/message_buffer.hpp"
#include "listings/number_formatting.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"

namespace {

using qv::testing::data_file;
using qv::testing::file_contents;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

constexpr int32_t kListUnit = 31;

std::string right_trimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The three kept message lines as TQERR gives them, without the leading blank and the padding.
std::vector<std::string> message_lines()
{
    char mess[3][80];
    int32_t info = -1;
    TQERR(&mess[0][0], 80, &info);
    std::vector<std::string> lines;
    for (const auto& line : mess) lines.push_back(right_trimmed(std::string(line + 1, 79)));
    return lines;
}

std::string closing(std::string_view routine)
{
    return "The error appeared after a call of \"" + std::string(routine) + "\"";
}

// --- Messages -------------------------------------------------------------------------------

// One copy of a copper liquid named `name` in a group of `copies`, and the solid.
std::string copper_copies(std::string_view name, int copies)
{
    std::ostringstream s;
    s << "Copies of one copper liquid\n"
      << "1 " << copies + 1 << " 0";
    for (int k = 0; k <= copies; ++k) s << " 1";
    s << "\nCu\n63.546\n6 1 2 3 4 5 6\n0\n";
    for (int k = 0; k < copies; ++k) {
        // G(l) = 13000 - 9.6 T J/mol: the liquid melts at 13000/9.6 = 1354.17 K.
        s << name << "\nIDMX\nCu(l)\n1 1 1.0\n6000.0 13000.0 -9.6 0.0 0.0 0.0 0.0\n";
    }
    s << "Cu(s)\n1 1 1.0\n6000.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
    return s.str();
}

struct MessageCase {
    const char* id;
    std::string data;                      // data-file text, or the name of a test data-file
    std::function<int32_t()> call;          // the refused call; returns INFO
    int32_t info;
    std::vector<std::string> lines;         // the three kept lines, trimmed
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.id; }

int32_t phase_by_name(std::string_view name, int32_t* index)
{
    int32_t info = -1;
    *index = -7;
    TQINP(name.data(), static_cast<int64_t>(name.size()), index, &info);
    return info;
}

int32_t pair_fraction_of_phase(int32_t p)
{
    const int32_t one = 1;
    const int32_t two = 2;
    double v = -1.0;
    int32_t info = -1;
    DEVURI(&p, &one, &two, &one, &one, &v, &info);
    return info;
}

const std::string kTruncatedAtPhaseName = "Three copies of one liquid without a gas phase\n"
                                          "1 4 0 1 1 1 1\nCu\n63.546\n6 1 2 3 4 5 6\n0\n";

std::vector<MessageCase> message_cases()
{
    const std::string empty = "No name has been entered (the name given is empty or all blanks)";
    return {
        // The phase name goes in as far as it goes, so the sentence ends after it on one line.
        {"PairFractionsOfAShortNamedPhase", "phase_copies.dat", [] { return pair_fraction_of_phase(1); }, 607,
         {"Mole fractions of pairs or quadruplets are not calculated for LIQUID#1", closing("DEVURI"), ""}},
        // A name of 27 characters does not fit behind line 1 and moves to the second line whole.
        {"PairFractionsOfALongNamedPhase", "long_names.dat", [] { return pair_fraction_of_phase(1); }, 607,
         {"Mole fractions of pairs or quadruplets are not calculated for", "GASEOUS_SILICON_VAPOUR_PHAS",
          closing("DEVURI")}},
        // A value that is not calculated names the phase in as many characters as it has.
        {"MagneticMomentOfAShortNamedPhase", "phase_copies.dat",
         [] {
             const int32_t zero = 0;
             const int32_t one = 1;
             double value = 1.0;
             int32_t number = 0;
             int32_t info = -1;
             TQSETC("IA", 2, &zero, &one, &value, &number, &info);
             const double vals[2] = {0.0, 0.0};
             TQCE(" ", 1, &zero, &zero, vals, &info);
             if (info != 0) return -info;
             double moment = 0.0;
             TQGETR("MM", 2, &one, &zero, &moment, &info);
             return info;
         },
         610, {"The requested parameter is not calculated for LIQUID#1", closing("TQGETR"), ""}},
        {"FiftyFirstSaveName", "phase_copies.dat",
         [] {
             int32_t info = 0;
             for (int k = 1; k <= 50 && info == 0; ++k) {
                 const std::string name = "state " + std::to_string(k);
                 TQYSAV(name.data(), static_cast<int64_t>(name.size()), &info);
             }
             if (info != 0) return -info;
             TQYSAV("state 51", 8, &info);
             return info;
         },
         408, {"The table of save names is full (at most 50 names)", closing("TQYSAV"), ""}},
        // Three phases begin with "": it used to be "<> is not uniquely abbreviated".
        {"BlankPhaseName", "phase_copies.dat",
         [] {
             int32_t p = 0;
             const int32_t info = phase_by_name("   ", &p);
             return p == 0 ? info : -1;
         },
         314, {empty, closing("TQINP"), ""}},
        // The only system component used to be found by the empty name.
        {"EmptyNameOfTheOnlyComponent", "long_names.dat",
         [] {
             int32_t c = -7;
             int32_t info = -1;
             TQINSC("", 0, &c, &info);
             return c == 0 ? info : -1;
         },
         314, {empty, closing("TQINSC"), ""}},
        {"BlankConstituentNameOfTheOnlyConstituent", "phase_copies.dat",
         [] {
             const int32_t p = 1;
             int32_t c = -7;
             int32_t info = -1;
             TQINPC(" ", 1, &p, &c, &info);
             return c == 0 ? info : -1;
         },
         314, {empty, closing("TQINPC"), ""}},
        {"BlankSublatticeConstituentName", "phase_copies.dat",
         [] {
             int32_t p = 1;
             const int32_t l = 1;
             int32_t s = -7;
             int32_t info = -1;
             TQINLC("    ", 4, &p, &l, &s, &info);
             return s == 0 ? info : -1;
         },
         314, {empty, closing("TQINLC"), ""}},
        {"BlankNameOfAPureSublatticeConstituent", "phase_copies.dat",
         [] {
             int32_t p = 4;
             const int32_t l = 1;
             int32_t s = -7;
             int32_t info = -1;
             TQINLC(" ", 1, &p, &l, &s, &info);
             return p == 4 && s == -7 ? info : -1;
         },
         314, {empty, closing("TQINLC"), ""}},
        {"BlankNewComponentName", "phase_copies.dat",
         [] {
             const int32_t c = 1;
             int32_t info = -1;
             TQCNSC(&c, "  ", 2, &info);
             return info;
         },
         314, {empty, closing("TQCNSC"), ""}},
        // The reader stopped before the first phase had a name: no "< >".
        {"ReadFailureBeforeAnyPhaseName", kTruncatedAtPhaseName, [] { return 0; }, 103,
         {"The thermodynamic data-file could not be completely entered due to a read", "error",
          closing("TQRFIL")}},
        {"ReadFailureInANamedPhase", kTruncatedAtPhaseName + "LIQUID\nIDMX\nCu(l)\n", [] { return 0; }, 110,
         {"<LIQUID> could not be completely entered due to a read error", closing("TQRFIL"), ""}},
    };
}

class EdgeMessages : public ::testing::TestWithParam<MessageCase> {
protected:
    void SetUp() override { start_clean(); }
    void TearDown() override { qv::close_all_units(); }
    ScratchDirectory scratch_;
};

TEST_P(EdgeMessages, GiveTheExpectedNumberAndText)
{
    const MessageCase& c = GetParam();
    std::string path;
    if (c.data.find('\n') == std::string::npos) {
        path = data_file(c.data);
    } else {
        path = scratch_.file("case.dat");
        std::ofstream(path) << c.data;
    }
    const int32_t read = read_file(path, false);
    if (c.data.find('\n') != std::string::npos && c.info <= 112) {
        EXPECT_EQ(read, c.info);  // the read itself is the refused call
    } else {
        ASSERT_EQ(read, 0);
        EXPECT_EQ(c.call(), c.info);
    }
    EXPECT_EQ(message_lines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeMessages, ::testing::ValuesIn(message_cases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.id); });

// --- Charges --------------------------------------------------------------------------------

struct ChargeCase {
    int32_t p, c;
    double charge;
};

// The gas carries charges through e(GAS); the aqueous phase stores them, one written as -0.0.
TEST(EdgeValues, ChargesOfUnchargedConstituentsArePositiveZero)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("charged.dat");
    std::ofstream(path) << "Charged species\n"
                           "3 2 2 3 0\n"
                           "H                        O                        e(GAS)\n"
                           "1.00794 15.9994 0.0\n"
                           "6 1 2 3 4 5 6\n"
                           "0\n"
                           "GAS\nIDMX\n"
                           "H2\n1 1 2 0 0\n6000 0 0 0 0 0 0\n"
                           "OH-\n1 1 1 1 1\n6000 -100000 0 0 0 0 0\n"
                           "AQUEOUS\nIDWZ\n"
                           "H2O\n1 1 -0.0 2 1 0\n6000 -285000 0 0 0 0 0\n"
                           "H+\n1 1 1.0 1 0 -1\n6000 0 0 0 0 0 0\n"
                           "OH[-]\n1 1 -1.0 1 1 1\n6000 -230000 0 0 0 0 0\n";
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    for (const ChargeCase& k : {ChargeCase{1, 1, 0.0}, ChargeCase{1, 2, -1.0}, ChargeCase{2, 1, 0.0},
                                ChargeCase{2, 2, 1.0}, ChargeCase{2, 3, -1.0}}) {
        double charge = 7.0;
        int32_t info = -1;
        TQCHAR(&k.p, &k.c, &charge, &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(charge, k.charge) << k.p << ' ' << k.c;
        EXPECT_FALSE(charge == 0.0 && std::signbit(charge)) << k.p << ' ' << k.c << " gives -0";
    }
}

// --- Number fields --------------------------------------------------------------------------

// A threshold of a field form is where the value, rounded to the digits the field shows,
// reaches the next power of ten. The double nearest a decimal threshold lies a little above or
// below it; its field follows the text it rounds to. Decimal expansions of the doubles:
//   0.999995   = 0.99999499999999996724...  (rounds to 0.99999)
//   0.0999995  = 0.09999950000000000505...  (rounds to 0.10000)
//   9.99995    = 9.99995000000000011652...  (rounds to 10.000)
//   99.9995    = 99.9994999999999976125...  (rounds to 99.999)
//   9.995      = 9.99499999999999921840...  (rounds to 9.99)
//   99.995     = 99.9950000000000045474...  (rounds to 100.00)
//   99999.995  = 99999.9949999999953433...  (rounds to 99999.99)
struct NumberFieldCase {
    const char* id;
    double value;
    const char* field;  // the inserted text, its width included
};

void PrintTo(const NumberFieldCase& c, std::ostream* os) { *os << c.id; }

// The text inserted in front of a marker: the field with its blanks, exactly as wide as it is.
template <class Insert>
std::string inserted_field(Insert insert)
{
    qv::text_line_buffer.line.assign(" P =|");
    insert(5);
    const std::string line(qv::text_line_buffer.line.view());
    return line.substr(4, line.find('|') - 4);
}

// format_real_field: "0." and five digits in the 12-wide general field, 1 to 99999.5 in 11
// columns, below 0.1 and from 99999.5 on E 11.4; negative values 12 wide.
const NumberFieldCase kRealFieldCases[] = {
    {"JustBelowOne", 0.999995, " 0.99999    "},
    {"JustAboveOne", std::nextafter(0.999995, 2.0), " 1.0000    "},
    {"TenthAtItsThreshold", 0.0999995, " 0.10000    "},
    {"JustBelowTheTenthThreshold", std::nextafter(0.0999995, 0.0), " 9.9999E-02"},
    {"TenRoundedUp", 9.99995, " 10.000    "},
    {"TenMinusAMillionth", 9.999995, " 10.000    "},
    {"HundredRoundedDown", 99.9995, " 99.999    "},
    {"HundredMinusAFraction", 99.99995, " 100.00    "},
    {"UpperThreshold", 99999.5, " 1.0000E+05"},
    {"JustBelowTheUpperThreshold", std::nextafter(99999.5, 0.0), " 99999.    "},
    {"MinusOneRoundedUpInFourDigits", -0.999995, "  -1.000    "},
    {"JustBeyondMinusOne", std::nextafter(-0.999995, -2.0), " -1.0000    "},
    {"MinusTenRoundedUp", -9.99995, " -10.000    "},
};

class RealFieldAtThresholds : public ::testing::TestWithParam<NumberFieldCase> {};

TEST_P(RealFieldAtThresholds, KeepsItsWidthAndLeadingBlank)
{
    const NumberFieldCase& c = GetParam();
    EXPECT_EQ(inserted_field([&](int column) { qv::format_real_field(qv::RealInsert::in_place, column, c.value, 0); }), c.field);
}

INSTANTIATE_TEST_SUITE_P(Values, RealFieldAtThresholds, ::testing::ValuesIn(kRealFieldCases),
                         [](const ::testing::TestParamInfo<NumberFieldCase>& info) { return std::string(info.param.id); });

// format_real_field_short: F w.2 with one blank before the text, width 5 to 9 (6 to 8 below 0).
const NumberFieldCase kShortFieldCases[] = {
    {"TenRoundedDown", 9.995, " 9.99"},
    {"HundredRoundedUp", 99.995, " 100.00"},
    {"ThousandRoundedUp", 999.995, " 1000.00"},
    {"TenThousandRoundedUp", 9999.995, " 10000.00"},
    {"HundredThousandRoundedDown", 99999.995, " 99999.99"},
    {"OneRoundedDown", 0.995, " 0.99"},
    {"MillionRoundedDownFillsTheField", 999999.994, "999999.99"},
    {"MillionRoundedUpDoesNotFit", 999999.996, "*********"},
    {"MinusTenRoundedDown", -9.995, " -9.99"},
    {"MinusHundredRoundedUp", -99.995, " -100.00"},
    {"MinusThousandRoundedUpFillsTheField", -999.995, "-1000.00"},
    {"MinusTenThousandDoesNotFit", -9999.995, "********"},
    {"SmallNegative", -0.004, " -0.00"},
};

class ShortFieldAtThresholds : public ::testing::TestWithParam<NumberFieldCase> {};

TEST_P(ShortFieldAtThresholds, KeepsItsWidthAndLeadingBlank)
{
    const NumberFieldCase& c = GetParam();
    EXPECT_EQ(inserted_field([&](int column) { qv::format_real_field_short(column, c.value); }), c.field);
}

INSTANTIATE_TEST_SUITE_P(Values, ShortFieldAtThresholds, ::testing::ValuesIn(kShortFieldCases),
                         [](const ::testing::TestParamInfo<NumberFieldCase>& info) { return std::string(info.param.id); });

// The same fields through the settings listing: the pressure line keeps a blank after "=".
TEST(EdgeValues, SettingsListingKeepsTheBlankBeforeAPressureJustBelowOne)
{
    start_clean();
    ASSERT_EQ(qv::testing::read_ascii("phase_copies.dat"), 0);
    ASSERT_EQ(qv::testing::set_condition("P", 0, 0, 0.999995), 0);
    ScratchDirectory scratch;
    const std::string path = scratch.file("listing.txt");
    int32_t info = 0;
    TQOPEN(path.data(), static_cast<int64_t>(path.size()), &kListUnit, &info);
    ASSERT_EQ(info, 0);
    TQCIO("LIST", 4, &kListUnit, &info);
    ASSERT_EQ(info, 0);
    TQSHOW(&info);
    EXPECT_EQ(info, 0);
    TQCLOS(&kListUnit, &info);
    const std::string listing = file_contents(path);
    EXPECT_NE(listing.find("\n P = 0.99999 bar\n"), std::string::npos) << listing;
    qv::close_all_units();
}

// --- Merged copies with long names ----------------------------------------------------------

struct MergedCase {
    const char* id;
    const char* name;
    int copies;
    double temperature;
    const char* phase_line;  // the listed line " PHASE: ..."
};

void PrintTo(const MergedCase& c, std::ostream* os) { *os << c.id; }

// The stored copy names carry "#1".."#3"; a name of 27 characters keeps 25 of them before it.
// The merged suffix follows the name when it ends by column 32; otherwise its long form ends
// where the name ends (column 32 at least), so that no rest of the name stands behind it.
const MergedCase kMergedCases[] = {
    {"ShortNameThreeEmptyCopies", "LIQUID", 3, 1000.0, " PHASE: LIQUID#1;#2;#3               mol"},
    {"LongNameThreeEmptyCopies", "COPPER_RICH_LIQUID_SOLUTION", 3, 1000.0,
     " PHASE: COPPER_RICH_LIQUID_#1;#2;#3  mol"},
    {"LongNameTwoEmptyCopies", "COPPER_RICH_LIQUID_SOLUTION", 2, 1000.0, " PHASE: COPPER_RICH_LIQUID_SOL#1;#2  mol"},
    {"NameEndingInColumn33", "COPPER_RICH_LIQUID_SOLN", 3, 1000.0, " PHASE: COPPER_RICH_LIQUI#1;#2;#3    mol"},
    {"NameEndingInColumn32", "COPPER_RICH_LIQUID_SOL", 2, 1000.0, " PHASE: COPPER_RICH_LIQUID_#1;#2     mol"},
    {"LongNameThreePresentCopies", "COPPER_RICH_LIQUID_SOLUTION", 3, 2000.0,
     " PHASE: COPPER_RICH_LIQUI#1(;#2;#3)  mol"},
    {"LongNameTwoPresentCopies", "COPPER_RICH_LIQUID_SOLUTION", 2, 2000.0,
     " PHASE: COPPER_RICH_LIQUID_S#1(;#2)  mol"},
};

class MergedCopies : public ::testing::TestWithParam<MergedCase> {};

TEST_P(MergedCopies, KeepThePhaseLineLayout)
{
    const MergedCase& c = GetParam();
    ScratchDirectory scratch;
    const std::string path = scratch.file("copies.dat");
    std::ofstream(path) << copper_copies(c.name, c.copies);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    ASSERT_EQ(qv::testing::set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", -1, 1, 1.0), 0);

    const std::string listing_path = scratch.file("table.txt");
    int32_t info = 0;
    TQOPEN(listing_path.data(), static_cast<int64_t>(listing_path.size()), &kListUnit, &info);
    ASSERT_EQ(info, 0);
    TQCIO("LIST", 4, &kListUnit, &info);
    ASSERT_EQ(info, 0);
    const int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    TQCEL(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    TQCLOS(&kListUnit, &info);
    const std::string table = file_contents(listing_path);
    const std::size_t at = table.find(" PHASE: ");
    ASSERT_NE(at, std::string::npos) << table;
    EXPECT_EQ(table.substr(at, table.find('\n', at) - at), c.phase_line) << table;
    // The copies are merged: no second phase line.
    EXPECT_EQ(table.find(" PHASE: ", at + 1), std::string::npos) << table;

    // Cu(l): G = 13000 - 9.6 T in each copy; Cu(s): G = 0.
    std::vector<qv::testing::CertifiedConstituent> system;
    char name[32];
    for (int32_t p = 1; p <= c.copies; ++p) {
        TQGNP(&p, name, sizeof name, &info);
        ASSERT_EQ(info, 0);
        system.push_back({right_trimmed(std::string(name, sizeof name)), "Cu(l)", {1.0}, 13000.0, -9.6});
    }
    system.push_back({"Cu(s)", "Cu(s)", {1.0}, 0.0, 0.0});
    qv::testing::expect_certificate(system, {1.0}, c.temperature);
    qv::close_all_units();
}

INSTANTIATE_TEST_SUITE_P(Names, MergedCopies, ::testing::ValuesIn(kMergedCases),
                         [](const ::testing::TestParamInfo<MergedCase>& info) { return std::string(info.param.id); });

}  // namespace
