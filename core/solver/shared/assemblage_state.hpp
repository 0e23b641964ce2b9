// The current phase assemblage of the minimiser: component rows, active phases, candidates.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Where the inner iterations of an assemblage stand on phase changes: tests of a change still
// pending, or none pending and a count of the damped steps taken since.
struct PhaseChangeState {
    bool tests_pending = false;
    std::int32_t damped_steps = 0;  // 0 while tests are pending
};

struct AssemblageState {
    OneBased<double, kMaxMixturePhases> copy_reference_force;  // parent's force at seeding; 1e75 none
    OneBased<bool, kMaxSlots> start_candidate;          // true fresh; false used as start constituent
    bool first_mapping_step = false;
    // Flag: the classification of the last fresh start found the state beyond the aqueous range
    // limits, so that its aqueous phases take no part.
    bool beyond_aqueous_range = false;
    bool without_liquid_water = false;  // the water model has no liquid at the state
    OneBased<double, kMaxComponents> row_saved_value;
    OneBased<std::int32_t, kMaxComponents> potential_conditions;  // condition numbers
    // Active mixture phases first, then the inactive candidates in their groups.
    OneBased<std::int32_t, kMaxGroups> phase_list;
    // Species of the active pure phases; room for every pure species, since the lists are built
    // from the amounts before the phase rule trims the assemblage.
    OneBased<std::int32_t, kMaxConstituents> pure_list;
    std::int32_t pure_unknown_base = 0;  // determined_rows + active_count
    std::int32_t active_count = 0;
    std::int32_t assemblage_size = 0;
    std::int32_t pure_count = 0;
    std::int32_t determined_rows = 0;
    std::int32_t first_open_row = 0;
    // Site number Q of a " SUBI " phase last applied to the vacancy end members' entries of
    // row_stoichiometry (rows 1..row_count); else 1. The solution step of such a phase reads and
    // writes the three as ModelInputs' row_site_number, row_stoichiometry and row_count
    // (models/solution_gibbs_energy.cpp).
    OneBased<double, kMaxMixturePhases> phase_factor;
    // Site number Q last applied to the standard Gibbs energies of a " SUBI " phase's vacancy
    // end members; 1 whenever those energies are computed afresh.
    OneBased<double, kMaxMixturePhases> ionic_q_for_gibbs;
    double tolerance = 0.0;                            // relative change of the inner iteration
    std::int32_t inner_iteration = 0;
    PhaseChangeState phase_change;
    OneBased<std::int32_t, kMaxComponents> pinned_species;
    std::int32_t pinned_count = 0;
    std::int32_t rank_rows = 0;
    OneBased<bool, kMaxPhases> phase_active;
    OneBased2<double, kMaxComponents, kMaxSlots> row_stoichiometry;  // (row k, slot j)
    OneBased<double, kMaxComponents> row_value;
    OneBased<double, kMaxComponents> basis_amount;
    OneBased<std::int32_t, kMaxComponents> basis_species;
    std::int32_t first_free_row = 0;
    std::int32_t row_count = 0;
    // Added to the incoming amount of each system component (mol): a composition on a face of
    // what the phases can hold is solved a hair inside it. Zero outside that retry.
    OneBased<double, kMaxComponents> face_offset;
    bool face_offset_set = false;
    // Whether the last solve took its potentials from a neighbour beside a face of the incoming
    // amounts: along a direction of the face that only traces fix, they lie where the neighbour's
    // distance put them, and run off without bound as it shrinks.
    bool potentials_from_neighbour = false;
    // Whether a fresh start may merge a dependent row whose total the others' give into them
    // (the retry of a face no neighbour of which converged), and what the last one merged: the
    // components whose potentials only combinations fix, the open direction of such a face.
    bool merge_dependent_rows = false;
    std::int32_t merged_rows = 0;
    OneBased<bool, kMaxComponents> open_component;

    // A(j, k) of the algorithms: amount of component row k in species j.
    double& a(int j, int k) { return row_stoichiometry(k, j); }
    double a(int j, int k) const { return row_stoichiometry(k, j); }
};

extern AssemblageState& assemblage_state;

}  // namespace qv
