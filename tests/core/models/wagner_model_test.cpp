// Interaction-coefficient model: the dilute-solution closed form ln gamma = ln gamma0 + sum
// epsilon x, the coefficients of repeated indexes, and the terms that are skipped.
#include "models/wagner_model.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class InteractionCoefficients : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1873.0);
    }
    // ln gamma of constituent k: mu - g - ln x.
    static double ln_gamma(int p, const PhaseValues& v, int k)
    {
        const int j = phase_table.first_constituent[p] + k;
        const auto i = static_cast<std::size_t>(k);
        return v.mu[i] - equilibrium_results.standard_potential[j] - std::log(v.x[i]);
    }
};

// Solvent 1, solutes 2 and 3: ln gamma0 of 2 (order 1), epsilon_22 (order 2, indexes 2 2) and
// epsilon_23 (order 2, indexes 2 3). G_ex = ln gamma0 x2 + e22 x2^2 / 2 + e23 x2 x3, so
//   ln gamma_2 = ln gamma0 + e22 x2 + e23 x3 - (e22 x2^2 / 2 + e23 x2 x3),
//   ln gamma_3 = e23 x2 - (...),  ln gamma_1 = -(...),
// which at infinite dilution is the first-order form ln gamma_2 = ln gamma0 + e22 x2 + e23 x3.
TEST_F(InteractionCoefficients, FirstOrderTermsGiveTheDiluteSolutionForm)
{
    const double ln_gamma0 = 1.3;
    const double e22 = 5.2;
    const double e23 = -11.0;
    const int p = add_phase(" WAGN ", 3);
    add_parameter(p, 1, {2}, {ln_gamma0});
    add_parameter(p, 2, {2, 2}, {e22});
    add_parameter(p, 2, {2, 3}, {e23});
    for (double scale : {1.0, 1e-2, 1e-4}) {
        const double x2 = 0.03 * scale;
        const double x3 = 0.05 * scale;
        const PhaseValues v = evaluate_phase(p, {1.0 - x2 - x3, x2, x3});
        const double second = e22 * x2 * x2 / 2.0 + e23 * x2 * x3;
        EXPECT_NEAR(ln_gamma(p, v, 1), ln_gamma0 + e22 * x2 + e23 * x3 - second, 1e-13) << scale;
        EXPECT_NEAR(ln_gamma(p, v, 2), e23 * x2 - second, 1e-13) << scale;
        EXPECT_NEAR(ln_gamma(p, v, 0), -second, 1e-13) << scale;
        // The first-order form, to within the second-order terms.
        EXPECT_NEAR(ln_gamma(p, v, 1) - ln_gamma0, e22 * x2 + e23 * x3, 2.0 * std::fabs(second) + 1e-15) << scale;
    }
}

// Index lists of orders 3 and 4: the coefficient follows the runs of equal neighbours, so
// (1, 2, 2, 1) has c = 3 while (1, 1, 2, 2) has c = 3/2; (1, 2, 3) has c = 2.
TEST_F(InteractionCoefficients, RunsOfEqualIndexesSetTheCoefficient)
{
    struct Case {
        std::initializer_list<int> indexes;
        double c;
    };
    const double x1 = 0.6;
    const double x2 = 0.3;
    const double x3 = 0.1;
    const double v = 0.8;
    for (const Case& k : {Case{{1, 2, 2, 1}, 3.0}, Case{{1, 1, 2, 2}, 1.5}, Case{{1, 2, 3}, 2.0},
                          Case{{2, 2, 2}, 1.0 / 3.0}, Case{{1, 1, 2}, 1.0}}) {
        reset_model_records();
        set_state(1873.0);
        const int p = add_phase(" WAGN ", 3);
        add_parameter(p, static_cast<int>(k.indexes.size()), k.indexes, {v});
        const PhaseValues r = evaluate_phase(p, {x1, x2, x3});
        // T = v c prod x; constituent j gains (times named) T / x_j, all lose (m - 1) T.
        const double x[] = {x1, x2, x3};
        double t = v * k.c;
        int times[3] = {0, 0, 0};
        for (int i : k.indexes) {
            t *= x[i - 1];
            ++times[i - 1];
        }
        const double m = static_cast<double>(k.indexes.size());
        for (int j = 0; j < 3; ++j) {
            const double expected = times[j] * t / x[j] - (m - 1.0) * t;
            EXPECT_NEAR(ln_gamma(p, r, j), expected, 1e-14) << k.c << " constituent " << j + 1;
        }
    }
}

// A product naming a constituent at mole fraction 0 contributes nothing, not even to the
// others; an order-7 term whose power would underflow (1e-13^6 < 1e-75) is skipped; an order-1
// term always applies.
TEST_F(InteractionCoefficients, SkippedTerms)
{
    const int p = add_phase(" WAGN ", 3);
    add_parameter(p, 3, {1, 2, 3}, {4.0});
    add_parameter(p, 7, {2}, {2.0e4});
    add_parameter(p, 1, {3}, {-0.6});
    const PhaseValues v = evaluate_phase(p, {1.0 - 1e-13, 1e-13, 0.0});
    const int f = phase_table.first_constituent[p];
    EXPECT_NEAR(ln_gamma(p, v, 0), 0.0, 1e-15);
    EXPECT_NEAR(ln_gamma(p, v, 1), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(v.mu[2], equilibrium_results.standard_potential[f + 2] - 0.6);
    // At 1e-2 the order-7 term counts: v x^6 for its constituent, less 6 v x^7 / 7 for all.
    const PhaseValues w = evaluate_phase(p, {0.99, 0.01, 0.0});
    const double s = 6.0 * 2.0e4 * std::pow(0.01, 7) / 7.0;
    EXPECT_NEAR(ln_gamma(p, w, 1), 2.0e4 * std::pow(0.01, 6) - s, 1e-14);
    EXPECT_NEAR(ln_gamma(p, w, 0), -s, 1e-14);
}

}  // namespace
}  // namespace qv
