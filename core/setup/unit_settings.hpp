// The caller's units of measure, their labels and the per-slot amount factors.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

struct UnitSettings {
    // Zero-based positions in the unit lists: bar atm Pa kPa psi torr; dm3 cm3 m3 ft3 in3;
    // K C F; J cal Btu kWh; mol gram kg tonne lb.
    std::int32_t pressure_unit = 0;
    std::int32_t volume_unit = 0;
    std::int32_t temperature_unit = 0;
    std::int32_t energy_unit = 0;
    std::int32_t amount_unit = 0;

    FixedText<4> pressure_label;            // "bar ", " Pa ", "torr", ...
    std::int32_t pressure_label_first = 0;  // significant columns of the label
    std::int32_t pressure_label_last = 0;
    FixedText<3> volume_label;              // "dm3", " m3", ...
    std::int32_t volume_label_first = 0;
    FixedText<1> temperature_letter;        // K, C or F
    FixedText<3> energy_label;              // " J ", "cal", "Btu", "kWh"
    std::int32_t energy_label_first = 0;
    std::int32_t energy_label_last = 0;
    FixedText<7> entropy_label;             // energy label and ".K-1" or ".F-1"
    FixedText<5> amount_label;              // " mol ", " gram", "  kg ", "tonne", "  lb "
    std::int32_t amount_label_first = 0;
    std::int32_t amount_label_last = 0;

    OneBased<double, kMaxSlots> amount_factors;  // user amount of one mole of each slot
};

extern UnitSettings& unit_settings;

}  // namespace qv
