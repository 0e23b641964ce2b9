// The dense linear solver of the component systems, working in place on the caller's LinearSolverWork.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

inline constexpr int kSolverRows = kMaxSlots;               // one equation per slot
inline constexpr int kSolverUnknowns = kMaxComponents + 1;  // largest system a caller builds
inline constexpr int kSolverOrderSlots = kSolverUnknowns + 2;

// Column 1 holds the right-hand sides b(i); column j + 1 the coefficients A(i, j) of unknown j.
struct LinearSolverWork {
    OneBased2<double, kSolverRows, kSolverUnknowns + 1> matrix;
    OneBased<double, kSolverRows> row_scale;  // |b(i)| at the start of the solve; moves with its row
    OneBased<std::int32_t, kSolverOrderSlots> unknown_order;  // caller's unknown in column k + 1
    OneBased<double, kSolverOrderSlots> solution;             // by the caller's unknown number

    double& a(int i, int j) { return matrix(i, j + 1); }
    double& b(int i) { return matrix(i, 1); }
};

// What a step of eliminate_pivot_column carries along.
enum class EliminationStep {
    rank,   // leaves b, row scales and unknown order alone
    solve,  // they follow the swaps; b is eliminated too
};

// Cancellation cuts: a difference t = a - p becomes 0 when |t| * cut < |p|.
inline constexpr double kSolveCut = 1e13;
inline constexpr double kRankCut = 1e8;

// Elimination step k on rows k..n and unknowns k..m of w. The diagonal is the pivot unless it is
// exactly 0; only then is the remaining submatrix searched. Column swaps cover rows
// first_row..n. False, with nothing changed, when no non-zero pivot exists; a solve step then
// leaves that unknown to the back substitution.
bool eliminate_pivot_column(LinearSolverWork& w, EliminationStep step, int first_row, int k, int n, int m, double cut);

// Solves rows first..last_row in unknowns first..n into solution(first..n). Unknowns whose final
// pivot is exactly 0 get 0; with more rows than unknowns only rows first..n are back-substituted.
void solve_linear_system(LinearSolverWork& w, int first, int last_row, int n);

// The elimination of one square matrix kept for many right-hand sides: step k's pivot row and
// the factors it subtracted row k with.
struct LinearFactors {
    std::int32_t first = 1;
    std::int32_t n = 0;
    OneBased<std::int32_t, kSolverUnknowns> pivot_row;  // 0 where step k found no pivot
    OneBased2<double, kSolverUnknowns, kSolverUnknowns> factor;  // (row i, step k)
};

// Eliminates rows and unknowns first..n of w.a as solve_linear_system(w, first, n, n) would,
// keeping the steps in f; w.a then holds the eliminated matrix, which the solves below read.
void factor_linear_system(LinearSolverWork& w, LinearFactors& f, int first, int n);

// What solve_linear_system(w, first, n, n) gives for the right-hand side in w.b(first..n) on the
// matrix factor_linear_system eliminated, to the last bit.
void solve_factored_system(LinearSolverWork& w, const LinearFactors& f);

// Number of independent rows among rows 1..rows in unknowns 1..unknowns (the matrix is consumed).
[[nodiscard]] int test_matrix_rank(LinearSolverWork& w, int rows, int unknowns);

}  // namespace qv
