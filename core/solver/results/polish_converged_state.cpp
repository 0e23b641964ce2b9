// A final Newton polish of a converged minimisation's state.
// The minimiser's steps take a mixture phase's curvature as that of ideal mixing and end on the
// relative change of the amounts. Where a phase's true curvature is far larger (a defect phase
// near its reference composition) the settled state can stay 1e-5 RT off the plane of the
// potentials or short of the totals. Newton steps with each phase's curvature from central
// differences of its own potentials close that; a step stands only where neither the distance
// to the plane nor the row defect grows.
#include "solver/results/polish_converged_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "platform/small_linear_system.hpp"
#include "setup/calculation_control.hpp"
#include "solver/results/relax_listed_phases.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/composition_span.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/phase_state_copy.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {
namespace {

using namespace qv::solver;

constexpr double kPotentialTarget = 1e-9;  // RT
constexpr double kBalanceTarget = 1e-12;   // of the sum of the row totals
constexpr double kDifferenceStep = 1e-6;   // relative change of an amount in the differences
constexpr int kPolishSteps = 6;
// Of the sum of the row totals, after a curved step: one that takes delta from 1.5e-6 to its root
// at 2e-11 leaves the rows 3e-6 short, which the next step closes.
constexpr double kCurvedBalance = 1e-3;
// A dropped trace is put back where its implied amount exceeds this share of the row totals:
// below it the energy it gives is under 1e-13 RT per mole of the system.
constexpr double kRestoredTrace = 1e-13;
constexpr double kSpanRounding = 1e-9;  // of a composition's length
// The fraction of its phase a dropped constituent of a non-ideal phase is evaluated at: far below
// any amount that changes the others' potentials.
constexpr double kTraceProbe = 1e-30;
constexpr std::size_t kUnknowns = kMaxSlots + kMaxComponents;

using Matrix = std::array<std::array<double, kUnknowns>, kUnknowns>;
using Vector = std::array<double, kUnknowns>;

// The present constituents: of present mixture phases, then pure ones.
struct Present {
    std::array<int, kMaxSlots> species{};
    int mixture_count = 0;
    int count = 0;
};

// What the polish works on: the minimiser's records at the calculation's conditions, or a copy of
// them at a point of the properties' temperature stencil.
struct Polished {
    EquilibriumResults& r;
    AssemblageState& s;
    OneBased<double, kSolverOrderSlots>& pi;
    const ModelRecords& rec;
    double temperature = 0.0;
    double pressure = 0.0;
    double rt = 0.0;
    EvalMode mode = kEvalIteration;
    // Of the targets, at which the steps stop.
    double target_share = 1.0;
};

Polished minimiser_records()
{
    return {.r = equilibrium_results,
            .s = assemblage_state,
            .pi = linear_solver_work.solution,
            .rec = default_model_records(),
            .temperature = calculation_control.temperature,
            .pressure = calculation_control.pressure,
            .rt = calculation_control.rt,
            .mode = kEvalIteration};
}

}  // namespace

bool polish_applies(const CalculationControl& conditions)
{
    return conditions.potential_condition_count == 0 && conditions.target_variable == TargetVariable::none &&
           conditions.target.is(TargetKind::none) && conditions.volume <= 0.0;
}

bool polish_applies() { return polish_applies(calculation_control); }

bool polishable_phase(int p)
{
    const ModelKind kind = model_kind(p);
    if (kind.is_plain(ModelFamily::subs) || kind.is_plain(ModelFamily::subi) || kind.in(ModelGroup::qu)) return false;
    if (phase_attributes.quadruplet_phase[p] || phase_attributes.sublattice_phase[p]) return false;
    return !has_partner(p) && !keeps_site_fractions(p);
}

namespace {

// With `skip`, the present phases the polish does not take are left out rather than ending it.
bool collect(const Polished& c, Present& present, bool skip = false)
{
    const auto& r = c.r;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0)) continue;
        if (!polishable_phase(p)) {
            if (skip) continue;
            return false;
        }
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (r.species_amount[j] > 0.0) present.species[static_cast<std::size_t>(present.count++)] = j;
        }
    }
    present.mixture_count = present.count;
    for (int j = solution_constituent_count() + 1; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] > 0.0) present.species[static_cast<std::size_t>(present.count++)] = j;
    }
    return present.count > 0;
}

// Evaluates mixture phase p at the amounts in species_amount.
void evaluate(const Polished& c, int p)
{
    auto& r = c.r;
    double n = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) n += r.species_amount[j];
    r.phase_amount[p] = n;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) r.mole_fraction[j] = n > 0.0 ? r.species_amount[j] / n : 0.0;
    (void)compute_solution_gibbs_energy(c.rec, model_inputs_of(c.r, c.s, c.temperature, c.pressure, c.rt), p, c.mode);
}

int phase_of(int j) { return phase_group_data.constituent_phase[j]; }

// A defect phase holding only the two amounts its model reads: its composition is the one
// variable x2, or the distance delta = 1 - |d| from the nearer end of its range.
bool defect_pair(const Polished& c, int p)
{
    if (p < 1 || p > system_counts.mixture_phase_count || !model_kind(p).is_plain(ModelFamily::bdef)) return false;
    const auto& n = c.r.species_amount;
    const int j1 = first_constituent(p);
    if (j1 + 1 > last_constituent(p) || !(n[j1] > 0.0 && n[j1 + 1] > 0.0)) return false;
    for (int j = j1 + 2; j <= last_constituent(p); ++j) {
        if (n[j] > 0.0) return false;
    }
    return true;
}

double potential(const Polished& c, const Present& present, int i)
{
    const int j = present.species[static_cast<std::size_t>(i)];
    return i < present.mixture_count ? c.r.species_potential[j] : c.r.standard_potential[j];
}

double plane(const AssemblageState& a, int j, const OneBased<double, kSolverOrderSlots>& pi)
{
    double s = 0.0;
    for (int k = 1; k <= a.row_count; ++k) s += a.a(j, k) * pi[k];
    return s;
}

// The largest distance from the plane over RT, and the largest row defect relative to the
// sum of the totals.
struct Residual {
    double potential = 0.0;
    double balance = 0.0;
};

Residual residual(const Polished& c, const Present& present, const OneBased<double, kSolverOrderSlots>& pi)
{
    const auto& s = c.s;
    Residual out;
    for (int i = 0; i < present.count; ++i) {
        const double d = potential(c, present, i) - plane(s, present.species[static_cast<std::size_t>(i)], pi);
        out.potential = std::max(out.potential, std::isfinite(d) ? std::fabs(d) : kHuge);
    }
    double scale = 0.0;
    for (int k = 1; k <= s.row_count; ++k) scale += std::fabs(s.row_value[k]);
    for (int k = 1; k <= s.row_count; ++k) {
        double held = 0.0;
        for (int i = 0; i < present.count; ++i) {
            const int j = present.species[static_cast<std::size_t>(i)];
            held += c.r.species_amount[j] * s.a(j, k);
        }
        out.balance = std::max(out.balance, scale > 0.0 ? std::fabs(held - s.row_value[k]) / scale : 0.0);
    }
    return out;
}

bool settled(const Residual& r, double share = 1.0)
{
    return r.potential <= share * kPotentialTarget && r.balance <= share * kBalanceTarget;
}

double merit(const Residual& r) { return std::max(r.potential / kPotentialTarget, r.balance / kBalanceTarget); }

// The Newton system in the relative changes u of the mixture amounts, the changes of the pure
// amounts and the new row potentials; false when it is singular.
bool newton_step(const Polished& ctx, const Present& present, Vector& step)
{
    auto& r = ctx.r;
    const auto& s = ctx.s;
    const int m = present.mixture_count;
    const int size = present.count + s.row_count;
    // Only the leading size x size block is used; clearing the whole capacity cost more than
    // the step itself in a small system.
    Matrix a;
    const auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < size; ++i) std::fill_n(at(a, i).begin(), size, 0.0);
    step.fill(0.0);
    // Columns of the mixture amounts: the change of the phase's potentials per relative change
    // of one amount, by central differences; for ideal mixing, delta_ic - n_c / N exactly.
    for (int c = 0; c < m; ++c) {
        const int j = present.species[static_cast<std::size_t>(c)];
        const int p = phase_of(j);
        const double n = r.species_amount[j];
        if (model_kind(p).is_plain(ModelFamily::idmx)) {
            for (int i = 0; i < m; ++i) {
                if (phase_of(present.species[static_cast<std::size_t>(i)]) != p) continue;
                at(at(a, i), c) = (i == c ? 1.0 : 0.0) - n / r.phase_amount[p];
            }
            continue;
        }
        // A defect pair's potentials follow its composition alone, with the model's own
        // curvature G'' along x2: mu1' = -x2 G'', mu2' = x1 G''. Differences would step out of
        // its range next to an end, where 1 - |d| is far below the relative step.
        if (defect_pair(ctx, p)) {
            const int j1 = first_constituent(p);
            const double n1 = r.species_amount[j1];
            const double n2 = r.species_amount[j1 + 1];
            const double curvature = bdef_composition_curvature(ctx.rec, p, n1, n2);
            if (curvature > 0.0 && std::isfinite(curvature)) {
                const double x1 = n1 / (n1 + n2);
                const double x2 = n2 / (n1 + n2);
                const double dx2 = (j == j1 ? -1.0 : 1.0) * x1 * x2;  // per relative change of n_j
                for (int i = 0; i < m; ++i) {
                    const int ji = present.species[static_cast<std::size_t>(i)];
                    if (ji == j1) at(at(a, i), c) = -x2 * curvature * dx2;
                    if (ji == j1 + 1) at(at(a, i), c) = x1 * curvature * dx2;
                }
                continue;
            }
        }
        const double h = kDifferenceStep * n;
        std::array<double, kMaxSlots> above{};
        r.species_amount[j] = n + h;
        evaluate(ctx, p);
        for (int i = 0; i < m; ++i) at(above, i) = phase_of(present.species[static_cast<std::size_t>(i)]) == p ? potential(ctx, present, i) : 0.0;
        r.species_amount[j] = n - h;
        evaluate(ctx, p);
        for (int i = 0; i < m; ++i) {
            if (phase_of(present.species[static_cast<std::size_t>(i)]) != p) continue;
            at(at(a, i), c) = (at(above, i) - potential(ctx, present, i)) * n / (2.0 * h);
        }
        r.species_amount[j] = n;
        evaluate(ctx, p);
    }
    for (int i = 0; i < present.count; ++i) {
        const int j = present.species[static_cast<std::size_t>(i)];
        const double scale = i < m ? r.species_amount[j] : 1.0;
        for (int k = 1; k <= s.row_count; ++k) {
            at(at(a, i), present.count + k - 1) = -s.a(j, k);
            at(at(a, present.count + k - 1), i) = s.a(j, k) * scale;
        }
        at(step, i) = -potential(ctx, present, i);
    }
    for (int k = 1; k <= s.row_count; ++k) {
        double held = 0.0;
        for (int i = 0; i < present.count; ++i) {
            const int j = present.species[static_cast<std::size_t>(i)];
            held += r.species_amount[j] * s.a(j, k);
        }
        at(step, present.count + k - 1) = s.row_value[k] - held;
    }
    return solve_small_system(a, step, size, 1e-300);
}

// Next to an end of its range a defect pair's potentials go with ln delta, delta = 1 - |d|: a
// step linear in the amounts overshoots through the end from a few times the root's delta, and
// crawls up to it from below. Its composition steps in ln delta instead, by the linear step's
// change of delta over delta, which Newton's step for a logarithm takes in one; its amount
// takes the linear step. Returns whether a step was so changed (the rows then miss their totals
// by the second-order rest, which the next step takes up).
constexpr double kCurvedDistance = 0.5;  // delta below which the composition steps in ln delta
// Below this delta the step's own value is carried beside the amounts for the model: x2 resolves
// delta to some 2e-16, 2e-10 of it here, and the potentials go with RT ln delta.
constexpr double kCarriedDistance = 1e-6;

bool curve_defect_steps(const Polished& ctx, const Present& present, Vector& step)
{
    const auto& r = ctx.r;
    bool curved = false;
    for (int i = 0; i + 1 < present.mixture_count; ++i) {
        const int j1 = present.species[static_cast<std::size_t>(i)];
        const int p = phase_of(j1);
        if (j1 != first_constituent(p) || present.species[static_cast<std::size_t>(i + 1)] != j1 + 1) continue;
        if (!defect_pair(ctx, p)) continue;
        double& u1 = step[static_cast<std::size_t>(i)];
        double& u2 = step[static_cast<std::size_t>(i + 1)];
        const double n1 = r.species_amount[j1];
        const double n2 = r.species_amount[j1 + 1];
        const double x1 = n1 / (n1 + n2);
        const double x2 = n2 / (n1 + n2);
        const double c = ctx.rec.species_thermo_data.bdef_phase_value(p, 1);
        const double x0 = ctx.rec.species_thermo_data.bdef_phase_value(p, 3);
        const double d = c * (x2 - x0);  // as the model forms it
        const double delta = bdef_edge_distance(ctx.rec, p, x2);
        if (!(delta > 0.0 && delta < kCurvedDistance)) continue;
        const double side = d < 0.0 ? -1.0 : 1.0;
        const double z = -side * c * x1 * x2 * (u2 - u1) / delta;  // the linear change of ln delta
        const double next = delta * std::exp(z);
        const double total = n1 * (1.0 + u1) + n2 * (1.0 + u2);
        const double x2_next = x0 + side * (1.0 - next) / c;
        if (!(next > 0.0 && next < 1.0 && x2_next > 0.0 && x2_next < 1.0 && total > 0.0)) continue;
        u1 = total * (1.0 - x2_next) / n1 - 1.0;
        u2 = total * x2_next / n2 - 1.0;
        carry_bdef_edge_distance(ctx.rec, p, next < kCarriedDistance ? next : 0.0);
        curved = true;
    }
    return curved;
}

void apply(const Polished& c, const Present& present, const Vector& step, double lambda)
{
    auto& r = c.r;
    auto& pi = c.pi;
    for (int i = 0; i < present.count; ++i) {
        const int j = present.species[static_cast<std::size_t>(i)];
        const double d = step[static_cast<std::size_t>(i)];
        r.species_amount[j] += lambda * (i < present.mixture_count ? d * r.species_amount[j] : d);
    }
    for (int k = 1; k <= c.s.row_count; ++k) pi[k] = step[static_cast<std::size_t>(present.count + k - 1)];
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (r.phase_amount[p] > 0.0) evaluate(c, p);
    }
}

// Whether every amount stays positive under the step.
bool keeps_amounts(const Polished& c, const Present& present, const Vector& step)
{
    for (int i = 0; i < present.count; ++i) {
        const int j = present.species[static_cast<std::size_t>(i)];
        const double d = step[static_cast<std::size_t>(i)];
        const double n = c.r.species_amount[j];
        if (!(i < present.mixture_count ? d > -0.5 : n + d > 0.5 * n)) return false;
    }
    return true;
}

}  // namespace

bool implied_dropped_traces(OneBased<double, kMaxSlots>& implied)
{
    // Only a present phase without copies, ideal or one the polish takes, is looked at for a
    // dropped constituent.
    const auto examined = [](int p) {
        return equilibrium_results.phase_amount[p] > 0.0 && !has_copies(p) &&
               (model_kind(p).is_plain(ModelFamily::idmx) || polishable_phase(p));
    };
    bool candidate = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count && !candidate; ++p) {
        if (!examined(p)) continue;
        for (int j = first_constituent(p); j <= last_constituent(p) && !candidate; ++j)
            candidate = equilibrium_results.species_amount[j] == 0.0;
    }
    if (!candidate) return false;
    // Every present constituent spans the elements held, those of phases the polish does not
    // take too: an ideal gas beside a quadruplet melt drops its traces as well.
    const Polished c = minimiser_records();
    Present present;
    (void)collect(c, present, true);
    const auto& amounts = equilibrium_results.species_amount;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(equilibrium_results.phase_amount[p] > 0.0) || polishable_phase(p)) continue;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (amounts[j] > 0.0 && present.count < static_cast<int>(kMaxSlots))
                present.species[static_cast<std::size_t>(present.count++)] = j;
        }
    }
    if (present.count == 0) return false;
    auto& r = equilibrium_results;
    const auto& s = assemblage_state;
    auto& pi = linear_solver_work.solution;
    double scale = 0.0;
    for (int k = 1; k <= s.row_count; ++k) scale += std::fabs(s.row_value[k]);
    // The potentials fix an implied amount only for a constituent whose composition the present
    // constituents span (not one of a component the system holds none of, whose row is gone).
    CompositionSpan span;
    span.n = system_counts.component_count;
    for (int i = 0; i < present.count && span.rank < span.n; ++i) {
        span.add(present.species[static_cast<std::size_t>(i)], kSpanRounding);
    }
    const auto held_elements = [&](int j) {
        double v[kMaxComponents] = {};
        const double length = span.composition(j, v);
        return length > 0.0 && span.residual(v) <= kSpanRounding * length;
    };
    // In a plain ideal phase mu = g + ln x: the implied fraction is read off the plane.
    bool any = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0) || !model_kind(p).is_plain(ModelFamily::idmx) || has_copies(p)) continue;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (r.species_amount[j] != 0.0 || is_eliminated(j) || is_dormant(j) || !held_elements(j)) continue;
            const double ln_x = plane(s, j, pi) - r.standard_potential[j];
            const double n = std::isfinite(ln_x) && ln_x < 0.0 ? r.phase_amount[p] * std::exp(ln_x) : 0.0;
            if (!(n > kRestoredTrace * scale)) continue;
            implied[j] = n;
            any = true;
        }
    }
    // In a non-ideal phase mu = g + ln x + ln gamma: the model's own potential with the dropped
    // constituents at a vanishing fraction gives ln gamma at x -> 0. One evaluation per phase,
    // after which the phase is put back as it was.
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0) || model_kind(p).is_plain(ModelFamily::idmx) || has_copies(p) ||
            !polishable_phase(p))
            continue;
        const int first = first_constituent(p);
        const int last = last_constituent(p);
        const auto traced = [&](int j) {
            return r.species_amount[j] == 0.0 && !is_eliminated(j) && !is_dormant(j) && held_elements(j);
        };
        bool dropped = false;
        for (int j = first; j <= last && !dropped; ++j) dropped = traced(j);
        if (!dropped) continue;
        PhaseStateCopy before;
        take_phase_state(p, before);
        // The phase amount is this file's own: evaluate() sets it from the probed amounts.
        const double n_phase = r.phase_amount[p];
        const auto at = [&](auto& v, int j) -> auto& { return v[static_cast<std::size_t>(j - first)]; };
        std::array<bool, kMaxSlots> trace{};
        for (int j = first; j <= last; ++j) {
            at(trace, j) = traced(j);
            if (at(trace, j)) r.species_amount[j] = kTraceProbe * n_phase;
        }
        evaluate(c, p);
        for (int j = first; j <= last; ++j) {
            if (!at(trace, j)) continue;
            const double ln_x = std::log(r.mole_fraction[j]) + plane(s, j, pi) - r.species_potential[j];
            const double n = std::isfinite(ln_x) && ln_x < 0.0 ? n_phase * std::exp(ln_x) : 0.0;
            if (!(n > kRestoredTrace * scale)) continue;
            implied[j] = n;
            any = true;
        }
        restore_phase_state(p, before);
        r.phase_amount[p] = n_phase;
    }
    return any;
}

double plane_distance()
{
    const Polished c = minimiser_records();
    Present present;
    if (!collect(c, present, true)) return 0.0;
    return residual(c, present, c.pi).potential;
}

namespace {

bool polish(const Polished& c)
{
    Present present;
    if (!collect(c, present)) return false;
    auto& r = c.r;
    auto& pi = c.pi;
    auto& edge_distance = c.rec.bdef_start_fractions.edge_distance;
    Residual now = residual(c, present, pi);
    bool polished = false;
    bool pairs = false;
    for (int i = 0; i < present.mixture_count && !pairs; ++i) {
        pairs = defect_pair(c, phase_of(present.species[static_cast<std::size_t>(i)]));
    }
    for (int step_count = 0; step_count < kPolishSteps && !settled(now, c.target_share); ++step_count) {
        const auto amounts = r.species_amount;
        const auto fractions = r.mole_fraction;
        const auto phase_amounts = r.phase_amount;
        const auto potentials = r.species_potential;
        const auto row_potentials = pi;
        const auto carried = edge_distance;
        Vector step{};
        if (!newton_step(c, present, step)) break;
        const bool curved = curve_defect_steps(c, present, step);
        if (!keeps_amounts(c, present, step)) {
            edge_distance = carried;
            break;
        }
        apply(c, present, step, 1.0);
        const Residual next = residual(c, present, pi);
        // A curved step may leave the rows short by its second-order rest; the next one, linear
        // in the amounts, closes them. Beside a defect pair a step is taken on the measure of
        // both against their targets: next to an end of its range the distance to the plane
        // rests at the resolution of its composition, and a step that closes the rows there may
        // leave it a rounding further.
        const double balance_bound = std::max(now.balance, curved ? kCurvedBalance : kBalanceTarget);
        const bool better = pairs ? merit(next) < merit(now) && next.balance <= balance_bound
                                  : next.potential <= now.potential && next.balance <= balance_bound;
        if (!better ||
            (next.potential == now.potential && next.balance == now.balance)) {
            r.species_amount = amounts;
            r.mole_fraction = fractions;
            r.phase_amount = phase_amounts;
            r.species_potential = potentials;
            pi = row_potentials;
            edge_distance = carried;
            break;
        }
        now = next;
        polished = true;
    }
    return polished;
}

}  // namespace

bool polish_converged_state() { return polish(minimiser_records()); }

namespace {

// A stencil point's potentials enter the second difference of Cp times T^2 / h^2, some 5e8 at
// 1000 K: the steps go on past the targets while they bring the point closer.
constexpr double kStencilTargetShare = 1e-4;

}  // namespace

bool polish_relaxed_state(const RelaxedState& st, EvalMode mode, OneBased<double, kSolverOrderSlots>& pi)
{
    const Polished c{.r = st.results,
                     .s = st.assemblage,
                     .pi = pi,
                     .rec = st.rec,
                     .temperature = st.temperature,
                     .pressure = st.pressure,
                     .rt = st.rt,
                     .mode = mode,
                     .target_share = kStencilTargetShare};
    (void)polish(c);
    Present present;
    return collect(c, present) && settled(residual(c, present, pi));
}

bool holds_defect_pair_near_end(const RelaxedState& st, double distance)
{
    const Polished c{.r = st.results, .s = st.assemblage, .pi = linear_solver_work.solution, .rec = st.rec};
    for (int q = 1; q <= st.assemblage.active_count; ++q) {
        const int p = st.assemblage.phase_list[q];
        if (!defect_pair(c, p)) continue;
        const int j1 = first_constituent(p);
        const double n1 = st.results.species_amount[j1];
        const double n2 = st.results.species_amount[j1 + 1];
        if (bdef_edge_distance(st.rec, p, n2 / (n1 + n2)) < distance) return true;
    }
    return false;
}

}  // namespace qv
