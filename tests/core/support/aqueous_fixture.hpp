// Aqueous phases built directly in the records: water first, then solutes of given charges.
#pragma once

#include <cmath>
#include <initializer_list>

#include "data/loaded_system.hpp"
#include "support/model_fixture.hpp"

namespace qv::testing {

inline constexpr double kWaterSolventFactor = 55.508435061792;  // 1000 g / 18.0153 g/mol

// Appends aqueous phase `model` (" PIMZ " etc.) with the solvent and one solute per charge; every
// standard potential 0, so that a solute's potential is ln m + ln gamma and the solvent's ln a.
inline int add_aqueous_phase(const char* model, std::initializer_list<double> charges)
{
    const int n = 1 + static_cast<int>(charges.size());
    const int p = add_phase(model, n);
    const int w = loaded_system.phase_table.first_constituent[p];
    loaded_system.system_counts.declared_constituent_count[p] = n;
    reference_state_data.solvent_factor[p] = kWaterSolventFactor;
    int j = w;
    qv::loaded_system.species_table.charge[j] = 0.0;
    for (double z : charges) qv::loaded_system.species_table.charge[++j] = z;
    for (j = w; j < w + n; ++j) {
        qv::loaded_system.species_table.charge_magnitude[j] = std::fabs(species_table.charge[j]);
        qv::loaded_system.species_table.charge_squared[j] = species_table.charge[j] * species_table.charge[j];
        equilibrium_results.standard_potential[j] = 0.0;
    }
    return p;
}

// The default exponents the reader stores for a " PI" phase: beta1 2.0 / 1.4, beta2 50 / 12.
inline void set_pitzer_defaults()
{
    auto& d = loaded_system.excess_parameter_data.pitzer_default;
    d[1] = 2.0;
    d[2] = 1.4;
    d[3] = 50.0;
    d[4] = 12.0;
}

}  // namespace qv::testing
