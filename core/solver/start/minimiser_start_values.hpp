// Start values of a minimisation: basis constituents and amounts, potentials, compositions, bounds.
#pragma once

namespace qv {

// What the start choice asks of the minimiser driver.
enum class StartOutcome {
    ready,          // basis, amounts and potentials are set
    restart_setup,  // set the minimisation up again from the electron option on
    pressure_zero,  // constant volume with no gas in the basis: finish without iterating
    failed,         // kCalcMassBalanceUnsolved left in CalculationControl::calculation_code
};

// Per pass: marks set by the electron-component option (cleared when the pass starts).
void apply_electron_option();

// Potentials of the rows fixed by potential conditions at a given pressure.
void set_potential_row_potentials();

// Representative constituents, the start choice, small amounts, code-5 basis constituents and
// the check of the component totals. first_pass: code-5 constituents count as candidates; the
// start choice clears it.
[[nodiscard]] StartOutcome choose_start_values(bool& first_pass);

// After the final basis: potentials from the basis amounts, start compositions of the mixture
// phases, the pure condensed start amounts and the constituent bounds.
void complete_start_values(bool fresh_or_restart, bool use_remembered);

}  // namespace qv
