// Reference values at 298.15 K and 1 bar, which the property evaluation of the calculation's
// records provides: T, P and RT are moved there and put back.
#include "solver/results/reference_values.hpp"

#include "data/data_model.hpp"
#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "setup/calculation_control.hpp"

namespace qv {

void set_reference_values()
{
    auto& control = calculation_control;
    const double pressure = control.pressure;
    const double rt = control.rt;
    const double temperature = control.temperature;
    control.pressure = 1.0;
    control.temperature = 298.15;
    control.rt = evaluation_state.gas_constant * 298.15;
    evaluation_state.evaluation_pressure = 1.0;
    evaluation_state.evaluation_temperature = 298.15;
    auto& reference = reference_state_data.reference_value;
    for (int g = system_counts.first_phase; g <= system_counts.condensed_group; ++g) {
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_gibbs_constituent[g]; ++j) {
            const int magnitude = species_thermo_data.type_magnitude[j];
            if (magnitude < 73 || magnitude > 96) continue;
            for (int i = 1; i <= 3; ++i) reference(j, i) = 0.0;
            // A constituent whose evaluation is refused keeps reference values of 0.
            if (compute_partial_properties(PropertyList::no_volume, j, j, CompositionMode::standard_state) != ModelStatus::ok)
                continue;
            const double t = control.temperature;
            reference(j, 1) = partial_properties.cp[j] * t;
            reference(j, 2) = partial_properties.enthalpy[j] * t;
            reference(j, 3) = partial_properties.entropy[j] * t;
        }
    }
    control.temperature = temperature;
    control.pressure = pressure;
    control.rt = rt;
}

}  // namespace qv
