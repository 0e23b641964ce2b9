// Targets, maps and given volumes on mixture phases whose Gibbs surface has two basins report
// states of the lower basin: a target's state and a map's boundary state have the Gibbs energy
// of a fresh calculation at the value they report, which no continuation from a neighbouring
// temperature beats, and a target reached from either side agrees; a given volume's state is
// the equilibrium at the pressure it reports. The cases are ones where the trials of these
// searches used to settle in the upper basin.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

// How far from the lowest state a reported state may lie (RT per mole of the system): far below
// the 0.001 to 12 RT by which the upper basin's states lay above it.
constexpr double kSameState = 1e-5;

double total_amount(const std::vector<double>& b)
{
    double n = 0.0;
    for (double x : b) n += x;
    return std::max(n, 1.0);
}

std::int32_t target_calculation(const std::string& variable, double start)
{
    const double vals[2] = {start, 0.0};
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    TQCE(variable.data(), static_cast<std::int64_t>(variable.size()), &zero, &zero, vals, &info);
    return info;
}

// G of a fresh equilibrium at the state's conditions, or NaN when it fails.
double fresh_g(const FileState& s)
{
    load_state(s);
    return calculate() == 0 ? result("G") : std::nan("");
}

// The lowest G that continuations from T +-40 and +-150 K reach at the state's conditions.
double lowest_continued_g(const FileState& s)
{
    double lowest = std::nan("");
    for (double dt : {-150.0, -40.0, 40.0, 150.0}) {
        if (s.t + dt < 250.0) continue;
        load_state(s);
        EXPECT_EQ(set_condition("T", 0, 0, s.t + dt), 0);
        if (calculate() != 0) continue;
        EXPECT_EQ(set_condition("T", 0, 0, s.t), 0);
        if (calculate(true) != 0) continue;
        const double g = result("G");
        if (!(g >= lowest)) lowest = g;
    }
    return lowest;
}

// The state a search reported (T, P and G read from its results, the certificate checked on it)
// against the lowest state at the same conditions: a fresh calculation there reaches the same G,
// and no continuation from a neighbour lies lower.
void expect_lowest_state(const FileState& at, double g)
{
    const double margin = kSameState * kCertificateR * at.t * total_amount(at.amounts);
    const double fresh = fresh_g(at);
    ASSERT_FALSE(std::isnan(fresh));
    EXPECT_NEAR(g, fresh, margin) << "the fresh state at " << at.t << " K, " << at.p << " bar";
    EXPECT_GE(lowest_continued_g(at), g - margin) << "a continuation at " << at.t << " K";
}

// A pure phase that forms at a temperature: found from a start below and above and from the
// first start of the case, one temperature, at the lowest state there. The first start used to
// end at the temperature where the phase forms beside the upper basin's melt (2 RT above).
struct Formation {
    const char* label;
    const char* file;
    const char* phase;
    double start;  // K
    double p;      // bar
    std::vector<double> amounts;
    // Searched again from 60 K on each side of the temperature found, or only from below where
    // the phase is present above and its activity is 1 to rounding all the way (a fading
    // ordering): a start there forms nothing.
    bool from_either_side = true;
};

const std::vector<Formation> kFormations = {
    {"al_beside_salt_melt",
     "salt_metal_quadruplets.dat",
     "Al(s)",
     740.132136,
     1.33613947,
     {0.885651245, 0.382228943, 1.10068989}},
    {"nacl_beside_salt_melt",
     "salt_metal_quadruplets.dat",
     "NaCl(s)",
     1052.031228,
     2.00013372,
     {1.00050752, 1.28787348, 0.417274887}},
    {"nacl_from_the_melt",
     "salt_metal_quadruplets.dat",
     "NaCl(s)",
     1213.324803,
     0.586269533,
     {0.898491227, 1.40821186, 1.52651323}},
    // On the exact Cu2S face the compound alone leaves Cu unset and the melt takes no surplus Cu:
    // held out, Cu(s) could not form below the compound's melting and stood at activity 6.8e6
    // above it, and the target ended there, 2 K above where the plain state gains Cu(s), at a
    // state 15.5 J above the fresh one.
    {"cu_on_the_cu2s_face", "oxysulfide_melt.dat", "Cu(s)", 989.253001, 15.0690822, {2.0, 0.0, 1.0}},
    // The ordered bcc alone averages to the incoming composition, where the disordered bcc's
    // start fractions sit too: taken as formed by that likeness at the first trial, the target
    // ended at its start, 830 K, at activity 0.94. It forms where the ordering vanishes.
    {"disordered_bcc_where_ordering_vanishes",
     "order_disorder.dat",
     "BCC_A2",
     830.212348,
     37.1245379634,
     {0.130456131915, 0.370147666707},
     false},
    // Iron alone: the substitutional phase gives way to the spinel at 513.53 K. The end check's
    // full solve, its rows in the basis of a constituent of 3 units per mol Fe, read its energy
    // from the component potentials the result step left (3 times too low) and refused the end
    // with INFO 711. The spinel holds the iron above, so only a start below forms it.
    {"spinel_from_substitutional_iron", "sublattices.dat", "SPINEL", 823.76, 2.14135, {1.0, 0.0, 0.0}, false},
};

class FormationTargetTest : public ::testing::TestWithParam<Formation> {};

TEST_P(FormationTargetTest, OneTemperatureFromEitherSideAtTheLowestState)
{
    const Formation& c = GetParam();
    const auto formation_from = [&](double start, double& t, double& g) {
        load_state({c.label, c.file, start, c.p, c.amounts});
        ASSERT_EQ(set_condition("A", phase_index(c.phase), 0, 0.0), 0);
        ASSERT_EQ(target_calculation("T", start), 0) << "from " << start << " K";
        t = result("T");
        g = result("G");
        expect_general_certificate(c.amounts, t);
        EXPECT_NEAR(result("AC", phase_index(c.phase), 0), 1.0, 1e-5);
    };
    double t = 0.0;
    double g = 0.0;
    formation_from(c.start, t, g);
    expect_lowest_state({c.label, c.file, t, c.p, c.amounts}, g);
    // The plain equilibrium at the temperature found holds the phase at activity 1, and one
    // kelvin to one side lacks it.
    const auto plain_phase = [&](double at, const char* option) {
        load_state({c.label, c.file, at, c.p, c.amounts});
        return calculate() == 0 ? result(option, phase_index(c.phase)) : std::nan("");
    };
    EXPECT_NEAR(plain_phase(t, "AC"), 1.0, 1e-5) << "at " << t << " K";
    EXPECT_FALSE(plain_phase(t - 1.0, "A") > 0.0 && plain_phase(t + 1.0, "A") > 0.0) << "at " << t << " K";
    for (double side : {-60.0, 60.0}) {
        if (side > 0.0 && !c.from_either_side) continue;
        double t_side = 0.0;
        double g_side = 0.0;
        formation_from(t + side, t_side, g_side);
        EXPECT_NEAR(t_side, t, 1e-3 * t) << "from " << t + side << " K";
    }
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, FormationTargetTest, ::testing::ValuesIn(kFormations),
                         [](const auto& info) { return std::string(info.param.label); });

// Formation targets met only by states of the upper basin: the two-basin phase itself (its
// trials measure it from the composition it last had, so where the lowest state holds it
// already the target is not met, INFO 711), and Al(s), which the lowest state holds up to about
// 1510 K and loses there at once (0.95 mol to none, as the gas and the salt-rich melt take over):
// no temperature forms it at activity 1 with no amount, and the search ends on its iteration
// limit (INFO 707). Met, the target is met at the lowest state. These ended 0.003 to 2.1 RT
// above it with INFO 0.
const std::vector<Formation> kMixtureFormations = {
    {"al_lost_at_once", "salt_metal_quadruplets.dat", "Al(s)", 1359.801191, 1.45896943, {0.844760463, 1.54765765, 1.42993736}},
    {"ideal_liquid_dilute_iron",
     "gas_liquid_magnetic.dat",
     "IDEAL_LIQUID",
     356.277454,
     0.254845181,
     {0.791609946, 1.14304437, 1.22095514}},
    {"ideal_liquid_from_above",
     "gas_liquid_magnetic.dat",
     "IDEAL_LIQUID",
     646.678606,
     0.116085956,
     {1.00875019, 1.36942688, 1.19761739}},
    {"ideal_liquid_nickel_rich",
     "gas_liquid_magnetic.dat",
     "IDEAL_LIQUID",
     501.688023,
     0.249166739,
     {0.277676352, 1.22999209, 0.79864251}},
    {"salt_melt", "salt_metal_quadruplets.dat", "SALT", 1557.062099, 0.537458349, {0.368929668, 0.612765943, 0.389948152}},
    {"gas_over_salt_melt", "salt_metal_quadruplets.dat", "GAS", 1284.905998, 0.533831538, {1.52161422, 1.46298808, 1.38355884}},
    // On the exact NaCl face the melt, from its melting at 1100 K, gives off a trace of Cl2 and
    // keeps the sodium: the gas is present (1e-10 mol) all the way up. Held out, the gas reached
    // activity 1 only at 1135.45 K, where the search ended with INFO 0 above the lowest state;
    // the gas now forms at the melting (see FormationOnAnExactSaltFace).
    {"gas_over_salt_melt_face", "salt_join_dimer_quadruplets.dat", "GAS", 2132.436178, 29.0550856, {1.0, 0.0, 1.0}},
    // On the exact Cu2S face the plain state holds copper at activity 1 from the start and some of
    // it once the melt forms (by 1373.1 K). The search stopped beside a failed trial at 1375.0008
    // K, where copper held out stood at ln activity 15.7, and answered INFO 0 with G 15.5 J above
    // the plain state.
    {"copper_on_the_cu2s_face", "oxysulfide_melt.dat", "Cu(s)", 989.25300140629236, 15.069082175959528, {2.0, 0.0, 1.0}},
};

class FormationMetOnlyAtTheLowestState : public ::testing::TestWithParam<Formation> {};

TEST_P(FormationMetOnlyAtTheLowestState, OrNotMet)
{
    const Formation& c = GetParam();
    load_state({c.label, c.file, c.start, c.p, c.amounts});
    ASSERT_EQ(set_condition("A", phase_index(c.phase), 0, 0.0), 0);
    const std::int32_t info = target_calculation("T", c.start);
    if (info != 0) {
        EXPECT_TRUE(info == 711 || info == 707) << info;
        return;
    }
    const double t = result("T");
    const double g = result("G");
    expect_general_certificate(c.amounts, t);
    expect_lowest_state({c.label, c.file, t, c.p, c.amounts}, g);
    // Formed at nothing there, the phase is absent from the fresh state on one side of it.
    const auto holds_phase = [&](double at) {
        load_state({c.label, c.file, at, c.p, c.amounts});
        return calculate() == 0 && result("A", phase_index(c.phase)) > 0.0;
    };
    EXPECT_FALSE(holds_phase(t - 1.0) && holds_phase(t + 1.0)) << "at " << t << " K";
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, FormationMetOnlyAtTheLowestState, ::testing::ValuesIn(kMixtureFormations),
                         [](const auto& info) { return std::string(info.param.label); });

// The gas over a salt on its own composition: the melt gives off a trace of Cl2 from its melting
// on and keeps the sodium as a trace of metal, so the plain state holds the gas from there up (and
// so over the copper oxide melt on the CuO face, which gives off O2).
// Held out, the state on the face takes its potentials from a neighbour, where the gas stood
// below activity 1 up to 1135 K on the NaCl face (the search ended there, then with INFO 711) and
// failed to form at all on the NaAlCl4 face. The formation temperature is the first one at which
// a plain calculation holds the gas, scanned here in steps of 0.01 K; for NaCl it is where the
// solid and the melt's NaCl quadruplet have one Gibbs energy, -411000 + 80 T = -400000 + 70 T.
struct FaceFormation {
    const char* label;
    const char* file;
    std::vector<double> amounts;
    double p;            // bar
    double start;        // K
    double scan_from;    // K, a plain state without the gas
    double closed_form;  // K, or 0 where none is known
};

const std::vector<FaceFormation> kFaceFormations = {
    {"nacl_melting", "salt_join_dimer_quadruplets.dat", {1.0, 0.0, 1.0}, 29.0550856, 2132.436178, 1099.0, 1100.0},
    {"naalcl4_melting", "salt_join_dimer_quadruplets.dat", {1.0, 1.0, 4.0}, 48.7086611, 874.276209, 949.5, 0.0},
    {"cuo_melting", "oxysulfide_melt.dat", {1.0, 1.0, 0.0}, 0.091671382117929662, 426.56391, 1055.5, 0.0},
};

class FormationOnAnExactSaltFace : public ::testing::TestWithParam<FaceFormation> {};

TEST_P(FormationOnAnExactSaltFace, AtTheFirstPlainStateHoldingTheGas)
{
    const FaceFormation& c = GetParam();
    const char* file = c.file;
    load_state({c.label, file, c.start, c.p, c.amounts});
    const std::int32_t gas = phase_index("GAS");
    ASSERT_EQ(set_condition("A", gas, 0, 0.0), 0);
    ASSERT_EQ(target_calculation("T", c.start), 0);
    const double t = result("T");
    const double g = result("G");
    expect_general_certificate(c.amounts, t);
    expect_lowest_state({c.label, file, t, c.p, c.amounts}, g);
    double first = 0.0;
    for (int k = 0; k <= 300 && first == 0.0; ++k) {
        const double at = c.scan_from + 0.01 * k;
        load_state({c.label, file, at, c.p, c.amounts});
        ASSERT_EQ(calculate(), 0) << at << " K";
        if (result("A", gas) > 0.0) first = at;
    }
    ASSERT_GT(first, c.scan_from);
    EXPECT_NEAR(t, first - 0.005, 0.006);
    if (c.closed_form > 0.0) EXPECT_NEAR(t, c.closed_form, 0.01);
}

INSTANTIATE_TEST_SUITE_P(OwnComposition, FormationOnAnExactSaltFace, ::testing::ValuesIn(kFaceFormations),
                         [](const auto& info) { return std::string(info.param.label); });

// A given enthalpy: that of a fresh equilibrium at T0, searched from T0 - 150 and T0 + 150 K,
// gives T0 back with the fresh state's G. The trials used to settle in the upper basin and end
// 6 to 14 K off, 0.04 to 2.3 RT above the lowest state.
const std::vector<FileState> kEnthalpies = {
    {"magnetic_dense", "gas_liquid_magnetic.dat", 364.827319, 2.034622, {1.54838046, 0.963056193, 1.44550723}},
    {"magnetic_iron_poor", "gas_liquid_magnetic.dat", 356.277454, 0.254845, {0.791609946, 1.14304437, 1.22095514}},
    {"magnetic_chromium_rich", "gas_liquid_magnetic.dat", 413.082261, 0.218974, {0.789833068, 0.607334239, 0.820865015}},
    {"salt_metal_rich", "salt_metal_quadruplets.dat", 778.854278, 2.156702, {1.22069114, 0.86771761, 1.00767457}},
    {"salt_sodium_rich", "salt_metal_quadruplets.dat", 816.534146, 0.237152, {1.37928055, 0.845308187, 1.04025545}},
};

class EnthalpyTargetTest : public ::testing::TestWithParam<FileState> {};

TEST_P(EnthalpyTargetTest, FromEitherSideAtTheFreshState)
{
    const FileState& s = GetParam();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double h = result("H");
    const double g0 = result("G");
    const double cp = result("CP");
    for (double side : {-150.0, 150.0}) {
        load_state(s);
        ASSERT_EQ(set_condition("H", 0, 0, h), 0);
        ASSERT_EQ(target_calculation("T", s.t + side), 0) << "from " << s.t + side << " K";
        // The search meets H to 1e-6 of itself.
        EXPECT_NEAR(result("T"), s.t, 1e-5 * std::fabs(h) / std::max(cp, 1.0) + 1e-6 * s.t) << "from " << s.t + side << " K";
        EXPECT_NEAR(result("H"), h, 1e-6 * std::fabs(h));
        EXPECT_NEAR(result("G"), g0, kSameState * kCertificateR * s.t * total_amount(s.amounts));
        expect_general_certificate(s.amounts, result("T"));
    }
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, EnthalpyTargetTest, ::testing::ValuesIn(kEnthalpies),
                         [](const auto& info) { return std::string(info.param.label); });

// The file read again, T and the volume v given with the state's amounts; the INFO.
std::int32_t calculate_at_volume(const FileState& s, double v)
{
    start_clean();
    EXPECT_EQ(read_ascii(s.file), 0);
    EXPECT_EQ(set_condition("T", 0, 0, s.t), 0);
    EXPECT_EQ(set_condition("VT", 0, 0, v), 0);
    set_incoming_amounts(s.amounts);
    return calculate();
}

// A given volume, that of the lowest state at (T, P): the calculation reports P and that state.
// At the first five conditions it used to report a state of the upper basin at another pressure,
// 0.1 to 2.2 RT above the equilibrium at the pressure it reported.
const std::vector<FileState> kVolumes = {
    {"magnetic_iron_rich", "gas_liquid_magnetic.dat", 416.745864, 5.2297401, {1.23447795, 0.382450511, 0.678002794}},
    {"magnetic_even", "gas_liquid_magnetic.dat", 479.809278, 4.38424843, {0.413281292, 0.822290938, 0.810339631}},
    {"salt_aluminium_rich", "salt_metal_quadruplets.dat", 1229.840309, 1.73975972, {0.791529333, 1.11818558, 1.14998016}},
    {"salt_chloride_poor", "salt_metal_quadruplets.dat", 1170.20706, 1.50638533, {0.250151592, 0.732432971, 0.520261281}},
    {"salt_hot", "salt_metal_quadruplets.dat", 1648.031729, 5.39423905, {0.827895122, 0.561537793, 1.37732462}},
    // The oxysulfide melt's copy in a trace just past where it forms beside the melt and the gas
    // (see the copy in pressure in the lowest-state tests): the fresh calculation at (T, P) and
    // the given volume's trials there ended INFO 701.
    {"oxysulfide_copy_trace", "oxysulfide_melt_gap.dat", 1865.56217946, 671.5, {0.867859045, 1.79912820, 1.33873074}},
    {"oxysulfide_copy_trace_colder", "oxysulfide_melt_gap.dat", 1855.0, 732.8, {0.867859045, 1.79912820, 1.33873074}},
};

class GivenVolumeTest : public ::testing::TestWithParam<FileState> {};

TEST_P(GivenVolumeTest, TheEquilibriumAtThePressureItReports)
{
    const FileState& s = GetParam();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    const double g = result("G");
    ASSERT_EQ(calculate_at_volume(s, v), 0);
    const double p = result("P");
    EXPECT_NEAR(p, s.p, 1e-4 * s.p);
    EXPECT_NEAR(result("V"), v, 1e-6 * v);
    EXPECT_NEAR(result("G"), g, kSameState * kCertificateR * s.t * total_amount(s.amounts));
    expect_general_certificate(s.amounts, s.t);
    expect_lowest_state({s.label, s.file, s.t, p, s.amounts}, result("G"));
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, GivenVolumeTest, ::testing::ValuesIn(kVolumes),
                         [](const auto& info) { return std::string(info.param.label); });

// The three-cation melt beside an X2 gas, with quadruplets near 1e-5 that share a
// quadruplet-grouped term: the state without a pair of them lies lower, behind a barrier neither
// alone crosses. Given the volume of the fresh result at (T, P), the pressure search reports P
// and the fresh state, which continuations from either side reach. Its trials used to settle
// beside the pair: the volume was met at another pressure (2.8e-6 to 5.2e-4 of P off) or at the
// same one in the upper state, 0.14 to 0.45 J above. Two faults of the search failed others:
// continued trials that met the volume in a state 3.7e-7 RT below the fresh one (its gas 0.3 %
// larger) left bracket ends on which fresh trials keep one sign (INFO 706); and a first solve at
// the given volume that used up its evaluations left every trial at a given pressure failing
// at once (INFO 702).
const std::vector<FileState> kVolumesBesideSmallPairs = {
    {"hot_chloride_rich", "three_cation_quadruplets_gas.dat", 2384.892695, 1.1737387, {0.270951, 0.934338, 1.199473}},
    {"hotter_a_poor", "three_cation_quadruplets_gas.dat", 2674.231707, 1.1342531, {0.111266, 0.469499, 1.302158}},
    {"same_pressure_upper_state", "three_cation_quadruplets_gas.dat", 1959.599543, 2.0909966, {0.263975, 0.820188, 1.401055}},
    {"low_pressure", "three_cation_quadruplets_gas.dat", 1752.309094, 0.20746627, {0.686532, 0.669205, 1.534143}},
    {"continued_ends_below_fresh", "three_cation_quadruplets_gas.dat", 1502.358530, 0.41125695, {0.896092, 0.331754, 1.217933}},
    {"first_solve_spent", "three_cation_quadruplets_gas.dat", 1729.118946, 0.1094779, {0.606621, 0.551343, 1.451323}},
    {"first_solve_spent_a_rich", "three_cation_quadruplets_gas.dat", 1525.015712, 0.07799314, {0.856986, 0.336156, 1.346993}},
};

class GivenVolumeBesideSmallPairs : public ::testing::TestWithParam<FileState> {};

TEST_P(GivenVolumeBesideSmallPairs, ThePressureAndStateOfTheFreshResult)
{
    const FileState& s = GetParam();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    const double g = result("G");
    ASSERT_GT(v, 0.0);
    // The fresh state is the one continuations from either side reach.
    EXPECT_NEAR(lowest_continued_g(s), g, 0.01);
    const std::uint64_t before = solution_evaluations;
    ASSERT_EQ(calculate_at_volume(s, v), 0);
    // A first solve whose pressure stops moving around steps that never settle hands over to the
    // pressure search long before its evaluation budget (it once cycled through all of it).
    EXPECT_LT(solution_evaluations - before, kMaxMinimisationEvaluations / 4);
    EXPECT_NEAR(result("P"), s.p, 1e-6 * s.p);
    EXPECT_NEAR(result("V"), v, 1e-6 * v);
    EXPECT_NEAR(result("G"), g, 0.01);
    expect_general_certificate(s.amounts, s.t);
}

INSTANTIATE_TEST_SUITE_P(SmallPairs, GivenVolumeBesideSmallPairs, ::testing::ValuesIn(kVolumesBesideSmallPairs),
                         [](const auto& info) { return std::string(info.param.label); });

// The oxysulfide melt with its gap beside the gas at 10 dm3. Following the pressure, the first
// solve settled in one basin of the gap, was moved to the other, settled there and came back,
// neither basin filling the volume: it cycled so through its 200 updates (some 173,000
// evaluations here) before the pressure search found the state. Coming back to a pressure it
// rested at, past its first 20,000 evaluations, it now hands over at once. The state lies in the
// gap at the pressure reported: a fresh calculation there has its G, and the volumes on either
// side of that pressure bracket it.
struct GapVolume {
    const char* label;
    double t;                        // K
    std::uint64_t most_evaluations;  // of the whole call; 213,360 and 207,732 when it cycled on
};

const std::vector<GapVolume> kGapVolumes = {
    {"at_1800_k", 1800.0, 150000},
    {"at_1950_k", 1950.0, 150000},
};

class GivenVolumeAcrossMeltGap : public ::testing::TestWithParam<GapVolume> {};

TEST_P(GivenVolumeAcrossMeltGap, HandsOverOnceTheSolveCyclesBetweenBasins)
{
    const GapVolume& c = GetParam();
    const FileState s{c.label, "oxysulfide_melt_gap.dat", c.t, 0.0, {1.88517, 1.54154, 0.830474}};
    const double v = 10.0;  // dm3
    const std::uint64_t before = solution_evaluations;
    ASSERT_EQ(calculate_at_volume(s, v), 0);
    EXPECT_LT(solution_evaluations - before, c.most_evaluations);
    const double p = result("P");
    const double g = result("G");
    EXPECT_NEAR(result("V"), v, 1e-6 * v);
    expect_general_certificate(s.amounts, s.t);
    load_state({s.label, s.file, s.t, p, s.amounts});
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), g, kSameState * kCertificateR * s.t * total_amount(s.amounts));
    // The volume jumps across the gap at that pressure: just below it the state is larger than
    // the given volume, just above it smaller.
    for (const double side : {-1.0, 1.0}) {
        load_state({s.label, s.file, s.t, p * (1.0 + side * 1e-4), s.amounts});
        ASSERT_EQ(calculate(), 0);
        EXPECT_LT(side * (result("V") - v), 0.0) << "at " << side << "e-4 of P";
    }
}

INSTANTIATE_TEST_SUITE_P(OxysulfideGap, GivenVolumeAcrossMeltGap, ::testing::ValuesIn(kGapVolumes),
                         [](const auto& info) { return std::string(info.param.label); });

// An enthalpy or entropy given at a given volume: that of the given-volume equilibrium at T0,
// searched in T from T0 and from 40 K on either side. Each search ends near T0 on the state the
// given-volume calculation reports at the temperature found: its pressure, and no state at that
// pressure lower. Its trials used to skip the search below the plane and the pressure search
// after it: they met the target 0.19 to 2.7 K off, 2e-6 to 1.2e-5 RT above the plain state, or
// failed (INFO 702) where the plain calculation holds. The case's pressure is the one the
// volume was taken at.
const std::vector<FileState> kGivenVolumeTargets = {
    {"melt_beside_gas",
     "three_cation_quadruplets_gas.dat",
     1449.45029,
     27.6888922,
     {0.77833622407804537, 0.4190789782757634, 2.0908554036136358}},
    {"hot",
     "three_cation_quadruplets_gas.dat",
     1918.54399,
     73.0307491,
     {0.36546582528981736, 0.5343500872775363, 1.292736190052127}},
    {"small_volume",
     "three_cation_quadruplets_gas.dat",
     947.5051,
     0.23412089,
     {1.0087501929249729, 1.3694268814481763, 2.3867059283613257}},
    {"b_rich_failed",
     "three_cation_quadruplets_gas.dat",
     924.859992,
     14.0212283,
     {0.13332338771058477, 0.75740656214941904, 1.5622666668198109}},
    {"even_failed",
     "three_cation_quadruplets_gas.dat",
     1134.56162,
     380.051072,
     {0.45828609739694609, 0.72867984738524749, 1.4904808078861274}},
};

class GivenVolumeTargetTest : public ::testing::TestWithParam<FileState> {};

TEST_P(GivenVolumeTargetTest, EnthalpyAndEntropyEndOnThePlainState)
{
    const FileState& s = GetParam();
    const double v = s.p;  // dm3
    ASSERT_EQ(calculate_at_volume(s, v), 0);
    const double n = total_amount(s.amounts);
    for (const char* property : {"H", "S"}) {
        ASSERT_EQ(calculate_at_volume(s, v), 0);
        const double given = result(property);
        for (double side : {0.0, -40.0, 40.0}) {
            SCOPED_TRACE(std::string(property) + " from " + std::to_string(s.t + side) + " K");
            ASSERT_EQ(calculate_at_volume(s, v), 0);
            ASSERT_EQ(set_condition(property, 0, 0, given), 0);
            ASSERT_EQ(target_calculation("T", s.t + side), 0);
            const double t = result("T");
            const double p = result("P");
            const double g = result("G");
            EXPECT_NEAR(result(property), given, 1e-6 * std::fabs(given));
            EXPECT_NEAR(t, s.t, 1e-5 * s.t);
            EXPECT_NEAR(result("V"), v, 1e-6 * v);
            expect_general_certificate(s.amounts, t);
            // The plain given-volume calculation at the temperature found: the same pressure.
            ASSERT_EQ(calculate_at_volume({s.label, s.file, t, 0.0, s.amounts}, v), 0);
            EXPECT_NEAR(p, result("P"), 2e-6 * p);
            // And at that pressure no lower state: a fresh calculation and continuations agree.
            const FileState at{s.label, s.file, t, p, s.amounts};
            EXPECT_LE(g, fresh_g(at) + 1e-7 * kCertificateR * t * n);
            EXPECT_GE(lowest_continued_g(at), g - kSameState * kCertificateR * t * n);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SmallPairs, GivenVolumeTargetTest, ::testing::ValuesIn(kGivenVolumeTargets),
                         [](const auto& info) { return std::string(info.param.label); });

const std::vector<double> kIronRich = {1.23447795, 0.382450511, 0.678002794};

// A phase that forms at a given volume, searched in T from several starts, or in the amount of a
// gas constituent over several ranges: every search ends on one value, where the plain
// given-volume calculation has the phase appear (absent below activity 1 a tenth of a degree or a
// thousandth of a mol to one side, present to the other), on that calculation's state; with an
// amount given, where that calculation holds that amount. The trials used to let the minimiser
// follow the pressure with the phase held out; they failed (INFO 706, 711) where the plain
// calculations show the phase forming.
struct VolumeFormation {
    const char* label;
    const char* phase;
    double amount;               // mol; 0 where the phase forms
    double v;                    // dm3
    std::vector<double> starts;  // K; in an amount search, the ends (mol) of ranges from 0
    double t = 0.0;              // K of a search in the amount of the gas's constituent below; 0: in T
    std::int32_t gas_constituent = 0;
    const char* file = "gas_liquid_magnetic.dat";
    std::vector<double> amounts = kIronRich;
    std::vector<double> per_mol = {};  // components in a mol of that constituent; none: one of its own
    std::int32_t info = 0;             // 711 where no value forms the phase
    const char* carrier = nullptr;     // then: a phase the plain calculations hold over the whole range
    const char* other_copy = nullptr;  // the phase's other copy: the plain calculation may form it as that
};

const std::vector<VolumeFormation> kVolumeFormations = {
    {"iron", "Fe(s)", 0.0, 5.2297401, {316.7, 416.7, 716.7}},
    {"ideal_liquid", "IDEAL_LIQUID", 0.0, 5.2297401, {516.7, 716.7}},
    {"magnetic_liquid", "LIQUID", 0.0, 5.2297401, {416.7, 516.7, 716.7}},
    {"tenth_of_iron", "Fe(s)", 0.1, 5.2297401, {416.7, 716.7}},
    {"tenth_of_ideal_liquid", "IDEAL_LIQUID", 0.1, 5.2297401, {416.7, 716.7, 1016.7}},
    // Searched in Ni(g) or Fe(g): Fe(s) and the ideal liquid form as nickel comes in, and iron
    // as iron does.
    {"iron_by_nickel", "Fe(s)", 0.0, 5.2297401, {3.0, 1.5}, 900.0, 2},
    {"tenth_of_iron_by_iron", "Fe(s)", 0.1, 5.2297401, {3.0, 0.8}, 1100.0, 1},
    {"ideal_liquid_by_nickel", "IDEAL_LIQUID", 0.0, 5.2297401, {3.0, 2.0}, 1100.0, 2},
    {"tenth_of_ideal_liquid_by_nickel", "IDEAL_LIQUID", 0.1, 5.2297401, {3.0, 4.0}, 1400.0, 2},
    // A trace of gas at 7e-12 bar fills the volume: the state that measures iron held out has lost
    // it (12.8 dm3 reported for 44.6), searched in Fe(g) and, at the amounts found, in T.
    {"iron_in_a_trace_of_gas", "Fe(s)", 0.0, 44.6292, {2.79}, 989.97, 1, "gas_liquid_magnetic.dat", {1.61793, 0.804035, 1.0755}},
    {"iron_in_a_trace_of_gas_by_t",
     "Fe(s)",
     0.0,
     44.6292,
     {950.0, 1000.0, 1050.0},
     0.0,
     0,
     "gas_liquid_magnetic.dat",
     {2.264158436, 0.804035, 1.0755}},
    // Searched in S2: the state with Cu2S held out lay 78 J above the plain one, 1.3 % short of
    // the volume.
    {"copper_sulfide_by_sulfur",
     "Cu2S(s)",
     0.0,
     0.0484556,
     {0.894},
     1246.71,
     2,
     "oxysulfide_melt_gap.dat",
     {1.66134, 1.18072, 0.508322},
     {0.0, 0.0, 2.0}},
    // The incoming amounts pass a compound's composition where the phase forms: the plain
    // calculation's activity swings from e^-11.7 (cuprite), e^-3.4 (tenorite) or e^-0.5 (copper)
    // to 1 within 1e-8 of the amount while the phase's amount falls to nothing, and held out, the
    // phase stands on another invariant beside it (ln activity +3.0, +1.4, +0.19). The searches
    // ended 711; they end where the phase forms on the plain state, a trace of it present.
    {"cuprite_by_sulfur",
     "Cu2O(s)",
     0.0,
     113.996808,
     {0.68993839, 0.9},
     667.808222,
     2,
     "oxysulfide_melt_gap.dat",
     {1.73009278, 1.29485207, 0.657614853},
     {0.0, 0.0, 2.0}},
    {"tenorite_by_oxygen",
     "CuO(s)",
     0.0,
     7.4393293,
     {4.29606826},
     734.601486,
     1,
     "oxysulfide_melt_gap.dat",
     {1.12596396, 0.0, 1.04756904},
     {0.0, 2.0, 0.0}},
    {"copper_by_sulfur",
     "Cu(s)",
     0.0,
     138.296034,
     {3.36363888},
     1113.88445,
     2,
     "oxysulfide_melt_gap.dat",
     {1.13120593, 1.76050513, 0.779691843},
     {0.0, 0.0, 2.0}},
    {"copper_by_sulfur_at_12_dm3",
     "Cu(s)",
     0.0,
     11.9289027,
     {0.947193603},
     1276.50457,
     2,
     "oxysulfide_melt_gap.dat",
     {0.263921007, 0.853036358, 0.365168402},
     {0.0, 0.0, 2.0}},
    // Cu2O forming in a 10 dm3 melt, which the plain calculations form below about 1274.3 K:
    // searched from 1900 K, the search reported INFO 0 at 1256.8 K on a state with Cu2O at
    // activity 1.07 and none formed, 1,039 J above the plain one.
    {"copper_oxide",
     "Cu2O(s)",
     0.0,
     10.0,
     {1900.0, 1500.0, 1100.0},
     0.0,
     0,
     "oxysulfide_melt_gap.dat",
     {1.88517, 1.54154, 0.830474}},
    // The melt's later copy: its target is the melt's, measured with both copies held out, and
    // the melt carries the system over the whole range (the copy splits off at once between 0.33
    // and 0.40 mol of SO2). The search reported INFO 0 at 0.513 mol on a state without the copy,
    // 3,176 J above the plain calculation there, which holds 0.11 mol of it.
    {"melt_copy_by_sulfur_dioxide",
     "OXYSULFIDE#2",
     0.0,
     7.42072286,
     {1.58003556},
     1599.69423,
     3,
     "oxysulfide_melt_gap.dat",
     {1.69194938, 0.845979953, 1.0485538},
     {0.0, 2.0, 1.0},
     711,
     "OXYSULFIDE#1"},
    // The melt itself forming as SO2 comes in: the target on its later copy is the melt's, which
    // the plain calculations form as the first copy at 0.98357 mol, where the gas, the melt and
    // the solids beside it hold the pressure at 10.517 bar. Held out at that pressure beyond the
    // point, the melt stood at activity 1 to within 1e-7 either side; the search closed on such a
    // root at 1.113 mol, where the plain state holds 0.32 mol of melt, and ended 711.
    {"melt_by_sulfur_dioxide",
     "OXYSULFIDE#2",
     0.0,
     10.1657503,
     {2.75153518, 1.5},
     1307.332277,
     3,
     "oxysulfide_melt_gap.dat",
     {1.84773839, 0.0243946124, 0.0},
     {0.0, 2.0, 1.0},
     0,
     nullptr,
     "OXYSULFIDE#1"},
};

class VolumeFormationTest : public ::testing::TestWithParam<VolumeFormation> {};

TEST_P(VolumeFormationTest, EndsWhereThePlainCalculationFormsThePhase)
{
    const VolumeFormation& c = GetParam();
    const char* file = c.file;
    const bool in_amount = c.t > 0.0;
    const std::int32_t gc = c.gas_constituent;
    // The incoming amounts of the components with x mol of the searched gas constituent (one atom
    // of component gc unless the row says otherwise).
    const auto totals = [&](double x) {
        std::vector<double> b = c.amounts;
        if (!in_amount) return b;
        if (c.per_mol.empty()) b[static_cast<std::size_t>(gc - 1)] += x;
        for (std::size_t k = 0; k < c.per_mol.size(); ++k) b[k] += c.per_mol[k] * x;
        return b;
    };
    std::vector<double> found;
    for (double start : c.starts) {
        SCOPED_TRACE(std::string(c.phase) + " from " + std::to_string(start) + (in_amount ? " mol" : " K"));
        // The search starts from the conditions alone: at 316.7 K no state fills the volume.
        start_clean();
        ASSERT_EQ(read_ascii(file), 0);
        ASSERT_EQ(set_condition("T", 0, 0, in_amount ? c.t : start), 0);
        ASSERT_EQ(set_condition("VT", 0, 0, c.v), 0);
        set_incoming_amounts(c.amounts);
        const std::int32_t p = phase_index(c.phase);
        const std::int32_t gas = phase_index("GAS");
        ASSERT_EQ(set_condition("A", p, 0, c.amount), 0);
        if (in_amount) {
            ASSERT_EQ(set_condition("IA", gas, gc, 0.5 * start), 0);
            const double range[2] = {0.0, start};
            std::int32_t info = 0;
            TQCE("IA", 2, &gas, &gc, range, &info);
            ASSERT_EQ(info, c.info);
        } else {
            ASSERT_EQ(target_calculation("T", start), c.info);
        }
        if (c.info != 0) {
            // No value forms it: the plain calculations hold the carrier at every point.
            for (int k = 0; k <= 8; ++k) {
                const double at = in_amount ? start * k / 8.0 : 0.0;
                ASSERT_EQ(calculate_at_volume({c.label, file, in_amount ? c.t : start, 0.0, totals(at)}, c.v), 0);
                EXPECT_GT(result("A", phase_index(c.carrier), 0), 0.0) << at;
            }
            continue;
        }
        const double t = result("T");
        const double x = in_amount ? result("IA", gas, gc) : 0.0;
        const std::vector<double> b = totals(x);
        const double n = total_amount(b);
        const double pressure = result("P");
        const double g = result("G");
        EXPECT_NEAR(result("V"), c.v, 1e-6 * c.v);
        EXPECT_NEAR(result("AC", p, 0), 1.0, 1e-5);
        if (c.amount > 0.0) {
            EXPECT_NEAR(result("A", p, 0), c.amount, 1e-6);
        }
        expect_general_certificate(b, t);
        found.push_back(in_amount ? x : t);
        // The plain given-volume calculation at the value found: the same state.
        ASSERT_EQ(calculate_at_volume({c.label, file, t, 0.0, b}, c.v), 0);
        EXPECT_NEAR(result("P"), pressure, 1e-6 * pressure);
        EXPECT_NEAR(result("G"), g, 1e-7 * kCertificateR * t * n);
        expect_general_certificate(b, t);
        if (c.amount > 0.0) {
            EXPECT_NEAR(result("A", p, 0), c.amount, 1e-6);
            continue;
        }
        // And the phase forms there: present on one side, absent below activity 1 on the other.
        bool present[2] = {};
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? -1.0 : 1.0;
            const FileState at = in_amount ? FileState{c.label, file, t, 0.0, totals(x + sign * 1e-3)}
                                           : FileState{c.label, file, t + sign * 0.1, 0.0, c.amounts};
            ASSERT_EQ(calculate_at_volume(at, c.v), 0);
            present[side] = result("A", p, 0) > 0.0 || (c.other_copy && result("A", phase_index(c.other_copy), 0) > 0.0);
            if (!present[side]) {
                EXPECT_LT(result("AC", p, 0), 1.0);
            }
        }
        EXPECT_NE(present[0], present[1]);
    }
    for (double t : found) EXPECT_NEAR(t, found.front(), 1e-5 * t);
}

INSTANTIATE_TEST_SUITE_P(GivenVolume, VolumeFormationTest, ::testing::ValuesIn(kVolumeFormations),
                         [](const auto& info) { return std::string(info.param.label); });

// The X2 gas forming beside the same melt at 4746 K, searched from 2063 K: the trials left
// beside the small pair ended 0.68 J above the fresh state at the temperature reported. The
// target ends with the gas at activity 1 on the fresh state there, which continuations reach.
TEST(FormationBesideSmallPairs, EndsOnTheFreshState)
{
    const FileState start{
        "gas_forms", "three_cation_quadruplets_gas.dat", 2063.029619, 2.8239262, {0.123821, 1.454789, 1.492103}};
    load_state(start);
    const std::int32_t gas = phase_index("GAS");
    ASSERT_EQ(set_condition("A", gas, 0, 0.0), 0);
    ASSERT_EQ(target_calculation("T", start.t), 0);
    const double t = result("T");
    const double g = result("G");
    EXPECT_NEAR(result("AC", gas, 0), 1.0, 1e-5);
    expect_general_certificate(start.amounts, t);
    const FileState at{start.label, start.file, t, start.p, start.amounts};
    EXPECT_NEAR(fresh_g(at), g, 0.01) << t << " K";
    EXPECT_NEAR(lowest_continued_g(at), g, 0.01) << t << " K";
}

// A temperature map: every boundary it reports is certified and is the lowest state there. The
// first boundaries of these maps used to lie 0.06 to 0.9 RT above it (phases of the upper
// basin, found by trials restricted to the near side's phases or by full trials alike). No
// boundary lies behind the one before: the sodium-rich map once went back from 840.87 K to
// 840.03 K, where its search restarted behind the near end, and then to and fro between the two.
struct Map {
    const char* label;
    const char* file;
    double p;  // bar
    std::vector<double> amounts;
    double t_first, t_last;  // K
};

const std::vector<Map> kMaps = {
    {"magnetic_nickel_poor", "gas_liquid_magnetic.dat", 0.395872896, {1.2353083, 0.638785896, 0.844905965}, 300.0, 700.0},
    {"magnetic_dense", "gas_liquid_magnetic.dat", 2.0346221, {1.54838046, 0.963056193, 1.44550723}, 300.0, 700.0},
    {"magnetic_restricted_iron", "gas_liquid_magnetic.dat", 1.02896068, {0.436719882, 0.943693645, 0.884098917}, 300.0, 700.0},
    {"salt_even", "salt_metal_quadruplets.dat", 2.53706763, {0.958102528, 0.839026796, 0.838188729}, 700.0, 1700.0},
    {"salt_sodium_rich", "salt_metal_quadruplets.dat", 2.15670226, {1.22069114, 0.86771761, 1.00767457}, 700.0, 1700.0},
};

class MapBoundaryTest : public ::testing::TestWithParam<Map> {};

TEST_P(MapBoundaryTest, EveryBoundaryIsTheLowestState)
{
    const Map& m = GetParam();
    std::vector<double> boundary_t;
    std::vector<double> boundary_g;
    load_state({m.label, m.file, m.t_first, m.p, m.amounts});
    MapStep step = map_step("TF", m.t_first, m.t_last);
    ASSERT_EQ(step.info, 0);
    step = map_step("TN");
    ASSERT_EQ(step.info, 0);
    for (int calls = 0; step.icont > 0 && calls < 30; ++calls) {
        step = map_step("TN");
        ASSERT_EQ(step.info, 0) << "after " << boundary_t.size() << " boundaries, the last at "
                                << (boundary_t.empty() ? 0.0 : boundary_t.back()) << " K";
        boundary_t.push_back(result("T"));
        boundary_g.push_back(result("G"));
        SCOPED_TRACE("the boundary at " + std::to_string(boundary_t.back()) + " K");
        if (boundary_t.size() > 1) {
            EXPECT_GE(boundary_t.back(), boundary_t[boundary_t.size() - 2]);
        }
        expect_general_certificate(m.amounts, boundary_t.back());
    }
    EXPECT_EQ(step.icont, 0);
    ASSERT_FALSE(boundary_t.empty());
    for (std::size_t i = 0; i < boundary_t.size(); ++i) {
        expect_lowest_state({m.label, m.file, boundary_t[i], m.p, m.amounts}, boundary_g[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(TwoBasins, MapBoundaryTest, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.label); });

// The salt melt with the surplus Na beside solid Al: below some 20-40 bar the gas holds that Na,
// above it the melt dissolves it (the lower basin, reached only from the melt's seeds). Pressure
// maps over 1-200 bar: their boundaries used to lie 0.012 to 0.055 RT above the lowest state (the
// metal-rich melt beside solid NaCl) or the map stopped after its first boundary (INFO 711). An
// enthalpy given as that of the fresh state at P0, searched in pressure from 2 P0: the trials
// settled in the upper basin and reported another pressure 0.002 to 0.03 RT above the lowest
// state there. Every boundary and target state must be the lowest state at its T and P.
struct PressureCase {
    const char* label;
    double t;   // K
    double p0;  // bar: the enthalpy's pressure; 0 for a map
};

const std::vector<double> kSurplusNa = {0.86971501622475267, 1.4797423686171565, 0.70941716062592652};

const std::vector<PressureCase> kSurplusNaPressureCases = {
    {"map_945_k", 944.564609, 0.0},
    {"map_1006_k", 1005.79591, 0.0},
    {"map_1028_k", 1027.61706, 0.0},
    {"map_1042_k", 1042.20134, 0.0},
    {"enthalpy_1006_k", 1005.79591, 8.07993037},
    {"enthalpy_1016_k", 1015.61033, 7.15932623},
    {"enthalpy_1155_k", 1155.29854, 35.0953622},
};

class SurplusNaInPressure : public ::testing::TestWithParam<PressureCase> {};

TEST_P(SurplusNaInPressure, EveryReportedStateIsTheLowestState)
{
    const PressureCase& c = GetParam();
    const char* file = "salt_metal_quadruplets.dat";
    if (c.p0 > 0.0) {
        load_state({c.label, file, c.t, c.p0, kSurplusNa});
        ASSERT_EQ(calculate(), 0);
        const double h = result("H");
        load_state({c.label, file, c.t, c.p0, kSurplusNa});
        ASSERT_EQ(set_condition("H", 0, 0, h), 0);
        ASSERT_EQ(target_calculation("P", 2.0 * c.p0), 0);
        const double p = result("P");
        EXPECT_NEAR(result("H"), h, 1e-6 * std::fabs(h));
        expect_general_certificate(kSurplusNa, c.t);
        expect_lowest_state({c.label, file, c.t, p, kSurplusNa}, result("G"));
        return;
    }
    std::vector<double> boundary_p;
    std::vector<double> boundary_g;
    load_state({c.label, file, c.t, 1.0, kSurplusNa});
    MapStep step = map_step("PF", 1.0, 200.0);
    ASSERT_EQ(step.info, 0);
    step = map_step("PN");
    ASSERT_EQ(step.info, 0);
    for (int calls = 0; step.icont > 0 && calls < 30; ++calls) {
        step = map_step("PN");
        ASSERT_EQ(step.info, 0) << "after " << boundary_p.size() << " boundaries";
        boundary_p.push_back(result("P"));
        boundary_g.push_back(result("G"));
        expect_general_certificate(kSurplusNa, c.t);
    }
    EXPECT_EQ(step.icont, 0);
    ASSERT_FALSE(boundary_p.empty());
    for (std::size_t i = 0; i < boundary_p.size(); ++i) {
        SCOPED_TRACE("the boundary at " + std::to_string(boundary_p[i]) + " bar");
        expect_lowest_state({c.label, file, c.t, boundary_p[i], kSurplusNa}, boundary_g[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, SurplusNaInPressure, ::testing::ValuesIn(kSurplusNaPressureCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Random maps and enthalpy targets over the four two-basin fixtures, a third of them with one
// component at zero (a face of the composition space): every boundary and every target state is
// certified and no higher than a fresh calculation or a continuation at its value.
struct SweptFixture {
    const char* file;
    double t_low, t_high;  // K
};

const SweptFixture kSweptFixtures[] = {
    {"gas_liquid_magnetic.dat", 300.0, 700.0},
    {"three_cation_quadruplets.dat", 350.0, 1100.0},
    {"oxysulfide_melt_gap.dat", 1100.0, 1900.0},
    {"salt_metal_quadruplets.dat", 700.0, 1700.0},
};

TEST(TwoBasinSweep, MapBoundariesAndTargetStatesAreTheLowestStates)
{
    std::mt19937_64 random(4343);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const SweptFixture& f : kSweptFixtures) {
        for (int call = 0; call < 6; ++call) {
            std::vector<double> b;
            for (int k = 0; k < 3; ++k) b.push_back(0.05 + 1.5 * unit(random));
            if (call % 3 == 0) b[static_cast<std::size_t>(call / 3)] = 0.0;
            const double p = std::pow(10.0, -1.0 + 1.5 * unit(random));
            const double t0 = f.t_low + (f.t_high - f.t_low) * unit(random);
            const std::string label = std::string(f.file) + " P " + std::to_string(p) + " b " + std::to_string(b[0]) + " " +
                                      std::to_string(b[1]) + " " + std::to_string(b[2]);
            SCOPED_TRACE(label);
            // A temperature map over the fixture's range.
            load_state({"map", f.file, f.t_low, p, b});
            MapStep step = map_step("TF", f.t_low, f.t_high);
            if (step.info == 0) step = map_step("TN");
            std::vector<double> boundary_t;
            std::vector<double> boundary_g;
            for (int calls = 0; step.info == 0 && step.icont > 0 && calls < 30; ++calls) {
                step = map_step("TN");
                if (step.info != 0) break;
                boundary_t.push_back(result("T"));
                boundary_g.push_back(result("G"));
                if (boundary_t.size() > 1) {
                    EXPECT_GE(boundary_t.back(), boundary_t[boundary_t.size() - 2]);
                }
                expect_general_certificate(b, boundary_t.back());
            }
            for (std::size_t i = 0; i < boundary_t.size(); ++i) {
                expect_lowest_state({"map", f.file, boundary_t[i], p, b}, boundary_g[i]);
            }
            // The enthalpy of the fresh state at t0, searched from t0 + 100 K.
            load_state({"enthalpy", f.file, t0, p, b});
            if (calculate() != 0) continue;
            const double h = result("H");
            load_state({"enthalpy", f.file, t0, p, b});
            ASSERT_EQ(set_condition("H", 0, 0, h), 0);
            if (target_calculation("T", t0 + 100.0) != 0) continue;
            const double t = result("T");
            expect_general_certificate(b, t);
            expect_lowest_state({"enthalpy", f.file, t, p, b}, result("G"));
        }
    }
}

// Random formation targets of every phase over the four two-basin fixtures, a quarter of them
// with one component at zero: a target's trials that meet the basins of an earlier trial's
// fruitless search settle without searching them again, and what the target reports must still
// be the lowest state at its temperature (certified, no higher than a fresh calculation or a
// continuation there).
TEST(TwoBasinSweep, FormationTargetStatesAreTheLowestStates)
{
    std::mt19937_64 random(4747);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const SweptFixture& f : kSweptFixtures) {
        for (int call = 0; call < 12; ++call) {
            std::vector<double> b;
            for (int k = 0; k < 3; ++k) b.push_back(0.05 + 1.5 * unit(random));
            if (call % 4 == 0) b[static_cast<std::size_t>(call / 4)] = 0.0;
            const double p = std::pow(10.0, -1.0 + 1.5 * unit(random));
            const double t0 = f.t_low + (f.t_high - f.t_low) * unit(random);
            load_state({"formation", f.file, t0, p, b});
            const int phase = 1 + static_cast<int>(unit(random) * phase_count()) % phase_count();
            SCOPED_TRACE(std::string(f.file) + " phase " + std::to_string(phase) + " T0 " + std::to_string(t0) + " P " +
                         std::to_string(p) + " b " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " +
                         std::to_string(b[2]));
            ASSERT_EQ(set_condition("A", phase, 0, 0.0), 0);
            if (target_calculation("T", t0) != 0) continue;
            const double t = result("T");
            const double g = result("G");
            expect_general_certificate(b, t);
            expect_lowest_state({"formation", f.file, t, p, b}, g);
        }
    }
}

}  // namespace
}  // namespace qv::testing
