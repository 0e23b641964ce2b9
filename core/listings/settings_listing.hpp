// The settings listing of TQSHOW and the pressure, volume and temperature lines it shares with the
// result table.
#pragma once

#include <cstdint>

namespace qv {

// Each writes one line such as " P = 1 bar" on `unit` and leaves it in TextLineBuffer. The
// searched variable of a target calculation is marked with "*". No record but the line changes.
void format_pressure_line(std::int32_t unit);
void format_volume_line(std::int32_t unit);
void format_temperature_line(std::int32_t unit);

// Writes the present settings on the LIST unit; error 102 when the unit cannot be written.
void write_settings_listing(std::int32_t* info);

}  // namespace qv
