// The working loop of the Gibbs-energy minimiser: outer iterations over assemblages, inner steps.
#pragma once

#include "solver/iterations/solve_minimisation_step.hpp"

namespace qv {

// Runs the minimisation from the prepared basis, assemblage and amounts. `start` is fresh
// after a fresh start or a restart of the driver. The outcome is left in
// CalculationControl::calculation_code: kCalcDone converged, kCalcUnstable converged after a
// slow end (the amounts were still moving), kCalcNotObtained no further trial assemblage (or a
// miscibility-gap copy kept gaining), kCalcIterationsExhausted the outer iterations were exhausted.
void run_minimisation_iterations(StepStart start);

}  // namespace qv
