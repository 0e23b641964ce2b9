// Conditions on constituents and system components, and the streams they belong to.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

struct ConditionList {
    OneBased<double, kMaxConditions> start_value;
    OneBased<double, kMaxConditions> saved_value;
    OneBased<double, kMaxConditions> value;  // mol (kind 1), unconverted potential or activity
    OneBased<double, kMaxConditions> end_value;
    OneBased<double, kMaxConditions> mapping_interval;
    OneBased<double, kMaxConditions> target_interval;
    OneBased<std::int32_t, kMaxConditions> slot;  // constituent or component slot
    OneBased<std::int32_t, kMaxConditions> kind;  // 1 incoming amount, 4 potential, 5 activity
    std::int32_t condition_count = 0;
};

using StreamName = FixedText<kStreamNameWidth>;

struct StreamTable {
    OneBased<double, kMaxConditions> incoming_amount;  // mol applied by the last calculation
    OneBased<std::int32_t, kMaxConditions> condition_stream;
    std::int32_t stream_count = 0;
    OneBased<double, kMaxStreams> stream_pressure;     // bar; slot 1 is -1 after the reset
    OneBased<double, kMaxStreams> stream_temperature;  // K
    std::int32_t current_stream = 0;
    OneBased<StreamName, kMaxStreams> stream_name;
};

extern ConditionList condition_list;
extern StreamTable stream_table;

}  // namespace qv
