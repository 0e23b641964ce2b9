// The mass balance of a converged state closed by the least change of its present amounts.
#include "solver/results/balance_free_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "models/solution_gibbs_energy.hpp"
#include "platform/small_linear_system.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {
namespace {

using namespace qv::solver;

// Defect relative to the sum of the free rows' totals of the rounding the steps stop at.
constexpr double kRoundingDefect = 1e-14;
constexpr int kBalanceSteps = 3;
// A step may change no present amount by more than this share of it.
constexpr double kLargestShare = 0.5;

using Matrix = std::array<std::array<double, kMaxComponents>, kMaxComponents>;
using Vector = std::array<double, kMaxComponents>;

int first_slot() { return phase_table.first_constituent[system_counts.first_phase]; }
int last_slot() { return phase_table.last_constituent[last_phase_group()]; }

// The defects of the free rows (total minus held) in `defect`, from the row first_free_row on;
// the largest relative to the sum of the totals.
double row_defects(const Vector& total, Vector& defect)
{
    const AssemblageState& s = assemblage_state;
    const auto& n = equilibrium_results.species_amount;
    const int rows = s.row_count - s.first_free_row + 1;
    double scale = 0.0;
    double largest = 0.0;
    for (int k = 0; k < rows; ++k) {
        const int row = s.first_free_row + k;
        double held = 0.0;
        for (int j = first_slot(); j <= last_slot(); ++j) held += n[j] * s.row_stoichiometry(row, j);
        const double t = total[static_cast<std::size_t>(k)];
        defect[static_cast<std::size_t>(k)] = t - held;
        scale += std::fabs(t);
        largest = std::max(largest, std::fabs(t - held));
    }
    return scale > 0.0 ? largest / scale : 0.0;
}

// One step of the present amounts towards the rows' totals; false where the system is singular
// or the step would take an amount too far.
bool balance_step(Vector& defect)
{
    const AssemblageState& s = assemblage_state;
    auto& n = equilibrium_results.species_amount;
    const int rows = s.row_count - s.first_free_row + 1;
    const auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
    Matrix m;
    for (int k = 0; k < rows; ++k) std::fill_n(at(m, k).begin(), rows, 0.0);
    double largest = 0.0;
    for (int j = first_slot(); j <= last_slot(); ++j) {
        if (!(n[j] > 0.0)) continue;
        for (int k = 0; k < rows; ++k) {
            const double a = s.row_stoichiometry(s.first_free_row + k, j);
            if (a == 0.0) continue;
            for (int l = 0; l < rows; ++l) at(at(m, k), l) += n[j] * a * s.row_stoichiometry(s.first_free_row + l, j);
        }
    }
    for (int k = 0; k < rows; ++k) largest = std::max(largest, std::fabs(at(at(m, k), k)));
    // A row that no present amount holds and that holds nothing (a component with amount 0) keeps
    // its multiplier at 0; any other row no present amount holds cannot be balanced by them.
    for (int k = 0; k < rows; ++k) {
        if (at(at(m, k), k) == 0.0 && at(defect, k) == 0.0) at(at(m, k), k) = std::max(largest, 1.0);
    }
    if (!solve_small_system(m, defect, rows, 1e-14 * largest)) return false;
    OneBased<double, kMaxSlots> next = n;
    for (int j = first_slot(); j <= last_slot(); ++j) {
        if (!(n[j] > 0.0)) continue;
        double share = 0.0;
        for (int k = 0; k < rows; ++k) share += s.row_stoichiometry(s.first_free_row + k, j) * at(defect, k);
        if (!(std::fabs(share) <= kLargestShare)) return false;
        next[j] = n[j] * (1.0 + share);
    }
    n = next;
    return true;
}

// The present constituents' fractions follow their amounts, each present phase evaluated there;
// the fractions of the absent ones, which the refresh left, stay as they are.
void follow_amounts()
{
    auto& r = equilibrium_results;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0)) continue;
        double total = 0.0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) total += r.species_amount[j];
        if (!(total > 0.0)) continue;
        r.phase_amount[p] = total;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (r.species_amount[j] > 0.0) r.mole_fraction[j] = r.species_amount[j] / total;
            r.remembered_amount[j] = r.species_amount[j];
        }
        (void)compute_solution_gibbs_energy(p, kEvalFinal);
    }
}

}  // namespace

bool balance_free_rows(double from_defect)
{
    auto& r = equilibrium_results;
    if (first_slot() > last_slot() || assemblage_state.row_count < assemblage_state.first_free_row) return false;
    const AssemblageState& s = assemblage_state;
    Vector total;
    for (int k = s.first_free_row; k <= s.row_count; ++k) total[static_cast<std::size_t>(k - s.first_free_row)] = condition_row_total(k);
    Vector defect;
    const double before = row_defects(total, defect);
    if (!(before > from_defect)) return false;
    const auto amounts = r.species_amount;
    double now = before;
    for (int step = 0; step < kBalanceSteps && now > kRoundingDefect; ++step) {
        if (!balance_step(defect)) break;
        now = row_defects(total, defect);
    }
    if (!(now < before)) {
        r.species_amount = amounts;
        return false;
    }
    const auto fractions = r.mole_fraction;
    const auto phase_amounts = r.phase_amount;
    const auto remembered = r.remembered_amount;
    follow_amounts();
    // A phase whose rows follow its composition (the ionic liquid's site numbers) is judged again.
    if (row_defects(total, defect) < before) return true;
    r.species_amount = amounts;
    r.mole_fraction = fractions;
    r.phase_amount = phase_amounts;
    r.remembered_amount = remembered;
    follow_amounts();
    return false;
}

}  // namespace qv
