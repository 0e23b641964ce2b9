// One mixture-phase evaluation per solution-model family at sizes near the capacities.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/core/support/model_fixture.hpp"
#include "data/loaded_system.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "quorvin/tq.h"

namespace {

using namespace qv;
using namespace qv::testing;

std::vector<double> amounts(int n)
{
    std::vector<double> r;
    for (int i = 0; i < n; ++i) r.push_back(1.0 + 0.37 * i);
    return r;
}

void run(benchmark::State& state, int p, int n, EvalMode mode = kEvalIteration)
{
    const std::vector<double> a = amounts(n);
    for (auto _ : state) {
        set_amounts(p, a);
        ModelStatus status = compute_solution_gibbs_energy(p, mode);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(equilibrium_results.species_potential.data());
    }
    state.counters["ns_per_evaluation"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 50 constituents, ideal mixing.
void ideal(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" IDMX ", 50);
    run(state, p, 50);
}

// 30 constituents with every binary pair as a three-term series: 435 pairs fill 499 slots
// only with single terms, so 150 pairs take three terms and the rest one.
void redlich_kister_magnetic(benchmark::State& state)
{
    reset_model_records();
    set_state(500.0);
    const int n = 30;
    const int p = add_phase(" RKMPM", n);
    const int f = phase_table.first_constituent[p];
    int pairs = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j, ++pairs) {
            if (pairs < 30) {
                add_parameter(p, 2, {i, j}, {-1.0, 0.3, 0.1}, 3);
            } else if (excess_parameter_data.last_parameter[p] < 497) {
                add_parameter(p, 2, {i, j}, {-0.5}, 3);
            }
        }
    }
    for (int j = f; j < f + n; ++j) {
        loaded_system.species_thermo_data.magnetic_critical_temperature[j] = 300.0 + 20.0 * (j - f);
        loaded_system.species_thermo_data.magnetic_moment[j] = 0.5 + 0.05 * (j - f);
    }
    loaded_system.species_thermo_data.structure_factor[f] = 0.28;
    loaded_system.species_thermo_data.antiferromagnetic_factor[f] = 1.0 / 3.0;
    for (int i = 1; i < n && i < 28; ++i) add_magnetic_parameter(p, {i, i + 1}, {{-100.0, 0.1}});
    run(state, p, n);
}

// 20 constituents in three groups, every binary pair with exponents: interpolation over all
// third species.
void power_product(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int n = 20;
    const int p = add_phase(" QKTO ", n);
    const int f = phase_table.first_constituent[p];
    for (int j = f; j < f + n; ++j) loaded_system.sublattice_table.sublattice_constituent_code(j, 1) = 1 + (j - f) % 3;
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) add_parameter(p, 2, {i, j, 1 + i % 2, 1 + j % 2}, {-0.8});
    }
    run(state, p, n);
}

// (7 on sublattice 1)(7 on sublattice 2): 49 end members with binary, reciprocal and ternary terms.
void compound_energy(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int m = 7;
    const int p = add_phase(" SUBL ", m * m);
    set_sublattices(p, {0.5, 0.5}, {m, m});
    const int f = phase_table.first_constituent[p];
    for (int a = 1; a <= m; ++a) {
        for (int b = 1; b <= m; ++b) set_members(f + (a - 1) * m + (b - 1), {a, b});
    }
    for (int a = 1; a <= m; ++a) {
        for (int b = a + 1; b <= m; ++b) {
            for (int c = 1; c <= m; ++c) {
                add_parameter(p, 3, {a, b, m + c}, {-1.0, 0.2}, 3, {{1, a}, {1, b}, {2, c}});
            }
        }
    }
    add_parameter(p, 4, {1, 2, m + 1, m + 2}, {-0.9, 0.6}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    add_parameter(p, 4, {1, 2, 3, m + 1}, {1.0, -0.5, 0.3}, 4, {{1, 1}, {1, 2}, {1, 3}, {2, 1}});
    run(state, p, m * m);
}

// Two sublattices of m members each with every end member present, on equivalent fractions.
int two_sublattice_phase(const char* model, int m)
{
    const int p = add_phase(model, m * m);
    set_sublattices(p, {1.0, 1.0}, {m, m});
    const int f = phase_table.first_constituent[p];
    const int offset = phase_table.constituent_offset[p];
    for (int a = 1; a <= m; ++a) {
        sublattice_sites.sublattice_charge(offset + a, 1) = 1.0 + a % 2;
        sublattice_sites.sublattice_charge(offset + a, 2) = 1.0 + a % 3;
        for (int b = 1; b <= m; ++b) {
            const int j = f + (a - 1) * m + (b - 1);
            set_members(j, {a, b});
            sublattice_sites.constituent_coordination(j, 1) = 1.0;
            sublattice_sites.constituent_coordination(j, 2) = 1.0;
        }
    }
    return p;
}

// 7 x 7 ionic phase on equivalent fractions: pair terms of every cation pair at every anion.
void ionic_sublattice(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int m = 7;
    const int p = two_sublattice_phase(" SUBK ", m);
    for (int a = 1; a <= m; ++a) {
        for (int b = a + 1; b <= m; ++b) {
            for (int c = 1; c <= m; ++c) {
                add_parameter(p, 3, {a, b, 1, 1, 0, m + c}, {-0.7}, 0,
                              {{1, a}, {1, b}, {1, 1}, {1, 1}, {1, 1}, {2, c}});
            }
        }
    }
    run(state, p, m * m);
}

// 7 x 7 ionic liquid: cation binaries at every anion and reciprocal terms.
void ionic_liquid(benchmark::State& state)
{
    reset_model_records();
    set_state(1500.0);
    const int m = 7;
    const int p = two_sublattice_phase(" SUBI ", m);
    for (int a = 1; a <= m; ++a) {
        for (int b = a + 1; b <= m; ++b) {
            for (int c = 1; c <= m; ++c) {
                add_parameter(p, 3, {a, b, m + c}, {-1.0, 0.3}, 3, {{1, a}, {1, b}, {2, c}});
            }
        }
    }
    add_parameter(p, 4, {1, 2, m + 1, m + 2}, {-0.8, 0.3}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    run(state, p, m * m);
}

void hoch(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int n = 30;
    const int p = add_phase(" HOCH ", n);
    for (int i = 1; i < n; ++i) add_parameter(p, 2, {i, i + 1, 3}, {-1.2});
    run(state, p, n);
}

void order_disorder(benchmark::State& state)
{
    reset_model_records();
    set_state(800.0);
    const int p = add_order_disorder_pair();
    run(state, p, 4);
}

}  // namespace

// A pair liquid of three end members in the solver's form: the like pairs as the end members'
// constituents, the three unlike pairs after them, a binary term on each pair and a ternary one.
void quasichemical_pairs(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 3, 3);
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.last_gibbs_constituent[p] = f + 2;
    for (int j = f; j <= f + 5; ++j) qv::loaded_system.constituent_status.ordinary_constituent[j] = true;
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    add_parameter(p, 2, {1, 3, 0, 1}, {1.2});
    add_parameter(p, 2, {2, 3, 1, 1}, {-0.4});
    add_parameter(p, 3, {2, 3, 1, 1, 0, 2}, {2.0});
    run(state, p, 6);
}

// The same end members below the solver's modes: the pair equilibrium solved inside the model.
void quasichemical_end_members(benchmark::State& state)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 3);
    const int f = phase_table.first_constituent[p];
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    add_parameter(p, 2, {1, 3, 0, 1}, {1.2});
    add_parameter(p, 2, {2, 3, 1, 1}, {-0.4});
    add_parameter(p, 3, {2, 3, 1, 1, 0, 2}, {2.0});
    run(state, p, 3, kEvalNoMagnetic);
}

// The copper oxysulfide melt of the test data: nine quadruplets of two cations and two anions,
// binary terms of every tag, a third species, a reciprocal term and an end-member correction.
void quadruplet_liquid(benchmark::State& state)
{
    reset_model_records();
    const std::string path = std::string(QV_BENCH_DATA_DIR) + "/oxysulfide_melt.dat";
    const std::int32_t unit = 10;
    std::int32_t info = 0;
    TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    if (info == 0) TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    set_state(1500.0);
    if (info != 0 || compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count) != ModelStatus::ok) {
        state.SkipWithError("oxysulfide_melt.dat");
        return;
    }
    run(state, 2, 9);
}

BENCHMARK(ideal);
BENCHMARK(redlich_kister_magnetic);
BENCHMARK(power_product);
BENCHMARK(compound_energy);
BENCHMARK(order_disorder);
BENCHMARK(ionic_sublattice);
BENCHMARK(ionic_liquid);
BENCHMARK(hoch);
BENCHMARK(quasichemical_pairs);
BENCHMARK(quasichemical_end_members);
BENCHMARK(quadruplet_liquid);
