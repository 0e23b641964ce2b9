// One-dimensional phase maps: the start and end calls of a map and the search for its next
// phase boundary.
#pragma once

namespace qv {

// Finishes the first (entry_code 0) or second (entry_code -1) call of a map after its plain
// equilibrium: records the stable set and leaves the code -1, -2 (boundaries to find) or 0.
void finish_map_end_point(int entry_code);

// One continuation call of a map (entry code -2 or below): prepares the phase sets and lets
// map_next_phase_boundary locate the next boundary. True when a boundary is reported: its
// equilibrium stands, for its table, and finish_phase_map_boundary ends the call. False with a
// positive failure code otherwise.
[[nodiscard]] bool continue_phase_map(int entry_code);

// The end of a continuation call that reported a boundary: settles a stable order/disorder
// partner and decides whether the map goes on. Leaves -3 (more to come) or 0 (complete).
void finish_phase_map_boundary();

// Locates the next phase boundary between TargetSearchState::map_start (the present value of the
// variable) and ::map_end. True when it reports one: the results are those at the boundary, the
// incoming amounts recorded, the code that of the boundary's equilibrium (0 or below); false with
// a positive failure code.
[[nodiscard]] bool map_next_phase_boundary();

}  // namespace qv
