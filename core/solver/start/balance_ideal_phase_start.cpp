// A fresh start of an ideal phase at the composition its potentials imply, holding the totals.
//
// The start basis holds each basis constituent at activity 1, also one the basis leaves at amount
// 0 (CO2 beside CO at C:O = 1:1 exactly): the potentials then put CO and CO2 at equal fractions,
// against the totals, and the iterations spend most of their steps undoing it under the step
// limits. Here the potentials mu (per RT) follow instead from the balance of the phase itself:
//   n_j = N x_j / S,  x_j = exp(sum_k a_jk mu_k - g_j),  S = sum_j x_j   (constituent j)
//   sum_j a_jk n_j + sum_r a_{b_r k} y_r = B_k               (free row k)
//   ln S = 0
//   sum_k a_{b_r k} mu_k = g_{b_r}                           (pure basis phase b_r, amount y_r)
// solved by Newton steps on (mu, ln N, y); B_k is what the basis amounts hold. Normalising by S
// (and ln S = 0 rather than S = 1) takes a start far above or below the plane back in a step or
// two where S = 1 would fall by a factor of e a step.
//
// A basis constituent at amount 0 leaves its row at total 0. Where the phase's constituents enter
// that row with both signs and no pure phase joins at once (below), the row's potential starts
// where its positive and negative terms balance (steam at 3000 K holds O2 at some 2 %, not at a fixed trace share: from such a share the
// steps were cut for eight steps). Where they enter it with one sign only (O2 beside CO where CO2
// is dormant: no species richer in carbon than CO), the phase alone holds it only at zero
// fractions, which Newton steps approach by a factor of e a step and never reach: the pure phase
// that enters the row with the other sign and saturates first as the row's potential falls joins
// at once, at the amount the phase's terms need.
#include "solver/start/balance_ideal_phase_start.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/phase_status.hpp"
#include "platform/small_linear_system.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

constexpr int kMaxSteps = 60;
constexpr int kUnknowns = 2 * kMaxComponents + 1;  // potentials, ln N, pure amounts
// The largest change of a present constituent's ln x in one step; beyond it the step is cut.
constexpr double kLargestLogStep = 2.0;
// Relative residual of the balance at which the start is taken.
constexpr double kBalanced = 1e-12;
// The start share of a basis constituent at amount 0, from which its row's potential is balanced.
constexpr double kLeastShare = 1e-8;
// One-dimensional Newton steps that balance such a row (each at most 10 in ln x).
constexpr int kMaxRowSteps = 30;

using Vector = std::array<double, kUnknowns>;
using Matrix = std::array<Vector, kUnknowns>;

// The one plain ideal phase that holds basis constituents of the free rows, if every other
// basis constituent is a pure condensed one; else 0.
int balanced_phase()
{
    const AssemblageState& s = assemblage_state;
    const auto& code = phase_status.constituent_code;
    int p = 0;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const int b = s.basis_species[k];
        if (b < 1 || b > system_counts.species_count) return 0;
        // A dormant basis constituent at amount 0 only fixes its row's potential at the start; the
        // balance counts candidates alone.
        const bool dormant_at_zero = code[b] == ConstituentCode::takes_part && is_dormant(b) && !(s.basis_amount[k] > 0.0);
        if (code[b] != ConstituentCode::candidate && !dormant_at_zero) return 0;
        if (!is_solution_constituent(b)) continue;
        if (p != 0 && group_of(b) != p) return 0;
        p = group_of(b);
    }
    if (p == 0 || s.row_count != system_counts.component_count || !model_kind(p).is_plain(ModelFamily::idmx)) return 0;
    if (phase_copy_table.copy_count[p] != 0 || phase_copy_table.order_partner[p] != 0) return 0;
    return equilibrium_results.phase_amount[p] > 0.0 ? p : 0;
}

// The unknowns of the balance.
struct BalanceState {
    OneBased<double, kMaxComponents> mu{};     // row potentials / RT
    double ln_n = 0.0;                         // ln of the phase amount
    OneBased<int, kMaxComponents> pure{};      // pure phases held at their potential
    OneBased<double, kMaxComponents> y{};      // their amounts
    int pure_count = 0;
};

// The balance of phase p beside the pure phases held at their potentials.
class IdealPhaseBalance {
public:
    IdealPhaseBalance(int p, const OneBased<double, kMaxComponents>& total, double scale)
        : first_j_(phase_table.first_constituent[p]), last_j_(phase_table.last_constituent[p]), total_(total),
          scale_(scale)
    {
    }

    OneBased<double, kMaxSlots> x{};  // fractions the potentials imply

    // The fractions, normalised; returns their sum before (S).
    double fractions(const BalanceState& b)
    {
        double sum = 0.0;
        for (int j = first_j_; j <= last_j_; ++j) {
            if (!counts(j)) continue;
            x[j] = std::exp(std::min(driving_force(j, b), kLnHuge));
            sum += x[j];
        }
        if (!(sum > 0.0) || !std::isfinite(sum)) return sum;
        for (int j = first_j_; j <= last_j_; ++j) x[j] /= sum;
        return sum;
    }

    static double driving_force(int j, const BalanceState& b)
    {
        double phi = -equilibrium_results.standard_potential[j];
        for (int k = 1; k <= assemblage_state.row_count; ++k) phi += assemblage_state.a(j, k) * b.mu[k];
        return phi;
    }

    // Newton steps from the state given; false when they do not find the balance.
    bool solve(BalanceState& b);

private:
    // Replaces row k's equation by ln P - ln M = 0 where that applies (the fractions x are current).
    bool balanced_in_logarithms(int k, const BalanceState& b, Vector& row, double& f) const;

    static bool counts(int j) { return phase_status.constituent_code[j] == ConstituentCode::candidate; }

    int first_j_;
    int last_j_;
    const OneBased<double, kMaxComponents>& total_;
    double scale_;
};

bool IdealPhaseBalance::balanced_in_logarithms(int k, const BalanceState& b, Vector& row, double& f) const
{
    const AssemblageState& s = assemblage_state;
    const int first = s.first_free_row;
    const int last = s.row_count;
    if (!(std::fabs(total_[k]) <= 1e-14 * scale_)) return false;
    for (int i = 1; i <= b.pure_count; ++i) {
        if (s.a(b.pure[i], k) != 0.0) return false;
    }
    double plus = 0.0;
    double minus = 0.0;
    Vector plus_gradient{};
    Vector minus_gradient{};
    for (int j = first_j_; j <= last_j_; ++j) {
        const double a = s.a(j, k);
        if (!counts(j) || a == 0.0) continue;
        const double ax = std::fabs(a) * x[j];
        (a > 0.0 ? plus : minus) += ax;
        Vector& gradient = a > 0.0 ? plus_gradient : minus_gradient;
        for (int l = first; l <= last; ++l) gradient[static_cast<std::size_t>(l - first)] += ax * s.a(j, l);
    }
    if (!(plus > 0.0 && minus > 0.0)) return false;
    row.fill(0.0);
    for (int l = first; l <= last; ++l) {
        const auto c = static_cast<std::size_t>(l - first);
        row[c] = plus_gradient[c] / plus - minus_gradient[c] / minus;
    }
    f = std::log(plus / minus);
    return true;
}

bool IdealPhaseBalance::solve(BalanceState& b)
{
    const AssemblageState& s = assemblage_state;
    const int first = s.first_free_row;
    const int last = s.row_count;
    const int rows = last - first + 1;
    const int norm = rows;
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    for (int step = 0; step < kMaxSteps; ++step) {
        ++iteration_work.balance_steps_taken;
        const double sum = fractions(b);
        if (!(sum > 0.0) || !std::isfinite(sum)) return false;
        // a_bar: the phase's mean composition per mole
        OneBased<double, kMaxComponents> a_bar{};
        for (int j = first_j_; j <= last_j_; ++j) {
            if (!counts(j)) continue;
            for (int k = first; k <= last; ++k) a_bar[k] += s.a(j, k) * x[j];
        }
        const double n_total = std::exp(b.ln_n);
        Matrix m{};
        Vector f{};
        for (int k = first; k <= last; ++k) {
            f[at(k - first)] = n_total * a_bar[k] - total_[k];
            m[at(k - first)][at(norm)] = n_total * a_bar[k];
            m[at(norm)][at(k - first)] = a_bar[k];
            for (int l = first; l <= last; ++l) m[at(k - first)][at(l - first)] = -n_total * a_bar[k] * a_bar[l];
        }
        f[at(norm)] = std::log(sum);
        for (int j = first_j_; j <= last_j_; ++j) {
            if (!counts(j)) continue;
            const double n = n_total * x[j];
            for (int k = first; k <= last; ++k) {
                const double an = s.a(j, k) * n;
                if (an == 0.0) continue;
                for (int l = first; l <= last; ++l) m[at(k - first)][at(l - first)] += an * s.a(j, l);
            }
        }
        for (int i = 1; i <= b.pure_count; ++i) {
            const int j = b.pure[i];
            const auto column = at(rows + i);
            for (int k = first; k <= last; ++k) {
                m[at(k - first)][column] = s.a(j, k);
                m[column][at(k - first)] = s.a(j, k);
                f[at(k - first)] += s.a(j, k) * b.y[i];
            }
            f[column] = driving_force(j, b);
        }
        // A row of total 0 that only the phase holds balances traces against traces (CO2 against
        // C, C2, C3 at C:O = 1:1): as ln P = ln M, the sums of its positive and negative terms,
        // the steps converge as fast there as elsewhere, not by a third of ln x a step.
        OneBased<bool, kMaxComponents> logarithmic{};
        for (int k = first; k <= last; ++k) logarithmic[k] = balanced_in_logarithms(k, b, m[at(k - first)], f[at(k - first)]);
        double worst = std::fabs(f[at(norm)]);
        for (int k = first; k <= last; ++k) {
            worst = std::max(worst, std::fabs(f[at(k - first)]) / (logarithmic[k] ? 1.0 : scale_));
        }
        for (int i = 1; i <= b.pure_count; ++i) worst = std::max(worst, std::fabs(f[at(rows + i)]));
        if (worst <= kBalanced) return true;
        for (auto& v : f) v = -v;
        if (!solve_small_system(m, f, rows + 1 + b.pure_count, 0.0)) return false;
        // Cut the step where a constituent would rise by more than e^2 beyond a share of e^-4,
        // or the phase amount change by more than e^2.
        double lambda = std::min(1.0, kLargestLogStep / std::fabs(f[at(norm)]));
        double mean = 0.0;
        for (int k = first; k <= last; ++k) mean += a_bar[k] * f[at(k - first)];
        for (int j = first_j_; j <= last_j_; ++j) {
            if (!counts(j) || !(x[j] > 0.0)) continue;
            double d = f[at(norm)] - mean;
            for (int k = first; k <= last; ++k) d += s.a(j, k) * f[at(k - first)];
            if (!(d > kLargestLogStep)) continue;
            const double room = std::max(kLargestLogStep, -std::log(x[j]) - 2.0 * kLargestLogStep);
            if (d > room) lambda = std::min(lambda, room / d);
        }
        for (int k = first; k <= last; ++k) b.mu[k] += lambda * f[at(k - first)];
        b.ln_n += lambda * f[at(norm)];
        for (int i = 1; i <= b.pure_count; ++i) b.y[i] += lambda * f[at(rows + i)];
        if (!std::isfinite(b.ln_n)) return false;
    }
    return false;
}

// The pure candidate phase most above the potentials, not yet held; 0 when none lies above.
int most_supersaturated_pure(const BalanceState& b)
{
    const SystemCounts& c = system_counts;
    int chosen = 0;
    double best = 1e-10;
    for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
        if (phase_status.constituent_code[j] != ConstituentCode::candidate) continue;
        bool held = false;
        for (int i = 1; i <= b.pure_count; ++i) held = held || b.pure[i] == j;
        if (held) continue;
        const double d = IdealPhaseBalance::driving_force(j, b);
        if (d > best) {
            best = d;
            chosen = j;
        }
    }
    return chosen;
}

// Whether every pure phase of the balance holds a positive amount.
bool holds_amounts(const BalanceState& b)
{
    for (int i = 1; i <= b.pure_count; ++i) {
        if (!(b.y[i] > 0.0)) return false;
    }
    return true;
}

// ln of the sum of |a| exp(phi) over the terms of one sign in row k of phase p at the potentials
// b (-inf where none), and its derivative by the row's potential.
struct RowTerms {
    double ln_sum = -kHuge;
    double slope = 0.0;
};

RowTerms row_terms(int p, int k, const BalanceState& b, bool positive)
{
    const AssemblageState& s = assemblage_state;
    double top = -kHuge;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        const double a = s.a(j, k);
        if (phase_status.constituent_code[j] != ConstituentCode::candidate || a == 0.0 || (a > 0.0) != positive) continue;
        top = std::max(top, IdealPhaseBalance::driving_force(j, b));
    }
    RowTerms t;
    if (top == -kHuge) return t;
    double sum = 0.0;
    double weighted = 0.0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        const double a = s.a(j, k);
        if (phase_status.constituent_code[j] != ConstituentCode::candidate || a == 0.0 || (a > 0.0) != positive) continue;
        const double e = std::fabs(a) * std::exp(IdealPhaseBalance::driving_force(j, b) - top);
        sum += e;
        weighted += a * e;
    }
    t.ln_sum = top + std::log(sum);
    t.slope = weighted / sum;
    return t;
}

// Whether a constituent of phase p enters row k with the sign given.
bool enters_row(int p, int k, bool positive)
{
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        const double a = assemblage_state.a(j, k);
        if (phase_status.constituent_code[j] == ConstituentCode::candidate && a != 0.0 && (a > 0.0) == positive) return true;
    }
    return false;
}

// Whether row k is one a basis constituent of the phase leaves at amount 0 and no pure phase of
// the balance enters.
bool zero_row(int k, const BalanceState& b)
{
    const AssemblageState& s = assemblage_state;
    const int basis = s.basis_species[k];
    if (!is_solution_constituent(basis) || s.basis_amount[k] > 0.0) return false;
    for (int i = 1; i <= b.pure_count; ++i) {
        if (s.a(b.pure[i], k) != 0.0) return false;
    }
    return true;
}

// Each zero row whose terms have both signs: its potential moved to where they balance (a few
// one-dimensional Newton steps; ln P - ln M rises with the potential).
void balance_zero_rows(int p, BalanceState& b)
{
    const AssemblageState& s = assemblage_state;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        if (!zero_row(k, b)) continue;
        for (int step = 0; step < kMaxRowSteps; ++step) {
            const RowTerms plus = row_terms(p, k, b, true);
            const RowTerms minus = row_terms(p, k, b, false);
            if (plus.ln_sum == -kHuge || minus.ln_sum == -kHuge) break;
            const double f = plus.ln_sum - minus.ln_sum;
            const double slope = plus.slope - minus.slope;
            if (!std::isfinite(f) || !(slope > 0.0)) break;
            const double d = std::clamp(-f / slope, -10.0, 10.0);
            b.mu[k] += d;
            if (std::fabs(d) <= 1e-10) break;
        }
    }
}

// The pure candidate phase that a zero row whose terms in phase p have one sign needs: of those
// entering the row with the other sign, the one that saturates first as the row's potential
// moves to hold the phase's terms at 0; 0 when no row is so or no pure phase enters one so.
int pure_for_one_signed_row(int p, const BalanceState& b)
{
    const AssemblageState& s = assemblage_state;
    const SystemCounts& c = system_counts;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        if (!zero_row(k, b)) continue;
        const bool has_plus = enters_row(p, k, true);
        const bool has_minus = enters_row(p, k, false);
        if (has_plus == has_minus) continue;
        int chosen = 0;
        double best = 0.0;
        for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
            const double a = s.a(j, k);
            if (phase_status.constituent_code[j] != ConstituentCode::candidate || a == 0.0 || (a > 0.0) == has_plus) continue;
            // The row's potential at which j saturates, from the other potentials as they are; the
            // phase's terms fall as it moves the way a's sign makes j's force rise.
            const double at = b.mu[k] - IdealPhaseBalance::driving_force(j, b) / a;
            const double reach = has_plus ? at : -at;
            if (chosen == 0 || reach > best) {
                chosen = j;
                best = reach;
            }
        }
        if (chosen != 0) return chosen;
    }
    return 0;
}

// The amount of the last pure phase joined where it holds a zero row of one sign in phase p
// alone: what the phase's terms there need (the balance may hold at once to its tolerance, the
// terms some 1e-18 of the totals, and the pure phase would be left at no amount).
void hold_one_signed_row(int p, BalanceState& b)
{
    const AssemblageState& s = assemblage_state;
    const int j = b.pure[b.pure_count];
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const int basis = s.basis_species[k];
        if (!is_solution_constituent(basis) || s.basis_amount[k] > 0.0 || s.a(j, k) == 0.0) continue;
        bool other = false;
        for (int i = 1; i < b.pure_count; ++i) other = other || s.a(b.pure[i], k) != 0.0;
        if (other) continue;
        const bool has_plus = enters_row(p, k, true);
        if (has_plus == enters_row(p, k, false)) continue;
        const double terms = has_plus ? std::exp(row_terms(p, k, b, true).ln_sum) : -std::exp(row_terms(p, k, b, false).ln_sum);
        // The terms at the potentials, per mole of the phase at those fractions' sum.
        double sum = 0.0;
        for (int i = phase_table.first_constituent[p]; i <= phase_table.last_constituent[p]; ++i) {
            if (phase_status.constituent_code[i] == ConstituentCode::candidate) sum += std::exp(std::min(IdealPhaseBalance::driving_force(i, b), kLnHuge));
        }
        if (!(sum > 0.0) || !std::isfinite(sum)) return;
        b.y[b.pure_count] = -std::exp(b.ln_n) * terms / sum / s.a(j, k);
        return;
    }
}

// The potentials at which each basis constituent of the phase has the share of the phase its
// basis amount gives it (a basis constituent at amount 0 a share of kLeastShare); a pure basis
// phase at its standard potential. A pure phase `joined` (0 none) takes the place of the first
// basis constituent at amount 0, at its standard potential too; false where there is none.
bool start_potentials(int p, BalanceState& b, int joined = 0)
{
    const AssemblageState& s = assemblage_state;
    const EquilibriumResults& r = equilibrium_results;
    const int first = s.first_free_row;
    const int last = s.row_count;
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    for (int k = 1; k < first; ++k) b.mu[k] = linear_solver_work.solution[k];
    Matrix m{};
    Vector f{};
    for (int k = first; k <= last; ++k) {
        int j = s.basis_species[k];
        if (joined != 0 && is_solution_constituent(j) && !(s.basis_amount[k] > 0.0)) {
            j = joined;
            joined = 0;
        }
        double g = r.standard_potential[j];
        if (is_solution_constituent(j)) g += std::log(std::max(s.basis_amount[k] / r.phase_amount[p], kLeastShare));
        for (int i = 1; i < first; ++i) g -= s.a(j, i) * b.mu[i];
        for (int i = first; i <= last; ++i) m[at(k - first)][at(i - first)] = s.a(j, i);
        f[at(k - first)] = g;
    }
    if (joined != 0 || !solve_small_system(m, f, last - first + 1, 0.0)) return false;
    for (int k = first; k <= last; ++k) b.mu[k] = f[at(k - first)];
    return true;
}

}  // namespace

int balance_ideal_phase_start()
{
    iteration_work.balance_steps_taken = 0;
    if (calculation_control.volume > 0.0) return 0;
    const int p = balanced_phase();
    if (p == 0) return 0;
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    LinearSolverWork& w = linear_solver_work;
    const int first = s.first_free_row;
    const int last = s.row_count;

    BalanceState b;
    OneBased<double, kMaxComponents> total{};
    for (int k = first; k <= last; ++k) {
        const int j = s.basis_species[k];
        for (int i = first; i <= last; ++i) total[i] += s.a(j, i) * s.basis_amount[k];
        if (is_solution_constituent(j)) continue;
        b.pure[++b.pure_count] = j;
        b.y[b.pure_count] = r.species_amount[j];
    }
    double scale = 0.0;
    for (int i = first; i <= last; ++i) scale = std::max(scale, std::fabs(total[i]));
    if (!(scale > 0.0)) return 0;
    b.ln_n = std::log(r.phase_amount[p]);
    if (!start_potentials(p, b)) return 0;

    IdealPhaseBalance balance(p, total, scale);
    // Where a basis constituent starts at amount 0, a pure phase that the start potentials
    // supersaturate (graphite beside CO and a trace of CO2 at C:O = 1:1) is tried in the balance
    // at once, started at its own potential in that constituent's place: balanced alone first,
    // the phase would take as many steps again when the pure phase joins. Where none is
    // supersaturated, the pure phase a row of one sign needs joins so. Kept only where the pure
    // phases hold positive amounts.
    bool solved = false;
    if (b.pure_count < last - first) {
        int j = most_supersaturated_pure(b);
        if (j == 0) j = pure_for_one_signed_row(p, b);
        if (j != 0) {
            BalanceState joined = b;
            joined.pure[++joined.pure_count] = j;
            joined.y[joined.pure_count] = 0.0;
            if (start_potentials(p, joined, j)) {
                balance_zero_rows(p, joined);
                hold_one_signed_row(p, joined);
                if (balance.solve(joined) && holds_amounts(joined)) {
                    b = joined;
                    solved = true;
                }
            }
        }
    }
    if (!solved) {
        balance_zero_rows(p, b);
        if (!balance.solve(b)) return 0;
    }
    // A pure basis phase the balance holds at a negative amount leaves it (the most negative
    // first), and the phase balances its row alone; not beside potential conditions, whose
    // outcomes it was not checked with. Nothing is written until the balance holds, so that a
    // failure keeps the start as it was.
    OneBased<int, kMaxComponents> left{};
    int left_count = 0;
    for (;;) {
        int worst = 0;
        for (int i = 1; i <= b.pure_count; ++i) {
            if (!(b.y[i] >= 0.0) && (worst == 0 || b.y[i] < b.y[worst])) worst = i;
        }
        if (worst == 0) break;
        if (first > 1) return 0;
        left[++left_count] = b.pure[worst];
        for (int i = worst; i < b.pure_count; ++i) {
            b.pure[i] = b.pure[i + 1];
            b.y[i] = b.y[i + 1];
        }
        --b.pure_count;
        if (!balance.solve(b)) return 0;
    }
    // Pure phases the balanced phase supersaturates join one at a time while the phase rule
    // leaves room and the balance gives them a positive amount; the iterations would grow
    // them from a trace at most twofold a step.
    while (b.pure_count < last - first) {
        const int j = most_supersaturated_pure(b);
        if (j == 0) break;
        BalanceState joined = b;
        joined.pure[++joined.pure_count] = j;
        joined.y[joined.pure_count] = 0.0;
        if (!balance.solve(joined) || !holds_amounts(joined)) break;
        b = joined;
    }

    (void)balance.fractions(b);
    const double n_total = std::exp(b.ln_n);
    r.phase_amount[p] = n_total;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        if (phase_status.constituent_code[j] != ConstituentCode::candidate) continue;
        const double x = balance.x[j];
        r.mole_fraction[j] = x;
        r.species_amount[j] = n_total * x;
        if (x > 0.0) r.species_potential[j] = r.standard_potential[j] + std::log(x);
    }
    for (int i = 1; i <= left_count; ++i) r.species_amount[left[i]] = 0.0;
    for (int i = 1; i <= b.pure_count; ++i) r.species_amount[b.pure[i]] = b.y[i];
    for (int k = first; k <= last; ++k) w.solution[k] = b.mu[k];
    return p;
}

}  // namespace qv
