// Composition of an active mixture phase refreshed at the current component potentials.
#include "solver/iterations/refresh_phase_composition.hpp"

#include <algorithm>
#include <cmath>

#include "data/sublattice_tables.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/row_potential.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/trial_damping.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

using namespace qv::solver;

constexpr double kStepCap = 1024.0;
constexpr double kDeepestIdealTrace = -700.0;  // ln of the least trace amount of an ideal phase

int mixed_sublattices(int p)
{
    int s = 0;
    for (int l = 1; l <= sublattice_count(p); ++l) {
        if (sublattice_table.sublattice_constituent_count(p, l) > 1) ++s;
    }
    return s;
}

void normalise(int p, double a)
{
    auto& er = equilibrium_results;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j)
        er.mole_fraction[j] = a > 0.0 ? er.trial_amount[j] / a : 0.0;
}

double sum_trial_amounts(int p)
{
    double a = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) a += equilibrium_results.trial_amount[j];
    return a;
}

}  // namespace

void refresh_phase_composition(int p)
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    const int rows = assemblage_state.determined_rows;
    const int first = first_constituent(p);
    const int last = last_constituent(p);
    if (first == last) {
        bool absent = false;
        const double phi = row_potential(first, rows, absent);
        const double d = absent ? -kLnHuge : phi - er.standard_potential[first];
        er.phase_driving_force[p] = d;
        er.phase_activity[p] = std::exp(std::clamp(d, -kLnHuge, kLnHuge));
        er.trial_amount[first] = er.phase_activity[p];
        er.mole_fraction[first] = 1.0;
        return;
    }
    er.phase_driving_force[p] = 0.0;
    // A refresh whose model evaluation turns non-finite (traces a quadruplet phase cannot weigh)
    // leaves the composition it started from, not fractions of zero beside the phase's amounts.
    OneBased<double, kMaxSlots> start_fraction{};
    for (int j = first; j <= last; ++j) start_fraction[j] = er.mole_fraction[j];
    const double start_activity = er.phase_activity[p];
    const auto restore_start = [&]() {
        for (int j = first; j <= last; ++j) {
            er.mole_fraction[j] = start_fraction[j];
            er.trial_amount[j] = start_fraction[j];
        }
        er.phase_activity[p] = start_activity;
    };
    OneBased<double, kMaxSlots> phi{};
    const bool ideal = model_kind(p).is_plain(ModelFamily::idmx) && !has_copies(p) && !has_partner(p);
    mw.constituent_list_count = 0;
    for (int j = first; j <= last; ++j) {
        const bool marked = constituent_code(j) == ConstituentCode::candidate && er.species_amount[j] == 0.0;
        if (!marked) {
            er.trial_amount[j] = er.mole_fraction[j];
            continue;
        }
        bool absent = false;
        phi[j] = row_potential(j, rows, absent);
        if (absent || (iteration_work.held_without_fraction && iteration_work.held_at_zero[j])) {
            er.mole_fraction[j] = 0.0;
            er.trial_amount[j] = 0.0;
            continue;
        }
        mw.constituent_list[++mw.constituent_list_count] = j;
        // An ideal phase's fixed point is exp(phi - G) itself: the passes below only confirm it,
        // where an earlier refresh's amount would have them walk there step by damped step. So
        // that one pass confirms it, a deep trace of an ideal phase takes it too, down to where
        // the amount would no longer be a normal number.
        if (er.trial_amount[j] == 0.0 || er.trial_amount[j] > 1e68 || ideal) {
            const double deepest = ideal ? kDeepestIdealTrace : -kLnHuge;
            er.trial_amount[j] = std::exp(std::clamp(phi[j] - er.standard_potential[j], deepest, -0.5));
        }
    }
    double a = sum_trial_amounts(p);
    er.phase_activity[p] = a;
    normalise(p, a);
    if (mw.constituent_list_count == 0 || !(a > 0.0)) return;

    mw.reseed_count = 0;
    mw.reseed_corner = 0;
    const bool plain = !has_copies(p) && !has_partner(p);
    const int limit = plain ? 750 : 1500;
    const double tolerance = plain ? 1e-7 : 1e-10;
    const bool cap_trial_amounts = mixed_sublattices(p) >= 2;
    TrialDamping damping;
    auto& n = er.trial_amount;
    const auto& x = er.mole_fraction;
    OneBased<double, kMaxSlots> pass_start{};
    OneBased<double, kMaxSlots> pass_change{};
    for (int pass = 1; pass <= limit; ++pass) {
        if (compute_solution_gibbs_energy(p, kEvalIteration) != ModelStatus::ok) return;
        if (model_kind(p).is_plain(ModelFamily::subi)) {
            for (int i = 1; i <= mw.constituent_list_count; ++i) {
                const int j = mw.constituent_list[i];
                bool absent = false;
                if (x[j] > 0.0 && n[j] > 0.0) phi[j] = row_potential(j, rows, absent);
            }
        }
        double r = tolerance;
        double r_prev = 0.0;
        bool moved = false;
        for (int i = 1; i <= mw.constituent_list_count; ++i) {
            const int j = mw.constituent_list[i];
            pass_start[i] = n[j];
            pass_change[i] = 0.0;
            if (!(n[j] > 0.0)) continue;
            const double delta = std::min(phi[j] - er.species_potential[j], kLnHuge);
            double change = delta <= -kLnHuge ? -n[j] : std::exp(delta) * x[j] - n[j];
            if (change > 0.0) change = std::min(change, n[j] * damping.v);
            if (change < 0.0) change = std::max(change, -n[j] * damping.c);
            const double before = n[j];
            pass_change[i] = change;
            n[j] += change;
            if (!cap_trial_amounts && std::fabs(change) > tolerance * before) moved = true;
            const double previous = iteration_work.amount_change[j];
            if (n[j] > 0.0 && std::fabs(change) >= n[j] * std::fabs(r)) {
                r = change / n[j];
                r_prev = previous;
            }
            iteration_work.amount_change[j] = change;
        }
        if (cap_trial_amounts) {
            for (int i = 1; i <= mw.constituent_list_count; ++i) {
                const int j = mw.constituent_list[i];
                // Judged after the cap: a supersaturated end member held there rises every pass
                // and is cut back every pass, and would keep the passes going to their limit.
                const double step = n[j] > 1.25 ? 1.25 - pass_start[i] : pass_change[i];
                n[j] = std::min(n[j], 1.25);
                if (std::fabs(step) > tolerance * pass_start[i]) moved = true;
            }
        }
        a = sum_trial_amounts(p);
        if (!std::isfinite(a)) {
            restore_start();
            return;
        }
        er.phase_activity[p] = a;
        normalise(p, a);
        if (!(a > 0.0)) return;
        if ((pass >= 2 || ideal) && !moved) return;
        update_trial_damping(damping, r, r_prev, kStepCap);
    }
}

}  // namespace qv
