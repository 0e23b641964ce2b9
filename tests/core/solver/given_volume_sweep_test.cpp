// Random given volumes over the ionic-liquid and the magnetic fixtures: every calculation that
// returns a result reports one equilibrium. Its amounts keep the incoming amounts, its volume is the
// given one, and its gas belongs to the pressure it reports: each gas constituent's potential, worked
// out by hand from its G line, its mole fraction and that pressure, equals its stoichiometry times
// the component potentials. A state mixed from two pressures fails the last check by far more.
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace qv::testing {
namespace {

constexpr double kVolumeTolerance = 1e-6;  // relative; the volumes are pressure differences of G

struct GasLine {
    const char* name;
    std::function<double(double)> g;  // J/mol at 1 bar
};

struct SweptFixture {
    const char* file;
    int components;
    double t_low;
    double t_high;
    std::vector<GasLine> gas;
};

std::vector<SweptFixture> fixtures()
{
    return {{"ionic_liquid_compounds.dat",
             2,
             400.0,
             1000.0,
             {{"A(g)", [](double t) { return 76500.0 - 90.0 * t; }},
              {"A2(g)", [](double t) { return 107000.0 - 160.0 * t; }},
              {"B2(g)", [](double t) { return 168000.0 - 110.0 * t; }}}},
            {"gas_liquid_magnetic.dat",
             3,
             500.0,
             3000.0,
             {{"Fe(g)", [](double t) { return 400000.0 - 60.0 * t - 25.0 * t * std::log(t); }},
              {"Ni(g)", [](double t) { return 420000.0 - 55.0 * t - 26.0 * t * std::log(t); }}}}};
}

// Each present gas constituent: G + RT ln(x P) at the reported pressure.
void expect_gas_at_reported_pressure(const SweptFixture& f, double t)
{
    const double rt = kCertificateR * t;
    const std::int32_t gas = phase_index("GAS");
    const double amount = result("A", gas, 0);
    if (!(amount > 0.0)) return;
    const double p = result("P", 0, 0);
    const std::vector<double> mu = component_potentials(f.components);
    for (const GasLine& line : f.gas) {
        const std::int32_t c = constituent_index(gas, line.name);
        const double n = result("A", gas, c);
        if (!(n > 0.0)) continue;
        const double by_hand = line.g(t) + rt * std::log(n / amount * p);
        EXPECT_NEAR(by_hand, field_of(gas, c, mu), kCertificatePotential * rt) << line.name;
    }
}

TEST(GivenVolumeSweep, EveryResultIsOneEquilibriumAtTheGivenVolume)
{
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const SweptFixture& f : fixtures()) {
        int answered = 0;
        for (int call = 0; call < 20; ++call) {
            const double t = f.t_low + (f.t_high - f.t_low) * unit(random);
            const double v = std::pow(10.0, -1.0 + 3.0 * unit(random));
            std::vector<double> incoming;
            for (int k = 0; k < f.components; ++k) incoming.push_back(0.01 + unit(random));
            std::string label = std::string(f.file) + " T " + std::to_string(t) + " V " + std::to_string(v);
            for (double b : incoming) label += " " + std::to_string(b);
            SCOPED_TRACE(label);
            start_clean();
            ASSERT_EQ(read_ascii(f.file), 0);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
            for (int k = 0; k < f.components; ++k) ASSERT_EQ(set_condition("IA", 0, k + 1, incoming[k]), 0);
            if (calculate() != 0) continue;
            ++answered;
            EXPECT_NEAR(result("V", 0, 0), v, kVolumeTolerance * v);
            expect_general_certificate(incoming, t);
            expect_gas_at_reported_pressure(f, t);
        }
        EXPECT_GT(answered, 0) << f.file;
    }
    close_all_units();
}

}  // namespace
}  // namespace qv::testing
