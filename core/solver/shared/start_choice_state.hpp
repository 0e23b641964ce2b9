// The start choice's record of the bases it has tried and the constituents it has barred.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

inline constexpr int kStartChoiceHistory = 7;  // basis texts a start choice remembers

// One basis text: the basis constituent of each mass-balance row (4-character fields compared
// as a set).
struct BasisText {
    OneBased<std::int32_t, kMaxComponents> field;
};

// Filled afresh by every start choice; nothing in it has meaning between calculations.
struct StartChoiceState {
    OneBased<BasisText, kStartChoiceHistory> history;
    int history_count = 0;
    OneBased<std::int32_t, kMaxSlots> barred;
    int barred_count = 0;
    OneBased<bool, kMaxSlots> electron_marked;
};

extern StartChoiceState& start_choice_state;

}  // namespace qv
