// The least Gibbs energy combination of phases of fixed composition that holds given totals.
#pragma once

#include "platform/capacities.hpp"

namespace qv {

// A small linear programme: the rows are at most the system components, the columns at most one
// per phase and constituent. Column j holds content[k][j] of row k per mole and gains gain[j]
// (ln of its activity against the plane of the potentials: 0 on the plane, below 0 above it).
struct Combination {
    static constexpr int kMaxColumns = kMaxPhases + 1;
    int rows = 0;
    int columns = 0;
    double content[kMaxComponents][kMaxColumns + kMaxComponents] = {};
    double total[kMaxComponents] = {};
    double gain[kMaxColumns + kMaxComponents] = {};
    int basis[kMaxComponents] = {};
};

// The amounts of the columns of largest total gain that hold the totals, by the simplex method.
// A share of the totals that no combination holds is left unheld, at a cost far above any gain.
// False when the iterations run out.
bool solve_combination(Combination& c, double* amount);

}  // namespace qv
