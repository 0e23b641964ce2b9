// Cycle detection on assemblage signatures: an addition is refused only when made twice before.
#include "solver/assemblage/record_assemblage_signature.hpp"

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "platform/reset_in_place.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/assemblage/would_repeat_assemblage.hpp"

namespace qv {
namespace {

// Signatures 1..n of outer iterations, one text per iteration ("T" marks a present phase).
void set_history(std::initializer_list<const char*> history)
{
    reset_in_place(iteration_work);
    int n = 0;
    for (const char* s : history) iteration_work.assemblage_signature(++n).assign(s);
    iteration_work.outer.iteration = n;
}

TEST(RecordAssemblageSignature, FirstIterationsAlwaysRecord)
{
    set_history({"T"});
    record_assemblage_signature(2, 0.5);
    EXPECT_EQ(iteration_work.phase_to_add, 2);
    EXPECT_EQ(iteration_work.best_gain, 0.5);
    EXPECT_EQ(iteration_work.cycle_detected, 0);
}

TEST(RecordAssemblageSignature, OneEarlierSameStepIsAllowed)
{
    // Phase 2 was added to {1} once (iterations 1 -> 2); adding it again from {1} is allowed.
    set_history({"T", "TT", "T"});
    record_assemblage_signature(2, 0.25);
    EXPECT_EQ(iteration_work.phase_to_add, 2);
    EXPECT_EQ(iteration_work.cycle_detected, 0);
}

TEST(RecordAssemblageSignature, TwoEarlierSameStepsAreACycle)
{
    set_history({"T", "TT", "T", "TT", "T"});
    record_assemblage_signature(2, 0.25);
    EXPECT_EQ(iteration_work.phase_to_add, 0);
    EXPECT_EQ(iteration_work.cycle_detected, 1);
}

TEST(RecordAssemblageSignature, AdditionToAnotherAssemblageIsNoCycle)
{
    // {1,2} was seen twice, but reached from {1}; adding 2 to {1,3} is a different step.
    set_history({"T", "TT", "T", "TT", "T T"});
    record_assemblage_signature(2, 0.25);
    EXPECT_EQ(iteration_work.phase_to_add, 2);
    EXPECT_EQ(iteration_work.cycle_detected, 0);
}

TEST(WouldRepeatAssemblage, ComparesWithEarlierIterationsOnly)
{
    set_history({"TT", "T"});
    EXPECT_TRUE(would_repeat_assemblage(2, PhaseInSignature::present));   // {1,2} was iteration 1
    EXPECT_FALSE(would_repeat_assemblage(1, PhaseInSignature::absent));  // {} never was
    set_history({"T"});
    EXPECT_FALSE(would_repeat_assemblage(1, PhaseInSignature::present));  // nothing to compare with
}

}  // namespace
}  // namespace qv
