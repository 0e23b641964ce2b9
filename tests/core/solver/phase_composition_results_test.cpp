// Conversion of a quasichemical phase's pair description into its end members.
#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/reported_results.hpp"

#include <gtest/gtest.h>

#include "platform/reset_in_place.hpp"
#include "support/property_fixture.hpp"
#include "data/derived_data.hpp"
#include "data/sublattice_tables.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/result_work.hpp"

namespace qv::testing {
namespace {

// The pair phase with activities and enthalpies of its own.
class PairPhaseResultTest : public ::testing::Test {
protected:
    // The phase, result and property tables are shared globals, so the fixture refills them before
    // each test instead of relying on what the previous one left.
    void SetUp() override
    {
        build_pair_phase();
        reset_in_place(result_work);
        for (int j = 1; j <= 6; ++j) {
            // A different value in each slot makes a result taken from the wrong slot show up.
            equilibrium_results.ln_activity[j] = -static_cast<double>(j);
            // With every partial enthalpy at 1, the value after conversion is the scale factor
            // itself: 1, 2 and 0.5 for the three end members.
            partial_properties.enthalpy[j] = 1.0;
        }
        // Must follow the loop, which has just put -3 in this slot.
        equilibrium_results.ln_activity[3] = -172.693881974553;
        partial_properties.phase_molar_property(1, 2) = 5.0;
    }
};

TEST_F(PairPhaseResultTest, PresentPhaseKeepsItsExtensiveProperties)
{
    equilibrium_results.phase_amount[1] = 2.0;
    // The inputs in equilibrium_results have to be set before this call, and the conversion has to
    // follow it: the expectations read reported_results, which the conversion rewrites.
    take_reported_results();
    compute_phase_composition_results(solver_property_scope(), 1);
    // Per equivalent: (0.1 + 0.2/2) / 1, (0.2 + 0.2/2 + 0.2/2) / 2, (0.3 + 0 + 0.2/2) / 0.5.
    const double w[] = {0.2, 0.2, 0.8};
    // The weights add up to 1.2, so the fractions are 1/6, 1/6 and 2/3. The amounts scale with the
    // 2 mol of phase instead: 0.4, 0.4 and 1.6.
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(reported_results.mole_fraction[j], w[j - 1] / 1.2, 1e-15) << j;
        EXPECT_NEAR(reported_results.species_amount[j], w[j - 1] * 2.0, 1e-15) << j;
    }
    // The phase has six pair slots but only three end members. The spare slots must read zero, or
    // leftover pairs would count as species.
    for (int j = 4; j <= 6; ++j) {
        EXPECT_EQ(reported_results.mole_fraction[j], 0.0);
        EXPECT_EQ(reported_results.species_amount[j], 0.0);
    }
    EXPECT_NEAR(reported_results.phase_amount[1], 2.4, 1e-15);
    // The amount grows by 1.2, so the molar value must shrink by the same factor, from 5 to about
    // 4.167, to keep the total at 10.
    EXPECT_NEAR(reported_results.phase_amount[1] * partial_properties.phase_molar_property(1, 2), 10.0, 1e-14);
    EXPECT_EQ(reported_results.ln_activity[2], -4.0);                // scaled by q = 2
    EXPECT_EQ(reported_results.ln_activity[3], -172.693881974553);  // the absent marker stays
    EXPECT_EQ(partial_properties.enthalpy[3], 0.5);
    EXPECT_EQ(result_work.saved_phase_amount[1], 2.0);
    // The minimiser's pairs stay as it left them: a continuation and a second description start there.
    EXPECT_EQ(equilibrium_results.phase_amount[1], 2.0);
    EXPECT_EQ(equilibrium_results.ln_activity[2], -2.0);
}

// With no amount there is no total to preserve, so the 5.0 from the fixture is replaced by the
// fraction-weighted sum of the scaled partial values, 5/6.
TEST_F(PairPhaseResultTest, AbsentPhaseTakesMolarValuesFromItsConvertedFractions)
{
    equilibrium_results.phase_amount[1] = 0.0;
    take_reported_results();
    compute_phase_composition_results(solver_property_scope(), 1);
    // Fractions 1/6, 1/6, 2/3 with partial H/RT scaled to 1, 2 and 0.5.
    EXPECT_NEAR(partial_properties.phase_molar_property(1, 2), 1.0 / 6 + 2.0 / 6 + 1.0 / 3, 1e-15);
    EXPECT_EQ(reported_results.phase_amount[1], 0.0);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// A " SUBI " phase whose constituents 1 and 3 lie on the scaled sublattice, phase factor 2.
TEST(ScaledSublatticeResultTest, ScaledConstituentsCountPerFormulaUnit)
{
    // The first phase gets no constituents, so the tested phase has index 2 while its constituents
    // still start at slot 1.
    build_system({{" IDMX ", 0}, {" SUBI ", 3}}, 0);
    loaded_system.system_counts.first_phase = 2;
    reset_in_place(result_work);
    reset_in_place(sublattice_table);
    loaded_system.sublattice_table.ionic_marker[2] = 2;
    // Constituents 1 and 3 share an index, so only their fractions double, 0.2 to 0.4 and 0.3 to
    // 0.6; constituent 2 stays at 0.5.
    const int site[] = {2, 1, 2};
    const double x[] = {0.2, 0.5, 0.3};
    for (int j = 1; j <= 3; ++j) {
        loaded_system.sublattice_table.constituent_sublattice_index(j, 2) = site[j - 1];
        equilibrium_results.mole_fraction[j] = x[j - 1];
        equilibrium_results.species_amount[j] = x[j - 1];
        equilibrium_results.ln_activity[j] = -1.0;
        partial_properties.gibbs_energy[j] = -4.0;
    }
    equilibrium_results.phase_amount[2] = 1.0;
    equilibrium_results.phase_activity[2] = 1.0;
    assemblage_state.phase_factor[2] = 2.0;
    partial_properties.phase_molar_property(2, 4) = -3.0;
    take_reported_results();
    compute_phase_composition_results(solver_property_scope(), 2);
    // t = 1 + (2 - 1)(0.2 + 0.3) = 1.5; w = 0.4, 0.5, 0.6.
    const double w[] = {0.4, 0.5, 0.6};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(reported_results.mole_fraction[j], w[j - 1] / 1.5, 1e-15) << j;
        EXPECT_NEAR(reported_results.species_amount[j], w[j - 1], 1e-15) << j;
    }
    // Partial quantities scale inversely to amounts, so amount times partial value is unchanged:
    // for constituent 3, 0.3 x -4 equals 0.6 x -2.
    EXPECT_EQ(reported_results.ln_activity[1], -0.5);
    EXPECT_EQ(reported_results.ln_activity[2], -1.0);
    EXPECT_EQ(partial_properties.gibbs_energy[3], -2.0);
    EXPECT_NEAR(reported_results.phase_amount[2], 1.5, 1e-15);
    // The molar value goes from -3 to -2 as the amount goes from 1 to 1.5.
    EXPECT_NEAR(reported_results.phase_amount[2] * partial_properties.phase_molar_property(2, 4), -3.0, 1e-15);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// A " SUBS " phase (A,B)(C,D): end members AC, AD, BC, BD in slots 1..4, which also list A, B,
// C and D for the caller.
TEST(SitePhaseResultTest, ListedConstituentsSumTheSitesAndAnUnoccupiedOneIsAbsent)
{
    build_system({{" IDMX ", 0}, {" SUBS ", 4}}, 0);
    loaded_system.system_counts.first_phase = 2;
    loaded_system.system_counts.component_count = 1;
    reset_in_place(stoichiometry_data);
    reset_in_place(derived_composition_data);
    reset_in_place(result_work);
    reset_in_place(sublattice_table);
    loaded_system.sublattice_table.sublattice_count[2] = 2;
    for (int s = 1; s <= 2; ++s) {
        sublattice_sites.site_number(2, s) = 1.0;
        loaded_system.sublattice_table.sublattice_constituent_count(2, s) = 2;
        // The running totals are 2 and 4, which puts A and B in listing slots 1 and 2, and C and D
        // in slots 3 and 4.
        loaded_system.sublattice_table.sublattice_cumulative_count(2, s) = 2 * s;
    }
    const int index[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    const ConstituentCode code[] = {ConstituentCode::takes_part, ConstituentCode::takes_part, ConstituentCode::excluded,
                                   ConstituentCode::excluded};
    // Only AC and AD are occupied. Summing over the end members that hold each constituent gives A
    // = 0.6 + 0.4, B = 0, C = 0.6 and D = 0.4.
    const double x[] = {0.6, 0.4, 0.0, 0.0};
    for (int j = 1; j <= 4; ++j) {
        set_ranges(j, {{6000.0, {0.0}}});
        loaded_system.sublattice_table.constituent_sublattice_index(j, 1) = index[j - 1][0];
        loaded_system.sublattice_table.constituent_sublattice_index(j, 2) = index[j - 1][1];
        phase_status.constituent_code[j] = code[j - 1];
        equilibrium_results.mole_fraction[j] = x[j - 1];
    }
    assemblage_state.row_count = 1;
    // rt is stored separately from the temperature, so it is set here to agree with it.
    calculation_control.rt = kR * calculation_control.temperature;
    equilibrium_results.phase_amount[2] = 1.0;
    take_reported_results();
    compute_phase_composition_results(solver_property_scope(), 2);
    // A on sublattice 1 holds everything, B nothing; C and D share sublattice 2.
    const double expected[] = {1.0, 0.0, 0.6, 0.4};
    for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(reported_results.mole_fraction[j], expected[j - 1], 1e-15) << j;
        // One mole of phase with one site on each sublattice makes the amounts equal the site
        // fractions, so they add up to 2, not 1.
        EXPECT_NEAR(reported_results.species_amount[j], expected[j - 1], 1e-15) << j;
    }
    EXPECT_EQ(reported_results.ln_activity[2], -172.693881974553);
    // The same slot means different things in the two tables: slot 2 is AD, which takes part, for
    // the minimiser, but B, which is absent, in the report. Slot 3 is the reverse case, with BC
    // excluded and C present.
    EXPECT_EQ(reported_results.constituent_code[2], ConstituentCode::excluded);
    EXPECT_EQ(reported_results.constituent_code[3], ConstituentCode::takes_part);  // C is held by AC
    EXPECT_EQ(reported_results.ln_activity[1], 0.0);
    // The minimiser's end members keep their amounts and classes.
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(phase_status.constituent_code[j], code[j - 1]) << j;
        EXPECT_EQ(equilibrium_results.mole_fraction[j], x[j - 1]) << j;
    }
    EXPECT_EQ(equilibrium_results.phase_amount[2], 1.0);
}

}  // namespace
}  // namespace qv::testing
