// Reported values against each other: on each data-file, random certified equilibria (faces of the
// composition space included) whose values read by TQGETR must agree: H = G + T S for the system,
// each phase and each constituent; the totals are the sums of the phases' and the phases' the sums
// of their constituents'; per-amount values times amounts; constituent fractions summing to 1;
// AC = exp(MU/RT) (times P for a gas constituent other than a real-fluid one); a present
// constituent's GM = G + MU (G from TQGDPC); and Cp, S and V against differences of H and G from
// continuations at T +- dT and P +- dP, within the truncation error that the same differences at
// twice the step show.
// Prints one line per disagreement (BAD), and per file a count.
// Usage: qv_reported_values_check SEED SECONDS_PER_FILE DATA_FILE...
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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

double standard(const char* option, std::int32_t p, std::int32_t c)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGDPC(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &v, &info);
    return info == 0 ? v : std::nan("");
}

struct System {
    std::int32_t components = 0;
    std::int32_t phases = 0;
    bool gas = false;                                             // phase 1 is a gas
    std::vector<std::vector<std::vector<double>>> stoichiometry;  // [phase][constituent][component]
    std::vector<bool> mixture;
    std::vector<std::string> name;
};

// Whether phase 1 is a gas: a real fluid, or its first constituent's standard G/RT rises by ln 10
// with the pressure times 10, as only an ideal gas constituent's does.
bool phase_one_is_gas(bool mixture, const char* model)
{
    if (!mixture) return false;
    if (std::strncmp(model, "IDBS", 4) == 0) return true;
    double g[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        set("P", 0, i == 0 ? 1.0 : 10.0);
        g[i] = standard("G", 1, 1);
    }
    return std::fabs(g[1] - g[0] - std::log(10.0)) < 1e-6;
}

System describe()
{
    System s;
    std::int32_t info = 0;
    TQNOSC(&s.components, &info);
    TQNOP(&s.phases, &info);
    s.stoichiometry.resize(static_cast<std::size_t>(s.phases) + 1);
    s.mixture.assign(static_cast<std::size_t>(s.phases) + 1, false);
    s.name.resize(static_cast<std::size_t>(s.phases) + 1);
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        char model[32] = {};
        TQMODL(&p, model, 24, &info);
        s.mixture[p] = std::strncmp(model, "PURE", 4) != 0;
        if (p == 1) s.gas = phase_one_is_gas(s.mixture[p], model);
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

// The certificate's checks that need only the exported routines.
bool certified(const System& s, const std::vector<double>& b, double t)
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
        if (amount > 0.0 && std::fabs(activity - 1.0) > 1e-5) return false;
        if (!(activity <= 1.0 + 1e-5) && !(amount > 0.0)) return false;
        for (std::size_t c = 0; c < s.stoichiometry[p].size(); ++c) {
            const auto& st = s.stoichiometry[p][c];
            const double n = get("A", p, static_cast<std::int32_t>(c + 1));
            for (std::size_t k = 0; k < b.size(); ++k) balance[k] += n * st[k];
            if (n > 0.0) {
                double field = 0.0;
                for (std::size_t k = 0; k < b.size(); ++k) field += st[k] * mu[k];
                if (std::fabs(get("GM", p, static_cast<std::int32_t>(c + 1)) - field) > 1e-5 * rt) return false;
            }
        }
    }
    double g = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (std::fabs(balance[k] - b[k]) > 1e-8 * total) return false;
        g += b[k] * mu[k];
    }
    return std::fabs(get("G") - g) <= 1e-5 * rt * total;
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

// The present phases, as a key that tells whether two states hold the same ones.
std::string present(const System& s)
{
    std::string key;
    for (std::int32_t p = 1; p <= s.phases; ++p) key += get("A", p, 0) > 0.0 ? '1' : '0';
    return key;
}

struct Point {
    std::string file;
    double t = 0.0, p = 0.0;
    std::vector<double> b;
    long* bad = nullptr;
};

// One disagreement: `a` and `b` differ by more than tol.
void expect(const Point& at, const std::string& what, double a, double b, double tol)
{
    if (std::fabs(a - b) <= tol && !std::isnan(a) && !std::isnan(b)) return;
    ++*at.bad;
    std::printf("BAD %s T %.6f P %.6g b %s: %s %.12g vs %.12g (diff %.3e, tol %.1e)\n", at.file.c_str(), at.t, at.p,
                amounts_text(at.b).c_str(), what.c_str(), a, b, a - b, tol);
}

// The extensive values of an item: G, H, S, Cp, V and per amount GM, HM, SM, CPM, VM.
struct Values {
    double g, h, s, cp, v, gm, hm, sm, cpm, vm, a;
};

Values values(std::int32_t p, std::int32_t c)
{
    return {get("G", p, c),  get("H", p, c),  get("S", p, c),   get("CP", p, c), get("V", p, c), get("GM", p, c),
            get("HM", p, c), get("SM", p, c), get("CPM", p, c), get("VM", p, c), get("A", p, c)};
}

// Every check of one certified state; tolerances scale with RT and the total amount.
void check_state(const Point& at, const System& s)
{
    const double t = at.t;
    const double rt = kR * t;
    double total = 0.0;
    for (double x : at.b) total += std::fabs(x);
    const Values sys = values(0, 0);
    const double tol = 1e-7 * (std::fabs(sys.h) + std::fabs(sys.g) + rt * total);
    expect(at, "system H - G - TS", sys.h - sys.g - t * sys.s, 0.0, tol);
    const char* names[] = {"G", "H", "S", "CP", "V"};
    const auto field = [](const Values& v, int i) {
        const double f[] = {v.g, v.h, v.s, v.cp, v.v};
        return f[i];
    };
    const auto molar = [](const Values& v, int i) {
        const double f[] = {v.gm, v.hm, v.sm, v.cpm, v.vm};
        return f[i];
    };
    std::vector<double> phase_sum(5, 0.0);
    std::vector<double> scale(5, 0.0);
    for (int i = 0; i < 5; ++i) {
        scale[i] = std::fabs(field(sys, i)) + (i == 0 || i == 1 ? rt * total : total);
        expect(at, std::string("system ") + names[i] + "M * A", molar(sys, i) * sys.a, field(sys, i), 1e-9 * scale[i]);
    }
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        const Values ph = values(p, 0);
        if (!(ph.a > 0.0)) continue;
        const std::string pn = s.name[p];
        const double ptol = 1e-7 * (std::fabs(ph.h) + std::fabs(ph.g) + rt * ph.a);
        expect(at, pn + " H - G - TS", ph.h - ph.g - t * ph.s, 0.0, ptol);
        std::vector<double> constituent_sum(5, 0.0);
        double x_sum = 0.0;
        double amount_sum = 0.0;
        const std::int32_t count = static_cast<std::int32_t>(s.stoichiometry[p].size());
        for (std::int32_t c = 1; c <= count; ++c) {
            const Values cv = values(p, c);
            amount_sum += cv.a;
            const double xc = get("XC", p, c);
            x_sum += xc;
            if (s.mixture[p]) expect(at, pn + " XC of constituent " + std::to_string(c), xc, cv.a / ph.a, 1e-9);
            for (int i = 0; i < 5; ++i) {
                constituent_sum[i] += field(cv, i);
                if (cv.a > 0.0) {
                    expect(at, pn + " constituent " + std::to_string(c) + " " + names[i] + "M * A", molar(cv, i) * cv.a,
                           field(cv, i), 1e-9 * (std::fabs(field(cv, i)) + (i < 2 ? rt : 1.0) * cv.a));
                }
            }
            // Partial properties: H = G + T S per amount, and a present constituent on G + MU.
            const double ctol = 1e-7 * (std::fabs(cv.hm) + std::fabs(cv.gm) + rt);
            expect(at, pn + " constituent " + std::to_string(c) + " HM - GM - T SM", cv.hm - cv.gm - t * cv.sm, 0.0, ctol);
            const double mu = get("MU", p, c);
            const double ac = get("AC", p, c);
            if (cv.a > 0.0) {
                expect(at, pn + " constituent " + std::to_string(c) + " GM - G - MU", cv.gm - standard("G", p, c) * rt - mu, 0.0,
                       1e-6 * rt + 1e-9 * std::fabs(cv.gm));
            }
            // An activity beyond the largest double reads 1e75 beside its finite MU.
            const bool capped = ac == 1e75 && mu / rt > std::log(std::numeric_limits<double>::max());
            if (ac > 0.0 && std::isfinite(ac) && !capped) {
                // A gas constituent's AC is relative to P, but a real-fluid one keeps its G at 1 bar
                // and its AC is the fugacity in bar: MU = RT ln AC. Which one a constituent is does
                // not show through the calls, so a gas constituent may meet either.
                const double tol = 1e-9 * (1.0 + std::fabs(mu / rt));
                double miss = std::log(ac) - mu / rt;
                if (s.gas && p == 1 && std::fabs(miss) > tol) miss -= std::log(at.p);
                expect(at, pn + " constituent " + std::to_string(c) + " ln(AC) - MU/RT", miss, 0.0, tol);
            }
        }
        for (int i = 0; i < 5; ++i) {
            phase_sum[i] += field(ph, i);
            expect(at, pn + " " + names[i] + "M * A", molar(ph, i) * ph.a, field(ph, i),
                   1e-9 * (std::fabs(field(ph, i)) + (i < 2 ? rt : 1.0) * ph.a));
            if (s.mixture[p]) {
                expect(at, pn + " " + names[i] + " against its constituents", constituent_sum[i], field(ph, i),
                       1e-8 * (std::fabs(field(ph, i)) + (i < 2 ? rt : 1.0) * ph.a));
            }
        }
        if (s.mixture[p]) {
            expect(at, pn + " sum XC", x_sum, 1.0, 1e-9);
            expect(at, pn + " sum of constituent amounts", amount_sum, ph.a, 1e-10 * ph.a);
        }
        // A phase with a negative content of some component (an aqueous phase of net positive
        // charge holds a negative amount of the charge component) has no component fractions:
        // the core refuses XP there (605).
        double xp_sum = 0.0;
        for (std::int32_t k = 1; k <= s.components; ++k) xp_sum += get("XP", p, k);
        if (!std::isnan(xp_sum)) expect(at, pn + " sum XP", xp_sum, 1.0, 1e-9);
    }
    for (int i = 0; i < 5; ++i) {
        expect(at, std::string("system ") + names[i] + " against the phases", phase_sum[i], field(sys, i), 1e-8 * scale[i]);
    }
    // Derivatives from continuations of the same phases: Cp = dH/dT, S = -dG/dT, V = dG/dP.
    // Each is the central difference at a step h and again at 2h. Both the tool's difference and
    // the core's own stencil carry a truncation error that grows as the step squared; the two
    // differences estimate the tool's (a third of their gap) and, scaled by the square of the
    // step ratio, the core's. Where a model curves fast (an aqueous phase far above its range,
    // Cp changing by a tenth over 0.05 K) that error passes any fixed tolerance.
    const std::string phases = present(s);
    struct Differences {
        bool same = true;
        double g = 0.0, h = 0.0;  // (X(+step) - X(-step)) / (2 step)
    };
    const auto difference = [&](const char* variable, double centre, double step) {
        Differences d;
        double g[2], h[2];
        for (int side = 0; side < 2 && d.same; ++side) {
            set(variable, 0, centre + (side ? step : -step));
            d.same = calculate(true) == 0 && present(s) == phases;
            g[side] = get("G");
            h[side] = get("H");
            set(variable, 0, centre);
            d.same = d.same && calculate(true) == 0 && present(s) == phases;
        }
        d.g = (g[1] - g[0]) / (2.0 * step);
        d.h = (h[1] - h[0]) / (2.0 * step);
        return d;
    };
    // The error bound of a difference at step h from its value at 2h: the tool's own, and the
    // core's at its step (0.2 K in T, 0.001 P in P for a gas; a condensed phase's coarser steps
    // are left to show).
    const auto truncation = [](double at_h, double at_2h, double step, double core_step) {
        const double gap = std::fabs(at_h - at_2h) / 3.0;
        return gap * (1.0 + (core_step / step) * (core_step / step));
    };
    const double dt = 1e-4 * t;
    const Differences t1 = difference("T", t, dt);
    const Differences t2 = t1.same ? difference("T", t, 2.0 * dt) : Differences{false};
    if (t1.same && t2.same) {
        const double cp = t1.h;
        const double entropy = -t1.g;
        // The differences' error: second order in dT, and the solver's tolerance over dT.
        expect(at, "system CP against dH/dT", sys.cp, cp,
               1e-3 * (std::fabs(sys.cp) + total * kR) + 1e-6 * rt * total / dt + truncation(t1.h, t2.h, dt, 0.2));
        expect(at, "system S against -dG/dT", sys.s, entropy,
               1e-4 * (std::fabs(sys.s) + total * kR) + 1e-6 * rt * total / dt + truncation(t1.g, t2.g, dt, 0.2));
    }
    const double dp = 1e-4 * at.p;
    const Differences p1 = difference("P", at.p, dp);
    const Differences p2 = p1.same ? difference("P", at.p, 2.0 * dp) : Differences{false};
    if (p1.same && p2.same) {
        // J/bar in dm3: 1 J/bar = 1e-2 dm3.
        const double v = p1.g * 1e-2;
        expect(at, "system V against dG/dP", sys.v, v,
               1e-4 * std::fabs(sys.v) + 1e-6 * rt * total / dp * 1e-2 + truncation(p1.g, p2.g, dp, 1e-3 * at.p) * 1e-2);
    }
}

std::vector<double> scaled(const std::vector<double>& b, double f)
{
    std::vector<double> out(b);
    for (double& x : out) x *= f;
    return out;
}

void check_file(const char* path, std::uint64_t seed, double seconds)
{
    const char* slash = std::strrchr(path, '/');
    const std::string file = slash ? slash + 1 : path;
    if (!qv::tools::load_quietly(path)) {
        std::printf("FILE %s unread\n", file.c_str());
        return;
    }
    const System s = describe();
    if (s.components == 0) return;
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
    std::uint64_t h = seed;
    for (char ch : file) h = h * 1099511628211ULL + static_cast<unsigned char>(ch);
    std::mt19937_64 rng(h);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Random amounts and combinations of the constituents (which have a state where random
    // amounts may not): compounds alone, joins of two, zero amounts.
    const auto amounts = [&]() {
        std::vector<double> b(static_cast<std::size_t>(s.components), 0.0);
        switch (rng() % 6) {
        case 0:
            for (double& a : b) a = u(rng) < 0.3 ? 0.0 : u(rng);
            break;
        case 1: b[rng() % b.size()] = 0.5 + u(rng); break;
        case 2: b = scaled(compounds[rng() % compounds.size()], 0.5 + u(rng)); break;
        case 3: {
            const auto& x = compounds[rng() % compounds.size()];
            const auto& y = compounds[rng() % compounds.size()];
            const double f = u(rng);
            for (std::size_t k = 0; k < b.size(); ++k) b[k] = f * x[k] + (1.0 - f) * y[k];
            break;
        }
        case 4:
            for (const auto& c : compounds) {
                const double w = u(rng) < 0.3 ? 0.0 : u(rng);
                for (std::size_t k = 0; k < b.size(); ++k) b[k] += w * c[k];
            }
            break;
        default:
            for (double& a : b) a = 0.05 + 1.5 * u(rng);
        }
        double total = 0.0;
        for (double a : b) total += a;
        if (total == 0.0) b[0] = 1.0;
        return b;
    };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    long tried = 0, checked = 0, bad = 0;
    while (elapsed() < seconds) {
        Point at;
        at.file = file;
        at.t = 250.0 + 2750.0 * std::pow(u(rng), 1.3);
        at.p = std::exp(std::log(0.01) + u(rng) * std::log(1e4));
        at.b = amounts();
        at.bad = &bad;
        if (!qv::tools::load_quietly(path)) return;
        set_conditions(at.t, at.p, at.b);
        ++tried;
        if (calculate(false) != 0 || !certified(s, at.b, at.t)) continue;
        ++checked;
        check_state(at, s);
        std::fflush(stdout);
    }
    std::printf("FILE %s tried %ld checked %ld bad %ld\n", file.c_str(), tried, checked, bad);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SEED SECONDS_PER_FILE DATA_FILE...\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    for (int i = 3; i < argc; ++i) check_file(argv[i], seed, std::atof(argv[2]));
    return 0;
}
