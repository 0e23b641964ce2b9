// Reset of the equilibrium results.
#include "solver/results/equilibrium_results.hpp"

namespace qv {

void reset_equilibrium_results() { equilibrium_results = EquilibriumResults{}; }

}  // namespace qv
