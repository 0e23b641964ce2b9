// Composition comparison of two phases with the same constituent layout.
#include "solver/assemblage/same_phase_composition.hpp"

#include <cmath>

#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

// Compares the mole fractions of two phases position by position, and on request hands the
// activity of the second to the first once they agree.
bool phase_fractions_all_zero(int p)
{
    for (int j = solver::first_constituent(p); j <= solver::last_constituent(p); ++j) {
        if (equilibrium_results.mole_fraction[j] != 0.0) return false;
    }
    return true;
}

bool same_phase_composition(int a, int b, double t, CompositionComparison mode)
{
    // An a without a composition matches whatever b holds; this return comes before the activity
    // step, so a keeps its own activity.
    if (phase_fractions_all_zero(a)) return true;
    const auto& x = equilibrium_results.mole_fraction;
    const int fa = solver::first_constituent(a);
    const int fb = solver::first_constituent(b);
    for (int i = 0; i <= solver::last_constituent(a) - fa; ++i) {
        // The negated less-than makes a NaN difference, or one of exactly t, count as unequal.
        if (!(std::fabs(x[fa + i] - x[fb + i]) < t)) return false;
    }
    if (mode == CompositionComparison::take_activity) equilibrium_results.phase_activity[a] = equilibrium_results.phase_activity[b];
    return true;
}

}  // namespace qv
