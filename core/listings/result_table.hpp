// The result table of the listing calculation modes.
#pragma once

#include <cstdint>

#include "platform/fixed_text.hpp"

namespace qv {

inline constexpr int kJoinedLabelWidth = 32;

// Writes the whole table of the calculation just finished on `unit`. Leaves the display values,
// orders and keys in EquilibriumResults; sets a " SUBO" phase activity within 1e-10 of 1 to 1
// and divides the activities of constituents of " IDBS " phases (not the gas) by the pressure.
void write_result_table(std::int32_t unit);

// Whether join_names marks the label "*".
enum class LabelMark { plain, marked };

// The label of constituent j in the incoming-amount block.
void join_names(FixedText<kJoinedLabelWidth>& label, std::int32_t j, LabelMark mark);

}  // namespace qv
