// Quadruplet and pair phases read from hand-written data-files: the quadruplets built from the
// pairs with coordination numbers and stoichiometries worked out by hand, the parameter block,
// the interpolation roles, and the designations of a pair phase.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "support/datafile.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "data/ternary_designations.hpp"

namespace {

using qv::testing::read_ascii;
using qv::testing::start_clean;
using qv::testing::trimmed;

// OXYSULFIDE: cations Fe+2 (1), Fe+3 (2); anions O-2 (3), S-2 (4); pairs 1 FeO, 2 FeS, 3 FeO1.5,
// 4 FeS1.5, all with coordination number 6; one explicit row for Fe+2,Fe+2/O-2,S-2.
class QuadrupletFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("quadruplet_liquid.dat"), 0);
    }
    static constexpr int p = 2;
    static double z(int j, int i) { return qv::quasichemical_pair_table.coordination_number(j, i); }
    static int member(int j, int i) { return qv::quasichemical_pair_table.quadruplet_member(j, i); }
};

TEST_F(QuadrupletFile, QuadrupletsFollowThePairs)
{
    EXPECT_EQ(qv::phase_table.last_model_constituent[p], 4);
    EXPECT_EQ(qv::phase_table.last_gibbs_constituent[p], 4);
    EXPECT_EQ(qv::quasichemical_pair_table.last_binary_quadruplet[p], 8);
    // In the order of the pair loops: A,A/X,Y; A,B/X,X; A,B/Y,Y; B,B/X,Y; then A,B/X,Y.
    const int expected[5][4] = {{1, 1, 3, 4}, {1, 2, 3, 3}, {1, 2, 4, 4}, {2, 2, 3, 4}, {1, 2, 3, 4}};
    for (int q = 5; q <= 9; ++q) {
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(member(q, i), expected[q - 5][i - 1]) << q << " " << i;
    }
    const auto& pair = qv::quasichemical_pair_table.quadruplet_pair;
    EXPECT_EQ(pair(5, 1), 1);
    EXPECT_EQ(pair(5, 3), 2);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(pair(9, i), i) << "the reciprocal quadruplet's pairs in constituent order";
        EXPECT_EQ(pair(9, 4 + i), 4 + i) << "and its binary quadruplets";
    }
    // Slots: cations after the offset 0, anions after the base -2.
    EXPECT_EQ(qv::quasichemical_pair_table.quadruplet_member_slot(9, 2), 2);
    EXPECT_EQ(qv::quasichemical_pair_table.quadruplet_member_slot(9, 4), 2);
    EXPECT_EQ(trimmed(qv::pair_fraction_data.pair_name[9]), " Fe+2-Fe+3-O-2-S-2");
    EXPECT_EQ(qv::pair_fraction_data.longest_pair_name[p], 35);
}

TEST_F(QuadrupletFile, CoordinationNumbersWorkedOutByHand)
{
    // Pairs: z = 6; ZX = ZY = 6 x q(anion) / q(cation): 6 for Fe+2, 4 for Fe+3.
    EXPECT_DOUBLE_EQ(z(1, 1), 6.0);
    EXPECT_DOUBLE_EQ(z(1, 3), 6.0);
    EXPECT_DOUBLE_EQ(z(3, 4), 4.0);
    EXPECT_DOUBLE_EQ(qv::species_table.charge[3], 3.0) << "0.5 z W";
    // Explicit row 3, 3, 6, 99: ZY := 2 / (2/3 + 2/3 - 2/6) = 2.
    EXPECT_DOUBLE_EQ(z(5, 1), 3.0);
    EXPECT_DOUBLE_EQ(z(5, 3), 6.0);
    EXPECT_DOUBLE_EQ(z(5, 4), 2.0);
    // Cations mixing without a row: ZX = ZY = 1 / (0.5/6 + 0.5/4) = 4.8.
    EXPECT_DOUBLE_EQ(z(6, 1), 6.0);
    EXPECT_DOUBLE_EQ(z(6, 3), 4.8);
    // Anions mixing: ZA = ZB = 1 / (0.5/6 + 0.5/6) = 6; ZX, ZY those of the pairs.
    EXPECT_DOUBLE_EQ(z(8, 1), 6.0);
    EXPECT_DOUBLE_EQ(z(8, 4), 4.0);
    // Reciprocal: S = 2/3 + 5/12 + 5/12 + 1/2 = 2; gA = gB = 0.8, gX = 0.75, gY = 1.25.
    EXPECT_NEAR(z(9, 1), 5.0, 1e-12);
    EXPECT_NEAR(z(9, 2), 5.0, 1e-12);
    EXPECT_NEAR(z(9, 3), 16.0 / 3.0, 1e-12);
    EXPECT_NEAR(z(9, 4), 3.2, 1e-12);
}

TEST_F(QuadrupletFile, StoichiometriesOfTheQuadruplets)
{
    const auto& s = qv::stoichiometry_data.stoichiometry;
    // A,A/X,Y: FeS / ZY + FeO / ZX = FeS/2 + FeO/6.
    EXPECT_NEAR(s(5, 1), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(s(5, 2), 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(s(5, 3), 0.5, 1e-12);
    // A,B/X,X: (FeO + FeO1.5) / 6.
    EXPECT_NEAR(s(6, 2), 2.5 / 6.0, 1e-12);
    // Reciprocal: budgets 1/5, 1/5, 3/16, 5/16 give 0.1875 FeO, 0.0125 FeS, 0.2 FeS1.5.
    EXPECT_NEAR(s(9, 1), 0.4, 1e-12);
    EXPECT_NEAR(s(9, 2), 0.1875, 1e-12);
    EXPECT_NEAR(s(9, 3), 0.3125, 1e-12);
    // The derived rows: pairs divided by their charge, quadruplets as they are.
    EXPECT_NEAR(qv::derived_composition_data.model_composition(1, 1), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(qv::derived_composition_data.model_composition(9, 3), 0.3125, 1e-12);
    EXPECT_EQ(qv::species_table.molar_mass[9], 0.0);
}

TEST_F(QuadrupletFile, RelatedConstituentsShareAMemberOnBothSublattices)
{
    const auto& related = qv::quasichemical_data;
    ASSERT_EQ(related.related_count[1], 4);
    const int expected[] = {1, 5, 6, 9};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(related.related_constituent(1, i), expected[i - 1]);
}

TEST_F(QuadrupletFile, ParametersAreTiedToTheirQuadruplets)
{
    const auto& data = qv::excess_parameter_data;
    const auto& index = qv::parameter_index_tables;
    const auto& roles = qv::subq_model_data;
    ASSERT_EQ(data.last_parameter[p], 2);
    EXPECT_EQ(index.quadruplet_parameter_tag[1], 'G') << "read as g";
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(1, 1), -1000.0);
    EXPECT_DOUBLE_EQ(data.parameter_exponent(1, 6), 1.0);
    // Two integers 0 and 4: the positive one goes first.
    EXPECT_EQ(index.parameter_slot(1, 1), 4);
    EXPECT_EQ(index.parameter_slot(1, 2), 0);
    EXPECT_EQ(index.parameter_kind[1], 6);
    EXPECT_EQ(index.parameter_kind[2], 5);
    EXPECT_EQ(index.parameter_term_count[1], 1);
    // Parameter 1 mixes the cations over O-2: its pairs FeO and FeO1.5 take the sides, the
    // anion S-2 lies on the common sublattice.
    EXPECT_EQ(roles.interpolation_role(1, 1), 2);
    EXPECT_EQ(roles.interpolation_role(1, 3), 3);
    EXPECT_EQ(roles.interpolation_role(1, 6), 4);
    EXPECT_EQ(roles.interpolation_role(1, 2), 0);
    EXPECT_EQ(roles.third_ion_slot[1], 2) << "anion 4 in slot 4 - 2";
    // Parameter 2 mixes the anions of Fe+2; its third member, Fe+3, lies on the common sublattice.
    EXPECT_EQ(roles.interpolation_role(2, 1), 2);
    EXPECT_EQ(roles.interpolation_role(2, 2), 3);
    EXPECT_EQ(roles.third_ion_slot[2], 2);
    EXPECT_EQ(roles.interpolation_limit[p], 8);
}

// The same phase as " SUBQ": no header real, one more real after each pair's model record.
TEST(QuadrupletRoles, SubqPhaseGivesQuadrupletsTheRolesOfTheirMixingPairs)
{
    std::ifstream in(qv::testing::data_file("quadruplet_liquid.dat"));
    qv::testing::ScratchDirectory scratch;
    const std::string path = scratch.file("subq.dat");
    {
        std::ofstream out(path);
        for (std::string line; std::getline(in, line);) {
            if (line == "1.0") continue;  // the " SUBG" header real
            if (line == "SUBG") line = "SUBQ";
            out << line << "\n";
            if (line == "1.0 1.0 0.0 0.0 0.0") out << "0.6887\n";
        }
    }
    start_clean();
    ASSERT_EQ(qv::testing::read_file(path, false), 0);
    EXPECT_DOUBLE_EQ(qv::phase_header_data.constituent_header_value[2], 120 * 0.00573934896284056);
    const auto& roles = qv::subq_model_data;
    EXPECT_EQ(roles.interpolation_limit[2], 9);
    // Parameter 1 (Fe+2, Fe+3 / O-2): quadruplets holding O-2 take the role of the pair or
    // quadruplet with their cations, plus 3.
    EXPECT_EQ(roles.interpolation_role(1, 5), 5) << "Fe+2, Fe+2 as FeO";
    EXPECT_EQ(roles.interpolation_role(1, 8), 6) << "Fe+3, Fe+3 as FeO1.5";
    EXPECT_EQ(roles.interpolation_role(1, 9), 7) << "Fe+2, Fe+3 as the parameter's quadruplet";
    EXPECT_EQ(roles.interpolation_role(1, 7), 0) << "no O-2";
}

// LIQUID: end members Fe, Ni, Cu; three pairs derived; one designation.
class PairFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("pair_liquid.dat"), 0);
    }
    static constexpr int p = 2;
};

TEST_F(PairFile, EndMembersAndDerivedPairs)
{
    EXPECT_EQ(qv::phase_table.last_gibbs_constituent[p], 3);
    EXPECT_EQ(qv::phase_table.last_model_constituent[p], 3);
    EXPECT_EQ(qv::phase_table.last_constituent[p], 6);
    EXPECT_EQ(qv::system_counts.declared_constituent_count[p], 3);
    // 0.6887 lies within 0.0005 of 120 grid steps; 0.5 is left as it is.
    EXPECT_DOUBLE_EQ(qv::species_table.charge[1], 120 * 0.00573934896284056);
    EXPECT_DOUBLE_EQ(qv::species_table.charge[3], 0.5);
    const auto& names = qv::pair_fraction_data.pair_name;
    EXPECT_EQ(trimmed(names[1]), " Fe-Fe");
    EXPECT_EQ(trimmed(names[4]), " Fe-Ni");
    EXPECT_EQ(trimmed(names[5]), " Fe-Cu");
    EXPECT_EQ(trimmed(names[6]), " Ni-Cu");
    // Pair rows are the means of the end members' rows, each divided by its model real.
    const auto& row = qv::derived_composition_data.model_composition;
    EXPECT_NEAR(row(5, 1), 0.5 / (120 * 0.00573934896284056), 1e-12);
    EXPECT_NEAR(row(5, 3), 0.5 / 0.5, 1e-12);
    EXPECT_EQ(qv::species_table.molar_mass[6], 0.0);
}

TEST_F(PairFile, DesignationsAreNumberedInThePhase)
{
    const auto& data = qv::excess_parameter_data;
    ASSERT_EQ(data.designation_count[p], 1);
    const int d = data.first_designation[p];
    // The phase's offset is 0 here; members keep the numbers read.
    EXPECT_EQ(data.designation_member(d, 3), 3);
    EXPECT_EQ(std::string(data.designation_text(d, 1).view()), "T3   ");
    EXPECT_EQ(data.designation_target(d, 1), 3);
    EXPECT_EQ(std::string(data.designation_text(d, 2).view()), "M    ");
    EXPECT_EQ(std::string(data.designation_text(d, 3).view()), "K    ");
    EXPECT_EQ(data.designation_fixed_member[d], 0);
}

// The lookup over designations set up by hand.
TEST(TernaryDesignation, FirstDesignationHoldingTheTripleAndThePairText)
{
    start_clean();
    ASSERT_EQ(read_ascii("pair_liquid.dat"), 0);
    auto& data = qv::loaded_system.excess_parameter_data;
    const int p = 2;
    data.first_designation[p] = 1;
    data.last_designation[p] = 3;
    const int triples[3][3] = {{7, 8, 9}, {1, 2, 3}, {3, 2, 1}};
    for (int d = 1; d <= 3; ++d) {
        for (int i = 1; i <= 3; ++i) data.designation_member(d, i) = triples[d - 1][i - 1];
    }
    struct Case {
        int i, j, k, result, index;
    };
    const Case cases[] = {
        {1, 2, 3, 1, 2},  // a triple held twice: the first
        {1, 3, 2, 2, 2},  // members 1 and 3
        {2, 3, 1, 3, 2},  // members 2 and 3
        {1, 2, 4, 0, 4},  // none: one past the last
    };
    for (const Case& c : cases) {
        const qv::DesignationMatch match = qv::find_ternary_designation(p, c.i, c.j, c.k);
        EXPECT_EQ(match.result, c.result) << c.i << c.j << c.k;
        EXPECT_EQ(match.index, c.index) << c.i << c.j << c.k;
    }
}

}  // namespace
