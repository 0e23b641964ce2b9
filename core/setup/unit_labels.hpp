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

// Kinds of quantity in user units: energy per degree (Cp, S), energy (H, G), volume, pressure.
enum class UnitKind { energy_per_degree, energy, volume, pressure };

// internal = user x user_to_internal(kind).
[[nodiscard]] double user_to_internal(UnitKind kind);

// user = internal x internal_to_user(kind), the reciprocal of user_to_internal.
[[nodiscard]] double internal_to_user(UnitKind kind);

// The unit kind of the extensive property at position `property` (properties/property_positions.hpp).
[[nodiscard]] UnitKind property_unit(int property);

enum class TemperatureConversion {
    to_kelvin,             // a temperature in the user's unit to K
    to_user,               // a temperature in K to the user's unit
    difference_to_kelvin,  // a temperature difference in the user's unit to K
};

[[nodiscard]] double convert_temperature(double value, TemperatureConversion conversion);

}  // namespace qv
