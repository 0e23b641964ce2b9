// Choice of the one inactive phase whose addition to the converged assemblage gains most.
#include "solver/assemblage/change_phase_assemblage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/assemblage/check_miscibility_copies_merged.hpp"
#include "solver/assemblage/compute_phase_driving_forces.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/assemblage/record_assemblage_signature.hpp"
#include "solver/shared/row_potential.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/assemblage/seed_miscibility_gap_copies.hpp"
#include "solver/assemblage/set_potential_limits.hpp"
#include "solver/shared/solve_potential_system.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/start/constituent_rank.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"
#include "solver/shared/trial_damping.hpp"
#include "solver/start/swap_component_rows.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// Decides, once the amounts of the active phases have settled, which inactive phase to add next,
// and leaves the choice in phase_to_add. change_phase_assemblage first lets trial_candidates solve
// single-phase trials, whose outcomes evaluate_trial_candidates turns into driving forces;
// choose_mixture_phase and choose_pure_phase then compete through the shared best_gain. The trials
// work in place on the solver's component potentials, amounts and row order, so the sequence of
// saving, trying, evaluating, choosing and restoring matters. Trials of simple ideal phases can be
// replayed from stored inputs and outputs instead of being iterated again.
double& potential(int k) { return linear_solver_work.solution[k]; }

// Driving force of species j over all component rows (ln 1e-75 with an absent component).
double species_driving_force(int j)
{
    bool absent = false;
    const double phi = row_potential(j, assemblage_state.row_count, absent);
    return absent ? -kLnHuge : phi - equilibrium_results.standard_potential[j];
}

// Rows exchanged during a phase trial take their potentials and proposed potentials along.
void exchange_rows(int r, int k)
{
    swap_component_rows(r, k);
    std::swap(potential(r), potential(k));
    std::swap(iteration_work.proposed_potential[r], iteration_work.proposed_potential[k]);
}

bool is_first_copy(int p) { return p <= copy_entry(p, 1); }

bool is_leading_copy(int p)
{
    if (!has_copies(p)) return true;
    const int a = copy_entry(p, 1);
    const int b = copy_entry(p, 2);
    const PhaseClass cp = phase_class(p);
    // A phase of candidate class or above leads at once when both other copies already take part.
    // Otherwise the lowest number among the copies of p's class leads, and a phase taking part
    // gives way to a candidate copy. Of the candidates 4, 5 and 6 that is 4.
    if (cp >= kPhaseCandidate && phase_class(a) == kPhaseTakesPart && phase_class(b) == kPhaseTakesPart) return true;
    return (phase_class(b) != cp || p <= b) && (phase_class(a) != cp || p <= a) &&
           (cp != kPhaseTakesPart || (phase_class(a) != kPhaseCandidate && phase_class(b) != kPhaseCandidate));
}

// State of the trials of one call.
struct TrialMemory {
    double lowest_potential = kHuge;
    int remembered = 0;
    int rejected_first_copies = 0;
    int accepted_first_copies = 0;
    DampingState damping_mode = DampingState::reset;  // carried from trial to trial; starts defined
};

// Rows the listed constituents leave untouched move behind the others; false rejects.
bool test_rows_and_rank(int p)
{
    auto& as = assemblage_state;
    const auto& mw = minimiser_work;
    const int d = as.determined_rows;
    int k = as.row_count;
    int r = d + 1;
    while (r <= k) {
        bool positive = false;
        bool negative = false;
        for (int i = 1; i <= mw.constituent_list_count; ++i) {
            const double a = as.a(mw.constituent_list[i], r);
            if (a > 0.0) positive = true;
            if (a < 0.0) negative = true;
        }
        if (!positive && !negative) {
            if (r < k) exchange_rows(r, k);
            --k;
            r = d + 1;
            continue;
        }
        // Positive amounts can cancel in a row holding both signs but not in one holding a single
        // sign: coefficients 1 and 2 sum above zero whatever the amounts.
        if (positive != negative) return false;
        ++r;
    }
    // With 2 determined rows, k = 5 and a rank of 2, rank_rows is 4 and falls short of k; the
    // tests below then decide whether the trial goes on.
    as.rank_rows = d + species_rank(mw.constituent_list, mw.constituent_list_count, d + 1, k);
    if (as.rank_rows >= k) return true;
    bool spans = false;
    // One constituent must have a coefficient in each of the rows from rank_rows to k, or the
    // phase is rejected.
    for (int i = 1; i <= mw.constituent_list_count && !spans; ++i) {
        spans = true;
        for (int row = as.rank_rows; row <= k; ++row) {
            if (as.a(mw.constituent_list[i], row) == 0.0) spans = false;
        }
    }
    if (!spans) return false;
    const auto& er = equilibrium_results;
    for (int row = as.rank_rows; row <= k; ++row) {
        bool elsewhere = false;
        for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count && !elsewhere; ++q) {
            if (q == p) continue;
            for (int j = first_constituent(q); j <= last_constituent(q); ++j) {
                if (ranks_with_phase(er.constituent_class[j]) && as.a(j, row) != 0.0) {
                    elsewhere = true;
                    break;
                }
            }
        }
        // A row that no ranking constituent of another mixture phase uses is moved to rank_rows,
        // so that this trial solves it. If the other phases use them all, the order stays.
        if (!elsewhere) {
            if (row != as.rank_rows) exchange_rows(row, as.rank_rows);
            break;
        }
    }
    return true;
}

// Start amounts of the listed constituents.
void seed_trial(int p, bool leading)
{
    auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    if (!leading) {
        const int a = copy_entry(p, 1);
        const int offset = first_constituent(a) - first_constituent(p);
        for (int i = 1; i <= mw.constituent_list_count; ++i) {
            const int j = mw.constituent_list[i];
            // Copies hold their constituents in the same order, so a fixed offset finds the
            // matching amount. It comes from the first copy's trial, which is why trial_candidates
            // asks for a driving force of at least zero there.
            er.trial_amount[j] = er.trial_amount[j + offset];
        }
        return;
    }
    const int first = first_constituent(p);
    bool first_listed = false;
    double s = 0.0;
    for (int i = 1; i <= mw.constituent_list_count; ++i) {
        const int j = mw.constituent_list[i];
        s += er.remembered_amount[j];
        if (j == first) first_listed = true;
    }
    const bool aqueous = is_aqueous_phase(p);
    double scale = 0.0;
    if (s != 0.0) {
        if (aqueous) {
            // The solvent is kept out of the sum so that the solutes share 0.01 among themselves:
            // remembered amounts of 9 for the solvent and 0.6 and 0.4 for solutes give s = 1 and
            // starts of 0.006 and 0.004, beside the 0.99 set for the solvent below.
            if (first_listed && er.remembered_amount[first] < s) s -= er.remembered_amount[first];
            scale = 0.01 / s;
        } else {
            scale = 1.0 / s;
        }
    }
    for (int i = 1; i <= mw.constituent_list_count; ++i) {
        const int j = mw.constituent_list[i];
        // The floor keeps a constituent with no remembered amount in the trial, because a pass
        // skips amounts of zero. With s = 0 the scale is 0 and the floor supplies the start.
        er.trial_amount[j] = std::max(er.remembered_amount[j] * scale, 1e-68);
    }
    if (aqueous && first_listed) er.trial_amount[first] = 0.99;
}

// The single-phase trial of candidate p; true when it converged.
class PhaseTrial {
public:
    PhaseTrial(int p, TrialMemory& memory) : p_(p), memory_(memory) {}
    bool run();
    // Whether the pass limit or the evaluation budget ended it.
    bool limited() const { return limited_; }

private:
    enum class Step { start, pass, accept, reject };

    Step start();
    Step pass();
    void reset_absent_amounts();
    void update_damping(double tracked, double tracked_change);

    int p_;
    TrialMemory& memory_;
    // Limits on the relative growth (v_) and shrinkage (w_) of an amount in one pass. As w_ is v_
    // / (v_ + 1), an amount can rise or fall by about the same factor 1 + v_: 1 and 0.5 allow
    // doubling or halving, 32 and 32/33 a factor of 33.
    double v_ = 1.0;
    double w_ = 0.5;
    int passes_ = 0;
    bool reset_mark_ = false;
    bool limited_ = false;
};

bool PhaseTrial::run()
{
    auto& mw = minimiser_work;
    // These counters live in the shared work record, so what the previous phase's trial left has
    // to be cleared here.
    mw.reseed_count = 0;
    mw.reseed_corner = 0;
    mw.reseed_direction = true;
    // Each re-seed moves to another corner; a bounded number keeps the trial finite.
    int reseeds_left = mw.constituent_list_count + copy_count(p_) + 1;
    Step step = Step::start;
    for (;;) {
        switch (step) {
        case Step::start:  // amounts from the trial amounts, damping from the top
            step = start();
            break;
        case Step::pass:  // one damped pass of the single-phase potentials
            step = pass();
            if (step == Step::start && --reseeds_left < 0) step = Step::reject;
            break;
        case Step::accept:  // converged
            return true;
        case Step::reject:  // cannot form
            return false;
        }
    }
}

PhaseTrial::Step PhaseTrial::start()
{
    auto& er = equilibrium_results;
    for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) {
        er.species_amount[j] = er.trial_amount[j];
        // A pass reads this field as the amount before the last update, so equal values make the
        // first pass start from no change.
        iteration_work.amount_change[j] = er.trial_amount[j];
        iteration_work.trial_retry_count[j] = 0;
    }
    passes_ = 0;
    v_ = 1.0;
    w_ = 0.5;
    reset_mark_ = false;
    return Step::pass;
}

void PhaseTrial::reset_absent_amounts()
{
    auto& er = equilibrium_results;
    const auto& as = assemblage_state;
    const auto& mw = minimiser_work;
    double m = 1e-75;
    for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) m = std::max(m, er.species_amount[j]);
    bool reset = false;
    for (int i = 1; i <= mw.constituent_list_count; ++i) {
        const int j = mw.constituent_list[i];
        if (er.species_amount[j] != 0.0 || iteration_work.trial_retry_count[j] >= 3) continue;
        double t = -er.standard_potential[j];
        for (int k = 1; k <= as.rank_rows; ++k) t += as.a(j, k) * potential(k);
        t = std::clamp(t, -kLnHuge, kLnHuge);
        if (!(std::fabs(t) < kLnHuge)) continue;
        // The largest amount in the phase is the cap, so a returning constituent cannot swamp the
        // others; the solvent of an aqueous phase goes straight to the cap. The retry count allows
        // three returns per start.
        er.species_amount[j] = (is_aqueous_phase(p_) && j == first_constituent(p_)) ? m : std::min(std::exp(t), m);
        ++iteration_work.trial_retry_count[j];
        reset = true;
    }
    if (reset) {
        reset_mark_ = true;
        sum_phase_amount(p_);
    }
}

void PhaseTrial::update_damping(double tracked, double tracked_change)
{
    // tracked is positive when the constituent with the largest driving force wants to shrink, and
    // tracked_change is its former amount less the present one. A positive product therefore means
    // it still heads the same way, a negative one that it overshot.
    DampingState& mode = memory_.damping_mode;
    if (tracked_change == 0.0) {
        mode = DampingState::reset;
    } else if (tracked * tracked_change <= 0.0) {
        // A reversal right after a doubling takes 0.525, which leaves v_ slightly above its value
        // before the doubling: 0.5, 1, 0.525.
        v_ *= mode == DampingState::doubled ? 0.525 : 0.5;
        w_ = v_ / (v_ + 1.0);
        mode = DampingState::reversed;
    } else if (mode == DampingState::steady || mode == DampingState::doubled) {
        // Growth comes in a cycle of hold, times 2, times 2.2: after a reversal to 0.5 the next
        // passes set 0.5, 1 and 2.2, then hold 2.2. The check precedes the product, so 20 can
        // become 40 and is brought back to 32 a pass later if the direction lasts.
        if (v_ < 32.0) {
            v_ *= mode == DampingState::doubled ? 2.2 : 2.0;
            w_ = v_ / (v_ + 1.0);
            mode = mode == DampingState::steady ? DampingState::doubled : DampingState::grown;
        } else {
            v_ = 32.0;
            w_ = 32.0 / 33.0;
            mode = mode == DampingState::steady ? DampingState::capped_early : DampingState::capped;
        }
    } else if (mode == DampingState::capped_early) {
        mode = DampingState::capped;
    } else {
        if (v_ > 32.0) w_ = 32.0 / 33.0;
        v_ = std::min(v_, 32.0);
        mode = DampingState::steady;
    }
}

PhaseTrial::Step PhaseTrial::pass()
{
    auto& er = equilibrium_results;
    auto& as = assemblage_state;
    auto& w = iteration_work;
    auto& mw = minimiser_work;
    sum_phase_amount(p_);
    if (has_copies(p_) && mw.reseed_corner == mw.reseed_count) {
        if (er.phase_amount[p_] < 1e-68) {
            for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) er.mole_fraction[j] = 0.0;
        }
        er.phase_activity[p_] = er.phase_amount[p_];
        check_miscibility_copies_merged(p_, CopyMerge::when_they_match);
        // With the shared flag up after the check of the copies, the pass gives up and the trial
        // starts over from the trial amounts; run limits how often.
        if (shared_flag()) return Step::start;
    }
    if (!(er.phase_amount[p_] > 0.0)) return Step::reject;
    solve_phase_system(p_, as.first_free_row, as.rank_rows);
    if (!reset_mark_) reset_absent_amounts();

    double step = 1.0;
    double tracked = 1e-7;
    double tracked_change = 0.0;
    double last_change = 0.0;
    for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) {
        if (!(er.species_amount[j] > 0.0)) continue;
        // amount_change changes meaning within a pass: on entry it holds the amount before the
        // last update, this loop replaces that by the negative driving force, and the update loop
        // stores the amount before the new update. Reordering these steps would mix them.
        const double r = w.amount_change[j] - er.species_amount[j];
        double g = -er.species_potential[j];
        for (int k = 1; k <= as.rank_rows; ++k) g += as.a(j, k) * potential(k);
        w.amount_change[j] = -g;
        last_change = r;
        // With g = -2 and w_ = 0.5 the step is at most 0.25 and the amount falls to 1 - 0.25 x 2,
        // a half; with g = 4 and v_ = 1 it is again 0.25 and the amount doubles. The smallest step
        // found serves the whole phase.
        if (std::fabs(g) > 1e-7) step = g < 0.0 ? std::min(step, w_ / (-g)) : std::min(step, v_ / g);
        // Forces below 1e-7 in size leave tracked at its starting value, which the end of the pass
        // takes as convergence. On an exact tie a constituent that overshot does not replace the
        // one held.
        if (r != 0.0 && std::fabs(g) >= std::fabs(tracked) && !(-g == tracked && tracked * r < 0.0)) {
            tracked = -g;
            tracked_change = r;
        }
    }
    w.trial_step = step;
    w.best_gain = tracked;
    w.trial_tracked_change = tracked_change;
    w.trial_last_change = last_change;
    if (step < 1e-68) return Step::accept;
    for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) {
        const double n = er.species_amount[j];
        if (!(n > 0.0)) continue;
        double updated = n * (1.0 - step * w.amount_change[j]);
        w.amount_change[j] = n;
        if (updated < 1e-75) {
            updated = 0.0;
            // The constituent had been brought back before and has vanished again; clearing the
            // mark lets reset_absent_amounts consider it once more within its three tries.
            if (w.trial_retry_count[j] > 0) reset_mark_ = false;
        }
        er.species_amount[j] = updated;
    }
    ++passes_;
    // The minimisation's budget ends the trial as its own limit would.
    if (passes_ >= 9000 || evaluations_spent()) {
        limited_ = true;
        // At the limit a phase marked in extra_value_phase counts as converged, another as unable
        // to form; limited_ keeps either outcome from being stored for replay.
        return phase_header_data.extra_value_phase[p_] ? Step::accept : Step::reject;
    }
    // The first pass has no earlier change to judge by, so convergence is not decided on it.
    if (passes_ == 1 || (tracked_change != 0.0 && er.phase_amount[p_] < kHuge)) {
        update_damping(tracked, tracked_change);
        return Step::pass;
    }
    if (reset_mark_) {
        // The trial settled after absent constituents were brought back. Clearing the mark allows
        // one more round of that, and the count restarts so that the next pass is treated as a
        // first one.
        reset_mark_ = false;
        passes_ = 0;
        return Step::pass;
    }
    bool all_outside = true;
    for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) {
        const double n = er.species_amount[j];
        if (n >= 1e-68 && n <= 1e68) all_outside = false;
    }
    if (all_outside) return Step::reject;
    const auto vanishing = [&](int k) { return potential(k) != 0.0 && std::fabs(potential(k)) < 1e-10; };
    bool all_vanishing = vanishing(as.first_free_row);
    for (int k = as.first_free_row + 1; k <= as.rank_rows && all_vanishing; ++k) all_vanishing = vanishing(k);
    if (all_vanishing) return Step::reject;
    if (tracked == 1e-7 || er.phase_amount[p_] >= kHuge) return Step::accept;
    return Step::pass;
}

// Whether phase p's trial depends on nothing but what a TrialReplay holds: an ideal mixture of
// its own constituents' fractions (no copies, partner, sites or water), at a given pressure.
bool replayable_trial(int p)
{
    const ModelKind& kind = model_kind(p);
    const PhaseAttributes& a = phase_attributes;
    return p <= system_counts.mixture_phase_count && calculation_control.volume == 0.0 && kind.is(ModelFamily::idmx) &&
           kind.plain && !kind.aqueous && !has_copies(p) && !has_partner(p) && !a.site_constrained_phase[p] &&
           !a.pair_fraction_phase[p] && !a.quadruplet_phase[p] && assemblage_state.row_count <= kMaxComponents;
}

template <typename T>
bool same_bits(const T& a, const T& b)
{
    // Compares bytes rather than values: 0.0 and -0.0 differ, and a NaN equals one with the same
    // bits. A replay has to stand for a run from identical inputs.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The inputs of phase p's trial, as the trial is about to start.
void take_trial_inputs(TrialReplay& r, int p, const TrialMemory& memory)
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    // What is stored here has to match what same_trial_inputs compares; an input added to one has
    // to be added to the other.
    r.temperature = calculation_control.temperature;
    r.pressure = calculation_control.pressure;
    r.first_free_row = as.first_free_row;
    r.rank_rows = as.rank_rows;
    r.determined_rows = as.determined_rows;
    r.row_count = as.row_count;
    r.damping_in = static_cast<std::int32_t>(memory.damping_mode);
    r.list_count = mw.constituent_list_count;
    for (int i = 1; i <= mw.constituent_list_count; ++i) r.list[i] = mw.constituent_list[i];
    for (int k = 1; k <= as.row_count; ++k) r.potential_in[k] = potential(k);
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        for (int k = 1; k <= as.row_count; ++k) r.stoichiometry(j, k) = as.a(j, k);
        r.trial_amount[j] = er.trial_amount[j];
        r.standard_potential[j] = er.standard_potential[j];
    }
}

// Whether phase p's trial is about to start from the inputs of the kept one.
bool same_trial_inputs(const TrialReplay& kept, int p, const TrialMemory& memory)
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    if (!kept.kept || !same_bits(kept.temperature, calculation_control.temperature) ||
        !same_bits(kept.pressure, calculation_control.pressure) || kept.first_free_row != as.first_free_row ||
        kept.rank_rows != as.rank_rows || kept.determined_rows != as.determined_rows ||
        kept.row_count != as.row_count || kept.damping_in != static_cast<std::int32_t>(memory.damping_mode) ||
        kept.list_count != mw.constituent_list_count) {
        return false;
    }
    for (int i = 1; i <= mw.constituent_list_count; ++i) {
        if (kept.list[i] != mw.constituent_list[i]) return false;
    }
    for (int k = 1; k <= as.row_count; ++k) {
        if (!same_bits(kept.potential_in[k], potential(k))) return false;
    }
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (!same_bits(kept.trial_amount[j], er.trial_amount[j]) ||
            !same_bits(kept.standard_potential[j], er.standard_potential[j])) {
            return false;
        }
        for (int k = 1; k <= as.row_count; ++k) {
            if (!same_bits(kept.stoichiometry(j, k), as.a(j, k))) return false;
        }
    }
    return true;
}

// Whether the evaluation budget would let every pass of the kept trial run again as it ran.
bool budget_holds(std::uint64_t evaluations)
{
    const auto& w = iteration_work;
    // With 900 evaluations done and 50 in the kept trial the end is 950, and a search limit of 950
    // already refuses the replay; the trial then runs in full against the budget. A limit of 0
    // means none.
    const std::uint64_t end = solution_evaluations + evaluations;
    return !w.evaluations_exhausted && (w.search_evaluation_end == 0 || end < w.search_evaluation_end) &&
           end - w.first_evaluation < kMaxMinimisationEvaluations;
}

void take_trial_outputs(TrialReplay& r, int p, bool accepted, const TrialMemory& memory, std::uint64_t evaluations)
{
    const auto& er = equilibrium_results;
    const auto& w = iteration_work;
    const auto& mw = minimiser_work;
    r.accepted = accepted;
    r.evaluations = evaluations;
    r.damping_out = static_cast<std::int32_t>(memory.damping_mode);
    for (int k = 1; k <= r.row_count; ++k) r.potential_out[k] = potential(k);
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        r.species_amount[j] = er.species_amount[j];
        r.amount_change[j] = w.amount_change[j];
        r.mole_fraction[j] = er.mole_fraction[j];
        r.species_potential[j] = er.species_potential[j];
        r.retry_count[j] = w.trial_retry_count[j];
    }
    r.newton_matrix = w.newton_matrix;
    r.newton_rhs = w.newton_rhs;
    r.phase_amount = er.phase_amount[p];
    r.trial_last_change = w.trial_last_change;
    r.trial_step = w.trial_step;
    r.best_gain = w.best_gain;
    r.trial_tracked_change = w.trial_tracked_change;
    r.reseed_count = mw.reseed_count;
    r.reseed_corner = mw.reseed_corner;
    r.reseed_direction = mw.reseed_direction;
    r.kept = true;
}

// Leaves the state the kept trial left, the model's work at its last evaluation included.
bool replay_trial(const TrialReplay& r, int p, TrialMemory& memory)
{
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    auto& mw = minimiser_work;
    const std::uint64_t end = solution_evaluations + r.evaluations;
    // The fractions go in first because the model is evaluated at them; the other results follow
    // the call so that the kept values are what remains.
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.mole_fraction[j] = r.mole_fraction[j];
    (void)compute_solution_gibbs_energy(p, kEvalFinal);
    // Overrides whatever the call above counted with the count after a full run: from 100, with 12
    // kept evaluations, to 112. Later budget tests then come out as if the trial had run.
    solution_evaluations = end;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        er.species_amount[j] = r.species_amount[j];
        w.amount_change[j] = r.amount_change[j];
        er.species_potential[j] = r.species_potential[j];
        w.trial_retry_count[j] = r.retry_count[j];
    }
    for (int k = 1; k <= r.row_count; ++k) potential(k) = r.potential_out[k];
    w.newton_matrix = r.newton_matrix;
    w.newton_rhs = r.newton_rhs;
    er.phase_amount[p] = r.phase_amount;
    w.trial_last_change = r.trial_last_change;
    w.trial_step = r.trial_step;
    w.best_gain = r.best_gain;
    w.trial_tracked_change = r.trial_tracked_change;
    mw.reseed_count = r.reseed_count;
    mw.reseed_corner = r.reseed_corner;
    mw.reseed_direction = r.reseed_direction;
    memory.damping_mode = static_cast<DampingState>(r.damping_out);
    ++w.trial_replays_taken;
    return r.accepted;
}

// Phase p's trial, or the state its last trial with the same inputs left. Kept are trials that
// ran to their own end with the phase holding an amount (its last evaluation then was at the
// fractions it left).
bool run_or_replay_trial(int p, TrialMemory& memory)
{
    if (iteration_work.trial_replay_off || !replayable_trial(p)) return PhaseTrial(p, memory).run();
    TrialReplay& kept = iteration_work.trial_replay[p];
    if (same_trial_inputs(kept, p, memory) && budget_holds(kept.evaluations)) return replay_trial(kept, p, memory);
    // Inputs are taken before the run, which overwrites potentials and damping state. Until the
    // outputs are taken too, the record pairs new inputs with old results, hence the cleared flag.
    take_trial_inputs(kept, p, memory);
    kept.kept = false;
    const std::uint64_t before = solution_evaluations;
    PhaseTrial trial(p, memory);
    const bool accepted = trial.run();
    if (!trial.limited() && equilibrium_results.phase_amount[p] > 0.0 && !evaluations_spent()) {
        take_trial_outputs(kept, p, accepted, memory, solution_evaluations - before);
    }
    return accepted;
}

void accept_trial(int p, TrialMemory& memory)
{
    auto& er = equilibrium_results;
    double activity = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (is_excluded(constituent_code(j))) continue;
        iteration_work.driving_force[j] = species_driving_force(j);
        // Copied here because end_trial clears species_amount, and other copies of the phase are
        // seeded from these amounts.
        er.trial_amount[j] = er.species_amount[j];
        activity += er.species_amount[j];
    }
    er.phase_activity[p] = activity;
    // An accepted phase gets no negative value, so its copies may be tried: an activity of 2.718
    // gives about 1, one of 0.8 gives 0.
    er.phase_driving_force[p] = activity > 1.0 ? std::log(activity) : 0.0;
    if (is_first_copy(p)) ++memory.accepted_first_copies;
}

void reject_trial(int p, TrialMemory& memory)
{
    auto& er = equilibrium_results;
    const auto& as = assemblage_state;
    // kHuge cannot undercut a proposed potential, so end_trial takes nothing over from a rejected
    // trial. The -1 below is the mark that later steps test for.
    for (int k = as.first_free_row; k <= as.rank_rows; ++k) potential(k) = kHuge;
    er.phase_driving_force[p] = -1.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        er.mole_fraction[j] = 0.0;
        er.trial_amount[j] = 0.0;
    }
    if (is_first_copy(p)) ++memory.rejected_first_copies;
}

// The trial leaves nothing behind but lower proposed potentials.
void end_trial(int p, TrialMemory& memory)
{
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    const auto& as = assemblage_state;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.species_amount[j] = 0.0;
    er.phase_amount[p] = 0.0;
    for (int k = as.first_free_row; k <= as.rank_rows; ++k) {
        const double proposed = w.proposed_potential[k];
        // The relative margin passes over tiny differences: against a proposal of 10 a potential
        // has to be below 9.99999.
        if (!(potential(k) < proposed - 1e-6 * std::fabs(proposed))) continue;
        if (potential(k) < memory.lowest_potential) {
            memory.lowest_potential = potential(k);
            // A first proposal for the row credits this phase. Undercutting an earlier proposal
            // toggles instead: a standing credit is dropped to 0, and an empty one goes to this
            // phase.
            if (proposed == kHuge)
                memory.remembered = p;
            else
                memory.remembered = memory.remembered == 0 ? p : 0;
        }
        w.proposed_potential[k] = potential(k);
    }
}

void trial_candidates(TrialMemory& memory)
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    const auto& w = iteration_work;
    for (int i = w.simple_candidate_last + 1; i <= w.trial_candidate_last; ++i) {
        const int p = as.phase_list[i];
        const bool leading = is_leading_copy(p);
        const int reference = has_copies(p) ? copy_entry(p, 1) : p;
        if (!(er.phase_driving_force[reference] >= 0.0 || leading)) {
            er.phase_driving_force[p] = -1.0;
            continue;
        }
        mw.constituent_list_count = 0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (ranks_with_phase(er.constituent_class[j])) mw.constituent_list[++mw.constituent_list_count] = j;
        }
        bool accepted = false;
        if (as.determined_rows >= as.row_count || test_rows_and_rank(p)) {
            seed_trial(p, leading);
            accepted = run_or_replay_trial(p, memory);
        }
        if (accepted)
            accept_trial(p, memory);
        else
            reject_trial(p, memory);
        // Has to come last: accept_trial still needs the amounts cleared here, and reject_trial
        // sets the potentials read here.
        end_trial(p, memory);
    }
}

// Driving forces of the trial candidates at the potentials the trials left.
void evaluate_trial_candidates(const TrialMemory& memory)
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    int remembered = memory.remembered;
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        if (w.proposed_potential[k] == kHuge) remembered = 0;
    }
    set_potential_limits();
    // With one first copy accepted and two to nine rejected, the recomputation below is skipped
    // for mixture candidates; the branch for a withheld species still runs.
    const bool copies_unsettled = memory.rejected_first_copies >= 2 && memory.rejected_first_copies <= 9 &&
                                  memory.accepted_first_copies == 1;
    for (int i = w.simple_candidate_last + 1; i <= w.trial_candidate_last; ++i) {
        const int p = as.phase_list[i];
        const int s = phase_status.species_of_phase[p];
        if (s > 0 && is_withheld(constituent_code(s))) {
            const double d = species_driving_force(s);
            if (d > -kLnHuge) {
                // The pure species takes the place of the mixture trial, with fraction 1 and
                // activity exp(d); d is capped so that exp cannot overflow.
                er.phase_activity[p] = std::exp(std::min(d, kLnHuge));
                if (d > 0.0) er.phase_driving_force[p] = d;
                er.mole_fraction[s] = 1.0;
                er.trial_amount[s] = er.phase_activity[p];
            }
        } else if (!copies_unsettled) {
            // Recomputes the remembered phase when something is pinned, and otherwise the phases
            // marked -1 by the trials; the rest keep their trial values.
            if ((p == remembered && as.pinned_count > 0) ||
                ((remembered == 0 || as.pinned_count == 0) && er.phase_driving_force[p] == -1.0)) {
                compute_phase_driving_forces(i, i, DrivingForces::each_phase, as.row_count);
                for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                    if (!is_excluded(constituent_code(j))) iteration_work.driving_force[j] = species_driving_force(j);
                }
            }
        }
        seed_miscibility_gap_copies(i, i);
    }
}

// The inactive mixture phase of largest gain per mole of component units.
void choose_mixture_phase()
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    for (int i = w.candidate_first; i <= w.candidate_last; ++i) {
        const int p = as.phase_list[i];
        if (!(er.phase_activity[p] > 0.0)) continue;
        double u = 0.0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            // Fractions of 0.5 and 0.5 with weights 1 and 0.5 give u = 0.5 + 1 = 1.5, so a driving
            // force of 3 becomes a gain of 2. choose_pure_phase multiplies by the weight, which is
            // the same scale, so both can compare with one best_gain.
            if (er.mole_fraction[j] > 0.0 && unit_weight(j) > 0.0) u += er.mole_fraction[j] / unit_weight(j);
        }
        if (u == 0.0) u = 1.0;
        const double d = er.phase_driving_force[p];
        const double gain = d / u;
        if (!(gain >= w.best_gain && d >= 1e-10)) continue;
        if (!has_copies(p)) {
            record_assemblage_signature(p, gain);
        } else if (d >= 1e-7 || er.phase_amount[copy_entry(p, 1)] != 0.0) {
            const int q = copy_entry(p, 2);
            if (p < q || er.phase_amount[q] > 0.0) {
                record_assemblage_signature(p, gain);
            } else {
                // While q is absent the signature is recorded under the lower number q, so that
                // either copy yields the same one; if q is then the choice, p takes its place.
                record_assemblage_signature(q, gain);
                if (w.phase_to_add == q && w.cycle_detected == 0) w.phase_to_add = p;
            }
        } else {
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (constituent_code(j) == ConstituentCode::candidate && species_driving_force(j) == 0.0) record_assemblage_signature(p, gain);
            }
        }
    }
}

// The pure condensed phase of largest driving force per mole of component units.
void choose_pure_phase()
{
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    for (int i = system_counts.first_condensed_constituent; i <= system_counts.species_count; ++i) {
        const int s = er.order_index[i];
        if (er.species_amount[s] > 0.0) {
            // trial_amount is indexed here by the position i, not by species: 0 for a phase
            // present, -kHuge for one that may not enter, otherwise the driving force.
            er.trial_amount[i] = 0.0;
            continue;
        }
        const ConstituentCode code = constituent_code(s);
        if (!may_enter(code) || (code == ConstituentCode::candidate_withheld && solution_constituent_count() == 0)) {
            er.trial_amount[i] = -kHuge;
            continue;
        }
        const double d = species_driving_force(s);
        er.trial_amount[i] = d;
        const double gain = d * unit_weight(s);
        // The factor asks for a gain above the best so far by a small margin, so a mere tie does
        // not displace the earlier choice.
        if (d > 1e-7 && gain > w.best_gain * 1.0000000001) record_assemblage_signature(species_table.pure_phase[i], gain);
    }
}

}  // namespace

void change_phase_assemblage()
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& w = iteration_work;
    auto& mw = minimiser_work;
    // Cleared before the test below, so that the early return reports no phase to add.
    w.phase_to_add = 0;
    w.cycle_detected = 0;

    // The tolerance widens with the iteration count, so that slow cases can still pass: for an
    // amount of 2 the change may be 2e-8 before iteration 500 and 2e-4 from 3000 on.
    const double t = as.inner_iteration < 500 ? 1e-8 : (as.inner_iteration < 3000 ? 1e-6 : 1e-4);
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            const double n = er.species_amount[j];
            if (n > 0.0 && std::fabs(w.amount_change[j]) > n * t) return;
        }
    }
    as.pinned_count = 0;
    w.best_gain = 1e-10;

    const int rank_rows_at_entry = as.rank_rows;
    const int saved_last = std::min(as.rank_rows, as.row_count);
    if (as.determined_rows < as.row_count) {
        as.first_free_row = as.first_open_row;
        for (int k = as.first_open_row; k <= saved_last; ++k) mw.saved_potential[k] = potential(k);
        for (int k = as.first_open_row; k <= as.row_count; ++k) w.proposed_potential[k] = kHuge;
        // With trial candidates present the limits wait for evaluate_trial_candidates, after the
        // trials have lowered the kHuge proposals set above.
        if (w.simple_candidate_last == w.trial_candidate_last) set_potential_limits();
    }

    if (solution_constituent_count() > 0 && w.candidate_first <= w.trial_candidate_last) {
        if (w.simple_candidate_last < w.trial_candidate_last) {
            TrialMemory memory;
            trial_candidates(memory);
            evaluate_trial_candidates(memory);
            // The trials leave their own values behind: the rank test changes rank_rows, and a
            // pass uses best_gain as work space. Without this reset the choice below would start
            // from a trial's number instead of the threshold.
            as.rank_rows = rank_rows_at_entry;
            w.phase_to_add = 0;
            w.cycle_detected = 0;
            w.best_gain = 1e-10;
        }
        if (w.candidate_first <= w.simple_candidate_last) {
            compute_phase_driving_forces(w.candidate_first, w.simple_candidate_last, DrivingForces::skip_shadowed_copies, as.determined_rows);
            seed_miscibility_gap_copies(w.candidate_first, w.simple_candidate_last);
        }
        choose_mixture_phase();
    }
    if (last_mixture_phase() > system_counts.mixture_phase_count) choose_pure_phase();

    if (w.phase_to_add != 0 || w.cycle_detected != 0) return;
    if (as.pinned_count == 1 && as.pinned_species[1] > solution_constituent_count()) {
        w.phase_to_add = er.constituent_class[as.pinned_species[1]];
        return;
    }
    as.phase_change = {};
    // The potentials reached are kept as proposals before the saved ones are put back; the other
    // order would lose them. The returns above leave without this restoring.
    for (int k = 1; k <= as.row_count; ++k) w.proposed_potential[k] = potential(k);
    if (as.determined_rows < as.row_count) {
        for (int k = as.first_open_row; k <= saved_last; ++k) potential(k) = mw.saved_potential[k];
    }
}

}  // namespace qv
