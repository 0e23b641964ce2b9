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

}  // namespace
}  // namespace qv::hooks
