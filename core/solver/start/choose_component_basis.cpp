// Component basis: open rows first, rank of the constituent rows, dependent rows moved behind.
#include "solver/start/choose_component_basis.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

void exchange_rows(int a, int b)
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    std::swap(s.row_value[a], s.row_value[b]);
    std::swap(s.row_saved_value[a], s.row_saved_value[b]);
    std::swap(s.basis_species[a], s.basis_species[b]);
    for (int j = 1; j <= system_counts.last_component_slot; ++j) {
        std::swap(s.row_stoichiometry(a, j), s.row_stoichiometry(b, j));
        std::swap(m.saved_row_stoichiometry(a, j), m.saved_row_stoichiometry(b, j));
    }
}

// Rank of the constituents with code above 1 over rows 1..columns; column `replaced` holds row
// `source` instead (0: none).
int constituent_rank(int columns, int replaced, int source)
{
    LinearSolverWork& w = linear_solver_work;
    const AssemblageState& s = assemblage_state;
    int rows = 0;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_excluded(phase_status.constituent_code[j])) continue;
        ++rows;
        for (int c = 1; c <= columns; ++c) w.a(rows, c) = s.a(j, c == replaced ? source : c);
    }
    return test_matrix_rank(rows, columns);
}

// Rounding allowance of a merged row on a constituent, relative to the sizes of its terms, and of
// its total, relative to the totals combined: amounts off the face by more are not held.
constexpr double kMergeRounding = 1e-9;
constexpr double kMergeTotalRounding = 1e-12;

// Merges dependent row d into the basis rows 1..row_count where the constituents able to take part
// hold it as a fixed combination c of them and its total is that combination's: row d becomes its
// difference from the combination, zero on those constituents and of total 0. Its entries on the
// component slots are then the direction of the potentials that no constituent fixes.
bool merge_dependent_row(int d)
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    const int n = s.row_count;
    if (n < 1 || n > kMaxComponents) return false;
    // Least squares over the constituents: the normal equations, the columns being independent.
    double g[kMaxComponents][kMaxComponents + 1] = {};
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_excluded(phase_status.constituent_code[j])) continue;
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) g[a][b] += s.a(j, a + 1) * s.a(j, b + 1);
            g[a][n] += s.a(j, a + 1) * s.a(j, d);
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(g[r][col]) > std::fabs(g[pivot][col])) pivot = r;
        }
        if (g[pivot][col] == 0.0) return false;
        if (pivot != col) std::swap(g[pivot], g[col]);
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const double f = g[r][col] / g[col][col];
            for (int b = col; b <= n; ++b) g[r][b] -= f * g[col][b];
        }
    }
    double c[kMaxComponents] = {};
    for (int a = 0; a < n; ++a) c[a] = g[a][n] / g[a][a];
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_excluded(phase_status.constituent_code[j])) continue;
        double left = s.a(j, d);
        double size = std::fabs(left);
        for (int a = 0; a < n; ++a) {
            left -= c[a] * s.a(j, a + 1);
            size += std::fabs(c[a] * s.a(j, a + 1));
        }
        if (!(std::fabs(left) <= kMergeRounding * size)) return false;
    }
    double total = s.row_value[d];
    double size = std::fabs(total);
    for (int a = 0; a < n; ++a) {
        total -= c[a] * s.row_value[a + 1];
        size += std::fabs(c[a] * s.row_value[a + 1]);
    }
    if (!(std::fabs(total) <= kMergeTotalRounding * size)) return false;
    for (int j = 1; j <= system_counts.last_component_slot; ++j) {
        for (int a = 0; a < n; ++a) {
            s.row_stoichiometry(d, j) -= c[a] * s.row_stoichiometry(a + 1, j);
            m.saved_row_stoichiometry(d, j) -= c[a] * m.saved_row_stoichiometry(a + 1, j);
        }
    }
    s.row_value[d] = 0.0;
    s.row_saved_value[d] = 0.0;
    for (int k = 1; k <= system_counts.component_count; ++k) {
        const double w = s.row_stoichiometry(d, system_counts.first_component_slot + k - 1);
        if (std::fabs(w) > kMergeRounding) s.open_component[k] = true;
    }
    ++s.merged_rows;
    return true;
}

}  // namespace

void choose_component_basis()
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int npot = control.potential_condition_count;
    s.merged_rows = 0;
    for (int k = 1; k <= kMaxComponents; ++k) s.open_component[k] = false;

    // Open rows to the front of the mass-balance rows, in their order.
    s.rank_rows = npot;
    for (int k = npot + 1; k <= s.row_count; ++k) {
        if (s.basis_species[k] != -1) continue;
        ++s.rank_rows;
        if (k != s.rank_rows) exchange_rows(k, s.rank_rows);
    }

    for (int j = 1; j <= system_counts.species_count; ++j) {
        equilibrium_results.species_amount[j] = 0.0;
        if (phase_status.constituent_code[j] == ConstituentCode::candidate && is_dormant(j)) phase_status.constituent_code[j] = ConstituentCode::takes_part;
    }

    s.row_count = constituent_rank(s.rank_rows, 0, 0);
    minimiser_work.free_component_count = s.row_count - npot;
    if (minimiser_work.free_component_count <= 0) {
        control.calculation_code = kCalcNoIndependentAmount;
        return;
    }

    int k = s.first_free_row;
    while (s.row_count < s.rank_rows) {
        const int last = s.rank_rows;
        --s.rank_rows;
        while (k < s.row_count) {
            if (s.row_value[k] == 0.0) {
                ++k;
                continue;
            }
            if (constituent_rank(s.rank_rows, k, last) >= s.row_count) {
                if (k < last) exchange_rows(k, last);
                break;
            }
            ++k;
        }
    }

    for (int d = s.row_count + 1; d <= system_counts.component_count; ++d) {
        if (s.row_value[d] != 0.0 && !(s.merge_dependent_rows && merge_dependent_row(d))) {
            control.calculation_code = kCalcMassBalanceUnsolved;
            return;
        }
    }
}

}  // namespace qv
