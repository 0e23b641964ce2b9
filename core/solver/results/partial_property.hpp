// Property k (1 Cp .. 5 V, over RT) of constituent j in a PartialProperties record, by number.
#pragma once

#include "properties/partial_properties.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {

inline double& partial_property(PartialProperties& pp, int k, int j)
{
    switch (k) {
    case kPropertyCp: return pp.cp[j];
    case kPropertyH: return pp.enthalpy[j];
    case kPropertyS: return pp.entropy[j];
    case kPropertyG: return pp.gibbs_energy[j];
    default: return pp.volume[j];
    }
}

inline double& partial_property(int k, int j) { return partial_property(partial_properties, k, j); }

}  // namespace qv
