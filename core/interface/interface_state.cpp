// Storage of the interface records, TQINI, TQVERS and the reset of the interface defaults.
#include "setup/interface_state.hpp"

#include "data/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "interface/frame.hpp"
#include "messages/io_settings.hpp"
#include "listings/listing_work.hpp"
#include "messages/message_buffer.hpp"
#include "setup/unit_settings.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_model_work.hpp"
#include "models/solution_model_state.hpp"
#include "properties/cp_form_data.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "quorvin/tq.h"
#include "solver/assemblage/assemblage_state.hpp"
#include "solver/results/equilibrium_results.hpp"
#include "solver/iterations/iteration_work.hpp"
#include "solver/iterations/linear_solver.hpp"
#include "solver/iterations/minimiser_work.hpp"
#include "solver/results/result_work.hpp"
#include "solver/iterations/system_totals.hpp"
#include "solver/targets/target_search_state.hpp"

namespace qv {

InterfaceState interface_state;
IoSettings io_settings;
UnitSettings unit_settings;
MessageBuffer message_buffer;
TextLineBuffer text_line_buffer;
NameWorkBuffer name_work_buffer;
CalculationControl calculation_control;
MappingSettings mapping_settings;
ConditionList condition_list;
StreamTable stream_table;
CalculationOptions calculation_options;
TargetLimits target_limits;
SavedCalculationState saved_calculation_state;

void reset_interface_defaults(std::int32_t mode)
{
    calculation_control.target_kind = kTargetNone;
    calculation_control.target_variable = 0;
    calculation_control.target_index = 0;
    if (mode == -2) return;

    io_settings.plot_unit = 6;
    io_settings.file_unit = 10;
    io_settings.error_unit = 6;
    io_settings.list_unit = 6;
    io_settings.language = 1;

    saved_calculation_state.save_count = 0;

    calculation_control.temperature = 1000.0;
    calculation_control.volume = 0.0;
    calculation_control.pressure = 1.0;
    calculation_control.rt = 0.0;

    mapping_settings.mapping_ratio = 1.0;
    mapping_settings.mapping_temperature_difference = 0.0;

    constexpr double kDefaultLimits[kTargetLimitCount] = {1e-50, 1e7, 1e-7, 1e50, 298.15, 6000.0};
    for (int i = 1; i <= kTargetLimitCount; ++i) {
        target_limits.limit[i] = kDefaultLimits[i - 1];
        target_limits.default_limit[i] = kDefaultLimits[i - 1];
    }

    unit_settings.pressure_unit = 0;
    unit_settings.volume_unit = 0;
    unit_settings.temperature_unit = 0;
    unit_settings.energy_unit = 0;
    unit_settings.amount_unit = 0;

    stream_table.stream_pressure[1] = -1.0;  // no stream defined since the reset

    calculation_options.electron_constraint = 0;
    calculation_options.electron_component.fill(0);
    calculation_options.stream_properties = -1;

    set_unit_labels();
}

void reset_calculation_records()
{
    reset_equilibrium_results();
    reset_system_totals();
    reset_partial_properties();
    reset_species_property_work();
    cp_form_data = CpFormData{};
    reset_solution_model_state();
    reset_excess_model_work();
    composition_range_markers = CompositionRangeMarkers{};
    reset_iteration_work();
    reset_minimiser_work();
    reset_assemblage_state();
    reset_target_search_state();
    reset_result_work();
    linear_solver_work = LinearSolverWork{};
    listing_work = ListingWork{};

    auto& control = calculation_control;
    control.target_parameter = 0.0;
    control.total_volume = 0.0;
    control.target_value = 0.0;
    control.calculation_code = 0;
    control.potential_condition_count = 0;
    control.phase_count_limit = 0;

    auto& mapping = mapping_settings;
    mapping.mapping_end = 0.0;
    mapping.mapping_start = 0.0;
    mapping.mapping_ratio = 1.0;
    mapping.mapping_end_temperature = 0.0;
    mapping.mapping_start_temperature = 0.0;
    mapping.mapping_temperature_difference = 0.0;
}

void reset_conditions_and_streams()
{
    condition_list = ConditionList{};
    stream_table = StreamTable{};
    stream_table.stream_pressure[1] = -1.0;  // no stream defined
    calculation_control.input_mode = 0;
}

}  // namespace qv

extern "C" QV_API void TQINI(int32_t* INFO)
{
    using namespace qv;
    interface_state.routine_name.assign("TQINI");
    reset_interface_defaults(0);
    reset_calculation_records();
    interface_state.reader_mode = 1;
    interface_state.state_word = 1;
    interface_state.result_flag = 1;
    *INFO = 0;
}

extern "C" QV_API void TQVERS(int32_t* VERSION, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQVERS", StateNeed::initialised, INFO)) return;
    *VERSION = kCoreVersion;
}
