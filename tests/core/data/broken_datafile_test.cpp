// Broken data-files: truncated at each block, counts over each capacity, bad numbers and indexes
// out of range are refused with their error, and the core then reads the next good file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_datafile_writer.hpp"
#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/excess_parameters.hpp"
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

// Replaces the first run of lines equal to `old` by `now`.
Edit replace_lines(Lines old, Lines now)
{
    // Serves cases in which neighbouring lines must change together, such as an entry's count and
    // its list: "3" and "1 2 4 1" become "4" and "1 4 2 5 1". The lists are captured by value
    // because the edit runs long after this call returns.
    return [=](Lines* lines) { *lines = qv::testing::edited(*lines, old, now); };
}

// Phase amounts and the system's G of an equilibrium of the magnetic liquid's system.
std::vector<double> equilibrium_of_the_good_file()
{
    // Needs a file that has been read. The result holds one amount per phase in phase order and G
    // as its last element, so two results can be compared index by index.
    std::vector<double> out;
    std::int32_t info = 0;
    std::int32_t number = 0;
    const std::int32_t none = 0;
    // Half a mole each of components 1 and 2 is entered. Nothing is entered for the third, so
    // chromium stays out of the equilibrium.
    for (std::int32_t k : {1, 2}) {
        const double amount = 0.5;
        TQSETC("IA", 2, &none, &k, &amount, &number, &info);
        EXPECT_EQ(info, 0);
    }
    const double t = 1800.0;
    TQSETC("T", 1, &none, &none, &t, &number, &info);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &none, &none, vals, &info);
    EXPECT_EQ(info, 0);
    std::int32_t phases = 0;
    TQNOP(&phases, &info);
    for (std::int32_t p = 1; p <= phases; ++p) {
        double v = 0.0;
        TQGETR("A", 1, &p, &none, &v, &info);
        out.push_back(v);
    }
    double g = 0.0;
    TQGETR("G", 1, &none, &none, &g, &info);
    out.push_back(g);
    return out;
}

// One way to break a good file: edit changes the lines of file, and the read must then return
// error. The id becomes the test's name, so it has to be unique within its suite and made of
// letters, digits and underscores.
struct BrokenCase {
    const char* id;
    const char* file;
    Edit edit;
    std::int32_t error;
    const char* insert;  // text the message must hold, or empty
};

class BrokenAsciiFile : public ::testing::TestWithParam<BrokenCase> {};

// Three things are checked in turn: the refusal and the state it leaves, a good file read straight
// after it, and an equilibrium that agrees with the one from a clean start.
TEST_P(BrokenAsciiFile, IsRefusedAndTheNextFileReads)
{
    const BrokenCase& c = GetParam();
    Lines lines = lines_of(c.file);
    // Tested before the edit, because keep(0) leaves no lines on purpose. Here an empty list means
    // that the data file was not found or holds nothing.
    ASSERT_FALSE(lines.empty());
    c.edit(&lines);
    ScratchDirectory scratch;
    const std::string path = scratch.file("broken.dat");
    std::ofstream(path) << joined(lines);

    start_clean();
    EXPECT_EQ(read_file(path, false), c.error);
    // A refusal goes back to the initialised stage and not to the one before TQINI, which is what
    // lets the next file be read without a new start.
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    EXPECT_EQ(qv::interface_state.reader_form, qv::DataFileForm::binary);
    // An empty insert means that the case makes no claim about the message text.
    if (*c.insert != '\0') {
        EXPECT_NE(kept_message().find(c.insert), std::string::npos) << kept_message();
    }
    std::int32_t number = -1;
    std::int32_t info = 0;
    // No data may remain after the refusal, so a query for the number of components has to fail
    // with 104.
    TQNOSC(&number, &info);
    EXPECT_EQ(info, 104);

    // There is no start_clean before this read: anything the refused file left behind would show
    // here or in the equilibrium below. The ten species are 2 + 3 + 4 in the mixture phases and 1
    // pure.
    EXPECT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    EXPECT_EQ(qv::system_counts.species_count, 10);
    EXPECT_EQ(qv::excess_parameter_data.last_parameter[3], 6);
    // The next file also calculates as it does when read first.
    const std::vector<double> after_refusal = equilibrium_of_the_good_file();
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    const std::vector<double> fresh = equilibrium_of_the_good_file();
    // The sizes are asserted first because the loop indexes both vectors by the length of the
    // second.
    ASSERT_EQ(after_refusal.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        // The tolerance is absolute near zero and relative for large values: 1e-9 for a phase that
        // is absent, about 1e-4 for a G of -100000.
        EXPECT_NEAR(after_refusal[i], fresh[i], 1e-9 * (1.0 + std::fabs(fresh[i]))) << i;
    }
}

const char* const kGas = "ideal_gas_pure_solids.dat";
const char* const kMagnetic = "gas_liquid_magnetic.dat";
const char* const kFunctions = "named_functions.dat";

// The number given to keep is the count of lines left. A cut inside the header gives 103, a cut
// inside a phase gives 110 with that phase's name in the message. With 19 lines of the gas file,
// the range of CO2 is complete but its extra terms are gone, so GAS is named.
INSTANTIATE_TEST_SUITE_P(
    Truncated, BrokenAsciiFile,
    ::testing::Values(BrokenCase{"empty", kGas, keep(0), 103, ""},
                      BrokenCase{"after_title", kGas, keep(1), 103, ""},
                      BrokenCase{"after_counts", kGas, keep(2), 103, ""},
                      BrokenCase{"after_masses", kGas, keep(4), 103, ""},
                      BrokenCase{"before_first_phase", kGas, keep(6), 103, "entered due to a read"},
                      BrokenCase{"in_gas_data", kGas, keep(10), 110, "<GAS>"},
                      BrokenCase{"in_a_range_over_two_lines", kGas, keep(15), 110, "<GAS>"},
                      BrokenCase{"before_extra_terms", kGas, keep(19), 110, "<GAS>"},
                      BrokenCase{"before_volume", kGas, keep(23), 110, "<C(s)>"},
                      BrokenCase{"in_last_constituent", kGas, keep(26), 110, "<C(diamond)>"},
                      BrokenCase{"in_magnetic_header", kMagnetic, keep(26), 110, "<LIQUID>"},
                      BrokenCase{"in_magnetic_block", kMagnetic, keep(44), 110, "<LIQUID>"},
                      BrokenCase{"in_excess_block", kMagnetic, keep(52), 110, "<LIQUID>"},
                      BrokenCase{"in_function_block", kFunctions, keep(5), 103, ""},
                      BrokenCase{"in_references", kFunctions, keep(29), 110, "<Al(s)>"},
                      BrokenCase{"in_volume_reference", kFunctions, keep(44), 110, "<AlCu(s)>"}),
    [](const auto& info) { return std::string(info.param.id); });

// Each count goes past a limit of the core. Sizes in the header are refused with 103, sizes inside
// a phase with 110. In fifty_one_phases the constituents add up to 0 + 1 + 1 + 1 + 1 + 46 = 50,
// which still fits, while the phases are 5 + 46 = 51, so the phase limit alone is passed.
INSTANTIATE_TEST_SUITE_P(
    OverCapacity, BrokenAsciiFile,
    ::testing::Values(BrokenCase{"four_components", kGas, replace("2 1 3 2", "4 1 3 2"), 103, ""},
                      BrokenCase{"six_mixture_phases", kGas, replace("2 1 3 2", "2 6 3 0 0 0 0 0 2"), 103, ""},
                      BrokenCase{"no_gas_slot", kGas, replace("2 1 3 2", "2 0 3 2"), 103, ""},
                      BrokenCase{"negative_count", kGas, replace("2 1 3 2", "2 1 -3 2"), 103, ""},
                      BrokenCase{"fifty_one_constituents", kGas, replace("2 1 3 2", "2 1 3 48"), 103, ""},
                      BrokenCase{"fifty_one_phases", kGas, replace("2 1 3 2", "1 5 0 1 1 1 1 46"), 103, ""},
                      BrokenCase{"seven_gibbs_terms", kGas, replace("6 1 2 3 4 5 6", "7 1 2 3 4 5 6 7"), 103, ""},
                      BrokenCase{"seven_excess_terms", kGas, replace("2 1 2", "7 1 2 3 4 5 6 7"), 103, ""},
                      BrokenCase{"twenty_one_ranges", kGas, replace("1 1 0.0 2.0", "1 21 0.0 2.0"), 110, "<GAS>"},
                      BrokenCase{"seven_extra_terms", kGas, replace("3 5.0 0.0 2.0 1.0 0.0 3.0", "7 5.0 0.0 2.0 1.0 0.0 3.0"),
                                 110, "<GAS>"},
                      BrokenCase{"fifty_one_functions", kFunctions, replace("2", "51"), 103, ""},
                      BrokenCase{"four_references", kFunctions, replace("1 0", "4 0"), 110, "<Al(s)>"},
                      BrokenCase{"magnetic_terms_past_29", kMagnetic, replace("1 2 1", "1 2 30"), 110, "<LIQUID>"},
                      BrokenCase{"parameter_list_too_long", kMagnetic, replace("102", "108"), 110, "<LIQUID>"}),
    [](const auto& info) { return std::string(info.param.id); });

// Values of the right number but the wrong kind or range. The third argument of replace picks the
// occurrence: "1 2 3 1" stands first in the magnetic list and second in the excess list. LIQUID
// has four constituents, so 5 is the first number out of range. The huge type code is the lowest
// 32-bit integer, whose magnitude does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    BadValues, BrokenAsciiFile,
    ::testing::Values(
        BrokenCase{"letters_in_a_range", kGas,
                   replace("6000.0 -6960.7 -51.03 -22.27 -0.0102 1.2E-6 -76729.7", "6000.0 -6960.7 x51 -22.27 0 0 0"), 110,
                   "<GAS>"},
        BrokenCase{"bad_mass", kGas, replace("12.011 15.9994", "12.011 1x.9"), 103, ""},
        BrokenCase{"real_as_count", kGas, replace("2 1 3 2", "2.5 1 3 2"), 103, ""},
        BrokenCase{"type_code_zero", kGas, replace("1 1 0.0 2.0", "0 1 0.0 2.0"), 110, "<GAS>"},
        BrokenCase{"type_code_huge", kGas, replace("1 1 0.0 2.0", "-2147483648 1 0.0 2.0"), 110, "<GAS>"},
        BrokenCase{"negative_range_count", kGas, replace("2 1 1.0 0.0", "2 -1 1.0 0.0"), 110, "<C(s)>"},
        BrokenCase{"excess_constituent_out_of_range", kMagnetic, replace("1 2 3 1", "1 2 5 1", 2), 110, "<LIQUID>"},
        BrokenCase{"magnetic_constituent_zero", kMagnetic, replace("1 2 1", "0 2 1"), 110, "<LIQUID>"},
        BrokenCase{"excess_terms_zero", kMagnetic, replace("1 2 2", "1 2 0"), 110, "<LIQUID>"},
        BrokenCase{"magnetic_count_negative", kMagnetic, replace("2", "-1", 1), 110, "<LIQUID>"},
        BrokenCase{"unknown_function", kFunctions, replace("GHSERCU", "GHSERZZ", 2), 110, "<Cu(s)>"},
        BrokenCase{"reference_slot_51", kFunctions, replace("5 1 2 1.0", "51 1 2 1.0"), 110, "<Cu(s)>"},
        BrokenCase{"more_positions_than_ranges", kFunctions, replace("5 1 2 1.0", "5 1 3 1.0"), 110, "<Cu(s)>"},
        BrokenCase{"position_past_the_work_area", kFunctions, replace("5 1 2 1.0", "5 250 251 1.0"), 110, "<Cu(s)>"}),
    [](const auto& info) { return std::string(info.param.id); });

// Files for the cases below, which mostly keep the syntax valid and break the meaning. Where an
// edit changes the number of entries or terms, the lines that depend on it change too, so the
// refusal comes from the content and not from a record that is too short.
const char* const kSublattices = "sublattices.dat";
const char* const kIonic = "ionic_liquid.dat";
const char* const kOrdered = "order_disorder.dat";
const char* const kSalt = "pair_fraction_salt.dat";
const char* const kPairs = "pair_liquid.dat";

// Lists and labels that would put a term outside its phase's slots or values, and indexes
// outside what they name.
INSTANTIATE_TEST_SUITE_P(
    Unfit, BrokenAsciiFile,
    ::testing::Values(
        BrokenCase{"list_goes_back_a_sublattice", kSublattices, replace("1 2 4 1", "1 4 1 1"), 110, "<SPINEL>"},
        BrokenCase{"list_of_a_later_sublattice_first", kSublattices, replace("1 2 4 1", "4 1 2 1"), 110, "<SPINEL>"},
        BrokenCase{"list_of_two_sublattices_twice", kSublattices,
                   replace_lines({"3", "1 2 4 1"}, {"4", "1 4 2 5 1"}), 110, "<SPINEL>"},
        BrokenCase{"list_without_an_interaction", kSublattices, replace_lines({"3", "1 2 4 1"}, {"2", "4 1 1"}), 110,
                   "<SPINEL>"},
        BrokenCase{"ternary_of_two_terms", kSublattices,
                   replace_lines({"3", "1 2 4 1", "-5000.0 2.0"}, {"4", "1 2 3 4 2", "-5000.0 2.0", "-100.0 0.0"}),
                   110, "<SPINEL>"},
        BrokenCase{"species_pair_of_three", kSublattices, replace_lines({"3", "1 3 5 1"}, {"3", "0 3 5 1"}), 110,
                   "<SPINEL>"},
        BrokenCase{"ionic_list_goes_back", kIonic, replace("1 2 4 1", "1 2 1 1"), 110, "<IONIC_LIQ>"},
        BrokenCase{"ionic_binary", kIonic, replace_lines({"3", "1 2 4 1"}, {"2", "1 2 1"}), 110, "<IONIC_LIQ>"},
        BrokenCase{"ionic_species_pair", kIonic, replace_lines({"3", "1 2 4 1"}, {"2", "0 2 1"}), 110, "<IONIC_LIQ>"},
        BrokenCase{"power_term_on_the_wrong_sublattice", kSalt,
                   replace_lines({"3", "1 2 2 1 0 3 -20000.0 0.0"}, {"4", "1 3 3 3 1 1 1 1 -20000.0 0.0"}), 110,
                   "<SALT>"},
        BrokenCase{"power_term_of_three", kSalt, replace("1 2 2 1 0 3 -20000.0 0.0", "1 2 3 1 1 3 -20000.0 0.0"),
                   110, "<SALT>"},
        BrokenCase{"pair_term_across_sublattices", kSalt,
                   replace("1 2 2 1 0 3 -20000.0 0.0", "1 3 2 1 0 3 -20000.0 0.0"), 110, "<SALT>"},
        // A pair term names the unlike pair of its first two end members; the pair storage holds
        // three end members, and a count without room for pairs makes every constituent one.
        BrokenCase{"pair_term_of_one_end_member", kPairs, replace("1 2 1 0 -8000.0 1.0", "2 2 1 0 -8000.0 1.0"), 110,
                   "<LIQUID>"},
        BrokenCase{"ternary_pair_term_doubling_its_first", kPairs,
                   replace_lines({"2", "1 2 1 0 -8000.0 1.0"}, {"3", "1 1 2 1 0 1 -8000.0 1.0"}), 110, "<LIQUID>"},
        BrokenCase{"four_end_members", kPairs,
                   [](Lines* lines) {
                       *lines = qv::testing::edited(*lines, {"3 2 0 6 1"}, {"3 2 0 4 1"});
                       *lines = qv::testing::edited(*lines, {"0.5 3"},
                                                    {"0.5 3", "Co                        ", "1 1 1 1 0",
                                                     "6000.0 -4000 20.0 -5.0 0.0 0.0 0.0", "0.5 4"});
                   },
                   110, "<LIQUID>"},
        BrokenCase{"rkmp_of_one_constituent", kMagnetic, replace_lines({"102", "1 3 1"}, {"101", "1 1"}), 110,
                   "<LIQUID>"},
        BrokenCase{"rkmp_ternary_of_two_terms", kMagnetic,
                   replace_lines({"3", "1 2 3 1", "5000.0 -1.0"}, {"3", "1 2 3 2", "5000.0 -1.0", "100.0 0.0"}), 110,
                   "<LIQUID>"},
        BrokenCase{"magnetic_ternary_of_two_terms", kMagnetic,
                   replace_lines({"3", "1 2 3 1", "100.0 0.1"}, {"3", "1 2 3 2", "100.0 0.1", "50.0 0.1"}), 110,
                   "<LIQUID>"},
        BrokenCase{"magnetic_of_one_constituent", kMagnetic, replace_lines({"2", "1 2 1"}, {"1", "1 1"}), 110,
                   "<LIQUID>"},
        BrokenCase{"averaging_label_zero", kOrdered, replace("1 2 1 2", "0 2 1 2"), 110, "<BCC_B2>"},
        BrokenCase{"averaging_label_past_the_partner", kOrdered, replace("1 2 1 2", "1 3 1 2", 2), 110, "<BCC_B2>"},
        BrokenCase{"component_label_past_the_components", kOrdered, replace("1 2 1 2", "1 2 3 4", 2), 110,
                   "<BCC_B2>"},
        BrokenCase{"gibbs_basis_number_45", kGas, replace("6 1 2 3 4 5 6", "6 1 2 3 45 5 6"), 103, ""},
        BrokenCase{"gibbs_basis_number_negative", kGas, replace("6 1 2 3 4 5 6", "6 1 2 3 -1 5 6"), 103, ""},
        BrokenCase{"excess_basis_number_9", kGas, replace("2 1 2", "2 1 9"), 103, ""}),
    [](const auto& info) { return std::string(info.param.id); });

// The first excess parameter asks for zero terms and is refused. The second is either wrong as
// well or put back as it was, and in both runs the recorded number must be 1: the reader stops at
// the first failure and does not go on to overwrite it.
TEST(BrokenDataFile, FailedParameterIsRecorded)
{
    for (const char* now : {"1 2 5 1", "1 2 3 1"}) {
        Lines lines = lines_of(kMagnetic);
        replace("1 2 2", "1 2 0")(&lines);
        // The second occurrence is the one in the excess list. The replacement "1 2 3 1" equals
        // the original line, so that round has a single error.
        replace("1 2 3 1", now, 2)(&lines);
        ScratchDirectory scratch;
        const std::string path = scratch.file("broken.dat");
        std::ofstream(path) << joined(lines);
        start_clean();
        EXPECT_EQ(read_file(path, false), 110);
        EXPECT_EQ(qv::read_failure_context.excess_parameter_number, 1);
        // LIQUID is the third mixture phase of the file.
        EXPECT_EQ(qv::read_failure_context.phase, 3);
    }
}

// A magnetic parameter of the first phase may take numbers 1 to 29, not 30.
TEST(BrokenDataFile, MagneticTermsEndAtNumberTwentyNine)
{
    // Builds the file anew with one magnetic parameter of the wanted length in place of the
    // original magnetic list; the excess list after it is copied unchanged.
    for (int terms : {29, 30}) {
        Lines lines = lines_of(kMagnetic);
        Lines edited;
        // True while the lines of the original magnetic list go by, which are then left out of the
        // copy.
        bool in_block = false;
        for (const auto& line : lines) {
            if (line == "0.3333333 0.4") in_block = false;
            // Copying comes before the tests below, so the line "-1000.0 0.5" is kept itself and
            // the new block goes right after it.
            if (!in_block) edited.push_back(line);
            if (line == "1043.0 2.22" && edited.size() > 40) continue;
            // This line holds the values of FeNi, the last constituent, so the magnetic list
            // begins after it.
            if (line == "-1000.0 0.5") {
                edited.push_back("2");
                // The entry names constituents 1 and 2 and the number of terms, and one record per
                // term has to follow. With 29 the list is 2, 1 2 29, 29 records and 0.
                edited.push_back("1 2 " + std::to_string(terms));
                for (int t = 0; t < terms; ++t) edited.push_back("-200.0 1.5");
                edited.push_back("0");
                in_block = true;
            }
            // The original closing 0 was skipped above, since the new block has brought its own.
            // Copying resumes with the next line, the start of the excess list.
            if (in_block && line == "0") in_block = false;
        }
        ScratchDirectory scratch;
        const std::string path = scratch.file("terms.dat");
        std::ofstream(path) << joined(edited);
        start_clean();
        const std::int32_t info = read_file(path, false);
        if (terms == 29) {
            EXPECT_EQ(info, 0);
            // The phases before the liquid have no magnetic terms, so the end of its list and the
            // total in use are both 29.
            EXPECT_EQ(qv::excess_parameter_data.last_magnetic_term[3], 29);
            EXPECT_EQ(qv::usage_counts.magnetic_total_used, 29);
        } else {
            EXPECT_EQ(info, 110);
            EXPECT_EQ(qv::read_failure_context.magnetic_parameter_number, 1);
        }
    }
}

// Pure constituents of 20 ranges each: 12 and 10 more fill the 250 ranges, 13 pass them.
TEST(BrokenDataFile, RangesEndAtTwoHundredFifty)
{
    for (int last_ranges : {10, 20}) {
        std::ostringstream file;
        // One component X, a first mixture phase without constituents, and 13 pure phases. The
        // closing 0 says that there are no excess terms, so no basis numbers come after it.
        file << "Twenty ranges each\n1 1 0 13\nX\n10.0\n6 1 2 3 4 5 6\n0\n";
        for (int j = 1; j <= 13; ++j) {
            // Constituents 1 to 12 take 240 ranges. The last one brings the total to 250, which
            // fits exactly, or to 260. No constituent has more than 20, so the limit per
            // constituent is kept in both rounds.
            const int ranges = j == 13 ? last_ranges : 20;
            file << "X" << j << "\n1 " << ranges << " 1.0\n";
            // The upper temperatures rise from 100 in steps of 100, so the ranges of a constituent
            // are in order.
            for (int r = 1; r <= ranges; ++r) file << 100.0 * r << " -1000.0 10.0 0 0 0 0\n";
        }
        ScratchDirectory scratch;
        const std::string path = scratch.file("ranges.dat");
        std::ofstream(path) << file.str();
        start_clean();
        const std::int32_t info = read_file(path, false);
        if (last_ranges == 10) {
            EXPECT_EQ(info, 0);
            EXPECT_EQ(qv::usage_counts.ranges_used, 250);
            EXPECT_EQ(qv::usage_counts.ranges_per_constituent_used, 20);
        } else {
            EXPECT_EQ(info, 110);
            // The message has to name X13, the constituent at which the total is passed, and not
            // an earlier one.
            EXPECT_NE(kept_message().find("<X13>"), std::string::npos) << kept_message();
        }
        // The next file must read both after the full table and after the refusal, so neither may
        // leave ranges in use.
        EXPECT_EQ(read_ascii(kGas), 0);
    }
}

// When the header asks for too much, the usage counts must show the sizes asked for and not the
// limits, so that a user can see by how much a file is too large.
TEST(BrokenDataFile, UsageShowsTheRefusedSizes)
{
    // A -1 means that the count is not checked for that case.
    struct Case {
        const char* counts;
        std::int32_t components, mixtures, constituents, phases;
    };
    // The second case has 3 + 48 = 51 constituents. The third has 0 + 1 + 1 + 1 + 1 + 46 = 50
    // constituents and 5 + 46 = 51 phases.
    for (const Case& c : {Case{"4 1 3 2", 4, 1, -1, -1}, Case{"3 1 3 48", 3, 1, 51, -1},
                          Case{"1 5 0 1 1 1 1 46", 1, 5, 50, 51}}) {
        Lines lines = lines_of(kGas);
        replace("2 1 3 2", c.counts)(&lines);
        ScratchDirectory scratch;
        const std::string path = scratch.file("counts.dat");
        std::ofstream(path) << joined(lines);
        start_clean();
        EXPECT_EQ(read_file(path, false), 103) << c.counts;
        EXPECT_EQ(qv::usage_counts.components_used, c.components) << c.counts;
        EXPECT_EQ(qv::usage_counts.mixture_phases_used, c.mixtures) << c.counts;
        if (c.constituents >= 0) {
            EXPECT_EQ(qv::usage_counts.constituents_used, c.constituents) << c.counts;
        }
        if (c.phases >= 0) {
            EXPECT_EQ(qv::usage_counts.phases_used, c.phases) << c.counts;
        }
    }
}

TEST(BrokenDataFile, FourPhasesOfOneNameAreRefused)
{
    Lines lines = lines_of("phase_copies.dat");
    // The number of mixture phases goes from 4 to 5 and gains a constituent count of 1, to make
    // room for the section inserted below. Without this the added lines would be taken for a later
    // section.
    replace("1 4 0 1 1 1 1", "1 5 0 1 1 1 1 1")(&lines);
    const Lines section = {"LIQUID", "IDMX", "Cu(l)", "1 1 1.0", "3000.0 5194.3 120.9 -24.1 0.0 0.0 0.0"};
    // Six header lines come first: title, counts, names, masses and the two lines of terms. The
    // new LIQUID section therefore stands ahead of the file's own phases.
    lines.insert(lines.begin() + 6, section.begin(), section.end());
    ScratchDirectory scratch;
    const std::string path = scratch.file("copies.dat");
    std::ofstream(path) << joined(lines);
    start_clean();
    EXPECT_EQ(read_file(path, false), 110);
    // The unedited file has one such phase less and must read, which shows that repeated names as
    // such are accepted.
    EXPECT_EQ(read_ascii("phase_copies.dat"), 0);
}

// The binary counterpart of BrokenCase. The content comes from write, and drop_bytes is the number
// of bytes cut from the end of the saved file, 0 for none.
struct BinaryBroken {
    const char* id;
    std::function<void(qv::testing::BinaryDataFileWriter*)> write;
    std::size_t drop_bytes;
    std::int32_t error;
};

class BrokenBinaryFile : public ::testing::TestWithParam<BinaryBroken> {};

// An ASCII file is read after the refused binary one, so the test also covers the change from one
// reader form to the other after a failure.
TEST_P(BrokenBinaryFile, IsRefusedAndTheNextFileReads)
{
    qv::testing::BinaryDataFileWriter writer;
    GetParam().write(&writer);
    ScratchDirectory scratch;
    const std::string path = scratch.file("broken.bin");
    ASSERT_TRUE(writer.save(path, GetParam().drop_bytes));
    start_clean();
    EXPECT_EQ(read_file(path, true), GetParam().error);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    EXPECT_EQ(read_ascii(kGas), 0);
}

// The counts are passed on unchecked, so a case can give a negative number or too few of them.
void header(qv::testing::BinaryDataFileWriter* w, std::initializer_list<std::int32_t> counts)
{
    w->text_record("Binary", 78);
    w->integers(counts);
}

void small_system(qv::testing::BinaryDataFileWriter* w)
{
    // One component, one mixture phase without constituents, and one pure phase, Cu(s).
    header(w, {1, 1, 0, 1});
    w->text("Cu", 25).end_record();
    w->reals({63.546});
    w->integers({6, 1, 2, 3, 4, 5, 6});
    // Zero excess terms, so the record holds the count alone.
    w->integers({0});
    w->text_record("Cu(s)", 26);
    w->integer(1).integer(1).real(1.0).end_record();
    // This must stay the last record, because two of the cases below cut the file from its end.
    w->reals({3200.0, -7770.5, 130.5, -24.1, -0.00266, 1.3E-7, 52478.0});
}

// Errors in the header give 103, a damaged constituent gives 110. The last record has seven reals
// of 8 bytes, 56 in all; the 64 bytes dropped to remove it include 8 for the record's frame.
// Dropping 3 bytes leaves the record begun but not complete.
INSTANTIATE_TEST_SUITE_P(
    Binary, BrokenBinaryFile,
    ::testing::Values(BinaryBroken{"empty", [](auto*) {}, 0, 103},
                      BinaryBroken{"title_cut", [](auto* w) { w->text_record("Short", 40); }, 0, 103},
                      BinaryBroken{"negative_phase_count", [](auto* w) { header(w, {1, -1, 0, 1}); }, 0, 103},
                      BinaryBroken{"counts_record_short", [](auto* w) { header(w, {1, 1}); }, 0, 103},
                      BinaryBroken{"last_record_cut", small_system, 3, 110},
                      BinaryBroken{"last_record_missing", small_system, 64, 110}),
    [](const auto& info) { return std::string(info.param.id); });

// The control for the two cut cases above: the same system saved whole must read, so their refusal
// is due to the missing bytes.
TEST(BrokenDataFile, GoodSmallBinarySystemReads)
{
    qv::testing::BinaryDataFileWriter writer;
    small_system(&writer);
    ScratchDirectory scratch;
    const std::string path = scratch.file("small.bin");
    ASSERT_TRUE(writer.save(path));
    start_clean();
    EXPECT_EQ(read_file(path, true), 0);
    // The first mixture phase has no constituents and is passed over, so phases count from 2.
    EXPECT_EQ(qv::system_counts.first_phase, 2);
}

}  // namespace
