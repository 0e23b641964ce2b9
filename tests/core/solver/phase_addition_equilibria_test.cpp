// Equilibria whose stable assemblage the minimiser used to miss (a phase left out with activity
// above 1, or no result at all): each is checked against values worked out here independently
// of the core, and against the certificate.
#include <algorithm>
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

namespace qv::testing {
namespace {

constexpr double kR = kCertificateR;

// A root of f in [lo, hi], where f changes sign.
double bisect(const std::function<double(double)>& f, double lo, double hi)
{
    const double f_lo = f(lo);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) > 0.0) == (f_lo > 0.0)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

// Beside the certificate: an absent end member of a mixture is one composition of its phase, so
// neither may its pure form lie below the component potentials.
void expect_end_members_not_below_potentials(const std::vector<CertifiedConstituent>& system,
                                             const std::vector<double>& input, double t)
{
    const double rt = kR * t;
    std::vector<double> component_potential;
    for (std::size_t k = 0; k < input.size(); ++k) {
        component_potential.push_back(result("MU", 0, static_cast<std::int32_t>(k + 1)));
    }
    for (const CertifiedConstituent& c : system) {
        const std::int32_t p = phase_index(c.phase);
        if (result("A", p, constituent_index(p, c.name)) > 0.0) continue;
        double field = 0.0;
        for (std::size_t k = 0; k < input.size(); ++k) field += c.stoichiometry[k] * component_potential[k];
        EXPECT_GE(c.g_a + c.g_b * t, field - kCertificatePotential * rt) << c.name;
    }
}

struct Expected {
    std::string phase;
    double amount;  // mol
};

// What a case must give, worked out by the functions below.
struct Outcome {
    std::vector<Expected> present;  // every other phase of the file is absent
    double pressure = 1.0;          // bar
    double gibbs_energy = 0.0;      // J; not checked when 0
    std::vector<CertifiedConstituent> certified;  // G at the case's temperature in g_a
};

struct Case {
    const char* label;
    const char* file;
    double t;
    double volume;  // dm3; 0: at 1 bar
    std::vector<double> incoming;
    std::function<Outcome()> expected;
    double amount_tolerance;
    double pressure = 1.0;  // bar, when no volume is given
};

// The bundled C-H-O file, 400 K, 1 bar, C 0.2, H 1, O 0.51: graphite fixes the potential of C;
// the potentials of H and O follow from the gas mole fractions summing to 1 and the gas
// holding H and O in the incoming ratio.
Outcome graphite_beside_gas()
{
    const double t = 400.0;
    const double rt = kR * t;
    struct Species {
        const char* name;
        double c, h, o;
        std::vector<double> g;
    };
    const std::vector<Species> gas = {
        {"H2", 0, 2, 0, {-7969.970872, 51.12805338, -27.05679057, -0.001688792832, 0, -36841.47286}},
        {"O2", 0, 0, 2, {-9459.626017, -6.287788408, -29.33714069, -0.002628596912, 0, 71420.72115}},
        {"H2O", 0, 2, 1, {-250667.014, 7.78405705, -28.89490679, -0.006065457973, 0, -46687.56718}},
        {"CO", 1, 0, 1, {-118925.2005, -12.41686088, -27.42373846, -0.00266312594, 0, -2224.42514}},
        {"CO2", 1, 0, 2, {-409991.5824, 87.43841545, -43.77562605, -0.005165440583, 0, 441069.067}},
        {"CH4", 1, 4, 0, {-89236.71973, 54.02016469, -33.57576726, -0.0180983259, 0, 409103.9278}}};
    const double g_graphite = g_form(t, {-7426.290667, 102.4763961, -15.22472335, -0.003143272836, 0, 388731.4167});
    const double b_c = 0.2, b_h = 1.0, b_o = 0.51;
    const double mu_c = g_graphite;
    auto fraction = [&](const Species& s, double mu_h, double mu_o) {
        return std::exp((s.c * mu_c + s.h * mu_h + s.o * mu_o - g_form(t, s.g)) / rt);
    };
    // For a given mu_O, mu_H makes the fractions sum to 1; then mu_O sets the H:O ratio.
    auto mu_h_for = [&](double mu_o) {
        return bisect(
            [&](double mu_h) {
                double sum = 0.0;
                for (const Species& s : gas) sum += fraction(s, mu_h, mu_o);
                return sum - 1.0;
            },
            -1e6, 1e6);
    };
    auto ratio_residual = [&](double mu_o) {
        const double mu_h = mu_h_for(mu_o);
        double h = 0.0, o = 0.0;
        for (const Species& s : gas) {
            h += s.h * fraction(s, mu_h, mu_o);
            o += s.o * fraction(s, mu_h, mu_o);
        }
        return h * b_o - o * b_h;
    };
    const double mu_o = bisect(ratio_residual, -1e6, 0.0);
    const double mu_h = mu_h_for(mu_o);
    double h = 0.0, c = 0.0;
    for (const Species& s : gas) {
        h += s.h * fraction(s, mu_h, mu_o);
        c += s.c * fraction(s, mu_h, mu_o);
    }
    const double n_gas = b_h / h;
    Outcome out;
    out.present = {{"GAS", n_gas}, {"C(graphite)", b_c - n_gas * c}};
    out.gibbs_energy = b_c * mu_c + b_h * mu_h + b_o * mu_o;
    for (const Species& s : gas) out.certified.push_back({"GAS", s.name, {s.c, s.h, s.o}, g_form(t, s.g)});
    out.certified.push_back({"C(graphite)", "C(graphite)", {1, 0, 0}, g_graphite});
    return out;
}

// Ideal liquid A-B beside A(s) at 900 K: RT ln x_A = G(A(s)) = -1000 J, B(s) undersaturated.
// The liquid is in the file twice; the result must not depend on the copy.
Outcome liquid_beside_a()
{
    const double t = 900.0;
    const double x_a = std::exp((-10000.0 + 10.0 * t) / (kR * t));
    const double liquid = 0.01 / (1.0 - x_a);
    Outcome out;
    out.present = {{"LIQUID#1", liquid}, {"A(s)", 0.99 - liquid * x_a}};
    out.gibbs_energy = 0.99 * (-10000.0 + 10.0 * t) + 0.01 * kR * t * std::log(1.0 - x_a);
    out.certified = {{"LIQUID#1", "A(l)", {1, 0}, 0.0},          {"LIQUID#1", "B(l)", {0, 1}, 0.0},
                     {"LIQUID#2", "A(l)", {1, 0}, 0.0},          {"LIQUID#2", "B(l)", {0, 1}, 0.0},
                     {"A(s)", "A(s)", {1, 0}, -10000.0 + 10.0 * t}, {"B(s)", "B(s)", {0, 1}, -12000.0 + 10.0 * t}};
    return out;
}

// Ideal gas of Fe and Ni beside the ideal liquid of Fe, Ni and Cr at 2300 K and 1 bar: with the
// gas fraction y of Fe, the liquid fractions are K_i y_i, Cr takes the rest of the liquid, and
// the Ni balance fixes y.
Outcome gas_beside_ideal_liquid()
{
    const double t = 2300.0;
    const double rt = kR * t;
    const double g_fe_g = g_form(t, {400000.0, -60.0, -25.0, 0, 0, 0});
    const double g_ni_g = g_form(t, {420000.0, -55.0, -26.0, 0, 0, 0});
    const double g_fe_l = g_form(t, {-9000.0, 290.0, -46.0, 0, 0, 0});
    const double g_ni_l = g_form(t, {-11000.0, 270.0, -43.1, 0, 0, 0});
    const double g_cr_l = g_form(t, {-16000.0, 330.0, -50.0, 0, 0, 0});
    const double k_fe = std::exp((g_fe_g - g_fe_l) / rt);
    const double k_ni = std::exp((g_ni_g - g_ni_l) / rt);
    const double b_fe = 1.0, b_ni = 0.1, b_cr = 0.001;
    struct Split {
        double n_gas, n_liquid, x_cr;
    };
    auto split = [&](double y) {
        const double x_cr = 1.0 - k_fe * y - k_ni * (1.0 - y);
        const double n_liquid = b_cr / x_cr;
        return Split{(b_fe - n_liquid * k_fe * y) / y, n_liquid, x_cr};
    };
    const double y = bisect(
        [&](double y) {
            const Split s = split(y);
            return s.n_gas * (1.0 - y) + s.n_liquid * k_ni * (1.0 - y) - b_ni;
        },
        0.5, 0.99999);
    const Split s = split(y);
    Outcome out;
    out.present = {{"GAS", s.n_gas}, {"IDEAL_LIQUID", s.n_liquid}};
    const double mu_fe = g_fe_g + rt * std::log(y);
    const double mu_ni = g_ni_g + rt * std::log(1.0 - y);
    const double mu_cr = g_cr_l + rt * std::log(s.x_cr);
    out.gibbs_energy = b_fe * mu_fe + b_ni * mu_ni + b_cr * mu_cr;
    out.certified = {{"GAS", "Fe(g)", {1, 0, 0}, g_fe_g},          {"GAS", "Ni(g)", {0, 1, 0}, g_ni_g},
                     {"IDEAL_LIQUID", "Fe(l)", {1, 0, 0}, g_fe_l}, {"IDEAL_LIQUID", "Ni(l)", {0, 1, 0}, g_ni_l},
                     {"IDEAL_LIQUID", "Cr(l)", {0, 0, 1}, g_cr_l}};
    return out;
}

// The ionic liquid (A+1)(B-2, Va, B) beside A2B(s) at 500 K, A 0.8, B 0.2: A2B(s) takes the B,
// the A left over is the liquid's A+1:Va (stable against A(s) above 302 K). The liquid dissolves
// only traces of B, so the amounts hold to 1e-4.
Outcome compound_beside_ionic_liquid()
{
    const double t = 500.0;
    Outcome out;
    out.present = {{"A2B(s)", 0.2}, {"IONIC_LIQ", 0.4}};
    out.gibbs_energy = 0.2 * (-370000.0 + 25.0 * t) + 0.4 * (2100.0 - 6.95 * t);  // to the traces
    out.certified = {{"IONIC_LIQ", "A+1:B-2", {2, 1}, -330000.0 - 10.0 * t},
                     {"IONIC_LIQ", "A+1:Va", {1, 0}, 2100.0 - 6.95 * t},
                     {"IONIC_LIQ", "B", {0, 1}, 17500.0 - 24.2 * t},
                     {"GAS", "A(g)", {1, 0}, 76500.0 - 90.0 * t},
                     {"GAS", "A2(g)", {2, 0}, 107000.0 - 160.0 * t},
                     {"GAS", "B2(g)", {0, 2}, 168000.0 - 110.0 * t},
                     {"A(s)", "A(s)", {1, 0}, 0.0},
                     {"B(s)", "B(s)", {0, 1}, 0.0},
                     {"A2B(s)", "A2B(s)", {2, 1}, -370000.0 + 25.0 * t},
                     {"AB(s)", "AB(s)", {1, 1}, -215000.0 + 20.0 * t},
                     {"A2B3(s)", "A2B3(s)", {2, 3}, -460000.0 + 40.0 * t}};
    return out;
}

// The same file at 850.76 K, A 0.1123, B 0.9662 and a low pressure: A2B3(s) takes all A (A(g)
// and A2(g) stay traces) and the B beyond it evaporates as B2(g). The liquid with A2B3(s), what
// 1e-3 bar gives, lies above. mu_A follows from A2B3(s) and mu_B from the gas fractions summing
// to 1; the traces of A in the gas take their A from A2B3(s).
Outcome b2_gas_beside_a2b3(double p)
{
    const double t = 850.76;
    const double rt = kR * t;
    const double b_a = 0.1123, b_b = 0.9662;
    const double g_a = 76500.0 - 90.0 * t, g_a2 = 107000.0 - 160.0 * t, g_b2 = 168000.0 - 110.0 * t;
    const double g_a2b3 = -460000.0 + 40.0 * t;
    // For mu_B, mu_A from A2B3(s) and the fractions of the three gas species at pressure p.
    auto fractions = [&](double mu_b, double& y_a, double& y_a2, double& y_b2) {
        const double mu_a = 0.5 * (g_a2b3 - 3.0 * mu_b);
        y_a = std::exp((mu_a - g_a) / rt) / p;
        y_a2 = std::exp((2.0 * mu_a - g_a2) / rt) / p;
        y_b2 = std::exp((2.0 * mu_b - g_b2) / rt) / p;
    };
    // Pure B2(g) bounds mu_B from above; the A species stay far below y = 1 in this range.
    const double mu_b_pure_gas = 0.5 * (g_b2 + rt * std::log(p));
    const double mu_b = bisect(
        [&](double mu_b) {
            double y_a, y_a2, y_b2;
            fractions(mu_b, y_a, y_a2, y_b2);
            return y_a + y_a2 + y_b2 - 1.0;
        },
        mu_b_pure_gas - 2.0 * rt, mu_b_pure_gas);
    double y_a, y_a2, y_b2;
    fractions(mu_b, y_a, y_a2, y_b2);
    // B: 3 n_s + 2 y_b2 n_g = b_B; A: 2 n_s + (y_a + 2 y_a2) n_g = b_A.
    const double det = 3.0 * (y_a + 2.0 * y_a2) - 2.0 * 2.0 * y_b2;
    const double n_gas = (3.0 * b_a - 2.0 * b_b) / det;
    const double n_solid = (b_b - 2.0 * y_b2 * n_gas) / 3.0;
    Outcome out;
    out.present = {{"GAS", n_gas}, {"A2B3(s)", n_solid}};
    out.pressure = p;
    out.gibbs_energy = b_a * 0.5 * (g_a2b3 - 3.0 * mu_b) + b_b * mu_b;
    // The gas activities are partial pressures in bar, so the gas species keep their G at 1 bar.
    out.certified = {{"IONIC_LIQ", "A+1:B-2", {2, 1}, -330000.0 - 10.0 * t},
                     {"IONIC_LIQ", "A+1:Va", {1, 0}, 2100.0 - 6.95 * t},
                     {"IONIC_LIQ", "B", {0, 1}, 17500.0 - 24.2 * t},
                     {"GAS", "A(g)", {1, 0}, g_a},
                     {"GAS", "A2(g)", {2, 0}, g_a2},
                     {"GAS", "B2(g)", {0, 2}, g_b2},
                     {"A(s)", "A(s)", {1, 0}, 0.0},
                     {"B(s)", "B(s)", {0, 1}, 0.0},
                     {"A2B(s)", "A2B(s)", {2, 1}, -370000.0 + 25.0 * t},
                     {"AB(s)", "AB(s)", {1, 1}, -215000.0 + 20.0 * t},
                     {"A2B3(s)", "A2B3(s)", {2, 3}, g_a2b3}};
    return out;
}

std::vector<CertifiedConstituent> decomposition_system(double t)
{
    return {{"GAS", "B(g)", {0, 1}, 0.0}, {"A(s)", "A(s)", {1, 0}, 0.0}, {"AB(s)", "AB(s)", {1, 1}, -100000.0 + 80.0 * t}};
}

// AB(s) = A(s) + B(g) in 1 dm3 at 1000 K with 0.01 mol B beyond the A: the decomposition pressure
// exp(-(100000 - 80 T)/RT) = 0.0902 bar lies below what 0.01 mol of gas gives, P V = n R T, so
// all A is AB(s) and the excess B is the gas.
Outcome decomposition_with_excess_gas()
{
    const double t = 1000.0;
    Outcome out;
    out.present = {{"GAS", 0.01}, {"AB(s)", 1.0}};
    out.pressure = 0.01 * kR * t * 0.01;  // n R T / V in J/dm3, and 1 J/dm3 is 0.01 bar
    out.gibbs_energy = -100000.0 + 80.0 * t + 0.01 * kR * t * std::log(out.pressure);
    out.certified = decomposition_system(t);
    return out;
}

// The same at 1300 K: the decomposition pressure 1.448 bar is above what 0.01 mol gives, so the
// gas stands at that pressure beside both solids, n = P V / RT.
Outcome decomposition_at_its_pressure()
{
    const double t = 1300.0;
    const double p = std::exp(-(100000.0 - 80.0 * t) / (kR * t));
    const double n_gas = p * 1.0 / (0.01 * kR * t);
    Outcome out;
    out.present = {{"GAS", n_gas}, {"AB(s)", 1.01 - n_gas}, {"A(s)", n_gas - 0.01}};
    out.pressure = p;
    out.gibbs_energy = (1.01 - n_gas) * (-100000.0 + 80.0 * t) + n_gas * kR * t * std::log(p);
    out.certified = decomposition_system(t);
    return out;
}

// oversaturating_conditions.dat at 2254.32 K and 1.81065 bar, A 1.98033, B 0.00983498: the gas
// alone, A(g) and A2(g) at x(A2) = x(A)^2 P (2 G(A(g)) = G(A2(g))) with all the B as B(g). The
// liquid's lowest composition (x(B) 0.23) lies 0.065 RT above that gas's plane, A(s) 0.29 RT and
// AB(s) 1.0 RT. A fresh calculation failed with 701: a trial of the gas alone, short of the
// balance in B, took on the liquid, and each later trial that let the liquid vanish again was
// refused as a repeat of that gas.
std::vector<CertifiedConstituent> dimer_gas_system()
{
    return {{"GAS", "A(g)", {1, 0}, -5000.0},  {"GAS", "A2(g)", {2, 0}, -10000.0},       {"GAS", "B(g)", {0, 1}, 50000.0},
            {"LIQUID", "A(l)", {1, 0}, 0.0},   {"LIQUID", "B(l)", {0, 1}, 0.0},          {"A(s)", "A(s)", {1, 0}, -1000.0},
            {"B(s)", "B(s)", {0, 1}, -2000.0}, {"AB(s)", "AB(s)", {1, 1}, -30000.0, 5.0}};
}

Outcome dimer_gas_alone()
{
    const double t = 2254.322292;
    const double p = 1.81065;
    const double rt = kR * t;
    const double b_a = 1.9803300380401738;
    const double b_b = 0.009834980979913123;
    // The amount of A(g) that puts A2(g) at x(A)^2 P.
    const double n_a = bisect(
        [&](double n) {
            const double n_a2 = 0.5 * (b_a - n);
            const double total = n + n_a2 + b_b;
            return n_a2 / total - (n / total) * (n / total) * p;
        },
        1e-9, b_a);
    const double total = n_a + 0.5 * (b_a - n_a) + b_b;
    Outcome out;
    out.present = {{"GAS", total}};
    out.pressure = p;
    out.gibbs_energy = b_a * (-5000.0 + rt * std::log(n_a / total * p)) + b_b * (50000.0 + rt * std::log(b_b / total * p));
    out.certified = dimer_gas_system();
    return out;
}

const char* const kBundled = kBundledDataFile;

const Case kCases[] = {
    {"graphite_beside_gas", kBundled, 400.0, 0.0, {0.2, 1.0, 0.51}, graphite_beside_gas, 1e-7},
    {"liquid_beside_a", "eutectic_liquid_copies.dat", 900.0, 0.0, {0.99, 0.01}, liquid_beside_a, 1e-7},
    {"gas_beside_ideal_liquid", "gas_liquid_magnetic.dat", 2300.0, 0.0, {1.0, 0.1, 0.001}, gas_beside_ideal_liquid,
     1e-7},
    {"compound_beside_ionic_liquid", "ionic_liquid_compounds.dat", 500.0, 0.0, {0.8, 0.2},
     compound_beside_ionic_liquid, 1e-4},
    {"b2_gas_beside_a2b3_1e_5_bar", "ionic_liquid_compounds.dat", 850.76, 0.0, {0.1123, 0.9662},
     [] { return b2_gas_beside_a2b3(1e-5); }, 1e-7, 1e-5},
    {"b2_gas_beside_a2b3_1e_7_bar", "ionic_liquid_compounds.dat", 850.76, 0.0, {0.1123, 0.9662},
     [] { return b2_gas_beside_a2b3(1e-7); }, 1e-7, 1e-7},
    {"decomposition_with_excess_gas", "decomposition.dat", 1000.0, 1.0, {1.0, 1.01}, decomposition_with_excess_gas,
     1e-7},
    {"decomposition_at_its_pressure", "decomposition.dat", 1300.0, 1.0, {1.0, 1.01}, decomposition_at_its_pressure,
     1e-5},
    {"dimer_gas_alone", "oversaturating_conditions.dat", 2254.322292, 0.0, {1.9803300380401738, 0.009834980979913123},
     dimer_gas_alone, 1e-7, 1.81065},
};

class MissedPhaseEquilibria : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { close_all_units(); }
};

std::int32_t read_case_file(const std::string& file)
{
    return file.front() == '/' ? read_file(file, false) : read_ascii(file);
}

TEST_P(MissedPhaseEquilibria, ReportsTheStableAssemblage)
{
    const Case& c = GetParam();
    const Outcome expected = c.expected();
    start_clean();
    ASSERT_EQ(read_case_file(c.file), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    if (c.volume > 0.0) {
        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
    } else if (c.pressure != 1.0) {
        ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
    }
    for (std::size_t k = 0; k < c.incoming.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.incoming[k]), 0);
    }
    ASSERT_EQ(calculate(), 0);

    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    for (std::int32_t p = 1; p <= phases; ++p) {
        char name[29] = {};
        TQGNP(&p, name, 28, &info);
        std::string trimmed_name(name);
        trimmed_name.erase(trimmed_name.find_last_not_of(' ') + 1);
        double want = 0.0;
        for (const Expected& e : expected.present) {
            if (e.phase == trimmed_name) want = e.amount;
        }
        const double amount = result("A", p, 0);
        EXPECT_NEAR(amount, want, c.amount_tolerance * std::max(1.0, want)) << trimmed_name;
        if (want > 0.0) {
            EXPECT_NEAR(result("AC", p, 0), 1.0, 1e-6) << trimmed_name;
        } else {
            EXPECT_LE(result("AC", p, 0), 1.0 + kCertificateActivity) << trimmed_name;
        }
    }
    EXPECT_NEAR(result("P", 0, 0), expected.pressure, 1e-5 * expected.pressure);
    const double rt = kR * c.t;
    EXPECT_NEAR(result("G", 0, 0), expected.gibbs_energy, c.amount_tolerance * 10.0 * rt);
    expect_certificate(expected.certified, c.incoming, c.t);
    expect_end_members_not_below_potentials(expected.certified, c.incoming, c.t);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissedPhaseEquilibria, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// A few hundred calls on the A-rich side of the ionic liquid at 400 to 600 K, where the first
// step's addition test used to add B(s) beside the A-rich liquid: every one converges, keeps the
// mass balance and leaves no absent phase above activity 1.
TEST(IonicLiquidCompoundSweep, EveryCallOnTheARichSideIsCertified)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failures = 0;
    for (int call = 0; call < 300; ++call) {
        const double t = 400.0 + 200.0 * unit(random);
        const double a = 0.05 + 0.95 * unit(random);
        const double b = a * 0.5 * unit(random);  // more than two A per B
        const std::vector<double> incoming = {a, b};
        start_clean();
        ASSERT_EQ(read_ascii("ionic_liquid_compounds.dat"), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, a), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, b), 0);
        const std::int32_t info = calculate();
        EXPECT_EQ(info, 0) << "T " << t << " A " << a << " B " << b;
        if (info != 0) {
            ++failures;
            continue;
        }
        SCOPED_TRACE("T " + std::to_string(t) + " A " + std::to_string(a) + " B " + std::to_string(b));
        const Outcome reference = compound_beside_ionic_liquid();  // only its constituent list
        std::vector<CertifiedConstituent> system = reference.certified;
        // Those G were taken at 500 K; the same lines at this temperature.
        const double g[] = {-330000.0 - 10.0 * t, 2100.0 - 6.95 * t, 17500.0 - 24.2 * t, 76500.0 - 90.0 * t,
                            107000.0 - 160.0 * t, 168000.0 - 110.0 * t, 0.0, 0.0, -370000.0 + 25.0 * t,
                            -215000.0 + 20.0 * t, -460000.0 + 40.0 * t};
        for (std::size_t i = 0; i < system.size(); ++i) system[i].g_a = g[i];
        expect_certificate(system, incoming, t);
        expect_end_members_not_below_potentials(system, incoming, t);
    }
    EXPECT_EQ(failures, 0);
    close_all_units();
}

// Random temperatures (300 to 3000 K), pressures (0.001 to 100 bar) and amounts over the bundled
// file and the fixtures that used to give 701 or a missed phase: every call converges, keeps the
// mass balance, reports each present phase at activity 1 and no absent phase above 1.
struct SweptFile {
    const char* file;
    int components;
};

TEST(RandomConditionsSweep, NoFailureAndNoAbsentPhaseAboveActivityOne)
{
    const SweptFile files[] = {{kBundled, 3},
                               {"eutectic_liquid_copies.dat", 2},
                               {"gas_liquid_magnetic.dat", 3},
                               {"ionic_liquid_compounds.dat", 2},
                               {"decomposition.dat", 2}};
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const SweptFile& f : files) {
        for (int call = 0; call < 40; ++call) {
            const double t = 300.0 + 2700.0 * unit(random);
            const double p = std::pow(10.0, -3.0 + 5.0 * unit(random));
            std::vector<double> incoming;
            for (int k = 0; k < f.components; ++k) incoming.push_back(0.01 + unit(random));
            std::string label = std::string(f.file) + " T " + std::to_string(t) + " P " + std::to_string(p);
            for (double b : incoming) label += " " + std::to_string(b);
            SCOPED_TRACE(label);
            start_clean();
            ASSERT_EQ(read_case_file(f.file), 0);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(set_condition("P", 0, 0, p), 0);
            for (int k = 0; k < f.components; ++k) ASSERT_EQ(set_condition("IA", 0, k + 1, incoming[k]), 0);
            ASSERT_EQ(calculate(), 0);
            std::int32_t phases = 0;
            std::int32_t info = 0;
            TQNOP(&phases, &info);
            std::vector<double> balance(incoming.size(), 0.0);
            for (std::int32_t ph = 1; ph <= phases; ++ph) {
                const double amount = result("A", ph, 0);
                const double activity = result("AC", ph, 0);
                if (amount > 0.0) {
                    EXPECT_NEAR(activity, 1.0, kCertificateActivity) << "phase " << ph;
                } else {
                    EXPECT_LE(activity, 1.0 + kCertificateActivity) << "phase " << ph;
                }
                std::int32_t constituents = 0;
                TQNOPC(&ph, &constituents, &info);
                for (std::int32_t c = 1; c <= constituents; ++c) {
                    double stoichiometry[8] = {};
                    double mass = 0.0;
                    TQSTPC(&ph, &c, stoichiometry, &mass, &info);
                    const double n = result("A", ph, c);
                    for (std::size_t k = 0; k < balance.size(); ++k) balance[k] += n * stoichiometry[k];
                }
            }
            double total = 0.0;
            for (double b : incoming) total += b;
            for (std::size_t k = 0; k < balance.size(); ++k) {
                EXPECT_NEAR(balance[k], incoming[k], kCertificateMass * total) << "component " << k + 1;
            }
        }
    }
    close_all_units();
}

}  // namespace
}  // namespace qv::testing
