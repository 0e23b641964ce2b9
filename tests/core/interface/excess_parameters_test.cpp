// The excess parameters of a phase: rows, counts and values read from the fixtures, and
// parameters added with TQAPAR, in a phase and its miscibility-gap copy.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/quasichemical_tables.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::load;
using testing::phase_index;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

// Exercises the routines that count, list, read and add the excess parameters of a phase, and
// compares their results with rows and numbers worked out from the fixtures. Small helpers turn
// the pointer-based calls into functions returning values; the overloads without an info argument
// also expect the call to succeed. The loaded system is global state, so a fixture is loaded
// before phases are looked up or parameters touched, and is loaded again wherever a loop adds
// parameters. The later tests add parameters through TQAPAR, check the stored tables directly, and
// then recalculate equilibria to see that old terms survive and new ones take effect.
constexpr int kRowWidth = 156;

// The core's phase of a caller's phase index.
int internal(std::int32_t p) { return p + system_counts.phase_offset; }
// Gas constant in J/(mol K). The binodal, the expected Gibbs energies and the tolerances use it,
// and the regular-solution test also builds a coefficient from it, so changing a digit shifts all
// of these together.
constexpr double kR = 8.31451;

// The option goes in as pointer and length, without relying on a terminating null. The count
// starts at -1, and whatever the call leaves there is returned even when info reports a refusal,
// so callers of this overload must look at info before using the number.
std::int32_t count_parameters(std::int32_t p, const std::string& option, std::int32_t* info)
{
    std::int32_t n = -1;
    TQNPAR(&p, option.data(), static_cast<std::int64_t>(option.size()), &n, info);
    return n;
}

// For calls that must succeed. The check is an EXPECT, so a refusal is recorded and the test goes
// on with the returned count.
std::int32_t count_parameters(std::int32_t p, const std::string& option)
{
    std::int32_t info = 0;
    const std::int32_t n = count_parameters(p, option, &info);
    EXPECT_EQ(info, 0);
    return n;
}

// The rows of TQLPAR, each cut to its length.
std::vector<std::string> list_rows(std::int32_t p, const std::string& option, std::int32_t* info)
{
    // TQLPAR is told the width of a row but not how many rows fit, so the buffer is sized for the
    // largest possible number of coefficients. The '#' filling makes a character the routine left
    // unwritten show up in the comparison.
    std::vector<char> rows(static_cast<std::size_t>(kMaxExcessCoefficients) * kRowWidth, '#');
    // A length left at -1 would become a huge size below and make the string constructor throw, so
    // an unset length cannot pass for an empty row.
    std::vector<std::int32_t> lengths(kMaxExcessCoefficients, -1);
    std::int32_t nopar = -1;
    TQLPAR(&p, option.data(), static_cast<std::int64_t>(option.size()), &nopar, rows.data(), kRowWidth, lengths.data(),
           info);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < nopar; ++i) {
        // Rows lie one after the other at a fixed distance of 156 characters without terminators:
        // row 1 starts at offset 0, row 2 at 156. The stored length cuts off the padding.
        out.emplace_back(rows.data() + static_cast<std::ptrdiff_t>(i) * kRowWidth, static_cast<std::size_t>(lengths[i]));
    }
    // On a refusal the routine has to overwrite the starting -1 with 0, and the function then
    // returns an empty list. Refusal tests therefore check this too when they call this overload.
    if (*info != 0) EXPECT_EQ(nopar, 0);
    return out;
}

std::vector<std::string> list_rows(std::int32_t p, const std::string& option)
{
    std::int32_t info = 0;
    auto rows = list_rows(p, option, &info);
    EXPECT_EQ(info, 0);
    return rows;
}

// The value table of one parameter: one row per expression, one column per coefficient. It starts
// zeroed, so a refused call cannot show values of an earlier one.
struct Values {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::array<double, 20 * 18> vala{};
    // Indexes are 1-based and the table is stored by columns with a fixed stride of 20, whatever
    // the number of rows in use: at(2, 1) is element 1, at(1, 2) is element 20 and at(1, 14) is
    // element 260. There is no range check, so i must stay within 1 to 20 and j within 1 to 18.
    double at(int i, int j) const { return vala[static_cast<std::size_t>((i - 1) + 20 * (j - 1))]; }
};

// x is the 1-based position of the parameter in the listing for the same option, so "G" 2 and "M"
// 2 are different parameters.
Values get_values(std::int32_t p, const std::string& option, std::int32_t x, std::int32_t* info)
{
    Values v;
    TQGPAR(&p, option.data(), static_cast<std::int64_t>(option.size()), &x, &v.rows, &v.columns, v.vala.data(), info);
    return v;
}

// The arguments are copies, so anything TQAPAR writes back into the entries is lost here. Tests
// that check the returned entries call TQAPAR themselves.
std::int32_t add_parameter(std::int32_t p, const std::string& option, std::int32_t pcode,
                           std::array<std::int32_t, 10> entries, std::int32_t noexpr)
{
    std::int32_t info = 0;
    TQAPAR(&p, option.data(), static_cast<std::int64_t>(option.size()), &pcode, entries.data(), &noexpr, &info);
    return info;
}

// ---------------------------------------------------------------------------------------------
// Rows worked out by hand from the parameter blocks of the fixtures.

struct RowCase {
    const char* file;
    const char* phase;
    const char* option;
    // Expected texts in listing order; element 0 is parameter 1.
    std::vector<std::string> rows;
};

class ParameterRows : public ::testing::TestWithParam<RowCase> {};

// Reads the same parameters in three ways, as a count, as a whole list and one at a time, so that
// the three routines must agree on number, order and text.
TEST_P(ParameterRows, ListAndSingleRowsMatchTheHandTexts)
{
    const RowCase& c = GetParam();
    load(c.file);
    const std::int32_t p = phase_index(c.phase);
    EXPECT_EQ(count_parameters(p, c.option), static_cast<std::int32_t>(c.rows.size()));
    EXPECT_EQ(list_rows(p, c.option), c.rows);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // Left uninitialised on purpose of the check below: the blanks behind the text must come
        // from TQIPAR. The assertion on info comes before the length is used, because a refused
        // call may leave it at -1.
        char row[kRowWidth];
        std::int32_t length = -1;
        std::int32_t noexpr = -1;
        std::int32_t info = 0;
        std::int32_t x = static_cast<std::int32_t>(i + 1);
        // The option length is fixed at 1, so the cases in this suite can only use one-letter
        // options.
        TQIPAR(&p, c.option, 1, &x, row, kRowWidth, &length, &noexpr, &info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(std::string(row, static_cast<std::size_t>(length)), c.rows[i]);
        // The rest of the row is blank.
        EXPECT_EQ(std::string(row + length, static_cast<std::size_t>(kRowWidth - length)),
                  std::string(static_cast<std::size_t>(kRowWidth - length), ' '));
        EXPECT_GE(noexpr, 1);
    }
}

// A row starts with the parameter number in four columns and a colon, then "*2" for a binary or
// "*3" for a ternary, then the constituent numbers in parentheses. The numbering runs on through
// the sublattices: with three constituents on the first, the second starts at (4), as in the
// SPINEL rows.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ParameterRows,
    ::testing::Values(
        // Redlich-Kister liquid: binary, ternary, binary of two value sets; magnetic binary and ternary.
        RowCase{"gas_liquid_magnetic.dat", "LIQUID", "G",
                {"   1: *2 (1)-(2)", "   2: *3 (1)-(2)-(3)", "   3: *2 (1)-(3)"}},
        RowCase{"gas_liquid_magnetic.dat", "LIQUID", "M", {"   1: *2 (1)-(2)", "   2: *3 (1)-(2)-(3)"}},
        // Two sublattices: kind T - 2 + 1, " : " before the second sublattice.
        RowCase{"sublattices.dat", "SPINEL", "G", {"   1: *2 (1)-(2) : (4)", "   2: *2 (1)-(3) : (5)"}},
        RowCase{"sublattices.dat", "SUBST", "G", {"   1: *2 (1)-(2) : (3)"}},
        // Pair fractions: (x1)^[x3]-(x2)^[x4] : (x6).
        RowCase{"pair_fraction_salt.dat", "SALT", "G", {"   1: *2 (1)^[2]-(2)^[1] : (3)"}},
        // Quadruplets: Guts with e = 4 (second sublattice), Bragg-Williams with e = 2.
        RowCase{"quadruplet_liquid.dat", "OXYSULFIDE", "G",
                {"   1: *2 (1)^[1]-(2)^[0] : (3) (Guts)", "   2: *2 (1) : (3)^[0]-(4)^[0] (Bragg-Williams)"}},
        // Power products: exponents after each constituent.
        RowCase{"power_product_liquid.dat", "LIQUID", "G",
                {"   1: *2 (1)^[2]-(2)^[1]", "   2: *2 (1)^[1]-(3)^[1]", "   3: *2 (2)^[1]-(3)^[2]",
                 "   4: *3 (1)^[1]-(2)^[1]-(3)^[1]"}},
        RowCase{"pair_liquid.dat", "LIQUID", "G", {"   1: *2 (1)^[1]-(2)^[0]"}},
        // Cell model: (x1)^x3-(x2) {T}; the " QSOL " pair list.
        RowCase{"cell_slag.dat", "SLAG", "G", {"   1: *1 (1)^0-(3) {1}", "   2: *1 (1)^1-(3) {1}"}},
        RowCase{"cell_slag.dat", "OXYSULFIDE", "G", {"   1: *2 (1)^[1]-(2)^[0]"}},
        RowCase{"hoch_liquid.dat", "LIQUID", "G", {"   1: *2 (1)-(2) {3}"}}));

TEST(ParameterRowsWidth, WideNumbersShiftTheRowAndSingleColumnsOverflowToAnAsterisk)
{
    load("power_product_liquid.dat");
    const std::int32_t p = phase_index("LIQUID");
    // Slots are numbered across the phases of the system, and the tables are indexed by the core's
    // phase number, hence the offset added to the caller's index.
    const int slot = excess_parameter_data.first_parameter[p + system_counts.phase_offset];
    // Constituent 12 widens its parentheses by one column; 12345 by four; exponents 12 and -1
    // take one column each, as asterisks.
    loaded_system.excess_parameter_data.parameter_constituents(slot, 2) = 12;
    loaded_system.excess_parameter_data.parameter_constituents(slot, 3) = 12;
    EXPECT_EQ(list_rows(p, "G")[0], "   1: *2 (1)^[*]-(12)^[1]");
    // The exponent 12 written before is still in column 3, so both exponents now print as an
    // asterisk while the constituent number is printed in full.
    loaded_system.excess_parameter_data.parameter_constituents(slot, 1) = 12345;
    loaded_system.excess_parameter_data.parameter_constituents(slot, 4) = -1;
    EXPECT_EQ(list_rows(p, "G")[0], "   1: *2 (12345)^[*]-(12)^[*]");
}

// ---------------------------------------------------------------------------------------------
// Values.

TEST(ParameterValues, ExpressionsAndSecondSetsAsTheDataFileGivesThem)
{
    load("gas_liquid_magnetic.dat");
    const std::int32_t p = phase_index("LIQUID");
    std::int32_t info = 0;
    // Two expressions of two coefficients each give a 2 by 2 table. The numbers are compared
    // exactly because they are expected back just as they were read, without scaling or
    // arithmetic.
    Values v = get_values(p, "G", 1, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.at(1, 1), -12054.0);
    EXPECT_EQ(v.at(1, 2), 3.27);
    EXPECT_EQ(v.at(2, 1), 11082.0);
    EXPECT_EQ(v.at(2, 2), -4.45);
    // A ternary of one expression stands for three equal ones.
    v = get_values(p, "G", 2, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(v.at(i, 1), 5000.0);
    // Code 102: the second value set follows in columns K + 1 to 2K.
    v = get_values(p, "G", 3, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.columns, 4);
    EXPECT_EQ(v.at(1, 1), 100.0);
    EXPECT_EQ(v.at(1, 2), 1.0);
    EXPECT_EQ(v.at(1, 3), 200.0);
    EXPECT_EQ(v.at(1, 4), 2.0);
    v = get_values(p, "M", 2, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 3);
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.at(3, 1), 100.0);
    EXPECT_EQ(v.at(3, 2), 0.1);
}

TEST(ParameterValues, QuadrupletParametersAddTwelveValuesToTheFirstRow)
{
    load("quadruplet_liquid.dat");
    std::int32_t info = 0;
    const Values v = get_values(phase_index("OXYSULFIDE"), "G", 1, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 1);
    // Two coefficients of the expression plus six pairs of further values make 14 columns, all in
    // row 1.
    EXPECT_EQ(v.columns, 14);
    EXPECT_EQ(v.at(1, 1), -1000.0);
    EXPECT_EQ(v.at(1, 2), 1.0);
    // Pair m sits in columns 2m + 1 and 2m + 2: pair 1 in columns 3 and 4, pair 6 in columns 13
    // and 14.
    for (int m = 1; m <= 6; ++m) {
        EXPECT_EQ(v.at(1, 2 + 2 * m - 1), 0.0);
        EXPECT_EQ(v.at(1, 2 + 2 * m), 1.0);
    }
}

TEST(ParameterQueries, RefusalsOfTheReadRoutines)
{
    load("gas_liquid_magnetic.dat");
    const std::int32_t gas = phase_index("GAS");
    const std::int32_t liquid = phase_index("LIQUID");
    std::int32_t info = 0;
    // A phase without parameters: 0 counted; 1008/1009 for the list and values, 1022 for one row.
    EXPECT_EQ(count_parameters(gas, "G"), 0);
    EXPECT_EQ(count_parameters(gas, "M"), 0);
    // This overload also expects a row count of 0 whenever info is not 0, so the refusal is
    // checked for its output as well as its number.
    list_rows(gas, "G", &info);
    EXPECT_EQ(info, 1008);
    list_rows(gas, "M", &info);
    EXPECT_EQ(info, 1009);
    get_values(gas, "M", 1, &info);
    EXPECT_EQ(info, 1009);
    char row[kRowWidth];
    std::int32_t length = 0;
    std::int32_t noexpr = 0;
    std::int32_t x = 1;
    TQIPAR(&gas, "G", 1, &x, row, kRowWidth, &length, &noexpr, &info);
    EXPECT_EQ(info, 1022);
    // Indexes of parameters: 0 and one past the last (parameters counted, not slots).
    for (std::int32_t bad : {0, 4}) {
        get_values(liquid, "G", bad, &info);
        EXPECT_EQ(info, 1021) << bad;
        TQIPAR(&liquid, "G", 1, &bad, row, kRowWidth, &length, &noexpr, &info);
        EXPECT_EQ(info, 1022) << bad;
    }
    // Option and phases.
    count_parameters(liquid, "X", &info);
    EXPECT_EQ(info, 201);
    count_parameters(9, "G", &info);
    EXPECT_EQ(info, 402);
    // A pure solid has a valid phase index but gets the same 402 as an index beyond the last
    // phase. TQNEXC is more lenient and answers with zero designations.
    const std::int32_t solid = phase_index("Fe(s)");
    count_parameters(solid, "G", &info);
    EXPECT_EQ(info, 402);
    std::int32_t nexc = -1;
    TQNEXC(&solid, &nexc, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nexc, 0);
    std::array<std::int32_t, 4> n{};
    std::array<std::int32_t, 3> t{};
    std::array<std::int32_t, 3> a{};
    // With no designations an index of 1 is out of range too, yet the answer is 402 and not 1022:
    // the phase is judged before the index.
    std::int32_t e = 1;
    TQEKTM(&solid, &e, n.data(), t.data(), a.data(), &info);
    EXPECT_EQ(info, 402);
}

TEST(ParameterQueries, BinaryDataRefusesTheParameterRoutines)
{
    // A file read as binary data carries no ASCII flag.
    load("gas_liquid_magnetic.dat");
    // Only the flag changes; the system stays loaded as ASCII data and phase_index still finds its
    // phases, so the 1000 can only come from the flag.
    loaded_system.data_file_flags.ascii_flag = false;
    std::int32_t info = 0;
    count_parameters(phase_index("LIQUID"), "G", &info);
    EXPECT_EQ(info, 1000);
    EXPECT_EQ(add_parameter(phase_index("LIQUID"), "BG", 2, {1, 2}, 1), 1000);
}

// ---------------------------------------------------------------------------------------------
// Ternary designations.

struct Designation {
    // n holds the three constituents and, for a phase with two sublattices, the member of the
    // other one, otherwise 0. t and a have one element per pair in the order 1-2, 1-3, 2-3: type 1
    // for K, 2 for M and 3 for t followed by a constituent, whose number then stands in a; for the
    // other types a is -1.
    std::array<std::int32_t, 4> n{};
    std::array<std::int32_t, 3> t{};
    std::array<std::int32_t, 3> a{};
};

Designation designation(std::int32_t p, std::int32_t e, std::int32_t* info)
{
    Designation d;
    TQEKTM(&p, &e, d.n.data(), d.t.data(), d.a.data(), info);
    return d;
}

TEST(TernaryDesignations, MarksAsTypesAndAsymmetricConstituents)
{
    load("pair_liquid.dat");
    const std::int32_t p = phase_index("LIQUID");
    std::int32_t info = 0;
    std::int32_t nexc = -1;
    TQNEXC(&p, &nexc, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(nexc, 1);
    // "1 2 3" with t3 for 1-2, M for 1-3 and K for 2-3.
    const Designation d = designation(p, 1, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(d.n, (std::array<std::int32_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ(d.t, (std::array<std::int32_t, 3>{3, 2, 1}));
    EXPECT_EQ(d.a, (std::array<std::int32_t, 3>{3, -1, -1}));
    // The phase has one designation, so 0 and 2 are the nearest indexes on either side of the
    // valid range.
    for (std::int32_t bad : {0, 2}) {
        designation(p, bad, &info);
        EXPECT_EQ(info, 1022) << bad;
    }
}

TEST(TernaryDesignations, SublatticePhasesCountOneDesignationPerMemberOfTheOtherSublattice)
{
    load("sublattices.dat");
    const std::int32_t p = phase_index("SPINEL");
    std::int32_t info = 0;
    std::int32_t nexc = -1;
    TQNEXC(&p, &nexc, &info);
    // One ternary on the first sublattice times the two members of the second, constituents 4 and
    // 5, gives two designations. They share their first three constituents and differ in the
    // fourth.
    ASSERT_EQ(nexc, 2);
    // M for 1-2, t1 for 1-3, k for 2-3; completed by O-2 (4) and Va (5).
    const Designation first = designation(p, 1, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(first.n, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(first.t, (std::array<std::int32_t, 3>{2, 3, 1}));
    EXPECT_EQ(first.a, (std::array<std::int32_t, 3>{-1, 1, -1}));
    EXPECT_EQ(designation(p, 2, &info).n, (std::array<std::int32_t, 4>{1, 2, 3, 5}));
}

// ---------------------------------------------------------------------------------------------
// Adding parameters.

// Everything TQAPAR may write, to compare before and after a refused call.
struct ExcessSnapshot {
    // The member initialisers copy the global tables at the moment of construction, so writing
    // ExcessSnapshot{} later takes a fresh picture to compare with an earlier one.
    ExcessParameterData data = excess_parameter_data;
    ParameterIndexTables index = parameter_index_tables;
    SubqModelData subq = subq_model_data;
    bool operator==(const ExcessSnapshot& o) const
    {
        // Compared byte by byte, so a stored -0.0 in place of 0.0 already counts as a change. This
        // needs tables that hold their data directly; with a pointer inside, only the address
        // would be compared.
        return std::memcmp(&data, &o.data, sizeof data) == 0 && std::memcmp(&index, &o.index, sizeof index) == 0 &&
               std::memcmp(&subq, &o.subq, sizeof subq) == 0;
    }
};

TEST(AddParameter, BinaryRedlichKisterParameterComesLastWithZeroValues)
{
    load("gas_liquid_magnetic.dat");
    const std::int32_t p = phase_index("LIQUID");
    ASSERT_EQ(add_parameter(p, "BG", 2, {2, 3}, 3), 0);
    EXPECT_EQ(count_parameters(p, "G"), 4);
    const auto rows = list_rows(p, "G");
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[3], "   4: *2 (2)-(3)");
    std::int32_t info = 0;
    const Values v = get_values(p, "G", 4, &info);
    ASSERT_EQ(info, 0);
    // The three expressions asked for become three rows, one for each zeroed expression.
    EXPECT_EQ(v.rows, 3);
    EXPECT_EQ(v.columns, 2);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(v.at(i, 1), 0.0);
        EXPECT_EQ(v.at(i, 2), 0.0);
    }
    // The parameters before it keep their values.
    EXPECT_EQ(get_values(p, "G", 3, &info).at(1, 3), 200.0);
}

TEST(AddParameter, TernaryParametersTakeThreeExpressions)
{
    // The ternary term reads three consecutive values, so one expression becomes three, as a
    // data-file's does.
    for (std::int32_t noexpr : {1, 2, 5}) {
        // Loaded again for each count, because a parameter added in the previous round would make
        // the new one number 5 instead of 4.
        load("gas_liquid_magnetic.dat");
        const std::int32_t p = phase_index("LIQUID");
        ASSERT_EQ(add_parameter(p, "TG", 3, {1, 2, 3}, noexpr), 0) << noexpr;
        std::int32_t info = 0;
        EXPECT_EQ(get_values(p, "G", 4, &info).rows, 3) << noexpr;
        EXPECT_EQ(list_rows(p, "G")[3], "   4: *3 (1)-(2)-(3)");
    }
}

TEST(AddParameter, MagneticParameterIsCountedSeparately)
{
    load("gas_liquid_magnetic.dat");
    const std::int32_t p = phase_index("LIQUID");
    ASSERT_EQ(add_parameter(p, "BM", 2, {1, 3}, 2), 0);
    // The fixture has two magnetic and three Gibbs energy parameters. Adding to one kind raises
    // that count to 3 and must leave the other at 3.
    EXPECT_EQ(count_parameters(p, "M"), 3);
    EXPECT_EQ(count_parameters(p, "G"), 3);
    EXPECT_EQ(list_rows(p, "M")[2], "   3: *2 (1)-(3)");
    std::int32_t info = 0;
    const Values v = get_values(p, "M", 3, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.at(2, 1), 0.0);
}

TEST(AddParameter, SublatticeAndModelFamilies)
{
    struct Case {
        const char* file;
        const char* phase;
        const char* option;
        std::int32_t pcode;
        // The order of the entries depends on the model. For the "TG" case {1, 2, 3, 1, 2, 1} the
        // first three are constituents and the next three their exponents, giving
        // (1)^[1]-(2)^[2]-(3)^[1]. For the "GQ" case entries 1 to 4 are constituents, the repeated
        // 3 is printed once, and entries 5 and 6 are the exponents 1 and 0.
        std::array<std::int32_t, 10> entries;
        // TQAPAR may write its third entry back. The slag case passes 7 and expects 1, the
        // exponent shown in its row; in the other cases the entry comes back as it was given.
        std::int32_t entry_3_after;
        std::string row;
    };
    const Case cases[] = {
        {"sublattices.dat", "SPINEL", "BG", 3, {2, 3, 5}, 5, "   3: *2 (2)-(3) : (5)"},
        {"sublattices.dat", "SPINEL", "RG", 4, {1, 2, 4, 5}, 4, "   3: *R (1)-(2) : (4)-(5)"},
        {"pair_fraction_salt.dat", "SALT", "BG", 6, {1, 2, 1, 2, 0, 3}, 1, "   2: *2 (1)^[1]-(2)^[2] : (3)"},
        {"cell_slag.dat", "SLAG", "21", 2, {2, 3, 7}, 1, "   3: *2 (2)^1-(3) {2}"},
        {"cell_slag.dat", "OXYSULFIDE", "BG", 4, {1, 3, 2, 0}, 2, "   2: *2 (1)^[2]-(3)^[0]"},
        {"power_product_liquid.dat", "LIQUID", "TG", 6, {1, 2, 3, 1, 2, 1}, 3, "   5: *3 (1)^[1]-(2)^[2]-(3)^[1]"},
        {"quadruplet_liquid.dat", "OXYSULFIDE", "RQ", 10, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}, 3,
         "   3: *R (1)-(2) : (3)-(4) (Reciprocal)"},
        {"quadruplet_liquid.dat", "OXYSULFIDE", "GQ", 110, {1, 2, 3, 3, 1, 0, 0, 0, 4, 0}, 3,
         "   3: *2 (1)^[1]-(2)^[0] : (3) (Guts)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.option);
        load(c.file);
        const std::int32_t p = phase_index(c.phase);
        const std::int32_t before = count_parameters(p, "G");
        // The case table is const, and the routine needs an array it can write to.
        std::array<std::int32_t, 10> entries = c.entries;
        std::int32_t pcode = c.pcode;
        std::int32_t noexpr = 1;
        std::int32_t info = 0;
        TQAPAR(&p, c.option, static_cast<std::int64_t>(std::strlen(c.option)), &pcode, entries.data(), &noexpr, &info);
        ASSERT_EQ(info, 0) << testing::kept_message();
        EXPECT_EQ(entries[2], c.entry_3_after);
        EXPECT_EQ(count_parameters(p, "G"), before + 1);
        EXPECT_EQ(list_rows(p, "G").back(), c.row);
    }
}

TEST(AddParameter, GutsCodeWithSecondSetAndNewValues)
{
    load("quadruplet_liquid.dat");
    const std::int32_t p = phase_index("OXYSULFIDE");
    // Seven expressions are asked for, but a quadruplet parameter keeps a single row, as the check
    // of the rows below shows.
    ASSERT_EQ(add_parameter(p, "GQ", 110, {1, 2, 3, 3, 1, 0, 0, 0, 4, 0}, 7), 0);
    const int slot = excess_parameter_data.last_parameter[internal(p)];
    // The 100 in code 110 marks a second value set and the 10 is the number of entries. The stored
    // type code keeps the mark and becomes 103.
    EXPECT_EQ(excess_parameter_data.parameter_type_code[slot], 103);
    EXPECT_EQ(parameter_index_tables.quadruplet_parameter_tag[slot], 'G');
    // Value set A starts 1, 2 in the two entries of the term list, the rest 0; B and C 0.
    std::int32_t info = 0;
    const Values v = get_values(p, "G", 3, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.columns, 14);
    // After the two zero coefficients the value set fills columns 3 to 14 in pairs: the 1 is in
    // column 4 and the 2 in column 6, the second member of the first two pairs.
    const double expected[14] = {0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 1; j <= 14; ++j) EXPECT_EQ(v.at(1, j), expected[j - 1]) << j;
}

TEST(AddParameter, PitzerParameterStartsWithAlphaZero)
{
    load("aqueous_water.dat");
    const std::int32_t p = phase_index("AQUEOUS");
    const std::int32_t before = count_parameters(p, "G");
    std::array<std::int32_t, 10> entries{2, 3, 9};
    std::int32_t pcode = 2;
    // Zero expressions are accepted for this parameter, while a Redlich-Kister binary with the
    // same count is refused with 1024.
    std::int32_t noexpr = 0;
    std::int32_t info = 0;
    TQAPAR(&p, "B1", 2, &pcode, entries.data(), &noexpr, &info);
    ASSERT_EQ(info, 0) << testing::kept_message();
    // The 9 passed in is replaced by 1, the number that the row shows in braces.
    EXPECT_EQ(entries[2], 1);
    const int slot = excess_parameter_data.last_parameter[internal(p)];
    EXPECT_EQ(excess_parameter_data.parameter_additional_value[slot], 0.0);
    const auto rows = list_rows(p, "G");
    ASSERT_EQ(static_cast<std::int32_t>(rows.size()), before + 1);
    // One blank fewer from number 10 on keeps the number right-aligned in its four columns.
    EXPECT_EQ(rows.back(), std::string(rows.size() < 10 ? "   " : "  ") + std::to_string(before + 1) +
                               ": *2 (2)-(3) {1} alpha =  0.0000");
}

TEST(AddParameter, RefusalsReportTheirErrorAndChangeNothing)
{
    struct Case {
        const char* file;
        const char* phase;
        const char* option;
        std::int32_t pcode;
        std::array<std::int32_t, 10> entries;
        std::int32_t noexpr;
        std::int32_t error;
        // A part of the message that must be present. An empty text is found in any message, so
        // for those cases only the error number is tested.
        const char* insert;  // in the kept message
    };
    // The number in the message is not always the code passed in. Code 4 for a ternary with
    // exponents reports 2, the constituents that four entries allow, and code 100 reports 0, what
    // remains once the mark for a second value set is taken off.
    const Case cases[] = {
        {"gas_liquid_magnetic.dat", "LIQUID", "BG", 3, {1, 2}, 3, 1022, "(= 3)"},
        {"gas_liquid_magnetic.dat", "LIQUID", "BG", 2, {1, 2}, 0, 1024, "(= 0)"},
        {"gas_liquid_magnetic.dat", "LIQUID", "BG", 2, {1, 2}, 21, 1024, "(= 21)"},
        {"gas_liquid_magnetic.dat", "LIQUID", "RG", 3, {1, 2, 3}, 1, 201, "RG"},
        {"gas_liquid_magnetic.dat", "LIQUID", "BQ", 10, {1, 2}, 1, 201, "BQ"},
        {"gas_liquid_magnetic.dat", "LIQUID", "XX", 2, {1, 2}, 1, 201, "XX"},
        {"gas_liquid_magnetic.dat", "LIQUID", "BG", 2, {1, 5}, 1, 403, "(= 5)"},
        {"gas_liquid_magnetic.dat", "LIQUID", "BG", 2, {2, 2}, 1, 1020, "(= 2)"},
        {"gas_liquid_magnetic.dat", "IDEAL_LIQUID", "BG", 2, {1, 2}, 1, 402, ""},
        {"gas_liquid_magnetic.dat", "Fe(s)", "BG", 2, {1, 2}, 1, 402, ""},
        {"gas_liquid_magnetic.dat", "GAS", "BM", 2, {1, 2}, 1, 402, ""},
        {"pair_fraction_salt.dat", "SALT", "BM", 3, {1, 2, 3}, 1, 1009, ""},
        {"hoch_liquid.dat", "LIQUID", "BG", 2, {1, 2}, 1, 402, ""},
        {"sublattices.dat", "SPINEL", "BG", 3, {1, 2, 9}, 1, 1023, "(= 9)"},
        {"sublattices.dat", "SPINEL", "BG", 3, {1, 2, 3}, 1, 1020, ""},
        {"sublattices.dat", "SPINEL", "RG", 4, {1, 2, 3, 4}, 1, 1020, ""},
        {"pair_fraction_salt.dat", "SALT", "BG", 6, {1, 2, 0, 2, 0, 3}, 1, 1020, "(= 0)"},
        {"pair_fraction_salt.dat", "SALT", "BG", 6, {1, 2, 1, 2, 1, 3}, 1, 1020, "(= 1)"},
        {"quadruplet_liquid.dat", "OXYSULFIDE", "HQ", 10, {1, 2, 3, 4, 1}, 1, 1020, "(= 1)"},
        {"quadruplet_liquid.dat", "OXYSULFIDE", "BQ", 9, {1, 2, 3, 4}, 1, 1022, "(= 9)"},
        {"quadruplet_liquid.dat", "OXYSULFIDE", "BG", 10, {1, 2, 3, 4}, 1, 201, "BG"},
        {"power_product_liquid.dat", "LIQUID", "BG", 4, {1, 2, 0, 1}, 1, 1020, "(= 0)"},
        {"power_product_liquid.dat", "LIQUID", "TG", 4, {1, 2, 1, 1}, 1, 1022, "(= 2)"},
        {"power_product_liquid.dat", "LIQUID", "RG", 10, {1, 2, 3, 4, 1, 1, 1, 1}, 1, 201, "RG"},
        {"pair_liquid.dat", "LIQUID", "BG", 4, {1, 2, 1, 1}, 1, 1020, ""},
        {"cell_slag.dat", "OXYSULFIDE", "BG", 100, {1}, 1, 1022, "(= 0)"},
        {"cell_slag.dat", "SLAG", "BG", 2, {1, 3}, 1, 201, "BG"},
        {"aqueous_water.dat", "AQUEOUS", "B1", 3, {1, 2}, 1, 1022, "(= 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.phase + " " + c.option);
        load(c.file);
        const std::int32_t p = phase_index(c.phase);
        // Some of these phases refuse to be counted at all, such as the pure solid, so info is
        // ignored here. The returned number only has to be the same before and after the call.
        std::int32_t scratch = 0;
        const std::int32_t gibbs = count_parameters(p, "G", &scratch);
        // Taken after loading and just before the call, so that a difference can only come from
        // TQAPAR.
        const auto before = std::make_unique<ExcessSnapshot>();
        std::array<std::int32_t, 10> entries = c.entries;
        std::int32_t pcode = c.pcode;
        std::int32_t noexpr = c.noexpr;
        std::int32_t info = 0;
        TQAPAR(&p, c.option, static_cast<std::int64_t>(std::strlen(c.option)), &pcode, entries.data(), &noexpr, &info);
        EXPECT_EQ(info, c.error);
        EXPECT_NE(testing::kept_message().find(c.insert), std::string::npos) << testing::kept_message();
        EXPECT_EQ(entries, c.entries);
        EXPECT_TRUE(*before == ExcessSnapshot{});
        EXPECT_EQ(count_parameters(p, "G", &scratch), gibbs);
    }
}

TEST(AddParameter, RefusedWhenTheSlotListsAreFull)
{
    load("minimiser_regular_gap.dat");
    // Each call takes 20 slots in each of the two copies; the shared list has room for 499.
    int added = 0;
    // The loop ends at the first refusal, whose number is checked next, and counts the calls that
    // succeeded before it.
    std::int32_t info = 0;
    while ((info = add_parameter(1, "BG", 2, {1, 2}, 20)) == 0) ++added;
    EXPECT_EQ(info, 1024);
    // Each copy starts with one slot in use, two in all. Twelve calls of 40 slots bring that to
    // 482 of 499; a thirteenth would need 522.
    EXPECT_EQ(added, (kMaxParameterNumber - 2) / 40);
    const auto before = std::make_unique<ExcessSnapshot>();
    // A further call on the full list must be refused in the same way and leave the tables as they
    // are.
    EXPECT_EQ(add_parameter(1, "BG", 2, {1, 2}, 20), 1024);
    EXPECT_TRUE(*before == ExcessSnapshot{});
    // The last parameter of each copy still reads back its twenty rows.
    for (std::int32_t p : {1, 2}) {
        // The fixture's own parameter is number 1, so the last one added is number added + 1. Its
        // twenty rows fill the table of Values to the last row.
        const Values v = get_values(p, "G", added + 1, &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(v.rows, 20);
    }
}

// ---------------------------------------------------------------------------------------------
// A parameter added to a phase with a miscibility-gap copy, and the equilibrium it changes.

// The B-poor binodal of a regular solution of L/RT = w > 2: ln((1 - x)/x) = w (1 - 2x).
double binodal(double w)
{
    // The difference f of the two sides is positive near x = 0 and negative at the upper bound,
    // the spinodal, where it has its minimum. One root lies between, and the trivial root x = 0.5
    // is left out. For w = 3 the upper bound is 0.2113 and the root 0.0707. The lower bound keeps
    // the logarithm finite; w must exceed 2, since below it the square root is not a real number.
    double lo = 1e-15;
    double hi = 0.5 * (1.0 - std::sqrt(1.0 - 2.0 / w));
    // Far more halvings than a double can resolve, so the result does not depend on a tolerance.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double f = std::log((1.0 - mid) / mid) - w * (1.0 - 2.0 * mid);
        (f > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// G of one mole of a regular solution at x, in J.
double regular_g(double x, double l, double t)
{
    // x must lie strictly between 0 and 1: at either end 0 times an infinite logarithm would give
    // NaN instead of the limit 0.
    return kR * t * (x * std::log(x) + (1.0 - x) * std::log(1.0 - x)) + l * x * (1.0 - x);
}

// The reference energies are zero, matching regular_g, so G is the energy of mixing alone. Both
// copies are listed, with amounts in the order A, B.
const std::vector<testing::CertifiedConstituent> kGapSystem = {
    {"LIQUID#1", "A(l)", {1.0, 0.0}, 0.0, 0.0},
    {"LIQUID#1", "B(l)", {0.0, 1.0}, 0.0, 0.0},
    {"LIQUID#2", "A(l)", {1.0, 0.0}, 0.0, 0.0},
    {"LIQUID#2", "B(l)", {0.0, 1.0}, 0.0, 0.0},
};

TEST(AddParameter, ReachesEveryCopyAndTheNextEquilibrium)
{
    constexpr double t = 1000.0;
    // Equal to 3RT at 1000 K, so w = 3 lies above the critical value 2 and the liquid separates.
    constexpr double l = 24943.53;
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({1.0, 1.0});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);
    const double x = binodal(l / (kR * t));
    // The overall x of 0.5 lies inside the gap from 0.0707 to 0.9293. By symmetry both liquids
    // have the same G per mole, so two moles give twice the value at x however they are shared
    // out.
    EXPECT_NEAR(result("G"), 2.0 * regular_g(x, l, t), 1e-6 * kR * t);
    testing::expect_certificate(kGapSystem, {1.0, 1.0}, t);

    // A second binary term, added once, lands in both copies, each with its values intact.
    const auto rows_1 = list_rows(1, "G");
    ASSERT_EQ(add_parameter(1, "BG", 2, {1, 2}, 1), 0);
    for (std::int32_t p : {1, 2}) {
        EXPECT_EQ(list_rows(p, "G"), (std::vector<std::string>{rows_1[0], "   2: *2 (1)-(2)"})) << p;
        std::int32_t info = 0;
        EXPECT_EQ(get_values(p, "G", 1, &info).at(1, 1), l) << p;
        EXPECT_EQ(get_values(p, "G", 2, &info).at(1, 1), 0.0) << p;
    }
    // Zero coefficients change nothing.
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), 2.0 * regular_g(x, l, t), 1e-6 * kR * t);

    // Its constant set to -2000 R in every copy, as the data change does: L = 1000 R = RT, below
    // the critical 2RT, so one liquid of x = 0.5 remains.
    for (std::int32_t p : {1, 2}) {
        // The added parameter comes last in its phase, so its slot is the last one. Each copy has
        // its own coefficients, and writing only one would turn the copies into two different
        // liquids.
        const int slot = loaded_system.excess_parameter_data.last_parameter[internal(p)];
        loaded_system.excess_parameter_data.parameter_coefficient(slot, 1) = -2000.0 * kR;
    }
    ASSERT_EQ(calculate(), 0);
    // At x = 0.5 with L = RT one mole has G = RT(-0.6931 + 0.25), so two moles give about -7369 J.
    // The binodal cannot be used here because w is now 1.
    EXPECT_NEAR(result("G"), 2.0 * regular_g(0.5, l - 2000.0 * kR, t), 1e-6 * kR * t);
    testing::expect_certificate(kGapSystem, {1.0, 1.0}, t);
}

TEST(AddParameter, BeforeAQuadrupletMeltMovesItsParametersIntact)
{
    // The new term opens a slot in the phase before the melt, so every parameter of the melt
    // moves one slot up, with what its sums read; the term's zero values change nothing.
    load("three_cation_quadruplets_after_a_phase_far_above.dat");
    set_incoming_amounts({1.0, 1.0, 1.0});
    ASSERT_EQ(set_condition("T", 0, 0, 1500.0), 0);
    ASSERT_EQ(calculate(), 0);
    const double before = result("G");
    const double melt = result("A", phase_index("MELT"), 0);
    // Without any melt at equilibrium the moved parameters would not enter the result, and the
    // comparison at the end would prove nothing about them.
    ASSERT_GT(melt, 0.0);
    ASSERT_EQ(add_parameter(phase_index("AB_HIGH"), "BG", 2, {1, 2}, 1), 0) << testing::kept_message();
    // The detour to 1300 K makes the moved parameters be evaluated at another temperature, and the
    // last step returns to 1500 K so that the results can be compared with those from before the
    // addition.
    for (const double t : {1500.0, 1300.0, 1500.0}) {
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(calculate(), 0);
    }
    // The tolerance is about 1.2e-5 J, tight enough to show a coefficient read from a neighbouring
    // slot.
    EXPECT_NEAR(result("G"), before, 1e-9 * kR * 1500.0);
    EXPECT_NEAR(result("A", phase_index("MELT"), 0), melt, 1e-9);
    testing::expect_general_certificate({1.0, 1.0, 1.0}, 1500.0);
}

}  // namespace
}  // namespace qv
