// The working loop of the Gibbs-energy minimiser: outer iterations over assemblages, inner steps.
#pragma once

namespace qv {

// Runs the minimisation from the prepared basis, assemblage and amounts. iteration_mode is 1
// after a fresh start or a restart of the driver, 2 otherwise. The outcome is left in
// CalculationControl::calculation_code: 0 converged, -2 converged after a slow end (the
// amounts were still moving), 1 no further trial assemblage (or a miscibility-gap copy kept
// gaining), 2 the outer iterations were exhausted.
void run_minimisation_iterations(int iteration_mode);

}  // namespace qv
