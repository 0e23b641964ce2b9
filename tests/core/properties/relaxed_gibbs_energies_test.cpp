// Constituent Gibbs energies after relaxation: a phase brought to internal equilibrium at fixed
// component amounts, with everything else as before the call.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/property_work.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "solver/results/relaxed_gibbs_energies.hpp"
#include "solver/shared/solver_model_calls.hpp"

extern "C" void TQCE(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                     const double* VALS, int32_t* INFO);

namespace qv {
namespace {

TEST(RelaxedGibbsEnergies, PhaseIsRelaxedAndLeftAsItWas)
{
    // The gas A, A2 (G_A2 = -20000 J) after an equilibrium at 1000 K, then pushed off it.
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("dissociating_gas.dat"), 0);
    std::int32_t info = 0;
    std::int32_t number = 0;
    const std::int32_t zero = 0;
    const std::int32_t one = 1;
    const double amount = 1.0;
    TQSETC("IA", 2, &zero, &one, &amount, &number, &info);
    ASSERT_EQ(info, 0);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);

    EquilibriumResults& r = equilibrium_results;
    r.mole_fraction[1] = 0.7;
    r.mole_fraction[2] = 0.3;
    r.phase_amount[1] = 3.0;
    r.species_amount[1] = 2.1;
    r.species_amount[2] = 0.9;

    SpeciesPropertyWork& w = species_property_work;
    w.entry_count = 1;
    w.entry_first_constituent[1] = 1;
    w.entry_last_constituent[1] = 2;
    w.entry_phase[1] = 1;
    w.relaxation_tolerance = 1e-10;
    ASSERT_EQ(compute_constituent_gibbs_energies(PropertyList::all, CompositionMode::relaxed, StencilPoint::centre),
              ModelStatus::ok);

    // Internal equilibrium: mu(A2) = 2 mu(A), whatever composition the call started from.
    EXPECT_NEAR(r.species_potential[2] - 2.0 * r.species_potential[1], 0.0, 1e-7);
    EXPECT_EQ(r.mole_fraction[1], 0.7);
    EXPECT_EQ(r.mole_fraction[2], 0.3);
    EXPECT_EQ(r.phase_amount[1], 3.0);
    EXPECT_EQ(r.species_amount[1], 2.1);
    EXPECT_EQ(r.species_amount[2], 0.9);
}

// The relaxation varies a copy. After the partial properties of the assemblage, whose stencil
// relaxes the liquid at each temperature step and so moves its vacancies and its site number Q,
// the minimiser's amounts and assemblage are as the calculation left them, and its stoichiometry
// rows carry the Q their record says was applied to them: the vacancy end member's rows over
// that Q are unchanged, whatever Q the evaluations after the calculation applied.
TEST(RelaxedGibbsEnergies, TheMinimisersStateIsLeftAndItsRowsMatchTheirSiteNumber)
{
    // ionic_liquid.dat: the liquid (Ca+2)(O-2, Va, SiO2), slots 1-3; Ca+2:Va (slot 2) scales with Q.
    constexpr int kVacancyMember = 2;
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("ionic_liquid.dat"), 0);
    std::int32_t info = 0;
    std::int32_t number = 0;
    const std::int32_t zero = 0;
    const double t = 2500.0;
    TQSETC("T", 1, &zero, &zero, &t, &number, &info);
    ASSERT_EQ(info, 0);
    const std::vector<double> incoming = {1.0, 0.1, 0.8};
    for (std::int32_t c = 1; c <= 3; ++c) {
        TQSETC("IA", 2, &zero, &c, &incoming[static_cast<std::size_t>(c - 1)], &number, &info);
        ASSERT_EQ(info, 0);
    }
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    testing::expect_general_certificate(incoming, t);
    const std::vector<double> mu = testing::component_potentials(3);
    ASSERT_GT(equilibrium_results.species_amount[kVacancyMember], 0.0);
    ASSERT_GT(assemblage_state.phase_factor[phase_group_data.constituent_phase[kVacancyMember]], 0.0);

    const EquilibriumResults results = equilibrium_results;
    const AssemblageState assemblage = assemblage_state;
    ASSERT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::ok);

    const EquilibriumResults& r = equilibrium_results;
    const AssemblageState& a = assemblage_state;
    const int liquid = phase_group_data.constituent_phase[kVacancyMember];
    for (int k = 1; k <= system_counts.component_count; ++k) {
        for (int j = 1; j <= system_counts.species_count; ++j) {
            if (j == kVacancyMember) {
                EXPECT_EQ(a.row_stoichiometry(k, j) / a.phase_factor[liquid],
                          assemblage.row_stoichiometry(k, j) / assemblage.phase_factor[liquid]) << k;
            } else {
                EXPECT_EQ(a.row_stoichiometry(k, j), assemblage.row_stoichiometry(k, j)) << k << " " << j;
            }
        }
    }
    EXPECT_EQ(a.phase_list.items, assemblage.phase_list.items);
    EXPECT_EQ(a.pure_list.items, assemblage.pure_list.items);
    EXPECT_EQ(a.active_count, assemblage.active_count);
    EXPECT_EQ(a.pure_count, assemblage.pure_count);
    EXPECT_EQ(r.mole_fraction.items, results.mole_fraction.items);
    EXPECT_EQ(r.species_amount.items, results.species_amount.items);
    EXPECT_EQ(r.phase_amount.items, results.phase_amount.items);
    testing::expect_no_phase_below({"ionic liquid", "ionic_liquid.dat", t, 1.0, incoming}, mu);
}

}  // namespace
}  // namespace qv
