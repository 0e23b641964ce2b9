// A copy of one mixture phase's part of the state, for a phase evaluated on the side.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"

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

// Defined here so that they inline: the search takes and puts back its phases every round, and
// a call per phase costs more than the copy of a small one.

// Copies mixture phase p's part of the state into `copy`; the rest of `copy` is left as it is.
inline void take_phase_state(int p, PhaseStateCopy& copy)
{
    const auto& er = equilibrium_results;
    const auto& a = assemblage_state;
    copy.magnetic_moment[p] = er.phase_magnetic_moment[p];
    copy.curie_temperature[p] = er.phase_curie_temperature[p];
    copy.phase_factor[p] = a.phase_factor[p];
    copy.ionic_q_for_gibbs[p] = a.ionic_q_for_gibbs[p];
    for (int j = solver::first_constituent(p); j <= solver::last_constituent(p); ++j) {
        copy.mole_fraction[j] = er.mole_fraction[j];
        copy.species_potential[j] = er.species_potential[j];
        copy.standard_potential[j] = er.standard_potential[j];
        copy.species_amount[j] = er.species_amount[j];
        for (int k = 1; k <= a.row_count; ++k) copy.row_stoichiometry(k, j) = a.row_stoichiometry(k, j);
    }
}

// Puts mixture phase p's part of the state back as `copy` holds it.
inline void restore_phase_state(int p, const PhaseStateCopy& copy)
{
    auto& er = equilibrium_results;
    auto& a = assemblage_state;
    er.phase_magnetic_moment[p] = copy.magnetic_moment[p];
    er.phase_curie_temperature[p] = copy.curie_temperature[p];
    a.phase_factor[p] = copy.phase_factor[p];
    a.ionic_q_for_gibbs[p] = copy.ionic_q_for_gibbs[p];
    for (int j = solver::first_constituent(p); j <= solver::last_constituent(p); ++j) {
        er.mole_fraction[j] = copy.mole_fraction[j];
        er.species_potential[j] = copy.species_potential[j];
        er.standard_potential[j] = copy.standard_potential[j];
        er.species_amount[j] = copy.species_amount[j];
        for (int k = 1; k <= a.row_count; ++k) a.row_stoichiometry(k, j) = copy.row_stoichiometry(k, j);
    }
}

}  // namespace qv
