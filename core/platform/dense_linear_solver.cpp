// Pivoting only on an exact zero diagonal, with a cancellation cut after every subtraction.
#include "platform/dense_linear_solver.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

// a - p, or exactly 0 when the difference is a tiny remainder of two nearly equal numbers.
double cut_difference(double a, double p, double cut)
{
    const double t = a - p;
    return (std::fabs(t) * cut < std::fabs(p)) ? 0.0 : t;
}

// The pivot of step k: the diagonal unless it is exactly 0, else the largest remaining entry.
// False when there is none.
bool find_pivot(LinearSolverWork& w, int k, int n, int m, int& pivot_row, int& pivot_col)
{
    pivot_row = k;
    pivot_col = k;
    // A NaN diagonal counts as non-zero: it is used as it stands, not searched around.
    if (w.a(k, k) != 0.0) return true;
    if (n < k) return false;
    double best = 0.0;
    for (int i = k; i <= n; ++i) {
        for (int j = k; j <= m; ++j) {
            const double magnitude = std::fabs(w.a(i, j));
            if (magnitude > best) {
                best = magnitude;
                pivot_row = i;
                pivot_col = j;
            }
        }
    }
    return best > 0.0;
}

void back_substitute(LinearSolverWork& w, int first, int n)
{
    for (int k = n; k >= first; --k) {
        const double d = w.a(k, k);
        if (d == 0.0) {
            w.solution[w.unknown_order[k]] = 0.0;
            continue;
        }
        const double x = w.b(k) / d;
        w.solution[w.unknown_order[k]] = x;
        for (int i = first; i < k; ++i) {
            double t = cut_difference(w.b(i), w.a(i, k) * x, kSolveCut);
            if (t != 0.0 && std::fabs(t) * kSolveCut < w.row_scale[i]) t = 0.0;
            w.b(i) = t;
        }
    }
}

}  // namespace

bool eliminate_pivot_column(LinearSolverWork& w, EliminationStep step, int first_row, int k, int n, int m, double cut)
{
    const bool solve_step = step == EliminationStep::solve;

    int pivot_row = k;
    int pivot_col = k;
    if (!find_pivot(w, k, n, m, pivot_row, pivot_col)) return false;

    // The last rank step only has to know that a pivot exists.
    if (!solve_step && k == std::min(n, m)) return true;

    if (pivot_row > k) {
        for (int j = k; j <= m; ++j) std::swap(w.a(pivot_row, j), w.a(k, j));
        if (solve_step) {
            std::swap(w.b(pivot_row), w.b(k));
            std::swap(w.row_scale[pivot_row], w.row_scale[k]);
        }
    }
    if (pivot_col > k) {
        for (int i = first_row; i <= n; ++i) std::swap(w.a(i, pivot_col), w.a(i, k));
        if (solve_step) std::swap(w.unknown_order[pivot_col], w.unknown_order[k]);
    }

    if (n <= k) return true;
    const double pivot = w.a(k, k);
    for (int i = k + 1; i <= n; ++i) {
        const double f = w.a(i, k) / pivot;
        for (int j = k + 1; j <= m; ++j) w.a(i, j) = cut_difference(w.a(i, j), f * w.a(k, j), cut);
        if (solve_step) w.b(i) = cut_difference(w.b(i), f * w.b(k), cut);
    }
    return true;
}

void solve_linear_system(LinearSolverWork& w, int first, int last_row, int n)
{
    if (n < first) return;

    // Every row that can be swapped into the pivot block gets its scale, not only rows first..n:
    // a row below n brought up by the pivot search would otherwise carry a stale scale.
    // With fewer equations than unknowns the rows after the last equation are no equations:
    // clear them, or elimination would pivot on whatever an earlier solve left there.
    for (int i = std::max(first, last_row + 1); i <= n; ++i) {
        w.b(i) = 0.0;
        for (int j = first; j <= n; ++j) w.a(i, j) = 0.0;
    }
    const int last_scaled = std::max(n, last_row);
    for (int i = first; i <= last_scaled; ++i) w.row_scale[i] = std::fabs(w.b(i));
    for (int i = first; i <= n; ++i) w.unknown_order[i] = i;

    for (int k = first; k <= n; ++k) eliminate_pivot_column(w, EliminationStep::solve, first, k, last_row, n, kSolveCut);

    back_substitute(w, first, n);
}

void factor_linear_system(LinearSolverWork& w, LinearFactors& f, int first, int n)
{
    f.first = first;
    f.n = n;
    for (int i = first; i <= n; ++i) w.unknown_order[i] = i;
    for (int k = first; k <= n; ++k) {
        int pivot_row = k;
        int pivot_col = k;
        f.pivot_row[k] = 0;
        if (!find_pivot(w, k, n, n, pivot_row, pivot_col)) continue;
        f.pivot_row[k] = pivot_row;
        if (pivot_row > k) {
            for (int j = k; j <= n; ++j) std::swap(w.a(pivot_row, j), w.a(k, j));
        }
        if (pivot_col > k) {
            for (int i = first; i <= n; ++i) std::swap(w.a(i, pivot_col), w.a(i, k));
            std::swap(w.unknown_order[pivot_col], w.unknown_order[k]);
        }
        if (n <= k) continue;
        const double pivot = w.a(k, k);
        for (int i = k + 1; i <= n; ++i) {
            const double factor = w.a(i, k) / pivot;
            f.factor(i, k) = factor;
            for (int j = k + 1; j <= n; ++j) w.a(i, j) = cut_difference(w.a(i, j), factor * w.a(k, j), kSolveCut);
        }
    }
}

void solve_factored_system(LinearSolverWork& w, const LinearFactors& f)
{
    const int first = f.first;
    const int n = f.n;
    if (n < first) return;
    for (int i = first; i <= n; ++i) w.row_scale[i] = std::fabs(w.b(i));
    for (int k = first; k <= n; ++k) {
        const int pivot_row = f.pivot_row[k];
        if (pivot_row == 0) continue;
        if (pivot_row > k) {
            std::swap(w.b(pivot_row), w.b(k));
            std::swap(w.row_scale[pivot_row], w.row_scale[k]);
        }
        for (int i = k + 1; i <= n; ++i) w.b(i) = cut_difference(w.b(i), f.factor(i, k) * w.b(k), kSolveCut);
    }
    back_substitute(w, first, n);
}

int test_matrix_rank(LinearSolverWork& w, int rows, int unknowns)
{
    const int r = std::min(rows, unknowns);
    if (r <= 0) return r;
    for (int k = 1; k <= r; ++k) {
        if (!eliminate_pivot_column(w, EliminationStep::rank, k, k, rows, unknowns, kRankCut)) return k - 1;
    }
    return r;
}

}  // namespace qv
