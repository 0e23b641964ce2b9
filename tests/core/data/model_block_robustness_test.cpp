// Broken sublattice, quadruplet, designation and model blocks: each is refused with error 110
// naming its phase, and the core then reads the next good file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/binary_datafile_writer.hpp"
#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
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

// One damaged data-file: the edit is applied to the lines of the good file, and phase is the text
// that the kept message must contain. The suites below differ only in these records, and a single
// test body applies the edit, writes the result, reads it and checks the refusal. The id becomes
// the last part of the test name, so it must be unique within its suite and hold only letters,
// digits and underscores.
struct BrokenBlock {
    const char* id;
    const char* file;
    Edit edit;
    const char* phase;  // named in the message of error 110
};

// The fixture holds nothing itself. What could carry over from one case to the next is the global
// qv data, which the test body resets before it reads the broken file.
class BrokenModelBlock : public ::testing::TestWithParam<BrokenBlock> {};

// Reads the damaged file and then a good one in the same process, with no start_clean between
// them, so anything the refused read leaves behind can upset the second half.
TEST_P(BrokenModelBlock, IsRefusedAndTheNextFileReads)
{
    const BrokenBlock& c = GetParam();
    Lines lines = lines_of(c.file);
    // Without lines the edit would have nothing to change, and a later failure would point at the
    // reader instead of the source file.
    ASSERT_FALSE(lines.empty());
    c.edit(&lines);
    ScratchDirectory scratch;
    const std::string path = scratch.file("broken.dat");
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before read_file opens the same path.
    std::ofstream(path) << joined(lines);
    start_clean();
    EXPECT_EQ(read_file(path, false), 110);
    // A refused file must not leave the interface at a later stage, as if its data were ready for
    // use.
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    // All the cases share error 110, so the phase name is what shows that the refusal came from
    // the intended block. The angle brackets are part of the searched text.
    EXPECT_NE(kept_message().find(c.phase), std::string::npos) << kept_message();

    // No start_clean here: the reader itself has to replace whatever the refused file had already
    // stored.
    EXPECT_EQ(read_ascii("sublattices.dat"), 0);
    EXPECT_EQ(qv::sublattice_table.sublattice_count[2], 2);
    // The good file holds 6 constituents of SPINEL, 4 of SUBST and the single NiO, 11 in all.
    EXPECT_EQ(qv::system_counts.species_count, 11);
}

// The edits below search for exact text or cut at a fixed place, so they depend on the spacing and
// line order of these files. Changing a data-file means checking its edits here too.
const char* const kSublattices = "sublattices.dat";
const char* const kIonic = "ionic_liquid.dat";
const char* const kQuadruplets = "quadruplet_liquid.dat";
const char* const kPairs = "pair_liquid.dat";
const char* const kCells = "cell_slag.dat";
const char* const kAqueous = "aqueous_water.dat";
const char* const kOrdered = "order_disorder.dat";
const char* const kDefects = "defect_dilute.dat";

// SLAG with a fourth constituent after FeO1.5, whose model record is `record`.
Edit with_fourth_cell_constituent(std::string record)
{
    // The record is captured by value because the returned edit is called after this function has
    // ended.
    return [record](Lines* lines) {
        // The count of SLAG in the header goes from 3 to 4 together with the inserted lines. With
        // the old count the reader would lose its place, and the case would no longer test the
        // limit on cations.
        replace("3 3 0 3 4 1", "3 3 0 4 4 1")(lines);
        *lines = qv::testing::edited(*lines, {"1.0 3 1.5 7"},
                                     {"1.0 3 1.5 7", "Fe2O                      ", "1 1 0 2 1",
                                      "6000.0 -300000 50.0 -10.0 0.0 0.0 0.0", record});
    };
}

// Most edits move one number just outside its range. The index row 1 1 2 2 3 3 belongs to a
// sublattice of 3 constituents, so 4 is the first index past it, and 0 lies below the first valid
// index 1. SUBST has 4 constituents, which sublattices of 2 and 2 account for, while 2 and 3 would
// make 5.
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

// A negative number announces the designations that follow: -1 stands for one record, so -2 asks
// for a second that is not there. The table holds 30, which makes -31 the first count past it.
// With a copy for the other sublattice, 16 records would need 32 slots, although 16 alone would
// fit.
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

// The good block has 4 pairs and 5 rows, and 3 rows cannot cover the 4 pairs. Members 1 and 2 are
// cations and 3 and 4 anions, so a row with 5 names no pair. Changing the index row 1 2 1 2 to 1 1
// 1 2 turns the second pair from (1, 2) into (1, 1), which repeats the first.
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

// In a cell record such as 1.0 3 1.5 7 the second number is the cation and the fourth the anion: 8
// in place of 7 brings in a second anion, and 2 in place of 3 repeats a cation. SLAG has 3
// constituents and OXYSULFIDE 4, so the references to 5 lie outside both phases.
INSTANTIATE_TEST_SUITE_P(
    ModelBlocks, BrokenModelBlock,
    ::testing::Values(BrokenBlock{"four_cell_cations", kCells, with_fourth_cell_constituent("1.0 4 1.0 7"), "<SLAG>"},
                      BrokenBlock{"cell_constituent_past_the_phase", kCells,
                                  replace("1 3 0 -5000.0 1.0", "1 5 0 -5000.0 1.0"), "<SLAG>"},
                      // The cell storage holds one anion and one constituent for each cation.
                      BrokenBlock{"second_cell_anion", kCells, replace("1.0 3 1.5 7", "1.0 3 1.5 8"), "<SLAG>"},
                      BrokenBlock{"two_constituents_of_one_cation", kCells, replace("1.0 3 1.5 7", "1.0 2 1.5 7"),
                                  "<SLAG>"},
                      // The coefficient index is 0 (constant) or 1 (with the first cation's fraction).
                      BrokenBlock{"cell_coefficient_index_two", kCells,
                                  replace("1 3 0 -5000.0 1.0", "1 3 2 -5000.0 1.0"), "<SLAG>"},
                      BrokenBlock{"cell_coefficient_index_negative", kCells,
                                  replace("1 3 1 -100.0 0.0 -50.0 0.0", "1 3 -1 -100.0 0.0 -50.0 0.0"), "<SLAG>"},
                      // A defect phase takes the reference energy from its third constituent
                      // and divides by its scale: without either it is refused.
                      BrokenBlock{"defect_phase_of_two_constituents", kDefects,
                                  [](Lines* lines) {
                                      // The count in the header drops from 3 to 2 along with the
                                      // three lines of Va, so the file stays consistent and the
                                      // missing third constituent is what is left to refuse.
                                      replace("3 3 0 3 3 1", "3 3 0 2 3 1")(lines);
                                      *lines = qv::testing::edited(*lines,
                                                                   {"Va                        ", "1 1 0 0 0",
                                                                    "6000.0 5000 20.0 -5.0 0.0 0.0 0.0"},
                                                                   {});
                                  },
                                  "<B2_DEFECT>"},
                      BrokenBlock{"defect_phase_without_scale", kDefects, replace("0.5 0.25 0.125", "0.0 0.25 0.125"),
                                  "<B2_DEFECT>"},
                      BrokenBlock{"second_anion_group", kCells, replace("2.0 8", "2.0 9", 2), "<OXYSULFIDE>"},
                      BrokenBlock{"reference_past_the_phase", kCells, replace("-1.0 2", "-1.0 5"), "<OXYSULFIDE>"},
                      BrokenBlock{"aqueous_constituent_past_the_phase", kAqueous,
                                  replace("2 3 0 -100.0 0.5 7.5", "2 9 0 -100.0 0.5 7.5"), "<AQUEOUS>"},
                      BrokenBlock{"aqueous_block_cut", kAqueous, keep(24), "<AQUEOUS>"},
                      BrokenBlock{"pair_exponents_past_the_list", kPairs, replace("2", "5"), "<LIQUID>"}),
    [](const auto& info) { return std::string(info.param.id); });

// Tests the limit from both sides: three cations are read, a fourth is refused, and the good file
// is then read again in the same process.
TEST(ModelBlocks, ThreeCellCationsOfOneAnionAreAccepted)
{
    start_clean();
    ASSERT_EQ(read_ascii(kCells), 0);
    EXPECT_EQ(qv::sublattice_table.sublattice_constituent_count(2, 1), 3);
    EXPECT_EQ(qv::usage_counts.oxide_constituents_used, 3);
    // A fourth cation is more than the storage holds; the same file without it reads again.
    Lines lines = lines_of(kCells);
    // The same edit as in the case four_cell_cations, applied here directly to the lines.
    with_fourth_cell_constituent("1.0 4 1.0 7")(&lines);
    ScratchDirectory scratch;
    const std::string path = scratch.file("four.dat");
    std::ofstream(path) << joined(lines);
    EXPECT_EQ(read_file(path, false), 110);
    EXPECT_EQ(read_ascii(kCells), 0);
    // The third integer of the second parameter, 1 3 1 in the file, is its coefficient index 1.
    // Finding it shows that the parameters were filled again after the refusal.
    EXPECT_EQ(qv::excess_parameter_data.parameter_constituents(2, 3), 1);
}

}  // namespace
