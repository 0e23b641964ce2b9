// Data-model fields that the iterations and assemblage changes read, under their algorithms' names.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "data/phase_status.hpp"
#include "platform/codes.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv::solver {

// Markers of the minimiser (amounts, potentials and logarithms).
inline constexpr double kTiny = 1e-75;               // absent component's potential, marker amount

inline int solution_constituent_count() { return system_counts.mixture_constituent_count; }
inline int last_mixture_phase() { return last_phase_group(); }

inline int first_constituent(int p) { return phase_table.first_constituent[p]; }
inline int last_constituent(int p) { return phase_table.last_constituent[p]; }
// Last constituent as counted for the caller (pair constituents of " QUAS " phases follow it).
inline int listed_last_constituent(int p) { return phase_table.last_gibbs_constituent[p]; }

inline int copy_count(int p) { return p >= 1 && is_mixture_phase(p) ? phase_copy_table.copy_count[p] : 0; }
inline bool has_copies(int p) { return copy_count(p) > 0; }
inline int copy_entry(int p, int entry) { return phase_copy_table.copy_list(p, entry); }
inline int linked_phase_1(int p) { return phase_copy_table.copy_list(p, 1); }
inline int linked_phase_2(int p) { return phase_copy_table.copy_list(p, 2); }
inline int partner_phase(int p) { return phase_copy_table.order_partner[p]; }
inline bool has_partner(int p) { return partner_phase(p) > 0; }

// Sublattice phases keep site fractions of their own and are re-projected onto them.
inline bool keeps_site_fractions(int p) { return phase_evaluation_flags.multi_sublattice_flag[p]; }
inline bool renormalised_phase(int p) { return phase_evaluation_flags.multi_sublattice_flag[p]; }
inline int equivalent_sublattice_count(int p) { return derived_composition_data.equivalent_sublattice_count[p]; }
inline int sublattice_count(int p) { return sublattice_table.sublattice_count[p]; }
// Constituent whose fraction decides the order test (0: no test).
inline int order_constituent(int p) { return phase_table.order_constituent[p]; }

// The pure condensed species of pure phase p (its data-file constituent).
inline int pure_species_of_phase(int p) { return phase_table.pure_phase_constituent[p]; }

// Phase of species j: the pure condensed phase of a pure species, else its mixture phase.
inline int phase_of_species(int j)
{
    if (has_pure_condensed() && j >= system_counts.first_condensed_constituent) return species_table.pure_phase[j];
    return phase_group_data.constituent_phase[j];
}

// The pure condensed phase that stands for species s since the iterations ordered the pure
// phases (position j of EquilibriumResults::order_index holding s); 0 when none does.
inline int pure_phase_standing_for(int s)
{
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (equilibrium_results.order_index[j] == s) return species_table.pure_phase[j];
    }
    return 0;
}

// The species that pure phase p stands for.
inline int species_standing_for(int p) { return equilibrium_results.order_index[pure_species_of_phase(p)]; }

inline ConstituentCode constituent_code(int j) { return phase_status.constituent_code[j]; }
// Class of a mixture phase for this calculation (0..3), kept by the data model as its phase state.
inline PhaseClass phase_class(int p) { return phase_status.phase_state[p]; }

// Whether q has p's model and its constituents in a range of the same length; `shift` then takes
// q's slot of p's constituent j to j + shift.
inline bool same_form_range(int p, int q, int& shift)
{
    if (!(model_kind(q) == model_kind(p))) return false;
    shift = first_constituent(q) - first_constituent(p);
    return last_constituent(q) - last_constituent(p) == shift;
}

}  // namespace qv::solver
