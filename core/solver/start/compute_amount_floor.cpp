// Amount floor: 1e-7 of the smallest per-row largest amount, lowered for phases that need it.
#include "solver/start/compute_amount_floor.hpp"

#include <algorithm>

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

// The floor starts as a fixed share of the scarcest row's largest amount, then can drop to small
// amounts already present. An active phase asks for that through a non-zero solver kind, or
// because its first listed copy holds an amount. One such phase is enough to let the other active
// phases lower the floor too.
bool needs_lower_floor(int p)
{
    if (species_type_codes.solver_kind[p] != 0) return true;
    return phase_copy_table.copy_count[p] != 0 &&
           equilibrium_results.phase_amount[phase_copy_table.copy_list(p, 1)] != 0.0;
}

}  // namespace

double compute_amount_floor(double a)
{
    const AssemblageState& s = assemblage_state;
    const EquilibriumResults& r = equilibrium_results;
    double dm = minimiser_work.largest_amount;
    for (int i = 1; i <= s.determined_rows; ++i) {
        // Starting from a means that a row held by no listed constituent counts as a.
        double largest = a;
        for (int q = 1; q <= s.active_count; ++q) {
            const int p = s.phase_list[q];
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                if (s.a(j, i) > 0.0) largest = std::max(largest, r.species_amount[j]);
            }
        }
        for (int q = 1; q <= s.pure_count; ++q) {
            const int j = s.pure_list[q];
            if (s.a(j, i) > 0.0) largest = std::max(largest, r.species_amount[j]);
        }
        // Row maxima of 2 and 0.001 give dm = 0.001, hence a first floor of 1e-10, if
        // largest_amount is no smaller.
        dm = std::min(dm, largest);
    }
    double floor = dm * 1e-7;

    bool lower = false;
    for (int q = 1; q <= s.active_count && !lower; ++q) lower = needs_lower_floor(s.phase_list[q]);
    if (!lower) return floor;

    for (int q = 1; q <= s.active_count; ++q) {
        const int p = s.phase_list[q];
        const int first = phase_table.first_constituent[p];
        const int last = phase_table.last_constituent[p];
        bool has_large = false;
        // A phase whose amounts all lie below dm * 1e-10 cannot pull the floor down.
        for (int j = first; j <= last; ++j) has_large = has_large || r.species_amount[j] >= dm * 1e-10;
        if (!has_large) continue;
        // The gas setting of the phase map is not kept by this build; it counts as below 3.
        const bool plain_phase = species_type_codes.solver_kind[p] == 0;
        for (int j = first; j <= last; ++j) {
            const double n = r.species_amount[j];
            if (plain_phase) {
                // With dm = 1 and a = 1e-61, n = 1e-12 lowers the floor from 1e-7 to 1e-12; n =
                // 1e-20 is ignored here but counts in the branch below.
                if (n > dm * 1e-19 && n < floor) floor = std::max(n, a * 1e-6);
            } else if (n > 0.0 && n < floor) {
                floor = std::max(n, a * 1e-7);
            }
        }
    }
    return floor;
}

}  // namespace qv
