// Whatever the bytes, a read ends with the data loaded or refused, never out of bounds, and the
// core reads the next good file: every cut of the files, and seeded random changes of bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "support/binary_datafile_writer.hpp"
#include "support/datafile.hpp"
#include "setup/interface_state.hpp"

namespace {

using qv::testing::data_file;
using qv::testing::file_contents;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// The order matters to the tests below: entry 1 is read as the good file after the cuts and entry
// 0 after the random changes, and both reads must return 0. Add new names at the end.
const char* const kFiles[] = {"ideal_gas_pure_solids.dat", "gas_liquid_magnetic.dat", "named_functions.dat",
                              "long_names.dat",            "phase_copies.dat",        "heat_capacity_form.dat"};

// Reads `bytes` as a data-file and checks that the outcome is one the interface documents.
void expect_clean_outcome(const ScratchDirectory& scratch, const std::string& bytes, bool binary, const std::string& what)
{
    // The set is static so that it is built once for the thousands of reads. A result code outside
    // it fails the test, so a new code from the reader must be added here too.
    static const std::set<std::int32_t> kOutcomes = {0, 102, 103, 110, 111, 112, 204};
    const std::string path = scratch.file("mutated");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the read opens it. Each call reuses the same path, and trunc drops what a longer
    // earlier case left behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const std::int32_t info = read_file(path, binary);
    EXPECT_TRUE(kOutcomes.count(info) == 1) << what << " gave " << info;
    // The stage is checked whatever the result code was. Both checks are non-fatal, so the loops
    // of the callers go on to the next case after a failure.
    const qv::InterfaceStage state = qv::interface_state.stage;
    EXPECT_TRUE(state == qv::InterfaceStage::initialised || state == qv::InterfaceStage::data_read)
        << what << " left stage " << static_cast<int>(state);
}

TEST(DataFileRobustness, EveryCutOfTheAsciiFiles)
{
    ScratchDirectory scratch;
    // The core is started once, not before each cut, so each read meets the state that the
    // previous damaged file left.
    start_clean();
    for (const char* name : kFiles) {
        const std::string text = file_contents(data_file(name));
        // Gives at most 300 cuts for each file: 10000 bytes give a step of 34 and 295 cuts. The
        // added 1 keeps the step above zero for files under 300 bytes, where the loop would
        // otherwise never end.
        const std::size_t step = text.size() / 300 + 1;
        for (std::size_t cut = 0; cut < text.size(); cut += step) {
            expect_clean_outcome(scratch, text.substr(0, cut), false, std::string(name) + " cut " + std::to_string(cut));
        }
    }
    EXPECT_EQ(read_ascii(kFiles[1]), 0);
}

TEST(DataFileRobustness, SeededChangesOfAsciiBytes)
{
    ScratchDirectory scratch;
    start_clean();
    // A fixed seed and plain remainders of the generator's output repeat the same sequence on each
    // run. An extra draw anywhere shifts all the later trials.
    std::mt19937 random(20240611u);
    const std::string replacements = "0123456789 -+.,E\n\t!#?x\x01";
    for (const char* name : kFiles) {
        const std::string text = file_contents(data_file(name));
        for (int trial = 0; trial < 150; ++trial) {
            std::string changed = text;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changes; ++i) {
                const std::size_t at = random() % changed.size();
                // One draw in four puts in an arbitrary byte; the others use characters that occur
                // in numbers and separators, so that many changes still look like data to the
                // parser.
                changed[at] = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                                : replacements[random() % replacements.size()];
            }
            expect_clean_outcome(scratch, changed, false, std::string(name) + " trial " + std::to_string(trial));
        }
    }
    EXPECT_EQ(read_ascii(kFiles[0]), 0);
}

TEST(DataFileRobustness, EveryCutAndSeededChangesOfABinaryFile)
{
    qv::testing::BinaryDataFileWriter writer;
    writer.text_record("Binary system", 78);
    writer.integers({2, 2, 1, 2, 1});
    writer.text("Fe", 25).text("Ni", 25).end_record();
    writer.reals({55.845, 58.6934});
    writer.integers({6, 1, 2, 3, 4, 5, 6});
    writer.integers({2, 1, 2});
    writer.text_record("GAS", 25);
    writer.text_record("IDMX", 6);
    writer.text_record("Fe(g)", 26);
    writer.integer(1).integer(1).real(1).real(0).end_record();
    writer.reals({6000.0, 400000.0, -60.0, -25.0, 0.0, 0.0, 0.0});
    writer.text_record("LIQUID", 25);
    writer.text_record("RKMPM", 6);
    writer.reals({-3.0, 0.28});
    for (int k = 0; k < 2; ++k) {
        writer.text(k == 0 ? "Fe" : "Ni", 26).real(0.0).real(0.0).end_record();
        writer.integer(13).integer(1).real(k == 0 ? 1 : 0).real(k == 0 ? 0 : 1).end_record();
        writer.reals({6000.0, -9000.0, 290.0, -46.0, 0.0, 0.0, 0.0});
        writer.reals({1043.0, 2.22});
    }
    writer.integers({2});
    writer.integers({1, 2, 1});
    writer.reals({-200.0, 1.5});
    writer.integers({0});
    writer.integers({2});
    writer.integers({1, 2, 2});
    writer.reals({-12054.0, 3.27});
    writer.reals({11082.0, -4.45});
    writer.integers({0});
    writer.text_record("Ni(s)", 26);
    writer.integer(1).integer(1).real(0).real(1).end_record();
    writer.reals({3000.0, -5179.2, 117.9, -22.1, -0.00484, 0.0, 0.0});

    ScratchDirectory scratch;
    const std::string good = scratch.file("good.bin");
    ASSERT_TRUE(writer.save(good));
    start_clean();
    // The unchanged file must load first; otherwise refusals of its damaged copies would prove
    // nothing about the reader.
    ASSERT_EQ(read_file(good, true), 0);
    const std::string bytes = file_contents(good);
    // Here the cut moves one byte at a time, from the empty file to one byte short of the whole.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        expect_clean_outcome(scratch, bytes.substr(0, cut), true, "cut " + std::to_string(cut));
    }
    std::mt19937 random(7u);
    for (int trial = 0; trial < 400; ++trial) {
        std::string changed = bytes;
        const std::size_t at = random() % changed.size();
        changed[at] = static_cast<char>(random() % 256);
        expect_clean_outcome(scratch, changed, true, "trial " + std::to_string(trial));
    }
    EXPECT_EQ(read_file(good, true), 0);
}

}  // namespace
