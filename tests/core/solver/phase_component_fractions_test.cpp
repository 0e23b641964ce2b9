// The component fractions of a phase (XP) where one constituent holds the phase, or where the
// others are traces: calculated equilibria read against the constituent's formula, in moles and
// in grams. X beside them is the whole system's, whatever phase index it is given.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

struct PhaseFractionCase {
    FileState state;
    const char* phase;
    std::array<double, 3> mole;  // the formula's component fractions
    std::array<double, 3> mass;  // the same weighted by the component masses
    bool massless;               // a component without mass: no mass unit
    double tolerance;            // what the traces of the other constituents may add
};

void PrintTo(const PhaseFractionCase& c, std::ostream* os)
{
    *os << c.state.label;
}

constexpr double kNaCl = 22.98977 + 35.453;
constexpr double kFeO = 55.845 + 15.9994;

std::vector<double> phase_fractions(std::int32_t p, int components)
{
    std::vector<double> v(53, -1.0);
    const std::int32_t every = -1;
    std::int32_t info = 0;
    TQGETR("XP", 2, &p, &every, v.data(), &info);
    EXPECT_EQ(info, 0);
    v.resize(static_cast<std::size_t>(components));
    return v;
}

class PhaseComponentFractions : public ::testing::TestWithParam<PhaseFractionCase> {};

TEST_P(PhaseComponentFractions, APhaseOfOneConstituentHoldsItsFormula)
{
    const PhaseFractionCase& c = GetParam();
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(c.state.amounts, c.state.t);
    const std::int32_t p = phase_index(c.phase);
    ASSERT_GT(result("A", p, 0), 0.0);
    const int n = static_cast<int>(c.state.amounts.size());
    const std::vector<double> mole = phase_fractions(p, n);
    double total = 0.0;
    for (double b : c.state.amounts) total += b;
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(mole[k], c.mole[k], c.tolerance) << "component " << k + 1;
        EXPECT_NEAR(result("X", p, k + 1), c.state.amounts[k] / total, 1e-12) << "component " << k + 1;
    }
    if (c.massless) return;
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    const std::vector<double> mass = phase_fractions(p, n);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(mass[k], c.mass[k], c.tolerance) << "component " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, PhaseComponentFractions,
    ::testing::Values(
        // Water beside all the salt as a solid: the solutes are traces of a few 1e-9. At 1 bar, where
        // the aqueous pair term is positive and the state is an equilibrium.
        PhaseFractionCase{{"water_beside_salt", "aqueous_water.dat", 400.0, 1.0, {0.157358, 1.94648, 1.94648}},
                          "AQUEOUS",
                          {1.0, 0.0, 0.0},
                          {1.0, 0.0, 0.0},
                          false,
                          1e-8},
        PhaseFractionCase{{"salt_beside_water", "aqueous_water.dat", 400.0, 1.0, {0.157358, 1.94648, 1.94648}},
                          "NaCl",
                          {0.0, 0.5, 0.5},
                          {0.0, 22.98977 / kNaCl, 35.453 / kNaCl},
                          false,
                          1e-12},
        PhaseFractionCase{{"water_without_solutes", "aqueous_water.dat", 298.15, 1.0, {55.5, 0.0, 0.0}},
                          "AQUEOUS",
                          {1.0, 0.0, 0.0},
                          {1.0, 0.0, 0.0},
                          false,
                          1e-12},
        // The ions' charges cancel in the charge component, which has no mass: mol only.
        PhaseFractionCase{{"water_and_its_ions", "aqueous_water_ions.dat", 298.15, 1.0, {111.0, 55.5, 0.0}},
                          "AQUEOUS",
                          {2.0 / 3.0, 1.0 / 3.0, 0.0},
                          {},
                          true,
                          1e-12},
        PhaseFractionCase{{"gas_of_O2_alone", "ideal_gas_pure_solids.dat", 1000.0, 1.0, {0.0, 2.0}},
                          "GAS",
                          {0.0, 1.0},
                          {0.0, 1.0},
                          false,
                          1e-12},
        PhaseFractionCase{
            {"gas_of_H2_alone", "minimiser_water_gas.dat", 1000.0, 1.0, {2.0, 0.0}}, "GAS", {1.0, 0.0}, {1.0, 0.0}, false, 1e-12},
        PhaseFractionCase{{"liquid_at_its_end_member", "continuation_binary_liquid.dat", 1500.0, 1.0, {1.0, 0.0}},
                          "LIQUID",
                          {1.0, 0.0},
                          {1.0, 0.0},
                          false,
                          1e-12},
        PhaseFractionCase{{"sublattice_end_member", "sublattices.dat", 1000.0, 1.0, {1.0, 0.0, 1.0}},
                          "SPINEL",
                          {0.5, 0.0, 0.5},
                          {55.845 / kFeO, 0.0, 15.9994 / kFeO},
                          false,
                          1e-12}),
    [](const ::testing::TestParamInfo<PhaseFractionCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
