// The heat-capacity form of one constituent or named function, as the conversions exchange it.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Indexed by the relative range k = 1..20 of the slot being converted.
struct CpFormData {
    OneBased2<double, 4, kMaxRangesPerConstituent> cp_coefficient;  // a, b, c, d of Cp = a + bT + cT2 + d/T2
    OneBased2<double, kMaxExtraTerms, kMaxRangesPerConstituent> cp_extra_coefficient;
    double reference_enthalpy = 0.0;  // H298, J/mol
    OneBased<double, kMaxRangesPerConstituent - 1> transition_enthalpy;  // at the top of range k
    double reference_entropy = 0.0;   // S298, J/(mol K)
    double conversion_temperature = 0.0;  // K
    double conversion_log_temperature = 0.0;
    double conversion_temperature_squared = 0.0;
};

extern CpFormData& cp_form_data;

}  // namespace qv
