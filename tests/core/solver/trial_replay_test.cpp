// A minimisation that returns to an assemblage it held runs its phase trials again; an ideal
// phase's trial with the same inputs to the bit then ends as the kept one did, without its passes.
// At a compound's exact composition the compound alone fixes one combination of the potentials,
// the gas's trial fixes the other (hundreds of passes at low temperature), and the assemblage
// comes back to the compound alone once. The replayed state must be the one the trial reaches:
// the equilibrium passes the certificate, with no phase below the plane its potentials span, and
// meets the compound's own Gibbs energy and the state continued from a neighbouring temperature,
// and it is the calculation with every trial run again: the same path (model evaluations, a
// replayed trial counting those of the trial it stands for, and iterations) to the same bits. The
// minimiser mends a replay that leaves another state, on another path; at a compound's
// composition the potentials along its own line are where the path leaves them.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::component_potentials;
using testing::expect_general_certificate;
using testing::expect_no_phase_below;
using testing::FileState;
using testing::load_state;
using testing::result;
using testing::set_condition;

constexpr double kR = testing::kCertificateR;
constexpr const char* kFile = "binary_liquid_gas_compounds.dat";

struct FaceCase {
    const char* id;
    double t;                     // K
    std::vector<double> amounts;  // mol of A and B, a compound's own proportion
    std::int32_t compound;        // its phase
    double units;                 // mol of compound formula units the amounts make
    double h;                     // J per formula unit: G = h + s T
    double s;                     // J/K per formula unit
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.id; }

const FaceCase kCases[] = {
    // A2B3 at the A:B = 0.4:0.6 of the speed suite's polynomial row, at the lower limit of a
    // temperature search and above it.
    {"a2b3_298K", 298.15, {0.4, 0.6}, 10, 0.2, -135000.0, 80.0},
    {"a2b3_500K", 500.0, {0.4, 0.6}, 10, 0.2, -135000.0, 80.0},
    {"a2b_298K", 298.15, {2.0 / 3.0, 1.0 / 3.0}, 6, 1.0 / 3.0, -70000.0, 40.0},
    {"a2b_1000K", 1000.0, {2.0 / 3.0, 1.0 / 3.0}, 6, 1.0 / 3.0, -70000.0, 40.0},
    {"ab2_600K", 600.0, {1.0 / 3.0, 2.0 / 3.0}, 8, 1.0 / 3.0, -72000.0, 40.0},
};

// The path of the calculation just made (its model evaluations, outer and inner iterations) and
// what it reports: G, the component potentials, and every constituent's amount and activity.
std::vector<double> path_and_state(std::uint64_t evaluations)
{
    std::vector<double> v{static_cast<double>(evaluations), static_cast<double>(iteration_work.iterations_taken),
                          static_cast<double>(iteration_work.inner_iterations_taken), result("G", 0, 0),
                          result("MU", 0, 1), result("MU", 0, 2)};
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        v.push_back(result("A", p, 0));
        for (std::int32_t j = 1; j <= testing::constituent_count(p); ++j) {
            v.push_back(result("A", p, j));
            v.push_back(result("AC", p, j));
        }
    }
    return v;
}

class TrialReplay : public ::testing::TestWithParam<FaceCase> {
protected:
    void TearDown() override { iteration_work.trial_replay_off = false; }
};

TEST_P(TrialReplay, ReplayedTrialLeavesTheStateItsPassesReach)
{
    const FaceCase& c = GetParam();
    const double rt = kR * c.t;
    const FileState state{c.id, kFile, c.t, 1.0, c.amounts};
    load_state(state);
    ASSERT_EQ(calculate(), 0);
    EXPECT_GE(iteration_work.trial_replays_taken, 1) << "the assemblage no longer returns: the case tests nothing";
    expect_general_certificate(c.amounts, c.t);
    const std::vector<double> mu = component_potentials(2);
    const double g = result("G", 0, 0);
    const double compound = result("A", c.compound, 0);
    EXPECT_NEAR(g, c.units * (c.h + c.s * c.t), 1e-9 * rt);
    EXPECT_NEAR(compound, c.units, 1e-12);

    // The neighbour 5 K above, continued down to the same temperature.
    FileState above = state;
    above.t = c.t + 5.0;
    load_state(above);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(true), 0);
    expect_general_certificate(c.amounts, c.t);
    EXPECT_NEAR(result("G", 0, 0), g, 1e-9 * rt);
    EXPECT_NEAR(result("A", c.compound, 0), compound, 1e-12);

    expect_no_phase_below(state, mu);
}

TEST_P(TrialReplay, ReplayedCalculationEqualsTheOneThatRunsEveryTrial)
{
    const FaceCase& c = GetParam();
    const FileState state{c.id, kFile, c.t, 1.0, c.amounts};
    load_state(state);
    std::uint64_t before = solution_evaluations;
    ASSERT_EQ(calculate(), 0);
    ASSERT_GE(iteration_work.trial_replays_taken, 1);
    const std::vector<double> replayed = path_and_state(solution_evaluations - before);

    load_state(state);
    iteration_work.trial_replay_off = true;
    before = solution_evaluations;
    ASSERT_EQ(calculate(), 0);
    EXPECT_EQ(iteration_work.trial_replays_taken, 0);
    const std::vector<double> run = path_and_state(solution_evaluations - before);
    ASSERT_EQ(replayed.size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i) EXPECT_EQ(replayed[i], run[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrialReplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaceCase>& i) { return std::string(i.param.id); });

}  // namespace
}  // namespace qv
