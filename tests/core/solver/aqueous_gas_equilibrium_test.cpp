// Water with a dissolved gas beside the gas phase, calculated through TQCE: the aqueous phase
// takes its standard energies from the water model and its ideal molality terms, and the result
// meets Henry's law and the water activity worked out in closed form.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "properties/water_properties.hpp"
#include "quorvin/tq.h"
#include "solver/shared/solver_model_calls.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/evaluation_state.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::expect_certificate;
using testing::load;
using testing::read_certified_state;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

constexpr double kR = testing::kCertificateR;
constexpr double kSolventFactor = 1000.0 / 18.01528;  // mol of water per kg

// G/RT of liquid water on the water scale at t and 1 bar, from the water model.
double water_function(double t)
{
    testing::set_state(t, 1.0);
    ModelInputs in = solver_model_inputs();
    EXPECT_EQ(compute_solvent_function(default_model_records(), in, 2, 1, 0), WaterIteration::converged);
    return water_block.water_function;
}

TEST(AqueousGasEquilibrium, ArgonDissolvesByHenrysLaw)
{
    // Data (J/mol): H2O(g) -241826 - 188.835 T, Ar(g) -154.85 T; in water: H2O -285830 - 69.95 T
    // plus the water function, Ar(aq) -12000 - 59.4 T (no HKF terms). At 60 C and 1 bar, with
    // 1 kg of water and 0.1 mol Ar: m(Ar) = K y_Ar P with K = exp((G_aq - G_g)/RT) per bar, and
    // y_H2O P = exp((G_l - G_g)/RT - m/55.508) (ln a_w = -m/55.508).
    const double t = 333.15;
    const double n_water = kSolventFactor;
    const double n_argon = 0.1;
    load("aqueous_argon_gas.dat");
    set_incoming_amounts({n_water, n_argon});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    const std::int32_t info = calculate();
    ASSERT_EQ(info, 0);

    const std::vector<testing::CertifiedConstituent> system = {
        {"GAS", "H2O", {1.0, 0.0}, -241826.0, -188.835},
        {"GAS", "Ar", {0.0, 1.0}, 0.0, -154.85},
        {"AQUEOUS", "H2O", {1.0, 0.0}, -285830.0, -69.95},
        {"AQUEOUS", "Ar(aq)", {0.0, 1.0}, -12000.0, -59.4},
    };
    const testing::CertifiedState s = read_certified_state(system);

    const double rt = kR * t;
    const double w = water_function(t);
    const double ln_p_water = ((-285830.0 - 69.95 * t) / rt + w) - (-241826.0 - 188.835 * t) / rt;
    const double henry = std::exp((-154.85 * t - (-12000.0 - 59.4 * t)) / rt);  // mol/(kg bar)
    double m = 0.0;
    for (int i = 0; i < 50; ++i) m = henry * (1.0 - std::exp(ln_p_water - m / kSolventFactor));
    const double y_water = std::exp(ln_p_water - m / kSolventFactor);
    const double y_argon = 1.0 - y_water;
    const double gas = (n_argon - m / kSolventFactor * n_water) / (y_argon - m / kSolventFactor * y_water);
    const double water_in_solution = n_water - y_water * gas;
    ASSERT_GT(gas, 0.0);
    EXPECT_NEAR(s.amount[0], y_water * gas, 1e-7 * n_water);
    EXPECT_NEAR(s.amount[1], y_argon * gas, 1e-7 * n_water);
    EXPECT_NEAR(s.amount[2], water_in_solution, 1e-7 * n_water);
    EXPECT_NEAR(s.amount[3], m * water_in_solution / kSolventFactor, 1e-9);
    // The vapour pressure over the solution near that of pure water at 60 C (0.1995 bar): the
    // water model's energy, not the solvent's own ranges, reaches the solver.
    EXPECT_NEAR(y_water, 0.1995, 0.01);

    // Water's energy at this state carries the water function beyond H - T S of its data.
    std::vector<testing::CertifiedConstituent> certified = system;
    certified[2].g_a += rt * w;
    expect_certificate(certified, {n_water, n_argon}, t);

    // G = sum n mu over the constituents.
    double g = 0.0;
    for (std::size_t i = 0; i < certified.size(); ++i) {
        g += s.amount[i] * (certified[i].g_a + certified[i].g_b * t + rt * std::log(s.activity[i]));
    }
    EXPECT_NEAR(result("G", 0, 0), g, 1e-6 * std::fabs(g));
}

}  // namespace
}  // namespace qv
