// A restart of the lowest-state search stops where it comes back to a state whose end is known:
// only in that state's assemblage, at its T and P, within the tolerance of its amounts, and only
// while a restart that may stop runs. A stop spends the restart's evaluations, so everything the
// minimisation runs after it ends at once.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/known_states.hpp"
#include "support/calculation.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::load;
using testing::set_condition;

int largest_slot()
{
    int largest = 1;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (equilibrium_results.species_amount[j] > equilibrium_results.species_amount[largest]) largest = j;
    }
    return largest;
}

struct StopCase {
    std::string name;
    std::function<void()> change;
    bool stops;
};

TEST(KnownStates, ARestartStopsOnlyAtAKnownStateItsTolerance)
{
    // Liquid and solid A at the eutectic system's 900 K: two groups in the assemblage.
    load("minimiser_eutectic.dat");
    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_GE(assemblage_state.active_count, 1);
    forget_known_states();
    remember_known_state();

    const int big = largest_slot();
    const double largest = equilibrium_results.species_amount[big];
    const int small = big == 1 ? 2 : 1;
    const StopCase cases[] = {
        {"the state itself", [] {}, true},
        {"the largest amount 0.5e-6 of itself off", [&] { equilibrium_results.species_amount[big] += 0.5e-6 * largest; }, true},
        {"another amount 0.9e-6 of the largest off", [&] { equilibrium_results.species_amount[small] += 0.9e-6 * largest; }, true},
        {"another amount 2e-6 of the largest off", [&] { equilibrium_results.species_amount[small] += 2e-6 * largest; }, false},
        // The fresh part of a neighbour runs at another temperature.
        {"1e-9 K higher", [] { calculation_control.temperature += 1e-9; }, false},
        {"another pressure", [] { calculation_control.pressure *= 1.5; }, false},
        {"a group fewer in the assemblage", [] { --assemblage_state.active_count; }, false},
        {"a restart held on a face", [] { known_states.watching = false; }, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EquilibriumResults results = equilibrium_results;
        const AssemblageState assemblage = assemblage_state;
        const CalculationControl control = calculation_control;
        known_states.watching = true;
        iteration_work.search_evaluation_end = solution_evaluations + 1000;
        iteration_work.first_evaluation = solution_evaluations;
        ASSERT_FALSE(evaluations_spent());
        c.change();
        EXPECT_EQ(reached_known_state(), c.stops);
        EXPECT_EQ(evaluations_spent(), c.stops);
        equilibrium_results = results;
        assemblage_state = assemblage;
        calculation_control = control;
    }
    known_states.watching = false;
    iteration_work.search_evaluation_end = 0;
}

}  // namespace
}  // namespace qv
