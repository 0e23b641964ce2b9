// Files at the capacities are read; what the reader counts is what TQUSED and TQNUSE report.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/datafile.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// NEL components, the given group counts and one range per constituent.
std::string system_file(int components, const std::string& counts, int gas, int mixture_phases,
                        const int* mixture_counts, int pure)
{
    // The file is built in reading order: title, counts, component names padded with 22 blanks,
    // molar masses of 10, 20, 30, then the phases. The counts string is copied as given, so the
    // caller must keep it in step with the numeric arguments that drive the loops.
    std::ostringstream file;
    file << "Capacity edge\n" << components << ' ' << mixture_phases << ' ' << counts << '\n';
    for (int k = 1; k <= components; ++k) file << "El" << k << std::string(22, ' ');
    file << '\n';
    for (int k = 1; k <= components; ++k) file << 10.0 * k << ' ';
    file << "\n6 1 2 3 4 5 6\n0\n";
    auto constituent = [&](char prefix, int number) {
        file << prefix << number << "\n1 1";
        for (int k = 1; k <= components; ++k) file << (k == 1 ? " 1.0" : " 0.0");
        file << "\n3000.0 -1000.0 10.0 -20.0 0 0 0\n";
    };
    // One number runs through gas, mixture and pure constituents, so the figure in a name is the
    // constituent's position in the file and no name repeats.
    int j = 0;
    if (gas > 0) {
        file << "GAS\nIDMX\n";
        for (int i = 0; i < gas; ++i) constituent('G', ++j);
    }
    // Phase 1 is the gas slot, counted in mixture_phases even when gas is 0, so mixture_counts
    // needs mixture_phases - 1 entries. With one mixture phase the loop never runs and a null
    // pointer will do.
    for (int p = 2; p <= mixture_phases; ++p) {
        file << "PHASE" << p << "\nIDMX\n";
        for (int i = 0; i < mixture_counts[p - 2]; ++i) constituent('M', ++j);
    }
    for (int i = 0; i < pure; ++i) constituent('P', ++j);
    return file.str();
}

TEST(CapacityEdges, ThreeComponentsAndFiftyConstituentsFillTheSlots)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("fifty.dat");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before read_file opens it.
    std::ofstream(path) << system_file(3, "5 45", 5, 1, nullptr, 45);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    EXPECT_EQ(qv::system_counts.species_count, 50);
    // Components are numbered after the constituents: 50 + 3 = 53. Phase 46 is likewise the gas
    // phase plus 45 pure phases.
    EXPECT_EQ(qv::system_counts.last_component_slot, 53);
    EXPECT_EQ(qv::phase_table.pure_phase_constituent[46], 50);
    // Starting at -1 keeps a call that never writes info from passing as success.
    std::int32_t info = -1;
    double stoichiometry[3];
    double mass = 0;
    const std::int32_t k = 3;
    TQSTSC(&k, stoichiometry, &mass, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(stoichiometry[2], 1.0);
}

TEST(CapacityEdges, FiftyPhasesAreRead)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("phases.dat");
    const int counts[] = {1, 1, 1, 1};
    // Gas slot, four mixture phases and 45 pure ones make 50 phases, but only 4 + 45 = 49
    // constituents.
    std::ofstream(path) << system_file(1, "0 1 1 1 1 45", 0, 5, counts, 45);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    std::int32_t number = 0;
    std::int32_t info = -1;
    TQNOP(&number, &info);
    EXPECT_EQ(number, 49);  // the hidden gas slot is not the caller's
    std::int32_t used[14];
    TQNUSE(&used[0], &used[1], &used[2], &used[3], &used[4], &used[5], &used[6], &used[7], &used[8], &used[9],
           &used[10], &used[11], &used[12], &used[13], &info);
    // The eighth TQNUSE value includes the gas slot, hence 50 here against 49 from TQNOP.
    EXPECT_EQ(used[7], 50);
}

TEST(CapacityEdges, MixturePhaseWithoutConstituentsIsNumberedButRefusedByQueries)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("empty_phase.dat");
    const int counts[] = {0, 2};
    std::ofstream(path) << system_file(1, "1 0 2 1", 1, 3, counts, 1);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    std::int32_t number = 0;
    std::int32_t info = -1;
    TQNOP(&number, &info);
    EXPECT_EQ(number, 4);
    // The empty phase keeps number 2, so the phase with two constituents is still 3.
    const std::int32_t p = 2;
    TQNOPC(&p, &number, &info);
    EXPECT_EQ(info, 403);
    const std::int32_t q = 3;
    TQNOPC(&q, &number, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(number, 2);
}

TEST(CapacityEdges, UsageOfTheMagneticSystem)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    std::int32_t used[11];
    std::int32_t info = -1;
    TQUSED(&used[0], &used[1], &used[2], &used[3], &used[4], &used[5], &used[6], &used[7], &used[8], &used[9],
           &used[10], &info);
    ASSERT_EQ(info, 0);
    const std::int32_t expected[11] = {10, 3, 3, 6, 4, 0, 0, 0, 1, 9, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(used[i], expected[i]) << "position " << i + 1;
    std::int32_t n[14];
    TQNUSE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11], &n[12], &n[13], &info);
    // TQNUSE gives the TQUSED figures in another order: 6 and 4 move from positions 4 and 5 to 9
    // and 10, while 1 and 9 move from 9 and 10 to 6 and 7. Position 8 adds the phase count.
    const std::int32_t expected_n[14] = {10, 3, 3, 0, 0, 1, 9, 4, 6, 4, 0, 0, 0, 0};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(n[i], expected_n[i]) << "position " << i + 1;
}

}  // namespace
