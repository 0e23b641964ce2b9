// Re-expressing the loaded system in other system components: an independence test of the new
// components, each constituent's row solved in the new basis, then names, masses, derived data.
#include "data/change_system_components.hpp"

#include <algorithm>
#include <cmath>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"

namespace qv {

namespace {

constexpr double kNegligibleAmount = 1e-14;  // amounts in the new basis below this are exactly 0

double old_amount(int slot, int k) { return stoichiometry_data.stoichiometry(slot, k); }

// Rank of the n new components' rows restricted to the old columns column_order(1..columns),
// with old column `replacement` standing at position `position` (ignored beyond `columns`).
int rank_of_new_rows(int n, int columns, int position, int replacement)
{
    auto& work = component_change_work;
    LinearSolverWork& w = work.system;
    for (int i = 1; i <= n; ++i) {
        const int s = work.new_component_slot[i];
        for (int l = 1; l <= columns; ++l) w.a(i, l) = old_amount(s, work.column_order[l]);
        if (position >= 1 && position <= columns) w.a(i, position) = old_amount(s, replacement);
    }
    return test_matrix_rank(w, n, columns);
}

// Drops old columns from the end while the n new rows keep rank r on the others, so that the
// first n columns of column_order carry a regular n x n block of the new rows.
void choose_columns_taken_over(int n, int r, int components)
{
    auto& q = component_change_work.column_order;
    int t = 1;
    for (int c = components; c >= r + 1; --c) {
        // At most three components: a position no greater than c always keeps the rank.
        for (; t <= c; ++t) {
            if (rank_of_new_rows(n, c - 1, t, q[c]) >= r) {
                std::swap(q[t], q[c]);
                break;
            }
        }
    }
}

// Amounts of the new components in constituent j, into converted_stoichiometry(j, 1..n); false
// when the n x n system of the new rows is singular.
bool convert_row(int j, int n)
{
    auto& work = component_change_work;
    LinearSolverWork& w = work.system;
    for (int l = 1; l <= n; ++l) {
        const int k = work.column_order[l];
        for (int c = 1; c <= n; ++c) w.a(l, c) = old_amount(work.new_component_slot[c], k);
        w.b(l) = old_amount(j, k);
    }
    solve_linear_system(w, 1, n, n);
    for (int c = 1; c <= n; ++c) {
        if (w.a(c, c) == 0.0) return false;
        double x = w.solution[c];
        if (std::fabs(x) < kNegligibleAmount) x = 0.0;
        work.converted_stoichiometry(j, c) = x;
    }
    return true;
}

// Writes the staged rows, names and masses into the system's records.
void commit_change()
{
    auto& work = component_change_work;
    const int components = system_counts.component_count;
    const int constituents = system_counts.species_count;
    for (int c = 1; c <= components; ++c) {
        for (int j = 1; j <= constituents; ++j) {
            const double x = work.converted_stoichiometry(j, c);
            loaded_system.stoichiometry_data.stoichiometry(j, c) = x;
            loaded_system.derived_composition_data.model_composition(j, c) = x;
        }
    }
    // Staged first: a new component that is a current component slot keeps that slot's name and
    // mass even when another new component is written into that slot before it is read.
    for (int c = 1; c <= components; ++c) {
        const int s = work.new_component_slot[c];
        work.staged_mass[c] = species_table.molar_mass[s];
        work.staged_name[c].assign(shown_name(s).view().substr(0, kNameWidth));
        work.staged_name_length[c] = species_table.name_length[s];
    }
    for (int c = 1; c <= components; ++c) {
        const int slot = constituents + c;
        // The status and volume marks of a constituent's name do not belong to a component.
        loaded_system.species_table.species_name[slot].assign(work.staged_name[c].view());
        loaded_system.species_table.full_name[slot].assign(work.staged_name[c].view());
        loaded_system.species_table.name_length[slot] = work.staged_name_length[c];
        loaded_system.species_table.full_name_length[slot] = work.staged_name_length[c];
        loaded_system.species_table.molar_mass[slot] = work.staged_mass[c];
    }
}

}  // namespace

bool has_component_term_parameters()
{
    const auto& data = excess_parameter_data;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        // The phases whose sublattice loop evaluates component terms.
        if (!model_kind(p).is_plain(ModelFamily::subs) && !model_kind(p).is(ModelFamily::sube)) continue;
        for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p];) {
            const int terms = parameter_index_tables.parameter_term_count[q];
            if (parameter_index_tables.parameter_kind[q] < 1 && data.parameter_type_code[q] % 100 == 1) return true;
            q += terms >= 1 ? terms : 1;
        }
    }
    return false;
}

ComponentChange change_system_components(int n)
{
    auto& work = component_change_work;
    const int components = std::min(system_counts.component_count, kMaxComponents);
    if (n < 1 || n > components) return ComponentChange::dependent;
    for (int c = 1; c <= n; ++c) {
        const int s = work.new_component_slot[c];
        if (s < 1 || s > system_counts.last_component_slot) return ComponentChange::dependent;
    }

    for (int k = 1; k <= components; ++k) work.column_order[k] = k;
    const int r = rank_of_new_rows(n, components, 0, 0);
    if (r < n) return ComponentChange::dependent;
    if (r < components) choose_columns_taken_over(n, r, components);

    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (!convert_row(j, n)) return ComponentChange::dependent;
    }
    if (n < components) return ComponentChange::tested;

    commit_change();
    // Also the composition sums and vacancy markers follow the new rows (mode 2).
    update_derived_phase_data(DerivedDataChange::components);
    return ComponentChange::changed;
}

}  // namespace qv
