// TQINI, TQVERS and the reset of the interface defaults.
#include "setup/interface_state.hpp"

#include "setup/unit_labels.hpp"
#include "interface/core_state.hpp"
#include "interface/frame.hpp"
#include "messages/message_buffer.hpp"
#include "quorvin/tq.h"

namespace qv {

// Puts the interface settings back to their defaults, starts the library and answers its version.
// TQINI runs the full reset, then clears the calculation state of the core, and marks the stage as
// initialised last. A reset with kResetTargetOnly ends after the target fields, so units,
// conditions and limits keep their values.
void reset_interface_defaults(InterfaceReset mode)
{
    calculation_control.target = {.kind = TargetKind::none};
    calculation_control.target_variable = TargetVariable::none;
    calculation_control.target_index = 0;
    if (mode == kResetTargetOnly) return;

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
    // The limit tables count from 1 and the constant array from 0: entry 5 takes
    // kDefaultLimits[4], 298.15.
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

    calculation_options.electron_constraint = false;
    calculation_options.electron_component.fill(false);
    calculation_options.stream_properties = true;

    // The amount unit was just set to mol, which is always kept.
    (void)set_unit_labels(interface_state.stage >= InterfaceStage::data_read);
}

}  // namespace qv

extern "C" QV_API void TQINI(int32_t* INFO)
{
    using namespace qv;
    // TQINI sets the routine name itself because it does not pass through enter_routine, which the
    // other routines use to check the stage.
    report_context.routine_name.assign("TQINI");
    // Runs while stage still has its value from before this call, and the unit labels are set
    // according to that value.
    reset_interface_defaults(kResetAll);
    reset_core_state(StatePart::calculation);
    interface_state.reader_form = DataFileForm::binary;
    interface_state.stage = InterfaceStage::initialised;
    interface_state.result_state = ResultState::none_valid;
    *INFO = 0;
}

extern "C" QV_API void TQVERS(int32_t* VERSION, int32_t* INFO)
{
    using namespace qv;
    // On refusal VERSION stays unwritten.
    if (!enter_routine("TQVERS", StateNeed::initialised, INFO, OwedProperties::keep)) return;
    *VERSION = kCoreVersion;
}
