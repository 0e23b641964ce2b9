// Hand-built systems for the property tests: records set directly, no data-file involved.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/phase_model_extras.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "evaluation_state.hpp"
#include "setup/calculation_control.hpp"
#include "platform/file_units.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "quorvin/tq.h"
#include "reset_records.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv::testing {

inline constexpr double kR = 8.31451;

// One temperature range: upper limit, the six coefficients of 1, T, T lnT, T^2, T^3, 1/T (J/mol),
// and extra terms (coefficient, exponent).
struct Range {
    double upper;
    std::vector<double> coefficients;
    std::vector<std::pair<double, double>> extra = {};
};

// TQINI (which also resets the results and the property work), then every record the property
// routines read back to its empty state.
inline void reset_property_records()
{
    close_all_units();
    std::int32_t info = 0;
    TQINI(&info);
    reset_records(system_counts, phase_table, phase_group_data, phase_attributes, phase_copy_table,
                  phase_header_data, phase_model_extras, reference_state_data, species_model_data,
                  species_thermo_data, excess_parameter_data, parameter_index_tables, sublattice_table,
                  sublattice_bounds, derived_composition_data, phase_evaluation_flags);
    evaluation_state.gas_constant = kR;
}

// Mixture phases in order (the first is the gas slot; a count of 0 leaves it empty), then one
// group of pure condensed constituents. Every constituent gets the G-form term list 1..6,
// data-type magnitude 1 and no volume data.
inline void build_system(std::initializer_list<std::pair<const char*, int>> mixtures, int condensed)
{
    reset_property_records();
    int j = 0;
    int p = 0;
    for (const auto& [model, count] : mixtures) {
        ++p;
        loaded_system.phase_table.model_name[p].assign(model);
        loaded_system.phase_table.constituent_offset[p] = j;
        loaded_system.phase_table.first_constituent[p] = j + 1;
        loaded_system.phase_table.constituent_count[p] = count;
        j += count;
        loaded_system.phase_table.last_constituent[p] = j;
        loaded_system.phase_table.last_gibbs_constituent[p] = j;
        loaded_system.phase_table.last_model_constituent[p] = j;
        phase_status.phase_state[p] = PhaseClass::kept_out;
        for (int k = loaded_system.phase_table.first_constituent[p]; k <= j; ++k) loaded_system.phase_group_data.constituent_phase[k] = p;
    }
    const int group = p + 1;
    loaded_system.system_counts.mixture_phase_count = p;
    loaded_system.system_counts.condensed_group = group;
    loaded_system.system_counts.gas_constituent_count = loaded_system.phase_table.constituent_count[1];
    loaded_system.system_counts.first_condensed_constituent = j + 1;
    loaded_system.phase_table.model_name[group].assign(" IDMX ");
    loaded_system.phase_table.first_constituent[group] = j + 1;
    loaded_system.phase_table.constituent_offset[group] = j;
    j += condensed;
    loaded_system.phase_table.last_constituent[group] = j;
    loaded_system.phase_table.last_gibbs_constituent[group] = j;
    for (int k = loaded_system.system_counts.first_condensed_constituent; k <= j; ++k) loaded_system.phase_group_data.constituent_phase[k] = group;
    loaded_system.system_counts.species_count = j;
    loaded_system.system_counts.phase_count = p + condensed;

    SpeciesThermoData& d = loaded_system.species_thermo_data;
    d.term_count = 6;
    for (int k = 1; k <= 6; ++k) d.term_basis[k] = k;
    for (int k = 1; k <= j; ++k) {
        d.type_magnitude[k] = 1;
        d.type_group[k] = 1;
        d.volume_class[k] = 1;
    }
    calculation_control.temperature = 1000.0;
    calculation_control.pressure = 1.0;
    evaluation_state.evaluation_temperature = 1000.0;
}

// A " QUAS " phase of end members 1..3 with factors q = 1, 2, 0.5 followed by the pairs (1,2),
// (1,3), (2,3), at the fractions 0.1, 0.2, 0.3, 0.2, 0, 0.2.
inline void build_pair_phase()
{
    build_system({{" QUAS ", 6}}, 0);
    loaded_system.system_counts.first_phase = 1;
    loaded_system.phase_table.last_model_constituent[1] = 3;
    loaded_system.phase_table.last_gibbs_constituent[1] = 3;
    const double q[] = {1.0, 2.0, 0.5};
    const double x[] = {0.1, 0.2, 0.3, 0.2, 0.0, 0.2};
    for (int j = 1; j <= 6; ++j) equilibrium_results.mole_fraction[j] = x[j - 1];
    for (int j = 1; j <= 3; ++j) qv::loaded_system.species_table.charge[j] = q[j - 1];
}

// Appends the ranges of constituent j to the range table.
inline void set_ranges(int j, std::initializer_list<Range> ranges)
{
    SpeciesThermoData& d = loaded_system.species_thermo_data;
    d.first_range[j] = d.range_total + 1;
    d.range_count[j] = static_cast<std::int32_t>(ranges.size());
    for (const Range& range : ranges) {
        const int r = ++d.range_total;
        d.range_upper_temperature[r] = range.upper;
        for (std::size_t k = 0; k < range.coefficients.size(); ++k) {
            d.gibbs_coefficient(r, static_cast<int>(k) + 1) = range.coefficients[k];
        }
        d.extra_term_count[r] = static_cast<std::int32_t>(range.extra.size());
        for (std::size_t m = 0; m < range.extra.size(); ++m) {
            d.extra_term_coefficient(r, static_cast<int>(m) + 1) = range.extra[m].first;
            d.extra_term_exponent(r, static_cast<int>(m) + 1) = range.extra[m].second;
        }
    }
}

// Volume data: class, V0 (cm3/mol) and c1..c10.
inline void set_volume(int j, int volume_class, int magnitude, double v0, std::initializer_list<double> c = {})
{
    SpeciesThermoData& d = loaded_system.species_thermo_data;
    d.volume_class[j] = volume_class;
    d.type_magnitude[j] = magnitude;
    d.type_group[j] = (magnitude + 11) / 12;
    d.molar_volume[j] = v0;
    int m = 0;
    for (double value : c) d.volume_coefficient(j, ++m) = value;
}


}  // namespace qv::testing
