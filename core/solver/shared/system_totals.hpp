// Cp, H, S, G and V of the system at equilibrium, of its incoming streams, and as reported.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "properties/property_positions.hpp"

namespace qv {

struct SystemTotals {
    OneBased<double, kPropertyCount> reported;     // what the interface returns for the system
    OneBased<double, kPropertyCount> incoming;     // incoming streams (stream preparation)
    OneBased<double, kPropertyCount> equilibrium;  // sum over the present phases
    // Per incoming-amount entry: temperature (K, column 1) and pressure (bar, column 2) of its stream.
    OneBased2<double, kMaxStreamConstituents, 2> stream_values;
};

extern SystemTotals& system_totals;

}  // namespace qv
