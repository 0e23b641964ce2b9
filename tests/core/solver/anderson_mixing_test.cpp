// Mixing of full steps on a linear fixed-point iteration whose directions converge at different
// rates: the mixed steps reach the solution where single steps crawl, keep a linear balance that
// every full step keeps, and start over when the list of entries changes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "solver/shared/anderson_mixing.hpp"

namespace {

using qv::AndersonMixing;

constexpr int kEntries = 3;
using State = std::array<double, kEntries>;

// Amounts n with n1 + n2 + n3 = 3 at the solution (1, 1, 1). The full step removes 90 % and 40 %
// of the deviations along two directions that keep the sum (and 15 % of a deviation of the sum,
// which balanced states do not have): the minimiser's full steps under a curvature that the
// ideal-mixing step misjudges differently per direction.
State full_change(const State& n)
{
    const State d{n[0] - 1.0, n[1] - 1.0, n[2] - 1.0};
    // Directions u = (1, -1, 0)/2, v = (1, 1, -2)/6 and the rates they are removed at.
    const double a = d[0] - d[1];
    const double b = d[0] + d[1] - 2.0 * d[2];
    const double ra = 0.9 * a;
    const double rb = 0.4 * b;
    const double sum = d[0] + d[1] + d[2];  // 0 for a balanced state; removed at 15 %
    return {-(ra / 2.0 + rb / 6.0 + 0.15 * sum / 3.0), -(-ra / 2.0 + rb / 6.0 + 0.15 * sum / 3.0),
            -(-rb / 3.0 + 0.15 * sum / 3.0)};
}

double largest_deviation(const State& n)
{
    double m = 0.0;
    for (double x : n) m = std::max(m, std::fabs(x - 1.0));
    return m;
}

// Runs the iteration from n with mixed steps where the mixing gives one; returns the steps to
// bring every deviation below 1e-12 (or the cap).
int steps_to_converge(State n, bool mixing_on)
{
    AndersonMixing mixing;
    mixing.reset();
    qv::OneBased<std::int32_t, kEntries> ids;
    for (int i = 1; i <= kEntries; ++i) ids[i] = 10 + i;
    for (int step = 1; step <= 200; ++step) {
        const State f = full_change(n);
        qv::OneBased<double, qv::kMaxSlots> mixed{};
        const bool mixed_step = mixing_on && mixing.record(ids, kEntries, [&](int i) { return n[i - 1]; },
                                                         [&](int i) { return f[i - 1]; }, mixed);
        for (int i = 0; i < kEntries; ++i) n[i] += mixed_step ? mixed[i + 1] : f[i];
        // Every full step keeps the balance, and so does every mixed one.
        EXPECT_NEAR(n[0] + n[1] + n[2], 3.0, 1e-13);
        if (largest_deviation(n) < 1e-12) return step;
    }
    return 200;
}

TEST(AndersonMixing, MixedStepsConvergeWhereFullStepsCrawl)
{
    const State start{1.3, 0.9, 0.8};
    const int plain = steps_to_converge(start, false);
    const int mixed = steps_to_converge(start, true);
    // 0.6^k < 1e-12 needs over 50 full steps; a linear map of this size is solved exactly once
    // its directions have been seen.
    EXPECT_GT(plain, 50);
    EXPECT_LE(mixed, 5);
}

TEST(AndersonMixing, NoMixedStepFromOneStateOrAfterTheListChanges)
{
    AndersonMixing mixing;
    mixing.reset();
    qv::OneBased<std::int32_t, kEntries> ids;
    for (int i = 1; i <= kEntries; ++i) ids[i] = 10 + i;
    qv::OneBased<double, qv::kMaxSlots> mixed{};
    State n{1.3, 0.9, 0.8};
    const auto amount = [&](int i) { return n[i - 1]; };
    State f = full_change(n);
    EXPECT_FALSE(mixing.record(ids, kEntries, amount, [&](int i) { return f[i - 1]; }, mixed));
    for (int i = 0; i < kEntries; ++i) n[i] += f[i];
    f = full_change(n);
    EXPECT_TRUE(mixing.record(ids, kEntries, amount, [&](int i) { return f[i - 1]; }, mixed));
    // Another entry in the list: the history of the old list says nothing about it.
    ids[3] = 42;
    EXPECT_FALSE(mixing.record(ids, kEntries, amount, [&](int i) { return f[i - 1]; }, mixed));
    mixing.reset();
    EXPECT_FALSE(mixing.record(ids, kEntries, amount, [&](int i) { return f[i - 1]; }, mixed));
}

}  // namespace
