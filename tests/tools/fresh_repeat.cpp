// Fresh repeats: a fresh calculation (conditions set anew, TQCE) must give the same result, bit for
// bit, whatever the process computed before. Per data-file, random points (faces of the
// composition space included; a quarter search a phase's formation temperature) are each
// computed alone after a read of their own, and compared with the same point computed in a
// shuffled sequence after other calls (fresh and continued calculations, a target search, a map, a
// given volume, a stream, a phase status changed and put back, property queries), after those and
// a read again, and for a sample in a new process. Prints one DIFF line per disagreement, naming
// the calls before it (kind, point number).
//
// Usage: qv_fresh_repeat SEED POINTS_PER_FILE NEW_PROCESS_SAMPLE DATA_FILE...
//        qv_fresh_repeat point DATA_FILE TARGET_PHASE T P AMOUNT...   (prints the result's signature)
//        qv_fresh_repeat pair SEED POINTS_PER_FILE DATA_FILE FIRST SECOND   (two points of a run)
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

double get(const char* option, std::int32_t p = 0, std::int32_t c = 0)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &v, &info);
    return info == 0 ? v : std::nan("");
}

std::int32_t set(const char* option, std::int32_t p, std::int32_t c, double v)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &v, &number, &info);
    return info;
}

struct Point {
    std::int32_t target = 0;  // a phase whose formation temperature is searched from t; 0: none
    double t = 0.0;
    double p = 1.0;
    std::vector<double> b;
};

// Conditions set anew: the previous ones and streams removed, then T, P and every amount.
void set_anew(const Point& x)
{
    std::int32_t info = 0;
    TQSTRM(" ", 1, &info);
    TQREMC(&zero, &info);
    set("T", 0, 0, x.t);
    set("P", 0, 0, x.p);
    for (std::size_t k = 0; k < x.b.size(); ++k) set("IA", 0, static_cast<std::int32_t>(k + 1), x.b[k]);
}

std::int32_t calculate(const char* option = " ", double start = 0.0)
{
    const double vals[2] = {start, 0.0};
    std::int32_t info = 0;
    TQCE(option, static_cast<std::int64_t>(std::strlen(option)), &zero, &zero, vals, &info);
    return info;
}

// The point's own calculation, its conditions set anew.
std::int32_t measure(const Point& x)
{
    set_anew(x);
    if (x.target == 0) return calculate();
    set("A", x.target, 0, 0.0);
    return calculate("T", x.t);
}

struct System {
    std::int32_t components = 0;
    std::int32_t phases = 0;
    std::vector<std::int32_t> constituents;  // per phase, index 0 unused
    std::vector<std::vector<double>> compounds;
    bool gas = false;
};

System describe()
{
    System s;
    std::int32_t info = 0;
    TQNOSC(&s.components, &info);
    TQNOP(&s.phases, &info);
    s.constituents.assign(static_cast<std::size_t>(s.phases) + 1, 0);
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        char model[32] = {};
        TQMODL(&p, model, 24, &info);
        s.gas = s.gas || std::strncmp(model, "IDMX", 4) == 0;
        char name[40] = {};
        TQGNP(&p, name, 32, &info);
        s.gas = s.gas || std::strncmp(name, "GAS", 3) == 0 || std::strncmp(name, "gas", 3) == 0;
        TQNOPC(&p, &s.constituents[p], &info);
        for (std::int32_t c = 1; c <= s.constituents[p]; ++c) {
            std::vector<double> st(64, 0.0);
            double mass = 0.0;
            TQSTPC(&p, &c, st.data(), &mass, &info);
            st.resize(static_cast<std::size_t>(s.components));
            bool any = false;
            for (double& x : st) {
                x = std::max(0.0, x);
                any = any || x > 0.0;
            }
            if (any) s.compounds.push_back(st);
        }
    }
    return s;
}

// What a result must repeat exactly: INFO, G, the potentials and every amount, in hexadecimal.
std::string signature(std::int32_t info, const System& s)
{
    std::string out = "INFO " + std::to_string(info);
    if (info != 0) return out;
    char buf[64];
    const auto add = [&](double v) {
        std::snprintf(buf, sizeof buf, " %a", v);
        out += buf;
    };
    add(get("G"));
    for (std::int32_t k = 1; k <= s.components; ++k) add(get("MU", 0, k));
    for (std::int32_t p = 1; p <= s.phases; ++p) {
        out += " |";
        add(get("A", p, 0));
        for (std::int32_t c = 1; c <= s.constituents[p]; ++c) add(get("A", p, c));
    }
    return out;
}

std::string point_text(const Point& x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %.17g %.17g", x.target, x.t, x.p);
    std::string out = buf;
    for (double a : x.b) {
        std::snprintf(buf, sizeof buf, " %.17g", a);
        out += buf;
    }
    return out;
}

// The first place where two signatures part.
std::string first_difference(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const std::size_t from = a.rfind(' ', i == 0 ? 0 : i - 1);
    const std::size_t at = from == std::string::npos ? 0 : from;
    return a.substr(at, 28) + " vs " + b.substr(at, 28);
}

struct Generator {
    const System& s;
    std::mt19937_64 rng;
    std::uniform_real_distribution<double> u{0.0, 1.0};

    std::vector<double> amounts()
    {
        std::vector<double> b(static_cast<std::size_t>(s.components), 0.0);
        switch (rng() % 6) {
        case 0:
            for (double& a : b) a = u(rng) < 0.3 ? 0.0 : u(rng);
            break;
        case 1: b[rng() % b.size()] = 0.5 + u(rng); break;
        case 2: b = s.compounds[rng() % s.compounds.size()]; break;
        case 3: {  // a join of two compounds
            const auto& x = s.compounds[rng() % s.compounds.size()];
            const auto& y = s.compounds[rng() % s.compounds.size()];
            const double f = u(rng);
            for (std::size_t k = 0; k < b.size(); ++k) b[k] = f * x[k] + (1.0 - f) * y[k];
            break;
        }
        case 4:  // a combination of the compounds, some left out
            for (const auto& c : s.compounds) {
                const double w = u(rng) < 0.4 ? 0.0 : u(rng);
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
    }

    Point point()
    {
        Point x;
        x.t = 300.0 + 2500.0 * std::pow(u(rng), 1.3);
        x.p = rng() % 3 == 0 ? 1.0 : std::exp(std::log(0.01) + u(rng) * std::log(1e4));
        x.b = amounts();
        if (rng() % 4 == 0) x.target = 1 + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(s.phases));
        return x;
    }
};

// Something else for the process to compute first; returns its name.
std::string disturb(const System& s, Generator& g, const std::vector<Point>& points, std::size_t* which)
{
    *which = g.rng() % points.size();
    const std::string at = " at " + std::to_string(*which);
    const Point& x = points[*which];
    std::int32_t info = 0;
    switch (g.rng() % 10) {
    case 0:
        set_anew(x);
        calculate();
        return "fresh" + at;
    case 1: {
        set_anew(x);
        if (calculate() != 0) return "fresh" + at;
        set("T", 0, 0, x.t + (g.u(g.rng) - 0.5) * 200.0);
        const double vals[2] = {0.0, 0.0};
        TQCEN(" ", 1, &zero, &zero, vals, &info);
        return "continued" + at;
    }
    case 2: {
        set_anew(x);
        std::int32_t p = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.phases));
        set("A", p, 0, 0.0);
        calculate("T", x.t);
        return "formation target" + at;
    }
    case 3: {
        set_anew(x);
        std::int32_t p = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.phases));
        if (s.constituents[p] > 0) {
            const std::int32_t c = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.constituents[p]));
            set("AT", p, c, std::exp(std::log(1e-3) + g.u(g.rng) * std::log(1e3)));
        } else {
            set("AT", p, 0, 0.5);
        }
        calculate(g.rng() % 3 == 0 ? "P" : "T", g.rng() % 3 == 0 ? x.p : x.t);
        return "activity target" + at;
    }
    case 4: {
        set_anew(x);
        const double vals[2] = {x.t + 150.0, std::max(300.0, x.t - 150.0)};
        std::int32_t icont = 0;
        TQMAP("TF", 2, &zero, &zero, vals, &icont, &info);
        for (int calls = 0; info == 0 && icont > 0 && calls < 6; ++calls) TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
        return "map" + at;
    }
    case 5: {
        set_anew(x);
        if (calculate() != 0) return "fresh" + at;
        const double v = get("V");
        if (!(v > 0.0)) return "fresh" + at;
        std::int32_t none = 0;
        TQREMC(&none, &info);
        set("T", 0, 0, x.t);
        for (std::size_t k = 0; k < x.b.size(); ++k) set("IA", 0, static_cast<std::int32_t>(k + 1), x.b[k]);
        set("VT", 0, 0, v * (s.gas ? 0.2 + 3.0 * g.u(g.rng) : 1.0));
        calculate();
        return "given volume" + at;
    }
    case 6: {
        set_anew(x);
        if (calculate() != 0) return "fresh" + at;
        for (const char* option : {"H", "S", "CP", "V", "U", "AC"}) get(option, 1, 0);
        std::int32_t p = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.phases));
        for (std::int32_t c = 1; c <= s.constituents[p]; ++c) {
            double val[4] = {};
            TQGDPC("G", 1, &p, &c, val, &info);
        }
        return "properties" + at;
    }
    case 8: {  // a stream of one constituent as the incoming amounts
        set_anew(x);
        std::int32_t p = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.phases));
        if (s.constituents[p] == 0) return "fresh" + at;
        const std::int32_t c = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.constituents[p]));
        TQREMC(&zero, &info);
        const double tp[2] = {x.t - 100.0 * g.u(g.rng), x.p};
        TQSTTP("FEED", 4, tp, &info);
        const double amount = 0.2 + g.u(g.rng);
        TQSTCA("FEED", 4, &p, &c, &amount, &info);
        calculate();
        return "stream" + at;
    }
    case 9: {  // a phase made dormant or eliminated for one calculation, then its statuses put back
        std::int32_t p = 1 + static_cast<std::int32_t>(g.rng() % static_cast<std::uint64_t>(s.phases));
        // Per constituent: a phase's ENTERED enters them all, also those the data-file left dormant.
        char phase_status[32] = {};
        TQGSP(&p, phase_status, 24, &info);
        std::vector<std::string> kept;
        for (std::int32_t c = 1; c <= s.constituents[p]; ++c) {
            char status[32] = {};
            TQGSPC(&p, &c, status, 24, &info);
            kept.emplace_back(status, std::strcspn(status, " "));
        }
        const char* changed = g.rng() % 2 == 0 ? "DORMANT" : "ELIMINATED";
        TQCSP(&p, changed, static_cast<std::int64_t>(std::strlen(changed)), &info);
        set_anew(x);
        calculate();
        // The phase's first (some models refuse a constituent's), then each constituent's.
        TQCSP(&p, phase_status, static_cast<std::int64_t>(std::strcspn(phase_status, " ")), &info);
        for (std::int32_t c = 1; c <= s.constituents[p]; ++c) {
            const std::string& status = kept[static_cast<std::size_t>(c - 1)];
            TQCSPC(&p, &c, status.c_str(), static_cast<std::int64_t>(status.size()), &info);
        }
        return "status" + at;
    }
    default: {
        set_anew(x);
        if (calculate() != 0) return "fresh" + at;
        // Ten continuations down in temperature.
        for (int i = 1; i <= 10; ++i) {
            set("T", 0, 0, x.t - 10.0 * i);
            const double vals[2] = {0.0, 0.0};
            TQCEN(" ", 1, &zero, &zero, vals, &info);
        }
        return "continuations" + at;
    }
    }
}

// A point alone, after reading the file again.
std::string alone(const char* path, const System& s, const Point& x)
{
    if (!qv::tools::load_quietly(path)) return "unread";
    return signature(measure(x), s);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 7 && std::strcmp(argv[1], "point") == 0) {
        if (!qv::tools::load_quietly(argv[2])) return 1;
        const System s = describe();
        Point x;
        x.target = std::atoi(argv[3]);
        x.t = std::strtod(argv[4], nullptr);
        x.p = std::strtod(argv[5], nullptr);
        for (int i = 6; i < argc; ++i) x.b.push_back(std::strtod(argv[i], nullptr));
        std::printf("%s\n", signature(measure(x), s).c_str());
        return 0;
    }
    // Two fresh calculations in a row against the second alone:
    // qv_fresh_repeat pair SEED POINTS_PER_FILE DATA_FILE FIRST SECOND (point numbers of a run).
    if (argc == 7 && std::strcmp(argv[1], "pair") == 0) {
        const char* path = argv[4];
        if (!qv::tools::load_quietly(path)) return 1;
        const System s = describe();
        const char* slash = std::strrchr(path, '/');
        const std::string file = slash ? slash + 1 : path;
        std::uint64_t h = std::strtoull(argv[2], nullptr, 10);
        for (char ch : file) h = h * 1099511628211ULL + static_cast<unsigned char>(ch);
        Generator g{s, std::mt19937_64(h)};
        std::vector<Point> points;
        for (int i = 0; i < std::atoi(argv[3]); ++i) points.push_back(g.point());
        const Point& first = points[static_cast<std::size_t>(std::atoi(argv[5]))];
        const Point& second = points[static_cast<std::size_t>(std::atoi(argv[6]))];
        std::printf("first  %s\nsecond %s\n", point_text(first).c_str(), point_text(second).c_str());
        std::printf("first: %s\n", signature(measure(first), s).substr(0, 40).c_str());
        const std::string after = signature(measure(second), s);
        const std::string by_itself = alone(path, s, second);
        std::printf("second after first: %s\nsecond alone:       %s\n", after.substr(0, 40).c_str(),
                    by_itself.substr(0, 40).c_str());
        return after == by_itself ? 0 : 1;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SEED POINTS_PER_FILE NEW_PROCESS_SAMPLE DATA_FILE...\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const int count = std::atoi(argv[2]);
    const int sample = std::atoi(argv[3]);
    long total_diffs = 0;
    for (int f = 4; f < argc; ++f) {
        const char* path = argv[f];
        const char* slash = std::strrchr(path, '/');
        const std::string file = slash ? slash + 1 : path;
        if (!qv::tools::load_quietly(path)) {
            std::printf("FILE %s unread\n", file.c_str());
            continue;
        }
        const System s = describe();
        if (s.components == 0 || s.compounds.empty()) continue;
        std::uint64_t h = seed;
        for (char ch : file) h = h * 1099511628211ULL + static_cast<unsigned char>(ch);
        Generator g{s, std::mt19937_64(h)};
        std::vector<Point> points;
        for (int i = 0; i < count; ++i) points.push_back(g.point());
        // Each alone after a read.
        std::vector<std::string> reference;
        for (const Point& x : points) reference.push_back(alone(path, s, x));
        long diffs = 0;
        long ok = 0;
        const auto compare = [&](std::size_t i, const std::string& got, const std::string& how) {
            if (got == reference[i]) return;
            ++diffs;
            std::printf("DIFF %s %s: point %zu %s | alone %s | here %s\n", file.c_str(), how.c_str(), i,
                        point_text(points[i]).c_str(), reference[i].substr(0, 7).c_str(),
                        first_difference(reference[i], got).c_str());
            std::fflush(stdout);
        };
        for (const std::string& r : reference) ok += r == "INFO 0" || r.rfind("INFO 0 ", 0) == 0;
        // In a shuffled sequence after other calls, and now and then after those and a read again.
        std::vector<std::size_t> order(points.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), g.rng);
        qv::tools::load_quietly(path);
        for (const std::size_t i : order) {
            std::string after;
            std::size_t last = 0;
            const int n = 1 + static_cast<int>(g.rng() % 3);
            for (int k = 0; k < n; ++k) after += std::string(k ? ", " : "") + disturb(s, g, points, &last);
            compare(i, signature(measure(points[i]), s), "after " + after);
            if (g.rng() % 4 == 0) {
                disturb(s, g, points, &last);
                qv::tools::load_quietly(path);
                compare(i, signature(measure(points[i]), s), "after a read again");
            }
        }
        // A sample in a new process each.
        for (int i = 0; i < sample && i < count; ++i) {
            const std::string command = std::string(argv[0]) + " point " + path + " " + point_text(points[i]);
            FILE* pipe = popen(command.c_str(), "r");
            if (!pipe) continue;
            std::string got;
            char buf[4096];
            while (std::fgets(buf, sizeof buf, pipe)) got += buf;
            pclose(pipe);
            if (!got.empty() && got.back() == '\n') got.pop_back();
            compare(static_cast<std::size_t>(i), got, "new process");
        }
        std::printf("FILE %s points %d ok %ld diffs %ld\n", file.c_str(), count, ok, diffs);
        std::fflush(stdout);
        total_diffs += diffs;
    }
    return total_diffs == 0 ? 0 : 1;
}
