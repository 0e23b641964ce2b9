// The mass balance of a converged state closed by the least change of its present amounts.
#pragma once

namespace qv {

// The minimiser converges with its free rows holding their totals to 1e-9 of their sum, but a
// state may end short of that and still be taken (its balance iterations spent, or a seeded
// minimisation of the lowest-state search whose held traces took the steps), up to 1e-6. Such a
// state's present amounts take the least change, in the sum of dn_j^2 / n_j, that holds the free
// rows: dn_j = n_j sum_k a_jk lambda_k with (A N A^T) lambda = the rows' defects, the
// minimiser's own step for the balance at fixed potentials (the curvature of ideal mixing). The
// change is of the order of the defect, so the potentials move by as little. A few steps take
// the defect to rounding; the amounts are kept only where they hold the rows closer and stay
// positive. Returns whether they changed. A state whose defects all lie below `from_defect` of
// the sum of the totals (by default the minimiser's own convergence) is left as it is.
[[nodiscard]] bool balance_free_rows(double from_defect = 1e-9);

}  // namespace qv
