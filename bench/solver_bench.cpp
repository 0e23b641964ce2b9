// Equilibria per second, time per equilibrium and outer iterations per equilibrium over a fixed
// suite of systems and, beside it, per solution-model family of the mixture phases: cold (the
// data-file read again before each calculation) and warm (a 100-point temperature sweep, each
// point continuing from the last with TQCEN).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bench_systems.hpp"
#include "solver/shared/iteration_work.hpp"

#ifndef QV_BENCH_DATA_DIR
#define QV_BENCH_DATA_DIR "tests/data"
#endif

namespace {

using qv::bench::SystemCase;
using qv::bench::calculate_at;

const SystemCase kSuite[] = {
    {"minimiser_dimer_gas.dat", {1.0}, 1000.0},
    {"minimiser_water_gas.dat", {2.0, 1.5}, 2000.0},
    {"minimiser_carbonate.dat", {1.0, 1.0}, 1000.0},
    {"minimiser_eutectic.dat", {0.9, 0.1}, 900.0},
    {"minimiser_regular_gap.dat", {0.6, 0.4}, 1000.0},
};

// A quasichemical pair liquid with both solids and a dimerising gas; the liquid alone at the
// start, solid B joining as the warm sweep passes its liquidus.
const SystemCase kPairLiquid[] = {
    {"pair_liquid_binary.dat", {0.45, 0.55}, 1000.0},
};

// A quadruplet liquid (Cu+, Cu+2)(O-2, S-2) beside Cu(s), Cu2O(s), CuO(s), Cu2S(s) and a gas of
// O2, S2 and SO2, at a point where the melt, the gas and Cu(s) are present.
const SystemCase kQuadrupletLiquid[] = {
    {"oxysulfide_melt.dat", {1.0, 0.5, 0.2}, 1500.0},
};

// The Fe-O-S quadruplet liquid alone (no other phase), off its joins.
const SystemCase kQuadrupletMeltAlone[] = {
    {"quadruplet_liquid.dat", {2.0, 1.2, 1.5}, 1675.0},
};

bool load(const SystemCase& c) { return qv::bench::load(c, QV_BENCH_DATA_DIR); }

void report(benchmark::State& state, double equilibria, double iterations)
{
    state.counters["equilibria_per_second"] = benchmark::Counter(equilibria, benchmark::Counter::kIsRate);
    state.counters["seconds_per_equilibrium"] =
        benchmark::Counter(equilibria, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["iterations_per_equilibrium"] = equilibria > 0 ? iterations / equilibria : 0.0;
}

void cold_suite(benchmark::State& state, std::span<const SystemCase> suite)
{
    double equilibria = 0.0;
    double iterations = 0.0;
    for (auto _ : state) {
        for (const SystemCase& c : suite) {
            if (!load(c) || !calculate_at(c.temperature, false)) {
                state.SkipWithError(c.file);
                return;
            }
            equilibria += 1.0;
            iterations += qv::iteration_work.iterations_taken;
        }
    }
    report(state, equilibria, iterations);
}

void warm_suite(benchmark::State& state, std::span<const SystemCase> suite)
{
    double equilibria = 0.0;
    double iterations = 0.0;
    for (auto _ : state) {
        for (const SystemCase& c : suite) {
            if (!load(c) || !calculate_at(c.temperature, false)) {
                state.SkipWithError(c.file);
                return;
            }
            for (int i = 1; i <= 100; ++i) {
                if (!calculate_at(c.temperature + 2.0 * i, true)) {
                    state.SkipWithError(c.file);
                    return;
                }
                equilibria += 1.0;
                iterations += qv::iteration_work.iterations_taken;
            }
        }
    }
    report(state, equilibria, iterations);
}

// The salt melt of two basins (tests/data/salt_metal_quadruplets.dat): the temperature at which
// NaCl(s) forms beside the melt, searched from 1052 K at 2 bar; and a temperature map from 700 to
// 1700 K at 2.54 bar, whose three boundaries lie between states of the two basins.
const SystemCase kSaltTarget{"salt_metal_quadruplets.dat", {1.00050752, 1.28787348, 0.417274887}, 1052.031228};
const SystemCase kSaltMap{"salt_metal_quadruplets.dat", {0.958102528, 0.839026796, 0.838188729}, 700.0};

bool set_value(const char* option, std::int32_t indexp, double value)
{
    const std::int32_t zero = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option, static_cast<std::int64_t>(std::char_traits<char>::length(option)), &indexp, &zero, &value, &number,
           &info);
    return info == 0;
}

void target_salt_melt(benchmark::State& state)
{
    double targets = 0.0;
    for (auto _ : state) {
        // NaCl(s) is phase 3 of the file.
        if (!load(kSaltTarget) || !set_value("P", 0, 2.00013372) || !set_value("A", 3, 0.0)) {
            state.SkipWithError("salt target");
            return;
        }
        const std::int32_t zero = 0;
        std::int32_t info = 0;
        const double vals[2] = {kSaltTarget.temperature, 0.0};
        TQCE("T", 1, &zero, &zero, vals, &info);
        if (info != 0) {
            state.SkipWithError("salt target");
            return;
        }
        targets += 1.0;
    }
    state.counters["seconds_per_target"] =
        benchmark::Counter(targets, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void map_salt_melt(benchmark::State& state)
{
    double steps = 0.0;
    for (auto _ : state) {
        if (!load(kSaltMap) || !set_value("P", 0, 2.53706763) || !set_value("T", 0, kSaltMap.temperature)) {
            state.SkipWithError("salt map");
            return;
        }
        const std::int32_t zero = 0;
        std::int32_t icont = 0;
        std::int32_t info = 0;
        const double vals[2] = {700.0, 1700.0};
        TQMAP("TF", 2, &zero, &zero, vals, &icont, &info);
        for (int call = 0; info == 0 && icont > 0 && call < 20; ++call) {
            TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
            steps += 1.0;
        }
        if (info != 0) {
            state.SkipWithError("salt map");
            return;
        }
    }
    state.counters["seconds_per_map_call"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void cold(benchmark::State& state) { cold_suite(state, kSuite); }
void warm(benchmark::State& state) { warm_suite(state, kSuite); }
void cold_pair_liquid(benchmark::State& state) { cold_suite(state, kPairLiquid); }
void warm_pair_liquid(benchmark::State& state) { warm_suite(state, kPairLiquid); }
void cold_quadruplet_liquid(benchmark::State& state) { cold_suite(state, kQuadrupletLiquid); }
void warm_quadruplet_liquid(benchmark::State& state) { warm_suite(state, kQuadrupletLiquid); }
void cold_quadruplet_melt_alone(benchmark::State& state) { cold_suite(state, kQuadrupletMeltAlone); }
BENCHMARK(cold);
BENCHMARK(warm);
BENCHMARK(cold_pair_liquid);
BENCHMARK(warm_pair_liquid);
BENCHMARK(cold_quadruplet_liquid);
BENCHMARK(warm_quadruplet_liquid);
BENCHMARK(cold_quadruplet_melt_alone);
BENCHMARK(target_salt_melt);
BENCHMARK(map_salt_melt);

}  // namespace
