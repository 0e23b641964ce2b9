// Results of the last equilibrium calculation, kept for the interface and the next calculation.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Per species values are indexed by slot; per phase values by internal phase number.
struct EquilibriumResults {
    OneBased<double, kMaxSlots> standard_gibbs_energy;  // G/RT at the current T and P
    OneBased<double, kMaxSlots> partial_gibbs_energy;   // mu/RT from the last phase evaluation
    OneBased<double, kMaxSlots> species_amount;         // mol
    OneBased<double, kMaxSlots> mole_fraction;          // in its phase
    OneBased<double, kMaxPhases> phase_amount;          // mol
    OneBased<double, kMaxSlots> step_solution;          // work vector of the minimiser steps
    OneBased<double, kMaxSlots> activity;
    // Magnetic results per mixture phase, left by the magnetic contribution.
    OneBased<double, kMaxMixturePhases> phase_curie_temperature;  // K; negative: antiferromagnetic
    OneBased<double, kMaxMixturePhases> phase_magnetic_moment;
};

extern EquilibriumResults equilibrium_results;

// Every field to 0.
void reset_equilibrium_results();

}  // namespace qv
