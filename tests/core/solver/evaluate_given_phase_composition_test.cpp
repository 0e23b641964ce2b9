// A stream's composition of a mixture phase turned into fractions and molar properties.
#include "data/loaded_system.hpp"
#include "solver/results/evaluate_given_phase_composition.hpp"

#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/calculation_control.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {
namespace {

using testing::data_file;
using testing::read_at;

constexpr double kR = 8.31451;

// Given amounts of the constituents of phase p from its first on, and the given total.
void give(int p, std::initializer_list<double> amounts, double total)
{
    int j = phase_table.first_constituent[p];
    for (double n : amounts) equilibrium_results.mole_fraction[j++] = n;
    equilibrium_results.phase_driving_force[p] = total;
}

double molar(int p, int k) { return partial_properties.phase_molar_property(p, k); }

TEST(EvaluateGivenPhaseComposition, IdealLiquidOfGivenAmounts)
{
    read_at(data_file("minimiser_eutectic.dat"), 900.0);
    const int p = 2;  // the liquid, behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    auto& er = equilibrium_results;
    give(p, {1.0, 3.0}, 4.0);
    evaluate_given_phase_composition(p);
    EXPECT_DOUBLE_EQ(er.mole_fraction[f], 0.25);
    EXPECT_DOUBLE_EQ(er.mole_fraction[f + 1], 0.75);
    EXPECT_EQ(er.phase_driving_force[p], 4.0);
    // Both liquids have G = 0: the molar G/RT is the ideal mixing term, H is 0.
    const double mixing = 0.25 * std::log(0.25) + 0.75 * std::log(0.75);
    EXPECT_NEAR(molar(p, kPropertyG), mixing, 1e-9);
    EXPECT_NEAR(molar(p, kPropertyH), 0.0, 1e-7);
}

// The regular liquid with L = 3 RT at 1000 K and pure liquids of G = 0.
TEST(EvaluateGivenPhaseComposition, RegularLiquidMolarValuesFromPartialValues)
{
    read_at(data_file("minimiser_regular_gap.dat"), 1000.0);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    give(p, {1.0, 3.0}, 4.0);
    evaluate_given_phase_composition(p);
    const double xa = 0.25;
    const double xb = 0.75;
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f], xa);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f + 1], xb);
    EXPECT_EQ(equilibrium_results.phase_driving_force[p], 4.0);
    const double l = 24943.53 / (kR * 1000.0);
    const double ga = std::log(xa) + l * xb * xb;  // partial G/RT of A
    const double gb = std::log(xb) + l * xa * xa;
    EXPECT_NEAR(partial_properties.gibbs_energy[f], ga, 1e-9);
    EXPECT_NEAR(partial_properties.gibbs_energy[f + 1], gb, 1e-9);
    EXPECT_NEAR(molar(p, kPropertyG), xa * ga + xb * gb, 1e-9);
    EXPECT_NEAR(molar(p, kPropertyH), l * xa * xb, 1e-6);
    EXPECT_NEAR(molar(p, kPropertyS), -(xa * std::log(xa) + xb * std::log(xb)) / 1000.0, 1e-9);
}

struct FormulaUnitCase {
    const char* id;
    int mode;
    double factor;
    double expected_sum;  // S, and the amount left in the entry
};

class FormulaUnitPhase : public ::testing::TestWithParam<FormulaUnitCase> {};

// Fe-Al bcc solution at 1000 K, L = -50000 + 10 T, with the standard energies of the file.
TEST_P(FormulaUnitPhase, ConvertsAmountsBeforeNormalising)
{
    const FormulaUnitCase& c = GetParam();
    const double t = 1000.0;
    read_at(data_file("order_disorder.dat"), t);
    const int p = 2;  // BCC_A2 behind the empty gas slot
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.formula_unit_mode[p] = c.mode;
    loaded_system.phase_table.formula_unit_factor[p] = c.factor;
    give(p, {1.0, 3.0}, 4.0);
    evaluate_given_phase_composition(p);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f], 0.25);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f + 1], 0.75);
    EXPECT_DOUBLE_EQ(equilibrium_results.phase_driving_force[p], c.expected_sum);
    const double rt = kR * t;
    const double l = (-50000.0 + 10.0 * t) / rt;
    const double g_fe = (-1000.0 + 20.0 * t - 5.0 * t * std::log(t)) / rt;
    const double g_al = (-2000.0 + 20.0 * t - 5.0 * t * std::log(t)) / rt;
    ASSERT_NEAR(testing::gibbs_energy(f, t) / rt, g_fe, 1e-12);
    const double mu_fe = g_fe + std::log(0.25) + l * 0.75 * 0.75;
    const double mu_al = g_al + std::log(0.75) + l * 0.25 * 0.25;
    EXPECT_NEAR(molar(p, kPropertyG), 0.25 * mu_fe + 0.75 * mu_al, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaUnitPhase,
                         ::testing::Values(FormulaUnitCase{"per_mole", 0, 1.0, 4.0},
                                           FormulaUnitCase{"two_per_formula_unit", 1, 2.0, 2.0},
                                           FormulaUnitCase{"zero_factor_divides_nothing", 1, 0.0, 4.0}),
                         [](const ::testing::TestParamInfo<FormulaUnitCase>& info) { return info.param.id; });

// The ordered bcc phase with equal site fractions on both sublattices is the disordered one: its
// molar G, and per atom the potentials of its constituents, are those of BCC_A2 worked out by hand.
TEST(EvaluateGivenPhaseComposition, OrderedPhaseOnEqualSublatticesIsItsDisorderedPartner)
{
    const double t = 1000.0;
    const double rt = kR * t;
    const double l = (-50000.0 + 10.0 * t) / rt;
    const double g_fe = (-1000.0 + 20.0 * t - 5.0 * t * std::log(t)) / rt;
    const double g_al = (-2000.0 + 20.0 * t - 5.0 * t * std::log(t)) / rt;
    for (double a : {0.3, 0.5, 0.8}) {
        read_at(data_file("order_disorder.dat"), t);
        const int disordered = 2;
        const int ordered = 3;
        const double b = 1.0 - a;
        give(disordered, {a, b}, 1.0);
        evaluate_given_phase_composition(disordered);
        give(ordered, {a * a, a * b, b * a, b * b}, 1.0);
        evaluate_given_phase_composition(ordered);
        const double mu_fe = g_fe + std::log(a) + l * b * b;
        const double mu_al = g_al + std::log(b) + l * a * a;
        EXPECT_NEAR(molar(disordered, kPropertyG), a * mu_fe + b * mu_al, 1e-9) << a;
        EXPECT_NEAR(molar(ordered, kPropertyG), a * mu_fe + b * mu_al, 1e-9) << a;
        const int f = phase_table.first_constituent[ordered];
        EXPECT_NEAR(partial_properties.gibbs_energy[f], mu_fe, 1e-8) << a;                       // Fe:Fe
        EXPECT_NEAR(partial_properties.gibbs_energy[f + 1], 0.5 * (mu_fe + mu_al), 1e-8) << a;  // Fe:Al
        EXPECT_NEAR(partial_properties.gibbs_energy[f + 3], mu_al, 1e-8) << a;                  // Al:Al
    }
}

// A " QUAS " phase is neither " QUSL" nor a quadruplet phase: its amounts are taken as given.
TEST(EvaluateGivenPhaseComposition, QuasichemicalEndMembersAreTakenAsGiven)
{
    read_at(data_file("pair_liquid.dat"), 1000.0);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    give(p, {1.0, 1.0, 2.0}, 4.0);
    evaluate_given_phase_composition(p);
    EXPECT_EQ(equilibrium_results.phase_driving_force[p], 4.0);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f], 0.25);
    EXPECT_DOUBLE_EQ(equilibrium_results.mole_fraction[f + 2], 0.5);
}

// Quadruplet liquid: end-member amounts count times their formula factor (kept in the charge
// field), and S replaces the given total.
TEST(EvaluateGivenPhaseComposition, QuadrupletEndMembersCountTimesTheirFormulaFactor)
{
    read_at(data_file("quadruplet_liquid.dat"), 1000.0);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    ASSERT_EQ(phase_table.last_gibbs_constituent[p], f + 3);
    // Chosen factors, so that the expected sums do not depend on the block reader.
    const double q[] = {0.5, 2.0, 1.0, 4.0};
    for (int i = 0; i < 4; ++i) qv::loaded_system.species_table.charge[f + i] = q[i];
    auto& x = equilibrium_results.mole_fraction;
    for (int j = f; j <= phase_table.last_constituent[p]; ++j) x[j] = 0.0;
    give(p, {1.0, 2.0, 0.0, 0.5}, 3.5);
    evaluate_given_phase_composition(p);
    const double s = 0.5 * 1.0 + 2.0 * 2.0 + 4.0 * 0.5;
    EXPECT_DOUBLE_EQ(equilibrium_results.phase_driving_force[p], s);
    EXPECT_DOUBLE_EQ(x[f], 0.5 / s);
    EXPECT_DOUBLE_EQ(x[f + 1], 4.0 / s);
    EXPECT_DOUBLE_EQ(x[f + 2], 0.0);
    EXPECT_DOUBLE_EQ(x[f + 3], 2.0 / s);
}

// Ionic liquid (Ca+2)(O-2, Va, SiO2): constituents Ca+2:O-2, Ca+2:Va, Ca+2:SiO2, each
// counted with the charge 2 of its cation. Only the vacancy member Ca+2:Va is scaled.
TEST(EvaluateGivenPhaseComposition, IonicLiquidScalesTheVacancyConstituents)
{
    read_at(data_file("ionic_liquid.dat"), 1000.0);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    auto& x = equilibrium_results.mole_fraction;

    // S0 = 2 x (1 + 0.5 + 0.25) = 3.5; the vacancy member takes the given total over S0.
    give(p, {1.0, 0.5, 0.25}, 3.0);
    evaluate_given_phase_composition(p);
    const double vacancy = 0.5 * 3.0 / 3.5;
    const double s = 1.0 + vacancy + 0.25;
    EXPECT_DOUBLE_EQ(equilibrium_results.phase_driving_force[p], s);
    EXPECT_DOUBLE_EQ(x[f], 1.0 / s);
    EXPECT_DOUBLE_EQ(x[f + 1], vacancy / s);
    EXPECT_DOUBLE_EQ(x[f + 2], 0.25 / s);

    // Without a vacancy member given nothing is scaled: plain normalisation.
    read_at(data_file("ionic_liquid.dat"), 1000.0);
    give(p, {1.0, 0.0, 0.25}, 3.0);
    evaluate_given_phase_composition(p);
    EXPECT_DOUBLE_EQ(equilibrium_results.phase_driving_force[p], 1.25);
    EXPECT_DOUBLE_EQ(x[f], 1.0 / 1.25);
    EXPECT_DOUBLE_EQ(x[f + 2], 0.25 / 1.25);
}

// The pure end members have their standard energies, from the coefficients of the file.
TEST(EvaluateGivenPhaseComposition, IonicLiquidEndMembersHaveTheirStandardEnergies)
{
    const double t = 1000.0;
    const double rt = kR * t;
    read_at(data_file("ionic_liquid.dat"), t);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    give(p, {2.0, 0.0, 0.0}, 2.0);
    evaluate_given_phase_composition(p);
    EXPECT_NEAR(molar(p, kPropertyG), (-600000.0 + 150.0 * t - 30.0 * t * std::log(t)) / rt, 1e-9);
    read_at(data_file("ionic_liquid.dat"), t);
    give(p, {0.0, 0.0, 1.0}, 1.0);
    evaluate_given_phase_composition(p);
    EXPECT_NEAR(molar(p, kPropertyG), (-900000.0 + 150.0 * t - 30.0 * t * std::log(t)) / rt, 1e-9);
}

// Nothing given: S0 is 0 and the amounts stay finite, unnormalised.
TEST(EvaluateGivenPhaseComposition, IonicLiquidWithNothingGivenStaysFinite)
{
    read_at(data_file("ionic_liquid.dat"), 1000.0);
    const int p = system_counts.first_phase;  // behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    give(p, {0.0, 0.0, 0.0}, 0.0);
    evaluate_given_phase_composition(p);
    EXPECT_EQ(equilibrium_results.phase_driving_force[p], 0.0);
    for (int j = f; j <= f + 2; ++j) EXPECT_EQ(equilibrium_results.mole_fraction[j], 0.0);
}

}  // namespace
}  // namespace qv
