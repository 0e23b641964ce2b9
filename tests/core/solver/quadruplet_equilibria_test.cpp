// Equilibria of the copper oxysulfide melt (a quadruplet liquid of Cu+, Cu+2 and O-2, S-2) with
// Cu(s), Cu2O(s), CuO(s), Cu2S(s) and a gas of O2, S2 and SO2, over a composition sweep: each
// point from a fresh start and continued from its neighbours, the minimiser's state certified
// with potentials evaluated afresh.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "solver/results/equilibrium_results.hpp"
#include "solver/solver_model_calls.hpp"
#include "support/calculation.hpp"
#include "support/evaluation_state.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

using testing::calculate;
using testing::result;
using testing::set_condition;
using testing::set_state;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

// The certificate of the minimiser's state, worked out again from the model: the amounts (of
// the liquid's quadruplets, with their stoichiometry per quadruplet) hold the input; the
// potentials mu_j / RT, evaluated afresh at the amounts (g_j + ln(x_j P) in the gas, the solution
// model in the melt, g_j for the solids), are those of component potentials fitted to the
// constituents present; no absent solid and no absent gas lies below them; G is the amounts
// times the potentials.
void expect_certified(const std::vector<double>& input, double t, const std::string& where, bool gas_entered)
{
    SCOPED_TRACE(where);
    const int species = system_counts.species_count;
    const int nc = system_counts.component_count;
    auto& r = equilibrium_results;
    const auto& row = derived_composition_data.model_composition;
    std::vector<double> n(species + 1, 0.0);
    for (int j = 1; j <= species; ++j) n[j] = r.species_amount[j];
    const double reported_g = result("G");
    double total = 0.0;
    for (double b : input) total += b;
    for (int c = 1; c <= nc; ++c) {
        double held = 0.0;
        for (int j = 1; j <= species; ++j) held += n[j] * row(j, c);
        EXPECT_NEAR(held, input[c - 1], 1e-9 * total) << "component " << c;
    }

    // Potentials at the amounts, from the standard energies and the models.
    set_state(t);
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, species), ModelStatus::ok);
    std::vector<double> mu(species + 1, 0.0);
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        const int f = phase_table.first_constituent[p];
        const int b = phase_table.last_constituent[p];
        double amount = 0.0;
        for (int j = f; j <= b; ++j) amount += n[j];
        if (!(amount > 0.0)) continue;
        for (int j = f; j <= b; ++j) r.mole_fraction[j] = n[j] / amount;
        if (p == 1) {
            for (int j = f; j <= b; ++j) mu[j] = r.standard_potential[j] + (n[j] > 0.0 ? std::log(r.mole_fraction[j]) : 0.0);
            continue;
        }
        ASSERT_EQ(compute_solution_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
        for (int j = f; j <= b; ++j) mu[j] = r.species_potential[j];
    }
    for (int j = system_counts.first_condensed_constituent; j <= species; ++j) mu[j] = r.standard_potential[j];

    // Component potentials fitted to the constituents present (normal equations); a component
    // that did not go in has none, and the constituents holding it are not compared.
    const auto holds_absent_component = [&](int j) {
        for (int c = 1; c <= nc; ++c) {
            if (input[c - 1] == 0.0 && row(j, c) != 0.0) return true;
        }
        return false;
    };
    double a[kMaxComponents][kMaxComponents + 1] = {};
    for (int c = 0; c < nc; ++c) {
        if (input[c] == 0.0) a[c][c] = 1.0;
    }
    for (int j = 1; j <= species; ++j) {
        if (!(n[j] > 0.0)) continue;
        for (int c = 0; c < nc; ++c) {
            for (int k = 0; k < nc; ++k) a[c][k] += row(j, c + 1) * row(j, k + 1);
            a[c][nc] += row(j, c + 1) * mu[j];
        }
    }
    for (int c = 0; c < nc; ++c) {
        int pivot = c;
        for (int k = c + 1; k < nc; ++k) {
            if (std::fabs(a[k][c]) > std::fabs(a[pivot][c])) pivot = k;
        }
        std::swap(a[c], a[pivot]);
        ASSERT_GT(std::fabs(a[c][c]), 1e-12) << "the constituents present fix every potential";
        for (int k = 0; k < nc; ++k) {
            if (k == c) continue;
            const double factor = a[k][c] / a[c][c];
            for (int m = c; m <= nc; ++m) a[k][m] -= factor * a[c][m];
        }
    }
    std::vector<double> pi(nc);
    for (int c = 0; c < nc; ++c) pi[c] = a[c][nc] / a[c][c];
    const auto field = [&](int j) {
        double v = 0.0;
        for (int c = 0; c < nc; ++c) v += row(j, c + 1) * pi[c];
        return v;
    };
    double g = 0.0;
    for (int j = 1; j <= species; ++j) {
        if (n[j] > 0.0) {
            EXPECT_FALSE(holds_absent_component(j)) << j;
            EXPECT_NEAR(mu[j], field(j), 1e-6) << "present constituent " << j;
            g += n[j] * mu[j];
        }
    }
    for (int j = system_counts.first_condensed_constituent; j <= species; ++j) {
        if (!(n[j] > 0.0) && !holds_absent_component(j)) {
            EXPECT_GE(mu[j], field(j) - 1e-6) << "absent solid " << j;
        }
    }
    double gas_activity = 0.0;
    for (int j = phase_table.first_constituent[1]; j <= phase_table.last_constituent[1]; ++j) {
        if (!holds_absent_component(j)) gas_activity += std::exp(field(j) - r.standard_potential[j]);
    }
    if (gas_entered && !(r.phase_amount[1] > 0.0)) {
        EXPECT_LE(gas_activity, 1.0 + 1e-6) << "absent gas";
    }
    EXPECT_NEAR(reported_g, g * kR * t, 1e-8 * std::fabs(reported_g));
}

struct Point {
    double t;
    std::vector<double> input;  // Cu, O, S (mol)
};

const double kTemperatures[] = {1250.0, 1500.0, 1750.0};

std::vector<std::vector<double>> compositions()
{
    std::vector<std::vector<double>> inputs;
    for (double o : {0.02, 0.2, 0.45, 0.7, 0.9}) {
        for (double s : {0.0, 0.05, 0.3, 0.6}) inputs.push_back({1.0, o, s});
    }
    return inputs;
}

std::string describe(double t, const std::vector<double>& input)
{
    return "T " + std::to_string(t) + " Cu O S " + std::to_string(input[0]) + " " + std::to_string(input[1]) + " " +
           std::to_string(input[2]);
}

double solve(double t, const std::vector<double>& input, bool from_previous, bool gas_entered = true)
{
    const std::string where = describe(t, input) + (from_previous ? " continued" : " fresh");
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(set_condition("IA", 0, k + 1, input[k]), 0);
    const std::int32_t info = calculate(from_previous);
    EXPECT_EQ(info, 0) << where;
    if (info != 0) return NAN;
    const double g = result("G");
    expect_certified(input, t, where, gas_entered);
    return g;
}

// Every point from a fresh start, then each composition continued up and down the temperatures
// from its neighbour, and at each temperature the compositions continued one from the other, forwards and
// backwards: every start reaches the same certified equilibrium.
TEST(OxysulfideMelt, EveryPointOfTheSweepConvergesFromEveryStartToOneCertifiedEquilibrium)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    for (const std::vector<double>& input : compositions()) {
        double fresh[3];
        for (int i = 0; i < 3; ++i) fresh[i] = solve(kTemperatures[i], input, false);
        solve(kTemperatures[0], input, false);
        for (int i = 1; i < 3; ++i) {
            EXPECT_NEAR(solve(kTemperatures[i], input, true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(kTemperatures[i], input);
        }
        for (int i = 1; i >= 0; --i) {
            EXPECT_NEAR(solve(kTemperatures[i], input, true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(kTemperatures[i], input);
        }
    }
    const std::vector<std::vector<double>> inputs = compositions();
    for (double t : kTemperatures) {
        std::vector<double> fresh;
        for (const std::vector<double>& input : inputs) fresh.push_back(solve(t, input, false));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_NEAR(solve(t, inputs[i], true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(t, inputs[i]) << " forwards";
        }
        for (std::size_t i = inputs.size(); i-- > 0;) {
            EXPECT_NEAR(solve(t, inputs[i], true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(t, inputs[i]) << " backwards";
        }
    }
}

// Sulfur taken out of a system of the gas and the solids (the melt suspended): the continued
// calculation once kept the amounts of the previous equilibrium and reported them as a result.
TEST(OxysulfideMelt, AContinuedCalculationBalancesTheNewAmounts)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    std::int32_t melt = 2;
    std::int32_t info = 0;
    TQCSP(&melt, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    solve(1500.0, {1.0, 0.45, 0.3}, false, false);
    // Cu2O(s) at -170000 - 148 T J/mol beside Cu(s) at -50 T: 0.45 Cu2O and 0.1 Cu.
    const double g = solve(1500.0, {1.0, 0.45, 0.0}, true, false);
    EXPECT_NEAR(g, 0.45 * (-170000.0 - 148.0 * 1500.0) + 0.1 * (-50.0 * 1500.0), 1e-6);
}

// The component fractions (Cu, O, S) of mixture phase p in the minimiser's state.
std::vector<double> phase_composition(int p)
{
    std::vector<double> b(3, 0.0);
    double total = 0.0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        for (int c = 0; c < 3; ++c) {
            const double v = equilibrium_results.species_amount[j] * derived_composition_data.model_composition(j, c + 1);
            b[c] += v;
            total += v;
        }
    }
    for (double& v : b) v /= total;
    return b;
}

// oxysulfide_melt_gap.dat: the melt with a Cu+ O-2 S-2 quadruplet 40000 J above its pairs, in
// two copies, beside the solids (the gas suspended). Between Cu2O and Cu2S with Cu(s) the melt
// splits into an oxide-rich and a sulfide-rich liquid; at a given temperature the three phases
// are invariant, so every bulk composition inside the triangle gives the same two liquids. Each
// point fresh and continued from its neighbour, certified.
TEST(OxysulfideMelt, TheGapGivesTheSameTwoLiquidsAcrossItsThreePhaseField)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt_gap.dat"), 0);
    std::int32_t gas = 1;
    std::int32_t info = 0;
    TQCSP(&gas, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    for (double t : {1400.0, 1500.0, 1600.0}) {
        std::vector<double> first_liquid;
        std::vector<double> second_liquid;
        for (bool continued : {false, true}) {
            for (double sulfur : {0.15, 0.2, 0.25}) {
                const std::vector<double> input = {1.0, 0.5 - sulfur, sulfur};
                solve(t, input, continued, false);
                const std::string where = describe(t, input);
                ASSERT_GT(equilibrium_results.phase_amount[2], 0.0) << where;
                ASSERT_GT(equilibrium_results.phase_amount[3], 0.0) << where;
                std::vector<double> a = phase_composition(2);
                std::vector<double> b = phase_composition(3);
                if (a[2] > b[2]) std::swap(a, b);  // the oxide-rich one first
                EXPECT_GT(b[2] - a[2], 0.1) << where;
                if (first_liquid.empty()) {
                    first_liquid = a;
                    second_liquid = b;
                }
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(a[c], first_liquid[c], 1e-7) << where;
                    EXPECT_NEAR(b[c], second_liquid[c], 1e-7) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qv
