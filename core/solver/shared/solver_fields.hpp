// The minimiser's names for values that the data model keeps under its own names.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"

namespace qv {

// Cancellation cut: a sum s becomes 0 when |s| * cut < |term| (NaN keeps its value).
inline double cut_sum(double sum, double term, double cut)
{
    const double a = sum < 0.0 ? -sum : sum;
    const double t = term < 0.0 ? -term : term;
    return a * cut < t ? 0.0 : sum;
}

// ln of the pressure in the unit of the gas constituents' standard state.
inline double gas_pressure_term() { return std::log(calculation_control.pressure * internal_to_user(UnitKind::pressure)); }

inline bool has_solution_constituents() { return system_counts.mixture_constituent_count > 0; }
inline bool has_pure_condensed() { return system_counts.first_condensed_constituent <= system_counts.species_count; }

// Phase groups run from first_phase to this: the mixture phases, then the group of all pure
// condensed constituents when there are any.
inline int last_phase_group() { return system_counts.mixture_phase_count + (has_pure_condensed() ? 1 : 0); }

// The last constituent that is a species of its own (before marked and derived ones).
inline int last_species_constituent(int g) { return phase_table.last_model_constituent[g]; }
inline bool is_solution_constituent(int j) { return j < system_counts.first_condensed_constituent; }

// Amount of system component k in slot j as the models count it: the rows of the component basis.
inline double basis_stoichiometry(int k, int j) { return derived_composition_data.model_composition(j, k); }

// 1 / (sum of the composition of j), 0 when that sum is not positive: per mole of component units.
inline double unit_weight(int j) { return derived_composition_data.inverse_composition_sum[j]; }

// The group (mixture phase, or the condensed group) that holds slot j.
inline int group_of(int j) { return phase_group_data.constituent_phase[j]; }

// Sublattice phases whose model composition is the stoichiometry times the site-total inverse h
// (derived data): the minimiser counts them per mole of sites, the caller per formula unit.
inline bool counted_per_site(int p)
{
    const ModelKind& model = model_kind(p);
    const bool family = model.is_plain(ModelFamily::subl) || model.is_plain(ModelFamily::subo) ||
                        model.is_plain(ModelFamily::sube) || model.is_plain(ModelFamily::subx) ||
                        (model.is(ModelFamily::subo) && model.magnetic);
    const double h = sublattice_table.site_total_inverse[p];
    return family && h > 0.0 && h != 1.0;
}

// A condition on a species of a per-site phase is given per formula unit: the minimiser counts its
// amount per mole of sites (divided by h) and its ln activity per site (times h). 1 for any other
// slot.
inline double per_site_factor(int slot)
{
    const int g = group_of(slot);
    if (g < 1 || g > system_counts.mixture_phase_count || slot > last_species_constituent(g) || !counted_per_site(g)) return 1.0;
    return sublattice_table.site_total_inverse[g];
}

// Quadruplet phases scale between condition amounts and internal amounts by the charge field.
inline bool scales_condition_amounts(int g)
{
    return g <= system_counts.mixture_phase_count &&
           (phase_attributes.quadruplet_phase[g] || model_kind(g).in(ModelGroup::qu));
}

// Fifth character "Z" of the model name: an aqueous phase.

inline char status_of(int j) { return shown_status(j); }
inline bool is_dormant(int j) { return status_of(j) == '!' || status_of(j) == '-'; }
inline bool is_eliminated(int j) { return status_of(j) == '#' || status_of(j) == '?'; }

// The one-logical answer that several routines leave for their caller.
inline bool& shared_flag() { return shared_answer.flag; }

}  // namespace qv
