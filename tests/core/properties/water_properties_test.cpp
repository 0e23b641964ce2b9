// Water by the HGK equation of state and the solvent properties of aqueous phases, against
// steam-table values, the check values computed from the published coefficient sets, a second
// published correlation, and the closed forms the temperature and pressure terms stand for.
#include "properties/water_properties.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "models/excess_parameter_values.hpp"
#include "support/property_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Water alone (an empty constituent range) at t (K) and p (bar), as an aqueous phase (2) or the
// gas slot (1) sees it; returns the density.
double solvent_density(double t, double p, int phase = 2)
{
    set_state(t, p);
    ModelInputs in = solver_model_inputs();
    (void)compute_solvent_function(default_model_records(), in, phase, 1, 0);
    return water_block.solvent_density;
}

// G/RT of water on the water scale (zero enthalpy and entropy of the liquid at 25 C and 1 bar).
double water_gibbs(double t, double p)
{
    (void)solvent_density(t, p);
    return water_block.water_function;
}

// Density and dielectric constant at seven states, computed from the published coefficients
// with R = 0.461522 J/(g K); this system's R T / 18.01528 moves the densities in the 6th digit.
struct WaterState {
    double t;      // K
    double p;      // MPa
    double rho;    // g/cm3
    double eps;
    int phase;     // 1: the gas slot starts on the vapour side
};

class WaterCheckValues : public ::testing::TestWithParam<WaterState> {};

TEST_P(WaterCheckValues, DensityAndDielectricConstant)
{
    const WaterState& s = GetParam();
    const double rho = solvent_density(s.t, 10.0 * s.p, s.phase);
    EXPECT_EQ(water_block.density_status, WaterIteration::converged);
    EXPECT_NEAR(rho, s.rho, 1e-5 * s.rho);
    EXPECT_NEAR(water_dielectric_constant(s.t, rho), s.eps, 2e-5 * s.eps);
}

INSTANTIATE_TEST_SUITE_P(Hgk, WaterCheckValues,
                         ::testing::Values(WaterState{273.16, 0.1, 0.999828891, 87.4891, 2},
                                           WaterState{298.15, 0.1, 0.997061364, 78.2451, 2},
                                           WaterState{373.15, 0.101325, 0.95839258, 55.4924, 2},
                                           WaterState{573.15, 10.0, 0.715582022, 20.5431, 2},
                                           WaterState{673.15, 50.0, 0.577991204, 12.2631, 2},
                                           WaterState{1273.15, 100.0, 0.175612692, 2.12024, 2},
                                           WaterState{500.0, 0.1, 0.000435165576, 1.00382, 1}));

TEST(WaterProperties, LiquidAtTwentyFiveCelsiusAgreesWithTheSteamTables)
{
    // 0.99705 g/cm3 and the dielectric constant 78.24514 of the common aqueous tables.
    const double rho = solvent_density(298.15, 1.0);
    EXPECT_NEAR(rho, 0.99705, 2e-5);
    EXPECT_NEAR(water_dielectric_constant(298.15, rho), 78.24514, 1e-4);

    // The reference constants put enthalpy and entropy of the liquid at 0 here.
    const double t = 298.15;
    const double h = 0.01;
    const double entropy = -kR * ((t + h) * water_gibbs(t + h, 1.0) - (t - h) * water_gibbs(t - h, 1.0)) / (2.0 * h);
    const double enthalpy = -kR * t * t * (water_gibbs(t + h, 1.0) - water_gibbs(t - h, 1.0)) / (2.0 * h);
    EXPECT_NEAR(water_gibbs(t, 1.0), 0.0, 1e-4);
    EXPECT_NEAR(entropy, 0.0, 0.01);    // J/(mol K)
    EXPECT_NEAR(enthalpy, 0.0, 2.0);    // J/mol

    // Steam tables at 0.1 MPa: cp = 4.1813 kJ/(kg K) at 25 C; h(90 C) - h(25 C) = 376.97 - 104.92 kJ/kg.
    const double cp = -kR * t *
                      ((t + h) * water_gibbs(t + h, 1.0) - 2.0 * t * water_gibbs(t, 1.0) + (t - h) * water_gibbs(t - h, 1.0)) /
                      (h * h);
    EXPECT_NEAR(cp, 4.1813 * 18.01528, 0.3);
    const double t2 = 363.15;
    const double enthalpy_90 = -kR * t2 * t2 * (water_gibbs(t2 + h, 1.0) - water_gibbs(t2 - h, 1.0)) / (2.0 * h);
    EXPECT_NEAR(enthalpy_90 - enthalpy, (376.97 - 104.92) * 18.01528, 15.0);
}

TEST(WaterProperties, GibbsEnergyRisesWithPressureByTheVolume)
{
    // dG/dP = V = M/rho at constant T, in the liquid, near the critical point and in the fluid.
    const double states[][2] = {{298.15, 1000.0}, {641.0, 215.0}, {650.0, 250.0}, {1000.0, 500.0}};
    for (const auto& s : states) {
        const double t = s[0];
        const double p = s[1];
        const double dp = 1e-3 * p;
        const double slope = kR * t * (water_gibbs(t, p + dp) - water_gibbs(t, p - dp)) / (2.0 * dp);  // J/(mol bar)
        EXPECT_NEAR(10.0 * slope, kWaterMolarMass / solvent_density(t, p), 1e-5 * kWaterMolarMass / solvent_density(t, p))
            << t << " K " << p << " bar";
    }
}

TEST(WaterProperties, IdealGasHeatCapacityAtTwentyFiveCelsius)
{
    // Cp/R = -T d2(T G/RT)/dT2; 4.0396160 at 298.15 K for the published set.
    const double t = 298.15;
    const double h = 0.01;
    const auto tg = [](double x) { return x * water_ideal_gas_gibbs(x); };
    EXPECT_NEAR(-t * (tg(t + h) - 2.0 * tg(t) + tg(t - h)) / (h * h), 4.0396160, 1e-5);
}

// The saturation pressure of Saul and Wagner (1987), with their reducing constants.
double saul_wagner_pressure(double t)
{
    constexpr double tc = 647.14;
    constexpr double pc = 22.064;
    const double tau = 1.0 - t / tc;
    const double sum = -7.85823 * tau + 1.83991 * std::pow(tau, 1.5) - 11.7811 * std::pow(tau, 3) +
                       22.6705 * std::pow(tau, 3.5) - 15.9393 * std::pow(tau, 4) + 1.77516 * std::pow(tau, 7.5);
    return pc * std::exp(tc / t * sum);
}

TEST(WaterSaturation, PressureFollowsTheVapourPressureEquation)
{
    for (const double t : {273.16, 298.15, 373.15, 473.15, 573.15, 623.15}) {
        set_state(t, 1.0);
        prepare_water_block(default_model_records(), t, kR * t);
        double liquid = 0.0;
        double vapour = 0.0;
        EXPECT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour), WaterIteration::converged)
            << t;
        EXPECT_NEAR(water_block.saturation_pressure, saul_wagner_pressure(t), 1e-3 * saul_wagner_pressure(t)) << t;
        EXPECT_GT(liquid, vapour) << t;
    }
}

TEST(WaterSaturation, NormalBoilingPoint)
{
    // 0.1014 MPa at 100 C (0.101325 on the older temperature scale); saturated liquid 958.35 and
    // vapour 0.5982 kg/m3.
    const double t = 373.15;
    prepare_water_block(default_model_records(), t, kR * t);
    double liquid = 0.0;
    double vapour = 0.0;
    ASSERT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour), WaterIteration::converged);
    EXPECT_NEAR(water_block.saturation_pressure, 0.1014, 1e-4);
    EXPECT_NEAR(liquid, 0.95835, 1e-4);
    EXPECT_NEAR(vapour, 0.0005982, 2e-6);
    EXPECT_EQ(water_block.saturation_status, WaterIteration::converged);
    EXPECT_LE(water_block.saturation_passes, 5);
}

TEST(WaterSaturation, BoundedIterationKeepsTheLastValuesAndSaysSo)
{
    const double t = 373.15;
    prepare_water_block(default_model_records(), t, kR * t);
    double liquid = 0.0;
    double vapour = 0.0;
    ASSERT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour), WaterIteration::converged);
    const double converged_pressure = water_block.saturation_pressure;
    ASSERT_GE(water_block.saturation_passes, 2);  // the start estimate alone does not meet the tolerance

    // One pass: the start estimate stays, with the densities found at it.
    EXPECT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour, 1),
              WaterIteration::not_converged);
    EXPECT_EQ(water_block.saturation_status, WaterIteration::not_converged);
    EXPECT_EQ(water_block.saturation_passes, 1);
    EXPECT_NE(water_block.saturation_pressure, converged_pressure);
    EXPECT_NEAR(water_block.saturation_pressure, converged_pressure, 0.01 * converged_pressure);
    EXPECT_NEAR(liquid, 0.95835, 1e-3);
    EXPECT_NEAR(vapour, 0.0005982, 2e-5);

    // The solvent function goes on from such a start and still finds the liquid.
    set_state(t, 1.0);
    ModelInputs in = solver_model_inputs();
    EXPECT_EQ(compute_solvent_function(default_model_records(), in, 2, 1, 0), WaterIteration::converged);
    EXPECT_EQ(water_block.saturation_status, WaterIteration::converged);
}

TEST(WaterSaturation, NearTheCriticalPointTheClosedFormIsUsed)
{
    // Above 646.3 K (evaluation temperature) no iteration: the densities straddle 0.32189.
    const double t = 646.5;
    prepare_water_block(default_model_records(), t, kR * t);
    double liquid = 0.0;
    double vapour = 0.0;
    EXPECT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour), WaterIteration::converged);
    const double d = std::pow(1.0 - t / 647.073, 0.325);
    EXPECT_DOUBLE_EQ(liquid, 0.32189 + 0.657128 * d);
    EXPECT_DOUBLE_EQ(vapour, 0.32189 - 0.657128 * d);
    EXPECT_EQ(water_block.saturation_passes, 0);

    // The branch is that of the evaluation temperature, whichever side the current one lies.
    EXPECT_EQ(compute_water_saturation_densities(default_model_records(), 646.29, 646.3, liquid, vapour),
              WaterIteration::converged);
    EXPECT_EQ(water_block.saturation_passes, 0);
    prepare_water_block(default_model_records(), 646.31, kR * 646.31);
    EXPECT_EQ(compute_water_saturation_densities(default_model_records(), 646.31, 646.29, liquid, vapour),
              WaterIteration::converged);
    EXPECT_GE(water_block.saturation_passes, 1);
}

TEST(WaterDensity, AqueousPhaseStartsOnTheLiquidSideAndTheGasSlotOnTheVapourSide)
{
    // 500 K and 1 bar: vapour is stable, the liquid root is the metastable one an aqueous phase
    // takes (saturated liquid at 500 K: 0.8315 g/cm3).
    EXPECT_NEAR(solvent_density(500.0, 1.0, 1), 0.000435165576, 1e-8);
    EXPECT_EQ(water_block.density_status, WaterIteration::converged);
    EXPECT_NEAR(solvent_density(500.0, 1.0, 2), 0.8315, 0.005);
    EXPECT_EQ(water_block.density_status, WaterIteration::converged);
    // Above the reducing temperature there is one root, from P/(4T) on either side.
    EXPECT_NEAR(solvent_density(1273.15, 1000.0, 1), solvent_density(1273.15, 1000.0, 2), 1e-12);
}

TEST(WaterDensity, AtTheReducingTemperatureTheSolveStartsFromTheCriticalDensity)
{
    // There the saturation curve closes at density 0, from which a relative step never moves.
    const double t = 647.073;
    for (const int phase : {1, 2}) {
        const double rho = solvent_density(t, 250.0, phase);
        EXPECT_EQ(water_block.density_status, WaterIteration::converged) << phase;
        EXPECT_TRUE(std::isfinite(water_block.water_function)) << phase;
        // The same root from a start on the liquid side.
        prepare_water_block(default_model_records(), t, kR * t);
        water_block.water_function = 1.0;
        double again = 0.6;
        EXPECT_EQ(compute_water_eos(default_model_records(), t, 25.0, again), WaterIteration::converged);
        EXPECT_NEAR(rho, again, 1e-9) << phase;
        EXPECT_GT(rho, 0.3) << phase;
    }
    // At 1 bar the one root there is the near-ideal vapour.
    const double vapour = solvent_density(t, 1.0, 2);
    EXPECT_EQ(water_block.density_status, WaterIteration::converged);
    EXPECT_NEAR(vapour, 0.1 / (kR * t / kWaterMolarMass), 0.01 * vapour);
}

// P(rho) at 400 K across the liquid, the two-phase dome and the vapour, evaluated apart from
// this code: the published coefficient sets put into A = A_base + A_res as their papers write
// it, in 30-digit arithmetic, with P = rho^2 dA/drho by numerical differentiation, and
// R = 8.31451 J/(mol K) over 18.01528 g/mol. Inside the dome the published equation is not a
// single loop: between about 0.17 and 0.45 g/cm3 its pressure rises again, to 224 MPa.
struct PressurePoint {
    double rho;    // g/cm3
    double p;      // MPa
    double slope;  // dP/drho, MPa cm3/g
};

TEST(WaterEquationOfState, PressureAtFourHundredKelvinAgreesWithAnIndependentEvaluation)
{
    constexpr PressurePoint points[] = {
        {0.0005, 0.091389026799126284, 180.92404},  {0.00137, 0.24589687840487171, 174.20207},
        {0.005, 0.82205938925213634, 142.22967},    {0.015, 1.7011620877068278, 28.193563},
        {0.05, -5.8776368193625047, -457.02029},    {0.15, -65.345504151454722, -241.67766},
        {0.27, 23.106331028798349, 1528.7738},      {0.30, 71.088776202598753, 1637.7885},
        {0.45, 224.44469188161762, -20.324762},     {0.60, 76.251760433612497, -1575.5046},
        {0.79, -132.41413471340998, -133.01809},    {0.90, -62.689763503322807, 1411.4251},
        {0.9375, 0.1777473367892573, 1941.5279},    {1.0, 149.47163692710775, 2843.9755},
        {1.1, 514.83035757333667, 4548.0841},
    };
    const double t = 400.0;
    prepare_water_block(default_model_records(), t, kR * t);
    for (const PressurePoint& x : points) {
        const WaterPressure w = water_pressure(default_model_records(), x.rho);
        EXPECT_NEAR(w.pressure, x.p, 1e-9 * std::fabs(x.p) + 1e-12) << x.rho;
        EXPECT_NEAR(w.slope, x.slope, 1e-6 * std::fabs(x.slope)) << x.rho;
    }
}

TEST(WaterEquationOfState, SaturationAtFourHundredKelvin)
{
    // The same independent evaluation gives equal Gibbs energies of liquid and vapour at
    // 0.2455353 MPa, 0.9375349 and 0.0013679245 g/cm3; the vapour-pressure equation with its
    // own reducing constants gives 0.2455319 MPa.
    const double t = 400.0;
    set_state(t, 1.0);
    prepare_water_block(default_model_records(), t, kR * t);
    double liquid = 0.0;
    double vapour = 0.0;
    ASSERT_EQ(compute_water_saturation_densities(default_model_records(), t, t, liquid, vapour), WaterIteration::converged);
    EXPECT_NEAR(water_block.saturation_pressure, 0.2455353, 2e-5);
    EXPECT_NEAR(water_block.saturation_pressure, saul_wagner_pressure(t), 2e-4 * saul_wagner_pressure(t));
    EXPECT_NEAR(liquid, 0.9375349, 1e-6);
    EXPECT_NEAR(vapour, 0.0013679245, 2e-7);  // the iteration stops at 1e-4 in G/RT
}

// The density solver at 400 K, from the dense start 1.11 - 0.0004 T and from dilute starts,
// against the roots of the independent evaluation. Above the vapour's limit of stability
// (1.7317 MPa at 0.017152 g/cm3) a dilute start has no root on its side: its steps die out at
// the limit, and the solve must say that it did not converge.
struct DensityCase {
    double p;       // MPa
    double liquid;  // g/cm3
    double vapour;  // g/cm3, 0 where the vapour has no root
    double dome;    // g/cm3, the root on the rising part inside the dome
    double g_liquid, g_vapour, g_dome;  // G/(R_w T) of base and residual parts at each root
};

// The root inside the dome has a lower G than the liquid at every pressure: the equation's own
// property, not a fault of its evaluation.
constexpr DensityCase kFourHundredKelvin[] = {
    {0.1, 0.937459949745113, 0.000547641525751329, 0.254313336259968, 1.857388456248, 0.9760857213725, 0.4580168830891},
    {1.0, 0.937922856191695, 0.00631024515825644, 0.254956495053037, 1.862587540903, 3.167634523564, 0.4771624721408},
    {5.0, 0.939961647204965, 0.0, 0.257780830269064, 1.885663751214, 0.0, 0.5616779319122},
    {22.0, 0.948313096323154, 0.0, 0.269275143120764, 1.983194667144, 0.0, 0.91108762654},
    {50.0, 0.961122064131506, 0.0, 0.287055445637712, 2.142046947417, 0.0, 1.456360308207},
    {100.0, 0.981736228867023, 0.0, 0.317733542498252, 2.420803704879, 0.0, 2.352794233421},
};

TEST(WaterEquationOfState, DenseAndDiluteStartsAtFourHundredKelvin)
{
    const double t = 400.0;
    prepare_water_block(default_model_records(), t, kR * t);
    for (const DensityCase& c : kFourHundredKelvin) {
        double dense = 1.11 - 0.0004 * t;
        water_block.water_function = 0.0;
        EXPECT_EQ(compute_water_eos(default_model_records(), t, c.p, dense), WaterIteration::converged) << c.p;
        EXPECT_NEAR(dense, c.liquid, 1e-9) << c.p;
        EXPECT_NEAR(water_block.water_function, c.g_liquid, 1e-9) << c.p;

        // The ideal gas, the saturated vapour and a start in the falling part of the loop.
        for (const double start : {std::min(c.p / water_block.specific_rt, 0.1), 0.0013679, 0.1}) {
            double dilute = start;
            water_block.water_function = 0.0;
            const WaterIteration status = compute_water_eos(default_model_records(), t, c.p, dilute);
            if (c.vapour > 0.0) {
                EXPECT_EQ(status, WaterIteration::converged) << c.p << " from " << start;
                EXPECT_NEAR(dilute, c.vapour, 1e-9 * c.vapour) << c.p << " from " << start;
                EXPECT_NEAR(water_block.water_function, c.g_vapour, 1e-9) << c.p << " from " << start;
            } else {
                EXPECT_EQ(status, WaterIteration::not_converged) << c.p << " MPa from " << start << " ended at " << dilute;
                EXPECT_NEAR(dilute, 0.017152, 1e-5) << c.p << " from " << start;  // the last density is kept
            }
        }
    }
}

TEST(WaterEquationOfState, TheRootInsideTheDomeIsOneOfThePublishedEquation)
{
    // From a start on the rising part inside the dome the solver finds the equation's root there,
    // as the independent evaluation does; callers that want a fluid choose their start and root.
    const double t = 400.0;
    prepare_water_block(default_model_records(), t, kR * t);
    for (const DensityCase& c : kFourHundredKelvin) {
        double rho = 0.3;
        water_block.water_function = 1.0;
        EXPECT_EQ(compute_water_eos(default_model_records(), t, c.p, rho), WaterIteration::converged) << c.p;
        EXPECT_NEAR(rho, c.dome, 1e-9) << c.p;
        EXPECT_NEAR(water_block.water_function, c.g_dome, 1e-9) << c.p;
    }
}

TEST(WaterEquationOfState, WhatTheSolverReportsAsConvergedIsARootOnARisingBranch)
{
    // From starts across the whole isotherm, fresh or not: a converged density meets the
    // pressure, where the pressure rises with the density; the rest say they did not converge.
    const double t = 400.0;
    prepare_water_block(default_model_records(), t, kR * t);
    int unsolved = 0;
    for (const DensityCase& c : kFourHundredKelvin) {
        for (double start = 0.0005; start < 1.2; start *= 1.1) {
            for (const double flag : {0.0, 1.0}) {
                double rho = start;
                water_block.water_function = flag;
                if (compute_water_eos(default_model_records(), t, c.p, rho) != WaterIteration::converged) {
                    ++unsolved;
                    continue;
                }
                const WaterPressure w = water_pressure(default_model_records(), rho);
                EXPECT_NEAR(w.pressure, c.p, 1e-9 * c.p + 1e-9) << c.p << " MPa from " << start << " ended at " << rho;
                EXPECT_GT(w.slope, 0.0) << c.p << " MPa from " << start << " ended at " << rho;
            }
        }
    }
    EXPECT_GT(unsolved, 0);  // the vapour-side starts above the vapour's limit
}

// g (Angstrom) worked out from the published coefficients; the correction's window is decided
// on the evaluation state.
struct GCase {
    const char* id;
    double t, p, rho, t_e, p_e;
    double expected;
};

class SolventFunction : public ::testing::TestWithParam<GCase> {};

TEST_P(SolventFunction, ValueAndCorrectionWindow)
{
    const GCase& c = GetParam();
    EXPECT_NEAR(solvent_g_function(c.t, c.p, c.rho, c.t_e, c.p_e), c.expected, 1e-12);
}

constexpr double kT155 = 155.2 + 273.15;  // 155.2 C exactly once 273.15 is taken off

INSTANTIATE_TEST_SUITE_P(
    Cases, SolventFunction,
    ::testing::Values(GCase{"corrected_300C_100bar", 573.15, 100.0, 0.75, 573.15, 100.0, -0.00103911982538688},
                      GCase{"uncorrected_at_1000bar", 573.15, 100.0, 0.75, 573.15, 1000.0, -0.00340659183126718},
                      GCase{"uncorrected_at_155_2C", kT155, 100.0, 0.9, kT155, 100.0, -2.3428161956162e-05},
                      GCase{"uncorrected_below_0_35", 573.15, 100.0, 0.34, 573.15, 100.0, -0.169663820548906},
                      GCase{"uncorrected_350C_499bar", 623.15, 499.0, 0.6, 623.15, 499.0, -0.0232580322939341},
                      GCase{"corrected_360C_500bar", 633.15, 500.0, 0.6, 633.15, 500.0, -0.019501330955154},
                      GCase{"window_of_the_evaluation_state", 573.15, 100.0, 0.75, 400.0, 100.0, -0.00340659183126718},
                      GCase{"zero_from_1_g_cm3", 298.15, 1.0, 1.0, 298.15, 1.0, 0.0}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(DebyeHueckelSlope, AgreesWithTheSlopeFromThisWaterModel)
{
    // A_phi = (1/3) sqrt(2 pi N_A rho_w) (e^2/(4 pi eps0 eps k T))^1.5 (natural logarithms, per
    // kg of water) from the HGK density and the dielectric constant, against the slope the
    // aqueous models take (about 0.3915 at 25 C).
    constexpr double na = 6.02214076e23;
    constexpr double e = 1.602176634e-19;
    constexpr double eps0 = 8.8541878128e-12;
    constexpr double k = 1.380649e-23;
    for (const double t : {273.15, 298.15, 323.15, 348.15, 368.15}) {
        const double rho = solvent_density(t, 1.0);
        const double eps = water_dielectric_constant(t, rho);
        const double bjerrum = e * e / (4.0 * std::numbers::pi * eps0 * eps * k * t);
        const double a_phi = std::sqrt(2.0 * std::numbers::pi * na * rho * 1000.0) * std::pow(bjerrum, 1.5) / 3.0;
        EXPECT_NEAR(compute_water_dielectric_constant(1.0, t), a_phi, 0.01 * a_phi) << t;
    }
    EXPECT_NEAR(compute_water_dielectric_constant(1.0, 298.15), 0.3915, 5e-4);
}

// An aqueous phase of water, a neutral solute and a cation, beside an empty gas slot.
class AqueousStandardEnergies : public ::testing::Test {
protected:
    void SetUp() override
    {
        build_system({{" IDMX ", 0}, {" HTSZ ", 3}}, 0);
        // G = a + b T + c T lnT: H298 = a - 298.15 c, S298 = -b - c (1 + ln 298.15).
        set_ranges(1, {{6000.0, {-300000.0, 50.0, -10.0}}});
        set_ranges(2, {{6000.0, {-150000.0, 20.0, 0.0}}});
        set_ranges(3, {{6000.0, {-250000.0, -30.0, 5.0}}});
        qv::loaded_system.species_table.charge[3] = 1.0;
    }
    static void set_hkf(int j, std::initializer_list<double> values)
    {
        int i = 0;
        for (const double v : values) loaded_system.species_thermo_data.aqueous_model_data(j, ++i) = v;
    }
    // Data G(T) of constituent j by its one range.
    static double data_gibbs(int j, double t)
    {
        const double a[] = {0.0, -300000.0, -150000.0, -250000.0};
        const double b[] = {0.0, 50.0, 20.0, -30.0};
        const double c[] = {0.0, -10.0, 0.0, 5.0};
        return a[j] + b[j] * t + c[j] * t * std::log(t);
    }
    static double h_minus_ts(int j, double t)
    {
        const double b[] = {0.0, 50.0, 20.0, -30.0};
        const double c[] = {0.0, -10.0, 0.0, 5.0};
        const double s298 = -b[j] - c[j] * (1.0 + std::log(298.15));
        return data_gibbs(j, 298.15) + 298.15 * s298 - t * s298;
    }
    // G (J/mol) of constituent j at t, p.
    static double gibbs(int j, double t, double p)
    {
        set_state(t, p);
        EXPECT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 3), ModelStatus::ok);
        return equilibrium_results.standard_potential[j] * kR * t;
    }
};

TEST_F(AqueousStandardEnergies, AtTheReferenceStateEveryConstituentHasItsDataEnergy)
{
    set_hkf(2, {4.0, 3000.0, 10.0, -30000.0, 40.0, -50000.0, 0.0});
    set_hkf(3, {2.0, -1000.0, 5.0, -25000.0, 75.0, -30000.0, 5.0e5});
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(gibbs(j, 298.15, 1.0), data_gibbs(j, 298.15), 0.5) << j;
    // Away from it the solvent follows the water model, not its own ranges.
    const double expected = h_minus_ts(1, 363.15) + kR * 363.15 * water_gibbs(363.15, 1.0);
    EXPECT_NEAR(gibbs(1, 363.15, 1.0), expected, 1e-6);
}

TEST_F(AqueousStandardEnergies, HeatCapacityTermsGiveTheirHeatCapacity)
{
    // Cp = c1 + c2/(T - 228)^2 of a solute without Born term: -T d2G/dT2, beyond H - TS.
    set_hkf(2, {0.0, 0.0, 0.0, 0.0, 40.0, -50000.0, 0.0});
    const double t = 350.0;
    const double h = 0.01;
    const auto extra = [&](double x) { return gibbs(2, x, 1.0) - h_minus_ts(2, x); };
    const double cp = -t * (extra(t + h) - 2.0 * extra(t) + extra(t - h)) / (h * h);
    EXPECT_NEAR(cp, 40.0 - 50000.0 / ((t - 228.0) * (t - 228.0)), 1e-3);
}

TEST_F(AqueousStandardEnergies, VolumeTermsGiveTheirVolume)
{
    // V = a1 + a2/(2600 + P) + (a3 + a4/(2600 + P))/(T - 228) in J/(mol bar), = dG/dP.
    set_hkf(2, {4.0, 3000.0, 10.0, -30000.0, 0.0, 0.0, 0.0});
    const double t = 350.0;
    const double p = 500.0;
    const double dp = 0.01;
    const double volume = (gibbs(2, t, p + dp) - gibbs(2, t, p - dp)) / (2.0 * dp);
    EXPECT_NEAR(volume, 4.0 + 3000.0 / (2600.0 + p) + (10.0 - 30000.0 / (2600.0 + p)) / (t - 228.0), 1e-6);
}

TEST_F(AqueousStandardEnergies, BornTermOfAnIonAndOfANeutralSolute)
{
    // At 300 C and 100 bar (density 0.715582 g/cm3, dielectric constant 20.5431): the neutral
    // solute keeps omega_r, the ion's omega follows its effective radius r_e = eta/(omega_r +
    // eta/3.082) widened by g: omega = eta (1/(r_e + g) - 1/(3.082 + g)).
    constexpr double omega_r = 5.0e5;
    constexpr double eta = 694657.0;
    set_hkf(2, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, omega_r});
    set_hkf(3, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, omega_r});
    const double t = 573.15;
    const double p = 100.0;
    const double tail = omega_r * (0.987219654437438 - 5.798649609e-5 * (t - 298.15));
    const double born = 1.0 / 20.5431 - 1.0;
    EXPECT_NEAR(gibbs(2, t, p) - h_minus_ts(2, t), omega_r * born + tail, 5.0);

    const double g_here = solvent_g_function(t, p, 0.715582022, t, p);
    const double r_e = eta / (omega_r + eta / 3.082);
    const double omega = eta * (1.0 / (r_e + g_here) - 1.0 / (3.082 + g_here));
    EXPECT_NEAR(gibbs(3, t, p) - h_minus_ts(3, t), omega * born + tail, 5.0);
    EXPECT_GT(std::fabs(omega - omega_r), 100.0);  // the ion's omega does move
}

TEST_F(AqueousStandardEnergies, FiniteAtTwoHundredTwentyEightKelvin)
{
    // The terms in 1/|T - 228 K| have no value at 228 K itself; the energies stay numbers there
    // (water itself is outside its equation's range, and its solve says so).
    set_hkf(2, {4.0, 3000.0, 10.0, -30000.0, 40.0, -50000.0, 1.0e4});
    set_hkf(3, {2.0, -1000.0, 5.0, -25000.0, 75.0, -30000.0, 5.0e5});
    for (const double p : {1.0, 100.0}) {
        for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isfinite(gibbs(j, 228.0, p))) << j << " at " << p << " bar";
    }
}

}  // namespace
}  // namespace qv
