// The dense linear solver: solves worked by hand, the exact-zero pivot rule, rank steps and the cuts.
#include "solver/shared/linear_solver.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

// 2^e, so that the differences the cuts look at are exact.
double pow2(int e) { return std::ldexp(1.0, e); }

constexpr double kTight = 1e-14;

class LinearSolverTest : public ::testing::Test {
protected:
    void SetUp() override { linear_solver_work = LinearSolverWork{}; }

    // Row i: coefficients of unknowns first_unknown.. into columns first_unknown+1.., rhs into column 1.
    static void fill_row(int i, std::initializer_list<double> coefficients, double rhs, int first_unknown = 1)
    {
        LinearSolverWork& w = linear_solver_work;
        w.matrix(i, 1) = rhs;
        int j = first_unknown;
        for (double c : coefficients) w.matrix(i, j++ + 1) = c;
    }

    static double x(int unknown) { return linear_solver_work.solution[unknown]; }
    static double a(int i, int j) { return linear_solver_work.matrix(i, j + 1); }
    static double b(int i) { return linear_solver_work.matrix(i, 1); }
};

// ---- Solves with known answers ----

// One equation, x1 + x2 = 3, in two unknowns: the free unknown is 0 whatever an earlier solve
// left in row 2.
TEST_F(LinearSolverTest, FewerEquationsThanUnknownsIgnoreLeftoverRows)
{
    fill_row(2, {0, 2}, 4);  // left over from an earlier system
    fill_row(1, {1, 1}, 3);
    solve_linear_system(1, 1, 2);
    EXPECT_NEAR(x(1), 3.0, kTight);
    EXPECT_EQ(x(2), 0.0);
}

// 2x + y = 5, x + 3y = 10: x = 1, y = 3.
TEST_F(LinearSolverTest, TwoByTwoWithoutExchange)
{
    fill_row(1, {2, 1}, 5);
    fill_row(2, {1, 3}, 10);
    solve_linear_system(1, 2, 2);
    EXPECT_NEAR(x(1), 1.0, kTight);
    EXPECT_NEAR(x(2), 3.0, kTight);
    EXPECT_EQ(linear_solver_work.unknown_order[1], 1);
    EXPECT_EQ(linear_solver_work.unknown_order[2], 2);
    EXPECT_EQ(linear_solver_work.row_scale[1], 5.0);
    EXPECT_EQ(linear_solver_work.row_scale[2], 10.0);
}

// Solution (1, 2, 3). A(1,1) = 0, so step 1 searches the whole matrix: the largest element is
// 3 in row 3, unknown 1, so rows 1 and 3 change places with their scales (|9| and |7|).
TEST_F(LinearSolverTest, ZeroDiagonalSwapsRowsAndTheScalesMoveWithThem)
{
    fill_row(1, {0, 2, 1}, 7);
    fill_row(2, {1, 1, 1}, 6);
    fill_row(3, {3, 0, 2}, 9);
    solve_linear_system(1, 3, 3);
    EXPECT_NEAR(x(1), 1.0, kTight);
    EXPECT_NEAR(x(2), 2.0, kTight);
    EXPECT_NEAR(x(3), 3.0, kTight);
    const LinearSolverWork& w = linear_solver_work;
    EXPECT_EQ(w.row_scale[1], 9.0);
    EXPECT_EQ(w.row_scale[2], 6.0);
    EXPECT_EQ(w.row_scale[3], 7.0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.unknown_order[k], k);
    EXPECT_EQ(a(1, 1), 3.0);  // the pivot row is the old row 3
}

// Solution (1, 2, 3). The largest element of the search is 4 in row 1, unknown 2: no row swap,
// unknowns 1 and 2 change columns, and the answer still comes back by the caller's numbering.
TEST_F(LinearSolverTest, ZeroDiagonalSwapsColumnsAndTheSolutionKeepsTheCallersNumbering)
{
    fill_row(1, {0, 4, 1}, 11);
    fill_row(2, {1, 1, 1}, 6);
    fill_row(3, {2, 0, 1}, 5);
    solve_linear_system(1, 3, 3);
    EXPECT_NEAR(x(1), 1.0, kTight);
    EXPECT_NEAR(x(2), 2.0, kTight);
    EXPECT_NEAR(x(3), 3.0, kTight);
    const LinearSolverWork& w = linear_solver_work;
    EXPECT_EQ(w.unknown_order[1], 2);
    EXPECT_EQ(w.unknown_order[2], 1);
    EXPECT_EQ(w.unknown_order[3], 3);
}

// Magnitudes 1 at (1,2), 2 at (2,3) and 2 at (3,1): the first 2 in row-major order wins, so
// rows 1, 2 swap (scale |-5| goes up) and unknowns 1, 3 swap. Solution (1, 2, 3).
TEST_F(LinearSolverTest, EqualCandidatesTakeTheFirstInRowMajorOrder)
{
    fill_row(1, {0, 1, 0}, 2);
    fill_row(2, {1, 0, -2}, -5);
    fill_row(3, {2, 1, 1}, 7);
    solve_linear_system(1, 3, 3);
    EXPECT_NEAR(x(1), 1.0, kTight);
    EXPECT_NEAR(x(2), 2.0, kTight);
    EXPECT_NEAR(x(3), 3.0, kTight);
    const LinearSolverWork& w = linear_solver_work;
    EXPECT_EQ(w.unknown_order[1], 3);
    EXPECT_EQ(w.unknown_order[2], 2);
    EXPECT_EQ(w.unknown_order[3], 1);
    EXPECT_EQ(w.row_scale[1], 5.0);
    EXPECT_EQ(w.row_scale[2], 2.0);
}

// Solution (1, 2, 3). After step 1, A(2,2) = 1 - 1 = 0 exactly; the search picks A(2,3) = 3 and
// swaps unknowns 2 and 3. Row 1 must be swapped too, or back substitution gives x1 = 2.
TEST_F(LinearSolverTest, LaterColumnSwapAlsoCoversTheRowsAboveTheStep)
{
    fill_row(1, {1, 1, 2}, 9);
    fill_row(2, {1, 1, 5}, 18);
    fill_row(3, {2, 3, 1}, 11);
    solve_linear_system(1, 3, 3);
    EXPECT_NEAR(x(1), 1.0, kTight);
    EXPECT_NEAR(x(2), 2.0, kTight);
    EXPECT_NEAR(x(3), 3.0, kTight);
    EXPECT_EQ(linear_solver_work.unknown_order[2], 3);
    EXPECT_EQ(linear_solver_work.unknown_order[3], 2);
}

// A diagonal of 1e-20 is a pivot like any other. Without an exchange: f = 1e20,
// A(2,2) = fl(1 - 1e20) = -1e20, b(2) = fl(2 - 1e20) = -1e20, so x2 = 1 and
// b(1) = 1 - 1 = 0 gives x1 = 0 (a pivoting solver would find x1 close to 1).
TEST_F(LinearSolverTest, TinyNonZeroDiagonalIsUsedWithoutExchange)
{
    fill_row(1, {1e-20, 1}, 1);
    fill_row(2, {1, 1}, 2);
    solve_linear_system(1, 2, 2);
    EXPECT_EQ(x(1), 0.0);
    EXPECT_EQ(x(2), 1.0);
    EXPECT_EQ(a(1, 1), 1e-20);
    EXPECT_EQ(linear_solver_work.unknown_order[1], 1);
    EXPECT_EQ(linear_solver_work.row_scale[1], 1.0);
}

// ---- Singular and rank-deficient systems ----

// 2 x1 + 4 x2 = 6 and 0 = 5: the zero pivot gives x2 = 0 (not 5/0), and row 1 gives x1 = 3.
TEST_F(LinearSolverTest, ExactZeroPivotGivesZeroAndTheRowAboveIsSolved)
{
    fill_row(1, {2, 4}, 6);
    fill_row(2, {0, 0}, 5);
    linear_solver_work.solution[2] = 99.0;
    solve_linear_system(1, 2, 2);
    EXPECT_EQ(x(1), 3.0);
    EXPECT_EQ(x(2), 0.0);
}

// Rows 2 and 3 are equal. Steps: rows 2, 3 become (1, 2 | 8); step 2 empties row 3; step 3
// finds no pivot, so x3 = 0, x2 = 8 and x1 = 6 - 8 = -2, which satisfies rows 1 and 2.
TEST_F(LinearSolverTest, RankDeficientSystemGivesTheSolutionWithTheFreeUnknownZero)
{
    fill_row(1, {1, 1, 1}, 6);
    fill_row(2, {1, 2, 3}, 14);
    fill_row(3, {1, 2, 3}, 14);
    solve_linear_system(1, 3, 3);
    EXPECT_EQ(x(1), -2.0);
    EXPECT_EQ(x(2), 8.0);
    EXPECT_EQ(x(3), 0.0);

    fill_row(1, {1, 1, 1}, 6);
    fill_row(2, {1, 2, 3}, 14);
    fill_row(3, {1, 2, 3}, 14);
    EXPECT_EQ(test_matrix_rank(3, 3), 2);
}

// ---- Where the system comes from and where the answer goes ----

// A first index of 2: row 1 and unknown 1 are never read nor written. They hold 1e300, which
// would win any pivot search or spoil any sum that read them. Rows 2, 3 in unknowns 2, 3:
// x3 = 2, x2 + x3 = 3, so x2 = 1; A(2,2) = 0 makes the search swap unknowns 2 and 3.
TEST_F(LinearSolverTest, FirstIndexAboveOneLeavesTheRowsAndUnknownsBelowIt)
{
    constexpr double kBig = 1e300;
    LinearSolverWork& w = linear_solver_work;
    fill_row(1, {kBig, kBig, kBig}, kBig);
    fill_row(2, {kBig, 0, 1}, 2);
    fill_row(3, {kBig, 1, 1}, 3);
    w.solution[1] = 42.0;
    w.unknown_order[1] = 7;
    w.row_scale[1] = 7.0;
    solve_linear_system(2, 3, 3);
    EXPECT_NEAR(x(2), 1.0, kTight);
    EXPECT_NEAR(x(3), 2.0, kTight);
    EXPECT_EQ(w.unknown_order[2], 3);
    EXPECT_EQ(x(1), 42.0);
    EXPECT_EQ(w.unknown_order[1], 7);
    EXPECT_EQ(w.row_scale[1], 7.0);
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(w.matrix(1, j + 1), kBig) << "column " << j + 1;
    EXPECT_EQ(a(2, 1), kBig);
    EXPECT_EQ(a(3, 1), kBig);
}

TEST_F(LinearSolverTest, LastUnknownBelowFirstIndexChangesNothing)
{
    LinearSolverWork& w = linear_solver_work;
    fill_row(1, {0, 0}, 1);
    fill_row(2, {0, 3}, 6);
    for (int k = 1; k <= w.solution.capacity; ++k) w.solution[k] = 10.0 + k;
    const LinearSolverWork before = w;
    solve_linear_system(2, 2, 1);
    for (int k = 1; k <= w.solution.capacity; ++k) EXPECT_EQ(w.solution[k], 10.0 + k);
    EXPECT_EQ(w.matrix.items, before.matrix.items);
    EXPECT_EQ(w.row_scale.items, before.row_scale.items);
}

// More rows than unknowns, inconsistent: row 3 (the largest, 3) becomes the first pivot row and
// row 2 the second, so x solves 3 x1 + x2 = 100 and x1 = 1: x = (1, 97). Row 1 (x2 = 2) is
// not used, and no least-squares compromise is made.
TEST_F(LinearSolverTest, MoreRowsThanUnknownsSatisfiesThePivotEquationsOnly)
{
    fill_row(1, {0, 1}, 2);
    fill_row(2, {1, 0}, 1);
    fill_row(3, {3, 1}, 100);
    solve_linear_system(1, 3, 2);
    EXPECT_NEAR(x(1), 1.0, 1e-13);
    EXPECT_NEAR(x(2), 97.0, 1e-12);
}

// The solver reads nothing but column 1 and the coefficient columns: filling the same system
// through the a()/b() accessors and through raw columns gives the same answer.
TEST_F(LinearSolverTest, RightHandSidesAreColumnOneAndTheAnswerIsInSolution)
{
    LinearSolverWork& w = linear_solver_work;
    w.b(1) = 5;
    w.a(1, 1) = 2;
    w.a(1, 2) = 1;
    w.b(2) = 10;
    w.a(2, 1) = 1;
    w.a(2, 2) = 3;
    EXPECT_EQ(w.matrix(1, 1), 5.0);
    EXPECT_EQ(w.matrix(2, 1), 10.0);
    EXPECT_EQ(w.matrix(1, 3), 1.0);
    EXPECT_EQ(w.matrix(2, 2), 1.0);
    solve_linear_system(1, 2, 2);
    EXPECT_NEAR(w.solution[1], 1.0, kTight);
    EXPECT_NEAR(w.solution[2], 3.0, kTight);
}

// ---- Cancellation cuts ----

// The forward cut of a solve step (1e13) on A(2,2) and b(2) of
// [1 1 | 1; 1 1+d | 1+d]: the exact answer is (0, 1). A remainder d below 1e-13 of the
// subtracted 1 makes row 2 empty (x = (1, 0)); 2^-43 = 1.1e-13 survives.
// The same d = 2^-27, which a rank step cuts, survives a solve step.
struct ForwardCutCase {
    const char* id;
    int exponent;
    double x1, x2;
};
std::ostream& operator<<(std::ostream& os, const ForwardCutCase& c) { return os << c.id; }
class ForwardSolveCut : public LinearSolverTest, public ::testing::WithParamInterface<ForwardCutCase> {};

TEST_P(ForwardSolveCut, RemainderBelowTheCutBecomesExactlyZero)
{
    const ForwardCutCase& c = GetParam();
    const double d = pow2(c.exponent);
    fill_row(1, {1, 1}, 1);
    fill_row(2, {1, 1 + d}, 1 + d);
    solve_linear_system(1, 2, 2);
    EXPECT_EQ(x(1), c.x1);
    EXPECT_EQ(x(2), c.x2);
}

INSTANTIATE_TEST_SUITE_P(LinearSolver, ForwardSolveCut,
                         ::testing::Values(ForwardCutCase{"below_cut_2p_minus44", -44, 1.0, 0.0},
                                           ForwardCutCase{"above_cut_2p_minus43", -43, 0.0, 1.0},
                                           ForwardCutCase{"rank_cut_size_2p_minus27", -27, 0.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.id); });

// Only the right-hand side cancels: [1 1 | 1; 1 2 | 1+e]. b(2) = e survives when
// e * 1e13 >= 1, so x2 = e, x1 = 1 - e; below that x2 = 0 and x1 = 1.
TEST_F(LinearSolverTest, RightHandSideRemainderIsCutInTheForwardSweep)
{
    for (const int e : {-44, -43}) {
        SCOPED_TRACE(e);
        SetUp();
        const double eps = pow2(e);
        fill_row(1, {1, 1}, 1);
        fill_row(2, {1, 2}, 1 + eps);
        solve_linear_system(1, 2, 2);
        const double kept = e == -43 ? eps : 0.0;
        EXPECT_EQ(x(2), kept);
        EXPECT_EQ(x(1), 1.0 - kept);
    }
}

// The difference cut of the back substitution, apart from the row-scale cut: row 1 starts at 1
// (scale 1), grows to 1e6 + 1 after x3 = -1e6, then loses x2 = 1e6 + 1 - d. The remainder d is
// cut when d * 1e13 < 1e6 + 1 - d (d = 2^-27: x1 = 0), kept for d = 2^-19 (x1 = d). The
// row-scale cut alone would keep both (d * 1e13 > 1).
TEST_F(LinearSolverTest, BackSubstitutionCutsARemainderOfTheSubtractedTerm)
{
    for (const int e : {-27, -19}) {
        SCOPED_TRACE(e);
        SetUp();
        const double d = pow2(e);
        fill_row(1, {1, 1, 1}, 1);
        fill_row(2, {0, 1, 0}, 1e6 + 1 - d);
        fill_row(3, {0, 0, 1}, -1e6);
        solve_linear_system(1, 3, 3);
        EXPECT_EQ(x(3), -1e6);
        EXPECT_EQ(x(2), 1e6 + 1 - d);
        EXPECT_EQ(x(1), e == -19 ? d : 0.0);
    }
}

// The row-scale cut: row 1 starts at B, becomes 1 after x3 = B - 1, then 2^-27 after
// x2 = 1 - 2^-27. The difference cut keeps 2^-27 (7.5e4 > 1); the row-scale cut drops it when
// 2^-27 * 1e13 < B: for B = 1e6 x1 = 0, for B = 1e4 x1 = 2^-27.
TEST_F(LinearSolverTest, BackSubstitutionCutsARemainderOfTheStartingRightHandSide)
{
    const double d = pow2(-27);
    for (const double big : {1e6, 1e4}) {
        SCOPED_TRACE(big);
        SetUp();
        fill_row(1, {1, 1, 1}, big);
        fill_row(2, {0, 1, 0}, 1 - d);
        fill_row(3, {0, 0, 1}, big - 1);
        solve_linear_system(1, 3, 3);
        EXPECT_EQ(x(3), big - 1);
        EXPECT_EQ(x(2), 1 - d);
        EXPECT_EQ(x(1), big == 1e4 ? d : 0.0);
    }
}

// A row below n brought up by the pivot search carries the scale of its own right-hand side.
// Four equations, three unknowns. A(1,1) = 0 and the largest element is 8 in row 4, which becomes
// the first pivot row. Its back substitution is that of the test above: B -> 1 -> 2^-27, then
// x1 = 2^-27 / 8 unless the row-scale cut (against |B|) drops it. The row scale slot 4 is primed
// with a value that would give the other answer if it were carried up stale.
struct RaisedRowCase {
    const char* id;
    double big;
    double stale_scale;
    bool cut;
};
std::ostream& operator<<(std::ostream& os, const RaisedRowCase& c) { return os << c.id; }
class RaisedRowScale : public LinearSolverTest, public ::testing::WithParamInterface<RaisedRowCase> {};

TEST_P(RaisedRowScale, ScaleIsTheRaisedRowsOwnRightHandSide)
{
    const RaisedRowCase& c = GetParam();
    const double d = pow2(-27);
    fill_row(1, {0, 1, 1}, (1 - d) + (c.big - 1));
    fill_row(2, {0, 1, 0}, 1 - d);
    fill_row(3, {0, 0, 1}, c.big - 1);
    fill_row(4, {8, 1, 1}, c.big);
    linear_solver_work.row_scale[4] = c.stale_scale;
    solve_linear_system(1, 4, 3);
    EXPECT_EQ(linear_solver_work.row_scale[1], c.big);
    EXPECT_EQ(x(3), c.big - 1);
    EXPECT_EQ(x(2), 1 - d);
    EXPECT_EQ(x(1), c.cut ? 0.0 : pow2(-30));
}

INSTANTIATE_TEST_SUITE_P(LinearSolver, RaisedRowScale,
                         ::testing::Values(RaisedRowCase{"large_rhs_cuts", 1e6, 0.0, true},
                                           RaisedRowCase{"small_rhs_keeps", 1e4, 1e300, false}),
                         [](const auto& info) { return std::string(info.param.id); });

// The cut factor is the caller's: a power of two makes |t| * cut == |p| exact, and equality keeps
// the remainder (the cut needs strictly less). One rank step on [1 1; 1 1+d] with cut 1024.
TEST_F(LinearSolverTest, CutFactorIsTheCallersAndEqualityKeeps)
{
    for (const int e : {-10, -11}) {
        SCOPED_TRACE(e);
        SetUp();
        const double d = pow2(e);
        fill_row(1, {1, 1}, 0);
        fill_row(2, {1, 1 + d}, 0);
        EXPECT_TRUE(eliminate_pivot_column(EliminationStep::rank, 1, 1, 2, 2, 1024.0));
        EXPECT_EQ(a(2, 2), e == -10 ? d : 0.0);
    }
}

// ---- Rank ----

struct RankCase {
    const char* id;
    int rows, unknowns;
    double m[4][3];
    int rank;
};
std::ostream& operator<<(std::ostream& os, const RankCase& c) { return os << c.id; }
class MatrixRank : public LinearSolverTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(MatrixRank, CountsTheIndependentRows)
{
    const RankCase& c = GetParam();
    for (int i = 1; i <= c.rows; ++i)
        for (int j = 1; j <= c.unknowns; ++j) linear_solver_work.a(i, j) = c.m[i - 1][j - 1];
    EXPECT_EQ(test_matrix_rank(c.rows, c.unknowns), c.rank);
}

const double kRankCutKept = 1 + pow2(-26);  // remainder 1.5e-8 of 1: above the 1e8 cut
const double kRankCutDropped = 1 + pow2(-27);  // remainder 7.5e-9 of 1: below it

INSTANTIATE_TEST_SUITE_P(
    LinearSolver, MatrixRank,
    ::testing::Values(
        RankCase{"full_3x3", 3, 3, {{0, 4, 1}, {1, 1, 1}, {2, 0, 1}}, 3},
        RankCase{"two_equal_rows", 3, 3, {{1, 1, 1}, {1, 2, 3}, {1, 2, 3}}, 2},
        RankCase{"zero_matrix", 3, 3, {}, 0},
        RankCase{"no_rows", 0, 3, {}, 0},
        RankCase{"no_unknowns", 3, 0, {{1, 0, 0}}, 0},
        RankCase{"two_rows_independent", 2, 3, {{1, 2, 3}, {2, 4, 7}}, 2},
        RankCase{"two_rows_proportional", 2, 3, {{1, 2, 3}, {2, 4, 6}}, 1},
        RankCase{"zero_first_column", 3, 2, {{0, 1}, {0, 2}, {0, 3}}, 1},
        RankCase{"needs_column_swaps", 3, 3, {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, 2},
        RankCase{"four_rows_rank_three", 4, 3, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}, 3},
        RankCase{"near_dependent_kept", 2, 2, {{1, 1}, {1, kRankCutKept}}, 2},
        RankCase{"near_dependent_cut", 2, 2, {{1, 1}, {1, kRankCutDropped}}, 1}),
    [](const auto& info) { return std::string(info.param.id); });

// One elimination step on
//   [0 1 0 | 11]          largest element 5 at row 3, unknown 2:
//   [1 0 0 | 12]          rows 1, 3 and unknowns 1, 2 swap, giving
//   [0 5 1 | 13]          [5 0 1], [0 1 0], [1 0 0]; then row 3 -= 0.2 row 1.
// A rank step leaves b, row scales and unknown order where they were; a solve step moves them.
TEST_F(LinearSolverTest, RankStepSwapsCoefficientsOnlyAndSolveStepMovesTheRest)
{
    for (const EliminationStep mode : {EliminationStep::rank, EliminationStep::solve}) {
        SCOPED_TRACE(mode == EliminationStep::rank ? "rank" : "solve");
        SetUp();
        LinearSolverWork& w = linear_solver_work;
        fill_row(1, {0, 1, 0}, 11);
        fill_row(2, {1, 0, 0}, 12);
        fill_row(3, {0, 5, 1}, 13);
        for (int k = 1; k <= 3; ++k) {
            w.row_scale[k] = k;
            w.unknown_order[k] = k;
        }
        EXPECT_TRUE(eliminate_pivot_column(mode, 1, 1, 3, 3, 1e8));

        EXPECT_EQ(a(1, 1), 5.0);
        EXPECT_EQ(a(1, 2), 0.0);
        EXPECT_EQ(a(1, 3), 1.0);
        EXPECT_EQ(a(2, 2), 1.0);
        EXPECT_EQ(a(2, 3), 0.0);
        EXPECT_EQ(a(3, 2), 0.0);
        EXPECT_NEAR(a(3, 3), -0.2, 1e-16);
        if (mode == EliminationStep::rank) {
            EXPECT_EQ(b(1), 11.0);
            EXPECT_EQ(b(2), 12.0);
            EXPECT_EQ(b(3), 13.0);
            EXPECT_EQ(w.row_scale[1], 1.0);
            EXPECT_EQ(w.row_scale[3], 3.0);
            EXPECT_EQ(w.unknown_order[1], 1);
            EXPECT_EQ(w.unknown_order[2], 2);
        } else {
            EXPECT_EQ(b(1), 13.0);
            EXPECT_EQ(b(2), 12.0);
            EXPECT_NEAR(b(3), 11.0 - 0.2 * 13.0, 1e-14);
            EXPECT_EQ(w.row_scale[1], 3.0);
            EXPECT_EQ(w.row_scale[3], 1.0);
            EXPECT_EQ(w.unknown_order[1], 2);
            EXPECT_EQ(w.unknown_order[2], 1);
        }
    }
}

// Step 2 of 3 rows x 2 unknowns, A(2,2) = 0 and A(3,2) = 7: the last rank step only confirms
// that a pivot exists and touches nothing; a solve step brings row 3 up.
TEST_F(LinearSolverTest, LastRankStepFindsThePivotWithoutSwapping)
{
    for (const EliminationStep mode : {EliminationStep::rank, EliminationStep::solve}) {
        const bool rank = mode == EliminationStep::rank;
        SCOPED_TRACE(rank ? "rank" : "solve");
        SetUp();
        fill_row(1, {1, 0}, 1);
        fill_row(2, {0, 0}, 2);
        fill_row(3, {0, 7}, 3);
        EXPECT_TRUE(eliminate_pivot_column(mode, rank ? 2 : 1, 2, 3, 2, 1e8));
        EXPECT_EQ(a(2, 2), rank ? 0.0 : 7.0);
        EXPECT_EQ(a(3, 2), rank ? 7.0 : 0.0);
    }
}

// Without a non-zero pivot a step, of either kind, reports so and changes nothing.
TEST_F(LinearSolverTest, StepWithoutAnyNonZeroPivotReportsNoneAndChangesNothing)
{
    for (const EliminationStep mode : {EliminationStep::rank, EliminationStep::solve}) {
        SCOPED_TRACE(mode == EliminationStep::rank ? "rank" : "solve");
        SetUp();
        fill_row(1, {1, 0, 0}, 5);
        fill_row(2, {1, 0, 0}, 6);
        linear_solver_work.unknown_order[2] = 2;
        EXPECT_FALSE(eliminate_pivot_column(mode, 2, 2, 2, 3, 1e8));  // row 2, unknowns 2..3 all zero
        EXPECT_FALSE(eliminate_pivot_column(mode, 3, 3, 2, 3, 1e8));  // step beyond the last row, zero diagonal
        EXPECT_EQ(a(2, 1), 1.0);
        EXPECT_EQ(b(1), 5.0);
        EXPECT_EQ(b(2), 6.0);
        EXPECT_EQ(linear_solver_work.unknown_order[2], 2);
    }
}

// Column swaps of a step cover rows first_row..n: the rank-step callers pass k and leave the
// rows above alone; solve_linear_system passes its first index and swaps them too. At step 2 of
// [1 2 3; 0 0 4; 0 0 0] the pivot is A(2,3) = 4.
TEST_F(LinearSolverTest, ColumnSwapStartsAtTheFirstRowArgument)
{
    for (const int first_row : {2, 1}) {
        SCOPED_TRACE(first_row);
        SetUp();
        fill_row(1, {1, 2, 3}, 0);
        fill_row(2, {0, 0, 4}, 0);
        fill_row(3, {0, 0, 0}, 0);
        EXPECT_TRUE(eliminate_pivot_column(EliminationStep::rank, first_row, 2, 3, 3, 1e8));
        EXPECT_EQ(a(2, 2), 4.0);
        EXPECT_EQ(a(2, 3), 0.0);
        EXPECT_EQ(a(1, 2), first_row == 2 ? 2.0 : 3.0);
        EXPECT_EQ(a(1, 3), first_row == 2 ? 3.0 : 2.0);
    }
}

// A NaN diagonal is not exactly zero, so it is the pivot and no search moves row 2 (|5|) up.
TEST_F(LinearSolverTest, NanDiagonalIsTakenAsThePivot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fill_row(1, {nan, 1}, 0);
    fill_row(2, {5, 1}, 0);
    EXPECT_TRUE(eliminate_pivot_column(EliminationStep::rank, 1, 1, 2, 2, 1e8));
    EXPECT_TRUE(std::isnan(a(1, 1)));
    EXPECT_EQ(a(1, 2), 1.0);
    EXPECT_EQ(a(2, 1), 5.0);
}

// ---- One elimination, many right-hand sides ----

struct FactoredCase {
    std::string name;
    int first;
    int n;
    std::vector<std::vector<double>> rows;  // coefficients of unknowns first..n
    std::vector<double> own_rhs = {};       // a right-hand side the case needs besides the common ones
};

std::ostream& operator<<(std::ostream& os, const FactoredCase& c) { return os << c.name; }

class FactoredSolve : public LinearSolverTest, public ::testing::WithParamInterface<FactoredCase> {};

// Every right-hand side gives what a solve of its own gives, to the last bit: the exchanges, the
// factors, the cuts of the forward sweep and the row scales, which follow the right-hand side.
TEST_P(FactoredSolve, GivesTheSolveOfEachRightHandSideBitForBit)
{
    const FactoredCase& c = GetParam();
    std::vector<std::vector<double>> right_hand_sides = {
        {1.0, 2.0, 3.0, 4.0},
        {0.0, 0.0, 1.0, 0.0},
        {pow2(40), 1.0, -pow2(-30), 0.5},
        {1.0 / 3.0, 1.0 / 3.0 + pow2(-50), -2.0, 7.0},
        {0.0, 0.0, 0.0, 0.0},
    };
    if (!c.own_rhs.empty()) right_hand_sides.push_back(c.own_rhs);
    auto fill = [&](LinearSolverWork& w) {
        for (int i = c.first; i <= c.n; ++i) {
            for (int j = c.first; j <= c.n; ++j) w.a(i, j) = c.rows[i - c.first][j - c.first];
        }
    };
    LinearSolverWork factored{};
    fill(factored);
    LinearFactors factors;
    factor_linear_system(factored, factors, c.first, c.n);
    for (const auto& rhs : right_hand_sides) {
        LinearSolverWork& own = linear_solver_work;
        own = LinearSolverWork{};
        fill(own);
        for (int i = c.first; i <= c.n; ++i) {
            own.b(i) = rhs[i - c.first];
            factored.b(i) = rhs[i - c.first];
        }
        solve_linear_system(c.first, c.n, c.n);
        solve_factored_system(factored, factors);
        for (int u = c.first; u <= c.n; ++u) {
            const double expected = own.solution[u];
            const double got = factored.solution[u];
            EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                << "unknown " << u << ": " << got << " against " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FactoredSolve,
    ::testing::Values(
        FactoredCase{"plain", 1, 3, {{4, 1, 2}, {1, 5, 1}, {2, 1, 6}}},
        FactoredCase{"zero_diagonal_exchanges_rows_and_columns", 1, 3, {{0, 2, 0}, {0, 0, 3}, {1, 0, 0}}},
        FactoredCase{"later_zero_diagonal", 1, 3, {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}},
        FactoredCase{"singular", 1, 3, {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}},
        FactoredCase{"cancellation_cut", 1, 2, {{1, 1}, {1, 1 + pow2(-45)}}},
        FactoredCase{"first_index_above_one", 2, 4, {{0, 1, 1}, {3, 0, 1}, {1, 1, 0}}},
        FactoredCase{"one_unknown", 1, 1, {{3}}},
        // Rows 1 and 2 exchange; back in row 1 the remainder 2^-50 is cut against that row's own
        // |b| = 1, not against the 2^-60 of the row it changed places with.
        FactoredCase{"row_scale_follows_its_row", 1, 3, {{0, 1, 0}, {2, 0, 1}, {0, 0, 1}}, {pow2(-60), 1.0, 1.0 - pow2(-50)}}),
    [](const ::testing::TestParamInfo<FactoredCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv::testing
