// Ionic two-sublattice liquid (A+, B2+)_P (X-, Y2-)_Q: potentials against the numerical derivative
// of its Gibbs energy, counted per formula unit of the liquid.
#include "models/ionic_liquid.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class IonicLiquid : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1200.0);
        p_ = add_phase(" SUBI ", 4);
        set_sublattices(p_, {1.0, 1.0}, {2, 2});
        f_ = phase_table.first_constituent[p_];
        const int offset = phase_table.constituent_offset[p_];
        sublattice_table.sublattice_charge(offset + 1, 1) = 1.0;
        sublattice_table.sublattice_charge(offset + 2, 1) = 2.0;
        sublattice_table.sublattice_charge(offset + 1, 2) = 1.0;
        sublattice_table.sublattice_charge(offset + 2, 2) = 2.0;
        set_members(f_, {1, 1});      // AX
        set_members(f_ + 1, {1, 2});  // A2Y
        set_members(f_ + 2, {2, 1});  // BX2
        set_members(f_ + 3, {2, 2});  // B2Y2
        const double g[] = {-2.0, -3.5, -4.0, -6.5};
        for (int k = 0; k < 4; ++k) equilibrium_results.standard_gibbs_energy[f_ + k] = g[k];
        add_parameter(p_, 3, {1, 2, 3}, {-1.0, 0.4}, 3, {{1, 1}, {1, 2}, {2, 1}});
        add_parameter(p_, 3, {3, 4, 1}, {0.6}, 3, {{2, 1}, {2, 2}, {1, 1}});
        add_parameter(p_, 4, {1, 2, 3, 4}, {-0.8, 0.3}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    }

    // Site fractions from the ions the amounts hold; the constituent fractions their products.
    // Returns the liquid's G/RT: formula units (cations / P) times sum_j x_j mu_j.
    double total(const std::vector<double>& n, std::vector<double>* mu)
    {
        const double anion_charge[] = {1.0, 2.0, 1.0, 2.0};  // cations per constituent
        const double cation_charge[] = {1.0, 1.0, 2.0, 2.0};  // anions per constituent
        const double cat_a = anion_charge[0] * n[0] + anion_charge[1] * n[1];
        const double cat_b = anion_charge[2] * n[2] + anion_charge[3] * n[3];
        const double an_x = cation_charge[0] * n[0] + cation_charge[2] * n[2];
        const double an_y = cation_charge[1] * n[1] + cation_charge[3] * n[3];
        const double ya = cat_a / (cat_a + cat_b);
        const double yx = an_x / (an_x + an_y);
        const double x[] = {ya * yx, ya * (1 - yx), (1 - ya) * yx, (1 - ya) * (1 - yx)};
        for (int k = 0; k < 4; ++k) equilibrium_results.mole_fraction[f_ + k] = x[k];
        EXPECT_EQ(compute_solution_gibbs_energy(p_, 3), ModelStatus::ok);
        const double sites_p = yx * 1.0 + (1 - yx) * 2.0;
        double sum = 0.0;
        mu->clear();
        for (int k = 0; k < 4; ++k) {
            mu->push_back(equilibrium_results.partial_gibbs_energy[f_ + k]);
            sum += x[k] * mu->back();
        }
        return (cat_a + cat_b) / sites_p * sum;
    }

    int p_ = 0;
    int f_ = 0;
};

TEST_F(IonicLiquid, PotentialIsDerivativeOfLiquidGibbsEnergy)
{
    const std::vector<double> n = {0.3, 0.15, 0.2, 0.35};
    std::vector<double> mu;
    total(n, &mu);
    const std::vector<double> centre = mu;
    const double h = 1e-6;
    for (std::size_t k = 0; k < n.size(); ++k) {
        auto up = n;
        auto down = n;
        up[k] += h;
        down[k] -= h;
        const double derivative = (total(up, &mu) - total(down, &mu)) / (2 * h);
        EXPECT_NEAR(derivative, centre[k], 1e-6) << "constituent " << k + 1;
    }
}

TEST_F(IonicLiquid, SiteNumbersFollowTheCharges)
{
    std::vector<double> mu;
    total({0.3, 0.15, 0.2, 0.35}, &mu);
    const auto& y = solution_model_state.site_fraction;
    const int offset = phase_table.constituent_offset[p_];
    EXPECT_NEAR(sublattice_table.site_number(p_, 2), y(offset + 1, 1) + 2.0 * y(offset + 2, 1), 1e-15);
    EXPECT_NEAR(sublattice_table.site_number(p_, 1), y(offset + 1, 2) + 2.0 * y(offset + 2, 2), 1e-15);
    EXPECT_EQ(sublattice_table.constituent_coordination(f_ + 1, 1), 2.0);  // A2Y: two cations
    EXPECT_EQ(sublattice_table.constituent_coordination(f_ + 2, 2), 2.0);  // BX2: two anions
}

// A liquid with a vacancy on the anion sublattice needs the solver's working stoichiometry.
TEST_F(IonicLiquid, VacancyLiquidIsRefused)
{
    sublattice_table.ionic_marker[p_] = 2;
    set_amounts(p_, {0.25, 0.25, 0.25, 0.25});
    EXPECT_EQ(compute_solution_gibbs_energy(p_, 3), ModelStatus::model_not_built);
}

}  // namespace
}  // namespace qv
