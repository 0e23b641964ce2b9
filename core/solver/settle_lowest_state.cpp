// The test of a converged state against every mixture phase's whole composition space.
#include "solver/settle_lowest_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "data/quasichemical_tables.hpp"
#include "models/evaluation_work.hpp"
#include "platform/small_linear_system.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/least_gibbs_combination.hpp"
#include "solver/minimise_gibbs_energy.hpp"
#include "solver/results/polish_converged_state.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_records.hpp"
#include "solver/solver_snapshot.hpp"
#include "solver/shared/known_states.hpp"
#include "solver/shared/phase_state_copy.hpp"
#include "solver/shared/row_potential.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// ln of the activity above which a composition lies below the plane of the potentials: well
// above the minimiser's own tolerance on a present phase's composition.
constexpr double kBelowPlane = 1e-5;
// Passes of the fixed-point iteration from one start; the test needs a composition below the
// plane, not its exact minimum, which the minimisation then finds.
constexpr int kPassesPerStart = 12;
// Starts taken on by a few passes after the screening, and the most stable of them refined.
constexpr int kScreenedStarts = 6;
constexpr int kScreenPasses = 3;
constexpr int kRefinedStarts = 2;
// In a phase of few constituents the most stable start of a stage goes on whatever the budget,
// for at most kNearPasses, when it came this close to the plane (ln a).
constexpr double kNearPlane = 0.2;
constexpr int kNearPasses = 8;
// The same for the starts the last stage refines.
constexpr double kNearRefined = 0.5;
// The search of a calculation spends at most this share of the evaluations its minimisation
// took beyond the screening of each phase's first n + 2 starts and the runs near the plane.
constexpr double kSearchShare = 0.3;
// Compositions of one phase closer than this (largest difference of a mole fraction) are one basin.
constexpr double kSameBasin = 0.1;
constexpr double kPassSettled = 1e-7;   // largest change of ln x that ends the passes
constexpr double kFractionFloor = 1e-10;
// Corner starts: the end member at this fraction, the others sharing the rest.
constexpr double kCornerFraction = 0.98;
// Share of the amount held in the mixture phases that a phase entering a seeded minimisation
// takes: any positive amount starts it; the minimisation moves the amounts to the balance.
constexpr double kEnteringShare = 0.2;
// ln a below which a composition in the basin of a present one may show the minimiser's slack.
constexpr double kSlackBelowPlane = 1e-4;
// Searches of one calculation: each state of lower G found is searched again, at most this often.
constexpr int kMaxSearches = 4;

bool is_left_out(int p) { return p >= 1 && p <= kMaxPhases && snapshot_work.left_out[p]; }

// A mixture phase whose surface can have more than one basin: ideal mixing alone has one.
bool needs_search(int p)
{
    if (is_left_out(p)) return false;
    if (!assemblage_state.phase_active[p] || is_ideal_family(p)) return false;
    if (model_kind(p).is_plain(ModelFamily::idbs)) return false;
    return last_constituent(p) > first_constituent(p);
}

// What the search writes of the searched phases. The models' scratch is left as the search left
// it: nothing after a search reads it before evaluating the phase again (the result step evaluates
// in a copy of the state's inputs).
void take(SearchSnapshot& s)
{
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (needs_search(p)) take_phase_state(p, s);
    }
}

void restore(const SearchSnapshot& s)
{
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (needs_search(p)) restore_phase_state(p, s);
    }
}

// An evaluation of p at the fractions set.
ModelStatus evaluate(int p) { return compute_solution_gibbs_energy(p, kEvalIteration); }

// Constituents of p that take part, their number in `count`.
struct ConstituentList {
    int count = 0;
    bool whole = false;  // every constituent of the phase takes part
    OneBased<int, kMaxSlots> j{};
};

ConstituentList taking_part(int p)
{
    const auto& er = equilibrium_results;
    ConstituentList list;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (ranks_with_phase(er.constituent_class[j]) && !contains_absent_component(j, assemblage_state.row_count)) list.j[++list.count] = j;
    }
    list.whole = list.count == last_constituent(p) - first_constituent(p) + 1;
    return list;
}

// A composition of p and how far below the plane it lies (ln a, per mole of constituents).
// Phases of at most this many constituents taking part are refined by Newton steps.
constexpr int kMaxNewtonConstituents = 8;

struct Probe {
    int phase = 0;
    double force = -kHuge;
    OneBased<double, kMaxSlots> x{};
    // The potentials at x of the constituents taking part, in their order, where evaluated there
    // (kept for the phases the Newton steps refine).
    bool evaluated = false;
    std::array<double, kMaxNewtonConstituents> mu{};
    // A face probe whose left-out constituents keep no fraction in the refresh either.
    bool strict_face = false;
};

// The potentials phi_j of the plane at the constituents of the list; they hold for the whole search.
void plane_potentials(const ConstituentList& list, OneBased<double, kMaxSlots>& phi)
{
    for (int i = 1; i <= list.count; ++i) {
        bool absent = false;
        phi[list.j[i]] = row_potential(list.j[i], assemblage_state.row_count, absent);
    }
}

// Sum of x_j (phi_j - mu_j(x)) at the mole fractions of p, evaluated; the potentials mu_j(x)
// are left in species_potential. Not finite when the model could not evaluate the point.
double tangent_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi)
{
    auto& er = equilibrium_results;
    if (evaluate(p) != ModelStatus::ok) return -kHuge;
    double force = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        force += er.mole_fraction[j] * (phi[j] - er.species_potential[j]);
    }
    return std::isfinite(force) ? force : -kHuge;
}

void set_fractions(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& start)
{
    auto& x = equilibrium_results.mole_fraction;
    if (!list.whole) {
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
    }
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) sum += std::max(start[list.j[i]], kFractionFloor);
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] = std::max(start[list.j[i]], kFractionFloor) / sum;
}

// Keeps x and its force in `best` when it lies lower than the best so far, with the potentials
// where they are those of x (`evaluated`).
void keep_if_lower(int p, const ConstituentList& list, double force, Probe& best, bool evaluated = true)
{
    if (!(force > best.force)) return;
    const auto& er = equilibrium_results;
    best.phase = p;
    best.force = force;
    best.evaluated = evaluated && list.count <= kMaxNewtonConstituents;
    for (int i = 1; i <= list.count; ++i) best.x[list.j[i]] = er.mole_fraction[list.j[i]];
    if (!best.evaluated) return;
    for (int i = 1; i <= list.count; ++i) best.mu[static_cast<std::size_t>(i - 1)] = er.species_potential[list.j[i]];
}

// A fall of the force between passes beyond this (ln a) marks a start whose passes swing.
constexpr double kSwing = 1e-3;

// Where the passes from one start stand: a later stage goes on from there rather than taking the
// passes already taken again, and counts them as taken, so that the stages choose as before.
// Not cleared on construction: a search holds one per start of the largest phase and sets
// those of its own starts (kNoPasses).
struct PassState {
    int taken;      // passes taken from the start
    bool ended;     // settled, or the model failed: further passes take nothing
    bool swung;     // the force fell between two passes
    double before;  // the force of the last pass
    double spread;  // the largest ratio of a fraction's change in the last pass, where the force was far
    bool far;       // ended far from the plane: charged as taken whatever the passes asked
    // The last pass evaluated, its step to the next composition left to a later call (`held`).
    bool pending;
    bool pending_may_end_far;
};
constexpr PassState kNoPasses{0, false, false, -kHuge, 0.0, false, false, false};

// A start far above the plane whose passes contract ends before all its passes are taken: the
// force a pass gains follows the change of ln x it makes, and once that change is less than
// kContracting times the one before (ratio c), the passes left gain at most the last gain times
// c / (1 - c), kGainRoom times that for the curvature the linear estimate leaves out. Only where
// that leaves the start more than kFarFromPlane above the plane: such a start does not lead below
// it, and ranks after the starts near it that a last stage refines.
constexpr double kContracting = 0.5;
constexpr double kGainRoom = 4.0;
constexpr double kFarFromPlane = 0.5;

// `spread` is the largest ratio of a fraction's change in the pass just taken (at least 1), the
// state's that of the pass before; the logarithms are taken only where the test applies.
bool ends_far(const PassState& state, double before, double force, double spread)
{
    const double gain = force - before;
    if (!(force < -kFarFromPlane) || !(state.spread > 1.0) || !(before > -kHuge) || !(gain >= 0.0)) return false;
    const double c = std::log(spread) / std::log(state.spread);
    if (!(c < kContracting)) return false;
    return force + kGainRoom * gain * c / (1.0 - c) < -kFarFromPlane;
}

// The composition of a phase's last evaluation in its search (a pass or a Newton step) and the
// evaluation count just after it: while no evaluation follows, the live potentials of the phase
// are those at this composition.
struct LastPass {
    int phase = 0;
    std::uint64_t evaluation = 0;
    double x[kMaxSlots];  // in the order of the phase's constituents taking part
};

// The step of a pass from the composition it evaluated, `x`, and phi_j - mu_j there, `d` (both in
// the order of the list): the next composition in `next`, whether the passes settled, and the
// spread the far test reads. False where no composition follows.
bool step_pass(const ConstituentList& list, const double* x, const double* d, PassState& state, int passes, double before,
               double force, bool may_end_far, OneBased<double, kMaxSlots>& next)
{
    double largest = -kHuge;
    for (int i = 0; i < list.count; ++i) largest = std::max(largest, d[i]);
    double sum = 0.0;
    for (int i = 0; i < list.count; ++i) {
        const int j = list.j[i + 1];
        const double step = std::clamp(d[i] - largest, -kLnHuge, 0.0);
        // The constituent that sets `largest` keeps its fraction: exp(0) is 1 exactly.
        next[j] = step == 0.0 ? x[i] : x[i] * std::exp(step);
        sum += next[j];
    }
    if (!(sum > 0.0)) {
        state.ended = true;
        return false;
    }
    // The largest change of ln x from the extreme ratios: two logarithms a pass, not one per constituent.
    double rise = 1.0;
    double fall = 1.0;
    for (int i = 0; i < list.count; ++i) {
        const int j = list.j[i + 1];
        const double y = std::max(next[j] / sum, kFractionFloor);
        const double ratio = y / x[i];
        rise = std::max(rise, ratio);
        fall = std::min(fall, ratio);
        next[j] = y;
    }
    // Far from settled the logarithms cannot decide: a ratio twice the bound off 1 passes it.
    const bool far = rise > 1.0 + 2.0 * kPassSettled || fall < 1.0 - 2.0 * kPassSettled;
    state.ended = !far && std::max(std::log(rise), -std::log(fall)) < kPassSettled;
    if (may_end_far && !state.ended && force < -kFarFromPlane) {
        const double spread = std::max(rise, 1.0 / fall);
        if (state.taken < passes && ends_far(state, before, force, spread)) {
            // Charged as taken, so that the budget and the later stages choose as before.
            state.taken = passes;
            state.ended = true;
            state.far = true;
        }
        state.spread = spread;
    } else {
        state.spread = 0.0;
    }
    return true;
}

// Takes the step a call of run_passes held (see there) and sets its composition.
void take_held_step(int p, const ConstituentList& list, PassState& state, const double* held, OneBased<double, kMaxSlots>& next)
{
    if (!state.pending) return;
    // The far test does not apply to the step after the last pass of a call.
    state.pending = false;
    const double force = state.before;
    if (step_pass(list, held, held + list.count, state, state.taken, force, force, state.pending_may_end_far, next)) {
        set_fractions(p, list, next);
    }
}

// Successive substitution x_j <- x_j exp(phi_j - mu_j(x)) / a from the composition set, until
// `passes` are taken in all; every pass's composition is a candidate, so a start that does not
// settle still shows a composition below the plane once it has passed one. `swung` tells of a
// start that overshoots, whose best pass is chance. `next` is the caller's scratch.
// With `hold`, the step after the last pass of this call is not taken: the pass's composition and
// phi_j - mu_j are kept in `held` (2 n values) and the step taken when a later call goes on from
// the state (with the same `held`), so that a start no later stage takes on costs no step; the
// fractions then stay at the pass's composition.
void run_passes(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi, Probe& best, int passes,
                PassState& state, OneBased<double, kMaxSlots>& next, LastPass* last = nullptr, bool may_end_far = false,
                double* held = nullptr, bool hold = false)
{
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    if (state.pending) {
        take_held_step(p, list, state, held, next);
        if (state.ended) return;
    }
    if (state.far) state.taken = std::max(state.taken, passes);
    double at[kMaxSlots];
    double d[kMaxSlots];
    while (state.taken < passes && !state.ended) {
        ++state.taken;
        const double force = tangent_force(p, list, phi);
        if (!(force > -kHuge)) {
            state.ended = true;
            return;
        }
        const double before = state.before;
        state.swung = state.swung || force < before - kSwing;
        state.before = force;
        keep_if_lower(p, list, force, best);
        // A finite force has every phi_j - mu_j finite, so a held step has a composition to go to
        // and `last` is noted as the step would leave it.
        const bool holds = hold && state.taken >= passes;
        double* const xs = holds ? held : at;
        double* const ds = holds ? held + list.count : d;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            xs[i - 1] = x[j];
            ds[i - 1] = phi[j] - er.species_potential[j];
        }
        if (holds) {
            state.pending = true;
            state.pending_may_end_far = may_end_far;
        } else if (!step_pass(list, xs, ds, state, passes, before, force, may_end_far, next)) {
            return;
        }
        if (last != nullptr && (state.ended || state.taken >= passes)) {
            last->phase = p;
            last->evaluation = solution_evaluations;
            for (int i = 1; i <= list.count; ++i) last->x[i - 1] = x[list.j[i]];
        }
        if (!holds) set_fractions(p, list, next);
    }
}

// The force of a present phase at the composition the searched state holds, from that state's
// potentials, which are its model's there (to rounding): one evaluation fewer. -kHuge where the
// fractions set are not exactly the state's (the floor lifted one) or the phase is absent (the
// state's potentials of an absent phase are not its model's).
double searched_state_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi)
{
    auto& er = equilibrium_results;
    const SearchSnapshot& s = snapshot_work.searched;
    if (!(er.phase_amount[p] > 0.0)) return -kHuge;
    for (int i = 1; i <= list.count; ++i) {
        if (er.mole_fraction[list.j[i]] != s.mole_fraction[list.j[i]]) return -kHuge;
    }
    double force = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        er.species_potential[j] = s.species_potential[j];
        force += er.mole_fraction[j] * (phi[j] - er.species_potential[j]);
    }
    return std::isfinite(force) ? force : -kHuge;
}

// Successive substitution with a mixing factor, in the logarithms of the fractions: each pass
// moves ln x by the factor times the plain pass's change, and the factor halves while the force
// falls. By the Gibbs-Duhem relation of the phase's potentials the plain pass's direction rises
// in the force, so a short enough step rises where plain passes swing: next to a face of the
// phase's composition space, where constituents that barely take part pull the plain pass far
// off. Returns the evaluations it took, at most `most`.
constexpr double kLeastMix = 1.0 / 64.0;
// Evaluations of the damped passes from a phase's own composition.
constexpr int kOwnEvaluations = 8;

int damped_search_from(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi,
                       const OneBased<double, kMaxSlots>& start, Probe& best, int most, double* first = nullptr)
{
    auto& er = equilibrium_results;
    OneBased<double, kMaxSlots> x{};
    OneBased<double, kMaxSlots> change{};
    OneBased<double, kMaxSlots> trial{};
    set_fractions(p, list, start);
    // The first evaluation counts whether taken or reused, so that the budget chooses as before.
    double force = first != nullptr ? searched_state_force(p, list, phi) : -kHuge;
    if (!(force > -kHuge)) force = tangent_force(p, list, phi);
    int evaluations = 1;
    if (first != nullptr) *first = force;
    if (!(force > -kHuge)) return evaluations;
    keep_if_lower(p, list, force, best);
    double mix = 1.0;
    while (evaluations < most && mix >= kLeastMix) {
        double largest = -kHuge;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            x[j] = er.mole_fraction[j];
            change[j] = phi[j] - er.species_potential[j];
            largest = std::max(largest, change[j]);
        }
        double sum = 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            change[j] = std::clamp(change[j] - largest, -kLnHuge, 0.0);
            trial[j] = std::exp(change[j]);  // the plain pass's factor, read again below
            sum += x[j] * trial[j];
        }
        if (!(sum > 0.0)) return evaluations;
        // The plain pass's largest change of a fraction ends the passes once it is negligible.
        double moved = 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            moved = std::max(moved, x[j] * std::fabs(trial[j] / sum - 1.0));
        }
        if (moved < kPassSettled) return evaluations;
        for (bool taken = false; !taken;) {
            if (evaluations >= most || mix < kLeastMix) return evaluations;
            for (int i = 1; i <= list.count; ++i) trial[list.j[i]] = x[list.j[i]] * std::exp(mix * change[list.j[i]]);
            set_fractions(p, list, trial);
            const double f = tangent_force(p, list, phi);
            ++evaluations;
            if (!(f > -kHuge)) return evaluations;
            keep_if_lower(p, list, f, best);
            taken = f >= force;
            if (taken) {
                force = f;
            } else {
                mix *= 0.5;
            }
        }
    }
    return evaluations;
}

// Damped Newton steps on the phase's own composition from a start's best pass, towards the
// stationary point of its distance to the plane: where the surface curves far from ideal mixing,
// successive substitution creeps. The unknowns are alpha_j = 2 sqrt(w_j) of amounts w whose
// sum is free, minimising tm(w) = 1 + sum w_j (mu_j(x) + ln W - phi_j - 1), W = sum w: ideal
// mixing has unit curvature in them, tm < 0 exactly where the composition lies below the
// plane, and its minimum over W at a composition is 1 - exp(force). The curvature comes from
// forward differences of the phase's own potentials, a step stands only where tm falls.
constexpr int kNewtonSteps = 3;
constexpr int kNearSteps = 2;  // Newton steps of a start near the plane beyond the budget
// Steps go on up to kMostNewtonSteps while tm lies between these and the gradient at least halves.
constexpr double kClosingTm = 0.05;
constexpr double kClearlyBelow = 1e-3;
constexpr int kMostNewtonSteps = 8;
// Newton steps of a phase's refinements beyond the budget, in all.
constexpr int kBeyondSteps = 8;
constexpr double kNewtonDifference = 1e-6;  // relative change of an amount in the differences
constexpr double kNewtonSettled = 1e-9;     // largest gradient that ends the steps
constexpr double kLeastAmount = 1e-12;      // of W, the least amount a step leaves

using Small = std::array<double, kMaxNewtonConstituents>;
using SmallMatrix = std::array<Small, kMaxNewtonConstituents>;

// Sets p's fractions from the amounts w (normalised by set_fractions); returns their sum.
double set_amounts(int p, const ConstituentList& list, const Small& w)
{
    OneBased<double, kMaxSlots> x{};
    double sum = 0.0;
    for (int i = 0; i < list.count; ++i) {
        x[list.j[i + 1]] = w[static_cast<std::size_t>(i)];
        sum += w[static_cast<std::size_t>(i)];
    }
    set_fractions(p, list, x);
    return sum;
}

// Evaluates p at the composition of w; the potentials are left in species_potential and the
// composition kept in `best` when lower. Returns tm(w), or kHuge where the model failed.
double tm_at(int p, const ConstituentList& list, const Small& w, const OneBased<double, kMaxSlots>& phi, Probe& best)
{
    const double sum = set_amounts(p, list, w);
    const double force = tangent_force(p, list, phi);
    if (!(force > -kHuge)) return kHuge;
    keep_if_lower(p, list, force, best);
    return 1.0 + sum * (std::log(sum) - 1.0 - force);
}

// tm(w) where w is a multiple of the evaluated probe `from`: its potentials are set as the
// evaluation would leave them.
double tm_from(int p, const ConstituentList& list, const Small& w, const Probe& from, Probe& best)
{
    auto& er = equilibrium_results;
    const double sum = set_amounts(p, list, w);
    for (int i = 1; i <= list.count; ++i) er.species_potential[list.j[i]] = from.mu[static_cast<std::size_t>(i - 1)];
    keep_if_lower(p, list, from.force, best);
    return 1.0 + sum * (std::log(sum) - 1.0 - from.force);
}

// The gradient of tm in alpha at w, from the potentials its last evaluation left.
void tm_gradient(const ConstituentList& list, const Small& w, const OneBased<double, kMaxSlots>& phi, Small& g)
{
    double sum = 0.0;
    for (int i = 0; i < list.count; ++i) sum += w[static_cast<std::size_t>(i)];
    const double log_sum = std::log(sum);
    for (int i = 0; i < list.count; ++i) {
        const int j = list.j[i + 1];
        const auto u = static_cast<std::size_t>(i);
        g[u] = std::sqrt(w[u]) * (equilibrium_results.species_potential[j] + log_sum - phi[j]);
    }
}

// Whether two fractions of one constituent put their compositions on different faces of the
// composition space: more than a trace in one, at most the passes' floor in the other. Dropping
// or raising a constituent that takes part crosses into another basin, however close the two
// compositions lie (the oxysulfide melt's copy holds Cu2S and CuO alone on one face, beside a
// state 0.004 away inside, and the two cross near 1765 K at 0.036671 bar).
constexpr double kOffFaceFraction = 1e-6;

bool on_other_faces(double a, double b)
{
    return (a <= kFractionFloor && b > kOffFaceFraction) || (b <= kFractionFloor && a > kOffFaceFraction);
}

// Whether the composition now evaluated lies in the basin of p's own composition while p is
// present: that basin's floor is on the plane, nothing below it is found there.
bool in_own_basin(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own)
{
    if (!(equilibrium_results.phase_amount[p] > 0.0)) return false;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (std::fabs(equilibrium_results.mole_fraction[j] - own[j]) > kSameBasin) return false;
    }
    return true;
}

// Returns the evaluations the steps took, at most about `most`.
int refine_from(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi, const OneBased<double, kMaxSlots>& own,
                const Probe& from, Probe& best, int steps, std::int64_t most, LastPass& last)
{
    const int n = list.count;
    const auto size = static_cast<std::size_t>(n);
    auto& mu = equilibrium_results.species_potential;
    Small w{};
    const double scale = std::exp(std::clamp(from.force, -50.0, 50.0));
    for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = scale * std::max(from.x[list.j[i + 1]], kFractionFloor);
    // The start was evaluated by its passes: its potentials are taken rather than evaluated
    // again (the evaluation still counts, so that the budget chooses as before).
    double tm = from.evaluated ? tm_from(p, list, w, from, best) : tm_at(p, list, w, phi, best);
    int evaluations = 1;
    // The live potentials are those at the live fractions after each evaluation here, not after
    // the potentials taken from the start.
    const auto note = [&] {
        last.phase = p;
        last.evaluation = solution_evaluations;
        for (int i = 1; i <= n; ++i) last.x[i - 1] = equilibrium_results.mole_fraction[list.j[i]];
    };
    if (from.evaluated) {
        last.phase = 0;
    } else if (tm < kHuge) {
        note();
    }
    double largest_before = kHuge;
    // The differences' evaluations are never kept: no force passes this one.
    Probe ignored;
    ignored.force = kHuge;
    for (int step = 0; tm < kHuge; ++step) {
        Small g{};
        tm_gradient(list, w, phi, g);
        double largest = 0.0;
        double sum = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            largest = std::max(largest, std::fabs(g[i]));
            sum += w[i];
        }
        if (largest < kNewtonSettled || in_own_basin(p, list, own)) break;
        // Beyond its steps a refinement that converges close to the plane goes on: next to a
        // basin that barely dips below the plane the steps close in only linearly.
        const bool closing = tm > -kClearlyBelow && tm < kClosingTm && largest < 0.5 * largest_before;
        if (step >= steps && !(closing && step < kMostNewtonSteps)) break;
        if (evaluations + n + 2 > most) break;
        largest_before = largest;
        Small mu0{};
        for (std::size_t i = 0; i < size; ++i) mu0[i] = mu[list.j[static_cast<int>(i) + 1]];
        SmallMatrix d{};
        for (std::size_t k = 0; k < size; ++k) {
            const double h = kNewtonDifference * w[k];
            Small moved = w;
            moved[k] += h;
            if (!(tm_at(p, list, moved, phi, ignored) < kHuge)) return evaluations;
            note();
            ++evaluations;
            for (std::size_t i = 0; i < size; ++i) d[i][k] = (mu[list.j[static_cast<int>(i) + 1]] - mu0[i]) / h;
        }
        SmallMatrix a{};
        Small delta{};
        bool descends = false;
        // The full curvature first; where it is not a descent (a concave region), towards the
        // ideal one.
        for (const double shift : {0.0, 1.0, 10.0}) {
            for (std::size_t i = 0; i < size; ++i) {
                for (std::size_t k = 0; k < size; ++k) {
                    a[i][k] = std::sqrt(w[i] * w[k]) * (0.5 * (d[i][k] + d[k][i]) + 1.0 / sum);
                }
                a[i][i] += 0.5 * g[i] / std::sqrt(w[i]) + shift;
                delta[i] = -g[i];
            }
            if (!solve_small_system(a, delta, n, 1e-300)) continue;
            double slope = 0.0;
            for (std::size_t i = 0; i < size; ++i) slope += g[i] * delta[i];
            if (slope < 0.0) {
                descends = true;
                break;
            }
        }
        if (!descends) break;
        bool taken = false;
        for (double length = 1.0; length > 0.1 && !taken; length *= 0.5) {
            Small next{};
            for (std::size_t i = 0; i < size; ++i) {
                const double alpha = std::max(2.0 * std::sqrt(w[i]) + length * delta[i], 2.0 * std::sqrt(kLeastAmount * sum));
                next[i] = 0.25 * alpha * alpha;
            }
            const double tm_next = tm_at(p, list, next, phi, best);
            if (tm_next < kHuge) note();
            ++evaluations;
            if (tm_next < tm) {
                tm = tm_next;
                w = next;
                taken = true;
            }
        }
        if (!taken) break;
    }
    return evaluations;
}

// The starts of p: the far side of its own composition, the uniform composition, its end members
// and, in phases of few constituents, the midpoints of the joins between two end members. Its
// own composition is a stationary point of the passes already (present phases at the plane,
// absent ones at the driving force the minimiser found).
constexpr int kMaxJoinConstituents = 6;

int join_count(const ConstituentList& list)
{
    return list.count <= kMaxJoinConstituents ? list.count * (list.count - 1) / 2 : 0;
}

int start_count(const ConstituentList& list) { return list.count + 2 + join_count(list); }

// The end members of join `index` (from 0), in `first` and `second` (1-based in the list).
void join_members(int index, int count, int& first, int& second)
{
    for (first = 1; first < count; ++first) {
        if (index < count - first) break;
        index -= count - first;
    }
    second = first + 1 + index;
}

void make_start(int index, const ConstituentList& list, const OneBased<double, kMaxSlots>& own,
                OneBased<double, kMaxSlots>& start)
{
    const double n = list.count;
    if (index == 0) {
        for (int i = 1; i <= list.count; ++i) start[list.j[i]] = std::max(2.0 / n - own[list.j[i]], 0.0);
        return;
    }
    if (index == 1) {
        for (int i = 1; i <= list.count; ++i) start[list.j[i]] = 1.0 / n;
        return;
    }
    // A corner or a join: the others share the rest evenly.
    int first = index - 1;
    int second = first;
    double rest = n > 1.0 ? (1.0 - kCornerFraction) / (n - 1.0) : 0.0;
    double member = kCornerFraction;
    if (index > list.count + 1) {
        join_members(index - list.count - 2, list.count, first, second);
        rest = n > 2.0 ? (1.0 - kCornerFraction) / (n - 2.0) : 0.0;
        member = 0.5 * (1.0 - rest * (n - 2.0));
    }
    for (int i = 1; i <= list.count; ++i) start[list.j[i]] = i == first || i == second ? member : rest;
}

// Storage of probes that is not cleared first (a union's member is not constructed): each is
// assigned whole before it is read, and clearing them is a measurable part of a small search.
template <int N>
union ProbeSlots {
    ProbeSlots() {}
    Probe at[N];
    Probe& operator[](int i) { return at[i]; }
    const Probe& operator[](int i) const { return at[i]; }
};

// Storage of constituent lists that is not cleared first, as ProbeSlots.
template <int N>
union ListSlots {
    ListSlots() {}
    ConstituentList at[N];
    ConstituentList& operator[](int i) { return at[i]; }
};

// Compositions below the plane, the most stable first: one per basin the starts reached.
constexpr int kMaxProbes = 4;

struct ProbeList {
    int count = 0;
    ProbeSlots<kMaxProbes> probe;  // those below `count`
    // Basins the full list pushed out, the most stable first: tried when those kept lead nowhere.
    int spare_count = 0;
    ProbeSlots<kMaxProbes> spare;  // those below `spare_count`
    OneBased<bool, kMaxPhases> swung{};  // phases some of whose starts' plain passes swung
    // The force at the phase's own composition, evaluated there exactly, where known.
    OneBased<bool, kMaxPhases> own_known{};
    OneBased<double, kMaxPhases> own_force{};
    LastPass last_pass;
};

bool same_basin(const Probe& a, const Probe& b)
{
    if (a.phase != b.phase) return false;
    for (int j = first_constituent(a.phase); j <= last_constituent(a.phase); ++j) {
        if (std::fabs(a.x[j] - b.x[j]) > kSameBasin) return false;
    }
    return true;
}

void probe_order(ProbeList& list)
{
    for (int i = 1; i < list.count; ++i) {
        for (int k = i; k > 0 && list.probe[k].force > list.probe[k - 1].force; --k) std::swap(list.probe[k], list.probe[k - 1]);
    }
}

// A present phase's composition in another basin than those it (or a copy of it) holds lies
// below the plane once it passes this: the minimiser set the present ones on the plane, and next
// to a crossing of two states the basin of the lower one dips below the plane of the higher by
// little.
constexpr double kApartBelowPlane = 1e-8;

// Whether the composition of c, a present phase listed with p, lies apart from the probe's. Read
// against the state searched: a search evaluates its phases in the live fractions.
bool apart(const Probe& probe, int c)
{
    const int offset = first_constituent(c) - first_constituent(probe.phase);
    for (int j = first_constituent(probe.phase); j <= last_constituent(probe.phase); ++j) {
        if (std::fabs(snapshot_work.searched.mole_fraction[j + offset] - probe.x[j]) > kSameBasin) return true;
    }
    return false;
}

bool apart_from_present(const Probe& probe)
{
    const auto& er = equilibrium_results;
    const int p = probe.phase;
    if (!(er.phase_amount[p] > 0.0) || !apart(probe, p)) return false;
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c != p && er.phase_amount[c] > 0.0 && !apart(probe, c)) return false;
    }
    return true;
}

// The present phase, the probe's own or a copy, in whose basin the probe lies; 0 where none is.
int present_beside(const Probe& probe)
{
    const auto& er = equilibrium_results;
    const int p = probe.phase;
    if (er.phase_amount[p] > 0.0 && !apart(probe, p)) return p;
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c != p && er.phase_amount[c] > 0.0 && !apart(probe, c)) return c;
    }
    return 0;
}

double amount_beside(const Probe& probe)
{
    const int c = present_beside(probe);
    return c > 0 ? equilibrium_results.phase_amount[c] : 0.0;
}

// Whether the probe and the present composition in whose basin it lies stand on different faces.
// The minimiser's slack is a short move inside the basin; another face is another basin, however
// little lower (on the oxysulfide melt's face 5.3e-5 deep beside 0.333 mol of the copy, within the
// margin of 1.78e-5, while continuations reached it; next to the crossing of the face and inside
// states a few 1e-6 either way).
bool off_present_face(const Probe& probe)
{
    const int c = present_beside(probe);
    if (c == 0) return false;
    const auto& x = snapshot_work.searched.mole_fraction;
    const int offset = first_constituent(c) - first_constituent(probe.phase);
    for (int j = first_constituent(probe.phase); j <= last_constituent(probe.phase); ++j) {
        if (on_other_faces(probe.x[j], x[j + offset])) return true;
    }
    return false;
}

bool below_plane(const Probe& probe)
{
    if (probe.force > kBelowPlane) return true;
    return probe.force > kApartBelowPlane && (apart_from_present(probe) || off_present_face(probe));
}

// A basin pushed out of the full list, kept as a spare (one per basin, the most stable first).
void add_spare(ProbeList& list, const Probe& probe)
{
    int at = list.spare_count;
    for (int i = 0; i < list.spare_count; ++i) {
        if (!same_basin(list.spare[i], probe)) continue;
        if (!(probe.force > list.spare[i].force)) return;
        at = i;
        break;
    }
    if (at == list.spare_count) {
        if (list.spare_count < kMaxProbes) {
            ++list.spare_count;
        } else if (probe.force > list.spare[kMaxProbes - 1].force) {
            at = kMaxProbes - 1;
        } else {
            return;
        }
    }
    list.spare[at] = probe;
    for (int k = at; k > 0 && list.spare[k].force > list.spare[k - 1].force; --k) std::swap(list.spare[k], list.spare[k - 1]);
}

void add_probe(ProbeList& list, const Probe& probe)
{
    if (!below_plane(probe)) return;
    for (int i = 0; i < list.count; ++i) {
        if (!same_basin(list.probe[i], probe)) continue;
        if (probe.force > list.probe[i].force) list.probe[i] = probe;
        probe_order(list);
        return;
    }
    if (list.count < kMaxProbes) {
        list.probe[list.count++] = probe;
    } else if (probe.force > list.probe[kMaxProbes - 1].force) {
        add_spare(list, list.probe[kMaxProbes - 1]);
        list.probe[kMaxProbes - 1] = probe;
    } else {
        add_spare(list, probe);
    }
    probe_order(list);
}

// Whether the model sets the fractions of p from its site fractions, each summed over the
// fractions of the constituents on a site.
bool fractions_follow_sites(int p)
{
    const auto& a = phase_attributes;
    if (!a.sublattice_phase[p] || a.site_constrained_phase[p] || a.pair_fraction_phase[p] || a.quadruplet_phase[p]) return false;
    const ModelKind& kind = model_kind(p);
    if (kind.is(ModelFamily::subm)) return true;
    if (kind.is(ModelFamily::qusl)) return false;
    return !(phase_evaluation_flags.single_mixed_sublattice_flag[p] && !(phase_copy_table.order_partner[p] > 0));
}

// Whether start `index` is a join whose point an earlier start already is: in a phase of two
// constituents the join is the uniform start, and in a sublattice phase whose fractions follow
// from its site fractions the joins of A:X with B:Y and of A:Y with B:X are one point.
bool repeated_join(int p, const ConstituentList& list, int index)
{
    const int join = index - list.count - 2;
    if (join < 0) return false;
    if (list.count == 2) return true;
    if (!fractions_follow_sites(p)) return false;
    const int sites = sublattice_count(p);
    const auto& slot = sublattice_bounds.constituent_sublattice_slot;
    int a = 0;
    int b = 0;
    join_members(join, list.count, a, b);
    for (int earlier = 0; earlier < join; ++earlier) {
        int c = 0;
        int d = 0;
        join_members(earlier, list.count, c, d);
        bool same = true;
        for (int s = 1; s <= sites && same; ++s) {
            const int ya = slot(list.j[a], s);
            const int yb = slot(list.j[b], s);
            const int yc = slot(list.j[c], s);
            const int yd = slot(list.j[d], s);
            same = (ya == yc && yb == yd) || (ya == yd && yb == yc);
        }
        if (same) return true;
    }
    return false;
}

// Whether the probe lies within kSameBasin of p's present composition but on another face of the
// composition space: another basin (see on_other_faces).
bool beside_own_on_other_face(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const Probe& probe)
{
    if (!(equilibrium_results.phase_amount[p] > 0.0)) return false;
    bool other = false;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (std::fabs(probe.x[j] - own[j]) > kSameBasin) return false;
        other = other || on_other_faces(probe.x[j], own[j]);
    }
    return other;
}

// A refined start whose best pass lies beside p's present composition on another face, near the
// plane, takes up to this many passes more: the passes close in on such a basin slowly, and its
// floor lies little below the plane next to a crossing of the two states (the oxysulfide melt's
// copy on the Cu2S-CuO face at 0.036671 bar, towards the inside state: at 1765.5 K -5.1e-6 after
// 12 passes, +3.7e-7 after 16; at 1765.35 K, 0.05 K from the crossing, +9.6e-9 after 20, below
// kApartBelowPlane, and about 3e-8 once settled).
constexpr int kOtherFacePasses = 20;

// Returns the passes taken.
int passes_on_other_face(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& phi,
                         const OneBased<double, kMaxSlots>& own, Probe& here, PassState& passed, OneBased<double, kMaxSlots>& next)
{
    if (passed.ended || !(here.force > -kNearPlane) || !beside_own_on_other_face(p, list, own, here)) return 0;
    const int before = passed.taken;
    run_passes(p, list, phi, here, before + kOtherFacePasses, passed, next);
    return passed.taken - before;
}

// Stages of the search of a phase: every start is screened by one evaluation (the first n + 2
// whatever the budget), then the most stable few of the stage before start again for more passes
// while the budget lasts: a start's first passes show better than its first evaluation which
// basin it leads to. The last stage refines the best composition of the few most stable starts
// by Newton steps (by further passes in a phase too large for them); a start whose passes swung
// ranks after those that rose steadily, since its best pass lies where it does by chance.
struct SearchStage {
    int starts;
    int passes;  // Newton steps in the last stage
};
// ln a within which a larger phase's start, after the screening passes, stands near the plane.
constexpr double kNearOtherBasin = 1e-2;

// Whether a probe's composition lies within kSameBasin of p's own.
bool near_own(const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const Probe& probe)
{
    for (int i = 1; i <= list.count; ++i) {
        if (std::fabs(probe.x[list.j[i]] - own[list.j[i]]) > kSameBasin) return false;
    }
    return true;
}

constexpr SearchStage kStages[] = {{kMaxSlots + 3, 1}, {kScreenedStarts, kScreenPasses}, {kRefinedStarts, kNewtonSteps}};
constexpr double kSwingRank = 1e3;

// The most stable composition of each basin the starts reach is a probe; `highest` is the
// largest force any start reached. `list`: p's constituents taking part.
void search_phase(int p, const ConstituentList& list, ProbeList& probes, std::int64_t& budget, double& highest)
{
    if (list.count < 2) return;
    auto keep = [&](const Probe& here) {
        highest = std::max(highest, here.force);
        add_probe(probes, here);
    };
    OneBased<double, kMaxSlots> own{};
    OneBased<double, kMaxSlots> start{};
    OneBased<double, kMaxSlots> scratch{};
    // The plane's potentials hold for the whole search.
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    for (int i = 1; i <= list.count; ++i) own[list.j[i]] = equilibrium_results.mole_fraction[list.j[i]];
    // A phase too large for Newton steps starts first from its own composition, by damped passes:
    // a minimisation that ends slowly beside a face of the composition space may leave it short
    // of its basin's floor, on a slope the plain passes overshoot.
    if (list.count > kMaxNewtonConstituents) {
        Probe here;
        double first = -kHuge;
        budget -= damped_search_from(p, list, phi, own, here, kOwnEvaluations, &first);
        keep(here);
        // Unless the floor lifted a fraction, the first evaluation was at the own composition itself.
        bool exact = true;
        for (int i = 1; i <= list.count; ++i) exact = exact && own[list.j[i]] >= kFractionFloor;
        probes.own_known[p] = exact;
        probes.own_force[p] = first;
    }
    const int starts = start_count(list);
    const int unbudgeted = list.count + 2;
    const bool few = list.count <= kMaxJoinConstituents;
    const bool newton = list.count <= kMaxNewtonConstituents;
    // Beyond the budget the refinements of this phase take at most this many evaluations.
    const std::int64_t lowest = std::min<std::int64_t>(budget, 0) - kBeyondSteps * (list.count + 2);
    // Records per start are set for this phase's starts alone: clearing them all is a measurable
    // part of a small phase's search.
    double rank[kMaxSlots + 3];
    double reached[kMaxSlots + 3];  // the force of each start's best pass so far
    // The best passes of the starts the stage before the last took on, and their places there.
    ProbeSlots<kScreenedStarts> screened;
    int place[kMaxSlots + 3] = {};
    // Each start's passes so far, its last pass's composition and phi_j - mu_j there (the step to
    // the next is taken once a later stage goes on) and its first pass's force.
    PassState state[kMaxSlots + 3];
    double resume[(kMaxSlots + 3) * 2 * kMaxSlots];
    double first_force[kMaxSlots + 3];
    for (int k = 0; k < starts; ++k) rank[k] = kHuge, reached[k] = -kHuge, state[k] = kNoPasses;
    // One probe for every start, its force reset per start: building it whole per start is a
    // measurable part of a small phase's search.
    Probe here;
    // The start whose passes set the fractions last: the damped passes of a phase whose passes
    // swung start from the fractions the search left, its held step taken.
    int ran_last = -1;
    for (const SearchStage& stage : kStages) {
        const bool last = &stage == &kStages[std::size(kStages) - 1];
        const bool before_last = &stage == &kStages[std::size(kStages) - 2];
        // A larger phase takes the first passes of its most stable start near the plane whatever
        // the budget while none of its compositions lies below it: a short minimisation leaves a
        // search no budget beyond the screening (the three-cation melt alone, its quadruplets in
        // another basin 4.8e-3 RT lower, screened 0.022 above the plane).
        const bool first_of_screen = &stage == &kStages[1];
        // And the last stage's passes of its most stable start where the screening passes took
        // it near the plane in another basin than its own composition's (the melt alone at 545 K,
        // 0.0157 bar: 1.2e-3 above after three passes, 0.035 below after eight).
        int placed = 0;
        double next[kMaxSlots + 3];
        for (int k = 0; k < starts; ++k) next[k] = -kHuge;
        // The ranked starts, the highest first and the earlier of equal ones first: the ranks
        // stay as they are through a stage, so one ordering serves all its picks.
        int order[kMaxSlots + 3];
        int ranked = 0;
        for (int k = 0; k < starts; ++k) {
            if (!(rank[k] > -kHuge)) continue;
            int at = ranked++;
            for (; at > 0 && rank[k] > rank[order[at - 1]]; --at) order[at] = order[at - 1];
            order[at] = k;
        }
        int picked = 0;
        // A refinement that ends in the basin of the phase's own composition does not count.
        for (int taken = 0; taken < stage.starts;) {
            if (picked == ranked) break;
            const int top = order[picked++];
            const bool floor = stage.passes == 1 && top < unbudgeted;
            const bool near = few ? (taken == 0 || last) && reached[top] > -(last ? kNearRefined : kNearPlane)
                                  : taken == 0 && highest <= kBelowPlane &&
                                        ((first_of_screen && reached[top] > -kNearPlane) ||
                                         (last && reached[top] > -kNearOtherBasin && !near_own(list, own, screened[place[top]])));
            if ((budget <= 0 && !floor && !near) || (last && budget <= lowest)) break;
            // Its composition and potentials are read only where a force was kept, which writes them.
            here.phase = 0;
            here.force = -kHuge;
            here.evaluated = false;
            here.strict_face = false;
            bool swung = false;
            bool counts = true;
            if (last && newton) {
                budget -= refine_from(p, list, phi, own, screened[place[top]], here, budget > 0 ? stage.passes : kNearSteps, budget - lowest,
                                      probes.last_pass);
                ran_last = -1;
                counts = !in_own_basin(p, list, own);
            } else {
                const int passes = last ? kPassesPerStart : stage.passes;
                PassState& passed = state[top];
                double* const resumed = &resume[static_cast<std::size_t>(top) * 2 * kMaxSlots];
                // The best of the passes taken: the start itself after one pass, else the stage before's.
                if (passed.taken == 1) {
                    make_start(top, list, own, start);
                    set_fractions(p, list, start);
                    keep_if_lower(p, list, first_force[top], here, false);
                } else if (passed.taken > 1) {
                    here = screened[place[top]];
                }
                if (passed.taken == 0) {
                    // A repeated start is charged as evaluated, so that the budget chooses as before.
                    if (repeated_join(p, list, top)) {
                        --budget;
                        ++taken;
                        continue;
                    }
                    make_start(top, list, own, start);
                    set_fractions(p, list, start);
                }
                // A phase refined by Newton steps notes its last evaluation there instead.
                run_passes(p, list, phi, here, budget > 0 || floor ? passes : std::min(passes, kNearPasses), passed, scratch,
                           newton ? nullptr : &probes.last_pass, true, resumed, !last);
                ran_last = top;
                if (last) budget -= passes_on_other_face(p, list, phi, own, here, passed, scratch);
                if (passed.taken == 1) first_force[top] = here.force;
                swung = passed.swung;
                probes.swung[p] = probes.swung[p] || swung;
                budget -= passed.taken;
            }
            if (counts) ++taken;
            next[top] = here.force > -kHuge && swung ? here.force - kSwingRank : here.force;
            reached[top] = here.force;
            if (before_last && placed < kScreenedStarts) {
                place[top] = placed;
                screened[placed++] = here;
            }
            keep(here);
            // One composition clearly below the plane is enough: the state it leads to is searched again.
            if (last && here.force > kClearlyBelow) break;
        }
        for (int k = 0; k < starts; ++k) rank[k] = next[k];
    }
    if (ran_last >= 0 && probes.swung[p]) {
        take_held_step(p, list, state[ran_last], &resume[static_cast<std::size_t>(ran_last) * 2 * kMaxSlots], scratch);
    }
}

// Interior compositions at which two models agree only when they are one model.
constexpr int kTwinPoints = 2;
double twin_weight(int point, int i)
{
    const double golden = 0.6180339887498949;
    if (point == 0) return 1.0 / (i + golden);
    const double t = i * 0.7548776662466927;
    return 0.1 + (t - std::floor(t));
}

// Relative agreement of two potentials of one model at one composition (rounding of sums of
// logarithms and interpolated terms).
constexpr double kTwinAgreement = 1e-9;

// Whether p evaluated at the composition of q, a present phase, agrees there with the potentials
// the converged state holds for q: one evaluation of p takes the place of one of each at an
// interior point. Not where q lies on a face (its potentials there are not those of a point
// the floor of the fractions allows) or where they were not q's own at that composition.
bool agrees_at_present_twin(int p, const ConstituentList& list, int q, int shift)
{
    auto& er = equilibrium_results;
    const SearchSnapshot& s = snapshot_work.searched;
    if (!(er.phase_amount[q] > 0.0)) return false;
    auto& x = er.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (!(s.mole_fraction[j + shift] >= kFractionFloor)) return false;
        x[j] = s.mole_fraction[j + shift];
    }
    if (evaluate(p) != ModelStatus::ok) return false;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        const double own = er.species_potential[j] - er.standard_potential[j];
        const double other = s.species_potential[j + shift] - er.standard_potential[j + shift];
        if (!(std::fabs(own - other) <= kTwinAgreement * (1.0 + std::fabs(own)))) return false;
    }
    return true;
}

// The least standard-potential rise (ln units) of p over q when p is q's model with each
// constituent's standard potential raised: then at every composition each potential of p lies
// that much or more above q's, and so does its force below q's. Not positive otherwise.
double raise_over(int p, const ConstituentList& list, int q, const LastPass& last)
{
    auto& er = equilibrium_results;
    const AssemblageState& a = assemblage_state;
    int shift = 0;
    if (!same_form_range(p, q, shift)) return 0.0;
    const ConstituentList twin = taking_part(q);
    if (twin.count != list.count) return 0.0;
    double rise = kHuge;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (twin.j[i] != j + shift) return 0.0;
        for (int k = 1; k <= a.row_count; ++k) {
            if (a.a(j, k) != a.a(j + shift, k)) return 0.0;
        }
        rise = std::min(rise, er.standard_potential[j] - er.standard_potential[j + shift]);
    }
    if (!(rise > 0.0)) return 0.0;
    OneBased<double, kMaxSlots> mu{};
    // Where nothing was evaluated since q's search noted its last composition, p there takes the
    // place of the first interior point: q's potentials at it are live.
    const bool after_pass = last.phase == q && last.evaluation == solution_evaluations;
    if (after_pass) {
        auto& x = er.mole_fraction;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
        for (int i = 1; i <= list.count; ++i) x[list.j[i]] = last.x[i - 1];
        if (evaluate(p) != ModelStatus::ok) return 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            const double own = er.species_potential[j] - er.standard_potential[j];
            const double other = er.species_potential[j + shift] - er.standard_potential[j + shift];
            if (!(std::fabs(own - other) <= kTwinAgreement * (1.0 + std::fabs(own)))) return 0.0;
        }
    }
    for (int point = after_pass ? 1 : 0; point < kTwinPoints; ++point) {
        if (point == 1 && agrees_at_present_twin(p, list, q, shift)) continue;
        OneBased<double, kMaxSlots> start{};
        for (int i = 1; i <= list.count; ++i) start[list.j[i]] = twin_weight(point, i);
        set_fractions(p, list, start);
        if (evaluate(p) != ModelStatus::ok) return 0.0;
        for (int i = 1; i <= list.count; ++i) mu[i] = er.species_potential[list.j[i]];
        for (int i = 1; i <= list.count; ++i) start[list.j[i] + shift] = twin_weight(point, i);
        set_fractions(q, twin, start);
        if (evaluate(q) != ModelStatus::ok) return 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            const double own = mu[i] - er.standard_potential[j];
            const double other = er.species_potential[j + shift] - er.standard_potential[j + shift];
            if (!(std::fabs(own - other) <= kTwinAgreement * (1.0 + std::fabs(own)))) return 0.0;
        }
    }
    return rise;
}

// The phases to search, present ones first, then absent ones nearest to entering first: the budget
// is shared in this order, and a phase far above the plane listed first must not spend what a
// present phase with a second basin needs.
struct PhaseOrder {
    std::array<int, kMaxPhases> phase{};
    int count = 0;
    const int* begin() const { return phase.data(); }
    const int* end() const { return phase.data() + count; }
};

PhaseOrder search_order(const OneBased<bool, kMaxPhases>& settled)
{
    const EquilibriumResults& r = equilibrium_results;
    PhaseOrder order;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!settled[p] && needs_search(p)) order.phase[order.count++] = p;
    }
    const auto before = [&r](int a, int b) {
        const bool present_a = r.phase_amount[a] > 0.0;
        const bool present_b = r.phase_amount[b] > 0.0;
        if (present_a != present_b) return present_a;
        return !present_a && r.phase_driving_force[a] > r.phase_driving_force[b];
    };
    // Insertion keeps equal phases in their order, as a stable sort would, without its buffer.
    for (int i = 1; i < order.count; ++i) {
        const int p = order.phase[static_cast<std::size_t>(i)];
        int k = i;
        for (; k > 0 && before(p, order.phase[static_cast<std::size_t>(k - 1)]); --k) order.phase[static_cast<std::size_t>(k)] = order.phase[static_cast<std::size_t>(k - 1)];
        order.phase[static_cast<std::size_t>(k)] = p;
    }
    return order;
}

// A quadruplet phase's composition at least this near an end member (its fraction) is held near
// that corner; corner_near_own gives the corner (1-based in the list), 0 where none.
constexpr double kNearCorner = 0.9;

int corner_near_own(const ConstituentList& list)
{
    const auto& own = snapshot_work.searched.mole_fraction;
    int corner = 0;
    for (int i = 1; i <= list.count; ++i) {
        if (own[list.j[i]] >= kNearCorner) corner = i;
    }
    return corner;
}

// A corner's screening pass, its step held (run_passes), for a later search of that corner.
struct CornerPass {
    int corner = 0;  // 0 where no pass is kept
    Probe probe;
    PassState state = kNoPasses;
    double held[2 * kMaxSlots];
};

// In a quadruplet phase a quadruplet's potential may rise without bound as it vanishes (where the
// entropy of its pairs outweighs its own), so a face of the composition space can hold a basin
// whose pull reaches only fractions near 1e-7, far inside the corners the starts take. With the
// budget the phases' own searches left, each end member of such a phase with the others at the
// floor is screened by one pass, and the most stable taken on for the passes of a start; after
// every phase's search, so that the budget shares of those searches stay as they were. A plain
// continuation (`continued`) screens them whatever its budget: its short minimisation leaves
// little, and a corner basin the calculation before stood far above may lie below the plane a
// step away (the salt melt's NaCl corner beside the gas alone, 40 K below where the gas held
// everything). It takes the most stable on whatever its budget where the last corner search of
// the phase came near the plane.
// True where the passes of a corner were taken. The screening pass of the corner the phase's
// composition lies nearest (see search_nearest_corner) is kept in `nearest` for that search.
bool search_exact_corners(int p, const ConstituentList& list, ProbeList& probes, std::int64_t& budget, bool continued,
                          CornerPass& nearest)
{
    // Without budget only a plain continuation screens the corners.
    if (!(budget > 0 || continued)) return false;
    if (!phase_attributes.quadruplet_phase[p] || list.count < 3) return false;
    OneBased<double, kMaxSlots> start{};
    OneBased<double, kMaxSlots> scratch{};
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    // Each corner's pass with its step held; the most stable corner's passes go on from its own
    // rather than taking that pass again (the same composition and potentials, so the same passes).
    Probe chosen_probe;
    PassState chosen_state = kNoPasses;
    double chosen_held[2 * kMaxSlots];
    const int nearest_corner = corner_near_own(list);
    int chosen = 0;
    double most = -kHuge;
    for (int corner = 1; corner <= list.count && (budget > 0 || continued); ++corner) {
        for (int i = 1; i <= list.count; ++i) start[list.j[i]] = i == corner ? 1.0 : 0.0;
        set_fractions(p, list, start);
        Probe here;
        PassState passed = kNoPasses;
        double held[2 * kMaxSlots];
        run_passes(p, list, phi, here, 1, passed, scratch, nullptr, false, held, true);
        budget -= passed.taken;
        add_probe(probes, here);
        if (corner == nearest_corner) {
            nearest.corner = corner;
            nearest.probe = here;
            nearest.state = passed;
            std::copy_n(held, 2 * list.count, nearest.held);
        }
        if (here.force > most) {
            most = here.force;
            chosen = corner;
            chosen_probe = here;
            chosen_state = passed;
            std::copy_n(held, 2 * list.count, chosen_held);
        }
    }
    const bool near = continued && result_work.final_state.corner_basin_near[p];
    if (!(chosen > 0 && (budget > 0 || near))) return false;
    // Charged as the passes of a fresh start, the first one again, so that the budget chooses as before.
    run_passes(p, list, phi, chosen_probe, kPassesPerStart, chosen_state, scratch, nullptr, false, chosen_held);
    budget -= chosen_state.taken;
    add_probe(probes, chosen_probe);
    result_work.final_state.corner_basin_near[p] = chosen_probe.force > -kNearPlane;
    return true;
}

// The quadruplet melt's seeds at its nearest corner, at the totals and where a pure phase left it:
// in a plain calculation, and in each trial of a search in temperature, pressure or volume (a
// target's, a given volume's or a map's), which must settle as the plain calculation at its
// value would, or a property met by the lower state is bracketed across the jump to the upper one
// and never met (the salt melt holding the surplus Na beside solid Al above some 25 bar: pressure
// maps reported boundaries 0.01-0.06 RT above it). Not in searches of the amounts.
bool seeds_melt_basins()
{
    return calculation_control.plain() || is_state_variable(calculation_control.target_variable);
}

// A quadruplet phase held near one corner of its composition space may have a lower basin on an
// edge or face of that corner, with the other quadruplets at none, whose pull does not reach its
// composition (the oxysulfide melt's copies at 1010-1460 K: the melt at 0.98 of Cu2S lies some
// 5e-4 above the plane of the state with it on the exact Cu2S-CuO edge; absent beside solid
// Cu2S at 1362.6 K, the melt on that edge replaces the solid). Passes from the exact corner keep
// the vanished quadruplets at the floor and run along the edges the corner's potentials pull to.
// Where the corner screen took no corner's passes (its budget spent), this corner's are taken in
// plain calculations whatever the budget, for a phase present or absent within kNearPlane of the
// plane, so that a fresh result agrees with a continued one: one pass, and a start's passes where
// it came within kNearPlane. A phase nearer the middle costs nothing. Where the corner screen
// took this corner's pass, the passes go on from it: the same composition and potentials.
void search_nearest_corner(int p, const ConstituentList& list, ProbeList& probes, std::int64_t& budget, CornerPass& screened)
{
    const EquilibriumResults& er = equilibrium_results;
    if (!phase_attributes.quadruplet_phase[p] || !seeds_melt_basins()) return;
    if (!(er.phase_amount[p] > 0.0) && !(er.phase_activity[p] >= std::exp(-kNearPlane))) return;
    if (list.count < 3) return;
    const int corner = corner_near_own(list);
    if (corner == 0) return;
    OneBased<double, kMaxSlots> scratch{};
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    // A pass not kept leaves the record as constructed, a fresh start's.
    Probe& here = screened.probe;
    PassState& passed = screened.state;
    if (screened.corner != corner) {
        OneBased<double, kMaxSlots> start{};
        for (int i = 1; i <= list.count; ++i) start[list.j[i]] = i == corner ? 1.0 : 0.0;
        set_fractions(p, list, start);
        run_passes(p, list, phi, here, 1, passed, scratch, nullptr, false, screened.held, true);
    }
    // A corner far from the plane after one pass leads nowhere below it; the step after that
    // pass is taken only where the passes go on. Charged as a fresh start's passes, so that the
    // budget chooses as before.
    if (here.force > -kNearPlane) run_passes(p, list, phi, here, kPassesPerStart, passed, scratch, nullptr, false, screened.held);
    budget -= passed.taken;
    add_probe(probes, here);
}

// A magnetic mixture phase of few constituents, searched in a plain calculation: its magnetic
// term, whose critical temperature and moment change with the composition, beside a strong
// interaction curves the surface hard. One pass from a corner then tells little, and the plain
// passes from every start may swing past a basin. The magnetic liquid beside the ideal liquid:
// after a fresh minimisation of a few steps the budget ended with the one-pass screening, while
// its Fe-Ni basin lay up to 0.27 (ln a) below the plane of the state reported.
bool curves_hard(int p)
{
    return is_magnetic_phase(p) && taking_part(p).count <= kMaxJoinConstituents && calculation_control.plain();
}

// Evaluations the search of such a phase may take whatever its minimisation took: the joins
// screened and the most stable starts refined.
constexpr std::int64_t kHardCurveSearch = 48;

std::int64_t hard_curve_budget(int p, std::int64_t budget)
{
    return curves_hard(p) ? std::max(budget, kHardCurveSearch) : budget;
}

// ln a within which another phase stands above the plane of a phase holding the system alone
// for that phase's search to have its screening passes: the phase a move of it to another basin
// brings onto the plane stands near it already (solid NaCl 0.43-0.76 above beside the salt melt,
// where the Fe-O-S melt beside solid Fe 12.4 above leads nowhere).
constexpr double kNearOther = 1.0;

// Whether p alone holds the system while another phase listed stands within kNearOther of the plane.
bool alone_beside_near_phase(int p)
{
    const auto& er = equilibrium_results;
    if (!(er.phase_amount[p] > 0.0)) return false;
    bool near = false;
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        if (q == p) continue;
        if (er.phase_amount[q] > 0.0) return false;
        near = near || (assemblage_state.phase_active[q] && !is_left_out(q) && er.phase_activity[q] > std::exp(-kNearOther));
    }
    if (!has_pure_condensed()) return near;
    const int rows = assemblage_state.row_count;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (er.species_amount[j] > 0.0) return false;
        if (near || !is_taking_part(constituent_code(j)) || !assemblage_state.phase_active[species_table.pure_phase[j]] ||
            contains_absent_component(j, rows)) {
            continue;
        }
        bool absent = false;
        near = row_potential(j, rows, absent) - er.standard_potential[j] > -kNearOther;
    }
    return near;
}

// A phase too large for the joins and Newton steps has no start that goes on near the plane
// whatever the budget. Holding the system alone, it needs few steps, and its search ended with
// one evaluation per start: the salt melt alone (some 30 evaluations), whose metal corners lay
// 0.22 and 0.33 above the plane there, while their passes lead to the metal-rich melt that beside
// solid NaCl is 0.21 RT lower. Such a phase in a plain calculation may take its own composition's
// damped passes, one evaluation per start and the screened starts' passes.
std::int64_t screening_budget(int p, const ConstituentList& list, std::int64_t budget)
{
    if (list.count <= kMaxNewtonConstituents || !calculation_control.plain() || !alone_beside_near_phase(p)) return budget;
    const std::int64_t screening = kOwnEvaluations + start_count(list) + kScreenedStarts * kScreenPasses;
    return std::max(budget, screening);
}

// Damped passes of such a phase whose plain passes swung and reached no composition below the
// plane (at 268.48 K only they reach the Fe-Ni basin, from the far side of the liquid's own
// composition). At most this many evaluations per start and per phase; a start that reaches
// clearly below the plane ends them.
constexpr int kSwungDampedPerStart = 40;
constexpr int kSwungDampedPerPhase = 80;

void damped_search_if_swung(int p, const ConstituentList& list, ProbeList& probes)
{
    if (!probes.swung[p] || !curves_hard(p)) return;
    if (list.count < 2) return;
    for (int i = 0; i < probes.count; ++i) {
        if (probes.probe[i].phase == p) return;
    }
    OneBased<double, kMaxSlots> own{};
    OneBased<double, kMaxSlots> start{};
    OneBased<double, kMaxSlots> phi{};
    for (int i = 1; i <= list.count; ++i) own[list.j[i]] = equilibrium_results.mole_fraction[list.j[i]];
    plane_potentials(list, phi);
    int left = kSwungDampedPerPhase;
    for (int k = 0; k < start_count(list) && left > 0; ++k) {
        if (repeated_join(p, list, k)) continue;
        make_start(k, list, own, start);
        Probe here;
        left -= damped_search_from(p, list, phi, start, here, std::min(left, kSwungDampedPerStart));
        add_probe(probes, here);
        if (here.force > kClearlyBelow && below_plane(here)) return;
    }
}

// A present phase held on a face of its composition space (constituents that take part at
// exactly none) may have a basin inside whose pull reaches neither the face nor the corners: the
// oxysulfide melt's copy on the Cu2S-CuO face at 17.62 bar, 2929.5-2940 K, where the state with
// the copy 0.16 inside lies lower and passes from the Cu2S corner settle on a ridge at the plane.
// A start on the line from the face composition towards the uniform one, this share of the way,
// reaches it; one start of kPassesPerStart passes per such phase (more near the plane), in plain
// calculations whatever the budget (a continuation's short minimisation leaves little, and a
// fresh one came inside).
constexpr double kOffFaceShare = 0.3;

// Whether the composition of p the search started from (the state's, not the live fractions the
// search left) lies on a face: some constituents taking part at none, others more than traces.
bool on_a_face(const ConstituentList& list)
{
    const auto& x = snapshot_work.searched.mole_fraction;
    bool face = false;
    bool inside = false;
    for (int i = 1; i <= list.count; ++i) {
        face = face || x[list.j[i]] <= kFractionFloor;
        inside = inside || x[list.j[i]] > kOffFaceFraction;
    }
    return face && inside;
}

void search_off_face(int p, const ConstituentList& list, ProbeList& probes, std::int64_t& budget, bool plain)
{
    if (!(equilibrium_results.phase_amount[p] > 0.0) || (budget <= 0 && !plain)) return;
    if (list.count < 3 || !on_a_face(list)) return;
    OneBased<double, kMaxSlots> start{};
    OneBased<double, kMaxSlots> scratch{};
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    const double uniform = kOffFaceShare / list.count;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        start[j] = (1.0 - kOffFaceShare) * snapshot_work.searched.mole_fraction[j] + uniform;
    }
    set_fractions(p, list, start);
    Probe here;
    PassState passed = kNoPasses;
    run_passes(p, list, phi, here, kPassesPerStart, passed, scratch);
    // Next to the crossing of the two states the inside basin dips below the plane by little and
    // the passes close in slowly: a start near the plane goes on as one beside the face does.
    if (here.force > -kNearPlane) run_passes(p, list, phi, here, kPassesPerStart + kOtherFacePasses, passed, scratch);
    budget -= passed.taken;
    add_probe(probes, here);
}

// The combination of p's own constituents, the most stable against the plane `phi`, that holds
// the system's totals, or with `leave_pure` what the pure phases present leave of them, as mole
// fractions in `start`; false where none holds any.
bool totals_composition(const ConstituentList& list, const OneBased<double, kMaxSlots>& phi, bool leave_pure,
                        OneBased<double, kMaxSlots>& start)
{
    const EquilibriumResults& er = equilibrium_results;
    const AssemblageState& s = assemblage_state;
    if (list.count > Combination::kMaxColumns) return false;
    Combination c;
    c.columns = list.count;
    for (int i = 1; i <= list.count; ++i) c.gain[i - 1] = phi[list.j[i]] - er.standard_potential[list.j[i]];
    for (int k = s.first_free_row; k <= s.row_count && c.rows < kMaxComponents; ++k) {
        const int r = c.rows++;
        c.total[r] = s.row_value[k];
        for (int i = 1; i <= list.count; ++i) c.content[r][i - 1] = s.a(list.j[i], k);
        if (!leave_pure) continue;
        // Not clipped at zero: in the rows of a basis other than the elements (the salt melt's,
        // whose quadruplets count -1 in one row) a share the melt holds may be negative, and a
        // clipped row asked it for Al that solid Al had taken.
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            if (!is_solution_constituent(j) && er.species_amount[j] > 0.0) c.total[r] -= er.species_amount[j] * s.a(j, k);
        }
    }
    double amount[Combination::kMaxColumns + kMaxComponents] = {};
    if (!solve_combination(c, amount)) return false;
    double held = 0.0;
    for (int i = 0; i < c.columns; ++i) held += std::max(amount[i], 0.0);
    if (!(held > 0.0)) return false;
    for (int i = 1; i <= list.count; ++i) start[list.j[i]] = std::max(amount[i - 1], 0.0) / held;
    return true;
}

// A quadruplet phase may have a basin at about the composition that holds the system's totals,
// inside a face of its composition space and away from every corner and from its own composition:
// the salt melt on the NaCl-AlCl3 join beside solid NaAlCl4, where fresh results held a trace of
// a metal-rich melt beside solid NaCl and NaAlCl4 (the join's melt 0.072 below that plane at
// 916.9 K), while the corner starts all lead to the metal-rich basins. The start is the
// combination of the phase's own constituents, the most stable against the plane, that holds the
// totals: one pass, and a start's passes where it came within kTotalsNearPlane (from that vertex
// of the constituents the first pass may still lie 0.4-0.6 above) away from the basin of its own
// composition (the Fe-O-S melt beside its gas and Cu(s)). In plain calculations, for a
// phase present or within kNearPlane of the plane. Also for one that holds the system alone: its
// own composition holds the totals inside, but the vertex lies on a face whose passes stay there,
// at the floor of the others (the three-cation melt alone at 675-677.6 K, 47 bar: the face of
// A-A/X-X, B-B/X-X, A-B/X-X and C-C/Y-Y lay 0.069 below the plane of the inside state, which
// stood 97 J above it at 676 K).
constexpr double kTotalsNearPlane = 1.0;

void search_at_totals(int p, const ConstituentList& list, ProbeList& probes, std::int64_t& budget)
{
    const EquilibriumResults& er = equilibrium_results;
    if (!phase_attributes.quadruplet_phase[p] || !seeds_melt_basins()) return;
    if (!(er.phase_amount[p] > 0.0) && !(er.phase_activity[p] >= std::exp(-kNearPlane))) return;
    if (list.count < 3) return;
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    OneBased<double, kMaxSlots> start{};
    if (!totals_composition(list, phi, false, start)) return;
    OneBased<double, kMaxSlots> scratch{};
    set_fractions(p, list, start);
    Probe here;
    PassState passed = kNoPasses;
    // The step after the first pass is taken only where the passes go on.
    double held[2 * kMaxSlots];
    run_passes(p, list, phi, here, 1, passed, scratch, nullptr, false, held, true);
    // A first pass in the basin of the phase's own composition leads back there.
    if (here.force > -kTotalsNearPlane && !near_own(list, snapshot_work.searched.mole_fraction, here)) {
        run_passes(p, list, phi, here, kPassesPerStart, passed, scratch, nullptr, false, held);
    }
    budget -= passed.taken;
    add_probe(probes, here);
}

// The compositions below the plane over the mixture phases not yet settled. A phase that is an
// earlier searched phase raised by more than the highest force that phase's starts reached has
// no composition below the plane where its twin has none, and is not searched.
ProbeList search_below_plane(const OneBased<bool, kMaxPhases>& settled, bool continued)
{
    ProbeList probes;
    // A never-stable twin's passes say nothing of how hard the phases searched here are.
    const std::uint64_t all = solution_evaluations - iteration_work.first_evaluation;
    const std::uint64_t spent = all - std::min(all, iteration_work.twin_evaluations);
    std::int64_t budget = static_cast<std::int64_t>(kSearchShare * static_cast<double>(spent));
    OneBased<bool, kMaxPhases> searched{};
    OneBased<double, kMaxPhases> highest{};
    // The lists of the phases searched, for the corners and faces after: the passes change no
    // phase's list, and clearing the store would cost more than it holds.
    ListSlots<kMaxPhases + 1> lists;
    for (const int p : search_order(settled)) {
        const ConstituentList& list = lists[p] = taking_part(p);
        bool bounded = false;
        for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count && !bounded && list.count >= 2; ++q) {
            if (!searched[q]) continue;
            const double rise = raise_over(p, list, q, probes.last_pass);
            bounded = rise > 0.0 && rise > highest[q];
        }
        if (bounded) continue;
        highest[p] = -kHuge;
        budget = screening_budget(p, list, hard_curve_budget(p, budget));
        search_phase(p, list, probes, budget, highest[p]);
        damped_search_if_swung(p, list, probes);
        searched[p] = true;
    }
    for (const int p : search_order(settled)) {
        // Both searches are of quadruplet phases alone.
        if (!searched[p] || !phase_attributes.quadruplet_phase[p]) continue;
        CornerPass nearest;
        if (!search_exact_corners(p, lists[p], probes, budget, continued, nearest)) search_nearest_corner(p, lists[p], probes, budget, nearest);
    }
    for (const int p : search_order(settled)) {
        if (!searched[p]) continue;
        search_off_face(p, lists[p], probes, budget, calculation_control.plain());
        search_at_totals(p, lists[p], probes, budget);
    }
    return probes;
}

double mixture_amount()
{
    double total = 0.0;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) total += equilibrium_results.phase_amount[p];
    return total;
}

// The phase that takes the composition: a free copy of p where the data-file lists one.
int seeded_phase(int p)
{
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c != p && equilibrium_results.phase_amount[c] == 0.0 && assemblage_state.phase_active[c] && !is_left_out(c)) return c;
    }
    return p;
}

void seed(const Probe& probe)
{
    auto& er = equilibrium_results;
    const int target = seeded_phase(probe.phase);
    const int offset = first_constituent(target) - first_constituent(probe.phase);
    double amount = er.phase_amount[target];
    if (!(amount > 0.0)) amount = std::max(kEnteringShare * mixture_amount(), 1e-3);
    for (int j = first_constituent(target); j <= last_constituent(target); ++j) {
        er.species_amount[j] = amount * probe.x[j - offset];
    }
    sum_phase_amount(target);
}

// Each column of the seeded start: a pure species, a mixture phase at a fixed composition, or
// one constituent of an ideal mixture alone.
struct SeedColumn {
    int phase = 0;    // mixture phase, 0 for a pure species or a constituent alone
    int species = 0;  // the pure species or the constituent
};

struct SeedColumns {
    int count = 0;
    SeedColumn column[Combination::kMaxColumns];

    void add(int phase, int species)
    {
        if (count < Combination::kMaxColumns) column[count++] = {phase, species};
    }
};

double column_fraction(int q, int j, const Probe& probe)
{
    return q == probe.phase ? probe.x[j] : equilibrium_results.mole_fraction[j];
}

double column_content(const SeedColumn& column, const Probe& probe, int k)
{
    if (column.phase == 0) return assemblage_state.a(column.species, k);
    const int q = column.phase;
    double sum = 0.0;
    for (int j = first_constituent(q); j <= last_constituent(q); ++j) {
        const double x = column_fraction(q, j, probe);
        if (x > 0.0) sum += x * assemblage_state.a(j, k);
    }
    return sum;
}

// The gain of a column against the converged potentials: 0 for the phases present, ln a for the
// absent ones and the constituents alone, the probe's distance below the plane for the probed
// phase.
double column_gain(const SeedColumn& column, const Probe& probe)
{
    const auto& er = equilibrium_results;
    if (column.phase == probe.phase) return probe.force;
    if (column.phase > 0) {
        if (er.phase_amount[column.phase] > 0.0) return 0.0;
        return er.phase_activity[column.phase] > 0.0 ? std::log(er.phase_activity[column.phase]) : -kLnHuge;
    }
    if (er.species_amount[column.species] > 0.0 && !is_solution_constituent(column.species)) return 0.0;
    bool absent = false;
    return row_potential(column.species, assemblage_state.row_count, absent) - er.standard_potential[column.species];
}

// A phase of ideal mixing may take any composition at a cost no higher than its constituents'
// alone: they are columns beside its present composition.
bool ideal_mixture(int q) { return model_kind(q).in(ModelGroup::id) && !is_aqueous_phase(q); }

SeedColumns seed_columns(const Probe& probe)
{
    const auto& er = equilibrium_results;
    const int rows = assemblage_state.row_count;
    SeedColumns columns;
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        if (!assemblage_state.phase_active[q]) continue;
        if (q == probe.phase || er.phase_amount[q] > 0.0 || er.phase_activity[q] > 0.0) columns.add(q, 0);
        if (q == probe.phase || !ideal_mixture(q)) continue;
        for (int j = first_constituent(q); j <= last_constituent(q); ++j) {
            if (ranks_with_phase(er.constituent_class[j]) && !contains_absent_component(j, rows)) columns.add(0, j);
        }
    }
    if (!has_pure_condensed()) return columns;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        const bool active = assemblage_state.phase_active[species_table.pure_phase[j]];
        if (is_taking_part(constituent_code(j)) && active && !contains_absent_component(j, rows)) columns.add(0, j);
    }
    return columns;
}

// Absent phases that the combination gives less than this share of the whole leave it: an
// assemblage that loses a phase in its first step is abandoned by the minimisation.
constexpr double kTraceShare = 1e-2;

// The amounts of the combination as the state the minimisation continues from. `traces`: the
// absent phases keep their shares however small (the gas that takes a melt's surplus metal).
void set_combination_amounts(const SeedColumns& columns, const Combination& c, const double* amount, const Probe& probe,
                             bool traces)
{
    auto& er = equilibrium_results;
    double whole = 0.0;
    for (int j = 0; j < c.columns; ++j) whole += amount[j];
    OneBased<bool, kMaxPhases> touched{};
    for (int j = 0; j < c.columns; ++j) {
        const SeedColumn& column = columns.column[j];
        const double n = !traces && amount[j] < kTraceShare * whole && c.gain[j] < 0.0 ? 0.0 : amount[j];
        const bool mixture = column.phase > 0 || is_solution_constituent(column.species);
        if (!mixture) {
            er.species_amount[column.species] = n;
            continue;
        }
        const int q = column.phase > 0 ? column.phase : phase_of_species(column.species);
        if (!touched[q]) {
            for (int i = first_constituent(q); i <= last_constituent(q); ++i) er.species_amount[i] = 0.0;
            touched[q] = true;
        }
        if (column.phase == 0) {
            er.species_amount[column.species] += n;
            continue;
        }
        for (int i = first_constituent(q); i <= last_constituent(q); ++i) er.species_amount[i] += n * column_fraction(q, i, probe);
    }
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        if (touched[q]) sum_phase_amount(q);
    }
}

// A share of the largest total left unheld beyond this is a combination that does not hold them:
// far above the rounding of the simplex steps.
constexpr double kUnheldShare = 1e-9;

// Whether the combination solved holds the totals whole: no share left unheld.
bool holds_totals(const Combination& c, double scale)
{
    for (int i = 0; i < c.rows; ++i) {
        if (c.basis[i] >= c.columns && c.total[i] > kUnheldShare * scale) return false;
    }
    return true;
}

// The seeded start as a balanced state: the probed phase at its composition beside the phases
// of fixed composition, in the combination of least Gibbs energy that holds the totals. A phase
// listed once that takes a composition far from its own leaves the rest of the system to phases
// the continued minimisation would never add while the seeded phase is pulled back. `held_only`:
// refused where a share of the totals is left unheld.
bool seed_combination(const Probe& probe, bool traces = false, bool held_only = false)
{
    const auto& s = assemblage_state;
    const SeedColumns columns = seed_columns(probe);
    Combination c;
    c.columns = columns.count;
    int probed = -1;
    for (int j = 0; j < c.columns; ++j) {
        c.gain[j] = column_gain(columns.column[j], probe);
        if (columns.column[j].phase == probe.phase) probed = j;
    }
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const int i = c.rows++;
        c.total[i] = s.row_value[k];
        for (int j = 0; j < c.columns; ++j) c.content[i][j] = column_content(columns.column[j], probe, k);
    }
    double scale = 0.0;
    for (int i = 0; i < c.rows; ++i) scale = std::max(scale, std::fabs(c.total[i]));
    double amount[Combination::kMaxColumns + kMaxComponents] = {};
    if (probed < 0 || !solve_combination(c, amount) || !(amount[probed] > 0.0)) return false;
    if (held_only && !holds_totals(c, scale)) return false;
    set_combination_amounts(columns, c, amount, probe, traces);
    return true;
}

// What the searches of one calculation may spend, in evaluations: this many per search, and as
// many again as the rest of the calculation spent. The seeds that reach a lower state take some
// tens of thousands where a plain minimisation of a magnetic liquid takes a few dozen; a search
// whose seeds lead nowhere (a phase listed once whose composition below the plane no single
// composition holds) would otherwise repeat its fresh neighbours at every trial of a search
// over pressure or a map. A minimisation ends where the evaluations left end; a search with none
// left goes on as if its seeds had led nowhere.
constexpr std::uint64_t kSearchEvaluationFloor = 100000;
constexpr std::uint64_t kSearchEvaluationsPerPlain = 1;

std::uint64_t search_evaluations_left()
{
    const SnapshotWork& w = snapshot_work;
    const std::uint64_t spent = w.search_evaluations + (solution_evaluations - w.search_entry);
    const std::uint64_t plain = solution_evaluations - w.first_evaluation - spent;
    const std::uint64_t allowed = kSearchEvaluationFloor * w.searches + kSearchEvaluationsPerPlain * plain;
    const std::uint64_t untried = w.untried_seed_end > solution_evaluations ? w.untried_seed_end - solution_evaluations : 0;
    return std::max(spent < allowed ? allowed - spent : 0, untried);
}

// Counts the evaluations of a search, the probes' and the minimisations', as the search's.
struct SearchEvaluations {
    SearchEvaluations()
    {
        snapshot_work.search_entry = solution_evaluations;
        ++snapshot_work.searches;
    }
    ~SearchEvaluations() { snapshot_work.search_evaluations += solution_evaluations - snapshot_work.search_entry; }
    SearchEvaluations(const SearchEvaluations&) = delete;
    SearchEvaluations& operator=(const SearchEvaluations&) = delete;
};

// Runs one minimisation of the search within the evaluations left; false when none are left.
// `may_stop`: it stops where it reaches a known state (a minimisation held on a face may not: the
// face's own state may lie a little lower than a known one it passes).
template <class Minimisation>
bool within_budget(Minimisation minimise, bool may_stop)
{
    const std::uint64_t left = search_evaluations_left();
    if (left == 0) return false;
    iteration_work.search_evaluation_end = solution_evaluations + left;
    known_states.watching = may_stop;
    minimise();
    known_states.watching = false;
    iteration_work.search_evaluation_end = 0;
    return true;
}

// Temperature steps of the neighbours a minimisation continues from when the seeded phase alone
// does not reach the lower state (a phase that holds the whole system is pulled back to the
// bulk composition before any other phase may take the difference).
constexpr double kNeighbourSteps[] = {150.0, -150.0, 40.0, -40.0};

// A continued minimisation from the state the seed left.
void minimise_continued()
{
    if (set_up_rows(kStartContinue)) minimise_gibbs_energy(kStartContinue);
}

// A fresh minimisation at T + dt, continued back to T.
void minimise_from_neighbour(double dt)
{
    CalculationControl& control = calculation_control;
    const double t = control.temperature;
    if (!(t + dt > 0.5 * t)) return;
    control.temperature = t + dt;
    if (set_up_rows(kStartFresh)) minimise_gibbs_energy(kStartFresh);
    control.temperature = t;
    if (control.calculation_code.failed()) return;
    minimise_continued();
}

// Distance (RT) from the plane of its potentials beyond which a seeded state is no equilibrium,
// after the polish where it applies: a tenth of what a result may show.
constexpr double kOffPlane = 1e-6;

// Whether the present constituents of the state reached lie on the plane of its potentials, a
// polish step taken where they do not and the polish applies.
bool on_plane()
{
    if (plane_distance() <= kOffPlane) return true;
    if (!polish_applies()) return false;
    (void)polish_converged_state();
    return plane_distance() <= kOffPlane;
}

// The state the seeds are tried against, a known state too where a free minimisation reached it
// (`known`): one held on a face is not where a free one from next to it ends.
void take_kept(SolverSnapshot& kept, bool known)
{
    take(kept);
    if (known) remember_known_state();
}

// Share of G within which two states' energies count as one.
constexpr double kEnergyResolution = 1e-12;

// Whether `g` is beaten by a state that is an equilibrium: the state reached is then kept (and
// `g` lowered). Where it is not, the converged state a free minimisation reached is remembered
// (`free`), so that the later restarts that come back to it stop there.
bool kept_if_lower(SolverSnapshot& kept, double& g, bool free)
{
    if (calculation_control.calculation_code.failed() || !free_rows_balanced()) return false;
    const double g_found = solved_state_energy();
    if (!(g_found < g - kEnergyResolution * std::fabs(g))) {
        if (free) remember_known_state();
        return false;
    }
    if (!on_plane()) return false;
    g = g_found;
    take_kept(kept, free);
    return true;
}

// Through the minimisation a face probe seeds, in the phase that took its composition: the
// constituents the probe leaves out are held at zero (the state reached stands or falls by its G
// and the plane as any other), and those it raises from zero are held above the marker amount (a
// quadruplet parameter is formed only while each of its role sums is positive, so one trace at any
// amount may switch on a term whose other factors are not small, while the trace's balanced amount
// lies below the floor at which the minimisation drops it).
void hold_face(const Probe& probe, int target, const SolverSnapshot& kept, bool hold)
{
    IterationWork& w = iteration_work;
    w.held_without_fraction = hold && probe.strict_face;
    const auto& own = kept.results.equilibrium_results.mole_fraction;
    const int offset = first_constituent(target) - first_constituent(probe.phase);
    for (int j = first_constituent(probe.phase); j <= last_constituent(probe.phase); ++j) {
        w.held_at_zero[j + offset] = hold && probe.x[j] == 0.0;
        w.held_as_trace[j + offset] = hold && probe.x[j] > 0.0 && own[j] == 0.0;
    }
}

// Whether p, present, is the only phase of the state: no other mixture phase and no pure species
// holds any amount.
bool holds_system_alone(int p)
{
    const auto& er = equilibrium_results;
    if (!(er.phase_amount[p] > 0.0)) return false;
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        if (q != p && er.phase_amount[q] > 0.0) return false;
    }
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (!is_solution_constituent(j) && er.species_amount[j] > 0.0) return false;
    }
    return true;
}

// Whether the balanced start of a probe must hold the totals whole to be tried. Where the probed
// phase, listed once, holds the system alone, a combination that leaves a share of the totals
// unheld is no balanced state: it starts the phase at the probe's composition, as the seed alone
// does, at another amount beside traces the minimisation drops (and a spare's start exists only
// to hold the totals). Over the lowest-state tests none of some four thousand such starts reached
// a lower state.
bool balanced_start_held_only(const Probe& probe, bool on_face)
{
    return !on_face && seeded_phase(probe.phase) == probe.phase && holds_system_alone(probe.phase);
}

bool pure_left_of_reached(int p, SolverSnapshot& kept, double& g);

// Whether a minimisation seeded with the probe's composition (alone, then in a balanced start)
// reaches a state of lower G than `g`; else the kept state is put back. On a face the probe's
// absent constituents stay absent. `at_kept`: the state is the kept one already (nothing ran
// since it was taken or put back), so it is not copied back again: a copy of the whole state
// costs as much as a small system's search. `follow_reached`: a balanced start that ends higher
// is followed once by the phase taking what that state's pure phases leave.
bool seeded_state_lower(const Probe& probe, SolverSnapshot& kept, double& g, bool at_kept, bool on_face = false,
                        bool balanced_only = false, bool follow_reached = true)
{
    for (int attempt = balanced_only ? 1 : 0; attempt < 2; ++attempt) {
        if (!at_kept) restore_after_minimisations(kept);
        at_kept = true;
        calculation_control.calculation_code = kCalcDone;
        // The seed alone goes to a free copy where one is listed, the balanced start to the phase.
        const int target = attempt == 0 ? seeded_phase(probe.phase) : probe.phase;
        if (attempt == 0) {
            seed(probe);
        } else if (!seed_combination(probe, balanced_only, balanced_start_held_only(probe, on_face))) {
            // Refused before it wrote anything but the code.
            continue;
        }
        at_kept = false;
        if (on_face) hold_face(probe, target, kept, true);
        const bool ran = within_budget(minimise_continued, !on_face);
        if (on_face) hold_face(probe, target, kept, false);
        if (!ran) break;
        if (kept_if_lower(kept, g, !on_face)) return true;
        if (attempt == 1 && !on_face && follow_reached && pure_left_of_reached(probe.phase, kept, g)) return true;
    }
    if (at_kept) {
        calculation_control.calculation_code = kept.control.calculation_code;
    } else {
        restore_after_minimisations(kept);
    }
    return false;
}

// Whether a basin the full list of probes pushed out leads to a state of lower G: a phase listed
// once is pulled back from the deepest basins where the others cannot take the rest of the
// system, while a shallow one beside a phase that is absent at the plane may be reached (the salt
// melt held with the metal dissolved, whose NaCl corner lies below the plane once the gas takes
// the metal). Only the balanced start, with the traces it gives absent phases: it holds the
// totals with the phases the seed leaves out, which the continued minimisation would not add.
bool spare_state_lower(const Probe& probe, SolverSnapshot& kept, double& g)
{
    return seeded_state_lower(probe, kept, g, true, false, true);
}

// Evaluations the seeds of each probe that the search's budget left untried may still spend. A
// seeded minimisation that swings runs to the end of the budget (the magnetic liquid moved to its
// iron-rich basin beside the ideal liquid and solid iron ran some 25,000 steps, until mixed steps
// that go up G were refused), while the next probe's balanced start may reach the lower state in a
// few dozen evaluations.
constexpr std::uint64_t kUntriedSeedEvaluations = 2000;

// Whether the probes from `first` on, which the seeds before them left without evaluations,
// reach a state of lower G, each within its own bounded allowance; entered at the kept state.
bool untried_state_lower(const ProbeList& probes, int first, SolverSnapshot& kept, double& g)
{
    bool lower = false;
    for (int i = first; i < probes.count && !lower; ++i) {
        snapshot_work.untried_seed_end = solution_evaluations + kUntriedSeedEvaluations;
        lower = seeded_state_lower(probes.probe[i], kept, g, true);
    }
    snapshot_work.untried_seed_end = 0;
    return lower;
}

// Fractions below this in a probe of another basin are held at zero through its first
// minimisation.
constexpr double kBasinTrace = 1e-4;

// Whether a phase listed once, present in one basin and below the plane in another, reaches a
// state of lower G when moved to the other basin as a whole: the balanced start with the phase at
// the probe's composition, minimised with the constituents the probe nearly lacks held absent and
// a mixture that empties leaving the assemblage, then freely. Otherwise the phase slides back to
// its own basin while the rest of the system is still the old one's (a melt that leaves its
// metal-rich branch for the salt-rich one pays off only once the metal has gone to a solid and
// the gas into the melt).
bool other_basin_state_lower(const Probe& probe, SolverSnapshot& kept, double& g)
{
    const int p = probe.phase;
    if (seeded_phase(p) != p || !(equilibrium_results.phase_amount[p] > 0.0)) return false;
    Probe face = probe;
    bool any_held = false;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (face.x[j] >= kBasinTrace) continue;
        any_held = any_held || face.x[j] > 0.0;
        face.x[j] = 0.0;
    }
    if (!any_held) return false;
    face.strict_face = true;
    calculation_control.calculation_code = kCalcDone;
    if (!seed_combination(face)) return false;
    hold_face(face, p, kept, true);
    iteration_work.mixture_may_vanish = true;
    const bool ran = within_budget(minimise_continued, false);
    iteration_work.mixture_may_vanish = false;
    hold_face(face, p, kept, false);
    const bool lower = ran && !calculation_control.calculation_code.failed() && within_budget(minimise_continued, true) &&
                       kept_if_lower(kept, g, true);
    if (!lower) restore_after_minimisations(kept);
    return lower;
}

// The probe of quadruplet phase p at the composition the pure phases of the live state leave of
// the totals, with its force at the live plane; false where no such composition exists. Changes
// the phase's live values.
// The combination holds the totals with as many quadruplets as rows, the rest at the floor, where
// the mixed quadruplets that composition needs lie far below the plane: the salt melt's Na and
// NaCl with no Na2/ClVa quadruplet (20.8 RT below) lay 0.071 RT above the plane of the gas state,
// and the minimisations from it dissolved solid Al into the melt and ended on the metal-rich
// branch. One substitution step x_j exp(phi_j - mu_j) raises the quadruplets the combination left
// out while those it holds keep theirs (that probe: 0.045 RT below the plane); the balanced start
// refits the amounts to the totals.
bool pure_left_probe(int p, const ConstituentList& list, Probe& probe)
{
    const EquilibriumResults& er = equilibrium_results;
    OneBased<double, kMaxSlots> phi{};
    plane_potentials(list, phi);
    OneBased<double, kMaxSlots> start{};
    if (!totals_composition(list, phi, true, start)) return false;
    probe.phase = p;
    set_fractions(p, list, start);
    probe.force = tangent_force(p, list, phi);
    if (probe.force > -kHuge) {
        OneBased<double, kMaxSlots> raised{};
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            const double step = std::clamp(phi[j] - er.species_potential[j], -kLnHuge, kLnHuge);
            raised[j] = start[j] > 0.0 ? er.mole_fraction[j] : er.mole_fraction[j] * std::exp(step);
        }
        set_fractions(p, list, raised);
        probe.force = tangent_force(p, list, phi);
    }
    for (int i = 1; i <= list.count; ++i) probe.x[list.j[i]] = er.mole_fraction[list.j[i]];
    return true;
}

// Whether a present quadruplet phase beside pure phases reaches a state of lower G when it takes
// what those pure phases leave of the totals: the salt melt as pure NaCl beside Na(g) and solid
// Al, whose state with the surplus Na dissolved and the gas gone lies 0.044 RT lower. At the
// plane of the higher state that composition lies on the slope towards the melt's Na corner, not
// in a basin of its own, so no start settles there and the seeds of the metal-rich basins fail.
// The phase seeded at that composition (then the balanced start), minimised freely; entered and
// left at the kept state. Only after every other seed of the round failed.
bool pure_left_state_lower(int p, SolverSnapshot& kept, double& g)
{
    const EquilibriumResults& er = equilibrium_results;
    if (!phase_attributes.quadruplet_phase[p] || !seeds_melt_basins() || seeded_phase(p) != p) return false;
    if (!(er.phase_amount[p] > 0.0)) return false;
    bool beside_pure = false;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        beside_pure = beside_pure || (!is_solution_constituent(j) && er.species_amount[j] > 0.0);
    }
    const ConstituentList list = taking_part(p);
    if (!beside_pure || list.count < 3) return false;
    Probe probe;
    if (!pure_left_probe(p, list, probe)) return false;
    // The evaluation changed the phase's live values.
    restore_after_minimisations(kept);
    if (!(probe.force > -kHuge)) return false;
    return seeded_state_lower(probe, kept, g, true);
}

// Whether the state a balanced start reached, higher than `g`, leads lower once the probed
// quadruplet phase takes what the pure phases of that state leave of the totals: the salt melt
// seeded at its NaCl corner beside solid NaCl and the metal-rich melt ends as pure NaCl beside
// solid Al and the surplus Na in a gas far above the plane at 95 bar, while the melt holding that
// Na lies 0.18 RT below the state seeded from. Entered at the state reached; left at the lower
// state, or anywhere where false (the caller puts the kept state back).
bool pure_left_of_reached(int p, SolverSnapshot& kept, double& g)
{
    const EquilibriumResults& er = equilibrium_results;
    if (!phase_attributes.quadruplet_phase[p] || !seeds_melt_basins() || seeded_phase(p) != p) return false;
    if (calculation_control.calculation_code.failed() || !(er.phase_amount[p] > 0.0)) return false;
    // Only where the state reached holds a pure phase the kept one lacks: otherwise the kept
    // state's own search has tried what that pure phase leaves.
    bool new_pure = false;
    const auto& kept_amount = kept.results.equilibrium_results.species_amount;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        new_pure = new_pure || (!is_solution_constituent(j) && er.species_amount[j] > 0.0 && !(kept_amount[j] > 0.0));
    }
    const ConstituentList list = taking_part(p);
    if (!new_pure || list.count < 3) return false;
    Probe probe;
    if (!pure_left_probe(p, list, probe)) return false;
    if (!(probe.force > 0.0)) return false;
    // The evaluation changed the phase's live values; the seed starts from the kept state.
    restore_after_minimisations(kept);
    return seeded_state_lower(probe, kept, g, true, false, false, false);
}

// Whether a fresh minimisation at a neighbouring temperature, continued back, reaches a state of
// lower G than `g`; entered at the kept state. The kept state is put back once, at the end: a
// fresh start sets up everything it reads (a first calculation after a read repeats bit for bit),
// so a copy back before each neighbour would only be overwritten.
bool neighbour_state_lower(SolverSnapshot& kept, double& g)
{
    for (const double dt : kNeighbourSteps) {
        calculation_control.calculation_code = kCalcDone;
        if (!within_budget([dt] { minimise_from_neighbour(dt); }, true)) break;
        if (kept_if_lower(kept, g, true)) return true;
    }
    restore_after_minimisations(kept);
    return false;
}

// Phases of p's group (p and its listed copies) holding an amount.
int present_in_group(int p)
{
    const auto& er = equilibrium_results;
    int count = er.phase_amount[p] > 0.0 ? 1 : 0;
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c != p && er.phase_amount[c] > 0.0) ++count;
    }
    return count;
}

// Just past where a copy forms, its basin lies below the plane by so little (some 1e-7 RT) that
// the trace it takes gains less than kEnergyResolution of G: the seed reaches the state with the
// copy in that trace and on the plane, which counts as no lower, and the probe, left below the
// plane with a copy listed, failed the calculation (701 over 0.5 bar past the oxysulfide melt's
// copy at 1865.6 K). The state reached that holds one more phase of the probe's group, no higher
// than `g` within that resolution, balanced and on its plane, is kept: it is the equilibrium, the
// kept one is not. Left at the kept state where false.
bool copy_trace_state(const ProbeList& probes, SolverSnapshot& kept, double& g)
{
    restore_after_minimisations(kept);
    for (int i = 0; i < probes.count; ++i) {
        const Probe& probe = probes.probe[i];
        const int held = present_in_group(probe.phase);
        if (seeded_phase(probe.phase) == probe.phase) continue;
        calculation_control.calculation_code = kCalcDone;
        seed(probe);
        // Not stopped at a known state: the seeds before reached this one and held it no lower.
        const bool ran = within_budget(minimise_continued, false);
        const bool tie = ran && !calculation_control.calculation_code.failed() && free_rows_balanced() &&
                         present_in_group(probe.phase) > held && solved_state_energy() <= g + kEnergyResolution * std::fabs(g) &&
                         on_plane();
        if (tie) {
            g = solved_state_energy();
            take_kept(kept, true);
            return true;
        }
        restore_after_minimisations(kept);
        if (!ran) break;
    }
    calculation_control.calculation_code = kept.control.calculation_code;
    return false;
}

// The probes that may lead to a lower state. One in the basin of a present composition shows how
// far short of that basin's floor the minimiser stopped; moving the phase there gains about its
// amount times the probe's depth, and a gain within the margin by which a lower state counts is
// the minimiser's slack (a present melt of many constituents is left some 1e-5 short of its floor,
// and minimisations seeded from there stop as short): such a probe leaves the state as it is.
ProbeList beyond_slack(const ProbeList& found)
{
    ProbeList kept;
    kept.swung = found.swung;
    const double margin = lower_state_margin();
    for (int i = 0; i < found.count; ++i) {
        const Probe& probe = found.probe[i];
        const double amount = amount_beside(probe);
        const bool slack = amount > 0.0 && probe.force < kSlackBelowPlane && amount * probe.force <= margin;
        if (slack && !off_present_face(probe)) continue;
        kept.probe[kept.count++] = probe;
    }
    // A spare in the basin of a probe kept later adds nothing.
    for (int i = 0; i < found.spare_count; ++i) {
        const Probe& spare = found.spare[i];
        bool known = false;
        for (int k = 0; k < found.count && !known; ++k) known = same_basin(found.probe[k], spare);
        const double amount = amount_beside(spare);
        const bool slack = amount > 0.0 && spare.force < kSlackBelowPlane && amount * spare.force <= margin;
        if (!known && !(slack && !off_present_face(spare))) kept.spare[kept.spare_count++] = spare;
    }
    return kept;
}

// Evaluations of the damped passes from each start of a phase searched again before it settles.
constexpr int kDampedEvaluations = 40;

// Where a phase's surface curves hard (a magnetic term beside a strong interaction) the plain
// passes from most starts swing, and the screening may reach only a shallow basin while a deep
// one lies elsewhere: before a phase whose probes led to no lower state settles, its starts go
// again by damped passes. Returns the compositions below the plane in basins not yet tried.
ProbeList damped_below_plane(const ProbeList& tried)
{
    ProbeList found;
    OneBased<bool, kMaxPhases> done{};
    for (int t = 0; t < tried.count; ++t) {
        const int p = tried.probe[t].phase;
        if (done[p] || !tried.swung[p]) continue;
        done[p] = true;
        const ConstituentList list = taking_part(p);
        if (list.count < 2) continue;
        OneBased<double, kMaxSlots> own{};
        OneBased<double, kMaxSlots> start{};
        for (int i = 1; i <= list.count; ++i) own[list.j[i]] = equilibrium_results.mole_fraction[list.j[i]];
        OneBased<double, kMaxSlots> phi{};
        plane_potentials(list, phi);
        const int starts = start_count(list);
        for (int k = 0; k < starts; ++k) {
            make_start(k, list, own, start);
            Probe here;
            (void)damped_search_from(p, list, phi, start, here, kDampedEvaluations);
            bool fresh_basin = true;
            for (int i = 0; i < tried.count && fresh_basin; ++i) fresh_basin = !same_basin(tried.probe[i], here);
            if (!fresh_basin) continue;
            add_probe(found, here);
            // One composition clearly below the plane is enough: the state it leads to is searched again.
            if (here.force > kClearlyBelow && below_plane(here)) break;
        }
    }
    return found;
}

// The interpolated terms of a quadruplet phase weigh its traces by their ratios to one another
// (a trace quadruplet's share among those of its role), which do not vanish with the traces: a
// present phase may lie lower where some traces are absent altogether and others a little
// larger, in a basin the minimiser's steps in the logarithms of the amounts do not reach, and
// by less than the slack the search allows (about 1e-5 RT on the three-cation melt). From the
// phase's own composition one trace at a time is dropped or a deep one raised, or all deep ones
// together, while that lowers the phase against the plane; a gain beyond kFaceGain seeds a
// minimisation from the moves reached, then from them with the deep traces raised (a
// minimisation seeded on the face alone may climb back to the traces it left).
constexpr double kTraceFraction = 1e-6;  // mole fraction below which a constituent is a trace
constexpr int kMaxTraces = 8;            // the smallest traces taken, then absent constituents
constexpr double kFaceGain = 1e-8;       // RT per mole of the system's components
constexpr int kMaxFaceRounds = 2;        // states of lower G reached on faces in one calculation
// A trace below kDeepTrace may be raised to kRaisedTrace, the far side of its ratio's basin.
constexpr double kRaisedTrace = 1e-7;
constexpr double kDeepTrace = 0.1 * kRaisedTrace;
// Two small quadruplets that both take a role in one quadruplet-grouped interpolated term weigh
// it by their ratios, which do not vanish with them: dropping one alone gains nothing, dropping
// both lies lower, a basin behind a barrier (the three-cation melt at 2535 K, 1.9e-5 RT lower
// with two such quadruplets near 1e-5 gone). In every kind of calculation: a target's, a given
// volume's or a map's trials cost one evaluation a sharing pair and seed a minimisation only where
// a pair's face lies lower, and a trial left beside the pair shifts what the search reports (the
// enthalpy of the melt's upper state is met 53 K away).
constexpr double kSmallFraction = 1e-4;
constexpr int kMaxSmall = 6;
// A small one's partner may lie just above kSmallFraction: the oxysulfide melt's pair at 1875 K and
// 740 bar held 1.0002e-4 beside 2.4e-5, and the fresh result stayed in that basin, 1.5e-5 RT above
// the face where both are gone, with the copy beside it an eighth of what it holds there.
constexpr double kPartnerFraction = 1e-3;

// Whether constituents a and b of quadruplet phase p both take a role in one term grouped by
// quadruplets.
bool share_grouped_term(int p, int a, int b)
{
    const int limit = subq_model_data.interpolation_limit[p];
    if (a > limit || b > limit) return false;
    const auto takes_role = [](int q, int j) {
        const int role = subq_model_data.interpolation_role(q, j);
        return role >= 2 && role <= 7;
    };
    for (int q = excess_parameter_data.first_parameter[p]; q >= 1 && q <= excess_parameter_data.last_parameter[p]; ++q) {
        if (parameter_index_tables.quadruplet_parameter_tag[q] == 'G' && takes_role(q, a) && takes_role(q, b)) return true;
    }
    return false;
}

struct TraceMoves {
    unsigned dropped = 0U;
    unsigned raised = 0U;
};

// The seeds of a phase's faces: the moves and their variants, then each trace alone dropped.
constexpr int kMaxFaceSeeds = 3 + 2 * kMaxTraces;

struct FaceSeeds {
    int count = 0;
    ProbeSlots<kMaxFaceSeeds> probe;  // those below `count`
};

// A constituent j of present phase p with no amount whose fraction x the refresh took below what
// an amount may keep.
bool is_sliding(int p, int j, double x)
{
    const auto& er = equilibrium_results;
    return er.species_amount[j] == 0.0 && x > 0.0 && x * er.phase_amount[p] < kSmallestKept;
}

// The force of p at its own composition with the traces in `dropped` absent and those in
// `raised` at kRaisedTrace, the other fractions kept exactly (the passes' floor would lift the
// traces whose ratios matter).

double face_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const int* traces, int trace_count,
                  TraceMoves moves, const OneBased<double, kMaxSlots>& phi)
{
    auto& x = equilibrium_results.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] = own[list.j[i]];
    for (int t = 0; t < trace_count; ++t) {
        if (((moves.dropped >> t) & 1U) != 0) x[traces[t]] = 0.0;
        if (((moves.raised >> t) & 1U) != 0) x[traces[t]] = kRaisedTrace;
    }
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) sum += x[list.j[i]];
    if (!(sum > 0.0)) return -kHuge;
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= sum;
    return tangent_force(p, list, phi);
}

// The force of p with the pair `two` absent at the other fractions kept, or with the pair
// lowered to kPairLowered of its own and kPairPasses passes x_j exp(phi_j - mu_j) of the others,
// whichever lies lower; the fractions of that one are left in mole_fraction, the force at the
// others kept in `kept`. The pair's ratios hold the others where they are: the face alone may lie
// above while the others, let move, settle below it (the oxysulfide melt's CuO and Cu+Cu2+/O2
// quadruplets near 1e-5 at 2519-2560 K: both gone 7e-7 RT higher at the others kept, at 1e-7 and
// the others moved 2e-7 RT lower).
constexpr double kPairLowered = 0.01;
constexpr int kPairPasses = 4;

double pair_face_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const int* two,
                       const OneBased<double, kMaxSlots>& phi, double& kept)
{
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    kept = face_force(p, list, own, two, 2, TraceMoves{3U, 0U}, phi);
    OneBased<double, kMaxSlots> at_kept{};
    for (int i = 1; i <= list.count; ++i) at_kept[list.j[i]] = x[list.j[i]];
    const auto held = [&](int j) { return j == two[0] || j == two[1]; };
    double lowered = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        x[list.j[i]] = own[list.j[i]] * (held(list.j[i]) ? kPairLowered : 1.0);
        lowered += x[list.j[i]];
    }
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= lowered;
    // The first pass starts from the potentials of the lowered composition.
    bool evaluated = evaluate(p) == ModelStatus::ok;
    double passed = -kHuge;
    for (int pass = 0; pass < kPairPasses && evaluated; ++pass) {
        double sum = 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            if (!held(j) && x[j] > 0.0) x[j] = std::exp(std::min(std::log(x[j]) + phi[j] - er.species_potential[j], 0.0));
            sum += x[j];
        }
        if (!(sum > 0.0) || !std::isfinite(sum)) {
            passed = -kHuge;
            break;
        }
        for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= sum;
        passed = tangent_force(p, list, phi);
        evaluated = passed > -kHuge;
    }
    if (passed > kept) return passed;
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] = at_kept[list.j[i]];
    return kept;
}

// A sharing pair whose face, the other fractions kept, lies above the plane by less than the
// search's slack may still lead to a lower basin once the others move, which the passes of
// pair_face_force do not show where they swing: the three-cation melt beside solid A at 1364.5 K,
// 0.197 bar, b {1/3, 1/4, 7/24}, held B-B/X-X and A-C/X-X near 8e-6 and 1e-5, their face 7.5e-6
// RT above, the state with both near 3e-8 2.4e-7 RT lower (the passes swing with period four). The
// pair nearest its face, lowered to kPairLowered of its own with the others kept, seeds a free
// minimisation: one where no sharing pair lies that close. Within kNearPairSlack times the slack:
// the same pair beside solid A at 1439.1 K, 1.756 bar, b {1.069, 0.931, 1}, near 2e-5 and 1.2e-5,
// had its face 1.08 times the slack above, the state with both near 2e-9 7.9e-7 RT lower.
constexpr double kNearPairSlack = 2.0;

bool near_pair_face(const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const int* two, double gain,
                    OneBased<double, kMaxSlots>& x)
{
    if (two[0] == 0 || !(gain > -kNearPairSlack * lower_state_margin())) return false;
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        x[j] = own[j] * (j == two[0] || j == two[1] ? kPairLowered : 1.0);
        sum += x[j];
    }
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= sum;
    return true;
}

// A cation pair whose quadruplets are all small (a dilute pair) shares itself among the anion
// pairs by ratios that the grouped terms weigh, and a present phase may hold two such sharings a
// few 1e-6 RT apart, its own on a saddle that plain passes leave only after some 30 (the
// three-cation melt beside its gas at 1702.05 K, 0.698 bar: C-C/X-X, C-C/Y-Y and C-C/X-Y near
// 4.7e-7, 1.3e-6 and 2.2e-7, 4.7e-6 RT above the state with them near 5.9e-6, 7.5e-7 and 2.7e-6).
// The pair's quadruplets but its largest raised together by kShareRaise lie below the saddle's
// plane at once: one evaluation per dilute pair (three with the face below), in every kind of
// calculation as the sharing pairs of small quadruplets, and none where no cation pair is dilute.
constexpr double kShareRaise = 10.0;
constexpr int kMaxDilutePairs = 4;

// The mole fractions of the phase of `list` divided by their sum over it.
void normalise(const ConstituentList& list)
{
    auto& x = equilibrium_results.mole_fraction;
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) sum += x[list.j[i]];
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= sum;
}

bool same_cation_pair(int j, int k)
{
    const auto& t = quasichemical_pair_table;
    return t.quadruplet_member(j, 1) == t.quadruplet_member(k, 1) && t.quadruplet_member(j, 2) == t.quadruplet_member(k, 2);
}

// Of the quadruplets of the cation pair of `first` that p holds, the one `before` ranks first;
// 0 where the pair is not dilute or holds fewer than two.
template <class Before>
int dilute_pair_pick(const ConstituentList& list, const OneBased<double, kMaxSlots>& own, int first, Before before)
{
    int pick = 0;
    int held = 0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (!same_cation_pair(j, first)) continue;
        if (own[j] >= kSmallFraction) return 0;
        if (!(own[j] > 0.0)) continue;
        ++held;
        pick = pick == 0 || before(own[j], own[pick]) ? j : pick;
    }
    return held < 2 ? 0 : pick;
}

// The force of p at its own composition with the quadruplets of the cation pair of `first` but
// the largest raised; -kHuge where the pair is not dilute or holds fewer than two. The fractions
// are left in mole_fraction.
double dilute_pair_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, int first,
                         const OneBased<double, kMaxSlots>& phi)
{
    const int largest = dilute_pair_pick(list, own, first, [](double a, double b) { return a > b; });
    if (largest == 0) return -kHuge;
    auto& f = equilibrium_results.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) f[j] = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        f[j] = own[j] * (j != largest && same_cation_pair(j, first) ? kShareRaise : 1.0);
    }
    normalise(list);
    return tangent_force(p, list, phi);
}

// The other way round, a dilute pair may lie lower held by its smallest quadruplet alone (the
// same melt at 1560.07 K, 1.99 bar, b {1, 1, 2}: C-C/X-X and C-C/X-Y near 5.0e-6 and 1.3e-6 gone
// and C-C/Y-Y near 9.8e-8, 7.1e-7 RT lower). The face without the pair's other quadruplets lies
// above at the other fractions kept; one pass of the rest on that face brings it below.
double dilute_face_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, int first,
                         const OneBased<double, kMaxSlots>& phi)
{
    const int smallest = dilute_pair_pick(list, own, first, [](double a, double b) { return a < b; });
    if (smallest == 0) return -kHuge;
    auto& er = equilibrium_results;
    auto& f = er.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) f[j] = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        f[j] = j != smallest && same_cation_pair(j, first) ? 0.0 : own[j];
    }
    normalise(list);
    const double dropped = tangent_force(p, list, phi);
    if (!(dropped > -kHuge)) return -kHuge;
    OneBased<double, kMaxSlots> at_dropped{};
    for (int i = 1; i <= list.count; ++i) at_dropped[list.j[i]] = f[list.j[i]];
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (f[j] > 0.0) f[j] = std::exp(std::min(std::log(f[j]) + phi[j] - er.species_potential[j], 0.0));
    }
    normalise(list);
    const double passed = tangent_force(p, list, phi);
    if (passed > dropped) return passed;
    for (int i = 1; i <= list.count; ++i) f[list.j[i]] = at_dropped[list.j[i]];
    return dropped;
}

// The highest force of dilute_pair_force and dilute_face_force over p's cation pairs, at least
// `here`; the fractions of the start that reached it in `best_x`, whether it is a face in `face`.
double raised_dilute_pairs(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own,
                           const OneBased<double, kMaxSlots>& phi, double here, OneBased<double, kMaxSlots>& best_x, bool& face)
{
    double best = here;
    int tried[kMaxDilutePairs] = {};
    int tried_count = 0;
    for (int i = 1; i <= list.count && tried_count < kMaxDilutePairs; ++i) {
        const int j = list.j[i];
        if (!(own[j] > 0.0) || own[j] >= kSmallFraction || quasichemical_pair_table.quadruplet_member(j, 1) == 0) continue;
        bool seen = false;
        for (int k = 0; k < tried_count && !seen; ++k) seen = same_cation_pair(tried[k], j);
        if (seen) continue;
        tried[tried_count++] = j;
        for (const bool on_face : {false, true}) {
            const double f = on_face ? dilute_face_force(p, list, own, j, phi) : dilute_pair_force(p, list, own, j, phi);
            if (f > best) {
                best = f;
                face = on_face;
                for (int k = 1; k <= list.count; ++k) best_x[list.j[k]] = equilibrium_results.mole_fraction[list.j[k]];
            }
        }
    }
    return best;
}

// A dilute cation and a dilute anion may lie lower held together by their own quadruplet alone,
// every other quadruplet of either gone (the three-cation melt near the AX corner at 266-300 K,
// b {0.968, 0.0158, 0.976}: Y held by A-A/X-Y with C-C/Y-Y near 2.5e-9, 6.3e-3 RT above the
// face where C-C/Y-Y holds all of it at 8e-3). Dropping the others switches their terms off; the
// quadruplet, raised to the larger of the two species' shares, lies below the plane at once,
// where passes from its own small fraction climb only twofold a pass. One evaluation per such
// quadruplet, none where no pure quadruplet's species are both dilute.
constexpr double kDiluteSpecies = 0.05;  // share of the quadruplets' places a species takes

// How many of quadruplet k's four places species s takes.
int places_of(int k, int s)
{
    const auto& t = quasichemical_pair_table;
    int n = 0;
    for (int m = 1; m <= 4; ++m) n += t.quadruplet_member(k, m) == s ? 1 : 0;
    return n;
}

// The highest force over p's small pure quadruplets of two dilute species, each held alone at the
// larger species' share; -kHuge where none is. The fractions of the highest in `best_x`.
double held_alone_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own,
                        const OneBased<double, kMaxSlots>& phi, OneBased<double, kMaxSlots>& best_x)
{
    auto& x = equilibrium_results.mole_fraction;
    const auto& t = quasichemical_pair_table;
    double best = -kHuge;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        const int c = t.quadruplet_member(j, 1);
        const int a = t.quadruplet_member(j, 3);
        if (c == 0 || c != t.quadruplet_member(j, 2) || a != t.quadruplet_member(j, 4)) continue;
        if (!(own[j] > 0.0) || own[j] >= kSmallFraction) continue;
        double c_share = 0.0;
        double a_share = 0.0;
        bool others = false;
        for (int k = 1; k <= list.count; ++k) {
            const int q = list.j[k];
            c_share += 0.25 * places_of(q, c) * own[q];
            a_share += 0.25 * places_of(q, a) * own[q];
            others = others || (q != j && own[q] > 0.0 && places_of(q, c) + places_of(q, a) > 0);
        }
        if (!(c_share < kDiluteSpecies && a_share < kDiluteSpecies && others)) continue;
        for (int q = first_constituent(p); q <= last_constituent(p); ++q) x[q] = 0.0;
        for (int k = 1; k <= list.count; ++k) {
            const int q = list.j[k];
            x[q] = q != j && places_of(q, c) + places_of(q, a) > 0 ? 0.0 : own[q];
        }
        x[j] = 2.0 * std::max(c_share, a_share);
        normalise(list);
        const double f = tangent_force(p, list, phi);
        if (f > best) {
            best = f;
            for (int k = 1; k <= list.count; ++k) best_x[list.j[k]] = x[list.j[k]];
        }
    }
    return best;
}

// The force of p with trace `dropped` absent and the sliding traces released: from kReleasedTrace
// each takes one pass of x_j exp(phi_j - mu_j) on that face, at most to kRaisedTrace, which
// brings a trace held down only by the dropped one's ratio towards its balanced fraction.
constexpr double kReleasedTrace = 1e-20;
// Where the absent ones are released together: near the balanced fractions of a cation's traces.
constexpr double kBalancedRelease = 1e-9;

double released_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, const int* traces, int trace_count,
                      int dropped, const OneBased<double, kMaxSlots>& phi)
{
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    double best = face_force(p, list, own, traces, trace_count, TraceMoves{1U << dropped, 0U}, phi);
    for (int t = 0; t < trace_count; ++t) {
        if (t != dropped && is_sliding(p, traces[t], own[traces[t]])) x[traces[t]] = kReleasedTrace;
    }
    normalise(list);
    const double released = tangent_force(p, list, phi);
    if (!(released > -kHuge)) return best;
    best = std::max(best, released);
    for (int t = 0; t < trace_count; ++t) {
        const int j = traces[t];
        if (t == dropped || !is_sliding(p, j, own[j])) continue;
        x[j] = std::exp(std::min(std::log(x[j]) + phi[j] - er.species_potential[j], std::log(kRaisedTrace)));
    }
    normalise(list);
    return std::max(best, tangent_force(p, list, phi));
}

// A trace with an amount may keep absent constituents out: where its presence switches on a
// parameter that raises them (the three-cation melt's BX beside AX and CX, both at 0), the face
// without it lets them in at balanced fractions near 1e-13, below any start's floor and below the
// amounts the minimiser re-enters (continuations from other amounts reached that state, 1.3e-7 RT
// lower at 700 K). Each such trace is dropped and the absent constituents released from
// kReleasedTrace by passes (the first overshoots to the cap where several are released
// together); a face that gains beyond `least_gain` is a seed, those that enter held as traces and
// the others at zero. Only where the phase holds absent constituents.
constexpr int kReleasePasses = 3;
// The gain (RT per mole of the system's components) of a released face that seeds: measured at
// the balanced fractions, not estimated from moves, so far below kFaceGain.
constexpr double kReleasedGain = 1e-10;

struct ReleasedFaces {
    int count = 0;
    ProbeSlots<kMaxTraces> probe;  // those below `count`
};

// Absent, or held by its fraction alone far below what an amount may keep.
bool releasable(int p, int j, double x) { return x == 0.0 || is_sliding(p, j, x); }

// The force of p at its own composition with constituent `dropped` absent and the releasable ones
// released; the composition of the best pass is left in the fractions. -kHuge where none enters.

double absent_released_force(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own, int dropped,
                             const OneBased<double, kMaxSlots>& phi, double from = kReleasedTrace)
{
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        x[j] = j == dropped ? 0.0 : (releasable(p, j, own[j]) ? from : own[j]);
    }
    normalise(list);
    double force = tangent_force(p, list, phi);
    // The ratios' terms swing the passes: every pass's composition is a candidate.
    double best = -kHuge;
    OneBased<double, kMaxSlots> at{};
    for (int pass = 0; pass < kReleasePasses && force > -kHuge; ++pass) {
        bool entering = false;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            if (!releasable(p, j, own[j]) || x[j] == 0.0) continue;
            const double step = phi[j] - er.species_potential[j];
            x[j] = std::exp(std::min(std::log(x[j]) + step, std::log(kRaisedTrace)));
            // One that falls below where it was released does not enter.
            x[j] = x[j] < kReleasedTrace ? 0.0 : x[j];
            entering = entering || x[j] > 0.0;
        }
        if (!entering) break;
        normalise(list);
        force = tangent_force(p, list, phi);
        if (force > best) {
            best = force;
            for (int i = 1; i <= list.count; ++i) at[list.j[i]] = x[list.j[i]];
        }
    }
    if (best > -kHuge) {
        for (int i = 1; i <= list.count; ++i) x[list.j[i]] = at[list.j[i]];
    }
    return best;
}

ReleasedFaces faces_releasing_absent(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& own,
                                     const int* traces, int trace_count, const OneBased<double, kMaxSlots>& phi, double here,
                                     double least_gain)
{
    ReleasedFaces found;
    bool any_absent = false;
    for (int i = 1; i <= list.count && !any_absent; ++i) any_absent = releasable(p, list.j[i], own[list.j[i]]);
    if (!any_absent) return found;
    const auto& er = equilibrium_results;
    // A face whose force f gains enough is kept with the composition the passes left.
    const auto keep_face = [&](double f) {
        if (!((f - here) * er.phase_amount[p] > least_gain)) return;
        Probe& probe = found.probe[found.count++];
        probe = Probe{};
        probe.phase = p;
        probe.strict_face = true;
        probe.force = f - here;
        for (int i = 1; i <= list.count; ++i) probe.x[list.j[i]] = er.mole_fraction[list.j[i]];
    };
    // Each trace dropped only in plain calculations: each such face is a minimisation.
    for (int t = 0; t < trace_count && calculation_control.plain(); ++t) {
        const int j = traces[t];
        if (!(own[j] > 0.0) || !(er.species_amount[j] > 0.0)) continue;
        keep_face(absent_released_force(p, list, own, j, phi));
    }
    // With no trace dropped, the absent ones released together from kBalancedRelease: a face the
    // minimiser reached by taking a cation's quadruplets to its floor, where each alone lies above
    // the plane while together they enter (the three-cation melt without B at 274 K, b {0.4, 0.2,
    // 0.4}: B's quadruplets near 2e-8 lay 7.7e-9 RT lower; released from kReleasedTrace the passes
    // gain nothing measurable, from 1e-9 they gain 1.8e-8 RT). Also in the trials of a search in
    // T, P or V, which must settle as the plain calculation at their value.
    if (found.count < kMaxTraces) keep_face(absent_released_force(p, list, own, 0, phi, kBalancedRelease));
    return found;
}

// The quadruplets of one anion pair, all small, may share it in two ways of nearly equal G: the
// three-cation melt beside solid A near 1308 K, b {1, 1, 1}, held its X/X quadruplets (1e-7 to
// 1e-5) with B-B/X-X leading, 4e-7 to 2.1e-6 RT above the sharing where A-A/X-X and C-C/X-X lead
// and B-B/X-X falls tenfold. Each is a minimum of the minimiser's steps, and the other lies above
// the plane at every composition between them, so no pass or move at fixed other fractions shows
// it; from the pair's fractions mirrored about their mean in ln x the minimiser's own steps reach
// it. Only where at least kLeastMirrored of them are held (three cations or more: on the
// oxysulfide melt's two the seed took some 1100 evaluations and reached no lower state), spread
// over a factor of kMirroredSpread, and only where the melt's basins are seeded (a plain
// calculation, a search of T or P: an enthalpy searched in T otherwise met its value 0.47 K off,
// in the upper sharing): the seed is a minimisation every time.
constexpr int kLeastMirrored = 4;
constexpr double kMirroredSpread = 10.0;

bool same_anion_pair(int j, int k)
{
    const auto& t = quasichemical_pair_table;
    return t.quadruplet_member(j, 3) == t.quadruplet_member(k, 3) && t.quadruplet_member(j, 4) == t.quadruplet_member(k, 4);
}

// The phase's composition with the fractions of each anion pair whose quadruplets are all small
// mirrored, in `x`; false where no pair is.
bool mirrored_small_pairs(const ConstituentList& list, const OneBased<double, kMaxSlots>& own, OneBased<double, kMaxSlots>& x)
{
    bool any = false;
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] = own[list.j[i]];
    for (int i = 1; i <= list.count; ++i) {
        const int first = list.j[i];
        bool seen = false;
        for (int k = 1; k < i && !seen; ++k) seen = same_anion_pair(list.j[k], first);
        if (seen) continue;
        int held = 0;
        bool small = true;
        double mean = 0.0;
        double least = kSmallFraction;
        double most = 0.0;
        for (int k = i; k <= list.count && small; ++k) {
            const int j = list.j[k];
            if (!same_anion_pair(j, first) || !(own[j] > 0.0)) continue;
            small = own[j] < kSmallFraction;
            ++held;
            mean += std::log(own[j]);
            least = std::min(least, own[j]);
            most = std::max(most, own[j]);
        }
        if (!small || held < kLeastMirrored || most < kMirroredSpread * least) continue;
        mean /= held;
        for (int k = i; k <= list.count; ++k) {
            const int j = list.j[k];
            if (same_anion_pair(j, first) && own[j] > 0.0) x[j] = std::exp(2.0 * mean - std::log(own[j]));
        }
        any = true;
    }
    if (!any) return false;
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) sum += x[list.j[i]];
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] /= sum;
    return true;
}

// Adds constituent j to `held` (count of capacity) or, once full, puts it in place of the held one
// of largest fraction where j's is smaller: the capacity's smallest are kept.
void keep_smallest(const OneBased<double, kMaxSlots>& own, int j, int* held, int& count, int capacity)
{
    if (count < capacity) {
        held[count++] = j;
        return;
    }
    int at = 0;
    for (int t = 1; t < capacity; ++t) at = own[held[t]] > own[held[at]] ? t : at;
    if (own[held[at]] > own[j]) held[at] = j;
}

// `searched` tells the forces its search found at the phases' own compositions.
FaceSeeds trace_faces_below_plane(const ProbeList& searched)
{
    const auto& er = equilibrium_results;
    FaceSeeds found;
    // The seeds of the moves, over all phases, stay within kMaxProbes as they always have.
    int move_seeds = 0;
    const double least_gain = kFaceGain / kLowerStateMargin * lower_state_margin();
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!needs_search(p) || !phase_attributes.quadruplet_phase[p] || !(er.phase_amount[p] > 0.0)) continue;
        const ConstituentList list = taking_part(p);
        if (list.count < 3) continue;
        OneBased<double, kMaxSlots> own{};
        int traces[kMaxTraces] = {};
        int trace_count = 0;
        int small[kMaxSmall] = {};
        int small_count = 0;
        int above[kMaxSmall] = {};
        int above_count = 0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            own[j] = er.mole_fraction[j];
            if (own[j] >= kSmallFraction && own[j] < kPartnerFraction) keep_smallest(own, j, above, above_count, kMaxSmall);
            // The smallest are kept: a pair's basin lies behind the least fractions.
            if (own[j] >= kTraceFraction && own[j] < kSmallFraction) keep_smallest(own, j, small, small_count, kMaxSmall);
            if (own[j] > 0.0 && own[j] < kTraceFraction) keep_smallest(own, j, traces, trace_count, kMaxTraces);
        }
        // Absent constituents may be raised beside the traces, in the places the traces left.
        for (int i = 1; i <= list.count && trace_count < kMaxTraces; ++i) {
            if (own[list.j[i]] == 0.0) traces[trace_count++] = list.j[i];
        }
        const bool pairs = small_count >= 2;
        if (trace_count == 0 && !pairs) continue;
        OneBased<double, kMaxSlots> phi{};
        plane_potentials(list, phi);
        const double here = searched.own_known[p] ? searched.own_force[p] : face_force(p, list, own, traces, trace_count, TraceMoves{}, phi);
        double best = here;
        TraceMoves moves;
        // The deep traces together: their ratios to one another may hold each one alone down.
        const auto with_deep_raised = [&](TraceMoves m) {
            for (int t = 0; t < trace_count; ++t) {
                const unsigned bit = 1U << t;
                if (((m.dropped | m.raised) & bit) == 0 && own[traces[t]] < kDeepTrace) m.raised |= bit;
            }
            return m;
        };
        for (bool lowered = true; lowered;) {
            lowered = false;
            TraceMoves chosen;
            const auto consider = [&](const TraceMoves& trial) {
                if (trial.dropped == moves.dropped && trial.raised == moves.raised) return;
                const double f = face_force(p, list, own, traces, trace_count, trial, phi);
                if (f > best) {
                    best = f;
                    chosen = trial;
                    lowered = true;
                }
            };
            consider(with_deep_raised(moves));
            for (int t = 0; t < trace_count; ++t) {
                const unsigned bit = 1U << t;
                if (((moves.dropped | moves.raised) & bit) != 0) continue;
                const TraceMoves drop{moves.dropped | bit, moves.raised};
                if (own[traces[t]] > 0.0) consider(drop);
                if (own[traces[t]] < kDeepTrace) consider(TraceMoves{moves.dropped, moves.raised | bit});
            }
            if (lowered) moves = chosen;
        }
        // Traces held by their fraction alone (no amount, the fraction below what an amount may
        // keep): where two of them switch a parameter on through their ratio, they hold each other
        // down and slide towards zero together through the refresh.
        // Only in plain calculations: each such seed is a minimisation, and a search's trials would
        // pay them at every trial (a given volume on a data-file with many such traces took five
        // times as long).
        bool sliding = false;
        for (int t = 0; t < trace_count && calculation_control.plain(); ++t) sliding = sliding || is_sliding(p, traces[t], own[traces[t]]);
        const bool gains = (best - here) * er.phase_amount[p] > least_gain;
        const ReleasedFaces released = seeds_melt_basins()
                                           ? faces_releasing_absent(p, list, own, traces, trace_count, phi, here,
                                                                    kReleasedGain / kLowerStateMargin * lower_state_margin())
                                           : ReleasedFaces{};
        // The pair whose face lies lowest at the other fractions kept, or after one pass of
        // theirs on that face.
        int pair[2] = {};
        double pair_best = here;
        OneBased<double, kMaxSlots> pair_x{};
        // A small one's partner may also be a trace with an amount: the three-cation melt's pair
        // straddled kTraceFraction near 1308 K (C-C/X-X near 1.7e-6, C-C/X-Y near 4.7e-7), and
        // the fresh result stayed beside it, 8.6e-6 RT above the face where both are gone.
        int partner[2 * kMaxSmall + kMaxTraces] = {};
        int partner_count = 0;
        for (int a = 0; a < small_count; ++a) partner[partner_count++] = small[a];
        for (int t = 0; t < trace_count; ++t) {
            if (er.species_amount[traces[t]] > 0.0) partner[partner_count++] = traces[t];
        }
        for (int a = 0; a < above_count; ++a) partner[partner_count++] = above[a];
        int nearest[2] = {};
        double nearest_face = -kHuge;
        for (int a = 0; a < small_count; ++a) {
            for (int b = a + 1; b < partner_count; ++b) {
                if (!share_grouped_term(p, partner[a], partner[b])) continue;
                const int two[2] = {partner[a], partner[b]};
                double kept = 0.0;
                const double f = pair_face_force(p, list, own, two, phi, kept);
                if (kept > nearest_face) {
                    nearest_face = kept;
                    nearest[0] = two[0];
                    nearest[1] = two[1];
                }
                if (f > pair_best) {
                    pair_best = f;
                    pair[0] = two[0];
                    pair[1] = two[1];
                    for (int i = 1; i <= list.count; ++i) pair_x[list.j[i]] = er.mole_fraction[list.j[i]];
                }
            }
        }
        bool pair_gains = pair[0] != 0 && (pair_best - here) * er.phase_amount[p] > least_gain;
        if (!pair_gains && seeds_melt_basins())
            pair_gains = near_pair_face(list, own, nearest, (nearest_face - here) * er.phase_amount[p], pair_x);
        // The other sharing of each dilute cation pair.
        OneBased<double, kMaxSlots> group_x{};
        bool group_face = false;
        const double group_best = raised_dilute_pairs(p, list, own, phi, here, group_x, group_face);
        const bool group_gains = (group_best - here) * er.phase_amount[p] > least_gain;
        // The dilute species held by their own quadruplet alone.
        OneBased<double, kMaxSlots> alone_x{};
        const double alone_best = held_alone_force(p, list, own, phi, alone_x);
        const bool alone_gains = (alone_best - here) * er.phase_amount[p] > least_gain;
        OneBased<double, kMaxSlots> mirror_x{};
        const bool mirrored = seeds_melt_basins() && mirrored_small_pairs(list, own, mirror_x);
        if (!gains && !sliding && released.count == 0 && !pair_gains && !group_gains && !alone_gains && !mirrored) continue;
        TraceMoves seeds[kMaxFaceSeeds];
        bool strict_seed[kMaxFaceSeeds] = {};
        int seed_count = 0;
        const auto add_seed = [&](TraceMoves m, bool strict) {
            for (int k = 0; k < seed_count; ++k) {
                if (seeds[k].dropped == m.dropped && seeds[k].raised == m.raised) return;
            }
            if (seed_count < kMaxFaceSeeds) {
                seeds[seed_count] = m;
                strict_seed[seed_count++] = strict;
            }
        };
        const auto add_move_seed = [&](TraceMoves m, bool strict) {
            if (move_seeds == kMaxProbes) return;
            const int before = seed_count;
            add_seed(m, strict);
            move_seeds += seed_count - before;
        };
        if (gains) {
            // The moves reached, then the same with the deep traces raised: a minimisation seeded
            // from the first may climb back to the traces it dropped.
            add_move_seed(moves, false);
            add_move_seed(with_deep_raised(moves), false);
            // Then each trace the moves raised dropped instead, kept out of the refresh too: where
            // a trace's presence switches a quadruplet parameter on, the state without it lies on
            // the far side of that switch, which the moves, judged at fixed other fractions, do
            // not reach.
            for (int t = 0; t < trace_count; ++t) {
                const unsigned bit = 1U << t;
                if ((moves.raised & bit) != 0 && own[traces[t]] > 0.0) add_move_seed(TraceMoves{moves.dropped | bit, moves.raised & ~bit}, true);
            }
        }
        // Beside sliding traces each trace alone dropped: the state without the one that holds the
        // others down lets them rise to their balanced amounts, which no move at fixed other
        // fractions shows. Where the moves gained, the sliding ones first, then those with an
        // amount; else only those with an amount whose face, the sliding traces released, lies
        // lower (each try is a minimisation).
        if (sliding) {
            for (int pass = 0; pass < 2; ++pass) {
                for (int t = 0; t < trace_count; ++t) {
                    if (!(own[traces[t]] > 0.0) || is_sliding(p, traces[t], own[traces[t]]) != (pass == 0)) continue;
                    if (!gains && pass == 0) continue;
                    if (!gains) {
                        const double f = released_force(p, list, own, traces, trace_count, t, phi);
                        if (!((f - here) * er.phase_amount[p] > least_gain)) continue;
                    }
                    add_seed(TraceMoves{1U << t, 0U}, true);
                }
            }
        }
        for (int k = 0; k < seed_count; ++k) {
            const TraceMoves& seed_moves = seeds[k];
            Probe probe;
            probe.phase = p;
            probe.strict_face = strict_seed[k];
            probe.force = face_force(p, list, own, traces, trace_count, seed_moves, phi) - here;
            for (int i = 1; i <= list.count; ++i) probe.x[list.j[i]] = er.mole_fraction[list.j[i]];
            if (found.count < kMaxFaceSeeds) found.probe[found.count++] = probe;
        }
        for (int k = 0; k < released.count && found.count < kMaxFaceSeeds; ++k) found.probe[found.count++] = released.probe[k];
        // A composition the phase's own starts gave: a seed where it gains.
        const auto add_probe = [&](bool strict, double force, const OneBased<double, kMaxSlots>& x) {
            if (found.count >= kMaxFaceSeeds) return;
            Probe& probe = found.probe[found.count++];
            probe = Probe{};
            probe.phase = p;
            probe.strict_face = strict;
            probe.force = force;
            for (int i = 1; i <= list.count; ++i) probe.x[list.j[i]] = x[list.j[i]];
        };
        if (pair_gains) add_probe(pair[0] != 0, pair_best - here, pair_x);
        if (group_gains) add_probe(group_face, group_best - here, group_x);
        if (alone_gains) add_probe(true, alone_best - here, alone_x);
        // Last: the seeds before it are tried as they were.
        if (mirrored && found.count < kMaxFaceSeeds) {
            Probe& probe = found.probe[found.count++];
            probe = Probe{};
            probe.phase = p;
            for (int i = 1; i <= list.count; ++i) probe.x[list.j[i]] = mirror_x[list.j[i]];
        }
    }
    return found;
}

// A search of a trial whose state holds the phases of a settled search of the same calculation,
// with the same phases left out and every composition below the plane in one of that search's
// basins, settles as that one did: the seeds and neighbours of such trials repeat the same
// minimisations from the same basins. Only a target's trials do so; the state it reports and the
// ends of its bracket are searched in full. (A map's trials do not: its boundaries' checks then
// send its searches back and forth.)
bool uses_settled_searches()
{
    const SettledSearches& w = snapshot_work.settled;
    const TargetKind kind = calculation_control.target.kind;
    return !w.off && !w.checking && kind != TargetKind::none && kind != TargetKind::map_end_points &&
           kind != TargetKind::boundary_search;
}

bool same_assemblage(const SettledSearch& e)
{
    const auto& er = equilibrium_results;
    for (int p = 1; p <= kMaxPhases; ++p) {
        if (e.left_out[p] != snapshot_work.left_out[p]) return false;
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (e.present_phase[p] != (er.phase_amount[p] > 0.0)) return false;
    }
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (e.present_constituent[j] != (er.species_amount[j] > 0.0)) return false;
    }
    return true;
}

bool in_settled_basin(const SettledSearch& e, const Probe& probe)
{
    for (int k = 0; k < e.basin_count; ++k) {
        if (e.phase[k] != probe.phase) continue;
        bool same = true;
        for (int j = first_constituent(probe.phase); j <= last_constituent(probe.phase) && same; ++j) {
            same = std::fabs(e.fraction[k][j] - probe.x[j]) <= kSameBasin;
        }
        if (same) return true;
    }
    return false;
}

bool settled_before(const ProbeList& probes)
{
    if (!uses_settled_searches()) return false;
    const SettledSearches& w = snapshot_work.settled;
    for (int i = 0; i < w.count; ++i) {
        const SettledSearch& e = w.search[i];
        if (e.kind != calculation_control.target.kind || !same_assemblage(e)) continue;
        bool all = true;
        for (int k = 0; k < probes.count && all; ++k) all = in_settled_basin(e, probes.probe[k]);
        if (all) return true;
    }
    return false;
}

void record_settled(const ProbeList& probes)
{
    if (!uses_settled_searches()) return;
    SettledSearches& w = snapshot_work.settled;
    const auto& er = equilibrium_results;
    int at = w.count;
    if (w.count < kMaxSettledSearches) {
        ++w.count;
    } else {
        at = w.next;
        w.next = (w.next + 1) % kMaxSettledSearches;
    }
    SettledSearch& e = w.search[at];
    e.kind = calculation_control.target.kind;
    e.basin_count = std::min(probes.count, kMaxSettledBasins);
    for (int k = 0; k < e.basin_count; ++k) {
        e.phase[k] = probes.probe[k].phase;
        e.fraction[k] = probes.probe[k].x;
    }
    e.left_out = snapshot_work.left_out;
    for (int p = 1; p <= kMaxPhases; ++p) e.present_phase[p] = p <= system_counts.mixture_phase_count && er.phase_amount[p] > 0.0;
    for (int j = 1; j <= kMaxSlots; ++j) {
        e.present_constituent[j] = j >= system_counts.first_condensed_constituent && j <= system_counts.species_count &&
                                   er.species_amount[j] > 0.0;
    }
}

}  // namespace

void settle_lowest_state(const OneBased<bool, kMaxPhases>& left_out, bool continued)
{
    if (!has_solution_constituents()) return;
    snapshot_work.left_out = left_out;
    bool any = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count && !any; ++p) any = needs_search(p);
    if (!any) return;
    const SearchEvaluations counted;
    forget_known_states();
    SearchSnapshot& searched = snapshot_work.searched;
    SolverSnapshot& kept = snapshot_work.kept;
    // A continuation's budget follows its short minimisation; the corners the calculation before
    // found near the plane are searched all the same, so that a continued result agrees with a
    // fresh one. Not in a target's, a given volume's or a map's trials, which each continue from
    // the one before.
    const bool plain_continuation = continued && calculation_control.plain();
    double g = solved_state_energy();
    // Phases whose composition below the plane led to no lower state: one listed once holds one
    // composition, and the lowest state of one composition may leave it below the plane (two
    // coexisting compositions would lie lower again, which only a listed copy can hold).
    OneBased<bool, kMaxPhases> settled{};
    int face_rounds = 0;
    // Whether the kept state was reached on a face: no restart stops at it.
    bool kept_on_face = false;
    for (int round = 0;; ++round) {
        take(searched);
        const ProbeList found = search_below_plane(settled, plain_continuation);
        restore(searched);
        const ProbeList probes = beyond_slack(found);
        if (probes.count == 0) {
            if (face_rounds == kMaxFaceRounds) return;
            ++face_rounds;
            // The snapshot still holds the state the faces start from.
            const FaceSeeds faces = trace_faces_below_plane(found);
            restore(searched);
            if (faces.count == 0) return;
            take_kept(kept, !kept_on_face);
            bool lower = false;
            for (int i = 0; i < faces.count && !lower; ++i) lower = seeded_state_lower(faces.probe[i], kept, g, true, true);
            if (!lower) return;
            kept_on_face = true;
            // The state reached on the face is searched as any other; the face does not count
            // as a search round.
            --round;
            continue;
        }
        restore(searched);
        if (round == kMaxSearches) break;
        if (settled_before(probes)) {
            ++snapshot_work.settled.reused;
            for (int i = 0; i < probes.count; ++i) settled[probes.probe[i].phase] = true;
            continue;
        }
        take_kept(kept, !kept_on_face);
        bool lower = false;
        // The first probe the seeds before it left without evaluations.
        int untried = probes.count;
        for (int i = 0; i < probes.count && !lower; ++i) {
            if (untried == probes.count && search_evaluations_left() == 0) untried = i;
            lower = seeded_state_lower(probes.probe[i], kept, g, true);
        }
        if (!lower) lower = untried_state_lower(probes, untried, kept, g);
        for (int i = 0; i < probes.spare_count && !lower; ++i) lower = spare_state_lower(probes.spare[i], kept, g);
        if (lower || neighbour_state_lower(kept, g)) {
            kept_on_face = false;
            continue;
        }
        // Damped passes run only in a probed phase whose plain passes swung; where none did, the
        // state is still the kept one the neighbours put back, and no copy of it is taken.
        bool any_swung = false;
        for (int i = 0; i < probes.count; ++i) any_swung = any_swung || probes.swung[probes.probe[i].phase];
        if (any_swung) {
            take(searched);
            const ProbeList damped = damped_below_plane(probes);
            restore(searched);
            const ProbeList deeper = beyond_slack(damped);
            // The damped passes evaluated the phases since the kept state was last put back.
            for (int i = 0; i < deeper.count && !lower; ++i) lower = seeded_state_lower(deeper.probe[i], kept, g, i > 0);
            // The damped passes evaluated the phases again where no deeper probe put the state back.
            if (deeper.count == 0) restore_after_minimisations(kept);
        }
        for (int i = 0; i < probes.count && !lower; ++i) lower = other_basin_state_lower(probes.probe[i], kept, g);
        for (int i = 0; i < probes.count && !lower; ++i) {
            const int p = probes.probe[i].phase;
            bool first = true;
            for (int k = 0; k < i; ++k) first = first && probes.probe[k].phase != p;
            if (first) lower = pure_left_state_lower(p, kept, g);
        }
        if (lower) {
            kept_on_face = false;
            continue;
        }
        bool copy_left = false;
        for (int i = 0; i < probes.count; ++i) {
            const int p = probes.probe[i].phase;
            copy_left = copy_left || seeded_phase(p) != p;
        }
        // The state with the copy's trace is searched again as any state of lower G.
        if (copy_left && copy_trace_state(probes, kept, g)) {
            kept_on_face = false;
            continue;
        }
        for (int i = 0; i < probes.count; ++i) settled[probes.probe[i].phase] = true;
        if (copy_left) break;
        record_settled(probes);
    }
    calculation_control.calculation_code = kCalcNotObtained;
}

}  // namespace qv
