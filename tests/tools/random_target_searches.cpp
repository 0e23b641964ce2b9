// Random target searches: per data-file, reproducible searches of the temperature or pressure for
// an activity, formation or enthalpy target, one line each with INFO and the T and P reached, so
// that the outputs of two builds compare with diff. A change to the search or to the trials it
// solves must leave every INFO and every root as it was (another root of the same target counts
// as a change).
// Usage: qv_random_target_searches SEED SEARCHES_PER_FILE DATA_FILE...
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "load_quietly.hpp"
#include "quorvin/tq.h"

namespace {

std::int32_t zero = 0;

bool load(const char* path) { return qv::tools::load_quietly(path); }

struct Constituent {
    std::int32_t phase;
    std::int32_t index;
    std::vector<double> stoichiometry;
};

std::string base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void search_file(const char* path, std::uint64_t seed, int searches)
{
    const std::string name = base_name(path);
    if (!load(path)) {
        std::printf("%s unread\n", name.c_str());
        return;
    }
    std::int32_t info = 0;
    std::int32_t components = 0;
    std::int32_t phases = 0;
    TQNOSC(&components, &info);
    TQNOP(&phases, &info);
    std::vector<Constituent> constituents;
    for (std::int32_t p = 1; p <= phases; ++p) {
        std::int32_t n = 0;
        TQNOPC(&p, &n, &info);
        for (std::int32_t c = 1; c <= n; ++c) {
            std::vector<double> s(64, 0.0);
            double mass = 0.0;
            TQSTPC(&p, &c, s.data(), &mass, &info);
            s.resize(static_cast<std::size_t>(components));
            constituents.push_back({p, c, s});
        }
    }
    if (components == 0 || constituents.empty()) return;
    std::uint64_t h = seed;
    for (char ch : name) h = h * 1099511628211ULL + static_cast<unsigned char>(ch);
    std::mt19937_64 rng(h);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < searches; ++k) {
        if (!load(path)) break;
        std::int32_t number = 0;
        // Amounts: random with zeros, a single component, a constituent's composition (an exact
        // face), or all positive.
        std::vector<double> amounts(static_cast<std::size_t>(components), 0.0);
        switch (rng() % 4) {
        case 0:
            for (double& a : amounts) a = u(rng) < 0.25 ? 0.0 : u(rng);
            break;
        case 1: amounts[rng() % amounts.size()] = 1.0; break;
        case 2: {
            const Constituent& c = constituents[rng() % constituents.size()];
            for (std::size_t i = 0; i < amounts.size(); ++i) amounts[i] = std::max(0.0, c.stoichiometry[i]);
            break;
        }
        default:
            for (double& a : amounts) a = 0.1 + u(rng);
        }
        double total = 0.0;
        for (double a : amounts) total += a;
        if (total == 0.0) amounts[0] = 1.0;
        for (std::int32_t i = 1; i <= components; ++i) TQSETC("IA", 2, &zero, &i, &amounts[i - 1], &number, &info);
        double pressure = std::exp(std::log(0.01) + u(rng) * std::log(1e4));
        double temperature = 400.0 + 2000.0 * u(rng);
        TQSETC("P", 1, &zero, &zero, &pressure, &number, &info);
        TQSETC("T", 1, &zero, &zero, &temperature, &number, &info);
        const unsigned kind = rng() % 10;
        std::int32_t phase = 0;
        std::int32_t index = 0;
        double value = 0.0;
        const char* option = "AT";
        if (kind < 6) {
            const Constituent& c = constituents[rng() % constituents.size()];
            phase = c.phase;
            index = c.index;
            value = std::exp(std::log(3e-4) + u(rng) * std::log(1e4));
            TQSETC(option, 2, &phase, &index, &value, &number, &info);
        } else if (kind < 8) {
            option = "A";
            phase = 1 + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(phases));
            TQSETC(option, 1, &phase, &zero, &value, &number, &info);
        } else {
            option = "H";
            value = (u(rng) - 0.5) * 2e5;
            TQSETC(option, 1, &zero, &zero, &value, &number, &info);
        }
        const std::int32_t set_info = info;
        const bool temperature_searched = rng() % 4 != 0;
        const double vals[2] = {temperature_searched ? temperature : pressure, 0.0};
        std::int32_t calc_info = 0;
        if (set_info == 0) TQCE(temperature_searched ? "T" : "P", 1, &zero, &zero, vals, &calc_info);
        double t = 0.0;
        double p = 0.0;
        std::int32_t get_info = 0;
        TQGETR("T", 1, &zero, &zero, &t, &get_info);
        TQGETR("P", 1, &zero, &zero, &p, &get_info);
        std::printf("%s %d %s %d %d %.6g %c %d INFO %d T %.17g P %.17g\n", name.c_str(), k, option, phase, index, value,
                    temperature_searched ? 'T' : 'P', set_info, calc_info, t, p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SEED SEARCHES_PER_FILE DATA_FILE...\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const int searches = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) search_file(argv[i], seed, searches);
    return 0;
}
