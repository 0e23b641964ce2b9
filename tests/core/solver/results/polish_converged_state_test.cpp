// The take-up of dropped traces reads a converged state and leaves it as it was.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "solver/results/polish_converged_state.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

template <class Array>
bool same_bits(const Array& a, const Array& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(a.items)) == 0;
}

// The magnetic liquid holds its FeNi associate as a trace near 2e-8 mol beside the ideal liquid.
// With that amount dropped, the plane of the potentials implies it again through the liquid's
// activity coefficient at a vanishing fraction, which the probe evaluation of the liquid gives:
// the amount the minimiser settled at is the independent value. The probe moves the liquid's
// fractions, potentials and magnetic terms; every one of them is put back bit for bit.
TEST(DroppedTraces, NonIdealPhaseImpliesTheSettledTraceAndIsPutBack)
{
    const FileState s{"associate", "gas_liquid_magnetic.dat", 2238.577573, 1.20848,
                      {0.81356136351171449, 1.2153698957907064, 0.93647444891689502}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
    const std::int32_t liquid = phase_index("LIQUID");
    ASSERT_GT(result("A", liquid), 0.0);
    const int j = solver::first_constituent(liquid) + constituent_index(liquid, "FeNi") - 1;
    auto& r = equilibrium_results;
    const double settled = r.species_amount[j];
    ASSERT_GT(settled, 1e-9);
    ASSERT_LT(settled, 1e-6);
    r.species_amount[j] = 0.0;
    const auto results_before = std::make_unique<EquilibriumResults>(r);
    const auto assemblage_before = std::make_unique<AssemblageState>(assemblage_state);
    OneBased<double, kMaxSlots> implied{};
    ASSERT_TRUE(implied_dropped_traces(implied));
    EXPECT_NEAR(implied[j], settled, 1e-6 * settled);
    const EquilibriumResults& b = *results_before;
    EXPECT_TRUE(same_bits(r.mole_fraction, b.mole_fraction));
    EXPECT_TRUE(same_bits(r.species_potential, b.species_potential));
    EXPECT_TRUE(same_bits(r.standard_potential, b.standard_potential));
    EXPECT_TRUE(same_bits(r.species_amount, b.species_amount));
    EXPECT_TRUE(same_bits(r.phase_amount, b.phase_amount));
    EXPECT_TRUE(same_bits(r.phase_magnetic_moment, b.phase_magnetic_moment));
    EXPECT_TRUE(same_bits(r.phase_curie_temperature, b.phase_curie_temperature));
    EXPECT_TRUE(same_bits(assemblage_state.phase_factor, assemblage_before->phase_factor));
    EXPECT_TRUE(same_bits(assemblage_state.ionic_q_for_gibbs, assemblage_before->ionic_q_for_gibbs));
    EXPECT_TRUE(same_bits(assemblage_state.row_stoichiometry, assemblage_before->row_stoichiometry));
}

}  // namespace
}  // namespace qv::testing
