// Enumeration of trial assemblages: eligibility, supply and independence of the members.
#include "data/phase_status.hpp"
#include "solver/assemblage/choose_trial_assemblage.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// The phases of every trial assemblage offered until none is left.
std::vector<std::string> all_trials(int free_components)
{
    auto& w = iteration_work;
    minimiser_work.free_component_count = free_components;
    w.first_trial_phase = 1;
    const int n = system_counts.phase_count;
    w.single_trial_count = n;
    w.pair_trial_limit = n * (n + 1) / 2;
    w.triple_trial_limit = n * (n + 1) / 2 + n * (n - 1) * (n - 2) / 6;
    w.trial_number = 0;
    std::vector<std::string> trials;
    for (int it = 1; it <= 50; ++it) {
        w.outer.iteration = it;
        choose_trial_assemblage();
        if (assemblage_state.assemblage_size == 0) break;
        std::string members;
        for (int p = 1; p <= n; ++p) {
            if (w.assemblage_signature(it)[p] == 'T') members += std::to_string(p);
        }
        trials.push_back(members);
    }
    return trials;
}

// Mixture phase 1 of two constituents and pure phases 2 and 3 with proportional rows.
void solution_and_proportional_solids()
{
    reset_assemblage_records(2);
    const int p = add_solution(" IDMX ", 2);
    set_species(1, {1.0, 0.0}, 0.0);
    set_species(2, {0.0, 1.0}, 0.0);
    phase_status.phase_state[p] = PhaseClass::candidate;
    add_pure_phase({1.0, 1.0}, -1.0);
    add_pure_phase({2.0, 2.0}, -3.0);
    assemblage_state.row_value[1] = 1.0;
    assemblage_state.row_value[2] = 1.0;
    minimiser_work.largest_amount = 1.0;
    for (int j = 1; j <= 4; ++j) minimiser_work.constituent_bound[j] = 1e75;
}

TEST(ChooseTrialAssemblage, ProportionalSolidsAreNeverTriedTogether)
{
    solution_and_proportional_solids();
    const std::vector<std::string> expected = {"1", "12", "13"};
    EXPECT_EQ(all_trials(2), expected);
}

TEST(ChooseTrialAssemblage, OneFreeComponentTriesSingleMixturePhasesOnly)
{
    solution_and_proportional_solids();
    const std::vector<std::string> expected = {"1"};
    EXPECT_EQ(all_trials(1), expected);
    phase_status.phase_state[1] = PhaseClass::excluded;  // no mixture candidate: nothing is left to try
    EXPECT_TRUE(all_trials(1).empty());
}

TEST(ChooseTrialAssemblage, UnsuppliedComponentRejectsTheCombination)
{
    solution_and_proportional_solids();
    phase_status.constituent_code[2] = ConstituentCode::takes_part;  // the solution can no longer carry component 2
    // {1} lacks component 2; the pairs with a solid supply it.
    const std::vector<std::string> expected = {"12", "13"};
    EXPECT_EQ(all_trials(2), expected);
}

TEST(ChooseTrialAssemblage, StartAmountsOfTheAcceptedCombination)
{
    solution_and_proportional_solids();
    equilibrium_results.remembered_amount[1] = 0.3;
    equilibrium_results.remembered_amount[2] = 0.5;
    minimiser_work.constituent_bound[3] = 0.6;
    minimiser_work.free_component_count = 2;
    all_trials(2);  // exhausts the enumeration; start again and stop at {1, 2}
    auto& w = iteration_work;
    w.trial_number = 0;
    w.outer.iteration = 1;
    choose_trial_assemblage();
    w.outer.iteration = 2;
    choose_trial_assemblage();
    const auto& er = equilibrium_results;
    EXPECT_EQ(er.species_amount[1], 0.3);
    EXPECT_EQ(er.species_amount[2], 0.5);
    EXPECT_DOUBLE_EQ(er.phase_amount[1], 0.8);
    EXPECT_EQ(er.species_amount[3], 0.6);  // the mean mixture amount 0.8, cut to the bound
    EXPECT_EQ(er.species_amount[4], 0.0);
}

}  // namespace
}  // namespace qv
