// Binary data-files: the same content as the ASCII files, written by the test-only writer, must
// give the same records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "data/loaded_system.hpp"
#include "support/binary_datafile_writer.hpp"
#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/excess_parameters.hpp"
#include "setup/interface_state.hpp"

namespace {

using qv::testing::BinaryDataFileWriter;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// The records a read writes, as text with every real in full precision.
std::string snapshot()
{
    // Tables are walked from index 1, up to the counts the reader itself stored, so a difference
    // in a count shows in the text as well. Two reads are compared by comparing the two strings.
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // values and not just close ones.
    out.precision(17);
    const auto& c = qv::system_counts;
    out << c.component_count << ' ' << c.mixture_phase_count << ' ' << c.species_count << ' ' << c.phase_count << '\n';
    for (int j = 1; j <= c.last_component_slot; ++j) {
        // The bars keep the names apart, so a character that moved from one name field to its
        // neighbour changes the text.
        out << qv::species_table.species_name[j].view() << '|' << qv::species_table.full_name[j].view() << '|'
            << qv::species_table.name_length[j] << ' ' << qv::species_table.molar_mass[j] << ' '
            << qv::constituent_status.status[j];
        for (int k = 1; k <= c.component_count; ++k) out << ' ' << qv::stoichiometry_data.stoichiometry(j, k);
        out << '\n';
    }
    const auto& d = qv::species_thermo_data;
    for (int j = 1; j <= c.species_count; ++j) {
        out << d.first_range[j] << ' ' << d.range_count[j] << ' ' << d.type_magnitude[j] << ' ' << d.molar_volume[j]
            << ' ' << d.magnetic_critical_temperature[j] << ' ' << d.magnetic_moment[j] << ' '
            << d.antiferromagnetic_factor[j] << ' ' << d.structure_factor[j] << ' '
            << qv::phase_header_data.constituent_extra_value_1[j] << ' '
            << qv::phase_header_data.constituent_extra_value_2[j] << '\n';
    }
    // Ranges of all constituents lie in one list. The first_range and range_count values written
    // above tie each constituent to its part of it.
    for (int r = 1; r <= d.range_total; ++r) {
        out << d.range_upper_temperature[r] << ' ' << d.extra_term_count[r];
        for (int k = 1; k <= 12; ++k) out << ' ' << d.gibbs_coefficient(r, k);
        for (int t = 1; t <= 6; ++t) out << ' ' << d.extra_term_exponent(r, t);
        out << '\n';
    }
    for (int p = 1; p <= c.phase_count; ++p) out << qv::phase_table.phase_name[p].view() << '\n';
    for (int g = 1; g <= c.condensed_group; ++g) out << qv::phase_table.model_name[g].view() << '\n';
    const auto& e = qv::excess_parameter_data;
    // The entry of the last mixture phase is the end of the whole parameter list, because the
    // phases' parameters follow one another. The magnetic terms below are bounded in the same way.
    const int last = e.last_parameter[c.mixture_phase_count];
    for (int k = 1; k <= last; ++k) {
        out << e.parameter_type_code[k] << ' ' << qv::parameter_index_tables.parameter_kind[k];
        for (int i = 1; i <= 12; ++i) out << ' ' << e.parameter_coefficient(k, i);
        out << '\n';
    }
    for (int k = 1; k <= e.last_magnetic_term[c.mixture_phase_count]; ++k) {
        out << e.magnetic_value_1[k] << ' ' << e.magnetic_value_2[k] << '\n';
    }
    return out.str();
}

void clear_system_records()
{
    // Without this reset, a value that the second read fails to store could still be there from
    // the first, and the two snapshots would agree by accident.
    qv::loaded_system.species_table = {};
    qv::loaded_system.species_thermo_data = {};
    qv::loaded_system.stoichiometry_data = {};
    qv::loaded_system.phase_table = {};
    qv::loaded_system.excess_parameter_data = {};
    qv::loaded_system.parameter_index_tables = {};
    qv::loaded_system.constituent_status = {};
    qv::loaded_system.phase_header_data = {};
}

// o2_oxygen: the stoichiometry of O2 in oxygen, which a faulty file may carry as no number.
void write_gas_and_solids(BinaryDataFileWriter* w, double o2_oxygen)
{
    w->text_record("Ideal gas with pure carbon phases", 78);
    // Two components, one mixture phase of three constituents and two pure phases, which makes
    // five species in all. The sections below must come in this order and number.
    w->integers({2, 1, 3, 2});
    w->text("C", 25).text("O", 25).end_record();
    w->reals({12.011, 15.9994});
    // Six Gibbs-energy terms with their basis numbers. Each range record therefore holds seven
    // reals: the upper temperature and six coefficients.
    w->integers({6, 1, 2, 3, 4, 5, 6});
    w->integers({2, 1, 2});
    w->text_record("GAS", 25);
    w->text_record("IDMX", 6);
    w->text_record("O2", 26);
    w->integer(1).integer(1).real(0.0).real(o2_oxygen).end_record();
    w->reals({6000.0, -6960.7, -51.03, -22.27, -0.0102, 1.2E-6, -76729.7});
    w->text_record("CO", 26);
    // The second integer is the number of ranges. CO has two, so two range records follow, with
    // upper temperatures 1000 and 6000 in rising order.
    w->integer(1).integer(2).real(1.0).real(1.0).end_record();
    w->reals({1000.0, -120809.0, 18.9, -30.0, -0.004, 0.0, 40000.0});
    w->reals({6000.0, -125000.0, 25.0, -31.0, -0.002, 0.0, 50000.0});
    // The blanks between the name and the mark are part of the 26-character field; with fewer of
    // them the mark would move to another column.
    w->text_record("CO2                      !", 26);
    // Type 4 adds a record of extra terms after the ranges: the count 3, then three pairs of
    // reals.
    w->integer(4).integer(1).real(1.0).real(2.0).end_record();
    w->reals({6000.0, -400000.0, 10.0, -40.0, 0.0, 0.0, 0.0});
    w->integer(3).real(5.0).real(0.0).real(2.0).real(1.0).real(0.0).real(3.0).end_record();
    w->text_record("C(s)", 26);
    // Type 2 adds one record with the molar volume, here 5.3, after the ranges. The diamond below
    // has type 1 and ends with its range.
    w->integer(2).integer(1).real(1.0).real(0.0).end_record();
    w->reals({6000.0, -17368.4, 170.73, -24.3, -4.72E-4, 0.0, 250000.0});
    w->reals({5.3});
    w->text_record("C(diamond)", 26);
    w->integer(1).integer(1).real(1.0).real(0.0).end_record();
    w->reals({6000.0, -16359.4, 175.6, -24.3, -4.72E-4, 0.0, 250000.0});
}

// Fixes the oxygen in O2 at its true value of 2 and gives the function the one-argument form that
// BinaryCase::write holds.
void write_ideal_gas_pure_solids(BinaryDataFileWriter* w) { write_gas_and_solids(w, 2.0); }

void write_gas_liquid_magnetic(BinaryDataFileWriter* w)
{
    w->text_record("Iron-nickel-chromium gas, ideal liquid and magnetic polynomial liquid", 78);
    // Three mixture phases with 2, 3 and 4 constituents and one pure phase, ten species together.
    // The four of LIQUID are Fe, Ni, Cr and the associate FeNi.
    w->integers({3, 3, 2, 3, 4, 1});
    w->text("Fe", 25).text("Ni", 25).text("Cr", 25).end_record();
    w->reals({55.845, 58.6934, 51.9961});
    w->integers({6, 1, 2, 3, 4, 5, 6});
    w->integers({2, 1, 2});
    // Writes a constituent of type 1 with one range. The name record ends right after the name,
    // unlike those of LIQUID below, which carry two more reals.
    auto ideal = [&](const char* name, std::initializer_list<double> stoichiometry, std::initializer_list<double> range) {
        w->text_record(name, 26);
        w->integer(1).integer(1);
        for (double s : stoichiometry) w->real(s);
        w->end_record();
        w->reals(range);
    };
    w->text_record("GAS", 25);
    w->text_record("IDMX", 6);
    ideal("Fe(g)", {1, 0, 0}, {6000.0, 400000.0, -60.0, -25.0, 0.0, 0.0, 0.0});
    ideal("Ni(g)", {0, 1, 0}, {6000.0, 420000.0, -55.0, -26.0, 0.0, 0.0, 0.0});
    w->text_record("IDEAL_LIQUID", 25);
    w->text_record("IDMX", 6);
    ideal("Fe(l)", {1, 0, 0}, {6000.0, -9000.0, 290.0, -46.0, 0.0, 0.0, 0.0});
    ideal("Ni(l)", {0, 1, 0}, {6000.0, -11000.0, 270.0, -43.1, 0.0, 0.0, 0.0});
    ideal("Cr(l)", {0, 0, 1}, {6000.0, -16000.0, 330.0, -50.0, 0.0, 0.0, 0.0});
    w->text_record("LIQUID", 25);
    w->text_record("RKMPM", 6);
    w->reals({0.3333333, 0.4});
    w->text("Fe", 26).real(1.0).real(2.5).end_record();
    // Type 13 asks for a magnetic record after the range. Cr has type 1 and goes without, so the
    // phase mixes both kinds and the reader has to decide for each constituent.
    w->integer(13).integer(1).real(1).real(0).real(0).end_record();
    w->reals({6000.0, -9000.0, 290.0, -46.0, 0.0, 0.0, 0.0});
    w->reals({1043.0, 2.22});
    w->text("Ni", 26).real(0.5).real(0.0).end_record();
    w->integer(13).integer(1).real(0).real(1).real(0).end_record();
    w->reals({6000.0, -11000.0, 270.0, -43.1, 0.0, 0.0, 0.0});
    w->reals({633.0, 0.52});
    w->text("Cr", 26).real(0.0).real(0.0).end_record();
    w->integer(1).integer(1).real(0).real(0).real(1).end_record();
    w->reals({6000.0, -16000.0, 330.0, -50.0, 0.0, 0.0, 0.0});
    w->text("FeNi                     +", 26).real(0.0).real(0.0).end_record();
    // With 0 ranges no temperature is given. The next record holds two reals, as many as there are
    // excess terms in the header, in place of a range.
    w->integer(1).integer(0).real(1).real(1).real(0).end_record();
    w->reals({-1000.0, 0.5});
    // The magnetic list: one entry for constituents 1 and 2, one for 1, 2 and 3, each with a
    // single term, closed by 0. The excess list follows in the same form and must come second.
    w->integers({2});
    w->integers({1, 2, 1});
    w->reals({-200.0, 1.5});
    w->integers({3});
    w->integers({1, 2, 3, 1});
    w->reals({100.0, 0.1});
    w->integers({0});
    w->integers({2});
    // The last number asks for two terms, so two coefficient records follow before the next entry.
    w->integers({1, 2, 2});
    w->reals({-12054.0, 3.27});
    w->reals({11082.0, -4.45});
    w->integers({3});
    w->integers({1, 2, 3, 1});
    w->reals({5000.0, -1.0});
    // An entry of 102 names two constituents, as a 2 would, but its term record holds four reals
    // where the others hold two.
    w->integers({102});
    w->integers({1, 3, 1});
    w->reals({100.0, 1.0, 200.0, 2.0});
    w->integers({0});
    w->text_record("Fe(s)", 26);
    w->integer(13).integer(1).real(1).real(0).real(0).end_record();
    w->reals({6000.0, 1225.7, 124.1, -23.5, -0.00439, -5.9E-8, 77359.0});
    // A pure phase of type 13 has four reals here, against two for a constituent of the magnetic
    // liquid.
    w->reals({1043.0, 2.22, -1.0, 0.4});
}

// One system in its two forms. The write function must repeat the content of ascii_file value by
// value, so a change to the ASCII file needs the same change there.
struct BinaryCase {
    const char* ascii_file;
    void (*write)(BinaryDataFileWriter*);
};

class BinaryMatchesAscii : public ::testing::TestWithParam<BinaryCase> {};

// Reads the ASCII file, keeps its snapshot, clears the records and reads the binary form. Both
// reads start from the same state, so a difference can come from the reader alone.
TEST_P(BinaryMatchesAscii, GivesTheSameRecords)
{
    ScratchDirectory scratch;
    BinaryDataFileWriter writer;
    GetParam().write(&writer);
    const std::string path = scratch.file("system.bin");
    ASSERT_TRUE(writer.save(path));

    start_clean();
    clear_system_records();
    ASSERT_EQ(read_ascii(GetParam().ascii_file), 0);
    const std::string from_ascii = snapshot();

    start_clean();
    clear_system_records();
    ASSERT_EQ(read_file(path, true), 0);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::data_read);
    EXPECT_FALSE(qv::data_file_flags.ascii_flag);
    EXPECT_EQ(snapshot(), from_ascii);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, BinaryMatchesAscii,
                         ::testing::Values(BinaryCase{"ideal_gas_pure_solids.dat", write_ideal_gas_pure_solids},
                                           BinaryCase{"gas_liquid_magnetic.dat", write_gas_liquid_magnetic}));

// A refused ASCII file leaves the stage at initialised and the reader form at binary. The binary
// file must then read without another start_clean.
TEST(BinaryDataFile, ReadsAfterAFailedAsciiRead)
{
    ScratchDirectory scratch;
    BinaryDataFileWriter writer;
    write_ideal_gas_pure_solids(&writer);
    const std::string path = scratch.file("system.bin");
    ASSERT_TRUE(writer.save(path));
    const std::string empty = scratch.file("empty.dat");
    // Opening for writing and closing at once creates a file of zero bytes.
    std::fclose(std::fopen(empty.c_str(), "w"));

    start_clean();
    EXPECT_EQ(read_file(empty, false), 103);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    EXPECT_EQ(qv::interface_state.reader_form, qv::DataFileForm::binary);
    EXPECT_EQ(read_file(path, true), 0);
    EXPECT_EQ(qv::system_counts.species_count, 5);
}

TEST(BinaryDataFile, TitleKeepsSeventyEightCharactersAndNoFunctionBlock)
{
    ScratchDirectory scratch;
    BinaryDataFileWriter writer;
    write_ideal_gas_pure_solids(&writer);
    const std::string path = scratch.file("system.bin");
    ASSERT_TRUE(writer.save(path));
    start_clean();
    ASSERT_EQ(read_file(path, true), 0);
    const auto& title = qv::phase_header_data.title;
    // The title has 33 characters and the rest of the field is blank. Positions 79 and 80 lie past
    // the 78 characters the record holds and must be blank too.
    EXPECT_EQ(title.view().substr(0, 33), "Ideal gas with pure carbon phases");
    EXPECT_EQ(title[79], ' ');
    EXPECT_EQ(title[80], ' ');
    EXPECT_FALSE(qv::data_file_flags.function_block_flag);
}

// A real that is no number is refused as a faulty record (110), as the ASCII form cannot spell it: such a
// stoichiometry once reached TQSTPC and every calculation.
TEST(BinaryDataFile, RefusesRealsThatAreNoNumbers)
{
    ScratchDirectory scratch;
    // The finite 2.0 is the control: the same writer and the same path must then read with 0,
    // which shows that the value alone causes the 110 of the other three.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 2.0}) {
        SCOPED_TRACE(value);
        BinaryDataFileWriter writer;
        write_gas_and_solids(&writer, value);
        const std::string path = scratch.file("system.bin");
        ASSERT_TRUE(writer.save(path));
        start_clean();
        EXPECT_EQ(read_file(path, true), std::isfinite(value) ? 0 : 110);
    }
}

}  // namespace
