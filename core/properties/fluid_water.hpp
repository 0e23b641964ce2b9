// Pure water of a fluid phase: the density equation of state away from the critical point, the
// scaled critical-region equation close to it.
#pragma once

#include "properties/fluid_eos.hpp"

namespace qv {

struct ModelRecords;

// Root choice of evaluate_fluid_water.
enum class WaterRootChoice {
    from_start,    // the root reached from water_density
    low_density,   // the lower-density root
    high_density,  // the higher-density root
};
inline constexpr WaterRootChoice kWaterFromStart = WaterRootChoice::from_start;
inline constexpr WaterRootChoice kWaterLowDensity = WaterRootChoice::low_density;
inline constexpr WaterRootChoice kWaterHighDensity = WaterRootChoice::high_density;

// Modes of evaluate_critical_region_water.
enum class CriticalState {
    at_density,   // at water_density (kg/m3)
    coexistence,  // the coexistence state at T
};
inline constexpr CriticalState kCriticalAtDensity = CriticalState::at_density;
inline constexpr CriticalState kCriticalCoexistence = CriticalState::coexistence;

// G/RT, V/RT (dm3/J) and density of water at pressure (MPa) and temperature (K) into
// fluid_eos_work.water_gibbs, water_volume and water_density; the region is decided on the
// evaluation state of s.
void evaluate_fluid_water(const ModelRecords& rec, WaterRootChoice mode, double pressure, double temperature,
                          const FluidState& s);

// The scaled critical-region equation at temperature (K): pressure, field, temperature distance
// and, off the coexistence boundary, dP/drho into the near-critical block of fluid_eos_work.
void evaluate_critical_region_water(const ModelRecords& rec, CriticalState mode, double temperature);

}  // namespace qv
