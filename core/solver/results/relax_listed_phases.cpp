// Relaxation of the listed phases: damped steps towards equal driving forces, with the
// minimiser's potential system as the linear step.
#include "platform/codes.hpp"
#include "solver/results/relax_listed_phases.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "platform/small_linear_system.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/relaxation_seed.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/anderson_mixing.hpp"
#include "solver/shared/curvature_scaling.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solve_potential_system.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/trial_damping.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

constexpr int kMaxUpdates = 1000;
// A force within this multiple of the tolerance that changes sign this many updates in a row is
// taken as rounding. Not more than the tolerance itself: near a second-order transition (an
// ordering bcc a kelvin below its critical temperature) the phase's curvature along its order
// parameter falls to a few thousandths of the ideal step's, and its forces, some tens of the
// tolerance, settle by a fraction of a per cent an update; read as rounding, they left the
// stencil's potentials that far off and its Cp up to a fifth low.
constexpr double kRoundingForce = 1.0;
constexpr int kRoundingReversals = 3;
// Forces within that multiple that set no new least for this many updates in a row stand at
// the rounding too: every settling, however slow, sets one each update.
constexpr int kRoundingStalls = 3;
// Forces that fall by less than this ratio from one update to the next settle linearly: mixing
// helps there, while it would only disturb steps that converge in Newton fashion.
constexpr double kLinearSettling = 0.2;


struct ActiveList {
    OneBased<std::int32_t, kMaxSlots> constituent;
    OneBased<std::int32_t, kMaxSlots> phase_term;  // unknown of the constituent's phase
    int active = 0;  // constituents of the listed phases
    int total = 0;   // with the listed pure constituents behind them
};

// Step limits of the guarded iteration: upper limit up, lower limit d, state.
struct StepLimits {
    double cap = 1.0;
    double up = 0.125;
    double d = 1.0 / 9.0;
    solver::DampingState state = solver::DampingState::reset;

    void reverse()
    {
        up *= state == solver::DampingState::doubled ? 0.525 : 0.5;
        d = up / (up + 1.0);
        state = solver::DampingState::reversed;
    }
    void advance()
    {
        using namespace solver;
        if (state == DampingState::steady || state == DampingState::doubled) {
            if (up < cap) {
                up *= state == DampingState::doubled ? 2.2 : 2.0;
                d = up / (up + 1.0);
                state = state == DampingState::steady ? DampingState::doubled : DampingState::grown;
            } else {
                state = state == DampingState::steady ? DampingState::capped_early : DampingState::capped;
                d = cap / (cap + 1.0);
                up = cap;
            }
        } else if (state == DampingState::capped_early) {
            state = DampingState::capped;
        } else {
            if (up > cap) d = cap / (cap + 1.0);
            up = std::min(up, cap);
            state = DampingState::steady;
        }
    }
};

struct Tracking {
    double step = CurvatureScaling::kLargest;  // lambda: the scaling's bound, then the limits, then the scaling
    double value = 0.0;  // t
    double previous = 0.0;  // p
    int item = 0;        // list position of the tracked entry
};

void build_active_list(const RelaxedState& st, ActiveList& list)
{
    const AssemblageState& s = st.assemblage;
    EquilibriumResults& r = st.results;
    list.active = 0;
    for (int q = 1; q <= s.active_count; ++q) {
        const int p = s.phase_list[q];
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (r.species_amount[j] > 0.0) {
                ++list.active;
                list.constituent[list.active] = j;
                list.phase_term[list.active] = q;
            } else {
                r.mole_fraction[j] = 0.0;
            }
        }
    }
    list.total = list.active;
    for (int i = 1; i <= s.pure_count; ++i) list.constituent[++list.total] = s.pure_list[i];
}

int count_rank(const AssemblageState& s, const ActiveList& list, int components, int replaced, int source)
{
    LinearSolverWork& w = linear_solver_work;
    for (int i = 1; i <= list.total; ++i) {
        for (int k = 1; k <= components; ++k) w.a(i, k) = s.row_stoichiometry(k == replaced ? source : k, list.constituent[i]);
    }
    return test_matrix_rank(list.total, components);
}

void exchange_rows(AssemblageState& s, int k, int c)
{
    for (int j = 1; j <= system_counts.last_component_slot; ++j) std::swap(s.row_stoichiometry(k, j), s.row_stoichiometry(c, j));
}

// Whether the kept order was found for this list on these rows.
bool order_kept_for(const AssemblageState& s, const ActiveList& list, int nc)
{
    const RelaxationOrder& o = result_work.relaxation_order;
    if (o.total != list.total || o.components != nc) return false;
    for (int i = 1; i <= list.total; ++i) {
        if (o.constituent[i] != list.constituent[i]) return false;
        for (int k = 1; k <= nc; ++k) {
            if (o.rows(i, k) != s.row_stoichiometry(k, list.constituent[i])) return false;
        }
    }
    return true;
}

void keep_order(const AssemblageState& s, const ActiveList& list, int nc)
{
    RelaxationOrder& o = result_work.relaxation_order;
    o.total = list.total;
    o.components = nc;
    o.exchange_count = 0;
    for (int i = 1; i <= list.total; ++i) {
        o.constituent[i] = list.constituent[i];
        for (int k = 1; k <= nc; ++k) o.rows(i, k) = s.row_stoichiometry(k, list.constituent[i]);
    }
}

// The rank of the listed entries, with dependent components moved behind it.
int order_components(const RelaxedState& st, const ActiveList& list)
{
    AssemblageState& s = st.assemblage;
    const int nc = system_counts.component_count;
    RelaxationOrder& o = result_work.relaxation_order;
    if (order_kept_for(s, list, nc)) {
        for (int x = 1; x <= o.exchange_count; ++x) exchange_rows(s, o.exchange(x, 1), o.exchange(x, 2));
        return o.rank;
    }
    keep_order(s, list, nc);
    const int rank = count_rank(s, list, nc, 0, 0);
    int start = 1;
    for (int c = nc; c >= rank + 1; --c) {
        bool exchanged = false;
        for (int k = start; k <= c - 1 && !exchanged; ++k) {
            if (count_rank(s, list, c - 1, k, c) < rank) continue;
            exchange_rows(s, k, c);
            ++o.exchange_count;
            o.exchange(o.exchange_count, 1) = k;
            o.exchange(o.exchange_count, 2) = c;
            start = k;
            exchanged = true;
        }
        if (!exchanged) start = c - 1;
    }
    o.rank = rank;
    return rank;
}

}  // namespace

void evaluate_listed_phases(const RelaxedState& st, EvalMode e)
{
    const AssemblageState& s = st.assemblage;
    for (int q = 1; q <= s.active_count; ++q) {
        (void)compute_solution_gibbs_energy(st.rec, model_inputs_of(st.results, st.assemblage, st.temperature, st.pressure, st.rt),
                                            s.phase_list[q], e);
    }
}

namespace {

// The linear step: potentials 1..rank, one phase term per listed phase, one target per pure.
bool linear_step(const RelaxedState& st, RelaxationSystem& own)
{
    const AssemblageState& s = st.assemblage;
    const AssemblageSystem system{.assemblage = s,
                                  .results = st.results,
                                  .determined_rows = own.determined_rows,
                                  .pure_unknown_base = own.pure_unknown_base,
                                  .potential_count = 0,
                                  .row_value = own.row_value,
                                  .solution = own.solution,
                                  .free_constituent = own.free_constituent,
                                  .free_phase_unknown = own.free_phase_unknown,
                                  .free_constituent_count = own.free_constituent_count};
    return solve_assemblage_system(system, 1, s.active_count + own.determined_rows + s.pure_count);
}

// Limits the step by one entry's change and tracks the entry of largest change.
void enter_change(int item, double change, double previous, double tolerance, StepLimits& limits, Tracking& t)
{
    if (!(std::fabs(change) > tolerance)) return;
    if (change > 0.0) {
        t.step = std::min(t.step, limits.d / change);
    } else {
        t.step = std::min(t.step, -limits.up / change);
    }
    if (previous != 0.0 && std::fabs(change) >= std::fabs(t.value) && !(change == t.value && t.value * previous < 0.0)) {
        t.value = change;
        t.previous = previous;
        t.item = item;
    }
}

// An ideal phase relaxed alone: its internal equilibrium at the component amounts of its start,
// n_j = exp(sum_k a_jk pi_k + lambda - g_j) with sum_j a_jk n_j = b_k over the rank rows and
// sum_j n_j = exp(lambda), g_j its potential less ln x_j. Newton's method in the potentials
// reaches it in a few steps from any start; the relaxation's steps in the amounts grow a trace
// by at most a factor of two a step, and an absent gas starts at its driving-force composition,
// many e-folds from its own equilibrium at the system's pressure. False, with nothing changed,
// when the iteration does not settle.
bool settle_ideal_phase(const RelaxedState& st, const ActiveList& list, int rank,
                        const OneBased<double, kMaxComponents>& row_value)
{
    constexpr int kUnknowns = kMaxComponents + 1;
    constexpr int kMaxSteps = 60;
    // Residual of every row relative to its component amount at which the phase has settled.
    constexpr double kSettled = 1e-12;
    const AssemblageState& s = st.assemblage;
    EquilibriumResults& r = st.results;
    const int m = rank + 1;
    if (rank < 1 || m > kUnknowns || list.active < 1 || list.total != list.active) return false;
    OneBased<double, kMaxSlots> g{};
    double total = 0.0;
    for (int i = 1; i <= list.active; ++i) {
        const int j = list.constituent[i];
        if (!(r.mole_fraction[j] > 0.0) || !std::isfinite(r.species_potential[j])) return false;
        g[i] = r.species_potential[j] - std::log(r.mole_fraction[j]);
        total += r.species_amount[j];
    }
    // The rows of the listed constituents, with a last column of ones for the amount row.
    std::array<std::array<double, kUnknowns>, kMaxSlots + 1> rows;
    for (int i = 1; i <= list.active; ++i) {
        for (int k = 1; k <= rank; ++k) rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k - 1)] = s.row_stoichiometry(k, list.constituent[i]);
        rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(rank)] = 1.0;
    }
    const auto a = [&rows](int i, int k) { return rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k - 1)]; };
    // Solves the m equations m_(row, col) x = v in place; false when singular.
    // Rows and columns are equilibrated first: a component held only by traces has a row and a
    // column many orders below the others, which elimination would round away.
    const auto solve = [m](std::array<std::array<double, kUnknowns>, kUnknowns>& mat, std::array<double, kUnknowns>& v) {
        std::array<double, kUnknowns> column_scale{};
        for (int i = 0; i < m; ++i) {
            double largest = 0.0;
            for (int c = 0; c < m; ++c) largest = std::max(largest, std::fabs(mat[i][c]));
            if (!(largest > 0.0)) return false;
            for (int c = 0; c < m; ++c) mat[i][c] /= largest;
            v[i] /= largest;
        }
        for (int c = 0; c < m; ++c) {
            double largest = 0.0;
            for (int i = 0; i < m; ++i) largest = std::max(largest, std::fabs(mat[i][c]));
            if (!(largest > 0.0)) return false;
            column_scale[c] = 1.0 / largest;
            for (int i = 0; i < m; ++i) mat[i][c] *= column_scale[c];
        }
        if (!solve_small_system(mat, v, m, 0.0)) return false;
        for (int c = 0; c < m; ++c) {
            v[c] *= column_scale[c];
            if (!std::isfinite(v[c])) return false;
        }
        return true;
    };
    // Start: the potentials that fit the start amounts best, weighted by them (exactly, for a
    // driving-force composition).
    std::array<std::array<double, kUnknowns>, kUnknowns> mat{};
    std::array<double, kUnknowns> x{};
    for (int i = 1; i <= list.active; ++i) {
        const double amount = r.species_amount[list.constituent[i]];
        const double n = amount / total;
        const double y = std::log(amount) + g[i];
        for (int k = 1; k <= m; ++k) {
            for (int l = 1; l <= m; ++l) mat[k - 1][l - 1] += n * a(i, k) * a(i, l);
            x[k - 1] += n * a(i, k) * y;
        }
    }
    if (!solve(mat, x)) return false;
    std::array<double, kUnknowns> b{};
    double scale = 0.0;
    for (int k = 1; k <= rank; ++k) {
        b[k - 1] = row_value[k];
        scale = std::max(scale, std::fabs(b[k - 1]));
    }
    if (!(scale > 0.0)) return false;
    OneBased<double, kMaxSlots> n{};
    // A row whose stoichiometries are all positive or zero is solved in the logarithm of its sum:
    // Newton's steps in the plain sums take an amount that starts e-folds too high down by one
    // e-fold a step.
    std::array<bool, kUnknowns> log_row{};
    for (int k = 1; k <= rank; ++k) {
        bool positive = b[k - 1] > 0.0;
        for (int i = 1; i <= list.active && positive; ++i) positive = a(i, k) >= 0.0;
        log_row[static_cast<std::size_t>(k - 1)] = positive;
    }
    std::array<double, kUnknowns> sum{};
    // The residuals at potentials x; `size` the largest relative to its own amount, so that a
    // component held only by traces gets its potential as exactly as the others; false on overflow.
    const auto residuals = [&](const std::array<double, kUnknowns>& at, std::array<double, kUnknowns>& res, double& size) {
        sum = {};
        double amount = 0.0;
        for (int i = 1; i <= list.active; ++i) {
            double e = -g[i];
            for (int k = 1; k <= m; ++k) e += a(i, k) * at[k - 1];
            if (!(e < kLnHuge)) return false;
            n[i] = std::exp(e);
            amount += n[i];
            for (int k = 1; k <= rank; ++k) sum[k - 1] += a(i, k) * n[i];
        }
        size = std::fabs(amount - std::exp(at[rank])) / amount;
        for (int k = 0; k < rank; ++k) {
            size = std::max(size, std::fabs(sum[k] - b[k]) / std::max(std::fabs(b[k]), 1e-300 * scale));
            const bool logarithmic = log_row[static_cast<std::size_t>(k)] && sum[k] > 0.0;
            res[k] = logarithmic ? std::log(sum[k] / b[k]) : sum[k] - b[k];
        }
        res[rank] = std::log(amount) - at[rank];
        sum[rank] = amount;
        return std::isfinite(size);
    };
    // What the line search reduces: the squares of the residuals Newton's step solves for, each
    // plain row relative to its amount. Newton's step is a descent direction of it.
    const auto merit = [&](const std::array<double, kUnknowns>& res) {
        double m2 = 0.0;
        for (int k = 0; k <= rank; ++k) {
            const bool logarithmic = k == rank || (log_row[static_cast<std::size_t>(k)] && sum[k] > 0.0);
            const double v = logarithmic ? res[k] : res[k] / std::max(std::fabs(b[k]), 1e-300 * scale);
            m2 += v * v;
        }
        return m2;
    };
    std::array<double, kUnknowns> res{};
    double size = 0.0;
    if (!residuals(x, res, size)) return false;
    double current = merit(res);
    bool settled = size < kSettled;
    for (int step = 0; step < kMaxSteps && !settled; ++step) {
        std::array<std::array<double, kUnknowns>, kUnknowns> jac{};
        for (int i = 1; i <= list.active; ++i) {
            for (int k = 1; k <= m; ++k) {
                const double row = k <= rank ? a(i, k) : 1.0;
                for (int l = 1; l <= m; ++l) jac[k - 1][l - 1] += row * a(i, l) * n[i];
            }
        }
        // The amount row in the logarithm too: ln(sum n) - lambda.
        for (int l = 0; l < m; ++l) jac[rank][l] /= sum[rank];
        jac[rank][rank] -= 1.0;
        for (int k = 0; k < rank; ++k) {
            if (!log_row[static_cast<std::size_t>(k)] || !(sum[k] > 0.0)) continue;
            for (int l = 0; l < m; ++l) jac[k][l] /= sum[k];
        }
        std::array<double, kUnknowns> dx = res;
        if (!solve(jac, dx)) return false;
        // Halved until the residuals shrink.
        double t = 1.0;
        std::array<double, kUnknowns> trial{};
        std::array<double, kUnknowns> trial_res{};
        double trial_size = 0.0;
        bool better = false;
        for (int h = 0; h < 40 && !better; ++h, t *= 0.5) {
            for (int k = 0; k < m; ++k) trial[k] = x[k] - t * dx[k];
            better = residuals(trial, trial_res, trial_size) && merit(trial_res) < current;
        }
        if (!better) return false;
        x = trial;
        res = trial_res;
        size = trial_size;
        current = merit(res);
        settled = size < kSettled;
    }
    // n holds the amounts of the last accepted potentials.
    if (!settled) return false;
    for (int i = 1; i <= list.active; ++i) {
        if (!(n[i] > 0.0)) return false;
    }
    for (int i = 1; i <= list.active; ++i) r.species_amount[list.constituent[i]] = n[i];
    return true;
}

// Records the state before an update with its full change (the step at 1) and writes the mixed
// change of every list entry into `mixed` when the last full changes give one that keeps every
// amount positive and within the limits of a full step (see AndersonMixing). The updates of a
// phase whose curvature the ideal step misjudges along several directions (sublattice phases)
// settle linearly, each taking a steady share off the forces; the mixed change cancels them
// from the last few updates' answers.
bool mix_update(const EquilibriumResults& r, const OneBased<double, kMaxSlots>& force, const ActiveList& list,
                const StepLimits& limits, const RelaxationSystem& w, AndersonMixing& mixing, OneBased<double, kMaxSlots>& mixed)
{
    const auto change = [&](int i) {
        const int j = list.constituent[i];
        const double n = r.species_amount[j];
        if (i <= list.active) return -force[j] * n;
        const double target = w.solution[w.pure_unknown_base + (i - list.active)];
        return target == 0.0 || !(n > 0.0) ? 0.0 : target - n;
    };
    if (!mixing.record(list.constituent, list.total, [&](int i) { return r.species_amount[list.constituent[i]]; }, change, mixed)) {
        return false;
    }
    for (int i = 1; i <= list.total; ++i) {
        const double n = r.species_amount[list.constituent[i]];
        if (!(n > 0.0)) {
            if (mixed[i] != 0.0) return false;
            continue;
        }
        const double relative = mixed[i] / n;
        if (!std::isfinite(relative) || relative < -limits.d || relative > limits.up) return false;
    }
    return true;
}

}  // namespace

RelaxationEnd relax_listed_phases(const RelaxedState& st, PropertyList property_list, EvalMode e, double tolerance,
                                  bool settles_linearly)
{
    AssemblageState& s = st.assemblage;
    EquilibriumResults& r = st.results;
    // The relaxation works at fixed component amounts on rows of its own: the calculation's
    // potential conditions and the minimiser's step stay as they are.
    RelaxationSystem& w = result_work.relaxation_system;

    OneBased<double, kMaxSlots> saved_fraction = r.mole_fraction;
    ActiveList list;
    StepLimits limits;
    CurvatureScaling scaling;
    AndersonMixing& mixing = result_work.relaxation_mixing;
    OneBased<double, kMaxSlots>& mixed_change = result_work.relaxation_mixed_change;
    // Per listed entry: its force, then the change of its amount the update made.
    OneBased<double, kMaxSlots> entry_change{};
    double last_largest_force = 0.0;
    // Multiplier of the plain step while the forces keep their direction without falling: along
    // a direction whose curvature the ideal step overstates many times (an order parameter near
    // its second-order transition) each update moves the amounts by the same small amount, and a
    // thousand updates stopped a small part of the way. The multiplier doubles on every such
    // update, a line search along the drift, and falls back to a quarter where the forces turn.
    double drift = 1.0;
    bool not_falling = false;
    int mixing_decided = 0;
    double least_force = kHuge;
    int rounding_stalls = 0;
    int updates = 0;
    int absent_potentials = 0;
    int rounding_reversals = 0;
    RelaxationEnd end = RelaxationEnd::stopped;

    enum class Phase { restart, iterate, finished };
    Phase state = Phase::restart;
    while (state != Phase::finished) {
        if (state == Phase::restart) {
            if (lists_one_entry(property_list)) {
                const int p = s.phase_list[1];
                for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                    r.species_amount[j] = saved_fraction[j];
                }
            }
            build_active_list(st, list);
            if (list.total == 0) {
                end = updates > 0 ? RelaxationEnd::empty_after_updates : RelaxationEnd::stopped;
                break;
            }
            const int rank = order_components(st, list);
            for (int i = 1; i <= list.total; ++i) entry_change[list.constituent[i]] = 0.0;
            for (int k = 1; k <= rank; ++k) {
                double total = 0.0;
                for (int i = 1; i <= list.total; ++i) total += s.row_stoichiometry(k, list.constituent[i]) * r.species_amount[list.constituent[i]];
                w.row_value[k] = total;
            }
            w.determined_rows = rank;
            w.pure_unknown_base = rank + s.active_count;
            if (lists_one_entry(property_list)) {
                const int p = s.phase_list[1];
                double n = 0.0;
                for (int i = 1; i <= list.active; ++i) n += r.species_amount[list.constituent[i]];
                r.phase_amount[p] = n;
                for (int i = 1; i <= list.active; ++i) r.mole_fraction[list.constituent[i]] = r.species_amount[list.constituent[i]] / n;
            }
            limits = StepLimits{};
            scaling.reset();
            mixing.reset();
            drift = 1.0;
            last_largest_force = 0.0;
            // Known to settle linearly, the relaxation needs no plain updates to decide: its
            // forces start below the level that would read as rounding at its tolerance.
            mixing_decided = settles_linearly ? 1 : 0;
            least_force = kHuge;
            rounding_stalls = 0;
            limits.cap = lists_assemblage(property_list) ? 0.125 : 1.0;
            evaluate_listed_phases(st, e);
            // As many entries as the rank of their rows: the component amounts fix every amount,
            // so the listed phases are relaxed as they stand.
            if (list.total <= rank) {
                end = RelaxationEnd::converged;
                break;
            }
            // An ideal phase relaxed alone goes straight to its internal equilibrium: the updates
            // would move a trace by at most a factor of two each, and their linear solve resolves
            // the forces of a component held only by traces no better than about 1e-9.
            // Once a point of a property evaluation does not settle, the others relax as it did:
            // the stencil's differences need every point relaxed the same way.
            if (lists_one_entry(property_list) && updates == 0 && relaxation_seed.settling &&
                model_kind(s.phase_list[1]).is_plain(ModelFamily::idmx)) {
                relaxation_seed.settling = settle_ideal_phase(st, list, rank, w.row_value);
                if (relaxation_seed.settling) {
                    const int p = s.phase_list[1];
                    double n = 0.0;
                    for (int i = 1; i <= list.active; ++i) n += r.species_amount[list.constituent[i]];
                    r.phase_amount[p] = n;
                    for (int i = 1; i <= list.active; ++i) r.mole_fraction[list.constituent[i]] = r.species_amount[list.constituent[i]] / n;
                    evaluate_listed_phases(st, e);
                    end = RelaxationEnd::converged;
                    break;
                }
            }
            if (!linear_step(st, w)) break;
            state = Phase::iterate;
            continue;
        }

        // One iteration.
        bool absent = false;
        for (int k = 1; k <= w.determined_rows; ++k) absent = absent || w.solution[k] == kSmallestKept;
        if (absent) {
            if (++absent_potentials > 1) break;
            for (int k = 1; k <= system_counts.component_count; ++k) {
                for (int j = 1; j <= system_counts.last_component_slot; ++j) {
                    s.row_stoichiometry(k, j) = minimiser_work.saved_row_stoichiometry(k, j);
                }
            }
            state = Phase::restart;
            continue;
        }
        Tracking t;
        t.value = tolerance;
        for (int i = 1; i <= list.active; ++i) {
            const int j = list.constituent[i];
            double d = r.species_potential[j] - w.solution[w.determined_rows + list.phase_term[i]];
            for (int k = 1; k <= w.determined_rows; ++k) d -= s.row_stoichiometry(k, j) * w.solution[k];
            const double previous = entry_change[j];
            entry_change[j] = d;
            enter_change(i, d, previous, tolerance, limits, t);
        }
        for (int i = 1; i <= s.pure_count; ++i) {
            const int j = s.pure_list[i];
            const double target = w.solution[w.pure_unknown_base + i];
            const double n = r.species_amount[j];
            if (target == 0.0 || !(n > 0.0)) continue;
            const double change = (n - target) / n;
            const double previous = entry_change[j];
            entry_change[j] = change;
            enter_change(list.active + i, change, previous, tolerance, limits, t);
        }
        t.step = std::min(t.step,
                          scaling.next(list.constituent, list.active, [&](int i) { return entry_change[list.constituent[i]]; }));
        scaling.took(t.step);
        bool small = true;
        double largest_force = 0.0;
        for (int i = 1; i <= list.active; ++i) {
            const int j = list.constituent[i];
            const double c = t.step * entry_change[j] * r.species_amount[j];
            small = small && std::fabs(c) <= tolerance * (r.species_amount[j] - c);
            largest_force = std::max(largest_force, std::fabs(entry_change[j]));
        }
        // The first two updates are plain steps; their ratio decides for the relaxation, unless
        // the forces are down at the rounding already.
        if (mixing_decided == 0 && last_largest_force > 0.0) {
            const bool linear = largest_force >= kLinearSettling * last_largest_force && largest_force > kRoundingForce * tolerance;
            mixing_decided = linear ? 1 : -1;
        }
        const bool settling = mixing_decided == 1;
        not_falling = last_largest_force > 0.0 && largest_force >= 0.999 * last_largest_force;
        last_largest_force = largest_force;
        if (largest_force < least_force) {
            least_force = largest_force;
            rounding_stalls = 0;
        } else if (largest_force <= kRoundingForce * tolerance) {
            ++rounding_stalls;
        }
        const bool mixed =
            !small && mixing_decided >= 0 && mix_update(r, entry_change, list, limits, w, mixing, mixed_change) && settling;
        // The drift moves no amount by more than 5 % of itself.
        double drift_step = t.step;
        if (drift > 1.0) {
            drift_step = t.step * drift;
            for (int i = 1; i <= list.active; ++i) {
                const double f = std::fabs(entry_change[list.constituent[i]]);
                if (f > 0.0) drift_step = std::min(drift_step, std::max(t.step, 0.05 / f));
            }
        }
        for (int i = 1; i <= list.active; ++i) {
            const int j = list.constituent[i];
            const double c = mixed ? -mixed_change[i] : drift_step * entry_change[j] * r.species_amount[j];
            r.species_amount[j] -= c;
            entry_change[j] = c;
        }
        ++updates;
        for (int q = 1; q <= s.active_count; ++q) {
            const int p = s.phase_list[q];
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) r.mole_fraction[j] = 0.0;
            double n = 0.0;
            for (int i = 1; i <= list.active; ++i) {
                if (list.phase_term[i] == q) n += r.species_amount[list.constituent[i]];
            }
            r.phase_amount[p] = n;
            for (int i = 1; i <= list.active; ++i) {
                if (list.phase_term[i] == q && n > 0.0) r.mole_fraction[list.constituent[i]] = r.species_amount[list.constituent[i]] / n;
            }
        }
        evaluate_listed_phases(st, e);
        for (int i = 1; i <= s.pure_count; ++i) {
            const int j = s.pure_list[i];
            const double target = w.solution[w.pure_unknown_base + i];
            if (target == 0.0 || !(r.species_amount[j] > 0.0)) continue;
            r.species_amount[j] += mixed ? mixed_change[list.active + i] : t.step * (target - r.species_amount[j]);
        }
        // A start within the tolerance (a seeded one, or the state the minimiser left) ends after
        // the full step that shows it.
        if (updates == 1 && small && t.step >= 1.0) {
            end = RelaxationEnd::converged;
            break;
        }
        if (updates >= 2) {
            if (std::fabs(t.previous) > kHuge) break;
            if (list.active == 0 || small || rounding_stalls >= kRoundingStalls) {
                end = RelaxationEnd::converged;
                break;
            }
            if (t.previous != 0.0) {
                const double now = entry_change[list.constituent[t.item]];
                if (t.previous * now <= 0.0) {
                    limits.reverse();
                    drift = std::max(1.0, 0.25 * drift);
                    // Forces that keep changing sign this close to the tolerance are the linear
                    // solve's rounding: the amounts stand where it lets them.
                    if (std::fabs(t.value) <= kRoundingForce * tolerance && ++rounding_reversals >= kRoundingReversals) {
                        end = RelaxationEnd::converged;
                        break;
                    }
                } else {
                    limits.advance();
                    if (not_falling && !mixed) drift *= 2.0;
                    rounding_reversals = 0;
                }
            }
        }
        if (updates >= kMaxUpdates) {
            end = RelaxationEnd::update_limit;
            break;
        }
        if (!linear_step(st, w)) break;
    }

    if (mixing_decided == 1) relaxation_seed.linear = true;
    return end;
}

}  // namespace qv
