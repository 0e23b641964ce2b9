// One Gibbs-energy minimisation at the conditions that solve_equilibrium has set up.
#pragma once

namespace qv {

// start_mode 1: fresh start; 2: continue from the previous assemblage. Classifies the
// constituents, chooses the component basis and start values, runs the iterations and completes
// activities, phase values and remembered amounts. Outcome in CalculationControl::calculation_code.
void minimise_gibbs_energy(int start_mode);

}  // namespace qv
