// Cp, H, S, G and V of the system at equilibrium, of its incoming streams, and as reported.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Positions of the five extensive properties in every property array.
inline constexpr int kPropertyCp = 1;  // J/K
inline constexpr int kPropertyH = 2;   // J
inline constexpr int kPropertyS = 3;   // J/K
inline constexpr int kPropertyG = 4;   // J
inline constexpr int kPropertyV = 5;   // dm3
inline constexpr int kPropertyCount = 5;

struct SystemTotals {
    OneBased<double, kPropertyCount> reported;     // what the interface returns for the system
    OneBased<double, kPropertyCount> incoming;     // incoming streams (stream preparation)
    OneBased<double, kPropertyCount> equilibrium;  // sum over the present phases
    // Per incoming-amount entry: temperature (K, column 1) and pressure (bar, column 2) of its stream.
    OneBased2<double, kMaxStreamConstituents, 2> stream_values;
};

extern SystemTotals& system_totals;

void reset_system_totals();

}  // namespace qv
