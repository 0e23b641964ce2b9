// TQGDAT and TQCDAT: the data of single constituents read against the data-files' own numbers,
// changed and read back, carried to the next equilibrium and to every miscibility copy, and
// every refusal leaving the data as they were.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "setup/interface_state.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"
#include "quorvin/tq.h"

namespace qv::testing {
namespace {

// The hand values below and the certificate checks use one gas constant, so a disagreement between
// them cannot come from R.
constexpr double kR = kCertificateR;
// Reference temperature of H298 and S298; the heat-capacity integrals worked out by hand below
// start here.
constexpr double kT0 = 298.15;

// Outcome of one TQGDAT call. When info is not 0 the values stay empty, so nothing written by a
// refused call is taken for data.
struct Answer {
    std::int32_t info = 0;
    std::vector<double> values;
};

// Wraps one TQGDAT call for both the reads expected to succeed and the refusals. A nonzero info is
// handed back without a test failure, because the refusal tests compare it with the error they
// expect. The option passes as a pointer with its length beside it, so no terminating zero takes
// part.
Answer get_data(std::int32_t p, std::int32_t c, const std::string& option, std::int32_t r = 1)
{
    Answer a;
    std::int32_t n = -1;
    double v[32];
    // No expected value here is -777, so a slot that the call counts in n but never writes shows
    // up in the comparison.
    for (double& x : v) x = -777.0;
    TQGDAT(&p, &c, option.data(), static_cast<std::int64_t>(option.size()), &r, &n, v, &a.info);
    if (a.info == 0) {
        // The count is checked only on success. At most 16 values are accepted, half of the
        // buffer; the longest answer expected here has 11, the molar volume and its ten
        // coefficients.
        EXPECT_GE(n, 1) << option;
        EXPECT_LE(n, 16) << option;
        a.values.assign(v, v + n);
    }
    return a;
}

// For reads that must succeed. A refusal is recorded as a failure with the phase, constituent and
// range, and the empty result then fails the size check of expect_values as well.
std::vector<double> data_of(std::int32_t p, std::int32_t c, const std::string& option, std::int32_t r = 1)
{
    const Answer a = get_data(p, c, option, r);
    EXPECT_EQ(a.info, 0) << option << " " << p << " " << c << " " << r;
    return a.values;
}

// Wraps one TQCDAT call in the routine's own argument order. The first index selects the kind of
// data. The fourth is the constituent for single-constituent data, but for excess parameters it
// selects which value of the expression is meant. Example: (1, 0, 0, 1, p, 5.0) sets H298 of
// constituent 1 to 5.
std::int32_t change_data(std::int32_t i1, std::int32_t i2, std::int32_t i3, std::int32_t i4, std::int32_t p,
                         double value)
{
    std::int32_t info = 0;
    TQCDAT(&i1, &i2, &i3, &i4, &p, &value, &info);
    return info;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    // The size must agree before the loop indexes both vectors. ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The tolerance is relative above magnitude 1 and absolute below it: 51.2 may be off by
        // 5.12e-8, while an expected 0 may be off by 1e-9. A value of 0.0005 that should have
        // become 0 therefore still fails.
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << what << " value " << i + 1;
    }
}

// Every stored value TQCDAT may change, to show that a refusal changed none of them.
struct DataSnapshot {
    SpeciesThermoData thermo;
    StoichiometryData stoichiometry;
    SpeciesTable species;
    ExcessParameterData excess;

    // Brace initialisation follows the order of the members above, so a reordered member needs the
    // same reordering here. Take the snapshot after the data-file is loaded and before the call
    // under test.
    static DataSnapshot take() { return {species_thermo_data, stoichiometry_data, species_table, excess_parameter_data}; }

    // Compares whole arrays with the live data and without a tolerance, so a write to the wrong
    // constituent or range is found too. The term list and exponents are included because a call
    // may rearrange the coefficient columns before it refuses. An array that TQCDAT learns to
    // change must be added here by hand, or a refusal that touches it goes unnoticed.
    void expect_unchanged(const std::string& what) const
    {
        EXPECT_EQ(thermo.gibbs_coefficient.items, species_thermo_data.gibbs_coefficient.items) << what;
        EXPECT_EQ(thermo.extra_term_exponent.items, species_thermo_data.extra_term_exponent.items) << what;
        EXPECT_EQ(thermo.range_upper_temperature.items, species_thermo_data.range_upper_temperature.items) << what;
        EXPECT_EQ(thermo.term_basis.items, species_thermo_data.term_basis.items) << what;
        EXPECT_EQ(thermo.molar_volume.items, species_thermo_data.molar_volume.items) << what;
        EXPECT_EQ(thermo.volume_coefficient.items, species_thermo_data.volume_coefficient.items) << what;
        EXPECT_EQ(thermo.critical_temperature.items, species_thermo_data.critical_temperature.items) << what;
        EXPECT_EQ(thermo.gas_extra_value.items, species_thermo_data.gas_extra_value.items) << what;
        EXPECT_EQ(thermo.aqueous_model_data.items, species_thermo_data.aqueous_model_data.items) << what;
        EXPECT_EQ(thermo.magnetic_critical_temperature.items, species_thermo_data.magnetic_critical_temperature.items)
            << what;
        EXPECT_EQ(thermo.magnetic_moment.items, species_thermo_data.magnetic_moment.items) << what;
        EXPECT_EQ(stoichiometry.stoichiometry.items, stoichiometry_data.stoichiometry.items) << what;
        EXPECT_EQ(species.molar_mass.items, species_table.molar_mass.items) << what;
        EXPECT_EQ(excess.parameter_coefficient.items, excess_parameter_data.parameter_coefficient.items) << what;
        EXPECT_EQ(excess.magnetic_value_1.items, excess_parameter_data.magnetic_value_1.items) << what;
        EXPECT_EQ(excess.magnetic_value_2.items, excess_parameter_data.magnetic_value_2.items) << what;
    }
};

// ---------------------------------------------------------------------------------------------
// Reading: the numbers the data-files give

struct ReadCase {
    // Becomes part of the test name, so it must be unique within the suite and hold only letters,
    // digits and underscores.
    const char* id;
    const char* file;
    const char* phase;
    std::int32_t constituent;  // within the phase; any value for a pure condensed phase
    const char* option;
    // Range number counted from 1. Cases whose data have no ranges, such as the magnetic or
    // real-gas values, pass 1.
    std::int32_t range;
    // In the order TQGDAT returns them. For CP these are the four coefficients a to d and then a
    // pair of coefficient and temperature exponent for each extra term. In the SnX(s) case the
    // constant 3 has joined a (24 + 3 = 27), its pair stays as 0, 0, and 0.5/T comes back as 0.5,
    // -1.
    std::vector<double> values;
};

class ConstituentDataRead : public ::testing::TestWithParam<ReadCase> {};

// Each case loads its file again, so no case sees what another one did. The phase name is turned
// into its number only after the load, because the numbering belongs to the file.
TEST_P(ConstituentDataRead, GivesTheValuesOfTheDataFile)
{
    const ReadCase& c = GetParam();
    load(c.file);
    expect_values(data_of(phase_index(c.phase), c.constituent, c.option, c.range), c.values, c.id);
}

// Sn(s): H298 0, S298 51.2, Cp 21.6 + 0.018 T to 505 K, 7030 J at 505 K, Cp 28.5 to 3000 K.
// SnX(s): Cp 24 + 0.004 T - 150000/T2 + 3 T^0 + 0.5/T, the constant joining a. B(c): a
// continuation range at 1000 K (20 + 0.01 x 1000 = 30). A2(g): the five real-gas values.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstituentDataRead,
    ::testing::Values(
        ReadCase{"enthalpy", "heat_capacity_form.dat", "Sn(s)", 1, "H", 1, {0.0}},
        ReadCase{"entropy", "heat_capacity_form.dat", "Sn(s)", 1, "S", 1, {51.2}},
        ReadCase{"heat_capacity_first_range", "heat_capacity_form.dat", "Sn(s)", 1, "CP", 1, {21.6, 0.018, 0.0, 0.0}},
        ReadCase{"heat_capacity_last_range", "heat_capacity_form.dat", "Sn(s)", 1, "CP", 2, {28.5, 0.0, 0.0, 0.0}},
        ReadCase{"upper_temperature", "heat_capacity_form.dat", "Sn(s)", 1, "TT", 1, {505.0}},
        ReadCase{"last_upper_temperature", "heat_capacity_form.dat", "Sn(s)", 1, "TT", 2, {3000.0}},
        ReadCase{"transition_enthalpy", "heat_capacity_form.dat", "Sn(s)", 1, "HT", 1, {7030.0}},
        ReadCase{"abbreviated_keyword", "heat_capacity_form.dat", "Sn(s)", 1, "ht", 1, {7030.0}},
        ReadCase{"extra_terms_as_heat_capacity_exponents", "heat_capacity_form.dat", "SnX(s)", 1, "CP", 1,
                 {27.0, 0.004, 0.0, -150000.0, 0.0, 0.0, 0.5, -1.0}},
        ReadCase{"enthalpy_of_the_second", "heat_capacity_form.dat", "SnX(s)", 1, "H", 1, {-2000.0}},
        ReadCase{"gibbs_form_as_heat_capacity", "eutectic_liquid_copies.dat", "A(s)", 1, "CP", 1, {0.0, 0.0, 0.0, 0.0}},
        ReadCase{"gibbs_form_enthalpy", "eutectic_liquid_copies.dat", "A(s)", 1, "H", 1, {-10000.0}},
        ReadCase{"gibbs_form_entropy", "eutectic_liquid_copies.dat", "B(s)", 1, "S", 1, {-10.0}},
        ReadCase{"volume_with_coefficients", "constituent_data.dat", "B(c)", 1, "V", 1,
                 {7.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
        ReadCase{"continuation_range", "constituent_data.dat", "B(c)", 1, "CP", 2, {30.0, 0.0, 0.0, 0.0}},
        ReadCase{"real_gas", "constituent_data.dat", "GAS", 1, "GC", 1, {150.0, 50.0, 0.1, 0.2, 0.3}},
        ReadCase{"magnetic", "gas_liquid_magnetic.dat", "LIQUID", 1, "M", 1, {1043.0, 2.22}},
        ReadCase{"magnetic_with_phase_factors", "gas_liquid_magnetic.dat", "LIQUID", 2, "MP", 1,
                 {633.0, 0.52, 1.0 / 3.0, 0.4}},
        ReadCase{"magnetic_pure_phase", "gas_liquid_magnetic.dat", "Fe(s)", 1, "MP", 1, {1043.0, 2.22, -1.0, 0.4}},
        ReadCase{"aqueous_model_values", "aqueous_water.dat", "AQUEOUS", 1, "CP", 1, {1, 2, 3, 4, 5, 6, 7}},
        ReadCase{"charge", "aqueous_water.dat", "AQUEOUS", 3, "CH", 1, {-1.0}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.id; });

// ---------------------------------------------------------------------------------------------
// Refusals: the error, its message, and nothing changed

struct RefusalCase {
    const char* id;
    const char* file;
    const char* phase;            // empty: the phase number below
    // Used only when the phase name is empty, for a number that no phase of the file has and that
    // phase_index could therefore not supply.
    std::int32_t phase_number;
    std::int32_t constituent;
    const char* option;           // empty: a TQCDAT call with `item`
    std::int32_t range;
    // Left as {} in the reading cases, which gives three zeros that are not used.
    std::int32_t item[3];         // INDEX1 to INDEX3 of TQCDAT; INDEX4 is `constituent`
    std::int32_t error;
};

class ConstituentDataRefusal : public ::testing::TestWithParam<RefusalCase> {};

// One body serves both routines: an empty option selects TQCDAT, any other text selects TQGDAT.
// The error number, the routine named in the message and the untouched data are checked
// separately, so one failure does not hide the others.
TEST_P(ConstituentDataRefusal, ReportsItsErrorAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    load(c.file);
    const std::int32_t p = std::string(c.phase).empty() ? c.phase_number : phase_index(c.phase);
    // Taken after the phase has been looked up and directly before the refused call, so that any
    // difference found later comes from that call.
    const DataSnapshot before = DataSnapshot::take();
    std::int32_t info = 0;
    if (std::string(c.option).empty()) {
        // A change accepted by mistake would store 123.0 somewhere, and the snapshot comparison
        // would then point to the array.
        info = change_data(c.item[0], c.item[1], c.item[2], c.constituent, p, 123.0);
        // The kept message has several lines, and the error text itself is one of them, so the
        // routine's name is searched for rather than compared with the whole.
        EXPECT_NE(kept_message().find("The error appeared after a call of \"TQCDAT\""), std::string::npos) << c.id;
    } else {
        info = get_data(p, c.constituent, c.option, c.range).info;
        EXPECT_NE(kept_message().find("The error appeared after a call of \"TQGDAT\""), std::string::npos) << c.id;
    }
    EXPECT_EQ(info, c.error) << c.id;
    before.expect_unchanged(c.id);
}

// For TQCDAT the errors 1021 to 1024 tell which of the four indices was refused: {2, 3, 1} on
// Sn(s), which has two ranges, fails on the second index and gives 1022. Data that the constituent
// or phase does not have give 1004 to 1009 instead. For TQGDAT the keyword "C" is ambiguous
// because it begins both CP and CH. The volume coefficients stand four to a row from row 2, so {6,
// 4, 3} asks for number 4 x (4 - 2) + 3 = 11 of ten.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstituentDataRefusal,
    ::testing::Values(
        RefusalCase{"phase_out_of_range", "heat_capacity_form.dat", "", 3, 1, "H", 1, {}, 402},
        RefusalCase{"constituent_out_of_range", "eutectic_liquid_copies.dat", "LIQUID#1", 0, 3, "H", 1, {}, 403},
        RefusalCase{"unknown_keyword", "heat_capacity_form.dat", "Sn(s)", 0, 1, "X", 1, {}, 201},
        RefusalCase{"ambiguous_keyword", "heat_capacity_form.dat", "Sn(s)", 0, 1, "C", 1, {}, 201},
        RefusalCase{"range_zero", "heat_capacity_form.dat", "Sn(s)", 0, 1, "CP", 0, {}, 1003},
        RefusalCase{"range_past_the_last", "heat_capacity_form.dat", "Sn(s)", 0, 1, "TT", 3, {}, 1003},
        RefusalCase{"transition_of_the_last_range", "heat_capacity_form.dat", "Sn(s)", 0, 1, "HT", 2, {}, 1003},
        RefusalCase{"no_volume_data", "heat_capacity_form.dat", "Sn(s)", 0, 1, "V", 1, {}, 1004},
        RefusalCase{"real_gas_data_of_a_solid", "heat_capacity_form.dat", "Sn(s)", 0, 1, "GC", 1, {}, 1007},
        RefusalCase{"real_gas_data_of_an_ideal_gas", "gas_liquid_magnetic.dat", "GAS", 0, 1, "GC", 1, {}, 1005},
        RefusalCase{"no_magnetic_data", "gas_liquid_magnetic.dat", "IDEAL_LIQUID", 0, 1, "M", 1, {}, 1006},
        RefusalCase{"charge_outside_an_aqueous_phase", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "CH", 1, {}, 1007},
        RefusalCase{"item_zero", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {0, 0, 0}, 1021},
        RefusalCase{"item_past_the_last", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {19, 0, 0}, 1021},
        RefusalCase{"excess_item_of_a_pure_phase", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {13, 1, 1}, 1021},
        RefusalCase{"constituent_of_a_change", "eutectic_liquid_copies.dat", "LIQUID#2", 0, 3, "", 1, {1, 0, 0}, 403},
        RefusalCase{"neither_enthalpy_nor_entropy", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {1, 0, 2}, 1023},
        RefusalCase{"range_past_the_last_change", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {2, 3, 1}, 1022},
        RefusalCase{"transition_of_the_last_range_change", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {3, 2, 5},
                    1023},
        RefusalCase{"coefficient_past_the_terms", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {1, 1, 6}, 1023},
        RefusalCase{"folded_extra_term", "heat_capacity_form.dat", "SnX(s)", 0, 1, "", 1, {1, 1, 5}, 1023},
        // The heat-capacity term y/T is kept with the stored exponent 0, which no change reaches.
        RefusalCase{"logarithm_extra_term", "heat_capacity_form.dat", "SnX(s)", 0, 1, "", 1, {1, 1, 6}, 1023},
        RefusalCase{"continuation_range_change", "constituent_data.dat", "B(c)", 0, 1, "", 1, {1, 2, 1}, 1022},
        RefusalCase{"volume_of_a_constituent_without", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {4, 1, 1},
                    1004},
        RefusalCase{"volume_row_past_the_last", "constituent_data.dat", "B(c)", 0, 1, "", 1, {5, 5, 1}, 1022},
        RefusalCase{"volume_coefficient_past_ten", "constituent_data.dat", "B(c)", 0, 1, "", 1, {6, 4, 3}, 1023},
        RefusalCase{"real_gas_value_past_five", "constituent_data.dat", "GAS", 0, 1, "", 1, {4, 0, 6}, 1023},
        RefusalCase{"real_gas_of_an_ideal_gas", "gas_liquid_magnetic.dat", "GAS", 0, 1, "", 1, {4, 0, 1}, 1005},
        RefusalCase{"magnetic_without_data", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1, {7, 0, 1}, 1006},
        RefusalCase{"magnetic_value_three", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "", 1, {8, 0, 3}, 1023},
        RefusalCase{"no_excess_magnetic_parameter", "gas_liquid_magnetic.dat", "IDEAL_LIQUID", 0, 1, "", 1,
                    {10, 1, 1}, 1009},
        RefusalCase{"no_excess_parameter", "gas_liquid_magnetic.dat", "IDEAL_LIQUID", 0, 1, "", 1, {13, 1, 1}, 1008},
        // Two magnetic parameters in four slots: the ternary one holds three expressions.
        RefusalCase{"magnetic_parameter_past_the_last", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "", 1, {11, 3, 1},
                    1022},
        RefusalCase{"magnetic_expression_past_the_last", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "", 1,
                    {12, 2, 4}, 1023},
        RefusalCase{"magnetic_value_of_a_parameter", "gas_liquid_magnetic.dat", "LIQUID", 0, 3, "", 1, {10, 1, 1},
                    1024},
        // Three parameters in six slots.
        RefusalCase{"parameter_past_the_last", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "", 1, {13, 4, 1}, 1022},
        RefusalCase{"expression_past_the_last", "gas_liquid_magnetic.dat", "LIQUID", 0, 1, "", 1, {14, 1, 3}, 1023},
        RefusalCase{"second_set_of_a_one_set_parameter", "gas_liquid_magnetic.dat", "LIQUID", 0, 3, "", 1,
                    {15, 1, 1}, 1024},
        RefusalCase{"past_the_second_set", "gas_liquid_magnetic.dat", "LIQUID", 0, 5, "", 1, {15, 3, 1}, 1024},
        RefusalCase{"stoichiometry_component_past_the_last", "heat_capacity_form.dat", "Sn(s)", 0, 1, "", 1,
                    {16, 0, 2}, 1023},
        RefusalCase{"aqueous_value_past_seven", "aqueous_water.dat", "AQUEOUS", 0, 1, "", 1, {1, 1, 8}, 1023}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.id; });

// Every routine of the thermodynamic data: 101 before TQINI, 104 before a data-file is read.
TEST(ConstituentData, RoutinesKeepTheCallingOrder)
{
    const std::int32_t one = 1;
    std::int32_t n = 0;
    double v[16];
    char text[3 * 80];
    // Each entry hides the routine's own argument list behind a call that takes only info, so one
    // loop can drive them all. The dummy arguments are captured by reference and shared between
    // the entries; the calls are expected to be refused for the stage before the arguments matter.
    const std::vector<std::pair<const char*, std::function<void(std::int32_t*)>>> routines = {
        {"TQGDAT", [&](std::int32_t* info) { TQGDAT(&one, &one, "H", 1, &one, &n, v, info); }},
        {"TQCDAT", [&](std::int32_t* info) { TQCDAT(&one, &one, &one, &one, &one, v, info); }},
        {"TQNFCT", [&](std::int32_t* info) { TQNFCT(&n, info); }},
        {"TQLFCT", [&](std::int32_t* info) { TQLFCT(&n, text, 80, &n, info); }},
        {"TQIFCT", [&](std::int32_t* info) { TQIFCT(&one, text, 80, &n, info); }},
        {"TQEFCT", [&](std::int32_t* info) { TQEFCT(&one, &n, info); }},
        {"TQGFCT", [&](std::int32_t* info) { TQGFCT(&one, &one, "H", 1, &one, &n, v, info); }},
        {"TQCFCT", [&](std::int32_t* info) { TQCFCT(&one, &one, "H", 1, &one, &one, v, info); }},
        {"TQGSUM", [&](std::int32_t* info) { TQGSUM(&one, &one, "G", 1, &n, v, text, 80, info); }},
        {"TQCSUM", [&](std::int32_t* info) { TQCSUM(&one, &one, "G", 1, &one, v, info); }},
    };
    for (const auto& [name, call] : routines) {
        // The stage is set by hand to stand for a program that has not called TQINI. It is
        // repeated for each routine because start_clean at the end of the previous round has moved
        // it on.
        interface_state.stage = qv::InterfaceStage::not_initialised;
        std::int32_t info = 0;
        ::testing::internal::CaptureStdout();
        call(&info);
        (void)::testing::internal::GetCapturedStdout();
        EXPECT_EQ(info, 101) << name;
        // Leaves the interface initialised but with no data-file read, the state in which 104 is
        // due.
        start_clean();
        call(&info);
        EXPECT_EQ(info, 104) << name;
        // Only the second refusal is looked up in the kept message. The quotes around the name
        // keep a longer word that contains it from matching.
        EXPECT_NE(kept_message().find(std::string("\"") + name + "\""), std::string::npos) << name;
    }
}

// The first kept line must give both the position of the bad index and the value passed. Sn(s) has
// two ranges, so 3 is the first number past the end for the change, and 0 is the one just below
// the start for the read.
TEST(ConstituentData, MessagesNameTheRefusedIndex)
{
    load("heat_capacity_form.dat");
    const std::int32_t p = phase_index("Sn(s)");
    EXPECT_EQ(change_data(2, 3, 1, 1, p, 1.0), 1022);
    EXPECT_EQ(kept_line(1), " The second entered index number (= 3) is out of range");
    EXPECT_EQ(get_data(p, 1, "CP", 0).info, 1003);
    EXPECT_EQ(kept_line(1), " The entered index number for a Cp equation (= 0) is out of range");
}

// Reading and changing both depend on the flag for ASCII data, so the same loaded system that
// answers elsewhere must refuse both with 1000 once that flag is cleared.
TEST(ConstituentData, DataReadFromABinaryFileAreRefused)
{
    load("heat_capacity_form.dat");
    // What the binary reader leaves: the flag of ASCII data clear.
    loaded_system.data_file_flags.ascii_flag = false;
    const std::int32_t p = phase_index("Sn(s)");
    const DataSnapshot before = DataSnapshot::take();
    EXPECT_EQ(get_data(p, 1, "H").info, 1000);
    EXPECT_EQ(kept_line(1), " An ASCII data-file must be read first");
    EXPECT_EQ(change_data(1, 0, 0, 1, p, 5.0), 1000);
    before.expect_unchanged("binary");
}

// These two item numbers are accepted with info 0 and do nothing. The first call passes indices of
// 5, which are not refused either, so success here is no sign that anything was stored.
TEST(ConstituentData, ItemsSeventeenAndEighteenChangeNothing)
{
    load("eutectic_liquid_copies.dat");
    const DataSnapshot before = DataSnapshot::take();
    EXPECT_EQ(change_data(17, 5, 5, 2, phase_index("LIQUID#1"), 9.0), 0);
    EXPECT_EQ(change_data(18, 0, 0, 1, phase_index("A(s)"), 9.0), 0);
    before.expect_unchanged("items 17 and 18");
}

// ---------------------------------------------------------------------------------------------
// Changes read back

struct ChangeCase {
    const char* id;
    const char* file;
    const char* phase;
    std::int32_t constituent;
    // INDEX1 to INDEX3 of TQCDAT; the constituent above goes in as INDEX4.
    std::int32_t item[3];
    double value;
    // Need not name the value that was changed. Some cases read a neighbour instead, to show that
    // a new entropy or coefficient leaves H298 alone, or that a new H298 leaves the transition
    // enthalpy alone.
    const char* option;  // read back with TQGDAT
    std::int32_t range;
    std::vector<double> values;
};

class ConstituentDataChange : public ::testing::TestWithParam<ChangeCase> {};

// The change must be accepted before anything is compared: after a refusal the read would only
// show the file's own numbers, and a mismatch would hide the real cause.
TEST_P(ConstituentDataChange, IsReadBack)
{
    const ChangeCase& c = GetParam();
    load(c.file);
    const std::int32_t p = phase_index(c.phase);
    ASSERT_EQ(change_data(c.item[0], c.item[1], c.item[2], c.constituent, p, c.value), 0) << c.id;
    expect_values(data_of(p, c.constituent, c.option, c.range), c.values, c.id);
}

// With INDEX2 = 0, INDEX3 picks H298 (0) or S298 (1). Otherwise INDEX2 is the range and INDEX3 the
// coefficient, 1 to 4 for a to d. Position 5 is the transition enthalpy for Sn(s), but the extra
// term's coefficient for C(c), whose exponent 2 stays. Neighbouring items are used for the same
// kind of value: b goes through item 3, d through item 1. Tiny enthalpies are stored as zero:
// 0.0005 for H298 and 0.05 for a transition both read back as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstituentDataChange,
    ::testing::Values(
        ChangeCase{"enthalpy", "heat_capacity_form.dat", "Sn(s)", 1, {1, 0, 0}, 1500.0, "H", 1, {1500.0}},
        ChangeCase{"entropy_leaves_enthalpy", "heat_capacity_form.dat", "Sn(s)", 1, {2, 0, 1}, 60.0, "H", 1, {0.0}},
        ChangeCase{"entropy", "heat_capacity_form.dat", "Sn(s)", 1, {2, 0, 1}, 60.0, "S", 1, {60.0}},
        ChangeCase{"enthalpy_leaves_transition", "heat_capacity_form.dat", "Sn(s)", 1, {1, 0, 0}, 1500.0, "HT", 1,
                   {7030.0}},
        ChangeCase{"coefficient_b", "heat_capacity_form.dat", "Sn(s)", 1, {3, 1, 2}, 0.02, "CP", 1,
                   {21.6, 0.02, 0.0, 0.0}},
        ChangeCase{"coefficient_d_of_the_last_range", "heat_capacity_form.dat", "Sn(s)", 1, {1, 2, 4}, -2.0e5, "CP",
                   2, {28.5, 0.0, 0.0, -2.0e5}},
        ChangeCase{"coefficient_leaves_enthalpy", "heat_capacity_form.dat", "Sn(s)", 1, {3, 1, 2}, 0.02, "H", 1,
                   {0.0}},
        ChangeCase{"transition", "heat_capacity_form.dat", "Sn(s)", 1, {1, 1, 5}, 6000.0, "HT", 1, {6000.0}},
        ChangeCase{"small_enthalpy_is_zero", "heat_capacity_form.dat", "Sn(s)", 1, {1, 0, 0}, 0.0005, "H", 1, {0.0}},
        ChangeCase{"small_transition_is_zero", "heat_capacity_form.dat", "Sn(s)", 1, {1, 1, 5}, 0.05, "HT", 1, {0.0}},
        ChangeCase{"extra_coefficient", "constituent_data.dat", "C(c)", 1, {1, 1, 5}, 3.0e-6, "CP", 1,
                   {22.0, 0.0, 0.0, 0.0, 3.0e-6, 2.0}},
        // b of the range before the continuation: a of the continuation follows, 20 + 0.02 x 1000.
        ChangeCase{"continuation_follows", "constituent_data.dat", "B(c)", 1, {1, 1, 2}, 0.02, "CP", 2,
                   {40.0, 0.0, 0.0, 0.0}},
        ChangeCase{"molar_volume", "constituent_data.dat", "B(c)", 1, {4, 1, 0}, 7.5, "V", 1,
                   {7.5, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
        ChangeCase{"volume_coefficient_three", "constituent_data.dat", "B(c)", 1, {5, 2, 3}, 3.0, "V", 1,
                   {7.0, 0.1, 0.2, 3.0, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
        ChangeCase{"volume_coefficient_ten", "constituent_data.dat", "B(c)", 1, {6, 4, 2}, 10.0, "V", 1,
                   {7.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 10.0}},
        ChangeCase{"real_gas_fifth_value", "constituent_data.dat", "GAS", 1, {4, 0, 5}, 0.9, "GC", 1,
                   {150.0, 50.0, 0.1, 0.2, 0.9}},
        ChangeCase{"critical_pressure", "constituent_data.dat", "GAS", 1, {4, 0, 2}, 60.0, "GC", 1,
                   {150.0, 60.0, 0.1, 0.2, 0.3}},
        ChangeCase{"curie_temperature", "gas_liquid_magnetic.dat", "LIQUID", 1, {7, 0, 1}, 900.0, "M", 1,
                   {900.0, 2.22}},
        ChangeCase{"magnetic_moment", "gas_liquid_magnetic.dat", "Fe(s)", 1, {9, 0, 2}, 2.0, "MP", 1,
                   {1043.0, 2.0, -1.0, 0.4}},
        ChangeCase{"aqueous_value", "aqueous_water.dat", "AQUEOUS", 2, {1, 1, 7}, 70.0, "CP", 1,
                   {1, 2, 3, 4, 5, 6, 70}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.id; });

// G = H - T S with H = H298 + a (T - T0) + b (T2 - T02)/2 and S = S298 + a ln(T/T0) + b (T - T0),
// worked out here from the heat capacity, against the Gibbs energy the core evaluates.
TEST(ConstituentData, ChangedHeatCapacityReachesTheGibbsEnergy)
{
    load("heat_capacity_form.dat");
    const std::int32_t p = phase_index("Sn(s)");
    // Replaces a = 21.6 of the first range and leaves b, H298 and S298 as the file gives them,
    // which is why the hand calculation below still uses 0.018, 0 and 51.2.
    ASSERT_EQ(change_data(1, 1, 1, 1, p, 25.0), 0);
    // 400 K lies below the 505 K end of the first range, so neither the transition enthalpy nor
    // the second range enters the result.
    ASSERT_EQ(set_condition("T", 0, 0, 400.0), 0);
    double g_rt = 0.0;
    std::int32_t one = 1;
    std::int32_t info = 0;
    // The energy comes back divided by RT, so the comparison below multiplies it by R and T to get
    // joules.
    TQGDPC("G", 1, &p, &one, &g_rt, &info);
    ASSERT_EQ(info, 0);
    const double t = 400.0;
    const double a = 25.0;
    const double b = 0.018;
    // With the numbers of this test h is about 3186 J and s about 60.38 J/K, so G is about 3186 -
    // 400 x 60.38 = -20966 J.
    const double h = 0.0 + a * (t - kT0) + b * (t * t - kT0 * kT0) / 2.0;
    const double s = 51.2 + a * std::log(t / kT0) + b * (t - kT0);
    EXPECT_NEAR(g_rt * kR * t, h - t * s, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Equilibria before and after a change, and the copies

// The eutectic of eutectic_liquid_copies.dat at 900 K with 0.9 mol A and 0.1 mol B: A(s) beside
// a liquid of x_A = exp((G_A(s) - G_A(l)) / RT). Both liquid copies stand in the certificate.
std::vector<CertifiedConstituent> eutectic(double g_a_liquid, double g_a_solid)
{
    // The order of the rows is relied on by expect_eutectic, which addresses the amounts by
    // position: 0 to 3 for the two liquid copies, 4 for A(s), 5 for B(s). The last two numbers of
    // a solid are the constant and the temperature coefficient of its Gibbs energy, so A(s) has
    // g_a_solid + 10 T.
    return {{"LIQUID#1", "A(l)", {1.0, 0.0}, g_a_liquid},
            {"LIQUID#1", "B(l)", {0.0, 1.0}},
            {"LIQUID#2", "A(l)", {1.0, 0.0}, g_a_liquid},
            {"LIQUID#2", "B(l)", {0.0, 1.0}},
            {"A(s)", "A(s)", {1.0, 0.0}, g_a_solid, 10.0},
            {"B(s)", "B(s)", {0.0, 1.0}, -12000.0, 10.0}};
}

// Sets the conditions again on each call, so it can run before and after a change in the same
// test. With the file's data A(s) lies at -10000 + 9000 = -1000 J, which gives x_A = 0.8749, about
// 0.7994 mol of liquid and about 0.2006 mol of A(s) left over.
void expect_eutectic(double g_a_liquid, double g_a_solid)
{
    const double t = 900.0;
    set_incoming_amounts({0.9, 0.1});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);
    const auto system = eutectic(g_a_liquid, g_a_solid);
    const CertifiedState s = read_certified_state(system);
    const double x_a = std::exp((g_a_solid + 10.0 * t - g_a_liquid) / (kR * t));
    // The two copies describe the same liquid, so the split of the amount between them is not
    // determined. Only the sums over both copies can be compared with a hand value.
    const double a_liquid = s.amount[0] + s.amount[2];
    const double b_liquid = s.amount[1] + s.amount[3];
    EXPECT_NEAR(a_liquid / (a_liquid + b_liquid), x_a, 1e-8);
    // B(s) is not stable here, so the liquid holds the whole 0.1 mol of B. That amount divided by
    // the mole fraction of B gives the total liquid.
    EXPECT_NEAR(a_liquid + b_liquid, 0.1 / (1.0 - x_a), 1e-7);
    EXPECT_NEAR(s.amount[4], 0.9 - a_liquid, 1e-8);
    // The formulas above test only the expected assemblage; the certificate checks the same result
    // against the full list of constituents.
    expect_certificate(system, {0.9, 0.1}, t);
}

struct EquilibriumCase {
    const char* id;
    const char* phase;  // whose A constituent changes its H298
    // Written to constituent 1 of the phase as its new H298.
    double h298;
    double g_a_liquid;  // the Gibbs energies of A after the change
    double g_a_solid;
};

class EquilibriumAfterChange : public ::testing::TestWithParam<EquilibriumCase> {};

// The first equilibrium is calculated before the change on purpose: the second must then use the
// new data and not something kept from the earlier calculation.
TEST_P(EquilibriumAfterChange, MeetsTheHandValue)
{
    const EquilibriumCase& c = GetParam();
    load("eutectic_liquid_copies.dat");
    // Before: x_A = exp(-1000 / (R 900)) = 0.8749091833247651.
    expect_eutectic(0.0, -10000.0);
    // G = H - T S, so a shift of H298 moves G of that constituent by the same amount at any
    // temperature. From -10000 to -10500 for A(s), the distance to the liquid at 900 K grows from
    // 1000 to 1500 J and x_A falls to about 0.818.
    ASSERT_EQ(change_data(1, 0, 0, 1, phase_index(c.phase), c.h298), 0);
    expect_eutectic(c.g_a_liquid, c.g_a_solid);
}

// Raising A(l) by 500 J in either copy, or lowering A(s) by 500 J, gives x_A = exp(-1500/(R 900)).
INSTANTIATE_TEST_SUITE_P(
    Cases, EquilibriumAfterChange,
    ::testing::Values(EquilibriumCase{"liquid_first_copy", "LIQUID#1", 500.0, 500.0, -10000.0},
                      EquilibriumCase{"liquid_second_copy", "LIQUID#2", 500.0, 500.0, -10000.0},
                      EquilibriumCase{"solid", "A(s)", -10500.0, 0.0, -10500.0}),
    [](const ::testing::TestParamInfo<EquilibriumCase>& info) { return info.param.id; });

// Both changes go in through the middle copy, so the data have to travel to a copy before it and
// to one after it.
TEST(ConstituentData, ChangeReachesEveryCopy)
{
    load("phase_copies.dat");
    const std::int32_t copies[3] = {phase_index("LIQUID#1"), phase_index("LIQUID#2"), phase_index("LIQUID#3")};
    ASSERT_EQ(change_data(1, 1, 2, 1, copies[1], 0.005), 0);
    ASSERT_EQ(change_data(1, 0, 0, 1, copies[1], 9000.0), 0);
    const std::vector<double> cp = data_of(copies[1], 1, "CP");
    const std::vector<double> h = data_of(copies[1], 1, "H");
    // The changed values may come back with rounding error, hence the tolerances. The copies are
    // compared with each other exactly, since they must hold identical numbers.
    EXPECT_NEAR(cp[1], 0.005, 1e-12);
    EXPECT_NEAR(h[0], 9000.0, 1e-6);
    for (std::int32_t p : copies) {
        EXPECT_EQ(data_of(p, 1, "CP"), cp) << p;
        EXPECT_EQ(data_of(p, 1, "H"), h) << p;
        EXPECT_EQ(data_of(p, 1, "S"), data_of(copies[1], 1, "S")) << p;
    }
}

// The binodal of the regular solution L x (1 - x) at L/RT = w: the root of
// ln((1 - x)/x) = w (1 - 2x) below the spinodal x (1 - x) = 1/(2w).
double regular_binodal(double w)
{
    // Starts just above 0 because the logarithm has no finite value at 0.
    double lo = 1e-15;
    // The lower root of x (1 - x) = 1/(2w), which exists only for w above 2. Ending the search
    // here keeps out x = 0.5, which also solves the equation but is not the binodal. For w = 2.5
    // the bound is 0.2764.
    double hi = 0.5 * (1.0 - std::sqrt(1.0 - 2.0 / w));
    // 200 halvings go far beyond the resolution of a double, so no convergence test is needed.
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        // Positive close to 0 and negative at the spinodal, so a positive value means the root
        // lies above mid and the lower bound moves up. For w = 2.5 the root is about 0.145.
        const double f = std::log((1.0 - mid) / mid) - w * (1.0 - 2.0 * mid);
        (f > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(ConstituentData, ExcessParameterChangeReachesTheCopyAndTheGap)
{
    // minimiser_regular_gap.dat: L = 3000 R in both copies. Set to 2500 R through the first:
    // at 1000 K the gap narrows to the binodal of w = 2.5 in both copies.
    load("minimiser_regular_gap.dat");
    const double t = 1000.0;
    const double l = 2500.0 * kR;
    ASSERT_EQ(change_data(13, 1, 1, 1, phase_index("LIQUID#1"), l), 0);
    const auto& data = excess_parameter_data;
    // Looks at the stored coefficient of both copies directly. The parameter tables use internal
    // phase numbers, 2 and 3 for the copies that the interface calls 1 and 2. The value is stored
    // as given, so the comparison is exact.
    for (int q = 2; q <= 3; ++q) EXPECT_EQ(data.parameter_coefficient(data.first_parameter[q], 1), l) << q;

    // A mole fraction of B of 0.4 lies inside the gap, roughly 0.145 to 0.855, so both copies must
    // be present and the division below is defined.
    set_incoming_amounts({0.6, 0.4});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);
    const double binodal = regular_binodal(2.5);
    double x_b[2] = {0.0, 0.0};
    for (std::int32_t p = 1; p <= 2; ++p) {
        const double a = result("A", p, 1);
        const double b = result("A", p, 2);
        ASSERT_GT(a + b, 0.0) << p;
        x_b[p - 1] = b / (a + b);
    }
    // Which copy takes the A-rich side is left open, so the two fractions are sorted before they
    // are compared. The gap is symmetric about 0.5, which makes the upper end 1 - binodal.
    EXPECT_NEAR(std::min(x_b[0], x_b[1]), binodal, 1e-7);
    EXPECT_NEAR(std::max(x_b[0], x_b[1]), 1.0 - binodal, 1e-7);
    expect_certificate({{"LIQUID#1", "A(l)", {1.0, 0.0}},
                        {"LIQUID#1", "B(l)", {0.0, 1.0}},
                        {"LIQUID#2", "A(l)", {1.0, 0.0}},
                        {"LIQUID#2", "B(l)", {0.0, 1.0}}},
                       {0.6, 0.4}, t);
}

// Shows how the indices are turned into a position: INDEX2 is the parameter, INDEX3 the expression
// within it, INDEX4 the value within the expression. Parameters can hold several expressions, so a
// slot is found by counting the expressions before it.
TEST(ConstituentData, ExcessValuesLandInTheAddressedSlots)
{
    load("gas_liquid_magnetic.dat");
    const std::int32_t p = phase_index("LIQUID");
    const int g = 3;  // internal number of LIQUID
    const auto& data = excess_parameter_data;
    // Slot n of the phase is first + n - 1. The phase's magnetic parameters have a table and a
    // starting slot of their own.
    const int first = data.first_parameter[g];
    const int first_magnetic = data.first_magnetic_term[g];
    // Parameter 2 holds slots 3 to 5, parameter 3 (two value sets) slot 6.
    ASSERT_EQ(change_data(14, 2, 3, 2, p, -7.5), 0);
    // Third expression of parameter 2: slots 3 to 5 make it slot 5, that is first + 4. INDEX4 = 2
    // is the second column.
    EXPECT_EQ(data.parameter_coefficient(first + 4, 2), -7.5);
    ASSERT_EQ(change_data(15, 3, 1, 3, p, 150.0), 0);
    // INDEX4 = 3 begins the second value set, which starts in column 7. A parameter with one set
    // refuses the same index with 1024.
    EXPECT_EQ(data.parameter_coefficient(first + 5, 7), 150.0);
    // Magnetic parameter 2 holds slots 2 to 4.
    ASSERT_EQ(change_data(11, 2, 3, 2, p, 0.25), 0);
    // Third expression of magnetic parameter 2, slot 4 of the phase. For magnetic parameters
    // INDEX4 chooses between two separate arrays rather than between columns.
    EXPECT_EQ(data.magnetic_value_2[first_magnetic + 3], 0.25);
    ASSERT_EQ(change_data(10, 1, 1, 1, p, -250.0), 0);
    EXPECT_EQ(data.magnetic_value_1[first_magnetic], -250.0);
}

// ---------------------------------------------------------------------------------------------
// Stoichiometry

void stoichiometry_of(std::int32_t p, std::int32_t c, double* s, double* mass)
{
    // Results go back through pointers because ASSERT_EQ needs a function that returns void. The
    // array s must have room for one number per system component.
    std::int32_t info = 0;
    TQSTPC(&p, &c, s, mass, &info);
    ASSERT_EQ(info, 0);
}

TEST(ConstituentData, StoichiometryChangeCarriesMassAndCopies)
{
    load("eutectic_liquid_copies.dat");  // A 10 g/mol, B 20 g/mol
    // In gram TQSTPC gives the molar mass, the factor of every amount read after the change.
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    // INDEX3 is the system component and INDEX4 the constituent: half a B is added to A(l) of the
    // first copy. The molar mass must follow as 10 + 0.5 x 20 = 20 g/mol, in the second copy too.
    ASSERT_EQ(change_data(16, 0, 2, 1, phase_index("LIQUID#1"), 0.5), 0);
    for (const char* phase : {"LIQUID#1", "LIQUID#2"}) {
        double s[3] = {0.0, 0.0, 0.0};
        double mass = 0.0;
        stoichiometry_of(phase_index(phase), 1, s, &mass);
        EXPECT_EQ(s[0], 1.0) << phase;
        EXPECT_EQ(s[1], 0.5) << phase;
        EXPECT_NEAR(mass, 20.0, 1e-12) << phase;
    }
}

// Unlike the refusals above, error 204 comes after the change has been stored: the new
// stoichiometry is read back below. What is undone is the interface state, which returns to the
// point just after the data-file was read, with amounts in mol again.
TEST(ConstituentData, MasslessConstituentLeavesTheStateWordAtDataRead)
{
    load("eutectic_liquid_copies.dat");
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    // A(s) as A2B-1: 2 x 10 - 20 = 0 g/mol with a stoichiometry that is not zero.
    const std::int32_t p = phase_index("A(s)");
    // The two changes must come in this order. A2 alone weighs 20 g/mol and is accepted; only
    // adding -1 B brings the mass to zero.
    ASSERT_EQ(change_data(16, 0, 1, 1, p, 2.0), 0);
    EXPECT_EQ(change_data(16, 0, 2, 1, p, -1.0), 204);
    EXPECT_EQ(interface_state.stage, qv::InterfaceStage::data_read);
    char unit[8];
    std::int32_t info = 0;
    TQGSU("AMOUNT", 6, unit, 8, &info);
    EXPECT_EQ(info, 0);
    // Only the first three characters are compared, because the buffer is filled to a given length
    // and need not end with a zero.
    EXPECT_EQ(std::string(unit, 3), "mol");
    double s[3] = {0.0, 0.0, 0.0};
    double factor = 0.0;
    stoichiometry_of(p, 1, s, &factor);
    EXPECT_EQ(s[1], -1.0);
    EXPECT_EQ(factor, 1.0);  // amounts in mol
    // Reads the stored mass itself, since the factor above is 1 for amounts in mol whatever the
    // mass. The pure phase is reached through its internal number, the interface number plus the
    // offset.
    EXPECT_EQ(species_table.molar_mass[phase_table.pure_phase_constituent[p + system_counts.phase_offset]], 0.0);
    // The core goes on as with any data-file read.
    EXPECT_EQ(get_data(p, 1, "H").info, 0);
}

// ---------------------------------------------------------------------------------------------
// The order of the coefficient columns

TEST(ConstituentData, ShortTermListIsMadeCanonicalOnce)
{
    // Term list 1 2 3 4: the ranges hold four columns; the first query makes the list 1 to 6
    // with columns 5 and 6 zero, the Gibbs energy unchanged.
    const Lines lines = edited(lines_of("eutectic_liquid_copies.dat"), {"6 1 2 3 4 5 6"}, {"4 1 2 3 4"});
    ScratchDirectory dir;
    const std::string path = dir.file("short_terms.dat");
    {
        // The inner block closes the stream, so the text is fully on disk before read_file opens
        // it.
        std::ofstream out(path);
        // The coefficient lines of both solids lose their last two zeros along with the two
        // entries dropped from the term list, so that each range has as many columns as the list
        // names.
        out << joined(edited(edited(lines, {"6000.0 -10000.0 10.0 0.0 0.0 0.0 0.0"}, {"6000.0 -10000.0 10.0 0.0 0.0"}),
                             {"6000.0 -12000.0 10.0 0.0 0.0 0.0 0.0"}, {"6000.0 -12000.0 10.0 0.0 0.0"}));
    }
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    const std::int32_t p = phase_index("A(s)");
    // This first query triggers the rearrangement, so the checks of the term list and columns must
    // come after it.
    expect_values(data_of(p, 1, "H"), {-10000.0}, "enthalpy");
    EXPECT_EQ(species_thermo_data.term_count, 6);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(species_thermo_data.term_basis[k], k);
    for (int r = 1; r <= species_thermo_data.range_total; ++r) {
        EXPECT_EQ(species_thermo_data.gibbs_coefficient(r, 5), 0.0) << r;
        EXPECT_EQ(species_thermo_data.gibbs_coefficient(r, 6), 0.0) << r;
    }
    // The same equilibrium as with the full term list: the coefficients kept their meaning when
    // the columns were widened.
    expect_eutectic(0.0, -10000.0);
}

TEST(ConstituentData, PermutedTermListIsReadAndChangedInPlace)
{
    // The columns of T and 1 swapped: G = 10 T - 10000 of A(s) is written "10.0 -10000.0".
    Lines lines = edited(lines_of("eutectic_liquid_copies.dat"), {"6 1 2 3 4 5 6"}, {"6 2 1 3 4 5 6"});
    lines = edited(lines, {"6000.0 -10000.0 10.0 0.0 0.0 0.0 0.0"}, {"6000.0 10.0 -10000.0 0.0 0.0 0.0 0.0"});
    // B(s) is rewritten in the same way, because one term list governs the ranges of the whole
    // file.
    lines = edited(lines, {"6000.0 -12000.0 10.0 0.0 0.0 0.0 0.0"}, {"6000.0 10.0 -12000.0 0.0 0.0 0.0 0.0"});
    ScratchDirectory dir;
    const std::string path = dir.file("permuted_terms.dat");
    {
        std::ofstream out(path);
        out << joined(lines);
    }
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    // A change first: the columns are made canonical before the change is written.
    ASSERT_EQ(change_data(1, 0, 0, 1, phase_index("A(s)"), -10500.0), 0);
    // Reads a constituent that was not changed, to show that its columns were reordered too: S is
    // minus the coefficient of T, so 10 must give -10. Had the columns stayed swapped, the result
    // would be 12000.
    expect_values(data_of(phase_index("B(s)"), 1, "S"), {-10.0}, "entropy");
    expect_eutectic(0.0, -10500.0);
}

TEST(ConstituentData, TermListNamingPressureIsRefused)
{
    // Basis 7 (P) has no column in the heat-capacity form: refused, nothing moved.
    const Lines lines = edited(lines_of("eutectic_liquid_copies.dat"), {"6 1 2 3 4 5 6"}, {"6 1 2 3 4 5 7"});
    ScratchDirectory dir;
    const std::string path = dir.file("pressure_terms.dat");
    {
        std::ofstream out(path);
        out << joined(lines);
    }
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    const std::int32_t p = phase_index("A(s)");
    // Taken before the first query, since that is the call that would rearrange the columns.
    const DataSnapshot before = DataSnapshot::take();
    EXPECT_EQ(get_data(p, 1, "H").info, 1003);
    // The number reported is the basis from the term list, not the range that was asked for, which
    // was left at 1.
    EXPECT_EQ(kept_line(1), " The entered index number for a Cp equation (= 7) is out of range");
    EXPECT_EQ(change_data(1, 1, 1, 1, p, 1.0), 1003);
    before.expect_unchanged("pressure term");
    EXPECT_EQ(species_thermo_data.term_basis[6], 7);
    // The upper temperature needs no heat-capacity coefficients, so it can still be read although
    // H and CP cannot.
    expect_values(data_of(p, 1, "TT"), {6000.0}, "upper temperature");
}

// ---------------------------------------------------------------------------------------------
// The one-component real gas beside B(c), where the two cross at high pressure

// G (J) of the calculation with every phase but `keep` eliminated; 0 and INFO when it fails.
double one_phase_gibbs_energy(const FileState& s, const std::string& keep, std::int32_t& info)
{
    // Loading the state again brings back phases that an earlier call eliminated; without it the
    // second one-phase calculation would find its own phase switched off.
    load_state(s);
    for (std::int32_t q = 1; q <= phase_count(); ++q) {
        std::int32_t i = 0;
        // The status of the call is not looked at here; only the outcome of the calculation is
        // reported through info.
        if (q != phase_index(keep)) TQCSP(&q, "ELIMINATED", 10, &i);
    }
    info = calculate();
    return info == 0 ? result("G") : 0.0;
}

class RealGasCrossing : public ::testing::TestWithParam<FileState> {};

// Near the crossings of the virial gas and B(c) (and at points beside them) the absent gas's test
// once left out its virial terms: each phase then found the other below it, no assemblage was left. The equilibrium is
// the lower of the two one-phase calculations, and the absent phase's activity is the ratio of
// their energies (per A2, two moles of A, for the gas).
TEST_P(RealGasCrossing, TakesTheLowerPhase)
{
    const FileState& s = GetParam();
    std::int32_t info = 0;
    const double g_gas = one_phase_gibbs_energy(s, "GAS", info);
    ASSERT_EQ(info, 0);
    const double g_solid = one_phase_gibbs_energy(s, "B(c)", info);
    ASSERT_EQ(info, 0);
    const double rt = kR * s.t;

    // A fresh load lets both phases compete again after the one-phase calculations.
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    // The tolerance scales with RT, which keeps it equally strict in reduced energy at each
    // temperature of the list.
    EXPECT_NEAR(result("G"), std::min(g_gas, g_solid), 1e-7 * rt);
    const bool gas_stable = g_gas < g_solid;
    // Exactly one of the two phases may have an amount above zero, and it must be the one with the
    // lower energy.
    EXPECT_EQ(result("A", phase_index("GAS"), 0) > 0.0, gas_stable);
    EXPECT_EQ(result("A", phase_index("B(c)"), 0) > 0.0, !gas_stable);
    const double absent_activity = gas_stable ? result("AC", phase_index("B(c)"), 0) : result("AC", phase_index("GAS"), 0);
    // The incoming amount is 1 mol of A, so the two energies are already per mole of A. B(c) takes
    // their difference once, while the gas takes it twice for A2. In both branches the exponent is
    // zero or negative, so the absent phase's activity cannot exceed 1.
    const double expected = gas_stable ? std::exp((g_gas - g_solid) / rt) : std::exp(2.0 * (g_solid - g_gas) / rt);
    EXPECT_NEAR(absent_activity, expected, 1e-7);
    expect_general_certificate(s.amounts, s.t);
    const std::vector<double> mu = component_potentials(1);
    // Tests the potentials of the found equilibrium against the other phases directly, so the
    // check does not rest on the activities reported above.
    expect_no_phase_below(s, mu);
}

// Each point gives a label, the file, temperature, pressure and the amount of the single
// component. The amount must stay 1.0, because the activity formula above takes the energies as
// being per mole.
INSTANTIATE_TEST_SUITE_P(Points, RealGasCrossing,
                         ::testing::Values(FileState{"t575_5_p30", "constituent_data.dat", 575.5, 30.0, {1.0}},
                                           FileState{"t586_5_p30", "constituent_data.dat", 586.5, 30.0, {1.0}},
                                           FileState{"t608_p30", "constituent_data.dat", 608.0, 30.0, {1.0}},
                                           FileState{"t628_5_p30", "constituent_data.dat", 628.5, 30.0, {1.0}},
                                           FileState{"t569_p40", "constituent_data.dat", 569.0, 40.0, {1.0}},
                                           FileState{"t599_5_p40", "constituent_data.dat", 599.5, 40.0, {1.0}},
                                           FileState{"t594_p48_6834", "constituent_data.dat", 594.0, 48.6834, {1.0}},
                                           FileState{"t586_5_p60", "constituent_data.dat", 586.5, 60.0, {1.0}},
                                           FileState{"t568_5_p80", "constituent_data.dat", 568.5, 80.0, {1.0}},
                                           FileState{"t580_p80", "constituent_data.dat", 580.0, 80.0, {1.0}}),
                         [](const ::testing::TestParamInfo<FileState>& info) { return info.param.label; });

}  // namespace
}  // namespace qv::testing
