// One-dimensional phase maps through TQMAP and TQMAPL: the boundaries of closed-form systems in
// order, the protocol of the continuation flag, and the tables of a listing map.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "setup/calculation_control.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "solver/shared/target_search_state.hpp"

namespace qv {
namespace {

using testing::map_step;
using testing::MapStep;
using testing::phase_index;
using testing::read_ascii;
using testing::result;
using testing::set_condition;
using testing::start_clean;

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

// The same reaction with 0.5 mol B to spare in the gas: AB(s) forms once the gas, pure B, reaches
// P = exp(-4000 / (1200 R)) bar, from below and from exactly 1 bar down. ln 1 is 0, so a near
// end taken as ln P would leave the relative nudges of the search at nothing.
class PressureMap : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(PressureMap, FindsTheDecompositionPressure)
{
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    const double p = std::exp(-4000.0 / (1200.0 * 8.31451));
    const std::vector<double> boundaries = run_map("PF", "PN", GetParam().first, GetParam().second, "P");
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_NEAR(boundaries[0], p, 1e-5 * p);
}

INSTANTIATE_TEST_SUITE_P(UpAndFromOneBarDown, PressureMap,
                         ::testing::Values(std::make_pair(0.1, 10.0), std::make_pair(1.0, 0.1)));

// 950 K, 1 mol A, B mapped across the liquid: A(s) is used up once the liquid holds
// x_A = exp(-10000/R (1/950 - 1/1000)), after 0.06534733140019132 mol B; B(s) joins after
// 2.68584523503374 mol B, as above. Either way one solid leaves and the other joins.
class AmountMapAcrossTheLiquid : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(AmountMapAcrossTheLiquid, FindsBothLiquidusAmounts)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 950.0), 0);
    const std::int32_t liquid = phase_index("LIQUID");
    const double start = GetParam().first;
    const double end = GetParam().second;
    const std::vector<double> b = run_map("IAF", "IAN", start, end, "IA", liquid, 2);
    ASSERT_EQ(b.size(), 2u);
    // In the order met from the start.
    const std::size_t a_side = start < end ? 0 : 1;
    EXPECT_NEAR(b[a_side], 0.06534733140019132, 1e-6);
    EXPECT_NEAR(b[1 - a_side], 2.68584523503374, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, AmountMapAcrossTheLiquid,
                         ::testing::Values(std::make_pair(0.01, 5.0), std::make_pair(5.0, 0.01)));

// Temperature maps with exactly one boundary, in both directions:
// - identical_solids: A(s) and A2(s) have the same Gibbs energy per mole of A, so whichever is not
//   stable sits at activity 1 beside the other; only the melting at G(A(l)) = G(A(s)), 1000 K, is
//   a boundary.
// - twin_solids: A(s2) lies 5e-8 J below A(s), some 1e-11 in ln activity: whichever solid the
//   minimiser keeps, the other sits at the edge of forming, with the noise on either side of 0.
//   Only the melting at 9000 - 10 T = -1000, 1000 K, is a boundary.
// - gap: a regular solution in two copies, L = 3 R 1000 J, x_B = 0.2; the second liquid separates
//   at the binodal, ln 4 = L 0.6 / (R T), T = 1298.425536800067 K. Downwards, a full equilibrium a
//   hair below it does not take up the second liquid yet; the rise of its activity through 1 marks
//   the boundary all the same.
// - iron alone in sublattices.dat: the substitutional phase gives way to the spinel between
//   513.5323 K (plain equilibrium: the substitutional phase) and 513.5327 K (the spinel). The
//   full trial that checks the near side, its rows in the basis of a constituent of 3 units per
//   mol Fe, weighed its energy with the component potentials the result step left and found
//   it 3 times lower: the map ended with 711 there.
struct OneBoundaryCase {
    const char* id;
    const char* file;
    double a;  // mol of component 1
    double b;  // mol of component 2, 0 for none
    double start;
    double end;
    double boundary;  // K
};

class OneBoundaryTemperatureMap : public ::testing::TestWithParam<OneBoundaryCase> {};

TEST_P(OneBoundaryTemperatureMap, FindsItsOnlyBoundary)
{
    const OneBoundaryCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii(c.file), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, c.a), 0);
    if (c.b > 0.0) {
        ASSERT_EQ(set_condition("IA", 0, 2, c.b), 0);
    }
    const std::vector<double> t = run_map("TF", "TN", c.start, c.end, "T");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], c.boundary, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneBoundaryTemperatureMap,
    ::testing::Values(OneBoundaryCase{"identical_solids_up", "melting_identical_solids.dat", 1.0, 0.0, 800.0, 1200.0, 1000.0},
                      OneBoundaryCase{"twin_solids_up", "melting_twin_solids.dat", 1.0, 0.0, 800.0, 1200.0, 1000.0},
                      OneBoundaryCase{"twin_solids_down", "melting_twin_solids.dat", 1.0, 0.0, 1200.0, 800.0, 1000.0},
                      OneBoundaryCase{"gap_down", "minimiser_regular_gap.dat", 0.8, 0.2, 1400.0, 1100.0, 1298.425536800067},
                      OneBoundaryCase{"gap_up", "minimiser_regular_gap.dat", 0.8, 0.2, 1100.0, 1400.0, 1298.425536800067},
                      OneBoundaryCase{"spinel_takes_the_iron_down", "sublattices.dat", 1.0, 0.0, 823.76, 300.0, 513.5325}),
    [](const ::testing::TestParamInfo<OneBoundaryCase>& info) { return info.param.id; });

// Boundaries where an aqueous phase's activity jumps across 1 instead of passing it: the range
// limit above which aqueous phases take no part (1273.15 K), at a pressure where the water model
// is liquid up to it (at 1 bar it has no liquid above about 600 K, and a map there once reported
// a phase on the vapour root). Such a map once ended with 711 at the limit. Each boundary is reported at the bracket's near end, with the
// equilibrium there: the plain calculation at the reported temperature gives the same state.
struct JumpMapCase {
    const char* id;
    std::vector<double> amounts;  // Ar, H2O, mol
    double p;                     // bar
    double start;
    double end;
    double low;   // K, the boundary lies between low and high
    double high;
};

class AqueousJumpMap : public ::testing::TestWithParam<JumpMapCase> {};

TEST_P(AqueousJumpMap, ReportsTheEquilibriumAtTheBoundary)
{
    const JumpMapCase& c = GetParam();
    const auto set_up = [&] {
        start_clean();
        ASSERT_EQ(read_ascii("aqueous_argon_gas.dat"), 0);
        testing::set_incoming_amounts(c.amounts);
        ASSERT_EQ(set_condition("P", 0, 0, c.p), 0);
    };
    set_up();
    const std::vector<double> t = run_map("TF", "TN", c.start, c.end, "T");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_GT(t[0], c.low);
    EXPECT_LT(t[0], c.high);
    testing::expect_general_certificate(c.amounts, t[0]);
    const double g = result("G");
    const double aqueous = result("A", phase_index("AQUEOUS"));
    const double gas = result("A", phase_index("GAS"));

    set_up();
    ASSERT_EQ(set_condition("T", 0, 0, t[0]), 0);
    ASSERT_EQ(testing::calculate(), 0);
    testing::expect_general_certificate(c.amounts, t[0]);
    EXPECT_NEAR(result("G"), g, 1e-8 * std::fabs(g));
    EXPECT_NEAR(result("A", phase_index("AQUEOUS")), aqueous, 1e-8);
    EXPECT_NEAR(result("A", phase_index("GAS")), gas, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AqueousJumpMap,
    ::testing::Values(JumpMapCase{"range_limit_up", {0.92445038506523003, 0.81153091849967363}, 2000.0, 1200.0, 1350.0,
                                  1273.15, 1273.152},
                      JumpMapCase{"range_limit_down", {0.92445038506523003, 0.81153091849967363}, 2000.0, 1350.0, 1200.0,
                                  1273.15, 1273.152},
                      // The water model's liquid limit at 100 bar: the aqueous phase leaves where the
                      // model has no liquid water, above the steam tables' saturation (584.15 K) and
                      // below the critical temperature (647.096 K), whatever the argon.
                      JumpMapCase{"liquid_limit_up", {1.0, 0.01}, 100.0, 560.0, 680.0, 584.15, 647.096},
                      JumpMapCase{"liquid_limit_down", {1.0, 0.01}, 100.0, 680.0, 560.0, 584.15, 647.096},
                      JumpMapCase{"liquid_limit_little_argon", {1.0, 1e-4}, 100.0, 560.0, 680.0, 584.15, 647.096}),
    [](const ::testing::TestParamInfo<JumpMapCase>& info) { return info.param.id; });

// Beyond the water model's liquid limit nothing of aqueous_water.dat holds the water (its aqueous
// phase and NaCl alone): a map across the limit ends with 714, the error that names it, as the
// point calculation there does; it once ended with 711.
TEST(PhaseMap, AqueousPhaseAloneAcrossTheWaterLimitEndsWithItsError)
{
    start_clean();
    ASSERT_EQ(read_ascii("aqueous_water.dat"), 0);
    testing::set_incoming_amounts({55.5, 0.5, 0.5});
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    MapStep step = map_step("TF", 300.0, 700.0);
    int calls = 0;
    while (step.info == 0 && step.icont > 0 && ++calls < 20) step = map_step("TN");
    EXPECT_EQ(step.info, 714);

    start_clean();
    ASSERT_EQ(read_ascii("aqueous_water.dat"), 0);
    testing::set_incoming_amounts({55.5, 0.5, 0.5});
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 700.0), 0);
    EXPECT_EQ(testing::calculate(), 714);
}

// Listing maps: TQMAPL with the LIST unit on a file. Every table begins with its temperature line.
class ListingMap : public ::testing::Test {
protected:
    static constexpr std::int32_t kListUnit = 31;

    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
        path_ = scratch_.file("map.txt");
        std::int32_t info = 0;
        TQOPEN(path_.data(), static_cast<std::int64_t>(path_.size()), &kListUnit, &info);
        ASSERT_EQ(info, 0);
        TQCIO("LIST", 4, &kListUnit, &info);
        ASSERT_EQ(info, 0);
    }
    void TearDown() override { close_all_units(); }

    MapStep step(const std::string& option, double start = 0.0, double end = 0.0)
    {
        const double vals[2] = {start, end};
        const std::int32_t zero = 0;
        MapStep s;
        TQMAPL(option.data(), static_cast<std::int64_t>(option.size()), &zero, &zero, vals, &s.icont, &s.info);
        return s;
    }

    // The temperatures of the tables written, from their header lines; closes the unit.
    std::vector<double> table_temperatures()
    {
        std::int32_t info = 0;
        TQCLOS(&kListUnit, &info);
        EXPECT_EQ(info, 0);
        std::ifstream in(path_);
        std::vector<double> t;
        for (std::string line; std::getline(in, line);) {
            // A boundary's table stars the temperature that was searched.
            for (const std::string head : {" T = ", " *T = "}) {
                if (line.rfind(head, 0) == 0) t.push_back(std::stod(line.substr(head.size())));
            }
        }
        return t;
    }

    testing::ScratchDirectory scratch_;
    std::string path_;
};

// Upwards, the search past the eutectic meets it once more (B(s), which left there, sits at
// activity 1) and steps past it to the liquidus: four tables, start, end and the two boundaries.
TEST_F(ListingMap, OneTablePerBoundaryAndNoneForTheRepeatedOne)
{
    ASSERT_EQ(step("TF", 600.0, 1100.0).icont, 1);
    ASSERT_EQ(step("TN").icont, 2);  // the end point, with boundaries to find
    MapStep s = step("TN");
    ASSERT_EQ(s.info, 0);
    ASSERT_EQ(s.icont, 3);  // the eutectic, more to come
    s = step("TN");
    ASSERT_EQ(s.info, 0);
    EXPECT_EQ(s.icont, 0);
    const std::vector<double> t = table_temperatures();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0], 600.0, 0.01);
    EXPECT_NEAR(t[1], 1100.0, 0.01);
    EXPECT_NEAR(t[2], 692.3460809021412, 0.01);
    EXPECT_NEAR(t[3], 919.4539017416897, 0.01);
}

// With the rest of the map ending at 800 K, past the eutectic there is nothing to find: the
// search steps past the repeated eutectic, fails, starts again behind it and meets it a second
// time. That is error 711, without a table, and the temperature stays at that boundary.
TEST_F(ListingMap, TheSameBoundaryFoundASecondTimeIsError711)
{
    ASSERT_EQ(step("TF", 600.0, 1100.0).icont, 1);
    ASSERT_EQ(step("TN").icont, 2);  // the end point, with boundaries to find
    MapStep s = step("TN");
    ASSERT_EQ(s.info, 0);
    ASSERT_EQ(s.icont, 3);  // the eutectic, more to come
    target_search_state.map_end = 800.0;
    s = step("TN");
    EXPECT_EQ(s.info, 711);
    EXPECT_NEAR(calculation_control.temperature, 692.3460809021412, 0.01);
    EXPECT_EQ(target_search_state.map_end, 800.0);
    const std::vector<double> t = table_temperatures();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[2], 692.3460809021412, 0.01);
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

// 2664 mol of the liquid's A-B pair at 1000 K, its volume mapped from 684 dm3 down to
// 0.077 dm3: gas and liquid at both ends, so the end call scans the volumes between them, each a
// pressure search. It ends without a boundary, in the state a plain calculation at the end volume
// gives. (Each scanned trial once formed every property twice, some 30 minimisations' worth.)
TEST(PhaseMap, VolumeMapOfGasAndPairLiquidEndsAtThePlainEndState)
{
    constexpr double kEndVolume = 0.077225565910339355;
    const auto set_up = [] {
        start_clean();
        ASSERT_EQ(read_ascii("pair_liquid_binary.dat"), 0);
        ASSERT_EQ(set_condition("IA", 2, 3, 2664.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    };
    set_up();
    ASSERT_EQ(set_condition("VT", 0, 0, kEndVolume), 0);
    ASSERT_EQ(testing::calculate(), 0);
    const double p_plain = result("P");
    const double gas_plain = result("A", 1);
    const double liquid_plain = result("A", 2);

    set_up();
    ASSERT_EQ(map_step("VF", 684.0, kEndVolume).icont, 1);
    const MapStep end = map_step("VN");
    ASSERT_EQ(end.info, 0);
    EXPECT_EQ(end.icont, 0);
    EXPECT_NEAR(result("VT"), kEndVolume, 1e-9 * kEndVolume);
    EXPECT_NEAR(result("P"), p_plain, 1e-6 * p_plain);
    EXPECT_NEAR(result("A", 1), gas_plain, 1e-5 * gas_plain);
    EXPECT_NEAR(result("A", 2), liquid_plain, 1e-9 * liquid_plain);
    // The ideal gas fills the volume: P V = n R T.
    EXPECT_NEAR(result("P") * kEndVolume, result("A", 1) * 0.0831451 * 1000.0, 1e-6 * result("P") * kEndVolume);
    // The third constituent is the A-B pair, 1/(2 Z) of each end member: Z(A) = 1, Z(B) = 1.5.
    testing::expect_general_certificate({2664.0 / 2.0, 2664.0 / 3.0}, 1000.0);
}

// 0.006 mol Cu2O(s) at 1000 K: 2 Cu2O(s) = 4 Cu(s) + O2(g) with dG = 4 (-50 T) - 240 T
// - 2 (-170000 - 148 T) = 196000 J, so the gas holds O2 at P = exp(-196000 / (1000 R)) bar
// beside both solids at any volume up to the 0.003 mol O2 that would use the oxide up (about
// 4e14 dm3); the melt stays below activity 1. The volume falls from huge to the solids' alone
// across that one pressure, and every pressure search of the given volume has to close its
// bracket there within its step limit: it once repeated one trial to the limit at every point.
constexpr double kOxideAmount = 0.006;
constexpr double kDecompositionLnP = -196000.0 / (8.31451 * 1000.0);

void set_up_oxide_decomposition()
{
    start_clean();
    ASSERT_EQ(read_ascii("oxysulfide_melt_gap.dat"), 0);
    testing::set_incoming_amounts({2.0 * kOxideAmount, kOxideAmount, 0.0});
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
}

// The O2 that fills volume v (dm3) at the decomposition pressure, and the copper it leaves. Last
// in a test, `search_below` looks for a phase below the potentials' plane (it reads the file anew).
void expect_decomposition_state(double v, bool search_below)
{
    // The minimiser resolves the potentials of gas and solids to a few 1e-7 RT.
    const double p = std::exp(kDecompositionLnP);
    EXPECT_NEAR(result("P"), p, 1e-6 * p);
    const double o2 = result("P") * v / (0.0831451 * 1000.0);
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), o2, 1e-6 * o2);
    EXPECT_NEAR(result("A", phase_index("Cu(s)")), 4.0 * o2, 4e-6 * o2);
    EXPECT_NEAR(result("A", phase_index("Cu2O(s)")), kOxideAmount - 2.0 * o2, 1e-9 * kOxideAmount);
    const std::vector<double> amounts = {2.0 * kOxideAmount, kOxideAmount, 0.0};
    testing::expect_general_certificate(amounts, 1000.0);
    if (!search_below) return;
    const std::vector<double> mu = testing::component_potentials(3);
    testing::expect_no_phase_below({"cu2o", "oxysulfide_melt_gap.dat", 1000.0, result("P"), amounts}, mu);
}

TEST(PhaseMap, VolumeMapAlongADecompositionPressureHasNoBoundary)
{
    set_up_oxide_decomposition();
    const MapStep start = map_step("VF", 0.0098268091678619385, 2374.0);
    ASSERT_EQ(start.info, 0);
    EXPECT_EQ(start.icont, 1);
    expect_decomposition_state(0.0098268091678619385, false);
    // Any continuation keyword continues the map.
    const MapStep end = map_step("MUN", -1e-300, 0.0);
    ASSERT_EQ(end.info, 0);
    EXPECT_EQ(end.icont, 0);
    expect_decomposition_state(2374.0, true);
}

// The same decomposition at given volumes: each search ends on its own convergence, before the
// bracketing step's limit of 99 steps, with the pressure and amounts of the closed form.
class GivenVolumeAtTheDecompositionPressure : public ::testing::TestWithParam<double> {};

TEST_P(GivenVolumeAtTheDecompositionPressure, ConvergesWithinTheStepLimit)
{
    const double v = GetParam();
    set_up_oxide_decomposition();
    ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
    ASSERT_EQ(testing::calculate(), 0);
    EXPECT_LT(target_search_state.step_count, 99) << v;
    expect_decomposition_state(v, true);
}

INSTANTIATE_TEST_SUITE_P(Volumes, GivenVolumeAtTheDecompositionPressure,
                         ::testing::Values(0.0098268091678619385, 0.5, 37.0, 2374.0, 1e7));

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

// A temperature map at a given volume on the three-cation melt with its X2 gas, both ends holding
// the gas and the melt: the end point reported is the given-volume equilibrium at the end
// temperature, as a plain calculation there finds it, with the volume met. Solved again after
// the scan between the ends, its pressure and amounts were another state's (at 2000 K from 800 K:
// 0.58 bar and 16 kJ above; from 1900 K: the right G beside a pressure 4 % off).
struct GivenVolumeMapEnd {
    double from;
    double to;
};

class GivenVolumeMapEndPoint : public ::testing::TestWithParam<GivenVolumeMapEnd> {};

TEST_P(GivenVolumeMapEndPoint, IsThePlainEquilibriumAtTheEndTemperature)
{
    const std::vector<double> b = {0.097602119574006913, 0.16639653304032381, 1.4035991914767054};
    const double v = 169.803979;
    const auto set_up = [&](double t) {
        start_clean();
        ASSERT_EQ(read_ascii("three_cation_quadruplets_gas.dat"), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
        testing::set_incoming_amounts(b);
    };
    const GivenVolumeMapEnd& c = GetParam();
    set_up(c.to);
    ASSERT_EQ(testing::calculate(), 0);
    const double g = result("G");
    const double p = result("P");
    const double gas = result("A", phase_index("GAS"));
    const double melt = result("A", phase_index("MELT"));
    ASSERT_GT(gas, 0.0);
    ASSERT_GT(melt, 0.0);

    set_up(c.from);
    MapStep step = map_step("TF", c.from, c.to);
    ASSERT_EQ(step.info, 0);
    ASSERT_EQ(step.icont, 1);
    step = map_step("TN", c.from, c.to);
    ASSERT_EQ(step.info, 0);
    EXPECT_EQ(step.icont, 0);  // the same phases all along: no boundary
    EXPECT_NEAR(result("T"), c.to, 1e-9 * c.to);
    EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g));
    EXPECT_NEAR(result("P"), p, 1e-8 * p);
    EXPECT_NEAR(result("VT"), v, 1e-6 * v);
    EXPECT_NEAR(result("A", phase_index("GAS")), gas, 1e-8);
    EXPECT_NEAR(result("A", phase_index("MELT")), melt, 1e-8);
    testing::expect_general_certificate(b, c.to);
}

INSTANTIATE_TEST_SUITE_P(ThreeCationMelt, GivenVolumeMapEndPoint,
                         ::testing::Values(GivenVolumeMapEnd{800.0, 2000.0}, GivenVolumeMapEnd{1900.0, 2000.0},
                                           GivenVolumeMapEnd{2000.0, 800.0}, GivenVolumeMapEnd{1999.0, 2000.0}));

// Maps over the temperature, over the gas's first constituent and over the volume itself at a
// given volume. Every record (start, end, boundaries) is the plain given-volume equilibrium at its
// value: the same G - PV (and at the ends the same phase amounts), and no phase below the plane
// of its potentials at the pressure it reports. The map's trials had no lowest-state test and no
// pressure search where the gas left: on the magnetic liquid boundaries were reported at 1 bar,
// short of the volume, 0.5 to 1.8 kJ in G off the plain state, or the map ended with 711; on the
// oxysulfide melt with its gap it ended with 706 where the plain calculations hold. Maps over the
// volume ended so (706, 711, 705) before their first boundary, and with 711 where fresh equilibria
// failed just past the boundary at which the melt's second copy forms.
struct GivenVolumeMapCase {
    const char* id;
    const char* file;
    std::vector<double> amounts;  // mol of each system component besides the mapped constituent
    bool amount_map;              // the gas's first constituent mapped, else the temperature
    std::int32_t gas_component;   // the component of that constituent, and its amount in it
    double gas_stoichiometry;
    double start;
    double end;
    double t;       // K, of an amount or volume map
    double volume;  // dm3
    bool volume_map = false;  // the volume mapped from start to end (dm3), else as amount_map says
};

class GivenVolumeMap : public ::testing::TestWithParam<GivenVolumeMapCase> {
protected:
    // The case's conditions at temperature t and volume v with x mol of the mapped constituent
    // (none: -1).
    static void set_up(const GivenVolumeMapCase& c, double t, double x, double v)
    {
        start_clean();
        ASSERT_EQ(read_ascii(c.file), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
        testing::set_incoming_amounts(c.amounts);
        if (x >= 0.0) {
            ASSERT_EQ(set_condition("IA", 1, 1, x), 0);
        }
    }
    // The incoming amounts of the components with x mol of the mapped constituent.
    static std::vector<double> totals(const GivenVolumeMapCase& c, double x)
    {
        std::vector<double> b = c.amounts;
        if (c.amount_map) b[c.gas_component - 1] += c.gas_stoichiometry * x;
        return b;
    }
};

struct GivenVolumeMapRecord {
    double t;
    double v;
    double x;  // mol of the mapped constituent; -1 in a temperature or volume map
    double g;
    double p;
    std::vector<double> phase_amounts;
    std::vector<double> mu;
};

TEST_P(GivenVolumeMap, EveryRecordIsThePlainGivenVolumeEquilibrium)
{
    const GivenVolumeMapCase& c = GetParam();
    const bool temperature_map = !c.amount_map && !c.volume_map;
    set_up(c, temperature_map ? c.start : c.t, c.amount_map ? c.start : -1.0, c.volume_map ? c.start : c.volume);
    const std::int32_t phases = testing::phase_count();
    const std::int32_t components = testing::component_count();
    const std::string first = c.amount_map ? "IAF" : c.volume_map ? "VF" : "TF";
    const std::string next = c.amount_map ? "IAN" : c.volume_map ? "VN" : "TN";
    const std::int32_t indexp = c.amount_map ? 1 : 0;
    const std::int32_t indexc = c.amount_map ? 1 : 0;
    std::vector<GivenVolumeMapRecord> records;
    const auto take_record = [&] {
        GivenVolumeMapRecord r{
            result("T"), result("VT"), c.amount_map ? result("IA", 1, 1) : -1.0, result("G"), result("P"), {}, {}};
        r.mu = testing::component_potentials(components);
        for (std::int32_t p = 1; p <= phases; ++p) r.phase_amounts.push_back(result("A", p));
        if (c.volume_map) {
            EXPECT_GE(r.v, (1.0 - 1e-6) * std::min(c.start, c.end));
            EXPECT_LE(r.v, (1.0 + 1e-6) * std::max(c.start, c.end));
        } else {
            EXPECT_NEAR(r.v, c.volume, 1e-5 * c.volume);
        }
        testing::expect_general_certificate(totals(c, std::max(r.x, 0.0)), r.t);
        records.push_back(r);
    };
    MapStep step = map_step(first, c.start, c.end, indexp, indexc);
    ASSERT_EQ(step.info, 0);
    take_record();
    int calls = 0;
    while (step.icont > 0 && ++calls < 20) {
        step = map_step(next, c.start, c.end, indexp, indexc);
        ASSERT_EQ(step.info, 0) << "call " << calls;
        take_record();
    }
    ASSERT_EQ(step.icont, 0);
    EXPECT_GE(records.size(), 3u);  // a boundary at least

    for (std::size_t i = 0; i < records.size(); ++i) {
        const GivenVolumeMapRecord& r = records[i];
        SCOPED_TRACE("record at " + std::to_string(r.t) + " K, " + std::to_string(r.v) + " dm3, " + std::to_string(r.x) +
                     " mol");
        const std::vector<double> b = totals(c, std::max(r.x, 0.0));
        double n = 0.0;
        for (double v : b) n += v;
        const double rt = testing::kCertificateR * r.t;
        set_up(c, r.t, r.x, r.v);
        ASSERT_EQ(testing::calculate(), 0);
        // 100 J per bar dm3: the state of least G - PV at the volume.
        const double a_plain = result("G") - 100.0 * result("P") * r.v;
        EXPECT_NEAR(r.g - 100.0 * r.p * r.v, a_plain, 1e-7 * rt * n);
        // At a boundary the amounts can jump (a fourth phase of three components at one temperature
        // of the volume): there the plain state may hold either side.
        for (std::int32_t p = 1; p <= phases && i < 2; ++p) {
            EXPECT_NEAR(r.phase_amounts[p - 1], result("A", p), 1e-7 * n) << "phase " << p;
        }
        testing::expect_no_phase_below({c.id, c.file, r.t, r.p, b}, r.mu);
    }
}

// The magnetic liquid: Fe, Ni, Cr; the oxysulfide melt: Cu, O, S. The amount maps add Fe(g) or
// O2(g) to the amounts given.
INSTANTIATE_TEST_SUITE_P(
    GasBesideLiquids, GivenVolumeMap,
    ::testing::Values(
        GivenVolumeMapCase{"magnetic_gas_comes_in",
                           "gas_liquid_magnetic.dat",
                           {1.4147, 1.4965, 0.454},
                           false,
                           1,
                           1.0,
                           1740.9,
                           2493.6,
                           0.0,
                           7.0267},
        GivenVolumeMapCase{"magnetic_from_the_liquid_alone",
                           "gas_liquid_magnetic.dat",
                           {0.2538, 1.2357, 1.7279},
                           false,
                           1,
                           1.0,
                           850.62,
                           1865.58,
                           0.0,
                           2.5906},
        GivenVolumeMapCase{
            "oxysulfide_down", "oxysulfide_melt_gap.dat", {1.9282, 1.8901, 1.7894}, false, 2, 2.0, 1556.83, 1030.2, 0.0, 8363.38},
        // Up from 1000 K at 10 dm3: past 1306 K most trials' solves, following the pressure, creep
        // towards a state that misses the volume and hand over to the pressure search.
        GivenVolumeMapCase{"oxysulfide_up_creeping",
                           "oxysulfide_melt_gap.dat",
                           {1.88517, 1.54154, 0.830474},
                           false,
                           2,
                           2.0,
                           1000.0,
                           1600.0,
                           0.0,
                           10.0},
        GivenVolumeMapCase{"oxysulfide_amount_of_o2",
                           "oxysulfide_melt_gap.dat",
                           {1.9593, 0.2416, 0.1090},
                           true,
                           2,
                           2.0,
                           0.0206,
                           0.9854,
                           1396.14,
                           241.03},
        // Over the volume: the magnetic liquid at 699 K down to its liquids beside a thin gas, and
        // from a small volume up at 1295 K; the oxysulfide melt up at 1806 K and down at 2274 K.
        GivenVolumeMapCase{"magnetic_volume_down",
                           "gas_liquid_magnetic.dat",
                           {2.03538, 0.314064, 0.861334},
                           false,
                           1,
                           1.0,
                           6.81921453,
                           2.44312296,
                           699.055,
                           0.0,
                           true},
        GivenVolumeMapCase{"magnetic_volume_up",
                           "gas_liquid_magnetic.dat",
                           {0.79933, 0.05672, 1.743},
                           false,
                           1,
                           1.0,
                           0.888828801,
                           48.6704835,
                           1295.06,
                           0.0,
                           true},
        GivenVolumeMapCase{"oxysulfide_volume_up",
                           "oxysulfide_melt_gap.dat",
                           {0.159499, 1.71548, 0.852939},
                           false,
                           2,
                           2.0,
                           3.11748494,
                           16.2845082,
                           1806.4,
                           0.0,
                           true},
        GivenVolumeMapCase{"oxysulfide_volume_down",
                           "oxysulfide_melt_gap.dat",
                           {1.77287, 0.723579, 1.03843},
                           false,
                           2,
                           2.0,
                           0.073907971,
                           0.00166011649,
                           2273.56,
                           0.0,
                           true},
        // The melt's second copy forms at 671.35 bar, its first traces below 1e-5 mol: fresh
        // equilibria just past it failed (INFO 701), at a given pressure and at a given volume.
        GivenVolumeMapCase{"oxysulfide_volume_down_past_a_copy",
                           "oxysulfide_melt_gap.dat",
                           {0.867859045, 1.79912820, 1.33873074},
                           false,
                           2,
                           2.0,
                           15.9944937,
                           0.00138600468,
                           1865.56217946,
                           0.0,
                           true},
        // Down across the melt's gap at 1545 K: a trial's pressure search that ran out of
        // evaluations left the budget spent, and every later trial's search failed (711).
        GivenVolumeMapCase{"oxysulfide_volume_down_across_the_gap",
                           "oxysulfide_melt_gap.dat",
                           {0.48884169526075372, 1.8792405653760462, 0.90619837577811357},
                           false,
                           2,
                           2.0,
                           25.893591058494717,
                           0.49814030583609942,
                           1544.8171544630027,
                           0.0,
                           true},
        // Started on a boundary found by a map over a wider range: the magnetic liquid alone
        // between its second condensed phase below and its gas above, both within 1e-8 of the
        // start; the oxysulfide melt where a third phase forms at the start (fresh equilibria
        // fail up to 1e-4 past it) and where the gas's boundary lies 2e-7 past a start just off it.
        // The maps ended with 711 or 701: the search took its near side from the set past a nudge
        // of 1e-5, already the far side.
        GivenVolumeMapCase{"magnetic_volume_up_from_a_boundary",
                           "gas_liquid_magnetic.dat",
                           {1.1424334092647823, 0.46649844884852409, 0.57363200703512984},
                           false,
                           1,
                           1.0,
                           6.9720077218978957,
                           11.669612705740377,
                           1060.9940830590785,
                           0.0,
                           true},
        GivenVolumeMapCase{"magnetic_volume_down_from_a_boundary",
                           "gas_liquid_magnetic.dat",
                           {1.1424334092647823, 0.46649844884852409, 0.57363200703512984},
                           false,
                           1,
                           1.0,
                           6.9720077218978957,
                           4.5071010005686238,
                           1060.9940830590785,
                           0.0,
                           true},
        GivenVolumeMapCase{"oxysulfide_volume_down_from_a_boundary",
                           "oxysulfide_melt_gap.dat",
                           {0.86785904456221696, 1.7991282042059373, 1.3387307415330214},
                           false,
                           2,
                           2.0,
                           0.031030341188706283,
                           0.0051690621921961777,
                           1673.3991096683176,
                           0.0,
                           true},
        GivenVolumeMapCase{"oxysulfide_volume_up_from_next_to_a_boundary",
                           "oxysulfide_melt_gap.dat",
                           {1.5114900694801936, 1.1923775615568664, 0.79489090883146785},
                           false,
                           2,
                           2.0,
                           6.8236097381135972,
                           16.216357718515901,
                           1689.6962531139038,
                           0.0,
                           true},
        // Two boundaries closer than that nudge inside a map: the magnetic liquid's second
        // condensed phase leaves and its gas forms 1e-7 (relative) further at 1909 K; the map
        // ended with 711 after the first.
        GivenVolumeMapCase{"magnetic_volume_up_two_boundaries_close",
                           "gas_liquid_magnetic.dat",
                           {0.080997768193731209, 1.0746436509545612, 0.70767064844274985},
                           false,
                           1,
                           1.0,
                           0.099262560522859256,
                           7.3057163766569611,
                           1908.7949586343038,
                           0.0,
                           true},
        // Down at 999 K: the gas leaves and the second condensed phase forms 3.7e-6 (relative)
        // further, the pressure rising from 0.0075 to 2.92 bar in between. Full trials take
        // states up to the volume tolerance off their volume, so the bracket closed 1e-7 past
        // the second phase's boundary, and the near side's state there, filling the volume, stood
        // at 2.998 bar with that phase at activity 1.0028.
        GivenVolumeMapCase{"magnetic_volume_down_two_boundaries_close",
                           "gas_liquid_magnetic.dat",
                           {1.6608969784881145, 1.9355716861052228, 1.9150702685272156},
                           false,
                           1,
                           1.0,
                           17.204850984311616,
                           0.0064049162420578044,
                           999.17748521630926,
                           0.0,
                           true},
        // Started between those two boundaries, 1e-9 below the gas's: there the full trial at the
        // second phase's boundary holds that phase in its first traces.
        GivenVolumeMapCase{"magnetic_volume_down_between_two_boundaries",
                           "gas_liquid_magnetic.dat",
                           {1.6608969784881145, 1.9355716861052228, 1.9150702685272156},
                           false,
                           1,
                           1.0,
                           12.686404370371656,
                           0.0064049162420578044,
                           999.17748521630926,
                           0.0,
                           true}),
    [](const ::testing::TestParamInfo<GivenVolumeMapCase>& info) { return std::string(info.param.id); });

// Maps on a face of the composition space: a join of two salts, a compound's own composition, a
// single cation. Solved on the face alone, the melt leaves a potential open and the gas beside it
// stays out; a plain calculation there is solved beside the face. Every record of the map (start,
// end, boundaries) is the plain equilibrium at its value of the variable, and no set change of the
// plain equilibria along the map falls between two records: on the AX-BX join the map once
// reported the melt alone 840 J above the plain state at 2000 K, and on the NaCl-AlCl3 join it
// ended with 711 before the boundaries where the gas comes in.
struct FaceMapCase {
    const char* id;
    const char* file;
    std::vector<double> amounts;  // mol of each system component
    const char* variable;         // "T" or "P"
    double start;
    double end;
    double fixed;  // the other of T (K) and P (bar)
};

struct FaceMapRecord {
    double value;
    double g;
    std::vector<double> phase_amounts;
    std::vector<double> mu;
};

class FaceMap : public ::testing::TestWithParam<FaceMapCase> {
protected:
    void set_up(const FaceMapCase& c)
    {
        start_clean();
        ASSERT_EQ(read_ascii(c.file), 0);
        ASSERT_EQ(set_condition(std::string(c.variable) == "T" ? "P" : "T", 0, 0, c.fixed), 0);
        testing::set_incoming_amounts(c.amounts);
    }
    static double temperature(const FaceMapCase& c, double value) { return std::string(c.variable) == "T" ? value : c.fixed; }
    static double pressure(const FaceMapCase& c, double value) { return std::string(c.variable) == "P" ? value : c.fixed; }

    // The plain equilibrium at `value`: its phase amounts, or none when it fails.
    std::vector<double> plain_phase_amounts(const FaceMapCase& c, double value)
    {
        set_up(c);
        EXPECT_EQ(set_condition(c.variable, 0, 0, value), 0);
        std::vector<double> a;
        if (testing::calculate() != 0) return a;
        for (std::int32_t p = 1; p <= testing::phase_count(); ++p) a.push_back(result("A", p));
        return a;
    }
};

TEST_P(FaceMap, EveryRecordIsThePlainEquilibrium)
{
    const FaceMapCase& c = GetParam();
    const std::string v = c.variable;
    set_up(c);
    const std::int32_t phases = testing::phase_count();
    const std::int32_t components = testing::component_count();
    std::vector<FaceMapRecord> records;
    const auto take_record = [&] {
        const double value = result(v);
        testing::expect_general_certificate(c.amounts, temperature(c, value));
        FaceMapRecord r{value, result("G"), {}, testing::component_potentials(components)};
        for (std::int32_t p = 1; p <= phases; ++p) r.phase_amounts.push_back(result("A", p));
        records.push_back(r);
    };
    MapStep step = map_step(v + "F", c.start, c.end);
    ASSERT_EQ(step.info, 0);
    take_record();
    int calls = 0;
    while (step.icont > 0 && ++calls < 20) {
        step = map_step(v + "N");
        ASSERT_EQ(step.info, 0) << "call " << calls;
        take_record();
    }
    ASSERT_EQ(step.icont, 0);

    for (const FaceMapRecord& r : records) {
        set_up(c);
        ASSERT_EQ(set_condition(c.variable, 0, 0, r.value), 0);
        ASSERT_EQ(testing::calculate(), 0) << r.value;
        EXPECT_NEAR(r.g, result("G"), 1e-8 * std::fabs(r.g)) << r.value;
        for (std::int32_t p = 1; p <= phases; ++p) {
            EXPECT_NEAR(r.phase_amounts[p - 1], result("A", p), 1e-7) << r.value << " phase " << p;
        }
    }
    // Plain equilibria along the map: each change of their phase set lies across a record.
    constexpr int kPoints = 40;
    std::vector<double> before;
    double before_value = c.start;
    for (int k = 0; k <= kPoints; ++k) {
        const double u = v == "P" ? c.start * std::pow(c.end / c.start, static_cast<double>(k) / kPoints)
                                  : c.start + (c.end - c.start) * k / kPoints;
        const std::vector<double> a = plain_phase_amounts(c, u);
        ASSERT_FALSE(a.empty()) << u;
        if (k > 0) {
            bool same = true;
            for (std::int32_t p = 0; p < phases; ++p) same = same && (a[p] > 0.0) == (before[p] > 0.0);
            bool recorded = false;
            for (const FaceMapRecord& r : records) recorded = recorded || (r.value - u) * (r.value - before_value) <= 0.0;
            EXPECT_TRUE(same || recorded) << "a boundary between " << before_value << " and " << u;
        }
        before = a;
        before_value = u;
    }
    for (const FaceMapRecord& r : records) {
        testing::expect_no_phase_below({c.id, c.file, temperature(c, r.value), pressure(c, r.value), c.amounts}, r.mu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Joins, FaceMap,
    ::testing::Values(
        FaceMapCase{"ax_bx_join_up",
                    "three_cation_quadruplets_gas.dat",
                    {0.92531710011540791, 0.074682899884592091, 1.0},
                    "T",
                    800.0,
                    2000.0,
                    0.080845802},
        FaceMapCase{"ax_bx_join_down",
                    "three_cation_quadruplets_gas.dat",
                    {0.92531710011540791, 0.074682899884592091, 1.0},
                    "T",
                    2000.0,
                    800.0,
                    0.080845802},
        FaceMapCase{"ax_bx_join_pressure",
                    "three_cation_quadruplets_gas.dat",
                    {0.92531710011540791, 0.074682899884592091, 1.0},
                    "P",
                    1e-4,
                    100.0,
                    1800.0},
        FaceMapCase{"cx_compound", "three_cation_quadruplets_gas.dat", {1.0, 1.0, 2.0}, "T", 800.0, 2000.0, 3.0},
        FaceMapCase{"b_cation_alone", "three_cation_quadruplets_gas.dat", {0.0, 2.0, 1.0}, "T", 2000.0, 800.0, 0.08},
        FaceMapCase{"salt_join_gas_comes_in", "salt_join_quadruplets.dat", {0.5, 0.5, 2.0}, "T", 500.0, 1500.0, 1.0}),
    [](const ::testing::TestParamInfo<FaceMapCase>& info) { return info.param.id; });

// An amount map along the AX-BX join of the three-cation melt: BX from 0.1 to 2 mol beside 1 mol
// AX at 1500 K. Every amount on the way lies on the join, where the gas comes in beside the melt;
// the map once held the melt alone, 270 J above the plain state at the start and 1090 J at the
// end, and ended with 711. No phase comes or goes: both ends are the plain equilibria there (the
// map moves its ends by 1e-8 of the amounts).
class AmountMapOnAJoin : public ::testing::TestWithParam<double> {};

TEST_P(AmountMapOnAJoin, EndsAreThePlainEquilibria)
{
    const double p = GetParam();
    const auto set_up = [p] {
        start_clean();
        ASSERT_EQ(read_ascii("three_cation_quadruplets_gas.dat"), 0);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 1500.0), 0);
        ASSERT_EQ(set_condition("IA", phase_index("MELT"), 1, 1.0), 0);
    };
    set_up();
    const std::int32_t melt = phase_index("MELT");
    const std::vector<double> bx = {0.1, 2.0};
    std::vector<double> g;
    std::vector<std::vector<double>> mu;
    MapStep step = map_step("IAF", bx[0], bx[1], melt, 3);
    ASSERT_EQ(step.info, 0);
    ASSERT_EQ(step.icont, 1);
    for (int k = 0; k < 2; ++k) {
        if (k == 1) {
            step = map_step("IAN");
            ASSERT_EQ(step.info, 0);
            EXPECT_EQ(step.icont, 0);
        }
        testing::expect_general_certificate({1.0, bx[k], 1.0 + bx[k]}, 1500.0);
        g.push_back(result("G"));
        mu.push_back(testing::component_potentials(3));
    }
    for (int k = 0; k < 2; ++k) {
        set_up();
        ASSERT_EQ(set_condition("IA", melt, 3, bx[k]), 0);
        ASSERT_EQ(testing::calculate(), 0);
        EXPECT_GT(result("A", phase_index("GAS")), 0.0);
        EXPECT_NEAR(g[k], result("G"), 1e-8 * std::fabs(g[k])) << bx[k];
        testing::expect_no_phase_below(
            {"ax_bx_amount_map", "three_cation_quadruplets_gas.dat", 1500.0, p, {1.0, bx[k], 1.0 + bx[k]}}, mu[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Pressures, AmountMapOnAJoin, ::testing::Values(0.08, 3.0));

}  // namespace
}  // namespace qv
