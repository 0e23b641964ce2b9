// The records after reading the hand-written data-files, checked against what the files say.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "support/datafile.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/named_functions.hpp"
#include "data/phase_model_extras.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace {

using qv::testing::gibbs_energy;
using qv::testing::read_ascii;
using qv::testing::start_clean;
using qv::testing::trimmed;

// Lower limit of the enthalpy and entropy integrals below; at this temperature the integrated
// terms vanish and only the tabulated constants remain.
constexpr double kT0 = 298.15;

// The name field also carries a marker at position 31, so the text is cut to its first 28
// characters. The leading blank is part of the stored name.
std::string name_of(int j) { return trimmed(qv::species_table.species_name[j]).substr(0, 28); }

// The records are global, so each test clears them and reads the file again. A failed read in
// SetUp is fatal and keeps the test body from running on leftover data.
class IdealGasWithPureSolids : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    }
};

TEST_F(IdealGasWithPureSolids, NumbersTheSystemAsTheCountsSay)
{
    // Three gas constituents and two pure solids take numbers 1 to 5, and the two components
    // follow at 6 and 7. The gas is phase 1 and each solid is a phase of its own, which gives 3
    // phases.
    const auto& c = qv::system_counts;
    EXPECT_EQ(c.component_count, 2);
    EXPECT_EQ(c.mixture_phase_count, 1);
    EXPECT_EQ(c.species_count, 5);
    EXPECT_EQ(c.gas_constituent_count, 3);
    EXPECT_EQ(c.first_condensed_constituent, 4);
    EXPECT_EQ(c.first_component_slot, 6);
    EXPECT_EQ(c.last_component_slot, 7);
    EXPECT_EQ(c.phase_count, 3);
    EXPECT_EQ(c.condensed_group, 2);
    EXPECT_EQ(c.first_phase, 1);
    EXPECT_EQ(c.phase_offset, 0);
    // Phase to constituent and constituent to phase are stored separately and must stay inverse:
    // phase 3 holds constituent 5, and constituent 5 points back to phase 3.
    EXPECT_EQ(qv::phase_table.pure_phase_constituent[2], 4);
    EXPECT_EQ(qv::phase_table.pure_phase_constituent[3], 5);
    EXPECT_EQ(qv::species_table.pure_phase[5], 3);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::data_read);
    EXPECT_EQ(qv::interface_state.data_stage, qv::DataStage::read);
    for (int j = c.first_component_slot; j <= c.last_component_slot; ++j) {
        EXPECT_EQ(qv::equilibrium_results.standard_potential[j], 1e11);
        EXPECT_EQ(qv::equilibrium_results.species_potential[j], 1e11);
    }
}

TEST_F(IdealGasWithPureSolids, KeepsNamesStatusesAndFullNames)
{
    EXPECT_EQ(name_of(1), " O2");
    // The leading blank counts, so " O2" has length 3. The full name " O2/GAS/" has 8: the name's
    // 3, the phase name's 4 with its blank, and 1 more for the slashes.
    EXPECT_EQ(qv::species_table.name_length[1], 3);
    EXPECT_EQ(trimmed(qv::species_table.full_name[1]), " O2/GAS/");
    EXPECT_EQ(qv::species_table.full_name_length[1], 8);
    EXPECT_EQ(qv::constituent_status.status[1], ' ');
    EXPECT_EQ(qv::constituent_status.status[3], '!');  // dormant marker of CO2
    EXPECT_TRUE(qv::constituent_status.ordinary_constituent[3]);
    EXPECT_EQ(trimmed(qv::phase_table.phase_name[1]), " GAS");
    EXPECT_EQ(trimmed(qv::phase_table.phase_name[3]), " C(diamond)");
    // A pure phase and its only constituent share one name, so no phase name is appended between
    // slashes.
    EXPECT_EQ(trimmed(qv::species_table.full_name[5]), " C(diamond)");
    EXPECT_EQ(qv::phase_table.model_name[1].view(), " IDMX ");
    EXPECT_EQ(qv::phase_table.model_name[2].view(), " IDMX ");
    EXPECT_EQ(name_of(6), " C");
    EXPECT_EQ(name_of(7), " O");
    EXPECT_EQ(qv::constituent_status.status[6], ' ');
}

TEST_F(IdealGasWithPureSolids, MolarMassesFollowFromStoichiometry)
{
    EXPECT_DOUBLE_EQ(qv::species_table.molar_mass[1], 2 * 15.9994);
    EXPECT_DOUBLE_EQ(qv::species_table.molar_mass[3], 12.011 + 2 * 15.9994);
    EXPECT_DOUBLE_EQ(qv::species_table.molar_mass[7], 15.9994);
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(3, 2), 2.0);
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(6, 1), 1.0);  // unit rows of the components
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(6, 2), 0.0);
    EXPECT_DOUBLE_EQ(qv::derived_composition_data.model_composition(3, 2), 2.0);
    // CO2 has 1 C and 2 O, a composition sum of 3.
    EXPECT_DOUBLE_EQ(qv::derived_composition_data.inverse_composition_sum[3], 1.0 / 3.0);
    // Group 2 is the condensed group, one past the only mixture phase. Component slot 7 is filed
    // there too, although it is no constituent of the file.
    EXPECT_EQ(qv::phase_group_data.constituent_phase[4], 2);
    EXPECT_EQ(qv::phase_group_data.constituent_phase[7], 2);
    EXPECT_DOUBLE_EQ(qv::unit_settings.amount_factors[3], 1.0);
}

TEST_F(IdealGasWithPureSolids, StoresRangesAcrossLinesAndFoldsPlainExtraTerms)
{
    // The ranges of all constituents lie in one common list, and a constituent owns range_count
    // entries from first_range on. CO therefore has entries 2 and 3, and O2 before it has entry 1.
    const auto& d = qv::species_thermo_data;
    EXPECT_EQ(d.term_count, 6);
    EXPECT_EQ(d.first_range[2], 2);
    EXPECT_EQ(d.range_count[2], 2);
    EXPECT_DOUBLE_EQ(d.range_upper_temperature[2], 1000.0);
    EXPECT_DOUBLE_EQ(d.range_upper_temperature[3], 6000.0);
    // The second CO range continues on the next line after a comma.
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(3, 4), -0.002);
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(3, 6), 50000.0);
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(1, 5), 1.2e-6);

    // CO2: (5, T^0) and (2, T^1) join coefficients 1 and 2; (0, T^3) carries nothing.
    const int r = d.first_range[3];
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(r, 1), -400000.0 + 5.0);
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(r, 2), 10.0 + 2.0);
    // Folding does not shorten the list: the count stays 3, and each slot is neutralised with
    // coefficient 0 and exponent 1. Code that walks the terms must accept such slots.
    EXPECT_EQ(d.extra_term_count[r], 3);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(d.extra_term_coefficient(r, t), 0.0) << t;
        EXPECT_EQ(d.extra_term_exponent(r, t), 1.0) << t;
    }
    // Five constituents need six ranges because CO has two; that is also the largest number for
    // one constituent.
    EXPECT_EQ(d.range_total, 6);
    EXPECT_EQ(qv::usage_counts.ranges_used, 6);
    EXPECT_EQ(qv::usage_counts.ranges_per_constituent_used, 2);
}

TEST_F(IdealGasWithPureSolids, MarksConstituentsWithoutVolumeData)
{
    // The marker on constituent 5 depends on constituent 4 having a volume, so it can be settled
    // only once all condensed constituents are known.
    const auto& d = qv::species_thermo_data;
    EXPECT_EQ(d.volume_class[4], 2);
    EXPECT_DOUBLE_EQ(d.molar_volume[4], 5.3);
    EXPECT_EQ(qv::species_table.species_name[4][31], ' ');
    EXPECT_EQ(qv::species_table.species_name[5][31], 'O');  // another condensed constituent has volume data
    EXPECT_EQ(qv::species_table.species_name[1][31], ' ');  // the gas is not marked
}

TEST(DataFileReader, ReadsPolynomialMagneticPhaseWithItsParameters)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    const auto& d = qv::species_thermo_data;
    const auto& t = qv::phase_table;
    // The checks below use fixed constituent numbers, so the test stops here if phase 3 is not the
    // expected magnetic phase.
    ASSERT_EQ(t.model_name[3].view(), " RKMPM");
    // Constituents 6 to 8 take part in the mixing model, while 9 only carries Gibbs-energy data.
    // Loops over the phase must choose between the two upper ends.
    EXPECT_EQ(t.first_constituent[3], 6);
    EXPECT_EQ(t.last_model_constituent[3], 8);  // the marked FeNi follows the ordinary ones
    EXPECT_EQ(t.last_gibbs_constituent[3], 9);
    EXPECT_EQ(qv::phase_attributes.excess_storage[3], qv::ExcessStorage::substitutional);

    // The header's 0.3333333 is stored as exactly one third, at the phase's first constituent.
    EXPECT_EQ(d.antiferromagnetic_factor[6], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(d.structure_factor[6], 0.4);
    EXPECT_DOUBLE_EQ(d.magnetic_critical_temperature[6], 1043.0);
    EXPECT_DOUBLE_EQ(d.magnetic_moment[7], 0.52);
    // Cr was read without a magnetic term; in a magnetic phase it carries a zero one.
    EXPECT_EQ(qv::species_type_codes.type_code[8], 1);
    // The type code of Cr stays 1 as read, while the derived magnitude becomes 13, the form with
    // magnetic values. The two fields therefore need not agree.
    EXPECT_EQ(d.type_magnitude[8], 13);
    EXPECT_EQ(d.type_group[8], 2);
    EXPECT_EQ(d.magnetic_critical_temperature[8], 0.0);

    EXPECT_FALSE(qv::constituent_status.ordinary_constituent[9]);
    EXPECT_EQ(qv::constituent_status.status[9], '+');
    EXPECT_EQ(qv::phase_header_data.log10_term_count, 1);
    // This list is indexed by running number and yields the constituent, whereas the a and b
    // values are indexed by the constituent itself, here 9.
    EXPECT_EQ(qv::phase_header_data.log10_term_constituent[1], 9);
    // The decimal-logarithm coefficients are stored for natural logarithms, multiplied by ln 10:
    // -1000 becomes about -2302.59 and 0.5 about 1.1513.
    EXPECT_NEAR(qv::phase_header_data.log10_term_a[9], -1000.0 * std::log(10.0), 1e-9);
    EXPECT_NEAR(qv::phase_header_data.log10_term_b[9], 0.5 * std::log(10.0), 1e-12);

    EXPECT_DOUBLE_EQ(qv::phase_header_data.constituent_extra_value_1[6], 1.0);
    EXPECT_DOUBLE_EQ(qv::phase_header_data.constituent_extra_value_2[6], 2.5);
    EXPECT_DOUBLE_EQ(qv::phase_header_data.constituent_extra_value_1[7], 0.5);
    EXPECT_TRUE(qv::phase_header_data.extra_value_phase[3]);
    EXPECT_FALSE(qv::phase_header_data.extra_value_phase[2]);

    // The pure Fe(s) keeps all four magnetic values at its own index.
    EXPECT_DOUBLE_EQ(d.antiferromagnetic_factor[10], -1.0);
    EXPECT_DOUBLE_EQ(d.structure_factor[10], 0.4);
}

TEST(DataFileReader, NumbersExcessAndMagneticParametersAcrossTheirTerms)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    const auto& e = qv::excess_parameter_data;
    const auto& idx = qv::parameter_index_tables;
    // A phase without parameters has its last number one below its first, so a loop from 1 to 0
    // does nothing. The next phase then also starts at 1.
    EXPECT_EQ(e.first_parameter[2], 1);
    EXPECT_EQ(e.last_parameter[2], 0);
    EXPECT_EQ(e.first_parameter[3], 1);
    EXPECT_EQ(e.last_parameter[3], 6);  // 2 terms, a ternary made three, one with two sets

    EXPECT_EQ(e.parameter_type_code[1], 2);
    EXPECT_EQ(idx.parameter_kind[1], 3);
    // Kind and term count are looked up at the first parameter of a run. Parameters 1 and 2 form a
    // run of two, 3 to 5 a run of three.
    EXPECT_EQ(idx.parameter_term_count[1], 2);
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(1, 1), -12054.0);
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(2, 2), -4.45);

    EXPECT_EQ(e.parameter_type_code[3], 3);
    EXPECT_EQ(idx.parameter_kind[3], 4);
    EXPECT_EQ(e.parameter_constituents(3, 4), 3);
    EXPECT_EQ(idx.parameter_term_count[3], 3);
    // The one ternary entry of the file is spread over three parameters with identical
    // coefficients.
    for (int k = 3; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(e.parameter_coefficient(k, 1), 5000.0) << k;
        EXPECT_DOUBLE_EQ(e.parameter_coefficient(k, 2), -1.0) << k;
    }

    EXPECT_EQ(e.parameter_type_code[6], 102);
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(6, 1), 100.0);
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(6, 2), 1.0);
    // The second set of coefficients starts at 7, six places after the first, so both fit in one
    // parameter.
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(6, 7), 200.0);
    EXPECT_DOUBLE_EQ(e.parameter_coefficient(6, 8), 2.0);

    // Magnetic terms have a numbering of their own, starting again at 1: one binary term and a
    // ternary spread over three give 4.
    EXPECT_EQ(e.first_magnetic_term[3], 1);
    EXPECT_EQ(e.last_magnetic_term[3], 4);
    EXPECT_EQ(idx.magnetic_kind[1], 3);
    EXPECT_EQ(idx.magnetic_kind[2], 4);
    EXPECT_DOUBLE_EQ(e.magnetic_value_1[1], -200.0);
    for (int k = 2; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(e.magnetic_value_1[k], 100.0) << k;
        EXPECT_DOUBLE_EQ(e.magnetic_value_2[k], 0.1) << k;
    }

    // Totals and per-phase maxima agree because the parameters all belong to phase 3. The four
    // phases are three mixture phases and the pure Fe(s).
    const auto& u = qv::usage_counts;
    EXPECT_EQ(u.excess_total_used, 6);
    EXPECT_EQ(u.magnetic_total_used, 4);
    EXPECT_EQ(u.excess_per_phase_used, 6);
    EXPECT_EQ(u.magnetic_per_phase_used, 4);
    EXPECT_EQ(u.mixture_phases_used, 3);
    EXPECT_EQ(u.phases_used, 4);
}

TEST(DataFileReader, GivesEveryMixturePhaseOneSublatticeOfItsConstituents)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    const auto& s = qv::sublattice_table;
    EXPECT_EQ(s.sublattice_count[2], 1);
    EXPECT_EQ(s.sublattice_constituent_count(2, 1), 3);
    EXPECT_EQ(s.sublattice_cumulative_count(2, 1), 3);
    // The index counts within the phase: the liquid begins at constituent 3, so constituent 4 is
    // its second.
    EXPECT_EQ(s.constituent_sublattice_index(4, 1), 2);
    EXPECT_EQ(qv::sublattice_bounds.sublattice_last_slot(3, 1), 9);
    EXPECT_EQ(trimmed(s.sublattice_constituent_name(7, 1)), " Ni");
    EXPECT_EQ(s.sublattice_name_length(7, 1), 3);
    EXPECT_DOUBLE_EQ(s.site_total_inverse[3], 1.0);
}

// G = H - T S with H and S integrated by hand from the heat capacities of the file.
TEST(DataFileReader, ConvertsHeatCapacityDataWithATransition)
{
    start_clean();
    // A gas slot left marked as a sublattice phase must not survive a file without gas.
    qv::loaded_system.phase_attributes.sublattice_phase[1] = true;
    qv::loaded_system.phase_attributes.excess_storage[1] = qv::ExcessStorage::sublattice_suffixed;
    ASSERT_EQ(read_ascii("heat_capacity_form.dat"), 0);
    EXPECT_FALSE(qv::phase_attributes.sublattice_phase[1]);
    EXPECT_EQ(qv::phase_attributes.excess_storage[1], qv::ExcessStorage::none);
    // Without a gas, slot 1 stays reserved and the real phases begin at 2. The offset of 1 is the
    // difference between stored and visible phase numbers.
    EXPECT_EQ(qv::system_counts.first_phase, 2);
    EXPECT_EQ(qv::system_counts.phase_offset, 1);
    EXPECT_EQ(qv::system_counts.species_count, 2);

    // Sn(s): Cp = 21.6 + 0.018 T up to 505 K, 7030 J/mol at 505 K, then Cp = 28.5.
    auto h1 = [](double t) { return 0.0 + 21.6 * (t - kT0) + 0.009 * (t * t - kT0 * kT0); };
    // Integral of Cp/T from the reference temperature: 21.6 gives the logarithm and 0.018 T gives
    // a linear term. The enthalpy has half of 0.018, as T integrates to T squared over 2.
    auto s1 = [](double t) { return 51.2 + 21.6 * std::log(t / kT0) + 0.018 * (t - kT0); };
    // The transition temperature itself still belongs to the lower range.
    for (double t : {300.0, 450.0, 505.0}) {
        EXPECT_NEAR(gibbs_energy(1, t), h1(t) - t * s1(t), 1e-6) << t;
    }
    const double tt = 505.0;
    auto h2 = [&](double t) { return h1(tt) + 7030.0 + 28.5 * (t - tt); };
    // The transition adds 7030 to H and 7030/505, about 13.92, to S. At 505 K the two cancel in H
    // - T S, so G is continuous there and only its slope changes.
    auto s2 = [&](double t) { return s1(tt) + 7030.0 / tt + 28.5 * std::log(t / tt); };
    // The first point lies just above the transition so that the upper range is used; the shift of
    // 1e-9 K changes G by far less than the tolerance.
    for (double t : {505.0 + 1e-9, 800.0, 2900.0}) {
        EXPECT_NEAR(gibbs_energy(1, t), h2(t) - t * s2(t), 1e-6) << t;
    }

    // SnX(s): Cp = 24 + 0.004 T - 150000/T^2 + 3 (a T^0 extra term) + 0.5/T (a T^-1 extra term).
    auto h = [](double t) {
        // The 27 is 24 plus the extra T^0 term of 3. Integrating -150000/T^2 gives +150000/T, and
        // 0.5/T gives 0.5 ln T.
        return -2000.0 + 27.0 * (t - kT0) + 0.002 * (t * t - kT0 * kT0) + 150000.0 * (1.0 / t - 1.0 / kT0) +
               0.5 * std::log(t / kT0);
    };
    auto s = [](double t) {
        // Dividing by T first turns -150000/T^2 into -150000/T^3, whose integral is +75000/T^2,
        // and 0.5/T into 0.5/T^2, whose integral is -0.5/T.
        return 45.0 + 27.0 * std::log(t / kT0) + 0.004 * (t - kT0) + 75000.0 * (1.0 / (t * t) - 1.0 / (kT0 * kT0)) +
               0.5 * (1.0 / kT0 - 1.0 / t);
    };
    // At 298.15 K the integrals are zero, so G is -2000 - 298.15 * 45 = -15416.75, which checks
    // the constants alone.
    for (double t : {298.15, 600.0, 1500.0}) {
        EXPECT_NEAR(gibbs_energy(2, t), h(t) - t * s(t), 1e-6) << t;
    }
    // Exponent 0 can stand for ln T because a genuine T^0 term never keeps that exponent: it is
    // folded away and its slot gets exponent 1.
    const int r = qv::species_thermo_data.first_range[2];
    EXPECT_EQ(qv::species_thermo_data.extra_term_exponent(r, 1), 1.0);  // the folded T^0 term
    EXPECT_EQ(qv::species_thermo_data.extra_term_exponent(r, 2), 0.0);  // y/T stands as ln T in G
}

TEST(DataFileReader, BuildsRangesFromNamedFunctions)
{
    start_clean();
    ASSERT_EQ(read_ascii("named_functions.dat"), 0);
    EXPECT_TRUE(qv::data_file_flags.function_block_flag);
    EXPECT_EQ(qv::named_function_data.function_count, 2);
    EXPECT_EQ(trimmed(qv::named_function_data.function_name[2]), "GHSERCU");
    // GHSERAL has one range and GHSERCU two.
    EXPECT_EQ(qv::data_file_flags.function_range_total, 3);

    auto al = [](double t) {
        const double h = 25.0 * (t - kT0) + 0.0005 * (t * t - kT0 * kT0);
        const double s = 30.0 + 25.0 * std::log(t / kT0) + 0.001 * (t - kT0);
        return h - t * s;
    };
    // Belongs to Cp = 20 + 0.002 T + 100000/T^2; the last term integrates to -100000/T in H and
    // -50000/T^2 in S.
    auto cu_h1 = [](double t) { return -1000.0 + 20.0 * (t - kT0) + 0.001 * (t * t - kT0 * kT0) - 1e5 * (1.0 / t - 1.0 / kT0); };
    auto cu_s1 = [](double t) {
        return 40.0 + 20.0 * std::log(t / kT0) + 0.002 * (t - kT0) - 0.5e5 * (1.0 / (t * t) - 1.0 / (kT0 * kT0));
    };
    auto cu = [&](double t) {
        if (t <= 1000.0) return cu_h1(t) - t * cu_s1(t);
        // The upper range continues from the enthalpy and entropy reached at 1000 K with Cp = 30.
        // No transition heat is added, so both functions stay continuous.
        const double h = cu_h1(1000.0) + 30.0 * (t - 1000.0);
        const double s = cu_s1(1000.0) + 30.0 * std::log(t / 1000.0);
        return h - t * s;
    };
    for (double t : {400.0, 2500.0}) EXPECT_NEAR(gibbs_energy(2, t), al(t), 1e-6) << t;
    for (double t : {400.0, 1000.0, 2500.0}) EXPECT_NEAR(gibbs_energy(3, t), cu(t), 1e-6) << t;

    // AlCu(s) = GHSERAL + GHSERCU, split at both functions' breakpoints.
    const auto& d = qv::species_thermo_data;
    // Only copper changes at 1000 K, yet the aluminium coefficients must enter both ranges of the
    // sum; the points at 400 and 2500 K test one range each.
    EXPECT_EQ(d.range_count[4], 2);
    EXPECT_DOUBLE_EQ(d.range_upper_temperature[d.first_range[4]], 1000.0);
    EXPECT_DOUBLE_EQ(d.range_upper_temperature[d.first_range[4] + 1], 3000.0);
    for (double t : {400.0, 1000.0, 2500.0}) EXPECT_NEAR(gibbs_energy(4, t), al(t) + cu(t), 1e-6) << t;
    EXPECT_EQ(qv::function_reference_table.gibbs_reference_function(4, 1), 1);
    EXPECT_EQ(qv::function_reference_table.gibbs_reference_function(4, 2), 2);
    EXPECT_DOUBLE_EQ(d.molar_volume[4], 7.1);
    EXPECT_DOUBLE_EQ(d.molar_volume[3], 0.0);  // no volume reference
    // The gas constituent has no references and keeps its own range.
    EXPECT_DOUBLE_EQ(d.gibbs_coefficient(d.first_range[1], 1), 320000.0);
}

TEST(DataFileReader, KeepsLongNames)
{
    start_clean();
    ASSERT_EQ(read_ascii("long_names.dat"), 0);
    EXPECT_EQ(qv::phase_header_data.name_length, 28);
    EXPECT_EQ(name_of(1), " Monosilicon_gaseous_species");
    EXPECT_EQ(qv::species_table.name_length[1], 28);
    // The phase name has 28 characters; one blank and 27 of them are kept.
    EXPECT_EQ(trimmed(qv::phase_table.phase_name[1]), " GASEOUS_SILICON_VAPOUR_PHAS");
    EXPECT_EQ(trimmed(qv::species_table.full_name[1]), " Monosilicon_gaseous_species/GASEOUS_SILICON_VAPOUR_PHAS/");
    // Name and phase name each have length 28 with their leading blank. The first slash takes the
    // place of the phase's blank and the closing one adds 1, which gives 57.
    EXPECT_EQ(qv::species_table.full_name_length[1], 28 + 28 + 1);
    EXPECT_EQ(name_of(2), " Crystalline_silicon_diamond");
}

TEST(DataFileReader, NamesCopiesOfOnePhase)
{
    start_clean();
    ASSERT_EQ(read_ascii("phase_copies.dat"), 0);
    const auto& t = qv::phase_table;
    EXPECT_EQ(qv::system_counts.first_phase, 2);
    // The copies are told apart by a suffix that starts at #1 for the first of them, so phase 3 is
    // LIQUID#2 and not LIQUID#3.
    EXPECT_EQ(trimmed(t.phase_name[2]), " LIQUID#1");
    EXPECT_EQ(trimmed(t.phase_name[3]), " LIQUID#2");
    EXPECT_EQ(trimmed(t.phase_name[4]), " LIQUID#3");
    EXPECT_EQ(t.phase_name_length[3], 9);
    EXPECT_EQ(t.model_name[3].view(), " IDMX ");
    EXPECT_EQ(trimmed(qv::species_table.full_name[2]), " Cu(l)/LIQUID#2/");
    EXPECT_EQ(qv::species_table.full_name_length[2], 16);
    const auto& copies = qv::phase_copy_table;
    // The count leaves out the phase itself. Entry 0 of the list is the phase, and the other
    // copies follow in ascending order, so phase 3 gives 3, 2, 4.
    EXPECT_EQ(copies.copy_count[3], 2);
    EXPECT_EQ(copies.copy_list(3, 0), 3);
    EXPECT_EQ(copies.copy_list(3, 1), 2);
    EXPECT_EQ(copies.copy_list(3, 2), 4);
    EXPECT_EQ(copies.copy_count[5], 0);  // the pure condensed phase
}

}  // namespace
