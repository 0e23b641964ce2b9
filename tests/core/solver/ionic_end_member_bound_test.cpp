// Activity targets of an ionic liquid's end member that no temperature of the range reaches end
// after their first trial; those that some temperature reaches are still met. The liquid
// (A+1)(B-2, Va, B) with L(B-2, Va) = 20000 J and L(B-2, B) = -30000 J, beside A2B(s), whose G
// lies 40000 - 35 T J below the end member A+1:B-2's. The bounds the tests compare with are
// worked here from those numbers: the end member's own surface, ln a <= max over s of
// ln(1 - s) + 20000 s^2 / RT (a grid refined by hand), and the plane A2B(s) lies on or above,
// ln a <= (-40000 + 35 T) / RT.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/binary_mixture_convexity.hpp"
#include "solver/shared/target_search_state.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::result;
using testing::set_condition;

constexpr double kR = testing::kCertificateR;
constexpr std::int32_t kNoSolution = 711;
constexpr const char* kFile = "ionic_liquid_compounds.dat";
constexpr const char* kBenchFile = "../../bench/data/speed_ionic_liquid_1.dat";

// max over s in [0, 1) of ln(1 - s) + c s^2, at least 0 (s = 0): a grid, then the best cell
// halved down.
double regular_peak(double c)
{
    const int n = 20000;
    double best = 0.0;
    int at = 0;
    const auto h = [c](double s) { return std::log1p(-s) + c * s * s; };
    for (int i = 1; i < n; ++i) {
        const double v = h(static_cast<double>(i) / n);
        if (v > best) {
            best = v;
            at = i;
        }
    }
    if (at == 0) return 0.0;
    double lo = static_cast<double>(at - 1) / n;
    double hi = static_cast<double>(at + 1) / n;
    for (int k = 0; k < 200; ++k) {
        const double a = lo + (hi - lo) / 3.0;
        const double b = hi - (hi - lo) / 3.0;
        (h(a) < h(b) ? lo : hi) = h(a) < h(b) ? a : b;
    }
    return std::max(best, h(0.5 * (lo + hi)));
}

double own_surface_bound(double t) { return regular_peak(20000.0 / (kR * t)); }
double plane_bound(double t) { return (-40000.0 + 35.0 * t) / (kR * t); }

TEST(LargestRegularCurvature, MeetsTheBoundOfTheRegularEndMember)
{
    EXPECT_EQ(largest_regular_curvature_below(0.0), 2.0);
    for (const double bound : {1e-4, 0.1, std::log(2.0), std::log(4.0), 3.0}) {
        const double c = largest_regular_curvature_below(bound);
        EXPECT_LE(regular_peak(c), bound + 1e-12) << bound;
        EXPECT_GT(regular_peak(c * (1.0 + 1e-7)), bound - 1e-9) << bound;
    }
    // The end member's activity stays at most 1 a little beyond the gap's opening at c = 2.
    EXPECT_EQ(regular_peak(2.0), 0.0);
    EXPECT_GT(largest_regular_curvature_below(1e-9), 2.4);
    EXPECT_GT(regular_peak(2.5), 0.0);
}

void set_status(std::int32_t p, const char* status)
{
    std::int32_t info = 0;
    TQCSP(&p, status, static_cast<std::int64_t>(std::string(status).size()), &info);
    ASSERT_EQ(info, 0);
}

void eliminate_all_but(std::int32_t kept)
{
    for (std::int32_t q = 1; q <= testing::phase_count(); ++q) {
        std::int32_t info = 0;
        if (q != kept) TQCSP(&q, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0);
    }
}

// The premise of the early end, in the states plain calculations report: the end member's
// activity within the larger of 1 and the least of the two bounds (the whole system, certified
// with every phase's search below the plane), within its own surface's bound with the liquid
// alone (inside its gap at low temperatures, where that bound exceeds 1; the one copy's state
// certified as far as it can be). Faces among the amounts: the end member's own composition,
// A2B3, AB, pure A and pure B.
TEST(IonicEndMemberBound, NoReportedStateExceedsTheBounds)
{
    const std::vector<std::vector<double>> amounts = {{2.0, 1.0}, {2.0, 3.0}, {1.0, 1.0}, {1.0, 0.0}, {0.0, 1.0},
                                                      {1.0, 0.3}, {1.0, 0.2}, {1.0, 0.05}, {0.3, 1.0}};
    const double temperatures[] = {300.0, 700.0, 980.0, 1143.0, 1203.0, 1500.0, 4000.0};
    bool exceeded_one_alone = false;
    for (const bool alone : {false, true}) {
        for (const double t : temperatures) {
            for (const std::vector<double>& b : amounts) {
                testing::load(kFile);
                const std::int32_t liquid = testing::phase_index("IONIC_LIQ");
                const std::int32_t j = testing::constituent_index(liquid, "A+1:B-2");
                if (alone) eliminate_all_but(liquid);
                testing::set_incoming_amounts(b);
                ASSERT_EQ(set_condition("T", 0, 0, t), 0);
                if (testing::calculate() != 0) {
                    // Only the liquid alone may fail to hold a composition (pure B, say).
                    EXPECT_TRUE(alone) << t << " " << b[0] << ":" << b[1];
                    continue;
                }
                const double a = result("AC", liquid, j);
                testing::expect_general_certificate(b, t);
                if (!alone) {
                    const std::vector<double> mu = testing::component_potentials(2);
                    testing::expect_no_phase_below({"sweep", kFile, t, 1.0, b}, mu);
                }
                if (!(a > 0.0)) continue;
                const double bound = alone ? std::max(0.0, own_surface_bound(t))
                                           : std::max(0.0, std::min(own_surface_bound(t), plane_bound(t)));
                EXPECT_LE(std::log(a), bound + 1e-6) << (alone ? "alone " : "") << t << " " << b[0] << ":" << b[1];
                exceeded_one_alone = exceeded_one_alone || (alone && std::log(a) > 1.0);
            }
        }
    }
    // The bound is met closely somewhere: the liquid alone at 300 K reports ln a near 4.27.
    EXPECT_TRUE(exceeded_one_alone);
}

struct SearchCase {
    const char* id;
    const char* file;
    std::vector<double> amounts;
    bool alone;        // every phase but the liquid eliminated
    double ln_target;  // of A+1:B-2's activity
    double t_low;      // K; 0: the default limit
    double start;      // K
    std::int32_t info;
    int most_trials;   // for a failure: the trials the bracketing step may take after the first
    bool dormant = false;  // the liquid dormant: it may lie below the plane
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.id; }

std::int32_t search(const SearchCase& c)
{
    if (std::string(c.file).rfind("../", 0) == 0) {
        testing::start_clean();
        EXPECT_EQ(testing::read_ascii(c.file), 0);
    } else {
        testing::load(c.file);
    }
    const std::int32_t liquid = testing::phase_index("IONIC_LIQ");
    if (c.alone) eliminate_all_but(liquid);
    if (c.dormant) set_status(liquid, "DORMANT");
    testing::set_incoming_amounts(c.amounts);
    std::int32_t info = 0;
    if (c.t_low > 0.0) {
        TQCLIM("TLOW", 4, &c.t_low, &info);
        EXPECT_EQ(info, 0);
    }
    const std::int32_t j = testing::constituent_index(liquid, "A+1:B-2");
    EXPECT_EQ(set_condition("AT", liquid, j, std::exp(c.ln_target)), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {c.start, 0.0};
    TQCE("T", 1, &zero, &zero, vals, &info);
    return info;
}

class IonicEndMemberSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    void TearDown() override { close_all_units(); }
};

// With A2B(s) entered the two bounds leave no temperature where the activity exceeds 1 (the
// plane's up to 1143 K, the own surface's from 980 K): every target above 1 ends at the first
// trial with the code the whole search gave. The liquid alone at 1:0.2 reports ln a = 0.1171 at
// 900 K, where its own surface allows 0.1184, and 0.1006 at 910 K: a target of e^0.117 or e^0.11
// is met with the low limit at 900 K, and e^0.11 ends at once with it at 910 K. The liquid alone
// over the whole range reaches e^4 near 300 K. Dormant, the liquid may lie below the plane and
// its end member's activity is bounded by A2B(s) alone: ln a = (-40000 + 35 T) / RT, met at
// T = 40000 / (35 - R ln a) (2: 1368.1 K, 4: 1704.0 K).
const SearchCase kCases[] = {
    {"bench_row_at_2", kBenchFile, {1.0, 1.2}, false, std::log(2.0), 0.0, 1200.0, kNoSolution, 0},
    {"salt_at_2", kFile, {1.0, 0.3}, false, std::log(2.0), 0.0, 1500.0, kNoSolution, 0},
    {"salt_just_above_1", kFile, {1.0, 0.3}, false, std::log(1.0002), 0.0, 1000.0, kNoSolution, 0},
    {"salt_at_2_from_the_low_limit", kFile, {2.0, 1.0}, false, std::log(2.0), 0.0, 298.15, kNoSolution, 0},
    {"alone_at_e4", kFile, {1.0, 0.07}, true, 4.0, 0.0, 1000.0, 0, 0},
    {"alone_at_2", kFile, {1.0, 0.1}, true, std::log(2.0), 0.0, 1000.0, 0, 0},
    {"alone_under_its_bound_at_900", kFile, {1.0, 0.2}, true, 0.117, 900.0, 1200.0, 0, 0},
    {"alone_at_0_11_from_900", kFile, {1.0, 0.2}, true, 0.11, 900.0, 1200.0, 0, 0},
    {"alone_at_0_11_from_910", kFile, {1.0, 0.2}, true, 0.11, 910.0, 1200.0, kNoSolution, 0},
    {"dormant_just_above_1", kFile, {1.0, 0.3}, false, std::log(1.0002), 0.0, 1000.0, 0, 0, true},
    {"dormant_at_2", kFile, {1.0, 0.3}, false, std::log(2.0), 0.0, 1000.0, 0, 0, true},
    {"dormant_at_4", kFile, {1.0, 0.3}, false, std::log(4.0), 0.0, 1000.0, 0, 0, true},
};

TEST_P(IonicEndMemberSearch, MeetsWhatATemperatureReachesAndEndsEarlyWhereNoneCan)
{
    const SearchCase& c = GetParam();
    const std::int32_t info = search(c);
    ASSERT_EQ(info, c.info);
    if (info != 0) {
        EXPECT_LE(target_search_state.trial_count, c.most_trials);
        return;
    }
    const double t = result("T");
    const std::int32_t liquid = testing::phase_index("IONIC_LIQ");
    const std::int32_t j = testing::constituent_index(liquid, "A+1:B-2");
    EXPECT_NEAR(std::log(result("AC", liquid, j)), c.ln_target, 1e-5);
    if (c.dormant) {
        const double closed_form = 40000.0 / (35.0 - kR * c.ln_target);
        EXPECT_NEAR(t, closed_form, 1e-5 * closed_form);
    } else {
        EXPECT_LE(c.ln_target, own_surface_bound(t) + 1e-6);
    }
    if (c.t_low > 0.0) {
        EXPECT_GE(t, c.t_low);
    }
    // A plain calculation at the temperature found meets the target too; its certificate with
    // a dormant liquid eliminated (it may lie below the plane), every other phase searched.
    testing::load(c.file);
    if (c.alone) eliminate_all_but(liquid);
    if (c.dormant) set_status(liquid, "DORMANT");
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(testing::calculate(), 0);
    EXPECT_NEAR(std::log(result("AC", liquid, j)), c.ln_target, 1e-5);
    if (!c.dormant) {
        testing::expect_general_certificate(c.amounts, t);
        return;
    }
    testing::load(c.file);
    set_status(liquid, "ELIMINATED");
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(testing::calculate(), 0);
    testing::expect_general_certificate(c.amounts, t);
    const std::vector<double> mu = testing::component_potentials(2);
    std::vector<std::int32_t> others;
    for (std::int32_t q = 1; q <= testing::phase_count(); ++q) {
        if (q != liquid) others.push_back(q);
    }
    testing::expect_no_phase_below({"dormant", kFile, t, 1.0, c.amounts}, mu, others);
}

INSTANTIATE_TEST_SUITE_P(Cases, IonicEndMemberSearch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
