// Changing the system components: stoichiometry in the new basis, names and masses, equal
// equilibria before and after, the conditions that are dropped, and refusals that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "data/loaded_system.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::calculate;
using qv::testing::CertifiedConstituent;
using qv::testing::constituent_index;
using qv::testing::expect_certificate;
using qv::testing::g_form;
using qv::testing::load;
using qv::testing::phase_index;
using qv::testing::result;
using qv::testing::set_condition;

// Loads small systems, gives them new components through TQCSC and compares rows, names, masses
// and equilibria with values worked out by hand. The equilibrium tests calculate in the file's
// components, change them, describe the same matter in the new ones and calculate again: amounts,
// total G and potentials must agree, and expect_certificate examines both solutions. The refusal
// tests take a Snapshot before the call and compare it afterwards. Helpers around the query
// routines turn their output arguments into vectors, numbers and strings.
constexpr double kR = qv::testing::kCertificateR;
// An absolute bound, because some expected amounts are zero.
constexpr double kAmountTolerance = 1e-9;  // mol

// TQCSC with the names in fields of `width` characters, one after the other.
std::int32_t change_components(const std::vector<std::string>& names, std::size_t width = 28)
{
    std::string fields;
    // Pads and then cuts each name to the field width: "Fe" is followed by 26 blanks, while a name
    // of 28 letters fills its field completely, which the too-long case needs.
    for (const std::string& name : names) fields += (name + std::string(width, ' ')).substr(0, width);
    std::int32_t info = -1;
    // The call carries the field width but no number of names, so names must hold one entry for
    // each loaded component.
    TQCSC(fields.data(), static_cast<std::int64_t>(width), &info);
    return info;
}

std::vector<double> constituent_row(const std::string& phase, const std::string& name)
{
    std::int32_t p = phase_index(phase);
    std::int32_t c = constituent_index(p, name);
    // The -7 entries would show up in a comparison if the call left a component unwritten.
    double row[3] = {-7.0, -7.0, -7.0};
    double mass = 0.0;
    std::int32_t info = -1;
    TQSTPC(&p, &c, row, &mass, &info);
    EXPECT_EQ(info, 0) << name;
    // The buffer has room for three components, the capacity; the result is cut to the loaded
    // number, so a system of two gives two entries.
    return {row, row + qv::testing::component_count()};
}

double constituent_mass(const std::string& phase, const std::string& name)
{
    std::int32_t p = phase_index(phase);
    std::int32_t c = constituent_index(p, name);
    double row[3] = {};
    // Comes back in the current amount unit, so the tests that compare masses select gram first.
    double mass = 0.0;
    std::int32_t info = -1;
    TQSTPC(&p, &c, row, &mass, &info);
    EXPECT_EQ(info, 0) << name;
    return mass;
}

std::string component_name(std::int32_t k)
{
    char name[24];
    std::int32_t info = -1;
    TQGNSC(&k, name, sizeof name, &info);
    EXPECT_EQ(info, 0);
    return qv::testing::field_text(name, sizeof name);
}

struct ComponentData {
    std::vector<double> row;
    double mass = 0.0;
};

ComponentData component_data(std::int32_t k)
{
    ComponentData d;
    double row[3] = {};
    std::int32_t info = -1;
    TQSTSC(&k, row, &d.mass, &info);
    EXPECT_EQ(info, 0);
    d.row.assign(row, row + qv::testing::component_count());
    return d;
}

// The raw bytes of a record, for "exactly as it was".
template <class Record>
std::vector<unsigned char> bytes_of(const Record& record)
{
    // Copying an object's bytes is meaningful only for trivially copyable types; a record that
    // gained a std::string or vector member would stop compiling here.
    static_assert(std::is_trivially_copyable_v<Record>);
    std::vector<unsigned char> b(sizeof record);
    // Padding bytes are copied as well, so equality means more than equal members: a record
    // rebuilt with the same values might still differ.
    std::memcpy(b.data(), &record, sizeof record);
    return b;
}

// Everything a refused change must leave alone.
struct Snapshot {
    // The member initialisers do the copying, so the place where a Snapshot is declared fixes the
    // state that is compared later.
    std::vector<unsigned char> system = bytes_of(qv::loaded_system);
    std::vector<unsigned char> conditions = bytes_of(qv::condition_list);
    std::vector<unsigned char> streams = bytes_of(qv::stream_table);
    std::vector<unsigned char> units = bytes_of(qv::unit_settings);
    qv::Target target = qv::calculation_control.target;
    qv::DataStage data_stage = qv::interface_state.data_stage;
    qv::ResultState result_state = qv::interface_state.result_state;
    qv::InterfaceStage stage = qv::interface_state.stage;

    void expect_unchanged() const
    {
        // Compared inside EXPECT_TRUE, so that a failure prints the short text and not two long
        // lists of bytes.
        EXPECT_TRUE(system == bytes_of(qv::loaded_system)) << "loaded system changed";
        EXPECT_TRUE(conditions == bytes_of(qv::condition_list)) << "conditions changed";
        EXPECT_TRUE(streams == bytes_of(qv::stream_table)) << "streams changed";
        EXPECT_TRUE(units == bytes_of(qv::unit_settings)) << "amount factors changed";
        EXPECT_EQ(qv::calculation_control.target, target);
        EXPECT_EQ(qv::interface_state.data_stage, data_stage);
        EXPECT_EQ(qv::interface_state.result_state, result_state);
        EXPECT_EQ(qv::interface_state.stage, stage);
    }
};

void expect_rows_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    // Has to stop the helper on a mismatch, because the loop indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << what << " component " << k + 1;
}

// ---------------------------------------------------------------------------------------------
// Iron and its oxides: G = a + b T, hand values below.

constexpr double kMassFe = 55.845;
// In grams per mole; with iron this makes 71.8444 for FeO and 31.9988 for O2.
constexpr double kMassO = 15.9994;

// At 1000 K the three functions give -200000 for O2, -207000 for FeO and -808000 for Fe3O4, with
// iron at 0. Four FeO then lie at -828000, which is 20000 below Fe + Fe3O4, so wustite is stable
// at that temperature.
double g_o2(double t) { return g_form(t, 0.0, -200.0); }
double g_feo(double t) { return g_form(t, -272000.0, 65.0); }
double g_fe3o4(double t) { return g_form(t, -1118000.0, 310.0); }

struct IronConstituent {
    const char* phase;
    const char* name;
};
// This order is shared by the row lists, the expected amounts and iron_amounts; changing it means
// changing the hand values of the cases too.
constexpr IronConstituent kIron[] = {{"GAS", "O2"}, {"Fe(s)", "Fe(s)"}, {"FeO(s)", "FeO(s)"}, {"Fe3O4(s)", "Fe3O4(s)"}};

// The constituents in a basis given by their rows (order of kIron), with their Gibbs energies.
std::vector<CertifiedConstituent> iron_system(double t, const std::vector<std::vector<double>>& rows)
{
    // The energies belong to the constituents and do not depend on the basis; only the rows differ
    // between the two certificates.
    const double g[] = {g_o2(t), 0.0, g_feo(t), g_fe3o4(t)};
    std::vector<CertifiedConstituent> system;
    for (std::size_t i = 0; i < rows.size(); ++i) system.push_back({kIron[i].phase, kIron[i].name, rows[i], g[i], 0.0});
    return system;
}

std::vector<double> iron_amounts()
{
    std::vector<double> a;
    for (const IronConstituent& c : kIron) {
        const std::int32_t p = phase_index(c.phase);
        a.push_back(result("A", p, constituent_index(p, c.name)));
    }
    return a;
}

TEST(ChangeSystemComponents, IronAndWustiteGiveOxygenTheRowMinusTwoTwo)
{
    load("iron_oxides.dat");
    // Solving for the old components gives O = FeO - Fe, so O2 becomes 2 FeO - 2 Fe, and Fe3O4
    // becomes 3 Fe + 4 (FeO - Fe) = 4 FeO - Fe.
    ASSERT_EQ(change_components({"Fe", "FeO(s)"}), 0);
    expect_rows_near(constituent_row("GAS", "O2"), {-2.0, 2.0}, "O2");
    expect_rows_near(constituent_row("Fe(s)", "Fe(s)"), {1.0, 0.0}, "Fe");
    expect_rows_near(constituent_row("FeO(s)", "FeO(s)"), {0.0, 1.0}, "FeO");
    expect_rows_near(constituent_row("Fe3O4(s)", "Fe3O4(s)"), {-1.0, 4.0}, "Fe3O4");
    // Exact zeros, not remainders of the elimination.
    EXPECT_EQ(constituent_row("Fe(s)", "Fe(s)")[1], 0.0);

    EXPECT_EQ(qv::testing::component_count(), 2);
    EXPECT_EQ(component_name(1), "Fe");
    EXPECT_EQ(component_name(2), "FeO(s)");
    std::int32_t k = 0;
    std::int32_t info = -1;
    // Looks the new name up the other way round, from name to number.
    TQINSC("FeO(s)", 6, &k, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(k, 2);
    expect_rows_near(component_data(2).row, {0.0, 1.0}, "component 2");

    // Masses in grams: the new component weighs what wustite weighs; constituents keep theirs.
    ASSERT_EQ(qv::testing::change_unit("AMOUNT", "gram"), 0);
    EXPECT_NEAR(component_data(1).mass, kMassFe, 1e-12);
    EXPECT_NEAR(component_data(2).mass, kMassFe + kMassO, 1e-12);
    EXPECT_NEAR(constituent_mass("GAS", "O2"), 2.0 * kMassO, 1e-12);
    EXPECT_NEAR(constituent_mass("Fe3O4(s)", "Fe3O4(s)"), 3.0 * kMassFe + 4.0 * kMassO, 1e-12);
}

TEST(ChangeSystemComponents, ComponentsGivenInAnotherOrderPermuteRowsNamesAndMasses)
{
    load("gas_liquid_magnetic.dat");
    ASSERT_EQ(qv::testing::change_unit("AMOUNT", "gram"), 0);
    // A mere permutation: the rows of pure constituents keep their single 1, which moves to the
    // new place of its component.
    ASSERT_EQ(change_components({"Cr", "Fe", "Ni"}), 0);
    EXPECT_EQ(component_name(1), "Cr");
    EXPECT_EQ(component_name(2), "Fe");
    EXPECT_EQ(component_name(3), "Ni");
    EXPECT_NEAR(component_data(1).mass, 51.9961, 1e-12);
    EXPECT_NEAR(component_data(3).mass, 58.6934, 1e-12);
    expect_rows_near(constituent_row("GAS", "Ni(g)"), {0.0, 0.0, 1.0}, "Ni(g)");
    expect_rows_near(constituent_row("IDEAL_LIQUID", "Cr(l)"), {1.0, 0.0, 0.0}, "Cr(l)");
    expect_rows_near(constituent_row("Fe(s)", "Fe(s)"), {0.0, 1.0, 0.0}, "Fe(s)");
}

TEST(ChangeSystemComponents, AConstituentTakesOverOneOfThreeComponents)
{
    // FeNi = Fe + Ni: with Fe, FeNi and Cr, nickel counts as FeNi less Fe.
    load("gas_liquid_magnetic.dat");
    ASSERT_EQ(change_components({"Fe", "FeNi", "Cr"}), 0);
    expect_rows_near(constituent_row("IDEAL_LIQUID", "Ni(l)"), {-1.0, 1.0, 0.0}, "Ni(l)");
    expect_rows_near(constituent_row("IDEAL_LIQUID", "Fe(l)"), {1.0, 0.0, 0.0}, "Fe(l)");
    expect_rows_near(constituent_row("IDEAL_LIQUID", "Cr(l)"), {0.0, 0.0, 1.0}, "Cr(l)");
    // The component takes the name of the constituent it was made from.
    EXPECT_EQ(component_name(2), "FeNi");
}

// One equilibrium of the iron fixture computed in the data-file's components and again after the
// change, each with its certificate.
struct IronCase {
    const char* label;
    double t;
    std::vector<double> input;                   // Fe, O
    // A negative entry would be left out of the comparison; see the loop in the test.
    std::vector<double> expected;                // order of kIron, by hand
    std::vector<std::string> new_components;
    std::vector<std::vector<double>> new_rows;   // order of kIron, by hand
    // The same matter as input: 1 Fe and 0.8 O are 0.2 Fe and 0.8 FeO.
    std::vector<double> new_input;               // by hand
    // Needed to work out the potentials expected after the change from those found before it.
    std::vector<std::vector<double>> old_rows;   // of the new components, in Fe and O
};

class IronEquilibria : public ::testing::TestWithParam<IronCase> {};

// Runs one case in both bases. What the second half needs from the first is read before the
// change, since the results do not outlive it.
TEST_P(IronEquilibria, AreEqualInTheNewComponents)
{
    const IronCase& c = GetParam();
    load("iron_oxides.dat");
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    qv::testing::set_incoming_amounts(c.input);
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> before = iron_amounts();
    const double g_before = result("G", 0, 0);
    const std::vector<double> mu_old = {result("MU", 0, 1), result("MU", 0, 2)};
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        if (c.expected[i] >= 0.0) EXPECT_NEAR(before[i], c.expected[i], kAmountTolerance) << kIron[i].name;
    }
    // Rows of O2, Fe, FeO and Fe3O4 in Fe and O, the components of the data-file.
    expect_certificate(iron_system(c.t, {{0, 2}, {1, 0}, {1, 1}, {3, 4}}), c.input, c.t);

    ASSERT_EQ(change_components(c.new_components), 0);
    // The conditions named the old components: none is left, and a calculation is refused.
    EXPECT_EQ(qv::condition_list.condition_count, 0);
    // Only the amounts are entered again. The temperature set before the change still applies, and
    // the last certificate is evaluated at it.
    qv::testing::set_incoming_amounts(c.new_input);
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> after = iron_amounts();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], kAmountTolerance) << kIron[i].name;
    // The tolerance is relative, as G scales with the amounts and is far from zero here.
    EXPECT_NEAR(result("G", 0, 0), g_before, 1e-9 * std::fabs(g_before));
    // The potential of a new component is that of its formula in the old ones.
    for (std::size_t k = 0; k < c.new_components.size(); ++k) {
        const std::vector<double>& old_row = c.old_rows[k];
        // For FeO with the row {1, 1} this is the sum of both old potentials; for Fe3O4 with {3,
        // 4} it is three times that of Fe plus four times that of O.
        const double mu = old_row[0] * mu_old[0] + old_row[1] * mu_old[1];
        EXPECT_NEAR(result("MU", 0, static_cast<std::int32_t>(k + 1)), mu, 1e-6 * kR * c.t) << c.new_components[k];
    }
    expect_certificate(iron_system(c.t, c.new_rows), c.new_input, c.t);
}

// One Fe and two O make a third of Fe3O4 and a third of O2: 4/3 + 2/3 = 2 for oxygen.
const double kThird = 1.0 / 3.0;

// In the second case x FeO + y Fe3O4 must hold 1 Fe and 1.2 O: x + 3y = 1 and x + 4y = 1.2 give y
// = 0.2 and x = 0.4. In the third, FeO is a third of Fe3O4 less a sixth of O2, which leaves 4/3 -
// 1/3 = 1 oxygen.
INSTANTIATE_TEST_SUITE_P(
    Cases, IronEquilibria,
    ::testing::Values(
        IronCase{"metal_and_wustite", 1000.0, {1.0, 0.8}, {0.0, 0.2, 0.8, 0.0}, {"Fe", "FeO(s)"},
                 {{-2, 2}, {1, 0}, {0, 1}, {-1, 4}}, {0.2, 0.8}, {{1, 0}, {1, 1}}},
        IronCase{"wustite_and_magnetite", 1000.0, {1.0, 1.2}, {0.0, 0.0, 0.4, 0.2}, {"FeO(s)", "Fe3O4(s)"},
                 {{-6, 2}, {4, -1}, {1, 0}, {0, 1}}, {0.4, 0.2}, {{1, 1}, {3, 4}}},
        IronCase{"magnetite_and_oxygen", 1000.0, {1.0, 2.0}, {kThird, 0.0, 0.0, kThird}, {"Fe3O4(s)", "O2"},
                 {{0, 1}, {kThird, -2 * kThird}, {kThird, -kThird / 2}, {1, 0}}, {kThird, kThird}, {{3, 4}, {0, 2}}}),
    [](const ::testing::TestParamInfo<IronCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Carbon and oxygen: an ideal gas mixture and graphite, G = a + b T + c T lnT.

std::vector<CertifiedConstituent> carbon_system(double t, const std::vector<std::vector<double>>& rows)
{
    // The rows are expected in the order O2, CO, CO2, C(s), the same order in which carbon_amounts
    // returns its values.
    return {
        {"GAS", "O2", rows[0], g_form(t, -9000.0, -60.0, -30.0), 0.0},
        {"GAS", "CO", rows[1], g_form(t, -50000.0, 0.0, -30.0), 0.0},
        {"GAS", "CO2", rows[2], g_form(t, -300000.0, -50.0, -40.0), 0.0},
        {"C(s)", "C(s)", rows[3], g_form(t, -3000.0, 50.0, -10.0), 0.0},
    };
}

std::vector<double> carbon_amounts()
{
    const std::int32_t gas = phase_index("GAS");
    return {result("A", gas, 1), result("A", gas, 2), result("A", gas, 3), result("A", phase_index("C(s)"), 1)};
}

TEST(ChangeSystemComponents, GasEquilibriumIsEqualAndConditionsOnConstituentsStay)
{
    constexpr double t = 1500.0;
    load("streams_co.dat");
    const std::int32_t gas = phase_index("GAS");
    const std::int32_t graphite = phase_index("C(s)");
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    // Together with the half mole of graphite below, 1 CO2 makes 1.5 C and 2 O, the totals handed
    // to the first certificate.
    ASSERT_EQ(set_condition("IA", gas, constituent_index(gas, "CO2"), 1.0), 0);
    ASSERT_EQ(set_condition("IA", graphite, 1, 0.5), 0);
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> before = carbon_amounts();
    const double g_before = result("G", 0, 0);
    const double mu_c = result("MU", 0, 1);
    const double mu_o = result("MU", 0, 2);
    expect_certificate(carbon_system(t, {{0, 2}, {1, 1}, {1, 2}, {1, 0}}), {1.5, 2.0}, t);

    ASSERT_EQ(change_components({"CO", "CO2"}), 0);
    expect_rows_near(constituent_row("GAS", "O2"), {-2.0, 2.0}, "O2");
    // C = 2 CO - CO2, since the two oxygens cancel.
    expect_rows_near(constituent_row("C(s)", "C(s)"), {2.0, -1.0}, "C(s)");
    // Both conditions name constituents, so they survive, whereas conditions on components are
    // dropped. The temperature is not among those counted.
    EXPECT_EQ(qv::condition_list.condition_count, 2);
    // Results and the last minimiser state belong to the old components.
    std::int32_t p = gas;
    std::int32_t c = 1;
    double value = 0.0;
    std::int32_t info = -1;
    TQGETR("A", 1, &p, &c, &value, &info);
    EXPECT_EQ(info, 517);
    // Asking to go on from the previous state is refused as well, so a fresh calculation has to
    // come first.
    EXPECT_EQ(calculate(true), 516);

    // Nothing is entered again: the conditions that stayed describe the same matter, so the second
    // equilibrium tests that they still work.
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> after = carbon_amounts();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], kAmountTolerance) << i;
    EXPECT_GT(after[1], 0.01);  // a true gas mixture
    EXPECT_GT(after[2], 0.01);
    EXPECT_NEAR(result("G", 0, 0), g_before, 1e-9 * std::fabs(g_before));
    // CO holds one C and one O, so its potential is the sum of the two old ones; CO2 below counts
    // oxygen twice.
    EXPECT_NEAR(result("MU", 0, 1), mu_c + mu_o, 1e-6 * kR * t);
    EXPECT_NEAR(result("MU", 0, 2), mu_c + 2.0 * mu_o, 1e-6 * kR * t);
    // In the new components 1 CO2 and 0.5 C = CO - 0.5 CO2 add up to 1 CO and 0.5 CO2.
    expect_certificate(carbon_system(t, {{-2, 2}, {1, 0}, {0, 1}, {2, -1}}), {1.0, 0.5}, t);
}

TEST(ChangeSystemComponents, ATargetOnAComponentFractionIsRemoved)
{
    load("iron_oxides.dat");
    ASSERT_EQ(set_condition("XPT", phase_index("GAS"), 2, 0.5), 0);
    // Makes sure a target was really set, as otherwise the last check would hold without any
    // removal.
    ASSERT_NE(qv::calculation_control.target, qv::Target{});
    ASSERT_EQ(change_components({"Fe", "FeO(s)"}), 0);
    EXPECT_EQ(qv::calculation_control.target, qv::Target{});
}

// ---------------------------------------------------------------------------------------------
// Derived data after the change

TEST(ChangeSystemComponents, CompositionSumsFollowTheNewRows)
{
    load("iron_oxides.dat");
    // A reference and not a copy, so the checks after the change read the updated values.
    const auto& sums = qv::derived_composition_data.inverse_composition_sum;
    constexpr int kO2 = 1;
    constexpr int kFe3O4 = 4;
    // O2 holds two oxygens, hence 1/2; Fe3O4 holds 3 + 4 = 7 atoms, hence 1/7.
    ASSERT_DOUBLE_EQ(sums[kO2], 0.5);
    ASSERT_DOUBLE_EQ(sums[kFe3O4], 1.0 / 7.0);
    ASSERT_EQ(change_components({"Fe", "FeO(s)"}), 0);
    // Sums of absolute amounts: |-2| + |2| and |-1| + |4|.
    EXPECT_DOUBLE_EQ(sums[kO2], 0.25);
    EXPECT_DOUBLE_EQ(sums[kFe3O4], 0.2);
    // FeO is now a component itself with the row {0, 1}, so its sum is 1.
    EXPECT_DOUBLE_EQ(sums[3], 1.0);
}

TEST(ChangeSystemComponents, TheVacancyStaysMarkedAndMixtureSumsFollow)
{
    load("defect_dilute.dat");
    constexpr int kVa = 3;
    constexpr int kDiluteFe = 4;
    // The phase is looked up through the vacancy's constituent number, so the flag is read for the
    // phase that holds it.
    const int defect = qv::phase_group_data.constituent_phase[kVa];
    const auto& flags = qv::phase_evaluation_flags;
    const auto& sums = qv::derived_composition_data.inverse_composition_sum;
    ASSERT_EQ(flags.vacancy_constituent[defect], kVa);
    ASSERT_DOUBLE_EQ(sums[kDiluteFe], 1.0);
    // Fe = 2 FeAl - 2 NiAl + Ni, Al = 2 NiAl - Ni.
    ASSERT_EQ(change_components({"FeAl", "NiAl", "Ni(s)"}), 0);
    // The amounts 2, 2 and 1 add up to 5 without their signs, which gives the 0.2 below; aluminium
    // has 2 + 1 = 3 and so 1/3.
    expect_rows_near(constituent_row("DILUTE", "Fe"), {2.0, -2.0, 1.0}, "Fe");
    expect_rows_near(constituent_row("DILUTE", "Al"), {0.0, 2.0, -1.0}, "Al");
    EXPECT_EQ(flags.vacancy_constituent[defect], kVa);
    // The vacancy contains no component, so its sum is zero, and the stored inverse is 0 and not
    // the result of a division.
    EXPECT_EQ(sums[kVa], 0.0);
    EXPECT_DOUBLE_EQ(sums[kDiluteFe], 0.2);
    EXPECT_DOUBLE_EQ(sums[kDiluteFe + 1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(sums[1], 1.0);  // FeAl is a component now
}

// ---------------------------------------------------------------------------------------------
// Refusals: each leaves the system, the conditions and the units exactly as they were.

struct Refusal {
    const char* label;
    const char* file;  // nullptr: no data-file read
    std::vector<std::string> names;
    std::int32_t info;
    const char* message;  // a part of the first line of the kept message
};

class RefusedChange : public ::testing::TestWithParam<Refusal> {};

// Each row must return its code, leave the snapshot untouched and keep a message containing the
// given text.
TEST_P(RefusedChange, ChangesNothing)
{
    const Refusal& r = GetParam();
    if (r.file == nullptr) {
        qv::testing::start_clean();
    } else {
        load(r.file);
        // Gives the system a condition, so that a refusal which clears the list is noticed.
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    }
    // Taken after the set-up and directly before the call, so any difference comes from the call.
    const Snapshot snapshot;
    EXPECT_EQ(change_components(r.names), r.info);
    snapshot.expect_unchanged();
    EXPECT_NE(qv::testing::kept_line(1).find(r.message), std::string::npos) << qv::testing::kept_line(1);
}

// Built by count, because a string made from the literal would end at the terminator and be empty.
const std::string kNul(1, '\0');

// The rows with 308 reach dependence in different ways: the same name twice, O2 as twice O, a
// vacancy that holds no component, and FeNi as the sum of two names that are independent by
// themselves. The 28 letters of the too-long name leave no blank in its field, one more than the
// 27 allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedChange,
    ::testing::Values(
        Refusal{"no_data", nullptr, {"Fe", "O"}, 104, ""},
        Refusal{"order_disorder_phase", "order_disorder.dat", {"A", "B"}, 203, "for systems modeled with SUBO phases"},
        // Component terms are parameters over the fractions of the data-file's components.
        Refusal{"component_terms", "component_terms.dat", {"B", "A", "C"}, 203, "for systems with component-term"},
        Refusal{"missing_name", "iron_oxides.dat", {"Fe", kNul + "O"}, 307, "Names for 2 system components"},
        Refusal{"name_too_long", "iron_oxides.dat", {"Fe", std::string(28, 'O')}, 301, "contains more than 27"},
        Refusal{"ambiguous", "iron_oxides.dat", {"F", "O"}, 302, "<F> is not uniquely abbreviated"},
        Refusal{"unknown", "iron_oxides.dat", {"Fe", "Cu"}, 306, "<Cu> is not a phase constituent"},
        Refusal{"name_twice", "iron_oxides.dat", {"FeO(s)", "FeO(s)"}, 308, "not linearly"},
        Refusal{"multiple_of_the_first", "iron_oxides.dat", {"O", "O2"}, 308, "not linearly"},
        Refusal{"vacancy", "defect_dilute.dat", {"Va", "Al", "Ni"}, 308, "not linearly"},
        Refusal{"dependent_at_the_last_call", "gas_liquid_magnetic.dat", {"Fe", "Ni", "FeNi"}, 308, "not linearly"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.label); });

TEST(ChangeSystemComponents, AChangeRefusedPartWayKeepsResultsAndConditions)
{
    load("gas_liquid_magnetic.dat");
    ASSERT_EQ(set_condition("T", 0, 0, 1800.0), 0);
    qv::testing::set_incoming_amounts({0.5, 0.3, 0.2});
    const std::int32_t gas = phase_index("GAS");
    ASSERT_EQ(set_condition("IA", gas, 1, 0.1), 0);
    ASSERT_EQ(calculate(), 0);
    const double g = result("G", 0, 0);
    const Snapshot snapshot;
    // Fe and Ni pass their calls; FeNi = Fe + Ni is refused at the third.
    ASSERT_EQ(change_components({"Fe", "Ni", "FeNi"}), 308);
    snapshot.expect_unchanged();
    // Three incoming amounts and the one on the gas constituent; the temperature is not counted.
    EXPECT_EQ(qv::condition_list.condition_count, 4);
    // Exactly equal, since the same stored result is read again.
    EXPECT_EQ(result("G", 0, 0), g);
    ASSERT_EQ(calculate(), 0);
    // This G comes from a new minimisation, so it is compared within a relative tolerance.
    EXPECT_NEAR(result("G", 0, 0), g, 1e-9 * std::fabs(g));
    // The same system still changes when asked properly.
    ASSERT_EQ(change_components({"Fe", "FeNi", "Cr"}), 0);
}

}  // namespace
