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

}  // namespace
