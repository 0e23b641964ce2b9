// Results of calculations at a given volume compared with the calculation at the pressure they
// found: the potentials of components with no amount, and a volume no pressure reaches with a
// fluid whose equation has no root at most pressures.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup/calculation_control.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/solve_equilibrium.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::result;
using testing::set_condition;

struct ZeroComponentCase {
    const char* label;
    const char* file;
    double t;  // K
    std::vector<double> amounts;
};

// Start the file's state at 10 bar, then ask for the volume it reported.
class AbsentComponentAtGivenVolume : public ::testing::TestWithParam<ZeroComponentCase> {};

// A component of amount 0 has no row in the state; the plain calculation reports the potential
// its neighbour approaches, and the same state found at a given volume must report that too, as
// must the absent pure phases made of it.
TEST_P(AbsentComponentAtGivenVolume, ReportsWhatThePlainCalculationAtTheFoundPressureReports)
{
    const ZeroComponentCase& c = GetParam();
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii(c.file), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 10.0), 0);
    const int n = static_cast<int>(c.amounts.size());
    for (int k = 1; k <= n; ++k) ASSERT_EQ(set_condition("IA", 0, k, c.amounts[static_cast<std::size_t>(k - 1)]), 0);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
    ASSERT_EQ(calculate(), 0);
    const double p = result("P");
    EXPECT_NEAR(result("V"), v, 1e-6 * v);
    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    ASSERT_EQ(info, 0);
    std::vector<double> mu;
    std::vector<double> ac;
    std::vector<double> phase_ac;
    for (int k = 1; k <= n; ++k) {
        mu.push_back(result("MU", 0, k));
        ac.push_back(result("AC", 0, k));
    }
    for (int q = 1; q <= phases; ++q) phase_ac.push_back(result("AC", q, 0));

    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    ASSERT_EQ(calculate(), 0);
    const double rt = 8.31451 * c.t;
    for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // Within the tolerance of the two states' potentials (1e-9 RT).
        EXPECT_NEAR(mu[i], result("MU", 0, k), 1e-9 * rt) << c.label << " component " << k;
        EXPECT_NEAR(ac[i], result("AC", 0, k), 1e-9 * result("AC", 0, k)) << c.label << " component " << k;
        if (c.amounts[i] == 0.0) EXPECT_GT(ac[i], 0.0) << c.label << " component " << k;
    }
    for (int q = 1; q <= phases; ++q) {
        const double a = result("AC", q, 0);
        EXPECT_NEAR(phase_ac[static_cast<std::size_t>(q - 1)], a, 1e-9 * a) << c.label << " phase " << q;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ZeroAmounts, AbsentComponentAtGivenVolume,
    ::testing::Values(ZeroComponentCase{"lime_without_carbon_dioxide", "fluid_water_lime.dat", 900.0, {1.0, 0.0, 2.0}},
                      ZeroComponentCase{"lime_without_water", "fluid_water_lime.dat", 900.0, {1.0, 2.0, 0.0}},
                      ZeroComponentCase{"fluid_without_lime", "fluid_water_lime.dat", 900.0, {0.0, 2.0, 1.0}},
                      ZeroComponentCase{"gas_without_hydrogen", "cho_gas_graphite.dat", 1200.0, {1.0, 0.0, 1.0}},
                      ZeroComponentCase{"gas_without_carbon", "cho_gas_graphite.dat", 1200.0, {0.0, 1.0, 1.0}},
                      ZeroComponentCase{"gas_without_oxygen", "cho_gas_graphite.dat", 1200.0, {1.0, 1.0, 0.0}},
                      ZeroComponentCase{"graphite_without_oxygen", "fluid_carbon_oxides.dat", 1200.0, {1.0, 0.0}}),
    [](const ::testing::TestParamInfo<ZeroComponentCase>& info) { return std::string(info.param.label); });

struct PressureCase {
    const char* label;
    const char* file;
    double t;  // K
    double p;  // bar, whose volume is given
    std::vector<double> amounts;
};

class PropertiesAtGivenVolume : public ::testing::TestWithParam<PressureCase> {};

// The pressure search forms only the volume of its trials; the state it reports must carry the
// whole result step, as the calculation at the pressure it found forms it: the extensive
// properties, and the molar ones of the phases (a phase's Cp comes from the temperature stencil
// its trials leave out).
TEST_P(PropertiesAtGivenVolume, AreThoseOfThePlainCalculationAtTheFoundPressure)
{
    const PressureCase& c = GetParam();
    const auto start = [&c] {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii(c.file), 0);
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        for (std::size_t k = 0; k < c.amounts.size(); ++k) {
            ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
        }
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(set_condition("P", 0, 0, c.p), 0);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
    ASSERT_EQ(calculate(), 0);
    const double p = result("P");
    EXPECT_NEAR(p, c.p, 1e-4 * c.p);
    testing::expect_general_certificate(c.amounts, c.t);
    const std::vector<const char*> options = {"G", "H", "S", "CP", "V"};
    const int phases = testing::phase_count();
    std::vector<double> at_volume;
    for (const char* o : options) at_volume.push_back(result(o));
    for (int ph = 1; ph <= phases; ++ph) {
        at_volume.push_back(result("A", ph));
        at_volume.push_back(result("CP", ph));
        at_volume.push_back(result("H", ph));
        at_volume.push_back(result("V", ph));
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    ASSERT_EQ(calculate(), 0);
    std::vector<double> at_pressure;
    for (const char* o : options) at_pressure.push_back(result(o));
    for (int ph = 1; ph <= phases; ++ph) {
        at_pressure.push_back(result("A", ph));
        at_pressure.push_back(result("CP", ph));
        at_pressure.push_back(result("H", ph));
        at_pressure.push_back(result("V", ph));
    }
    ASSERT_EQ(at_volume.size(), at_pressure.size());
    for (std::size_t i = 0; i < at_volume.size(); ++i) {
        // Cp is a second difference of relaxed potentials: two plain calculations of the pair
        // melt 1e-11 bar apart differ by 4e-6 in it.
        const bool cp = i == 3 || (i >= options.size() && (i - options.size()) % 4 == 1);
        const double share = cp ? 2e-5 : 1e-6;
        EXPECT_NEAR(at_volume[i], at_pressure[i], share * std::fabs(at_pressure[i]) + 1e-9) << "value " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    GasBesideCondensed, PropertiesAtGivenVolume,
    ::testing::Values(
        PressureCase{"pair_melt_beside_gas",
                     "three_cation_quadruplets_gas.dat",
                     1449.45029,
                     2.0,
                     {0.77833622407804537, 0.4190789782757634, 2.0908554036136358}},
        PressureCase{"hot_pair_melt_beside_gas",
                     "three_cation_quadruplets_gas.dat",
                     1918.54399,
                     0.5,
                     {0.36546582528981736, 0.5343500872775363, 1.292736190052127}},
        // On the join of AX and BX: the melt alone holds the
        // amounts, with the gas's 6e-4 mol beside it.
        PressureCase{"pair_melt_on_the_join_beside_gas",
                     "three_cation_quadruplets_gas.dat",
                     0x1.f2f2e1b91f8d8p+9,
                     0x1.51b06ab74c82cp-1,
                     {0x1.328f586660e66p-1, 0x1.9ae14f333e333p-2, 1.0}},
        PressureCase{"even_pair_melt_on_the_join_beside_gas", "three_cation_quadruplets_gas.dat", 1000.0, 0.5, {1.0, 1.0, 2.0}}),
    [](const ::testing::TestParamInfo<PressureCase>& info) { return std::string(info.param.label); });


class FirstSolveAtGivenVolume : public ::testing::TestWithParam<PressureCase> {};

// On the join of AX and BX the melt alone holds the amounts with the X potential open. The first
// solve at the volume the plain calculation at P reported holds the gas beside the melt, at the
// pressure that plain calculation had; solved on the face alone it lost the gas (pressure 0), and
// the pressure search had to find it again from 1 bar.
TEST_P(FirstSolveAtGivenVolume, HoldsTheGasOfThePlainCalculation)
{
    const PressureCase& c = GetParam();
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii(c.file), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("P", 0, 0, c.p), 0);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    const double gas = result("A", testing::phase_index("GAS"), 0);
    ASSERT_GT(gas, 0.0);
    CalculationControl& control = calculation_control;
    control.volume = v;
    solve_equilibrium(kStartFresh);
    ASSERT_EQ(control.calculation_code, kCalcDone);
    EXPECT_NEAR(equilibrium_results.phase_amount[1], gas, 1e-6 * gas);
    EXPECT_NEAR(control.pressure, c.p, 1e-6 * c.p);
}

INSTANTIATE_TEST_SUITE_P(
    OnTheJoin, FirstSolveAtGivenVolume,
    ::testing::Values(
        PressureCase{"pair_melt_on_the_join_beside_gas",
                     "three_cation_quadruplets_gas.dat",
                     0x1.f2f2e1b91f8d8p+9,
                     0x1.51b06ab74c82cp-1,
                     {0x1.328f586660e66p-1, 0x1.9ae14f333e333p-2, 1.0}},
        PressureCase{"even_pair_melt_on_the_join_beside_gas", "three_cation_quadruplets_gas.dat", 1000.0, 0.5, {1.0, 1.0, 2.0}}),
    [](const ::testing::TestParamInfo<PressureCase>& info) { return std::string(info.param.label); });

// At 18.3 K the water of the fluid has no root below some 3e6 bar, so every calculation there
// fails; up to 1e7 bar the lime, calcite and portlandite still fill more than 1 cm3. No pressure
// within the limits gives that volume (711). The failing density solves are given back when the
// same state is asked for again, which must leave every outcome as it was.
TEST(GivenVolumeBeyondTheFluid, NoPressureIsFoundAtTheCostOfAFewCalculations)
{
    const auto start = [](double t) {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("fluid_water_lime.dat"), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        for (int k = 1; k <= 3; ++k) ASSERT_EQ(set_condition("IA", 0, k, 1.0), 0);
    };
    ASSERT_NO_FATAL_FAILURE(start(18.3));
    for (const double p : {1e-50, 1.0, 1e3, 1e6}) {
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        EXPECT_EQ(calculate(), 701) << p << " bar";
    }
    ASSERT_EQ(set_condition("P", 0, 0, 1e7), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_GT(result("V"), 1e-3);
    ASSERT_EQ(set_condition("VT", 0, 0, 1e-3), 0);
    EXPECT_EQ(calculate(), 711);
}

// A trace of one constituent at 5.5 K in a volume no state fills: the pressure search's trials
// beside the face removed a phase with none added, and the exchange rule then read the species
// of phase 0 (an index outside its array). It ends with a numbered error.
TEST(TraceAtGivenVolume, EndsWithANumberedError)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("sublattices.dat"), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 5.51834869), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 0.0050337761640548706), 0);
    ASSERT_EQ(set_condition("IA", 3, 1, 1e-7), 0);
    const std::int32_t info = calculate();
    EXPECT_NE(info, 0);
    EXPECT_GT(info, 100);
}

}  // namespace
}  // namespace qv
