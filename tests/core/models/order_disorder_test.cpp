// Order/disorder phases: an ordered phase in a disordered state is its partner.
#include "models/order_disorder.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class OrderDisorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(800.0);
        ordered_ = add_order_disorder_pair();
        partner_ = ordered_ - 1;
    }
    int partner_ = 0;
    int ordered_ = 0;
};

double entropy_term(double y) { return y > 0.0 ? y * std::log(y) : 0.0; }

// The partner's G/RT at x_A, by hand from its data.
double partner_gibbs(double xa)
{
    const double xb = 1.0 - xa;
    return -1.0 * xa + 0.5 * xb + entropy_term(xa) + entropy_term(xb) + xa * xb * (-1.5 + 0.4 * (xa - xb));
}

// The ordered phase's own G/RT with y_A = a on sublattice 1 and b on sublattice 2.
double ordered_gibbs(double a, double b)
{
    const double reference = -1.6 * (a * (1 - b) + (1 - a) * b);
    const double configuration = 0.5 * (entropy_term(a) + entropy_term(1 - a) + entropy_term(b) + entropy_term(1 - b));
    return reference + configuration + 0.8 * a * (1 - a) * b + 0.8 * b * (1 - b) * a;
}

TEST_F(OrderDisorder, DisorderedStateGivesPartnerEnergy)
{
    const double ya = 0.3;
    const PhaseValues partner = evaluate_phase(partner_, {ya, 1.0 - ya});
    ASSERT_EQ(partner.status, ModelStatus::ok);
    EXPECT_NEAR(partner.total, partner_gibbs(ya), 1e-12);
    const PhaseValues ordered = evaluate_phase(ordered_, {ya * ya, ya * (1 - ya), (1 - ya) * ya, (1 - ya) * (1 - ya)});
    ASSERT_EQ(ordered.status, ModelStatus::ok);
    EXPECT_NEAR(ordered.total, partner.total, 1e-10);
    // A:B holds half an A and half a B.
    EXPECT_NEAR(ordered.mu[1], 0.5 * partner.mu[0] + 0.5 * partner.mu[1], 1e-10);
    EXPECT_NEAR(ordered.mu[0], partner.mu[0], 1e-10);
    EXPECT_NEAR(ordered.mu[3], partner.mu[1], 1e-10);
}

// G = G_dis(y_avg) + G_ord(y) - G_ord(y_avg) with y_A = 0.8 and 0.05, y_avg = 0.425.
TEST_F(OrderDisorder, OrderedStateAddsOrderingPart)
{
    const double a = 0.8;
    const double b = 0.05;
    const PhaseValues ordered = evaluate_phase(ordered_, {a * b, a * (1 - b), (1 - a) * b, (1 - a) * (1 - b)});
    ASSERT_EQ(ordered.status, ModelStatus::ok);
    const double average = 0.5 * (a + b);
    EXPECT_NEAR(ordered.total, partner_gibbs(average) + ordered_gibbs(a, b) - ordered_gibbs(average, average), 1e-10);
}

TEST_F(OrderDisorder, ComparisonToleranceIsStrict)
{
    const int fp = phase_table.first_constituent[partner_];
    set_amounts(ordered_, {0.09, 0.21, 0.21, 0.49});
    set_amounts(partner_, {0.3, 0.7});
    compute_site_fractions(ordered_, kSiteFractionsAccumulate);
    compare_ordered_disordered(ordered_, partner_, 1e-8);
    EXPECT_TRUE(shared_answer.flag);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[fp], 0.3);  // restored

    set_amounts(partner_, {0.3 + 2e-8, 0.7 - 2e-8});
    compute_site_fractions(ordered_, kSiteFractionsAccumulate);
    compare_ordered_disordered(partner_, ordered_, 1e-8);
    EXPECT_FALSE(shared_answer.flag);
}

// A zero fraction agrees with 5e-16, not with 2e-15, whatever the tolerance.
TEST_F(OrderDisorder, ZeroFractionAgreesOnlyBelow1e15)
{
    const int fp = phase_table.first_constituent[partner_];
    set_amounts(ordered_, {1.0, 0.0, 0.0, 0.0});
    compute_site_fractions(ordered_, kSiteFractionsAccumulate);
    equilibrium_results.mole_fraction[fp] = 1.0;
    equilibrium_results.mole_fraction[fp + 1] = 5e-16;
    compare_ordered_disordered(ordered_, partner_, 1.0);
    EXPECT_TRUE(shared_answer.flag);
    equilibrium_results.mole_fraction[fp + 1] = 2e-15;
    compare_ordered_disordered(ordered_, partner_, 1.0);
    EXPECT_FALSE(shared_answer.flag);
}

}  // namespace
}  // namespace qv
