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

// A pass that is linear in the logarithms of amounts spread over decades, as the driving-force
// passes are near their answer: u = ln n moves by -M (u - u*), M removing 85 %, 40 % and 15 % of
// the deviations along three directions. Mixed in the logarithms the passes solve it exactly once
// its directions are seen; mixed in the amounts, the same passes are not linear and take longer.
using Logs = std::array<double, kEntries>;
const Logs kTarget{0.0, std::log(1e-3), std::log(1e-8)};

Logs log_change(const Logs& u)
{
    const Logs d{u[0] - kTarget[0], u[1] - kTarget[1], u[2] - kTarget[2]};
    // Along (1, 0, 0), (1, 1, 0) and (1, 1, 1): d = a e1 + b (e1 + e2) + c (e1 + e2 + e3).
    const double c = d[2];
    const double b = d[1] - c;
    const double a = d[0] - b - c;
    const double ra = 0.85 * a;
    const double rb = 0.4 * b;
    const double rc = 0.15 * c;
    return {-(ra + rb + rc), -(rb + rc), -rc};
}

double largest_log_deviation(const Logs& u)
{
    double m = 0.0;
    for (int i = 0; i < kEntries; ++i) m = std::max(m, std::fabs(u[i] - kTarget[i]));
    return m;
}

enum class Mixed { none, amounts, logarithms };

// Passes from u to within 1e-10 of the answer in every logarithm (or the cap).
int log_passes_to_converge(Logs u, Mixed how)
{
    AndersonMixing mixing;
    mixing.reset();
    qv::OneBased<std::int32_t, kEntries> ids;
    for (int i = 1; i <= kEntries; ++i) ids[i] = 20 + i;
    for (int pass = 1; pass <= 200; ++pass) {
        const Logs f = log_change(u);
        qv::OneBased<double, qv::kMaxSlots> trial{};  // by id, as the passes' trial amounts
        qv::OneBased<double, kEntries> amount{};
        qv::OneBased<double, kEntries> change{};
        qv::OneBased<double, kEntries> log_amount{};
        qv::OneBased<double, kEntries> full_log{};
        qv::OneBased<double, kEntries> mixed_log{};
        for (int i = 1; i <= kEntries; ++i) {
            amount[i] = std::exp(u[i - 1]);
            change[i] = std::exp(u[i - 1] + f[i - 1]) - amount[i];
            trial[ids[i]] = amount[i] + change[i];
            log_amount[i] = u[i - 1];
            full_log[i] = f[i - 1];
        }
        if (how == Mixed::amounts) mixing.mix_pass(true, ids, kEntries, amount, change, trial);
        if (how == Mixed::logarithms && mixing.mix_log_pass(true, ids, kEntries, log_amount, full_log, trial, mixed_log)) {
            for (int i = 1; i <= kEntries; ++i) EXPECT_NEAR(trial[ids[i]], std::exp(mixed_log[i]), 1e-15 * trial[ids[i]]);
        }
        for (int i = 1; i <= kEntries; ++i) {
            EXPECT_GT(trial[ids[i]], 0.0);
            u[i - 1] = std::log(trial[ids[i]]);
        }
        if (largest_log_deviation(u) < 1e-10) return pass;
    }
    return 200;
}

TEST(AndersonMixing, PassesMixedInLogarithmsConvergeWhereMixedAmountsLag)
{
    const Logs starts[] = {
        {0.5, std::log(1e-3) - 0.7, std::log(1e-8) + 0.4},  // well off, as a seed from a twin
        {-0.02, std::log(1e-3) + 0.03, std::log(1e-8) - 0.05},  // close
        {0.0, std::log(1e-3), std::log(1e-8) + 2.0},  // only the trace off
    };
    for (const Logs& start : starts) {
        const int plain = log_passes_to_converge(start, Mixed::none);
        const int amounts = log_passes_to_converge(start, Mixed::amounts);
        const int logarithms = log_passes_to_converge(start, Mixed::logarithms);
        // 0.85^k < 1e-10 needs over 100 plain passes; the mixed logarithms solve a linear map
        // of three directions after three passes and confirm it in the next.
        EXPECT_GT(plain, 100);
        EXPECT_LE(logarithms, 5);
        EXPECT_LT(logarithms, amounts);
    }
}

TEST(AndersonMixing, AHistoryOfAmountsDoesNotMixLogarithms)
{
    AndersonMixing mixing;
    mixing.reset();
    qv::OneBased<std::int32_t, kEntries> ids;
    for (int i = 1; i <= kEntries; ++i) ids[i] = 10 + i;
    qv::OneBased<double, qv::kMaxSlots> mixed{};
    qv::OneBased<double, qv::kMaxSlots> trial{};
    qv::OneBased<double, kEntries> log_amount{};
    qv::OneBased<double, kEntries> log_change{};
    qv::OneBased<double, kEntries> mixed_log{};
    State n{1.3, 0.9, 0.8};
    const auto amount = [&](int i) { return n[i - 1]; };
    for (int pass = 0; pass < 2; ++pass) {
        const State f = full_change(n);
        (void)mixing.record(ids, kEntries, amount, [&](int i) { return f[i - 1]; }, mixed);
        for (int i = 0; i < kEntries; ++i) n[i] += f[i];
    }
    // The same passes in logarithms, from n on.
    const auto log_pass = [&](bool undamped) {
        const State f = full_change(n);
        for (int i = 1; i <= kEntries; ++i) {
            log_amount[i] = std::log(n[i - 1]);
            log_change[i] = std::log1p(f[i - 1] / n[i - 1]);
        }
        const bool mixed_pass = mixing.mix_log_pass(undamped, ids, kEntries, log_amount, log_change, trial, mixed_log);
        for (int i = 0; i < kEntries; ++i) n[i] += f[i];
        return mixed_pass;
    };
    // Two states of amounts are recorded; the first pass in logarithms starts its own history.
    EXPECT_FALSE(log_pass(true));
    // A damped pass ends the history in logarithms as in amounts.
    EXPECT_FALSE(log_pass(false));
    EXPECT_FALSE(log_pass(true));
    EXPECT_TRUE(log_pass(true));
    // And the next pass in amounts starts over.
    EXPECT_FALSE(mixing.record(ids, kEntries, amount, [&](int i) { return full_change(n)[i - 1]; }, mixed));
}

}  // namespace
