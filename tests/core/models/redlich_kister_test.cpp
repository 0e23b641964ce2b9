// Redlich-Kister excess terms against values worked out by hand from the coefficients.
#include "data/loaded_system.hpp"
#include "models/redlich_kister.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "models/excess_dispatcher.hpp"
#include "models/excess_parameter_values.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class RedlichKister : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// Binary Fe-Ni type liquid, T = 1000 K, x1 = 0.3, x2 = 0.7:
// L0 = -14000 + 4 T = -10000 J, L1 = 2000 J.
// G_ex = x1 x2 [L0 + L1 (x1 - x2)] = 0.21 (-10800) = -2268 J
// mu1_ex = x2^2 [L0 + L1 (3 x1 - x2)] = 0.49 (-9600) = -4704 J
// mu2_ex = x1^2 [L0 - L1 (3 x2 - x1)] = 0.09 (-13600) = -1224 J
TEST_F(RedlichKister, BinaryTwoTermSeriesFromCoefficients)
{
    const int p = add_phase(" RKMP ", 2);
    loaded_system.excess_parameter_data.excess_term_count = 2;
    loaded_system.excess_parameter_data.excess_term_basis[1] = 1;  // 1
    loaded_system.excess_parameter_data.excess_term_basis[2] = 2;  // T
    const int q = add_parameter(p, 2, {1, 2}, {0.0, 0.0}, 3);
    loaded_system.excess_parameter_data.parameter_coefficient(q, 1) = -14000.0;
    loaded_system.excess_parameter_data.parameter_coefficient(q, 2) = 4.0;
    loaded_system.excess_parameter_data.parameter_coefficient(q + 1, 1) = 2000.0;
    evaluate_excess_parameters(p, kExcessNone);
    const double rt = kGasConstant * 1000.0;
    EXPECT_NEAR(excess_parameter_values.value[q], -10000.0 / rt, 1e-12);
    EXPECT_NEAR(excess_parameter_values.value[q + 1], 2000.0 / rt, 1e-12);

    set_amounts(p, {0.3, 0.7});
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    EXPECT_NEAR(equilibrium_results.species_potential[1] * rt, -4704.0, 1e-8);
    EXPECT_NEAR(equilibrium_results.species_potential[2] * rt, -1224.0, 1e-8);
    EXPECT_NEAR(excess_model_work.phase_excess * rt, -2268.0, 1e-8);
}

// Code 102 adds (P - 1) times its second coefficient set: (500 + 10 (11 - 1)) J at 11 bar;
// code 2 ignores a second set.
TEST_F(RedlichKister, PressureSetOnlyAboveCode100)
{
    set_state(1000.0, 11.0);
    const int p = add_phase(" RKMP ", 2);
    loaded_system.excess_parameter_data.excess_term_count = 1;
    loaded_system.excess_parameter_data.excess_term_basis[1] = 1;
    const int with = add_parameter(p, 102, {1, 2}, {0.0}, 3);
    const int without = add_parameter(p, 2, {1, 2}, {0.0}, 3);
    for (int q : {with, without}) {
        loaded_system.excess_parameter_data.parameter_coefficient(q, 1) = 500.0;
        loaded_system.excess_parameter_data.parameter_coefficient(q, 7) = 10.0;
    }
    evaluate_excess_parameters(p, kExcessNone);
    const double rt = kGasConstant * 1000.0;
    EXPECT_NEAR(excess_parameter_values.value[with] * rt, 600.0, 1e-9);
    EXPECT_NEAR(excess_parameter_values.value[without] * rt, 500.0, 1e-9);
}

// With x_a = x_b the series is L0 and its derivative sum L1; d = 1e-40 keeps the d^2 term
// (1e-80) and drops d^3, which a coefficient of 1e200 would make visible.
TEST_F(RedlichKister, SeriesCutOffOnThePowerAlone)
{
    const double equal[] = {2.0, 3.0, 5.0};
    sum_redlich_kister_series(default_model_records(), 0.5, 0.5, equal, 3);
    EXPECT_DOUBLE_EQ(excess_model_work.term_value, 0.25 * 2.0);
    EXPECT_DOUBLE_EQ(excess_model_work.term_derivative_first, 0.5 * 2.0 + 0.25 * 3.0);

    const double xa = 0.5 + 0.5e-40;
    const double xb = 0.5 - 0.5e-40;
    const double d = xa - xb;
    const double huge[] = {0.0, 0.0, 1e100, 1e200};
    sum_redlich_kister_series(default_model_records(), xa, xb, huge, 4);
    EXPECT_NEAR(excess_model_work.term_value, xa * xb * 1e100 * d * d, 1e-62);
}

// A ternary Muggianu parameter with x_k = 0 contributes nothing; a quaternary one is L x1 x2 x3 x4.
TEST_F(RedlichKister, HigherOrderTermsSkipZeroFractions)
{
    const int p = add_phase(" RKMP ", 4);
    add_parameter(p, 3, {1, 2, 4}, {1.0, 2.0, 3.0}, 4);
    add_parameter(p, 4, {1, 2, 3, 4}, {6.0}, 5);
    set_amounts(p, {0.5, 0.3, 0.2, 0.0});
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    EXPECT_EQ(excess_model_work.phase_excess, 0.0);

    set_amounts(p, {0.4, 0.3, 0.2, 0.1});
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    // Muggianu: sum_m L_m (x_m + (1 - 0.4 - 0.3 - 0.1)/3) = 1(0.4667) + 2(0.3667) + 3(0.1667) = 1.7
    const double ternary = 0.4 * 0.3 * 0.1 * (1.0 * (0.4 + 0.2 / 3) + 2.0 * (0.3 + 0.2 / 3) + 3.0 * (0.1 + 0.2 / 3));
    EXPECT_NEAR(excess_model_work.phase_excess, ternary + 6.0 * 0.4 * 0.3 * 0.2 * 0.1, 1e-14);
}

// The liquid of a hand-written data-file: Fe-Ni two-term series, Fe-Ni-Cr ternary and a Fe-Cr
// term with a pressure set, read through the reader and evaluated at 1000 K and 1 bar.
TEST_F(RedlichKister, LiquidReadFromDataFile)
{
    std::int32_t info = 0;
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/gas_liquid_magnetic.dat";
    const std::int32_t unit = 10;
    TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    ASSERT_EQ(info, 0);

    int liquid = 0;
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (phase_table.model_name[p].view() == " RKMPM") liquid = p;
    }
    ASSERT_GT(liquid, 0);
    set_state(1000.0);
    evaluate_excess_parameters(liquid, kExcessNone);
    const int f = phase_table.first_constituent[liquid];
    const double x1 = 0.5;
    const double x2 = 0.3;
    const double x3 = 0.2;
    for (int j = f; j <= phase_table.last_constituent[liquid]; ++j) equilibrium_results.mole_fraction[j] = 0.0;
    equilibrium_results.mole_fraction[f] = x1;
    equilibrium_results.mole_fraction[f + 1] = x2;
    equilibrium_results.mole_fraction[f + 2] = x3;
    // The file's composition ranges (Fe up to 1, Ni from 0.5 with no weight) are not left at
    // this composition, so the flagged phase keeps its polynomial values exactly.
    ASSERT_TRUE(phase_header_data.extra_value_phase[liquid]);
    ASSERT_EQ(compute_excess_gibbs_energy(liquid, kEvalNoMagnetic), ModelStatus::ok);
    const double flagged[3] = {equilibrium_results.species_potential[f], equilibrium_results.species_potential[f + 1],
                               equilibrium_results.species_potential[f + 2]};
    loaded_system.phase_header_data.extra_value_phase[liquid] = false;
    ASSERT_EQ(compute_excess_gibbs_energy(liquid, kEvalNoMagnetic), ModelStatus::ok);  // no magnetic term below kEvalIteration
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flagged[i], equilibrium_results.species_potential[f + i]);

    // L0 = -12054 + 3.27 T, L1 = 11082 - 4.45 T; Fe-Cr 100 + 1.0 T; ternary 5000 - 1.0 T (J).
    const double l0 = -12054.0 + 3270.0;
    const double l1 = 11082.0 - 4450.0;
    const double lc = 1100.0;
    const double lt = 4000.0;
    const double g = x1 * x2 * (l0 + l1 * (x1 - x2)) + x1 * x3 * lc + lt * x1 * x2 * x3;
    // dG/dx for each constituent, then mu_i = dG/dx_i + G - sum_k x_k dG/dx_k.
    const double d1 = x2 * (l0 + l1 * (x1 - x2)) + x1 * x2 * l1 + x3 * lc + lt * x2 * x3;
    const double d2 = x1 * (l0 + l1 * (x1 - x2)) - x1 * x2 * l1 + lt * x1 * x3;
    const double d3 = x1 * lc + lt * x1 * x2;
    const double phi = g - (x1 * d1 + x2 * d2 + x3 * d3);
    const double rt = kGasConstant * 1000.0;
    EXPECT_NEAR(equilibrium_results.species_potential[f] * rt, d1 + phi, 1e-7);
    EXPECT_NEAR(equilibrium_results.species_potential[f + 1] * rt, d2 + phi, 1e-7);
    EXPECT_NEAR(equilibrium_results.species_potential[f + 2] * rt, d3 + phi, 1e-7);
}

}  // namespace
}  // namespace qv
