// Incoming amounts no entered constituent can take up. In unheld_component.dat no constituent
// holds Ar, and O only comes in FeO, beside Fe: amounts of Ar or O alone leave no constituent
// able to take part and end with 704 (not 705, which says the balance has no solution). Beside
// an amount a constituent can take, the rest that nothing holds ends with 705. The amounts a constituent can take are equilibria
// worked by hand: G(Fe) = 0, G(FeO) = -250000 + 60 T.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"

namespace qv::testing {
namespace {

constexpr double kT = 1000.0;
constexpr double kGOxide = -250000.0 + 60.0 * kT;  // J/mol

struct UnheldCase {
    const char* label;
    std::vector<double> amounts;  // Fe, O, Ar
    std::int32_t info;
};

void PrintTo(const UnheldCase& c, std::ostream* os)
{
    *os << c.label;
}

class UnheldAmounts : public ::testing::TestWithParam<UnheldCase> {};

TEST_P(UnheldAmounts, EndWithTheNumberThatNamesTheFault)
{
    const UnheldCase& c = GetParam();
    load_state({c.label, "unheld_component.dat", kT, 1.0, c.amounts});
    ASSERT_EQ(calculate(), c.info);
    EXPECT_EQ(calculate(true), c.info);
    if (c.info == 704) {
        EXPECT_EQ(kept_line(1), " Equilibrium composition not obtained; one reactant amount must be independent");
        EXPECT_EQ(kept_line(2), " and different from zero");
    } else {
        EXPECT_EQ(kept_line(1), " Equilibrium composition not obtained; the mass balance equations cannot be");
    }
}

INSTANTIATE_TEST_SUITE_P(UnheldComponent, UnheldAmounts,
                         ::testing::Values(UnheldCase{"argon_alone", {0.0, 0.0, 1.0}, 704},
                                           UnheldCase{"oxygen_alone", {0.0, 1.0, 0.0}, 704},
                                           UnheldCase{"oxygen_and_argon", {0.0, 1.0, 1.0}, 704},
                                           UnheldCase{"argon_beside_iron", {1.0, 0.0, 1.0}, 705},
                                           UnheldCase{"argon_beside_the_oxide", {1.0, 1.0, 1e-9}, 705},
                                           UnheldCase{"oxygen_past_the_oxide", {1.0, 1.5, 0.0}, 705}),
                         [](const auto& info) { return std::string(info.param.label); });

// The neighbours that hold: iron and its oxide side by side, and the two faces.
struct HeldCase {
    const char* label;
    std::vector<double> amounts;
    double g;  // J, by hand
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.label;
}

class HeldAmounts : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldAmounts, MatchTheHandWorkedStateAndPassTheCertificate)
{
    const HeldCase& c = GetParam();
    const FileState s{c.label, "unheld_component.dat", kT, 1.0, c.amounts};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), c.g, 1e-6 * kCertificateR * kT);
    const std::vector<double> mu = component_potentials(3);
    expect_general_certificate(c.amounts, kT);
    expect_no_phase_below(s, mu);
}

INSTANTIATE_TEST_SUITE_P(UnheldComponent, HeldAmounts,
                         ::testing::Values(HeldCase{"iron_and_oxide", {1.0, 0.5, 0.0}, 0.5 * kGOxide},
                                           HeldCase{"oxide_alone", {1.0, 1.0, 0.0}, kGOxide},
                                           HeldCase{"iron_alone", {2.0, 0.0, 0.0}, 0.0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::testing
