// Cell model against its closed forms: the random cell distribution without parameters, the
// two-cation distribution as the root of a quadratic, and the Jacobian inversion.
#include "models/cell_model.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "solver/shared/solver_model_calls.hpp"
#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class CellModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1600.0);
    }
};

// Constituents of one cation and one anion each and no parameters: the cells are random and the
// phase mixes ideally, mu = g + ln x, for two and for three cations.
TEST_F(CellModel, OneCationPerConstituentWithoutParametersMixesIdeally)
{
    const std::vector<std::vector<double>> compositions = {{0.3, 0.7}, {0.2, 0.5, 0.3}, {0.999, 0.0005, 0.0005}};
    for (const auto& x : compositions) {
        reset_model_records();
        set_state(1600.0);
        const int p = x.size() == 2 ? add_cell_phase({{1.0, 1.0}, {1.0, 1.0}})
                                    : add_cell_phase({{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}});
        const int f = phase_table.first_constituent[p];
        for (std::size_t k = 0; k < x.size(); ++k) {
            equilibrium_results.standard_potential[f + static_cast<int>(k)] = 0.3 * k;
        }
        const PhaseValues v = evaluate_phase(p, x);
        ASSERT_EQ(v.status, ModelStatus::ok);
        for (std::size_t k = 0; k < x.size(); ++k) {
            EXPECT_NEAR(v.mu[k], 0.3 * k + std::log(x[k]), 1e-12) << x.size() << " cations, constituent " << k + 1;
        }
    }
}

// Without parameters the excess potentials are h1 ln D1 and (g2 h1 / g1) ln D2, D the anion
// shares; the symmetric cells are D^2 of all, the mixed ones N D1 D2.
TEST_F(CellModel, RandomCellsOfUnequalFormulaUnits)
{
    const int p = add_cell_phase({{1.0, 1.0}, {2.0, 3.0}});
    const PhaseValues v = evaluate_phase(p, {0.4, 0.6});
    const double n = 0.4 * 1.0 + 0.6 * 3.0;
    const double d1 = 0.4 / n;
    const double d2 = 1.8 / n;
    EXPECT_NEAR(v.mu[0], std::log(d1), 1e-12);
    EXPECT_NEAR(v.mu[1], 3.0 * std::log(d2), 1e-12);
    const auto& w = cell_model_work;
    EXPECT_DOUBLE_EQ(w.anion_amount, n);
    EXPECT_NEAR(w.cell_factor(1, 1), d1 * d1, 1e-14);
    EXPECT_NEAR(w.cell_factor(2, 2), d2 * d2, 1e-14);
    EXPECT_NEAR(w.cell_factor(1, 2), n * d1 * d2, 1e-14);
}

// Two cations with a formation energy W only: the cell amounts obey N1 = X1^2 + R,
// N2 = X2^2 + R with R = exp(-W) X1 X2, so (N1 - R)(N2 - R) = R^2 exp(2W), a quadratic in R.
TEST_F(CellModel, TwoCationDistributionIsTheRootOfItsQuadratic)
{
    struct Case {
        double w;   // formation energy / RT
        double x1;  // mole fraction of the first constituent
    };
    for (const Case c : {Case{-3.0, 0.3}, Case{-12.0, 0.5}, Case{2.5, 0.7}, Case{-25.0, 0.05}}) {
        reset_model_records();
        set_state(1600.0);
        const int p = add_cell_phase({{1.0, 1.0}, {1.0, 2.0}});
        add_parameter(p, 1, {1, 2, 0}, {c.w});
        const PhaseValues v = evaluate_phase(p, {c.x1, 1.0 - c.x1});
        const double n1 = c.x1;
        const double n2 = 2.0 * (1.0 - c.x1);
        // (1 - e) R^2 - (N1 + N2) R + N1 N2 = 0, e = exp(2W); the root below min(N1, N2).
        const double e = std::exp(2.0 * c.w);
        const double a = 1.0 - e;
        const double b = -(n1 + n2);
        const double q = -0.5 * (b - std::sqrt(b * b - 4.0 * a * n1 * n2));  // b < 0: no cancellation
        const double r = n1 * n2 / q;
        const auto& w = cell_model_work;
        EXPECT_NEAR(w.cell_factor(1, 2), r, 1e-10 * r) << c.w;
        EXPECT_NEAR(w.cell_factor(1, 1), (n1 - r) / (n1 + n2), 1e-10) << c.w;
        EXPECT_NEAR(w.cell_factor(2, 2), (n2 - r) / (n1 + n2), 1e-10) << c.w;
        // Attraction (W < 0) makes more mixed cells than at random, repulsion fewer.
        const double random = n1 * n2 / (n1 + n2);
        EXPECT_EQ(r > random, c.w < 0.0) << c.w;
        EXPECT_TRUE(std::isfinite(v.mu[0]) && std::isfinite(v.mu[1])) << c.w;
    }
}

// One constituent present: no cells to mix, no excess term, whatever the parameters; an absent
// constituent's parameters are skipped.
TEST_F(CellModel, SinglePresentConstituentHasNoExcess)
{
    const int p = add_cell_phase({{1.0, 1.0}, {2.0, 3.0}, {1.0, 2.0}});
    add_parameter(p, 1, {1, 2, 0}, {-5.0});
    add_parameter(p, 2, {1, 3, 0}, {4.0});
    const PhaseValues v = evaluate_phase(p, {1.0, 0.0, 0.0});
    EXPECT_EQ(v.mu[0], 0.0);
    EXPECT_EQ(v.mu[1], 0.0);
    EXPECT_EQ(v.mu[2], 0.0);
    // With the third constituent absent the phase is the binary of the first two.
    const PhaseValues ternary = evaluate_phase(p, {0.4, 0.6, 0.0});
    reset_model_records();
    set_state(1600.0);
    const int b = add_cell_phase({{1.0, 1.0}, {2.0, 3.0}});
    add_parameter(b, 1, {1, 2, 0}, {-5.0});
    const PhaseValues binary = evaluate_phase(b, {0.4, 0.6});
    EXPECT_NEAR(ternary.mu[0], binary.mu[0], 1e-12);
    EXPECT_NEAR(ternary.mu[1], binary.mu[1], 1e-12);
    EXPECT_EQ(ternary.mu[2], 0.0);
}

// The Jacobian of the mass balances times its inverse is the identity; a Jacobian of zeros has
// only zero pivots, which are left alone instead of divided by.
TEST_F(CellModel, JacobianInverseAndZeroPivots)
{
    auto& w = cell_model_work;
    w.cation_count = 3;
    const double x[] = {0.7, 0.2, 1.3};
    const double f[3][3] = {{1.0, 4.0, 0.5}, {4.0, 1.0, 2.0}, {0.5, 2.0, 1.0}};
    for (int i = 1; i <= 3; ++i) {
        w.cation_potential[i] = x[i - 1];
        for (int j = 1; j <= 3; ++j) w.cell_factor(i, j) = f[i - 1][j - 1];
    }
    solve_cell_model_system(default_model_records());
    for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 3; ++k) {
            double s = 0.0;
            for (int j = 1; j <= 3; ++j) {
                double jac = f[i - 1][j - 1] * x[i - 1];
                if (i == j) {
                    jac = f[i - 1][i - 1] * x[i - 1];
                    for (int m = 0; m < 3; ++m) jac += f[i - 1][m] * x[m];
                }
                s += jac * w.jacobian_inverse(j, k);
            }
            EXPECT_NEAR(s, i == k ? 1.0 : 0.0, 1e-13) << i << " " << k;
        }
        EXPECT_DOUBLE_EQ(w.cation_product(i, i), x[i - 1] * x[i - 1]);
    }

    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) w.cell_factor(i, j) = 0.0;
    }
    solve_cell_model_system(default_model_records());
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(w.jacobian_inverse(i, j), 0.0) << i << " " << j;
    }
}

// Potentials that are not numbers (an evaluation far outside the data's range) offer no pivot at
// all: the inversion stops instead of indexing a pivot it never found.
TEST_F(CellModel, JacobianOfNonNumbersEndsTheInversion)
{
    auto& w = cell_model_work;
    w.cation_count = 3;
    for (int i = 1; i <= 3; ++i) {
        w.cation_potential[i] = std::numeric_limits<double>::quiet_NaN();
        for (int j = 1; j <= 3; ++j) w.cell_factor(i, j) = 1.0;
    }
    solve_cell_model_system(default_model_records());
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_TRUE(std::isnan(w.jacobian_inverse(i, j))) << i << " " << j;
    }
}

}  // namespace
}  // namespace qv
