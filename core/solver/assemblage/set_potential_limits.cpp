// Potentials of the component rows that the active assemblage leaves open, from pure-phase limits.
#include "data/constituent_view.hpp"
#include "solver/assemblage/set_potential_limits.hpp"

#include <cmath>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/assemblage/compute_phase_driving_forces.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// Settles the component potentials that the active assemblage leaves open by moving them onto
// stability limits of inactive pure phases. Each round gathers limits per open row, chooses one
// row, closes it and records the species that set its potential; the next round works with the
// potential just fixed. The rounds share the solution vector, the limits in iteration_work and the
// pinned list of assemblage_state. Pinned species and closed rows drop out of later rounds, which
// brings the loop to an end.
double& potential(int k) { return linear_solver_work.solution[k]; }

// Potential of row r at which species j would just be stable, the other rows as they are.
double critical_potential(int j, int r)
{
    const auto& as = assemblage_state;
    const double kept = potential(r);
    // Row r is zeroed so that its present value, possibly kHuge, takes no part in the sum. With
    // standard potential -10, coefficients 1 and 2, the other potential -4 and r the second row, d
    // = 10 - 4 = 6 and the result is -3, as -4 + 2 * (-3) = -10. The coefficient in row r must not
    // be 0.
    potential(r) = 0.0;
    double d = -equilibrium_results.standard_potential[j];
    for (int k = 1; k <= as.row_count; ++k) d += as.a(j, k) * potential(k);
    potential(r) = kept;
    return -d / as.a(j, r);
}

bool is_pinned(int j)
{
    const auto& as = assemblage_state;
    for (int i = 1; i <= as.pinned_count; ++i) {
        if (as.pinned_species[i] == j) return true;
    }
    return false;
}

// The pinned list holds one species per component row; a row closed twice replaces nothing.
void pin(int j)
{
    auto& as = assemblage_state;
    if (as.pinned_count < kMaxComponents) as.pinned_species[++as.pinned_count] = j;
}

// Acts on the newest entry, so it belongs after the pin() of the row being closed.
void replace_last_pin(int j)
{
    auto& as = assemblage_state;
    if (as.pinned_count > 0) as.pinned_species[as.pinned_count] = j;
}

// The target phase of a formation or precipitation target.
int target_phase()
{
    const auto& cc = calculation_control;
    return (cc.target.is(TargetKind::precipitation) || cc.target.is(TargetKind::formation)) ? cc.target_index : 0;
}

// Gives 0 when there is no target phase, when that phase has no species, or when the species is
// not withheld; close_row then skips its target test.
int target_species()
{
    const int t = target_phase();
    if (t <= 0) return 0;
    const int s = phase_status.species_of_phase[t];
    return (s > 0 && is_withheld(constituent_code(s))) ? s : 0;
}

void collect_limits(int f, int m, bool all_finite)
{
    auto& w = iteration_work;
    const auto& as = assemblage_state;
    const int target = target_phase();
    for (int ph = system_counts.first_phase; ph <= system_counts.phase_count; ++ph) {
        if (!is_pure_phase(ph)) continue;
        const int j = phase_status.species_of_phase[ph];
        // The target phase sets no limit itself; close_row weighs its species against the limits
        // found here.
        if (j == 0 || ph == target) continue;
        if (shown_status(j) != ' ' || !is_withheld(constituent_code(j)) || is_pinned(j)) continue;
        int n = 0;
        int r = 0;
        for (int k = f; k <= m; ++k) {
            if (!w.row_open[k] || as.a(j, k) == 0.0) continue;
            ++n;
            // Among the open rows the species contains, the limit goes to the one of lowest
            // potential, the later row on a tie: potentials -5, -8, -8 in rows 2, 3, 4 give row 4.
            if (r == 0 || potential(k) <= potential(r)) r = k;
        }
        // A species in several open rows needs the potentials of the others, so it is passed over
        // when a proposed potential was kHuge.
        if (n == 0 || (n > 1 && !all_finite)) continue;
        const double c = critical_potential(j, r);
        if (c == 0.0) continue;
        // With a positive coefficient the species becomes stable above c, so the smallest c is the
        // upper limit; a negative coefficient reverses this and the largest c is the lower limit.
        // Equal values keep the species found first.
        if (as.a(j, r) >= 0.0 && c < w.upper_limit[r]) {
            w.upper_limit[r] = c;
            w.upper_limit_species[r] = j;
        }
        if (as.a(j, r) < 0.0 && c > w.lower_limit[r]) {
            w.lower_limit[r] = c;
            w.lower_limit_species[r] = j;
        }
    }
}

int choose_row(int f, int m)
{
    auto& w = iteration_work;
    double top = -kHuge;
    int chosen = 0;
    int with_both = 0;
    for (int k = f; k <= m; ++k) {
        // Rows limited from both sides take precedence; one-sided rows are considered when there
        // are none. Closed rows have no limit species and drop out here.
        if (w.lower_limit_species[k] == 0 || w.upper_limit_species[k] == 0) continue;
        ++with_both;
        top = std::fmax(top, std::fmax(w.lower_limit[k], w.upper_limit[k]));
        if (w.lower_limit[k] == top || w.upper_limit[k] == top) chosen = k;
    }
    if (chosen == 0) {
        top = -kHuge;
        for (int k = f; k <= m; ++k) {
            if (w.lower_limit_species[k] != 0 && w.lower_limit[k] > top) {
                top = w.lower_limit[k];
                chosen = k;
            } else if (w.upper_limit_species[k] != 0 && w.upper_limit[k] > top) {
                top = w.upper_limit[k];
                chosen = k;
            }
        }
    }
    // With two or more two-sided rows, the limit that holds top clears the species of the opposite
    // side. Limits -9 and -4 in one row and -12 and -6 in another give top -4: the first row is
    // chosen and its lower species is cleared.
    if (chosen != 0 && with_both >= 2) {
        if (top == w.lower_limit[chosen]) w.upper_limit_species[chosen] = 0;
        if (top == w.upper_limit[chosen]) w.lower_limit_species[chosen] = 0;
    }
    return chosen;
}

void close_row(int r)
{
    auto& w = iteration_work;
    const auto& as = assemblage_state;
    // The row closes even when its potential already lies within the limits and nothing is pinned.
    w.row_open[r] = false;
    const int l_species = w.lower_limit_species[r];
    const int u_species = w.upper_limit_species[r];
    const double lower = w.lower_limit[r];
    const double upper = w.upper_limit[r];
    const double p = potential(r);
    const int t = target_species();
    // With limits -9 and -7, a potential of -5 satisfies the lower one and comes down to -7, while
    // -10 goes up to -9. A kHuge potential is undetermined and takes the lower limit if there is
    // one.
    if (l_species == 0 || (p != kHuge && lower <= p)) {
        if (!(u_species > 0 && upper < p)) return;
        pin(u_species);
        potential(r) = upper;
        if (l_species > 0 && t > 0 && as.a(t, r) > 0.0) {
            const double x = critical_potential(t, r);
            potential(r) = x;
            // The target's own critical potential x stays only if it coincides with the upper
            // limit and not with the lower, within a relative 1e-10. With limits -9 and -7, x = -8
            // moves the pin and the potential to -9.
            if (!(std::fabs(x - upper) <= 1e-10 * std::fabs(upper) && std::fabs(x - lower) >= 1e-10 * std::fabs(lower))) {
                replace_last_pin(l_species);
                potential(r) = lower;
            }
        }
        return;
    }
    pin(l_species);
    potential(r) = lower;
    // Mirror case for a target with a negative coefficient: x stays if it matches the lower limit
    // alone, otherwise the upper side takes the pin.
    if (t > 0 && as.a(t, r) < 0.0 && u_species > 0) {
        const double x = critical_potential(t, r);
        potential(r) = x;
        if (std::fabs(x - lower) <= 1e-10 * std::fabs(lower)) {
            if (std::fabs(x - upper) < 1e-10 * std::fabs(upper)) {
                replace_last_pin(u_species);
                potential(r) = upper;
            }
        } else {
            replace_last_pin(u_species);
            potential(r) = upper;
        }
    }
}

// With one open row, a trial candidate that would form at the pinned side moves the pin across.
void test_single_row_candidates(int f)
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    for (int i = w.simple_candidate_last + 1; i <= w.trial_candidate_last; ++i) {
        const int p = as.phase_list[i];
        // A driving force of -1 marks a candidate to test; the marker is put back afterwards, so
        // the evaluation leaves no result behind and a later call can test it again.
        if (er.phase_driving_force[p] != -1.0) continue;
        compute_phase_driving_forces(i, i, DrivingForces::each_phase, as.row_count);
        if (er.phase_driving_force[p] >= 1e-10) {
            const int pinned = as.pinned_species[as.pinned_count];
            if (w.upper_limit_species[f] != 0 && pinned == w.lower_limit_species[f]) {
                replace_last_pin(w.upper_limit_species[f]);
                potential(f) = w.upper_limit[f];
            } else if (w.lower_limit_species[f] != 0 && pinned == w.upper_limit_species[f]) {
                replace_last_pin(w.lower_limit_species[f]);
                potential(f) = w.lower_limit[f];
            }
        }
        er.phase_activity[p] = 0.0;
        er.phase_driving_force[p] = -1.0;
    }
}

}  // namespace

void set_potential_limits()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    const int f = as.first_free_row;
    const int m = as.row_count;
    bool all_finite = true;
    for (int k = f; k <= m; ++k) {
        potential(k) = w.proposed_potential[k];
        w.lower_limit[k] = -kHuge;
        w.upper_limit[k] = kHuge;
        w.row_open[k] = true;
        if (w.proposed_potential[k] == kHuge) all_finite = false;
    }
    for (;;) {
        // Only the species are cleared. The limit values carry over, so a later round needs a
        // strictly tighter limit to name a species again.
        for (int k = f; k <= m; ++k) {
            w.lower_limit_species[k] = 0;
            w.upper_limit_species[k] = 0;
        }
        collect_limits(f, m, all_finite);
        const int r = choose_row(f, m);
        if (r == 0) break;
        close_row(r);
        if (f == m && w.simple_candidate_last < w.trial_candidate_last && as.pinned_count == 1)
            test_single_row_candidates(f);
        bool limited = false;
        for (int k = f; k <= m; ++k) {
            // A row still undetermined forgets the limits found this round, so that the next round
            // can set them afresh from the potentials fixed meanwhile.
            if (potential(k) == kHuge) {
                if (w.lower_limit_species[k] != 0) w.lower_limit[k] = -kHuge;
                if (w.upper_limit_species[k] != 0) w.upper_limit[k] = kHuge;
            }
            if (w.lower_limit_species[k] != 0 || w.upper_limit_species[k] != 0) limited = true;
        }
        if (!limited) break;
    }
    if (!all_finite) {
        for (int k = f; k <= m; ++k) {
            if (potential(k) == kHuge) potential(k) = kTiny;
        }
    }
    as.first_free_row = calculation_control.potential_condition_count + 1;
}

}  // namespace qv
