// A plain calculation reports INFO 0 only with the incoming amounts held as a converged state
// holds them (within 1e-11 of the totals; the polish takes loose ones to rounding). The
// three-cation melt on its face took states that a seeded minimisation of the lowest-state search
// left up to 8.9e-7 short of the totals (the acceptance allows 1e-6), one of them a fresh result
// 1.2e-8 of the totals off, beyond what the certificate allows. The final balance closes them; a
// state the minimiser balanced is left bit for bit.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/results/balance_free_rows.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

// The largest defect of a component's balance, from the reported amounts, relative to the sum
// of the incoming amounts.
double balance_defect(const std::vector<double>& incoming)
{
    std::vector<double> held(incoming.size(), 0.0);
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
            const double n = result("A", p, c);
            if (n == 0.0) continue;
            const std::vector<double> s = constituent_stoichiometry(p, c, incoming.size());
            for (std::size_t k = 0; k < incoming.size(); ++k) held[k] += n * s[k];
        }
    }
    double total = 0.0;
    double largest = 0.0;
    for (std::size_t k = 0; k < incoming.size(); ++k) {
        total += std::fabs(incoming[k]);
        largest = std::max(largest, std::fabs(held[k] - incoming[k]));
    }
    return largest / total;
}

std::vector<double> scaled(const std::vector<double>& v, double f)
{
    std::vector<double> out;
    for (double x : v) out.push_back(x * f);
    return out;
}

const std::vector<double> kFace = {1.530, 0.795, 0.781};

// Fresh calculations on the melt's face whose states came from a seeded minimisation: 810 K at
// the face's amounts (3.6e-8 mol off), 688 K at three times and a third of them (8.7e-7 and
// 8.9e-7 of the totals off), 800 K at a third (6.7e-7).
const FileState kLooseBefore[] = {
    {"at_810_k", "three_cation_quadruplets.dat", 810.0, 0.5835, kFace},
    {"at_688_k_tripled", "three_cation_quadruplets.dat", 688.0, 0.5835, scaled(kFace, 3.0)},
    {"at_688_k_third", "three_cation_quadruplets.dat", 688.0, 0.5835, scaled(kFace, 1.0 / 3.0)},
    {"at_800_k_third", "three_cation_quadruplets.dat", 800.0, 0.5835, scaled(kFace, 1.0 / 3.0)},
};

class SeededStateBalance : public ::testing::TestWithParam<FileState> {};

TEST_P(SeededStateBalance, HoldsTheIncomingAmountsToRounding)
{
    const FileState& s = GetParam();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    EXPECT_LE(balance_defect(s.amounts), 1e-11);
    expect_general_certificate(s.amounts, s.t);
}

INSTANTIATE_TEST_SUITE_P(ThreeCationFace, SeededStateBalance, ::testing::ValuesIn(kLooseBefore),
                         [](const auto& info) { return std::string(info.param.label); });

// The defect of the minimiser's free rows, relative to the sum of their totals.
double row_defect()
{
    const AssemblageState& s = assemblage_state;
    const auto& n = equilibrium_results.species_amount;
    double scale = 0.0;
    double largest = 0.0;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        double held = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) held += n[j] * s.row_stoichiometry(k, j);
        scale += std::fabs(condition_row_total(k));
        largest = std::max(largest, std::fabs(held - condition_row_total(k)));
    }
    return largest / scale;
}

// A converged state with its largest amount moved off by 1e-7 of itself: the least change of the
// present amounts takes the rows back to rounding, no amount moving by more than a share of the
// order of the defect, an absent one not at all. A balanced state is left as it is.
TEST(BalanceFreeRows, ClosesAMovedAmountAndLeavesABalancedStateAlone)
{
    const FileState s{"face", "three_cation_quadruplets.dat", 900.0, 0.5835, kFace};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    auto& r = equilibrium_results;
    const auto balanced = r.species_amount;
    EXPECT_FALSE(balance_free_rows());
    for (int j = 1; j <= system_counts.species_count; ++j) EXPECT_EQ(r.species_amount[j], balanced[j]) << j;

    int largest = 0;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (largest == 0 || r.species_amount[j] > r.species_amount[largest]) largest = j;
    }
    r.species_amount[largest] *= 1.0 + 1e-7;
    ASSERT_GT(row_defect(), 1e-9);
    EXPECT_TRUE(balance_free_rows());
    EXPECT_LE(row_defect(), 1e-14);
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (!(balanced[j] > 0.0)) {
            EXPECT_EQ(r.species_amount[j], 0.0) << j;
            continue;
        }
        EXPECT_NEAR(r.species_amount[j], balanced[j], 2e-7 * balanced[j]) << j;
    }
}

}  // namespace
}  // namespace qv::testing
