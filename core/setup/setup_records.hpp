// The set-up records as one part of the core state: what the caller chose before a calculation.
#pragma once

#include "messages/io_settings.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"

namespace qv {

// The conditions and streams of one system: a new data-file starts them empty.
struct ConditionRecords {
    ConditionList condition_list;
    StreamTable stream_table;
};

struct SetupRecords {
    InterfaceState interface_state;
    IoSettings io_settings;
    UnitSettings unit_settings;
    CalculationControl calculation_control;
    MappingSettings mapping_settings;
    ConditionRecords conditions;
    CalculationOptions calculation_options;
    TargetLimits target_limits;
    SavedCalculationState saved_calculation_state;
};

}  // namespace qv
