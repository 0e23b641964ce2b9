// The core beside a yardstick (gas_yardstick.hpp) on ideal gases with pure condensed phases:
// rows of incoming amounts, each calculated from a fresh start by both in turn. Every row's
// element potentials and Gibbs energy are checked against the core's before anything is timed.
// Counters: microseconds per row of each and their ratio, core over yardstick; for the C-O gas
// also the core's time on the rows at C:O = 1:1 and on the others.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_systems.hpp"
#include "data/data_model.hpp"
#include "gas_yardstick.hpp"
#include "quorvin/tq.h"

#ifndef QV_BENCH_SYSTEMS_DIR
// The fallback is a relative path, so without a definition from the build the benchmark finds its
// data only when started from the directory that holds bench/data.
#define QV_BENCH_SYSTEMS_DIR "bench/data"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using qv::bench::GasYardstick;

// The amounts stand in the order of the file's system components, because set_amounts numbers them
// from 1 and solve matches them with the columns of its stoichiometry.
struct Row {
    std::vector<double> amounts;
    double temperature;
    bool one_to_one = false;  // C:O exactly 1
};

struct GasSystem {
    const char* file;
    std::vector<Row> rows;
};

// The flag is set by hand and nothing derives it from the amounts. Three of these ten rows carry
// it, and it decides only which of the core's two time sums a row goes to.
const GasSystem kCarbonOxygen{"speed_gas_co_graphite.dat",
                              {{{0.4, 1.0}, 1200.0},
                               {{0.7, 1.0}, 1200.0},
                               {{1.0, 1.0}, 1200.0, true},
                               {{1.3, 1.0}, 1200.0},
                               {{2.0, 1.0}, 1200.0},
                               {{0.9, 1.0}, 900.0},
                               {{1.0, 1.0}, 900.0, true},
                               {{1.5, 1.0}, 900.0},
                               {{1.0, 1.0}, 1600.0, true},
                               {{1.2, 1.0}, 1600.0}}};
// No row is flagged here, so the counters for 1:1 and other rows are left out.
const GasSystem kHydrogenOxygen{"speed_gas_ho_water.dat",
                                {{{2.0, 1.0}, 1500.0},
                                 {{2.0, 0.5}, 1500.0},
                                 {{2.0, 2.0}, 1500.0},
                                 {{2.0, 1.0}, 3000.0},
                                 {{2.4, 1.0}, 350.0},
                                 {{3.0, 1.0}, 300.0}}};
const GasSystem kCarbonHydrogenOxygen{"speed_gas_graphite_12.dat",
                                      {{{2.0, 1.0, 0.5}, 1200.0},
                                       {{1.0, 1.0, 1.0}, 1200.0},
                                       {{0.5, 2.0, 1.0}, 900.0},
                                       {{2.0, 1.0, 0.5}, 1600.0}}};

// The yardstick's picture of the loaded system: stoichiometry and Gibbs-energy coefficients of
// the gas constituents and the pure condensed phases.
GasYardstick yardstick_of_loaded_system()
{
    // Reads the core's global tables, so a system must have been loaded first.
    GasYardstick y;
    y.elements = qv::system_counts.component_count;
    y.gas = qv::system_counts.gas_constituent_count;
    // Appends core species j, counted from 1, as the yardstick's next species, counted from 0. The
    // order of the calls therefore fixes the yardstick's numbering.
    auto add = [&](int j) {
        std::vector<double> row(y.elements);
        for (int i = 0; i < y.elements; ++i) row[i] = qv::stoichiometry_data.stoichiometry(j, i + 1);
        y.a.push_back(row);
        std::array<double, 6> c{};
        // Only the coefficients of the first range are copied, and solve applies them at whatever
        // temperature a row gives.
        const int r = qv::species_thermo_data.first_range[j];
        for (int k = 0; k < 6; ++k) c[k] = qv::species_thermo_data.gibbs_coefficient(r, k + 1);
        y.g_coeff.push_back(c);
    };
    for (int j = 1; j <= y.gas; ++j) add(j);
    // Condensed phases must follow the gas, since solve takes indices below y.gas as gas. With 3
    // gas species the first condensed one gets index 3, whatever its number in the core.
    for (int j = qv::system_counts.first_condensed_constituent; j <= qv::system_counts.species_count; ++j) add(j);
    return y;
}

// Changes the amounts without reading the file again, so the yardstick built after loading stays
// valid from row to row.
void set_amounts(const std::vector<double>& amounts)
{
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        const std::int32_t zero = 0;
        const std::int32_t component = static_cast<std::int32_t>(k + 1);
        std::int32_t number = 0;
        std::int32_t info = 0;
        TQSETC("IA", 2, &zero, &component, &amounts[k], &number, &info);
    }
}

// A refused read comes back as NaN, which fails every comparison and so shows up as a
// disagreement.
double core_result(const char* option, std::int32_t indexc)
{
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    double v = 0.0;
    TQGETR(option, static_cast<std::int64_t>(std::strlen(option)), &zero, &indexc, &v, &info);
    return info == 0 ? v : NAN;
}

// Null when the core and the yardstick agree on every row (potentials within 1e-6 RT).
const char* disagreement(const GasSystem& s, GasYardstick& y)
{
    for (const Row& row : s.rows) {
        set_amounts(row.amounts);
        if (!qv::bench::calculate_at(row.temperature, false)) return "the core fails a row";
        // The pressure of 1 makes the ln p term of the gas zero.
        if (!y.solve(row.amounts, row.temperature, 1.0)) return "the yardstick fails a row";
        const double rt = GasYardstick::kR * row.temperature;
        for (int i = 0; i < y.elements; ++i) {
            // The core's value is divided by RT to match the yardstick's potentials. Writing the
            // test as a negated "less than" makes NaN count as a difference.
            if (!(std::fabs(core_result("MU", i + 1) / rt - y.potential[i]) < 1e-6)) return "potentials differ";
        }
        // The tolerance is absolute: at 1200 K, RT is about 9977 J, so the energies may differ by
        // about 0.01 J.
        if (!(std::fabs(core_result("G", 0) - y.gibbs_energy) < 1e-6 * rt)) return "Gibbs energies differ";
    }
    return nullptr;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void yardstick(benchmark::State& state, const GasSystem& s)
{
    // The first row only serves to fill the case; each row sets its own amounts and temperature
    // before it is calculated.
    if (!qv::bench::load({s.file, s.rows[0].amounts, s.rows[0].temperature}, QV_BENCH_SYSTEMS_DIR)) {
        return state.SkipWithError(s.file);
    }
    GasYardstick y = yardstick_of_loaded_system();
    // This must come before the timed loop, and it also runs each row once through both solvers.
    if (const char* why = disagreement(s, y)) return state.SkipWithError(why);
    double core = 0.0, core_one_to_one = 0.0, measure = 0.0, rounds = 0.0;
    int one_to_one_rows = 0;
    for (const Row& row : s.rows) one_to_one_rows += row.one_to_one;
    for (auto _ : state) {
        for (const Row& row : s.rows) {
            // Setting the amounts stays outside the clock, while setting the temperature is part
            // of calculate_at and is timed with the core.
            set_amounts(row.amounts);
            Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(qv::bench::calculate_at(row.temperature, false));
            const double t = seconds_since(start);
            (row.one_to_one ? core_one_to_one : core) += t;
            start = Clock::now();
            benchmark::DoNotOptimize(y.solve(row.amounts, row.temperature, 1.0));
            measure += seconds_since(start);
        }
        rounds += 1.0;
    }
    const double rows = static_cast<double>(s.rows.size());
    // For example, 0.05 s over 1000 rounds of 10 rows gives 5 microseconds per row.
    state.counters["us_core"] = 1e6 * (core + core_one_to_one) / rounds / rows;
    state.counters["us_yardstick"] = 1e6 * measure / rounds / rows;
    state.counters["core_vs_yardstick"] = (core + core_one_to_one) / measure;
    // Without flagged rows the first quotient would be 0/0. For the C-O gas the divisors are 3 and
    // 7 rows.
    if (one_to_one_rows > 0) {
        state.counters["us_core_at_1_1"] = 1e6 * core_one_to_one / rounds / one_to_one_rows;
        state.counters["us_core_other"] = 1e6 * core / rounds / (rows - one_to_one_rows);
    }
}

BENCHMARK_CAPTURE(yardstick, gas_co_graphite, kCarbonOxygen);
BENCHMARK_CAPTURE(yardstick, gas_ho_water, kHydrogenOxygen);
BENCHMARK_CAPTURE(yardstick, gas_graphite, kCarbonHydrogenOxygen);

}  // namespace
