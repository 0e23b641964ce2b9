// Broken sublattice, quadruplet, designation and model blocks: each is refused with error 110
// naming its phase, and the core then reads the next good file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/binary_datafile_writer.hpp"
#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/interface_state.hpp"
#include "support/messages.hpp"

namespace {

using qv::testing::data_file;
using qv::testing::Edit;
using qv::testing::joined;
using qv::testing::keep;
using qv::testing::kept_message;
using qv::testing::Lines;
using qv::testing::lines_of;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::replace;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

struct BrokenBlock {
    const char* id;
    const char* file;
    Edit edit;
    const char* phase;  // named in the message of error 110
};

class BrokenModelBlock : public ::testing::TestWithParam<BrokenBlock> {};

TEST_P(BrokenModelBlock, IsRefusedAndTheNextFileReads)
{
    const BrokenBlock& c = GetParam();
    Lines lines = lines_of(c.file);
    ASSERT_FALSE(lines.empty());
    c.edit(&lines);
    ScratchDirectory scratch;
    const std::string path = scratch.file("broken.dat");
    std::ofstream(path) << joined(lines);
    start_clean();
    EXPECT_EQ(read_file(path, false), 110);
    EXPECT_EQ(qv::interface_state.state_word, 1);
    EXPECT_NE(kept_message().find(c.phase), std::string::npos) << kept_message();

    EXPECT_EQ(read_ascii("sublattices.dat"), 0);
    EXPECT_EQ(qv::sublattice_table.sublattice_count[2], 2);
    EXPECT_EQ(qv::system_counts.species_count, 11);
}

const char* const kSublattices = "sublattices.dat";
const char* const kIonic = "ionic_liquid.dat";
const char* const kQuadruplets = "quadruplet_liquid.dat";
const char* const kPairs = "pair_liquid.dat";
const char* const kCells = "cell_slag.dat";
const char* const kAqueous = "aqueous_water.dat";
const char* const kOrdered = "order_disorder.dat";

INSTANTIATE_TEST_SUITE_P(
    Sublattices, BrokenModelBlock,
    ::testing::Values(BrokenBlock{"truncated_before_names", kSublattices, keep(29), "<SPINEL>"},
                      BrokenBlock{"truncated_in_indexes", kSublattices, keep(32), "<SPINEL>"},
                      BrokenBlock{"five_sublattices", kSublattices, replace("2", "5"), "<SPINEL>"},
                      BrokenBlock{"no_sublattice", kSublattices, replace("2", "0"), "<SPINEL>"},
                      BrokenBlock{"empty_sublattice", kSublattices, replace("3 2", "0 2"), "<SPINEL>"},
                      BrokenBlock{"sublattice_past_its_slots", kSublattices, replace("3 2", "51 2"), "<SPINEL>"},
                      BrokenBlock{"index_past_its_sublattice", kSublattices, replace("1 1 2 2 3 3", "1 1 2 2 3 4"),
                                  "<SPINEL>"},
                      BrokenBlock{"index_zero", kSublattices, replace("1 2 1 2 1 2", "1 2 0 2 1 2"), "<SPINEL>"},
                      BrokenBlock{"substitution_short_of_its_constituents", kSublattices, replace("2 2", "2 3"),
                                  "<SUBST>"},
                      BrokenBlock{"ordered_codes_past_their_slots", kOrdered, replace("2 2", "2 24"), "<BCC_B2>"},
                      BrokenBlock{"ionic_marker_past_sublattice_two", kIonic, replace("2", "4"), "<IONIC_LIQ>"},
                      BrokenBlock{"ionic_charges_cut", kIonic, keep(26), "<IONIC_LIQ>"}),
    [](const auto& info) { return std::string(info.param.id); });

INSTANTIATE_TEST_SUITE_P(
    Designations, BrokenModelBlock,
    ::testing::Values(BrokenBlock{"record_missing", kSublattices, replace("-1", "-2"), "<SPINEL>"},
                      BrokenBlock{"member_past_the_phase", kPairs,
                                  replace("    1    2    3t3       1    2M        1    3K        2    3    0",
                                          "    1    2    7t3       1    2M        1    3K        2    3    0"),
                                  "<LIQUID>"},
                      BrokenBlock{"bad_number", kPairs,
                                  replace("    1    2    3t3       1    2M        1    3K        2    3    0",
                                          "    1    x    3t3       1    2M        1    3K        2    3    0"),
                                  "<LIQUID>"},
                      BrokenBlock{"more_than_the_table_holds", kPairs, replace("-1", "-31"), "<LIQUID>"},
                      // Copies for the other sublattice would pass the 30 slots.
                      BrokenBlock{"copies_past_the_table", kSublattices, replace("-1", "-16"), "<SPINEL>"}),
    [](const auto& info) { return std::string(info.param.id); });

INSTANTIATE_TEST_SUITE_P(
    Quadruplets, BrokenModelBlock,
    ::testing::Values(BrokenBlock{"fewer_rows_than_pairs", kQuadruplets, replace("4 5", "4 3"), "<OXYSULFIDE>"},
                      BrokenBlock{"row_naming_no_pair", kQuadruplets,
                                  replace("2 2 4 4 6.0 6.0 6.0 6.0", "2 2 5 5 6.0 6.0 6.0 6.0"), "<OXYSULFIDE>"},
                      BrokenBlock{"counts_without_room_for_quadruplets", kQuadruplets,
                                  replace("3 2 0 9 1", "3 2 0 7 1"), "<OXYSULFIDE>"},
                      BrokenBlock{"third_member_past_the_phase", kQuadruplets,
                                  replace("0 4 -1000.0 1.0", "0 9 -1000.0 1.0"), "<OXYSULFIDE>"},
                      BrokenBlock{"truncated_in_rows", kQuadruplets, keep(38), "<OXYSULFIDE>"},
                      BrokenBlock{"truncated_in_parameter", kQuadruplets, keep(43), "<OXYSULFIDE>"},
                      BrokenBlock{"truncated_before_block_end", kQuadruplets, keep(48), "<OXYSULFIDE>"},
                      // FeO given twice: its quadruplets would be formed twice, past their room.
                      BrokenBlock{"pair_given_twice", kQuadruplets, replace("1 2 1 2", "1 1 1 2"), "<OXYSULFIDE>"}),
    [](const auto& info) { return std::string(info.param.id); });

INSTANTIATE_TEST_SUITE_P(
    ModelBlocks, BrokenModelBlock,
    ::testing::Values(BrokenBlock{"four_cell_cations", kCells,
                                  [](Lines* lines) {
                                      replace("1.0 1 1.0 8", "1.0 3 1.0 8")(lines);
                                      replace("1.0 2 1.0 8", "1.0 4 1.0 8")(lines);
                                  },
                                  "<SLAG>"},
                      BrokenBlock{"cell_constituent_past_the_phase", kCells,
                                  replace("1 3 0 -5000.0 1.0", "1 5 0 -5000.0 1.0"), "<SLAG>"},
                      BrokenBlock{"second_anion_group", kCells, replace("2.0 8", "2.0 9", 2), "<OXYSULFIDE>"},
                      BrokenBlock{"reference_past_the_phase", kCells, replace("-1.0 2", "-1.0 5"), "<OXYSULFIDE>"},
                      BrokenBlock{"aqueous_constituent_past_the_phase", kAqueous,
                                  replace("2 3 0 -100.0 0.5 7.5", "2 9 0 -100.0 0.5 7.5"), "<AQUEOUS>"},
                      BrokenBlock{"aqueous_block_cut", kAqueous, keep(24), "<AQUEOUS>"},
                      BrokenBlock{"pair_exponents_past_the_list", kPairs, replace("2", "5"), "<LIQUID>"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(ModelBlocks, ThreeCellCationsAreAccepted)
{
    Lines lines = lines_of(kCells);
    replace("1.0 2 1.0 8", "1.0 3 1.0 8")(&lines);
    ScratchDirectory scratch;
    const std::string path = scratch.file("three.dat");
    std::ofstream(path) << joined(lines);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    EXPECT_EQ(qv::sublattice_table.sublattice_constituent_count(2, 1), 3);
    EXPECT_EQ(qv::usage_counts.oxide_constituents_used, 3);
}

}  // namespace
