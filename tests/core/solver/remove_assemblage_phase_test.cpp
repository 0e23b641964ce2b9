// Choice and removal of a phase when the assemblage holds too many.
#include "solver/assemblage/remove_assemblage_phase.hpp"

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Two pure condensed phases with the given rows, both present with amount 1.
void two_pure_phases(std::initializer_list<double> rows_1, double g0_1, std::initializer_list<double> rows_2,
                     double g0_2, int components)
{
    // The records are shared between tests, so they are reset before phases are added; the lists
    // below count from 1.
    reset_assemblage_records(components);
    add_pure_phase(rows_1, g0_1);
    add_pure_phase(rows_2, g0_2);
    auto& as = assemblage_state;
    as.pure_list[1] = 1;
    as.pure_list[2] = 2;
    as.pure_count = 2;
    as.assemblage_size = 2;
    equilibrium_results.species_amount[1] = 1.0;
    equilibrium_results.species_amount[2] = 1.0;
    for (int k = 1; k <= components; ++k) as.row_value[k] = 1.0;
    // The limit stays 1 even with two components, so the assemblage of two is one over it in every
    // test that leaves assemblage_size alone.
    calculation_control.phase_count_limit = 1;
}

TEST(RemoveAssemblagePhase, RemovesThePhaseOfLargestGibbsEnergy)
{
    two_pure_phases({1.0, 0.0}, -5.0, {1.0, 0.0}, -2.0, 1);
    // Argument 0 leaves the choice to the function. Both phases supply component 1, so energy
    // decides: -2 lies above -5 and phase 2 goes.
    remove_assemblage_phase(0);
    EXPECT_TRUE(shared_flag());
    EXPECT_EQ(equilibrium_results.species_amount[1], 1.0);
    EXPECT_EQ(equilibrium_results.species_amount[2], 0.0);
}

TEST(RemoveAssemblagePhase, SoleSupplierIsNeverRemoved)
{
    // Each phase alone carries one component: neither may go.
    two_pure_phases({1.0, 0.0}, -5.0, {0.0, 1.0}, -2.0, 2);
    // By energy alone phase 2 would go, as -2 is above -5; a refusal shows as a false flag with
    // both amounts still 1.
    remove_assemblage_phase(0);
    EXPECT_FALSE(shared_flag());
    EXPECT_EQ(equilibrium_results.species_amount[1], 1.0);
    EXPECT_EQ(equilibrium_results.species_amount[2], 1.0);
}

TEST(RemoveAssemblagePhase, SinglePhaseAssemblageIsNeverReduced)
{
    two_pure_phases({1.0, 0.0}, -5.0, {1.0, 0.0}, -2.0, 1);
    // Both phases stay listed with amounts of 1, so the refusal has to come from the size alone,
    // for a free choice (0) as for a nonzero argument.
    assemblage_state.assemblage_size = 1;
    for (int r : {0, 4}) {
        remove_assemblage_phase(r);
        EXPECT_FALSE(shared_flag());
    }
    EXPECT_EQ(equilibrium_results.species_amount[2], 1.0);
}

TEST(RemoveAssemblagePhase, DirectRemovalOfAPurePhase)
{
    two_pure_phases({1.0, 0.0}, -5.0, {1.0, 0.0}, -2.0, 1);
    // A nonzero argument is a phase number, looked up from the constituent. It overrides the
    // energies: phase 1, at -5, is the one a free choice would keep.
    remove_assemblage_phase(species_table.pure_phase[1]);
    EXPECT_TRUE(shared_flag());
    EXPECT_EQ(equilibrium_results.species_amount[1], 0.0);
}

TEST(RemoveAssemblagePhase, RemovalThatRecreatesAnEarlierAssemblageIsPassedOver)
{
    two_pure_phases({1.0, 0.0}, -5.0, {1.0, 0.0}, -2.0, 1);
    const int phase_1 = species_table.pure_phase[1];
    const int phase_2 = species_table.pure_phase[2];
    auto& w = iteration_work;
    // A signature holds one mark per phase number, 'T' for present; blanking it first keeps old
    // marks out of the comparison.
    w.assemblage_signature(1).blank();
    w.assemblage_signature(1)[phase_1] = 'T';  // {phase 1} was iteration 1
    w.assemblage_signature(2).blank();
    w.assemblage_signature(2)[phase_1] = 'T';
    w.assemblage_signature(2)[phase_2] = 'T';
    // Signature 2 is thus the current assemblage and signature 1 an earlier one that must not come
    // back.
    w.outer.iteration = 2;
    remove_assemblage_phase(0);
    EXPECT_TRUE(shared_flag());
    EXPECT_EQ(equilibrium_results.species_amount[1], 0.0);  // phase 2 would have gone back to {1}
    EXPECT_EQ(equilibrium_results.species_amount[2], 1.0);
}

}  // namespace
}  // namespace qv
