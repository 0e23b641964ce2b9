// Equilibria with an aqueous phase against closed forms on the molality scale, calculated through
// TQCE and checked from TQGETR: a gas dissolving in ideal water (Henry's law with the water's
// vapour), a salt saturating a Pitzer solution and the ion product of water.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::expect_certificate;
using testing::load;
using testing::read_certified_state;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

using Constituent = testing::CertifiedConstituent;
using State = testing::CertifiedState;

constexpr double kR = 8.31451;                       // J/(mol K), the gas constant of the core
constexpr double kSolventFactor = 1000.0 / 18.0153;  // mol of water per kg

// G of the whole system equals sum n mu, mu = g + RT ln a, over every constituent.
void expect_gibbs_energy_is_sum_of_potentials(const std::vector<Constituent>& system, double t)
{
    const State s = read_certified_state(system);
    double sum = 0.0;
    for (std::size_t i = 0; i < system.size(); ++i) {
        if (s.amount[i] > 0.0) sum += s.amount[i] * (system[i].g_a + system[i].g_b * t + kR * t * std::log(s.activity[i]));
    }
    EXPECT_NEAR(result("G"), sum, 1e-9 * std::fabs(sum));
}

// 1 kg of water and 0.5 mol CO2 at 298.15 K and 1 bar. With K_H = exp(-(g_aq - g_gas)/RT) and
// p_w = exp(-(g_vap - g_liq)/RT), ideal solutes give m = y P K_H and a_w = exp(-m/F_s), and the
// gas holds y_w = a_w p_w / P, so y + y_w = 1 fixes y by bisection; the two mass balances then
// give the amounts of liquid water and gas. The same holds for water of a user model, which the
// shipped hooks leave ideal on the molality scale.
class GasSolubility : public ::testing::TestWithParam<const char*> {};

TEST_P(GasSolubility, GasDissolvesAsHenrysLawSays)
{
    const std::vector<Constituent> system = {
        {"GAS", "H2O", {1.0, 0.0}, -228570.0},
        {"GAS", "CO2", {0.0, 1.0}, -394360.0},
        {"AQUEOUS", "H2O", {1.0, 0.0}, -237140.0},
        {"AQUEOUS", "CO2(aq)", {0.0, 1.0}, -385980.0},
    };
    const double t = 298.15;
    const double p = 1.0;
    const std::vector<double> input = {kSolventFactor, 0.5};
    load(GetParam());
    set_incoming_amounts(input);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    ASSERT_EQ(calculate(), 0);

    const double rt = kR * t;
    const double henry = std::exp(-(-385980.0 + 394360.0) / rt);
    const double vapour = std::exp(-(-228570.0 + 237140.0) / rt);
    const auto gap = [&](double y) { return y + std::exp(-y * p * henry / kSolventFactor) * vapour / p - 1.0; };
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (gap(mid) < 0.0 ? lo : hi) = mid;
    }
    const double y = 0.5 * (lo + hi);
    const double m = y * p * henry;
    const double y_w = 1.0 - y;
    // n_w + n_g y_w = H2O, m n_w / F_s + n_g y = CO2.
    const double det = y - y_w * m / kSolventFactor;
    const double n_w = (input[0] * y - y_w * input[1]) / det;
    const double n_g = (input[1] - m / kSolventFactor * input[0]) / det;

    const State s = read_certified_state(system);
    EXPECT_NEAR(s.amount[0], n_g * y_w, 1e-8);
    EXPECT_NEAR(s.amount[1], n_g * y, 1e-8);
    EXPECT_NEAR(s.amount[2], n_w, 1e-7);
    EXPECT_NEAR(s.amount[3], m * n_w / kSolventFactor, 1e-9);
    // The dissolved gas's activity is its molality; the water's is exp(-m / F_s).
    EXPECT_NEAR(s.activity[3], m, 1e-7 * m);
    EXPECT_NEAR(s.activity[2], std::exp(-m / kSolventFactor), 1e-9);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[2], 1.0, 1e-12);
    expect_certificate(system, input, t);
    expect_gibbs_energy_is_sum_of_potentials(system, t);
}

INSTANTIATE_TEST_SUITE_P(Water, GasSolubility, ::testing::Values("aqueous_gas_solubility.dat", "user_aqueous_gas_solubility.dat"),
                         [](const auto& info) { return info.index == 0 ? std::string("ideal") : std::string("user_model"); });

// Na+ and Cl- from 8 mol of a salt in 1 kg of water at 298.15 K: the solid stays, and the
// saturated molality m solves ln m + ln gamma+-(m) = (g_s - g_Na - g_Cl) / (2RT), with the
// textbook single-salt expression (beta0 0.0765, beta1 0.2664 with alpha 2, C-phi 0.00127):
//   ln gamma+- = f_g + m [2 b0 + (2 b1 / (4 m)) (1 - (1 + 2 s - 2 m) exp(-2 s))] + 1.5 m^2 C,
//   f_g = -A [s / (1 + 1.2 s) + (2 / 1.2) ln(1 + 1.2 s)], s = sqrt(m),
// A being the Debye-Hueckel parameter of water the calculation used; and the water's
// ln a = -2 m phi / F_s with phi = 1 - A s / (1 + 1.2 s) + m (b0 + b1 exp(-2 s)) + m^2 C.
TEST(AqueousEquilibria, SaltSaturatesAPitzerSolution)
{
    const std::vector<Constituent> system = {
        {"AQUEOUS", "H2O", {1.0, 0.0, 0.0}, -237140.0},
        {"AQUEOUS", "Na[+]", {0.0, 1.0, 0.0}, -261905.0},
        {"AQUEOUS", "Cl[-]", {0.0, 0.0, 1.0}, -131228.0},
        {"NaCl(s)", "NaCl(s)", {0.0, 1.0, 1.0}, -384138.0},
    };
    const double t = 298.15;
    const std::vector<double> input = {kSolventFactor, 8.0, 8.0};
    load("aqueous_salt_saturation.dat");
    set_incoming_amounts(input);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);

    const double a = reference_state_data.debye_hueckel_slope;
    ASSERT_NEAR(a, 0.3915, 1e-3);
    const double b0 = 0.0765;
    const double b1 = 0.2664;
    const double c = 0.00127;
    const auto ln_gamma = [&](double m) {
        const double s = std::sqrt(m);
        const double f = -a * (s / (1.0 + 1.2 * s) + (2.0 / 1.2) * std::log(1.0 + 1.2 * s));
        return f + m * (2.0 * b0 + (2.0 * b1 / (4.0 * m)) * (1.0 - (1.0 + 2.0 * s - 2.0 * m) * std::exp(-2.0 * s))) +
               1.5 * m * m * c;
    };
    const double target = (-384138.0 + 261905.0 + 131228.0) / (2.0 * kR * t);
    double lo = 0.1;
    double hi = 8.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (std::log(mid) + ln_gamma(mid) < target ? lo : hi) = mid;
    }
    const double m = 0.5 * (lo + hi);
    const double s = std::sqrt(m);
    const double phi = 1.0 - a * s / (1.0 + 1.2 * s) + m * (b0 + b1 * std::exp(-2.0 * s)) + m * m * c;

    const State st = read_certified_state(system);
    const int aqueous = 2;  // the empty gas slot comes first
    EXPECT_NEAR(st.amount[0], kSolventFactor, 1e-9);
    EXPECT_NEAR(st.amount[1], m, 1e-7);
    EXPECT_NEAR(st.amount[2], m, 1e-7);
    EXPECT_NEAR(st.amount[3], 8.0 - m, 1e-7);
    EXPECT_NEAR(std::log(st.activity[1]), std::log(m) + ln_gamma(m), 1e-7);
    EXPECT_NEAR(std::log(st.activity[0]), -2.0 * m * phi / kSolventFactor, 1e-8);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[aqueous], phi, 1e-7);
    EXPECT_NEAR(reference_state_data.ionic_strength[aqueous], m, 1e-7);
    expect_certificate(system, input, t);
    expect_gibbs_energy_is_sum_of_potentials(system, t);
}

// aqueous_water.dat's Na-Cl pair term falls with pressure and turns negative below about 0.45
// bar. There its excess G, 2 v m(Na) m(Cl) per kg of water, goes like -1/x(water) as the water
// leaves, so the aqueous phase has compositions below every plane and no state is an equilibrium:
// a continuation that reaches a brine far below the fresh result has found a point lower down a
// descent with no end, not the lowest state.
class AqueousPairTerm : public ::testing::Test {
protected:
    static constexpr double kT = 538.76151855013552;
    const std::vector<double> input = {0.0041644714841426733, 0.99583552851585733, 0.99583552851585733};

    static void start(double t, double p, const std::vector<double>& amounts, bool salt = true)
    {
        load("aqueous_water.dat");
        if (!salt) {
            std::int32_t q = testing::phase_index("NaCl");
            std::int32_t info = 0;
            TQCSP(&q, "ELIMINATED", 10, &info);
            ASSERT_EQ(info, 0);
        }
        set_incoming_amounts(amounts);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    }

    static double water_fraction()
    {
        const std::int32_t aqueous = testing::phase_index("AQUEOUS");
        return result("A", aqueous, 1) / result("A", aqueous);
    }

    // G of the aqueous phase alone holding the input with only `keep` of its water.
    double brine(double p, double keep) const
    {
        start(kT, p, {keep * input[0], input[1], input[2]}, false);
        EXPECT_EQ(calculate(), 0) << keep;
        return result("G");
    }

    // How far (RT per mole) that brine lies below the plane of the potentials mu.
    double depth(double p, double keep, const std::vector<double>& mu) const
    {
        const double g = brine(p, keep);
        const double plane = keep * input[0] * mu[0] + input[1] * mu[1] + input[2] * mu[2];
        return (plane - g) / (testing::kCertificateR * kT * (keep * input[0] + input[1] + input[2]));
    }
};

// The sweep's deepest case, at 0.0683 bar: the fresh result holds pure water beside the salt, a
// continuation from 150 K below a brine of all of it 4467 RT lower. Neither is an equilibrium:
// the brine with a thousandth of the water lies below both planes, and the brine's own G drops
// tenfold with each tenfold cut of its water (G = G0 + c/w); once split, into that brine with
// half the water and a pure-water part, the continued brine itself is 4501 RT higher.
TEST_F(AqueousPairTerm, BelowItsSignChangeNeitherResultIsTheLowestState)
{
    const double p = 0.068298739316022969;
    const double rt = testing::kCertificateR * kT;
    start(kT, p, input);
    ASSERT_EQ(calculate(), 0);
    testing::expect_general_certificate(input, kT);
    const double fresh = result("G");
    const std::vector<double> mu_fresh = testing::component_potentials(3);
    EXPECT_NEAR(water_fraction(), 1.0, 1e-6);

    start(kT - 150.0, p, input);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(calculate(true), 0);
    testing::expect_general_certificate(input, kT);
    const double continued = result("G");
    const std::vector<double> mu_continued = testing::component_potentials(3);
    EXPECT_NEAR(water_fraction(), 0.0020866, 1e-6);
    EXPECT_NEAR((fresh - continued) / rt, 4467.2, 0.1);

    EXPECT_GT(depth(p, 1e-3, mu_fresh), 1e6);
    EXPECT_GT(depth(p, 1e-3, mu_continued), 1e3);
    const double g1 = brine(p, 1e-1);
    const double g2 = brine(p, 1e-2);
    const double g3 = brine(p, 1e-3);
    EXPECT_NEAR((g3 - g2) / (g2 - g1), 10.0, 1e-3);
    EXPECT_NEAR(brine(p, 1.0), continued, 1e-6 * rt);
    const double split = brine(p, 0.5) + [&] {
        start(kT, p, {0.5 * input[0], 0.0, 0.0}, false);
        EXPECT_EQ(calculate(), 0);
        return result("G");
    }();
    EXPECT_NEAR((continued - split) / rt, 4501.0, 0.1);
}

// At 1 bar the pair term is positive: the brine with a thousandth of the water lies far above the
// plane, and the continuation from 150 K below returns to the fresh result.
TEST_F(AqueousPairTerm, AboveItsSignChangeTheFreshResultIsTheLowest)
{
    const double p = 1.0;
    start(kT, p, input);
    ASSERT_EQ(calculate(), 0);
    testing::expect_general_certificate(input, kT);
    const double fresh = result("G");
    EXPECT_NEAR(water_fraction(), 1.0, 1e-6);
    EXPECT_LT(depth(p, 1e-3, testing::component_potentials(3)), -1e3);

    start(kT - 150.0, p, input);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(calculate(true), 0);
    testing::expect_general_certificate(input, kT);
    EXPECT_NEAR(result("G"), fresh, 1e-9 * std::fabs(fresh));
}

// Pure water at 298.15 K: H2O = H+ + OH- with K = exp(-(g_H + g_OH - g_w)/RT) = 1.0e-14; ideal
// ions and charge balance give m^2 = K a_w with a_w = exp(-2m/F_s), solved by iteration, and
// pH = -log10 m. The electron stays a pure phase far above the stable assemblage.
TEST(AqueousEquilibria, WaterDissociatesToItsIonProduct)
{
    const std::vector<Constituent> system = {
        {"AQUEOUS", "H2O", {2.0, 1.0, 0.0}, -237140.0},
        {"AQUEOUS", "H[+]", {1.0, 0.0, -1.0}, 0.0},
        {"AQUEOUS", "OH[-]", {1.0, 1.0, 1.0}, -157220.0},
        {"e-(s)", "e-(s)", {0.0, 0.0, 1.0}, 1e6},
    };
    const double t = 298.15;
    const std::vector<double> input = {2.0 * kSolventFactor, kSolventFactor, 0.0};
    load("aqueous_water_ions.dat");
    set_incoming_amounts(input);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);

    const double k = std::exp(-(-157220.0 + 237140.0) / (kR * t));
    double m = std::sqrt(k);
    for (int i = 0; i < 20; ++i) m = std::sqrt(k * std::exp(-2.0 * m / kSolventFactor));
    const State s = read_certified_state(system);
    // n_w + n_H+ = n(O); the ions' molality is n_H+ F_s / n_w. The trace ions to the relative
    // precision the certificate asks of their potentials.
    const double n_w = kSolventFactor / (1.0 + m / kSolventFactor);
    EXPECT_NEAR(s.amount[1], m * n_w / kSolventFactor, 1e-5 * m);
    EXPECT_NEAR(s.amount[2], m * n_w / kSolventFactor, 1e-5 * m);
    EXPECT_NEAR(result("PH", testing::phase_index("AQUEOUS")), -std::log10(m), 5e-6);
    expect_certificate(system, input, t);
    expect_gibbs_energy_is_sum_of_potentials(system, t);
}


// Without water an aqueous phase holds nothing: the molalities of its solutes have no bound as the
// water goes to 0. A calculation beside that face raises the water a little for its potential, and
// once reported such a brine (a molality of 3e11, INFO 0). Amounts that only solutes could hold
// have no equilibrium; a gas that holds them keeps them, at G = n g(CO2) of the pure gas at 1 bar.
// Na and Cl in equal amounts only the salt holds: the salt alone, G = n g(NaCl), though no phase
// holds a little more of either. Then only mu(Na) + mu(Cl) is fixed, and no phase bounds their
// split: neither is reported (606), and the certificate is read on the salt's own composition.
struct DryCase {
    const char* name;
    const char* file;
    double temperature;
    std::vector<double> amounts;
    const char* eliminated;  // a phase left out, or nullptr
    std::int32_t info;
    const char* holder = nullptr;  // the phase that holds the amounts
    double holder_amount = 0.0;    // mol of it
    bool open_potentials = false;  // the phases fix only a combination of the potentials
};

// Molar G of the phases the cases end in, J/mol, from the data-files' coefficients.
double holder_gibbs_energy(const std::string& holder, double t)
{
    if (holder == "NaCl") return -410000.0 + 70.0 * t - 50.0 * t * std::log(t);
    if (holder == "e-(s)") return -0.5 * 1e6;  // the electron carrier counts -1/2 of its datum
    return -394360.0;                          // CO2(g) at 1 bar
}

// Mass balance over every constituent, the open potentials not reported, the holder's partial G
// equal to its own (its composition is the only one the fixed combination prices), G = n mu, and
// every other phase absent at activity at most 1.
void expect_certificate_on_the_holders_composition(const DryCase& c, double g)
{
    const std::int32_t holder = testing::phase_index(c.holder);
    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    std::vector<double> balance(c.amounts.size(), 0.0);
    for (std::int32_t p = 1; p <= phases; ++p) {
        std::int32_t constituents = 0;
        TQNOPC(&p, &constituents, &info);
        for (std::int32_t k = 1; k <= constituents; ++k) {
            const std::vector<double> b = testing::constituent_stoichiometry(p, k, c.amounts.size());
            const double n = result("A", p, k);
            for (std::size_t m = 0; m < balance.size(); ++m) balance[m] += n * b[m];
        }
        if (p == holder) continue;
        EXPECT_EQ(result("A", p), 0.0) << p;
        EXPECT_LE(result("AC", p), 1.0 + testing::kCertificateActivity) << p;
    }
    for (std::size_t m = 0; m < balance.size(); ++m) EXPECT_NEAR(balance[m], c.amounts[m], testing::kCertificateMass) << m;
    const double molar = result("GM", holder, 1);
    EXPECT_NEAR(molar, holder_gibbs_energy(c.holder, c.temperature), 1e-9 * std::fabs(molar));
    EXPECT_NEAR(g, c.holder_amount * molar, 1e-9 * std::fabs(g));
    for (std::int32_t m = 2; m <= 3; ++m) {
        double mu = 0.0;
        const std::int32_t system = 0;
        TQGETR("MU", 2, &system, &m, &mu, &info);
        EXPECT_EQ(info, 606) << "component " << m;
    }
}

class WithoutWater : public ::testing::TestWithParam<DryCase> {};

TEST_P(WithoutWater, AnAqueousPhaseHoldsNothing)
{
    const DryCase& c = GetParam();
    load(c.file);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    if (c.eliminated != nullptr) {
        std::int32_t p = testing::phase_index(c.eliminated);
        std::int32_t info = 0;
        TQCSP(&p, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0);
    }
    ASSERT_EQ(calculate(), c.info);
    if (c.info != 0) return;
    EXPECT_EQ(result("A", testing::phase_index("AQUEOUS")), 0.0);
    EXPECT_NEAR(result("A", testing::phase_index(c.holder)), c.holder_amount, 1e-9 * c.holder_amount);
    const double g = c.holder_amount * holder_gibbs_energy(c.holder, c.temperature);
    EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g));
    if (!c.open_potentials) {
        testing::expect_general_certificate(c.amounts, c.temperature);
        return;
    }
    expect_certificate_on_the_holders_composition(c, g);
}

INSTANTIATE_TEST_SUITE_P(
    Dry, WithoutWater,
    ::testing::Values(
        DryCase{"salt_beyond_its_compound", "aqueous_water.dat", 331.05, {0.0, 1.0, 1.5}, nullptr, 705},
        DryCase{"salt_beyond_its_compound_eliminated", "aqueous_water.dat", 331.05, {0.0, 1.0, 1.5}, "AQUEOUS", 705},
        DryCase{"salt_alone", "aqueous_water.dat", 331.05, {0.0, 1.0, 1.0}, nullptr, 0, "NaCl", 1.0, true},
        DryCase{"salt_alone_twice", "aqueous_water.dat", 331.05, {0.0, 2.0, 2.0}, nullptr, 0, "NaCl", 2.0, true},
        DryCase{"salt_alone_eliminated", "aqueous_water.dat", 331.05, {0.0, 1.0, 1.0}, "AQUEOUS", 0, "NaCl", 1.0, true},
        DryCase{"dissolved_gas_alone", "aqueous_gas_solubility.dat", 298.15, {0.0, 0.5}, "GAS", 704},
        DryCase{"gas_beside", "aqueous_gas_solubility.dat", 298.15, {0.0, 0.5}, nullptr, 0, "GAS", 0.5},
        // H, O and charge: amounts of OH- alone, or beside the electron carrier,
        // leave water no room though no component is at 0.
        DryCase{"hydroxide_alone", "aqueous_water_ions.dat", 298.15, {1.0, 1.0, 1.0}, nullptr, 705},
        DryCase{"hydroxide_hot", "aqueous_water_ions.dat", 900.0, {1.0, 1.0, 1.0}, nullptr, 705},
        DryCase{"hydroxide_beside_the_carrier", "aqueous_water_ions.dat", 298.15, {0.585, 0.585, 1.0}, nullptr, 705},
        DryCase{"hydrogen_ion_alone", "aqueous_water_ions.dat", 298.15, {1.0, 0.0, -1.0}, nullptr, 705},
        DryCase{"carrier_alone", "aqueous_water_ions.dat", 298.15, {0.0, 0.0, 1.0}, nullptr, 0, "e-(s)", 1.0}),
    [](const ::testing::TestParamInfo<DryCase>& info) { return std::string(info.param.name); });

// The electron carrier counts -(G + RT ln P)/2: its volume is dG/dP = -RT/(2P), a gas's term,
// at every pressure, though a condensed phase's difference steps by half of P below 20 bar and by
// 10 bar below 1000 bar (which gave ln 3 / 1 and ln(34.05/14.05) 24.05/20 times the volume).
TEST(ElectronCarrier, VolumeIsThePressureDerivativeOfItsLogarithm)
{
    const double t = 557.2;
    const std::vector<double> amounts = {0.0, 0.0, 0.85};
    for (double p : {0.2, 1.0, 24.05, 400.0, 2000.0}) {
        SCOPED_TRACE(::testing::Message() << p << " bar");
        load("aqueous_water_ions.dat");
        set_incoming_amounts(amounts);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        ASSERT_EQ(calculate(), 0);
        testing::expect_general_certificate(amounts, t);
        const double molar_g = -0.5 * (1e6 + kR * t * std::log(p));  // J/mol
        const double molar_v = -0.5 * kR * t / p * 0.01;             // dm3/mol: 1 J/bar = 0.01 dm3
        EXPECT_NEAR(result("G"), 0.85 * molar_g, 1e-9 * std::fabs(molar_g));
        const std::int32_t carrier = testing::phase_index("e-(s)");
        EXPECT_NEAR(result("VM", carrier, 1), molar_v, 1e-6 * std::fabs(molar_v));
        EXPECT_NEAR(result("V"), 0.85 * molar_v, 1e-6 * std::fabs(molar_v));
    }
}

// Water with H+ and OH- from amounts H = 2 O - E (E the charge component), which hold no
// electron carrier: n(OH-) = E + n(H+), n(H2O) = O - E - n(H+). Ideal on the molality scale,
// m(H+) m(OH-) = K a_w with K = exp(-(g_OH - g_w)/RT) and ln a_w = -(m(H+) + m(OH-)) / F_s, F_s
// from the file's masses; G = sum n mu, mu of a solute g + RT ln m.
struct IonAmounts {
    double water = 0.0;
    double hydrogen = 0.0;
    double hydroxide = 0.0;
    double g = 0.0;
};

IonAmounts water_and_its_ions(const std::vector<double>& b, double t)
{
    const double f = 1000.0 / (2.0 * 1.00794 + 15.9994);
    const double rt = kR * t;
    const double k = std::exp(-(-157220.0 + 237140.0) / rt);
    IonAmounts n;
    double ln_water = 0.0;
    for (int i = 0; i < 100; ++i) {
        n.water = b[1] - b[2] - n.hydrogen;
        const double c = b[2] * f / n.water;  // m(OH-) less m(H+)
        ln_water = -(2.0 * n.hydrogen * f / n.water + c) / f;
        const double ka = k * std::exp(ln_water);
        n.hydrogen = 2.0 * ka / (c + std::sqrt(c * c + 4.0 * ka)) * n.water / f;
    }
    n.water = b[1] - b[2] - n.hydrogen;
    n.hydroxide = b[2] + n.hydrogen;
    n.g = n.water * (-237140.0 + rt * ln_water) + n.hydroxide * (-157220.0 + rt * std::log(n.hydroxide * f / n.water));
    if (n.hydrogen > 0.0) n.g += n.hydrogen * rt * std::log(n.hydrogen * f / n.water);
    return n;
}

void expect_water_and_its_ions(const std::vector<double>& b, double t)
{
    const IonAmounts n = water_and_its_ions(b, t);
    const std::int32_t aqueous = testing::phase_index("AQUEOUS");
    EXPECT_NEAR(result("A", aqueous, 1), n.water, 1e-9 * n.water);
    EXPECT_NEAR(result("A", aqueous, 2), n.hydrogen, 1e-6 * n.hydrogen);
    EXPECT_NEAR(result("A", aqueous, 3), n.hydroxide, 1e-9 * n.hydroxide + 1e-12);
    EXPECT_NEAR(result("G"), n.g, 1e-9 * std::fabs(n.g));
    testing::expect_general_certificate(b, t);
}

struct RoomCase {
    const char* name;
    std::vector<double> amounts;
};

class WaterWithRoom : public ::testing::TestWithParam<RoomCase> {};

// Pure water, and amounts a hair and a little off the face of OH- alone: the water they leave
// room for holds the phase, at the closed form, with no phase below the plane.
TEST_P(WaterWithRoom, HoldsTheWaterTheAmountsLeave)
{
    const RoomCase& c = GetParam();
    const double t = 298.15;
    load("aqueous_water_ions.dat");
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);
    expect_water_and_its_ions(c.amounts, t);
    const std::vector<double> mu = testing::component_potentials(3);
    testing::expect_no_phase_below({c.name, "aqueous_water_ions.dat", t, 1.0, c.amounts}, mu);
}

INSTANTIATE_TEST_SUITE_P(Ions, WaterWithRoom,
                         ::testing::Values(RoomCase{"water", {2.0, 1.0, 0.0}}, RoomCase{"one_percent_water", {1.01, 1.0, 0.99}},
                                           RoomCase{"ten_percent_water", {1.1, 1.0, 0.9}},
                                           RoomCase{"a_millionth_of_water", {1.000001, 1.0, 0.999999}}),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// A continuation from a state with water onto the face of OH- alone once carried the aqueous
// phase on (INFO 0, off the plane): it ends as the fresh calculation does, and continued off the
// face again it takes the phase back.
TEST(AqueousEquilibria, AContinuationOntoTheFaceOfHydroxideAloneEndsWithNoEquilibrium)
{
    const double t = 298.15;
    const std::vector<double> near = {1.01, 1.0, 0.99};
    const std::vector<double> further = {1.1, 1.0, 0.9};
    load("aqueous_water_ions.dat");
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    set_incoming_amounts(near);
    ASSERT_EQ(calculate(), 0);
    set_incoming_amounts({1.0, 1.0, 1.0});
    EXPECT_EQ(calculate(true), 705);
    set_incoming_amounts(further);
    ASSERT_EQ(calculate(true), 0);
    expect_water_and_its_ions(further, t);
}

}  // namespace
}  // namespace qv
