// Continued calculations (TQCEN) against fresh ones on a sublattice system and a polynomial
// liquid: each point of a sweep in temperature or composition, continued from the one before,
// is the fresh calculation's equilibrium within the minimiser's tolerance and passes the
// certificate, also where the sweep crosses a phase boundary; a continuation really starts from
// the previous result; and a plain TQCE after a long continuation is exactly the TQCE of a fresh
// read; and a temperature map, whose trials continue one another, reports the boundaries of
// fresh calculations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "platform/file_units.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/sweep_systems.hpp"

namespace qv::testing {
namespace {

struct SweepSystem {
    const char* file;
    const std::vector<DataConstituent>* constituents;
};

const SweepSystem kSublatticeSystem{"continuation_fe_ni_o.dat", &kFeNiO};
const SweepSystem kLiquidSystem{"continuation_binary_liquid.dat", &kBinaryLiquid};

std::vector<CertifiedConstituent> certified_at(const SweepSystem& s, double t)
{
    std::vector<CertifiedConstituent> out;
    for (const DataConstituent& c : *s.constituents) {
        out.push_back({c.phase, c.name, c.stoichiometry, g_form(t, c.a, 0.0, c.c), c.b});
    }
    return out;
}

// H, S, Cp and V (k = 0..3) of two calculations of one equilibrium. Cp is the second difference
// of relaxed Gibbs energies 0.1 K apart: amounts that agree to the minimiser's tolerance move it
// by some 1e-4 of itself in a sublattice phase, and more where a phase stands at an amount near
// zero; the others agree to 1e-6.
double property_tolerance(std::size_t k, double value)
{
    return (k == 2 ? 2e-4 : 1e-6) * std::fabs(value) + 1e-9;
}

// The conditions of one point.
struct Point {
    double t = 0.0;
    std::vector<double> amounts;
};

void set_point(const Point& p)
{
    ASSERT_EQ(set_condition("T", 0, 0, p.t), 0);
    for (std::size_t k = 0; k < p.amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), p.amounts[k]), 0);
    }
}

void load_at(const SweepSystem& s, const Point& p)
{
    start_clean();
    ASSERT_EQ(read_ascii(s.file), 0) << s.file;
    set_point(p);
}

// What a result reports: every phase amount, G and the component potentials.
struct Snapshot {
    std::vector<double> phase_amount;
    double g = 0.0;
    std::vector<double> component_potential;
};

Snapshot snapshot(std::size_t components)
{
    Snapshot s;
    for (std::int32_t p = 1; p <= phase_count(); ++p) s.phase_amount.push_back(result("A", p, 0));
    s.g = result("G", 0, 0);
    for (std::size_t k = 1; k <= components; ++k) s.component_potential.push_back(result("MU", 0, static_cast<std::int32_t>(k)));
    return s;
}

std::set<std::int32_t> present_phases(const Snapshot& s)
{
    std::set<std::int32_t> present;
    for (std::size_t p = 0; p < s.phase_amount.size(); ++p) {
        if (s.phase_amount[p] > 0.0) present.insert(static_cast<std::int32_t>(p + 1));
    }
    return present;
}

// The certificate, and G the sum of the amounts times the potentials (G + RT ln a, from the data)
// of all constituents.
void certify(const SweepSystem& s, const Point& p, const std::string& at)
{
    SCOPED_TRACE(at);
    const std::vector<CertifiedConstituent> system = certified_at(s, p.t);
    expect_certificate(system, p.amounts, p.t);
    const CertifiedState state = read_certified_state(system);
    const double rt = kCertificateR * p.t;
    double sum = 0.0;
    double scale = 0.0;
    for (std::size_t i = 0; i < system.size(); ++i) {
        if (!(state.amount[i] > 0.0)) continue;
        const double mu = system[i].g_a + system[i].g_b * p.t + rt * std::log(state.activity[i]);
        sum += state.amount[i] * mu;
        scale += std::fabs(state.amount[i] * mu);
    }
    EXPECT_NEAR(result("G", 0, 0), sum, 1e-9 * scale);
}

// Warm against cold: amounts to 1e-7 of the total (the minimiser stops at a relative change of
// 1e-8), potentials to 1e-5 RT.
void expect_same_equilibrium(const Snapshot& warm, const Snapshot& cold, const Point& p, const std::string& at)
{
    double total = 0.0;
    for (double a : p.amounts) total += a;
    const double rt = kCertificateR * p.t;
    ASSERT_EQ(warm.phase_amount.size(), cold.phase_amount.size()) << at;
    for (std::size_t i = 0; i < cold.phase_amount.size(); ++i) {
        EXPECT_NEAR(warm.phase_amount[i], cold.phase_amount[i], 1e-7 * total) << at << " phase " << i + 1;
    }
    EXPECT_NEAR(warm.g, cold.g, 1e-7 * rt * total) << at;
    for (std::size_t k = 0; k < cold.component_potential.size(); ++k) {
        EXPECT_NEAR(warm.component_potential[k], cold.component_potential[k], 1e-5 * rt) << at << " component " << k + 1;
    }
}

// A sweep from a start point, in steps of temperature and of one component's amount.
struct Sweep {
    const char* label;
    const SweepSystem* system;
    Point start;
    double t_step;
    int component;  // whose amount changes, 1-based; 0 for none
    double amount_step;
    int points;
    int assemblages;  // distinct assemblages the sweep passes through
};

Point point_of(const Sweep& w, int i)
{
    Point p = w.start;
    p.t += w.t_step * i;
    if (w.component > 0) p.amounts[w.component - 1] += w.amount_step * i;
    return p;
}

class ContinuedSweep : public ::testing::TestWithParam<Sweep> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ContinuedSweep, EveryContinuedPointIsTheFreshEquilibrium)
{
    const Sweep& w = GetParam();
    const SweepSystem& s = *w.system;
    const std::size_t components = w.start.amounts.size();
    load_at(s, w.start);
    ASSERT_EQ(calculate(), 0);
    std::vector<Snapshot> warm;
    std::set<std::set<std::int32_t>> assemblages;
    for (int i = 0; i <= w.points; ++i) {
        const Point p = point_of(w, i);
        const std::string at = std::string(w.label) + " point " + std::to_string(i);
        if (i > 0) {
            set_point(p);
            ASSERT_EQ(calculate(true), 0) << at;
        }
        certify(s, p, at);
        warm.push_back(snapshot(components));
        assemblages.insert(present_phases(warm.back()));
    }
    // The sweep crosses the phase boundaries it is meant to cross.
    EXPECT_EQ(static_cast<int>(assemblages.size()), w.assemblages) << w.label;

    for (int i = 1; i <= w.points; ++i) {
        const Point p = point_of(w, i);
        const std::string at = std::string(w.label) + " point " + std::to_string(i);
        load_at(s, p);
        ASSERT_EQ(calculate(), 0) << at;
        certify(s, p, at + " fresh");
        expect_same_equilibrium(warm[static_cast<std::size_t>(i)], snapshot(components), p, at);
    }
}

// Spinel appears near 959 K and Fe3O4 leaves near 1760 K; the liquid forms near 1029 K and takes
// the last solid near 1094 K; oxygen added at 1200 K and B added at 1050 K change the assemblage
// too.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, ContinuedSweep,
    ::testing::Values(Sweep{"FeNiO_T", &kSublatticeSystem, {800.0, {0.6, 0.3, 0.8}}, 20.0, 0, 0.0, 50, 3},
                      Sweep{"FeNiO_O", &kSublatticeSystem, {1200.0, {0.6, 0.3, 0.8}}, 0.0, 3, 0.01, 50, 4},
                      Sweep{"Liquid_T", &kLiquidSystem, {700.0, {0.4, 0.6}}, 12.0, 0, 0.0, 50, 3},
                      Sweep{"Liquid_B", &kLiquidSystem, {1050.0, {0.4, 0.6}}, 0.0, 2, 0.02, 40, 2}),
    [](const ::testing::TestParamInfo<Sweep>& info) { return std::string(info.param.label); });

// One component, a solid at G = -1000 J/mol (two of them a hair apart, or alike) and a melt at
// G = 9000 - 10 T: melting at 1000 K. An assemblage of pure phases alone is balanced from its
// first step, and a continuation once kept the melt at 990 K (the solid at activity 1.012) and
// the solid at 1100 K. Continued across the melting point either way, the result is the phase of
// lower Gibbs energy: G = n min(-1000, 9000 - 10 T).
struct MeltingCrossing {
    const char* label;
    const char* file;
    double from;  // K
    double to;    // K
};

class ContinuedAcrossTheMeltingPoint : public ::testing::TestWithParam<MeltingCrossing> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ContinuedAcrossTheMeltingPoint, EndsInThePhaseOfLowerGibbsEnergy)
{
    const MeltingCrossing& c = GetParam();
    const std::vector<double> amount = {0.6};
    start_clean();
    ASSERT_EQ(read_ascii(c.file), 0) << c.file;
    set_point(Point{c.from, amount});
    ASSERT_EQ(calculate(), 0);
    set_point(Point{c.to, amount});
    ASSERT_EQ(calculate(true), 0);
    expect_general_certificate(amount, c.to);
    const double melt = result("A", phase_index("A(l)"), 0);
    EXPECT_NEAR(result("G"), amount[0] * std::min(-1000.0, 9000.0 - 10.0 * c.to), 1e-9);
    EXPECT_EQ(melt > 0.0, c.to > 1000.0);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, ContinuedAcrossTheMeltingPoint,
    ::testing::Values(MeltingCrossing{"twins_freeze", "melting_twin_solids.dat", 1006.863426, 990.0},
                      MeltingCrossing{"twins_melt", "melting_twin_solids.dat", 900.0, 1100.0},
                      MeltingCrossing{"alike_freeze", "melting_identical_solids.dat", 1006.863426, 800.0},
                      MeltingCrossing{"alike_melt", "melting_identical_solids.dat", 990.0, 1010.0}),
    [](const ::testing::TestParamInfo<MeltingCrossing>& info) { return std::string(info.param.label); });

// Continuations across changes that only a fresh start used to see; each is the fresh calculation.
// Aqueous phases take no part above 1273.15 K, a rule that a fresh start applies when it sorts
// the constituents and a continuation, which keeps the last sorting, used to miss: continued across
// the limit, the salt solution stayed at 1302.67 K (where without it the water has nowhere to go
// and the fresh calculation ended with 705). The salt water's range now ends where the liquid
// volume inside its Debye-Hueckel slope has no liquid (at 1 bar near 597 K); continued across
// that, from 590 K to 610 K, it ends with the fresh calculation's 714. The aqueous phase that
// the fresh calculation at 700 K forms stayed out after a result at 1300 K. A substitutional site phase absent at 627.7 K
// forms at 331.4 K: its reported constituents once overwrote the component rows of its end members,
// so that continued it formed on the wrong stoichiometry and broke the mass balance; and their
// codes, so that without oxygen it formed on end members of oxygen. Of a binary
// with one component, the solid continued from 900 K to 1600 K stayed beside the melt, a mixture
// phase of one constituent, that stood out at activity 1.2.
struct RangeCrossing {
    const char* label;
    const char* file;
    std::vector<double> amounts;
    double from;  // K
    double to;    // K
    std::int32_t info;
};

class ContinuedCrossing : public ::testing::TestWithParam<RangeCrossing> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ContinuedCrossing, GivesTheFreshOutcome)
{
    const RangeCrossing& c = GetParam();
    const auto load_file = [&](double t) {
        start_clean();
        ASSERT_EQ(read_ascii(c.file), 0) << c.file;
        set_point(Point{t, c.amounts});
    };
    load_file(c.to);
    ASSERT_EQ(calculate(), c.info);
    Snapshot cold;
    if (c.info == 0) {
        expect_general_certificate(c.amounts, c.to);
        cold = snapshot(c.amounts.size());
    }

    load_file(c.from);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(c.amounts, c.from);
    set_point(Point{c.to, c.amounts});
    ASSERT_EQ(calculate(true), c.info);
    if (c.info != 0) return;
    expect_general_certificate(c.amounts, c.to);
    expect_same_equilibrium(snapshot(c.amounts.size()), cold, Point{c.to, c.amounts}, c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, ContinuedCrossing,
    ::testing::Values(
        RangeCrossing{"salt_solution_beyond_its_liquid",
                      "aqueous_salt_saturation.dat",
                      {0.63702049810928463, 0.68293139023753424, 0.38362111997955683},
                      590.0,
                      610.0,
                      714},
        RangeCrossing{
            "aqueous_phase_below", "aqueous_argon_gas.dat", {0.65883313674955368, 0.71841612979514702}, 1300.0, 700.0, 0},
        RangeCrossing{"site_phase_forms", "sublattices.dat", {0.3, 0.05, 0.1}, 627.7, 331.4, 0},
        RangeCrossing{"site_phase_without_oxygen", "sublattices.dat", {0.1, 0.01, 0.0}, 556.0, 300.0, 0},
        RangeCrossing{"one_constituent_melt", "continuation_binary_liquid.dat", {0.0, 1.0}, 900.0, 1600.0, 0}),
    [](const ::testing::TestParamInfo<RangeCrossing>& info) { return std::string(info.param.label); });

// On the iron-free face (Fe 0, Ni and O 1 each: the oxide NiO) iron's potential is the limit as
// it comes in, where Fe3O4 forms beside Ni and NiO: mu(O) = G(NiO) - G(Ni), mu(Fe) = (G(Fe3O4) -
// 4 mu(O)) / 3. The absent spinel's iron end members report their activities on that plane,
// exp((mu(Fe) + o mu(O) - G) / RT), from every history: a fresh calculation read 0 below some
// 300 K where one continued from a neighbour (T +- 40 K, or a trace of iron) read the plane's
// value, 2.4e-6 for Fe+2:O-2 at 300 K.
struct IronFreeFace {
    const char* label;
    double t;
    Point neighbour;
};

class IronEndMembersOnTheIronFreeFace : public ::testing::TestWithParam<IronFreeFace> {
protected:
    void TearDown() override { close_all_units(); }
};

// AC of every constituent of every phase.
std::vector<double> every_activity()
{
    std::vector<double> ac;
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) ac.push_back(result("AC", p, c));
    }
    return ac;
}

TEST_P(IronEndMembersOnTheIronFreeFace, HaveTheActivitiesOfThePlaneFromEveryHistory)
{
    const IronFreeFace& f = GetParam();
    const Point face{f.t, {0.0, 1.0, 1.0}};
    load_at(kSublatticeSystem, f.neighbour);
    ASSERT_EQ(calculate(), 0);
    set_point(face);
    ASSERT_EQ(calculate(true), 0);
    certify(kSublatticeSystem, face, std::string(f.label) + " continued");
    const std::vector<double> continued = every_activity();

    load_at(kSublatticeSystem, face);
    ASSERT_EQ(calculate(), 0);
    certify(kSublatticeSystem, face, std::string(f.label) + " fresh");
    const std::vector<double> fresh = every_activity();
    ASSERT_EQ(fresh.size(), continued.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(continued[i], fresh[i], 1e-6 * fresh[i]) << f.label << " constituent " << i + 1;
    }

    const double t = f.t;
    const double rt = kCertificateR * t;
    const double mu_o = (-240000.0 - 38.0 * t) - (-29.9 * t);
    const double mu_fe = (-1118000.0 - 146.4 * t - 4.0 * mu_o) / 3.0;
    const std::int32_t spinel = phase_index("SPINEL_1");
    ASSERT_EQ(result("A", spinel, 0), 0.0) << "the spinel is absent";
    for (const DataConstituent& c : kFeNiO) {
        if (std::string(c.phase) != "SPINEL_1" || c.stoichiometry[0] == 0.0) continue;
        const double g = c.a + c.b * t + c.c * t * std::log(t);
        const double plane = std::exp((mu_fe + c.stoichiometry[2] * mu_o - g) / rt);
        EXPECT_NEAR(result("AC", spinel, constituent_index(spinel, c.name)), plane, 1e-6 * plane) << f.label << " " << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IronEndMembersOnTheIronFreeFace,
                         ::testing::Values(IronFreeFace{"from_40_K_above", 300.0, {340.0, {0.0, 1.0, 1.0}}},
                                           IronFreeFace{"from_40_K_below", 300.0, {260.0, {0.0, 1.0, 1.0}}},
                                           IronFreeFace{"from_a_trace_of_iron", 300.0, {300.0, {1e-3, 1.0, 1.0}}},
                                           IronFreeFace{"colder_from_40_K_above", 250.0, {290.0, {0.0, 1.0, 1.0}}},
                                           IronFreeFace{"colder_from_a_trace_of_iron", 250.0, {250.0, {1e-3, 1.0, 1.0}}},
                                           IronFreeFace{"warmer_from_40_K_below", 340.0, {300.0, {0.0, 1.0, 1.0}}}),
                         [](const ::testing::TestParamInfo<IronFreeFace>& info) { return std::string(info.param.label); });

// A continuation at the conditions of the result it continues needs a fraction of the model
// evaluations of the fresh calculation; a sublattice phase is reported per formula unit, which is
// not the minimiser's own count, so a continuation that took the reported amounts would not
// balance and would start afresh.
TEST(Continuation, StartsFromThePreviousResult)
{
    for (const SweepSystem* s : {&kSublatticeSystem, &kLiquidSystem}) {
        const Point p = s == &kSublatticeSystem ? Point{1200.0, {0.6, 0.3, 0.8}} : Point{1060.0, {0.4, 0.6}};
        load_at(*s, p);
        const std::uint64_t before_cold = solution_evaluations;
        ASSERT_EQ(calculate(), 0) << s->file;
        const std::uint64_t cold = solution_evaluations - before_cold;
        const Snapshot first = snapshot(p.amounts.size());
        const std::uint64_t before_warm = solution_evaluations;
        ASSERT_EQ(calculate(true), 0) << s->file;
        const std::uint64_t warm = solution_evaluations - before_warm;
        certify(*s, p, s->file);
        expect_same_equilibrium(snapshot(p.amounts.size()), first, p, s->file);
        EXPECT_LT(3 * warm, 2 * cold) << s->file << " cold " << cold << " warm " << warm;
    }
    close_all_units();
}

// A continuation that finds no order of the pure constituents (as after a data-file read with no
// calculation since, where the call fuzzer reached it through a failed target search) starts them
// in their own order and reaches the fresh equilibrium; it read the order's empty entries as
// species numbers before.
TEST(Continuation, WithoutAnOrderOfThePureConstituents)
{
    const Point p{1060.0, {0.4, 0.6}};
    load_at(kLiquidSystem, p);
    ASSERT_EQ(calculate(), 0);
    const Snapshot fresh = snapshot(p.amounts.size());
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        equilibrium_results.order_index[j] = 0;
    }
    ASSERT_EQ(calculate(true), 0);
    certify(kLiquidSystem, p, "continued");
    expect_same_equilibrium(snapshot(p.amounts.size()), fresh, p, "continued");
    close_all_units();
}

// A TQCE after a long continuation (a temperature sweep and a composition sweep by TQCEN, and a
// temperature map) is bit for bit the TQCE of a fresh read.
TEST(Continuation, PlainCalculationAfterContinuationsIsAFreshStart)
{
    for (const SweepSystem* s : {&kSublatticeSystem, &kLiquidSystem}) {
        const bool ternary = s == &kSublatticeSystem;
        const Point start = ternary ? Point{900.0, {0.6, 0.3, 0.8}} : Point{900.0, {0.4, 0.6}};
        const Point final_point = ternary ? Point{1430.0, {0.6, 0.3, 0.95}} : Point{1045.0, {0.4, 0.75}};
        load_at(*s, start);
        ASSERT_EQ(calculate(), 0);
        for (int i = 1; i <= 40; ++i) {
            ASSERT_EQ(set_condition("T", 0, 0, start.t + 15.0 * i), 0);
            ASSERT_EQ(calculate(true), 0) << s->file << " step " << i;
        }
        const std::int32_t last = static_cast<std::int32_t>(start.amounts.size());
        for (int i = 1; i <= 20; ++i) {
            ASSERT_EQ(set_condition("IA", 0, last, start.amounts.back() + 0.01 * i), 0);
            ASSERT_EQ(calculate(true), 0) << s->file << " amount step " << i;
        }
        const MapStep map = map_step("TF", start.t, start.t + 400.0);
        ASSERT_EQ(map.info, 0) << s->file;
        set_point(final_point);
        ASSERT_EQ(calculate(), 0) << s->file;
        certify(*s, final_point, s->file);
        const Snapshot after = snapshot(final_point.amounts.size());

        load_at(*s, final_point);
        ASSERT_EQ(calculate(), 0) << s->file;
        const Snapshot fresh = snapshot(final_point.amounts.size());
        ASSERT_EQ(after.phase_amount.size(), fresh.phase_amount.size());
        for (std::size_t i = 0; i < fresh.phase_amount.size(); ++i) EXPECT_EQ(after.phase_amount[i], fresh.phase_amount[i]) << s->file << " phase " << i + 1;
        EXPECT_EQ(after.g, fresh.g) << s->file;
        for (std::size_t k = 0; k < fresh.component_potential.size(); ++k) EXPECT_EQ(after.component_potential[k], fresh.component_potential[k]) << s->file;
    }
    close_all_units();
}

// A TQCE repeated at the same conditions is bit for bit the TQCE of a fresh read. The amount
// changes that the iterations track share their slots with the activities a result reports, and
// the defect model keeps its last defect fractions as start values: once a fresh start took over
// both, the quadruplet melt failed every second time (701), and the defect compound's enthalpy
// moved in its twelfth digit.
class RepeatedPlainCalculation : public ::testing::TestWithParam<FileState> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(RepeatedPlainCalculation, IsTheCalculationOfAFreshRead)
{
    const FileState& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(c));
    ASSERT_EQ(calculate(), 0);
    const Snapshot first = snapshot(c.amounts.size());
    const double first_h = result("H");
    for (int repeat = 1; repeat <= 3; ++repeat) {
        ASSERT_EQ(calculate(), 0) << "repeat " << repeat;
        expect_general_certificate(c.amounts, c.t);
        const Snapshot again = snapshot(c.amounts.size());
        ASSERT_EQ(again.phase_amount.size(), first.phase_amount.size());
        for (std::size_t i = 0; i < first.phase_amount.size(); ++i) EXPECT_EQ(again.phase_amount[i], first.phase_amount[i]) << "phase " << i + 1;
        for (std::size_t k = 0; k < first.component_potential.size(); ++k) EXPECT_EQ(again.component_potential[k], first.component_potential[k]);
        EXPECT_EQ(again.g, first.g);
        EXPECT_EQ(result("H"), first_h);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, RepeatedPlainCalculation,
    ::testing::Values(FileState{"quadruplet_melt", "three_cation_quadruplets.dat", 400.0, 51.05, {1.92, 1.18, 1.38}},
                      FileState{"defect_compound", "defect_compound.dat", 1908.0286911278624, 3.4150652174227898,
                                {0.97250892170059233, 1.5222313803382754}}),
    [](const ::testing::TestParamInfo<FileState>& info) { return std::string(info.param.label); });

// A TQCE after a temperature map and two continuations is bit for bit the TQCE of a fresh read:
// the trial that a minimisation took up after an abandoned assemblage once kept the collapse mark
// an earlier run had left at its outer iteration, and with it judged a removal otherwise, which
// moved the enthalpy of the quadruplet melt's equilibrium in its twelfth digit.
TEST(Continuation, PlainCalculationAfterAMapIsAFreshStart)
{
    struct State {
        double t;  // K
        double p;  // bar
        std::vector<double> amounts;
    };
    const auto set_state = [](const State& s) {
        ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
        ASSERT_EQ(set_condition("P", 0, 0, s.p), 0);
        set_incoming_amounts(s.amounts);
    };
    const State mapped{1522.1444204118175, 3.1558683150408533, {0.0, 1.0946921347587362, 0.71714533838322336}};
    const State continued_1{538.94556178404673, 0.01253874131730796, {1.754387202517522, 0.32821633305179709, 0.071558343928159976}};
    const State continued_2{1977.3665456526417, 32.158088738043837, {1.6264301854264582, 1.1461462255040462, 1.1634301118658015}};
    const State final_state{1412.7329058395208, 15.64842997638784, {1.127231824883324, 0.0071318729380235677, 0.058193721420758522}};

    load("oxysulfide_melt.dat");
    set_state(mapped);
    MapStep step = map_step("TF", mapped.t, 386.15113623189075);
    ASSERT_EQ(step.info, 0);
    for (int i = 0; i < 40 && step.icont != 0 && step.info == 0; ++i) step = map_step("TN");
    set_state(continued_1);
    ASSERT_EQ(calculate(true), 0);
    set_state(continued_2);
    ASSERT_EQ(calculate(true), 0);
    set_state(final_state);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(final_state.amounts, final_state.t);
    const Snapshot after = snapshot(final_state.amounts.size());
    const double after_h = result("H");

    load("oxysulfide_melt.dat");
    set_state(final_state);
    ASSERT_EQ(calculate(), 0);
    const Snapshot fresh = snapshot(final_state.amounts.size());
    ASSERT_EQ(after.phase_amount.size(), fresh.phase_amount.size());
    for (std::size_t i = 0; i < fresh.phase_amount.size(); ++i) EXPECT_EQ(after.phase_amount[i], fresh.phase_amount[i]) << "phase " << i + 1;
    EXPECT_EQ(after.g, fresh.g);
    EXPECT_EQ(after_h, result("H"));
    close_all_units();
}

// Every point a temperature map at a given volume reports, its start and each boundary, reports
// the activities of a fresh calculation at its temperature, in a melt reported by its pairs too:
// such a point is described twice (within the pressure search, then as the map's point), and
// the second description must start again from the minimiser's state, not from the pairs the
// first one reported.
TEST(Continuation, MapPointsAtAGivenVolumeReportTheActivitiesOfFreshCalculations)
{
    const FileState start{"oxysulfide", "oxysulfide_melt.dat", 1580.0, 600.0, {1.5, 1.0, 0.4}};
    const double end_t = 1480.0;
    struct Reported {
        double t;
        std::vector<double> amount;        // of each phase
        std::vector<double> ln_activity;  // of each constituent of each phase, phase by phase
    };
    const auto read_point = [] {
        Reported r{result("T"), {}, {}};
        for (std::int32_t p = 1; p <= phase_count(); ++p) {
            r.amount.push_back(result("A", p, 0));
            for (std::int32_t j = 1; j <= constituent_count(p); ++j) r.ln_activity.push_back(std::log(result("AC", p, j)));
        }
        return r;
    };
    // The volume of the start at 600 bar is the one given.
    ASSERT_NO_FATAL_FAILURE(load_state(start));
    ASSERT_EQ(calculate(), 0);
    const double volume = result("V");
    const auto given_volume_at = [&](double t) {
        FileState here = start;
        here.t = t;
        ASSERT_NO_FATAL_FAILURE(load_state(here));
        ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
    };
    ASSERT_NO_FATAL_FAILURE(given_volume_at(start.t));
    MapStep step = map_step("TF", start.t, end_t);
    ASSERT_EQ(step.info, 0);
    ASSERT_EQ(step.icont, 1);
    std::vector<Reported> points{read_point()};
    // Each "TN" reports the next boundary, or the end point with 0.
    while (step.icont > 0 && points.size() < 10) {
        step = map_step("TN");
        ASSERT_EQ(step.info, 0);
        points.push_back(read_point());
    }
    const std::int32_t melt = phase_index("OXYSULFIDE");
    ASSERT_GT(melt, 0);
    const auto melt_points = std::count_if(points.begin(), points.end(), [&](const Reported& r) { return r.amount[melt - 1] > 0.0; });
    ASSERT_GE(melt_points, 2) << "the melt is present at the start and the end at least";

    for (const Reported& m : points) {
        const std::string at = "map point at " + std::to_string(m.t) + " K";
        ASSERT_NO_FATAL_FAILURE(given_volume_at(m.t));
        ASSERT_EQ(calculate(), 0) << at;
        EXPECT_NEAR(result("V"), volume, 1e-9 * volume) << at;
        expect_general_certificate(start.amounts, m.t);
        const Reported fresh = read_point();
        ASSERT_EQ(fresh.ln_activity.size(), m.ln_activity.size());
        // The constituents of phases present in both; at a boundary a phase may stand at any
        // amount near 0, and its activities with it.
        std::size_t k = 0;
        for (std::int32_t p = 1; p <= phase_count(); ++p) {
            const bool compared = m.amount[p - 1] > 1e-6 && fresh.amount[p - 1] > 1e-6;
            for (std::int32_t j = 1; j <= constituent_count(p); ++j, ++k) {
                if (!compared || !std::isfinite(fresh.ln_activity[k])) continue;
                EXPECT_NEAR(m.ln_activity[k], fresh.ln_activity[k], 1e-6) << at << ", phase " << p << " constituent " << j;
            }
        }
    }
    close_all_units();
}

// A temperature map over each system, each trial after a call's first continuing from the one
// before: every reported boundary is one, as fresh calculations a hair to each side of it show
// by their different phases; its state passes the certificate and reports the properties (H, S,
// Cp, V) of a fresh calculation at its temperature.
struct MapCase {
    const SweepSystem* system;
    Point start;
    double end_t;
    int boundaries;
};

class ContinuedMap : public ::testing::TestWithParam<MapCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ContinuedMap, ReportsTheBoundariesOfFreshCalculations)
{
    const MapCase& m = GetParam();
    const SweepSystem& s = *m.system;
    const std::size_t components = m.start.amounts.size();
    load_at(s, m.start);
    ASSERT_EQ(map_step("TF", m.start.t, m.end_t).icont, 1);
    MapStep step = map_step("TN");
    ASSERT_EQ(step.info, 0);
    ASSERT_EQ(step.icont, 2);
    struct Reported {
        double t;
        Snapshot state;
        std::vector<double> properties;
    };
    std::vector<Reported> found;
    do {
        step = map_step("TN");
        ASSERT_EQ(step.info, 0) << s.file;
        Point p = m.start;
        p.t = result("T", 0, 0);
        certify(s, p, std::string(s.file) + " boundary at " + std::to_string(p.t));
        found.push_back({p.t, snapshot(components), {result("H", 0, 0), result("S", 0, 0), result("CP", 0, 0), result("V", 0, 0)}});
    } while (step.icont > 0 && found.size() < 10);
    ASSERT_EQ(static_cast<int>(found.size()), m.boundaries) << s.file;

    for (const Reported& b : found) {
        const std::string at = std::string(s.file) + " boundary at " + std::to_string(b.t);
        Point p = m.start;
        std::vector<std::set<std::int32_t>> sides;
        for (const double dt : {-0.05, 0.05}) {
            p.t = b.t + dt;
            load_at(s, p);
            ASSERT_EQ(calculate(), 0) << at;
            certify(s, p, at + " side");
            sides.push_back(present_phases(snapshot(components)));
        }
        EXPECT_NE(sides[0], sides[1]) << at;
        p.t = b.t;
        load_at(s, p);
        ASSERT_EQ(calculate(), 0) << at;
        const Snapshot fresh = snapshot(components);
        // At the boundary itself a phase may stand at any amount near 0: G and the potentials
        // are compared, and the properties of the same state.
        EXPECT_NEAR(b.state.g, fresh.g, 1e-7 * std::fabs(fresh.g)) << at;
        for (std::size_t k = 0; k < components; ++k) {
            EXPECT_NEAR(b.state.component_potential[k], fresh.component_potential[k], 1e-5 * kCertificateR * b.t) << at;
        }
        if (present_phases(b.state) != present_phases(fresh)) continue;
        const std::vector<double> properties = {result("H", 0, 0), result("S", 0, 0), result("CP", 0, 0), result("V", 0, 0)};
        for (std::size_t k = 0; k < properties.size(); ++k) {
            EXPECT_NEAR(b.properties[k], properties[k], property_tolerance(k, properties[k])) << at << " property " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ContinuedMap,
                         ::testing::Values(MapCase{&kSublatticeSystem, {800.0, {0.6, 0.3, 0.8}}, 1800.0, 2},
                                           MapCase{&kLiquidSystem, {700.0, {0.4, 0.6}}, 1300.0, 2}));

// A formation target in temperature or pressure, whose trials continue one another: the phase
// is present on one side only of the value found, a hair away, by fresh calculations; the state
// found passes the certificate and reports the properties of a fresh calculation there.
struct FormationCase {
    const char* label;
    const SweepSystem* system;
    const char* phase;
    const char* variable;  // "T" or "P"
    double start_value;
    Point start;
};

class ContinuedFormationTarget : public ::testing::TestWithParam<FormationCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ContinuedFormationTarget, FindsWhereFreshCalculationsFormThePhase)
{
    const FormationCase& f = GetParam();
    const SweepSystem& s = *f.system;
    const bool temperature = std::string(f.variable) == "T";
    const std::size_t components = f.start.amounts.size();
    load_at(s, f.start);
    const std::int32_t phase = phase_index(f.phase);
    ASSERT_EQ(set_condition("A", phase, 0, 0.0), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {f.start_value, 0.0};
    std::int32_t info = 0;
    TQCE(f.variable, 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0) << f.label;
    Point p = f.start;
    p.t = result("T", 0, 0);
    const double pressure = result("P", 0, 0);
    const double found_value = temperature ? p.t : pressure;
    const std::string at = std::string(f.label) + " found at " + std::to_string(found_value);
    certify(s, p, at);
    const Snapshot found = snapshot(components);
    const std::vector<double> properties = {result("H", 0, 0), result("S", 0, 0), result("CP", 0, 0), result("V", 0, 0)};

    // Fresh calculations at the value found and a hair to each side.
    const auto fresh_at = [&](double value) {
        load_at(s, p);
        ASSERT_EQ(set_condition(f.variable, 0, 0, value), 0);
        ASSERT_EQ(calculate(), 0) << at;
        Point q = p;
        if (temperature) q.t = value;
        certify(s, q, at + " fresh at " + std::to_string(value));
    };
    std::vector<bool> present;
    for (const double factor : {1.0 - 1e-4, 1.0 + 1e-4}) {
        fresh_at(found_value * factor);
        present.push_back(result("A", phase, 0) > 0.0);
    }
    EXPECT_NE(present[0], present[1]) << at;
    fresh_at(found_value);
    expect_same_equilibrium(found, snapshot(components), p, at);
    const std::vector<double> fresh = {result("H", 0, 0), result("S", 0, 0), result("CP", 0, 0), result("V", 0, 0)};
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        EXPECT_NEAR(properties[k], fresh[k], property_tolerance(k, fresh[k])) << at << " property " << k;
    }
}

// Spinel forms on heating near 959 K, Fe3O4 on cooling near 1760 K, the liquid near 1029 K; the
// gas forms as the pressure falls.
INSTANTIATE_TEST_SUITE_P(
    Targets, ContinuedFormationTarget,
    ::testing::Values(FormationCase{"spinel_T", &kSublatticeSystem, "SPINEL_1", "T", 800.0, {800.0, {0.6, 0.3, 0.8}}},
                      FormationCase{"magnetite_T", &kSublatticeSystem, "Fe3O4(s)", "T", 1800.0, {1800.0, {0.6, 0.3, 0.8}}},
                      FormationCase{"liquid_T", &kLiquidSystem, "LIQUID", "T", 900.0, {900.0, {0.4, 0.6}}},
                      FormationCase{"oxygen_gas_P", &kSublatticeSystem, "GAS", "P", 1.0, {1200.0, {0.6, 0.3, 0.8}}},
                      FormationCase{"liquid_gas_P", &kLiquidSystem, "GAS", "P", 1.0, {1000.0, {0.4, 0.6}}}),
    [](const ::testing::TestParamInfo<FormationCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::testing
