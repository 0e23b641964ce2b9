// Absent miscibility-gap copies at the present composition of their family nearest the plane.
#include "solver/results/absent_copy_activities.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/row_potential.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

namespace {

using namespace solver;

// Distance of phase p from the plane at its current mole fractions, in RT: sum x_j (mu_j - phi_j).
// False when the model cannot evaluate p there or a constituent holds an absent component.
bool plane_distance(int p, double& distance)
{
    auto& er = equilibrium_results;
    if (compute_solution_gibbs_energy(p, kEvalIteration) != ModelStatus::ok) return false;
    distance = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (er.mole_fraction[j] == 0.0) continue;
        bool absent = false;
        const double phi = row_potential(j, assemblage_state.row_count, absent);
        if (absent) return false;
        distance += er.mole_fraction[j] * (er.species_potential[j] - phi);
    }
    return std::isfinite(distance);
}

// The copies this applies to carry one composition per constituent, in the same layout as their
// family; site fractions, pairs and ordered partners have compositions of their own kind.
bool plain_copy(int p)
{
    return has_copies(p) && !has_partner(p) && !phase_attributes.sublattice_phase[p] && !phase_attributes.quadruplet_phase[p] &&
           equivalent_sublattice_count(p) == 0 && last_constituent(p) > first_constituent(p);
}

}  // namespace

void take_nearest_copy_compositions()
{
    auto& er = equilibrium_results;
    const auto present_sibling = [&er](int p) {
        for (int e = 1; e <= copy_count(p); ++e) {
            if (copy_entry(p, e) != p && er.phase_amount[copy_entry(p, e)] > 0.0) return true;
        }
        return false;
    };
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const double a = er.phase_activity[p];
        if (er.phase_amount[p] != 0.0 || !(a > 0.0 && a < 1.0) || !plain_copy(p) || !present_sibling(p)) continue;
        // The trials evaluate the model in place: a copy left as it was keeps every value bit for bit.
        const EquilibriumResults before = er;
        const int f = first_constituent(p);
        const int width = last_constituent(p) - f;
        double best = -std::log(a);
        int nearest = 0;
        for (int e = 1; e <= copy_count(p); ++e) {
            const int c = copy_entry(p, e);
            if (c == p || !(er.phase_amount[c] > 0.0) || last_constituent(c) - first_constituent(c) != width) continue;
            for (int k = 0; k <= width; ++k) er.mole_fraction[f + k] = er.mole_fraction[first_constituent(c) + k];
            double d = 0.0;
            if (plane_distance(p, d) && d < best) {
                best = d;
                nearest = c;
            }
        }
        if (nearest == 0) {
            er = before;
            continue;
        }
        for (int k = 0; k <= width; ++k) er.mole_fraction[f + k] = er.mole_fraction[first_constituent(nearest) + k];
        double d = 0.0;
        (void)plane_distance(p, d);  // the model's state is that of the composition kept
        const double activity = std::min(1.0, std::exp(-best));
        er.phase_activity[p] = activity;
        for (int k = 0; k <= width; ++k) er.trial_amount[f + k] = er.mole_fraction[f + k] * activity;
    }
}

}  // namespace qv
