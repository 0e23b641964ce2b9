// Constituent Gibbs energies after relaxation: a phase brought to internal equilibrium at fixed
// component amounts, with everything else as before the call.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/property_work.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/relaxed_gibbs_energies.hpp"
#include "solver/shared/solver_model_calls.hpp"

extern "C" void TQCE(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                     const double* VALS, int32_t* INFO);

namespace qv {
namespace {

TEST(RelaxedGibbsEnergies, PhaseIsRelaxedAndLeftAsItWas)
{
    // The gas A, A2 (G_A2 = -20000 J) after an equilibrium at 1000 K, then pushed off it.
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("dissociating_gas.dat"), 0);
    std::int32_t info = 0;
    std::int32_t number = 0;
    const std::int32_t zero = 0;
    const std::int32_t one = 1;
    const double amount = 1.0;
    TQSETC("IA", 2, &zero, &one, &amount, &number, &info);
    ASSERT_EQ(info, 0);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);

    EquilibriumResults& r = equilibrium_results;
    r.mole_fraction[1] = 0.7;
    r.mole_fraction[2] = 0.3;
    r.phase_amount[1] = 3.0;
    r.species_amount[1] = 2.1;
    r.species_amount[2] = 0.9;

    SpeciesPropertyWork& w = species_property_work;
    w.entry_count = 1;
    w.entry_first_constituent[1] = 1;
    w.entry_last_constituent[1] = 2;
    w.entry_phase[1] = 1;
    w.relaxation_tolerance = 1e-10;
    ASSERT_EQ(compute_constituent_gibbs_energies(PropertyList::all, CompositionMode::relaxed, StencilPoint::centre),
              ModelStatus::ok);

    // Internal equilibrium: mu(A2) = 2 mu(A), whatever composition the call started from.
    EXPECT_NEAR(r.species_potential[2] - 2.0 * r.species_potential[1], 0.0, 1e-7);
    EXPECT_EQ(r.mole_fraction[1], 0.7);
    EXPECT_EQ(r.mole_fraction[2], 0.3);
    EXPECT_EQ(r.phase_amount[1], 3.0);
    EXPECT_EQ(r.species_amount[1], 2.1);
    EXPECT_EQ(r.species_amount[2], 0.9);
}

}  // namespace
}  // namespace qv
