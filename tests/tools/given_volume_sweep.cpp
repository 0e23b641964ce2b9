// Given-volume sweep: random fresh calculations at (T, P), then the same amounts at the volume the
// result reported, read afresh. Per call it notes the INFO, the pressure met against P and the
// solution-model evaluations the given-volume calculation spent; a call past the minimiser's
// evaluation budget has had its first solve at the volume run to that budget. A fifth of the
// points lie on faces of the composition space (one component at zero, a single component, the
// compositions of AX, BX and X2, a join of two of them). Prints one SPENT line per call past the
// budget, one FAIL line per given-volume call that failed or missed P, and a summary. A plain
// result without a volume (no gas where the condensed phases have no volume data) is skipped.
// Each result is checked against a plain calculation at the pressure it found: an OFF line where
// that calculation fails or its volume or G differ. With FACES, every point lies on a face.
// Usage: qv_given_volume_sweep SEED CALLS DATA_FILE T_LOW T_HIGH [FACES]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "load_quietly.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "quorvin/tq.h"
#include "solver/shared/iteration_work.hpp"

namespace {

std::int32_t zero = 0;

double get(const char* option)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option, static_cast<std::int64_t>(std::strlen(option)), &zero, &zero, &v, &info);
    return info == 0 ? v : std::nan("");
}

void set(const char* option, std::int32_t c, double v)
{
    std::int32_t p = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &v, &number, &info);
}

std::int32_t calculate()
{
    const double vals[2] = {0.0, 0.0};
    std::int32_t info = 0;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    return info;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && !(argc == 7 && std::strcmp(argv[6], "FACES") == 0)) {
        std::fprintf(stderr, "usage: %s SEED CALLS DATA_FILE T_LOW T_HIGH [FACES]\n", argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[1], nullptr, 10));
    const int calls = std::atoi(argv[2]);
    const char* file = argv[3];
    const double t_low = std::atof(argv[4]);
    const double t_high = std::atof(argv[5]);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Compositions of the three-component fixtures' compounds: AX, BX, X2.
    const std::vector<std::vector<double>> compounds = {{1.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, {0.0, 0.0, 2.0}};
    int no_volume = 0;
    int spent = 0;
    int failed = 0;
    int off = 0;
    const bool faces = argc == 7;
    std::uint64_t most = 0;
    std::uint64_t total = 0;
    double slowest = 0.0;
    for (int call = 0; call < calls; ++call) {
        std::vector<double> b(3, 0.0);
        const double kind = faces ? 0.8 + 0.2 * u(rng) : u(rng);
        if (kind < 0.8) {
            // X beyond what the melt's cations hold, mostly, so that the X2 gas forms and the
            // volume is the gas's.
            for (double& a : b) a = 0.05 + 1.5 * u(rng);
            b[2] += 0.5 * (b[0] + b[1]);
        } else if (kind < 0.85) {
            for (double& a : b) a = 0.05 + 1.5 * u(rng);
            b[rng() % 3] = 0.0;
        } else if (kind < 0.9) {
            b[rng() % 3] = 0.5 + u(rng);
        } else if (kind < 0.95) {
            const auto& c = compounds[rng() % compounds.size()];
            for (std::size_t k = 0; k < 3; ++k) b[k] = (0.5 + u(rng)) * c[k];
        } else {
            const auto& x = compounds[rng() % compounds.size()];
            const auto& y = compounds[rng() % compounds.size()];
            const double f = u(rng);
            for (std::size_t k = 0; k < 3; ++k) b[k] = f * x[k] + (1.0 - f) * y[k];
        }
        const double t = t_low + (t_high - t_low) * u(rng);
        const double p = std::pow(10.0, -1.5 + 2.0 * u(rng));
        if (!qv::tools::load_quietly(file)) return 1;
        set("T", 0, t);
        set("P", 0, p);
        for (std::int32_t k = 1; k <= 3; ++k) set("IA", k, b[static_cast<std::size_t>(k - 1)]);
        if (calculate() != 0 || !(get("V") > 0.0)) {
            ++no_volume;
            continue;
        }
        const double v = get("V");
        if (!qv::tools::load_quietly(file)) return 1;
        set("T", 0, t);
        set("VT", 0, v);
        for (std::int32_t k = 1; k <= 3; ++k) set("IA", k, b[static_cast<std::size_t>(k - 1)]);
        const std::uint64_t before = qv::solution_evaluations;
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t info = calculate();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t used = qv::solution_evaluations - before;
        total += used;
        most = used > most ? used : most;
        slowest = seconds > slowest ? seconds : slowest;
        const double met = get("P");
        const char* line = nullptr;
        if (used >= qv::kMaxMinimisationEvaluations) {
            ++spent;
            line = "SPENT";
        }
        if (info != 0 || !(std::fabs(met - p) <= 1e-4 * p)) {
            ++failed;
            line = line ? "SPENT FAIL" : "FAIL";
        }
        if (line) {
            std::printf("%s call %d T %.6f P %.8g b %.6f %.6f %.6f INFO %d P met %.8g evaluations %llu %.2f s\n", line, call, t,
                        p, b[0], b[1], b[2], info, met, static_cast<unsigned long long>(used), seconds);
        }
        if (info != 0) continue;
        // The plain calculation at the pressure found, read afresh: the same volume and G.
        const double g = get("G");
        if (!qv::tools::load_quietly(file)) return 1;
        set("T", 0, t);
        set("P", 0, met);
        for (std::int32_t k = 1; k <= 3; ++k) set("IA", k, b[static_cast<std::size_t>(k - 1)]);
        const std::int32_t plain = calculate();
        const double v_plain = plain == 0 ? get("V") : std::nan("");
        const double g_plain = plain == 0 ? get("G") : std::nan("");
        if (!(std::fabs(v_plain - v) <= 1e-6 * v) || !(std::fabs(g_plain - g) <= 1e-7 * std::fabs(g_plain) + 1e-6)) {
            ++off;
            std::printf("OFF call %d T %.6f P %.8g b %.6f %.6f %.6f P met %.8g plain INFO %d V %.10g against %.10g G %.12g "
                        "against %.12g\n",
                        call, t, p, b[0], b[1], b[2], met, plain, v, v_plain, g, g_plain);
        }
    }
    std::printf("calls %d without a volume %d spent %d failed %d off the plain state %d evaluations total %llu most %llu slowest "
                "%.2f s\n",
                calls, no_volume, spent, failed, off, static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(most), slowest);
    return 0;
}
