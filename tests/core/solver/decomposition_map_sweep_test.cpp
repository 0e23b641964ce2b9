// Pressure and volume maps of a decomposition at several temperatures, both directions, against
// the closed-form decomposition pressure.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../data/datafile_test_support.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

std::int32_t set_condition(const std::string& option, std::int32_t indexp, std::int32_t indexc, double value)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &value, &number, &info);
    return info;
}

double result(const std::string& option, std::int32_t indexp, std::int32_t indexc)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &v, &info);
    EXPECT_EQ(info, 0) << option;
    return v;
}

// AB(s) = A(s) + B(g) (decomposition.dat: G(AB) = -100000 + 80 T J/mol, the others 0) holds
// B(g) at P = exp(-(100000 - 80 T)/(R T)) bar. With 1 mol A and 1.5 mol B, a pressure map meets
// it where AB(s) forms; with 1 mol of each, a volume map meets it where the last AB(s) is used
// up, at V = R T / (100 P) dm3 for the 1 mol of gas. Both directions, at several temperatures.
std::vector<double> map_values(const char* first, const char* next, double from, double to, const char* value)
{
    std::vector<double> found;
    const std::int32_t zero = 0;
    const double vals[2] = {from, to};
    std::int32_t icont = 0;
    std::int32_t info = -1;
    TQMAP(first, 2, &zero, &zero, vals, &icont, &info);
    EXPECT_EQ(info, 0) << first << " " << from << " to " << to;
    for (int calls = 0; info == 0 && icont > 0 && calls < 20; ++calls) {
        TQMAP(next, 2, &zero, &zero, vals, &icont, &info);
        EXPECT_EQ(info, 0) << first << " " << from << " to " << to << " call " << calls;
        if (info == 0 && calls >= 1) found.push_back(result(value, 0, 0));
    }
    EXPECT_EQ(icont, 0);
    return found;
}

class DecompositionMapSweep : public ::testing::TestWithParam<bool> {};

TEST_P(DecompositionMapSweep, PressureAndVolumeMapsMeetTheDecomposition)
{
    const bool upward = GetParam();
    for (double t = 1100.0; t <= 1300.0; t += 50.0) {
        const double p_eq = std::exp(-(100000.0 - 80.0 * t) / (kR * t));
        const double v_eq = kR * t / (100.0 * p_eq);
        const std::string at = "T " + std::to_string(t);

        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        const std::vector<double> p = upward ? map_values("PF", "PN", 0.05 * p_eq, 20.0 * p_eq, "P")
                                             : map_values("PF", "PN", 20.0 * p_eq, 0.05 * p_eq, "P");
        EXPECT_EQ(p.size(), 1u) << at << " pressure";
        if (p.size() == 1u) EXPECT_NEAR(p[0], p_eq, 1e-5 * p_eq) << at;

        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        const std::vector<double> v = upward ? map_values("VF", "VN", 0.1 * v_eq, 10.0 * v_eq, "VT")
                                             : map_values("VF", "VN", 10.0 * v_eq, 0.1 * v_eq, "VT");
        EXPECT_EQ(v.size(), 1u) << at << " volume";
        if (v.size() == 1u) EXPECT_NEAR(v[0], v_eq, 1e-4 * v_eq) << at;
    }
}

std::int32_t phase_index(const std::string& name)
{
    std::int32_t p = 0;
    std::int32_t info = 0;
    TQINP(name.data(), static_cast<std::int64_t>(name.size()), &p, &info);
    EXPECT_EQ(info, 0) << name;
    return p;
}

// The state at V = ratio V_eq: short of V_eq the gas stays at P_eq and holds `ratio` mol of B,
// the rest stays in AB(s); past it all of B is gas at P_eq / ratio.
void expect_state_at_volume(double t, double ratio, const std::string& at)
{
    const double p_eq = std::exp(-(100000.0 - 80.0 * t) / (kR * t));
    const bool past = ratio > 1.0;
    const double gas = past ? 1.0 : ratio;
    const double p = past ? p_eq / ratio : p_eq;
    // The pressure search stops once ln P is known to 1e-6.
    EXPECT_NEAR(result("P", 0, 0), p, 1e-5 * p) << at;
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), gas, 1e-5) << at;
    EXPECT_NEAR(result("A", phase_index("AB(s)"), 1), 1.0 - gas, 1e-5) << at;
    EXPECT_NEAR(result("A", phase_index("A(s)"), 1), gas, 1e-5) << at;
}

struct VolumeEnds {
    double t;
    double start_ratio;  // of V_eq
    double end_ratio;
};

class DecompositionMapSweepEnds : public ::testing::TestWithParam<VolumeEnds> {};

// The start and end calls of a volume map solve the pressure that fills the volume inside the
// map; where AB(s) and the gas share the volume, the amounts between the ends of that pressure
// bracket follow the volume, whatever the temperature.
TEST_P(DecompositionMapSweepEnds, EndPointsHoldTheGasThatFillsTheVolume)
{
    const VolumeEnds e = GetParam();
    const double p_eq = std::exp(-(100000.0 - 80.0 * e.t) / (kR * e.t));
    const double v_eq = kR * e.t / (100.0 * p_eq);
    const std::string at = "T " + std::to_string(e.t);
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, e.t), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {e.start_ratio * v_eq, e.end_ratio * v_eq};
    std::int32_t icont = 0;
    std::int32_t info = -1;
    TQMAP("VF", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0) << at;
    EXPECT_GT(icont, 0) << at;
    expect_state_at_volume(e.t, e.start_ratio, at + " start");
    TQMAP("VN", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0) << at;
    EXPECT_GT(icont, 0) << at;
    expect_state_at_volume(e.t, e.end_ratio, at + " end");
}

INSTANTIATE_TEST_SUITE_P(SeveralTemperatures, DecompositionMapSweepEnds,
                         ::testing::Values(VolumeEnds{1100.0, 0.1, 10.0}, VolumeEnds{1100.0, 10.0, 0.1},
                                           VolumeEnds{1150.0, 0.5, 2.0}, VolumeEnds{1200.0, 0.1, 10.0},
                                           VolumeEnds{1250.0, 0.9, 1.1}, VolumeEnds{1300.0, 2.0, 0.3}),
                         [](const ::testing::TestParamInfo<VolumeEnds>& info) {
                             const VolumeEnds& e = info.param;
                             return "T" + std::to_string(static_cast<int>(e.t)) +
                                    (e.start_ratio < e.end_ratio ? "_upward" : "_downward");
                         });

INSTANTIATE_TEST_SUITE_P(BothDirections, DecompositionMapSweep, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "upward" : "downward"; });

}  // namespace
}  // namespace qv
