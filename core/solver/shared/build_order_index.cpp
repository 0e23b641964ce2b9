// Ordering of constituents and phases by descending key.
#include "solver/shared/build_order_index.hpp"

#include <utility>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {
namespace {

// Stable exchange sort of positions first..last by descending key; keys move with the order.
void sort_by_key(OrderArrays o, int first, int last)
{
    auto& order = o.index;
    auto& key = o.key;
    for (int top = last; top >= first + 1; --top) {
        for (int k = first; k <= top - 1; ++k) {
            // Written so that a NaN key never moves.
            if (key[k] < key[k + 1]) {
                std::swap(order[k], order[k + 1]);
                std::swap(key[k], key[k + 1]);
            }
        }
    }
}

// Phase that holds slot j: its pure condensed phase, or its mixture phase.
int phase_of_slot(int j)
{
    if (j <= kMaxConstituents && species_table.pure_phase[j] > 0) return species_table.pure_phase[j];
    return phase_group_data.constituent_phase[j];
}

}  // namespace

OrderArrays minimiser_order()
{
    auto& r = equilibrium_results;
    return {r.order_key, r.order_index, r.constituent_class};
}

void build_order_index(int first, int last, OrderIndex mode) { build_order_index(minimiser_order(), first, last, mode); }

void build_order_index(OrderArrays o, int first, int last, OrderIndex mode)
{
    const auto& results = equilibrium_results;
    auto& order = o.index;
    auto& key = o.key;
    if (mode != OrderIndex::condensed_phases) {
        if (last <= first) {
            const bool classes = mode == OrderIndex::phase_positions || mode == OrderIndex::mixture_phases;
            if (!classes) order[first] = first;
            else o.classes[first] = first;
            return;
        }
        for (int k = first; k <= last; ++k) order[k] = k;
    }
    for (;;) {
        sort_by_key(o, first, last);
        switch (mode) {
        case OrderIndex::by_key:
            return;
        case OrderIndex::slot_phases:
            for (int k = first; k <= last; ++k) o.classes[order[k]] = phase_of_slot(k);
            return;
        case OrderIndex::phase_positions:
            for (int k = first; k <= last; ++k) o.classes[k] = order[k];
            return;
        case OrderIndex::condensed_phases:
            // Pure condensed phases by descending -(unit weight x standard potential): the
            // standard potential per mole of component units.
            for (int k = first; k <= last; ++k) {
                const int j = order[k];
                key[k] = results.species_amount[j] > 0.0
                             ? -(derived_composition_data.inverse_composition_sum[j] * results.standard_potential[j])
                             : -kHuge;
            }
            mode = OrderIndex::slot_phases;
            break;
        case OrderIndex::mixture_phases:
            // Mixture phases by displayed amount; position 1 (the gas phase) keeps its key.
            for (int k = 2; k <= last; ++k) key[k] = results.displayed_phase_amount[order[k]];
            mode = OrderIndex::phase_positions;
            break;
        case OrderIndex::then_by_amount:
            for (int k = first; k <= last; ++k) key[k] = results.displayed_amount[order[k]];
            mode = OrderIndex::by_key;
            break;
        }
    }
}

}  // namespace qv
