// The equilibrium certificate read from the results alone: mass balance, equal potentials of
// present constituents, absent ones at most 1, G as the amounts times the component potentials.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculation.hpp"

namespace qv::testing {

inline constexpr double kCertificateR = 8.31451;     // J/(mol K), the gas constant of the core
inline constexpr double kCertificateMass = 1e-8;     // relative to the total amount
inline constexpr double kCertificatePotential = 1e-5;  // in units of RT
inline constexpr double kCertificateActivity = 1e-5;   // above 1, for an absent constituent

// A constituent as the data-file gives it: G = g_a + g_b T (J/mol) and its stoichiometry.
struct CertifiedConstituent {
    std::string phase;
    std::string name;
    std::vector<double> stoichiometry;  // per system component
    double g_a = 0.0;
    double g_b = 0.0;
};

struct CertifiedState {
    std::vector<double> amount;     // mol
    std::vector<double> potential;  // J/mol
    std::vector<double> activity;
};

inline CertifiedState read_certified_state(const std::vector<CertifiedConstituent>& system)
{
    CertifiedState s;
    for (const CertifiedConstituent& c : system) {
        const std::int32_t p = phase_index(c.phase);
        const std::int32_t j = constituent_index(p, c.name);
        s.amount.push_back(result("A", p, j));
        s.potential.push_back(result("MU", p, j));
        s.activity.push_back(result("AC", p, j));
    }
    return s;
}

// The potential of a constituent is G + RT ln(activity); a present one equals the sum of its
// component potentials, an absent one may not exceed it.
inline void expect_certificate(const std::vector<CertifiedConstituent>& system, const std::vector<double>& input,
                               double t)
{
    const CertifiedState s = read_certified_state(system);
    const double rt = kCertificateR * t;
    double total = 0.0;
    for (double b : input) total += std::fabs(b);
    std::vector<double> component_potential;
    for (std::size_t k = 0; k < input.size(); ++k) {
        component_potential.push_back(result("MU", 0, static_cast<std::int32_t>(k + 1)));
    }
    for (std::size_t k = 0; k < input.size(); ++k) {
        double sum = 0.0;
        for (std::size_t i = 0; i < system.size(); ++i) sum += s.amount[i] * system[i].stoichiometry[k];
        EXPECT_NEAR(sum, input[k], kCertificateMass * total) << "component " << k + 1;
    }
    for (std::size_t i = 0; i < system.size(); ++i) {
        double field = 0.0;
        for (std::size_t k = 0; k < input.size(); ++k) field += system[i].stoichiometry[k] * component_potential[k];
        if (s.amount[i] > 0.0) {
            const double mu = system[i].g_a + system[i].g_b * t + rt * std::log(s.activity[i]);
            EXPECT_NEAR(mu, field, kCertificatePotential * rt) << system[i].name;
        } else {
            EXPECT_LE(s.activity[i], 1.0 + kCertificateActivity) << system[i].name;
        }
    }
}

inline std::vector<double> component_potentials(int components)
{
    std::vector<double> mu;
    for (int k = 1; k <= components; ++k) mu.push_back(result("MU", 0, k));
    return mu;
}

inline double field_of(std::int32_t p, std::int32_t c, const std::vector<double>& mu)
{
    double stoichiometry[8] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTPC(&p, &c, stoichiometry, &mass, &info);
    double sum = 0.0;
    for (std::size_t k = 0; k < mu.size(); ++k) sum += stoichiometry[k] * mu[k];
    return sum;
}

// Mass balance, phase activities (of the phases not eliminated), present constituents on the component potentials (from their
// partial Gibbs energies) and G as the amounts times the component potentials.
inline void expect_general_certificate(const std::vector<double>& incoming, double t)
{
    const double rt = kCertificateR * t;
    const std::vector<double> mu = component_potentials(static_cast<int>(incoming.size()));
    double total = 0.0;
    for (double b : incoming) total += std::fabs(b);  // a changed component's total may be negative
    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    std::vector<double> balance(incoming.size(), 0.0);
    for (std::int32_t p = 1; p <= phases; ++p) {
        const double amount = result("A", p, 0);
        const double activity = result("AC", p, 0);
        char status[13] = {};
        TQGSP(&p, status, 12, &info);
        if (std::string(status, 10) == "ELIMINATED") {
            EXPECT_EQ(amount, 0.0) << "phase " << p;
        } else if (amount > 0.0) {
            EXPECT_NEAR(activity, 1.0, kCertificateActivity) << "phase " << p;
        } else {
            EXPECT_LE(activity, 1.0 + kCertificateActivity) << "phase " << p;
        }
        std::int32_t constituents = 0;
        TQNOPC(&p, &constituents, &info);
        for (std::int32_t c = 1; c <= constituents; ++c) {
            double stoichiometry[8] = {};
            double mass = 0.0;
            TQSTPC(&p, &c, stoichiometry, &mass, &info);
            const double n = result("A", p, c);
            for (std::size_t k = 0; k < balance.size(); ++k) balance[k] += n * stoichiometry[k];
            if (n > 0.0) {
                EXPECT_NEAR(result("GM", p, c), field_of(p, c, mu), kCertificatePotential * rt)
                    << "phase " << p << " constituent " << c;
            }
        }
    }
    double g = 0.0;
    for (std::size_t k = 0; k < incoming.size(); ++k) {
        EXPECT_NEAR(balance[k], incoming[k], kCertificateMass * total) << "component " << k + 1;
        g += incoming[k] * mu[k];
    }
    EXPECT_NEAR(result("G", 0, 0), g, kCertificatePotential * rt * total);
}

inline bool is_pure_phase(std::int32_t p)
{
    char model[25] = {};
    std::int32_t info = 0;
    TQMODL(&p, model, 24, &info);
    return info == 0 && std::string(model, 4) == "PURE";
}

// A pure phase's molar G (J/mol) at the conditions of s, from the data-file alone.
inline double pure_phase_gibbs_energy(const FileState& s, std::int32_t p)
{
    load(s.file);
    EXPECT_EQ(set_condition("T", 0, 0, s.t), 0);
    EXPECT_EQ(set_condition("P", 0, 0, s.p), 0);
    const std::int32_t c = 1;
    double g = 0.0;
    std::int32_t info = 0;
    TQGDPC("G", 1, &p, &c, &g, &info);
    EXPECT_EQ(info, 0) << "phase " << p;
    // TQGDPC gives G/RT; the plane it is compared with is in J.
    return g * kCertificateR * s.t;
}

// How a mixture phase that the data-file lists once (no copy) is held against the plane. Listed
// once it holds one composition: where it would split into two, some of its compositions lie below
// the plane even at its lowest single-composition state, so a sample below the plane proves
// nothing by itself; a state of lower G reached from there would.
enum class ListedOnce {
    above_plane,  // every sample at or above the plane
    may_split,    // samples below the plane restart the equilibrium from there, none ending lower
};

// A composition of one phase alone and how far its G lies below the plane (RT per mole of
// components).
struct PlaneSample {
    std::int32_t phase = 0;
    std::vector<double> amounts;
    double depth = 0.0;
};

// The deepest samples restarted, and the weight of the sample's composition in the amounts each
// restart starts from (the rest: the state's own amounts).
inline constexpr std::size_t kSplitRestarts = 3;
inline constexpr double kSplitRestartWeights[] = {0.9, 0.5};

inline bool listed_once(std::int32_t p)
{
    char name[29] = {};
    std::int32_t info = 0;
    TQGNP(&p, name, 28, &info);
    int same = 0;
    for (std::int32_t q = 1; q <= phase_count(); ++q) {
        char other[29] = {};
        TQGNP(&q, other, 28, &info);
        same += std::string(name, 28) == std::string(other, 28) ? 1 : 0;
    }
    return same == 1;
}

// The equilibrium at s started where the samples lie: a TQCE at amounts leaning to each sample's
// composition (same total as s), then a TQCEN back at s's own amounts, which sets out with the
// phase near that composition. None may end below the state's G, sum b mu, by more than the
// certificate's tolerance; each restart that ends is certified.
inline void expect_no_lower_restart(const FileState& s, const std::vector<double>& mu, std::vector<PlaneSample> samples)
{
    const double rt = kCertificateR * s.t;
    double total = 0.0;
    double g_state = 0.0;
    for (std::size_t k = 0; k < mu.size(); ++k) {
        total += std::fabs(s.amounts[k]);
        g_state += s.amounts[k] * mu[k];
    }
    std::sort(samples.begin(), samples.end(), [](const PlaneSample& a, const PlaneSample& b) { return a.depth > b.depth; });
    if (samples.size() > kSplitRestarts) samples.resize(kSplitRestarts);
    for (const PlaneSample& sample : samples) {
        double sample_total = 0.0;
        for (double x : sample.amounts) sample_total += std::fabs(x);
        for (const double w : kSplitRestartWeights) {
            SCOPED_TRACE(::testing::Message()
                         << "restart from phase " << sample.phase << " " << sample.depth << " RT below the plane, weight " << w);
            std::vector<double> start(mu.size());
            for (std::size_t k = 0; k < mu.size(); ++k) {
                start[k] = (1.0 - w) * s.amounts[k] + w * total / sample_total * sample.amounts[k];
            }
            load_state(s);
            set_incoming_amounts(start);
            if (calculate() != 0) continue;  // no state there to set out from
            expect_general_certificate(start, s.t);
            set_incoming_amounts(s.amounts);
            if (calculate(true) != 0) continue;
            EXPECT_GE(result("G"), g_state - kCertificatePotential * rt * std::max(total, 1.0));
            expect_general_certificate(s.amounts, s.t);
        }
    }
}

// Each phase alone at its constituents' compositions and their pairwise mixtures: its least G
// there must not lie below the plane of the potentials mu. A pure phase's is its own molar G. `only`:
// the phases a calculation with the others eliminated may hold (empty: all). With
// ListedOnce::may_split a phase listed once may lie below at a sample, which then restarts the
// equilibrium (expect_no_lower_restart).
inline void expect_no_phase_below(const FileState& s, const std::vector<double>& mu, const std::vector<std::int32_t>& only = {},
                                  ListedOnce listed = ListedOnce::above_plane)
{
    const double rt = kCertificateR * s.t;
    const std::size_t n = mu.size();
    load(s.file);
    const std::int32_t phases = phase_count();
    std::vector<PlaneSample> below;
    for (std::int32_t p = 1; p <= phases; ++p) {
        if (!only.empty() && std::find(only.begin(), only.end(), p) == only.end()) continue;
        if (is_pure_phase(p)) {
            const std::vector<double> b = constituent_stoichiometry(p, 1, n);
            double plane = 0.0;
            double total = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                plane += b[k] * mu[k];
                total += std::fabs(b[k]);
            }
            EXPECT_GE(pure_phase_gibbs_energy(s, p), plane - kCertificatePotential * rt * total) << "pure phase " << p;
            continue;
        }
        const bool may_split = listed == ListedOnce::may_split && listed_once(p);
        std::vector<std::vector<double>> rows;
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) rows.push_back(constituent_stoichiometry(p, c, n));
        std::vector<std::vector<double>> samples = rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                std::vector<double> pair(n);
                for (std::size_t k = 0; k < n; ++k) pair[k] = rows[i][k] + rows[j][k];
                samples.push_back(pair);
            }
        }
        for (const std::vector<double>& b : samples) {
            // Incoming amounts add up as conditions: read afresh, then set them once.
            load(s.file);
            ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
            ASSERT_EQ(set_condition("P", 0, 0, s.p), 0);
            for (std::int32_t q = 1; q <= phases; ++q) {
                std::int32_t info = 0;
                if (q != p) TQCSP(&q, "ELIMINATED", 10, &info);
            }
            set_incoming_amounts(b);
            if (calculate() != 0) continue;  // a composition the phase alone cannot hold
            double plane = 0.0;
            double total = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                plane += b[k] * mu[k];
                total += std::fabs(b[k]);
            }
            const double g = result("G");
            if (may_split) {
                if (g < plane - kCertificatePotential * rt * total) below.push_back({p, b, (plane - g) / (rt * total)});
                continue;
            }
            EXPECT_GE(g, plane - kCertificatePotential * rt * total) << "phase " << p;
        }
    }
    if (!below.empty()) expect_no_lower_restart(s, mu, below);
}

}  // namespace qv::testing
