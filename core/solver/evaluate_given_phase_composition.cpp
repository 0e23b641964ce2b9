// A caller's composition of a mixture phase in the minimiser's representation, with its molar properties.
#include "solver/evaluate_given_phase_composition.hpp"

#include "models/magnetic.hpp"
#include "properties/partial_properties.hpp"
#include "solver/equilibrium_results.hpp"
#include "solver/partial_property.hpp"
#include "solver/result_work.hpp"
#include "solver/solver_view.hpp"

namespace qv {

// Rewrites the fractions a caller left in mole_fraction as normalised ones, in place, then forms
// each molar property of phase p as the fraction-weighted sum of its constituents' partial
// properties. Normalising comes first because those sums take the fractions as weights; a magnetic
// phase gets its contribution last.
void evaluate_given_phase_composition(int p)
{
    using namespace qv::solver;
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    const int f = first_constituent(p);
    const int l1 = last_species_constituent(p);
    const int l2 = listed_last_constituent(p);
    const int l3 = last_constituent(p);
    double s = 0.0;
    if (model_is(p, " QUSL") || is_set(phase_attributes.pair_fraction_phase[p]) ||
        is_set(phase_attributes.quadruplet_phase[p])) {
        // The charge field carries the formula factor of these constituents.
        for (int j = f; j <= l1; ++j) x[j] *= species_table.charge[j];
        for (int j = f; j <= l2; ++j) s += x[j];
        er.phase_driving_force[p] = s;
    } else {
        // The divisor is whatever phase_driving_force already holds, so it must be set before the
        // call.
        s = er.phase_driving_force[p];
    }
    if (s != 0.0) {
        for (int j = f; j <= l2; ++j) x[j] /= s;
    }
    // On failure the phase's molar properties keep their earlier values and the magnetic step is
    // skipped.
    if (compute_partial_properties(0, f, l3, 2) != ModelStatus::ok) return;
    for (int k = 1; k <= kPropertyCount; ++k) {
        double sum = 0.0;
        for (int j = f; j <= l3; ++j) sum += x[j] * partial_property(k, j);
        result_work.phase_molar_property(p, k) = sum;
    }
    if (is_magnetic_phase(p)) compute_magnetic_contribution(p, 1);
}

}  // namespace qv
