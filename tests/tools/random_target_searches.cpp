// Random target searches: per data-file, reproducible searches of the temperature or pressure for
// an activity, formation or enthalpy target, one line each with INFO and the T and P reached, so
// that the outputs of two builds compare with diff. A change to the search or to the trials it
// solves must leave every INFO and every root as it was (another root of the same target counts
// as a change). With --check each search is also tested against plain calculations (no
// target): an answer must meet the target in the plain state there with the same G, and a
// failed search must leave no sign change of the target's measure within the limits; one CHECK
// line per disagreement, and the counts at the end.
// Usage: qv_random_target_searches [--check] SEED SEARCHES_PER_FILE DATA_FILE...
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
bool checking = false;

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


// The searched target as the plain calculations measure it.
struct Target {
    char kind = 'T';  // 'T' activity (AT), 'A' formation, 'H' enthalpy
    std::int32_t phase = 0;
    std::int32_t index = 0;
    double value = 0.0;
    bool pure = false;  // a phase of one constituent: its activity is that constituent's
    bool gas = false;   // the gas phase
};

struct Plain {
    bool solved = false;
    bool measured = false;
    double f = 0.0;  // the measure: negative before the target is met, positive past it
    double g = 0.0;
};

double get(const char* option, std::int32_t p, std::int32_t c)
{
    double v[64] = {};
    std::int32_t info = 0;
    TQGETR(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, v, &info);
    return info == 0 ? v[0] : std::nan("");
}

// The amounts of all phases.
double total_amount()
{
    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    double v[64] = {};
    std::int32_t every = -1;
    TQGETR("A", 1, &every, &zero, v, &info);
    double sum = 0.0;
    for (std::int32_t p = 0; p < phases && p < 64; ++p) sum += std::max(v[p], 0.0);
    return sum;
}

// A fresh calculation without the target at temperature t and pressure p. Formation: the share
// of the system's amount the phase holds where present, its ln activity where absent.
Plain plain_at(const Target& target, double t, double p)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC("T", 1, &zero, &zero, &t, &number, &info);
    TQSETC("P", 1, &zero, &zero, &p, &number, &info);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    Plain out;
    if (info != 0) return out;
    out.solved = true;
    out.g = get("G", 0, 0);
    if (target.kind == 'H') {
        out.f = get("H", 0, 0) - target.value;
    } else if (target.kind == 'T') {
        const double a = get("AC", target.phase, target.index);
        if (!(a > 0.0)) return out;
        out.f = std::log(a) - std::log(target.value);
    } else {
        const double amount = get("A", target.phase, 0);
        const double total = total_amount();
        const double share = amount / (total > 0.0 ? total : 1.0);
        // A share at the rounding of the amounts is a phase at activity 1 with nothing of it.
        if (share > 1e-12) {
            out.f = share;
        } else if (amount > 0.0) {
            out.f = 0.0;
        } else {
            double a = get("AC", target.phase, target.pure ? 1 : 0);
            if (!(a > 0.0)) return out;
            // The gas phase's activity reads in bar.
            if (target.gas) a /= p;
            out.f = std::log(a);
        }
    }
    out.measured = std::isfinite(out.f);
    return out;
}

double tolerance_of(const Target& target)
{
    return target.kind == 'H' ? 1e-5 * std::max(std::fabs(target.value), 1.0) : 1e-3;
}

struct Counts {
    int searches = 0;
    int met = 0;
    int failed = 0;
    int wrong_answer = 0;
    int missed_root = 0;
    int missed_jump = 0;
};
Counts counts;

// Tests search k's outcome (calc_info, at t and p) against plain calculations; `searched_t`: the
// variable was T, else P; `t0`, `p0`: the conditions set.
void check_search(const std::string& name, int k, const Target& target, std::int32_t calc_info, bool searched_t, double t,
                  double p, double t0, double p0, double g_answer)
{
    ++counts.searches;
    const double tol = tolerance_of(target);
    auto at = [&](double x) { return searched_t ? plain_at(target, x, p0) : plain_at(target, t0, std::exp(x)); };
    if (calc_info == 0) {
        ++counts.met;
        const double x = searched_t ? t : std::log(p);
        const Plain here = plain_at(target, t, p);
        const double dx = 2e-6 * std::max(std::fabs(x), 1.0);
        bool met = here.measured && std::fabs(here.f) <= tol;
        if (!met && target.kind == 'A' && here.measured && here.f > 0.0 && here.f <= 1e-6) met = true;
        if (!met) {
            const Plain a = at(x - dx);
            const Plain b = at(x + dx);
            met = a.measured && b.measured && (a.f <= 0.0) != (b.f <= 0.0);
        }
        const bool same_g = here.solved && std::fabs(here.g - g_answer) <= 1e-6 * std::max(std::fabs(g_answer), 1.0);
        if (!met || !same_g) {
            ++counts.wrong_answer;
            std::printf("CHECK %s %d answer %s%s x %.10g f %.6g G %.10g plain G %.10g\n", name.c_str(), k,
                        met ? "" : "target-missed ", same_g ? "" : "G-differs", x, here.measured ? here.f : std::nan(""),
                        g_answer, here.g);
        }
        return;
    }
    ++counts.failed;
    const double lower = searched_t ? 298.15 : std::log(1e-50);
    const double upper = searched_t ? 6000.0 : std::log(1e7);
    constexpr int kPoints = 200;
    double xa = lower;
    Plain fa = at(xa);
    for (int i = 1; i <= kPoints; ++i) {
        const double xb = lower + (upper - lower) * i / kPoints;
        const Plain fb = at(xb);
        // Values at the rounding of 0 (a phase at activity 1 with nothing of it) carry no sign.
        const bool signed_values = std::fabs(fa.f) > 1e-12 && std::fabs(fb.f) > 1e-12;
        if (fa.measured && fb.measured && signed_values && (fa.f <= 0.0) != (fb.f <= 0.0)) {
            // Refined to where the measure changes sign: a root where it comes to 0 there.
            double lo = xa;
            double hi = xb;
            Plain flo = fa;
            Plain fhi = fb;
            bool refined = true;
            for (int step = 0; step < 60 && hi - lo > 1e-10 * std::max(std::fabs(lo), 1.0); ++step) {
                const double m = 0.5 * (lo + hi);
                const Plain fm = at(m);
                if (!fm.measured) {
                    refined = false;
                    break;
                }
                if ((fm.f <= 0.0) == (flo.f <= 0.0)) {
                    lo = m;
                    flo = fm;
                } else {
                    hi = m;
                    fhi = fm;
                }
            }
            // Formation: the phase at activity 1 on its absent side, or at nothing on its present one.
            const bool root = std::fabs(flo.f) <= tol || std::fabs(fhi.f) <= tol;
            ++(root ? counts.missed_root : counts.missed_jump);
            std::printf("CHECK %s %d INFO %d sign-change %s x %.10g f %.6g x %.10g f %.6g\n", name.c_str(), k, calc_info,
                        root      ? "root"
                        : refined ? "jump"
                                  : "unmeasured-between",
                        lo, flo.f, hi, fhi.f);
            return;
        }
        if (fb.measured && std::fabs(fb.f) > 1e-12) {
            xa = xb;
            fa = fb;
        }
    }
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
        std::int32_t target_number = number;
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
        if (checking && set_info == 0) {
            const double g = calc_info == 0 ? get("G", 0, 0) : 0.0;
            TQREMC(&target_number, &info);
            std::int32_t constituents_of_phase = 0;
            if (phase > 0) TQNOPC(&phase, &constituents_of_phase, &info);
            char phase_name[29] = {};
            if (phase > 0) TQGNP(&phase, phase_name, 28, &info);
            const Target target{option[0] == 'A' && option[1] == 'T' ? 'T' : option[0],
                                phase,
                                index,
                                value,
                                constituents_of_phase == 1,
                                std::strncmp(phase_name, "GAS", 3) == 0};
            check_search(name, k, target, calc_info, temperature_searched, t, p, temperature, pressure, g);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int first = argc > 1 && std::strcmp(argv[1], "--check") == 0 ? 2 : 1;
    checking = first == 2;
    if (argc < first + 3) {
        std::fprintf(stderr, "usage: %s [--check] SEED SEARCHES_PER_FILE DATA_FILE...\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[first], nullptr, 10);
    const int searches = std::atoi(argv[first + 1]);
    for (int i = first + 2; i < argc; ++i) search_file(argv[i], seed, searches);
    if (checking) {
        std::printf("CHECKED searches %d met %d failed %d wrong-answer %d missed-root %d missed-jump %d\n", counts.searches,
                    counts.met, counts.failed, counts.wrong_answer, counts.missed_root, counts.missed_jump);
    }
    return 0;
}
