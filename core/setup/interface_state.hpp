// The calling-order state of the exported routines and the interface defaults they reset.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

// Process-wide; zero at load, never freed.
struct InterfaceState {
    std::int32_t state_word = 0;     // 0 not initialised, 1 initialised, 2 data-file read
    std::int32_t data_flag = 0;      // 1 data read, nothing calculated; 2 calculated
    std::int32_t result_flag = 0;    // 1 no valid result, 0 valid, 2 stream properties only
    std::int32_t reader_mode = 0;    // 0 ASCII, 1 binary
    std::int32_t keyword_index = 0;  // position of the last matched keyword in its table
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
