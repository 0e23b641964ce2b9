// G/RT of constituents read from a hand-written data-file, against the file's coefficients.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "properties/standard_gibbs_energies.hpp"
#include "support/datafile.hpp"
#include "support/property_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class DatafileGibbsEnergies : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_property_records();
        const std::string path = std::string(QV_TEST_DATA_DIR) + "/ideal_gas_pure_solids.dat";
        std::int32_t info = 0;
        const std::int32_t unit = 10;
        TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
        ASSERT_EQ(info, 0);
        TQRFIL(&info);
        ASSERT_EQ(info, 0);
        TQCLOS(&unit, &info);
    }

    // G/RT of constituent j at t and p after an evaluation of all constituents.
    static double g_over_rt(int j, double t, double p)
    {
        set_state(t, p);
        EXPECT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, system_counts.species_count), ModelStatus::ok);
        return equilibrium_results.standard_potential[j];
    }
};

TEST_F(DatafileGibbsEnergies, GasConstituentWithLnPressure)
{
    // O2: 6000.0 -6960.7 -51.03 -22.27 -0.0102 1.2E-6 -76729.7
    const double t = 1500.0;
    const double expected = g_form(t, -6960.7, -51.03, -22.27, -0.0102, 1.2e-6, -76729.7) / (kR * t) + std::log(2.0);
    EXPECT_NEAR(g_over_rt(1, t, 2.0), expected, 1e-12);
}

TEST_F(DatafileGibbsEnergies, TwoRangeConstituentAtAndAboveItsLimit)
{
    // CO: up to 1000 K -120809.0 18.9 -30.0 -0.004 0 40000.0; above -125000.0 25.0 -31.0 -0.002 0 50000.0.
    EXPECT_NEAR(g_over_rt(2, 1000.0, 1.0), g_form(1000.0, -120809.0, 18.9, -30.0, -0.004, 0.0, 40000.0) / (kR * 1000.0), 1e-12);
    EXPECT_NEAR(g_over_rt(2, 1000.5, 1.0), g_form(1000.5, -125000.0, 25.0, -31.0, -0.002, 0.0, 50000.0) / (kR * 1000.5), 1e-12);
}

TEST_F(DatafileGibbsEnergies, ExtraTermsOfTheFile)
{
    // CO2: -400000 + 10 T - 40 T lnT and the extra terms 5 T^0, 2 T^1 and 0 T^3 of the file; the
    // reader folds the first two into the constant and the T coefficient.
    const double t = 800.0;
    const double expected = (g_form(t, -400000.0, 10.0, -40.0, 0.0, 0.0, 0.0) + 5.0 + 2.0 * t) / (kR * t);
    EXPECT_NEAR(g_over_rt(3, t, 1.0), expected, 1e-12);
}

TEST_F(DatafileGibbsEnergies, ConstantVolumeOfACondensedConstituent)
{
    // C(s), data type 2 with V0 = 5.3 cm3/mol: + 5.3 (P - 1) 0.1/RT; C(diamond) has no volume.
    const double t = 1200.0;
    const double rt = kR * t;
    const double graphite = g_form(t, -17368.4, 170.73, -24.3, -4.72e-4, 0.0, 250000.0) / rt;
    const double diamond = g_form(t, -16359.4, 175.6, -24.3, -4.72e-4, 0.0, 250000.0) / rt;
    EXPECT_NEAR(g_over_rt(4, t, 11.0), graphite + 5.3 * 10.0 * 0.1 / rt, 1e-12);
    EXPECT_NEAR(equilibrium_results.standard_potential[5], diamond, 1e-12);
}

}  // namespace
}  // namespace qv
