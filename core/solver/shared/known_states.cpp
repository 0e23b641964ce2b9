/*
 * Keeps up to eight converged states and tells a running minimisation when it has come back to
 * one. Adding and testing share one comparison against the live state, so whatever would stop a
 * restart is also not stored twice. Forgetting empties the list and clears `watching`, without
 * which the test finds nothing.
 */
#include "solver/shared/known_states.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {

namespace {

bool matches(const KnownState& k)
{
    const AssemblageState& s = assemblage_state;
    const CalculationControl& c = calculation_control;
    if (k.temperature != c.temperature || k.pressure != c.pressure || k.active_count != s.active_count) return false;
    for (int i = 1; i <= s.active_count; ++i) {
        // With the counts equal, finding each live phase marked is enough, whatever the order of
        // the two lists.
        if (!k.active[s.phase_list[i]]) return false;
    }
    // Relative to the stored state: a largest amount of 50 allows 5e-5 on each species, and a
    // largest of 0 demands equality.
    const double bound = kKnownStateTolerance * k.largest;
    const auto& n = equilibrium_results.species_amount;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        // Negated so that a NaN amount counts as a mismatch.
        if (!(std::fabs(n[j] - k.amount[j]) <= bound)) return false;
    }
    return true;
}

}  // namespace

void forget_known_states()
{
    known_states.count = 0;
    known_states.next = 0;
    known_states.watching = false;
}

void remember_known_state()
{
    KnownStates& w = known_states;
    // Most restarts end at the kept state: it is held once.
    for (int i = 0; i < w.count; ++i) {
        if (matches(w.state[i])) return;
    }
    int entry = w.next;
    if (w.count < kMaxKnownStates) {
        entry = w.count++;
    } else {
        // The ninth distinct state overwrites entry 0, the tenth entry 1, and after entry 7 the
        // turn returns to 0.
        w.next = (w.next + 1) % kMaxKnownStates;
    }
    KnownState& k = w.state[entry];
    const AssemblageState& s = assemblage_state;
    k.temperature = calculation_control.temperature;
    k.pressure = calculation_control.pressure;
    k.active_count = s.active_count;
    k.active = {};
    for (int i = 1; i <= s.active_count; ++i) k.active[s.phase_list[i]] = true;
    k.largest = 0.0;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        k.amount[j] = equilibrium_results.species_amount[j];
        k.largest = std::max(k.largest, std::fabs(k.amount[j]));
    }
}

bool reached_known_state()
{
    const KnownStates& w = known_states;
    if (!w.watching) return false;
    for (int i = 0; i < w.count; ++i) {
        if (!matches(w.state[i])) continue;
        // Setting the end to the count reached leaves this search no evaluations.
        iteration_work.search_evaluation_end = solution_evaluations;
        return true;
    }
    return false;
}

}  // namespace qv
