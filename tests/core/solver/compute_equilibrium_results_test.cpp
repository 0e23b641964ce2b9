// Result quantities on hand-set states: totals, masses, densities, activities, pH and Eh.
#include "data/loaded_system.hpp"
#include "solver/results/compute_equilibrium_results.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/reset_in_place.hpp"
#include "support/property_fixture.hpp"
#include "data/phase_model_extras.hpp"
#include "support/result_state_fixture.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv::testing {
namespace {

// Used bare for fractions and molar quantities and multiplied by kRT for totals that carry RT, so
// that it stays a relative bound.
constexpr double kTight = 1e-12;

// Sums over the present species n_j x property_j, worked out by hand from kSpecies.
TEST_F(ResultStateTest, SystemTotalsAreTheAmountWeightedPartialProperties)
{
    // Slots 1 to 5 hold one property each: 1 is Cp, 2 is H, 4 is G and 5 is V. The hand sums are
    // over RT, hence the factor kRT on each expectation.
    const auto& e = system_totals.equilibrium;
    EXPECT_NEAR(e[1], kRT * 0.01725, kRT * kTight);   // 0.5*4e-3 + 1.5*3.5e-3 + 5e-3 + 2*2.5e-3
    EXPECT_NEAR(e[2], kRT * -7.85, kRT * kTight);     // 0.05 - 3 - 5 + 0.1
    EXPECT_NEAR(e[3], kRT * 0.0795, kRT * kTight);    // 0.01 + 0.0375 + 0.03 + 0.002
    EXPECT_NEAR(e[4], kRT * -31.5, kRT * kTight);     // -4 - 10.5 - 11 - 6
    EXPECT_NEAR(e[5], kRT * 0.0120013, kRT * kTight); // 3*4e-3 + 2*6.5e-7
    EXPECT_EQ(calculation_control.total_volume, e[5]);
    // With neither stream input nor a phase-property target the reported totals are the
    // equilibrium totals unchanged, so the comparison is exact.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(system_totals.reported[k], e[k]);
    // Molar H of the gas: sum of x_j h_j = 0.1/6 - 1 - 5/3.
    EXPECT_NEAR(partial_properties.phase_molar_property(1, 2), -2.65, kTight);
    EXPECT_NEAR(result_work.phase_volume[1], kRT * 0.012, kRT * kTight);
    // 2 mol of graphite at 6.5e-7 each give 1.3e-6. Together with the gas's 0.012 this makes up
    // the system's 0.0120013.
    EXPECT_NEAR(result_work.phase_volume[species_table.pure_phase[kGraphite]], kRT * 1.3e-6, kRT * kTight);
}

TEST_F(ResultStateTest, MassesAndDensitiesOfPresentPhases)
{
    const int graphite_phase = species_table.pure_phase[kGraphite];
    const int diamond_phase = species_table.pure_phase[kDiamond];
    // 0.5 O2 + 1.5 CO + 1 CO2 with C 12.011 and O 15.9994 g/mol; 2 mol C(s).
    EXPECT_NEAR(result_work.phase_mass[1], 102.0248, 1e-9);
    EXPECT_NEAR(result_work.phase_mass[graphite_phase], 24.022, 1e-9);
    EXPECT_NEAR(result_work.total_mass, 126.0468, 1e-9);
    // Grams times 1e-3 over a volume in dm3 gives kg/dm3, which is numerically g/cm3.
    EXPECT_NEAR(reported_results.phase_density[1], 102.0248e-3 / (kRT * 0.012), 1e-12);
    EXPECT_NEAR(reported_results.system_density, 126.0468e-3 / (kRT * 0.0120013), 1e-12);
    // Diamond has no amount here, so its density has no meaning and holds the marker 1e75 instead
    // of a quotient of zeros.
    EXPECT_EQ(reported_results.phase_density[diamond_phase], 1e75);
    EXPECT_EQ(reported_results.activity[kGraphite], 1.0);
    EXPECT_FALSE(result_work.negative_volume_flag);
}

TEST_F(ResultStateTest, NegativePhaseVolumeRaisesTheFlag)
{
    // The other 2 mol of gas bring only 2 x 4e-3 = 0.008, so 1 mol of CO2 at -0.1 pulls the phase
    // volume down to -0.092 (times RT).
    partial_properties.volume[kCO2] = -0.1;
    // The integral sums have to be formed again after the volume is changed, because
    // compute_masses_and_densities works from what they return.
    compute_masses_and_densities(sum_phase_integral_properties(solver_property_scope()));
    EXPECT_TRUE(result_work.negative_volume_flag);
}

TEST_F(ResultStateTest, ActivitiesFromLnActivityWithTheMarkers)
{
    struct Case {
        double ln_activity;
        double activity;
    };
    // The limits are those of 1e75, whose logarithm is 172.693881974553. The absent marker is
    // exactly minus that number and must give 0, while a still lower value such as -200 gives
    // 1e-75; the marker therefore can't be handled by the clamp alone. 172.0 lies just inside the
    // limit and passes through exp unchanged.
    const Case cases[] = {
        {-0.5, std::exp(-0.5)},
        {-172.693881974553, 0.0},  // the absent marker
        {-200.0, 1e-75},
        {200.0, 1e75},
        {172.0, std::exp(172.0)},
    };
    for (const Case& c : cases) {
        reported_results.ln_activity[kCO] = c.ln_activity;
        compute_activities();
        EXPECT_EQ(reported_results.activity[kCO], c.activity) << c.ln_activity;
    }
}

TEST_F(ResultStateTest, StreamTotalsAreCutWhenTheChangeIsARoundingResidue)
{
    // In this mode a reported total is the equilibrium total minus the incoming one, and a
    // difference that is tiny beside the totals is set to zero.
    calculation_control.input_mode = InputMode{InputSource::stream_amounts};
    for (int k = 1; k <= 5; ++k) system_totals.incoming[k] = 1e6;
    // The change is 1e-4 on 1e6, a relative 1e-10, which counts as rounding. The relative 1e-8
    // given to slots 1 and 3 below is cut for Cp but kept for slot 3.
    system_totals.equilibrium[2] = 1e6 * (1.0 + 1e-10);
    system_totals.equilibrium[1] = 1e6 * (1.0 + 1e-8);
    system_totals.equilibrium[3] = 1e6 * (1.0 + 1e-8);
    system_totals.equilibrium[4] = 1e6 * (1.0 - 0.5);
    compute_reported_totals(solver_property_scope());
    EXPECT_EQ(system_totals.reported[2], 0.0);
    EXPECT_EQ(system_totals.reported[1], 0.0);  // Cp keeps a coarser cut
    // 1e6 x 1e-8 = 0.01 survives. The subtraction of two numbers near 1e6 leaves an error of about
    // 1e-10, which the tolerance of 1e-9 covers.
    EXPECT_NEAR(system_totals.reported[3], 1e-2, 1e-9);
    EXPECT_EQ(system_totals.reported[4], -5e5);
}

TEST_F(ResultStateTest, PhasePropertyTargetReportsThatPhaseWithTheTargetExact)
{
    // A phase-property target narrows the reported totals to that one phase, and the targeted
    // property is reported as the target value itself, not as the computed sum.
    calculation_control.target = qv::Target{.kind = qv::TargetKind::phase_property, .property = 2, .phase = 1};  // phase 1, H
    calculation_control.target_index = 0;
    calculation_control.target_value = -123.0;
    compute_reported_totals(solver_property_scope());
    EXPECT_EQ(system_totals.reported[2], -123.0);
    // The gas alone: 3 mol times the molar G is -4 - 10.5 - 11 = -25.5, that is the system's -31.5
    // without graphite's -6.
    EXPECT_NEAR(system_totals.reported[4], kRT * 3.0 * (-8.0 / 6 - 3.5 - 11.0 / 3), kRT * kTight);

    const int graphite_phase = species_table.pure_phase[kGraphite];
    calculation_control.target = {.kind = TargetKind::phase_property, .property = 5, .phase = graphite_phase};  // V of C(s)
    calculation_control.target_value = 7.0;
    compute_reported_totals(solver_property_scope());
    EXPECT_EQ(system_totals.reported[5], 7.0);
    EXPECT_NEAR(system_totals.reported[2], kRT * 2.0 * 0.05, kRT * kTight);

    // A system target brings the whole system back. The target value is still the 7.0 set above,
    // now read as H, while G is again the equilibrium total.
    calculation_control.target = qv::Target{.kind = qv::TargetKind::system_property, .property = 2};  // H of the system
    compute_reported_totals(solver_property_scope());
    EXPECT_EQ(system_totals.reported[2], 7.0);
    EXPECT_EQ(system_totals.reported[4], system_totals.equilibrium[4]);
}

TEST_F(ResultStateTest, ComponentCompositionOfTheGas)
{
    // C: 0.5 (CO) + 1/3 (CO2); O: 2/6 + 0.5 + 2/3; fractions 5/14 and 9/14.
    EXPECT_NEAR(reported_results.phase_component_fraction(1, 1), 5.0 / 14.0, kTight);
    EXPECT_NEAR(reported_results.phase_component_fraction(1, 2), 9.0 / 14.0, kTight);
    // The contents per mole of gas, 5/6 of C and 3/2 of O, times the 3 mol of gas give 2.5 and
    // 4.5.
    EXPECT_NEAR(result_work.phase_component_amount(1, 1), 2.5, kTight);
    EXPECT_NEAR(result_work.phase_component_amount(1, 2), 4.5, kTight);
}

// A two-constituent phase with stoichiometries (1, 1) and (0, -1) in components 1 and 2.
class ComponentCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        build_system({{" IDMX ", 2}}, 0);
        loaded_system.system_counts.first_phase = 1;
        loaded_system.system_counts.component_count = 2;
        // The stoichiometry is shared global state. Clearing it first makes the entries not set
        // below zero, among them component 1 of constituent 2.
        reset_in_place(stoichiometry_data);
        loaded_system.stoichiometry_data.stoichiometry(1, 1) = 1.0;
        loaded_system.stoichiometry_data.stoichiometry(1, 2) = 1.0;
        loaded_system.stoichiometry_data.stoichiometry(2, 2) = -1.0;
        reported_results.phase_amount[1] = 2.0;
    }
};

TEST_F(ComponentCompositionTest, ResidueOfOppositeSignsBelowTheCutIsExactlyZero)
{
    // Component 2 gets 0.5 - 0.5 (1 - 1e-8) = 5e-9, only 1e-8 of the terms that cancel, and is
    // taken as zero. Component 1 then has the whole fraction, and 2 mol of phase x 0.5 gives its
    // amount of 1.
    reported_results.mole_fraction[1] = 0.5;
    reported_results.mole_fraction[2] = 0.5 * (1.0 - 1e-8);
    compute_phase_component_composition(1);
    EXPECT_EQ(result_work.component_work[2], 0.0);
    EXPECT_EQ(reported_results.phase_component_fraction(1, 1), 1.0);
    EXPECT_EQ(reported_results.phase_component_fraction(1, 2), 0.0);
    EXPECT_EQ(result_work.phase_component_amount(1, 1), 1.0);
}

TEST_F(ComponentCompositionTest, NegativeContentLeavesZeroFractions)
{
    // Component 2 comes to 0.25 - 0.75 = -0.5, far too large for a residue. Fractions of such a
    // total mean nothing, so both are zero, and so is the amount of component 1 despite its
    // positive content of 0.25. The work array keeps the negative value.
    reported_results.mole_fraction[1] = 0.25;
    reported_results.mole_fraction[2] = 0.75;
    compute_phase_component_composition(1);
    EXPECT_LT(result_work.component_work[2], 0.0);
    EXPECT_EQ(reported_results.phase_component_fraction(1, 1), 0.0);
    EXPECT_EQ(reported_results.phase_component_fraction(1, 2), 0.0);
    EXPECT_EQ(result_work.phase_component_amount(1, 1), 0.0);
}

// An aqueous phase 2 whose constituent 4 is the hydrogen ion; constituent 1 is hydrogen gas.
class AqueousResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Constituents are numbered through the phases: 1 and 2 belong to phase 1, and 3 to 5 to
        // phase 2, which places the hydrogen ion 4 in the aqueous phase.
        build_system({{" IDMX ", 2}, {" IDWZ ", 3}}, 0);
        loaded_system.system_counts.first_phase = 1;
        loaded_system.system_counts.mixture_constituent_count = 5;
        loaded_system.phase_model_extras.hydrogen_ion_constituent[2] = 4;
        loaded_system.phase_model_extras.hydrogen_gas_constituent = 1;
        // At 1 bar the ln P term of Eh vanishes, which is why the expected value below leaves it
        // out.
        calculation_control.pressure = 1.0;
        calculation_control.rt = kGasConstant * 298.15;
        for (int j = 1; j <= 5; ++j) reported_results.ln_activity[j] = -1.0;
        // ln a = -7 ln 10 is pH 7. This and the next line must follow the loop, which would
        // otherwise overwrite them with -1.
        reported_results.ln_activity[4] = -7.0 * std::log(10.0);
        reported_results.ln_activity[1] = -2.0;
    }
};

TEST_F(AqueousResultTest, PhAndEhFromTheHydrogenIonAndHydrogenGas)
{
    compute_phase_results(solver_property_scope());
    EXPECT_NEAR(reported_results.phase_ph[2], 7.0, 1e-12);
    // Eh = RT/(2F) (2 ln a(H+) - ln a(H2) - ln P)
    const double expected = kGasConstant * 298.15 / (2.0 * 96485.3365) * (2.0 * -7.0 * std::log(10.0) + 2.0);
    // The expected potential is about 0.012846 x (-32.236 + 2) = -0.388 V.
    EXPECT_NEAR(reported_results.phase_eh[2], expected, 1e-12);
    EXPECT_EQ(reported_results.phase_ph[1], 1e75);  // the gas phase gets neither
    EXPECT_EQ(reported_results.phase_eh[1], 1e75);
}

TEST_F(AqueousResultTest, WithoutHydrogenGasOnlyThePh)
{
    // Index 0 stands for no hydrogen gas. Eh needs its activity, whereas pH needs only that of the
    // ion.
    loaded_system.phase_model_extras.hydrogen_gas_constituent = 0;
    compute_phase_results(solver_property_scope());
    EXPECT_NEAR(reported_results.phase_ph[2], 7.0, 1e-12);
    EXPECT_EQ(reported_results.phase_eh[2], 1e75);
}

TEST_F(AqueousResultTest, AbsentHydrogenIonLeavesBothUncomputed)
{
    // This is the absent marker. Read as an ordinary logarithm it would give a pH of 75, so it has
    // to be recognised before the division by ln 10.
    reported_results.ln_activity[4] = -172.693881974553;
    compute_phase_results(solver_property_scope());
    EXPECT_EQ(reported_results.phase_ph[2], 1e75);
    EXPECT_EQ(reported_results.phase_eh[2], 1e75);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// Two pure condensed phases, 12 g/mol each: a constant 12 cm3/mol and a compressible
// 10 cm3/mol with bulk modulus 1e5 bar.
class PurePhaseDerivativeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Phase 1 is an empty mixture phase, skipped by starting at phase 2. Pure species j is
        // phase 1 + j, and the two tables filled in the loop must agree on that in both
        // directions.
        build_system({{" IDMX ", 0}}, 2);
        loaded_system.system_counts.first_phase = 2;
        loaded_system.system_counts.phase_offset = 1;
        for (int j = 1; j <= 2; ++j) {
            set_ranges(j, {{6000.0, {-1000.0, 5.0}}});
            qv::loaded_system.species_table.pure_phase[j] = 1 + j;
            loaded_system.phase_table.pure_phase_constituent[1 + j] = j;
            qv::loaded_system.species_table.molar_mass[j] = 12.0;
            equilibrium_results.species_amount[j] = 1.0;
        }
        set_volume(1, 2, 2, 12.0);
        set_volume(2, 3, 3, 10.0, {0, 0, 0, 0, 10.0, 0, 0, 0, 4.0, 0});
        set_state(298.15, 10.0);
        calculation_control.rt = kR * 298.15;
        reset_in_place(result_work);
        // The calculation runs once here, after state, amounts and volumes are in place; the tests
        // only read its results.
        compute_equilibrium_results();
    }
};

TEST_F(PurePhaseDerivativeTest, DensitiesAndTheBulkModulusOfACompressiblePhase)
{
    EXPECT_NEAR(reported_results.phase_density[2], 1.0, 1e-9);
    // 12 g in 10 cm3 is 1.2. Compression at 10 bar against 1e5 bar changes this by about 1e-4 of
    // itself, within the tolerance.
    EXPECT_NEAR(reported_results.phase_density[3], 1.2, 1e-3);
    EXPECT_NEAR(reported_results.system_density, 24.0 * 1e-3 / 0.022, 1e-3);
    EXPECT_NEAR(reported_results.phase_bulk_modulus[3], 1e5, 1e3);
    EXPECT_EQ(reported_results.phase_expansivity[3], 0.0);  // no temperature dependence
    // The derivatives are taken by stepping temperature and pressure in the shared calculation
    // record, so later code relies on T, P and RT being restored exactly.
    EXPECT_EQ(calculation_control.pressure, 10.0);             // the steps are undone
    EXPECT_EQ(calculation_control.temperature, 298.15);
    EXPECT_EQ(calculation_control.rt, kR * 298.15);
    EXPECT_EQ(reported_results.activity[1], 1.0);
}

TEST_F(PurePhaseDerivativeTest, VolumeIndependentOfPressureLeavesTheMechanicalPropertiesZero)
{
    // The bulk modulus is -V / (dV/dP), which has no finite value when V doesn't change with
    // pressure. The result stays 0 instead of becoming a division by zero.
    EXPECT_EQ(reported_results.phase_bulk_modulus[2], 0.0);
    EXPECT_EQ(reported_results.phase_cv[2], 0.0);
    EXPECT_EQ(reported_results.phase_gruneisen[2], 0.0);
    EXPECT_EQ(reported_results.phase_expansivity[2], 0.0);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// The C-O system evaluated from its data: 0.5 O2, 1.5 CO, 1 CO2 in an ideal gas at 1 bar and
// 2 mol C(diamond) at 1000 K. G and V of the system against the coefficients of the file.
TEST(EvaluatedTotalsTest, GibbsEnergyAndVolumeFromTheDataFile)
{
    start_clean();
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    // Clears results left in the shared records, so that only the amounts set below enter the
    // sums.
    reset_in_place(equilibrium_results);
    reset_in_place(result_work);
    const double t = 1000.0;
    set_evaluated_amounts();
    const double* n = kEvaluatedAmounts;
    compute_phase_integral_properties();

    double g = 2.0 * gibbs_energy(kDiamond, t);
    // An ideal gas at 1 bar adds RT ln x_j to each standard G, with x_j = n_j / 3 for 3 mol of
    // gas. Species count from 1 but the amounts array from 0, hence j - 1.
    for (int j = 1; j <= 3; ++j) g += n[j - 1] * (gibbs_energy(j, t) + kGasConstant * t * std::log(n[j - 1] / 3.0));
    EXPECT_NEAR(system_totals.equilibrium[4], g, 1e-6 * std::fabs(g));
    // n R T / P of the gas (1 bar dm3 = 100 J), within the 1e-3 P pressure difference's (1e-3)^2 / 3.
    EXPECT_NEAR(system_totals.equilibrium[5], 3.0 * kGasConstant * t / 100.0, 1e-6 * 249.4353);
    EXPECT_EQ(calculation_control.total_volume, system_totals.equilibrium[5]);
}

}  // namespace
}  // namespace qv::testing
