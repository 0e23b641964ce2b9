// Sublattice queries through the interface: counts, names and lookup, for sublattice phases,
// phases without sublattice structure and pure condensed phases, with their index errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/datafile.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

using qv::testing::field_text;
using qv::testing::read_ascii;
using qv::testing::start_clean;

// Wraps TQNOSL so that a test can use the count inside an expectation. The -1 start value stands
// out from a real count when the call stores nothing. As in the helpers below, the error code goes
// to the caller's info and is not cleared here.
std::int32_t sublattices(std::int32_t p, std::int32_t* info)
{
    std::int32_t n = -1;
    TQNOSL(&p, &n, info);
    return n;
}

// Sublattices are numbered from 1 within phase p, and the -1 start value serves as above: the
// refused query for sublattice 3 of phase 1 is expected to return it.
std::int32_t sublattice_constituents(std::int32_t p, std::int32_t l, std::int32_t* info)
{
    std::int32_t n = -1;
    TQNOLC(&p, &l, &n, info);
    return n;
}

std::string sublattice_constituent(std::int32_t p, std::int32_t l, std::int32_t s, std::int32_t* info)
{
    // The buffer starts uninitialised, so it is read only when info is 0. A refused query gives an
    // empty string instead.
    char name[30];
    TQGNLC(&p, &l, &s, name, sizeof name, info);
    return *info == 0 ? field_text(name, sizeof name) : std::string();
}

// Looks up a constituent's index by name within sublattice l. The length is passed separately from
// the characters, and p goes through as the caller's own pointer, so a test can check its value
// after the call.
std::int32_t find(const std::string& name, std::int32_t* p, std::int32_t l, std::int32_t* info)
{
    std::int32_t s = -1;
    TQINLC(name.data(), static_cast<std::int64_t>(name.size()), p, &l, &s, info);
    return s;
}

// Caller's phases: 1 SPINEL (Fe+2, Fe+3, Ni : O-2, va), 2 SUBST, 3 NiO (pure).
class SublatticeQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no query runs on data
        // that did not load.
        ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    }
};

TEST_F(SublatticeQueries, TwoSublatticePhase)
{
    std::int32_t info = 0;
    EXPECT_EQ(sublattices(1, &info), 2);
    EXPECT_EQ(sublattice_constituents(1, 1, &info), 3);
    EXPECT_EQ(sublattice_constituents(1, 2, &info), 2);
    EXPECT_EQ(info, 0);
    // Constituent numbers restart at 1 in each sublattice: Ni is third on the first, va second on
    // the second.
    EXPECT_EQ(sublattice_constituent(1, 1, 3, &info), "Ni");
    EXPECT_EQ(sublattice_constituent(1, 2, 2, &info), "va");
    std::int32_t p = 1;
    EXPECT_EQ(find("Fe+3", &p, 1, &info), 2);
    EXPECT_EQ(find("O", &p, 2, &info), 1) << "a unique abbreviation";
    EXPECT_EQ(info, 0);
}

TEST_F(SublatticeQueries, RefusedIndexesAndNames)
{
    struct Case {
        const char* id;
        std::int32_t p, l, s, error;
    };
    // Each row breaks one index and keeps the others in range. Phase 4 is one past the three
    // loaded, and zero is refused like an index that is too high. Pure phase 3 has one sublattice
    // with one constituent, so l = 2 gives 406 and s = 2 gives 407.
    const Case cases[] = {
        {"phase", 4, 1, 1, 402},       {"phase_zero", 0, 1, 1, 402},   {"sublattice", 1, 3, 1, 406},
        {"sublattice_zero", 1, 0, 1, 406}, {"constituent", 1, 2, 3, 407}, {"pure_sublattice", 3, 2, 1, 406},
        {"pure_constituent", 3, 1, 2, 407},
    };
    for (const Case& c : cases) {
        std::int32_t info = 0;
        sublattice_constituent(c.p, c.l, c.s, &info);
        EXPECT_EQ(info, c.error) << c.id;
    }
    std::int32_t info = 0;
    EXPECT_EQ(sublattice_constituents(1, 3, &info), -1);
    EXPECT_EQ(info, 406);
    std::int32_t p = 1;
    info = 0;
    // An abbreviation must match one constituent of the sublattice. Fe fits two and gives 302,
    // while Cu fits none and gives the separate code 311.
    find("Fe", &p, 1, &info);
    EXPECT_EQ(info, 302) << "Fe+2 and Fe+3";
    info = 0;
    find("Cu", &p, 1, &info);
    EXPECT_EQ(info, 311);
}

TEST_F(SublatticeQueries, PureCondensedPhaseIsOneSublatticeOfItself)
{
    std::int32_t info = 0;
    EXPECT_EQ(sublattices(3, &info), 1);
    EXPECT_EQ(sublattice_constituents(3, 1, &info), 1);
    EXPECT_EQ(sublattice_constituent(3, 1, 1, &info), "NiO");
    std::int32_t p = 3;
    EXPECT_EQ(find("NiO", &p, 1, &info), 1);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(info, 0);
}

// Every sublattice query on every phase of every test data-file: a pure condensed phase numbered
// beyond the mixture phases' tables names itself (found by the random-call driver, which read
// past those tables).
TEST(SublatticeQueriesOfEveryPhase, AnswerWithinTheirTables)
{
    for (const auto& entry : std::filesystem::directory_iterator(QV_TEST_DATA_DIR)) {
        if (entry.path().extension() != ".dat") continue;
        const std::string file = entry.path().filename().string();
        // Each file starts from a clean state, so results do not depend on directory order, which
        // is unspecified.
        start_clean();
        // Files that fail to read are passed over, since this test is about queries on loaded
        // data.
        if (read_ascii(file) != 0) continue;
        std::int32_t info = 0;
        std::int32_t phases = 0;
        TQNOP(&phases, &info);
        ASSERT_EQ(info, 0) << file;
        for (std::int32_t p = 1; p <= phases; ++p) {
            // The loop bounds come from the library's own counts, so every index asked for below
            // should be valid and any nonzero info is a failure. Each count is asserted before it
            // is used as a bound.
            const std::int32_t count = sublattices(p, &info);
            ASSERT_EQ(info, 0) << file << " phase " << p;
            for (std::int32_t l = 1; l <= count; ++l) {
                const std::int32_t n = sublattice_constituents(p, l, &info);
                ASSERT_EQ(info, 0) << file << " phase " << p;
                for (std::int32_t k = 1; k <= n; ++k) {
                    (void)sublattice_constituent(p, l, k, &info);
                    ASSERT_EQ(info, 0) << file << " phase " << p << " " << l << " " << k;
                }
            }
            char phase_name[28];
            TQGNP(&p, phase_name, sizeof phase_name, &info);
            char model[6];
            TQMODL(&p, model, sizeof model, &info);
            // The model field is compared over its full six characters, so the two trailing blanks
            // are part of the match and no terminator is needed.
            if (count == 1 && sublattice_constituents(p, 1, &info) == 1 && std::string(model, 6) == "PURE  ") {
                // The two names come from fields of different widths, 30 and 28 characters, so
                // both pass through field_text before they are compared.
                EXPECT_EQ(sublattice_constituent(p, 1, 1, &info), field_text(phase_name, sizeof phase_name)) << file;
            }
        }
    }
}

TEST(SublatticeQueriesWithoutStructure, PhaseIsOneSublatticeOfAllItsConstituents)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    std::int32_t info = 0;
    EXPECT_EQ(sublattices(1, &info), 1);
    EXPECT_EQ(sublattice_constituents(1, 1, &info), 2);
    EXPECT_EQ(sublattice_constituent(1, 1, 2, &info), "Ni(g)");
    std::int32_t p = 1;
    EXPECT_EQ(find("Ni(g)", &p, 1, &info), 2);
    EXPECT_EQ(info, 0);
    // With one sublattice in the phase, index 2 is already out of range.
    sublattice_constituents(1, 2, &info);
    EXPECT_EQ(info, 406);
}

TEST(SublatticeQueriesOfQuadruplets, PairPhaseHasTwoSublattices)
{
    start_clean();
    ASSERT_EQ(read_ascii("quadruplet_liquid.dat"), 0);
    std::int32_t info = 0;
    EXPECT_EQ(sublattices(1, &info), 2);
    EXPECT_EQ(sublattice_constituent(1, 2, 2, &info), "S-2");
    std::int32_t count = -1;
    const std::int32_t p = 1;
    // TQNOPC counts for the phase as a whole, unlike the count per sublattice from TQNOLC, so its
    // 9 is no bound for constituent indexes on a sublattice.
    TQNOPC(&p, &count, &info);
    EXPECT_EQ(count, 9) << "pairs and quadruplets";
}

}  // namespace
