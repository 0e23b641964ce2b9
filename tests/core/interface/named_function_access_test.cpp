// Named functions and function sums: TQNFCT, TQLFCT, TQIFCT, TQEFCT, TQGFCT, TQCFCT, TQGSUM and
// TQCSUM against the numbers of the data-file's function block, their changes read back, the
// constituent data left as they were by every call, and the refusals.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/named_functions.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/messages.hpp"
#include "quorvin/tq.h"

namespace qv::testing {
namespace {

// function_sums_liquid.dat: GHSERAL (H 0, S 30, Cp 25 + 0.001 T to 3000 K), GHSERCU (H -1000,
// S 40, Cp 20 + 0.002 T + 1e5 T^-2 to 1000 K, then 30), GCONT (H 500, S 20, Cp 20 + 0.01 T to
// 1000 K, then the continuation 30). LIQUID (internal phase 2, the caller's 1): Al(l) = GHSERAL
// with volume V_AL 11.3; Cu(l) = 0.5 GHSERCU + 0.5 GHSERAL with 2 x V_CU 7.9; AlCu(l) its own.
constexpr const char* kSums = "function_sums_liquid.dat";
// The number for calls that take the caller's phase count, here TQGSUM, TQCSUM and TQGDPC.
constexpr std::int32_t kLiquid = 1;
// With option V the first argument of TQGFCT and TQCFCT is not a function number but this internal
// phase index. It is one higher than the caller's, as the empty gas slot is phase 1.
constexpr std::int32_t kLiquidInternal = 2;

// The values stay empty when the call is refused, so info has to be looked at first.
struct Answer {
    std::int32_t info = 0;
    std::vector<double> values;
};

// Reads through TQGFCT. For CP, TT and HT r is the temperature range; for V it is the number of
// the volume reference, and c then picks the constituent.
Answer function_data(std::int32_t f, const std::string& option, std::int32_t r = 1, std::int32_t c = 1)
{
    Answer a;
    // Starts at an impossible count, so a call that succeeds without setting it fails the check
    // below.
    std::int32_t n = -1;
    // Twice the 16 values accepted below, so a count that is somewhat too large is reported before
    // it can run past the array.
    double v[32];
    TQGFCT(&f, &c, option.data(), static_cast<std::int64_t>(option.size()), &r, &n, v, &a.info);
    if (a.info == 0) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 16);
        a.values.assign(v, v + n);
    }
    return a;
}

// Changes one number through TQCFCT: x is its place within the record chosen by option, r and c,
// counted from 1. The error code is returned unchecked, so the caller decides whether success or a
// refusal is expected.
std::int32_t change_function(std::int32_t f, const std::string& option, std::int32_t r, std::int32_t x, double value,
                             std::int32_t c = 1)
{
    std::int32_t info = 0;
    TQCFCT(&f, &c, option.data(), static_cast<std::int64_t>(option.size()), &r, &x, &value, &info);
    return info;
}

// The fatal checks leave only this helper, not the test that called it. They come first because
// the loop indexes both lists by the wanted size.
void expect_values(const Answer& a, const std::vector<double>& want, const std::string& what)
{
    ASSERT_EQ(a.info, 0) << what;
    ASSERT_EQ(a.values.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Relative tolerance for large numbers and absolute below 1: 1e-4 for 100000, but 1e-9 for
        // 0.001 and for 0.
        EXPECT_NEAR(a.values[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << what << " value " << i + 1;
    }
}

// Builds the 11 values that a V record reads back as, the volume itself followed by ten zeros.
std::vector<double> zeros_after(double first)
{
    std::vector<double> v(11, 0.0);
    v[0] = first;
    return v;
}

struct FunctionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* id;
    std::int32_t function;
    const char* option;
    std::int32_t range;
    std::int32_t constituent;
    std::vector<double> values;
};

// Holds no state; each case loads the data-file again, so the cases do not depend on their order.
class NamedFunctionRead : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(NamedFunctionRead, GivesTheFunctionBlock)
{
    const FunctionCase& c = GetParam();
    load(kSums);
    expect_values(function_data(c.function, c.option, c.range, c.constituent), c.values, c.id);
}

// A CP answer has four coefficients and then a coefficient and an exponent for each extra term, so
// the first range of GHSERCU gives 4 + 2 = 6 values. The V answer for Cu(l) is 7.9 and not 15.8,
// because the factor 2 belongs to the function sum and not to the volume record.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedFunctionRead,
    ::testing::Values(FunctionCase{"enthalpy", 2, "H", 1, 1, {-1000.0}},
                      FunctionCase{"entropy", 1, "S", 1, 1, {30.0}},
                      FunctionCase{"heat_capacity_without_extra_terms", 1, "CP", 1, 1, {25.0, 0.001, 0.0, 0.0}},
                      FunctionCase{"heat_capacity_with_an_extra_term", 2, "CP", 1, 1,
                                   {20.0, 0.002, 0.0, 0.0, 100000.0, -2.0}},
                      FunctionCase{"heat_capacity_of_the_last_range", 2, "CP", 2, 1, {30.0, 0.0, 0.0, 0.0}},
                      FunctionCase{"upper_temperature", 2, "TT", 1, 1, {1000.0}},
                      FunctionCase{"last_upper_temperature", 2, "TT", 2, 1, {3000.0}},
                      // The block gives no transitions: the enthalpy is continuous.
                      FunctionCase{"transition", 2, "HT", 1, 1, {0.0}},
                      FunctionCase{"volume_of_the_first", kLiquidInternal, "V", 1, 1, zeros_after(11.3)},
                      FunctionCase{"volume_of_the_second", kLiquidInternal, "V", 1, 2, zeros_after(7.9)}),
    [](const ::testing::TestParamInfo<FunctionCase>& info) { return info.param.id; });

TEST(NamedFunctions, CountsAndNames)
{
    load(kSums);
    std::int32_t n = 0;
    // Not zero at the start, so the check after TQNFCT shows that a successful call clears it.
    std::int32_t info = -1;
    TQNFCT(&n, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(n, 3);
    for (std::int32_t f = 1; f <= 3; ++f) {
        std::int32_t ranges = 0;
        TQEFCT(&f, &ranges, &info);
        EXPECT_EQ(info, 0);
        // The continuation of GCONT counts as a range of its own, which gives it 2 like GHSERCU.
        EXPECT_EQ(ranges, f == 1 ? 1 : 2) << f;
    }
    // TT of the last range answers, HT of it is refused.
    expect_values(function_data(3, "TT", 2), {3000.0}, "last range");
    EXPECT_EQ(function_data(3, "HT", 2).info, 1023);

    char name[80];
    std::int32_t length = 0;
    const std::int32_t cu = 2;
    TQIFCT(&cu, name, 80, &length, &info);
    EXPECT_EQ(info, 0);
    // The name fills the whole field with blanks and has no terminator, so the string is built
    // from the field width: 7 letters and 73 blanks.
    EXPECT_EQ(std::string(name, 80), std::string("GHSERCU") + std::string(73, ' '));
    EXPECT_EQ(length, 7);
    char short_name[5];
    TQIFCT(&cu, short_name, 5, &length, &info);
    // A field that is too short cuts the name, while the length stays 7. A caller can tell from
    // this that letters were lost.
    EXPECT_EQ(std::string(short_name, 5), "GHSER");
    EXPECT_EQ(length, 7);

    char names[3 * 10];
    std::int32_t lengths[3] = {0, 0, 0};
    // n still holds the 3 from TQNFCT, which matches the room in names and lengths.
    TQLFCT(&n, names, 10, lengths, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(n, 3);
    // The names lie one after another in fields of 10 characters, without separators: 7 + 3, 7 + 3
    // and 5 + 5.
    EXPECT_EQ(std::string(names, 30), "GHSERAL   GHSERCU   GCONT     ");
    EXPECT_EQ(std::vector<std::int32_t>(lengths, lengths + 3), (std::vector<std::int32_t>{7, 7, 5}));
}

struct FunctionChangeCase {
    const char* id;
    std::int32_t function;
    const char* option;
    std::int32_t range;
    // Counts coefficients from 1 and not places in the list read back: 5 is the coefficient of the
    // first extra term, and its exponent has no number of its own.
    std::int32_t index;
    std::int32_t constituent;
    double value;
    // Differs from range where a change in one range shows up in the next.
    std::int32_t read_range;  // read back with the same option
    std::vector<double> values;
};

class NamedFunctionChange : public ::testing::TestWithParam<FunctionChangeCase> {};

TEST_P(NamedFunctionChange, IsReadBackAndLeavesTheConstituents)
{
    const FunctionChangeCase& c = GetParam();
    load(kSums);
    // Taken after loading and before the change, as a full copy to compare with.
    const SpeciesThermoData before = species_thermo_data;
    ASSERT_EQ(change_function(c.function, c.option, c.range, c.index, c.value, c.constituent), 0) << c.id;
    expect_values(function_data(c.function, c.option, c.read_range, c.constituent), c.values, c.id);
    // The constituents built from the functions at reading keep their ranges.
    EXPECT_EQ(before.gibbs_coefficient.items, species_thermo_data.gibbs_coefficient.items) << c.id;
    // These comparisons are exact. The constituent arrays must hold the very same numbers, not
    // just close ones.
    EXPECT_EQ(before.extra_term_exponent.items, species_thermo_data.extra_term_exponent.items) << c.id;
    EXPECT_EQ(before.extra_term_count.items, species_thermo_data.extra_term_count.items) << c.id;
    EXPECT_EQ(before.range_upper_temperature.items, species_thermo_data.range_upper_temperature.items) << c.id;
    EXPECT_EQ(before.first_range.items, species_thermo_data.first_range.items) << c.id;
    EXPECT_EQ(before.range_count.items, species_thermo_data.range_count.items) << c.id;
    EXPECT_EQ(before.molar_volume.items, species_thermo_data.molar_volume.items) << c.id;
}

// In the continuation case a was 20 + 0.01 x 1000 = 30 before the change and becomes 40. In the
// extra term case only the coefficient moves, and the exponent stays at -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedFunctionChange,
    ::testing::Values(
        FunctionChangeCase{"enthalpy", 1, "H", 1, 1, 1, 100.0, 1, {100.0}},
        FunctionChangeCase{"entropy", 2, "S", 1, 1, 1, 45.0, 1, {45.0}},
        FunctionChangeCase{"coefficient_a", 2, "CP", 2, 1, 1, 32.0, 2, {32.0, 0.0, 0.0, 0.0}},
        FunctionChangeCase{"extra_coefficient", 2, "CP", 1, 5, 1, 200000.0, 1, {20.0, 0.002, 0.0, 0.0, 200000.0, -2.0}},
        // b of the range before the continuation: a of the continuation follows, 20 + 0.02 x 1000.
        FunctionChangeCase{"continuation_follows", 3, "CP", 1, 2, 1, 0.02, 2, {40.0, 0.0, 0.0, 0.0}},
        FunctionChangeCase{"volume_record", kLiquidInternal, "V", 1, 1, 2, 8.5, 1, zeros_after(8.5)}),
    [](const ::testing::TestParamInfo<FunctionChangeCase>& info) { return info.param.id; });

TEST(NamedFunctions, ChangedEnthalpyLeavesTheOtherValues)
{
    load(kSums);
    // Range and index are both 0 here and still accepted, as H is a single number. For CP a range
    // of 0 is refused with 1023.
    ASSERT_EQ(change_function(2, "H", 0, 0, -1500.0), 0);
    expect_values(function_data(2, "S"), {40.0}, "entropy");
    expect_values(function_data(2, "CP", 1), {20.0, 0.002, 0.0, 0.0, 100000.0, -2.0}, "heat capacity");
    // The functions before and after the changed one are read too, to catch a write that lands in
    // a neighbour's place.
    expect_values(function_data(1, "H"), {0.0}, "the other function");
    expect_values(function_data(3, "H"), {500.0}, "the function after it");
}

struct FunctionRefusalCase {
    const char* id;
    std::int32_t function;
    const char* option;
    std::int32_t range;
    std::int32_t index;  // INDEXX of TQCFCT; 0: a TQGFCT call
    std::int32_t constituent;
    std::int32_t error;
};

class NamedFunctionRefusal : public ::testing::TestWithParam<FunctionRefusalCase> {};

// Compares the constituent data as well as the function data, because a refused call may not leave
// traces in either.
TEST_P(NamedFunctionRefusal, ReportsItsErrorAndChangesNothing)
{
    const FunctionRefusalCase& c = GetParam();
    load(kSums);
    const SpeciesThermoData thermo = species_thermo_data;
    const NamedFunctionData functions = named_function_data;
    // An index of 0 selects the read. The 5.0 is none of the enthalpies, entropies, coefficients
    // or volumes of the block, so a value written in spite of the refusal would show.
    const std::int32_t info = c.index == 0 ? function_data(c.function, c.option, c.range, c.constituent).info
                                           : change_function(c.function, c.option, c.range, c.index, 5.0, c.constituent);
    EXPECT_EQ(info, c.error) << c.id;
    EXPECT_EQ(thermo.gibbs_coefficient.items, species_thermo_data.gibbs_coefficient.items) << c.id;
    EXPECT_EQ(thermo.first_range.items, species_thermo_data.first_range.items) << c.id;
    EXPECT_EQ(thermo.range_count.items, species_thermo_data.range_count.items) << c.id;
    EXPECT_EQ(functions.function_range_coefficient.items, named_function_data.function_range_coefficient.items) << c.id;
    EXPECT_EQ(functions.slot_volume.items, named_function_data.slot_volume.items) << c.id;
    EXPECT_EQ(functions.slot_volume_coefficient.items, named_function_data.slot_volume_coefficient.items) << c.id;
}

// The codes tell which argument was refused: 1021 the function or phase, 1022 the constituent,
// 1023 the range or reference, 1024 the index. TT and HT can be read but not changed, and then
// give 201 like an unknown keyword. Index 6 is past the end for the first range of GHSERCU, which
// has 4 + 1 coefficients although it reads back as 6 values. The continuation refuses a change
// because its value follows from the range before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedFunctionRefusal,
    ::testing::Values(FunctionRefusalCase{"function_zero", 0, "H", 1, 0, 1, 1021},
                      FunctionRefusalCase{"function_past_the_last", 4, "H", 1, 0, 1, 1021},
                      FunctionRefusalCase{"unknown_keyword", 1, "Q", 1, 0, 1, 201},
                      FunctionRefusalCase{"range_zero", 2, "CP", 0, 0, 1, 1023},
                      FunctionRefusalCase{"range_past_the_last", 2, "TT", 3, 0, 1, 1023},
                      FunctionRefusalCase{"transition_of_the_last_range", 2, "HT", 2, 0, 1, 1023},
                      FunctionRefusalCase{"volume_of_the_empty_gas_slot", 1, "V", 1, 0, 1, 1021},
                      FunctionRefusalCase{"volume_of_a_pure_phase", 3, "V", 1, 0, 1, 1021},
                      FunctionRefusalCase{"volume_constituent_past_the_last", kLiquidInternal, "V", 1, 0, 4, 1022},
                      FunctionRefusalCase{"volume_reference_past_the_last", kLiquidInternal, "V", 2, 0, 1, 1023},
                      FunctionRefusalCase{"change_of_an_upper_temperature", 2, "TT", 1, 1, 1, 201},
                      FunctionRefusalCase{"change_of_a_transition", 2, "HT", 1, 1, 1, 201},
                      FunctionRefusalCase{"change_range_past_the_last", 2, "CP", 3, 1, 1, 1023},
                      FunctionRefusalCase{"change_coefficient_past_the_terms", 2, "CP", 1, 6, 1, 1024},
                      FunctionRefusalCase{"change_of_the_continuation", 3, "CP", 2, 1, 1, 1023},
                      FunctionRefusalCase{"change_volume_value_past_eleven", kLiquidInternal, "V", 1, 12, 1, 1024}),
    [](const ::testing::TestParamInfo<FunctionRefusalCase>& info) { return info.param.id; });

TEST(NamedFunctions, TheRefusalOfAChangedTemperatureNamesTheOption)
{
    load(kSums);
    EXPECT_EQ(change_function(2, "tt", 1, 1, 900.0), 201);
    // The message repeats the option as typed, in lower case, and names the routine that refused
    // it.
    EXPECT_NE(kept_message().find("tt"), std::string::npos);
    EXPECT_NE(kept_message().find("\"TQCFCT\""), std::string::npos);
}

TEST(NamedFunctions, LendingLeavesEveryConstituentAsItWas)
{
    // named_functions.dat: Al(g) has its own range 1; lending GHSERCU uses the slot of the
    // second constituent and ranges 1 and 2, which belong to others.
    load("named_functions.dat");
    const std::int32_t gas = phase_index("GAS");
    double g_before = 0.0;
    std::int32_t one = 1;
    std::int32_t info = 0;
    // The Gibbs energy compared below needs a fixed temperature; both readings are taken at this
    // one.
    ASSERT_EQ(set_condition("T", 0, 0, 700.0), 0);
    TQGDPC("G", 1, &gas, &one, &g_before, &info);
    ASSERT_EQ(info, 0);
    // One copy serves all four calls below, two that succeed and two that are refused.
    const SpeciesThermoData before = species_thermo_data;
    expect_values(function_data(2, "CP", 1), {20.0, 0.002, 0.0, 0.0, 100000.0, -2.0}, "read");
    // Refused for its range. The borrowed slot and ranges have to be given back on this path too,
    // not only after a success.
    EXPECT_EQ(function_data(2, "CP", 7).info, 1023);
    ASSERT_EQ(change_function(2, "CP", 1, 1, 21.0), 0);
    // The same for a change whose index is refused, with 1024.
    EXPECT_EQ(change_function(2, "CP", 1, 9, 21.0), 1024);
    EXPECT_EQ(before.gibbs_coefficient.items, species_thermo_data.gibbs_coefficient.items);
    EXPECT_EQ(before.first_range.items, species_thermo_data.first_range.items);
    EXPECT_EQ(before.range_count.items, species_thermo_data.range_count.items);
    EXPECT_EQ(before.range_upper_temperature.items, species_thermo_data.range_upper_temperature.items);
    double g_after = 0.0;
    TQGDPC("G", 1, &gas, &one, &g_after, &info);
    // Compared exactly, since the same data at the same temperature must give the same number.
    EXPECT_EQ(g_after, g_before);
}

// ---------------------------------------------------------------------------------------------
// Function sums

struct Sum {
    std::int32_t info = 0;
    // Starts at -1 so that a sum without terms, which has a count of 0, differs from a count that
    // was never set.
    std::int32_t count = -1;
    std::vector<double> factors;
    std::vector<std::string> names;
};

// Reads a sum through TQGSUM, with the caller's phase number and room for three terms. Factors and
// names are filled only on success, in the order of the terms.
Sum function_sum(std::int32_t p, std::int32_t c, const std::string& option)
{
    Sum s;
    double vals[3] = {0.0, 0.0, 0.0};
    char names[3 * 12];
    TQGSUM(&p, &c, option.data(), static_cast<std::int64_t>(option.size()), &s.count, vals, names, 12, &s.info);
    if (s.info == 0) {
        for (std::int32_t i = 0; i < s.count; ++i) {
            s.factors.push_back(vals[i]);
            // Term i starts at character 12 x i of the joined names, and its trailing blanks are
            // cut off.
            const std::string field(names + 12 * i, 12);
            s.names.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
        }
    }
    return s;
}

// Changes the factor of one term, counted from 1, through TQCSUM. The function that the term
// refers to is not an argument and stays the same.
std::int32_t change_sum(std::int32_t p, std::int32_t c, const std::string& option, std::int32_t term, double value)
{
    std::int32_t info = 0;
    TQCSUM(&p, &c, option.data(), static_cast<std::int64_t>(option.size()), &term, &value, &info);
    return info;
}

TEST(FunctionSums, ListTheTermsOfBothSums)
{
    load(kSums);
    const Sum al = function_sum(kLiquid, 1, "G");
    EXPECT_EQ(al.count, 1);
    EXPECT_EQ(al.factors, (std::vector<double>{1.0}));
    EXPECT_EQ(al.names, (std::vector<std::string>{"GHSERAL"}));
    const Sum cu = function_sum(kLiquid, 2, "G");
    EXPECT_EQ(cu.count, 2);
    EXPECT_EQ(cu.factors, (std::vector<double>{0.5, 0.5}));
    // The terms keep the order of the data-file, so GHSERCU comes first. TQCSUM relies on the same
    // order for its term numbers.
    EXPECT_EQ(cu.names, (std::vector<std::string>{"GHSERCU", "GHSERAL"}));
    // Option V lists the volume sum, and lower case is accepted.
    const Sum volume = function_sum(kLiquid, 2, "v");
    EXPECT_EQ(volume.count, 1);
    EXPECT_EQ(volume.factors, (std::vector<double>{2.0}));
    EXPECT_EQ(volume.names, (std::vector<std::string>{"V_CU"}));
    const Sum own = function_sum(kLiquid, 3, "G");
    // A constituent with data of its own is not an error: the call succeeds and lists nothing.
    // Changing a term of it is refused, as there is none.
    EXPECT_EQ(own.info, 0);
    EXPECT_EQ(own.count, 0);
}

// The ranges of a constituent are put together from its functions when the file is read. A later
// change of a factor is stored and listed but does not rebuild them, so the Gibbs energy must come
// out the same.
TEST(FunctionSums, ChangedFactorIsListedButLeavesTheGibbsEnergy)
{
    load(kSums);
    ASSERT_EQ(set_condition("T", 0, 0, 800.0), 0);
    std::int32_t p = kLiquid;
    std::int32_t c = 2;
    std::int32_t info = 0;
    double g_before = 0.0;
    TQGDPC("G", 1, &p, &c, &g_before, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(change_sum(kLiquid, 2, "G", 2, 0.25), 0);
    ASSERT_EQ(change_sum(kLiquid, 2, "V", 1, 3.0), 0);
    // Only the second factor moves from 0.5 to 0.25; the first is listed as before.
    EXPECT_EQ(function_sum(kLiquid, 2, "G").factors, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(function_sum(kLiquid, 2, "V").factors, (std::vector<double>{3.0}));
    double g_after = 0.0;
    TQGDPC("G", 1, &p, &c, &g_after, &info);
    EXPECT_EQ(g_after, g_before);
}

struct SumRefusalCase {
    const char* id;
    const char* file;
    std::int32_t phase;
    std::int32_t constituent;
    const char* option;
    std::int32_t term;  // NVAL of TQCSUM; 0: a TQGSUM call
    std::int32_t error;
};

class FunctionSumRefusal : public ::testing::TestWithParam<SumRefusalCase> {};

TEST_P(FunctionSumRefusal, ReportsItsErrorAndChangesNothing)
{
    const SumRefusalCase& c = GetParam();
    load(c.file);
    // The factors of the Gibbs sums and of the volume sums are kept in two different structures,
    // so both are copied.
    const FunctionReferenceTable refs = function_reference_table;
    const NamedFunctionData functions = named_function_data;
    // A term of 0 selects the read. The new factor 7.0 occurs in none of the sums of
    // function_sums_liquid.dat, so a stray write would show.
    const std::int32_t info = c.term == 0 ? function_sum(c.phase, c.constituent, c.option).info
                                          : change_sum(c.phase, c.constituent, c.option, c.term, 7.0);
    EXPECT_EQ(info, c.error) << c.id;
    EXPECT_EQ(refs.gibbs_reference_factor.items, function_reference_table.gibbs_reference_factor.items) << c.id;
    EXPECT_EQ(functions.volume_reference_factor.items, named_function_data.volume_reference_factor.items) << c.id;
}

// The pure phase case also passes constituent 9 and still gets 402, so the phase is checked before
// the constituent. The term before the first is -1 and not 0, because 0 stands for a read in this
// table.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionSumRefusal,
    ::testing::Values(SumRefusalCase{"no_function_block", "eutectic_liquid_copies.dat", 1, 1, "G", 0, 1001},
                      SumRefusalCase{"no_function_block_change", "eutectic_liquid_copies.dat", 1, 1, "G", 1, 1001},
                      SumRefusalCase{"pure_phase", kSums, 2, 9, "G", 0, 402},
                      SumRefusalCase{"pure_phase_change", kSums, 2, 1, "G", 1, 402},
                      SumRefusalCase{"gas_phase", "named_functions.dat", 1, 1, "G", 0, 402},
                      SumRefusalCase{"phase_past_the_last", kSums, 3, 1, "G", 0, 402},
                      SumRefusalCase{"constituent_past_the_last", kSums, kLiquid, 4, "G", 0, 403},
                      SumRefusalCase{"unknown_keyword", kSums, kLiquid, 1, "H", 0, 201},
                      SumRefusalCase{"term_past_the_last", kSums, kLiquid, 2, "G", 3, 1023},
                      SumRefusalCase{"term_before_the_first", kSums, kLiquid, 2, "V", -1, 1023},
                      SumRefusalCase{"term_of_a_sum_without_terms", kSums, kLiquid, 3, "G", 1, 1023}),
    [](const ::testing::TestParamInfo<SumRefusalCase>& info) { return info.param.id; });

TEST(NamedFunctions, WithoutAFunctionBlockOnlyTheCountAnswers)
{
    load("eutectic_liquid_copies.dat");
    // Starts at -1, so the 0 below must have been written by the call.
    std::int32_t n = -1;
    std::int32_t info = -1;
    TQNFCT(&n, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(n, 0);
    const std::int32_t one = 1;
    char name[80];
    std::int32_t length = 0;
    TQIFCT(&one, name, 80, &length, &info);
    EXPECT_EQ(info, 1001);
    // The message tells the user which kind of file has to be read first.
    EXPECT_EQ(kept_line(1), " An ASCII data-file containing functions must be read first");
    TQEFCT(&one, &length, &info);
    EXPECT_EQ(info, 1001);
    TQLFCT(&n, name, 80, &length, &info);
    EXPECT_EQ(info, 1001);
    // Function 1 does not exist here either, but the answer is 1001 and not 1021: the test for a
    // function block comes before the test of the number.
    EXPECT_EQ(function_data(1, "H").info, 1001);
    EXPECT_EQ(change_function(1, "H", 1, 1, 1.0), 1001);
}

}  // namespace
}  // namespace qv::testing
