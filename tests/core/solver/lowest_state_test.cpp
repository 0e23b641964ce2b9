// A mixture phase whose Gibbs surface has two basins settles in the lower one, fresh or
// continued: each case's fresh result is the lower state that a continuation from a neighbour
// reached before, continuations from either side agree with it, a fresh temperature sweep never
// kinks upward in dG/dT, and no continuation from a seed (T +-40 and +-150 K, the amounts times
// 3 and 1/3) reaches a state of lower G than a fresh result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/solver_snapshot.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

struct LowerState {
    FileState state;
    double g;  // J, the lower state a continuation from a neighbour reaches
    // How the melt, where the data-file lists it once, is held against the plane: with
    // ListedOnce::may_split its samples below the plane, where it would split into two
    // compositions, restart the equilibrium, and none may end lower.
    ListedOnce listed = ListedOnce::above_plane;
    // J, within which the fresh result and the continuations meet `g`: a lower state 1e-6 RT
    // below the upper one needs less than the default.
    double tolerance = 0.01;
    // A state whose heat capacity is so small that a value met to 1e-6 of itself leaves T open
    // by as much as that tolerance over the true slope; only G at the T met tells the state.
    bool flat = false;
};

// The G values are those the continuations from T - 150 K (or T + 150 K for the magnetic liquid)
// reached while fresh calculations still settled higher (-8790.33, -86922.34, -233543.14 (by
// TQCEN after 416.62 K) and -345134.75 J).
const std::vector<LowerState> kLowerStates = {
    {{"magnetic_beside_ideal_liquid", "gas_liquid_magnetic.dat", 312.79906, 6.8579,
      {0.18268803529959243, 0.6042551127877608, 0.4451409460525213}},
     -9231.44},
    // The same after that liquid with every standard potential 50 kJ/mol higher, listed first: the
    // absent copy took the search's budget before the present liquid was reached.
    {{"magnetic_after_a_copy_far_above", "gas_liquid_magnetic_after_a_copy_far_above.dat", 312.79906, 6.8579,
      {0.18268803529959243, 0.6042551127877608, 0.4451409460525213}},
     -9231.44},
    {{"quadruplet_melt_second_basin", "three_cation_quadruplets.dat", 547.19659, 4.48369,
      {0.4593358999628441, 0.3510290198601908, 0.7532072422226157}},
     -87012.68},
    // The same after an A-B liquid far above the plane, searched first: the melt is not that
    // liquid raised, so its search still runs.
    {{"quadruplet_melt_after_a_phase_far_above", "three_cation_quadruplets_after_a_phase_far_above.dat", 547.19659, 4.48369,
      {0.4593358999628441, 0.3510290198601908, 0.7532072422226157}},
     -87012.68},
    {{"quadruplet_melt_fresh_basin", "three_cation_quadruplets.dat", 566.62, 1.0, {0.97082, 1.52453, 1.54466}},
     -233791.90},
    {{"oxysulfide_melt_with_copy", "oxysulfide_melt_gap.dat", 1539.50673, 0.12591,
      {1.4961840815038123, 0.1510299340493965, 0.6766934333412237}},
     -345171.62},
    // On the face where every anion of the melt is Y, beside solid A: the fresh result came from
    // a neighbour off the face, 6.1 J above (-160160.62 J).
    {{"quadruplet_melt_on_a_face", "three_cation_quadruplets.dat", 688.0, 0.5835, {1.530, 0.795, 0.781}}, -160166.57},
    // The same melt at 1100 K and 1052 K: where BX left, the A,B/X term that groups C/X switched
    // off, and the lowest state sat on that face (BX and a mixed quadruplet at 0, AX and CX near
    // 2.6e-8 to 6.5e-8), 1.1e-5 and 7.2e-6 RT below the fresh result (-178612.03 and -176400.90 J).
    // The term is continuous there now and the face no lower: fresh and continued agree.
    {{"quadruplet_melt_trace_face", "three_cation_quadruplets.dat", 1100.0, 0.5835, {1.530, 0.795, 0.781}}, -178611.93},
    {{"quadruplet_melt_trace_face_seeded", "three_cation_quadruplets.dat", 1052.0, 0.5835, {1.530, 0.795, 0.781}}, -176400.84},
    // Near 2535 K two quadruplets near 1e-5 that share a quadruplet-grouped term lie lower both
    // gone (about 3e-14), a basin neither alone reaches: the fresh result stayed beside them,
    // 0.39 J above (-145578.63 J).
    {{"quadruplet_melt_small_pair_face", "three_cation_quadruplets.dat", 2535.18, 0.1946, {0.1976, 0.7474, 0.9175}}, -145579.02},
    // The same at 1686 K with seven fractions between 1e-6 and 1e-4: the sharing pair (CX near
    // 6.7e-6 and a mixed quadruplet near 3.9e-6) came last, past the first six the search looks
    // at, and the fresh result stayed beside it, 0.24 J above (-234772.09 J).
    {{"quadruplet_melt_small_pair_past_six", "three_cation_quadruplets.dat", 1686.006, 1.0, {0.8018, 0.8926, 1.6697}}, -234772.33},
    // The same near 1308 K, the melt alone: of the sharing pair C-C/X-X lay above 1e-6 (near
    // 1.7e-6) and C-C/X-Y below (near 4.7e-7), and the fresh result stayed beside both, 8.6e-6
    // RT above the face where both are gone (-248827.4647 J). Along the line between the two
    // states G rises 5.7e-6 RT before it falls, and each reruns to itself.
    {{"quadruplet_melt_small_pair_beside_a_trace", "three_cation_quadruplets.dat", 1308.76671, 1.0,
      {0.97503696938405815, 0.9500739387681163, 1.9167898979468605}},
     -248827.5584},
    // The same beside its gas: the dilute C-C pair's quadruplets stood on a saddle of how it
    // shares the anion pairs (C-C/X-X near 4.7e-7), which plain passes leave only after some 30,
    // 4.7e-6 RT above the state with C-C/X-X near 5.9e-6 (-101485.966 J).
    {{"quadruplet_melt_dilute_pair_saddle", "three_cation_quadruplets_gas.dat", 1702.0518202661958, 0.69839119977607733,
      {0.41345894915091858, 0.20284548465142482, 1.3835107667442785}},
     -101486.03},
    // The magnetic liquid's Fe-Ni-rich basin beside the ideal liquid, which the plain passes from
    // every start overshoot: the fresh results stood on the liquid alone (-16595.61 and -17784.66 J).
    {{"magnetic_liquid_swinging_passes", "gas_liquid_magnetic.dat", 300.0, 1.17719336, {0.227923747, 1.17649181, 1.33401665}},
     -16863.47},
    {{"magnetic_liquid_swinging_passes_warm", "gas_liquid_magnetic.dat", 338.11, 1.02896068,
      {0.436719882, 0.943693645, 0.884098917}},
     -18322.76},
    // The salt melt's metal-rich branch with solid NaCl, 560 K above its melting, was the fresh
    // result (-615984.25 J); continuations from T - 150 K reached the salt-rich melt with the gas.
    {{"salt_melt_beside_metal_branch", "salt_metal_quadruplets.dat", 1158.479, 0.32032, {1.541177, 0.136705, 1.196288}},
     -647293.09},
    // The melt holding the surplus Na beside solid Al at 95.5 and 50 bar (see the salt melt's
    // dissolved-metal rows below, which also hold the phases it stands beside).
    {{"dissolved_na_1054_k", "salt_metal_quadruplets.dat", 1053.946575, 95.5071,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -420204.12},
    {{"dissolved_na_1094_k", "salt_metal_quadruplets.dat", 1093.946575, 50.0,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -425328.39},
    {{"dissolved_na_1204_k", "salt_metal_quadruplets.dat", 1203.946575, 95.5071,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -439470.14},
    // The same melt at 200 bar (see the salt melt's dissolved-metal rows below).
    {{"dissolved_na_1056_k_200_bar", "salt_metal_quadruplets.dat", 1055.76, 200.0, {0.2147, 1.1292, 0.1901}}, -141882.53},
    {{"dissolved_na_1096_k_200_bar", "salt_metal_quadruplets.dat", 1095.76, 200.0, {0.2147, 1.1292, 0.1901}}, -144055.64},
};

std::vector<double> scaled(const std::vector<double>& v, double f)
{
    std::vector<double> out;
    for (double x : v) out.push_back(x * f);
    return out;
}

// TQCE at the seed's conditions, then TQCEN at the state's own; the G reached, or NaN.
double continued_from(const FileState& s, double dt, double amount_factor)
{
    load_state(s);
    EXPECT_EQ(set_condition("T", 0, 0, s.t + dt), 0);
    set_incoming_amounts(scaled(s.amounts, amount_factor));
    if (calculate() != 0) return std::nan("");
    EXPECT_EQ(set_condition("T", 0, 0, s.t), 0);
    set_incoming_amounts(s.amounts);
    if (calculate(true) != 0) return std::nan("");
    return result("G");
}

// The seeds a continuation starts from: T - 150, - 40, + 40 and + 150 K, and the amounts times 3
// and 1/3.
struct Seed {
    double dt, factor;
};
constexpr Seed kSixSeeds[] = {{-150.0, 1.0}, {-40.0, 1.0}, {40.0, 1.0}, {150.0, 1.0}, {0.0, 3.0}, {0.0, 1.0 / 3.0}};

// Every continuation from the six seeds reaches the fresh result's G within 1e-9 RT, certified;
// `also()` checks what else each must hold.
template <class Also>
void expect_continuations_reach(const FileState& s, double fresh, Also also)
{
    for (const Seed seed : kSixSeeds) {
        SCOPED_TRACE(::testing::Message() << "from T + " << seed.dt << " K, amounts x " << seed.factor);
        const double g = continued_from(s, seed.dt, seed.factor);
        ASSERT_FALSE(std::isnan(g));
        EXPECT_NEAR(g, fresh, 1e-9 * kCertificateR * s.t);
        expect_general_certificate(s.amounts, s.t);
        also();
    }
}

void expect_continuations_reach(const FileState& s, double fresh)
{
    expect_continuations_reach(s, fresh, [] {});
}

// The state calculated fresh: its G the table's within 0.01 J, certified. NaN where the
// calculation failed.
double fresh_certified(const LowerState& c)
{
    load_state(c.state);
    const int info = calculate();
    EXPECT_EQ(info, 0);
    if (info != 0) return std::nan("");
    const double fresh = result("G");
    EXPECT_NEAR(fresh, c.g, 0.01);
    expect_general_certificate(c.state.amounts, c.state.t);
    return fresh;
}

// Fresh, the state holds the phases named, no phase lies below its plane, and every
// continuation reaches it.
void expect_fresh_holds(const LowerState& c, std::initializer_list<const char*> present)
{
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    for (const char* phase : present) EXPECT_GT(result("A", phase_index(phase)), 0.0) << phase;
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())));
    expect_continuations_reach(s, fresh);
}

class LowerStateTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(LowerStateTest, FreshReachesTheLowerState)
{
    const LowerState& c = GetParam();
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), c.g, c.tolerance);
    expect_general_certificate(c.state.amounts, c.state.t);
}

TEST_P(LowerStateTest, ContinuationsFromBothSidesAgree)
{
    const LowerState& c = GetParam();
    for (double dt : {-150.0, -40.0, 40.0, 150.0}) {
        const double g = continued_from(c.state, dt, 1.0);
        EXPECT_NEAR(g, c.g, c.tolerance) << "from T + " << dt;
        expect_general_certificate(c.state.amounts, c.state.t);
    }
}

// The state's enthalpy and entropy searched in T from each start T + dt: INFO 0 at the state's
// own temperature (the search meets the value to 1e-6 of itself) and on its G, certified.
void expect_property_targets_meet(const LowerState& c, std::initializer_list<double> starts, double g_tolerance)
{
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    const double cp = c.flat ? result("CP") : std::max(result("CP"), 1.0);
    const double s0 = result("S");
    struct Aim {
        const char* property;
        double value, slope;  // the slope in T: J/K or J/K^2
    };
    const Aim aims[] = {{"H", result("H"), cp}, {"S", result("S"), cp / c.state.t}};
    for (const Aim& aim : aims) {
        for (double dt : starts) {
            SCOPED_TRACE(::testing::Message() << aim.property << " from T + " << dt << " K");
            load_state(c.state);
            ASSERT_EQ(set_condition(aim.property, 0, 0, aim.value), 0);
            // The default lower limit, 298.15 K, lies above a state near 280 K: the search
            // would rightly end 711.
            const double t_low = std::min(298.15, 0.5 * c.state.t);
            std::int32_t limit_info = -1;
            TQCLIM("TLOW", 4, &t_low, &limit_info);
            ASSERT_EQ(limit_info, 0);
            const double vals[2] = {c.state.t + dt, 0.0};
            const std::int32_t zero = 0;
            std::int32_t info = 0;
            TQCE("T", 1, &zero, &zero, vals, &info);
            ASSERT_EQ(info, 0);
            EXPECT_NEAR(result("T"), c.state.t, 1e-6 * std::fabs(aim.value) / aim.slope + 1e-6 * c.state.t);
            // G carried to the temperature met, which the search leaves within its tolerance: 6e-4 K
            // moves the state near 280 K (S near 20 J/K) by 0.013 J.
            EXPECT_NEAR(result("G"), c.g - s0 * (result("T") - c.state.t), g_tolerance);
            expect_general_certificate(c.state.amounts, result("T"));
        }
    }
}

// A given enthalpy or entropy, that of the fresh result, searched from T - 150 and T + 150 K:
// each trial of the temperature search settles as a fresh calculation would, so the target ends
// at the state's own temperature on the lower state. Where a trial settled in the upper basin the
// search met the value elsewhere: the small-pair melt's heat capacity is near 0.06 J/K and its
// state beside the pair 3 J higher in enthalpy, so the enthalpy was met at 2482.44 K and the
// entropy at 2488.77 K, 0.46 J above the lowest state at the former.
TEST_P(LowerStateTest, PropertyTargetsEndOnTheLowerState)
{
    expect_property_targets_meet(GetParam(), {-150.0, 150.0}, 0.01);
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, LowerStateTest, ::testing::ValuesIn(kLowerStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// Lower states within 1e-6 RT of the upper one: the fresh result, the continuations from both
// sides, and property targets of the state's own values.
const std::vector<LowerState> kCloseLowerStates = {
    // The melt beside its gas, the other way round from the saddle above: C-C/X-X and C-C/X-Y near
    // 5.0e-6 and 1.3e-6 lay 7.1e-7 RT above the face holding the C-C pair by C-C/Y-Y alone
    // (-271529.8322 J).
    {{"quadruplet_melt_dilute_pair_face", "three_cation_quadruplets_gas.dat", 1560.0739788954234, 1.99, {1.0, 1.0, 2.0}},
     -271529.8414,
     ListedOnce::above_plane,
     0.002},
    // The melt beside solid A near b {1, 1, 1}: the fresh result held the X/X quadruplets with
    // B-B/X-X leading (A-A and C-C near 3e-7 and 2e-7), 2.1e-6 RT above the state where A-A/X-X
    // and C-C/X-X lead and B-B/X-X is ten times smaller (-202567.4651 J); each is a minimum of the
    // minimiser's steps. Its entropy was met 0.47 K higher, where the search's trials stayed in
    // the upper sharing.
    {{"quadruplet_melt_x_pairs_shared_beside_a",
      "three_cation_quadruplets.dat",
      1307.6762975400989,
      1.0,
      {0.9977174113537155, 0.99834404121291809, 0.9983985056632112}},
     -202567.4875,
     ListedOnce::above_plane,
     0.002},
    // The melt near its AX corner: the fresh result held Y by A-A/X-Y (C-C/Y-Y near 2.5e-9),
    // 15 J (6.3e-3 RT) above the face where C-C/Y-Y alone holds Y and C, every X/Y quadruplet gone
    // (-103682.0421 J, the continuation from T - 150 K). Passes from the small C-C/Y-Y climb only
    // twofold a pass; the other starts end near the corner, 4e-3 above the plane.
    {{"quadruplet_melt_dilute_species_held_alone",
      "three_cation_quadruplets.dat",
      280.81809108243397,
      7.0298418591653231,
      {0.96830346670030365, 0.015848266649848178, 0.97622760002522779}},
     -103682.0421,
     // The melt alone with component 2 at 1:1:1 lies 2.5 kJ below this state's plane (4.9 kJ at
     // 2:2:2), 27 samples in all; below the 15 J higher state's plane 58 samples lie lower still:
     // a melt far from the AX corner would lie lower beside this one, and the file lists no copy.
     ListedOnce::may_split,
     0.01},
    // The melt alone near 676 K: the fresh result held every quadruplet (-1459676.4200 J), 97 J
    // (1.7e-2 RT) above the face where A-A/X-X, B-B/X-X, A-B/X-X and C-C/Y-Y alone hold the
    // system, which the continuations from below reach. Its inside composition lay within the
    // pull of its own basin from every start but the vertex at the totals on that face.
    {{"quadruplet_melt_on_a_face_alone",
      "three_cation_quadruplets.dat",
      676.0,
      47.327,
      {6.9481323360909197, 8.1628125470553918, 9.4564894858389827}},
     -1459773.4448,
     // On the face the melt holds X with A and B and Y with C apart: the melt alone at the end
     // members and their pairs lies up to 1.8 kJ below this plane (50 samples; below the 97 J
     // higher state's plane 75, up to 3.9 kJ): a second melt would stand beside it, and the file
     // lists no copy.
     ListedOnce::may_split,
     0.002},
    // The melt beside solid A near 1439 K: the fresh result held B-B/X-X and A-C/X-X near 2e-5
    // and 1.2e-5, 7.9e-7 RT above the state with both near 2e-9 (-207311.6555 J), their face with
    // the others kept a little more than the search's slack above the plane.
    {{"quadruplet_melt_pair_face_past_the_slack",
      "three_cation_quadruplets.dat",
      1439.1249479236355,
      1.7563496996034555,
      {1.068776322818092, 0.93122367718190813, 1.0}},
     -207311.6650,
     ListedOnce::above_plane,
     0.002},
    // The melt alone at A equal to X: the fresh result held B by C-C/Y-Y alone, every quadruplet
    // with a B cation at none, 7.7e-9 RT above the state with B's quadruplets near 2e-8 (-55942.000018 J,
    // the continuation from T - 150 K). Each of them alone lies above the plane on that face;
    // together they enter.
    {{"quadruplet_melt_without_b_pairs", "three_cation_quadruplets.dat", 274.0, 1.0, {0.4, 0.2, 0.4}},
     -55942.000018,
     // The melt alone far from this composition lies below the plane (a second melt would stand
     // beside it), and the file lists no copy.
     ListedOnce::may_split,
     2e-6,
     // CP 2.8e-5 J/K: S, 8.0000014 J/K, changes 1e-7 J/K per K.
     true},
};

class CloseLowerStateTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(CloseLowerStateTest, FreshAndContinuationsReachTheLowerState)
{
    const LowerState& c = GetParam();
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), c.g, c.tolerance);
    expect_general_certificate(c.state.amounts, c.state.t);
    for (double dt : {-150.0, -40.0, 40.0, 150.0}) {
        const double g = continued_from(c.state, dt, 1.0);
        EXPECT_NEAR(g, c.g, c.tolerance) << "from T + " << dt;
        expect_general_certificate(c.state.amounts, c.state.t);
    }
}

// The state's enthalpy and entropy, searched in T from starts on both sides, end at the state's
// own temperature on its state. The amounts lie on a face (AX + BX): there the melt alone leaves a
// potential open, and only the calculations beside the face bring in the gas. The trials were
// solved on the face alone, without the gas, 130 J of G above the state at 1500 K and 490 J
// lower in H all along: the enthalpy was met near 5307 K, 6500 J of G above the equilibrium
// there, and the entropy ended 701 or 711.
TEST_P(CloseLowerStateTest, PropertyTargetsEndOnTheState)
{
    const LowerState& c = GetParam();
    expect_property_targets_meet(c, {-260.0, -150.0, -60.0, 0.0, 40.0, 150.0, 440.0}, c.tolerance);
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    expect_no_phase_below(c.state, component_potentials(static_cast<int>(c.state.amounts.size())), {}, c.listed);
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, CloseLowerStateTest, ::testing::ValuesIn(kCloseLowerStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The melt near its AX corner, listed once, lies below the plane at other compositions both at
// its lowest state and at the state 15 J above it that fresh results once held: its samples alone
// cannot tell the two apart. The restarts from its deepest samples can: at the state's own plane
// each ends on the state, and at a plane raised by those 15 J (the same samples below it, deeper)
// they end 15 J below it.
TEST(SplitMeltRestarts, TellTheLowestStateFromOneAboveIt)
{
    const LowerState& c = kCloseLowerStates[2];
    ASSERT_EQ(std::string(c.state.label), "quadruplet_melt_dilute_species_held_alone");
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> mu = component_potentials(static_cast<int>(c.state.amounts.size()));
    const std::int32_t melt = phase_index("MELT");
    const auto failures_of = [&](const std::vector<double>& plane, ListedOnce listed) {
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            expect_no_phase_below(c.state, plane, {melt}, listed);
        }
        return failures.size();
    };
    EXPECT_GT(failures_of(mu, ListedOnce::above_plane), 0) << "the melt's samples lie below its plane";
    EXPECT_EQ(failures_of(mu, ListedOnce::may_split), 0);
    double total = 0.0;
    for (double b : c.state.amounts) total += b;
    std::vector<double> raised = mu;
    for (double& m : raised) m += 15.0 / total;
    EXPECT_GT(failures_of(raised, ListedOnce::may_split), 0) << "a state 15 J above the lowest";
}

// The state without B's quadruplets reported the BX and BY end members at 1.3e-11 mol, what the
// result step's tilt to the content writes for absent pairs; the lower state holds them near
// 5.2e-9 mol each, as the continuation from T - 150 K reports them.
TEST(MeltWithoutBPairs, FreshReportsTheContinuationsBPairs)
{
    const LowerState& c = kCloseLowerStates.back();
    ASSERT_EQ(std::string(c.state.label), "quadruplet_melt_without_b_pairs");
    const auto b_pairs = [] {
        const std::int32_t melt = phase_index("MELT");
        return std::vector<double>{result("A", melt, constituent_index(melt, "BX")),
                                   result("A", melt, constituent_index(melt, "BY"))};
    };
    ASSERT_TRUE(std::isfinite(continued_from(c.state, -150.0, 1.0)));
    const std::vector<double> continued = b_pairs();
    load_state(c.state);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(c.state.amounts, c.state.t);
    const std::vector<double> fresh = b_pairs();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_GT(continued[i], 1e-9);
        EXPECT_NEAR(fresh[i], continued[i], 0.02 * continued[i]) << "pair " << i;
    }
}

// The melt beside solid A held B-B/X-X and A-C/X-X near 8e-6 and 1e-5, 2.4e-7 RT above the state
// with both near 3e-8 (-59710.16245 J, the continuation from T - 40 K, which reran to itself);
// along the line between the two G rises 2.2e-6 RT before it falls. The fresh result and the
// continuations from T + 40 and T + 150 K stayed in the upper state (-59710.15977 J).
TEST(SharingPairNearItsFace, FreshAndSixContinuationsReachTheLowerState)
{
    const FileState s{
        "sharing_pair_near_its_face", "three_cation_quadruplets_gas.dat", 1364.507, 0.19747, {1.0 / 3.0, 0.25, 7.0 / 24.0}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G");
    EXPECT_NEAR(fresh, -59710.16245, 1e-9 * kCertificateR * s.t);
    EXPECT_GT(result("A", phase_index("MELT")), 0.0);
    EXPECT_GT(result("A", phase_index("A(s)")), 0.0);
    expect_general_certificate(s.amounts, s.t);
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())));
    expect_continuations_reach(s, fresh);
}

// An activity and a mole fraction of the melt beside its gas on the face AX + BX, each the
// state's own value, searched in T from starts on both sides: each ends at the state's own
// temperature on its state, certified, and the plain calculation there reads the value back.
// The trials were solved on the face alone: the melt without the gas or its Y quadruplets,
// 156.6 J of G above the state, its potentials open; the searches ended there with the
// constituent at activity and fraction 0, and from T + 440 K at 1900.07 K.
struct ConstituentAim {
    const char* option;   // AT or XT
    const char* keyword;  // the result that reads it back
    const char* constituent;
};
const ConstituentAim kMeltAims[] = {{"AT", "AC", "BY"}, {"AT", "AC", "AY"}, {"XT", "XC", "AY"}};

TEST(ConstituentTargetsBesideAFace, EndOnTheState)
{
    const LowerState& c = kCloseLowerStates.front();
    load_state(c.state);
    const std::int32_t melt = phase_index("MELT");
    for (const ConstituentAim& aim : kMeltAims) {
        const std::int32_t j = constituent_index(melt, aim.constituent);
        load_state(c.state);
        ASSERT_EQ(calculate(), 0);
        const double value = result(aim.keyword, melt, j);
        std::vector<double> mu;
        for (double dt : {-260.0, -60.0, 0.0, 40.0, 440.0}) {
            SCOPED_TRACE(::testing::Message() << aim.option << " " << aim.constituent << " from T + " << dt << " K");
            load_state(c.state);
            ASSERT_EQ(set_condition(aim.option, melt, j, value), 0);
            const double vals[2] = {c.state.t + dt, 0.0};
            const std::int32_t zero = 0;
            std::int32_t info = 0;
            TQCE("T", 1, &zero, &zero, vals, &info);
            ASSERT_EQ(info, 0);
            const double t = result("T");
            EXPECT_NEAR(t, c.state.t, 1e-6 * c.state.t);
            EXPECT_NEAR(result("G"), c.g, c.tolerance);
            EXPECT_NEAR(result(aim.keyword, melt, j), value, 1e-6 * value);
            expect_general_certificate(c.state.amounts, t);
            mu = component_potentials(static_cast<int>(c.state.amounts.size()));
            // The plain equilibrium at the temperature found.
            FileState plain = c.state;
            plain.t = t;
            load_state(plain);
            ASSERT_EQ(calculate(), 0);
            EXPECT_NEAR(result(aim.keyword, melt, j), value, 1e-6 * value);
            EXPECT_GT(result("A", 1), 0.0) << "the gas";
        }
        expect_no_phase_below(c.state, mu);
    }
}

// Copies of the oxysulfide melt present with only their Cu2S and CuO quadruplets. The reported
// amounts are of the end members; the quadruplets' fractions are the solver's.
int melt_copies_on_the_edge()
{
    int on_edge = 0;
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        if (constituent_count(p) != 9 || !(result("A", p) > 0.0)) continue;
        const int first = solver::first_constituent(p);
        const auto& x = equilibrium_results.mole_fraction;
        const int cu2s = first + constituent_index(p, "Cu2S") - 1;
        const int cuo = first + constituent_index(p, "CuO") - 1;
        bool edge = x[cu2s] > 0.0 && x[cuo] > 0.0;
        for (int j = first; j <= solver::last_constituent(p); ++j) edge = edge && (j == cu2s || j == cuo || x[j] == 0.0);
        on_edge += edge ? 1 : 0;
    }
    return on_edge;
}

// A copy of the oxysulfide melt on the face that holds only its Cu2S and CuO quadruplets: the
// others' potentials rise without bound as they vanish, so that basin pulls only from fractions
// near 1e-7, and no start at 0.98 of an end member reached it. At 2873.66 K the fresh result held
// both copies inside the composition space (-422896.95 J); -422936.81 J is what the continuation
// from T - 150 K reached then. The continuation from T + 150 K stayed with both copies inside
// (1.7e-3 RT above): its short minimisation left its search no budget for the exact corners.
// The face state and the one with that copy 0.16 inside cross between 2925 and 2930 K. At
// 2929.5-2940 K the continuations from T - 40 and T - 150 K kept the copy on the face, 2.2e-6 to
// 3.25e-4 RT above the fresh state inside: from the face, the passes of every start settled on a
// ridge at the plane short of the inside basin. Fresh, and continued from either side and from
// other amounts, the copies stand as given here.
struct FaceCase {
    double t;          // K
    int copies_on_face;
    double g;          // J, where a lower state reached by a continuation is known
};

const FaceCase kFaceCases[] = {
    {2873.66, 1, -422936.81},
    {2925.0, 1, std::nan("")},
    // Next to the crossing the inside basin dips below the face state's plane by little: the
    // continuations from below stayed on the face, 2.2e-6 RT above.
    {2929.5, 0, std::nan("")},
    {2930.0, 0, std::nan("")},
    {2935.0, 0, std::nan("")},
    {2940.0, 0, std::nan("")},
};

class ReciprocalFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(ReciprocalFace, FreshAndContinuedHoldTheCopiesAlike)
{
    const FaceCase& c = GetParam();
    const FileState s{"reciprocal_face", "oxysulfide_melt_gap.dat", c.t, 17.62,
                      {1.1107913914127066, 0.35435578628615078, 0.31602681706966373}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G");
    if (!std::isnan(c.g)) {
        EXPECT_NEAR(fresh, c.g, 0.01);
    }
    expect_general_certificate(s.amounts, s.t);
    EXPECT_EQ(melt_copies_on_the_edge(), c.copies_on_face) << "fresh";
    const std::vector<double> mu = component_potentials(static_cast<int>(s.amounts.size()));
    expect_no_phase_below(s, mu);
    expect_continuations_reach(s, fresh, [&c] { EXPECT_EQ(melt_copies_on_the_edge(), c.copies_on_face); });
}

INSTANTIATE_TEST_SUITE_P(TwoCopies, ReciprocalFace, ::testing::ValuesIn(kFaceCases),
                         [](const auto& info) { return "at_" + std::to_string(static_cast<int>(10.0 * info.param.t)) + "_dk"; });

// The oxysulfide melt's copies with their own data, the present copy at 0.97-0.999 of Cu2S, and
// the melt itself: the lowest state lies on the exact Cu2S-CuO edge, every other quadruplet at
// none, which no start inside reaches. The fresh results stood inside, 1.1e-4 to 7.3e-4 RT above
// (-614312.29, -709682.86, -404421.07, -252278.59, -269867.29 and -168604.89 J); the G given is
// what the continuation from the seed named reached then. Fresh, it holds that edge, and so does
// every continuation.
const std::vector<LowerState> kCornerEdgeStates = {
    {{"other_excess_copy", "oxysulfide_melt_other_excess_copy.dat", 1421.719844, 53.2923,
      {1.2210554325810659, 1.074760494444974, 1.0318801897491729}},
     -614320.8640},  // from T - 150 K
    {{"other_excess_copy_low_pressure", "oxysulfide_melt_other_excess_copy.dat", 1411.187583, 8.22074,
      {1.5421555899286197, 1.3735283852118454, 0.97490287479174709}},
     -709685.7049},  // from T - 40 K
    {{"lowered_member_copy", "oxysulfide_melt_lowered_member_copy.dat", 1130.000786, 4.95185,
      {1.3296704408330042, 0.50978184230828938, 0.91146835076175192}},
     -404424.5627},  // from T - 40 K
    {{"lowered_member_copy_cold", "oxysulfide_melt_lowered_member_copy.dat", 1082.896497, 9.83927,
      {1.3853116582996763, 0.26636494807014027, 0.50824932663974098}},
     -252281.0187},  // from T - 150 K
    {{"lowered_member_copy_beside_cu2o", "oxysulfide_melt_lowered_member_copy.dat", 1271.811523, 43.0068,
      {1.4108224931146518, 0.66566514490236206, 0.10600861259193398}},
     -269868.6322},  // from T + 150 K
    // Amounts in the ratio 7:4:3, as the sweep drew them.
    {{"lowered_member_copy_exact_ratio", "oxysulfide_melt_lowered_member_copy.dat", 1182.420061, 37.8237,
      {0.58333333333333326, 0.33333333333333331, 0.25}},
     -168606.7385},  // from T + 150 K
    // The melt itself at 0.93 of Cu2S beside solid Cu2S: the fresh result held 0.47 mol of it
    // (-361725.08 J); the continuation from T + 40 K, which screens the corners, held 0.85 mol.
    {{"melt_beside_solid_cu2s", "oxysulfide_melt.dat", 1324.040827, 67.5647,
      {1.8453732698743004, 0.032101658548163561, 0.90797524549526443}},
     -361772.3243},  // from T + 40 K
};

class CornerEdgeTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(CornerEdgeTest, FreshHoldsTheEdgeAndEveryContinuationAgrees)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    EXPECT_EQ(melt_copies_on_the_edge(), 1);
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())));
    expect_continuations_reach(s, fresh, [] { EXPECT_EQ(melt_copies_on_the_edge(), 1); });
}

INSTANTIATE_TEST_SUITE_P(OxysulfideCopies, CornerEdgeTest, ::testing::ValuesIn(kCornerEdgeStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// A quadruplet melt whose quadruplets have two basins at one overall composition. The
// three-cation melt alone: after a short minimisation the search had no budget beyond screening
// its 18 starts, the nearest 0.022 above the plane, and the fresh result stood in the higher
// basin (-48278.09 J); the G given is what the continuation from T - 40 K reached.
const std::vector<LowerState> kInternalBasinStates = {
    {{"melt_alone_725_k", "three_cation_quadruplets.dat", 724.96862, 17.8245,
      {0.24338624338624334, 0.23578042328042323, 0.33396464646464641}},
     -48306.9223,
     ListedOnce::may_split},
    // At 542-570 K, 0.0157 bar, the lower basin holds the composition the melt has at every
    // temperature below (G linear in T). Its nearest start, taken on past the screening, stopped
    // 1.2e-3 above the plane after three passes and the fresh result stood in the higher basin,
    // 6.8e-3 and 6.3e-3 RT above (-48524.01 and -48543.79 J, a kink at 546 K); the G given is what
    // the continuation from T - 40 K reached then.
    {{"melt_alone_542_k_thin", "three_cation_quadruplets.dat", 542.470539, 0.0156757,
      {0.21311746397422768, 0.30714689887685664, 0.31727649104430705}},
     -48554.7469,
     ListedOnce::may_split},
    {{"melt_alone_545_k_after_a_phase_far_above", "three_cation_quadruplets_after_a_phase_far_above.dat", 545.0, 0.0156757,
      {0.21311746397422768, 0.30714689887685664, 0.31727649104430705}},
     -48572.4671,
     ListedOnce::may_split},
    // The oxysulfide melt at 0.97 of Cu2S beside the gas and solid Cu: its CuO and Cu+Cu2+/O2
    // quadruplets, near 5e-6 and 1.2e-5, share a quadruplet-grouped term. Both gone at the other
    // fractions kept lies higher, but the others, let move, settle lower, and the basin where the
    // two stay near 4e-8 and 1e-7 lies 2.7e-7 RT below the one the fresh result stood in
    // (-301664.0643 J), across a rise between them; the G given is what the continuation from
    // T - 40 K reached.
    {{"oxysulfide_pair_face_2519_k", "oxysulfide_melt_gap.dat", 2519.390964, 0.141669,
      {1.4906249375455434, 0.16251701755519893, 0.13725068401666474}},
     -301664.0699},
    // The same at 2560 K, 3.4e-8 RT above (-305952.6588 J): with the two quadruplets gone the
    // others, let move, settle no lower; the basin is reached with the two kept as traces.
    {{"oxysulfide_pair_face_2560_k", "oxysulfide_melt_gap.dat", 2560.0, 0.141669,
      {1.4906249375455434, 0.16251701755519893, 0.13725068401666474}},
     -305952.6595},
    // The melt at 0.97 of Cu2S beside the gas and its copy: two quadruplets sharing a grouped term,
    // 1.0002e-4 and 2.4e-5, the larger just past what counted as small, so their face was not
    // tried; the fresh result held them with the copy at 0.00043 mol, 1.5e-5 RT above the face
    // where both are gone and the copy holds 0.0036 mol (-945172.1138 J); the G given is what the
    // continuation from T - 40 K reached.
    {{"oxysulfide_copy_pair_face_740_bar", "oxysulfide_melt_gap.dat", 1875.0, 740.0,
      {0.867859045, 1.79912820, 1.33873074}},
     -945172.3480},
};

class InternalBasinTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(InternalBasinTest, FreshReachesTheLowerBasinAndEveryContinuationAgrees)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    // The three-cation melt is listed once and holds one composition: alone at other overall
    // compositions it lies below this plane (its gap), and the equilibrium restarted from there
    // must end no lower.
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())), {}, c.listed);
    expect_continuations_reach(s, fresh);
}

INSTANTIATE_TEST_SUITE_P(QuadrupletMelt, InternalBasinTest, ::testing::ValuesIn(kInternalBasinStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The same melt with solid A eliminated: nothing but the melt holds A, B or X, so the totals fix
// its composition and a lower state can only be another distribution at them. Its probes below
// the plane lie at other compositions; the restarts they start must still carry the fresh result
// into the lower basin (with the neighbours left out it stood in the upper one, -48278.09 J at
// 725 K and -48524.01 J at 542 K), and every continuation with the solid eliminated agrees.
const std::vector<LowerState> kFixedCompositionStates = {
    {{"melt_alone_725_k", "three_cation_quadruplets.dat", 724.96862, 17.8245,
      {0.24338624338624334, 0.23578042328042323, 0.33396464646464641}},
     -48306.9223},
    {{"melt_alone_542_k_thin", "three_cation_quadruplets.dat", 542.470539, 0.0156757,
      {0.21311746397422768, 0.30714689887685664, 0.31727649104430705}},
     -48554.7469},
};

class FixedCompositionBasinTest : public ::testing::TestWithParam<LowerState> {};

void load_without_solid(const FileState& s)
{
    load_state(s);
    std::int32_t solid = phase_index("A(s)");
    std::int32_t info = 0;
    TQCSP(&solid, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
}

TEST_P(FixedCompositionBasinTest, FreshReachesTheLowerDistribution)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    load_without_solid(s);
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G");
    EXPECT_NEAR(fresh, c.g, 0.01);
    expect_general_certificate(s.amounts, s.t);
    for (const double dt : {-150.0, -40.0, 40.0, 150.0}) {
        SCOPED_TRACE(::testing::Message() << "from T + " << dt << " K");
        load_without_solid(s);
        ASSERT_EQ(set_condition("T", 0, 0, s.t + dt), 0);
        ASSERT_EQ(calculate(), 0);
        ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
        ASSERT_EQ(calculate(true), 0);
        EXPECT_NEAR(result("G"), fresh, 1e-9 * kCertificateR * s.t);
    }
}

INSTANTIATE_TEST_SUITE_P(QuadrupletMelt, FixedCompositionBasinTest, ::testing::ValuesIn(kFixedCompositionStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The oxysulfide melt at 0.98-0.995 of Cu2S beside the gas and a little solid Cu. The first
// trial holds this assemblage, but its full steps ask Cu(s) far below zero while a melt trace
// holds every step to 2e-10, before anything has moved; Cu(s) comes back once the melt has.
// The fresh calculations ended INFO 701, having given up the whole assemblage with the solid;
// the G given is what the continuations from T - 150 to T + 150 K reach.
const std::vector<LowerState> kMeltBesideSolidCu = {
    {{"cu_rich_sulfur_rich", "oxysulfide_melt_gap.dat", 1811.239877, 0.0244791,
      {0.54240029680603163, 1.3937089970861656, 0.96616809394967995}},
     -792237.0994},
    {{"copper_rich_hot", "oxysulfide_melt_gap.dat", 2137.147592, 0.0197226,
      {1.6516951250349199, 0.081954088227077698, 0.81560330148907523}},
     -481801.2083},
    // Oxygen-poor: the assemblage settles with the melt in its higher basin and the copy comes
    // in on the lower one. Of the four phases Cu(s) was taken out (the melt and its copy both
    // kept), the copy vanished, Cu(s) came back, and the search went round that cycle until
    // every trial was spent (INFO 701); the melt, used up first as the copy is taken on, leaves.
    // The G given is what the continuation from T + 150 K reached then.
    {{"copy_beside_melt_oxygen_poor", "oxysulfide_melt_gap.dat", 2081.600011, 0.0263201,
      {0.72563347200765005, 0.073708506676229121, 0.36988312532185846}},
     -224390.5081},
    // Hot and thin, the melt's lowest state on its Cu2S-CuO edge: the copy came in on that edge
    // and displaced the melt, but its absent quadruplets were refreshed at the potentials of the
    // interior state it was found below, the copy went back into that basin, was found below the
    // plane again, and the trials were spent (INFO 701, fresh and from every seed but T - 200 K
    // and below). The G given is what the continuation from T - 200 K reached then.
    {{"copy_displacing_melt_hot", "oxysulfide_melt_gap.dat", 2601.196339, 0.5,
      {0.62849849523214019, 0.35458752716806596, 0.24202967731197525}},
     -308728.3700},
    // The same on the Cu2O-Cu2S join (Cu = 2 (O + S)); the G given is what the continuation from
    // T - 150 K reached.
    {{"copy_displacing_melt_on_the_join", "oxysulfide_melt_gap.dat", 2427.942143, 1.12693,
      {2.0, 0.59208463835170555, 0.40791536164829445}},
     -601074.1156},
};

class MeltBesideSolidCuTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(MeltBesideSolidCuTest, FreshHoldsGasMeltAndSolidCuAsEveryContinuation)
{
    expect_fresh_holds(GetParam(), {"GAS", "Cu(s)"});
}

INSTANTIATE_TEST_SUITE_P(OxysulfideGap, MeltBesideSolidCuTest, ::testing::ValuesIn(kMeltBesideSolidCu),
                         [](const auto& info) { return std::string(info.param.state.label); });

// A second melt taken on beside the gas, a melt and Cu(s) uses up the gas first, and the gas
// leaves; the metal holds most of the copper. The gas was kept to the last and Cu(s) taken out
// instead (or, for the other excess melt, the melt just taken on), and every trial after that was
// spent (INFO 701). The G given is what the continuation from T - 150 K reached then.
const std::vector<LowerState> kGasUsedUpBesideSolidCu = {
    {{"copy_uses_up_the_gas", "oxysulfide_melt_gap.dat", 2500.115122, 6.5365,
      {1.4802811043483268, 0.41325742168137131, 0.2082508757976298}},
     -403965.3696},
    {{"other_melt_uses_up_the_gas", "oxysulfide_melt_other_excess_copy.dat", 2168.554929, 0.882786,
      {1.4511867650319079, 0.43588667005314502, 0.22591261495433246}},
     -377977.9737},
};

class GasUsedUpBesideSolidCuTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(GasUsedUpBesideSolidCuTest, FreshHoldsTwoMeltsAndSolidCuAsEveryContinuation)
{
    expect_fresh_holds(GetParam(), {"Cu(s)"});
    EXPECT_EQ(result("A", phase_index("GAS")), 0.0);
}

INSTANTIATE_TEST_SUITE_P(OxysulfideGap, GasUsedUpBesideSolidCuTest, ::testing::ValuesIn(kGasUsedUpBesideSolidCu),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The melt on its Cu2S-CuO edge beside the gas, hot: the copy came in on that edge beside the melt
// and Cu(s) and, Cu(s) used up first, beside the melt still present; its absent quadruplets were
// refreshed at the potentials of the melt's interior state, the copy went back into that basin
// and vanished, Cu(s) came back below the plane, and the trials went round that cycle until spent
// (INFO 701). The G given is what the continuation from T - 150 K reached then.
const std::vector<LowerState> kCopyBesideItsParent = {
    {{"copy_beside_present_melt_hot", "oxysulfide_melt_gap.dat", 2699.696233, 2.81735,
      {1.2242008895524765, 1.300678552978481, 1.2322001205369373}},
     -1130887.9329},
    // Gas and one melt, no solid, above 2400 K at higher pressures: the start holds the melt in
    // its own basin, the copy comes in on the Cu2S-rich side and the melt leaves it alone. The
    // assemblage left, gas and a melt, has the signature of the one the copy was taken on from,
    // and was given up as a repeat (here at its removal; beside Cu(s), at the solid's removal
    // once the copy had displaced the melt), after which every trial was spent (INFO 701, and
    // from T + 40 and T + 150 K as well). The G given is what the continuation from T - 150 K
    // reached then.
    {{"copy_displaces_melt_95_bar", "oxysulfide_melt_gap.dat", 2961.908141, 95.59,
      {0.43153424395112017, 0.60016162885516733, 0.53591437832518651}},
     -498214.1756},
    {{"copy_displaces_melt_3_bar", "oxysulfide_melt_gap.dat", 2762.445818, 2.82,
      {0.29891070630054245, 0.35404476451979533, 0.3171737008991512}},
     -300976.0259},
    {{"copy_displaces_melt_48_bar", "oxysulfide_melt_gap.dat", 2497.542041, 47.67,
      {0.96033768418200782, 0.16211202157329413, 0.56923718468727091}},
     -385127.9535},
};

class CopyBesideItsParentTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(CopyBesideItsParentTest, FreshHoldsGasAndTheEdgeMeltAsEveryContinuation)
{
    expect_fresh_holds(GetParam(), {"GAS"});
    EXPECT_EQ(result("A", phase_index("Cu(s)")), 0.0);
}

INSTANTIATE_TEST_SUITE_P(OxysulfideGap, CopyBesideItsParentTest, ::testing::ValuesIn(kCopyBesideItsParent),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The oxysulfide melt beside its gas at 1865.56 K, across the pressure where the melt's copy
// forms (near 671.35 bar, on the melt's Cu2S-CuO face) and takes up some 3e-5 mol a bar. Just past
// it the copy's basin lay 1e-7 to 1e-6 RT below the plane and the state with the copy's trace
// lower by less than the search tells two energies apart: the search held that state no lower,
// and fresh calculations failed (INFO 701) over 671.35-671.85 bar. Every fresh result is
// certified with no phase below its plane, the copy's trace grows from none, and G is smooth in P:
// its central difference over +-0.01 bar is 100 V (J per bar dm3) and its step between
// neighbouring pressures the trapezoid of their volumes.
struct CopyInPressure {
    const char* label;
    double t;  // K
    std::vector<double> amounts;
    double p_first, p_last, step;  // bar
};

const std::vector<CopyInPressure> kCopyInPressure = {
    {"copy_forms_1865_k", 1865.56217946, {0.867859045, 1.79912820, 1.33873074}, 671.2, 672.0, 0.05},
    // The same amounts 10 K colder, where the copy forms near 732.5 bar (701 over 732.5-733.05).
    {"copy_forms_1855_k", 1855.0, {0.867859045, 1.79912820, 1.33873074}, 732.3, 733.3, 0.05},
    // 20 K hotter the copy is present throughout; past 740 bar the fresh result left the melt's
    // pair face and its copy fell from 0.0036 to 0.00043 mol, G 0.23 J above the face's.
    {"copy_grows_1875_k", 1875.0, {0.867859045, 1.79912820, 1.33873074}, 735.0, 745.0, 0.5},
};

class CopyInPressureTest : public ::testing::TestWithParam<CopyInPressure> {};

TEST_P(CopyInPressureTest, FreshResultsAreCertifiedAndGIsSmoothInP)
{
    const CopyInPressure& c = GetParam();
    const double rt = kCertificateR * c.t;
    const auto state_at = [&](double p) { return FileState{c.label, "oxysulfide_melt_gap.dat", c.t, p, c.amounts}; };
    // The smallest amount of a phase present, and how many are.
    const auto smallest_present = [](int& present) {
        double smallest = 0.0;
        present = 0;
        for (std::int32_t p = 1; p <= phase_count(); ++p) {
            const double a = result("A", p);
            if (!(a > 0.0)) continue;
            smallest = present == 0 ? a : std::min(smallest, a);
            ++present;
        }
        return smallest;
    };
    const double h = 0.01;
    const int steps = static_cast<int>(std::lround((c.p_last - c.p_first) / c.step));
    double previous_g = 0.0, previous_v = 0.0, previous_trace = 0.0;
    bool formed = false;
    for (int i = 0; i <= steps; ++i) {
        const double p = c.p_first + i * c.step;
        SCOPED_TRACE(::testing::Message() << p << " bar");
        load_state(state_at(p));
        ASSERT_EQ(calculate(), 0);
        const double g = result("G");
        const double v = result("V");
        expect_general_certificate(c.amounts, c.t);
        int present = 0;
        const double trace = smallest_present(present);
        expect_no_phase_below(state_at(p), component_potentials(static_cast<int>(c.amounts.size())));
        // Gas and melt, then the copy beside them from where it forms on, growing.
        EXPECT_GE(present, formed ? 3 : 2);
        if (present == 3) {
            EXPECT_GE(trace, formed ? previous_trace : 0.0);
            formed = true;
            previous_trace = trace;
        }
        double g_side[2] = {};
        for (int side = 0; side < 2; ++side) {
            load_state(state_at(p + (side == 0 ? -h : h)));
            ASSERT_EQ(calculate(), 0);
            g_side[side] = result("G");
        }
        EXPECT_NEAR((g_side[1] - g_side[0]) / (2.0 * h), 100.0 * v, 1e-5 * 100.0 * v);
        if (i > 0) EXPECT_NEAR(g - previous_g, 100.0 * c.step * 0.5 * (v + previous_v), 1e-9 * rt);
        previous_g = g;
        previous_v = v;
    }
    EXPECT_TRUE(formed);
}

INSTANTIATE_TEST_SUITE_P(OxysulfideGap, CopyInPressureTest, ::testing::ValuesIn(kCopyInPressure),
                         [](const auto& info) { return std::string(info.param.label); });

// The salt-rich side of the salt-melt fixture worked by hand: the melt as pure NaCl, solid Al and
// the ideal gas at the potentials these fix. With mu_Al = G(Al(s)) and mu_Na + mu_Cl = G(NaCl
// melt), mu_Na follows from the gas's mole fractions summing to 1, and G = sum b_k mu_k (J).
double salt_rich_state_g(double t, double p, const std::vector<double>& b)
{
    const double rt = kCertificateR * t;
    const double mu_al = -10700.0 - 28.5 * t;
    const double g_salt = -385000.0 - 110.0 * t;
    struct Gas {
        double na, al, cl, g;
    };
    const Gas gas[] = {{1, 0, 0, 97000.0 - 145.0 * t},
                       {0, 0, 2, -250.0 * t},
                       {1, 0, 1, -215000.0 - 210.0 * t},
                       {0, 1, 3, -600000.0 - 300.0 * t},
                       {0, 1, 1, -51000.0 - 260.0 * t}};
    const auto fraction_sum = [&](double mu_na) {
        double sum = 0.0;
        for (const Gas& s : gas) sum += std::exp((s.na * mu_na + s.al * mu_al + s.cl * (g_salt - mu_na) - s.g) / rt) / p;
        return sum;
    };
    // The sum falls and then rises with mu_Na (Cl2 and the chlorides against Na(g)): the root on
    // the rising side is the one where Na(g) carries the metal.
    double low = -200000.0;
    double high = 100000.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (fraction_sum(mid) < 1.0 ? low : high) = mid;
    }
    const double mu_na = 0.5 * (low + high);
    return b[0] * mu_na + b[1] * mu_al + b[2] * (g_salt - mu_na);
}

TEST(SaltMeltTest, FreshHoldsTheSaltRichMeltWithTheGas)
{
    const FileState s{"salt", "salt_metal_quadruplets.dat", 1158.479, 0.32032, {1.541177, 0.136705, 1.196288}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
    EXPECT_GT(result("A", phase_index("GAS")), 0.0);
    EXPECT_EQ(result("A", phase_index("NaCl(s)")), 0.0);
    EXPECT_NEAR(result("G"), salt_rich_state_g(s.t, s.p, s.amounts), 0.05);
}

// At 64 bar the salt-rich melt with solid Al lies below the metal-rich melt with solid NaCl and
// the gas (fresh results 0.54-0.59 RT higher: -292960.64, -293973.27, -294802.64, -296005.81 J),
// which the continuations from T - 40 K reached. Moved alone to the salt-rich basin, the melt
// slid back: the gas it should dissolve emptied first and ended the trial. The melt's metal corner
// stays below the plane, which only a listed copy of the melt could hold (two melts).
const LowerState kSaltBasinStates[] = {
    {{"salt_basin_1150_k", "salt_metal_quadruplets.dat", 1150.0, 64.4387, {0.24753970465805497, 1.3895077854011595, 0.62724890312426473}},
     -298605.82},
    {{"salt_basin_1160_k", "salt_metal_quadruplets.dat", 1160.0, 64.4387, {0.24753970465805497, 1.3895077854011595, 0.62724890312426473}},
     -299508.15},
    {{"salt_basin_1168_k", "salt_metal_quadruplets.dat", 1168.173227, 64.4387,
      {0.24753970465805497, 1.3895077854011595, 0.62724890312426473}},
     -300245.69},
    {{"salt_basin_1180_k", "salt_metal_quadruplets.dat", 1180.0, 64.4387, {0.24753970465805497, 1.3895077854011595, 0.62724890312426473}},
     -301312.98},
};

// Fresh and the six continuations agree on the salt-rich melt beside solid Al, certified.
void expect_salt_rich_melt(const LowerState& c)
{
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    EXPECT_GT(result("A", phase_index("Al(s)")), 0.0);
    EXPECT_EQ(result("A", phase_index("NaCl(s)")), 0.0);
    const std::vector<double> mu = component_potentials(static_cast<int>(s.amounts.size()));
    expect_no_phase_below(s, mu, {}, ListedOnce::may_split);
    expect_continuations_reach(s, fresh);
}

class SaltBasinTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(SaltBasinTest, FreshAndSixContinuationsReachTheSaltRichMelt) { expect_salt_rich_melt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(SaltMelt, SaltBasinTest, ::testing::ValuesIn(kSaltBasinStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// More Na than Cl: the melt held the surplus metal dissolved (fresh -93549.88 and -625614.94 J),
// while its NaCl corner, pushed out of the search's few deepest basins by those of the metal-rich
// side, leads below once the gas takes the metal as Na(g). The continuations from T + 40 K reached
// these G values; the hand-worked state with the melt as pure NaCl is feasible here (the gas
// amount it leaves is positive), so the minimum lies at or below it.
const LowerState kGasTakesMetalStates[] = {
    {{"gas_takes_metal_767_k", "salt_metal_quadruplets.dat", 766.767417, 14.9082,
      {0.11339026813096391, 1.2617920143796979, 0.11183289912325693}},
     -93558.36964},
    {{"gas_takes_metal_1382_k", "salt_metal_quadruplets.dat", 1382.157715, 71.5391,
      {1.4271587403862851, 1.1820454683593893, 1.0143038213596824}},
     -626372.14747},
};

class GasTakesMetalTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(GasTakesMetalTest, FreshReachesTheSaltCornerWithTheGas)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    expect_salt_rich_melt(c);
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    EXPECT_GT(result("A", phase_index("GAS")), 0.0);
    EXPECT_LE(result("G"), salt_rich_state_g(s.t, s.p, s.amounts) + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, GasTakesMetalTest, ::testing::ValuesIn(kGasTakesMetalStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// More Na than Cl at 60-100 bar: the melt alone at the bulk composition was the fresh result
// (-345480.92, -350976.13 and -364030.45 J), its search cut short after one evaluation per start
// by the few evaluations its minimisation took; the metal-rich melt beside solid NaCl is lower,
// which the continuations from T - 40, T - 150 and T + 40 K reached. The melt stays out of the
// several-start check: listed once, it holds one composition, and its NaCl corner lies far below
// solid NaCl here.
const LowerState kMetalMeltBesideSaltStates[] = {
    {{"metal_melt_beside_salt_1608_k", "salt_metal_quadruplets.dat", 1607.587117, 60.4339,
      {1.4245522568178768, 0.48745473038066783, 0.38932959502635928}},
     -348272.82},
    {{"metal_melt_beside_salt_1650_k", "salt_metal_quadruplets.dat", 1650.0, 100.0,
      {1.4245522568178768, 0.48745473038066783, 0.38932959502635928}},
     -353066.10},
    {{"metal_melt_beside_salt_1750_k", "salt_metal_quadruplets.dat", 1750.0, 100.0,
      {1.4245522568178768, 0.48745473038066783, 0.38932959502635928}},
     -364386.31},
};

class MetalMeltBesideSaltTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(MetalMeltBesideSaltTest, FreshAndSixContinuationsHoldSolidSaltBesideTheMetalRichMelt)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    ASSERT_GT(result("A", phase_index("NaCl(s)")), 0.0);
    EXPECT_GT(result("A", phase_index("SALT")), 0.0);
    // Solid NaCl present: mu_Na + mu_Cl is its G from the data-file, -415000 - 60 T.
    const std::vector<double> mu = component_potentials(static_cast<int>(s.amounts.size()));
    EXPECT_NEAR(mu[0] + mu[2], -415000.0 - 60.0 * s.t, 1e-6 * kCertificateR * s.t);
    expect_no_phase_below(s, mu, {}, ListedOnce::may_split);
    expect_continuations_reach(s, fresh);
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, MetalMeltBesideSaltTest, ::testing::ValuesIn(kMetalMeltBesideSaltStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// More Al than Cl: the lower state holds the melt with the surplus Na dissolved beside solid Al,
// where the fresh result held it as pure NaCl beside Na(g) (-228233.01 J, 0.044 RT higher): at
// that state's plane the dissolved composition lies on the slope towards the Na corner, and the
// seeds of the metal-rich basins all failed. The G given is what the continuation from T - 40 K
// reached then.
//
// The same at 95.5 and 50 bar: fresh results ended on the gas beside a nearly pure NaCl melt
// (-438805.16 and -424635.73 J, 0.066 and 0.076 RT higher) and at 1053.95 K the continuation from
// T + 150 K on the metal-rich melt beside solid NaCl (-418606.75 J): the melt seeded at what solid
// Al leaves held none of the Na2/ClVa quadruplet that composition needs. The G values are what
// the continuations from T - 150 K reached then.
const LowerState kDissolvedMetalStates[] = {
    {{"dissolved_na_935_k", "salt_metal_quadruplets.dat", 934.96, 23.53, {0.4679, 0.8188, 0.4033}}, -228575.516361},
    {{"dissolved_na_1054_k", "salt_metal_quadruplets.dat", 1053.946575, 95.5071,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -420204.12},
    {{"dissolved_na_1094_k", "salt_metal_quadruplets.dat", 1093.946575, 50.0,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -425328.39},
    {{"dissolved_na_1204_k", "salt_metal_quadruplets.dat", 1203.946575, 95.5071,
      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}},
     -439470.14},
    // At 200 bar, with little Na beyond the Cl, fresh results held the Al-rich metal melt beside
    // solid NaCl (-141585.91 and -143947.44 J, 0.034 and 0.012 RT higher). The balanced start from
    // the melt's NaCl corner ended on the melt as NaCl beside solid Al and Na(g); what solid Al
    // leaves of the totals, taken in the rows of the solver's basis, lies below zero in one row,
    // and clipped there it asked the melt for Al. The G values are what the continuations from
    // T - 40 and T - 150 K reached then.
    {{"dissolved_na_1056_k_200_bar", "salt_metal_quadruplets.dat", 1055.76, 200.0, {0.2147, 1.1292, 0.1901}}, -141882.53},
    {{"dissolved_na_1096_k_200_bar", "salt_metal_quadruplets.dat", 1095.76, 200.0, {0.2147, 1.1292, 0.1901}}, -144055.64},
};

class DissolvedMetalTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(DissolvedMetalTest, FreshHoldsTheNaRichMeltBesideSolidAl)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    expect_salt_rich_melt(c);
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    EXPECT_EQ(result("A", phase_index("GAS")), 0.0);
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, DissolvedMetalTest, ::testing::ValuesIn(kDissolvedMetalStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The same at 95.5 bar, 1053.95 K: the fresh result held the metal-rich melt beside solid NaCl
// (-418606.75 J, 0.18 RT higher); seeded at its NaCl corner the melt ended as pure NaCl beside
// solid Al with the surplus Na in the gas, higher again. The G is what the continuation from
// T + 40 K reached then.
TEST(SaltMeltTest, FreshDissolvesTheSurplusNaBesideSolidAlAtPressure)
{
    const FileState s{"dissolved_na_at_pressure",
                      "salt_metal_quadruplets.dat",
                      1053.946575,
                      95.5071,
                      {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G");
    EXPECT_NEAR(fresh, -420204.12, 0.01);
    expect_general_certificate(s.amounts, s.t);
    EXPECT_GT(result("A", phase_index("SALT")), 0.0);
    ASSERT_GT(result("A", phase_index("Al(s)")), 0.0);
    EXPECT_EQ(result("A", phase_index("NaCl(s)")), 0.0);
    EXPECT_EQ(result("A", phase_index("GAS")), 0.0);
    // Solid Al present: mu_Al is its G from the data-file, -10700 - 28.5 T.
    const std::vector<double> mu = component_potentials(static_cast<int>(s.amounts.size()));
    EXPECT_NEAR(mu[1], -10700.0 - 28.5 * s.t, 1e-6 * kCertificateR * s.t);
    expect_no_phase_below(s, mu, {}, ListedOnce::may_split);
    for (double dt : {-150.0, -40.0, 40.0, 150.0}) {
        EXPECT_NEAR(continued_from(s, dt, 1.0), fresh, 1e-9 * kCertificateR * s.t) << "from T + " << dt;
        expect_general_certificate(s.amounts, s.t);
    }
}

// An enthalpy given at 95.5 bar, that of the plain calculation at each temperature here (the melt
// holding the surplus Na beside solid Al), searched from that temperature and from 150 K either
// side: the trials of the search missed the seeds that reach that basin and settled on the
// metal-rich melt beside solid NaCl, 11 kJ lower in enthalpy, so the search bracketed the jump
// back near 1330 K and found no temperature (711) between about 1004 and 1064 K.
TEST(SaltMeltTest, EnthalpyTargetAtPressureEndsAtThePlainCalculationsTemperature)
{
    for (double t : {993.95, 1004.0, 1030.0, 1053.946575, 1064.0}) {
        const FileState s{"dissolved_na_enthalpy", "salt_metal_quadruplets.dat", t, 95.5071,
                          {0.86971501622475267, 1.4797423686171565, 0.70941716062592652}};
        load_state(s);
        ASSERT_EQ(calculate(), 0);
        const double h = result("H");
        const double g = result("G");
        ASSERT_GT(result("A", phase_index("Al(s)")), 0.0);
        for (double dt : {0.0, -150.0, 150.0}) {
            SCOPED_TRACE(::testing::Message() << t << " K, from T + " << dt << " K");
            load_state(s);
            ASSERT_EQ(set_condition("H", 0, 0, h), 0);
            const double vals[2] = {t + dt, 0.0};
            const std::int32_t zero = 0;
            std::int32_t info = 0;
            TQCE("T", 1, &zero, &zero, vals, &info);
            ASSERT_EQ(info, 0);
            // The heat capacity here is near 7 J/K: 1e-6 of H is 0.04 K.
            EXPECT_NEAR(result("T"), t, 0.05);
            EXPECT_NEAR(result("G"), g, 0.01 + 1e-9 * std::fabs(g));
            expect_general_certificate(s.amounts, result("T"));
        }
    }
}

// Na-Al-Cl amounts on or near the NaCl-AlCl3 join: the melt's basin on the join lies near the
// composition that holds the totals, where no corner start leads. The fresh results held a trace
// of a metal-rich melt beside the solids (-365082.28, -159497.53, -158076.78 and -410912.51 J,
// 0.007-0.18 RT higher); the G given is what the continuation from T + 40 K reached then.
const LowerState kJoinMeltStates[] = {
    {{"join_melt_917_k", "salt_join_dimer_quadruplets.dat", 916.926132, 18.6785,
      {0.45974655114036372, 0.32697510444424965, 1.439902362267502}},
     -365725.418223},
    {{"join_melt_940_k", "salt_join_dimer_quadruplets.dat", 940.018795, 86.7658,
      {0.16666666666666666, 0.16666666666666666, 0.65284049792390297}},
     -159550.804278},
    {{"join_melt_964_k", "salt_join_dimer_quadruplets.dat", 963.700689, 0.581567,
      {0.1555570697208026, 0.19999545750425879, 0.65555706972080252}},
     -158311.704614},
    {{"join_melt_938_k", "salt_join_dimer_quadruplets.dat", 938.142830, 0.0435633,
      {0.74631575705347553, 0.33532797521196839, 1.4949112137910772}},
     -412349.084221},
};

class JoinMeltTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(JoinMeltTest, FreshHoldsTheJoinMeltAndSixContinuationsAgree)
{
    const LowerState& c = GetParam();
    const FileState& s = c.state;
    const double fresh = fresh_certified(c);
    ASSERT_FALSE(std::isnan(fresh));
    // Solid NaCl is never beside the join's melt here.
    EXPECT_EQ(result("A", phase_index("NaCl(s)")), 0.0);
    // The melt is listed once and holds one composition: only the gas and the solids are held
    // against the plane from several starts.
    const std::vector<double> mu = component_potentials(static_cast<int>(s.amounts.size()));
    expect_no_phase_below(s, mu, {}, ListedOnce::may_split);
    expect_continuations_reach(s, fresh);
}

INSTANTIATE_TEST_SUITE_P(SaltJoin, JoinMeltTest, ::testing::ValuesIn(kJoinMeltStates),
                         [](const auto& info) { return std::string(info.param.state.label); });

// A minimum over states can only kink downward: along a fresh sweep the slope may fall at a
// phase change but never rise by more than the smooth change of its neighbours.
struct Sweep {
    const char* label;
    const char* file;
    double p;  // bar
    std::vector<double> amounts;
    double t_first, t_last, step;  // K
    double rise = 0.01;            // the largest slope rise between neighbouring steps, J/K per mol of components
};

const std::vector<Sweep> kSweeps = {
    {"magnetic_liquid", "gas_liquid_magnetic.dat", 0.1695, {0.58, 0.46374, 0.64469}, 290.0, 340.0, 1.0},
    {"oxysulfide_melt_gap", "oxysulfide_melt_gap.dat", 0.1712, {0.99823, 0.53366, 0.40739}, 1436.0, 1476.0, 1.0},
    // The salt melt: the metal-rich branch with solid NaCl below about 842 K, the salt-rich melt
    // with the gas above; both were fresh results far into the other's range.
    {"salt_melt", "salt_metal_quadruplets.dat", 1.0, {1.5, 0.2, 1.0}, 800.0, 900.0, 2.0},
    {"salt_melt_metal_rich", "salt_metal_quadruplets.dat", 1.26349, {1.45767674465202, 0.02805134901632913, 0.8996021883673383},
     990.0, 1050.0, 2.0},
    // The 18-quadruplet melt beside solid A, its composition on the face where every anion is Y:
    // the fresh minimisation fails there and the state comes from a neighbour off the face, whose
    // slow end sat 6.1 J above a continuation at 684-688 K.
    {"three_cation_quadruplets_on_a_face", "three_cation_quadruplets.dat", 0.5835, {1.530, 0.795, 0.781}, 600.0, 800.0, 2.0},
    // The melt alone across the crossing of its two quadruplet basins near 572 K (the kink at 546 K above).
    {"three_cation_quadruplets_melt_alone_thin", "three_cation_quadruplets.dat", 0.0156757,
     {0.21311746397422768, 0.30714689887685664, 0.31727649104430705}, 530.0, 590.0, 4.0},
    // The magnetic liquid at the amounts of its short-minimisation basin above, across 301.2 K.
    {"magnetic_liquid_nickel_rich", "gas_liquid_magnetic.dat", 73.1972,
     {0.098839297009797933, 1.0092525365540765, 1.1464411963894372}, 280.0, 330.0, 2.0},
    // The oxysulfide melt beside its gas, where fresh G stepped down by 0.81 J between 2325.0
    // and 2325.2 K: below, CuO stood at exactly 0 and a term over Cu+Cu+2/O2 with it.
    {"oxysulfide_melt_trace_step", "oxysulfide_melt.dat", 48.4837,
     {0.38180422951190868, 0.57039442155057063, 0.69725732838290122}, 2320.0, 2330.0, 0.1},
    // The copy with its own excess data beside the gas, where a side of a term emptied and filled
    // again as the melt's traces moved: isolated slope rises from 1952 K on (0.9e-3 to 1.2e-3 J/K
    // per mol at 1964, 1984 and 1988 K). Smooth, the slope falls by about 1e-4 J/K per mol a step.
    {"oxysulfide_melt_other_excess_copy", "oxysulfide_melt_other_excess_copy.dat", 5.12635,
     {1.2680045122936607, 1.1414017994832266, 1.381556680849287}, 1950.04, 2000.04, 2.0, 1e-4},
};

// Wide fresh sweeps over the two-basin fixtures at the amounts where kinks were seen.
const std::vector<Sweep> kWideSweeps = {
    {"magnetic_liquid_cold", "gas_liquid_magnetic.dat", 0.1695, {0.58, 0.46374, 0.64469}, 250.0, 700.0, 3.0},
    {"magnetic_liquid_dense", "gas_liquid_magnetic.dat", 6.8579, {0.18268803529959243, 0.6042551127877608, 0.4451409460525213},
     250.0, 700.0, 3.0},
    {"three_cation_quadruplets", "three_cation_quadruplets.dat", 1.0, {0.97082, 1.52453, 1.54466}, 300.0, 1100.0, 5.0},
    {"three_cation_quadruplets_dense", "three_cation_quadruplets.dat", 4.48369,
     {0.4593358999628441, 0.3510290198601908, 0.7532072422226157}, 300.0, 1100.0, 5.0},
    {"oxysulfide_melt_gap", "oxysulfide_melt_gap.dat", 0.12591, {1.4961840815038123, 0.1510299340493965, 0.6766934333412237},
     1100.0, 1900.0, 5.0},
    {"salt_melt", "salt_metal_quadruplets.dat", 1.0, {1.5, 0.2, 1.0}, 700.0, 1700.0, 5.0},
    // The oxysulfide melt's copy on the face of Cu2S and CuO alone (kinks at 2730 K and, at the
    // low pressure, 1685 K, where fresh results left the face that continuations held).
    {"oxysulfide_melt_reciprocal_face", "oxysulfide_melt_gap.dat", 17.62,
     {1.1107913914127066, 0.35435578628615078, 0.31602681706966373}, 2500.0, 3000.0, 5.0},
    {"oxysulfide_melt_reciprocal_face_thin", "oxysulfide_melt_gap.dat", 0.036671,
     {1.1107913914127066, 0.35435578628615078, 0.31602681706966373}, 1640.0, 1740.0, 1.0},
};

// Along a fresh sweep the slope of G never rises between neighbouring steps by more than the
// smooth change of these systems (far less than 0.01 J/K per mol of components, or the sweep's own
// bound).
void expect_no_upward_kink(const Sweep& s)
{
    std::vector<double> g;
    for (double t = s.t_first; t <= s.t_last + 1e-9; t += s.step) {
        load_state({s.label, s.file, t, s.p, s.amounts});
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(s.amounts, t);
        g.push_back(result("G"));
    }
    double total = 0.0;
    for (double b : s.amounts) total += b;
    for (std::size_t i = 2; i < g.size(); ++i) {
        const double before = (g[i - 1] - g[i - 2]) / s.step;
        const double after = (g[i] - g[i - 1]) / s.step;
        EXPECT_LE(after - before, s.rise * total) << "at " << s.t_first + s.step * (i - 1) << " K";
    }
}

class FreshSweepTest : public ::testing::TestWithParam<Sweep> {};

TEST_P(FreshSweepTest, SlopeNeverJumpsUpward) { expect_no_upward_kink(GetParam()); }

// Each fresh result of the sweep is no higher than the continuations from its seeds.
TEST_P(FreshSweepTest, NoSeedReachesALowerState)
{
    const Sweep& s = GetParam();
    for (double t = s.t_first; t <= s.t_last + 1e-9; t += 4.0 * s.step) {
        const FileState state{s.label, s.file, t, s.p, s.amounts};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        const double fresh = result("G");
        const double rt = kCertificateR * t;
        for (const Seed seed : kSixSeeds) {
            const double g = continued_from(state, seed.dt, seed.factor);
            if (std::isnan(g)) continue;
            EXPECT_GE(g, fresh - 1e-6 * rt) << t << " K from T + " << seed.dt << " K, amounts x " << seed.factor;
        }
    }
}

// The 18-quadruplet melt beside solid A at 840-1100 K, where fresh results stood up to 1e-5 RT
// above continuations and continuations up to 5e-6 RT above fresh results: the traces' ratios
// to one another lower the melt where some are absent and others a little larger. Every point
// is certified, and fresh and continued from T +-40 and +-150 K agree to 1e-7 RT. Beside the
// 10 K steps, the points of a 2 K sweep where a minimisation seeded on the face climbed back
// (fresh 7.2e-6 and 7.4e-6 RT above the continuations at 1052 and 1056 K, the continuation from
// 878 K 5.7e-6 RT above fresh at 1028 K).
std::vector<double> trace_face_temperatures()
{
    std::vector<double> t;
    for (double at = 840.0; at <= 1100.0 + 1e-9; at += 10.0) t.push_back(at);
    for (double at : {1028.0, 1052.0, 1056.0}) t.push_back(at);
    return t;
}

TEST(TraceFaceSweep, FreshEqualsItsContinuations)
{
    for (const double t : trace_face_temperatures()) {
        const FileState state{"trace_face", "three_cation_quadruplets.dat", t, 0.5835, {1.530, 0.795, 0.781}};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(state.amounts, t);
        const double fresh = result("G");
        const double rt = kCertificateR * t;
        for (double dt : {-150.0, -40.0, 40.0, 150.0}) {
            const double g = continued_from(state, dt, 1.0);
            ASSERT_FALSE(std::isnan(g)) << t << " K from T + " << dt << " K";
            EXPECT_NEAR(g, fresh, 1e-7 * rt) << t << " K from T + " << dt << " K";
            expect_general_certificate(state.amounts, t);
        }
    }
}

// The oxysulfide melt beside its gas at 1858-1860 K: the Cu+Cu2+/O2 parameters are formed only
// while the Cu2+Cu2+/O2 quadruplet is present, and with it at its balanced fraction near 1e-67
// they lower the melt by about 3e-5 RT per mole. The fresh result held that quadruplet at
// exactly 0 (at 1859 K 0.42 J above the state the continuation from T + 40 K reached, -897714.94
// J): its balanced amount lies at the floor where a minimisation drops a vanishing constituent.
// Fresh and continued agree, certified, and the quadruplet is present.
TEST(TraceRaisedFromZero, FreshAndContinuedKeepTheTrace)
{
    const std::vector<double> b = {0.87164187328581866, 1.4264812883277165, 1.2455484483486763};
    for (const double t : {1858.0, 1859.0, 1860.0}) {
        const FileState state{"trace_raised", "oxysulfide_melt.dat", t, 0.438912, b};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(b, t);
        const double fresh = result("G");
        const std::int32_t melt = phase_index("OXYSULFIDE");
        const int cuo = solver::first_constituent(melt) + constituent_index(melt, "CuO") - 1;
        EXPECT_GT(equilibrium_results.mole_fraction[cuo], 0.0) << t;
        if (t == 1859.0) {
            EXPECT_NEAR(fresh, -897714.94188, 1e-3);
        }
        SCOPED_TRACE(::testing::Message() << t << " K");
        expect_continuations_reach(state, fresh);
    }
    // At 1825 K the order is the reverse: the state where that quadruplet is a mere trace and
    // Cu+Cu2+/O2 rises to 2.5e-7 lies 2.6e-7 RT lower; the fresh result had both near 1e-79, and
    // continuations from every seed reached the lower state.
    {
        const double t = 1825.0;
        const FileState state{"trace_dropped", "oxysulfide_melt.dat", t, 0.438912, b};
        load_state(state);
        ASSERT_EQ(calculate(), 0);
        expect_general_certificate(b, t);
        const double fresh = result("G");
        const std::int32_t melt = phase_index("OXYSULFIDE");
        const int cuo = solver::first_constituent(melt) + constituent_index(melt, "CuO") - 1;
        EXPECT_LT(equilibrium_results.mole_fraction[cuo], 1e-60);
        for (const double dt : {-150.0, -40.0, 40.0, 150.0}) {
            EXPECT_NEAR(continued_from(state, dt, 1.0), fresh, 1e-9 * kCertificateR * t) << "from T + " << dt << " K";
            expect_general_certificate(b, t);
        }
    }
    const FileState at{"trace_raised", "oxysulfide_melt.dat", 1859.0, 0.438912, b};
    load_state(at);
    ASSERT_EQ(calculate(), 0);
    expect_no_phase_below(at, component_potentials(3));
}

// Traces the refresh let slide: two quadruplets with no amount whose ratio switches a parameter
// on hold each other's fractions down together (to 1e-228 and below), and the state stops short
// of the one where a trace is absent and the other at its balanced amount. The oxysulfide melt at
// 1700-1730 K: fresh results held CuO and its partner at 1e-228, 4.6e-8 to 7.1e-8 RT above the
// state with CuO absent and the partner at 5e-8 that continuations reached. The three-cation melt
// at 800 K: three quadruplets at 1e-317 held down by a fourth at 1e-10; without it they rise to
// 3.4e-11, 1.09e-6 RT lower (reached from the amounts times 3). Fresh equals every continuation.
constexpr const char* kAbsentCopy = "../../bench/data/speed_quadruplet_melt_absent_copy.dat";

struct SlidingCase {
    FileState state;
    bool cuo_absent;  // the oxysulfide melt's lower state holds CuO at most as a trace below 1e-60
    double g = std::nan("");  // J, the lower state the continuation reached, where given
};

const SlidingCase kSliding[] = {
    {{"oxysulfide_1700_k", "oxysulfide_melt.dat", 1700.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    {{"oxysulfide_1705_k", "oxysulfide_melt.dat", 1705.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    {{"oxysulfide_1710_k", "oxysulfide_melt.dat", 1710.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    {{"oxysulfide_1715_k", "oxysulfide_melt.dat", 1715.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    {{"oxysulfide_1720_k", "oxysulfide_melt.dat", 1720.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    {{"oxysulfide_1730_k", "oxysulfide_melt.dat", 1730.0, 0.438912, {0.87164187328581866, 1.4264812883277165, 1.2455484483486763}}, true},
    // With BX at 0 the A,B/X term grouping C/X used to switch off (AX and CX then entered near
    // 1e-13, -165048.48762 J at 800 K); it is continuous there now, and BX holds a trace.
    {{"three_cation_800_k", "three_cation_quadruplets.dat", 800.0, 0.5835, {1.530, 0.795, 0.781}}, false, -165048.48581},
    // The same melt at 600-770 K, where the switch at BX = 0 left fresh results 7.7e-9 RT (600 K)
    // to 6.2e-7 RT (770 K) above the face continuations from a third of the amounts reached.
    {{"three_cation_600_k", "three_cation_quadruplets.dat", 600.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    // At 615 K the fresh minimisation ends short of the balance and the state comes in from a
    // neighbour beside the face: the neighbour reached the lower state, the way in slid back to AX
    // and CX held out, 1.27e-8 RT above what every continuation reached.
    {{"three_cation_615_k", "three_cation_quadruplets.dat", 615.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_630_k", "three_cation_quadruplets.dat", 630.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_655_k", "three_cation_quadruplets.dat", 655.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_685_k", "three_cation_quadruplets.dat", 685.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    // At 690-750 K the minimisation seeded without BX ends slow: AX and CX, near 4e-12 and held
    // there by terms that move steeply against each other, swing at every step, and the halved
    // step weight left the traces near 1e-6 some 1e-2 RT short of the plane (fresh 1.1e-9 to
    // 1.7e-9 RT above a continuation from the amounts times 3 or T +- 40 K).
    {{"three_cation_690_k", "three_cation_quadruplets.dat", 690.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_730_k", "three_cation_quadruplets.dat", 730.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_750_k", "three_cation_quadruplets.dat", 750.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_760_k", "three_cation_quadruplets.dat", 760.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    {{"three_cation_770_k", "three_cation_quadruplets.dat", 770.0, 0.5835, {1.530, 0.795, 0.781}}, false},
    // The salt melt beside the gas, its NaCl corner a basin that pulls only from the exact face:
    // continued from T + 40 K, where the gas alone holds everything, the short continuation left
    // no budget for the corners and stayed with the gas alone, 0.062 RT (1560 K) and 0.017 RT
    // (1580 K) above the fresh gas with NaCl melt.
    {{"salt_melt_1560_k", "salt_metal_quadruplets.dat", 1560.0, 1.0, {1.5, 0.2, 1.0}}, false},
    {{"salt_melt_1580_k", "salt_metal_quadruplets.dat", 1580.0, 1.0, {1.5, 0.2, 1.0}}, false},
    // Above 1600 K the gas holds everything, AlCl3(g) at about 1e-8 of it: the minimiser dropped it
    // below its floor (1e-7 of AlCl(g), the largest Al carrier) on one path and kept it on another,
    // fresh and continued 1.9e-8 to 2.1e-8 RT apart either way.
    {{"salt_gas_1600_k", "salt_metal_quadruplets.dat", 1600.0, 1.0, {1.5, 0.2, 1.0}}, false},
    {{"salt_gas_1610_k", "salt_metal_quadruplets.dat", 1610.0, 1.0, {1.5, 0.2, 1.0}}, false},
    {{"salt_gas_1624_k", "salt_metal_quadruplets.dat", 1624.0, 1.0, {1.5, 0.2, 1.0}}, false},
    {{"salt_gas_1630_k", "salt_metal_quadruplets.dat", 1630.0, 1.0, {1.5, 0.2, 1.0}}, false},
    {{"salt_gas_1640_k", "salt_metal_quadruplets.dat", 1640.0, 1.0, {1.5, 0.2, 1.0}}, false},
    // The magnetic liquid holds its FeNi associate near 2e-8 to 6e-8 mol, under the minimiser's
    // floor: fresh results dropped it and stood 2e-8 to 6e-8 RT above continuations that kept it
    // (the Fe-Ni join, Cr absent, among them).
    {{"magnetic_liquid_associate_2239_k", "gas_liquid_magnetic.dat", 2238.577573, 1.20848,
      {0.81356136351171449, 1.2153698957907064, 0.93647444891689502}}, false},
    {{"magnetic_liquid_associate_beside_ideal", "gas_liquid_magnetic.dat", 1655.550663, 4.67167,
      {0.86853420579490992, 1.0234331751278649, 0.57827900510076569}}, false},
    {{"magnetic_liquid_associate_fe_ni_join", "gas_liquid_magnetic.dat", 2307.707485, 2.6255, {1.0, 1.0, 0.0}}, false},
    {{"magnetic_liquid_associate_2043_k", "gas_liquid_magnetic.dat", 2042.601025, 0.171348,
      {0.8360535833504118, 1.2234202476425569, 0.61488009617828432}}, false},
    // The oxysulfide melt beside its copy: two quadruplets with no amount held each other near
    // 1e-101, where a term switched on by a trace left the phase off the plane, 4.6e-7 RT above
    // the state continued from T + 40 K; the other points of a random sweep, 4e-8 to 1.8e-7 RT
    // apart, likewise. With the terms continuous where a side empties, fresh and continued agree.
    {{"copy_pair_1724_k", kAbsentCopy, 1724.558491, 6.00993, {0.95961894413686266, 1.4994545191722475, 1.2498348640022909}},
     false, -860793.8219},
    {{"copy_pair_1812_k", kAbsentCopy, 1812.162412, 3.48791, {1.3693720719461198, 1.1477010638063161, 1.3925915975379717}}, false},
    {{"copy_pair_1861_k", kAbsentCopy, 1861.487529, 0.414838, {0.44441943653543697, 1.4627691529339233, 1.2154406162758327}}, false},
    {{"copy_pair_2148_k", kAbsentCopy, 2148.089713, 1.91649, {0.23689749689657563, 0.35807294670174755, 0.67974877460564598}}, false},
    {{"copy_pair_2224_k", kAbsentCopy, 2224.221422, 7.56972, {0.26502000465700382, 0.70869649021555503, 0.97238660832510404}}, false},
    {{"copy_pair_2496_k", kAbsentCopy, 2496.469017, 9.08014, {0.18109111560854227, 0.10348063749059558, 1.4567266531743732}}, false},
};

class SlidingTraces : public ::testing::TestWithParam<SlidingCase> {};

TEST_P(SlidingTraces, FreshEqualsEveryContinuation)
{
    const SlidingCase& c = GetParam();
    const FileState& state = c.state;
    load_state(state);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(state.amounts, state.t);
    const double fresh = result("G");
    if (!std::isnan(c.g)) {
        EXPECT_NEAR(fresh, c.g, 1e-4);
    }
    if (c.cuo_absent) {
        const std::int32_t melt = phase_index("OXYSULFIDE");
        const int cuo = solver::first_constituent(melt) + constituent_index(melt, "CuO") - 1;
        EXPECT_LT(equilibrium_results.mole_fraction[cuo], 1e-60);
    }
    expect_continuations_reach(state, fresh);
}

INSTANTIATE_TEST_SUITE_P(HeldDown, SlidingTraces, ::testing::ValuesIn(kSliding),
                         [](const auto& info) { return std::string(info.param.state.label); });

// The magnetic liquid's Fe-Ni basin beside the ideal liquid, where the fresh results stood on one
// liquid alone (with Fe(s) at 466.7 K), 0.005 to 0.27 RT above the state the continuation from
// the seed named reached, whose G is given: after a minimisation of a few steps the search screened
// each start by one pass and stopped (301.2 K and the copy far above), or every start's plain passes
// swung past the basin (268.5 K), or the seeds of the first probes swung until no evaluations were
// left for the next (260.5 K).
const std::vector<LowerState> kMagneticBasins = {
    {{"short_minimisation", "gas_liquid_magnetic.dat", 301.207758, 73.1972,
      {0.098839297009797933, 1.0092525365540765, 1.1464411963894372}},
     -12634.2484},  // from T + 40 K
    {{"swinging_passes", "gas_liquid_magnetic.dat", 268.483449, 0.0101612,
      {0.099722230116629285, 0.69980335243264935, 1.1623224578374105}},
     -9901.7187},  // from T - 150 K
    {{"short_minimisation_cold", "gas_liquid_magnetic.dat", 251.908299, 0.0208663,
      {0.28781334845572365, 0.82169149879308756, 1.3520228521001156}},
     -14104.8132},  // from T + 40 K
    {{"ideal_liquid_alone", "gas_liquid_magnetic_after_a_copy_far_above.dat", 521.259736, 57.0999,
      {0.42515784842145882, 1.2870800596116914, 1.0758356126909199}},
     -38202.5829},  // from T + 40 K
    {{"ideal_liquid_with_iron", "gas_liquid_magnetic_after_a_copy_far_above.dat", 466.703406, 61.7051,
      {0.82503106912370272, 0.53109955013959453, 0.5418922088154724}},
     -23316.7626},  // from T - 40 K
    // The magnetic liquid Fe-rich beside the Cr-rich ideal liquid and Fe(s): the balanced starts of
    // the first probes swung to the end of the search's budget, the last one's reached the state
    // (the swing itself below, SeedsInsideTheSpinodalSettle).
    {{"seeds_swing_to_the_budget_end", "gas_liquid_magnetic_after_a_copy_far_above.dat", 260.50, 11.35,
      {1.2363542629070081, 0.14755722677402017, 0.27961005724324361}},
     -11608.9633},  // from T - 40 K
};

class MagneticBasinTest : public ::testing::TestWithParam<LowerState> {};

TEST_P(MagneticBasinTest, FreshHoldsTheBasinAndEveryContinuationAgrees)
{
    expect_fresh_holds(GetParam(), {"LIQUID", "IDEAL_LIQUID"});
}

INSTANTIATE_TEST_SUITE_P(MagneticLiquid, MagneticBasinTest, ::testing::ValuesIn(kMagneticBasins),
                         [](const auto& info) { return std::string(info.param.state.label); });

// Inside the magnetic liquid's spinodal the plain steps leave the stationary point of an
// assemblage by a growing share each, while the mixing of the last steps led back to it: seeded
// starts swung between the two for 24,000 steps each, and the call spent the search's whole
// budget (102,357 evaluations; 685 once mixed steps that go up G are not taken). The state is
// the one a continuation from T - 40 K reaches.
TEST(MagneticLiquid, SeedsInsideTheSpinodalSettle)
{
    const FileState s{"seeds_inside_the_spinodal", "gas_liquid_magnetic_after_a_copy_far_above.dat", 260.50, 11.35,
                      {1.2363542629070081, 0.14755722677402017, 0.27961005724324361}};
    load_state(s);
    const std::uint64_t first = solution_evaluations;
    ASSERT_EQ(calculate(), 0);
    const std::uint64_t total = solution_evaluations - first;
    EXPECT_NEAR(result("G"), -11608.9633, 0.01);
    expect_general_certificate(s.amounts, s.t);
    EXPECT_LT(total, 10000U);
    expect_continuations_reach(s, result("G"));
}

// The salt system's gas alone at 1600-1640 K: AlCl3(g) holds the amount the component potentials
// imply, x = exp((mu_Al + 3 mu_Cl - G)/RT) at 1 bar from the data-file's G = -600000 - 300 T J/mol
// (near 2e-8 mol), not 0. (Cl2, near 2e-14 mol, lies below the traces worth taking up again.)
TEST(DroppedTraces, IdealGasHoldsTheAmountThePotentialsImply)
{
    for (const double t : {1600.0, 1610.0, 1624.0, 1640.0}) {
        const FileState state{"salt_gas", "salt_metal_quadruplets.dat", t, 1.0, {1.5, 0.2, 1.0}};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(state.amounts, t);
        const std::int32_t gas = phase_index("GAS");
        const double n_gas = result("A", gas, 0);
        EXPECT_NEAR(n_gas, 1.7, 1e-12) << t;
        const std::vector<double> mu = component_potentials(3);
        const double expected = n_gas * std::exp((mu[1] + 3.0 * mu[2] - g_form(t, -600000.0, -300.0)) / (kCertificateR * t));
        EXPECT_GT(expected, 1e-8) << t;
        EXPECT_NEAR(result("A", gas, constituent_index(gas, "AlCl3(g)")), expected, 1e-6 * expected) << t;
    }
}

// The oxysulfide melt (a quadruplet phase, which the polish does not take) beside a gas of O2, S2
// and SO2, at 17.2671 bar: S2 lies near 2e-8 mol, below the minimiser's floor beside the melt's
// sulphur. Fresh results dropped it and stood its own amount (in RT) above continuations that
// kept it, 9e-9 RT at 1550 K to 2.9e-8 RT at 1650 K. Fresh now holds x(S2) = exp((2 mu_S - G)/RT)/P
// from the data-file's G = -250 T J/mol, and equals every continuation.
TEST(DroppedTraces, GasBesideAQuadrupletMeltHoldsItsTrace)
{
    for (const double t : {1550.0, 1580.0, 1600.0, 1624.046391, 1650.0}) {
        const FileState state{"melt_beside_gas", "oxysulfide_melt_lowered_member_copy.dat", t, 17.2671,
                              {1.1794983451981291, 0.57435609382631925, 0.30724522700074486}};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(state.amounts, t);
        const double fresh = result("G");
        const std::int32_t gas = phase_index("GAS");
        const double n_gas = result("A", gas, 0);
        const std::vector<double> mu = component_potentials(3);
        const double rt = kCertificateR * t;
        const double expected = n_gas * std::exp((2.0 * mu[2] - g_form(t, 0.0, -250.0)) / rt) / state.p;
        EXPECT_GT(expected, 5e-9) << t;
        EXPECT_NEAR(result("A", gas, constituent_index(gas, "S2")), expected, 1e-6 * expected) << t;
        SCOPED_TRACE(::testing::Message() << t << " K");
        expect_continuations_reach(state, fresh);
    }
}

// Fresh and every continuation agree within 1e-9 RT across the salt melt's disappearance into the
// gas, every 2 K over 1550-1700 K, each state certified.
TEST(DroppedTraces, SaltSweepFreshEqualsEveryContinuation)
{
    for (int i = 0; i <= 75; ++i) {
        const double t = 1550.0 + 2.0 * i;
        const FileState state{"salt_sweep", "salt_metal_quadruplets.dat", t, 1.0, {1.5, 0.2, 1.0}};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(state.amounts, t);
        const double fresh = result("G");
        SCOPED_TRACE(::testing::Message() << t << " K");
        expect_continuations_reach(state, fresh);
    }
}

// The three-cation melt at 600-770 K, fresh and continued from a third of the amounts: AX, CX
// and BX all hold traces; BX at exactly 0 was the face where the A,B/X term switched off.
TEST(SlidingTraces, ThreeCationMeltHoldsAxCxAndBx)
{
    for (const double t : {630.0, 685.0, 770.0}) {
        const FileState state{"three_cation_face", "three_cation_quadruplets.dat", t, 0.5835, {1.530, 0.795, 0.781}};
        // The reported amounts are of the end members; the quadruplets' fractions are the
        // solver's, in its own numbering of the phases (the melt is the one of 18 constituents).
        const auto expect_face = [&](const char* how) {
            const std::int32_t melt = phase_index("MELT");
            int first = 0;
            for (int q = 1; q <= 3; ++q) first = solver::last_constituent(q) - solver::first_constituent(q) == 17 ? solver::first_constituent(q) : first;
            ASSERT_GT(first, 0);
            const auto x = [&](const char* name) { return equilibrium_results.mole_fraction[first + constituent_index(melt, name) - 1]; };
            EXPECT_GT(x("AX"), 0.0) << t << " K " << how;
            EXPECT_GT(x("CX"), 0.0) << t << " K " << how;
            EXPECT_GT(x("BX"), 0.0) << t << " K " << how;
        };
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        expect_general_certificate(state.amounts, t);
        expect_face("fresh");
        ASSERT_FALSE(std::isnan(continued_from(state, 0.0, 1.0 / 3.0))) << t;
        expect_general_certificate(state.amounts, t);
        expect_face("continued");
    }
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, FreshSweepTest, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.label); });

// The same copy at 0.036671 bar: the state with one copy on the face lies below the one with both
// inside by 2.3e-5 RT at 1745 K and 1.2e-5 RT at 1755 K. From 1749.5 K its probe, beside the
// present copy, promised less than the slack margin of a present composition (5.3e-5 deep times
// 0.333 mol against 1.78e-5), and fresh results left the face that continuations from T - 40 K
// held (dG/dT jumped up at 1749.25 K); below it, continuations from T + 40 K stayed inside, their
// budget spent before the corners.
// Near 1765.4 K the face state and the state with the copy inside cross, their compositions 0.004
// apart. Fresh results took the inside state from 1762.5 K (up to 3.2e-6 RT above the face state,
// dG/dT up by 0.19 J/K at 1762.25 K): the face's composition, 4.5e-6 below the plane at the passes'
// floor, was taken for the slack of the present one. Continuations from T - 40 K kept the face up
// to 1767.5 K (up to 2.5e-6 RT above the inside state): the search's passes towards the inside
// state stopped 5.1e-6 short of the plane.
const std::vector<Sweep> kThinFaceSweeps = {
    {"oxysulfide_melt_reciprocal_face_thin_fine", "oxysulfide_melt_gap.dat", 0.036671,
     {1.1107913914127066, 0.35435578628615078, 0.31602681706966373}, 1745.0, 1755.0, 0.25},
    {"oxysulfide_melt_reciprocal_face_thin_fine_crossing", "oxysulfide_melt_gap.dat", 0.036671,
     {1.1107913914127066, 0.35435578628615078, 0.31602681706966373}, 1755.0, 1775.0, 0.25},
};

class ReciprocalFaceThinTest : public ::testing::TestWithParam<Sweep> {};

TEST_P(ReciprocalFaceThinTest, FreshSweepHoldsTheLowerStateAndItsContinuationsAgree)
{
    const Sweep& sweep = GetParam();
    expect_no_upward_kink(sweep);
    for (double t = sweep.t_first; t <= sweep.t_last + 1e-9; t += sweep.step) {
        const FileState state{sweep.label, sweep.file, t, sweep.p, sweep.amounts};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        const double fresh = result("G");
        const double rt = kCertificateR * t;
        for (double dt : {-40.0, 40.0}) {
            const double g = continued_from(state, dt, 1.0);
            ASSERT_FALSE(std::isnan(g)) << t << " K from T + " << dt << " K";
            EXPECT_NEAR(g, fresh, 1e-9 * rt) << t << " K from T + " << dt << " K";
            expect_general_certificate(state.amounts, t);
        }
    }
    // No phase below the plane at the middle of the sweep (1765 K is next to the crossing).
    const FileState middle{sweep.label, sweep.file, 0.5 * (sweep.t_first + sweep.t_last), sweep.p, sweep.amounts};
    load_state(middle);
    ASSERT_EQ(calculate(), 0);
    expect_no_phase_below(middle, component_potentials(static_cast<int>(middle.amounts.size())));
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, ReciprocalFaceThinTest, ::testing::ValuesIn(kThinFaceSweeps),
                         [](const auto& info) { return std::string(info.param.label); });

class WideSweepTest : public ::testing::TestWithParam<Sweep> {};

TEST_P(WideSweepTest, SlopeNeverJumpsUpward) { expect_no_upward_kink(GetParam()); }

INSTANTIATE_TEST_SUITE_P(TwoBasins, WideSweepTest, ::testing::ValuesIn(kWideSweeps),
                         [](const auto& info) { return std::string(info.param.label); });

// Random fresh temperature sweeps over the magnetic liquid beside the ideal one: pressures over
// two decades, amounts inside the composition space and on its faces (a component at 0, one
// element alone, Fe:Ni at the associate's 1:1). Along each sweep dG/dT never jumps upward, and
// no continuation from T +-40 or +-150 K reaches a state of lower G than the fresh result.
std::vector<double> random_amounts(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<double> amount(0.05, 2.0);
    std::vector<double> b = {amount(rng), amount(rng), amount(rng)};
    std::uniform_int_distribution<int> component(0, 2);
    switch (kind) {
        case 1: b[static_cast<std::size_t>(component(rng))] = 0.0; break;
        case 2: {
            const auto keep = static_cast<std::size_t>(component(rng));
            for (std::size_t k = 0; k < b.size(); ++k) b[k] = k == keep ? b[k] : 0.0;
            break;
        }
        case 3: b[1] = b[0]; break;
        case 4: b[1] = b[0], b[2] = 0.0; break;
        default: break;
    }
    return b;
}

struct RandomSweep {
    double p;
    std::vector<double> b;
};

// The 30 sweeps' pressures and amounts, drawn in one sequence; each sweep is a case of its own,
// so that the cases run side by side.
const std::vector<RandomSweep>& random_magnetic_sweeps()
{
    static const std::vector<RandomSweep> sweeps = [] {
        std::mt19937 rng(4343);
        std::uniform_real_distribution<double> ln_p(std::log(0.1), std::log(10.0));
        std::uniform_int_distribution<int> kind(0, 4);
        std::vector<RandomSweep> drawn;
        for (int sweep = 0; sweep < 30; ++sweep) {
            const double p = std::exp(ln_p(rng));
            const std::vector<double> b = random_amounts(rng, kind(rng));
            drawn.push_back({p, b});
        }
        return drawn;
    }();
    return sweeps;
}

class RandomMagneticSweeps : public ::testing::TestWithParam<int> {};

TEST_P(RandomMagneticSweeps, FreshSweepsHoldTheLowestState)
{
    const RandomSweep& drawn = random_magnetic_sweeps()[GetParam()];
    const double p = drawn.p;
    const std::vector<double>& b = drawn.b;
    const Sweep s{"random", "gas_liquid_magnetic.dat", p, b, 300.0, 700.0, 4.0};
    SCOPED_TRACE(::testing::Message() << "sweep " << GetParam() << " at " << p << " bar, amounts " << b[0] << " " << b[1]
                                      << " " << b[2]);
    expect_no_upward_kink(s);
    for (double t = s.t_first; t <= s.t_last + 1e-9; t += s.step) {
        const FileState state{s.label, s.file, t, p, b};
        load_state(state);
        ASSERT_EQ(calculate(), 0) << t;
        const double fresh = result("G");
        for (double dt : {-40.0, 40.0, -150.0, 150.0}) {
            const double g = continued_from(state, dt, 1.0);
            if (std::isnan(g)) continue;
            EXPECT_GE(g, fresh - 1e-6 * kCertificateR * t) << t << " K from T + " << dt << " K";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, RandomMagneticSweeps, ::testing::Range(0, 30));

// A given volume on the quadruplet melt with solid A eliminated: every trial of the pressure
// search leaves the melt below the plane at compositions no single composition of it holds, so
// the seeds and the fresh neighbours lead nowhere, trial after trial (the search spent 3.9 times
// the evaluations of everything else in the call, 12.2 million in all). The calculation fails as
// it did, and the searches spend no more than their allowance: a floor per search and as much as
// the rest of the call spent. The rest itself stays small: the present melt's supersaturated
// quadruplets sit at the amount cap, and their refresh once ran every iteration to its pass limit
// (2.5 million evaluations outside the searches; about 0.2 million when the capped amounts count
// as standing still).
TEST(SearchBudget, FutileSeedsAtEveryTrialStayWithinTheCallsOwnCost)
{
    start_clean();
    ASSERT_EQ(read_ascii("three_cation_quadruplets.dat"), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 319.09375), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 0.0029253698885440826), 0);
    ASSERT_EQ(set_condition("IA", 1, 17, 23.84490966796875), 0);
    const std::int32_t solid = 2;
    std::int32_t info = 0;
    TQCSP(&solid, "EL", 2, &info);
    ASSERT_EQ(info, 0);
    const std::uint64_t first = solution_evaluations;
    EXPECT_EQ(calculate(), 711);
    const std::uint64_t total = solution_evaluations - first;
    const std::uint64_t search = snapshot_work.search_evaluations;
    ASSERT_LE(search, total);
    const std::uint64_t rest = total - search;
    const std::uint64_t searches = snapshot_work.searches;
    EXPECT_GT(searches, 1U);
    // The floor per search; a search's last pass may run a few evaluations past its end.
    EXPECT_LE(search, 100000 * searches + rest + 1000) << "search " << search << " of " << total;
    EXPECT_LT(rest, 500000U) << "search " << search << " of " << total;
}

// A given potential of solid A held through the seeds, fresh and continued from the equilibrium
// of the same amounts without the potential. The seeds' minimisations used to take the amount the
// potential supplied at the last completion as the potential itself: the three-cation melt held
// -5.8 kJ instead of -121.8 kJ and its continuation failed; the salt join held -12.5 kJ instead
// of -98.6 kJ. Both must agree, hold the potential and pass the certificate with the amount of A
// it supplied.
struct GivenPotentialCase {
    FileState state;
    double given;         // J, mu of A(s), phase 3
    int melt_quadruplet;  // an incoming amount of this melt constituent too, where not 0
    double melt_amount;
};

const std::vector<GivenPotentialCase> kGivenPotentialCases = {
    {{"three_cation_melt_915_k",
      "three_cation_quadruplets_after_a_phase_far_above.dat",
      0x1.c9c13970a4a92p+9,
      1.0,
      {0x1.ecfd6bc8f82d3p-1, 0x1.302943707d2dp-5, 0.0}},
     -0x1.dbd41b6ab73f4p+16,
     15,
     0x1.73ddc8a03ef63p-1},
    {{"salt_join_1500_k", "salt_join_dimer_quadruplets.dat", 1500.0, 1.0, {0x1.784dc27c1092ep+0, 0x1.5cea650fcfcfcp-1, 1.0}},
     -0x1.8133fdb51008fp+16,
     0,
     0.0},
};

TEST(GivenPotentialSeeds, FreshAndContinuedHoldThePotentialOfSolidA)
{
    for (const GivenPotentialCase& c : kGivenPotentialCases) {
        const FileState& s = c.state;
        double g_fresh = 0.0;
        for (const bool continued : {false, true}) {
            SCOPED_TRACE(::testing::Message() << s.label << (continued ? " continued" : " fresh"));
            load_state(s);
            if (c.melt_quadruplet != 0) ASSERT_EQ(set_condition("IA", 2, c.melt_quadruplet, c.melt_amount), 0);
            if (continued) ASSERT_EQ(calculate(), 0);
            ASSERT_EQ(set_condition("MU", 3, 1, c.given), 0);
            ASSERT_EQ(calculate(continued), 0);
            EXPECT_NEAR(result("MU", 3, 1), c.given, 1e-6 * std::fabs(c.given));
            std::vector<double> incoming;
            for (std::int32_t k = 1; k <= 3; ++k) incoming.push_back(result("IA", 0, k));
            expect_general_certificate(incoming, s.t);
            FileState at = s;
            at.amounts = incoming;
            const std::vector<double> mu = component_potentials(3);
            expect_no_phase_below(at, mu);
            const double g = std::inner_product(incoming.begin(), incoming.end(), mu.begin(), 0.0);
            if (!continued) {
                g_fresh = g;
            } else {
                EXPECT_NEAR(g, g_fresh, 1e-7 * kCertificateR * s.t);
            }
        }
    }
}

}  // namespace
}  // namespace qv::testing
