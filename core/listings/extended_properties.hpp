// Extended properties of the listed phases and the system density, after the result table.
#pragma once

#include <cstdint>

namespace qv {

void write_extended_properties(std::int32_t unit);

}  // namespace qv
