// The same input gives the same equilibrium whatever was calculated before: a fixed pseudo-random
// sequence of calculations, maps and targets over several systems, each plain calculation
// compared with the same one made right after a fresh read.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "quorvin/tq.h"
#include "solver/shared/iteration_work.hpp"

namespace qv {
namespace {

using testing::set_condition;

struct Request {
    const char* file;
    double a = 0.0;  // mol of component 1
    double b = 0.0;  // mol of component 2 (if any)
    double t = 0.0;  // K
    double p = 1.0;  // bar
};

// Reads the file afresh when asked, gives the components their incoming amounts (mol, in order),
// sets T and P and calculates; returns the amount of every phase, or an empty list when the
// calculation failed (its INFO in `info_out`).
std::vector<double> calculate_request(const char* file, const std::vector<double>& amounts, double t, double p,
                                      bool fresh, std::int32_t* info_out)
{
    if (fresh) {
        qv::testing::start_clean();
        EXPECT_EQ(qv::testing::read_ascii(file), 0);
    }
    std::int32_t info = -1;
    const std::int32_t all = 0;
    TQREMC(&all, &info);  // forget the previous request's conditions
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        if (amounts[k] > 0.0) {
            EXPECT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
        }
    }
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    EXPECT_EQ(set_condition("P", 0, 0, p), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    *info_out = info;
    std::vector<double> result;
    if (info != 0) return result;
    std::int32_t count = 0;
    TQNOP(&count, &info);
    for (std::int32_t phase = 1; phase <= count; ++phase) {
        double v = 0.0;
        const std::int32_t none = 0;
        TQGETR("A", 1, &phase, &none, &v, &info);
        result.push_back(v);
    }
    return result;
}

std::vector<double> calculate(const Request& r, bool fresh)
{
    std::int32_t info = 0;
    return calculate_request(r.file, {r.a, r.b}, r.t, r.p, fresh, &info);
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

// The same over the model families of the other fixtures (sublattice, ionic, order/disorder,
// magnetic, composition-range and copied phases), with random amounts of every component:
// a request fails here exactly when it fails after a fresh read, and otherwise agrees and keeps
// the mass balance.
struct FamilyFile {
    const char* name;
    int components;
    double t_low;
    double t_high;
};

TEST(HistoryIndependence, ModelFamiliesMatchTheirFreshTwins)
{
    const FamilyFile files[] = {
        {"ionic_liquid.dat", 3, 1200.0, 2500.0},        {"ionic_liquid_vacancy_first.dat", 3, 1200.0, 2500.0},
        {"sublattices.dat", 3, 800.0, 1800.0},          {"order_disorder.dat", 2, 500.0, 1500.0},
        {"composition_range_liquid.dat", 2, 600.0, 1400.0}, {"phase_copies.dat", 1, 500.0, 1500.0},
        {"gas_liquid_magnetic.dat", 3, 600.0, 2000.0},  {"oxidation.dat", 2, 600.0, 1600.0},
        {"ideal_gas_pure_solids.dat", 2, 600.0, 2000.0}, {"minimiser_water_gas.dat", 2, 600.0, 3000.0},
        {"minimiser_carbonate.dat", 2, 900.0, 1500.0},
    };
    std::mt19937 random(1214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const FamilyFile* current = nullptr;
    int compared = 0;
    for (int step = 0; step < 300; ++step) {
        const FamilyFile& f = files[random() % (sizeof(files) / sizeof(files[0]))];
        std::vector<double> amounts;
        for (int k = 0; k < f.components; ++k) amounts.push_back(0.1 + 0.9 * unit(random));
        const double t = f.t_low + (f.t_high - f.t_low) * unit(random);
        if (current != &f) {
            qv::testing::start_clean();
            ASSERT_EQ(qv::testing::read_ascii(f.name), 0);
            current = &f;
        }
        std::int32_t info_here = 0;
        std::int32_t info_twin = 0;
        // Now and then a map or a target attempt on the loaded system first.
        if (random() % 3 == 0) {
            Request r;
            r.t = t;
            disturb(r, random);
        }
        const std::vector<double> here = calculate_request(f.name, amounts, t, 1.0, false, &info_here);
        const std::vector<double> twin = calculate_request(f.name, amounts, t, 1.0, true, &info_twin);
        std::string at = "step " + std::to_string(step) + " " + f.name + " T " + std::to_string(t) + " amounts";
        for (const double a : amounts) at += " " + std::to_string(a);
        ASSERT_EQ(info_here, info_twin) << at;
        if (info_twin != 0) continue;
        // The mass balance of every component, to 1e-10 of the total amount.
        double incoming = 0.0;
        for (const double a : amounts) incoming += a;
        for (std::int32_t k = 1; k <= f.components; ++k) {
            double v = 0.0;
            std::int32_t info = 0;
            const std::int32_t system = 0;
            TQGETR("A", 1, &system, &k, &v, &info);
            EXPECT_EQ(info, 0) << at;
            EXPECT_NEAR(v, amounts[k - 1], 1e-10 * incoming) << at << " component " << k;
        }
        ++compared;
        ASSERT_EQ(here.size(), twin.size()) << at;
        double total = 0.0;
        for (const double v : twin) total += v;
        for (std::size_t p = 0; p < twin.size(); ++p) EXPECT_NEAR(here[p], twin[p], 1e-7 * total) << at << " phase " << p + 1;
    }
    EXPECT_GT(compared, 200);
}

// INFO, then G, the component potentials and every amount where the calculation succeeded.
std::vector<double> every_reported_value(std::int32_t info, std::size_t components)
{
    std::vector<double> v{static_cast<double>(info)};
    if (info != 0) return v;
    v.push_back(qv::testing::result("G"));
    for (std::size_t k = 1; k <= components; ++k) v.push_back(qv::testing::result("MU", 0, static_cast<std::int32_t>(k)));
    for (std::int32_t p = 1; p <= qv::testing::phase_count(); ++p) {
        v.push_back(qv::testing::result("A", p, 0));
        for (std::int32_t c = 1; c <= qv::testing::constituent_count(p); ++c) v.push_back(qv::testing::result("A", p, c));
    }
    return v;
}

// Conditions set anew: the previous ones removed, then T, P and the amounts.
void set_point(double t, double p, const std::vector<double>& amounts)
{
    std::int32_t info = 0;
    const std::int32_t all = 0;
    TQREMC(&all, &info);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    qv::testing::set_incoming_amounts(amounts);
}

// A fresh calculation that leaves a phase out (its components all absent) once found in the
// records of the calculation before an undefined potential of that phase's constituents, and
// failed with 701 where the same call after a read holds 1 mol of A(s). After each history it
// must repeat the call alone bit for bit: INFO, G, every amount and the component potentials.
TEST(HistoryIndependence, AFreshCalculationReadsNothingOfTheOneBefore)
{
    const char* file = "three_cation_quadruplets.dat";
    const std::vector<double> before = {2.664, 2.475, 3.397};   // A, B, X: the melt and its neighbours
    const std::vector<double> alone_amounts = {1.0, 0.0, 0.0};  // A alone: only A(s) holds it
    const double t = 518.0;
    const double p = 50.0;
    struct History {
        const char* name;
        void (*run)(const std::vector<double>&);
    };
    const History histories[] = {
        {"a calculation",
         [](const std::vector<double>& b) {
             set_point(650.0, 0.0336, b);
             ASSERT_EQ(qv::testing::calculate(), 0);
             qv::testing::expect_general_certificate(b, 650.0);
         }},
        {"a calculation and its continuation",
         [](const std::vector<double>& b) {
             set_point(900.0, 0.0336, b);
             ASSERT_EQ(qv::testing::calculate(), 0);
             qv::testing::expect_general_certificate(b, 900.0);
             ASSERT_EQ(set_condition("T", 0, 0, 650.0), 0);
             ASSERT_EQ(qv::testing::calculate(true), 0);
             qv::testing::expect_general_certificate(b, 650.0);
         }},
        {"a temperature map",
         [](const std::vector<double>& b) {
             set_point(650.0, 0.0336, b);
             qv::testing::MapStep step = qv::testing::map_step("TF", 650.0, 700.0);
             for (int calls = 0; step.info == 0 && step.icont > 0 && calls < 20; ++calls) {
                 step = qv::testing::map_step("TN", 650.0, 700.0);
             }
         }},
    };
    qv::testing::load(file);
    set_point(t, p, alone_amounts);
    const std::vector<double> alone = every_reported_value(qv::testing::calculate(), alone_amounts.size());
    ASSERT_EQ(alone[0], 0.0);
    // G of 1 mol of A(s), -30 T J/mol in the data-file.
    EXPECT_NEAR(alone[1], -30.0 * t, 1e-9 * 30.0 * t);
    qv::testing::expect_general_certificate(alone_amounts, t);
    // The calls after each history repeat this state bit for bit: certified once.
    qv::testing::expect_no_phase_below({"A alone", file, t, p, alone_amounts}, qv::testing::component_potentials(3));
    for (const History& h : histories) {
        SCOPED_TRACE(h.name);
        qv::testing::load(file);
        h.run(before);
        set_point(t, p, alone_amounts);
        EXPECT_EQ(every_reported_value(qv::testing::calculate(), alone_amounts.size()), alone);
    }
}

// The cycle flag of the minimiser is the state another calculation (of any system) leaves behind:
// it once decided whether the first phase addition test of a fresh calculation was made. Whatever
// it holds, a fresh calculation takes the same path: same G, same amounts, same iteration count.
struct LeftoverCase {
    const char* file;
    std::vector<double> amounts;
    double t;
};

TEST(HistoryIndependence, ALeftoverCycleFlagDecidesNothing)
{
    const LeftoverCase cases[] = {
        {"ideal_gas_pure_solids.dat", {0.279627, 0.369399}, 1118.944391},
        {"order_disorder.dat", {0.987659, 0.868482}, 1340.603688},
        {"gas_liquid_magnetic.dat", {0.193588, 0.902740, 0.579077}, 698.696619},
        {"minimiser_eutectic.dat", {0.7, 0.3}, 900.0},
    };
    for (const LeftoverCase& c : cases) {
        double g_first = 0.0;
        int iterations_first = 0;
        std::vector<double> amounts_first;
        for (const int leftover : {0, 1, 2}) {
            qv::testing::start_clean();
            ASSERT_EQ(qv::testing::read_ascii(c.file), 0);
            for (std::size_t k = 0; k < c.amounts.size(); ++k)
                ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
            ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
            iteration_work.cycle_detected = leftover;
            const std::int32_t zero = 0;
            const double vals[2] = {0.0, 0.0};
            std::int32_t info = -1;
            TQCE(" ", 1, &zero, &zero, vals, &info);
            ASSERT_EQ(info, 0) << c.file << " leftover " << leftover;
            double g = 0.0;
            TQGETR("G", 1, &zero, &zero, &g, &info);
            std::int32_t count = 0;
            TQNOP(&count, &info);
            std::vector<double> amounts;
            for (std::int32_t p = 1; p <= count; ++p) {
                double v = 0.0;
                TQGETR("A", 1, &p, &zero, &v, &info);
                amounts.push_back(v);
            }
            if (leftover == 0) {
                g_first = g;
                iterations_first = iteration_work.iterations_taken;
                amounts_first = amounts;
                continue;
            }
            const std::string at = std::string(c.file) + " leftover " + std::to_string(leftover);
            EXPECT_EQ(g, g_first) << at;
            EXPECT_EQ(iteration_work.iterations_taken, iterations_first) << at;
            EXPECT_EQ(amounts, amounts_first) << at;
        }
    }
}

}  // namespace
}  // namespace qv
