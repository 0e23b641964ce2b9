// One-dimensional phase maps through TQMAP: the boundaries of closed-form systems in order, and
// the protocol of the continuation flag.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../data/datafile_test_support.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

using testing::read_ascii;
using testing::start_clean;

std::int32_t set_condition(const std::string& option, std::int32_t indexp, std::int32_t indexc, double value)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &value, &number, &info);
    return info;
}

double result(const std::string& option, std::int32_t indexp = 0, std::int32_t indexc = 0)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &v, &info);
    EXPECT_EQ(info, 0) << option;
    return v;
}

std::int32_t phase_index(const std::string& name)
{
    std::int32_t p = 0;
    std::int32_t info = 0;
    TQINP(name.data(), static_cast<std::int64_t>(name.size()), &p, &info);
    EXPECT_EQ(info, 0) << name;
    return p;
}

struct MapStep {
    std::int32_t info = 0;
    std::int32_t icont = 0;
};

MapStep map_step(const std::string& option, double start = 0.0, double end = 0.0, std::int32_t indexp = 0,
                 std::int32_t indexc = 0)
{
    const double vals[2] = {start, end};
    MapStep step;
    TQMAP(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, vals, &step.icont, &step.info);
    return step;
}

// Runs a map to its end and returns the value of `variable` at each reported boundary.
std::vector<double> run_map(const std::string& first, const std::string& next, double start, double end,
                            const std::string& variable, std::int32_t indexp = 0, std::int32_t indexc = 0)
{
    std::vector<double> boundaries;
    MapStep step = map_step(first, start, end, indexp, indexc);
    EXPECT_EQ(step.info, 0);
    EXPECT_EQ(step.icont, 1);  // the start point is done
    step = map_step(next);
    EXPECT_EQ(step.info, 0);
    int calls = 0;
    while (step.icont > 0 && step.info == 0 && ++calls < 20) {
        step = map_step(next);
        EXPECT_EQ(step.info, 0);
        if (step.info == 0) {
            boundaries.push_back(variable == "IA" || variable == "MU" ? result(variable == "IA" ? "A" : "MU", indexp, indexc)
                                                                   : result(variable));
        }
    }
    EXPECT_EQ(step.icont, 0);
    return boundaries;
}

// Ideal eutectic, 0.9 mol A and 0.1 mol B: A(s) appears at the Schroeder-van Laar liquidus,
// 919.4539017416897 K, and the liquid gives way to B(s) at the eutectic, 692.3460809021412 K.
TEST(PhaseMap, TemperatureMapDownFindsLiquidusThenEutectic)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    const std::vector<double> t = run_map("TF", "TN", 1100.0, 600.0, "T");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 919.4539017416897, 1e-3);
    EXPECT_NEAR(t[1], 692.3460809021412, 1e-3);
}

TEST(PhaseMap, AMapAfterAFailedCalculationStartsAfresh)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    // A(l) never exceeds activity 1 beside A(s): the target search fails.
    ASSERT_EQ(set_condition("AT", phase_index("LIQUID"), 1, 2.0), 0);
    const double vals[2] = {900.0, 0.0};
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    TQCE("T", 1, &zero, &zero, vals, &info);
    ASSERT_GT(info, 700);
    const std::vector<double> t = run_map("TF", "TN", 1100.0, 600.0, "T");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 919.4539017416897, 1e-3);
}

TEST(PhaseMap, TemperatureMapUpFindsTheSameBoundariesInReverse)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    const std::vector<double> t = run_map("TF", "TN", 600.0, 1100.0, "T");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 692.3460809021412, 1e-3);
    EXPECT_NEAR(t[1], 919.4539017416897, 1e-3);
}

TEST(PhaseMap, AmountMapFindsWhereTheSecondSolidJoins)
{
    // 950 K, 1 mol A, B mapped from 0.5 to 5 mol: B(s) joins once the liquid holds
    // x_B = 0.7286918098201576, after 2.68584523503374 mol B.
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 950.0), 0);
    const std::int32_t liquid = phase_index("LIQUID");
    const std::vector<double> b = run_map("IAF", "IAN", 0.5, 5.0, "IA", liquid, 2);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0], 2.68584523503374, 1e-4);
}

// AB(s) = A(s) + B(g) at 1200 K with 1 mol A and 1 mol B: the gas holds B at
// P = exp(-4000 / (1200 R)) bar while AB(s) is left, so AB(s) is used up at V = R 1200 / (100 P) dm3
// (1 mol of gas). A volume map finds it from either side.
class VolumeMap : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(VolumeMap, FindsWhereTheLastSolidCompoundIsUsedUp)
{
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    const double p = std::exp(-4000.0 / (1200.0 * 8.31451));
    const double v = 8.31451 * 1200.0 / (100.0 * p);
    const std::vector<double> boundaries = run_map("VF", "VN", GetParam().first, GetParam().second, "VT");
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_NEAR(boundaries[0], v, 1e-4 * v);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, VolumeMap,
                         ::testing::Values(std::make_pair(20.0, 1000.0), std::make_pair(1000.0, 20.0)));

TEST(PhaseMap, PressureMapFindsTheDecompositionPressure)
{
    // The same reaction with 0.5 mol B to spare in the gas: AB(s) forms once the gas, pure B,
    // reaches P = exp(-4000 / (1200 R)) bar.
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    const double p = std::exp(-4000.0 / (1200.0 * 8.31451));
    const std::vector<double> boundaries = run_map("PF", "PN", 0.1, 10.0, "P");
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_NEAR(boundaries[0], p, 1e-5 * p);
}

TEST(PhaseMap, NoTransitionEndsAfterTheEndPoint)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    EXPECT_EQ(map_step("TF", 1100.0, 1000.0).icont, 1);
    const MapStep end = map_step("TN");
    EXPECT_EQ(end.info, 0);
    EXPECT_EQ(end.icont, 0);
}

TEST(PhaseMap, RefusalsOfTheFirstCall)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    EXPECT_EQ(map_step("TF", 1000.0, 1000.0).info, 506);
    EXPECT_EQ(map_step("PF", 1.0, 0.0).info, 507);
    EXPECT_EQ(map_step("TF", 1000.0, -5.0).info, 507);
}

// M(s) + 1/2 O2 = MO(s) with G(MO) = -200000 J and G(M) = G(O2) = 0: with 1 mol M, MO(s)
// takes over from M(s) where the oxygen potential reaches 2 x -200000 J, at any temperature.
TEST(PhaseMap, PotentialMapFindsWhereTheOxideTakesOver)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_metal_oxide.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    const std::vector<double> mu = run_map("MUF", "MUN", -500000.0, -300000.0, "MU", 1, 1);
    ASSERT_EQ(mu.size(), 1u);
    EXPECT_NEAR(mu[0], -400000.0, 1.0);
}

}  // namespace
}  // namespace qv
