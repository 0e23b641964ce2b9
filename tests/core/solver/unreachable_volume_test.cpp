// A given volume that no pressure within the limits reaches: the pressure search fails with 711.
// A system whose phases hold no volume is at 0 dm3 at every pressure. On the water model the volume jumps where the aqueous phase takes up the salt: a given
// volume across that jump, or above the largest volume, fails with 711 as well, and one below it
// is met by one equilibrium. A gas of one compound's composition beside graphite (a face of the
// amounts) fills any volume at P = nRT/V.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::set_condition;

TEST(UnreachableVolume, FailsWith711)
{
    struct Case {
        const char* id;
        double t;       // K
        double volume;  // dm3
    };
    const Case cases[] = {{"cold", 1000.0, 2500.0}, {"small_volume", 1000.0, 1e-3}, {"hot", 1800.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A quadruplet melt and a pure solid, with no volume data.
        testing::load("three_cation_quadruplets.dat");
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        testing::set_incoming_amounts({1.0, 1.0, 2.0});
        ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
        ASSERT_EQ(calculate(), 0);
        EXPECT_EQ(testing::result("V"), 0.0);

        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
        EXPECT_EQ(calculate(), 711);
    }
}

// Water, and more chloride than sodium: at 491.526 K the aqueous phase holds all of it with a
// volume near 1e4 dm3 below about 0.32 bar, and sits beside NaCl with a volume below 0.5 dm3 above.
TEST(GivenVolumeOnTheWaterModel, MeetsTheVolumeOrFailsWith711)
{
    constexpr double kT = 491.526;
    const std::vector<double> amounts{0.11928, 0.51186, 1.07386};
    struct Case {
        double volume;  // dm3
        bool reached;
    };
    // Beyond the largest volume, and across the jump (close below its upper side too), then on the
    // side of the salt.
    const Case cases[] = {{29956.4, false}, {12000.0, false}, {5000.0, false}, {10073.0, false},
                          {0.3, true},      {0.03, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        testing::load("aqueous_water.dat");
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        testing::set_incoming_amounts(amounts);
        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
        const std::int32_t info = calculate();
        if (!c.reached) {
            // Once INFO 0 with the volume of the aqueous phase alone, 10073.7 dm3.
            EXPECT_EQ(info, 711);
            continue;
        }
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(testing::result("V"), c.volume, 1e-6 * c.volume);
        testing::expect_general_certificate(amounts, kT);
        const double p = testing::result("P");
        const std::vector<double> mu = testing::component_potentials(3);
        testing::expect_no_phase_below({"water", "aqueous_water.dat", kT, p, amounts}, mu);
        // The equilibrium at that pressure, solved as a plain one, fills the same volume.
        testing::load("aqueous_water.dat");
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        testing::set_incoming_amounts(amounts);
        ASSERT_EQ(calculate(), 0);
        EXPECT_NEAR(testing::result("V"), c.volume, 1e-5 * c.volume);
    }
    // No pressure gives a volume within the cases that fail: a plain equilibrium across the
    // pressures keeps to the aqueous phase's 10073.7 dm3 or to below 0.5 dm3.
    for (double lp = -4.0; lp <= 1.0; lp += 0.05) {
        testing::load("aqueous_water.dat");
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        ASSERT_EQ(set_condition("P", 0, 0, std::pow(10.0, lp)), 0);
        testing::set_incoming_amounts(amounts);
        ASSERT_EQ(calculate(), 0);
        const double v = testing::result("V");
        EXPECT_TRUE(v < 0.5 || std::fabs(v - 10073.748) < 0.01) << lp << " " << v;
    }
}

// C-H-O gas (CO, CO2, H2, H2O) and three carbon solids at 1058 K. On the CO2 face (no hydrogen,
// two O per C) the gas can only be CO2, which fills V at P = n R T / V; the minimiser failed
// there at every trial pressure (701).
TEST(GivenVolumeOnAFace, TheCompoundGasFillsItAtTheIdealPressure)
{
    constexpr double kT = 1058.0;
    const char* file = "../../bench/data/speed_gas_graphite_4.dat";
    struct Case {
        std::vector<double> amounts;  // C, H, O
        double volume;                // dm3
    };
    const Case cases[] = {{{0.5, 0.0, 1.0}, 0.059}, {{1.0, 0.0, 2.0}, 0.059}, {{0.5, 0.0, 1.0}, 100.0}, {{0.5, 0.0, 1.0}, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amounts[0] << " C, V " << c.volume);
        testing::load(file);
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        testing::set_incoming_amounts(c.amounts);
        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
        ASSERT_EQ(calculate(), 0);
        const double n_gas = c.amounts[0];
        const double p = n_gas * testing::kCertificateR * kT / (100.0 * c.volume);
        EXPECT_NEAR(testing::result("P"), p, 1e-6 * p);
        EXPECT_NEAR(testing::result("V"), c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(testing::result("A", testing::phase_index("GAS"), 0), n_gas, 1e-8);
        testing::expect_general_certificate(c.amounts, kT);
        const std::vector<double> mu = testing::component_potentials(3);
        testing::expect_no_phase_below({"co2", file, kT, testing::result("P"), c.amounts}, mu);
    }
}

// Cu2S(s) held at a potential of 0.0424 J/mol relative to its own energy (no volume data), an
// activity of exp(0.0424 / (R 1000)) = 1 + 5.1e-6: the open Cu2S would form without bound at
// every pressure, so no state has any volume. Every pressure fails, and the given volume fails
// with 706 rather than reporting a state, be it one with a trace of gas.
TEST(UnreachableVolume, PotentialAboveAPureSolidHasNoStateAtAnyVolume)
{
    testing::load("oxysulfide_melt_lowered_member_copy.dat");
    const int cu2o = testing::phase_index("Cu2O(s)");
    const int cu2s = testing::phase_index("Cu2S(s)");
    ASSERT_GT(cu2o, 0);
    ASSERT_GT(cu2s, 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("IA", cu2o, 1, 0.038849472999572754), 0);
    ASSERT_EQ(set_condition("MU", cu2s, 1, 0.042433023452758789), 0);
    for (double p : {1e-12, 1e-5, 1.0, 100.0}) {
        SCOPED_TRACE(p);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        EXPECT_EQ(calculate(), 701);
    }
    ASSERT_EQ(set_condition("VT", 0, 0, 1714.0), 0);
    EXPECT_EQ(calculate(), 706);
}

}  // namespace
}  // namespace qv
