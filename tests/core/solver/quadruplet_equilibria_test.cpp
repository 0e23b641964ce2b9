// Equilibria of the copper oxysulfide melt (a quadruplet liquid of Cu+, Cu+2 and O-2, S-2) with
// Cu(s), Cu2O(s), CuO(s), Cu2S(s) and a gas of O2, S2 and SO2, over a composition sweep: each
// point from a fresh start and continued from its neighbours, the reported results certified and
// the minimiser's state behind them certified again with potentials evaluated afresh.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/quasichemical_tables.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/calculation.hpp"
#include "support/listing.hpp"
#include "support/evaluation_state.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

using testing::calculate;
using testing::result;
using testing::set_condition;
using testing::set_state;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

// What the caller reads of an equilibrium, certified from the reported results alone: the
// reported amounts with their TQSTPC stoichiometries hold the input, every present constituent's
// molar Gibbs energy is its stoichiometry times the component potentials, G is both the input
// and the constituents' amounts times their potentials, a present phase is at activity 1 and
// an absent one at most 1. Returns the component potentials over RT.
std::vector<double> expect_reported_certificate(const std::vector<double>& input, double t)
{
    const double rt = kR * t;
    const int nc = static_cast<int>(input.size());
    std::vector<double> mu(nc);
    for (int c = 0; c < nc; ++c) mu[c] = result("MU", 0, c + 1);
    double total = 0.0;
    for (double b : input) total += b;
    std::vector<double> held(nc, 0.0);
    double g_constituents = 0.0;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        char status[25] = {};
        std::int32_t info = 0;
        TQGSP(&p, status, 24, &info);
        const bool entered = std::string(status).rfind("ENTERED", 0) == 0;
        const double amount = result("A", p, 0);
        const double activity = result("AC", p, 0);
        EXPECT_GE(amount, 0.0) << "phase " << p;
        if (entered && amount > 0.0) EXPECT_NEAR(activity, 1.0, 1e-6) << "present phase " << p;
        if (entered && !(amount > 0.0)) EXPECT_LE(activity, 1.0 + 1e-6) << "absent phase " << p;
        double sum = 0.0;
        for (std::int32_t c = 1; c <= testing::constituent_count(p); ++c) {
            double st[kMaxComponents] = {};
            double mass = 0.0;
            TQSTPC(&p, &c, st, &mass, &info);
            const double n = result("A", p, c);
            sum += n;
            for (int k = 0; k < nc; ++k) held[k] += n * st[k];
            if (!(n > 0.0)) continue;
            const double gm = result("GM", p, c);
            double field = 0.0;
            for (int k = 0; k < nc; ++k) field += st[k] * mu[k];
            EXPECT_NEAR(gm, field, 1e-6 * rt) << "present constituent " << c << " of phase " << p;
            g_constituents += n * gm;
        }
        EXPECT_NEAR(sum, amount, 1e-10 * total) << "phase " << p << " is the sum of its constituents";
    }
    double g_components = 0.0;
    for (int k = 0; k < nc; ++k) {
        EXPECT_NEAR(held[k], input[k], 1e-9 * total) << "component " << k + 1;
        g_components += input[k] * mu[k];
    }
    const double g = result("G");
    EXPECT_NEAR(g, g_components, 1e-6 * rt * total);
    EXPECT_NEAR(g, g_constituents, 1e-6 * rt * total);
    for (double& v : mu) v /= rt;
    return mu;
}

// The minimiser's amount of every constituent: the quadruplet phases report pairs, and the
// minimiser's final state keeps their quadruplets.
std::vector<double> minimiser_amounts()
{
    std::vector<double> n(system_counts.species_count + 1, 0.0);
    for (int j = 1; j <= system_counts.species_count; ++j) n[j] = equilibrium_results.species_amount[j];
    return n;
}

// The pairs a quadruplet phase must report from its quadruplets n: each member's amount is its
// share 1/Z of the quadruplets holding it; a pair (A, X) with nA A per formula unit takes the
// charge-equivalent product (qA nA)(qX nX) / E over its own equivalents nA qA, which holds every
// member's amount exactly. The four pairs of the melt: Cu2O, Cu2S, CuO, CuS.
std::vector<double> expected_pairs(int p, const std::vector<double>& n)
{
    const auto& table = quasichemical_pair_table;
    double member[5] = {};  // Cu+, Cu+2, O-2, S-2
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        for (int m = 1; m <= 4; ++m) member[table.quadruplet_member(j, m)] += n[j] / table.coordination_number(j, m);
    }
    const double charge[5] = {0.0, 1.0, 2.0, 2.0, 2.0};
    const double e = member[1] * charge[1] + member[2] * charge[2];
    EXPECT_NEAR(e, member[3] * charge[3] + member[4] * charge[4], 1e-12) << "the quadruplets are neutral";
    const int cation[4] = {1, 1, 2, 2};
    const int anion[4] = {3, 4, 3, 4};
    const double per_unit[4] = {2.0, 2.0, 1.0, 1.0};
    std::vector<double> pairs(4, 0.0);
    for (int k = 0; k < 4; ++k) {
        const int a = cation[k];
        const int x = anion[k];
        if (e > 0.0) pairs[k] = member[a] * charge[a] * member[x] * charge[x] / (e * per_unit[k] * charge[a]);
    }
    return pairs;
}

// The certificate of the minimiser's state, worked out again from the model and tied to what is
// reported: the quadruplet amounts (with their stoichiometry per quadruplet) hold the input; the
// potentials mu_j / RT, evaluated afresh at the amounts (g_j + ln(x_j P) in the gas, the solution
// model in the melt, g_j for the solids), are those of component potentials fitted to the
// constituents present, which are the reported ones; no absent solid and no absent gas lies below
// them; G is the amounts times the potentials. The melt reports the pairs its quadruplets hold,
// and DEVURI the fraction of each quadruplet.
void expect_certified(const std::vector<double>& input, double t, const std::string& where, bool gas_entered)
{
    SCOPED_TRACE(where);
    const std::vector<double> reported_mu = expect_reported_certificate(input, t);
    const int species = system_counts.species_count;
    const int nc = system_counts.component_count;
    auto& r = equilibrium_results;
    const auto& row = derived_composition_data.model_composition;
    const std::vector<double> n = minimiser_amounts();
    const double reported_g = result("G");
    double total = 0.0;
    for (double b : input) total += b;
    for (int c = 1; c <= nc; ++c) {
        double held = 0.0;
        for (int j = 1; j <= species; ++j) held += n[j] * row(j, c);
        EXPECT_NEAR(held, input[c - 1], 1e-9 * total) << "component " << c;
    }

    for (int p = 2; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0)) continue;
        const std::vector<double> pairs = expected_pairs(p, n);
        double quadruplets = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) quadruplets += n[j];
        for (std::int32_t k = 1; k <= 4; ++k) {
            std::int32_t phase = p;
            EXPECT_NEAR(result("A", phase, k), pairs[k - 1], 1e-10 * total) << "pair " << k << " of phase " << p;
        }
        double fractions = 0.0;
        for (std::int32_t a = 1; a <= 2; ++a) {
            for (std::int32_t b = a; b <= 2; ++b) {
                for (std::int32_t c = 3; c <= 4; ++c) {
                    for (std::int32_t d = c; d <= 4; ++d) {
                        std::int32_t phase = p;
                        std::int32_t info = 0;
                        double v = -1.0;
                        DEVURI(&phase, &a, &b, &c, &d, &v, &info);
                        EXPECT_EQ(info, 0);
                        fractions += v;
                        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                            const auto& q = quasichemical_pair_table;
                            if (q.quadruplet_member(j, 1) == a && q.quadruplet_member(j, 2) == b &&
                                q.quadruplet_member(j, 3) == c && q.quadruplet_member(j, 4) == d) {
                                EXPECT_NEAR(v, n[j] / quadruplets, 1e-12) << a << b << c << d;
                            }
                        }
                    }
                }
            }
        }
        EXPECT_NEAR(fractions, 1.0, 1e-12) << "quadruplet fractions of phase " << p;
    }

    // Potentials at the amounts, from the standard energies and the models; the fractions the
    // evaluation needs are put back afterwards, as the results had them.
    const auto reported_fractions = r.mole_fraction;
    const auto reported_potentials = r.species_potential;
    set_state(t);
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, species), ModelStatus::ok);
    std::vector<double> mu(species + 1, 0.0);
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        const int f = phase_table.first_constituent[p];
        const int b = phase_table.last_constituent[p];
        double amount = 0.0;
        for (int j = f; j <= b; ++j) amount += n[j];
        if (!(amount > 0.0)) continue;
        for (int j = f; j <= b; ++j) r.mole_fraction[j] = n[j] / amount;
        if (p == 1) {
            for (int j = f; j <= b; ++j) mu[j] = r.standard_potential[j] + (n[j] > 0.0 ? std::log(r.mole_fraction[j]) : 0.0);
            continue;
        }
        ASSERT_EQ(compute_solution_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
        for (int j = f; j <= b; ++j) mu[j] = r.species_potential[j];
    }
    for (int j = system_counts.first_condensed_constituent; j <= species; ++j) mu[j] = r.standard_potential[j];
    r.mole_fraction = reported_fractions;
    r.species_potential = reported_potentials;

    // Component potentials fitted to the constituents present (normal equations); a component
    // that did not go in has none, and the constituents holding it are not compared.
    const auto holds_absent_component = [&](int j) {
        for (int c = 1; c <= nc; ++c) {
            if (input[c - 1] == 0.0 && row(j, c) != 0.0) return true;
        }
        return false;
    };
    double a[kMaxComponents][kMaxComponents + 1] = {};
    for (int c = 0; c < nc; ++c) {
        if (input[c] == 0.0) a[c][c] = 1.0;
    }
    for (int j = 1; j <= species; ++j) {
        if (!(n[j] > 0.0)) continue;
        for (int c = 0; c < nc; ++c) {
            for (int k = 0; k < nc; ++k) a[c][k] += row(j, c + 1) * row(j, k + 1);
            a[c][nc] += row(j, c + 1) * mu[j];
        }
    }
    for (int c = 0; c < nc; ++c) {
        int pivot = c;
        for (int k = c + 1; k < nc; ++k) {
            if (std::fabs(a[k][c]) > std::fabs(a[pivot][c])) pivot = k;
        }
        std::swap(a[c], a[pivot]);
        ASSERT_GT(std::fabs(a[c][c]), 1e-12) << "the constituents present fix every potential";
        for (int k = 0; k < nc; ++k) {
            if (k == c) continue;
            const double factor = a[k][c] / a[c][c];
            for (int m = c; m <= nc; ++m) a[k][m] -= factor * a[c][m];
        }
    }
    std::vector<double> pi(nc);
    for (int c = 0; c < nc; ++c) pi[c] = a[c][nc] / a[c][c];
    for (int c = 0; c < nc; ++c) {
        if (input[c] != 0.0) EXPECT_NEAR(reported_mu[c], pi[c], 1e-6) << "reported potential of component " << c + 1;
    }
    const auto field = [&](int j) {
        double v = 0.0;
        for (int c = 0; c < nc; ++c) v += row(j, c + 1) * pi[c];
        return v;
    };
    double g = 0.0;
    for (int j = 1; j <= species; ++j) {
        if (n[j] > 0.0) {
            EXPECT_FALSE(holds_absent_component(j)) << j;
            EXPECT_NEAR(mu[j], field(j), 1e-6) << "present constituent " << j;
            g += n[j] * mu[j];
        }
    }
    for (int j = system_counts.first_condensed_constituent; j <= species; ++j) {
        if (!(n[j] > 0.0) && !holds_absent_component(j)) {
            EXPECT_GE(mu[j], field(j) - 1e-6) << "absent solid " << j;
        }
    }
    double gas_activity = 0.0;
    for (int j = phase_table.first_constituent[1]; j <= phase_table.last_constituent[1]; ++j) {
        if (!holds_absent_component(j)) gas_activity += std::exp(field(j) - r.standard_potential[j]);
    }
    if (gas_entered && !(r.phase_amount[1] > 0.0)) {
        EXPECT_LE(gas_activity, 1.0 + 1e-6) << "absent gas";
    }
    EXPECT_NEAR(reported_g, g * kR * t, 1e-8 * std::fabs(reported_g));
}

struct Point {
    double t;
    std::vector<double> input;  // Cu, O, S (mol)
};

const double kTemperatures[] = {1250.0, 1500.0, 1750.0};

std::vector<std::vector<double>> compositions()
{
    std::vector<std::vector<double>> inputs;
    for (double o : {0.02, 0.2, 0.45, 0.7, 0.9}) {
        for (double s : {0.0, 0.05, 0.3, 0.6}) inputs.push_back({1.0, o, s});
    }
    return inputs;
}

std::string describe(double t, const std::vector<double>& input)
{
    return "T " + std::to_string(t) + " Cu O S " + std::to_string(input[0]) + " " + std::to_string(input[1]) + " " +
           std::to_string(input[2]);
}

double solve(double t, const std::vector<double>& input, bool from_previous, bool gas_entered = true)
{
    const std::string where = describe(t, input) + (from_previous ? " continued" : " fresh");
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(set_condition("IA", 0, k + 1, input[k]), 0);
    const std::int32_t info = calculate(from_previous);
    EXPECT_EQ(info, 0) << where;
    if (info != 0) return NAN;
    const double g = result("G");
    expect_certified(input, t, where, gas_entered);
    return g;
}

// Every point from a fresh start, then each composition continued up and down the temperatures
// from its neighbour, and at each temperature the compositions continued one from the other, forwards and
// backwards: every start reaches the same certified equilibrium.
TEST(OxysulfideMelt, EveryPointOfTheSweepConvergesFromEveryStartToOneCertifiedEquilibrium)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    for (const std::vector<double>& input : compositions()) {
        double fresh[3];
        for (int i = 0; i < 3; ++i) fresh[i] = solve(kTemperatures[i], input, false);
        solve(kTemperatures[0], input, false);
        for (int i = 1; i < 3; ++i) {
            EXPECT_NEAR(solve(kTemperatures[i], input, true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(kTemperatures[i], input);
        }
        for (int i = 1; i >= 0; --i) {
            EXPECT_NEAR(solve(kTemperatures[i], input, true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(kTemperatures[i], input);
        }
    }
    const std::vector<std::vector<double>> inputs = compositions();
    for (double t : kTemperatures) {
        std::vector<double> fresh;
        for (const std::vector<double>& input : inputs) fresh.push_back(solve(t, input, false));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_NEAR(solve(t, inputs[i], true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(t, inputs[i]) << " forwards";
        }
        for (std::size_t i = inputs.size(); i-- > 0;) {
            EXPECT_NEAR(solve(t, inputs[i], true), fresh[i], 1e-8 * std::fabs(fresh[i])) << describe(t, inputs[i]) << " backwards";
        }
    }
}

// Calls of the random sweep once reported unresolved traces: at 1955.8 K a quadruplet taken in at
// a trace after convergence moved its neighbours' potentials far from the components'; at
// 1129.9 K and 0.0073 bar, with the sulfur in the gas, the sulfide pairs were reported at traces
// whose Gibbs energies the components did not give.
TEST(OxysulfideMelt, TracesOfQuadrupletsLeaveTheResultsCertified)
{
    struct Case {
        double t;
        double p;
        std::vector<double> input;
    };
    const Case cases[] = {
        {1955.8333070462786, 1.0, {0.14016611456331557, 0.2677587859653541, 0.476914814023326}},
        {1129.8804188749714, 0.0072614442245895645, {0.5076421269134851, 0.5758471896542178, 9.293743181117252e-05}},
    };
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(set_condition("P", 0, 0, c.p), 0);
        if (c.p == 1.0) {
            solve(c.t, c.input, false);
            continue;
        }
        // The model certificate takes the gas at 1 bar: here the reported one alone.
        EXPECT_EQ(set_condition("T", 0, 0, c.t), 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(set_condition("IA", 0, k + 1, c.input[k]), 0);
        ASSERT_EQ(calculate(), 0);
        SCOPED_TRACE(describe(c.t, c.input));
        ASSERT_GT(equilibrium_results.phase_amount[2], 0.0);
        expect_reported_certificate(c.input, c.t);
    }
}

// The result table lists the melt by its four pairs, each once with its reported amount, and
// below it the quadruplets with their fractions (those DEVURI reports) and the amount of
// quadruplets, which with each quadruplet's stoichiometry holds the composition the pairs give.
TEST(OxysulfideMelt, ResultTableListsThePairsAndTheQuadruplets)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    const std::vector<double> input = {1.0, 0.3, 0.2};
    EXPECT_EQ(set_condition("T", 0, 0, 1500.0), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(set_condition("IA", 0, k + 1, input[k]), 0);
    testing::ScratchDirectory scratch;
    const std::string text = testing::listed(scratch.file("table.txt"), [] {
        const std::int32_t zero = 0;
        const double vals[2] = {0.0, 0.0};
        std::int32_t info = -1;
        TQCEL(" ", 1, &zero, &zero, vals, &info);
        EXPECT_EQ(info, 0);
    });
    expect_certified(input, 1500.0, "listed", true);
    const std::int32_t melt = testing::phase_index("OXYSULFIDE");
    ASSERT_GT(result("A", melt, 0), 0.0);
    const std::size_t at = text.find(" PHASE: OXYSULFIDE");
    ASSERT_NE(at, std::string::npos) << text;
    const std::vector<std::string> rows = testing::split_lines(text.substr(at));
    ASSERT_GE(rows.size(), 6u);
    const char* pairs[] = {"Cu2O", "Cu2S", "CuO", "CuS"};
    for (std::int32_t k = 1; k <= 4; ++k) {
        const std::string& row = rows[k];
        EXPECT_EQ(row.rfind(std::string(" ") + pairs[k - 1] + " ", 0), 0u) << text;
        EXPECT_NEAR(std::stod(row.substr(33, 11)), result("A", melt, k), 1e-4 * result("A", melt, k)) << row;
    }
    EXPECT_EQ(rows[5].rfind(" TOTAL:", 0), 0u) << text;

    const auto listed = testing::listed_pairs(text, "    Mole fraction of quadruplets:");
    ASSERT_GE(listed.size(), 2u) << text;
    ASSERT_EQ(listed.back().first, "Total amount/mol") << text;
    const double total = listed.back().second;
    const auto& table = quasichemical_pair_table;
    std::vector<double> held(3, 0.0);
    double sum = 0.0;
    int found = 0;
    for (int j = phase_table.first_constituent[melt]; j <= phase_table.last_constituent[melt]; ++j) {
        std::int32_t m[4];
        for (int i = 0; i < 4; ++i) m[i] = table.quadruplet_member(j, i + 1);
        double v = 0.0;
        std::int32_t info = 0;
        std::int32_t phase = melt;
        DEVURI(&phase, &m[0], &m[1], &m[2], &m[3], &v, &info);
        EXPECT_EQ(info, 0);
        std::string own(pair_fraction_data.pair_name[j].view());
        own.erase(own.find_last_not_of(' ') + 1);
        own.erase(0, own.find_first_not_of(' '));
        for (const auto& [name, fraction] : listed) {
            if (name != own) continue;
            ++found;
            EXPECT_NEAR(fraction, v, 1e-4 * v) << name;
            sum += fraction;
            for (int c = 0; c < 3; ++c) held[c] += total * fraction * derived_composition_data.model_composition(j, c + 1);
        }
    }
    EXPECT_EQ(found + 1, static_cast<int>(listed.size())) << text;
    EXPECT_NEAR(sum, 1.0, 1e-4);
    for (int c = 0; c < 3; ++c) {
        double from_pairs = 0.0;
        for (std::int32_t k = 1; k <= 4; ++k) {
            double st[kMaxComponents] = {};
            double mass = 0.0;
            std::int32_t info = 0;
            std::int32_t phase = melt;
            TQSTPC(&phase, &k, st, &mass, &info);
            from_pairs += result("A", melt, k) * st[c];
        }
        EXPECT_NEAR(held[c], from_pairs, 1e-3 * from_pairs + 1e-9) << "component " << c + 1;
    }
}

// The melt's pairs and quadruplets that follow its four end members have no activity of their
// own: TQGETR once reported the amount changes that the iterations had left in their slots, some
// of them negative. The end members report exp(MU / RT).
TEST(OxysulfideMelt, DerivedConstituentsReportNoActivity)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    const double t = 1400.0;
    const std::vector<double> input = {1.5, 0.5, 0.4};
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(set_condition("IA", 0, k + 1, input[k]), 0);
    ASSERT_EQ(calculate(), 0);
    expect_certified(input, t, "1400 K", true);
    std::int32_t melt = testing::phase_index("OXYSULFIDE");
    std::int32_t count = 0;
    std::int32_t info = 0;
    TQNOPC(&melt, &count, &info);
    ASSERT_EQ(count, 9);
    ASSERT_GT(result("A", melt, 0), 0.0);
    for (std::int32_t c = 1; c <= count; ++c) {
        const double activity = result("AC", melt, c);
        if (c > 4) {
            EXPECT_EQ(activity, 0.0) << "constituent " << c;
        } else {
            const double expected = std::exp(result("MU", melt, c) / (kR * t));
            EXPECT_NEAR(activity, expected, 1e-9 * expected) << "constituent " << c;
        }
    }
}

// Sulfur taken out of a system of the gas and the solids (the melt suspended): the continued
// calculation once kept the amounts of the previous equilibrium and reported them as a result.
TEST(OxysulfideMelt, AContinuedCalculationBalancesTheNewAmounts)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt.dat"), 0);
    std::int32_t melt = 2;
    std::int32_t info = 0;
    TQCSP(&melt, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    solve(1500.0, {1.0, 0.45, 0.3}, false, false);
    // Cu2O(s) at -170000 - 148 T J/mol beside Cu(s) at -50 T: 0.45 Cu2O and 0.1 Cu.
    const double g = solve(1500.0, {1.0, 0.45, 0.0}, true, false);
    EXPECT_NEAR(g, 0.45 * (-170000.0 - 148.0 * 1500.0) + 0.1 * (-50.0 * 1500.0), 1e-6);
}

// The component fractions (Cu, O, S) of mixture phase p as reported: its constituents' amounts
// times their stoichiometries; the same as its quadruplets hold in the minimiser's state.
std::vector<double> phase_composition(std::int32_t p)
{
    std::vector<double> b(3, 0.0);
    double total = 0.0;
    for (std::int32_t c = 1; c <= testing::constituent_count(p); ++c) {
        double st[kMaxComponents] = {};
        double mass = 0.0;
        std::int32_t info = 0;
        TQSTPC(&p, &c, st, &mass, &info);
        const double n = result("A", p, c);
        for (int k = 0; k < 3; ++k) {
            b[k] += n * st[k];
            total += n * st[k];
        }
    }
    for (double& v : b) v /= total;
    const std::vector<double> n = minimiser_amounts();
    std::vector<double> raw(3, 0.0);
    double raw_total = 0.0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        for (int k = 0; k < 3; ++k) {
            const double v = n[j] * derived_composition_data.model_composition(j, k + 1);
            raw[k] += v;
            raw_total += v;
        }
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], raw[k] / raw_total, 1e-10) << "component " << k + 1 << " of phase " << p;
    return b;
}

// oxysulfide_melt_gap.dat: the melt with a Cu+ O-2 S-2 quadruplet 40000 J above its pairs, in
// two copies, beside the solids (the gas suspended). Between Cu2O and Cu2S with Cu(s) the melt
// splits into an oxide-rich and a sulfide-rich liquid; at a given temperature the three phases
// are invariant, so every bulk composition inside the triangle gives the same two liquids. Each
// point fresh and continued from its neighbour, certified.
// The two copies of the melt, both absent at the start, once settled in the fresh calculation on
// one stable point of the oxide side with an activity below 1, and the melt was left out: G 54 J
// above the equilibrium that a calculation continued from 1400 K reaches, with a sulfide-rich melt
// beside the gas and Cu2O(s). The fresh start finds that equilibrium too.
TEST(OxysulfideMelt, AFreshStartFindsTheSulfideMeltAcrossTheGap)
{
    const std::vector<double> input = {0.64293952848123559, 0.96525283519580152, 0.39746189507702528};
    constexpr double kT = 1370.1563493896058;
    constexpr double kP = 72.256170390216965;
    const auto start_at = [&](double t) {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("oxysulfide_melt_gap.dat"), 0);
        ASSERT_EQ(set_condition("P", 0, 0, kP), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(set_condition("IA", 0, k + 1, input[k]), 0);
    };
    const auto melt = [] { return result("A", 2, 0) + result("A", 3, 0); };
    start_at(1400.0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(calculate(true), 0);
    expect_reported_certificate(input, kT);
    const double continued = result("G");
    EXPECT_GT(melt(), 0.05);

    start_at(kT);
    ASSERT_EQ(calculate(), 0);
    expect_reported_certificate(input, kT);
    EXPECT_NEAR(result("G"), continued, 1e-9 * std::fabs(continued));
    EXPECT_GT(melt(), 0.05);
}

TEST(OxysulfideMelt, TheGapGivesTheSameTwoLiquidsAcrossItsThreePhaseField)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oxysulfide_melt_gap.dat"), 0);
    std::int32_t gas = 1;
    std::int32_t info = 0;
    TQCSP(&gas, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    for (double t : {1400.0, 1500.0, 1600.0}) {
        std::vector<double> first_liquid;
        std::vector<double> second_liquid;
        for (bool continued : {false, true}) {
            for (double sulfur : {0.15, 0.2, 0.25}) {
                const std::vector<double> input = {1.0, 0.5 - sulfur, sulfur};
                solve(t, input, continued, false);
                const std::string where = describe(t, input);
                ASSERT_GT(equilibrium_results.phase_amount[2], 0.0) << where;
                ASSERT_GT(equilibrium_results.phase_amount[3], 0.0) << where;
                std::vector<double> a = phase_composition(2);
                std::vector<double> b = phase_composition(3);
                if (a[2] > b[2]) std::swap(a, b);  // the oxide-rich one first
                EXPECT_GT(b[2] - a[2], 0.1) << where;
                if (first_liquid.empty()) {
                    first_liquid = a;
                    second_liquid = b;
                }
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(a[c], first_liquid[c], 1e-7) << where;
                    EXPECT_NEAR(b[c], second_liquid[c], 1e-7) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qv
