// Zero-amount component rows: which may be dropped, and what dropping them excludes.
#include "solver/start/drop_zero_amount_components.hpp"

#include <cmath>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"

namespace qv {

namespace {

enum class RowKind { not_zero_amount, same_sign, mixed_droppable, mixed_one_group, mixed_kept };

bool is_entered(int j) { return status_of(j) == ' ' || status_of(j) == '+'; }

RowKind classify_row(int k)
{
    const AssemblageState& s = assemblage_state;
    if (s.basis_species[k] == 0 || s.row_value[k] != 0.0) return RowKind::not_zero_amount;
    bool positive = false;
    bool negative = false;
    bool entered_positive = false;
    bool entered_negative = false;
    int group = 0;
    bool one_group = true;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_excluded(phase_status.constituent_code[j])) continue;
        const double c = s.a(j, k);
        if (c == 0.0) continue;
        (c > 0.0 ? positive : negative) = true;
        if (is_entered(j)) (c > 0.0 ? entered_positive : entered_negative) = true;
        if (group == 0) group = group_of(j);
        one_group = one_group && group_of(j) == group;
    }
    if (!(positive && negative)) return RowKind::same_sign;
    if (one_group) return RowKind::mixed_one_group;
    return entered_positive && entered_negative ? RowKind::mixed_kept : RowKind::mixed_droppable;
}

// First qualifying row: a same-sign row from the first mass-balance row up, else a droppable
// mixed-sign row from the last row down. Counts the mixed rows held in one phase group.
int find_qualifying_row(int& one_group_rows)
{
    const int npot = calculation_control.potential_condition_count;
    const int rows = assemblage_state.row_count;
    one_group_rows = 0;
    for (int k = npot + 1; k <= rows; ++k) {
        if (classify_row(k) == RowKind::same_sign) return k;
    }
    for (int k = rows; k >= npot + 1; --k) {
        const RowKind kind = classify_row(k);
        if (kind == RowKind::mixed_droppable) return k;
        if (kind == RowKind::mixed_one_group) ++one_group_rows;
    }
    return 0;
}

}  // namespace

void drop_zero_amount_components(ZeroComponents mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    auto& code = phase_status.constituent_code;
    const int last_slot = system_counts.last_component_slot;
    if (mode == ZeroComponents::drop_all) control.phase_count_limit = 0;
    // Each drop removes a row for good, so the search ends after at most row_count passes.
    while (s.row_count > control.potential_condition_count) {
        int one_group_rows = 0;
        const int k = find_qualifying_row(one_group_rows);
        if (mode == ZeroComponents::drop_all) control.phase_count_limit = one_group_rows;
        if (k == 0) return;
        if (mode == ZeroComponents::find_one) {
            for (int j = 1; j <= last_slot; ++j) {
                if (!is_excluded(code[j])) code[j] = ConstituentCode::candidate;
            }
            control.phase_count_limit = -1;
            return;
        }
        s.basis_species[k] = 0;
        for (int j = 1; j <= last_slot; ++j) {
            if (std::fabs(s.a(j, k)) > 0.0001) code[j] = ConstituentCode::excluded;
        }
        remove_out_of_range_phases();
    }
}

}  // namespace qv
