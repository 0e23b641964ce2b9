// The single entry of the equilibrium solver: one calculation request of the calculation driver.
#pragma once

namespace qv {

// mode 1 to 6 as the calling routine (TQCE, TQCEL, TQCEN, TQCENL, TQMAP, TQMAPL); list_unit the
// LIST unit of the result table. The outcome is CalculationControl::calculation_code.
void calculate_equilibrium(int mode, int list_unit);

// The incoming amount each condition applied in the equilibrium just calculated (mol), for the
// results and the result table.
void record_incoming_amounts();

}  // namespace qv
