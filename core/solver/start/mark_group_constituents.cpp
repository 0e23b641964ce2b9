// Codes 3 and 5 for a range of constituents, by status and by the mass-balance rows they touch.
#include "solver/start/mark_group_constituents.hpp"

#include "data/phase_status.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

// Whether j has a non-zero coefficient in a mass-balance row; open_only: only rows still open.
bool in_mass_balance(int j, bool open_only)
{
    const AssemblageState& s = assemblage_state;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const bool counted = open_only ? s.basis_species[k] == -1 : s.basis_species[k] != 0;
        if (counted && s.a(j, k) != 0.0) return true;
    }
    return false;
}

}  // namespace

void mark_group_constituents(int first, int last)
{
    auto& code = phase_status.constituent_code;
    for (int j = first; j <= last; ++j) {
        if (code[j] != ConstituentCode::excluded) code[j] = is_dormant(j) ? ConstituentCode::kept_out : ConstituentCode::takes_part;
    }
    if (last >= system_counts.first_condensed_constituent) {
        for (int j = first; j <= last; ++j) {
            if (code[j] == ConstituentCode::takes_part && !in_mass_balance(j, true)) code[j] = ConstituentCode::kept_out;
        }
        return;
    }
    for (int j = first; j <= last; ++j) {
        if (is_taking_part(code[j]) && in_mass_balance(j, false)) return;
    }
    for (int j = first; j <= last; ++j) {
        if (code[j] == ConstituentCode::takes_part) code[j] = ConstituentCode::kept_out;
    }
}

}  // namespace qv
