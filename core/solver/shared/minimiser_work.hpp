// Work record of the minimiser driver: start values, bounds, marks and the saved component rows.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// A mixture phase's mark in the first step of a phase map: a gap copy of a phase stable at the
// near side may take part, and the step restarts with it once.
enum class RestartMark : std::int32_t { none, may_restart, restarted };

struct MinimiserWork {
    OneBased<std::int32_t, kMaxConstituents> constituent_list;  // constituents of the phase under evaluation
    std::int32_t reseed_count = 0;
    std::int32_t reseed_corner = 0;
    std::int32_t constituent_list_count = 0;
    bool reseed_direction = false;
    OneBased<bool, kMaxPhases> removal_excluded;             // per phase (per constituent in the start compositions)
    OneBased<double, kMaxComponents> saved_potential;        // component potentials saved by the iterations
    OneBased<RestartMark, kMaxPhases> phase_mark;
    double largest_amount = 0.0;                             // largest start amount of a basis constituent, mol
    double smallest_amount = 0.0;                            // smallest positive one; 1e75 when none
    OneBased<double, kMaxConstituents> constituent_bound;    // largest reachable amount of a start candidate; 1e75 unbounded
    double amount_floor = 0.0;                               // smallest amount kept in an active phase, mol
    // The phase a fresh start balanced (0 none): its traces keep their amounts in the first
    // step preparation instead of being raised to the floor.
    std::int32_t balanced_start_phase = 0;
    std::int32_t restart_count = 0;
    std::int32_t active_mixture_count = 0;
    std::int32_t free_component_count = 0;                   // rank of the basis minus the potential rows
    std::int32_t basis_candidate_count = 0;
    OneBased2<double, kMaxComponents, kMaxSlots> saved_row_stoichiometry;  // (row, slot), moves with its row
};

extern MinimiserWork& minimiser_work;

}  // namespace qv
