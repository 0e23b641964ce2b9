// Equilibria with a second-virial gas (virial_gas_carbon.dat: O2, CO, CO2 with their critical
// data, and graphite): at given pressure, and at given volume, where the pressure is that of the
// virial equation.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "data/loaded_system.hpp"
#include "platform/file_units.hpp"
#include "properties/virial_coefficient.hpp"
#include "setup/calculation_control.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

const std::vector<CertifiedConstituent>& carbon_oxygen()
{
    static const std::vector<CertifiedConstituent> system = {
        {"GAS", "O2", {0.0, 2.0}, 0.0, 0.0},
        {"GAS", "CO", {1.0, 1.0}, -110500.0, -89.0},
        {"GAS", "CO2", {1.0, 2.0}, -394000.0, -0.8},
        {"C(s)", "C(s)", {1.0, 0.0}, 0.0, 0.0},
    };
    return system;
}

// G as the amounts times the component potentials, and as the amounts times the potentials of the
// constituents, each G + RT ln(activity).
void expect_gibbs_energy_sums(const std::vector<double>& incoming, double t)
{
    const CertifiedState s = read_certified_state(carbon_oxygen());
    const double g = result("G", 0, 0);
    double by_components = 0.0;
    for (std::size_t k = 0; k < incoming.size(); ++k) {
        by_components += incoming[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
    }
    double by_constituents = 0.0;
    for (std::size_t i = 0; i < s.amount.size(); ++i) {
        const CertifiedConstituent& c = carbon_oxygen()[i];
        if (s.amount[i] > 0.0) by_constituents += s.amount[i] * (c.g_a + c.g_b * t + kCertificateR * t * std::log(s.activity[i]));
    }
    EXPECT_NEAR(g, by_components, 1e-7 * std::fabs(g));
    EXPECT_NEAR(g, by_constituents, 1e-7 * std::fabs(g));
}

class VirialGasEquilibrium : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("virial_gas_carbon.dat"), 0);
    }
    void TearDown() override { close_all_units(); }
};

// At 1000 K and 50 bar, graphite with CO and CO2: the certificate, and the gas activities are
// x phi P with ln phi_i = 2 sum_j x_j g_ij - sum_k sum_l x_k x_l g_kl at the result's state.
TEST_F(VirialGasEquilibrium, GasWithGraphitePassesTheCertificate)
{
    const double t = 1000.0;
    const double p = 50.0;
    const std::vector<double> incoming = {1.0, 1.0};
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    set_incoming_amounts(incoming);
    ASSERT_EQ(calculate(), 0);
    expect_certificate(carbon_oxygen(), incoming, t);
    expect_gibbs_energy_sums(incoming, t);

    const std::int32_t gas = phase_index("GAS");
    const std::int32_t graphite = phase_index("C(s)");
    EXPECT_GT(result("A", graphite, 0), 0.1);
    std::vector<double> x;
    for (std::int32_t c = 1; c <= 3; ++c) x.push_back(result("A", gas, c) / result("A", gas, 0));
    ASSERT_GT(x[1], 0.05);
    ASSERT_GT(x[2], 0.05);
    double mixture = 0.0;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j)
            mixture += x[i - 1] * x[j - 1] * compute_virial_coefficient(default_model_records(), i, j, p, t);
    }
    for (int i = 2; i <= 3; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= 3; ++j) sum += x[j - 1] * compute_virial_coefficient(default_model_records(), i, j, p, t);
        const double ln_phi = 2.0 * sum - mixture;
        EXPECT_NEAR(std::log(result("AC", gas, i) / (x[i - 1] * p)), ln_phi, 1e-7) << i;
    }
    // The terms are not negligible here: CO2 at 1000 K and 50 bar deviates by about one percent.
    EXPECT_GT(std::fabs(std::log(result("AC", gas, 3) / (x[2] * p))), 5e-3);
}

// One mole of CO2 at 400 K in the volume of 20 bar of ideal gas. The core's volumes follow the
// virial equation V = n (RT/P + B), so the given volume holds at P = nRT/(V - nB), with
// B = -60.503 cm3/mol worked out by hand from the Tsonopoulos correlation (Tc 304.13 K, Pc 73.77
// bar, omega 0.225). The CO and O2 beside it stay far below 1e-9 mol.
TEST_F(VirialGasEquilibrium, GivenVolumeGivesTheVirialPressure)
{
    const double t = 400.0;
    const double r = 0.0831451;  // dm3 bar/(mol K)
    const double b = -0.06050338124836564;  // dm3/mol
    const double volume = r * t / 20.0;
    const std::vector<double> incoming = {1.0, 2.0};
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
    set_incoming_amounts(incoming);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("P", 0, 0), r * t / (volume - b), 1e-6 * 20.0);
    EXPECT_NEAR(result("V", 0, 0), volume, 1e-6 * volume);
    expect_certificate(carbon_oxygen(), incoming, t);
    expect_gibbs_energy_sums(incoming, t);
}

// One update of the gas at given volume after that equilibrium: the terms are evaluated at the
// ideal-gas pressure P_id of the gas amount in the free volume (here all of it), and the pressure
// becomes P_id (1 + sum_i sum_j x_i x_j B_ij P_id/(RT)); the saved pressure stays the one before.
// A second-virial term so negative that the pressure would fall below zero keeps its magnitude
// and flags a cycle.
TEST_F(VirialGasEquilibrium, GivenVolumeUpdateTakesTheRealPressure)
{
    const double t = 400.0;
    const double volume = 0.0831451 * t / 20.0;
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
    set_incoming_amounts({1.0, 2.0});
    ASSERT_EQ(calculate(), 0);

    auto& cc = calculation_control;
    auto& w = iteration_work;
    const auto update = [&](double* ideal, double* mixture) {
        w.given_volume_updates = 0;
        w.cycle_detected = 0;
        cc.total_volume = cc.volume;  // the gas fills the given volume
        const double before = cc.pressure;
        w.saved_pressure = -1.0;
        double n = 0.0;
        for (int j = 1; j <= 3; ++j) n += equilibrium_results.species_amount[j];
        *ideal = 0.0831451 * t * n / volume;
        *mixture = 0.0;
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) {
                const double xi = equilibrium_results.species_amount[i] / n;
                const double xj = equilibrium_results.species_amount[j] / n;
                *mixture += xi * xj * compute_virial_coefficient(default_model_records(), i, j, *ideal, t);
            }
        }
        sum_phase_amount(1);
        EXPECT_EQ(w.saved_pressure, before);
    };
    double ideal = 0.0;
    double mixture = 0.0;
    update(&ideal, &mixture);
    EXPECT_NEAR(ideal, 20.0, 1e-6);
    EXPECT_NEAR(mixture, -0.06050338124836564 * 20.0 / (0.0831451 * t), 1e-6);
    EXPECT_NEAR(cc.pressure, ideal * (1.0 + mixture), 1e-12 * ideal);
    EXPECT_EQ(w.cycle_detected, 0);

    loaded_system.species_thermo_data.critical_temperature[3] = 3000.0;
    update(&ideal, &mixture);
    ASSERT_LT(mixture, -1.0);
    EXPECT_NEAR(cc.pressure, -ideal * (1.0 + mixture), 1e-10 * std::fabs(ideal * mixture));
    EXPECT_EQ(w.cycle_detected, 1);
}

// A " USG" gas with the shipped hook is ideal: at given volume its pressure is nRT/V.
TEST(UserGasEquilibrium, ShippedHookKeepsTheIdealPressureAtGivenVolume)
{
    start_clean();
    ASSERT_EQ(read_ascii("user_gas.dat"), 0);
    const double t = 1000.0;
    const double volume = 2.0 * 0.0831451 * t / 3.0;
    const std::vector<double> incoming = {1.0, 1.0};
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
    set_incoming_amounts(incoming);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("P", 0, 0), 3.0, 1e-9);
    const std::vector<CertifiedConstituent> gas = {{"GAS", "A(g)", {1.0, 0.0}, 0.0, 0.0},
                                                   {"GAS", "B(g)", {0.0, 1.0}, -1000.0, 0.0}};
    expect_certificate(gas, incoming, t);
    const std::int32_t p = phase_index("GAS");
    EXPECT_NEAR(result("AC", p, 1), 1.5, 1e-9);
    close_all_units();
}

}  // namespace
}  // namespace qv::testing
