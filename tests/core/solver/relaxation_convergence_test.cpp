// The relaxations behind the reported properties: an ideal phase started many e-folds from its
// internal equilibrium reaches it, and the heat capacity of a sublattice assemblage, a second
// difference of relaxed Gibbs energies, is the slope of its enthalpy.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/property_work.hpp"
#include "setup/calculation_control.hpp"
#include "solver/results/relaxed_gibbs_energies.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/sweep_systems.hpp"

namespace qv::testing {
namespace {

struct FarStart {
    const char* label;
    double x_a;  // start fractions of A and A2
    double x_a2;
    double tolerance;
};

class SettledIdealPhase : public ::testing::TestWithParam<FarStart> {
protected:
    void TearDown() override { close_all_units(); }
};

// dissociating_gas.dat: A and A2 with G(A) = 0 and G(A2) = -20000 J at 1 bar. Relaxed from a start
// where one of them is a trace of 1e-30, its potentials are those of the internal equilibrium:
// mu(A2) = 2 mu(A), and the fractions exp(mu/RT - g/RT) add up to 1.
TEST_P(SettledIdealPhase, ReachesTheInternalEquilibriumFromATrace)
{
    const FarStart& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(calculate(), 0);

    EquilibriumResults& r = equilibrium_results;
    const double amount = 2.0;
    r.mole_fraction[1] = c.x_a;
    r.mole_fraction[2] = c.x_a2;
    r.phase_amount[1] = amount;
    r.species_amount[1] = c.x_a * amount;
    r.species_amount[2] = c.x_a2 * amount;

    SpeciesPropertyWork& w = species_property_work;
    w.entry_count = 1;
    w.entry_first_constituent[1] = 1;
    w.entry_last_constituent[1] = 2;
    w.entry_phase[1] = 1;
    w.relaxation_tolerance = c.tolerance;
    ASSERT_EQ(compute_constituent_gibbs_energies(PropertyList::all, CompositionMode::relaxed, StencilPoint::centre),
              ModelStatus::ok);

    const double mu_a = r.species_potential[1];
    const double mu_a2 = r.species_potential[2];
    EXPECT_NEAR(mu_a2 - 2.0 * mu_a, 0.0, 10.0 * c.tolerance);
    const double g_a2 = -20000.0 / calculation_control.rt;
    EXPECT_NEAR(std::exp(mu_a) + std::exp(mu_a2 - g_a2), 1.0, 10.0 * c.tolerance);
    // The start is left as it was.
    EXPECT_EQ(r.mole_fraction[1], c.x_a);
    EXPECT_EQ(r.species_amount[2], c.x_a2 * amount);
}

INSTANTIATE_TEST_SUITE_P(Starts, SettledIdealPhase,
                         ::testing::Values(FarStart{"dimer_trace", 1.0 - 1e-30, 1e-30, 1e-7},
                                           FarStart{"monomer_trace", 1e-30, 1.0 - 1e-30, 1e-7},
                                           FarStart{"dimer_trace_tight", 1.0 - 1e-30, 1e-30, 1e-10},
                                           FarStart{"monomer_trace_tight", 1e-30, 1.0 - 1e-30, 1e-10}),
                         [](const ::testing::TestParamInfo<FarStart>& info) { return std::string(info.param.label); });

class SublatticeHeatCapacity : public ::testing::TestWithParam<double> {
protected:
    void TearDown() override { close_all_units(); }
};

// continuation_fe_ni_o.dat (kFeNiO): Cp from the stencil of relaxed Gibbs energies 0.1 K apart against the central difference of H
// (a first difference of the same relaxed energies) over 0.1 K: where the relaxations stop short
// of the tolerance they leave noise that the second difference magnifies.
TEST_P(SublatticeHeatCapacity, IsTheSlopeOfTheEnthalpy)
{
    const double t = GetParam();
    const std::vector<double> amounts = {0.6, 0.3, 0.8};
    start_clean();
    ASSERT_EQ(read_ascii("continuation_fe_ni_o.dat"), 0);
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
    }
    const auto property_at = [&](double at, const char* option) {
        EXPECT_EQ(set_condition("T", 0, 0, at), 0);
        EXPECT_EQ(calculate(), 0) << at;
        return result(option);
    };
    const double step = 0.05;
    const double slope = (property_at(t + step, "H") - property_at(t - step, "H")) / (2.0 * step);
    const double cp = property_at(t, "CP");
    ASSERT_GT(result("A", 2, 0), 0.0) << "the spinel is present";

    std::vector<CertifiedConstituent> system;
    for (const DataConstituent& c : kFeNiO) system.push_back({c.phase, c.name, c.stoichiometry, g_form(t, c.a, 0.0, c.c), c.b});
    expect_certificate(system, amounts, t);
    EXPECT_NEAR(cp, slope, 2e-5 * std::fabs(slope)) << t;
}

INSTANTIATE_TEST_SUITE_P(Temperatures, SublatticeHeatCapacity, ::testing::Values(1000.0, 1100.0, 1200.0, 1300.0, 1500.0, 1700.0));

}  // namespace
}  // namespace qv::testing
