// Lowest-state sweep: on each data-file with a mixture phase, random fresh calculations (faces of
// the composition space included) each tried again by continuations from six seeds (T +-40,
// +-150 K, amounts x3 and x1/3), and fresh temperature sweeps checked for upward jumps of dG/dT.
// Prints one line per violation (LOWER: a certified continuation below the fresh result, G taken
// at the incoming amounts; KINK: an upward jump of the slope; UNCERT: a fresh INFO 0 result
// failing the certificate's checks) and a NOMIN line where no state passes the plane check: an
// aqueous phase alone, holding the amounts with all but a thousandth of their solvent taken out,
// lies below the fresh result's plane (its G falls without bound as the solvent's fraction x goes
// to 0, like -1/x through a negative pair term or like ln x through a large Debye-Hueckel slope);
// no continuation is judged there, as none passes either.
// Usage: qv_lowest_state_sweep SEED SECONDS_PER_FILE DATA_FILE...
//        qv_lowest_state_sweep near T P SEED SECONDS_PER_FILE DATA_FILE...
#include <algorithm>
#include <chrono>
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
#include "tq_calls.hpp"

namespace {

using qv::tools::calculate;
using qv::tools::get;
using qv::tools::set;
using qv::tools::set_conditions;

constexpr double kR = 8.31451;
std::int32_t zero = 0;

bool load(const char* path)
{
    return qv::tools::load_quietly(path);
}

struct System {
    std::int32_t components = 0;
    std::int32_t phases = 0;
    std::vector<std::vector<std::vector<double>>> stoichiometry;  // [phase][constituent][component]
    std::vector<bool> mixture;
    std::vector<bool> aqueous;  // model name with Z as its fourth letter
    std::vector<std::string> name;
};

System describe()
{
    System s;
    std::int32_t info = 0;
    TQNOSC(&s.components, &info);
    TQNOP(&s.phases, &info);
    s.stoichiometry.resize(static_cast<std::size_t>(s.phases) + 1);
    s.mixture.assign(static_cast<std::size_t>(s.phases) + 1, false);
    s.aqueous.assign(static_cast<std::size_t>(s.phases) + 1, false);
    s.name.resize(static_cast<std::size_t>(s.phases) + 1);
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        char model[32] = {};
        TQMODL(&p, model, 24, &info);
        s.mixture[p] = std::strncmp(model, "PURE", 4) != 0;
        s.aqueous[p] = model[3] == 'Z';
        char name[40] = {};
        TQGNP(&p, name, 32, &info);
        std::string n(name, 32);
        n.erase(n.find_last_not_of(" \0", std::string::npos, 2) + 1);
        s.name[p] = n;
        std::int32_t count = 0;
        TQNOPC(&p, &count, &info);
        for (std::int32_t c = 1; c <= count; ++c) {
            std::vector<double> st(64, 0.0);
            double mass = 0.0;
            TQSTPC(&p, &c, st.data(), &mass, &info);
            st.resize(static_cast<std::size_t>(s.components));
            s.stoichiometry[p].push_back(st);
        }
    }
    return s;
}

// The certificate's checks that need only the exported routines: mass balance, G = sum b mu,
// present constituents on the plane of the potentials, phase activities at most 1.
std::string uncertified(const System& s, const std::vector<double>& b, double t)
{
    const double rt = kR * t;
    double total = 0.0;
    for (double x : b) total += std::fabs(x);
    std::vector<double> mu;
    for (std::int32_t k = 1; k <= s.components; ++k) mu.push_back(get("MU", 0, k));
    std::vector<double> balance(b.size(), 0.0);
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        const double amount = get("A", p, 0);
        const double activity = get("AC", p, 0);
        if (amount > 0.0 && std::fabs(activity - 1.0) > 1e-5) return "present activity " + s.name[p];
        if (!(activity <= 1.0 + 1e-5) && !(amount > 0.0)) return "absent activity " + s.name[p];
        for (std::size_t c = 0; c < s.stoichiometry[p].size(); ++c) {
            const auto& st = s.stoichiometry[p][c];
            const double n = get("A", p, static_cast<std::int32_t>(c + 1));
            for (std::size_t k = 0; k < b.size(); ++k) balance[k] += n * st[k];
            if (n > 0.0) {
                double field = 0.0;
                for (std::size_t k = 0; k < b.size(); ++k) field += st[k] * mu[k];
                if (std::fabs(get("GM", p, static_cast<std::int32_t>(c + 1)) - field) > 1e-5 * rt)
                    return "off plane " + s.name[p];
            }
        }
    }
    double g = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (std::fabs(balance[k] - b[k]) > 1e-8 * total) return "mass balance";
        g += b[k] * mu[k];
    }
    if (std::fabs(get("G") - g) > 1e-5 * rt * total) return "G != sum b mu";
    return "";
}

// How far (RT per mole of the sample) an aqueous phase alone lies below the plane of the potentials
// `mu` at the amounts `b` less all but a thousandth of the solvent they hold; 0 where no aqueous
// phase holds such a sample. An aqueous model whose pair terms are negative has G of order
// -1/x(solvent) there: no state of it then passes, and a continuation that reaches a lower brine
// has found only a point further down a descent with no end.
double aqueous_depth(const char* path, const System& s, const std::vector<double>& b, const std::vector<double>& mu, double t,
                     double p)
{
    double deepest = 0.0;
    for (std::int32_t q = 1; q <= s.phases; ++q) {
        if (!s.aqueous[q] || s.stoichiometry[q].empty()) continue;
        const auto& solvent = s.stoichiometry[q][0];
        double held = 1e300;  // the most solvent the amounts hold
        for (std::size_t k = 0; k < b.size(); ++k) {
            if (solvent[k] > 0.0) held = std::min(held, b[k] / solvent[k]);
        }
        if (!(held > 0.0) || held == 1e300) continue;
        std::vector<double> sample(b);
        for (std::size_t k = 0; k < b.size(); ++k) sample[k] -= 0.999 * held * solvent[k];
        if (!load(path)) return 0.0;
        for (std::int32_t other = 1; other <= s.phases; ++other) {
            std::int32_t info = 0;
            if (other != q) TQCSP(&other, "ELIMINATED", 10, &info);
        }
        set_conditions(t, p, sample);
        if (calculate(false) != 0) continue;
        double plane = 0.0;
        double total = 0.0;
        for (std::size_t k = 0; k < b.size(); ++k) {
            plane += sample[k] * mu[k];
            total += std::fabs(sample[k]);
        }
        deepest = std::max(deepest, (plane - get("G")) / (kR * t * total));
    }
    return deepest;
}

// The gap (RT) below the fresh G at the totals that a continuation must reach to count: four
// orders above the rounding of that G, so a state a lowest-state search leaves 1e-8 RT per mole
// above another still shows.
constexpr double kLowerGap = 1e-9;

// G at the incoming amounts `b`: the state's G less what its own amounts' defect from `b` is
// worth at its potentials, G - sum_k (held_k - b_k) mu_k. A converged state holds the totals to
// 1e-9 of their sum, not to rounding, and at low T the potentials reach hundreds of RT: a defect
// of 5e-12 of the totals moves G itself by 1e-8 RT, while two states of the same G at the totals
// agree on this value to its rounding (about 1e-13 RT), the defect's second-order share and the
// present constituents' distance from the plane times it lying far below that.
double gibbs_at_totals(const System& s, const std::vector<double>& b)
{
    std::vector<double> held(b.size(), 0.0);
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        if (!(get("A", p, 0) > 0.0)) continue;
        for (std::size_t c = 0; c < s.stoichiometry[p].size(); ++c) {
            const double n = get("A", p, static_cast<std::int32_t>(c + 1));
            if (!(n > 0.0)) continue;
            for (std::size_t k = 0; k < b.size(); ++k) held[k] += n * s.stoichiometry[p][c][k];
        }
    }
    double g = get("G");
    for (std::size_t k = 0; k < b.size(); ++k) g -= (held[k] - b[k]) * get("MU", 0, static_cast<std::int32_t>(k + 1));
    return g;
}

// The present phases with their amounts and, for mixtures, the leading constituent's fraction.
std::string state_text(const System& s)
{
    std::string out;
    char buf[160];
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        const double a = get("A", p, 0);
        if (!(a > 0.0)) continue;
        std::snprintf(buf, sizeof buf, "%s%s:%.5g", out.empty() ? "" : " + ", s.name[p].c_str(), a);
        out += buf;
        if (s.mixture[p]) {
            std::string frac;
            for (std::size_t c = 0; c < s.stoichiometry[p].size(); ++c) {
                const double x = get("A", p, static_cast<std::int32_t>(c + 1)) / a;
                if (x > 0.05) {
                    std::snprintf(buf, sizeof buf, "%s%zu=%.3f", frac.empty() ? "" : ",", c + 1, x);
                    frac += buf;
                }
            }
            out += "[" + frac + "]";
        }
    }
    return out;
}

std::string amounts_text(const std::vector<double>& b)
{
    std::string out = "{";
    char buf[40];
    for (std::size_t k = 0; k < b.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%s%.17g", k ? ", " : "", b[k]);
        out += buf;
    }
    return out + "}";
}

std::vector<double> scaled(const std::vector<double>& b, double f)
{
    std::vector<double> out(b);
    for (double& x : out) x *= f;
    return out;
}

struct Counts {
    long fresh = 0, fresh_ok = 0, failed = 0, continued = 0, lower = 0, kinks = 0, uncertified = 0, unbounded = 0;
};

// A fresh calculation and its six continuations; prints what violates.
void check_point(const char* path, const std::string& file, const System& s, double t, double p, const std::vector<double>& b,
                 Counts& counts, double* fresh_g)
{
    if (!load(path)) return;
    set_conditions(t, p, b);
    ++counts.fresh;
    if (const std::int32_t info = calculate(false); info != 0) {
        ++counts.failed;
        std::printf("FAIL %s INFO %d T %.6f P %.6g b %s\n", file.c_str(), info, t, p, amounts_text(b).c_str());
        if (fresh_g) *fresh_g = std::nan("");
        return;
    }
    ++counts.fresh_ok;
    const double fresh = gibbs_at_totals(s, b);
    if (fresh_g) *fresh_g = fresh;
    const std::string fresh_state = state_text(s);
    const std::string why = uncertified(s, b, t);
    if (!why.empty()) {
        ++counts.uncertified;
        std::printf("UNCERT %s T %.6f P %.6g b %s G %.6f (%s) %s\n", file.c_str(), t, p, amounts_text(b).c_str(), fresh,
                    why.c_str(), fresh_state.c_str());
    }
    std::vector<double> mu;
    for (std::int32_t k = 1; k <= s.components; ++k) mu.push_back(get("MU", 0, k));
    // Any depth beyond rounding: the cut raises each solute's ideal term by ln 1000, and only a pair
    // term that outweighs it reaches below the plane.
    if (const double depth = aqueous_depth(path, s, b, mu, t, p); depth > 1e-6) {
        ++counts.unbounded;
        std::printf("NOMIN %s T %.17g P %.17g b %s fresh %.6f: an aqueous phase %.3e RT/mol below its plane | fresh: %s\n",
                    file.c_str(), t, p, amounts_text(b).c_str(), fresh, depth, fresh_state.c_str());
        std::fflush(stdout);
        return;
    }
    const double rt = kR * t;
    struct Seed {
        double dt, factor;
    };
    double lowest = fresh;
    std::string lowest_state;
    const char* lowest_seed = "";
    static const char* names[] = {"T+40", "T-40", "T+150", "T-150", "x3", "x1/3"};
    int i = 0;
    for (const Seed seed :
         {Seed{40.0, 1.0}, Seed{-40.0, 1.0}, Seed{150.0, 1.0}, Seed{-150.0, 1.0}, Seed{0.0, 3.0}, Seed{0.0, 1.0 / 3.0}}) {
        const char* seed_name = names[i++];
        if (t + seed.dt < 1.0) continue;
        if (!load(path)) return;
        set_conditions(t + seed.dt, p, scaled(b, seed.factor));
        if (calculate(false) != 0) continue;
        set_conditions(t, p, b);
        if (calculate(true) != 0) continue;
        ++counts.continued;
        const double g = gibbs_at_totals(s, b);
        if (g < lowest - kLowerGap * rt && uncertified(s, b, t).empty()) {
            lowest = g;
            lowest_state = state_text(s);
            lowest_seed = seed_name;
        }
    }
    if (lowest < fresh - kLowerGap * rt) {
        ++counts.lower;
        std::printf("LOWER %s T %.17g P %.17g b %s fresh %.6f cont %.6f (%s) gap %.3e RT | fresh: %s | cont: %s\n", file.c_str(),
                    t, p, amounts_text(b).c_str(), fresh, lowest, lowest_seed, (fresh - lowest) / rt, fresh_state.c_str(),
                    lowest_state.c_str());
    }
    std::fflush(stdout);
}

// near_t > 0 draws every temperature within 2 K of it, near_p > 0 holds the pressure at it.
void sweep_file(const char* path, std::uint64_t seed, double seconds, double near_t = 0.0, double near_p = 0.0)
{
    const char* slash = std::strrchr(path, '/');
    const std::string file = slash ? slash + 1 : path;
    if (!load(path)) {
        std::printf("FILE %s unread\n", file.c_str());
        return;
    }
    const System s = describe();
    if (std::find(s.mixture.begin() + 1, s.mixture.end(), true) == s.mixture.end() || s.components == 0) return;
    std::vector<std::vector<double>> compounds;
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        for (const auto& st : s.stoichiometry[p]) {
            std::vector<double> b(st.size());
            bool any = false;
            for (std::size_t k = 0; k < st.size(); ++k) {
                b[k] = std::max(0.0, st[k]);
                any = any || b[k] > 0.0;
            }
            if (any) compounds.push_back(b);
        }
    }
    // Random amounts hold every composition only where each component is some constituent alone
    // (or a stoichiometry is negative, as a charge's). Elsewhere, as on an ionic melt whose anions
    // all carry a cation, most random amounts have no state and end with 704/705; there the
    // random amounts are drawn as combinations of the constituents instead, so that they have one.
    bool every_amount = false;
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        for (const auto& st : s.stoichiometry[p]) every_amount = every_amount || *std::min_element(st.begin(), st.end()) < 0.0;
    }
    if (!every_amount) {
        every_amount = true;
        for (std::size_t k = 0; k < static_cast<std::size_t>(s.components); ++k) {
            bool alone = false;
            for (const auto& c : compounds) {
                double others = 0.0;
                for (std::size_t i = 0; i < c.size(); ++i) others += i == k ? 0.0 : c[i];
                alone = alone || (c[k] > 0.0 && others == 0.0);
            }
            every_amount = every_amount && alone;
        }
    }
    std::uint64_t h = seed;
    for (char ch : file) h = h * 1099511628211ULL + static_cast<unsigned char>(ch);
    std::mt19937_64 rng(h);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const auto amounts = [&]() {
        std::vector<double> b(static_cast<std::size_t>(s.components), 0.0);
        const auto combination = [&](auto weight) {
            for (const auto& c : compounds) {
                const double w = weight();
                for (std::size_t k = 0; k < b.size(); ++k) b[k] += w * c[k];
            }
        };
        const std::uint64_t kind = rng() % 6;
        if (!every_amount && kind != 2 && kind != 3) {
            if (kind == 0) {
                combination([&]() { return u(rng) < 0.3 ? 0.0 : u(rng); });
            } else if (kind == 1) {
                b = scaled(compounds[rng() % compounds.size()], 0.5 + u(rng));
            } else {
                combination([&]() { return 0.05 + 1.5 * u(rng); });
            }
        } else {
            switch (kind) {
            case 0:
                for (double& a : b) a = u(rng) < 0.3 ? 0.0 : u(rng);
                break;
            case 1: b[rng() % b.size()] = 0.5 + u(rng); break;
            case 2: b = compounds[rng() % compounds.size()]; break;
            case 3: {  // a join of two compounds
                const auto& x = compounds[rng() % compounds.size()];
                const auto& y = compounds[rng() % compounds.size()];
                const double f = u(rng);
                for (std::size_t k = 0; k < b.size(); ++k) b[k] = f * x[k] + (1.0 - f) * y[k];
                break;
            }
            default:
                for (double& a : b) a = 0.05 + 1.5 * u(rng);
            }
        }
        double total = 0.0;
        for (double a : b) total += a;
        if (total == 0.0) b[0] = 1.0;
        return b;
    };
    const auto temperature = [&]() {
        return near_t > 0.0 ? near_t - 2.0 + 4.0 * u(rng) : 250.0 + 2750.0 * std::pow(u(rng), 1.3);
    };
    const auto pressure = [&]() { return near_p > 0.0 ? near_p : std::exp(std::log(0.01) + u(rng) * std::log(1e4)); };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    Counts counts;
    // Fresh temperature sweeps at a few amount sets, each point with its continuations.
    for (int sweep = 0; sweep < (near_t > 0.0 ? 0 : 4) && elapsed() < 0.5 * seconds; ++sweep) {
        const std::vector<double> b = amounts();
        const double p = pressure();
        const double step = 2.0 + static_cast<double>(rng() % 4);
        // Start where a fresh calculation succeeds.
        double t0 = 0.0;
        for (int tries = 0; tries < 10; ++tries) {
            const double t = temperature();
            if (!load(path)) return;
            set_conditions(t, p, b);
            if (calculate(false) == 0) {
                t0 = t;
                break;
            }
        }
        if (t0 == 0.0) continue;
        std::vector<double> g;
        std::vector<double> ts;
        for (int i = 0; i < 40; ++i) {
            const double t = t0 + step * i;
            double fg = std::nan("");
            check_point(path, file, s, t, p, b, counts, &fg);
            g.push_back(fg);
            ts.push_back(t);
        }
        double total = 0.0;
        for (double a : b) total += a;
        // The slope's rise at each point, over its neighbours' rises: a data-file's negative Cp
        // rises smoothly, a kink alone.
        std::vector<double> rise(g.size(), std::nan(""));
        for (std::size_t i = 1; i + 1 < g.size(); ++i) rise[i] = ((g[i + 1] - g[i]) - (g[i] - g[i - 1])) / step;
        const auto known = [&rise](std::size_t j) { return j >= 1 && j < rise.size() && !std::isnan(rise[j]); };
        for (std::size_t i = 1; i + 1 < g.size(); ++i) {
            if (std::isnan(rise[i])) continue;
            double smooth = -1e300;
            for (std::size_t j : {i - 1, i + 1}) {
                if (known(j)) smooth = std::max(smooth, rise[j]);
            }
            // With a neighbour on one side only (an end of the sweep, a failed point), that side's
            // trend continued to i stands too: a rise that falls steadily along the sweep, as where
            // a model's Cp is negative, is otherwise above its one neighbour at the first point.
            if (known(i - 1) != known(i + 1)) {
                const std::size_t j = known(i - 1) ? i - 1 : i + 1;
                const std::size_t beyond = known(i - 1) ? i - 2 : i + 2;
                if (known(beyond)) smooth = std::max(smooth, 2.0 * rise[j] - rise[beyond]);
            }
            const double excess = rise[i] - std::max(0.0, smooth);
            if (rise[i] > 1e-6 * total && excess > 1e-6 * total) {
                ++counts.kinks;
                std::printf("KINK %s T %.6f P %.6g b %s step %.0f jump %.4e J/K (per mol %.3e, over neighbours %.3e)\n",
                            file.c_str(), ts[i], p, amounts_text(b).c_str(), step, rise[i], rise[i] / total, excess / total);
            }
        }
    }
    while (elapsed() < seconds) check_point(path, file, s, temperature(), pressure(), amounts(), counts, nullptr);
    std::printf("FILE %s fresh %ld ok %ld failed %ld continued %ld lower %ld kinks %ld uncertified %ld no lowest state %ld\n",
                file.c_str(), counts.fresh, counts.fresh_ok, counts.failed, counts.continued, counts.lower, counts.kinks,
                counts.uncertified, counts.unbounded);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // One point, verbose: qv_lowest_state_sweep point DATA_FILE T P AMOUNT...
    if (argc >= 6 && std::strcmp(argv[1], "point") == 0) {
        if (!load(argv[2])) return 1;
        const System s = describe();
        std::vector<double> b;
        for (int i = 5; i < argc; ++i) b.push_back(std::atof(argv[i]));
        Counts counts;
        // The amounts of each present mixture's constituents.
        const auto print_mixtures = [&s]() {
            for (std::int32_t p = 1; p <= s.phases; ++p) {
                if (!(get("A", p, 0) > 0.0) || !s.mixture[p]) continue;
                std::printf("  %s", s.name[p].c_str());
                for (std::size_t c = 0; c < s.stoichiometry[p].size(); ++c)
                    std::printf(" %.6e", get("A", p, static_cast<std::int32_t>(c + 1)));
                std::printf("\n");
            }
        };
        std::printf("%s\n", "fresh, then the six continuations (a LOWER line if one is below):");
        check_point(argv[2], argv[2], s, std::atof(argv[3]), std::atof(argv[4]), b, counts, nullptr);
        load(argv[2]);
        set_conditions(std::atof(argv[3]), std::atof(argv[4]), b);
        const std::int32_t info = calculate(false);
        std::printf("fresh INFO %d G %.9f at the totals %.9f %s\n", info, get("G"), gibbs_at_totals(s, b), state_text(s).c_str());
        print_mixtures();
        // Each continuation's state, constituent by constituent.
        const double t = std::atof(argv[3]);
        const double pr = std::atof(argv[4]);
        for (const double dt : {-150.0, -40.0, 40.0, 150.0}) {
            load(argv[2]);
            set_conditions(t + dt, pr, b);
            if (calculate(false) != 0) continue;
            set_conditions(t, pr, b);
            const std::int32_t cinfo = calculate(true);
            std::printf("from T%+.0f INFO %d G %.9f at the totals %.9f %s\n", dt, cinfo, get("G"), gibbs_at_totals(s, b),
                        state_text(s).c_str());
            print_mixtures();
        }
        return 0;
    }
    // Random points within 2 K of T (P 0: random pressures): qv_lowest_state_sweep near T P SEED
    // SECONDS_PER_FILE DATA_FILE...
    if (argc >= 7 && std::strcmp(argv[1], "near") == 0) {
        for (int i = 6; i < argc; ++i)
            sweep_file(argv[i], std::strtoull(argv[4], nullptr, 10), std::atof(argv[5]), std::atof(argv[2]), std::atof(argv[3]));
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SEED SECONDS_PER_FILE DATA_FILE...\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const double seconds = std::atof(argv[2]);
    for (int i = 3; i < argc; ++i) sweep_file(argv[i], seed, seconds);
    return 0;
}
