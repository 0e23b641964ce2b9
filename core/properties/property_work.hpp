// Work values of the standard-state evaluation, shared with the property and fluid routines.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

inline constexpr int kVirialSlots = kMaxConstituents * (kMaxConstituents + 1) / 2;  // 1275
inline constexpr int kEvaluationEntries = 3;  // phases and pure constituents evaluated together

// One instance, overwritten by every standard-state evaluation.
struct SpeciesPropertyWork {
    double log_pressure = 0.0;  // ln P; ln 1e75 at P = 1e75; 0 for P <= 0
    double inverse_rt = 0.0;
    double inverse_temperature = 0.0;
    double log_temperature = 0.0;
    double volume_factor = 0.0;  // 0.1/RT: cm3 bar to J, over RT (basis value 0)
    // 1/RT, T/RT, T lnT/RT, T^2/RT, T^3/RT, 1/(T RT), P/RT, P^2/RT.
    OneBased<double, kMaxBasisNumber> basis_value;
    // B P/(RT) of the gas constituents with themselves, then of the pairs i < k row by row.
    OneBased<double, kVirialSlots> virial_table;
    double e1_value = 0.0;
    double e1_derivative = 0.0;
    OneBased<double, kMaxSlots> constituent_fluid_volume;  // V/RT of fluid constituents, dm3/J

    // Evaluation list of the constituent Gibbs energies, filled by the partial properties.
    std::int32_t entry_count = 0;
    OneBased<std::int32_t, kEvaluationEntries> entry_first_constituent;
    OneBased<std::int32_t, kEvaluationEntries> entry_last_constituent;
    OneBased<std::int32_t, kEvaluationEntries> entry_phase;
    OneBased<std::int32_t, kEvaluationEntries> entry_first_nonfluid;
    double relaxation_tolerance = 0.0;
    // Set by a relaxed point of the temperature stencil where the listed phases could not keep an
    // entry the state holds: the point lies past a phase boundary of the state's assemblage.
    bool relaxation_emptied_entry = false;
};

extern SpeciesPropertyWork& species_property_work;

}  // namespace qv
