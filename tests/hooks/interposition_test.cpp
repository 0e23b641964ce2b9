// A program that defines routines named like the hooks, exported from the program itself, does
// not replace the hooks of the shipped core: its equilibria stay those of the empty hooks.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "hook_scenarios.hpp"
#include "quorvin/user_hooks.h"

// Definitions that would move every user model far off if the core called them.
extern "C" {
void USERGP(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*, double*, double*, double*, double*,
            double*, char*, int64_t, int32_t* n, double*, double*, double*, double*, double* lng, double*)
{
    for (int m = 0; m < *n; ++m) lng[m] = 50.0;
}
void USERGX(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*, double*, double*, double*, double*,
            char*, int64_t, int32_t* n, double* s, double* d)
{
    *s = 50.0;
    for (int m = 0; m < *n; ++m) d[m] = 50.0;
}
void USERGG(int32_t*, int32_t*, double*, double*, double*, double*, double*, double*, double*, double*, char*, int64_t,
            int32_t*, double* out)
{
    *out = 50.0;
}
}

namespace qv::hooks {
namespace {

// The program's definitions are the ones the dynamic linker finds first by name, so that a
// hook called by name from the library would reach them.
TEST(HookInterposition, ProgramExportsRoutinesOfTheHookNames)
{
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "USERGG"), reinterpret_cast<void*>(&USERGG));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "USERGP"), reinterpret_cast<void*>(&USERGP));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "USERGX"), reinterpret_cast<void*>(&USERGX));
}

class ShippedHooks : public ::testing::TestWithParam<Scenario> {};

TEST_P(ShippedHooks, UserModelsStayIdeal)
{
    const Scenario& s = GetParam();
    EXPECT_NEAR(equilibrium_gibbs_energy(s), ideal_gibbs_energy(s), 1e-9 * kR * kT);
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedHooks, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return std::string(info.param.phase) + std::to_string(info.index); });

// The aqueous user model under the shipped hooks: ideal on the molality scale, phi = 1.
TEST(ShippedHooks, AqueousUserModelIsIdealOnTheMolalityScale)
{
    expect_aqueous_equilibrium(AqueousScenario{}, AqueousTerms{});
}

}  // namespace
}  // namespace qv::hooks
