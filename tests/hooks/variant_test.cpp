// A variant of the core built with hooks of its own (test_hooks.c): each user model changes the
// Gibbs energy by N RT times the excess term its hooks give, and the hooks receive every argument
// set as the core documents it (a hook that sees anything else makes the change far larger).
#include <gtest/gtest.h>

#include "hook_scenarios.hpp"

namespace qv::hooks {
namespace {

class VariantHooks : public ::testing::TestWithParam<Scenario> {};

TEST_P(VariantHooks, UserModelChangesGibbsEnergyByItsTerm)
{
    const Scenario& s = GetParam();
    const double n = s.amounts[0] + s.amounts[1];
    const double expected = ideal_gibbs_energy(s) + n * kR * kT * s.user_term;
    EXPECT_NEAR(equilibrium_gibbs_energy(s), expected, 1e-9 * kR * kT);
}

INSTANTIATE_TEST_SUITE_P(Models, VariantHooks, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return std::string(info.param.phase) + std::to_string(info.index); });

// The aqueous user model: the phase call's terms (F = 0.2 for each ion's z^2, LNG per solute, a
// raised standard potential of Cl-) and a parameter's pair term v m2 m3 per kg of water, whose
// derivatives give v m3 and v m2 to the ions and v m2 m3 to sum m (phi - 1); the water takes its
// potential from phi. G moves by RT [sum_j n_j (shift + lng + z^2 f) + v n2 n3 / kg].
TEST(VariantHooks, AqueousUserModelChangesGibbsEnergyByItsTerms)
{
    const AqueousScenario s;
    const double v = 500.0 / (kR * AqueousScenario::t);
    const double kg = s.amounts[0] / AqueousScenario::solvent_factor;
    const double m2 = s.amounts[1] / kg;
    const double m3 = s.amounts[2] / kg;
    AqueousTerms terms;
    terms.g_shift = {0.0, 0.0, 0.4};
    terms.ln_gamma = {0.0, 0.1 + v * m3, -0.05 + v * m2};
    terms.f = 0.2;
    terms.phi_minus_1 = v * m2 * m3 / (m2 + m3);
    expect_aqueous_equilibrium(s, terms);

    // The same change from the closed form of G itself.
    const std::vector<double> ideal = aqueous_potentials(s, AqueousTerms{});
    const std::vector<double> user = aqueous_potentials(s, terms);
    double change = 0.0;
    for (std::size_t j = 0; j < 3; ++j) change += s.amounts[j] * (user[j] - ideal[j]);
    const double rt = kR * AqueousScenario::t;
    const double expected = rt * (0.5 * (0.1 + 0.2) + 0.5 * (0.4 - 0.05 + 0.2) + v * s.amounts[1] * s.amounts[2] / kg);
    EXPECT_NEAR(change, expected, 1e-9 * rt);
}

}  // namespace
}  // namespace qv::hooks
