// One Gibbs-energy minimisation at the conditions that solve_equilibrium has set up.
#pragma once

#include "platform/codes.hpp"

namespace qv {

// start_mode kStartFresh or kStartContinue (from the previous assemblage). Classifies the
// constituents, chooses the component basis and start values, runs the iterations and completes
// activities, phase values and remembered amounts. Outcome in CalculationControl::calculation_code.
void minimise_gibbs_energy(StartMode start_mode);

}  // namespace qv
