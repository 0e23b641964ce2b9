// Aqueous solutions against closed forms worked out independently: the Debye-Hueckel forms, the
// textbook expressions of a single salt in the Pitzer equations, the unsymmetrical-mixing terms
// from reference values of J0 and J1, and the J integrals themselves.
#include "data/loaded_system.hpp"
#include "models/aqueous_model.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/unsymmetrical_mixing_integrals.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/aqueous_fixture.hpp"
#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class AqueousModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(298.15);
    }

    // Amounts for one kilogram of water: the solutes' amounts are their molalities.
    static std::vector<double> per_kilogram(std::initializer_list<double> molalities)
    {
        std::vector<double> n{kWaterSolventFactor};
        n.insert(n.end(), molalities);
        return n;
    }

    // ln gamma of solute k (1-based after the solvent) at molality m, the standard potentials being 0.
    static double ln_gamma(const PhaseValues& v, std::size_t k, double m) { return v.mu[k] - std::log(m); }
};

// J0 and J1 against the Chebyshev column of the reference table (values of the same published
// coefficients in double precision), and within the approximation's error (1e-9 for J0) of the
// quadrature.
TEST(MixingIntegrals, MatchReferenceValues)
{
    struct Row {
        double x, j0_exact, j0, j1_exact, j1;
    };
    const Row rows[] = {
        {0.0001, 1.465263407180e-08, 1.490146062099740e-08, 2.764001882932e-04, 2.762841879237754e-04},
        {0.001, 1.082541677267e-06, 1.082787801198748e-06, 1.999451546804e-03, 1.999472799778468e-03},
        {0.01, 7.057943096958e-05, 7.057967736601167e-05, 1.251517449608e-02, 1.251517743874864e-02},
        {0.1, 3.602732728594e-03, 3.602732962861399e-03, 5.859587332885e-02, 5.859587284622181e-02},
        {0.5, 4.350813778959e-02, 4.350813803602160e-02, 1.271497774134e-01, 1.271497772230019e-01},
        {1.0, 1.164372170645e-01, 1.164372172936425e-01, 1.605269530749e-01, 1.605269513004780e-01},
        {1.5, 2.016321984090e-01, 2.016321986625209e-01, 1.787661406510e-01, 1.787661392218804e-01},
        {2.0, 2.941607828045e-01, 2.941607827147974e-01, 1.906055181962e-01, 1.906055188182396e-01},
        {5.0, 9.203538788881e-01, 9.203538786002897e-01, 2.202490851945e-01, 2.202490852439291e-01},
        {10.0, 2.063284228772e+00, 2.063284229429750e+00, 2.342068268313e-01, 2.342068267691505e-01},
        {100.0, 2.423861515329e+01, 2.423861515309299e+01, 2.489059836912e-01, 2.489059836754618e-01},
        {1000.0, 2.490710070661e+02, 2.490710070660875e+02, 2.499583952685e-01, 2.499583952670228e-01},
    };
    for (const Row& r : rows) {
        const MixingIntegrals j = compute_mixing_integrals(r.x);
        EXPECT_NEAR(j.j0, r.j0, 1e-13 * std::max(1.0, std::fabs(r.j0))) << "x = " << r.x;
        EXPECT_NEAR(j.j1, r.j1, 1e-12 * std::max(1.0, std::fabs(r.j1))) << "x = " << r.x;
        EXPECT_NEAR(j.j0, r.j0_exact, 1e-9) << "x = " << r.x;
        EXPECT_NEAR(j.j1, r.j1_exact, r.x < 1e-3 ? 2e-7 : 3e-8) << "x = " << r.x;
    }
    const MixingIntegrals zero = compute_mixing_integrals(0.0);
    EXPECT_EQ(zero.j0, 0.0);
    EXPECT_EQ(zero.j1, 0.0);
}

// 0.2 mol/kg of a 2:1 chloride and 0.1 mol/kg of a neutral solute, I = 0.6. ln gamma_i = z_i^2 f(I)
// with f = 3A (0.3 I - sqrt(I)/(1 + sqrt(I))) (Davies) or -3A sqrt(I)/(1 + 1.5 sqrt(I)) (extended);
// phi from sum m (phi - 1) = 2 I f(I) - 2 integral_0^I f, integrated numerically:
//   f = 3*A*(0.3*I - s/(1+s)) -> -0.3012494700603056, phi 0.9666374707063228
//   f = -3*A*s/(1+1.5*s)       -> -0.42081774850250797, phi 0.8435317004938215   (A = 0.3915)
TEST_F(AqueousModel, DebyeHueckelFormsMatchTheirFormulas)
{
    struct Form {
        const char* model;
        double f;
        double phi;
    };
    const Form forms[] = {{" IDDZ ", -0.3012494700603056, 0.9666374707063228},
                          {" HTDZ ", -0.3012494700603056, 0.9666374707063228},
                          {" SITZ ", -0.42081774850250797, 0.8435317004938215}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.model);
        reset_model_records();
        set_state(298.15);
        const int p = add_aqueous_phase(form.model, {2.0, -1.0, 0.0});
        reference_state_data.debye_hueckel_slope = 0.3915;
        const PhaseValues v = evaluate_phase(p, per_kilogram({0.2, 0.4, 0.1}));
        ASSERT_EQ(v.status, ModelStatus::ok);
        EXPECT_NEAR(ln_gamma(v, 1, 0.2), 4.0 * form.f, 1e-13);
        EXPECT_NEAR(ln_gamma(v, 2, 0.4), form.f, 1e-13);
        EXPECT_NEAR(ln_gamma(v, 3, 0.1), 0.0, 1e-13);
        EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], form.phi, 1e-12);
        EXPECT_NEAR(v.mu[0], -0.7 * form.phi / kWaterSolventFactor, 1e-14);  // ln a(water)
        EXPECT_NEAR(reference_state_data.ionic_strength[p], 0.6, 1e-14);
        EXPECT_NEAR(reference_state_data.total_molality[p], 0.7, 1e-14);
    }
}

// Without a Debye-Hueckel term the solutes are ideal on the molality scale and phi = 1.
TEST_F(AqueousModel, IdealSolutesOnTheMolalityScale)
{
    const int p = add_aqueous_phase(" IDWZ ", {1.0, -1.0});
    reference_state_data.debye_hueckel_slope = 0.3915;
    const PhaseValues v = evaluate_phase(p, per_kilogram({0.5, 0.5}));
    EXPECT_NEAR(ln_gamma(v, 1, 0.5), 0.0, 1e-13);
    EXPECT_NEAR(ln_gamma(v, 2, 0.5), 0.0, 1e-13);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], 1.0, 1e-14);
    EXPECT_NEAR(v.mu[0], -1.0 / kWaterSolventFactor, 1e-15);
}

// A single 1:1 salt with beta0, beta1 (alpha 2) and C-phi, against the textbook closed forms:
//   phi - 1     = f_phi + m (b0 + b1 exp(-2 sqrt(m))) + m^2 C,      f_phi = -A sqrt(m)/(1 + 1.2 sqrt(m))
//   ln gamma+-  = f_g + m B_g + 1.5 m^2 C,  f_g = -A [s/(1+1.2 s) + (2/1.2) ln(1 + 1.2 s)],
//   B_g = 2 b0 + (2 b1 / (4 m)) [1 - (1 + 2 s - 2 m) exp(-2 s)], s = sqrt(m),
// with A = 0.3915, b0 = 0.0765, b1 = 0.2664, C = 0.00127 (values of a sodium chloride).
TEST_F(AqueousModel, SingleSaltMatchesTextbookPitzerExpressions)
{
    struct Row {
        double m, phi, ln_gamma_mean;
    };
    const Row rows[] = {{0.1, 0.9320694542399283, -0.25250898056742044},
                        {1.0, 0.9358687739996882, -0.4223446328193487},
                        {3.0, 1.0456741301761985, -0.3382135215162067},
                        {6.0, 1.2732022104189713, -0.012188882411013763}};
    const int p = add_aqueous_phase(" PIWZ ", {1.0, -1.0});
    set_pitzer_defaults();
    reference_state_data.debye_hueckel_slope = 0.3915;
    add_parameter(p, 2, {2, 3, 0}, {0.0765});
    add_parameter(p, 2, {2, 3, 1}, {0.2664});
    add_parameter(p, 2, {2, 3, 3}, {0.00127});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.m);
        const PhaseValues v = evaluate_phase(p, per_kilogram({r.m, r.m}));
        EXPECT_NEAR(0.5 * (ln_gamma(v, 1, r.m) + ln_gamma(v, 2, r.m)), r.ln_gamma_mean, 1e-12);
        EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], r.phi, 1e-12);
        EXPECT_NEAR(v.mu[0], -2.0 * r.m * r.phi / kWaterSolventFactor, 1e-13);
    }
}

// A 2:2 salt picks the exponents 1.4 (beta1) and 12 (beta2) by the charges. Textbook forms with
// |z z| = 4: phi - 1 = 4 f_phi + m (b0 + b1 exp(-1.4 s) + b2 exp(-12 s)) + m^2 C,
// ln gamma+- = 4 f_g + m (2 B + I B') + 1.5 m^2 C, I = 4m, s = sqrt(I), with
// b0 = 0.221, b1 = 3.343, b2 = -37.23, C = 0.025, A = 0.3915.
TEST_F(AqueousModel, DivalentSaltUsesTheDivalentExponents)
{
    struct Row {
        double m, phi, ln_gamma_mean;
    };
    const Row rows[] = {{0.1, 0.5952983683797383, -1.795604255811487}, {1.0, 0.5281115673623858, -2.9059719560441946}};
    const int p = add_aqueous_phase(" PIWZ ", {2.0, -2.0});
    set_pitzer_defaults();
    reference_state_data.debye_hueckel_slope = 0.3915;
    add_parameter(p, 2, {2, 3, 0}, {0.221});
    add_parameter(p, 2, {2, 3, 1}, {3.343});
    add_parameter(p, 2, {2, 3, 2}, {-37.23});
    add_parameter(p, 2, {2, 3, 3}, {0.025});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.m);
        const PhaseValues v = evaluate_phase(p, per_kilogram({r.m, r.m}));
        EXPECT_NEAR(0.5 * (ln_gamma(v, 1, r.m) + ln_gamma(v, 2, r.m)), r.ln_gamma_mean, 1e-11);
        EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], r.phi, 1e-12);
    }
}

// Na+ 0.01, Mg2+ 0.01, Cl- 0.03 mol/kg: I = 0.04; with A = 0.5/1.2, 6 A sqrt(I) = 0.5 and the J
// arguments are 1 (Na, Mg), 0.5 (Na, Na) and 2 (Mg, Mg), rows of the J reference table. With
// E = (2/(4I)) [J0(1) - J0(0.5)/2 - J0(2)/2], E' = -E/I + (2/(8I^2)) [J1(1) - 0.25 J1(0.5) - J1(2)],
// F = f_g + m_Na m_Mg E': ln g_Na = F + 2 m_Mg E, ln g_Mg = 4F + 2 m_Na E, ln g_Cl = F,
// phi = 1 + 2 [I f_phi + m_Na m_Mg (E + I E')] / sum m.
TEST_F(AqueousModel, UnsymmetricalMixingOfSameSignIons)
{
    const int p = add_aqueous_phase(" HTWZ ", {1.0, 2.0, -1.0});
    reference_state_data.debye_hueckel_slope = 0.5 / 1.2;
    const PhaseValues v = evaluate_phase(p, per_kilogram({0.01, 0.01, 0.03}));
    EXPECT_NEAR(ln_gamma(v, 1, 0.01), -0.22901575694591544, 1e-12);
    EXPECT_NEAR(ln_gamma(v, 2, 0.01), -0.8767650954723366, 1e-12);
    EXPECT_NEAR(ln_gamma(v, 3, 0.03), -0.2159164461754737, 1e-12);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], 0.8909264679839821, 1e-12);

    // " PIWZ " has no such terms: the same solution is then the Debye-Hueckel term alone.
    reset_model_records();
    set_state(298.15);
    const int q = add_aqueous_phase(" PIWZ ", {1.0, 2.0, -1.0});
    reference_state_data.debye_hueckel_slope = 0.5 / 1.2;
    const PhaseValues w = evaluate_phase(q, per_kilogram({0.01, 0.01, 0.03}));
    const double s = 0.2;
    const double a = 0.5 / 1.2;
    const double f_g = -a * (s / (1.0 + 1.2 * s) + (2.0 / 1.2) * std::log(1.0 + 1.2 * s));
    EXPECT_NEAR(ln_gamma(w, 1, 0.01), f_g, 1e-13);
    EXPECT_NEAR(ln_gamma(w, 2, 0.01), 4.0 * f_g, 1e-13);
}

// A C-phi parameter between two ions of the same sign has no value: it adds nothing (and no
// NaN). A parameter naming the solvent adds nothing either, whatever the solvent's slot of the
// molality storage held before.
TEST_F(AqueousModel, MeaninglessParametersAddNothing)
{
    const auto build = [](bool extra) {
        reset_model_records();
        set_state(298.15);
        const int p = add_aqueous_phase(" PIWZ ", {1.0, 2.0, -1.0, 0.0});
        set_pitzer_defaults();
        reference_state_data.debye_hueckel_slope = 0.3915;
        add_parameter(p, 2, {2, 4, 0}, {0.08});
        add_parameter(p, 2, {3, 4, 3}, {0.005});
        if (extra) {
            add_parameter(p, 2, {2, 3, 3}, {0.7});  // C-phi of two cations
            add_parameter(p, 2, {2, 5, 3}, {0.7});  // C-phi of a cation and a neutral solute
            add_parameter(p, 2, {1, 2, 0}, {3.0});  // the solvent and a cation
            add_parameter(p, 2, {1, 4, 1}, {3.0});
            add_parameter(p, 3, {1, 2, 4}, {3.0});
            excess_model_work.molality[phase_table.first_constituent[p]] = 5.0;  // a stale value
        }
        return evaluate_phase(p, per_kilogram({0.3, 0.2, 0.7, 0.1}));
    };
    const PhaseValues plain = build(false);
    const PhaseValues with_extra = build(true);
    for (std::size_t k = 0; k < plain.mu.size(); ++k) {
        ASSERT_TRUE(std::isfinite(with_extra.mu[k])) << k;
        EXPECT_DOUBLE_EQ(with_extra.mu[k], plain.mu[k]) << k;
    }
    EXPECT_EQ(excess_model_work.molality[phase_table.first_constituent[1]], 0.0);
}

// Only the solvent: no solute, M = F_s / x_w, phi reported as 0 and the water ideal.
TEST_F(AqueousModel, SolventAlone)
{
    const int p = add_aqueous_phase(" PIMZ ", {1.0, -1.0});
    reference_state_data.debye_hueckel_slope = 0.3915;
    const PhaseValues v = evaluate_phase(p, {2.0, 0.0, 0.0});
    EXPECT_NEAR(v.mu[0], 0.0, 1e-15);
    EXPECT_EQ(reference_state_data.osmotic_coefficient[p], 0.0);
    EXPECT_EQ(reference_state_data.ionic_strength[p], 0.0);
    EXPECT_EQ(reference_state_data.total_molality[p], 0.0);
    EXPECT_DOUBLE_EQ(reference_state_data.molality_factor[p], kWaterSolventFactor);
}

// Neutral solutes only (I = 0): no term of any kind, a lambda parameter included; phi = 1.
TEST_F(AqueousModel, NeutralSolutesTakeNoTerms)
{
    const int p = add_aqueous_phase(" PIMZ ", {0.0, 0.0});
    set_pitzer_defaults();
    reference_state_data.debye_hueckel_slope = 0.3915;
    add_parameter(p, 2, {2, 3, 0}, {0.4});
    const PhaseValues v = evaluate_phase(p, per_kilogram({0.2, 0.3}));
    EXPECT_NEAR(ln_gamma(v, 1, 0.2), 0.0, 1e-13);
    EXPECT_NEAR(ln_gamma(v, 2, 0.3), 0.0, 1e-13);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], 1.0, 1e-14);
}

// Far beyond the exponential's range a beta1 term is v m h with h = 4 / (alpha^2 I) and adds
// nothing to the osmotic sum: alpha 1e4 (per parameter) at I = 1.
TEST_F(AqueousModel, BetaTermBeyondTheExponentialRange)
{
    const int p = add_aqueous_phase(" PIMZ ", {1.0, -1.0});
    reference_state_data.debye_hueckel_slope = 0.0;
    const int q = add_parameter(p, 2, {2, 3, 1}, {0.3});
    loaded_system.excess_parameter_data.parameter_additional_value[q] = 1e4;
    const PhaseValues v = evaluate_phase(p, per_kilogram({1.0, 1.0}));
    const double h = 4.0 / (1e8 * 1.0);
    // F = (e - h) v m m / S2 with e = 0: ln gamma = v m h - v m m h / 2 per ion.
    EXPECT_NEAR(ln_gamma(v, 1, 1.0), 0.3 * h - 0.3 * h / 2.0, 1e-14);
    EXPECT_NEAR(reference_state_data.osmotic_coefficient[p], 1.0, 1e-15);
}

// User aqueous models (" US" names with Z as fifth character) under the shipped hooks, which
// return at once: every solute is ideal on the molality scale (ln M), phi = 1 whatever the
// parameters, and the water's potential is the ideal -(sum m) / F_s; the standard potentials
// come back from the hook as they went in. Closed forms with g/RT per constituent:
//   mu(solute) = g + ln m,  mu(water) = g_w - sum m / F_s.
TEST_F(AqueousModel, UserModelsWithTheShippedHooksAreIdealOnTheMolalityScale)
{
    const double g[] = {-0.4, 0.7, -1.1, 0.25};
    const double m[] = {0.3, 0.5, 0.2};  // Na+, SO4(2-), a neutral solute
    for (const char* name : {" USAZ ", " USPZ ", " USXZ ", " USGZ ", " USAZM"}) {
        for (bool parameter : {false, true}) {
            SCOPED_TRACE(std::string(name) + (parameter ? " with a parameter" : ""));
            reset_model_records();
            set_state(298.15);
            add_phase(" IDMX ", 1);  // the gas, which alone takes " USG" names as real-gas models
            const int p = add_aqueous_phase(name, {1.0, -2.0, 0.0});
            reference_state_data.debye_hueckel_slope = 0.3915;
            if (parameter) add_parameter(p, 2, {2, 3, 0}, {0.8});
            const int f = phase_table.first_constituent[p];
            for (int k = 0; k < 4; ++k) equilibrium_results.standard_potential[f + k] = g[k];
            ASSERT_TRUE(solution_model_built(default_model_records(), p));
            const PhaseValues v = evaluate_phase(p, per_kilogram({m[0], m[1], m[2]}));
            ASSERT_EQ(v.status, ModelStatus::ok);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.mu[k + 1], g[k + 1] + std::log(m[k]), 1e-13) << k + 1;
            EXPECT_NEAR(v.mu[0], g[0] - 1.0 / kWaterSolventFactor, 1e-14);
            EXPECT_EQ(reference_state_data.osmotic_coefficient[p], 1.0);
            EXPECT_NEAR(reference_state_data.ionic_strength[p], 0.5 * (0.3 + 4.0 * 0.5), 1e-14);
            EXPECT_NEAR(reference_state_data.total_molality[p], 1.0, 1e-14);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(equilibrium_results.standard_potential[f + k], g[k]);
        }
    }
}

// A user aqueous model with only its solvent: phi is 1 (one plus the hooks' OSM, not the 0 of
// the built-in models), and the water is pure, ln a = 0.
TEST_F(AqueousModel, UserModelSolventAlone)
{
    const int p = add_aqueous_phase(" USAZ ", {1.0, -1.0});
    const PhaseValues v = evaluate_phase(p, {2.0, 0.0, 0.0});
    EXPECT_NEAR(v.mu[0], 0.0, 1e-15);
    EXPECT_EQ(reference_state_data.osmotic_coefficient[p], 1.0);
    EXPECT_EQ(reference_state_data.total_molality[p], 0.0);
    EXPECT_DOUBLE_EQ(reference_state_data.molality_factor[p], kWaterSolventFactor);
}

}  // namespace
}  // namespace qv
