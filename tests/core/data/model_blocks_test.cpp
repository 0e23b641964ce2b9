// Parameter blocks of the cell, pair-entry and aqueous phases read from hand-written data-files,
// with the constituent arrangements that the cell and pair-entry models need.
#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/excess_parameters.hpp"
#include "data/phase_model_extras.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"

namespace {

using qv::testing::read_ascii;
using qv::testing::start_clean;
using qv::testing::trimmed;

// SLAG (" GAYE "): CaO, FeO, FeO1.5 with model integers 1 = (1, 2, 3), 2 = (7, 7, 7);
// OXYSULFIDE (" QSOL "): CaO, FeO positive; CaS, FeS negative and referring to them.
class CellFile : public ::testing::Test {
protected:
    // A failed assertion in SetUp makes the framework skip the test body, so the tests look into
    // the tables only after a successful read.
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("cell_slag.dat"), 0);
    }
    // Phase numbers count from 1, and the first mixture phase with constituents in these files is
    // number 2.
    static constexpr int slag = 2;
    static constexpr int oxysulfide = 3;
};

TEST_F(CellFile, CellPhaseArrangesItsConstituentsOnTwoSublattices)
{
    const auto& sub = qv::sublattice_table;
    EXPECT_EQ(sub.sublattice_count[slag], 2);
    // One anion, and no cation in another constituent: the anion code 1 throughout.
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(sub.constituent_sublattice_index(j, 1), j) << j;
        EXPECT_EQ(sub.constituent_sublattice_index(j, 2), 1) << j;
    }
    EXPECT_EQ(sub.sublattice_constituent_count(slag, 1), 3);
    // The count is 2 although all three constituents have index 1 here, so it must not be taken
    // for the number of indexes in use.
    EXPECT_EQ(sub.sublattice_constituent_count(slag, 2), 2);
    // The value is the third number of the record 1.0 3 1.5 7 in the data-file.
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.constituent_coordination(3, 2), 1.5) << "anions of FeO1.5";
    EXPECT_EQ(qv::species_type_codes.solver_kind[slag], 0);
    EXPECT_EQ(qv::usage_counts.oxide_constituents_used, 3);

    const auto& data = qv::excess_parameter_data;
    ASSERT_EQ(data.last_parameter[slag], 2);
    EXPECT_EQ(data.parameter_constituents(1, 2), 3);
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(1, 1), -5000.0);
    // Code 101: both coefficient sets.
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(2, 7), -50.0);
    EXPECT_EQ(qv::parameter_index_tables.parameter_term_count[2], 1);
}

TEST_F(CellFile, PairEntryPhaseIsCheckedAndArranged)
{
    const auto& q = qv::quasichemical_data;
    const auto& sub = qv::sublattice_table;
    const int f = qv::phase_table.first_constituent[oxysulfide];
    // SLAG takes species 1 to 3, so this phase starts at 4. The assertion stops the test because
    // the indexes below are all built on f.
    ASSERT_EQ(f, 4);
    const int cas = f + 2;
    EXPECT_EQ(q.qsol_partner[f], f);
    // The file refers to positions within the phase, but the partner is stored as a species
    // number: CaS refers to position 1 and gets 4.
    EXPECT_EQ(q.qsol_partner[cas], f);
    EXPECT_EQ(q.qsol_partner[cas + 1], f + 1);
    EXPECT_EQ(sub.constituent_sublattice_index(cas + 1, 1), 2);
    EXPECT_EQ(sub.constituent_sublattice_index(f, 2), 2) << "referred to";
    EXPECT_EQ(sub.constituent_sublattice_index(cas, 2), 3) << "the anion group";
    // The two positive constituents have the codes 1 and 2, and the negative ones share the next
    // code, 3. That is why the count of this sublattice is 3.
    EXPECT_EQ(sub.sublattice_constituent_count(oxysulfide, 2), 3);
    EXPECT_DOUBLE_EQ(q.qsol_anion_value[oxysulfide], -2.0);
    EXPECT_DOUBLE_EQ(q.qsol_phase_value[oxysulfide], 2.0);
    // The factor has the sign of the constituent's group: negative for CaS, positive for CaO.
    EXPECT_DOUBLE_EQ(qv::qsol_factor(cas), -0.5);
    EXPECT_DOUBLE_EQ(qv::qsol_factor(f), 0.5);
    // Unlike the partner, the model integer stays a position: FeO is species 5 but keeps 2 here.
    EXPECT_EQ(qv::phase_header_data.constituent_model_integer(f + 1, 2), 2) << "position in the phase";

    // Entries (1, 1), (2, 2), (1, 2) of the two positive constituents.
    const auto& entries = qv::pair_fraction_data;
    // Two positive constituents give 2 * 3 / 2 = 3 entries, first each with itself and then the
    // mixed one, which is why entry 3 joins CaO and FeO.
    EXPECT_EQ(entries.positive_count[oxysulfide], 2);
    EXPECT_EQ(entries.first_entry[oxysulfide], 1);
    EXPECT_EQ(entries.last_entry[oxysulfide], 3);
    EXPECT_EQ(entries.entry_count[oxysulfide], 3);
    EXPECT_EQ(entries.entry_constituent(3, 1), f);
    EXPECT_EQ(entries.entry_constituent(3, 2), f + 1);
    EXPECT_EQ(trimmed(entries.entry_name[3]), " CaO-FeO");
}

// SetUp has already read the file once, and there is no start_clean before this second read. If
// the running total were kept, it would reach 6 and the first entry would become 4.
TEST_F(CellFile, ReadingAgainStartsTheEntriesAfresh)
{
    ASSERT_EQ(read_ascii("cell_slag.dat"), 0);
    EXPECT_EQ(qv::pair_fraction_data.entry_total, 3);
    EXPECT_EQ(qv::pair_fraction_data.first_entry[oxysulfide], 1);
}

// Checks where the numbers of an aqueous parameter end up. The record 2 3 0 -100.0 0.5 7.5 names
// constituents 2 and 3, its reals fill the coefficients from column 1, and the last one goes to a
// separate additional value.
TEST(AqueousBlock, PitzerParametersWithTheirAdditionalValues)
{
    start_clean();
    ASSERT_EQ(read_ascii("aqueous_water.dat"), 0);
    const int p = 2;
    const auto& data = qv::excess_parameter_data;
    EXPECT_EQ(qv::species_type_codes.solver_kind[p], 2);
    EXPECT_DOUBLE_EQ(data.pitzer_default[2], 1.4);
    EXPECT_DOUBLE_EQ(data.pitzer_default[4], 12.0);
    ASSERT_EQ(data.last_parameter[p], 2);
    EXPECT_EQ(data.parameter_constituents(1, 1), 2);
    EXPECT_EQ(data.parameter_constituents(1, 2), 3);
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(data.parameter_additional_value[1], 7.5);
    // Code 150: both sets, then the additional value.
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(2, 8), 4.0);
    EXPECT_DOUBLE_EQ(data.parameter_additional_value[2], -2.5);
    // The aqueous values and charges of the solutes.
    EXPECT_DOUBLE_EQ(qv::species_thermo_data.aqueous_model_data(2, 7), 7.0);
    EXPECT_DOUBLE_EQ(qv::species_table.charge[3], -1.0);
    EXPECT_DOUBLE_EQ(qv::species_table.charge_squared[3], 1.0);
    // The water component is a component like any other: no element symbol.
    EXPECT_FALSE(qv::phase_model_extras.component_symbol_flag[1]);
}


// B2_DEFECT (" BDEF ", three reals in its header) and DILUTE (" WAGN ").
class DefectFile : public ::testing::Test {
protected:
    // Reads its file from a reset state, and a failed read keeps the test bodies from running, as
    // in CellFile.
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("defect_dilute.dat"), 0);
    }
    static constexpr int defect = 2;
    static constexpr int dilute = 3;
};

TEST_F(DefectFile, DefectPhaseEliminatesItsThirdConstituentFromTheStart)
{
    // The last of the three header reals, 0.5 0.25 0.125, kept under the number of the phase.
    EXPECT_DOUBLE_EQ(qv::species_thermo_data.bdef_phase_value(defect, 3), 0.125);
    EXPECT_DOUBLE_EQ(qv::bdef_start_fractions.fraction(defect, 2), 0.01);
    EXPECT_EQ(qv::species_type_codes.solver_kind[defect], 1);
    // Species 3 is also the third constituent of the phase, because no species comes before
    // B2_DEFECT.
    EXPECT_EQ(qv::constituent_status.status[3], '#');
    EXPECT_EQ(qv::species_table.full_name[3][1], '1');
    const auto& data = qv::excess_parameter_data;
    EXPECT_EQ(data.parameter_constituents(1, 1), 2) << "one integer";
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(1, 1), -2000.0);
}

TEST_F(DefectFile, InteractionCoefficientsTakeAsManyIntegersAsTheirCodeSays)
{
    const auto& data = qv::excess_parameter_data;
    EXPECT_EQ(qv::species_type_codes.solver_kind[dilute], 2);
    // The defect phase has one parameter and the numbering runs on through the phases, so the two
    // parameters of DILUTE are 2 and 3.
    ASSERT_EQ(data.first_parameter[dilute], 2);
    ASSERT_EQ(data.last_parameter[dilute], 3);
    EXPECT_EQ(data.parameter_constituents(2, 2), 2);
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(2, 1), -5.5);
    // Code 5: one integer only.
    EXPECT_EQ(data.parameter_constituents(3, 1), 3);
    EXPECT_DOUBLE_EQ(data.parameter_coefficient(3, 1), 7.0);
}

}  // namespace
