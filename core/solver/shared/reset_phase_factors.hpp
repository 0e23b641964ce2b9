// The ionic liquids' phase factors of a final state set back to 1, for the next calculation.
#pragma once

namespace qv {

// Every ionic liquid back to factor 1, with its vacancy end members' row entries divided by the
// factor they carry: a calculation continued from this one (TQCEN, the mapping and target steps)
// keeps the rows, and the model scales them again from the factor it finds. The solver calls it
// after the result step has read the factors.
void reset_phase_factors();

}  // namespace qv
