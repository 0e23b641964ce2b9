// The models and properties read and write only the records their caller names: evaluated on a
// copy of the core state, with the default state emptied, every mixture phase of a data-file gives
// the same potentials, bit for bit, as on the default state.
#include "models/model_records.hpp"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/core_state.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/datafile.hpp"

namespace qv {
namespace {

using namespace qv::testing;

ModelInputs inputs_of(CoreState& state)
{
    return model_inputs_of(state.results.equilibrium_results, state.solver.assemblage_state,
                           state.setup.calculation_control);
}

// Uneven fractions in every mixture phase, so that no symmetry hides a wrong record.
void set_phase_fractions(CoreState& state)
{
    const LoadedSystem& loaded = state.loaded;
    EquilibriumResults& r = state.results.equilibrium_results;
    for (int p = 1; p <= loaded.system_counts.mixture_phase_count; ++p) {
        const int f = loaded.phase_table.first_constituent[p];
        const int b = loaded.phase_table.last_constituent[p];
        double sum = 0.0;
        for (int j = f; j <= b; ++j) sum += j - f + 1;
        for (int j = f; j <= b; ++j) {
            r.mole_fraction[j] = (j - f + 1) / sum;
            r.species_amount[j] = r.mole_fraction[j];
        }
        r.phase_amount[p] = 1.0;
    }
}

// The standard energies, then each mixture phase in its iteration and final modes; every
// potential as its bits.
std::vector<std::uint64_t> evaluate_all(CoreState& state)
{
    const ModelRecords rec =
        bind_model_records(state.loaded, state.data_work, state.phase_status, state.evaluation);
    ModelInputs in = inputs_of(state);
    std::vector<std::uint64_t> bits;
    const int species = state.loaded.system_counts.species_count;
    if (compute_standard_gibbs_energies(rec, in, kEvalIteration, 1, species) != ModelStatus::ok) return bits;
    for (EvalMode mode : {kEvalIteration, kEvalFinal}) {
        for (int p = 1; p <= state.loaded.system_counts.mixture_phase_count; ++p) {
            if (compute_solution_gibbs_energy(rec, in, p, mode) != ModelStatus::ok) continue;
            for (int j = state.loaded.phase_table.first_constituent[p]; j <= state.loaded.phase_table.last_constituent[p]; ++j) {
                bits.push_back(std::bit_cast<std::uint64_t>(in.potential[j]));
            }
        }
    }
    return bits;
}

class ModelRecordsOfAnotherState : public ::testing::TestWithParam<std::string> {};

TEST_P(ModelRecordsOfAnotherState, GiveTheDefaultStatesPotentials)
{
    read_at(data_file(GetParam()), 1300.0);
    ASSERT_GT(system_counts.mixture_phase_count, 0);
    set_phase_fractions(default_core_state);
    const auto copy = std::make_unique<CoreState>(default_core_state);

    const std::vector<std::uint64_t> on_default = evaluate_all(default_core_state);
    ASSERT_FALSE(on_default.empty());
    // A model that still read a process-wide record would now find no phases there.
    reset_core_state(StatePart::everything);
    const std::vector<std::uint64_t> on_copy = evaluate_all(*copy);
    EXPECT_EQ(on_copy, on_default);
    EXPECT_EQ(default_core_state.evaluation.solution_evaluations, 0u);
    EXPECT_EQ(copy->evaluation.solution_evaluations, 2u * static_cast<unsigned>(copy->loaded.system_counts.mixture_phase_count));
}

// One file for each family of models the dispatcher picks.
INSTANTIATE_TEST_SUITE_P(DataFiles, ModelRecordsOfAnotherState,
                         ::testing::Values("gas_liquid_magnetic.dat", "sublattices.dat", "order_disorder.dat",
                                           "ionic_liquid_vacancy_first.dat", "pair_fraction_salt.dat",
                                           "quadruplet_liquid.dat", "pair_liquid.dat", "power_product_liquid.dat",
                                           "hoch_liquid.dat", "cell_slag.dat", "defect_compound.dat",
                                           "dilute_solution.dat", "aqueous_water_ions.dat",
                                           "composition_range_liquid.dat", "virial_gas_carbon.dat",
                                           "fluid_water_lime.dat", "user_parameter_liquid.dat"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(0, info.param.size() - 4);
                         });

}  // namespace
}  // namespace qv
