// Clears the amounts, fractions, activities and partial properties of every phase.
#pragma once

namespace qv {

// Also called by the calculation driver after a failed calculation.
void clear_phase_amounts();

}  // namespace qv
