// Configuration of calculations, target limits and saved equilibrium amounts.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

struct CalculationOptions {
    bool electron_constraint = false;  // true once a component is marked as electron
    OneBased<bool, kMaxComponents> electron_component;  // true marked
    bool stream_properties = false;  // evaluate stream properties
};

// PLOW, PHIGH, VLOW, VHIGH, TLOW, THIGH in bar, dm3 and K.
inline constexpr int kTargetLimitCount = 6;
struct TargetLimits {
    OneBased<double, kTargetLimitCount> limit;
    OneBased<double, kTargetLimitCount> default_limit;  // copy taken at the reset
};

struct SavedCalculationState {
    OneBased2<double, kMaxSavedAmounts, kMaxConstituents> saved_amount;  // mol
    std::int32_t save_count = 0;
    OneBased<FixedText<kStreamNameWidth>, kMaxSaveNames> save_name;
    // The data-file read each save was taken under: amounts of another system are not restored.
    OneBased<std::uint32_t, kMaxSaveNames> save_read;
};

extern CalculationOptions& calculation_options;
extern TargetLimits& target_limits;
extern SavedCalculationState& saved_calculation_state;

}  // namespace qv
