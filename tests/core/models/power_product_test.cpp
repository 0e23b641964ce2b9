// Interpolation of a binary power-product term into a ternary phase, worked out by hand.
#include "data/loaded_system.hpp"
#include "models/power_product.hpp"

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "models/excess_dispatcher.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// One binary parameter L x1 x2 xi_1 (exponents p = 2, q = 1) at x = (0.2, 0.5, 0.3); the third
// species changes only xi_1:
//   Kohler    xi_1 = x1 / (x1 + x2) = 2/7
//   Toop to 1 xi_1 = (x1 + x3) / 1 = 0.5
//   Muggianu  xi_1 = 1/2 + (x1 - x2) / 2 = 0.35
struct Interpolation {
    const char* id;
    const char* rule;  // designation rule of the pair (1, 2); empty: none
    double xi;
};

class PowerProduct : public ::testing::TestWithParam<Interpolation> {};

TEST_P(PowerProduct, BinaryTermInterpolatedByRule)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QKTO ", 3);
    const int f = phase_table.first_constituent[p];
    for (int j = f; j <= f + 2; ++j) loaded_system.sublattice_table.sublattice_constituent_code(j, 1) = 1;
    add_parameter(p, 2, {1, 2, 2, 1}, {-3.0});
    if (GetParam().rule[0] != '\0') {
        auto& d = loaded_system.excess_parameter_data;
        d.first_designation[p] = 1;
        d.last_designation[p] = 1;
        for (int m = 1; m <= 3; ++m) d.designation_member(1, m) = f + m - 1;
        d.designation_text(1, 1).assign(GetParam().rule);
        d.designation_target(1, 1) = f;
    }
    set_amounts(p, {0.2, 0.5, 0.3});
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    EXPECT_NEAR(excess_model_work.phase_excess, -3.0 * 0.2 * 0.5 * GetParam().xi, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Rules, PowerProduct,
                         ::testing::Values(Interpolation{"kohler_by_groups", "", 2.0 / 7.0},
                                           Interpolation{"kohler", "K", 2.0 / 7.0},
                                           Interpolation{"toop", "T", 0.5},
                                           Interpolation{"muggianu", "M", 0.35}),
                         [](const auto& info) { return std::string(info.param.id); });

// A binary whose logarithmic sum falls below ln 1e-75 writes nothing: xi_1 = 0.01 with the
// reduced exponent 159 gives about 1e-318.
TEST(PowerProductCut, NegligibleProductWritesNothing)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QKTO ", 2);
    const int f = phase_table.first_constituent[p];
    add_parameter(p, 2, {1, 2, 160, 1}, {1.0});
    auto& work = excess_model_work;
    work.fraction_copy[f] = 0.01;
    work.fraction_copy[f + 1] = 0.99;
    work.selected_fractions[f] = 0.01;
    work.selected_fractions[f + 1] = 0.99;
    work.term_constituents[1] = f;
    work.term_constituents[2] = f + 1;
    work.phase_excess = 7.0;
    compute_power_product_terms(default_model_records(), p, 1, f + 1, 2, PowerTerms::fraction_products);
    EXPECT_EQ(excess_model_work.phase_excess, 7.0);
    EXPECT_EQ(excess_model_work.excess_derivatives[f], 0.0);
}

}  // namespace
}  // namespace qv
