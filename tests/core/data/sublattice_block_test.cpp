// Sublattice blocks read from hand-written data-files: counts, site numbers, names, the
// constituent-to-sublattice table and the slot bounds derived from them, per model family.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"

namespace {

using qv::testing::read_ascii;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;
using qv::testing::trimmed;

std::string sublattice_name(int slot, int s) { return trimmed(qv::sublattice_table.sublattice_constituent_name(slot, s)); }

// SPINEL: (Fe+2, Fe+3, Ni+2) on sublattice 1, (O-2, Va) on sublattice 2, site numbers 1 and 1;
// SUBST: a substitutional phase of (Fe, Ni) and (O, Va) with site numbers 1 and 2.
class SublatticeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    }
    static constexpr int spinel = 2;
    static constexpr int subst = 3;
};

TEST_F(SublatticeFile, CountsSitesAndNamesOfATwoSublatticePhase)
{
    const auto& sub = qv::sublattice_table;
    EXPECT_EQ(sub.sublattice_count[spinel], 2);
    EXPECT_EQ(sub.sublattice_constituent_count(spinel, 1), 3);
    EXPECT_EQ(sub.sublattice_constituent_count(spinel, 2), 2);
    // Sites 1 and 1 are divided by their total.
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(spinel, 1), 0.5);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(spinel, 2), 0.5);
    EXPECT_DOUBLE_EQ(sub.site_total_inverse[spinel], 0.5);
    EXPECT_EQ(sublattice_name(1, 1), " Fe+2");
    EXPECT_EQ(sublattice_name(2, 1), " Fe+3");
    EXPECT_EQ(sublattice_name(3, 1), " Ni") << "a two-letter name is spelled as its element symbol";
    EXPECT_EQ(sublattice_name(1, 2), " O-2");
    EXPECT_EQ(sublattice_name(2, 2), " va") << "no element Va: the name stays as read";
    EXPECT_EQ(sub.sublattice_name_length(3, 1), 3);
    EXPECT_EQ(qv::usage_counts.sublattices_used, 2);
    EXPECT_EQ(qv::usage_counts.sublattice_constituents_used, 3);
}

TEST_F(SublatticeFile, TheThreeNumberingsOfSublatticeConstituents)
{
    const auto& sub = qv::sublattice_table;
    const auto& bounds = qv::sublattice_bounds;
    // Constituent j (1..6) holds cation (j + 1) / 2 and anion 1 or 2.
    const int cation[] = {1, 1, 2, 2, 3, 3};
    const int anion[] = {1, 2, 1, 2, 1, 2};
    for (int j = 1; j <= 6; ++j) {
        EXPECT_EQ(sub.constituent_sublattice_index(j, 1), cation[j - 1]) << j;
        EXPECT_EQ(sub.constituent_sublattice_index(j, 2), anion[j - 1]) << j;
        EXPECT_EQ(bounds.constituent_sublattice_slot(j, 2), anion[j - 1]) << "offset 0";
    }
    EXPECT_EQ(sub.sublattice_cumulative_count(spinel, 1), 3);
    EXPECT_EQ(sub.sublattice_cumulative_count(spinel, 2), 5);
    // Phase-wide number g lies in slot g + base: the anions 4 and 5 in slots 1 and 2.
    EXPECT_EQ(bounds.sublattice_slot_base(spinel, 1), 0);
    EXPECT_EQ(bounds.sublattice_slot_base(spinel, 2), -3);
    EXPECT_EQ(bounds.sublattice_last_slot(spinel, 1), 3);
    EXPECT_EQ(bounds.sublattice_last_pair_slot(spinel, 2), 4);
    // The parameters name phase-wide numbers: Fe+2, Fe+3 : O-2.
    EXPECT_EQ(qv::excess_parameter_data.parameter_constituents(1, 3), 4);
}

TEST_F(SublatticeFile, SubstitutionalPhaseBuildsItsTableAndNamesFromItsConstituents)
{
    const auto& sub = qv::sublattice_table;
    const int f = qv::phase_table.first_constituent[subst];
    ASSERT_EQ(f, 7);
    EXPECT_EQ(qv::system_counts.declared_constituent_count[subst], 4);
    EXPECT_EQ(qv::phase_table.last_model_constituent[subst], 10);
    // The last sublattice varies fastest.
    const int first[] = {1, 1, 2, 2};
    const int second[] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sub.constituent_sublattice_index(f + i, 1), first[i]);
        EXPECT_EQ(sub.constituent_sublattice_index(f + i, 2), second[i]);
    }
    // The constituents, in order, name sublattice 1 and then sublattice 2.
    EXPECT_EQ(sublattice_name(7, 1), " Fe");
    EXPECT_EQ(sublattice_name(8, 1), " Ni");
    EXPECT_EQ(sublattice_name(7, 2), " O");
    EXPECT_EQ(sublattice_name(8, 2), " Va");
    EXPECT_EQ(qv::species_table.full_name[f][1], '1') << "no incoming amount";
    // Sites 1 and 2 become 1/3 and 2/3; a constituent's composition is the site-weighted sum of
    // its occupants: Fe:O = Fe/3 + 2 O/3, Ni:Va = Ni/3.
    const auto& row = qv::derived_composition_data.model_composition;
    EXPECT_DOUBLE_EQ(row(f, 1), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(row(f, 3), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(row(f + 3, 2), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(row(f + 3, 3), 0.0);
    EXPECT_DOUBLE_EQ(qv::derived_composition_data.inverse_composition_sum[f], 1.0);
    EXPECT_DOUBLE_EQ(qv::derived_composition_data.inverse_composition_sum[f + 3], 3.0);
}

TEST_F(SublatticeFile, DesignationsOfASublatticePhaseNamePairsOfEachAnion)
{
    const auto& data = qv::excess_parameter_data;
    // One designation of the three cations, fixed member 0: one copy per anion.
    EXPECT_EQ(data.designation_count[spinel], 2);
    EXPECT_EQ(data.first_designation[spinel], 1);
    EXPECT_EQ(data.last_designation[spinel], 2);
    EXPECT_EQ(qv::usage_counts.ternary_total_used, 2);
    EXPECT_EQ(data.designation_fixed_member[1], 4);
    EXPECT_EQ(data.designation_fixed_member[2], 5);
    // Members become the pair constituents Fe+2:O-2, Fe+3:O-2, Ni+2:O-2 and those with Va.
    const int with_oxygen[] = {1, 3, 5};
    const int with_vacancy[] = {2, 4, 6};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(data.designation_member(1, i), with_oxygen[i - 1]);
        EXPECT_EQ(data.designation_member(2, i), with_vacancy[i - 1]);
        EXPECT_EQ(data.designation_member_as_read(2, i), i);
    }
    EXPECT_EQ(trimmed(data.designation_text(1, 1)), "M");
    EXPECT_EQ(std::string(data.designation_text(1, 2).view()), "T1   ");
    EXPECT_EQ(trimmed(data.designation_text(2, 3)), "K");
    EXPECT_EQ(data.designation_target(1, 2), 1) << "t1: the pair of cation 1";
    EXPECT_EQ(data.designation_target(2, 2), 2);
    EXPECT_EQ(data.designation_target(2, 3), 6) << "a K text designates its third member";
}

TEST(SublatticeBlock, IonicLiquidKeepsItsMarkerAndPositiveAnionCharges)
{
    start_clean();
    ASSERT_EQ(read_ascii("ionic_liquid.dat"), 0);
    const int p = 2;
    const auto& sub = qv::sublattice_table;
    EXPECT_EQ(sub.sublattice_count[p], 2);
    EXPECT_EQ(sub.ionic_marker[p], 2);
    EXPECT_EQ(qv::sublattice_bounds.ionic_marker_slot[p], 2);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.sublattice_charge(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.sublattice_charge(1, 2), 2.0);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.sublattice_charge(2, 2), 1.0);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.sublattice_charge(3, 2), 0.0);
    EXPECT_TRUE(qv::stoichiometry_data.has_subi_phase);
    // Site numbers are not read: one of each, untouched by the sixtieth snapping.
    EXPECT_EQ(sub.sublattice_constituent_count(p, 2), 3);
    EXPECT_TRUE(qv::phase_evaluation_flags.multi_sublattice_flag[p]);
}

TEST(SublatticeBlock, OrderedPhaseFindsItsPartnerAndItsEquivalentSublattices)
{
    start_clean();
    ASSERT_EQ(read_ascii("order_disorder.dat"), 0);
    const int disordered = 2;
    const int ordered = 3;
    EXPECT_EQ(qv::phase_copy_table.order_partner[ordered], disordered);
    EXPECT_EQ(qv::phase_copy_table.order_partner[disordered], ordered);
    EXPECT_TRUE(qv::stoichiometry_data.has_subo_phase);
    const auto& derived = qv::derived_composition_data;
    // Fe:Al and Al:Fe carry equal compositions and data: the two sublattices are interchangeable.
    EXPECT_EQ(derived.equivalent_sublattice_count[ordered], 2);
    EXPECT_EQ(derived.equivalent_sublattices(ordered, 1), 1);
    EXPECT_EQ(derived.equivalent_sublattices(ordered, 2), 2);
    EXPECT_FALSE(qv::phase_evaluation_flags.single_mixed_sublattice_flag[ordered]);
    EXPECT_TRUE(qv::phase_evaluation_flags.multi_sublattice_flag[ordered]);
    // The " SUBO" codes take two slots per constituent, from the phase's offset 2.
    EXPECT_EQ(qv::sublattice_table.sublattice_constituent_code(6, 2), 2);
    EXPECT_EQ(qv::sublattice_bounds.sublattice_last_pair_slot(ordered, 2), 6);
}

TEST(SublatticeBlock, OrderedPhaseWithDifferentTwinDataHasNoEquivalentSublattices)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("twins.dat");
    {
        std::ifstream in(qv::testing::data_file("order_disorder.dat"));
        std::ofstream out(path);
        int seen = 0;
        for (std::string line; std::getline(in, line);) {
            if (line == "6000.0 -30000 20.0 -5.0 0.0 0.0 0.0" && ++seen == 2) line = "6000.0 -30001 20.0 -5.0 0.0 0.0 0.0";
            out << line << "\n";
        }
    }
    start_clean();
    ASSERT_EQ(qv::testing::read_file(path, false), 0);
    EXPECT_EQ(qv::derived_composition_data.equivalent_sublattice_count[3], 0);
}

TEST(SublatticeBlock, ElementSymbolsOfSublatticeNames)
{
    EXPECT_EQ(qv::lookup_element_symbol("H "), 1);
    EXPECT_EQ(qv::lookup_element_symbol("Er"), 68);
    EXPECT_EQ(qv::lookup_element_symbol("D "), 104);
    EXPECT_EQ(qv::lookup_element_symbol("E "), 106);
    EXPECT_EQ(qv::lookup_element_symbol("Qx"), 106);
    EXPECT_EQ(qv::lookup_element_symbol("Va"), 107);
}

}  // namespace
