// A given volume on systems whose equilibrium volume never rises with the pressure: the proof by
// the form of the data, volumes above and below the reachable range (ideal gas over a solid), the
// unreachable rows of the speed suite at a small cost, and the water model (not shown monotone)
// still searched by the steps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/model_records.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/pressure_concavity.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::set_condition;

const std::string kBench = std::string(QV_TEST_DATA_DIR) + "/../../bench/data/";

// Argon over a boron solid of constant molar volume 4.4 cm3/mol (`term_basis` line as given).
std::string write_fixture(const std::string& name, const std::string& terms, const std::string& ar_range)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path);
    out << "Argon over a boron solid\n2 1 1 1\nAr                       B\n39.948 10.81\n"
        << terms << "\n2 1 2\nGAS\nIDMX\nAr\n1 1 1.0 0.0\n"
        << ar_range << "\nB(s)\n2 1 0.0 1.0\n6000.0 0.0 -10.0 0.0 0.0 0.0 0.0\n4.4\n";
    return path;
}

// Reads `file` afresh and calculates the amounts at t (certified); the model evaluations that
// success took, the yardstick of a failure's cost.
std::uint64_t evaluations_of_a_success(const std::string& file, double t, const std::vector<double>& amounts)
{
    testing::start_clean();
    EXPECT_EQ(testing::read_file(file, false), 0);
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    testing::set_incoming_amounts(amounts);
    const std::uint64_t before = solution_evaluations;
    EXPECT_EQ(calculate(), 0);
    const std::uint64_t success = solution_evaluations - before;
    testing::expect_general_certificate(amounts, t);
    return success;
}

TEST(VolumeNeverRisesWithPressure, ShownOnlyForConcaveForms)
{
    struct Case {
        std::string file;
        bool shown;
    };
    const Case cases[] = {
        // Ideal gases beside pure phases and mixtures without pressure terms.
        {kBench + "speed_polynomial_liquid.dat", true},
        {kBench + "speed_ternary_sublattice_1.dat", true},
        // Constant molar volumes (affine in P).
        {write_fixture("plain.dat", "6 1 2 3 4 5 6", "6000.0 0.0 -150.0 0.0 0.0 0.0 0.0"), true},
        // A P^2 term: concave with a negative coefficient, convex with a positive one.
        {write_fixture("p2_down.dat", "6 1 2 3 4 5 8", "6000.0 0.0 -150.0 0.0 0.0 0.0 -0.01"), true},
        {write_fixture("p2_up.dat", "6 1 2 3 4 5 8", "6000.0 0.0 -150.0 0.0 0.0 0.0 0.01"), false},
        // An interaction parameter with a pressure coefficient, a real fluid, the water model.
        {testing::data_file("pressure_dependent_liquid.dat"), false},
        {testing::data_file("fluid_nitrogen.dat"), false},
        {testing::data_file("aqueous_salt_saturation.dat"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::start_clean();
        ASSERT_EQ(testing::read_file(c.file, false), 0);
        EXPECT_EQ(volume_never_rises_with_pressure(default_model_records(), 1000.0), c.shown);
    }
}

// The bound on the volume of every state: the amounts times the largest molar volume per unit of
// amount, by hand for the argon fixture (R T / (100 P) dm3 for Ar, 4.4e-3 for B(s)), and never
// below a plain equilibrium's volume on the speed suite's systems.
TEST(VolumeBound, TheLargestMolarVolumeTimesTheAmounts)
{
    const std::string file = write_fixture("bound.dat", "6 1 2 3 4 5 6", "6000.0 0.0 -150.0 0.0 0.0 0.0 0.0");
    testing::start_clean();
    ASSERT_EQ(testing::read_file(file, false), 0);
    constexpr double kT = 1000.0;
    const double b[2] = {0.5, 2.0};
    for (const double p : {1e-50, 1.0, 1e6}) {
        SCOPED_TRACE(p);
        const double expected = 2.5 * std::max(testing::kCertificateR * kT / (100.0 * p), 4.4e-3);
        const double bound = volume_bound(default_model_records(), kT, p, b);
        EXPECT_GE(bound, expected);
        EXPECT_LE(bound, expected * (1.0 + 2e-6));
    }
    const double negative[2] = {0.5, -1.0};
    EXPECT_TRUE(std::isinf(volume_bound(default_model_records(), kT, 1.0, negative)));

    struct Case {
        const char* file;
        double t;
        std::vector<double> amounts;
    };
    const Case cases[] = {{"speed_polynomial_liquid.dat", 1050.0, {0.4, 0.6}},
                          {"speed_polynomial_liquid.dat", 1050.0, {1.0, 0.0}},
                          {"speed_ternary_sublattice_1.dat", 1200.0, {0.6, 0.3, 0.8}},
                          {"speed_ternary_sublattice_1.dat", 1200.0, {0.0, 0.0, 1.0}}};
    for (const Case& c : cases) {
        for (const double p : {1e-50, 1e-3, 1.0, 1e5}) {
            SCOPED_TRACE(::testing::Message() << c.file << " " << c.amounts[0] << " " << p);
            testing::start_clean();
            ASSERT_EQ(testing::read_file(kBench + c.file, false), 0);
            ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
            ASSERT_EQ(set_condition("P", 0, 0, p), 0);
            testing::set_incoming_amounts(c.amounts);
            ASSERT_EQ(calculate(), 0);
            testing::expect_general_certificate(c.amounts, c.t);
            EXPECT_LE(testing::result("V"), volume_bound(default_model_records(), c.t, p, c.amounts.data()));
        }
    }
}

// 0.5 mol Ar over 2 mol B(s) at 1000 K: V = n R T / (100 P) + 2 x 4.4e-3 dm3, the gas at the
// ideal pressure for any volume above the solid's, and no pressure up to the highest permitted
// for a volume at or below it (711).
TEST(GivenVolumeOnAMonotoneSystem, MetAboveTheSolidsVolumeAndRefusedBelow)
{
    constexpr double kT = 1000.0;
    constexpr double kAr = 0.5;
    constexpr double kSolid = 2.0 * 4.4e-3;
    const std::vector<double> amounts{kAr, 2.0};
    const std::string file = write_fixture("limits.dat", "6 1 2 3 4 5 6", "6000.0 0.0 -150.0 0.0 0.0 0.0 0.0");
    // The certificate reads its file relative to the test data directory.
    const std::string relative = "../../../../../../../../../../.." + file;
    const auto volume_at = [&](double p) { return kAr * testing::kCertificateR * kT / (100.0 * p) + kSolid; };
    struct Case {
        double volume;
        bool reached;
    };
    const Case cases[] = {{volume_at(1e-40), true}, {volume_at(1.0), true},  {volume_at(1e6), true},
                          {kSolid, false},          {kSolid * 0.999, false}, {kSolid * 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        testing::start_clean();
        ASSERT_EQ(testing::read_file(file, false), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        testing::set_incoming_amounts(amounts);
        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
        const std::int32_t info = calculate();
        if (!c.reached) {
            EXPECT_EQ(info, 711);
            continue;
        }
        ASSERT_EQ(info, 0);
        const double p = kAr * testing::kCertificateR * kT / (100.0 * (c.volume - kSolid));
        EXPECT_NEAR(testing::result("P"), p, 1e-5 * p);
        EXPECT_NEAR(testing::result("V"), c.volume, 1e-5 * c.volume);
        testing::expect_general_certificate(amounts, kT);
        const std::vector<double> mu = testing::component_potentials(2);
        testing::expect_no_phase_below({"argon", relative.c_str(), kT, testing::result("P"), amounts}, mu);
    }
}

// The speed suite's unreachable volume (1e60 dm3, which the gas fills only below 1e-50 bar):
// still 711, within two times the evaluations of a successful calculation: the state solved at
// the given volume holds the amounts, so no trial at 1 bar is solved beside it.
TEST(GivenVolumeOnAMonotoneSystem, AVolumeBeyondTheLowestPressureFailsCheaply)
{
    struct Case {
        const char* file;
        double t;
        std::vector<double> amounts;
    };
    const Case cases[] = {{"speed_polynomial_liquid.dat", 1050.0, {0.4, 0.6}},
                          {"speed_ternary_sublattice_1.dat", 1200.0, {0.6, 0.3, 0.8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::uint64_t success = 0;
        ASSERT_NO_FATAL_FAILURE(success = evaluations_of_a_success(kBench + c.file, c.t, c.amounts));
        ASSERT_EQ(set_condition("VT", 0, 0, 1e60), 0);
        const std::uint64_t before = solution_evaluations;
        EXPECT_EQ(calculate(), 711);
        EXPECT_LE(solution_evaluations - before, 2 * success);
    }
}

// A quadruplet melt beside a binary liquid, with neither a gas nor volume data: every state's
// volume is 0 at every pressure (plain equilibria at the ends of the limits show it), so no
// pressure fills a given volume (711). On the faces without A or B the minimiser fails at the
// given volume while a trial at a given pressure holds; the volume is then known out of reach
// after that one trial, the failed solve and the trial each about one success, not after a
// search over every pressure (some 20 times a success).
TEST(GivenVolumeOnAMonotoneSystem, AVolumeNoStateFillsAfterAFailedSolveFailsCheaply)
{
    const std::string file = testing::data_file("three_cation_quadruplets_after_a_phase_far_above.dat");
    constexpr double kT = 1000.0;
    const std::vector<double> cases[] = {{0.0, 1.348, 1.348}, {0.0, 1.0, 1.0}, {1.0, 0.0, 1.0}, {0.5, 1.0, 1.5}};
    for (const std::vector<double>& amounts : cases) {
        SCOPED_TRACE(::testing::Message() << amounts[0] << " " << amounts[1] << " " << amounts[2]);
        for (const double p : {1e-50, 1e7}) {
            testing::start_clean();
            ASSERT_EQ(testing::read_file(file, false), 0);
            ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
            ASSERT_EQ(set_condition("P", 0, 0, p), 0);
            testing::set_incoming_amounts(amounts);
            ASSERT_EQ(calculate(), 0);
            testing::expect_general_certificate(amounts, kT);
            EXPECT_EQ(testing::result("V"), 0.0);
        }
        std::uint64_t success = 0;
        ASSERT_NO_FATAL_FAILURE(success = evaluations_of_a_success(file, kT, amounts));
        EXPECT_EQ(testing::result("V"), 0.0);
        ASSERT_EQ(set_condition("VT", 0, 0, 511.86), 0);
        const std::uint64_t before = solution_evaluations;
        EXPECT_EQ(calculate(), 711);
        EXPECT_LE(solution_evaluations - before, 3 * success);
    }
}

// A salt melt and metals at 0.5 K, its gas so far above the condensed phases that no pressure
// within the limits forms any: the volume of every state is the condensed phases' (none in the
// data), 0 at the lowest pressure (a certified plain equilibrium there shows it), so a given
// volume is out of reach (711). With the solid metal eliminated the minimiser fails at the given
// volume; one trial at the lowest pressure then shows the volume out of reach, about one
// success, where a descent through the pressures took some four.
TEST(GivenVolumeOnAMonotoneSystem, AVolumeShortAtTheLowestPressureFailsAfterThatTrial)
{
    const std::string file = testing::data_file("salt_metal_quadruplets.dat");
    constexpr double kT = 0.5;
    const std::vector<double> amounts{2500.0, 50.8201904296875, 2500.0};
    for (const bool eliminated : {false, true}) {
        SCOPED_TRACE(eliminated ? "Al(s) eliminated" : "all phases entered");
        const auto start = [&]() {
            testing::start_clean();
            ASSERT_EQ(testing::read_file(file, false), 0);
            if (eliminated) {
                const std::int32_t metal = 4;
                std::int32_t info = 0;
                TQCSP(&metal, "ELIMINATED", 10, &info);
                ASSERT_EQ(info, 0);
            }
            ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
            testing::set_incoming_amounts(amounts);
        };
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(set_condition("P", 0, 0, 1e-50), 0);
        std::uint64_t before = solution_evaluations;
        ASSERT_EQ(calculate(), 0);
        const std::uint64_t success = solution_evaluations - before;
        testing::expect_general_certificate(amounts, kT);
        EXPECT_EQ(testing::result("V"), 0.0);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(set_condition("VT", 0, 0, 2970.0), 0);
        before = solution_evaluations;
        EXPECT_EQ(calculate(), 711);
        if (eliminated) {
            EXPECT_LE(solution_evaluations - before, 2 * success);
        }
    }
}

// Volumes a hair inside and outside the bound at the lowest pressure, 1e-50 bar. The polynomial
// system's gas is monatomic there, so its volume at 1e-50 bar is n R T / (100 P) on all the moles,
// the bound itself: a hair inside is met at P = n R T / (100 V) (hand value), a hair outside is
// no pressure within the limits (711) and costs at most two successes. Argon, whose state at the
// given volume the minimiser meets below the lowest pressure, keeps that state (P = n R T / V by
// hand): the bound must not refuse a volume the plain calculation reaches.
TEST(GivenVolumeOnAMonotoneSystem, AHairInsideAndOutsideTheBound)
{
    constexpr double kLowest = 1e-50;
    const std::string argon = write_fixture("hair.dat", "6 1 2 3 4 5 6", "6000.0 0.0 -150.0 0.0 0.0 0.0 0.0");
    const std::string argon_relative = "../../../../../../../../../../.." + argon;
    const std::string polynomial = kBench + "speed_polynomial_liquid.dat";
    struct Case {
        const std::string& file;
        const char* relative;
        double t;
        std::vector<double> amounts;
        double gas;          // mol of gas atoms (monatomic gas)
        double share;        // the given volume over n R T / (100 kLowest)
        std::int32_t info;
    };
    const Case cases[] = {
        // The compound A2B3's composition, a join, each element alone.
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {0.4, 0.6}, 1.0, 1.0 - 1e-3, 0},
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {0.4, 0.6}, 1.0, 1.0 + 1e-3, 711},
        // At AB the minimiser forms the gas at the given volume and meets it below the lowest
        // pressure: a volume the plain calculation reaches is kept.
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {0.5, 0.5}, 1.0, 1.0 + 1e-3, 0},
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {1.0, 0.0}, 1.0, 1.0 - 1e-3, 0},
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {1.0, 0.0}, 1.0, 1.0 + 1e-3, 711},
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1050.0, {0.0, 2.0}, 2.0, 1.0 + 1e-3, 711},
        {polynomial, "../../bench/data/speed_polynomial_liquid.dat", 1500.0, {0.0, 2.0}, 2.0, 1.0 - 1e-3, 0},
        // Argon alone and beside the solid, a hundred times past the bound (V of the solid aside).
        {argon, argon_relative.c_str(), 1000.0, {0.5, 0.0}, 0.5, 100.0, 0},
        {argon, argon_relative.c_str(), 1000.0, {0.5, 2.0}, 0.5, 100.0 * 2.5 / 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " " << c.amounts[0] << " " << c.amounts[1] << " " << c.share);
        std::uint64_t success = 0;
        ASSERT_NO_FATAL_FAILURE(success = evaluations_of_a_success(c.file, c.t, c.amounts));
        const double solid = c.amounts[1] * 4.4e-3 * (c.file == argon ? 1.0 : 0.0);
        const double gas_volume = c.share * c.gas * testing::kCertificateR * c.t / (100.0 * kLowest);
        const double volume = gas_volume + solid;
        // The bound's own figure: past it the outside cases, short of it the inside ones.
        const double bound = volume_bound(default_model_records(), c.t, kLowest, c.amounts.data());
        EXPECT_EQ(volume > bound, c.share > 1.0);
        ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
        const std::uint64_t before = solution_evaluations;
        const std::int32_t info = calculate();
        EXPECT_EQ(info, c.info);
        if (info != 0) {
            EXPECT_LE(solution_evaluations - before, 2 * success);
            continue;
        }
        const double p = c.gas * testing::kCertificateR * c.t / (100.0 * gas_volume);
        EXPECT_NEAR(testing::result("P"), p, 1e-5 * p);
        EXPECT_NEAR(testing::result("V"), volume, 1e-5 * volume);
        testing::expect_general_certificate(c.amounts, c.t);
        const std::vector<double> mu = testing::component_potentials(2);
        testing::expect_no_phase_below({"hair", c.relative, c.t, testing::result("P"), c.amounts}, mu);
    }
}

// The water model is not shown monotone, so its given volume is searched by the steps: the volume
// of a plain equilibrium at 0.652 bar is met near that pressure.
TEST(GivenVolumeOnTheWaterModel, MetAtThePressureOfAPlainEquilibrium)
{
    constexpr double kT = 293.5;
    constexpr double kP = 0.652;
    const std::vector<double> amounts{55.5, 0.0188, 0.0188};
    testing::load_state({"water", "aqueous_salt_saturation.dat", kT, kP, amounts});
    ASSERT_EQ(calculate(), 0);
    const double v = testing::result("V");
    ASSERT_GT(v, 0.0);
    testing::load_state({"water", "aqueous_salt_saturation.dat", kT, 1.0, amounts});
    ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
    ASSERT_EQ(calculate(), 0);
    // The volume changes by about 1e-4 of itself per bar here, so the pressure is close only
    // as far as the volume fixes it.
    EXPECT_NEAR(testing::result("V"), v, 1e-5 * v);
    const double p = testing::result("P");
    EXPECT_NEAR(p, kP, 0.05 * kP);
    testing::expect_general_certificate(amounts, kT);
    const std::vector<double> mu = testing::component_potentials(3);
    testing::expect_no_phase_below({"water", "aqueous_salt_saturation.dat", kT, p, amounts}, mu);
    // A plain equilibrium at the pressure found fills the same volume.
    testing::load_state({"water", "aqueous_salt_saturation.dat", kT, p, amounts});
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(testing::result("V"), v, 1e-5 * v);
}

}  // namespace
}  // namespace qv
