// The Fe-O-S quadruplet melt holding the system alone: its amounts fix its composition, so a
// lower state could only be another distribution of its constituents at the same totals. A
// reference minimiser of that distribution alone (projected gradient on the set of amounts that
// hold the totals, scaled by the amounts), started from random points of the set and of its
// faces, finds nothing below the solver's G and reaches it from the inside.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_records.hpp"
#include "solver/shared/solver_view.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr int kMaxRows = 3;

// The melt's constituents and their rows in the assemblage's component basis.
struct Distribution {
    int phase = 0;
    int first = 0;
    int count = 0;
    int rows = 0;
    std::vector<std::array<double, kMaxRows>> a;
};

// G/RT of amounts n of the melt, sum n_j mu_j; the potentials go to `mu` where given. Not
// finite where the model cannot evaluate the point.
double melt_g(const Distribution& d, const std::vector<double>& n, std::vector<double>* mu)
{
    double total = 0.0;
    for (double v : n) total += v;
    auto& er = equilibrium_results;
    for (int i = 0; i < d.count; ++i) er.mole_fraction[d.first + i] = n[i] / total;
    if (compute_solution_gibbs_energy(d.phase, kEvalIteration) != ModelStatus::ok) return HUGE_VAL;
    double g = 0.0;
    for (int i = 0; i < d.count; ++i) {
        const double m = er.species_potential[d.first + i];
        if (n[i] > 0.0) g += n[i] * m;
        if (mu != nullptr) (*mu)[i] = m;
    }
    return std::isfinite(g) ? g : HUGE_VAL;
}

// W (v - A^T lambda) with A W A^T lambda = A W v: v projected on the changes that keep the
// totals, in the metric W.
std::vector<double> projected(const Distribution& d, const std::vector<double>& v, const std::vector<double>& w)
{
    const int k = d.rows;
    double m[kMaxRows][kMaxRows + 1] = {};
    for (int r = 0; r < k; ++r) {
        for (int i = 0; i < d.count; ++i) {
            for (int c = 0; c < k; ++c) m[r][c] += d.a[i][r] * w[i] * d.a[i][c];
            m[r][k] += d.a[i][r] * w[i] * v[i];
        }
    }
    for (int c = 0; c < k; ++c) {
        int pivot = c;
        for (int r = c + 1; r < k; ++r) {
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        }
        for (int q = 0; q <= k; ++q) std::swap(m[c][q], m[pivot][q]);
        for (int r = 0; r < k; ++r) {
            if (r == c || m[c][c] == 0.0) continue;
            const double f = m[r][c] / m[c][c];
            for (int q = 0; q <= k; ++q) m[r][q] -= f * m[c][q];
        }
    }
    std::vector<double> out(d.count);
    for (int i = 0; i < d.count; ++i) {
        double s = v[i];
        for (int r = 0; r < k; ++r) s -= d.a[i][r] * (m[r][r] != 0.0 ? m[r][k] / m[r][r] : 0.0);
        out[i] = w[i] * s;
    }
    return out;
}

// Steepest descent of G in the metric of the amounts, each step halved until G falls; a
// constituent at zero stays there (a start on a face ends at that face's floor).
double minimise(const Distribution& d, std::vector<double>& n)
{
    std::vector<double> mu(d.count);
    std::vector<double> trial(d.count);
    double g = melt_g(d, n, &mu);
    for (int step = 0; step < 20000; ++step) {
        std::vector<double> dir = projected(d, mu, n);
        double room = HUGE_VAL;
        for (int i = 0; i < d.count; ++i) {
            dir[i] = -dir[i];
            if (dir[i] < 0.0) room = std::min(room, -n[i] / dir[i]);
        }
        double t = std::min(1e3, 0.95 * room);
        bool fell = false;
        for (int halving = 0; halving < 60 && !fell; ++halving, t *= 0.5) {
            for (int i = 0; i < d.count; ++i) trial[i] = std::max(n[i] + t * dir[i], 0.0);
            const double g_trial = melt_g(d, trial, nullptr);
            if (g_trial < g) {
                n = trial;
                g = melt_g(d, n, &mu);
                fell = true;
            }
        }
        if (!fell) break;
    }
    return g;
}

struct MeltAlone {
    FileState state;
};

const std::vector<MeltAlone> kMeltAloneStates = {
    {{"bench_state", "quadruplet_liquid.dat", 1675.0, 1.0, {2.0, 1.2, 1.5}}},
    {{"oxygen_rich", "quadruplet_liquid.dat", 1500.0, 1.0, {2.0, 2.2, 0.6}}},
    {{"sulfur_rich_hot", "quadruplet_liquid.dat", 1900.0, 1.0, {1.0, 0.3, 1.1}}},
    // Without sulfur: the constituents holding S are absent, the rest carry the distribution.
    {{"no_sulfur", "quadruplet_liquid.dat", 1675.0, 1.0, {2.0, 2.6, 0.0}}},
};

class FixedTotalsDistributionTest : public ::testing::TestWithParam<MeltAlone> {};

TEST_P(FixedTotalsDistributionTest, NoDistributionAtTheTotalsLiesLower)
{
    const FileState& s = GetParam().state;
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double rt = kCertificateR * s.t;
    const double g_kept = result("G") / rt;
    const std::int32_t solid = phase_index("Fe(s)");
    ASSERT_EQ(result("A", solid, 0), 0.0) << "the melt must hold the system alone";

    Distribution d;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (phase_attributes.quadruplet_phase[p]) d.phase = p;
    }
    ASSERT_GT(d.phase, 0);
    d.first = solver::first_constituent(d.phase);
    d.count = solver::last_constituent(d.phase) - d.first + 1;
    d.rows = assemblage_state.row_count;
    ASSERT_LE(d.rows, kMaxRows);
    for (int i = 0; i < d.count; ++i) {
        std::array<double, kMaxRows> row{};
        for (int k = 1; k <= d.rows; ++k) row[k - 1] = assemblage_state.a(d.first + i, k);
        d.a.push_back(row);
    }
    const double amount = equilibrium_results.phase_amount[d.phase];
    std::vector<double> kept(d.count);
    for (int i = 0; i < d.count; ++i) kept[i] = equilibrium_results.mole_fraction[d.first + i] * amount;
    // The melt alone holds the whole G: the model's own sum at the solver's amounts.
    ASSERT_NEAR(melt_g(d, kept, nullptr), g_kept, 1e-9 * std::fabs(g_kept));

    // Random points of the set by steps along random changes that keep the totals, each drawn
    // within the room left; every fifth start ends its walk on a face.
    std::mt19937_64 rng(68);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform;
    const std::vector<double> unit(d.count, 1.0);
    double best_inside = HUGE_VAL;
    for (int start = 0; start < 60; ++start) {
        std::vector<double> n = kept;
        const bool on_face = start % 5 == 4;
        for (int hop = 0; hop < 30; ++hop) {
            std::vector<double> r(d.count);
            for (double& v : r) v = normal(rng);
            const std::vector<double> dir = projected(d, r, unit);
            double ahead = HUGE_VAL;
            double back = HUGE_VAL;
            for (int i = 0; i < d.count; ++i) {
                if (dir[i] < 0.0) ahead = std::min(ahead, -n[i] / dir[i]);
                if (dir[i] > 0.0) back = std::min(back, n[i] / dir[i]);
            }
            if (!(ahead < HUGE_VAL) || !(back < HUGE_VAL)) continue;
            const double t = on_face && hop == 29 ? ahead : -back + (ahead + back) * uniform(rng);
            for (int i = 0; i < d.count; ++i) n[i] = std::max(n[i] + t * dir[i], 0.0);
        }
        const double g = minimise(d, n);
        EXPECT_GE(g, g_kept - 1e-7) << "start " << start;
        if (!on_face) best_inside = std::min(best_inside, g);
    }
    EXPECT_NEAR(best_inside, g_kept, 1e-6);

    load_state(s);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
    // Listed once, the melt lies below this plane at other compositions (its gap): the
    // equilibrium restarted from there must end no lower.
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())), {}, ListedOnce::may_split);
}

INSTANTIATE_TEST_SUITE_P(FeOSMelt, FixedTotalsDistributionTest, ::testing::ValuesIn(kMeltAloneStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
