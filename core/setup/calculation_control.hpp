// State of the calculation being set up or run, and the phase-mapping settings.
#pragma once

#include <cstdint>

#include "platform/codes.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

// What a target search or a map varies; `amounts`: the amounts or potentials given with
// intervals, through the amount parameter.
enum class TargetVariable : std::int32_t { none = 0, pressure = 1, volume = 2, temperature = 3, amounts = 4 };

// Pressure, volume or temperature rather than the amounts.
constexpr bool is_state_variable(TargetVariable v)
{
    return v == TargetVariable::pressure || v == TargetVariable::volume || v == TargetVariable::temperature;
}

struct CalculationControl {
    double target_parameter = 0.0;  // 0..1, position of a varied amount between its limits
    double pressure = 0.0;          // bar
    double rt = 0.0;                // R T, J/mol
    double temperature = 0.0;       // K
    double volume = 0.0;            // given total volume, dm3; 0 when the pressure is given
    double total_volume = 0.0;      // volume after a calculation, dm3
    double target_value = 0.0;
    Target target;
    InputMode input_mode;
    TargetVariable target_variable = TargetVariable::none;
    std::int32_t target_index = 0;     // phase or constituent of the target
    CalculationCode calculation_code;
    // Work fields of the solver.
    std::int32_t potential_condition_count = 0;  // conditions of kind 3 and above
    std::int32_t phase_count_limit = 0;          // left by the minimiser; -1 marks restored zero-amount rows

    // At the user's own conditions: not a trial of a target's, a given volume's or a map's search,
    // which each solve a dozen or more equilibria.
    bool plain() const { return target.is(TargetKind::none) && target_variable == TargetVariable::none && volume <= 0.0; }
};

struct MappingSettings {
    double mapping_end = 0.0;                     // bar or dm3
    double mapping_start = 0.0;                   // bar or dm3
    double mapping_ratio = 0.0;                   // end / start of a pressure mapping, else 1
    double mapping_end_temperature = 0.0;         // K
    double mapping_start_temperature = 0.0;       // K
    double mapping_temperature_difference = 0.0;  // K, end - start
    FixedText<12> amount_heading;                 // " AMOUNT/mol " ...
    FixedText<15> pressure_heading;               // "   PRESSURE/bar" ...
};

extern CalculationControl& calculation_control;
extern MappingSettings& mapping_settings;

}  // namespace qv
