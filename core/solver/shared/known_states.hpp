// States a minimisation of the lowest-state search may come back to, whose end is known already.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The kept state of the search, and the states earlier restarts of the same search ended in
// without beating it. A restart that arrives at one (the same assemblage, every amount within
// kKnownStateTolerance of the largest, at the same T and P) would converge there again, within the
// minimiser's own tolerance: it stops, as if its evaluations were spent, and leads nowhere, as
// that state did.
inline constexpr int kMaxKnownStates = 8;
inline constexpr double kKnownStateTolerance = 1e-6;

struct KnownState {
    double temperature = 0.0;
    double pressure = 0.0;
    int active_count = 0;
    OneBased<bool, kMaxGroups> active{};
    OneBased<double, kMaxSlots> amount{};
    double largest = 0.0;
};

struct KnownStates {
    KnownState state[kMaxKnownStates]{};
    int count = 0;
    int next = 0;            // the entry replaced next once all are taken
    bool watching = false;   // while a restart that may stop at one runs
};

extern KnownStates& known_states;

void forget_known_states();
// Adds the live state, converged.
void remember_known_state();
// Whether the live state of the minimisation running is one of them; its evaluations are then
// spent (`IterationWork::search_evaluation_end`).
bool reached_known_state();

}  // namespace qv
