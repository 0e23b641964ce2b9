// Pair equilibrium of a quasichemical phase. Given equivalent fractions Y(k) of at most three end
// members, the pair amounts P(m) (summing to 1/2) minimise
//   sum_m P(m) (ln P(m) + C(m)),  C = ln 2 for a like pair, 0 for an unlike one, plus its terms,
// under the balance sum_m a(m,k) P(m) = Y(k), a the ends of member k in pair m (2 in its like
// pair). At the minimum X_ij^2 / (X_ii X_jj) = 4 exp(-2 C_ij) with X = 2P, and the potential of
// end member k per equivalent is ln(X_kk / Y_k^2) + sum_unlike X_m dC_m/dY_k.
// A feasible basis of n pairs comes first (exchanges seeded with the like pairs), then Newton
// passes on ln P with the element potentials of the basis as unknowns.
#include "models/pair_fractions.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/power_product.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

// Finds the pair amounts of a phase and from them the potentials of its end members. A caller
// clears the member list, appends members, then solves; the solve normalises the amounts, collects
// the pair energies, picks a basis, sets starting amounts and runs the Newton passes. All steps
// share pair_model_work, and two of its tables change meaning on the way. pair_amount holds
// logarithmic upper bounds until start_amounts replaces them with amounts, and pair_stoichiometry
// counts end members until the same function re-expresses it in basis pairs. The order of the
// steps is therefore fixed.
constexpr double kLn2 = 0.693147180559945;
constexpr double kFloor = 1e-68;                       // smallest pair amount kept
constexpr double kLnFloor = -156.5757863235951;        // ln 1e-68
// Serves two tests: how far a pair must exceed its bound to enter the basis, and how small a
// Newton residual must be to count as converged.
constexpr double kResidualTolerance = 1e-12;
constexpr int kMaxPasses = 100;
// Limits how often a pair dropped to zero may be lifted back, so that the repeated assemblies in
// newton_passes come to an end.
constexpr int kMaxActivations = 2;

// Unlike pairs are numbered first and like pairs after them: with n = 3 the unlike ones are 1 to 3
// and the like ones 4 to 6.
int unlike_count(int n) { return n * (n - 1) / 2; }
// Row by row numbering, in either order of i and j: with n = 3, (1,2) is 1, (1,3) is 2 and (2,3)
// is 2 + 1 = 3. The members must differ, since i == j would yield the number of another pair.
int unlike_pair(int n, int i, int j)
{
    const int lo = std::min(i, j);
    return (lo - 1) * (2 * n - lo) / 2 + std::abs(i - j);
}
int like_pair(int n, int k) { return unlike_count(n) + k; }

// Zero or negative amounts give a large finite negative number, so they can enter the linear
// systems without producing infinities.
double safe_log(double v) { return v > 0.0 ? std::log(v) : -kLnHuge; }

bool in_basis(const ModelRecords& rec, int m, int n)
{
    for (int i = 1; i <= n; ++i) {
        if (rec.pair_model_work.basis_pair[i] == m) return true;
    }
    return false;
}

// Whether the basis of level `a` holds the same pairs as level `b` (in any order).
bool same_pairs(const ModelRecords& rec, int a, int b, int n)
{
    // Searching one way is enough because a basis never lists a pair twice: the entering pair
    // comes from outside it.
    const auto& s = rec.pair_model_work.basis_signature;
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int k = 0; k < n && !found; ++k) found = s[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)] == s[static_cast<std::size_t>(b)][static_cast<std::size_t>(k)];
        if (!found) return false;
    }
    return true;
}

void write_signature(const ModelRecords& rec, int level, int n)
{
    auto& w = rec.pair_model_work;
    for (int i = 1; i <= n; ++i)
        w.basis_signature[static_cast<std::size_t>(level)][static_cast<std::size_t>(i - 1)] = w.basis_pair[i];
}

// Potentials of the end members from the basis pairs: sum_k a(b,k) lambda_k = ln P(b) + C(b).
void solve_basis_potentials(const ModelRecords& rec, int n)
{
    auto& w = rec.pair_model_work;
    auto& s = w.system;
    for (int i = 1; i <= n; ++i) {
        const int m = w.basis_pair[i];
        // For the starting basis of like pairs this reads 2 lambda_k = ln(Y/2) + ln 2, so lambda_k
        // = ln(Y)/2.
        s.b(i) = safe_log(w.basis_amount[i]) + w.pair_energy[m];
        for (int k = 1; k <= n; ++k) s.a(i, k) = w.pair_stoichiometry(m, k);
    }
    solve_linear_system(s, 1, n, n);
    for (int k = 1; k <= n; ++k) w.saved_potential[k] = s.solution[k];
}

// Exchanges of basis pairs while some pair outside the basis lies above its bound; at most
// three, never back to the pairs of an earlier level.
void search_basis(const ModelRecords& rec, int n)
{
    auto& w = rec.pair_model_work;
    const int pairs = n * (n + 1) / 2;
    int level = 0;  // signature index of the current level
    for (;;) {
        solve_basis_potentials(rec, n);
        int e = 0;
        double best = kResidualTolerance;
        for (int m = 1; m <= pairs; ++m) {
            if (in_basis(rec, m, n)) continue;
            // pair_amount still holds the logarithm of the largest amount the balance allows, so d
            // is how far the amount implied by the potentials exceeds it. With two members at Y =
            // 0.5 and an unlike energy of -2, d = 2 + 0.693 - 0.693 = 2 and the unlike pair
            // enters.
            double d = -w.pair_energy[m] - w.pair_amount[m];
            for (int k = 1; k <= n; ++k) d += w.pair_stoichiometry(m, k) * w.saved_potential[k];
            if (d > best) {
                best = d;
                e = m;
            }
        }
        if (e == 0 || level + 1 >= kPairSearchLevels) return;
        const int next = level + 1;
        w.basis_signature[static_cast<std::size_t>(next)] = w.basis_signature[static_cast<std::size_t>(level)];
        int remembered = 0;
        bool accepted = false;
        // The entering pair replaces the basis pairs in turn until an exchange is new, feasible
        // and gives it a real amount. In the case of two members at 0.5, replacing the first like
        // pair gives the unlike pair 0.5 and leaves the second like pair at the floor, which is
        // accepted.
        for (int k = 1; k <= n && !accepted; ++k) {
            const int old = w.basis_pair[k];
            w.basis_pair[k] = e;
            write_signature(rec, next, n);
            bool repeated = false;
            for (int l = 0; l <= level && !repeated; ++l) repeated = same_pairs(rec, next, l, n);
            if (!repeated && solve_basis_pair_amounts(rec)) {
                if (w.basis_amount[k] > kFloor) {
                    accepted = true;
                    break;
                }
                // Feasible, but the entering pair itself sits at the floor; kept as a fallback if
                // no better exchange turns up.
                remembered = k;
            }
            w.basis_pair[k] = old;
            write_signature(rec, next, n);
        }
        if (!accepted && remembered == 0) {
            // The trials overwrote basis_amount, so it is solved again for the restored basis, to
            // which saved_potential still belongs.
            solve_basis_pair_amounts(rec);
            return;
        }
        if (!accepted) {
            w.basis_pair[remembered] = e;
            write_signature(rec, next, n);
            solve_basis_pair_amounts(rec);
        }
        level = next;
    }
}

// Starting amounts from the basis, then every pair re-expressed in basis pairs.
void start_amounts(const ModelRecords& rec, int n)
{
    auto& w = rec.pair_model_work;
    const int pairs = n * (n + 1) / 2;
    for (int m = 1; m <= pairs; ++m) w.pair_amount[m] = kFloor;
    bool placeholders = false;
    for (int i = 1; i <= n; ++i) {
        const int m = w.basis_pair[i];
        w.pair_amount[m] = w.basis_amount[i];
        if (w.basis_amount[i] == kFloor) {
            // The floor stood for a zero amount. The balance the Newton passes enforce needs the
            // true zero, while pair_amount keeps the floor so that its logarithm exists.
            w.basis_amount[i] = 0.0;
            placeholders = true;
        }
        // Copied now because the last loop of this function overwrites pair_stoichiometry while it
        // still needs the original basis rows.
        for (int k = 1; k <= n; ++k) w.basis_matrix(i, k) = w.pair_stoichiometry(m, k);
    }
    if (!placeholders) {
        for (int m = 1; m <= pairs; ++m) {
            if (w.pair_amount[m] != kFloor || in_basis(rec, m, n)) continue;
            double d = -w.pair_energy[m];
            for (int k = 1; k <= n; ++k) d += w.pair_stoichiometry(m, k) * w.saved_potential[k];
            // Caps a pair outside the basis at exp(-0.5), about 0.61, before scaling, and keeps
            // the exponent within range.
            d = std::clamp(d, -kLnHuge, -0.5);
            const double p = std::exp(d);
            w.pair_amount[m] = p < kFloor ? 0.0 : p;
        }
    } else {
        // A basis on the edge of the balance (a pair of it at no amount) says nothing of the
        // other pairs, and the Newton passes, which move an amount by a factor of two at most,
        // could not lift them from the floor in time: every pair starts from the potentials
        // ln Y of the random distribution instead, weighted by its energy.
        for (int m = 1; m <= pairs; ++m) {
            // Without extra energies this gives Y_i Y_j for an unlike pair and Y^2/2 for a like
            // one: 0.25, 0.125 and 0.125 for two members at 0.5, already summing to 1/2.
            double d = -w.pair_energy[m];
            for (int k = 1; k <= n; ++k) d += w.pair_stoichiometry(m, k) * w.end_member_log_fraction[k];
            w.pair_amount[m] = std::exp(std::clamp(d, -kLnHuge, kLnHuge));
        }
        double largest = 0.0;
        for (int m = 1; m <= pairs; ++m) largest = std::max(largest, w.pair_amount[m]);
        for (int m = 1; m <= pairs; ++m) {
            // Dividing by the largest value first keeps the sum below from overflowing; the ratios
            // are what counts, since the total is rescaled to 1/2 anyway.
            w.pair_amount[m] /= largest;
            if (w.pair_amount[m] < kFloor) w.pair_amount[m] = 0.0;
        }
    }
    double sum = 0.0;
    for (int m = 1; m <= pairs; ++m) sum += w.pair_amount[m];
    for (int m = 1; m <= pairs; ++m) {
        w.pair_amount[m] *= 0.5 / sum;
        w.pair_activation_count[m] = 0;
        w.pair_residual[m] = 0.0;
    }
    auto& s = w.system;
    for (int m = 1; m <= pairs; ++m) {
        for (int k = 1; k <= n; ++k) {
            s.b(k) = w.pair_stoichiometry(m, k);
            for (int i = 1; i <= n; ++i) s.a(k, i) = w.basis_matrix(i, k);
        }
        // Solves for the combination of basis pairs with the same ends as pair m. With the basis
        // (1,2) and (2,2), the pair (1,1) becomes 2 and -1, since 2(1,1) - (0,2) = (2,0).
        // Coefficients can thus be negative, and a basis pair becomes a unit row.
        solve_linear_system(s, 1, n, n);
        for (int i = 1; i <= n; ++i) w.pair_stoichiometry(m, i) = s.solution[i];
    }
}

// Logarithm of the amount of pair m implied by the potentials, before u is added. It expects
// pair_stoichiometry in basis pairs.
double field(const ModelRecords& rec, int m, int n, const OneBased<double, kSolverOrderSlots>& lambda)
{
    const auto& w = rec.pair_model_work;
    double d = -w.pair_energy[m];
    for (int k = 1; k <= n; ++k) d += w.pair_stoichiometry(m, k) * lambda[k];
    return d;
}

// Newton passes on the pair amounts; the last solution's potentials stay in the system.
void newton_passes(const ModelRecords& rec, int n)
{
    auto& w = rec.pair_model_work;
    auto& s = w.system;
    const int pairs = n * (n + 1) / 2;
    double f = 1.0;
    double h = 0.5;
    int state = 0;
    int passes = 0;
    OneBased<double, kSolverOrderSlots> lambda{};
    for (;;) {
        // Assembly of the symmetric system in lambda(1..n) and u.
        for (int k = 1; k <= n + 1; ++k) {
            s.b(k) = 0.0;
            for (int j = 1; j <= n + 1; ++j) s.a(k, j) = 0.0;
        }
        for (int k = 1; k <= n; ++k) s.b(k) = w.basis_amount[k];
        for (int m = 1; m <= pairs; ++m) {
            const double p = w.pair_amount[m];
            if (!(p > 0.0)) continue;
            w.pair_log_amount[m] = std::log(p);
            const double t = w.pair_log_amount[m] + w.pair_energy[m];
            for (int k = 1; k <= n; ++k) {
                const double ak = w.pair_stoichiometry(m, k);
                if (ak == 0.0) continue;
                s.a(k, n + 1) += ak * p;
                s.a(n + 1, k) += ak * p;
                // Comes from requiring that the updated amounts p(1 - r) meet the basis amounts,
                // with r = t - sum_j a_j lambda_j - u. The known parts t and 1 move to the
                // right-hand side.
                s.b(k) += ak * p * t - ak * p;
                for (int j = 1; j <= n; ++j) s.a(k, j) += ak * w.pair_stoichiometry(m, j) * p;
            }
            // The last row has no u of its own, so the weighted residuals add up to -u times the
            // pair total: a full step changes that total by the factor 1 + u, and u tends to zero
            // as the balance is met.
            s.b(n + 1) += p * t;
        }
        solve_linear_system(s, 1, n + 1, n + 1);
        for (int k = 1; k <= n + 1; ++k) lambda[k] = s.solution[k];
        const double u = lambda[n + 1];

        bool reactivated = false;
        for (int m = 1; m <= pairs && !reactivated; ++m) {
            if (w.pair_amount[m] != 0.0 || w.pair_activation_count[m] == kMaxActivations) continue;
            // A pair at zero takes no part in the assembly, so it returns at the floor once the
            // potentials imply at least that much. The system is then assembled again before
            // amounts move, without counting a pass.
            if (field(rec, m, n, lambda) >= kLnFloor) {
                w.pair_amount[m] = kFloor;
                ++w.pair_activation_count[m];
                reactivated = true;
            }
        }
        if (reactivated) continue;

        double step = 1.0;
        double largest = 0.0;
        double tracked = 0.0;
        double tracked_previous = 0.0;
        bool any = false;
        for (int m = 1; m <= pairs; ++m) {
            if (!(w.pair_amount[m] > 0.0)) continue;
            const double previous = w.pair_residual[m];
            const double r = w.pair_log_amount[m] - (field(rec, m, n, lambda) + u);
            w.pair_residual[m] = r;
            if (std::fabs(r) <= kResidualTolerance) continue;
            // A positive residual shrinks an amount and a negative one makes it grow. With h = 0.5
            // and f = 1, r = 4 gives a step of 0.125 and halves the amount, while r = -4 gives
            // 0.25 and doubles it. The smallest step found applies to all pairs, which keeps their
            // direction of change common.
            step = std::min(step, r > 0.0 ? h / r : f / -r);
            if (std::fabs(r) > largest || (std::fabs(r) == largest && previous * tracked > 0.0)) {
                largest = std::fabs(r);
                tracked = r;
                tracked_previous = previous;
                any = true;
            }
        }
        const double rr = any ? tracked : 0.0;
        const double rp = any ? tracked_previous : 0.0;
        for (int m = 1; m <= pairs; ++m) {
            if (!(w.pair_amount[m] > 0.0)) continue;
            w.pair_amount[m] *= 1.0 - step * w.pair_residual[m];
            // A dropped pair leaves the system until the reactivation test above lifts it again.
            if (w.pair_amount[m] < kFloor) w.pair_amount[m] = 0.0;
        }
        // A sign change of the largest residual halves the step limit; a steady direction lets
        // it grow back.
        if (rp == 0.0) {
            state = 0;
        } else if (rr * rp <= 0.0) {
            // In state 3 the limit was doubled in the pass before, so 0.525 leaves it at 1.05
            // times its value before the doubling.
            f *= state == 3 ? 0.525 : 0.5;
            // Makes the largest shrink factor, 1 - h, the reciprocal of the largest growth factor,
            // 1 + f: f = 0.5 gives h = 1/3, hence 2/3 and 1.5.
            h = f / (1.0 + f);
            state = 6;
        } else if (state == 1 || state == 3) {
            if (f >= 1.0) {
                state += 1;
                f = 1.0;
                h = 0.5;
            } else {
                // Growth over steady passes: from state 1, f = 0.25 goes to 0.5 and then to 1.1;
                // the branch for the remaining states cuts it back to 1 in the next steady pass.
                f *= state == 3 ? 2.2 : 2.0;
                h = f / (1.0 + f);
                state += 2;
            }
        } else if (state == 2) {
            state = 4;
        } else {
            if (f > 1.0) h = 0.5;
            f = std::min(f, 1.0);
            state = 1;
        }
        // The residuals start at zero, so rp carries no information in the first pass and a second
        // one is forced. Later rp is zero when no residual exceeds the tolerance, which ends the
        // loop; otherwise it stops after 100 counted passes.
        if (passes == 0 || (passes < kMaxPasses - 1 && rp != 0.0)) {
            ++passes;
            continue;
        }
        break;
    }
    for (int k = 1; k <= n; ++k) w.saved_potential[k] = lambda[k];
}

// The fractions of the " QSOL " entries of phase p: 2 P of each pair, in the entry that names
// its two species.
void write_pair_fractions(const ModelRecords& rec, int p, int n)
{
    const auto& w = rec.pair_model_work;
    const auto& entries = rec.pair_fraction_data;
    const int first = std::max(entries.first_entry[p], 1);
    const int last = std::min(entries.last_entry[p], kMaxPairEntries);
    if (entries.first_entry[p] < 1) return;
    // Cleared first, so entries naming a species outside the member list end at zero.
    for (int e = first; e <= last; ++e) rec.pair_entry_fractions.fraction[e] = 0.0;
    const auto store = [&](int a, int b, double value) {
        for (int e = first; e <= last; ++e) {
            const int u = entries.entry_constituent(e, 1);
            const int v = entries.entry_constituent(e, 2);
            if ((u == a && v == b) || (u == b && v == a)) {
                rec.pair_entry_fractions.fraction[e] = value;
                return;
            }
        }
    };
    for (int i = 1; i < n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            store(w.end_member_species[i], w.end_member_species[j], 2.0 * w.pair_amount[unlike_pair(n, i, j)]);
        }
    }
    for (int k = 1; k <= n; ++k) {
        store(w.end_member_species[k], w.end_member_species[k], 2.0 * w.pair_amount[like_pair(n, k)]);
    }
}

}  // namespace

// Must run before the members of a phase are appended: the parameter loop treats a nonzero
// position as a listed member, so positions from an earlier list would be misread.
void clear_end_members(const ModelRecords& rec, int p)
{
    auto& w = rec.pair_model_work;
    w.end_member_count = 0;
    const int count = rec.phase_table.last_constituent[p] - rec.phase_table.constituent_offset[p];
    for (int i = 1; i <= count && i <= kMaxConstituents; ++i) w.end_member_position[i] = 0;
}

// Returns false and changes nothing when the list is full. The amount is in equivalents and not
// yet normalised: a fraction of 0.25 with charge 2 gives 0.5.
bool append_end_member(const ModelRecords& rec, int p, int j, double fraction)
{
    auto& w = rec.pair_model_work;
    if (w.end_member_count >= kMaxPairEndMembers) return false;
    const int n = ++w.end_member_count;
    w.end_member_species[n] = j;
    w.end_member_position[j - rec.phase_table.constituent_offset[p]] = n;
    w.end_member_amount[n] = fraction * rec.species_table.charge[j];
    return true;
}

// Solves the balance for the current basis. It needs pair_stoichiometry counted in end members, so
// it cannot be used after start_amounts.
bool solve_basis_pair_amounts(const ModelRecords& rec)
{
    auto& w = rec.pair_model_work;
    auto& s = w.system;
    const int n = w.end_member_count;
    for (int k = 1; k <= n; ++k) {
        s.b(k) = w.end_member_amount[k];
        for (int i = 1; i <= n; ++i) s.a(k, i) = w.pair_stoichiometry(w.basis_pair[i], k);
    }
    solve_linear_system(s, 1, n, n);
    bool feasible = true;
    for (int i = 1; i <= n; ++i) {
        if (s.a(i, i) == 0.0) feasible = false;
        // An exact zero is a feasible edge case, kept as the floor so that later steps can
        // recognise it. Negative amounts fail the test below, and its negated form rejects NaN as
        // well.
        if (s.solution[i] == 0.0) s.solution[i] = kFloor;
        w.basis_amount[i] = s.solution[i];
        if (!(w.basis_amount[i] >= kFloor)) feasible = false;
    }
    return feasible;
}

void add_pair_parameter_terms(const ModelRecords& rec, int p, int q, int offset)
{
    auto& w = rec.pair_model_work;
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const int t = data.parameter_type_code[q] % 100;
    const int phase_offset = rec.phase_table.constituent_offset[p];
    if (t < 2 || t > kMaxParameterEntries / 2) return;
    for (int m = 1; m <= t; ++m) {
        const int c = phase_offset + data.parameter_constituents(q, m);
        work.term_constituents[m] = c;
        // A constituent at zero equivalent fraction makes the whole parameter drop out before
        // shared work arrays are changed.
        if (w.equivalent_fraction[c] == 0.0) return;
    }
    const int i = w.end_member_position[data.parameter_constituents(q, 1)];
    const int j = w.end_member_position[data.parameter_constituents(q, 2)];
    // Only an unlike pair of listed members has room for the term.
    if (i < 1 || j < 1 || i == j) return;
    const int f = rec.phase_table.first_constituent[p];
    const int last = rec.phase_table.last_constituent[p];
    for (int c = f; c <= last; ++c) {
        work.constituent_labels[c] = rec.sublattice_table.sublattice_constituent_code(c, 1);
        work.excess_derivatives[c] = 0.0;
        // The power product reads fraction_copy, so the equivalent fractions are swapped in for
        // the call and swapped back right after it. No return may be placed between the two swaps.
        std::swap(work.fraction_copy[c], w.equivalent_fraction[c]);
    }
    work.phase_excess = 0.0;
    for (int m = 1; m <= t; ++m)
        work.selected_fractions[work.term_constituents[m]] = work.fraction_copy[work.term_constituents[m]];
    compute_power_product_terms(rec, p, q, rec.phase_table.last_model_constituent[p], t, PowerTerms::pair_energy);
    for (int c = f; c <= last; ++c) std::swap(work.fraction_copy[c], w.equivalent_fraction[c]);
    const int n = w.end_member_count;
    const int m = unlike_pair(n, i, j) + offset;
    if (m < 1 || m > kMaxPairs) return;
    for (int k = 1; k <= n; ++k) w.pair_energy_derivative(m, k) += work.excess_derivatives[w.end_member_species[k]];
    w.pair_energy[m] += work.phase_excess;
}

void solve_pair_fractions(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode, PairCall kind)
{
    auto& w = rec.pair_model_work;
    const auto& data = rec.excess_parameter_data;
    const int n = w.end_member_count;
    // With a single member there is no pair equilibrium to solve, and its potential is left as it
    // was.
    if (n < 2 || n > kMaxPairEndMembers) return;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += w.end_member_amount[k];
    for (int k = 1; k <= n; ++k) {
        if (sum != 0.0) w.end_member_amount[k] /= sum;
        const double y = w.end_member_amount[k];
        w.end_member_log_fraction[k] = safe_log(y);
        w.equivalent_fraction[w.end_member_species[k]] = y;
        // A like pair holds both its ends in one member, so Y/2 of each like pair meets the
        // balance exactly and gives a feasible first basis.
        w.basis_amount[k] = y / 2.0;
        w.basis_pair[k] = like_pair(n, k);
    }
    write_signature(rec, 0, n);
    const int pairs = n * (n + 1) / 2;
    for (int m = 1; m <= pairs; ++m) {
        for (int k = 1; k <= n; ++k) {
            w.pair_stoichiometry(m, k) = 0.0;
            w.pair_energy_derivative(m, k) = 0.0;
        }
    }
    for (int i = 1; i < n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            const int m = unlike_pair(n, i, j);
            w.pair_stoichiometry(m, i) = 1.0;
            w.pair_stoichiometry(m, j) = 1.0;
            w.pair_energy[m] = 0.0;
            // Not an amount yet but the logarithm of its upper bound, for search_basis: an unlike
            // pair cannot exceed the scarcer of its two members.
            w.pair_amount[m] = std::min(w.end_member_log_fraction[i], w.end_member_log_fraction[j]);
        }
    }
    for (int k = 1; k <= n; ++k) {
        const int m = like_pair(n, k);
        w.pair_stoichiometry(m, k) = 2.0;
        w.pair_energy[m] = kLn2;
        w.pair_amount[m] = w.end_member_log_fraction[k] - kLn2;
    }
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) {
        const int t = data.parameter_type_code[q] % 100;
        if (t < 2 || t > kMaxParameterEntries / 2) continue;
        bool listed = true;
        for (int m = 1; m <= t && listed; ++m) {
            const int c = data.parameter_constituents(q, m);
            // A parameter counts only if all its constituents are in the member list; the range
            // test has to come before the lookup.
            listed = c >= 1 && c <= kMaxConstituents && w.end_member_position[c] != 0;
        }
        if (listed) add_pair_parameter_terms(rec, p, q, 0);
    }

    search_basis(rec, n);
    start_amounts(rec, n);
    newton_passes(rec, n);

    for (int k = 1; k <= n; ++k) {
        const int kk = like_pair(n, k);
        // Uses the potentials instead of ln P of the like pair, so the result stays finite even
        // when that pair was dropped to zero. For two members at 0.5 without extra energies, the
        // potentials give ln 0.125 + ln 2 = ln 0.25, which cancels -2 ln 0.5, and mu is 0.
        double mu = -w.pair_energy[kk] + kLn2 - 2.0 * w.end_member_log_fraction[k];
        for (int i = 1; i <= n; ++i) mu += w.pair_stoichiometry(kk, i) * w.saved_potential[i];
        for (int m = 1; m <= unlike_count(n); ++m) mu += 2.0 * w.pair_amount[m] * w.pair_energy_derivative(m, k);
        const int s = w.end_member_species[k];
        // The value per equivalent times the charge gives the potential per unit of the species,
        // and it replaces what was stored.
        in.potential[s] = mu * rec.species_table.charge[s];
    }
    if (mode > kEvalNoMagnetic && kind != kPairSoluteCall) write_pair_fractions(rec, p, n);
}

}  // namespace qv
