// Ordering of constituents and phases by descending key, for the result table and the solver.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The arrays one ordering works in: its keys, the order it leaves, and the classes the phase
// modes write. The minimiser orders in its own record; the result step and the listings each in
// scratch of their own, so that reporting leaves the minimiser's order as it ended.
struct OrderArrays {
    OneBased<double, kMaxSlots>& key;
    OneBased<std::int32_t, kMaxSlots>& index;
    OneBased<std::int32_t, kMaxSlots>& classes;
};

// Storage for an ordering outside the minimiser.
struct OrderWork {
    OneBased<double, kMaxSlots> key;
    OneBased<std::int32_t, kMaxSlots> index;
    OneBased<std::int32_t, kMaxSlots> classes;
    OrderArrays arrays() { return {key, index, classes}; }
};

// The minimiser's ordering: order_key, order_index and constituent_class of EquilibriumResults.
OrderArrays minimiser_order();

// Orders positions first..last by descending key (the keys are the values of `key` at those
// positions; equal keys keep their order). The order is left in `index` and the keys move with
// it. Then by mode:
enum class OrderIndex {
    by_key,          // done
    then_by_amount,  // re-key by displayed_amount of the constituent at each position, then as by_key
    slot_phases,     // classes of the species at position k := the phase of slot k
    // re-sort the existing order, re-key by -(unit weight x standard G/RT) of present species
    // (-1e75 for absent ones), then as slot_phases
    condensed_phases,
    phase_positions,  // classes(k) := index(k) (the phase order)
    mixture_phases,   // re-key positions 2..last by displayed_phase_amount, then as phase_positions
};
void build_order_index(OrderArrays o, int first, int last, OrderIndex mode);
// The same in the minimiser's arrays.
void build_order_index(int first, int last, OrderIndex mode);

}  // namespace qv
