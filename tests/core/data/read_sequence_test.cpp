// Nothing of one data-file carries into the next: every file gives the same calculation after any
// other file as after a read into records at their load state. The files below leave sublattice
// codes, designations and parameters where a later file's phases look for their own.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "data/loaded_system.hpp"
#include "support/model_fixture.hpp"
#include "platform/reset_in_place.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::read_ascii;
using testing::result;
using testing::set_condition;
using testing::start_clean;

struct FileCase {
    const char* file;
    std::vector<double> amounts;  // mol of each system component
    double t;                     // K
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

const std::vector<FileCase>& file_cases()
{
    static const std::vector<FileCase> cases = {
        {"power_product_liquid.dat", {0.3, 0.45, 0.25}, 1200.0},
        {"component_terms.dat", {0.3, 0.45, 0.25}, 1000.0},
        {"cross_sublattice_series.dat", {0.6, 0.4}, 900.0},
        {"sublattices.dat", {0.4, 0.2, 0.5}, 1000.0},
        {"order_disorder.dat", {0.7, 0.3}, 800.0},
    };
    return cases;
}

// The data records and the models' records as they are when the library is loaded.
void load_state()
{
    testing::reset_model_records();
    reset_in_place(loaded_system);
}

// The calculation's outcome: INFO, system G, and the amount and relative potential of every
// constituent of every phase, in order.
struct Outcome {
    std::int32_t info = -1;
    double gibbs = 0.0;
    std::vector<double> amounts;
    std::vector<double> potentials;
};

Outcome calculate_case(const FileCase& c)
{
    Outcome out;
    std::int32_t info = 0;
    const std::int32_t all = 0;
    TQREMC(&all, &info);
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        EXPECT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
    }
    EXPECT_EQ(set_condition("T", 0, 0, c.t), 0);
    out.info = calculate();
    if (out.info != 0) return out;
    out.gibbs = result("G", 0, 0);
    // G = sum n_j mu_j, in the component potentials that every present constituent takes.
    double sum = 0.0;
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        sum += c.amounts[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
    }
    EXPECT_NEAR(sum, out.gibbs, 1e-8 * std::fabs(out.gibbs)) << c.file;
    std::int32_t phases = 0;
    TQNOP(&phases, &info);
    for (std::int32_t p = 1; p <= phases; ++p) {
        std::int32_t constituents = 0;
        TQNOPC(&p, &constituents, &info);
        for (std::int32_t j = 1; j <= constituents; ++j) {
            const double n = result("A", p, j);
            const double mu = result("MU", p, j);
            out.amounts.push_back(n);
            out.potentials.push_back(mu);
        }
    }
    return out;
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& what)
{
    ASSERT_EQ(a.info, b.info) << what;
    EXPECT_NEAR(a.gibbs, b.gibbs, 1e-9 * std::fabs(b.gibbs)) << what;
    ASSERT_EQ(a.amounts.size(), b.amounts.size()) << what;
    for (std::size_t i = 0; i < a.amounts.size(); ++i) {
        EXPECT_NEAR(a.amounts[i], b.amounts[i], 1e-9) << what << ", constituent " << i + 1;
        EXPECT_NEAR(a.potentials[i], b.potentials[i], 1e-7 * (1.0 + std::fabs(b.potentials[i])))
            << what << ", constituent " << i + 1;
    }
}

class ReadSequence : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadSequence, GivesTheCalculationOfAReadFromTheLoadState)
{
    const FileCase& later = GetParam();
    load_state();
    ASSERT_EQ(read_ascii(later.file), 0);
    const Outcome fresh = calculate_case(later);
    ASSERT_EQ(fresh.info, 0);

    for (const FileCase& before : file_cases()) {
        if (std::string(before.file) == later.file) continue;
        start_clean();
        ASSERT_EQ(read_ascii(before.file), 0) << before.file;
        static_cast<void>(calculate_case(before));
        ASSERT_EQ(read_ascii(later.file), 0);
        expect_same(calculate_case(later), fresh, std::string(later.file) + " after " + before.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadSequence, ::testing::ValuesIn(file_cases()), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

// The power-product liquid on its own, worked out by hand: weights q = 1, 2, 1.5, W = q x / sum q x,
// and no groups, so that every third species counts in the interpolation sum S of a binary.
// G = sum n (g + RT ln x) + (sum q n) [L_AB W_A W_B xi_A + L_AC W_A W_C + L_BC W_B W_C xi_C
//     + L_ABC W_A W_B W_C], xi_A = 1/2 + (W_A - W_B) / 2S, xi_C = 1/2 + (W_C - W_B) / 2S, S = 1.
TEST(ReadSequence, PowerProductLiquidHasItsWorkedOutEnergy)
{
    const FileCase& c = file_cases()[0];
    const double t = c.t;
    const double rt = testing::kCertificateR * t;
    start_clean();
    ASSERT_EQ(read_ascii("component_terms.dat"), 0);  // species codes where the liquid's constituents lie
    ASSERT_EQ(read_ascii(c.file), 0);
    const Outcome out = calculate_case(c);
    ASSERT_EQ(out.info, 0);

    const std::vector<double> n = c.amounts;
    const double g[3] = {-1000.0 - 5.0 * t, 500.0 - 6.0 * t, 200.0 - 4.0 * t};
    const double q[3] = {1.0, 2.0, 1.5};
    double total = 0.0;
    double weighted = 0.0;
    for (int i = 0; i < 3; ++i) {
        total += n[i];
        weighted += q[i] * n[i];
    }
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = q[i] * n[i] / weighted;
    double expected = 0.0;
    for (int i = 0; i < 3; ++i) expected += n[i] * (g[i] + rt * std::log(n[i] / total));
    const double xi_a = 0.5 + (w[0] - w[1]) / 2.0;
    const double xi_c = 0.5 + (w[2] - w[1]) / 2.0;
    const double excess = (-20000.0 + 4.0 * t) * w[0] * w[1] * xi_a + -8000.0 * w[0] * w[2] +
                          5000.0 * w[1] * w[2] * xi_c + 15000.0 * w[0] * w[1] * w[2];
    expected += weighted * excess;
    EXPECT_NEAR(out.gibbs, expected, 1e-7 * std::fabs(expected));

    const std::vector<testing::CertifiedConstituent> system = {
        {"LIQUID", "A", {1, 0, 0}, -1000.0, -5.0},
        {"LIQUID", "B", {0, 1, 0}, 500.0, -6.0},
        {"LIQUID", "C", {0, 0, 1}, 200.0, -4.0},
        {"A2B(s)", "A2B(s)", {2, 1, 0}, 80000.0, 0.0},
    };
    testing::expect_certificate(system, n, t);
}

// The substitutional phase of component_terms.dat, by hand: one sublattice of site number 1,
// a binary L = -12000 + 2T of A and B, and the component term of A, G = n_A V with
// V = L1 X_A + L2 X_B, X_A = n_A / (n_A + n_B). Each component potential is the derivative of G.
TEST(ReadSequence, ComponentTermsGiveTheDerivativesOfTheirEnergy)
{
    const FileCase& c = file_cases()[1];
    const double t = c.t;
    const double rt = testing::kCertificateR * t;
    start_clean();
    ASSERT_EQ(read_ascii(c.file), 0);
    const Outcome out = calculate_case(c);
    ASSERT_EQ(out.info, 0);

    const std::vector<double>& n = c.amounts;
    const double total = n[0] + n[1] + n[2];
    const double x[3] = {n[0] / total, n[1] / total, n[2] / total};
    const double g[3] = {-1000.0 - 5.0 * t, 500.0 - 6.0 * t, 200.0 - 4.0 * t};
    const double l = -12000.0 + 2.0 * t;
    const double l1 = -6000.0;
    const double l2 = 7000.0;
    const double share = n[0] / (n[0] + n[1]);
    const double v = l1 * share + l2 * (1.0 - share);
    const double binary[3] = {l * x[1] * (1.0 - x[0]), l * x[0] * (1.0 - x[1]), -l * x[0] * x[1]};
    const double term[3] = {v + share * (l1 - v), share * (l2 - v), 0.0};
    double gibbs = l * n[0] * n[1] / total + n[0] * v;
    for (int k = 0; k < 3; ++k) {
        const double mu = g[k] + rt * std::log(x[k]) + binary[k] + term[k];
        EXPECT_NEAR(result("MU", 0, k + 1), mu, 1e-6 * std::fabs(mu)) << "component " << k + 1;
        gibbs += n[k] * (g[k] + rt * std::log(x[k]));
    }
    EXPECT_NEAR(out.gibbs, gibbs, 1e-8 * std::fabs(gibbs));
    const std::vector<testing::CertifiedConstituent> system = {
        {"FCC", "A", {1, 0, 0}, -1000.0, -5.0},
        {"FCC", "B", {0, 1, 0}, 500.0, -6.0},
        {"FCC", "C", {0, 0, 1}, 200.0, -4.0},
        {"A2B(s)", "A2B(s)", {2, 1, 0}, 80000.0, 0.0},
    };
    testing::expect_certificate(system, n, t);
}

// A read that stops at the counts leaves the usage of that read, not of the file before.
TEST(ReadSequence, RefusedCountsLeaveOnlyTheirOwnUsage)
{
    start_clean();
    ASSERT_EQ(read_ascii("cross_sublattice_series.dat"), 0);
    ASSERT_GT(usage_counts.sublattices_used, 0);
    testing::ScratchDirectory scratch;
    const std::string path = scratch.file("too_many_phases.dat");
    {
        std::ofstream out(path);
        out << "Fifty-one phases\n1 5 0 1 1 1 1 46\nA\n20.0\n6 1 2 3 4 5 6\n2 1 2\n";
    }
    EXPECT_EQ(testing::read_file(path, false), 103);
    std::int32_t used[11] = {};
    std::int32_t info = 0;
    TQUSED(&used[0], &used[1], &used[2], &used[3], &used[4], &used[5], &used[6], &used[7], &used[8], &used[9],
           &used[10], &info);
    EXPECT_EQ(info, 0);
    const std::int32_t expected[11] = {50, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(used[i], expected[i]) << "count " << i + 1;
}

}  // namespace
}  // namespace qv
