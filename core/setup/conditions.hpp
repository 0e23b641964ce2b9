// Conditions on constituents and system components, and the streams they belong to.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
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
    OneBased<ConditionKind, kMaxConditions> kind;
    std::int32_t condition_count = 0;
    // Written by the solver: the value in its own units (amounts in the phase's internal units,
    // potentials as mu/RT); after a successful minimisation the potential conditions hold the
    // amount they supplied.
    OneBased<double, kMaxConditions> internal_value;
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

extern ConditionList& condition_list;
extern StreamTable& stream_table;

inline bool is_amount_condition(int i)
{
    return gives_amount(condition_list.kind[i]);
}

// Condition number of every system-level condition and target; TQREMC accepts and ignores it.
inline constexpr std::int32_t kSystemConditionNumber = kMaxSlots + 1;

// Stores a system-level condition (P, VT, T) or a target by `k`, the position of `option`'s
// keyword in table 4. Errors 201, 203, 401, 402, 403; a refused call changes nothing.
[[nodiscard]] bool set_condition(std::int32_t k, std::string_view option, std::int32_t indexp, std::int32_t indexc,
                                 double val, std::int32_t* info);

// Modes of check_condition_slot and check_stream_condition: how indexp is read. With
// kSlotComponentOrConstituent an indexp <= 0 names a system component; with kSlotConstituentOnly
// indexp always names a phase.
enum class SlotMode { component_or_constituent, constituent_only };
inline constexpr SlotMode kSlotComponentOrConstituent = SlotMode::component_or_constituent;
inline constexpr SlotMode kSlotConstituentOnly = SlotMode::constituent_only;

// Validates the indexes of a constituent-level condition and returns its slot: mode
// kSlotComponentOrConstituent takes a system component when indexp <= 0, kSlotConstituentOnly
// always reads indexp as a phase. Errors 401, 402, 403, 514.
[[nodiscard]] bool check_condition_slot(SlotMode mode, std::int32_t indexp, std::int32_t indexc,
                                        std::int32_t* slot, std::int32_t* info);

// Finds the condition of (slot, stream) or appends one (error 405 when the list is full), and
// initialises it as one of `kind` (kCondition...); its value is left to the caller.
[[nodiscard]] bool register_condition(std::int32_t slot, std::int32_t stream, ConditionKind kind, std::int32_t* position,
                                      std::int32_t* info);

// Removes the condition at `position`: the last condition moves into its place.
void remove_condition_entry(std::int32_t position);

// Both of the above for the current stream.
[[nodiscard]] bool check_stream_condition(SlotMode mode, std::int32_t indexp, std::int32_t indexc, ConditionKind kind,
                                          std::int32_t* slot, std::int32_t* position, std::int32_t* info);

// check_stream_condition in mode kSlotConstituentOnly for the varied or mapped condition of a
// calculation option. Before any condition or stream exists it files the condition as TQSETC
// files a global one, input mode included: the solver reads that mode to tell its given-volume
// search apart, which an unmarked condition would leave failing every trial.
[[nodiscard]] bool check_varied_condition(std::int32_t indexp, std::int32_t indexc, ConditionKind kind,
                                          std::int32_t* slot, std::int32_t* position, std::int32_t* info);

}  // namespace qv
