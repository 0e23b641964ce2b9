// Cost of one equilibrium on systems of the size the capacities allow: microseconds per
// equilibrium cold (TQCE, a fresh start every time) and warm (TQCEN along a temperature sweep),
// the same with the system enthalpy read after each (which forms the properties), outer and
// inner iterations per equilibrium, the share of the time spent in the solution models, and what
// one more gas species or one more sublattice phase adds. The data-files are those of
// bench/data, written by bench/data/make_systems.py.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_model.hpp"
#include "quorvin/tq.h"
#include "bench_systems.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/solver_model_calls.hpp"

#ifndef QV_BENCH_SYSTEMS_DIR
#define QV_BENCH_SYSTEMS_DIR "bench/data"
#endif

namespace {

using Clock = std::chrono::steady_clock;

using SpeedSystem = qv::bench::SystemCase;
using qv::bench::calculate_at;

const SpeedSystem kGasGraphite{"speed_gas_graphite_12.dat", {2.0, 1.0, 0.5}, 1200.0};
const SpeedSystem kPolynomialLiquid{"speed_polynomial_liquid.dat", {0.4, 0.6}, 1050.0};
const SpeedSystem kIonicLiquid{"speed_ionic_liquid_1.dat", {1.0, 1.2}, 1200.0};
const SpeedSystem kTernarySublattice{"speed_ternary_sublattice_1.dat", {0.6, 0.3, 0.8}, 1200.0};

bool load(const SpeedSystem& c) { return qv::bench::load(c, QV_BENCH_SYSTEMS_DIR); }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds of one evaluation of every mixture phase at the state the last equilibrium left.
double seconds_per_evaluation()
{
    const int last = qv::system_counts.mixture_phase_count;
    int phases = 0;
    for (int p = 1; p <= last; ++p) phases += qv::phase_table.last_constituent[p] >= qv::phase_table.first_constituent[p];
    if (phases == 0) return 0.0;
    const int rounds = 2000;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (int p = 1; p <= last; ++p) {
            if (qv::phase_table.last_constituent[p] < qv::phase_table.first_constituent[p]) continue;
            benchmark::DoNotOptimize(qv::compute_solution_gibbs_energy(p, qv::kEvalIteration));
        }
    }
    return seconds_since(start) / (static_cast<double>(rounds) * phases);
}

struct Tally {
    double equilibria = 0.0;
    double iterations = 0.0;
    double inner_iterations = 0.0;
    double evaluations = 0.0;
    double seconds = 0.0;

    void add(double s)
    {
        equilibria += 1.0;
        iterations += qv::iteration_work.iterations_taken;
        inner_iterations += qv::iteration_work.inner_iterations_taken;
        seconds += s;
    }
};

void report(benchmark::State& state, const Tally& t)
{
    if (t.equilibria == 0.0) return;
    const double per_equilibrium = t.seconds / t.equilibria;
    state.counters["us_per_equilibrium"] = 1e6 * per_equilibrium;
    state.counters["iterations"] = t.iterations / t.equilibria;
    state.counters["inner_iterations"] = t.inner_iterations / t.equilibria;
    state.counters["model_share"] = (t.evaluations / t.equilibria) * seconds_per_evaluation() / per_equilibrium;
}

// Reads the enthalpy of the system, which forms the properties a calculation leaves until read.
bool read_enthalpy()
{
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    double h = 0.0;
    TQGETR("H", 1, &zero, &zero, &h, &info);
    benchmark::DoNotOptimize(h);
    return info == 0;
}

// The same conditions, a fresh start every time; with `properties`, each followed by a read of
// the enthalpy.
void cold_run(benchmark::State& state, const SpeedSystem& system, bool properties)
{
    if (!load(system)) return state.SkipWithError(system.file);
    Tally t;
    for (auto _ : state) {
        const std::uint64_t before = qv::solution_evaluations;
        const Clock::time_point start = Clock::now();
        if (!calculate_at(system.temperature, false)) return state.SkipWithError(system.file);
        if (properties && !read_enthalpy()) return state.SkipWithError(system.file);
        t.add(seconds_since(start));
        t.evaluations += static_cast<double>(qv::solution_evaluations - before);
    }
    report(state, t);
}

// A 50-point sweep in steps of 4 K, each point continuing from the one before.
void warm_run(benchmark::State& state, const SpeedSystem& system, bool properties)
{
    if (!load(system)) return state.SkipWithError(system.file);
    Tally t;
    for (auto _ : state) {
        if (!calculate_at(system.temperature, false)) return state.SkipWithError(system.file);
        for (int i = 1; i <= 50; ++i) {
            const std::uint64_t before = qv::solution_evaluations;
            const Clock::time_point start = Clock::now();
            if (!calculate_at(system.temperature + 4.0 * i, true)) return state.SkipWithError(system.file);
            if (properties && !read_enthalpy()) return state.SkipWithError(system.file);
            t.add(seconds_since(start));
            t.evaluations += static_cast<double>(qv::solution_evaluations - before);
        }
    }
    report(state, t);
}

void cold(benchmark::State& state, const SpeedSystem& system) { cold_run(state, system, false); }
void warm(benchmark::State& state, const SpeedSystem& system) { warm_run(state, system, false); }
void cold_with_properties(benchmark::State& state, const SpeedSystem& system) { cold_run(state, system, true); }
void warm_with_properties(benchmark::State& state, const SpeedSystem& system) { warm_run(state, system, true); }

// A calculation that cannot succeed, made one after the other from a fresh start: an activity
// condition no equilibrium can meet, incoming amounts no phase can hold, or a target no
// temperature reaches. Prints the time per failed call and its ratio to a cold successful
// calculation of the same system (without the condition, at its own amounts).
struct FailingCase {
    SpeedSystem system;
    const char* option;  // "AC", "AT"; nullptr: no condition
    std::int32_t phase;
    std::int32_t constituent;
    double value;
    double temperature = 0.0;             // K; 0: the system's own
    std::vector<double> amounts{};        // incoming amounts in place of the system's; empty: its own
    const char* mode = " ";               // TQCE's option: "T" searches the temperature from it
    double volume = 0.0;                  // dm3 given in place of 1 bar; 0: none
};

// Fe(s) at activity 2: the spinel's Fe+2:Va end member (composition Fe) lies above activity 1.
const FailingCase kFailingTernary{kTernarySublattice, "AC", 3, 1, 2.0};
// O2 at a fugacity of 1000 bar under a total pressure of 1 bar: the gas lies above activity 1.
const FailingCase kFailingTernaryGas{kTernarySublattice, "AC", 1, 1, 1000.0};
// A(s) at activity 2 beside the ionic liquid.
const FailingCase kFailingIonic{kIonicLiquid, "AC", 4, 1, 2.0};
// A(s) at activity 2 beside the polynomial liquid, whose end member A(l) then lies above 1.
const FailingCase kFailingPolynomial{kPolynomialLiquid, "AC", 3, 1, 2.0};
// A2B3(s) at activity 0.5 with A and B in its own proportion: nothing is left to hold.
const FailingCase kFailingProportion{{"speed_polynomial_liquid.dat", {0.4, 0.6}, 1050.0}, "AC", 10, 1, 0.5};
// The spinel's Fe+2:O-2 at activity 1 at 1700 K: beside Fe+3:O-2 of the same composition the
// spinel lies above activity 1, which no test before the iterations shows.
const FailingCase kFailingSpinel{kTernarySublattice, "AC", 2, 1, 1.0, 1700.0};
// A negative amount of oxygen: every phase holds oxygen at zero or more, so no mass balance.
const FailingCase kInfeasibleTernary{kTernarySublattice, nullptr, 0, 0, 0.0, 0.0, {0.6, 0.3, -0.2}};
const FailingCase kInfeasibleIonic{kIonicLiquid, nullptr, 0, 0, 0.0, 0.0, {1.0, -0.3}};
// The liquid at activity 2 as the target of a temperature search: no temperature reaches it.
const FailingCase kUnreachablePolynomial{kPolynomialLiquid, "AT", 2, 1, 2.0, 0.0, {}, "T"};
const FailingCase kUnreachableIonic{kIonicLiquid, "AT", 2, 1, 2.0, 0.0, {}, "T"};
// A volume of 1e60 dm3: the gas fills it only below the lowest pressure permitted (1e-50 bar).
const FailingCase kVolumePolynomial{kPolynomialLiquid, nullptr, 0, 0, 0.0, 0.0, {}, " ", 1e60};
const FailingCase kVolumeTernary{kTernarySublattice, nullptr, 0, 0, 0.0, 0.0, {}, " ", 1e60};
// Cu2S(s) held 0.0424 J/mol above its own energy (activity 1 + 5.1e-6), at a given volume of
// 1714 dm3 over Cu2O: Cu2S(s) forms without bound at every pressure, and no state fills the volume.
const SpeedSystem kOxysulfideOverCu2O{"../../tests/data/oxysulfide_melt_lowered_member_copy.dat", {0.0777, 0.0388, 0.0}, 1000.0};
const FailingCase kVolumeHeldOxysulfide{kOxysulfideOverCu2O, "MU", 7, 1, 0.0424, 0.0, {}, " ", 1714.0};

double seconds_per_success(const SpeedSystem& system, int rounds)
{
    if (!load(system) || !calculate_at(system.temperature, false)) return 0.0;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; ++r) benchmark::DoNotOptimize(calculate_at(system.temperature, false));
    return seconds_since(start) / rounds;
}

// The failing calculation at temperature t; true when it succeeds after all.
bool calculate_failing(const FailingCase& c, double t)
{
    if (*c.mode == ' ') return calculate_at(t, false);
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    const double vals[2] = {t, 0.0};
    TQCE(c.mode, 1, &zero, &zero, vals, &info);
    return info == 0;
}

void failing(benchmark::State& state, const FailingCase& c)
{
    SpeedSystem system = c.system;
    if (c.temperature > 0.0) system.temperature = c.temperature;
    const double success = seconds_per_success(system, 200);
    SpeedSystem failing_system = c.system;
    if (!c.amounts.empty()) failing_system.amounts = c.amounts;
    if (!load(failing_system)) return state.SkipWithError(c.system.file);
    std::int32_t number = 0;
    std::int32_t info = 0;
    if (c.option != nullptr) TQSETC(c.option, 2, &c.phase, &c.constituent, &c.value, &number, &info);
    if (info == 0 && c.volume > 0.0) {
        const std::int32_t zero = 0;
        TQSETC("VT", 2, &zero, &zero, &c.volume, &number, &info);
    }
    const double t = system.temperature;
    if (info != 0 || calculate_failing(c, t)) return state.SkipWithError("the condition is refused or met");
    double calls = 0.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(calculate_failing(c, t));
        seconds += seconds_since(start);
        calls += 1.0;
    }
    if (calls == 0.0) return;
    state.counters["us_per_failed_call"] = 1e6 * seconds / calls;
    if (success > 0.0) state.counters["cost_vs_success"] = seconds / calls / success;
}

BENCHMARK_CAPTURE(failing, ternary_sublattice, kFailingTernary);
BENCHMARK_CAPTURE(failing, ternary_sublattice_gas, kFailingTernaryGas);
BENCHMARK_CAPTURE(failing, ionic_liquid, kFailingIonic);
BENCHMARK_CAPTURE(failing, polynomial_liquid, kFailingPolynomial);
BENCHMARK_CAPTURE(failing, polynomial_liquid_proportion, kFailingProportion);
BENCHMARK_CAPTURE(failing, ternary_sublattice_spinel, kFailingSpinel);
BENCHMARK_CAPTURE(failing, ternary_sublattice_infeasible, kInfeasibleTernary);
BENCHMARK_CAPTURE(failing, ionic_liquid_infeasible, kInfeasibleIonic);
BENCHMARK_CAPTURE(failing, polynomial_liquid_unreachable, kUnreachablePolynomial);
BENCHMARK_CAPTURE(failing, ionic_liquid_unreachable, kUnreachableIonic);
BENCHMARK_CAPTURE(failing, polynomial_liquid_volume_unreachable, kVolumePolynomial);
BENCHMARK_CAPTURE(failing, ternary_sublattice_volume_unreachable, kVolumeTernary);
BENCHMARK_CAPTURE(failing, oxysulfide_volume_held_potential, kVolumeHeldOxysulfide);

// Incoming amounts in the exact proportion of a compound beside a liquid: these must succeed.
const SpeedSystem kPolynomialAtAB{"speed_polynomial_liquid.dat", {0.5, 0.5}, 1050.0};
const SpeedSystem kPolynomialAtA2B{"speed_polynomial_liquid.dat", {2.0 / 3.0, 1.0 / 3.0}, 1050.0};
const SpeedSystem kIonicAtAB{"speed_ionic_liquid_1.dat", {1.0, 1.0}, 1200.0};
const SpeedSystem kIonicAtA2B3{"speed_ionic_liquid_1.dat", {0.4, 0.6}, 1200.0};
BENCHMARK_CAPTURE(cold, polynomial_liquid_at_AB, kPolynomialAtAB);
BENCHMARK_CAPTURE(cold, polynomial_liquid_at_A2B, kPolynomialAtA2B);
BENCHMARK_CAPTURE(cold, ionic_liquid_at_AB, kIonicAtAB);
BENCHMARK_CAPTURE(cold, ionic_liquid_at_A2B3, kIonicAtA2B3);

// The oxysulfide quadruplet melt and the ionic liquid, each beside a never-stable copy of its
// liquid (per_absent_quadruplet_copy and per_absent_ionic_copy below compare them with the
// systems without it).
const SpeedSystem kQuadrupletWithCopy{"speed_quadruplet_melt_absent_copy.dat", {1.0, 0.5, 0.2}, 1500.0};
const SpeedSystem kIonicWithCopy{"speed_ionic_liquid_absent_copy.dat", {1.0, 1.2}, 1200.0};
BENCHMARK_CAPTURE(cold, quadruplet_melt_absent_copy, kQuadrupletWithCopy);
BENCHMARK_CAPTURE(cold, ionic_liquid_absent_copy, kIonicWithCopy);

BENCHMARK_CAPTURE(cold, gas_graphite, kGasGraphite);
BENCHMARK_CAPTURE(cold, polynomial_liquid, kPolynomialLiquid);
BENCHMARK_CAPTURE(cold, ionic_liquid, kIonicLiquid);
BENCHMARK_CAPTURE(cold, ternary_sublattice, kTernarySublattice);
BENCHMARK_CAPTURE(warm, gas_graphite, kGasGraphite);
BENCHMARK_CAPTURE(warm, polynomial_liquid, kPolynomialLiquid);
BENCHMARK_CAPTURE(warm, ionic_liquid, kIonicLiquid);
BENCHMARK_CAPTURE(warm, ternary_sublattice, kTernarySublattice);
BENCHMARK_CAPTURE(cold_with_properties, gas_graphite, kGasGraphite);
BENCHMARK_CAPTURE(cold_with_properties, polynomial_liquid, kPolynomialLiquid);
BENCHMARK_CAPTURE(cold_with_properties, ionic_liquid, kIonicLiquid);
BENCHMARK_CAPTURE(cold_with_properties, ternary_sublattice, kTernarySublattice);
BENCHMARK_CAPTURE(warm_with_properties, gas_graphite, kGasGraphite);
BENCHMARK_CAPTURE(warm_with_properties, polynomial_liquid, kPolynomialLiquid);
BENCHMARK_CAPTURE(warm_with_properties, ionic_liquid, kIonicLiquid);
BENCHMARK_CAPTURE(warm_with_properties, ternary_sublattice, kTernarySublattice);

// Least-squares slope of the cold cost over a size: what one more unit of the size adds.
void added_cost(benchmark::State& state, const std::vector<SpeedSystem>& variants, const std::vector<double>& sizes)
{
    std::vector<double> seconds(variants.size(), 0.0);
    double rounds = 0.0;
    for (auto _ : state) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            state.PauseTiming();
            const bool loaded = load(variants[v]);
            state.ResumeTiming();
            if (!loaded) return state.SkipWithError(variants[v].file);
            const Clock::time_point start = Clock::now();
            if (!calculate_at(variants[v].temperature, false)) return state.SkipWithError(variants[v].file);
            seconds[v] += seconds_since(start);
        }
        rounds += 1.0;
    }
    double mean_size = 0.0;
    double mean_time = 0.0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        mean_size += sizes[v] / static_cast<double>(variants.size());
        mean_time += seconds[v] / rounds / static_cast<double>(variants.size());
    }
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        covariance += (sizes[v] - mean_size) * (seconds[v] / rounds - mean_time);
        variance += (sizes[v] - mean_size) * (sizes[v] - mean_size);
    }
    state.counters["us_added"] = 1e6 * covariance / variance;
    for (std::size_t v = 0; v < variants.size(); ++v) state.counters["us_at_" + std::to_string(static_cast<int>(sizes[v]))] = 1e6 * seconds[v] / rounds;
}

// 4, 8, 12 and 14 species of an ideal C-H-O gas beside graphite: one more ideal-gas species.
void per_gas_species(benchmark::State& state)
{
    const std::vector<double> amounts{2.0, 1.0, 0.5};
    added_cost(state,
               {{"speed_gas_graphite_4.dat", amounts, 1200.0},
                {"speed_gas_graphite_8.dat", amounts, 1200.0},
                {"speed_gas_graphite_12.dat", amounts, 1200.0},
                {"speed_gas_graphite_14.dat", amounts, 1200.0}},
               {4.0, 8.0, 12.0, 14.0});
}
BENCHMARK(per_gas_species);

// One, two and three six-member spinel-type phases (one stable, the others just above it).
void per_sublattice_phase(benchmark::State& state)
{
    const std::vector<double> amounts{0.6, 0.3, 0.8};
    added_cost(state,
               {{"speed_ternary_sublattice_1.dat", amounts, 1200.0},
                {"speed_ternary_sublattice_2.dat", amounts, 1200.0},
                {"speed_ternary_sublattice_3.dat", amounts, 1200.0}},
               {1.0, 2.0, 3.0});
}
BENCHMARK(per_sublattice_phase);

// One, two and three two-member sublattice phases beside the ionic liquid.
void per_small_sublattice_phase(benchmark::State& state)
{
    const std::vector<double> amounts{1.0, 1.2};
    added_cost(state,
               {{"speed_ionic_liquid_1.dat", amounts, 1200.0},
                {"speed_ionic_liquid_2.dat", amounts, 1200.0},
                {"speed_ionic_liquid_3.dat", amounts, 1200.0}},
               {1.0, 2.0, 3.0});
}
BENCHMARK(per_small_sublattice_phase);

}  // namespace

namespace {

// What a never-stable extra copy of a mixture phase adds to a cold equilibrium: the oxysulfide
// quadruplet melt (a gas and four solids beside it) and the ionic liquid, each with a copy of
// its liquid 30 kJ/mol higher.
void per_absent_quadruplet_copy(benchmark::State& state)
{
    const std::vector<double> amounts{1.0, 0.5, 0.2};
    added_cost(state,
               {{"../../tests/data/oxysulfide_melt.dat", amounts, 1500.0},
                {"speed_quadruplet_melt_absent_copy.dat", amounts, 1500.0}},
               {0.0, 1.0});
}
BENCHMARK(per_absent_quadruplet_copy);

void per_absent_ionic_copy(benchmark::State& state)
{
    const std::vector<double> amounts{1.0, 1.2};
    added_cost(state,
               {{"speed_ionic_liquid_1.dat", amounts, 1200.0}, {"speed_ionic_liquid_absent_copy.dat", amounts, 1200.0}},
               {0.0, 1.0});
}
BENCHMARK(per_absent_ionic_copy);

}  // namespace

namespace {

// A formation target searched in temperature and a map over the temperature, both at a given
// volume, on the oxysulfide melt with its gap: each trial is the plain given-volume calculation
// (the minimiser following the pressure, then the pressure search where its state misses the
// volume). Seconds per call and the solution evaluations it spends.
const SpeedSystem kOxysulfideGap{"../../tests/data/oxysulfide_melt_gap.dat", {1.88517, 1.54154, 0.830474}, 1900.0};
constexpr double kOxysulfideGapVolume = 10.0;  // dm3

bool load_at_volume(const SpeedSystem& c)
{
    if (!load(c)) return false;
    const std::int32_t zero = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC("T", 1, &zero, &zero, &c.temperature, &number, &info);
    if (info == 0) TQSETC("VT", 2, &zero, &zero, &kOxysulfideGapVolume, &number, &info);
    return info == 0;
}

// Cu2O(s) forming, searched from 1900 K: most trials' minimiser fails to settle the pressure
// before the pressure search finds the state.
void given_volume_formation_target(benchmark::State& state)
{
    double evaluations = 0.0;
    double calls = 0.0;
    for (auto _ : state) {
        if (!load_at_volume(kOxysulfideGap)) return state.SkipWithError(kOxysulfideGap.file);
        const std::string phase = "Cu2O(s)";
        std::int32_t p = 0;
        std::int32_t info = 0;
        TQINP(phase.data(), static_cast<std::int64_t>(phase.size()), &p, &info);
        const std::int32_t zero = 0;
        std::int32_t number = 0;
        const double amount = 0.0;
        TQSETC("A", 1, &p, &zero, &amount, &number, &info);
        const double vals[2] = {kOxysulfideGap.temperature, 0.0};
        const std::uint64_t before = qv::solution_evaluations;
        TQCE("T", 1, &zero, &zero, vals, &info);
        evaluations += static_cast<double>(qv::solution_evaluations - before);
        if (info != 0) return state.SkipWithError("the target failed");
        calls += 1.0;
    }
    if (calls > 0.0) state.counters["evaluations_per_call"] = evaluations / calls;
}
BENCHMARK(given_volume_formation_target)->Unit(benchmark::kMillisecond);

// The map from 1000 K to 1600 K, every step read to its end.
void given_volume_temperature_map(benchmark::State& state)
{
    double evaluations = 0.0;
    double calls = 0.0;
    for (auto _ : state) {
        SpeedSystem start = kOxysulfideGap;
        start.temperature = 1000.0;
        if (!load_at_volume(start)) return state.SkipWithError(start.file);
        double vals[2] = {1000.0, 1600.0};
        const std::int32_t zero = 0;
        std::int32_t icont = 0;
        std::int32_t info = 0;
        const std::uint64_t before = qv::solution_evaluations;
        for (int i = 0; i < 100; ++i) {
            TQMAP(i == 0 ? "TF" : "TN", 2, &zero, &zero, vals, &icont, &info);
            if (info != 0) return state.SkipWithError("the map failed");
            if (i > 0 && icont <= 0) break;
        }
        evaluations += static_cast<double>(qv::solution_evaluations - before);
        calls += 1.0;
    }
    if (calls > 0.0) state.counters["evaluations_per_call"] = evaluations / calls;
}
BENCHMARK(given_volume_temperature_map)->Unit(benchmark::kMillisecond);

// Down over the volume from 16 dm3 at 1865.56 K, past the pressure where the melt's second copy
// forms: the boundary searches there propose the same failing trial again and again.
void given_volume_volume_map_past_a_copy(benchmark::State& state)
{
    const SpeedSystem start{"../../tests/data/oxysulfide_melt_gap.dat", {0.867859045, 1.79912820, 1.33873074}, 1865.56217946};
    const double volumes[2] = {15.9944937, 0.00138600468};  // dm3
    double evaluations = 0.0;
    double calls = 0.0;
    for (auto _ : state) {
        if (!load(start)) return state.SkipWithError(start.file);
        const std::int32_t zero = 0;
        std::int32_t number = 0;
        std::int32_t info = 0;
        TQSETC("T", 1, &zero, &zero, &start.temperature, &number, &info);
        if (info == 0) TQSETC("VT", 2, &zero, &zero, &volumes[0], &number, &info);
        if (info != 0) return state.SkipWithError("the conditions were refused");
        double vals[2] = {volumes[0], volumes[1]};
        std::int32_t icont = 0;
        const std::uint64_t before = qv::solution_evaluations;
        for (int i = 0; i < 100; ++i) {
            TQMAP(i == 0 ? "VF" : "VN", 2, &zero, &zero, vals, &icont, &info);
            if (info != 0) return state.SkipWithError("the map failed");
            if (i > 0 && icont <= 0) break;
        }
        evaluations += static_cast<double>(qv::solution_evaluations - before);
        calls += 1.0;
    }
    if (calls > 0.0) state.counters["evaluations_per_call"] = evaluations / calls;
}
BENCHMARK(given_volume_volume_map_past_a_copy)->Unit(benchmark::kMillisecond);

}  // namespace
