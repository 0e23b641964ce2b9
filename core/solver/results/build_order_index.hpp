// Ordering of constituents and phases by descending key, for the result table and the solver.
#pragma once

namespace qv {

// Orders positions first..last of EquilibriumResults by descending key (the keys are the
// values of species_potential at those positions; equal keys keep their order). The
// order is left in order_index and the keys move with it. Then by mode:
//   0 done;
//   1 (and above 5) re-key by displayed_amount of the constituent at each position, mode - 1;
//   2 constituent_class of the species at position k := the phase of slot k;
//   3 re-sort the existing order, re-key by -(unit weight x standard G/RT) of present
//     species (-1e75 for absent ones), then as mode 2;
//   4 constituent_class(k) := order_index(k) (the phase order);
//   5 re-key positions 2..last by displayed_phase_amount, then as mode 4.
void build_order_index(int first, int last, int mode);

}  // namespace qv
