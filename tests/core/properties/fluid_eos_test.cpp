// Real-fluid gas phases: pure-fluid terms against independent values (the ideal-gas limit,
// published compressibility factors, dG/dP = V), continuity across the high-pressure switch,
// and what the mixing writes.
#include "properties/fluid_eos.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "properties/fluid_water.hpp"
#include "properties/pure_fluid_terms.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/property_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

const std::vector<std::string> kAllButWater = {" CO2", " CH4", " CO",  " O2", " H2",  " S2",
                                               " SO2", " COS", " H2S", " N2", " NH3", " Ar"};

// A gas phase " IDBS " of the named constituents, G = 0 at 1 bar for each.
void build_fluid_phase(const std::vector<std::string>& names)
{
    const int n = static_cast<int>(names.size());
    build_system({{" IDBS ", n}}, 0);
    for (int j = 1; j <= n; ++j) {
        qv::loaded_system.species_table.species_name[j].assign(names[static_cast<std::size_t>(j - 1)].c_str());
        set_ranges(j, {{6000.0, {0.0}}});
    }
}

// The fluids at T and P, with the evaluation state at (t_e, p_e).
void evaluate_shifted(double t, double p, double t_e, double p_e)
{
    set_state(t, p);
    evaluation_state.evaluation_temperature = t_e;
    evaluation_state.evaluation_pressure = p_e;
    fluid_eos_work.unsolved_iterations = 0;
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, phase_table.last_constituent[1]), ModelStatus::ok);
}

void evaluate_at(double t, double p) { evaluate_shifted(t, p, t, p); }

// Central difference of water's ln f over P at (t, p), steps +-h, the state held at (t, p).
double water_log_fugacity_slope(double t, double p, double h)
{
    evaluate_shifted(t, p + h, t, p);
    const double above = fluid_eos_work.fluid_log_fugacity[kFluidWater];
    evaluate_shifted(t, p - h, t, p);
    const double below = fluid_eos_work.fluid_log_fugacity[kFluidWater];
    return (above - below) / (2.0 * h);
}

int fluid_number(const std::string& name)
{
    for (std::size_t k = 0; k < kAllButWater.size(); ++k) {
        if (kAllButWater[k] == name) return static_cast<int>(k) + 2;
    }
    return 0;
}

// Z = P V / RT of fluid k from its V/RT in dm3/J (1 bar dm3 = 100 J).
double compressibility(int k, double p) { return 100.0 * p * fluid_eos_work.fluid_volume[k]; }

// At low pressure every fluid whose correlation has an ideal-gas limit behaves as one: Z -> 1,
// and G changes by RT ln P.
struct LimitCase {
    const char* fluid;
    double t;
};

class IdealGasLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(IdealGasLimit, CompressibilityOneAndLogarithmicPressureTerm)
{
    const LimitCase& c = GetParam();
    build_fluid_phase({c.fluid});
    const int k = fluid_number(c.fluid);
    evaluate_at(c.t, 1e-3);
    const double at_low = fluid_eos_work.fluid_log_fugacity[k];
    EXPECT_NEAR(compressibility(k, 1e-3), 1.0, 1e-5);
    // The term is taken from the fluid at 1 bar: at most a small offset from ln P remains.
    EXPECT_NEAR(at_low, std::log(1e-3), 2e-3);
    evaluate_at(c.t, 2e-3);
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[k] - at_low, std::log(2.0), 1e-5);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fluids, IdealGasLimit,
    ::testing::Values(LimitCase{" CO2", 600.0}, LimitCase{" CO2", 1500.0}, LimitCase{" CH4", 400.0},
                      LimitCase{" CH4", 1500.0}, LimitCase{" CO", 300.0}, LimitCase{" O2", 800.0},
                      LimitCase{" H2", 500.0}, LimitCase{" S2", 1200.0}, LimitCase{" COS", 900.0},
                      LimitCase{" SO2", 290.0}, LimitCase{" H2S", 280.0}, LimitCase{" H2S", 1900.0},
                      LimitCase{" N2", 300.0}, LimitCase{" NH3", 700.0}, LimitCase{" Ar", 1000.0}),
    [](const auto& info) {
        std::string name = info.param.fluid;
        return name.substr(1) + "_" + std::to_string(static_cast<int>(info.param.t));
    });

// d(G/RT)/dP = V/RT: the pressure derivative of the log fugacity term, by central differences
// at a fixed evaluation state, against the volume the correlation reports. Catches a wrong sign
// or digit in either.
struct ConsistencyCase {
    double t;
    double p;
};

class PressureDerivative : public ::testing::TestWithParam<ConsistencyCase> {};

TEST_P(PressureDerivative, EqualsTheVolume)
{
    const ConsistencyCase& c = GetParam();
    build_fluid_phase(kAllButWater);
    const double h = 1e-4 * c.p;
    evaluate_shifted(c.t, c.p + h, c.t, c.p);
    std::vector<double> above(kFluidCount + 1);
    for (int k = 2; k <= kFluidCount; ++k) above[static_cast<std::size_t>(k)] = fluid_eos_work.fluid_log_fugacity[k];
    evaluate_shifted(c.t, c.p - h, c.t, c.p);
    std::vector<double> below(kFluidCount + 1);
    for (int k = 2; k <= kFluidCount; ++k) below[static_cast<std::size_t>(k)] = fluid_eos_work.fluid_log_fugacity[k];
    evaluate_at(c.t, c.p);
    for (int k = 2; k <= kFluidCount; ++k) {
        const double derivative = (above[static_cast<std::size_t>(k)] - below[static_cast<std::size_t>(k)]) / (2.0 * h);
        const double volume = 100.0 * fluid_eos_work.fluid_volume[k];  // 1/bar
        EXPECT_NEAR(derivative, volume, 1e-6 * std::fabs(volume)) << kAllButWater[static_cast<std::size_t>(k - 2)];
    }
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
}

INSTANTIATE_TEST_SUITE_P(States, PressureDerivative,
                         ::testing::Values(ConsistencyCase{600.0, 50.0}, ConsistencyCase{900.0, 300.0},
                                           ConsistencyCase{700.0, 2000.0}, ConsistencyCase{1500.0, 500.0},
                                           ConsistencyCase{1500.0, 3000.0}, ConsistencyCase{350.0, 7000.0}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.t)) + "K_" +
                                    std::to_string(static_cast<int>(info.param.p)) + "bar";
                         });

// Above the switch the exp-6 equation takes over from 5 kbar: its volume must be the
// derivative of its own work integral too (the two coefficient sets are fitted separately, so
// only to the accuracy of the fit).
TEST(HighPressureExtension, VolumeIsThePressureDerivative)
{
    build_fluid_phase(kAllButWater);
    const double t = 1200.0;
    const double p = 20000.0;
    const double h = 1.0;
    evaluate_shifted(t, p + h, t, p);
    std::vector<double> above(kFluidCount + 1);
    for (int k = 2; k <= kFluidCount; ++k) above[static_cast<std::size_t>(k)] = fluid_eos_work.fluid_log_fugacity[k];
    evaluate_shifted(t, p - h, t, p);
    for (int k = 2; k <= kFluidCount; ++k) {
        const double derivative = (above[static_cast<std::size_t>(k)] - fluid_eos_work.fluid_log_fugacity[k]) / (2.0 * h);
        evaluate_at(t, p);
        EXPECT_NEAR(derivative, 100.0 * fluid_eos_work.fluid_volume[k], 0.01 * 100.0 * fluid_eos_work.fluid_volume[k])
            << kAllButWater[static_cast<std::size_t>(k - 2)];
        evaluate_shifted(t, p - h, t, p);
    }
}

// The work integral has a term in (ln(v - b*) - ln v)/b*; b* of the CO2 work set passes through
// 0 at T = -10 eps g2/g1 = 506.95 K, where the integral stays finite and smooth.
TEST(HighPressureExtension, WorkIntegralIsSmoothWhereTheExcludedVolumeVanishes)
{
    const double t0 = -10.0 * 198.6 * 2.8957490913172 / -11.344386968401;
    const double reference = high_pressure_function(HighPressureTerm::work, kFluidCarbonDioxide, 30.0, t0 + 1e-4);
    for (double dt : {-1e-4, -1e-9, -1e-13, 0.0, 1e-13, 1e-9}) {
        const double value = high_pressure_function(HighPressureTerm::work, kFluidCarbonDioxide, 30.0, t0 + dt);
        ASSERT_TRUE(std::isfinite(value)) << dt;
        EXPECT_NEAR(value, reference, 1e-5 * std::fabs(reference)) << dt;
    }
}

// The switch to the high-pressure equation at 4999 bar keeps G continuous: from below, the
// correlations at P; from 4999 bar on, the correlations at 4999 bar plus the exp-6 work from
// 5000 bar, which is RT-small across one bar.
TEST(HighPressureExtension, GibbsEnergyIsContinuousAcrossTheSwitch)
{
    build_fluid_phase(kAllButWater);
    for (double t : {450.0, 1000.0, 1600.0}) {
        evaluate_at(t, 4998.999);
        std::vector<double> below(kFluidCount + 1);
        for (int k = 2; k <= kFluidCount; ++k) below[static_cast<std::size_t>(k)] = fluid_eos_work.fluid_log_fugacity[k];
        evaluate_at(t, 4999.0);
        for (int k = 2; k <= kFluidCount; ++k) {
            EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[k], below[static_cast<std::size_t>(k)], 2e-3)
                << kAllButWater[static_cast<std::size_t>(k - 2)] << " at " << t << " K";
        }
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    }
}

// The extension starts at 4999 bar and 400 K of the evaluation state, not of the shifted state
// of a finite difference: N2 is an ideal gas below it and an exp-6 fluid above.
TEST(HighPressureExtension, StartsAtTheEvaluationState)
{
    build_fluid_phase({" N2"});
    const int k = kFluidNitrogen;
    evaluate_shifted(1000.0, 6000.0, 1000.0, 4998.99);
    EXPECT_DOUBLE_EQ(compressibility(k, 6000.0), 1.0);
    evaluate_shifted(1000.0, 4998.0, 1000.0, 4999.0);
    EXPECT_GT(compressibility(k, 4998.0), 1.5);
    evaluate_shifted(1000.0, 6000.0, 399.99, 6000.0);
    EXPECT_DOUBLE_EQ(compressibility(k, 6000.0), 1.0);
    evaluate_shifted(399.0, 6000.0, 400.0, 6000.0);
    EXPECT_GT(compressibility(k, 6000.0), 1.5);
    // The caller's pressures are untouched.
    EXPECT_EQ(calculation_control.pressure, 6000.0);
    EXPECT_EQ(evaluation_state.evaluation_pressure, 6000.0);
}

// Compressibility factors against published values, within the accuracy of the correlations
// (the hard-sphere Redlich-Kwong equation is fitted to a few per cent).
TEST(PublishedCompressibility, CarbonDioxideAndMethane)
{
    build_fluid_phase({" CO2", " CH4"});
    // CO2 at 500 K, 50 bar from the virial series Z = 1 + B rho + C rho^2 with B = -29.5 cm3/mol
    // and C = 1.6e3 cm6/mol2 (Dymond and Smith, The Virial Coefficients of Pure Gases and
    // Mixtures, 1980): Z = 0.967.
    evaluate_at(500.0, 50.0);
    EXPECT_NEAR(compressibility(kFluidCarbonDioxide, 50.0), 0.967, 0.01);
    // CH4 at 300 K, 100 bar: Z = 0.853 (B = -42.8 cm3/mol, C = 2.4e3 cm6/mol2, same source;
    // the reference equation of Setzmann and Wagner, J. Phys. Chem. Ref. Data 20 (1991) 1061,
    // agrees to 0.003).
    evaluate_at(300.0, 100.0);
    EXPECT_NEAR(compressibility(kFluidMethane, 100.0), 0.853, 0.02);
    // CH4 at 500 K lies close to its Boyle temperature (510 K): Z within 0.5 % of 1 at 50 bar.
    evaluate_at(500.0, 50.0);
    EXPECT_NEAR(compressibility(kFluidMethane, 50.0), 1.0, 0.005);
}

// Which constituents are fluids, and what the mixing leaves in the partial excess values.
TEST(FluidMixing, SingleFluidCarriesItsPureTermAndOthersAreIdealGases)
{
    // CO2 is a fluid; "CO2(g)" continues after the formula and "XE" is none of them.
    build_fluid_phase({" CO2", " CO2(g)", " XE"});
    evaluate_at(1000.0, 2000.0);
    EXPECT_EQ(fluid_eos_work.fluid_species[kFluidCarbonDioxide], 1);
    for (int k = 1; k <= kFluidCount; ++k) {
        if (k != kFluidCarbonDioxide) {
            EXPECT_EQ(fluid_eos_work.fluid_species[k], 0) << k;
        }
    }
    // G of the fluid stays that at 1 bar; the others carry ln P and an ideal-gas volume.
    EXPECT_EQ(equilibrium_results.standard_potential[1], 0.0);
    EXPECT_NEAR(equilibrium_results.standard_potential[2], std::log(2000.0), 1e-12);
    EXPECT_NEAR(equilibrium_results.standard_potential[3], std::log(2000.0), 1e-12);
    EXPECT_EQ(species_property_work.constituent_fluid_volume[1], fluid_eos_work.fluid_volume[kFluidCarbonDioxide]);
    EXPECT_NEAR(species_property_work.constituent_fluid_volume[2], 0.01 / 2000.0, 1e-18);

    equilibrium_results.mole_fraction[1] = 0.5;
    equilibrium_results.mole_fraction[2] = 0.3;
    equilibrium_results.mole_fraction[3] = 0.2;
    equilibrium_results.species_potential.fill(-7.0);
    ASSERT_EQ(compute_excess_gibbs_energy(1, kEvalIteration), ModelStatus::ok);
    EXPECT_EQ(equilibrium_results.species_potential[1], fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide]);
    EXPECT_EQ(equilibrium_results.species_potential[2], 0.0);
    EXPECT_EQ(equilibrium_results.species_potential[3], 0.0);
}

TEST(FluidMixing, AFluidWithoutAmountTakesNoPart)
{
    build_fluid_phase({" CO2", " CH4", " H2"});
    evaluate_at(900.0, 3000.0);
    equilibrium_results.mole_fraction[1] = 0.6;
    equilibrium_results.mole_fraction[2] = 0.0;
    equilibrium_results.mole_fraction[3] = 0.4;
    ASSERT_EQ(compute_excess_gibbs_energy(1, kEvalIteration), ModelStatus::ok);
    const double with_zero = equilibrium_results.species_potential[1];
    EXPECT_EQ(equilibrium_results.species_potential[2], 0.0);

    // The same as a binary of CO2 and H2 in which CH4 does not exist.
    build_fluid_phase({" CO2", " H2"});
    evaluate_at(900.0, 3000.0);
    equilibrium_results.mole_fraction[1] = 0.6;
    equilibrium_results.mole_fraction[2] = 0.4;
    ASSERT_EQ(compute_excess_gibbs_energy(1, kEvalIteration), ModelStatus::ok);
    EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[1], with_zero);
    // A non-ideal binary: the mixing term is not zero.
    EXPECT_GT(std::fabs(with_zero - fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide]), 5e-3);
}

// The mixing of the last evaluation belongs to its phase and state: asked for another state, it
// evaluates the fluids afresh instead of using stale pure terms.
TEST(FluidMixing, UsesThePureTermsOfItsOwnState)
{
    build_fluid_phase({" CO2", " CH4"});
    evaluate_at(800.0, 1000.0);
    const double at_1000 = fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide];
    set_state(800.0, 2000.0);
    equilibrium_results.mole_fraction[1] = 1.0;
    equilibrium_results.mole_fraction[2] = 0.0;
    ASSERT_EQ(compute_excess_gibbs_energy(1, kEvalIteration), ModelStatus::ok);
    EXPECT_GT(equilibrium_results.species_potential[1], at_1000 + 0.5);
    evaluate_at(800.0, 2000.0);
    EXPECT_EQ(equilibrium_results.species_potential[1], fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide]);
}

// Where the pressure series reach no positive volume (CO at 300 K and 1e6 bar, below the
// high-pressure extension's temperatures) the fluid has no state: the evaluation counts it, so
// that the calculation fails instead of using the last iterate. CO2 there has its dense root.
TEST(FluidFailures, AnUnsolvedVolumeIsCounted)
{
    build_fluid_phase({" CO"});
    evaluate_at(300.0, 1e6);
    EXPECT_GT(fluid_eos_work.unsolved_iterations, 0);
    evaluate_at(600.0, 100.0);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    build_fluid_phase({" CO2"});
    evaluate_at(300.0, 1e6);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    EXPECT_GT(fluid_eos_work.fluid_volume[kFluidCarbonDioxide], 0.0);
}

// Below 326 K the CO2 isotherms of the hard-sphere equation have a loop. The volume taken is
// the root of lower ln f; where the gas root has ended (above the loop's pressure) only the
// dense one is left, which the iteration from the gas side never reached and so failed. The
// volumes are roots of Z(v) = P v / RT found by bisection; at 280 K the two roots' ln f agree
// at 40.2588764503 bar, the pressure of equal areas under P(v) (Maxwell's construction).
struct RootCase {
    double t, p;  // K, bar
    double v;     // cm3/mol, the root of lower ln f
};

const RootCase kRootCases[] = {
    {250.929682, 64.2275, 49.967384155},                            // the gas root gone
    {278.294253, 55.8399, 56.93046433},                             // the gas root gone
    {310.0, 100.0, 66.374017745},                                   // one root, the iteration from the gas side stalled
    {250.0, 30.0, 50.859844965},                                    // both roots, the dense one lower
    {290.0, 40.0, 484.506435608},                                   // both roots, the gas one lower
    {280.0, 40.258876450281605 * (1.0 - 1e-4), 445.6649546597098},  // just below saturation
    {280.0, 40.258876450281605 * (1.0 + 1e-4), 58.74444179974028},  // just above it
    {300.0, 10.0, 2408.977919365},                                  // the gas root alone
};

class CarbonDioxideRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(CarbonDioxideRoot, TakesTheRootOfLowerFugacity)
{
    const RootCase& c = GetParam();
    build_fluid_phase({" CO2"});
    evaluate_at(c.t, c.p);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    const double v = 1000.0 * fluid_eos_work.fluid_volume[kFluidCarbonDioxide] * kR * c.t;  // cm3/mol
    EXPECT_NEAR(v, c.v, 1e-6 * c.v);
    // A neighbour of the evaluation state takes the same root.
    evaluate_shifted(c.t + 1e-4, c.p * (1.0 + 1e-6), c.t, c.p);
    const double shifted = 1000.0 * fluid_eos_work.fluid_volume[kFluidCarbonDioxide] * kR * (c.t + 1e-4);
    EXPECT_NEAR(shifted, c.v, 1e-3 * c.v);
}

INSTANTIATE_TEST_SUITE_P(BelowTheLoopTemperature, CarbonDioxideRoot, ::testing::ValuesIn(kRootCases));

// A temperature difference about a state keeps the root that continues the state's own, found
// by bisection: at 80 bar the isotherm has one root up to some 315.45 K and three at 315.5 K
// (77.79, 151.55 and 154.14 cm3/mol), where the largest root jumped to the gas side (H 44 kJ
// off); at 100 bar and 326 K the iteration from the gas side stopped at 120.7 cm3/mol, where P(v)
// only nears P, while 83.31 is the one root (the calculation at 326.1 K failed with 701).
TEST(CarbonDioxideRoot, ANeighbourOfTheStateContinuesItsRoot)
{
    struct Case {
        double t, p, t_state;  // K, bar, K
        double v, log_f;       // cm3/mol; ln of the fugacity in bar
    };
    const Case cases[] = {
        {315.5, 80.0, 315.4, 77.788102515, 4.070943260955},
        {326.0, 100.0, 326.1, 83.312241333, 4.226760013903},
    };
    build_fluid_phase({" CO2"});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " K, " << c.p << " bar");
        evaluate_shifted(c.t, c.p, c.t_state, c.p);
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
        const double v = 1000.0 * fluid_eos_work.fluid_volume[kFluidCarbonDioxide] * kR * c.t;  // cm3/mol
        EXPECT_NEAR(v, c.v, 1e-6 * c.v);
        EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide], c.log_f, 1e-9);
    }
}

// Across the saturation pressure the volume jumps from the gas root to the dense one while ln f
// goes on continuously (its slope V/RT changes).
TEST(CarbonDioxideRoot, LogFugacityIsContinuousAtSaturation)
{
    build_fluid_phase({" CO2"});
    const double saturation = 40.258876450281605;  // bar at 280 K
    evaluate_at(280.0, saturation * (1.0 - 1e-7));
    const double below = fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide];
    const double v_below = fluid_eos_work.fluid_volume[kFluidCarbonDioxide];
    evaluate_at(280.0, saturation * (1.0 + 1e-7));
    const double above = fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide];
    const double v_above = fluid_eos_work.fluid_volume[kFluidCarbonDioxide];
    EXPECT_NEAR(above, below, 1e-7);
    EXPECT_GT(v_below, 7.0 * v_above);
}

// CO2 takes the hard-sphere equation up to 1273.15 K of the evaluation state and the series
// above it, and the two do not meet: at 2.12 bar ln f steps by -6.43e-5 (the hard-sphere root
// by bisection, Z = 1.000365; the series in closed form), which is the whole of the step of G
// that a temperature sweep of the C-O fluid meets there.
TEST(CarbonDioxideRoot, SeriesTakeOverAbove1273K)
{
    build_fluid_phase({" CO2"});
    const double t = 1273.15;
    const double p = 2.12;
    evaluate_at(t, p);
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide], 0.7517803355716445, 1e-10);
    EXPECT_NEAR(compressibility(kFluidCarbonDioxide, p), 1.0003650395778425, 1e-9);
    evaluate_shifted(t, p, std::nextafter(t, 2000.0), p);
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidCarbonDioxide], 0.7517160241752459, 1e-10);
}

// At the interface: a calculation whose fluid could not be evaluated is a failure (error 701 and
// no valid result), not an equilibrium of the last iterates; the same input where the fluid
// equation is solved is one.
TEST(FluidFailures, AnUnsolvedFluidFailsTheCalculation)
{
    start_clean();
    ASSERT_EQ(read_ascii("fluid_carbon_oxides.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 2.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1e6), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 300.0), 0);
    EXPECT_EQ(calculate(), 701);
    EXPECT_EQ(interface_state.result_state, qv::ResultState::none_valid);
    ASSERT_EQ(set_condition("P", 0, 0, 100.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 600.0), 0);
    EXPECT_EQ(calculate(), 0);
    EXPECT_NEAR(result("A", 1, 1), 1.0, 1e-6);  // the carbon dioxide
}

// CO2 on its dense root beside graphite, where the iteration from the gas side failed (701).
// With no oxygen graphite stands alone (G = 0); with oxygen the fluid is CO2 with a trace of CO,
// G = (b_O / 2) (G(CO2, 1 bar) + RT ln f), ln f = 3.520449269684 of the dense root at 278.29 K
// and 55.84 bar (the root found by bisection; the data-file's G(CO2, 1 bar) = -393500 - 3 T).
TEST(DenseCarbonDioxide, BesideGraphiteIsAnEquilibrium)
{
    struct Case {
        double t, p;
        std::vector<double> b;
        double g;  // J
    };
    const double t = 278.294253;
    const Case cases[] = {
        {250.929682, 64.2275, {1.0, 0.0}, 0.0},
        {t,
         55.8399,
         {1.1630342643054068, 1.2972967934208599},
         0.5 * 1.2972967934208599 * (-393500.0 - 3.0 * t + kR * t * 3.520449269684)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " K, " << c.p << " bar");
        start_clean();
        ASSERT_EQ(read_ascii("fluid_carbon_oxides.dat"), 0);
        set_incoming_amounts(c.b);
        ASSERT_EQ(set_condition("P", 0, 0, c.p), 0);
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        ASSERT_EQ(calculate(), 0);
        EXPECT_NEAR(result("G"), c.g, 1e-3);
        if (c.b[1] > 0.0) expect_general_certificate(c.b, c.t);
    }
}

// CO2 beside graphite along temperature, where the volume solve once failed (701 at 326.1 K and
// 100 bar, 326 K and 200 bar), took a point 2 % off the pressure (G 6 J low at 320.45 K and 80
// bar) or put a neighbour of the state on another root (H 9.7 kJ off at 324.65 K and 90 bar).
// With graphite at G = 0, G = (b_O / 2) (G(CO2, 1 bar) + RT ln f), ln f of the root found by
// bisection; S against a central difference of G from calculations at T +- 0.01 K, H = G + T S.
struct GraphiteCase {
    double t, p;   // K, bar
    double log_f;  // ln of the fugacity of CO2 in bar
};

class CarbonDioxideBesideGraphite : public ::testing::TestWithParam<GraphiteCase> {};

TEST_P(CarbonDioxideBesideGraphite, GibbsEnergyEntropyAndEnthalpyAgree)
{
    const GraphiteCase& c = GetParam();
    const std::vector<double> b = {1.5, 2.0};
    auto calculated_g = [&](double t) {
        start_clean();
        EXPECT_EQ(read_ascii("fluid_carbon_oxides.dat"), 0);
        set_incoming_amounts(b);
        EXPECT_EQ(set_condition("P", 0, 0, c.p), 0);
        EXPECT_EQ(set_condition("T", 0, 0, t), 0);
        EXPECT_EQ(calculate(), 0) << t << " K";
        return result("G");
    };
    const double dt = 0.01;
    const double g_above = calculated_g(c.t + dt);
    const double g_below = calculated_g(c.t - dt);
    const double g = calculated_g(c.t);
    expect_general_certificate(b, c.t);
    EXPECT_NEAR(g, 0.5 * b[1] * (-393500.0 - 3.0 * c.t + kR * c.t * c.log_f), 1e-3);
    const double s = result("S");
    // Near the critical point Cp rises by some 700 J/K per K, and the core's difference over +-0.1 K
    // is off by h^2/6 d2S/dT2, 4e-3 J/K at 324.65 K and 90 bar.
    EXPECT_NEAR(s, -(g_above - g_below) / (2.0 * dt), 1e-2);
    EXPECT_NEAR(result("H"), g + c.t * s, 1e-6 * std::fabs(g));
}

INSTANTIATE_TEST_SUITE_P(States, CarbonDioxideBesideGraphite,
                         ::testing::Values(GraphiteCase{326.1, 100.0, 4.2276042462569},
                                           GraphiteCase{326.0, 200.0, 4.4805827320528},
                                           GraphiteCase{320.45, 80.0, 4.1024885057097},
                                           GraphiteCase{324.65, 90.0, 4.1833230188126},
                                           GraphiteCase{315.4, 80.0, 4.0699662636848}));

// The vapour-pressure equation at the normal boiling point and below the critical point.
TEST(WaterSaturationPressure, NormalBoilingPointAndCriticalPressure)
{
    // 373.124 K (ITS-90 normal boiling point, 373.15 K on IPTS-68 with Tc = 647.14 K; the scale
    // used here, Tc = 647.073 K, shifts it): p = 0.101325 MPa to 0.1 %.
    EXPECT_NEAR(water_saturation_pressure(373.15 * 647.073 / 647.14 / 647.073), 0.101325, 1e-4);
    EXPECT_EQ(water_saturation_pressure(1.0), 22.064);
    EXPECT_EQ(water_saturation_pressure(1.2), 22.064);
    EXPECT_NEAR(water_saturation_pressure(0.9999999), 22.064, 1e-4);
}

// ---- water ----------------------------------------------------------------------------

// Z = P v M / (R T) of water from a specific volume v (m3/kg) of the steam tables.
double steam_table_z(double t, double p_bar, double v)
{
    return p_bar * 1e5 * v * 0.01801528 / (8.314462618 * t);
}

// Compressibility factors of water against the steam tables (IAPWS-IF97 values as tabulated
// for superheated and supercritical water, e.g. Y. Cengel and M. Boles, Thermodynamics, table
// the density equation of state claims 0.1 % in density here.
struct SteamCase {
    double t;  // K
    double p;  // bar
    double v;  // m3/kg
};

class SteamTables : public ::testing::TestWithParam<SteamCase> {};

TEST_P(SteamTables, CompressibilityOfWater)
{
    const SteamCase& c = GetParam();
    build_fluid_phase({" H2O"});
    evaluate_at(c.t, c.p);
    const double expected = steam_table_z(c.t, c.p, c.v);
    EXPECT_NEAR(compressibility(kFluidWater, c.p), expected, 2e-3 * expected);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
}

INSTANTIATE_TEST_SUITE_P(States, SteamTables,
                         ::testing::Values(SteamCase{473.15, 10.0, 0.20602},   // 200 C, 1 MPa
                                           SteamCase{673.15, 100.0, 0.026408}, // 400 C, 10 MPa
                                           SteamCase{873.15, 100.0, 0.03837},  // 600 C, 10 MPa
                                           SteamCase{673.15, 250.0, 0.0060048},  // 400 C, 25 MPa
                                           SteamCase{773.15, 250.0, 0.011123},   // 500 C, 25 MPa
                                           // Compressed liquid (table A-7), 100 C, 50 MPa: below the
                                           // critical temperature the dense root.
                                           SteamCase{373.15, 500.0, 0.0010201}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.t)) + "K_" +
                                    std::to_string(static_cast<int>(info.param.p)) + "bar";
                         });

TEST(FluidWater, IdealGasLimitAndVolumeAsPressureDerivative)
{
    build_fluid_phase({" H2O"});
    evaluate_at(800.0, 1e-3);
    const double low = fluid_eos_work.fluid_log_fugacity[kFluidWater];
    EXPECT_NEAR(compressibility(kFluidWater, 1e-3), 1.0, 1e-5);
    evaluate_at(800.0, 2e-3);
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidWater] - low, std::log(2.0), 1e-5);

    // Supercritical, dense liquid-like, and the pressure series above 1273.15 K.
    const double states[][2] = {{700.0, 300.0}, {900.0, 2000.0}, {400.0, 3000.0}, {1500.0, 50.0}, {1500.0, 300.0},
                                {1500.0, 700.0}, {1500.0, 3000.0}};
    for (const auto& st : states) {
        const double t = st[0];
        const double p = st[1];
        const double slope = water_log_fugacity_slope(t, p, 1e-4 * p);
        evaluate_at(t, p);
        const double volume = 100.0 * fluid_eos_work.fluid_volume[kFluidWater];
        EXPECT_NEAR(slope, volume, 1e-5 * volume) << t << " K, " << p << " bar";
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    }
}

// Below the critical point the fluid is the vapour while T is above the saturation temperature
// of P, and an ideal-gas extension of the saturated vapour below it; G is continuous at the
// saturation temperature (10 bar: 453.03 K in the steam tables).
TEST(FluidWater, SaturationTemperatureDecidesTheBranchAndGIsContinuous)
{
    build_fluid_phase({" H2O"});
    const double p = 10.0;
    evaluate_at(453.2, p);
    EXPECT_LT(compressibility(kFluidWater, p), 0.97);  // the equation-of-state vapour
    evaluate_at(452.9, p);
    EXPECT_EQ(compressibility(kFluidWater, p), 1.0);  // the extension below saturation

    // Find the switch and compare both sides.
    double low = 452.9;
    double high = 453.2;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (low + high);
        evaluate_at(mid, p);
        (compressibility(kFluidWater, p) == 1.0 ? low : high) = mid;
    }
    EXPECT_NEAR(high, 453.03, 0.1);
    evaluate_at(low, p);
    const double liquid_side = fluid_eos_work.fluid_log_fugacity[kFluidWater];
    evaluate_at(high, p);
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidWater], liquid_side, 1e-6);
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
}

// At 1 bar and 300 K: the saturated vapour at p_sat(300 K), carried to 1 bar by the damped
// logarithm, with an ideal-gas volume.
TEST(FluidWater, LiquidSideIsTheSaturatedVapourCarriedToP)
{
    build_fluid_phase({" H2O"});
    const double ps = water_saturation_pressure(300.0 / 647.073);
    EXPECT_NEAR(ps, 0.003537, 2e-5);  // 3.5369 kPa at 26.85 C, steam tables
    evaluate_at(300.0, 1.0);
    const double at_1 = fluid_eos_work.fluid_log_fugacity[kFluidWater];
    EXPECT_EQ(compressibility(kFluidWater, 1.0), 1.0);
    evaluate_at(300.0, 2.0);
    const double expected = std::log(0.2 / ps) * 218.64 / 219.64 - std::log(0.1 / ps) * 219.64 / 220.64;
    EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidWater] - at_1, expected, 1e-9);
}

// Beside saturation water's term is damped: the liquid side carries the saturated vapour to P,
// the vapour side adds a term that vanishes at T_s(P). The volume the constituent reports is the
// pressure derivative of the whole term, while fluid_volume, which sizes the molecule in the
// mixing, stays the ideal gas's or the equation's. It once reported 0.01/P on the liquid side,
// 34 % above the derivative at 600 K and 200 bar.
TEST(FluidWater, ReportedVolumeBesideSaturationIsThePressureDerivative)
{
    build_fluid_phase({" H2O"});
    // Liquid side (T below T_s(P)), then vapour side, some a few kelvin from saturation.
    const double states[][2] = {{300.0, 1.0},     {600.0, 200.0}, {295.6, 51.2}, {452.9, 10.0},
                                {293.44, 0.0168}, {453.2, 10.0},  {380.0, 1.0},  {630.0, 150.0}};
    for (const auto& st : states) {
        const double t = st[0];
        const double p = st[1];
        const double slope = water_log_fugacity_slope(t, p, 1e-5 * p);
        evaluate_at(t, p);
        const double volume = 100.0 * species_property_work.constituent_fluid_volume[1];  // 1/bar
        EXPECT_NEAR(slope, volume, 1e-6 * volume) << t << " K, " << p << " bar";
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    }
}

// Just above T_s(P) water's G is the vapour's plus 0.5 (T - 647.073) x/(x + 1) J/mol, x = T - T_s.
// Its slope at T_s is 0.5 (T_s - 647.073), a drop of dG/dT there, and its curvature
// (647.073 - T_s + 1)/(x + 1)^3 makes G convex in T for a few kelvin: a sweep that steps across
// that window sees dG/dT rise fast (0.195 bar: T_s 332.66 K; 47.25 bar: 533.56 K). The liquid
// side's slope at T_s is the saturated vapour's, -S + V dp_s/dT, plus RT ln(P/p_s) damped by
// f = (220.64 - P)/(221.64 - P): -S + RT (d ln p_s/dT)(Z - f). Where Z - f is negative enough
// the liquid side's slope lies below the vapour side's and G kinks upward at T_s itself.
TEST(FluidWater, VapourSideTermAndTheSlopesAtSaturation)
{
    build_fluid_phase({" H2O"});
    constexpr double kTc = 647.073;
    // Pressure (bar) and the sign of the jump of dG/dT at T_s: down at low P, up from about 121 bar,
    // where the saturated vapour's Z is far enough below f.
    const std::pair<double, int> cases[] = {{0.195143, -1}, {10.0, -1}, {47.2514, -1}, {150.0, 1}, {200.0, 1}};
    for (const auto& [p, sign] : cases) {
        // T_s by bisection on the vapour-pressure equation.
        double low = 250.0;
        double high = kTc;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (low + high);
            (water_saturation_pressure(mid / kTc) < 0.1 * p ? low : high) = mid;
        }
        const double ts = 0.5 * (low + high);
        const auto gibbs = [p](double t) {  // J/mol, G = 0 at 1 bar
            evaluate_at(t, p);
            return kR * t * fluid_eos_work.fluid_log_fugacity[kFluidWater];
        };
        for (const double x : {0.5, 3.0, 8.2, 40.0}) {
            const double t = ts + x;
            if (t >= kTc) continue;
            const double g = gibbs(t);
            const double vapour = kR * t * fluid_eos_work.water_gibbs;
            EXPECT_LT(compressibility(kFluidWater, p), 1.0);  // the equation-of-state vapour
            EXPECT_NEAR(g - vapour, 0.5 * (t - kTc) * x / (x + 1.0), 1e-6) << p << " bar, T_s + " << x;
        }

        // One-sided slopes at T_s, second order, from 1e-7 K off it.
        const double h = 1e-3;
        const double above = ts + 1e-7;
        const double below = ts - 1e-7;
        const double slope_above = (-3.0 * gibbs(above) + 4.0 * gibbs(above + h) - gibbs(above + 2.0 * h)) / (2.0 * h);
        gibbs(above);
        const double z = compressibility(kFluidWater, p);
        const double slope_below = (3.0 * gibbs(below) - 4.0 * gibbs(below - h) + gibbs(below - 2.0 * h)) / (2.0 * h);
        EXPECT_EQ(compressibility(kFluidWater, p), 1.0);  // the extension below saturation
        const double d = 1e-3;
        const double log_ps_slope =
            (std::log(water_saturation_pressure((ts + d) / kTc)) - std::log(water_saturation_pressure((ts - d) / kTc))) /
            (2.0 * d);
        const double f = (220.64 - p) / (221.64 - p);
        const double jump = 0.5 * (ts - kTc) - kR * ts * log_ps_slope * (z - f);
        EXPECT_NEAR(slope_above - slope_below, jump, 0.02) << p << " bar";
        EXPECT_GT(sign * (slope_above - slope_below), 10.0) << p << " bar";
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    }
}

// The roots: below the saturation pressure (600 K: 123.4 bar) the low-density root is the
// stable one, above it the dense one; at the saturation pressure of the vapour-pressure
// equation both have the same G; above the critical temperature there is one root.
TEST(FluidWater, RootChoiceAndSaturation)
{
    build_fluid_phase({" H2O"});
    set_state(600.0, 1.0);
    const FluidState s = fluid_state(default_model_records(), ModelInputs{.temperature = 600.0, .pressure = 1.0, .rt = kR * 600.0,
                                                 .fraction = equilibrium_results.mole_fraction,
                                                 .potential = equilibrium_results.species_potential,
                                                 .standard_potential = equilibrium_results.standard_potential,
                                                 .amount = equilibrium_results.species_amount,
                                                 .phase_amount = equilibrium_results.phase_amount,
                                                 .magnetic_moment = equilibrium_results.phase_magnetic_moment,
                                                 .curie_temperature = equilibrium_results.phase_curie_temperature,
                                                 .row_site_number = assemblage_state.phase_factor,
                                                 .gibbs_site_number = assemblage_state.ionic_q_for_gibbs,
                                                 .row_stoichiometry = assemblage_state.row_stoichiometry});
    auto root = [&](WaterRootChoice mode, double p_mpa) {
        evaluate_fluid_water(default_model_records(), mode, p_mpa, 600.0, s);
        return std::pair{fluid_eos_work.water_gibbs, fluid_eos_work.water_density};
    };
    const auto [g_vapour, rho_vapour] = root(kWaterLowDensity, 10.0);
    const auto [g_liquid, rho_liquid] = root(kWaterHighDensity, 10.0);
    EXPECT_LT(rho_vapour, 0.1);
    EXPECT_GT(rho_liquid, 0.6);
    EXPECT_LT(g_vapour, g_liquid);
    const auto [g_vapour_high, rho_v2] = root(kWaterLowDensity, 14.0);
    const auto [g_liquid_high, rho_l2] = root(kWaterHighDensity, 14.0);
    EXPECT_LT(rho_v2, rho_l2);
    EXPECT_LT(g_liquid_high, g_vapour_high);
    const double ps = water_saturation_pressure(600.0 / 647.073);
    EXPECT_NEAR(ps, 12.34, 0.03);  // 12.345 MPa at 326.85 C, steam tables
    const auto [g_v, rv] = root(kWaterLowDensity, ps);
    const auto [g_l, rl] = root(kWaterHighDensity, ps);
    EXPECT_NEAR(g_v, g_l, 2e-3);
    // Supercritical: one root whatever the choice.
    const auto [g_one, rho_one] = root(kWaterLowDensity, 30.0);
    const auto [g_two, rho_two] = root(kWaterHighDensity, 30.0);
    (void)g_one;
    (void)g_two;
    EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    evaluate_fluid_water(default_model_records(), kWaterLowDensity, 30.0, 700.0, s);
    const double low = fluid_eos_work.water_density;
    evaluate_fluid_water(default_model_records(), kWaterHighDensity, 30.0, 700.0, s);
    EXPECT_NEAR(fluid_eos_work.water_density, low, 1e-9);
    (void)rho_one;
    (void)rho_two;
}

// The critical region: its pressure at the critical density and temperature is the critical
// pressure of the equation, 22.046 MPa; Z there against the critical constants of IAPWS
// (1995: 647.096 K, 22.064 MPa, 322 kg/m3, Z_c = 0.2294).
TEST(CriticalRegionWater, CriticalPointAndCoexistence)
{
    fluid_eos_work.water_density = 322.778;
    evaluate_critical_region_water(default_model_records(), kCriticalAtDensity, 647.073);
    EXPECT_NEAR(fluid_eos_work.critical_pressure, 22.046, 1e-3);
    const double zc = fluid_eos_work.critical_pressure * 1e6 * 0.01801528 / (322.778 * 8.314462618 * 647.073);
    EXPECT_NEAR(zc, 0.2294, 0.002);
    // On the coexistence curve the scaled equation and the vapour-pressure equation agree.
    for (double t : {643.0, 645.0, 646.5}) {
        evaluate_critical_region_water(default_model_records(), kCriticalCoexistence, t);
        EXPECT_EQ(fluid_eos_work.critical_slope, CriticalSlope::on_coexistence);
        EXPECT_NEAR(fluid_eos_work.critical_pressure, water_saturation_pressure(t / 647.073), 2e-3 * fluid_eos_work.critical_pressure)
            << t;
    }
}

// dP/drho of the parametric form, derived analytically, against central differences of the
// pressure in the one-phase region on both sides of the critical density.
TEST(CriticalRegionWater, PressureSlopeIsTheDensityDerivative)
{
    const double states[][2] = {{660.0, 250.0}, {660.0, 430.0}, {650.0, 322.778}, {645.0, 140.0}, {645.0, 480.0}, {690.0, 300.0}};
    for (const auto& st : states) {
        const double t = st[0];
        const double rho = st[1];
        const double h = 1e-4;
        fluid_eos_work.water_density = rho + h;
        evaluate_critical_region_water(default_model_records(), kCriticalAtDensity, t);
        const double above = fluid_eos_work.critical_pressure;
        fluid_eos_work.water_density = rho - h;
        evaluate_critical_region_water(default_model_records(), kCriticalAtDensity, t);
        const double below = fluid_eos_work.critical_pressure;
        fluid_eos_work.water_density = rho;
        evaluate_critical_region_water(default_model_records(), kCriticalAtDensity, t);
        ASSERT_EQ(fluid_eos_work.critical_slope, CriticalSlope::computed) << t << " K, " << rho;
        const double slope = fluid_eos_work.critical_pressure_slope;
        EXPECT_NEAR((above - below) / (2.0 * h), slope, 1e-5 * std::fabs(slope) + 1e-12) << t << " K, " << rho;
    }
}

// Across the boundaries of the critical region G and V of the fluid water change only by what
// separates the two equations: continuous to 1e-3 RT and 1 % in volume.
TEST(CriticalRegionWater, ContinuousAcrossItsBoundaries)
{
    build_fluid_phase({" H2O"});
    auto upper = [](double t) { return 10.0 * (0.38029364612623 * t - 223.82208405773022); };
    auto lower = [](double t) { return 10.0 * (0.17577751704627 * t - 92.03037434715762); };
    struct Pair {
        double t1, p1, t2, p2;
    };
    const Pair pairs[] = {{660.0, upper(660.0) - 1e-6, 660.0, upper(660.0) + 1e-6},
                          {650.0, upper(650.0) - 1e-6, 650.0, upper(650.0) + 1e-6},
                          {660.0, lower(660.0) - 1e-6, 660.0, lower(660.0) + 1e-6},
                          {644.0, lower(644.0) - 1e-6, 644.0, lower(644.0) + 1e-6},
                          {694.9999, 350.0, 695.0, 350.0},
                          {645.2999, 210.0, 645.3001, 210.0}};
    for (const Pair& c : pairs) {
        evaluate_at(c.t1, c.p1);
        const double g1 = fluid_eos_work.fluid_log_fugacity[kFluidWater];
        const double z1 = compressibility(kFluidWater, c.p1);
        evaluate_at(c.t2, c.p2);
        EXPECT_NEAR(fluid_eos_work.fluid_log_fugacity[kFluidWater], g1, 1e-3) << c.t1 << " K, " << c.p1 << " bar";
        EXPECT_NEAR(compressibility(kFluidWater, c.p2), z1, 0.01 * z1) << c.t1 << " K, " << c.p1 << " bar";
        EXPECT_EQ(fluid_eos_work.unsolved_iterations, 0);
    }
}

}  // namespace
}  // namespace qv
