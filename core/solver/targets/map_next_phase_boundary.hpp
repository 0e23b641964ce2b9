// One-dimensional phase maps: the start and end calls of a map and the search for its next
// phase boundary.
#pragma once

namespace qv {

// Finishes the first (entry_code 0) or second (entry_code -1) call of a map after its plain
// equilibrium: records the stable set and leaves the code -1, -2 (boundaries to find) or 0.
void finish_map_end_point(int entry_code);

// One continuation call of a map (entry code -2 or below): prepares the phase sets, lets
// map_next_phase_boundary locate and report the next boundary and decides whether the map goes
// on. Leaves -3 (more to come), 0 (the map is complete) or a positive failure code.
void continue_phase_map(int mode, int list_unit, int entry_code);

// Locates the next phase boundary between TargetSearchState::map_start (the present value of the
// variable) and ::map_end, and reports it: results, and the result table for an even mode.
// Leaves the code 0 with the variable at the boundary, or a positive failure code.
void map_next_phase_boundary(int mode, int list_unit);

}  // namespace qv
