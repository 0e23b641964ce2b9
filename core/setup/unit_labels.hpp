// Unit labels, amount factors and the conversions between user units and internal units.
#pragma once

#include <cstdint>

namespace qv {

// Whether the caller's amount unit could be kept.
enum class AmountUnit { kept, refused };

// Derives the unit labels and headings and, with data read, the per-slot amount factors and
// the aqueous solvent factors. Falls back from a mass unit to mol when a constituent has no
// mass, and then returns `refused`.
[[nodiscard]] AmountUnit set_unit_labels(bool data_read);

// Codes 1-6 (Cp, H, S, G, V, P): internal = user x factor; codes 7-12 the reciprocals.
[[nodiscard]] double unit_factor(std::int32_t code);

// Direction 1 user unit to K, 2 K to user unit, other: a difference from user unit to K.
[[nodiscard]] double convert_temperature(double value, std::int32_t direction);

}  // namespace qv
