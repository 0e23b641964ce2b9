// Constituent codes of one calculation: statuses, zero-amount components, special phases, targets.
#pragma once

namespace qv {

// From the initial codes (or, with from_notes, from the phase notes on) to the target checks.
// after_restore: the zero-amount components were just restored; they are not dropped again.
// Leaves kCalcTargetCannotForm in CalculationControl::calculation_code when the target phase cannot form.
void classify_constituents(bool from_notes, bool after_restore);

}  // namespace qv
