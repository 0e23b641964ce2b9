// Reset of the minimiser's phase assemblage.
#include "solver/assemblage/assemblage_state.hpp"

namespace qv {

void reset_assemblage_state() { assemblage_state = AssemblageState{}; }

}  // namespace qv
