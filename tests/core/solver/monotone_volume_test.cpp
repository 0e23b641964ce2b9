// A given volume on systems whose equilibrium volume never rises with the pressure: the proof by
// the form of the data, and the unreachable rows of the speed suite at a small cost.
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

// The speed suite's unreachable volume (1e60 dm3, which the gas fills only below 1e-50 bar):
// still 711, now for a few times the evaluations of a successful calculation (17 and 22 times
// before).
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
        testing::start_clean();
        ASSERT_EQ(testing::read_file(kBench + c.file, false), 0);
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        testing::set_incoming_amounts(c.amounts);
        std::uint64_t before = solution_evaluations;
        ASSERT_EQ(calculate(), 0);
        const std::uint64_t success = solution_evaluations - before;
        testing::expect_general_certificate(c.amounts, c.t);
        ASSERT_EQ(set_condition("VT", 0, 0, 1e60), 0);
        before = solution_evaluations;
        EXPECT_EQ(calculate(), 711);
        EXPECT_LE(solution_evaluations - before, 5 * success);
    }
}

}  // namespace
}  // namespace qv
