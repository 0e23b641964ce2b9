// The single entry of the equilibrium solver: one calculation request of the calculation driver.
#pragma once

#include "platform/codes.hpp"

namespace qv {

// What is left to do once the result table of a reported equilibrium has been written.
enum class AfterTable {
    nothing,
    map_end_point,  // finish_map_end_point with the entry code
    map_boundary,   // the end of a continuation call of a map
};

// The outcome of one calculation request. The solver writes nothing: when `reported`, the
// caller writes the result table (in the listing modes) and then calls complete_calculation,
// which may still calculate and change the code.
struct CalculationOutcome {
    CalculationCode code;   // CalculationControl::calculation_code as the calculation left it
    bool reported = false;  // an equilibrium to report, its incoming amounts recorded
    AfterTable after_table = AfterTable::nothing;
    CalculationCode entry_code;  // the calculation code the request came with
};

// mode: a calculation mode kRun... of codes.hpp, as the calling routine.
[[nodiscard]] CalculationOutcome calculate_equilibrium(RunMode mode);

// The given volume's state after its solve at the given temperature, p the pressure that solve
// left (0 where no gas formed): where it failed, misses the volume or holds no gas, the pressure
// that fills the volume is searched over equilibria at given pressures. False, with the code
// set, where the condensed phases alone already fill the volume.
[[nodiscard]] bool fill_given_volume(double p);

// The volume of a trial just solved without failing, alone (a search reads no other result), into
// CalculationControl::total_volume.
void form_trial_volume();

// A given-volume trial after its solve: where it succeeded, its volume alone. Returns the pressure
// the solve left for fill_given_volume, and stands at 1 bar where that was 0.
[[nodiscard]] double take_trial_volume();

// The rest of a reported calculation, after its table. The outcome is then
// CalculationControl::calculation_code.
void complete_calculation(const CalculationOutcome& outcome);

// The incoming amount each condition applied in the equilibrium just calculated (mol), for the
// results and the result table.
void record_incoming_amounts();

}  // namespace qv
