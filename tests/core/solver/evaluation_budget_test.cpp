// The evaluation budget of a calculation: once a minimisation has used up its evaluations, the
// later minimisations of the same calculation (the trials of a search, a fresh start after a
// failed continuation) end at once instead of using up as many again; the next calculation has
// its whole budget.
#include <cstdint>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::load;
using testing::result;
using testing::set_condition;

TEST(EvaluationBudget, SpentOnceIsSpentForTheRestOfTheCalculationOnly)
{
    load("minimiser_eutectic.dat");
    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    ASSERT_EQ(calculate(), 0);
    const double g = result("G");

    // A minimisation that has taken its budget, and the next one of the same calculation.
    iteration_work.first_evaluation = solution_evaluations - kMaxMinimisationEvaluations;
    EXPECT_TRUE(evaluations_spent());
    iteration_work.first_evaluation = solution_evaluations;
    EXPECT_TRUE(evaluations_spent());

    // A new calculation starts with its whole budget and reaches the same equilibrium.
    ASSERT_EQ(calculate(), 0);
    EXPECT_FALSE(evaluations_spent());
    EXPECT_EQ(result("G"), g);
}

}  // namespace
}  // namespace qv
