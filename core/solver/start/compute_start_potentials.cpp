// Start potentials: basis constituents at their start compositions, potential rows fixed.
#include "solver/start/compute_start_potentials.hpp"

#include <cmath>

#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

// Turns the chosen basis and its row amounts into component potentials. With solution constituents
// present, the amounts first give phase totals and mole fractions, overwriting the previous ones.
// The basis species' potentials then form the right-hand side of a linear system, from which the
// fixed potentials are subtracted before elimination and back-substitution fill
// linear_solver_work.solution.
void set_basis_compositions(const OneBased<double, kMaxComponents>& amounts)
{
    const SystemCounts& c = system_counts;
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    OneBased<int, kMaxMixturePhases> counter{};
    for (int j = 1; j <= c.mixture_constituent_count; ++j) r.mole_fraction[j] = 0.0;
    for (int p = 1; p <= c.mixture_phase_count; ++p) r.phase_amount[p] = 0.0;
    auto carries = [&](int k) {
        const int j = s.basis_species[k];
        return j >= 1 && j < c.first_condensed_constituent && amounts[k] > 0.0;
    };
    // Totals must be complete before the next pass divides by them: amounts 1 and 3 in one phase
    // give fractions 0.25 and 0.75.
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        if (!carries(k)) continue;
        const int p = group_of(s.basis_species[k]);
        r.phase_amount[p] = cut_sum(r.phase_amount[p] + amounts[k], amounts[k], 1e10);
    }
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const int j = s.basis_species[k];
        if (carries(k)) {
            const int p = group_of(j);
            ++counter[p];
            r.mole_fraction[j] = amounts[k] / r.phase_amount[p];
        }
        // Set even for a species without an amount, because the caller reads a potential for each
        // free row.
        if (j >= 1) r.species_potential[j] = r.standard_potential[j];
    }
    // A lone basis constituent keeps its standard potential unless extra_value_phase asks for the
    // model.
    for (int p = 1; p <= c.mixture_phase_count; ++p) {
        if (counter[p] > 1 || (counter[p] == 1 && phase_header_data.extra_value_phase[p])) {
            (void)compute_solution_gibbs_energy(p, kEvalIteration);  // unbuilt models are refused before the solver runs
        }
    }
}

}  // namespace

void compute_start_potentials(const OneBased<double, kMaxComponents>& amounts)
{
    const SystemCounts& c = system_counts;
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    LinearSolverWork& w = linear_solver_work;
    if (!has_solution_constituents()) {
        for (int j = 1; j <= c.species_count; ++j) r.species_potential[j] = r.standard_potential[j];
    } else {
        set_basis_compositions(amounts);
    }
    const int first = s.first_free_row;
    const int last = s.row_count;
    // Each row equates its species' potential with the stoichiometric sum of component potentials.
    // Its basis species must already be chosen, as j indexes the tables directly.
    for (int k = first; k <= last; ++k) {
        const int j = s.basis_species[k];
        w.b(k) = r.species_potential[j];
        for (int col = 1; col <= last; ++col) w.a(k, col) = s.a(j, col);
    }
    for (int k = 1; k <= calculation_control.potential_condition_count; ++k) {
        const int j = s.basis_species[k];
        double pi = r.standard_potential[j] + s.row_value[k];
        // For a gas, ln P is taken off, with P in the user's unit: P = 10 lowers pi by 2.303.
        if (j <= c.gas_constituent_count) pi -= std::log(calculation_control.pressure * internal_to_user(UnitKind::pressure));
        w.solution[k] = pi;
        // A fixed potential is a known term, so it moves to the right-hand side filled above.
        for (int i = first; i <= last; ++i) w.b(i) -= s.a(s.basis_species[i], k) * pi;
    }
    if (last < first) return;
    for (int k = first; k <= last; ++k) {
        w.unknown_order[k] = k;
        // Scales are taken only after the fixed terms have left w.b.
        w.row_scale[k] = std::fabs(w.b(k));
    }
    for (int k = first; k <= last; ++k) eliminate_pivot_column(EliminationStep::solve, first, k, last, last, kSolveCut);
    for (int k = last; k >= first; --k) {
        const double d = w.a(k, k);
        if (d == 0.0) continue;  // the row keeps its previous potential
        const double x = w.b(k) / d;
        // Going through unknown_order puts x at its own component even if elimination reorders the
        // unknowns.
        w.solution[w.unknown_order[k]] = x;
        for (int i = first; i < k; ++i) {
            const double term = w.a(i, k) * x;
            const double t = w.b(i) - term;
            // A remainder below |term| / kSolveCut counts as cancellation residue and becomes 0.
            w.b(i) = std::fabs(t) * kSolveCut < std::fabs(term) ? 0.0 : t;
        }
    }
}

}  // namespace qv
