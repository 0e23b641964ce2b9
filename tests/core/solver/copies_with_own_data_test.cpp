// Same-named phases with data of their own: eutectic_liquid_copies.dat with the second LIQUID's
// constituents raised by 400 kJ/mol. The file is read, the two phases keep their numbered names,
// and each keeps its own results: the first holds the ideal liquid of A and B, the second stays
// absent at its own activity, exp(-400000/RT) (each constituent at half of it, as in the first
// liquid at x = 0.5), where it once took the first liquid's activity 1 because their compositions
// agree.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"

namespace qv::testing {
namespace {

constexpr double kRaised = 400000.0;  // J/mol, on both constituents of the second LIQUID

struct CopyCase {
    const char* label;
    double t;  // K
    bool listed;
};

class CopiesWithOwnData : public ::testing::TestWithParam<CopyCase> {
protected:
    void SetUp() override
    {
        Lines lines = lines_of("eutectic_liquid_copies.dat");
        const std::string zero = "6000.0 0.0 0.0 0.0 0.0 0.0 0.0";
        int seen = 0;
        for (auto& line : lines) {
            if (line == zero && ++seen >= 3) line = "6000.0 400000.0 0.0 0.0 0.0 0.0 0.0";
        }
        ASSERT_EQ(seen, 4);
        std::ofstream(directory_.file("own_data.dat")) << joined(lines);
    }
    void TearDown() override { close_all_units(); }
    ScratchDirectory directory_;
};

TEST_P(CopiesWithOwnData, EachKeepsItsOwnResults)
{
    const CopyCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_file(directory_.file("own_data.dat"), false), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_NO_FATAL_FAILURE(set_incoming_amounts({0.5, 0.5}));
    const std::int32_t zero = 0;
    const double values[2] = {0.0, 0.0};
    std::int32_t info = 0;
    if (c.listed) {
        // The table lists each phase under its own name, not the second as the first's twin.
        const std::string table =
            listed(directory_.file("table.txt"), [&] { TQCEL(" ", 1, &zero, &zero, values, &info); });
        EXPECT_NE(table.find("PHASE: LIQUID#2 "), std::string::npos);
        EXPECT_EQ(table.find("LIQUID#1(;#2)"), std::string::npos);
    } else {
        TQCE(" ", 1, &zero, &zero, values, &info);
    }
    ASSERT_EQ(info, 0);
    const std::int32_t first = phase_index("LIQUID#1");
    const std::int32_t second = phase_index("LIQUID#2");
    const double rt = kCertificateR * c.t;
    const double own = std::exp(-kRaised / rt);
    EXPECT_NEAR(result("A", first, 0), 1.0, 1e-9);
    EXPECT_NEAR(result("AC", first, 0), 1.0, 1e-9);
    EXPECT_EQ(result("A", second, 0), 0.0);
    EXPECT_NEAR(result("AC", second, 0), own, 1e-6 * own);
    for (std::int32_t k = 1; k <= 2; ++k) EXPECT_NEAR(result("AC", second, k), 0.5 * own, 1e-6 * own) << k;
    expect_general_certificate({0.5, 0.5}, c.t);
}

INSTANTIATE_TEST_SUITE_P(Calculations, CopiesWithOwnData,
                         ::testing::Values(CopyCase{"plain_at_900K", 900.0, false}, CopyCase{"listed_at_900K", 900.0, true},
                                           CopyCase{"listed_at_1200K", 1200.0, true}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::testing
