// The shift of a zero-based Python index to the core's one-based one.
#pragma once

#include <cstdint>

namespace qv::basic {

// -1 becomes 0 (the phase itself, the whole system or no item), -2 becomes -1 (all items).
// Wraps at the largest int, which has no successor.
inline std::int32_t one_based(std::int32_t index)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

}  // namespace qv::basic
