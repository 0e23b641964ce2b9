// Copies of one solution phase: composition comparison, re-seeding, seeding against present copies.
#include <gtest/gtest.h>

#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "support/assemblage_fixture.hpp"
#include "solver/assemblage/check_miscibility_copies_merged.hpp"
#include "solver/assemblage/same_phase_composition.hpp"
#include "solver/assemblage/seed_miscibility_gap_copies.hpp"
#include "solver/assemblage/swap_phases.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Three copies of one ideal solution of `n` constituents (phases 1, 2, 3).
void three_copies(int n, const char* model = " IDMX ")
{
    reset_assemblage_records(n);
    for (int p = 1; p <= 3; ++p) {
        add_phase(model, n);
        phase_status.phase_state[p] = PhaseClass::candidate;
        // The count leaves out the phase itself, so three copies give 2. Entry 0 of the list holds
        // the phase and entries 1 and 2 the others: for p = 2 the row is 2, 1, 3.
        loaded_system.phase_copy_table.copy_count[p] = 2;
        int e = 0;
        for (int q = 1; q <= 3; ++q) {
            if (q != p) loaded_system.phase_copy_table.copy_list(p, ++e) = q;
        }
        loaded_system.phase_copy_table.copy_list(p, 0) = p;
    }
}

void set_fractions(int p, std::initializer_list<double> x)
{
    // Fractions of all phases share one array, so a list longer than the phase's constituent count
    // would spill into the next phase's slots. With n = 2, phase 2 starts at slot 3.
    int j = phase_table.first_constituent[p];
    for (double v : x) equilibrium_results.mole_fraction[j++] = v;
}

void list_all_constituents(int p)
{
    auto& mw = minimiser_work;
    // The list is 1-based: the count starts at zero and is raised before each store, so entry 0 is
    // never written. Clearing it first also drops a list filled for another phase.
    mw.constituent_list_count = 0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j)
        mw.constituent_list[++mw.constituent_list_count] = j;
}

TEST(SamePhaseComposition, ZeroFractionsCompareEqualAndTheToleranceIsStrict)
{
    three_copies(2);
    // An all-zero composition counts as equal to any other here, although 0.3 and 0.7 are far
    // outside the tolerance of 1e-5.
    set_fractions(1, {0.0, 0.0});
    set_fractions(2, {0.3, 0.7});
    EXPECT_TRUE(same_phase_composition(1, 2, 1e-5));
    set_fractions(1, {0.301, 0.699});
    EXPECT_FALSE(same_phase_composition(1, 2, 0.001));  // a difference of exactly 0.001 is different
    EXPECT_TRUE(same_phase_composition(1, 2, 0.0011));
}

TEST(SamePhaseComposition, ModeOneCopiesTheActivityOnlyOnAComparison)
{
    three_copies(2);
    equilibrium_results.phase_activity[1] = 0.2;
    equilibrium_results.phase_activity[2] = 0.9;
    set_fractions(1, {0.0, 0.0});
    set_fractions(2, {0.3, 0.7});
    // The match comes from the zero fractions, not from a real comparison, so phase 1 must keep
    // its own 0.2.
    EXPECT_TRUE(same_phase_composition(1, 2, 1e-5, CompositionComparison::take_activity));
    EXPECT_EQ(equilibrium_results.phase_activity[1], 0.2);
    // Now the fractions really agree, and the activity goes from the second argument to the first:
    // phase 1 takes 0.9 from phase 2.
    set_fractions(1, {0.3, 0.7});
    EXPECT_TRUE(same_phase_composition(1, 2, 1e-5, CompositionComparison::take_activity));
    EXPECT_EQ(equilibrium_results.phase_activity[1], 0.9);
}

TEST(CheckMiscibilityCopiesMerged, FirstReseedOfARichCopyIsUniform)
{
    three_copies(3);
    set_fractions(1, {0.2, 0.3, 0.5});
    set_fractions(2, {0.9, 0.05, 0.05});
    list_all_constituents(1);
    minimiser_work.reseed_direction = true;
    // Phase 1 is far from phase 2, so only the mode that ignores compositions can force the
    // re-seed.
    check_miscibility_copies_merged(1, CopyMerge::whatever_the_compositions);
    EXPECT_TRUE(shared_flag());
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(equilibrium_results.mole_fraction[j], 1.0 / 3.0, 1e-15);
        // The trial amounts must follow the new fractions exactly, or the two arrays would
        // describe different compositions.
        EXPECT_EQ(equilibrium_results.trial_amount[j], equilibrium_results.mole_fraction[j]);
    }
    EXPECT_EQ(equilibrium_results.phase_activity[1], 1.0);
    EXPECT_EQ(minimiser_work.reseed_count, 1);
}

TEST(CheckMiscibilityCopiesMerged, LaterReseedsPutTheCornerConstituentFirst)
{
    three_copies(3);
    set_fractions(1, {0.2, 0.3, 0.5});
    list_all_constituents(1);
    minimiser_work.reseed_direction = true;
    // Starting at 1 makes this the second re-seed, which takes the corner branch instead of the
    // uniform one.
    minimiser_work.reseed_count = 1;
    minimiser_work.reseed_corner = 0;
    check_miscibility_copies_merged(1, CopyMerge::whatever_the_compositions);
    EXPECT_TRUE(shared_flag());
    // reseed count 2, corner counter starts at copies - 1 = 1: the first constituent is the corner.
    EXPECT_NEAR(equilibrium_results.mole_fraction[1], 0.999, 1e-15);
    // The 0.001 left by the corner is shared by the other two constituents, 0.001 / 2 = 0.0005
    // each, so the sum stays 1.
    EXPECT_NEAR(equilibrium_results.mole_fraction[2], 0.0005, 1e-15);
    EXPECT_NEAR(equilibrium_results.mole_fraction[3], 0.0005, 1e-15);
}

TEST(CheckMiscibilityCopiesMerged, StrictTestLeavesDistinctCopiesAlone)
{
    three_copies(2);
    set_fractions(1, {0.2, 0.8});
    set_fractions(2, {0.9, 0.1});
    set_fractions(3, {0.5, 0.5});
    list_all_constituents(1);
    // Phase 1 differs from phase 2 by 0.7 and from phase 3 by 0.3, so neither counts as a match.
    check_miscibility_copies_merged(1, CopyMerge::when_they_match);
    EXPECT_FALSE(shared_flag());
    EXPECT_EQ(equilibrium_results.mole_fraction[1], 0.2);

    set_fractions(3, {0.2005, 0.7995});  // within 0.001 of copy 3
    check_miscibility_copies_merged(1, CopyMerge::when_they_match);
    EXPECT_TRUE(shared_flag());
}

TEST(CheckMiscibilityCopiesMerged, OneListedConstituentCannotBeReseeded)
{
    three_copies(2);
    set_fractions(1, {0.2, 0.8});
    // The phase has two constituents but only one is listed. The list decides, and even the
    // unconditional mode leaves the fractions and the flag alone.
    minimiser_work.constituent_list_count = 1;
    minimiser_work.constituent_list[1] = 1;
    check_miscibility_copies_merged(1, CopyMerge::whatever_the_compositions);
    EXPECT_FALSE(shared_flag());
    EXPECT_EQ(equilibrium_results.mole_fraction[1], 0.2);
}

TEST(SeedMiscibilityGapCopies, CandidateOnAPresentCopyLosesItsDrivingForce)
{
    three_copies(2);
    auto& er = equilibrium_results;
    er.phase_amount[1] = 2.0;
    set_fractions(1, {0.3, 0.7});
    er.phase_activity[1] = 1.0;
    // This array is indexed by constituent slot, unlike phase_driving_force, which is indexed by
    // phase. Slot 1 belongs to phase 1, and its value should turn up in slot 3.
    iteration_work.driving_force[1] = -1.2;
    er.trial_amount[1] = 0.3;
    // Candidate 2 found the same composition within 5e-5, with a driving force.
    set_fractions(2, {0.30004, 0.69996});
    er.phase_activity[2] = 1.5;
    er.phase_driving_force[2] = 0.4;
    // Candidate 3 found another one.
    set_fractions(3, {0.9, 0.1});
    er.phase_driving_force[3] = 0.2;
    // List positions equal phase numbers here, so 2 and 3 in the call below mean the two
    // candidates either way.
    assemblage_state.phase_list[1] = 1;
    assemblage_state.phase_list[2] = 2;
    assemblage_state.phase_list[3] = 3;
    seed_miscibility_gap_copies(2, 3);
    EXPECT_EQ(er.phase_driving_force[2], 0.0);
    EXPECT_EQ(er.phase_activity[2], 1.0);
    // The exact 0.3 shows that the present copy's fraction replaced the candidate's own 0.30004.
    EXPECT_EQ(er.mole_fraction[3], 0.3);  // phase 2's first constituent is slot 3
    EXPECT_EQ(iteration_work.driving_force[3], -1.2);
    // Phase 3 is 0.6 away from the present copy, so it keeps its driving force.
    EXPECT_EQ(er.phase_driving_force[3], 0.2);
}

TEST(SwapPhases, ExchangesStateAndMagneticDataOnlyForMagneticPhases)
{
    for (const char* model : {" IDMX ", " RKMPM"}) {
        three_copies(2, model);
        auto& er = equilibrium_results;
        er.phase_amount[1] = 2.0;
        er.phase_activity[1] = 1.0;
        er.phase_curie_temperature[1] = 500.0;
        set_fractions(1, {0.3, 0.7});
        er.species_amount[1] = 0.6;
        er.phase_amount[2] = 0.0;
        set_fractions(2, {0.9, 0.1});
        assemblage_state.active_count = 1;
        assemblage_state.phase_list[1] = 1;
        swap_phases(1, 2);
        EXPECT_EQ(er.phase_amount[2], 2.0);
        EXPECT_EQ(er.phase_amount[1], 0.0);
        EXPECT_EQ(er.mole_fraction[3], 0.3);
        EXPECT_EQ(er.mole_fraction[1], 0.9);
        EXPECT_EQ(er.species_amount[3], 0.6);
        // The active position now names phase 2, so the list still points at the phase that holds
        // the amount 2.0.
        EXPECT_EQ(assemblage_state.phase_list[1], 2);
        // Index 5 is the last character of the six-character model name: 'M' in " RKMPM" but a
        // blank in " IDMX ", whose M at index 3 does not count.
        const bool magnetic = model[5] == 'M';
        EXPECT_EQ(er.phase_curie_temperature[2], magnetic ? 500.0 : 0.0) << model;
    }
}

}  // namespace
}  // namespace qv
