// Equilibria of the user-model data-files through the exported routines alone, for test
// programs that link a shared core library and see nothing but its exports.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvin/tq.h"

namespace qv::hooks {

inline constexpr double kR = 8.31451;  // J/(mol K)
inline constexpr double kT = 1000.0;

// A data-file whose phase holds one constituent per system component (A, then B), so that the
// incoming amounts fix the composition; G of the ideal phase and the user model's excess
// G_ex / (N RT) that the test hooks give.
struct Scenario {
    const char* file;
    const char* phase;
    std::vector<const char*> constituents;
    std::vector<double> amounts;
    double user_term;
    std::vector<double> standard_g = {0.0, -1000.0};  // J/mol, the G lines of A and B
};

inline double regular_term(double a, double b)
{
    const double x = a / (a + b);
    return (4000.0 - 2.0 * kT) / (kR * kT) * x * (1.0 - x);  // L x1 x2 / RT, L = 4000 - 2T J
}

inline std::vector<Scenario> scenarios()
{
    // The gas at x = (0.5, 0.5): 0.25 (0.01) + 0.25 (0.03) + 2 (0.25)(0.02) = 0.02.
    return {{"user_gas.dat", "GAS", {"A(g)", "B(g)"}, {1.0, 1.0}, 0.02},
            {"user_parameter_liquid.dat", "LIQUID", {"A(l)", "B(l)"}, {0.3, 0.7}, regular_term(0.3, 0.7)},
            {"user_integral_liquid.dat", "LIQUID", {"A(l)", "B(l)"}, {0.3, 0.7}, regular_term(0.3, 0.7)}};
}

// G of the ideal phase at 1 bar.
inline double ideal_gibbs_energy(const Scenario& s)
{
    const double n = s.amounts[0] + s.amounts[1];
    double g = s.standard_g[0] * s.amounts[0] + s.standard_g[1] * s.amounts[1];
    for (double a : s.amounts) g += kR * kT * a * std::log(a / n);
    return g;
}

inline double get(const char* option, std::int32_t p, std::int32_t c)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option, static_cast<std::int64_t>(std::char_traits<char>::length(option)), &p, &c, &v, &info);
    EXPECT_EQ(info, 0) << option;
    return v;
}

// Reads the file, calculates at 1000 K and 1 bar and checks the certificate: the amounts keep the
// incoming ones, each constituent's potential is its component's, G is the sum of amounts times
// potentials. Returns G (J).
inline double equilibrium_gibbs_energy(const Scenario& s)
{
    std::int32_t info = 0;
    TQINI(&info);
    const std::int32_t zero = 0;
    TQCIO("ERROR", 5, &zero, &info);
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + s.file;
    const std::int32_t unit = 10;
    TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    EXPECT_EQ(info, 0) << path;
    TQRFIL(&info);
    EXPECT_EQ(info, 0) << path;
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    if (info != 0) return NAN;

    std::int32_t number = 0;
    double t = kT;
    TQSETC("T", 1, &zero, &zero, &t, &number, &info);
    for (std::int32_t k = 1; k <= 2; ++k) {
        double a = s.amounts[static_cast<std::size_t>(k - 1)];
        TQSETC("IA", 2, &zero, &k, &a, &number, &info);
        EXPECT_EQ(info, 0);
    }
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 0) << s.file;
    if (info != 0) return NAN;

    std::int32_t p = 0;
    TQINP(s.phase, static_cast<std::int64_t>(std::char_traits<char>::length(s.phase)), &p, &info);
    double sum = 0.0;
    for (std::int32_t k = 1; k <= 2; ++k) {
        const char* name = s.constituents[static_cast<std::size_t>(k - 1)];
        std::int32_t c = 0;
        TQINPC(name, static_cast<std::int64_t>(std::char_traits<char>::length(name)), &p, &c, &info);
        const double amount = get("A", p, c);
        // A constituent's potential is G + RT ln(activity); its activity includes the user term.
        const double mu = s.standard_g[static_cast<std::size_t>(k - 1)] + kR * kT * std::log(get("AC", p, c));
        EXPECT_NEAR(amount, s.amounts[static_cast<std::size_t>(k - 1)], 1e-10) << name;
        EXPECT_NEAR(mu, get("MU", 0, k), 1e-7 * kR * kT) << name;
        sum += amount * mu;
    }
    const double g = get("G", 0, 0);
    EXPECT_NEAR(g, sum, 1e-7 * kR * kT);
    return g;
}

// user_aqueous_salt.dat at 298.15 K and 1 bar: 1 kg of water (F_s mol) and 0.5 mol each of Na+
// and Cl-, each with a component of its own, so that the incoming amounts fix the state and the
// molalities are the amounts.
struct AqueousScenario {
    static constexpr double t = 298.15;
    static constexpr double solvent_factor = 1000.0 / 18.0153;
    std::vector<const char*> constituents = {"H2O", "Na[+]", "Cl[-]"};
    std::vector<double> amounts = {solvent_factor, 0.5, 0.5};
    std::vector<double> charges = {0.0, 1.0, -1.0};
    std::vector<double> standard_g = {-237140.0, -261905.0, -131228.0};  // J/mol
};

// The user model's terms in the closed form of an aqueous phase: per solute a shift of g/RT and
// ln gamma (molality scale) = lng + z^2 f, and phi - 1 for the water, ln a = -sum m phi / F_s.
struct AqueousTerms {
    std::vector<double> g_shift = {0.0, 0.0, 0.0};
    std::vector<double> ln_gamma = {0.0, 0.0, 0.0};
    double f = 0.0;
    double phi_minus_1 = 0.0;
};

// Potentials (J/mol) of the constituents under the given terms.
inline std::vector<double> aqueous_potentials(const AqueousScenario& s, const AqueousTerms& terms)
{
    const double rt = kR * AqueousScenario::t;
    const double kg = s.amounts[0] / AqueousScenario::solvent_factor;
    double total = 0.0;
    std::vector<double> mu(3);
    for (std::size_t j = 1; j < 3; ++j) {
        const double m = s.amounts[j] / kg;
        total += m;
        mu[j] = s.standard_g[j] + rt * (terms.g_shift[j] + std::log(m) + terms.ln_gamma[j] +
                                        s.charges[j] * s.charges[j] * terms.f);
    }
    mu[0] = s.standard_g[0] - rt * total * (1.0 + terms.phi_minus_1) / AqueousScenario::solvent_factor;
    return mu;
}

// Calculates the scenario and checks the certificate against the closed form: the amounts keep
// the incoming ones, each component's potential is its constituent's, and G is sum n mu.
inline void expect_aqueous_equilibrium(const AqueousScenario& s, const AqueousTerms& terms)
{
    std::int32_t info = 0;
    TQINI(&info);
    const std::int32_t zero = 0;
    TQCIO("ERROR", 5, &zero, &info);
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/user_aqueous_salt.dat";
    const std::int32_t unit = 10;
    TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0) << path;
    TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    ASSERT_EQ(info, 0) << path;

    std::int32_t number = 0;
    double t = AqueousScenario::t;
    TQSETC("T", 1, &zero, &zero, &t, &number, &info);
    for (std::int32_t k = 1; k <= 3; ++k) {
        double a = s.amounts[static_cast<std::size_t>(k - 1)];
        TQSETC("IA", 2, &zero, &k, &a, &number, &info);
        ASSERT_EQ(info, 0);
    }
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);

    std::int32_t p = 0;
    TQINP("AQUEOUS", 7, &p, &info);
    const std::vector<double> mu = aqueous_potentials(s, terms);
    const double rt = kR * AqueousScenario::t;
    double sum = 0.0;
    for (std::int32_t k = 1; k <= 3; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        const char* name = s.constituents[i];
        std::int32_t c = 0;
        TQINPC(name, static_cast<std::int64_t>(std::char_traits<char>::length(name)), &p, &c, &info);
        EXPECT_NEAR(get("A", p, c), s.amounts[i], 1e-10 * s.amounts[i]) << name;
        EXPECT_NEAR(get("MU", 0, k), mu[i], 1e-9 * rt) << name;
        sum += s.amounts[i] * mu[i];
    }
    EXPECT_NEAR(get("G", 0, 0), sum, 1e-9 * rt);
}

}  // namespace qv::hooks
