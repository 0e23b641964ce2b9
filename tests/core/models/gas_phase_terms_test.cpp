// Second-virial terms of the gas phase: ln phi_i = 2 sum_j x_j g_ij - sum_k sum_l x_k x_l g_kl,
// with g = B P/(RT) from the stored table of a " IDV" gas or from the real-gas hook otherwise.
#include "data/loaded_system.hpp"
#include "models/gas_phase_terms.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "properties/property_work.hpp"
#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class GasPhaseTerms : public ::testing::Test {
protected:
    void SetUp() override { reset_model_records(); }

    // Gas phase 1 of `model` with n constituents, all standard potentials 0.
    static int add_gas(const char* model, int n)
    {
        const int p = add_phase(model, n);
        loaded_system.system_counts.gas_constituent_count = n;
        for (int j = 1; j <= n; ++j) equilibrium_results.standard_potential[j] = 0.0;
        return p;
    }

    // ln phi of each gas constituent at amounts n: the potential less G0 and ln x.
    static std::vector<double> ln_phi(const std::vector<double>& n)
    {
        const PhaseValues v = evaluate_phase(1, n, kEvalIteration);
        EXPECT_EQ(v.status, ModelStatus::ok);
        std::vector<double> r;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const int j = static_cast<int>(i) + 1;
            r.push_back(v.mu[i] - equilibrium_results.standard_potential[j] - std::log(v.x[i]));
        }
        return r;
    }
};

// A pure gas at low pressure: ln phi = B P/(RT), B by the Tsonopoulos correlation worked out by
// hand, B = (R Tc/Pc)(f0 + omega f1): -60.503 cm3/mol for CO2 at 400 K (Tc 304.13 K, Pc 73.77
// bar, omega 0.225) and -5.0112 cm3/mol for N2 at 300 K (126.2 K, 33.9 bar, 0.039).
TEST_F(GasPhaseTerms, PureVirialGasFollowsTheSecondVirialCoefficient)
{
    struct Case {
        double t, p, tc, pc, omega, b;
    };
    const Case cases[] = {{400.0, 2.0, 304.13, 73.77, 0.225, -60.50338124836564},
                          {300.0, 5.0, 126.2, 33.9, 0.039, -5.011228861093614}};
    for (const Case& c : cases) {
        reset_model_records();
        set_state(c.t, c.p);
        add_gas(" IDVD ", 1);
        loaded_system.species_thermo_data.critical_temperature[1] = c.tc;
        loaded_system.species_thermo_data.critical_pressure[1] = c.pc;
        loaded_system.species_thermo_data.acentric_factor[1] = c.omega;
        ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 1), ModelStatus::ok);
        EXPECT_NEAR(equilibrium_results.standard_potential[1], std::log(c.p), 1e-14);
        const double expected = c.b * c.p / (83.1451 * c.t);  // cm3 bar/(mol K)
        EXPECT_NEAR(ln_phi({1.0})[0], expected, 1e-9 * std::fabs(expected)) << c.t;
        EXPECT_NEAR(excess_model_work.gas_mixture_term, expected, 1e-9 * std::fabs(expected));
    }
}

// Mixtures from the stored terms: the cases worked out by hand from ln phi_i = 2 sum_j x_j g_ij - B.
TEST_F(GasPhaseTerms, MixtureTermsFromTheTable)
{
    set_state(500.0, 3.0);
    auto& table = species_property_work.virial_table;

    // Only a pair term b at x = (0.5, 0.5): B = 0.5 b, ln phi = b - 0.5 b for both.
    add_gas(" IDVD ", 2);
    table[1] = 0.0;
    table[2] = 0.0;
    table[3] = 0.3;
    for (double v : ln_phi({1.0, 1.0})) EXPECT_NEAR(v, 0.15, 1e-14);
    EXPECT_NEAR(excess_model_work.gas_mixture_term, 0.15, 1e-14);

    // Three constituents at x = (0.2, 0.3, 0.5), g11 -0.01, g22 -0.02, g33 0.005, g12 -0.03,
    // g13 0.01, g23 -0.004: B = 0.04(-0.01) + 0.09(-0.02) + 0.25(0.005)
    // + 2(0.06(-0.03) + 0.1(0.01) + 0.15(-0.004)) = -0.00095 - 0.0028 = -0.00375.
    reset_model_records();
    set_state(500.0, 3.0);
    add_gas(" IDVT ", 3);
    const double g[] = {-0.01, -0.02, 0.005, -0.03, 0.01, -0.004};
    for (int s = 1; s <= 6; ++s) table[s] = g[s - 1];
    const std::vector<double> v = ln_phi({0.2, 0.3, 0.5});
    const double b = -0.00375;
    EXPECT_NEAR(excess_model_work.gas_mixture_term, b, 1e-15);
    EXPECT_NEAR(v[0], 2.0 * (0.2 * -0.01 + 0.3 * -0.03 + 0.5 * 0.01) - b, 1e-15);
    EXPECT_NEAR(v[1], 2.0 * (0.2 * -0.03 + 0.3 * -0.02 + 0.5 * -0.004) - b, 1e-15);
    EXPECT_NEAR(v[2], 2.0 * (0.2 * 0.01 + 0.3 * -0.004 + 0.5 * 0.005) - b, 1e-15);
}

// The shipped real-gas hook returns nothing: a " USG" gas is ideal, whatever its data; a mixture
// phase other than the gas with a gas model name has no terms.
TEST_F(GasPhaseTerms, UserGasWithTheShippedHookIsIdeal)
{
    set_state(800.0, 20.0);
    add_gas(" USG  ", 2);
    loaded_system.species_thermo_data.critical_temperature[1] = 150.0;
    loaded_system.species_thermo_data.critical_pressure[1] = 50.0;
    for (double v : ln_phi({0.4, 0.6})) EXPECT_NEAR(v, 0.0, 1e-15);
    EXPECT_EQ(excess_model_work.gas_mixture_term, 0.0);

    const int liquid = add_phase(" IDVD ", 2);
    const int f = phase_table.first_constituent[liquid];
    species_property_work.virial_table[1] = 0.7;
    const PhaseValues v = evaluate_phase(liquid, {0.5, 0.5});
    ASSERT_EQ(v.status, ModelStatus::ok);
    EXPECT_NEAR(v.mu[0], equilibrium_results.standard_potential[f] + std::log(0.5), 1e-15);
    EXPECT_NEAR(v.mu[1], equilibrium_results.standard_potential[f + 1] + std::log(0.5), 1e-15);
}

}  // namespace
}  // namespace qv
