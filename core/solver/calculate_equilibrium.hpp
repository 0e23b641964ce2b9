// The single entry of the equilibrium solver: one calculation request of the calculation driver.
#pragma once

namespace qv {

// Parts of a request that this build leaves to the searches and listings still to come. The
// solver reports them instead of running without them; the driver refuses the request.
enum class CalculationOutcome {
    done,                 // the outcome is CalculationControl::calculation_code
    needs_target_search,  // a target, or the pressure search of a given volume
    needs_phase_map,      // a call of a phase map
    needs_result_table,   // a listing mode after a successful calculation
};

// mode 1 to 6 as the calling routine (TQCE, TQCEL, TQCEN, TQCENL, TQMAP, TQMAPL); list_unit the
// LIST unit of the result table.
[[nodiscard]] CalculationOutcome calculate_equilibrium(int mode, int list_unit);

}  // namespace qv
