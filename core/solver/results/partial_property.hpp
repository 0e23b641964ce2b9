// Property k (1 Cp .. 5 V, over RT) of constituent j in PartialProperties, by number.
#pragma once

#include "properties/partial_properties.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {

inline double& partial_property(int k, int j)
{
    switch (k) {
    case kPropertyCp: return partial_properties.cp[j];
    case kPropertyH: return partial_properties.enthalpy[j];
    case kPropertyS: return partial_properties.entropy[j];
    case kPropertyG: return partial_properties.gibbs_energy[j];
    default: return partial_properties.volume[j];
    }
}

}  // namespace qv
