// Names to indexes over constituent and component slots, and the sublattice index checks.
#include <gtest/gtest.h>

#include <string_view>

#include "support/datafile.hpp"
#include "interface/name_lookup.hpp"

namespace {

using qv::testing::read_ascii;
using qv::testing::start_clean;

struct Lookup {
    std::string_view name;
    int first, last;
    int result, error;
};

class NameLookup : public ::testing::TestWithParam<Lookup> {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("phase_copies.dat"), 0);  // slots: Cu(l) x 3, Cu(s), component Cu
    }
};

TEST_P(NameLookup, FindsExactNamesAndUniqueAbbreviations)
{
    const Lookup& c = GetParam();
    std::int32_t result = -1;
    std::int32_t info = 0;
    qv::lookup_name_index(&result, c.name, c.first, c.last, &info);
    EXPECT_EQ(info, c.error);
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, NameLookup,
    ::testing::Values(Lookup{"Cu(l)", 1, 5, 1, 0},      // exact, first of three
                      Lookup{"Cu(l", 1, 5, 1, 0},       // three equal names count once
                      Lookup{"Cu(", 1, 5, 0, 302},      // Cu(l) and Cu(s)
                      Lookup{"Cu", 1, 5, 5, 0},         // the component, exact
                      Lookup{"Cu", 4, 5, 2, 0},         // position within the range
                      Lookup{"Zn", 1, 5, 0, 306},       // all slots
                      Lookup{"Zn", 5, 5, 0, 305},       // component slots
                      Lookup{"Zn", 1, 3, 0, 304},       // constituents of a phase
                      Lookup{"Cu(s)", 3, 2, 0, 304},    // an empty range
                      Lookup{"cu(s)", 4, 4, 0, 304},    // case matters
                      Lookup{"   Cu(s)   ", 4, 4, 1, 0},
                      Lookup{"LIQUID#3", 0, 0, 3, 0},   // phases, as the caller numbers them
                      Lookup{"Cu(s)", 0, 0, 4, 0},
                      Lookup{"ABCDEFGHIJKLMNOPQRSTUVWXYZA", 1, 5, 0, 306},
                      Lookup{"ABCDEFGHIJKLMNOPQRSTUVWXYZAB", 1, 5, -1, 301}));

TEST(SublatticeChecks, PhasesWithoutSublatticesAndPureConstituents)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    std::int32_t phase = 0;
    std::int32_t info = 0;
    // A mixture phase without sublattice structure is one sublattice of all its constituents.
    EXPECT_TRUE(qv::check_sublattice_index(2, 1, 3, &phase, &info));
    EXPECT_EQ(phase, 2);
    EXPECT_FALSE(qv::check_sublattice_index(2, 1, 4, &phase, &info));
    EXPECT_EQ(info, 407);
    EXPECT_FALSE(qv::check_sublattice_index(2, 2, 1, &phase, &info));
    EXPECT_EQ(info, 406);
    info = 0;
    EXPECT_TRUE(qv::check_sublattice_index(4, 1, 1, &phase, &info));
    EXPECT_EQ(phase, 4);
    EXPECT_FALSE(qv::check_sublattice_index(4, 1, 2, &phase, &info));
    EXPECT_EQ(info, 407);
    EXPECT_FALSE(qv::check_sublattice_index(4, 2, 2, &phase, &info));
    EXPECT_EQ(info, 406);

    std::int32_t result = -1;
    info = 0;
    qv::lookup_sublattice_constituent(&result, "Ni(l)", 2, 1, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(result, 2);
    qv::lookup_sublattice_constituent(&result, "Co(l)", 2, 1, &info);
    EXPECT_EQ(info, 311);
    EXPECT_EQ(result, 0);
}

}  // namespace
