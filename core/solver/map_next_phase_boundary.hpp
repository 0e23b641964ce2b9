// One-dimensional phase maps: the start and end calls of a map and the search for its next
// phase boundary.
#pragma once

namespace qv {

// Finishes the first (entry_code 0) or second (entry_code -1) call of a map after its plain
// equilibrium: records the stable set and leaves the code -1, -2 (boundaries to find) or 0.
void finish_map_end_point(int entry_code);

// One boundary-search call of a map (entry code -2 or below): locates and reports the next
// phase boundary between the near end and the end of the map. Leaves -3 (more to come), 0 (the
// map is complete) or a positive failure code.
void map_next_phase_boundary(int mode, int list_unit, int entry_code);

}  // namespace qv
