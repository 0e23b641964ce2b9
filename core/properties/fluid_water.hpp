// Pure water of a fluid phase: the density equation of state away from the critical point, the
// scaled critical-region equation close to it.
#pragma once

#include "properties/fluid_eos.hpp"

namespace qv {

struct ModelRecords;

// Root choice of evaluate_fluid_water.
inline constexpr int kWaterFromStart = 1;   // the root reached from water_density
inline constexpr int kWaterLowDensity = 2;  // the lower-density root
inline constexpr int kWaterHighDensity = 3; // the higher-density root

// Modes of evaluate_critical_region_water.
inline constexpr int kCriticalAtDensity = 0;   // at water_density (kg/m3)
inline constexpr int kCriticalCoexistence = 1; // the coexistence state at T

// G/RT, V/RT (dm3/J) and density of water at pressure (MPa) and temperature (K) into
// fluid_eos_work.water_gibbs, water_volume and water_density; the region is decided on the
// evaluation state of s.
void evaluate_fluid_water(const ModelRecords& rec, int mode, double pressure, double temperature, const FluidState& s);

// The scaled critical-region equation at temperature (K): pressure, field, temperature distance
// and, off the coexistence boundary, dP/drho into the near-critical block of fluid_eos_work.
void evaluate_critical_region_water(const ModelRecords& rec, int mode, double temperature);

}  // namespace qv
