// A liquid whose A(l) has the suggested range x(A) <= 0.8 (weight 40000 J) in equilibrium with
// pure A(s), calculated through TQCE and checked against the range term worked out by hand.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace qv::testing {
namespace {

constexpr double kT = 1000.0;
constexpr double kRT = kCertificateR * kT;
constexpr double kWeight = 40000.0 / kRT;  // W over RT
constexpr double kLimit = 0.8;             // upper limit of x(A)
constexpr double kGibbsAs = -1500.0;       // J/mol; both liquid end members have G = 0
constexpr double kGibbsBs = 20000.0;

const std::vector<CertifiedConstituent> kSystem = {{"LIQUID", "A(l)", {1.0, 0.0}},
                                                   {"LIQUID", "B(l)", {0.0, 1.0}},
                                                   {"A(s)", "A(s)", {1.0, 0.0}, kGibbsAs},
                                                   {"B(s)", "B(s)", {0.0, 1.0}, kGibbsBs}};

// The range terms over RT of A and B at x(A) = xa: above the limit z = x(B)/(1 - c),
// S = W (1 + 2 z ln z - z^2) and the slope of B is 2 W (ln z - z + 1)/(1 - c).
struct RangeTerms {
    double a = 0.0;
    double b = 0.0;
};

RangeTerms range_terms(double xa)
{
    if (xa <= kLimit) return {};
    const double xb = 1.0 - xa;
    const double z = xb / (1.0 - kLimit);
    const double s = kWeight * (1.0 + 2.0 * z * std::log(z) - z * z);
    const double slope = 2.0 * kWeight * (std::log(z) - z + 1.0) / (1.0 - kLimit);
    return {s - xb * slope, s + xa * slope};
}

// x(A) of the liquid saturated with A(s): ln x + term_A(x) = G(A(s))/RT, by bisection.
double saturated_fraction()
{
    double low = kLimit;
    double high = 1.0 - 1e-12;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (std::log(mid) + range_terms(mid).a > kGibbsAs / kRT ? high : low) = mid;
    }
    return 0.5 * (low + high);
}

class CompositionRangeEquilibrium : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("composition_range_liquid.dat"), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    }
    void TearDown() override { close_all_units(); }

    // The result table of a TQCEL calculation.
    std::string listing()
    {
        return listed(scratch_.file("table.txt"), [] {
            const std::int32_t zero = 0;
            const double vals[2] = {0.0, 0.0};
            std::int32_t calc_info = -1;
            TQCEL(" ", 1, &zero, &zero, vals, &calc_info);
            EXPECT_EQ(calc_info, 0);
        });
    }

    ScratchDirectory scratch_;
};

constexpr const char* kFootnote =
    "Data on 1 product species identified with \"C\" have been extrapolated outside its suggested composition range";

// Outside the range the term raises the potential of A(l), so less B dissolves than the ideal
// x(A) = exp(G(A(s))/RT) = 0.83486 would allow; TQCE twice and TQCEN agree.
TEST_F(CompositionRangeEquilibrium, SaturatedLiquidOutsideTheRange)
{
    const double xa = saturated_fraction();
    ASSERT_GT(xa, kLimit);
    ASSERT_LT(xa, std::exp(kGibbsAs / kRT));
    const double xb = 1.0 - xa;
    const double liquid = 0.1 / xb;
    const RangeTerms g = range_terms(xa);
    const double mu_b = kRT * (std::log(xb) + g.b);

    // The minimiser stops when no amount changes by more than 1e-8 of itself; the amounts of a
    // saturated liquid follow from its potentials with some amplification, hence 1e-7 here.
    constexpr double kAmount = 1e-7;
    set_incoming_amounts({1.0, 0.1});
    for (bool from_previous : {false, false, true}) {
        ASSERT_EQ(calculate(from_previous), 0);
        const CertifiedState s = read_certified_state(kSystem);
        EXPECT_NEAR(s.amount[0], liquid * xa, kAmount);
        EXPECT_NEAR(s.amount[1], 0.1, 1e-9);
        EXPECT_NEAR(s.amount[2], 1.0 - liquid * xa, kAmount);
        EXPECT_EQ(s.amount[3], 0.0);
        EXPECT_NEAR(result("MU", 0, 1), kGibbsAs, 1e-5 * kRT);
        EXPECT_NEAR(result("MU", 0, 2), mu_b, 1e-5 * kRT);
        EXPECT_NEAR(s.activity[0], xa * std::exp(g.a), 1e-7);
        EXPECT_NEAR(s.activity[3], std::exp((mu_b - kGibbsBs) / kRT), 1e-9);
        expect_certificate(kSystem, {1.0, 0.1}, kT);
    }
    EXPECT_NE(listing().find(kFootnote), std::string::npos);
}

// Inside the range there is no term: the liquid is ideal and carries no footnote mark.
TEST_F(CompositionRangeEquilibrium, LiquidInsideTheRangeIsIdeal)
{
    set_incoming_amounts({0.7, 0.3});
    ASSERT_EQ(calculate(), 0);
    const CertifiedState s = read_certified_state(kSystem);
    EXPECT_NEAR(s.amount[0], 0.7, 1e-9);
    EXPECT_EQ(s.amount[2], 0.0);
    EXPECT_NEAR(result("MU", 0, 1), kRT * std::log(0.7), 1e-6 * kRT);
    EXPECT_NEAR(result("MU", 0, 2), kRT * std::log(0.3), 1e-6 * kRT);
    EXPECT_NEAR(s.activity[2], 0.7 * std::exp(-kGibbsAs / kRT), 1e-9);
    expect_certificate(kSystem, {0.7, 0.3}, kT);
    const std::string table = listing();
    EXPECT_EQ(table.find("\"C\""), std::string::npos);
}

}  // namespace
}  // namespace qv::testing
