// A hand-set result state on the C-O test system: gas O2, CO, CO2 and pure C(s), C(diamond).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "datafile.hpp"
#include "data/data_model.hpp"
#include "platform/reset_in_place.hpp"
#include "setup/calculation_control.hpp"
#include "setup/interface_state.hpp"
#include "properties/partial_properties.hpp"
#include "quorvin/tq.h"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv::testing {

// Slots of the system: 1 O2, 2 CO, 3 CO2 (gas), 4 C(s), 5 C(diamond); components C, O.
inline constexpr int kO2 = 1, kCO = 2, kCO2 = 3, kGraphite = 4, kDiamond = 5;
inline constexpr double kT = 1000.0;
inline constexpr double kP = 2.0;  // bar
inline constexpr double kGasConstant = 8.31451;
inline constexpr double kRT = kGasConstant * kT;

// Per species the partial Cp, H, S, G, V over RT, chosen by hand. The G values follow
// component potentials mu_C/RT = -3 and mu_O/RT = -4 (G(C(diamond)) = -3 + 0.3 with its
// ln activity of -0.3).
struct SpeciesValues {
    double amount;
    double ln_activity;
    double cp, h, s, g, v;
};
inline constexpr SpeciesValues kSpecies[] = {
    {0.5, -2.0, 4.0e-3, 0.1, 2.0e-2, -8.0, 4.0e-3},
    {1.5, -0.5, 3.5e-3, -2.0, 2.5e-2, -7.0, 4.0e-3},
    {1.0, -1.0, 5.0e-3, -5.0, 3.0e-2, -11.0, 4.0e-3},
    {2.0, 0.0, 2.5e-3, 0.05, 1.0e-3, -3.0, 6.5e-7},
    {0.0, -0.3, 2.4e-3, 0.07, 0.5e-3, -2.7, 4.0e-7},
};

// The amounts of an evaluation of the system read from its file: 0.5 O2, 1.5 CO, 1 CO2 in the
// ideal gas at 1 bar and 2 mol C(diamond) at 1000 K.
inline constexpr double kEvaluatedAmounts[] = {0.5, 1.5, 1.0, 0.0, 2.0};

inline void set_evaluated_amounts()
{
    const double t = 1000.0;
    calculation_control.temperature = t;
    calculation_control.pressure = 1.0;
    calculation_control.rt = kGasConstant * t;
    evaluation_state.evaluation_temperature = t;
    evaluation_state.evaluation_pressure = 1.0;
    const double* n = kEvaluatedAmounts;
    for (int j = 1; j <= 5; ++j) equilibrium_results.species_amount[j] = n[j - 1];
    for (int j = 1; j <= 3; ++j) equilibrium_results.mole_fraction[j] = n[j - 1] / 3.0;
    equilibrium_results.mole_fraction[4] = 1.0;
    equilibrium_results.mole_fraction[5] = 1.0;
    equilibrium_results.phase_amount[1] = 3.0;
}

class ResultStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
        ASSERT_EQ(system_counts.species_count, 5);
        reset_in_place(equilibrium_results);
        reset_in_place(result_work);
        reset_in_place(system_totals);
        auto& results = equilibrium_results;
        calculation_control.temperature = kT;
        calculation_control.pressure = kP;
        calculation_control.rt = kRT;
        calculation_control.input_mode = InputMode{InputSource::global_conditions};
        calculation_control.target = qv::Target{};
        for (int j = 1; j <= 5; ++j) {
            const SpeciesValues& v = kSpecies[j - 1];
            results.species_amount[j] = v.amount;
            results.ln_activity[j] = v.ln_activity;
            partial_properties.cp[j] = v.cp;
            partial_properties.enthalpy[j] = v.h;
            partial_properties.entropy[j] = v.s;
            partial_properties.gibbs_energy[j] = v.g;
            partial_properties.volume[j] = v.v;
        }
        results.phase_amount[1] = 3.0;
        results.phase_activity[1] = 1.0;
        results.mole_fraction[kO2] = 0.5 / 3.0;
        results.mole_fraction[kCO] = 1.5 / 3.0;
        results.mole_fraction[kCO2] = 1.0 / 3.0;
        results.mole_fraction[kGraphite] = 1.0;
        results.mole_fraction[kDiamond] = 1.0;
        const PropertyScope scope = solver_property_scope();
        calculation_control.total_volume = sum_phase_integral_properties(scope);
        compute_reported_totals(scope);
        take_reported_results();
        compute_phase_results(scope);
        compute_activities();
        compute_masses_and_densities(calculation_control.total_volume);
        interface_state.result_state = qv::ResultState::valid;
    }
};

}  // namespace qv::testing
