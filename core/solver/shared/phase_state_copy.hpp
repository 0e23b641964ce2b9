// A copy of one mixture phase's part of the state, for a phase evaluated on the side.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// What setting a mixture phase's composition and evaluating its model writes into the state: its
// constituents' fractions, amounts and potentials (standard ones too), its magnetic terms, and an
// ionic liquid's site numbers and rows, which its model sets from its composition. Indexed as the
// state, by slot and by phase, so that one copy holds any set of phases.
struct PhaseStateCopy {
    OneBased<double, kMaxSlots> mole_fraction;
    OneBased<double, kMaxSlots> species_potential;
    OneBased<double, kMaxSlots> standard_potential;
    OneBased<double, kMaxSlots> species_amount;
    OneBased<double, kMaxMixturePhases> magnetic_moment;
    OneBased<double, kMaxMixturePhases> curie_temperature;
    OneBased<double, kMaxMixturePhases> phase_factor;
    OneBased<double, kMaxMixturePhases> ionic_q_for_gibbs;
    OneBased2<double, kMaxComponents, kMaxSlots> row_stoichiometry;
};

// Copies mixture phase p's part of the state into `copy`; the rest of `copy` is left as it is.
void take_phase_state(int p, PhaseStateCopy& copy);
// Puts mixture phase p's part of the state back as `copy` holds it.
void restore_phase_state(int p, const PhaseStateCopy& copy);

}  // namespace qv
