// Ordering of constituents and phases by descending key, for the result table and the solver.
#pragma once

namespace qv {

// Orders positions first..last of EquilibriumResults by descending key (the keys are the
// values of order_key at those positions; equal keys keep their order). The
// order is left in order_index and the keys move with it. Then by mode:
enum class OrderIndex {
    by_key,          // done
    then_by_amount,  // re-key by displayed_amount of the constituent at each position, then as by_key
    slot_phases,     // constituent_class of the species at position k := the phase of slot k
    // re-sort the existing order, re-key by -(unit weight x standard G/RT) of present species
    // (-1e75 for absent ones), then as slot_phases
    condensed_phases,
    phase_positions,  // constituent_class(k) := order_index(k) (the phase order)
    mixture_phases,   // re-key positions 2..last by displayed_phase_amount, then as phase_positions
};
void build_order_index(int first, int last, OrderIndex mode);

}  // namespace qv
