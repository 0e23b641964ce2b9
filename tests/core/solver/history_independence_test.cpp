// The same input gives the same equilibrium whatever was calculated before: a fixed pseudo-random
// sequence of calculations, maps and targets over several systems, each plain calculation
// compared with the same one made right after a fresh read.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../data/datafile_test_support.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

std::int32_t set_condition(const std::string& option, std::int32_t indexp, std::int32_t indexc, double value)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &value, &number, &info);
    return info;
}

struct Request {
    const char* file;
    double a = 0.0;  // mol of component 1
    double b = 0.0;  // mol of component 2 (if any)
    double t = 0.0;  // K
    double p = 1.0;  // bar
};

// Reads the file afresh when asked, sets the request's conditions and calculates; returns the
// amount of every phase, or an empty list when the calculation failed.
std::vector<double> calculate(const Request& r, bool fresh)
{
    if (fresh) {
        qv::testing::start_clean();
        EXPECT_EQ(qv::testing::read_ascii(r.file), 0);
    }
    std::int32_t info = -1;
    const std::int32_t all = 0;
    TQREMC(&all, &info);  // forget the previous request's conditions
    EXPECT_EQ(set_condition("IA", 0, 1, r.a), 0);
    if (r.b > 0.0) EXPECT_EQ(set_condition("IA", 0, 2, r.b), 0);
    EXPECT_EQ(set_condition("T", 0, 0, r.t), 0);
    EXPECT_EQ(set_condition("P", 0, 0, r.p), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    std::vector<double> amounts;
    if (info != 0) return amounts;
    std::int32_t count = 0;
    TQNOP(&count, &info);
    for (std::int32_t p = 1; p <= count; ++p) {
        double v = 0.0;
        const std::int32_t none = 0;
        TQGETR("A", 1, &p, &none, &v, &info);
        amounts.push_back(v);
    }
    return amounts;
}

// Something else to leave behind: a temperature map or a target on the same system.
void disturb(const Request& r, std::mt19937& random)
{
    const std::int32_t zero = 0;
    std::int32_t info = -1;
    std::int32_t icont = 0;
    if (random() % 2 == 0) {
        const double vals[2] = {r.t + 150.0, r.t - 150.0};
        TQMAP("TF", 2, &zero, &zero, vals, &icont, &info);
        for (int calls = 0; info == 0 && icont > 0 && calls < (int)(random() % 4); ++calls) {
            TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
        }
        return;
    }
    const double vals[2] = {r.t, 0.0};
    TQCE("T", 1, &zero, &zero, vals, &info);  // refused (no target) or a target left from before
}

TEST(HistoryIndependence, EveryCalculationMatchesItsFreshTwin)
{
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* files[] = {"minimiser_eutectic.dat", "minimiser_regular_gap.dat", "minimiser_dimer_gas.dat",
                           "decomposition.dat"};
    const char* current = nullptr;
    for (int step = 0; step < 400; ++step) {
        Request r;
        r.file = files[random() % 4];
        const std::string name(r.file);
        if (name == "minimiser_dimer_gas.dat") {
            r.a = 0.2 + 2.0 * unit(random);
            r.t = 600.0 + 1400.0 * unit(random);
            r.p = std::pow(10.0, -2.0 + 4.0 * unit(random));
        } else if (name == "decomposition.dat") {
            r.a = 1.0;
            r.b = 0.5 + unit(random);
            r.t = 1100.0 + 200.0 * unit(random);
            r.p = std::pow(10.0, -1.0 + 1.5 * unit(random));
        } else {
            const double x = 0.05 + 0.9 * unit(random);
            r.a = 1.0 - x;
            r.b = x;
            r.t = 650.0 + 800.0 * unit(random);
        }
        // Continue in the loaded system now and then, else load the new one.
        const bool reload = current == nullptr || std::string(current) != name;
        if (reload) {
            qv::testing::start_clean();
            ASSERT_EQ(qv::testing::read_ascii(r.file), 0);
            current = r.file;
        }
        if (random() % 3 == 0) disturb(r, random);
        const std::vector<double> here = calculate(r, false);
        const std::vector<double> twin = calculate(r, true);
        const std::string at = "step " + std::to_string(step) + " " + name + " T " + std::to_string(r.t) +
                               " P " + std::to_string(r.p) + " a " + std::to_string(r.a) + " b " + std::to_string(r.b);
        ASSERT_FALSE(twin.empty()) << at;
        ASSERT_EQ(here.size(), twin.size()) << at;
        double total = 0.0;
        for (const double v : twin) total += v;
        for (std::size_t p = 0; p < twin.size(); ++p) EXPECT_NEAR(here[p], twin[p], 1e-8 * total) << at << " phase " << p + 1;
    }
}

}  // namespace
}  // namespace qv
