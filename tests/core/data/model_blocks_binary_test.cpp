// The sublattice, designation and quadruplet blocks in binary data-files: the same content as the
// ASCII files, written by the test-only writer, gives the same records.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <tuple>

#include "support/binary_datafile_writer.hpp"
#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"

namespace {

using qv::testing::BinaryDataFileWriter;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// The block records of the mixture phases, every real in full precision.
std::string snapshot()
{
    // The tables are flattened into one string, so a single comparison covers them all and a
    // failure prints both versions.
    std::ostringstream out;
    // 17 significant digits tell any two different doubles apart, so equal text means equal
    // values. With the default of 6 digits, small differences would be rounded away.
    out.precision(17);
    const auto& c = qv::system_counts;
    const auto& sub = qv::sublattice_table;
    // The tables count from 1. A phase without sublattices still prints its first line, so a count
    // that wrongly became 0 shows up as a difference.
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        const int count = sub.sublattice_count[p];
        out << count << ' ' << sub.site_total_inverse[p] << ' ' << sub.ionic_marker[p] << '\n';
        for (int s = 1; s <= count; ++s) {
            out << qv::sublattice_sites.site_number(p, s) << ' ' << sub.sublattice_constituent_count(p, s) << ' '
                << qv::sublattice_bounds.sublattice_slot_base(p, s) << '\n';
            for (int k = 1; k <= sub.sublattice_constituent_count(p, s); ++k) {
                // The names of a sublattice are stored from the offset of their phase: with an
                // offset of 6, the second name is in slot 8.
                const int slot = qv::phase_table.constituent_offset[p] + k;
                // The charge is looked up for sublattices 1 and 2 only. A later sublattice prints
                // 0.0, which keeps the layout of the line the same.
                out << sub.sublattice_constituent_name(slot, s).view() << '|' << sub.sublattice_constituent_code(slot, s)
                    << ' ' << (s <= 2 ? qv::sublattice_sites.sublattice_charge(slot, s) : 0.0) << '\n';
            }
        }
    }
    // Runs over all the species, so those outside the mixture phases, such as NiO, are compared
    // too.
    for (int j = 1; j <= c.species_count; ++j) {
        out << qv::species_table.species_name[j].view() << ' ' << qv::species_table.charge[j];
        for (int s = 1; s <= 2; ++s) out << ' ' << sub.constituent_sublattice_index(j, s);
        for (int i = 1; i <= 4; ++i) out << ' ' << qv::quasichemical_pair_table.coordination_number(j, i);
        for (int k = 1; k <= c.component_count; ++k) out << ' ' << qv::derived_composition_data.model_composition(j, k);
        out << qv::pair_fraction_data.pair_name[j].view() << '\n';
    }
    const auto& e = qv::excess_parameter_data;
    // Parameters are numbered through all the phases, so the last number of the last mixture phase
    // ends the whole list.
    for (int k = 1; k <= e.last_parameter[c.mixture_phase_count]; ++k) {
        out << e.parameter_type_code[k] << ' ' << qv::parameter_index_tables.quadruplet_parameter_tag[k];
        // All 8 integers and 12 reals are printed whatever the type code, so columns that a
        // parameter does not use must agree as well.
        for (int i = 1; i <= 8; ++i) out << ' ' << e.parameter_constituents(k, i);
        for (int i = 1; i <= 12; ++i) out << ' ' << e.parameter_coefficient(k, i);
        for (int i = 1; i <= 2; ++i) out << ' ' << qv::parameter_index_tables.parameter_slot(k, i);
        out << '\n';
    }
    for (int d = 1; d <= e.designation_total; ++d) {
        out << e.designation_fixed_member[d];
        for (int i = 1; i <= 3; ++i) {
            out << ' ' << e.designation_member(d, i) << ' ' << e.designation_target(d, i) << ' '
                << e.designation_text(d, i).view();
        }
        out << '\n';
    }
    return out.str();
}

// Writes the records that come before the first phase. The components array must hold at least
// three names, because the loop below is fixed at three.
void header(BinaryDataFileWriter* w, std::initializer_list<std::int32_t> counts, const char* const* components,
            std::initializer_list<double> masses)
{
    w->text_record("Binary model blocks", 78);
    w->integers(counts);
    // The single calls text, integer and real add to an open record that end_record closes, while
    // integers, reals and text_record need no end_record. The three names therefore share one
    // record.
    for (int k = 0; k < 3; ++k) w->text(components[k], 25);
    w->end_record();
    w->reals(masses);
    // A leading count and then that many values: 6 is followed by six numbers, and the 2 in the
    // next record by two.
    w->integers({6, 1, 2, 3, 4, 5, 6});
    w->integers({2, 1, 2});
}

// One constituent of a non-ideal phase: name record with its two reals, data, one range.
void constituent(BinaryDataFileWriter* w, const char* name, std::initializer_list<double> stoichiometry, double a,
                 double b, double c, bool ideal = false)
{
    w->text(name, 26);
    // The two extra reals belong to constituents of the mixture phases. The tests pass true for
    // the constituent written after the last of these phases, whose name stands alone in its
    // record.
    if (!ideal) w->real(0.0).real(0.0);
    w->end_record();
    w->integer(1).integer(1);
    // One value for each component, in the order of the header: Fe+2:O-2 gives 1, 0, 1 for Fe, Ni
    // and O.
    for (double s : stoichiometry) w->real(s);
    w->end_record();
    // The reader needs these seven reals to keep its place, but snapshot does not print them, so
    // the comparison says nothing about their values.
    w->reals({6000.0, a, b, c, 0.0, 0.0, 0.0});
}

// Writes one designation as a single record: the members, a text of width 5 with two integers for
// each group, then the fixed member. The call for SPINEL gives 1 2 3, M 1 2, t1 1 3, k 2 3 and 0,
// the same order as in a text file.
void designation(BinaryDataFileWriter* w, std::initializer_list<std::int32_t> members,
                 std::initializer_list<std::tuple<const char*, int, int>> groups, std::int32_t fixed)
{
    for (std::int32_t m : members) w->integer(m);
    for (const auto& [text, a, b] : groups) w->text(text, 5).integer(a).integer(b);
    w->integer(fixed).end_record();
}

TEST(ModelBlocksBinary, SublatticeAndSubstitutionalPhasesReadAsFromText)
{
    start_clean();
    ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    // Must be taken before the next start_clean, since snapshot reads the global tables that the
    // binary file fills afterwards.
    const std::string from_text = snapshot();

    BinaryDataFileWriter w;
    const char* const components[] = {"Fe", "Ni", "O"};
    header(&w, {3, 3, 0, 6, 4, 1}, components, {55.845, 58.6934, 15.9994});
    w.text_record("SPINEL", 25);
    w.text_record(" SUBL ", 6);
    constituent(&w, "Fe+2:O-2", {1, 0, 1}, -270000, 100.0, -20.0);
    constituent(&w, "Fe+2:Va", {1, 0, 0}, 10000, 100.0, -20.0);
    constituent(&w, "Fe+3:O-2", {1, 0, 1}, -250000, 100.0, -20.0);
    constituent(&w, "Fe+3:Va", {1, 0, 0}, 12000, 100.0, -20.0);
    constituent(&w, "Ni+2:O-2", {0, 1, 1}, -240000, 100.0, -20.0);
    constituent(&w, "Ni+2:Va", {0, 1, 0}, 8000, 100.0, -20.0);
    w.integers({2});
    w.reals({1.0, 1.0});
    w.integers({3, 2});
    w.text("Fe+2", 25).text("Fe+3", 25).text("ni", 25).end_record();
    w.text("O-2", 25).text("va", 25).end_record();
    // This row and the next give each constituent its place on the two sublattices. The third
    // column reads (2, 1), which is Fe+3 with O-2, the third constituent written above. Three
    // names by two give the 6 constituents, so their order and these rows must change together.
    w.integers({1, 1, 2, 2, 3, 3});
    w.integers({1, 2, 1, 2, 1, 2});
    w.integers({3});
    w.integers({1, 2, 4, 1});
    w.reals({-5000.0, 2.0});
    w.integers({3});
    w.integers({1, 3, 5, 1});
    w.reals({-3000.0, 1.0});
    // A negative number ends the parameters of the phase and counts the designations after it,
    // here one. The 0 after the parameter of SUBST ends its list with none.
    w.integers({-1});
    designation(&w, {1, 2, 3}, {{"M", 1, 2}, {"t1", 1, 3}, {"k", 2, 3}}, 0);
    w.text_record("SUBST", 25);
    w.text_record("SUBS", 6);
    w.integers({7, 4});
    constituent(&w, "Fe", {1, 0, 0}, -1000, 10.0, -2.0);
    constituent(&w, "Ni", {0, 1, 0}, -2000, 10.0, -2.0);
    constituent(&w, "O", {0, 0, 1}, -3000, 10.0, -2.0);
    constituent(&w, "Va", {0, 0, 0}, 0, 10.0, -2.0);
    w.integers({2});
    w.reals({1.0, 2.0});
    w.integers({2, 2});
    // SUBST gives one row of codes for each sublattice, 2 and 2 long as just stated, where SPINEL
    // has names and index rows.
    w.integers({0, 0});
    w.integers({0, 0});
    w.integers({3});
    w.integers({1, 2, 3, 1});
    w.reals({-700.0, 0.0});
    w.integers({0});
    constituent(&w, "NiO", {0, 1, 1}, -240000, 170.0, -50.0, true);
    ScratchDirectory scratch;
    const std::string path = scratch.file("sublattices.bin");
    ASSERT_TRUE(w.save(path));

    // Without this reset, values left from the text file could make the snapshots agree even if
    // the binary reader had skipped a block.
    start_clean();
    ASSERT_EQ(read_file(path, true), 0);
    EXPECT_EQ(snapshot(), from_text);
}

// Follows the same steps as the test above, for a phase whose pairs, rows and lettered parameters
// have records of their own.
TEST(ModelBlocksBinary, QuadrupletPhaseReadsAsFromText)
{
    start_clean();
    ASSERT_EQ(read_ascii("quadruplet_liquid.dat"), 0);
    const std::string from_text = snapshot();

    BinaryDataFileWriter w;
    const char* const components[] = {"Fe", "O", "S"};
    // The count is 9 although four pairs are written, because it makes room for the quadruplets:
    // two cations combine in 3 ways and two anions in 3 ways, and 3 times 3 is 9.
    header(&w, {3, 2, 0, 9, 1}, components, {55.845, 15.9994, 32.065});
    w.text_record("OXYSULFIDE", 25);
    w.text_record("SUBG", 6);
    w.reals({1.0});
    // Four pairs and five rows: both loops below must write exactly these numbers, or the reader
    // takes the next record for something else.
    w.integers({4, 5});
    const char* const pairs[] = {"FeO", "FeS", "FeO1.5", "FeS1.5"};
    const double stoichiometry[4][3] = {{1, 1, 0}, {1, 0, 1}, {1, 1.5, 0}, {1, 0, 1.5}};
    const double energy[] = {-250000, -100000, -400000, -150000};
    for (int i = 0; i < 4; ++i) {
        constituent(&w, pairs[i], {stoichiometry[i][0], stoichiometry[i][1], stoichiometry[i][2]}, energy[i], 100.0,
                    -20.0);
        // Each pair of this phase has five more reals after its range, which the constituents of
        // SPINEL do not have.
        w.reals({1.0, 1.0, 0.0, 0.0, 0.0});
    }
    w.integers({2, 2});
    w.text("Fe+2", 25).text("Fe+3", 25).end_record();
    w.text("O-2", 25).text("S-2", 25).end_record();
    w.reals({2.0, 3.0});
    w.integers({1, 2});
    w.reals({-2.0, -2.0});
    w.integers({1, 1});
    w.integers({1, 1, 2, 2});
    w.integers({1, 2, 1, 2});
    // Members are numbered through both sublattices: 1 and 2 are Fe+2 and Fe+3, 3 and 4 are O-2
    // and S-2. The first four rows cover the four pairs, and 1 1 3 4 adds the mixture of both
    // anions around Fe+2.
    const int rows[5][4] = {{1, 1, 3, 3}, {1, 1, 4, 4}, {2, 2, 3, 3}, {2, 2, 4, 4}, {1, 1, 3, 4}};
    const double values[5][4] = {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {3, 3, 6, 99}};
    for (int r = 0; r < 5; ++r) {
        for (int i = 0; i < 4; ++i) w.integer(rows[r][i]);
        for (int i = 0; i < 4; ++i) w.real(values[r][i]);
        w.end_record();
    }
    w.integers({3});
    w.text("g", 1);
    for (int v : {1, 2, 3, 3, 1, 0, 0, 0}) w.integer(v);
    w.end_record();
    w.reals({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    // The two integers can name a further member, and 0 means none. Here the second is 4, which is
    // S-2; the next parameter has 2, Fe+3, in the first place instead.
    w.integer(0).integer(4).real(-1000.0).real(1.0).end_record();
    w.integers({3});
    w.text("B", 1);
    for (int v : {1, 1, 3, 4, 0, 0, 0, 0}) w.integer(v);
    w.end_record();
    w.reals({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    w.integer(2).integer(0).real(-500.0).real(0.0).end_record();
    w.integers({0});
    constituent(&w, "Fe(s)", {1, 0, 0}, 0, 30.0, -6.0, true);
    ScratchDirectory scratch;
    const std::string path = scratch.file("quadruplets.bin");
    ASSERT_TRUE(w.save(path));

    start_clean();
    ASSERT_EQ(read_file(path, true), 0);
    EXPECT_EQ(snapshot(), from_text);
}

}  // namespace
