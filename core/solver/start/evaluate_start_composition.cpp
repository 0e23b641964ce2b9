// Damped fixed-point iteration of a phase's constituent amounts in the field of the potentials,
// finished at its first convergence (a start value, not a driving force).
#include "solver/start/evaluate_start_composition.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/anderson_mixing.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

constexpr double kIncreaseCap = 1.0;                                // v_max
constexpr double kDecreaseCap = kIncreaseCap / (kIncreaseCap + 1);  // w_max
constexpr double kAmountCap = 1.25;  // of a constituent of a phase with two or more mixed sublattices
// A quadruplet melt's start: its passes are its dearest evaluations, and the iterations refine
// a start far below this tolerance anyway. Below kMinorShare of the phase a constituent falls
// to its field amount at once rather than by a third a pass: the clamped start amounts leave
// major quadruplets nearly equal, and one the field puts far lower took most of the passes.
constexpr double kQuadrupletStartTolerance = 1e-3;
constexpr double kMinorShare = 0.3;
// An undamped pass that moves no constituent by more than kQuadrupletSettledShare of the phase,
// nor by more than kQuadrupletTraceChange of itself, also ends the start: the iterations' first
// steps settle the traces, and a melt's last passes moved them alone. A trace left moving by half
// of itself sent a salt join's face to another basin. Damped passes, where the major quadruplets
// still crawl, stop only at the tolerance (stopped earlier, a three-cation melt failed with 701).
constexpr double kQuadrupletSettledShare = 1e-3;
constexpr double kQuadrupletTraceChange = 0.25;
// Passes that have not settled by then swing (some 1 % a pass, the mixing against the cap);
// further passes only choose another point of the swing.
constexpr int kQuadrupletStartPasses = 100;

// Field potential of j; `absent` when j holds a component whose potential is the absent marker.
double field_potential(int j, bool& absent)
{
    const AssemblageState& s = assemblage_state;
    absent = false;
    double sum = 0.0;
    for (int k = 1; k <= s.row_count; ++k) {
        const double a = s.a(j, k);
        if (a == 0.0) continue;
        const double x = linear_solver_work.solution[k];
        if (x == kSmallestKept) absent = true;
        sum += a * x;
    }
    return sum;
}

int multi_constituent_sublattices(int p)
{
    if (!model_kind(p).in(ModelGroup::sub)) return 0;
    int count = 0;
    for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
        if (sublattice_table.sublattice_constituent_count(p, s) > 1) ++count;
    }
    return count;
}

void single_constituent(int j)
{
    EquilibriumResults& r = equilibrium_results;
    bool absent = false;
    const double phi = field_potential(j, absent);
    const double d = absent ? -kLnHuge : phi - r.standard_potential[j];
    r.phase_activity[group_of(j)] = std::exp(d);
    r.trial_amount[j] = std::exp(d);
    r.mole_fraction[j] = 1.0;
}

// What one pass hands to the next once a damped pass has emptied the mixing history: a pass
// that finds it as it was six passes before (the damping cycles in up to three) repeats the
// cycle to the pass limit, so the passes jump to the last one with the state of the limit.
class PassCycle {
public:
    static constexpr int kSpan = 6;

    // Records the state at the end of `pass` and returns the pass to end with.
    int end_pass(int pass, int limit, int first, int last, double v, double c, int damping, bool damped)
    {
        const EquilibriumResults& r = equilibrium_results;
        State& now = states_[static_cast<std::size_t>(pass % kSpan)];
        const bool repeats = damped && recorded_ >= kSpan && now.v == v && now.c == c && now.damping == damping &&
                             same(now, first, last);
        for (int j = first; j <= last; ++j) {
            const auto i = static_cast<std::size_t>(j);
            now.amount[i] = r.trial_amount[j];
            now.change[i] = iteration_work.amount_change[j];
            now.potential[i] = r.species_potential[j];
        }
        now.v = v;
        now.c = c;
        now.damping = damping;
        recorded_ = damped ? recorded_ + 1 : 0;
        return repeats ? pass + (limit - pass) % kSpan : limit;
    }

private:
    // Indexed by slot; left unset until written (only written states are compared).
    struct State {
        std::array<double, kMaxSlots + 1> amount;
        std::array<double, kMaxSlots + 1> change;
        std::array<double, kMaxSlots + 1> potential;
        double v = 0.0;
        double c = 0.0;
        int damping = -1;
    };

    static bool same(const State& s, int first, int last)
    {
        const EquilibriumResults& r = equilibrium_results;
        const auto& change = iteration_work.amount_change;
        for (int j = first; j <= last; ++j) {
            const auto i = static_cast<std::size_t>(j);
            if (s.amount[i] != r.trial_amount[j] || s.change[i] != change[j] || s.potential[i] != r.species_potential[j]) {
                return false;
            }
        }
        return true;
    }

    std::array<State, kSpan> states_;
    int recorded_ = 0;  // damped passes in a row
};

// True when no amount moved by more than rounding in the pass that began at `before`.
bool at_fixed_point(const OneBased<std::int32_t, kMaxConstituents>& list, int count, const OneBased<double, kMaxSlots>& before)
{
    constexpr double kRounding = 1e-13;
    const EquilibriumResults& r = equilibrium_results;
    for (int i = 1; i <= count; ++i) {
        const double n = r.trial_amount[list[i]];
        if (std::fabs(n - before[i]) > kRounding * n) return false;
    }
    return true;
}

}  // namespace

void evaluate_start_composition(int p)
{
    EquilibriumResults& r = equilibrium_results;
    MinimiserWork& m = minimiser_work;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    if (first == last) {
        single_constituent(first);
        return;
    }
    const int sublattices = multi_constituent_sublattices(p);

    OneBased<double, kMaxSlots> field{};  // phi_j: the potential of j in the field of the component rows
    m.constituent_list_count = 0;
    for (int j = first; j <= last; ++j) {
        bool takes_part = r.mole_fraction[j] > 0.0 || phase_status.constituent_code[j] == ConstituentCode::candidate;
        bool absent = false;
        const double phi = field_potential(j, absent);
        if (takes_part && absent) {
            r.mole_fraction[j] = 0.0;
            r.trial_amount[j] = 0.0;
            takes_part = false;
        }
        m.removal_excluded[j] = takes_part;
        if (!takes_part) {
            r.trial_amount[j] = r.mole_fraction[j];
            continue;
        }
        m.constituent_list[++m.constituent_list_count] = j;
        field[j] = phi;
        if (r.trial_amount[j] == 0.0 || r.trial_amount[j] > 1e68) {
            r.trial_amount[j] = std::exp(std::clamp(phi - r.standard_potential[j], -kLnHuge, -0.5));
        }
    }
    if (m.constituent_list_count == 0) return;

    auto normalise = [&]() {
        double total = 0.0;
        for (int j = first; j <= last; ++j) total += r.trial_amount[j];
        r.phase_activity[p] = total;
        for (int j = first; j <= last; ++j) r.mole_fraction[j] = total > 0.0 ? r.trial_amount[j] / total : 0.0;
    };
    normalise();

    const bool plain = phase_copy_table.copy_count[p] == 0 && phase_copy_table.order_partner[p] <= 0;
    const bool quadruplet = plain && phase_attributes.quadruplet_phase[p];
    const int pass_limit = quadruplet ? kQuadrupletStartPasses : plain ? 750 : 1500;
    const double tolerance = quadruplet ? kQuadrupletStartTolerance : plain ? 1e-7 : 1e-10;
    double v = 0.5;
    double c = 1.0 / 3.0;
    int damping = 0;
    // Undamped passes of a phase without copies or partner are mixed (see AndersonMixing).
    AndersonMixing mixing;
    OneBased<double, kMaxSlots> pass_amount{};
    OneBased<double, kMaxSlots> pass_change{};

    PassCycle cycle;
    int last_pass = pass_limit;
    for (int pass = 1; pass <= last_pass; ++pass) {
        (void)compute_solution_gibbs_energy(p, kEvalIteration);  // unbuilt models are refused before the solver runs
        if (model_kind(p).is_plain(ModelFamily::subi)) {
            for (int i = 1; i <= m.constituent_list_count; ++i) {
                const int j = m.constituent_list[i];
                bool absent = false;
                if (r.mole_fraction[j] > 0.0 && r.trial_amount[j] > 0.0) field[j] = field_potential(j, absent);
            }
        }
        const double a_p = r.phase_activity[p];
        if (phase_evaluation_flags.multi_sublattice_flag[p] && m.constituent_list_count >= 2 && v != 1.0) {
            bool above = false;
            for (int i = 1; i <= m.constituent_list_count && v > 1.0; ++i) {
                const int j = m.constituent_list[i];
                above = above || r.mole_fraction[j] * a_p > r.trial_amount[j] * (1.0 + v);
            }
            if (v < 1.0 || !above) {
                for (int i = 1; i <= m.constituent_list_count; ++i) {
                    const int j = m.constituent_list[i];
                    r.trial_amount[j] = r.mole_fraction[j] * a_p;
                }
            }
        }

        double tracked = tolerance;
        double tracked_previous = 0.0;
        bool undamped = plain;
        double free_change = 0.0;  // the largest relative change of an amount not held at the cap
        double largest_share_change = 0.0;  // the same, relative to the phase
        for (int i = 1; i <= m.constituent_list_count; ++i) {
            const int j = m.constituent_list[i];
            double& n = r.trial_amount[j];
            pass_amount[i] = n;
            pass_change[i] = 0.0;
            if (n <= std::max(a_p, 1.0) * 1e-75) {
                n = 0.0;
                undamped = false;
                continue;
            }
            const double delta = std::min(field[j] - r.species_potential[j], kLnHuge);
            double change = delta <= -kLnHuge ? -n : std::exp(delta) * r.mole_fraction[j] - n;
            const double full = change;
            if (change > 0.0) change = std::min(change, n * v);
            const bool falls_at_once = quadruplet && n < kMinorShare * a_p;
            if (change < 0.0 && !falls_at_once) change = std::max(change, -n * c);
            undamped = undamped && change == full;
            const bool held_at_cap = sublattices >= 2 && n >= kAmountCap && change > 0.0;
            if (!held_at_cap) {
                free_change = std::max(free_change, std::fabs(change) / (n + change));
                if (quadruplet) largest_share_change = std::max(largest_share_change, std::fabs(change) / a_p);
            }
            pass_change[i] = change;
            n += change;
            const double previous = iteration_work.amount_change[j];
            const double size = std::fabs(change);
            const bool skip = (tracked > 0.0 && size < n * tracked) || (size == n * tracked && previous * tracked <= 0.0);
            if (!skip && n > 0.0) {
                tracked = change / n;
                tracked_previous = previous;
            }
            iteration_work.amount_change[j] = change;
        }
        // The forces above decide convergence; a mixed pass only moves the amounts further along.
        mixing.mix_pass(undamped, m.constituent_list, m.constituent_list_count, pass_amount, pass_change, r.trial_amount);
        if (sublattices >= 2) {
            for (int i = 1; i <= m.constituent_list_count; ++i) {
                double& n = r.trial_amount[m.constituent_list[i]];
                n = std::min(n, kAmountCap);
            }
        }
        double total = 0.0;
        for (int j = first; j <= last; ++j) total += r.trial_amount[j];
        r.phase_activity[p] = total;
        for (int j = first; j <= last; ++j) r.mole_fraction[j] = total > 0.0 ? r.trial_amount[j] / total : 0.0;

        // Converged: no constituent changed by more than the tolerance (from the second pass on).
        if (tracked == tolerance && pass >= 2) return;
        // A supersaturated melt whose amounts are clipped every pass never meets the tolerance,
        // but once the others stop moving every further pass repeats this one to rounding.
        if (sublattices >= 2 && at_fixed_point(m.constituent_list, m.constituent_list_count, pass_amount)) return;
        // A quadruplet melt's amounts held at the cap stand still; the others decide its start.
        if (quadruplet && sublattices >= 2 && pass >= 2 && free_change <= tolerance) return;
        if (quadruplet && undamped && pass >= 2 && largest_share_change <= kQuadrupletSettledShare &&
            std::fabs(tracked) <= kQuadrupletTraceChange) {
            return;
        }

        if (tracked_previous == 0.0) {
            damping = 0;
        } else if (tracked_previous * tracked <= 0.0) {
            v *= damping == 3 ? 0.525 : 0.5;
            c = v / (v + 1.0);
            damping = 6;
        } else if (damping == 1 || damping == 3) {
            if (v >= kIncreaseCap) {
                v = kIncreaseCap;
                c = kDecreaseCap;
                damping += 1;
            } else {
                v *= damping == 3 ? 2.2 : 2.0;
                c = v / (v + 1.0);
                damping += 2;
            }
        } else if (damping == 2) {
            damping = 4;
        } else {
            if (v > kIncreaseCap) c = kDecreaseCap;
            v = std::min(v, kIncreaseCap);
            damping = 1;
        }
        if (last_pass == pass_limit) last_pass = cycle.end_pass(pass, pass_limit, first, last, v, c, damping, !undamped);
    }
}

}  // namespace qv
