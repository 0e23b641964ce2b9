// Component basis of the minimiser: basis matrix, unit-row completion and re-expression.
#include "solver/start/copy_component_matrix.hpp"

#include <cmath>

#include "setup/conditions.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

// B is held in the Newton matrix, apart from the linear solver's matrix, which every rank trial
// refills.
double& basis(int i, int k) { return iteration_work.newton_matrix(i, k); }

// Rank of the leading i x i block of B with row i replaced by the unit vector of component c.
int rank_with_unit_row(int i, int c)
{
    LinearSolverWork& w = linear_solver_work;
    for (int r = 1; r < i; ++r) {
        for (int k = 1; k <= i; ++k) w.a(r, k) = basis(r, k);
    }
    for (int k = 1; k <= i; ++k) w.a(i, k) = k == c ? 1.0 : 0.0;
    return test_matrix_rank(i, i);
}

bool carries_incoming_amount(int slot)
{
    // True when some condition on this slot has a kind that gives an amount; the caller then keeps
    // the slot's tiny coefficients.
    const ConditionList& c = condition_list;
    for (int i = 1; i <= c.condition_count; ++i) {
        if (c.slot[i] == slot && gives_amount(c.kind[i])) return true;
    }
    return false;
}

}  // namespace

void copy_component_matrix(int nf, int nr)
{
    AssemblageState& s = assemblage_state;
    for (int i = 1; i <= nf; ++i) {
        // Copied out first, because the last loop overwrites the compositions of the basis species
        // too.
        for (int k = 1; k <= nr; ++k) basis(i, k) = s.a(s.basis_species[i], k);
    }
    if (nf < nr) {
        for (int i = nf + 1; i <= nr; ++i) {
            for (int k = 1; k <= nr; ++k) basis(i, k) = 0.0;
        }
        for (int i = nf + 1; i <= nr; ++i) {
            bool contained = false;
            // Only the given rows are searched; if none holds component i, its own unit row is
            // taken without a rank trial.
            for (int r = 1; r <= nf; ++r) contained = contained || basis(r, i) != 0.0;
            if (!contained) {
                basis(i, i) = 1.0;
                continue;
            }
            int chosen = 0;
            int best_rank = -1;
            for (int c = 1; c <= i; ++c) {
                // The first c reaching full rank wins, otherwise the first with the highest rank.
                // With row 1 = (1, 1) and i = 2, c = 1 already gives rank 2, so row 2 becomes (1,
                // 0).
                const int rank = rank_with_unit_row(i, c);
                if (rank == i) {
                    chosen = c;
                    break;
                }
                if (rank > best_rank) {
                    best_rank = rank;
                    chosen = c;
                }
            }
            basis(i, chosen) = 1.0;
        }
    }
    if (nr < 1) return;
    LinearSolverWork& w = linear_solver_work;
    // One elimination of the transposed basis serves every slot's right-hand side.
    for (int k = 1; k <= nr; ++k) {
        for (int i = 1; i <= nr; ++i) w.a(k, i) = basis(i, k);
    }
    LinearFactors factors;
    factor_linear_system(w, factors, 1, nr);
    for (int j = 1; j <= system_counts.last_component_slot; ++j) {
        // Solves sum over i of x(i) * B(i, k) = a(j, k). With B rows (1, 1) and (1, 0), a slot (3,
        // 1) becomes (1, 2).
        for (int k = 1; k <= nr; ++k) w.b(k) = s.a(j, k);
        solve_factored_system(w, factors);
        const bool keep_small = carries_incoming_amount(j);
        for (int i = 1; i <= nr; ++i) {
            double x = w.solution[i];
            // Clears rounding residue, since other code tests coefficients against exactly 0.
            if (!keep_small && x != 0.0 && std::fabs(x) <= 1e-7) x = 0.0;
            s.a(j, i) = x;
        }
    }
}

}  // namespace qv
