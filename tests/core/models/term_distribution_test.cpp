// The end-member reference surface and its distribution into partial quantities.
#include "models/term_distribution.hpp"

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class TermDistribution : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// One sublattice: G becomes 0 and each constituent keeps its own g.
TEST_F(TermDistribution, SingleSublatticeKeepsOwnEnergy)
{
    const int p = add_phase(" SUBL ", 3);
    set_sublattices(p, {1.0}, {3});
    const int f = phase_table.first_constituent[p];
    for (int k = 0; k < 3; ++k) {
        set_members(f + k, {k + 1});
        equilibrium_results.standard_potential[f + k] = 1.5 - k;
    }
    set_amounts(p, {0.2, 0.3, 0.5});
    compute_site_fractions(p, kSiteFractionsAccumulate);
    add_term_to_partials(p, PartialTerm::reference_surface);
    EXPECT_EQ(excess_model_work.phase_excess, 0.0);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[f + k], 1.5 - k);
}

// (A0,A)(X0,X) with y(A0) = y(X0) = 1: A0:X0, A0:X and A:X0 take their own g, and
// A:X gets g(A0:X) + g(A:X0) - g(A0:X0).
TEST_F(TermDistribution, ReciprocalEndMemberFromTheOthers)
{
    const int p = add_phase(" SUBL ", 4);
    set_sublattices(p, {0.5, 0.5}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});      // A0:X0
    set_members(f + 1, {1, 2});  // A0:X
    set_members(f + 2, {2, 1});  // A:X0
    set_members(f + 3, {2, 2});  // A:X
    const double g[] = {-3.0, 1.0, 2.5, 10.0};
    for (int k = 0; k < 4; ++k) equilibrium_results.standard_potential[f + k] = g[k];
    set_amounts(p, {1.0, 0.0, 0.0, 0.0});
    compute_site_fractions(p, kSiteFractionsAccumulate);
    add_term_to_partials(p, PartialTerm::reference_surface);
    const auto& mu = equilibrium_results.species_potential;
    EXPECT_DOUBLE_EQ(mu[f], g[0]);
    EXPECT_DOUBLE_EQ(mu[f + 1], g[1]);
    EXPECT_DOUBLE_EQ(mu[f + 2], g[2]);
    EXPECT_DOUBLE_EQ(mu[f + 3], g[1] + g[2] - g[0]);
}

// Mode 6 on a constituent model leaves the additional constituents, which are not ordinary.
TEST_F(TermDistribution, AdditionalConstituentsKeepTheirValue)
{
    const int p = add_phase(" RKMP ", 2, 1);
    const int f = phase_table.first_constituent[p];
    equilibrium_results.species_potential[f + 2] = 9.0;
    excess_model_work.phase_excess = 0.5;
    excess_model_work.excess_derivatives[f] = 1.0;
    excess_model_work.excess_derivatives[f + 1] = 2.0;
    excess_model_work.excess_derivatives[f + 2] = 4.0;
    excess_model_work.fraction_copy[f] = 0.25;
    excess_model_work.fraction_copy[f + 1] = 0.75;
    excess_model_work.fraction_copy[f + 2] = 0.5;
    add_term_to_partials(p, PartialTerm::derivatives);
    // phi = 0.5 - (0.25 + 1.5) = -1.25
    EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[f], -0.25);
    EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[f + 1], 0.75);
    EXPECT_EQ(equilibrium_results.species_potential[f + 2], 9.0);
}

}  // namespace
}  // namespace qv
