// A copy of one mixture phase's part of the state.
#include "solver/shared/phase_state_copy.hpp"

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

// Only reads the live state. Phases with separate slot ranges can share one copy, since each call
// fills just its own phase entries and slots.
void take_phase_state(int p, PhaseStateCopy& copy)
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
        // Rows above the current row_count are not saved: with 3 rows and constituents 5 to 7,
        // nine entries are copied.
        for (int k = 1; k <= a.row_count; ++k) copy.row_stoichiometry(k, j) = a.row_stoichiometry(k, j);
    }
}

// Needs an earlier take of the same phase into this copy, as whatever the copy holds is written
// unchecked. The copy stays intact, so it can be put back repeatedly.
void restore_phase_state(int p, const PhaseStateCopy& copy)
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
        // The bound is the live row_count, not the one at the take; had it grown in between, the
        // added rows would receive entries that take never filled.
        for (int k = 1; k <= a.row_count; ++k) a.row_stoichiometry(k, j) = copy.row_stoichiometry(k, j);
    }
}

}  // namespace qv
