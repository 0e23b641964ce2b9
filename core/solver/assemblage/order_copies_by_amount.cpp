// Order of miscibility-gap copies: exchange a copy with its phase when the phase is ahead.
#include "solver/assemblage/order_copies_by_amount.hpp"

#include <cmath>
#include <utility>

#include "data/phase_status.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/assemblage/is_disordered_order_phase.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/assemblage/swap_phases.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

namespace {

// Compares a phase with its lower-numbered copies and exchanges the two where the order is wrong.
// The loop filters the copies, keeps_order decides, and phase and phase value then move together.
bool near_zero(double v) { return v > -9.99e-08 && v < 9.99e-08; }

bool keeps_order(int c, int p)
{
    const EquilibriumResults& r = equilibrium_results;
    const auto& value = target_search_state.phase_value;
    if (phase_status.phase_state[c] == phase_status.phase_state[p] && near_zero(value[c]) && near_zero(value[p]) &&
        r.phase_amount[c] == 0.0 && r.phase_amount[p] == 0.0) {
        const int oc = phase_table.constituent_offset[c];
        const int op = phase_table.constituent_offset[p];
        for (int i = 1; op + i <= phase_table.last_constituent[p]; ++i) {
            // The first non-zero fraction of p decides alone: 0.3 in the copy against 0.6 in p
            // asks for an exchange.
            if (r.mole_fraction[op + i] != 0.0) return r.mole_fraction[oc + i] >= r.mole_fraction[op + i];
        }
        return true;
    }
    // The caller has already passed over copies with the larger amount, so the amount test holds
    // here only for equal amounts.
    return value[p] <= value[c] && r.phase_amount[c] >= r.phase_amount[p] && !is_disordered_order_phase(p);
}

}  // namespace

void order_copies_by_amount(int p)
{
    const EquilibriumResults& r = equilibrium_results;
    for (int e = 1; e <= phase_copy_table.copy_count[p]; ++e) {
        const int c = phase_copy_table.copy_list(p, e);
        if (c >= p || r.phase_amount[c] > r.phase_amount[p]) continue;
        if (keeps_order(c, p)) continue;
        swap_phases(c, p);
        // The phase value must follow its phase, because later copies in the loop are compared
        // with the value now at p.
        std::swap(target_search_state.phase_value[c], target_search_state.phase_value[p]);
    }
}

}  // namespace qv
