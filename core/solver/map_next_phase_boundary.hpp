// One-dimensional phase maps: the start and end calls of a map and the search for its next
// phase boundary.
#pragma once

namespace qv {

class CalculationCode;

// Finishes the first (entry_code kCalcDone) or second (kCalcMapEndPoint) call of a map after its
// plain equilibrium: records the stable set and leaves the code kCalcMapEndPoint,
// kCalcMapFirstBoundary (boundaries to find) or kCalcDone.
void finish_map_end_point(CalculationCode entry_code);

// One continuation call of a map (an entry code that searches_boundaries()): prepares the phase
// sets and lets map_next_phase_boundary locate the next boundary. True when a boundary is reported: its
// equilibrium stands, for its table, and finish_phase_map_boundary ends the call. False with a
// positive failure code otherwise.
[[nodiscard]] bool continue_phase_map(CalculationCode entry_code);

// The end of a continuation call that reported a boundary: settles a stable order/disorder
// partner and decides whether the map goes on. Leaves kCalcMapNextBoundary (more to come) or
// kCalcDone (complete).
void finish_phase_map_boundary();

// Locates the next phase boundary between TargetSearchState::map_start (the present value of the
// variable) and ::map_end. True when it reports one: the results are those at the boundary, the
// incoming amounts recorded, the code that of the boundary's equilibrium (not failed); false
// with a failure code.
[[nodiscard]] bool map_next_phase_boundary();

}  // namespace qv
