// The calling-order state of the exported routines and the interface defaults they reset.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

// How far the calling order has come; later stages compare greater.
enum class InterfaceStage : std::int32_t { not_initialised, initialised, data_read };
// What the loaded data have been through.
enum class DataStage : std::int32_t { none, read, calculated };
// Whether the results records hold the last calculation's results (valid is zero, as at load).
enum class ResultState : std::int32_t { valid, none_valid, stream_properties_only };
// The form of the next data-file read.
enum class DataFileForm : std::int32_t { ascii, binary };

// Process-wide; zero at load, never freed.
struct InterfaceState {
    InterfaceStage stage = InterfaceStage::not_initialised;
    DataStage data_stage = DataStage::none;
    ResultState result_state = ResultState::valid;
    // The solver's state is a stream's inner equilibrium, every phase but the stream's left out
    // of it: a continued calculation starts afresh, as after a failed one.
    bool inner_state_left = false;
    DataFileForm reader_form = DataFileForm::ascii;
    char status_keyword = ' ';       // status character of the last status keyword matched
    std::int32_t datafile_unit = 0;  // unit of the last ASCII data-file read successfully
    std::uint32_t datafile_reads = 0;  // reads begun since load: tells one system from the next
};

extern InterfaceState& interface_state;

// Modes of reset_interface_defaults.
enum class InterfaceReset { everything, target_only };
inline constexpr InterfaceReset kResetAll = InterfaceReset::everything;
inline constexpr InterfaceReset kResetTargetOnly = InterfaceReset::target_only;  // only removes the target

// Gives the interface records their defaults.
void reset_interface_defaults(InterfaceReset mode);

}  // namespace qv
