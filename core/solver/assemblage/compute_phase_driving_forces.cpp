// Driving forces of inactive mixture phases in the field of the component potentials.
#include "solver/assemblage/compute_phase_driving_forces.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/assemblage/ordering_seed.hpp"
#include "solver/shared/anderson_mixing.hpp"
#include "solver/assemblage/check_miscibility_copies_merged.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/assemblage/order_miscibility_copy_compositions.hpp"
#include "solver/shared/row_potential.hpp"
#include "solver/assemblage/same_phase_composition.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/trial_damping.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

using namespace qv::solver;

constexpr double kIncreaseCap = 1.0;                                // v_max
// Re-seeds of a copy that settled on the stable point of its absent sibling.
constexpr int kSiblingReseeds = 2;
// Passes in a row that move no amount beyond rounding before a phase held at the amount cap is
// taken as standing still.
constexpr int kStandingPasses = 6;
// Below this share of its phase a quadruplet melt's constituent falls without the decrease limit.
constexpr double kMinorShare = 0.1;

using Damping = TrialDamping;

void update_damping(Damping& d, double r, double r_prev) { update_trial_damping(d, r, r_prev, kIncreaseCap); }

// Sublattices of a " SUB" phase that hold more than one constituent.
int mixed_sublattices(int p)
{
    if (!model_kind(p).in(ModelGroup::sub)) return 0;
    int s = 0;
    for (int l = 1; l <= sublattice_count(p); ++l) {
        if (sublattice_table.sublattice_constituent_count(p, l) > 1) ++s;
    }
    return s;
}

// A real gas of one constituent has one composition, but its virial terms still add to that
// constituent's potential there: the test weighs the potential the gas has when present, else
// an absent gas and a present one disagree on which of the gas and a condensed phase is stable.
double single_constituent_potential(int p, int j)
{
    auto& er = equilibrium_results;
    if (p != 1 || !(model_kind(p).in(ModelGroup::idv) || model_kind(p).in(ModelGroup::usg))) return er.standard_potential[j];
    er.mole_fraction[j] = 1.0;
    return compute_solution_gibbs_energy(p, kEvalIteration) == ModelStatus::ok ? er.species_potential[j] : er.standard_potential[j];
}

void evaluate_single_constituent(int p, int rows)
{
    auto& er = equilibrium_results;
    const int j = first_constituent(p);
    const double own = single_constituent_potential(p, j);
    bool absent = false;
    const double phi = row_potential(j, rows, absent);
    const double d = absent ? -kLnHuge : phi - own;
    er.phase_driving_force[p] = d;
    // Clamped so that a strongly stable phase cannot overflow the activity.
    er.phase_activity[p] = std::exp(std::clamp(d, -kLnHuge, kLnHuge));
    er.trial_amount[j] = er.phase_activity[p];
    er.mole_fraction[j] = 1.0;
}

double sum_trial_amounts(int p)
{
    double a = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) a += equilibrium_results.trial_amount[j];
    return a;
}

void normalise(int p, double a)
{
    auto& er = equilibrium_results;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j)
        er.mole_fraction[j] = a > 0.0 ? er.trial_amount[j] / a : 0.0;
}

void copy_fractions_to_trial_amounts(int p)
{
    auto& er = equilibrium_results;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.trial_amount[j] = er.mole_fraction[j];
}

// A copy already described by an earlier copy with a positive driving force (DrivingForces::skip_shadowed_copies only).
bool shadowed_copy(int p)
{
    const auto& er = equilibrium_results;
    const int a = copy_entry(p, 1);
    const int b = copy_entry(p, 2);
    if (a < p && phase_class(a) == kPhaseCandidate && er.phase_driving_force[a] > 1e-7) return true;
    return b != a && b < p && phase_class(b) == kPhaseCandidate && er.phase_driving_force[b] > 1e-7 &&
           er.phase_amount[b] == 0.0;
}

// What a copy had when it first settled on the composition of a present copy; put back when no
// seed on the far side finds a composition that would form.
struct CoincidentCopy {
    bool held = false;
    OneBased<double, kMaxSlots> evaluated{};  // composition of the model evaluation of that pass
    OneBased<double, kMaxSlots> fraction{};
    OneBased<double, kMaxSlots> amount{};
    OneBased<double, kMaxSlots> change{};
    double activity = 0.0;
    Damping damping;  // its mode carries over to the next phase of the call
    int reseed_count = 0;
    int reseed_corner = 0;
    bool reseed_direction = false;
};

// Scratch of passes mixed in the logarithms of the amounts (by list position).
struct LogPasses {
    OneBased<double, kMaxSlots> amount{};
    OneBased<double, kMaxSlots> change{};
    OneBased<double, kMaxSlots> next_amount{};
    // Five earlier passes: with three, a raised melt took 11 passes instead of 9.
    AndersonMixingOf<5> mixing;
};

class PhaseIteration {
public:
    PhaseIteration(int p, int rows, Damping& damping, OneBased<double, kMaxSlots>& phi, CoincidentCopy& coincident,
                   LogPasses* logs)
        : p_(p), rows_(rows), d_(damping), phi_(phi), coincident_(coincident), log_mixing_(logs != nullptr), logs_(logs)
    {
    }

    void run();

private:
    enum class Outcome { next_pass, finished, tighten, reseeded };

    void iterate();
    template <bool Logarithms>
    Outcome pass();
    Outcome converged_pass();
    bool end_member_vanishes(double activity) const;
    bool repeats_last_pass();
    void count_standing_pass(double activity_before);
    void finish_at_limit();
    bool seed_past_present_copy();
    void restore_coincident_copy();

    int p_;
    int rows_;
    Damping& d_;
    OneBased<double, kMaxSlots>& phi_;
    CoincidentCopy& coincident_;
    double eps_ = 1e-7;
    int limit_ = 750;
    bool tolerance_reduced_ = false;
    int mixed_ = 0;
    int reseeds_left_ = 0;
    int sibling_reseeds_ = 0;
    // A phase without copies or partner settles along the directions of its model's curvature
    // at different rates; undamped passes are mixed (see AndersonMixing).
    bool mixing_on_ = false;
    AndersonMixing mixing_;
    // A quadruplet melt seeded from a present twin (logs_ set) starts close to the answer, where
    // the passes are nearly linear in the logarithms of the amounts: mixed in those, a raised
    // melt takes 9 passes instead of 15. Its quadruplets are the model's own variables; the end
    // members of a reciprocal sublattice phase are not (compositions of equal site fractions are
    // equally converged), and mixed logarithms leave them off the product of the site fractions.
    bool log_mixing_ = false;
    bool log_amount_known_ = false;  // the logarithms of the amounts the next pass starts from
    LogPasses* logs_;
    OneBased<double, kMaxSlots> pass_amount_{};
    OneBased<double, kMaxSlots> pass_change_{};
    // What the next pass starts from, as the last pass left it. A pass that leaves the amounts
    // as it found them with the increase limit at its cap is repeated by every pass after it:
    // the same changes keep the limits at the cap, whichever way the damping mode turns.
    struct PassState {
        OneBased<double, kMaxSlots> amount{};
        OneBased<double, kMaxSlots> fraction{};
        OneBased<double, kMaxSlots> change{};
        double activity = 0.0;
        double v = 0.0;
        double c = 0.0;
        bool held = false;
    };
    PassState last_{};
    bool undamped_pass_ = false;
    int standing_passes_ = 0;  // in a row, moving no amount beyond rounding
};

void PhaseIteration::run()
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    const bool copies = has_copies(p_);
    const bool partner = has_partner(p_);
    if (!copies && !partner) {
        limit_ = 750;
        eps_ = 1e-7;
    } else if (copies && er.phase_amount[copy_entry(p_, 1)] != 0.0) {
        limit_ = partner ? 27000 : 39000;
        eps_ = partner ? 1e-11 : 1e-10;
    } else {
        limit_ = 12000;
        eps_ = 1e-10;
    }
    mixed_ = mixed_sublattices(p_);
    mixing_on_ = !copies && !partner;
    mixing_.reset();
    if (logs_ != nullptr) logs_->mixing.reset();
    // Every re-seed moves the corner on; more than one per listed constituent cannot find more.
    reseeds_left_ = mw.constituent_list_count + copy_count(p_) + 1;
    sibling_reseeds_ = 0;
    standing_passes_ = 0;
    mw.reseed_count = 0;
    mw.reseed_corner = 0;
    coincident_.held = false;
    iterate();
    if (coincident_.held && !(er.phase_driving_force[p_] > 0.0)) restore_coincident_copy();
}

void PhaseIteration::iterate()
{
    d_.v = 0.5;
    d_.c = 1.0 / 3.0;
    int passes = 0;
    for (;;) {
        // The minimisation's budget ends the iteration as its own limit would.
        if (passes >= limit_ || evaluations_spent()) {
            finish_at_limit();
            return;
        }
        ++passes;
        const Outcome outcome = log_mixing_ ? pass<true>() : pass<false>();
        if (outcome == Outcome::finished) return;
        // A supersaturated phase held at the amount cap can stand still without converging: the
        // passes left would all repeat this one (exactly, or to rounding where they are mixed),
        // and the limit would finish it as it is.
        if (outcome == Outcome::next_pass && (repeats_last_pass() || standing_passes_ >= kStandingPasses)) {
            finish_at_limit();
            return;
        }
        if (outcome != Outcome::next_pass) standing_passes_ = 0;
        if (outcome == Outcome::tighten) passes = 0;
        if (outcome == Outcome::reseeded) {
            mixing_.reset();
            if (logs_ != nullptr) logs_->mixing.reset();
            log_amount_known_ = false;
            passes = 0;
            d_.v = 0.5;
            d_.c = 1.0 / 3.0;
        }
    }
}

template <bool Logarithms>
PhaseIteration::Outcome PhaseIteration::pass()
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    auto& n = er.trial_amount;
    const auto& x = er.mole_fraction;
    const int count = mw.constituent_list_count;
    if (has_copies(p_) && !coincident_.held) {
        for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) coincident_.evaluated[j] = x[j];
    }
    if (compute_solution_gibbs_energy(p_, kEvalIteration) != ModelStatus::ok) {
        // A phase this build cannot evaluate is never offered for the assemblage.
        er.phase_driving_force[p_] = 0.0;
        er.phase_activity[p_] = 0.0;
        return Outcome::finished;
    }
    if (model_kind(p_).is_plain(ModelFamily::subi)) {
        for (int i = 1; i <= count; ++i) {
            const int j = mw.constituent_list[i];
            bool absent = false;
            if (x[j] > 0.0 && n[j] > 0.0) phi_[j] = row_potential(j, rows_, absent);
        }
    }
    double a = er.phase_activity[p_];
    const double activity_before = a;
    if (renormalised_phase(p_) && count >= 2 && d_.v != 1.0) {
        bool reproject = d_.v < 1.0;
        if (!reproject) {
            reproject = true;
            for (int i = 1; i <= count; ++i) {
                const int j = mw.constituent_list[i];
                if (x[j] * a > n[j] * (1.0 + d_.v)) reproject = false;
            }
        }
        if (reproject) {
            for (int i = 1; i <= count; ++i) n[mw.constituent_list[i]] = x[mw.constituent_list[i]] * a;
        }
    }
    // A defect phase does not extend to the pure ends of its two end members, so its stablest
    // composition beyond the range lies at that end: an end member cut to nothing would leave it
    // where it cannot be evaluated, and the passes after would take its activity down to 0
    // ("cannot form") one halving at a time. It finishes where it stands instead.
    if (model_kind(p_).is_plain(ModelFamily::bdef) && end_member_vanishes(a)) return converged_pass();
    const bool quadruplet = phase_attributes.quadruplet_phase[p_];
    const double log_activity = Logarithms ? std::log(a) : 0.0;
    double r = eps_;
    double r_prev = 0.0;
    bool tracked = false;
    bool undamped = mixing_on_;
    for (int i = 1; i <= count; ++i) {
        const int j = mw.constituent_list[i];
        pass_amount_[i] = n[j];
        pass_change_[i] = 0.0;
        if (n[j] <= std::max(a, 1.0) * 1e-75) {
            n[j] = 0.0;
            undamped = false;
            continue;
        }
        const double delta = std::min(phi_[j] - er.species_potential[j], kLnHuge);
        double change = delta <= -kLnHuge ? -n[j] : std::exp(delta) * x[j] - n[j];
        const double full = change;
        if constexpr (Logarithms) {
            // The fractions are the amounts over the activity: ln(x_j / n_j) = -ln a.
            logs_->amount[i] = log_amount_known_ ? logs_->next_amount[i] : std::log(n[j]);
            logs_->change[i] = delta - log_activity;
            if (!std::isfinite(logs_->change[i]) || !std::isfinite(logs_->amount[i])) undamped = false;
        }
        // Passes mixed in logarithms take the full change: the mixing bounds its own step, and
        // a trace the twin's seed puts far off, held to the limits, climbs by half of itself a pass.
        if (change > 0.0 && !Logarithms) change = std::min(change, n[j] * d_.v);
        // A quadruplet melt's minor constituents fall to their field amounts at once: held to
        // the decrease limit they halve once a pass, for twenty passes and more.
        const bool falls_at_once = Logarithms || (quadruplet && n[j] < kMinorShare * a);
        if (change < 0.0 && !falls_at_once) change = std::max(change, -n[j] * d_.c);
        undamped = undamped && change == full;
        pass_change_[i] = change;
        n[j] += change;
        // Magnitudes are compared, so a shrinking constituent does not hand the tracking to
        // Every later one.
        const double previous = iteration_work.amount_change[j];
        const double bound = n[j] * std::fabs(r);
        const bool keeps = std::fabs(change) < bound || (std::fabs(change) == bound && previous * r <= 0.0);
        if (!keeps && n[j] > 0.0) {
            r = change / n[j];
            r_prev = previous;
            tracked = true;
        }
        iteration_work.amount_change[j] = change;
    }
    // The forces above decide convergence; a mixed pass only moves the amounts further along.
    if constexpr (Logarithms) {
        // A full pass leaves ln n + ln(n_full / n); a mixed one the mixed logarithms.
        const bool mixed =
            logs_->mixing.mix_log_pass(undamped, mw.constituent_list, count, logs_->amount, logs_->change, n, logs_->next_amount);
        log_amount_known_ = undamped;
        if (undamped && !mixed) {
            for (int i = 1; i <= count; ++i) logs_->next_amount[i] = logs_->amount[i] + logs_->change[i];
        }
    } else {
        mixing_.mix_pass(undamped, mw.constituent_list, count, pass_amount_, pass_change_, n);
    }
    undamped_pass_ = undamped;
    if (mixed_ >= 2) {
        // Scaled rather than cut one by one: cutting every saturated end member to the same
        // value would give a far supersaturated phase a uniform composition.
        double largest = 0.0;
        for (int i = 1; i <= count; ++i) largest = std::max(largest, n[mw.constituent_list[i]]);
        if (largest > 1.25) {
            log_amount_known_ = false;
            const double scale = 1.25 / largest;
            for (int i = 1; i <= count; ++i) n[mw.constituent_list[i]] *= scale;
        }
    }
    a = sum_trial_amounts(p_);
    er.phase_activity[p_] = a;
    normalise(p_, a);
    if (!(a > 0.0)) return Outcome::finished;
    count_standing_pass(activity_before);
    if (tracked) {
        update_damping(d_, r, r_prev);
        return Outcome::next_pass;
    }
    return converged_pass();
}

PhaseIteration::Outcome PhaseIteration::converged_pass()
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    if (has_copies(p_)) {
        const int first_copy = copy_entry(p_, 1);
        const int second_copy = copy_entry(p_, 2);
        if (mw.reseed_direction && copy_count(p_) > 1 && second_copy <= p_ && mw.reseed_corner > 3 &&
            equivalent_sublattice_count(p_) == 0) {
            if (same_phase_composition(p_, first_copy, 0.001) || same_phase_composition(p_, second_copy, 0.001))
                mw.reseed_direction = false;
        }
        for (int e = 1; e <= copy_count(p_); ++e) {
            const int c = copy_entry(p_, e);
            if (er.phase_amount[c] == 0.0) continue;
            if (phase_fractions_all_zero(p_)) {
                copy_fractions_to_trial_amounts(p_);
                return Outcome::finished;
            }
            if (same_phase_composition(p_, c, 1e-5)) {
                er.phase_activity[p_] = er.phase_activity[c];
                copy_fractions_to_trial_amounts(p_);
                return seed_past_present_copy() ? Outcome::reseeded : Outcome::finished;
            }
        }
    }
    if (!tolerance_reduced_ && d_.v == kIncreaseCap) {
        eps_ *= 0.01;
        tolerance_reduced_ = true;
        limit_ = 18000;
        return Outcome::tighten;
    }
    double& a = er.phase_activity[p_];
    if (a > 1e68) {
        a = kHuge;
        er.phase_driving_force[p_] = kLnHuge;
    } else if (a > 1.0) {
        er.phase_driving_force[p_] = std::log(a);
    } else if (copy_count(p_) == 1 && copy_entry(p_, 1) < p_ && er.phase_amount[copy_entry(p_, 1)] == 0.0 &&
               er.phase_activity[copy_entry(p_, 1)] < 1.0 && same_phase_composition(p_, copy_entry(p_, 1), 0.001)) {
        // Both copies of a phase settled on one stable point below 1: the second says nothing the
        // first did not, while a composition across the gap may lie above 1. Re-seeded at the
        // corners, it looks there a few times before settling back.
        if (sibling_reseeds_ < kSiblingReseeds) {
            ++sibling_reseeds_;
            if (seed_past_present_copy()) return Outcome::reseeded;
        }
    } else if (copy_count(p_) >= 2 && copy_entry(p_, 2) < p_) {
        const double a1 = er.phase_activity[copy_entry(p_, 1)];
        const double a2 = er.phase_activity[copy_entry(p_, 2)];
        if (a1 < 1.0 && a2 < 1.0) {
            const double a_max = std::max(a1, a2);
            if (!(std::fabs(a - a_max) < 1e-7 * a_max) && mw.reseed_corner == mw.reseed_count && reseeds_left_ > 0) {
                --reseeds_left_;
                check_miscibility_copies_merged(p_, CopyMerge::whatever_the_compositions);
                if (shared_flag()) return Outcome::reseeded;
            }
        }
    }
    return Outcome::finished;
}

// A copy that settles on a present copy's composition has only found the tangent point of that
// copy. When the present copy is metastable the composition that would form lies across the gap,
// beyond the reach of an iteration started nearby, so the copy is re-seeded at the corners in turn.
bool PhaseIteration::seed_past_present_copy()
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    if (reseeds_left_ <= 0) return false;
    if (!coincident_.held) {
        coincident_.held = true;
        for (int j = first_constituent(p_); j <= last_constituent(p_); ++j) {
            coincident_.fraction[j] = er.mole_fraction[j];
            coincident_.amount[j] = er.trial_amount[j];
            coincident_.change[j] = iteration_work.amount_change[j];
        }
        coincident_.activity = er.phase_activity[p_];
        coincident_.damping = d_;
        coincident_.reseed_count = mw.reseed_count;
        coincident_.reseed_corner = mw.reseed_corner;
        coincident_.reseed_direction = mw.reseed_direction;
    }
    --reseeds_left_;
    check_miscibility_copies_merged(p_, CopyMerge::whatever_the_compositions);
    return shared_flag();
}

// Back to the coincident composition, with the model state of the pass that found it.
void PhaseIteration::restore_coincident_copy()
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    const int first = first_constituent(p_);
    const int last = last_constituent(p_);
    for (int j = first; j <= last; ++j) er.mole_fraction[j] = coincident_.evaluated[j];
    (void)compute_solution_gibbs_energy(p_, kEvalIteration);
    for (int j = first; j <= last; ++j) {
        er.mole_fraction[j] = coincident_.fraction[j];
        er.trial_amount[j] = coincident_.amount[j];
        iteration_work.amount_change[j] = coincident_.change[j];
    }
    er.phase_activity[p_] = coincident_.activity;
    er.phase_driving_force[p_] = 0.0;
    d_ = coincident_.damping;
    mw.reseed_count = coincident_.reseed_count;
    mw.reseed_corner = coincident_.reseed_corner;
    mw.reseed_direction = coincident_.reseed_direction;
}

// Whether the next pass would cut one of the phase's first two constituents (a defect phase's
// end members) to nothing while another keeps an amount: a phase whose amounts all fall below the
// cut has an activity below the smallest kept, and goes to 0 as any other.
bool PhaseIteration::end_member_vanishes(double activity) const
{
    const auto& n = equilibrium_results.trial_amount;
    const auto& mw = minimiser_work;
    const int first = first_constituent(p_);
    const double cut = std::max(activity, 1.0) * 1e-75;
    bool vanishes = false;
    bool kept = false;
    for (int i = 1; i <= mw.constituent_list_count; ++i) {
        const int j = mw.constituent_list[i];
        if (n[j] > cut) kept = true;
        if (j <= first + 1 && n[j] > 0.0 && n[j] <= cut) vanishes = true;
    }
    return vanishes && kept;
}

bool PhaseIteration::repeats_last_pass()
{
    const auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    const auto& change = iteration_work.amount_change;
    const int count = mw.constituent_list_count;
    PassState& s = last_;
    // A mixed pass depends on the history of the mixing as well.
    bool same = s.held && !undamped_pass_ && d_.v == kIncreaseCap && s.v == d_.v && s.c == d_.c &&
                s.activity == er.phase_activity[p_];
    for (int i = 1; i <= count && same; ++i) {
        const int j = mw.constituent_list[i];
        same = s.amount[j] == er.trial_amount[j] && s.fraction[j] == er.mole_fraction[j] && s.change[j] == change[j];
    }
    for (int i = 1; i <= count; ++i) {
        const int j = mw.constituent_list[i];
        s.amount[j] = er.trial_amount[j];
        s.fraction[j] = er.mole_fraction[j];
        s.change[j] = change[j];
    }
    s.activity = er.phase_activity[p_];
    s.v = d_.v;
    s.c = d_.c;
    s.held = true;
    return same;
}

void PhaseIteration::count_standing_pass(double activity_before)
{
    constexpr double kRounding = 1e-13;
    const auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    bool standing = std::fabs(er.phase_activity[p_] - activity_before) <= kRounding * er.phase_activity[p_];
    for (int i = 1; i <= mw.constituent_list_count && standing; ++i) {
        const double n = er.trial_amount[mw.constituent_list[i]];
        standing = std::fabs(n - pass_amount_[i]) <= kRounding * n;
    }
    standing_passes_ = standing ? standing_passes_ + 1 : 0;
}

void PhaseIteration::finish_at_limit()
{
    auto& er = equilibrium_results;
    const double a = er.phase_activity[p_];
    if (a > 1.0 + std::max(eps_, 1e-10)) er.phase_driving_force[p_] = std::log(a);
}

// A phase listed with the same model form, constituents and stoichiometry as a present one, each
// standard potential d_j higher, starts its passes where one pass from the present phase's
// composition would take it if the two differed only by d: x_j exp(-d_j). Any other phase of
// that form still converges from there; it is only the start. True when seeded.
bool seed_from_present_twin(int p)
{
    auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    const auto& as = assemblage_state;
    if (has_copies(p) || has_partner(p)) return false;
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        int shift = 0;
        if (q == p || !(er.phase_amount[q] > 0.0) || !same_form_range(p, q, shift)) continue;
        bool twin = true;
        for (int i = 1; i <= mw.constituent_list_count && twin; ++i) {
            const int j = mw.constituent_list[i];
            twin = er.mole_fraction[j + shift] > 0.0 && er.standard_potential[j] > er.standard_potential[j + shift];
            for (int k = 1; k <= as.row_count && twin; ++k) twin = as.a(j, k) == as.a(j + shift, k);
        }
        if (!twin) continue;
        // No lower than the ideal start's floor, which the passes take as empty.
        const double floor = std::exp(-kLnHuge);
        for (int i = 1; i <= mw.constituent_list_count; ++i) {
            const int j = mw.constituent_list[i];
            const double seeded = er.mole_fraction[j + shift] * std::exp(er.standard_potential[j + shift] - er.standard_potential[j]);
            er.trial_amount[j] = std::max(seeded, floor);
        }
        return true;
    }
    return false;
}

}  // namespace

void compute_phase_driving_forces(int first, int last, DrivingForces mode, int rows)
{
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    auto& as = assemblage_state;
    Damping damping;  // the damping mode starts at 0 for every call
    OneBased<double, kMaxSlots> phi{};
    OneBased<double, kMaxSlots> saved_fraction{};
    CoincidentCopy coincident;
    for (int i = first; i <= last; ++i) {
        const int p = as.phase_list[i];
        if (last_constituent(p) == first_constituent(p)) {
            evaluate_single_constituent(p, rows);
            continue;
        }
        er.phase_driving_force[p] = 0.0;
        const bool reorder = has_copies(p);
        if (reorder) {
            for (int q = 2; q <= system_counts.mixture_phase_count; ++q) {
                if (q == p || equivalent_sublattice_count(q) == 0) continue;
                for (int j = first_constituent(q); j <= last_constituent(q); ++j) saved_fraction[j] = er.mole_fraction[j];
                order_miscibility_copy_compositions(q, CopyPermutation::fractions_only);
            }
        }
        mw.constituent_list_count = 0;
        int fresh = 0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            bool participates = ranks_with_phase(er.constituent_class[j]);
            if (participates && contains_absent_component(j, rows)) {
                er.mole_fraction[j] = 0.0;
                er.trial_amount[j] = 0.0;
                participates = false;
                continue;
            }
            if (!participates) {
                er.trial_amount[j] = er.mole_fraction[j];
                continue;
            }
            mw.constituent_list[++mw.constituent_list_count] = j;
            bool absent = false;
            phi[j] = row_potential(j, rows, absent);
            if (er.trial_amount[j] == 0.0 || er.trial_amount[j] > 1e68) {
                er.trial_amount[j] = std::exp(std::clamp(phi[j] - er.standard_potential[j], -kLnHuge, -0.5));
                ++fresh;
            }
        }
        const bool twin = fresh == mw.constituent_list_count && fresh >= 2 && seed_from_present_twin(p);
        if (mw.constituent_list_count > 0) {
            mw.reseed_direction = true;
            if (!(mode == DrivingForces::skip_shadowed_copies && has_copies(p) && shadowed_copy(p))) {
                tilt_if_disordered(p, er.trial_amount);
                const double a = sum_trial_amounts(p);
                er.phase_activity[p] = a;
                normalise(p, a);
                const std::uint64_t before = solution_evaluations;
                if (twin && phase_attributes.quadruplet_phase[p]) {
                    LogPasses logs;
                    PhaseIteration(p, rows, damping, phi, coincident, &logs).run();
                } else {
                    PhaseIteration(p, rows, damping, phi, coincident, nullptr).run();
                }
                if (twin) iteration_work.twin_evaluations += solution_evaluations - before;
            }
        }
        if (reorder) {
            for (int q = 2; q <= system_counts.mixture_phase_count; ++q) {
                if (q == p || equivalent_sublattice_count(q) == 0) continue;
                for (int j = first_constituent(q); j <= last_constituent(q); ++j) er.mole_fraction[j] = saved_fraction[j];
            }
        }
    }
}

}  // namespace qv
