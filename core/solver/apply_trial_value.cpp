// Applying the trial value of a target search or a phase map to its variable.
#include "solver/apply_trial_value.hpp"

#include <cmath>

#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

// Writes the search's one trial number to the variable being varied; pressure, volume and the
// amount parameter arrive as logarithms, so exp keeps them from turning negative.
void apply_trial_value()
{
    CalculationControl& c = calculation_control;
    const double u = target_search_state.trial_value;
    switch (c.target_variable) {
    case TargetVariable::pressure: c.pressure = std::exp(u); break;
    case TargetVariable::volume: c.volume = std::exp(u); break;
    case TargetVariable::temperature: c.temperature = u; break;
    case TargetVariable::amounts: {
        const double x = std::exp(u);
        c.target_parameter = x;
        ConditionList& list = condition_list;
        for (int i = 1; i <= list.condition_count; ++i) {
            // Start 1, interval 2 and trial value 0 give x = 1 and a saved value of 3; an interval
            // of zero marks a fixed condition.
            if (list.target_interval[i] != 0.0) list.saved_value[i] = list.start_value[i] + x * list.target_interval[i];
        }
        break;
    }
    default: break;
    }
}

}  // namespace qv
