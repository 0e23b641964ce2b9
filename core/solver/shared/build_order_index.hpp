// Ordering of constituents and phases by descending key, for the result table and the solver.
#pragma once

namespace qv {

// Orders positions first..last of EquilibriumResults by descending key (the keys are the
// values of species_potential at those positions; equal keys keep their order). The
// order is left in order_index and the keys move with it. Then by mode:
inline constexpr int kOrderKeys = 0;  // done
// (and above kOrderMixturePhases, mode - 1 after) re-key by displayed_amount of the
// constituent at each position, then as kOrderKeys
inline constexpr int kOrderThenByAmount = 1;
// constituent_class of the species at position k := the phase of slot k
inline constexpr int kOrderSlotPhases = 2;
// re-sort the existing order, re-key by -(unit weight x standard G/RT) of present species
// (-1e75 for absent ones), then as kOrderSlotPhases
inline constexpr int kOrderCondensedPhases = 3;
// constituent_class(k) := order_index(k) (the phase order)
inline constexpr int kOrderPhasePositions = 4;
// re-key positions 2..last by displayed_phase_amount, then as kOrderPhasePositions
inline constexpr int kOrderMixturePhases = 5;
void build_order_index(int first, int last, int mode);

}  // namespace qv
