// Mutation fuzzer of the data-file reader: reads seed files changed at random, ASCII and binary,
// for a bounded time, evaluates every file it accepts (calculations and result queries), and
// stops at the first outcome that the interface does not document. Each input is written to the
// scratch file before it is read, so a sanitizer abort leaves it there.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/binary_datafile_writer.hpp"
#include "support/evaluate_accepted_file.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace {

// Reads the whole file as raw bytes, with line ends left as they are. A path that cannot be opened
// gives an empty string and no error, so main notices such a seed when it reads it back.
std::string contents(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens, reads and closes one file on unit 10 and returns the reader's code. The caller must have
// run TQINI. A failed open returns -1, which is not among the outcomes main accepts, so it ends
// the run as a finding.
std::int32_t read_once(const std::string& path, bool binary)
{
    std::int32_t info = 0;
    const std::int32_t unit = 10;
    binary ? TQOPNB(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info)
           : TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    if (info != 0) return -1;
    binary ? TQRBIN(&info) : TQRFIL(&info);
    std::int32_t ignored = 0;
    // The unit is closed after a refused file too, so the next call can open it again. The close
    // has its own code variable, because writing to info would hide the reader's outcome.
    TQCLOS(&unit, &ignored);
    return info;
}

// Takes the bytes by value, so the seed in main stays as it was and each input starts from the
// unchanged file. Between 1 and 8 changes are applied one after another, each to the result of the
// one before.
std::string mutate(std::string bytes, std::mt19937_64& random)
{
    static const std::string kInteresting = "0123456789 -+.,EeDd\n\t!#?/'\"";
    const int changes = 1 + static_cast<int>(random() % 8);
    // The test for empty bytes guards the remainder by bytes.size() below, which would divide by
    // zero. A cut or an erase at position 0 can empty the string in the middle of the loop.
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 6) {
        case 0: bytes[at] = static_cast<char>(random() % 256); break;
        // Removes 1 to 16 bytes. Near the end of the string erase takes what is left, so at + 16
        // may pass the size.
        case 1: bytes.erase(at, 1 + random() % 16); break;
        // Inserts 1 to 4 copies of one character from the list, so numbers grow digits, split or
        // lose their form while most of the file stays readable.
        case 2: bytes.insert(at, std::string(1 + random() % 4, kInteresting[random() % kInteresting.size()])); break;
        // Cuts the file at a random byte, as a truncated file would be. Position 0 leaves nothing
        // and ends the loop.
        case 3: bytes.resize(at); break;
        case 4: {  // copy a run of the file elsewhere: repeats records and blocks
            const std::size_t from = random() % bytes.size();
            // substr returns a copy of 1 to 64 bytes, clipped at the end, so the run may overlap
            // the place where it is inserted.
            bytes.insert(at, bytes.substr(from, 1 + random() % 64));
            break;
        }
        default: bytes[at] = kInteresting[random() % kInteresting.size()]; break;
        }
    }
    return bytes;
}

// A binary system with a gas, a magnetic polynomial liquid and a pure phase.
std::string binary_seed(const std::string& path)
{
    qv::testing::BinaryDataFileWriter w;
    w.text_record("Binary system", 78);
    // Two components, two mixture phases with 1 and 2 constituents, and one pure phase. The four
    // constituents written below must agree with these counts: Fe(g), then Fe and Ni of the
    // liquid, then Ni(s).
    w.integers({2, 2, 1, 2, 1});
    w.text("Fe", 25).text("Ni", 25).end_record();
    w.reals({55.845, 58.6934});
    w.integers({6, 1, 2, 3, 4, 5, 6});
    w.integers({2, 1, 2});
    w.text_record("GAS", 25);
    w.text_record("IDMX", 6);
    w.text_record("Fe(g)", 26);
    w.integer(1).integer(1).real(1).real(0).end_record();
    w.reals({6000.0, 400000.0, -60.0, -25.0, 0.0, 0.0, 0.0});
    w.text_record("LIQUID", 25);
    w.text_record("RKMPM", 6);
    w.reals({-3.0, 0.28});
    for (int k = 0; k < 2; ++k) {
        w.text(k == 0 ? "Fe" : "Ni", 26).real(0.0).real(0.0).end_record();
        // Type 13 calls for one more record after the range, here the pair 1043.0 and 2.22. The
        // stoichiometry is 1 0 for Fe and 0 1 for Ni.
        w.integer(13).integer(1).real(k == 0 ? 1 : 0).real(k == 0 ? 0 : 1).end_record();
        w.reals({6000.0, -9000.0, 290.0, -46.0, 0.0, 0.0, 0.0});
        w.reals({1043.0, 2.22});
    }
    // Two lists of the same form follow, magnetic terms first and excess terms second. Each entry
    // gives the number of constituents, then their numbers with the count of terms, then one
    // record per term. A 0 closes each list.
    w.integers({2});
    w.integers({1, 2, 1});
    w.reals({-200.0, 1.5});
    w.integers({0});
    w.integers({2});
    w.integers({1, 2, 1});
    w.reals({-12054.0, 3.27});
    w.integers({0});
    w.text_record("Ni(s)", 26);
    // Type 7 with two ranges has a layout of its own: a record of two reals, a range of five
    // reals, a single real, and the second range.
    w.integer(7).integer(2).real(0).real(1).end_record();
    w.reals({0.0, 29.8});
    w.reals({1000.0, 20.0, 0.01, 0.0, 0.0});
    w.reals({500.0});
    w.reals({3000.0, 35.0, 0.0, 0.0, 0.0});
    // The seed is saved and read back, so it holds the bytes of a real file. An empty result
    // stands for a failed save.
    if (!w.save(path)) return {};
    return contents(path.c_str());
}

// One constituent of a non-ideal phase (name record with two reals) or of the ideal condensed
// group: name, data record with the stoichiometry, one Gibbs-energy range.
void constituent(qv::testing::BinaryDataFileWriter& w, const char* name, std::initializer_list<double> stoichiometry,
                 double a, bool ideal = false)
{
    // The two reals after the name belong to non-ideal phases. Writing them for an ideal
    // constituent would make the name record longer than that form has it.
    w.text(name, 26);
    if (!ideal) w.real(0.0).real(0.0);
    w.end_record();
    w.integer(1).integer(1);
    for (double s : stoichiometry) w.real(s);
    w.end_record();
    w.reals({6000.0, a, 100.0, -20.0, 0.0, 0.0, 0.0});
}

// A binary two-sublattice phase with a ternary designation, and a quadruplet phase of two cations
// and two anions with tagged parameters.
std::string binary_block_seed(const std::string& path, bool quadruplets)
{
    qv::testing::BinaryDataFileWriter w;
    w.text_record("Binary model blocks", 78);
    if (!quadruplets) {
        // The first mixture phase has no constituents, so no section is written for it. The six
        // end members belong to SPINEL, and the last 1 is the pure NiO.
        w.integers({3, 2, 0, 6, 1});
        w.text("Fe", 25).text("Ni", 25).text("O", 25).end_record();
        w.reals({55.845, 58.6934, 15.9994});
        w.integers({6, 1, 2, 3, 4, 5, 6});
        w.integers({2, 1, 2});
        w.text_record("SPINEL", 25);
        w.text_record("SUBL", 6);
        constituent(w, "Fe+2:O-2", {1, 0, 1}, -270000);
        constituent(w, "Fe+2:Va", {1, 0, 0}, 10000);
        constituent(w, "Fe+3:O-2", {1, 0, 1}, -250000);
        constituent(w, "Fe+3:Va", {1, 0, 0}, 12000);
        constituent(w, "Ni+2:O-2", {0, 1, 1}, -240000);
        constituent(w, "Ni+2:Va", {0, 1, 0}, 8000);
        w.integers({2});
        w.reals({1.0, 1.0});
        w.integers({3, 2});
        w.text("Fe+2", 25).text("Fe+3", 25).text("ni", 25).end_record();
        w.text("O-2", 25).text("va", 25).end_record();
        // The two records are read in columns, one column per end member. The third column is 2
        // and 1, the second species of the first sublattice with the first of the second, which is
        // Fe+3:O-2.
        w.integers({1, 1, 2, 2, 3, 3});
        w.integers({1, 2, 1, 2, 1, 2});
        w.integers({3});
        // Numbers run on across the sublattices: 1 to 3 are on the first, 4 and 5 on the second.
        // The list 1 2 4 mixes Fe+2 and Fe+3 with O-2 beside them, and the last 1 is the count of
        // terms.
        w.integers({1, 2, 4, 1});
        w.reals({-5000.0, 2.0});
        w.integers({-1});
        w.integer(1).integer(2).integer(3);
        w.text("M", 5).integer(1).integer(2).text("t1", 5).integer(1).integer(3).text("k", 5).integer(2).integer(3);
        w.integer(0).end_record();
        constituent(w, "NiO", {0, 1, 1}, -240000, true);
    } else {
        // The 9 matches the four end members plus the five quadruplet rows, the same numbers as
        // the 4 and 5 two records after the phase name.
        w.integers({3, 2, 0, 9, 1});
        w.text("Fe", 25).text("O", 25).text("S", 25).end_record();
        w.reals({55.845, 15.9994, 32.065});
        w.integers({6, 1, 2, 3, 4, 5, 6});
        w.integers({2, 1, 2});
        w.text_record("OXYSULFIDE", 25);
        w.text_record("SUBG", 6);
        w.reals({1.0});
        w.integers({4, 5});
        constituent(w, "FeO", {1, 1, 0}, -250000);
        w.reals({1.0, 1.0, 0.0, 0.0, 0.0});
        constituent(w, "FeS", {1, 0, 1}, -100000);
        w.reals({1.0, 1.0, 0.0, 0.0, 0.0});
        constituent(w, "FeO1.5", {1, 1.5, 0}, -400000);
        w.reals({1.0, 1.0, 0.0, 0.0, 0.0});
        constituent(w, "FeS1.5", {1, 0, 1.5}, -150000);
        w.reals({1.0, 1.0, 0.0, 0.0, 0.0});
        w.integers({2, 2});
        w.text("Fe+2", 25).text("Fe+3", 25).end_record();
        w.text("O-2", 25).text("S-2", 25).end_record();
        w.reals({2.0, 3.0});
        w.integers({1, 2});
        w.reals({-2.0, -2.0});
        w.integers({1, 1});
        w.integers({1, 1, 2, 2});
        w.integers({1, 2, 1, 2});
        // Anions are numbered after the two cations, so 3 is O-2 and 4 is S-2. The last row joins
        // Fe+2 with both anions and gets the unequal values 3, 4, 5 and 6; the other rows get 6
        // throughout.
        const int rows[5][4] = {{1, 1, 3, 3}, {1, 1, 4, 4}, {2, 2, 3, 3}, {2, 2, 4, 4}, {1, 1, 3, 4}};
        for (int r = 0; r < 5; ++r) {
            for (int i = 0; i < 4; ++i) w.integer(rows[r][i]);
            for (int i = 0; i < 4; ++i) w.real(r == 4 ? 3.0 + i : 6.0);
            w.end_record();
        }
        w.integers({3});
        w.text("g", 1).integer(1).integer(2).integer(3).integer(3).integer(1).integer(0).integer(0).integer(0);
        w.end_record();
        w.reals({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
        w.integer(0).integer(4).real(-1000.0).real(1.0).end_record();
        w.integers({0});
        constituent(w, "Fe(s)", {1, 0, 0}, 0, true);
    }
    if (!w.save(path)) return {};
    return contents(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS SEED_FILE... (files ending in .bin are binary)\n", argv[0]);
        return 2;
    }
    // Text that is no number gives 0 seconds. The seeds are then still checked, but no changed
    // input is tried.
    const double seconds = std::atof(argv[1]);
    std::vector<std::pair<std::string, bool>> seeds;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        seeds.emplace_back(contents(argv[i]), name.size() > 4 && name.substr(name.size() - 4) == ".bin");
    }
    // The process number keeps parallel runs from writing over each other's input. The seed
    // builders below use the same path as their scratch file.
    const std::string path = "/tmp/qv_datafile_fuzz_" + std::to_string(::getpid());
    seeds.emplace_back(binary_seed(path), true);
    seeds.emplace_back(binary_block_seed(path, false), true);
    seeds.emplace_back(binary_block_seed(path, true), true);
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::int32_t info = 0;
    TQINI(&info);
    qv::io_settings.error_unit = 0;
    // Every seed must read unchanged before any is altered, since a seed that is refused from the
    // start would exercise little beyond the refusal. Exit code 2 marks such a setup error, 1 a
    // finding and 0 a finished run.
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << seeds[i].first;
        if (read_once(path, seeds[i].second) != 0) {
            std::fprintf(stderr, "seed %zu does not read as it stands\n", i + 1);
            return 2;
        }
    }
    std::fprintf(stderr, "inputs go to %s\n", path.c_str());
    long runs = 0;
    long accepted = 0;
    while (std::chrono::steady_clock::now() < end) {
        const auto& [seed, binary] = seeds[random() % seeds.size()];
        const std::string bytes = mutate(seed, random);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before read_once opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const std::int32_t outcome = read_once(path, binary);
        const qv::InterfaceStage stage = qv::interface_state.stage;
        const auto state = static_cast<std::int32_t>(stage);
        const bool documented = outcome == 0 || outcome == 102 || outcome == 103 || outcome == 110 ||
                                outcome == 111 || outcome == 112 || outcome == 204;
        // Acceptance is taken from the stage and not from the outcome, so a file that ends with a
        // documented nonzero code is evaluated as well if its data counts as read.
        const bool read = stage == qv::InterfaceStage::data_read;
        if (read) ++accepted;
        // The order matters: evaluation runs last, and just for a file with a documented outcome
        // whose data was read. A stage that fell back to not initialised is a finding whatever the
        // code.
        if (!documented || stage == qv::InterfaceStage::not_initialised || (read && !qv::testing::evaluate_accepted_file())) {
            std::ofstream(path + ".crash", std::ios::binary) << bytes;
            std::fprintf(stderr, "outcome %d, state %d; input kept in %s.crash\n", outcome, state, path.c_str());
            return 1;
        }
        ++runs;
    }
    std::remove(path.c_str());
    std::printf("%ld reads, %ld accepted and evaluated, no undocumented outcome\n", runs, accepted);
    return 0;
}
