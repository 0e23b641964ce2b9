// Ionic two-sublattice liquid (A+, B2+)_P (X-, Y2-)_Q: potentials against the numerical derivative
// of its Gibbs energy, counted per formula unit of the liquid; with a vacancy (X-, Va)_Q: values
// worked out by hand and the end members that follow Q.
#include "models/ionic_liquid.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "models/excess_parameter_values.hpp"
#include "solver/shared/solver_model_calls.hpp"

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
        sublattice_sites.sublattice_charge(offset + 1, 1) = 1.0;
        sublattice_sites.sublattice_charge(offset + 2, 1) = 2.0;
        sublattice_sites.sublattice_charge(offset + 1, 2) = 1.0;
        sublattice_sites.sublattice_charge(offset + 2, 2) = 2.0;
        set_members(f_, {1, 1});      // AX
        set_members(f_ + 1, {1, 2});  // A2Y
        set_members(f_ + 2, {2, 1});  // BX2
        set_members(f_ + 3, {2, 2});  // B2Y2
        const double g[] = {-2.0, -3.5, -4.0, -6.5};
        for (int k = 0; k < 4; ++k) equilibrium_results.standard_potential[f_ + k] = g[k];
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
        EXPECT_EQ(compute_solution_gibbs_energy(p_, kEvalIteration), ModelStatus::ok);
        const double sites_p = yx * 1.0 + (1 - yx) * 2.0;
        double sum = 0.0;
        mu->clear();
        for (int k = 0; k < 4; ++k) {
            mu->push_back(equilibrium_results.species_potential[f_ + k]);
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
    EXPECT_NEAR(sublattice_sites.site_number(p_, 2), y(offset + 1, 1) + 2.0 * y(offset + 2, 1), 1e-15);
    EXPECT_NEAR(sublattice_sites.site_number(p_, 1), y(offset + 1, 2) + 2.0 * y(offset + 2, 2), 1e-15);
    EXPECT_EQ(sublattice_sites.constituent_coordination(f_ + 1, 1), 2.0);  // A2Y: two cations
    EXPECT_EQ(sublattice_sites.constituent_coordination(f_ + 2, 2), 2.0);  // BX2: two anions
}

// (A+, B2+)_P (X-, Va)_Q without parameters, g/RT of A:X and B:X zero and of the vacancy end
// members per one cation.
class IonicVacancyLiquid : public ::testing::Test {
protected:
    static constexpr double kAlpha = -1.0;  // g/RT of A:Va per cation A
    static constexpr double kBeta = 0.8;    // g/RT of B:Va per cation B

    void SetUp() override
    {
        reset_model_records();
        set_state(1200.0);
        p_ = add_ionic_liquid(true);
        f_ = phase_table.first_constituent[p_];
        const double g[] = {0.0, kAlpha, 0.0, kBeta};
        for (int k = 0; k < 4; ++k) equilibrium_results.standard_potential[f_ + k] = g[k];
        // Component rows A, B, X of the minimiser, at their data values (Q = 1).
        auto& as = assemblage_state;
        as.row_count = 3;
        const double rows[3][4] = {{1.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 1.0}, {1.0, 0.0, 2.0, 0.0}};
        for (int r = 1; r <= 3; ++r) {
            for (int k = 0; k < 4; ++k) as.row_stoichiometry(r, f_ + k) = rows[r - 1][k];
        }
    }

    std::vector<double> potentials(std::initializer_list<double> x)
    {
        int j = f_;
        for (double v : x) equilibrium_results.mole_fraction[j++] = v;
        EXPECT_EQ(compute_solution_gibbs_energy(p_, kEvalIteration), ModelStatus::ok);
        std::vector<double> mu;
        for (int k = 0; k < 4; ++k) mu.push_back(equilibrium_results.species_potential[f_ + k]);
        return mu;
    }

    int p_ = 0;
    int f_ = 0;
};

// Ions N_A = N_B = 1, N_X = 1.5: y_A = y_B = 1/2, Q = 3/2, N_Va = 2 - 1.5/Q = 1, so y_X = 0.6,
// y_Va = 0.4 and P = 1.2. With G = sum N_c ln y_c + N_X ln y_X + N_Va ln y_Va
// + N_Va (y_A alpha + y_B beta) and dN_Va/dN_c = 1 + (1 - Q y_Va / P)(z_c - Q)/Q (5/6 for A, 7/6
// for B), dN_Va/dN_X = -1/Q:
//   mu_A = ln 1/2 + 5/6 ln 0.4 + 5/6 (alpha + beta)/2 + (alpha - beta)/4
//   mu_B = ln 1/2 + 7/6 ln 0.4 + 7/6 (alpha + beta)/2 - (alpha - beta)/4
//   mu_X = ln 0.6 - 2/3 ln 0.4 - 2/3 (alpha + beta)/2
// and A:X = A + X, A:Va = Q A, B:X = B + 2 X, B:Va = Q B.
TEST_F(IonicVacancyLiquid, PotentialsWorkedOutByHand)
{
    const auto mu = potentials({0.3, 0.2, 0.3, 0.2});
    const double l4 = std::log(0.4);
    const double mean = (kAlpha + kBeta) / 2.0;
    const double mu_a = std::log(0.5) + 5.0 / 6.0 * l4 + 5.0 / 6.0 * mean + (kAlpha - kBeta) / 4.0;
    const double mu_b = std::log(0.5) + 7.0 / 6.0 * l4 + 7.0 / 6.0 * mean - (kAlpha - kBeta) / 4.0;
    const double mu_x = std::log(0.6) - 2.0 / 3.0 * l4 - 2.0 / 3.0 * mean;
    EXPECT_NEAR(mu[0], mu_a + mu_x, 1e-12);
    EXPECT_NEAR(mu[1], 1.5 * mu_a, 1e-12);
    EXPECT_NEAR(mu[2], mu_b + 2.0 * mu_x, 1e-12);
    EXPECT_NEAR(mu[3], 1.5 * mu_b, 1e-12);
    EXPECT_NEAR(sublattice_sites.site_number(p_, 2), 1.5, 1e-15);
    EXPECT_NEAR(sublattice_sites.site_number(p_, 1), 1.2, 1e-15);
    EXPECT_NEAR(sublattice_sites.constituent_coordination(f_ + 1, 1), 1.5, 1e-15);  // A:Va holds Q cations
}

// The vacancy end members' rows and energies follow Q from one evaluation to the next, relative
// to what was applied before; the other entries stay.
TEST_F(IonicVacancyLiquid, RowsAndEnergiesFollowQ)
{
    auto& as = assemblage_state;
    const auto& g = equilibrium_results.standard_potential;
    potentials({0.3, 0.2, 0.3, 0.2});  // Q = 1.5
    EXPECT_NEAR(as.row_stoichiometry(1, f_ + 1), 1.5, 1e-15);
    EXPECT_NEAR(as.row_stoichiometry(2, f_ + 3), 1.5, 1e-15);
    EXPECT_NEAR(g[f_ + 1], 1.5 * kAlpha, 1e-15);
    EXPECT_NEAR(g[f_ + 3], 1.5 * kBeta, 1e-15);
    EXPECT_EQ(as.phase_factor[p_], 1.5);
    EXPECT_EQ(as.ionic_q_for_gibbs[p_], 1.5);

    potentials({0.6, 0.2, 0.15, 0.05});  // y_A = 0.8, Q = 1.2
    EXPECT_NEAR(as.row_stoichiometry(1, f_ + 1), 1.2, 1e-15);
    EXPECT_NEAR(as.row_stoichiometry(2, f_ + 3), 1.2, 1e-15);
    EXPECT_NEAR(g[f_ + 1], 1.2 * kAlpha, 1e-15);
    EXPECT_NEAR(g[f_ + 3], 1.2 * kBeta, 1e-15);
    EXPECT_EQ(as.row_stoichiometry(1, f_), 1.0);
    EXPECT_EQ(as.row_stoichiometry(3, f_ + 2), 2.0);
    EXPECT_EQ(as.row_stoichiometry(3, f_ + 1), 0.0);
    EXPECT_EQ(g[f_], 0.0);

    // Fresh energies start again from Q = 1; the rows keep what was applied to them.
    evaluate_excess_parameters(p_, kExcessNone);
    EXPECT_EQ(as.ionic_q_for_gibbs[p_], 1.0);
    EXPECT_NEAR(as.phase_factor[p_], 1.2, 1e-15);
}

// Cations alone: Q is 1 and the vacancy takes charge 1, so with the cations' binary at the
// vacancy, Q y_Va^2 y_A y_B L = y_A y_B L, the liquid is a regular solution per cation (whatever
// their charges) and every entry is back at its data value.
TEST_F(IonicVacancyLiquid, CationsAloneFormARegularSolution)
{
    const double l = -1.3;
    add_parameter(p_, 3, {1, 2, 4}, {l}, 7, {{1, 1}, {1, 2}, {2, 2}});
    potentials({0.3, 0.2, 0.3, 0.2});
    const auto mu = potentials({0.0, 0.4, 0.0, 0.6});
    EXPECT_NEAR(mu[1], kAlpha + std::log(0.4) + l * 0.6 * 0.6, 1e-12);
    EXPECT_NEAR(mu[3], kBeta + std::log(0.6) + l * 0.4 * 0.4, 1e-12);
    EXPECT_EQ(sublattice_sites.site_number(p_, 2), 1.0);
    EXPECT_EQ(sublattice_sites.sublattice_charge(phase_table.constituent_offset[p_] + 2, 2), 1.0);
    EXPECT_NEAR(assemblage_state.row_stoichiometry(1, f_ + 1), 1.0, 1e-15);
    EXPECT_NEAR(equilibrium_results.standard_potential[f_ + 3], kBeta, 1e-15);
}

}  // namespace
}  // namespace qv
