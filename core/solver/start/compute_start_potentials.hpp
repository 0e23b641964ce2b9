// Component potentials from the chemical potentials of the rows' basis constituents.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// amounts: the amount of each row's basis constituent (mol). Leaves the potential mu/RT of every
// component row in LinearSolverWork::solution; a row whose final pivot is 0 keeps its value.
void compute_start_potentials(const OneBased<double, kMaxComponents>& amounts);

}  // namespace qv
