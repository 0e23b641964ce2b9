// TQCE and TQCEN: the refusals of the calculation driver, and equilibria whose answers are known
// in closed form, each checked by its mass balance, its potentials and its absent phases.
#include "interface/calculation_driver.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "messages/message_buffer.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "support/messages.hpp"

namespace qv {
namespace {

using testing::buffered_message;
using testing::read_ascii;
using testing::set_condition;
using testing::start_clean;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the data-files

// Tolerances of the equilibrium checks: the minimiser converges its amounts to far better than
// these, which are those every reported equilibrium must meet.
constexpr double kBalance = 1e-8;    // relative to the total amount
constexpr double kPotential = 1e-5;  // in units of RT
constexpr double kActivity = 1e-5;   // an absent phase's activity may exceed 1 by this much

struct Request {
    std::string option = " ";
    bool continued = false;
    std::int32_t indexp = 0;
    std::int32_t indexc = 0;
    double start = 0.0;
    double end = 0.0;
};

std::int32_t calculate(const Request& q = {})
{
    const double vals[2] = {q.start, q.end};
    std::int32_t info = 0;
    auto* routine = q.continued ? &TQCEN : &TQCE;
    routine(q.option.data(), static_cast<std::int64_t>(q.option.size()), &q.indexp, &q.indexc, vals, &info);
    return info;
}

double amount(int j) { return equilibrium_results.species_amount[j]; }
double activity(int j) { return reported_results.activity[j]; }

// ---------------------------------------------------------------------------------------------
// Refusals

struct RefusalCase {
    const char* id;
    const char* file;
    std::function<void()> setup;
    Request request;
    std::int32_t error;
    const char* message_piece;  // a stable piece of the kept message, or ""
};

void amount_of_a() { ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0); }

class DriverRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DriverRefusal, IsRefusedWithItsNumberAndLeavesNoResult)
{
    const RefusalCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii(c.file), 0);
    c.setup();
    EXPECT_EQ(calculate(c.request), c.error);
    EXPECT_EQ(interface_state.result_state, qv::ResultState::none_valid);
    if (*c.message_piece != '\0') EXPECT_NE(buffered_message().find(c.message_piece), std::string::npos) << buffered_message();
}

Request option(const char* text, double start = 0.0, double end = 0.0, std::int32_t p = 0, std::int32_t k = 0)
{
    Request q;
    q.option = text;
    q.start = start;
    q.end = end;
    q.indexp = p;
    q.indexc = k;
    return q;
}

Request continued()
{
    Request q;
    q.continued = true;
    return q;
}

const RefusalCase kRefusals[] = {
        RefusalCase{"continued_before_any_calculation", "dissociating_gas.dat", amount_of_a, continued(), 516, ""},
        RefusalCase{"no_condition", "dissociating_gas.dat", [] {}, {}, 508, ""},
        RefusalCase{"pressure_zero", "dissociating_gas.dat", [] { amount_of_a(); ASSERT_EQ(set_condition("P", 0, 0, 0.0), 0); },
                    {}, 509, ""},
        RefusalCase{"temperature_zero", "dissociating_gas.dat",
                    [] { amount_of_a(); ASSERT_EQ(set_condition("T", 0, 0, 0.0), 0); }, {}, 510, ""},
        // A given total volume that no state can have is no condition to calculate at 1 bar with.
        RefusalCase{"volume_negative", "dissociating_gas.dat",
                    [] { amount_of_a(); ASSERT_EQ(set_condition("VT", 0, 0, -2.0), 0); }, {}, 509, ""},
        RefusalCase{"volume_not_a_number", "dissociating_gas.dat",
                    [] { amount_of_a(); ASSERT_EQ(set_condition("VT", 0, 0, std::nan("")), 0); }, {}, 509, ""},
        RefusalCase{"volume_infinite", "dissociating_gas.dat",
                    [] { amount_of_a(); ASSERT_EQ(set_condition("VT", 0, 0, HUGE_VAL), 0); }, {}, 509, ""},
        RefusalCase{"volume_minus_infinite", "dissociating_gas.dat",
                    [] { amount_of_a(); ASSERT_EQ(set_condition("VT", 0, 0, -HUGE_VAL), 0); }, {}, 509, ""},
        RefusalCase{"volume_target_negative", "decomposition.dat",
                    [] {
                        amount_of_a();
                        ASSERT_EQ(set_condition("A", 2, 0, 0.0), 0);
                    },
                    option("V", -1.0), 509, ""},
        RefusalCase{"only_an_activity_condition", "dissociating_gas.dat",
                    [] { ASSERT_EQ(set_condition("AC", 1, 1, 0.5), 0); }, {}, 513, ""},
        RefusalCase{"unknown_option", "dissociating_gas.dat", amount_of_a, option("Q"), 201, ""},
        RefusalCase{"temperature_option_without_target", "dissociating_gas.dat", amount_of_a, option("T", 1200.0), 511, ""},
        RefusalCase{"varied_amount_with_equal_ends", "dissociating_gas.dat", amount_of_a, option("IA", 1.0, 1.0, 1, 1), 506, ""},
        RefusalCase{"varied_amount_ending_below_zero", "dissociating_gas.dat", amount_of_a, option("IA", 1.0, -1.0, 1, 1), 507,
                    ""},
        // A phase that never forms inside the temperature limits: no solution in the interval.
        RefusalCase{"target_without_a_solution_in_the_limits", "decomposition.dat",
                    [] {
                        amount_of_a();
                        ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
                        ASSERT_EQ(set_condition("A", 2, 0, 0.0), 0);  // A(s), which forms at 1250 K
                        std::int32_t info = 0;
                        const double high = 1000.0;
                        TQCLIM("THIGH", 5, &high, &info);
                        ASSERT_EQ(info, 0);
                    },
                    option("T", 800.0), 711, ""},
        // The rows of A and B are proportional; B's row is dependent with a total other than A's,
        // which AB(s) cannot hold.
        RefusalCase{"dependent_component_with_an_amount", "proportional_rows.dat",
                    [] {
                        amount_of_a();
                        ASSERT_EQ(set_condition("IA", 0, 2, 2.0), 0);
                    },
                    {}, 705, ""},
        // Two potential conditions in a system of two components.
        RefusalCase{"as_many_potential_conditions_as_components", "oxidation.dat",
                    [] {
                        amount_of_a();
                        ASSERT_EQ(set_condition("AC", 1, 1, 1e-20), 0);
                        ASSERT_EQ(set_condition("AC", 2, 1, 0.5), 0);
                    },
                    {}, 703, ""},
};

INSTANTIATE_TEST_SUITE_P(CalculationDriver, DriverRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.id); });

// A T, P or V option without a target is refused and leaves the conditions as they were: the
// next plain calculation is the one before it, at 1000 K and 1 bar.
TEST(CalculationDriver, ATargetOptionRefusedFor511LeavesTheConditions)
{
    for (const char* variable : {"T", "P", "V"}) {
        SCOPED_TRACE(variable);
        start_clean();
        ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
        amount_of_a();
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
        ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
        ASSERT_EQ(calculate(), 0);
        const double before = testing::result("G");
        EXPECT_EQ(calculate(option(variable, 0.0)), 511);
        ASSERT_EQ(calculate(), 0);
        EXPECT_EQ(testing::result("G"), before);
        EXPECT_EQ(calculation_control.temperature, 1000.0);
        EXPECT_EQ(calculation_control.pressure, 1.0);
    }
}

TEST(CalculationDriver, PlainOptionRevertsAVariedAmountToItsStart)
{
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    // IA0 stores a varied amount of the gas constituent A (2 to 4 mol) and calculates nothing.
    EXPECT_EQ(calculate(option("IA0", 2.0, 4.0, 1, 1)), 0);
    ASSERT_EQ(condition_list.condition_count, 1);
    EXPECT_EQ(condition_list.target_interval[1], 2.0);
    // A plain calculation makes it a fixed condition at its start amount again.
    EXPECT_EQ(calculate(), 0);
    EXPECT_EQ(condition_list.value[1], 2.0);
    EXPECT_EQ(condition_list.target_interval[1], 0.0);
    EXPECT_NEAR(amount(1) + 2.0 * amount(2), 2.0, kBalance * 2.0);
}

// A varied amount registered before any other condition is a global condition, as TQSETC would
// make it. 1.5 mol AB(s) in 1 dm3 at 600 K: AB(s) = A(s) + B(g) with G_AB = -100000 + 80 T leaves
// the gas at its own pressure P = exp(G_AB / RT), found by the pressure search of the given
// volume; that search failed every trial when the amount came from IA0 alone.
TEST(CalculationDriver, AVariedAmountBeforeAnyConditionIsAGlobalOne)
{
    constexpr double kT = 600.0;
    constexpr double kV = 1.0;
    constexpr double kAmount = 1.5;
    for (const bool varied : {false, true}) {
        SCOPED_TRACE(varied ? "IA0, then a plain calculation" : "TQSETC IA");
        start_clean();
        ASSERT_EQ(read_ascii("decomposition.dat"), 0);
        const std::int32_t ab = testing::phase_index("AB(s)");
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        ASSERT_EQ(set_condition("VT", 0, 0, kV), 0);
        if (varied) {
            ASSERT_EQ(calculate(option("IA0", kAmount, 2.0 * kAmount, ab, 1)), 0);
        } else {
            ASSERT_EQ(set_condition("IA", ab, 1, kAmount), 0);
        }
        ASSERT_EQ(calculate(), 0);

        const double p = std::exp((-100000.0 + 80.0 * kT) / (kR * kT));
        const double gas = 100.0 * p * kV / (kR * kT);  // mol of B(g): 1 bar dm3 = 100 J
        EXPECT_NEAR(calculation_control.pressure, p, 1e-6 * p);
        // Slots: 1 B(g), 2 A(s), 3 AB(s).
        EXPECT_NEAR(amount(1), gas, 1e-6 * gas);
        EXPECT_NEAR(amount(2), gas, 1e-6 * gas);
        EXPECT_NEAR(amount(2) + amount(3), kAmount, kBalance * kAmount);  // A
        EXPECT_NEAR(amount(1) + amount(3), kAmount, kBalance * kAmount);  // B
        EXPECT_NEAR(activity(3), 1.0, kPotential);
        EXPECT_NEAR(activity(2), 1.0, kPotential);
    }
}

// A given total volume of 0 means the pressure is given: VT 0 leaves the calculation at 1 bar.
TEST(CalculationDriver, ZeroVolumeMeansThePressureIsGiven)
{
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 10.0), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 0.0), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_EQ(calculation_control.pressure, 1.0);
    const double kp = std::exp(-20000.0 / (kR * 1000.0));  // at 1 bar
    const double xa = (-kp + std::sqrt(kp * kp + 4.0 * kp)) / 2.0;
    EXPECT_NEAR(amount(1) / (amount(1) + amount(2)), xa, 1e-8);
    EXPECT_NEAR(amount(1) + 2.0 * amount(2), 1.0, kBalance);
}

// IA0 and MU0 register a varied condition and calculate nothing: the results stay as valid as
// they were before the call. After a data-file read, a refused or a failed calculation none may
// be read; after a successful one they stay readable and unchanged.
struct RegisterOnlyCase {
    const char* id;
    const char* file;
    std::function<void()> before;
    std::int32_t result_info;  // of TQGETR afterwards
};

class RegisterOnly : public ::testing::TestWithParam<RegisterOnlyCase> {};

TEST_P(RegisterOnly, LeavesTheResultsAsValidAsTheyWere)
{
    const RegisterOnlyCase& c = GetParam();
    struct Call {
        const char* option;
        bool map;
        double start, end;
    };
    const Call calls[] = {{"IA0", false, 2.0, 4.0}, {"MU0", false, -1000.0, -500.0},
                          {"IA0", true, 2.0, 4.0}, {"MU0", true, -1000.0, -500.0}};
    for (const Call& call : calls) {
        SCOPED_TRACE(std::string(call.option) + (call.map ? " TQMAP" : " TQCE"));
        start_clean();
        ASSERT_EQ(read_ascii(c.file), 0);
        c.before();
        const std::int32_t p = 1;
        const std::int32_t k = 1;
        double before = -1.0;
        std::int32_t info = 0;
        TQGETR("A", 1, &p, &k, &before, &info);
        ASSERT_EQ(info, c.result_info);

        const double vals[2] = {call.start, call.end};
        const std::string option = call.option;
        const auto length = static_cast<std::int64_t>(option.size());
        if (call.map) {
            std::int32_t icont = 0;
            TQMAP(option.data(), length, &p, &k, vals, &icont, &info);
        } else {
            TQCE(option.data(), length, &p, &k, vals, &info);
        }
        EXPECT_EQ(info, 0);

        double after = -2.0;
        TQGETR("A", 1, &p, &k, &after, &info);
        EXPECT_EQ(info, c.result_info);
        if (c.result_info == 0) EXPECT_EQ(after, before);
        else EXPECT_EQ(after, -2.0);  // refused: nothing written
    }
}

INSTANTIATE_TEST_SUITE_P(
    CalculationDriver, RegisterOnly,
    ::testing::Values(RegisterOnlyCase{"after_a_read", "dissociating_gas.dat", [] {}, 517},
                      RegisterOnlyCase{"after_a_refused_calculation", "dissociating_gas.dat",
                                       [] {
                                           amount_of_a();
                                           ASSERT_EQ(set_condition("P", 0, 0, 0.0), 0);
                                           ASSERT_EQ(calculate(), 509);
                                       },
                                       517},
                      // The rows of A and B are proportional, their totals not: the solver fails with 705.
                      RegisterOnlyCase{"after_a_failed_calculation", "proportional_rows.dat",
                                       [] {
                                           amount_of_a();
                                           ASSERT_EQ(set_condition("IA", 0, 2, 2.0), 0);
                                           ASSERT_EQ(calculate(), 705);
                                       },
                                       517},
                      RegisterOnlyCase{"after_a_successful_calculation", "dissociating_gas.dat",
                                       [] {
                                           amount_of_a();
                                           ASSERT_EQ(calculate(), 0);
                                       },
                                       0}),
    [](const auto& info) { return std::string(info.param.id); });

// ---------------------------------------------------------------------------------------------
// Equilibria

// A2 = 2A in an ideal gas: x_A^2 P / x_A2 = K = exp(-(2 G_A - G_A2)/RT), with G_A = 0 and
// G_A2 = -20000 J, so that x_A = (-K/P + sqrt((K/P)^2 + 4 K/P)) / 2 for 1 mol of A.
struct GasCase {
    const char* id;
    double temperature;  // K
    double pressure;     // bar
};

class DissociatingGas : public ::testing::TestWithParam<GasCase> {};

TEST_P(DissociatingGas, MatchesTheClosedForm)
{
    const GasCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_EQ(calculation_control.calculation_code, kCalcDone);

    const double rt = kR * c.temperature;
    const double kp = std::exp(-20000.0 / rt) / c.pressure;
    const double xa = (-kp + std::sqrt(kp * kp + 4.0 * kp)) / 2.0;
    const double total = amount(1) + amount(2);
    EXPECT_NEAR(amount(1) / total, xa, 1e-8);
    EXPECT_NEAR(reported_results.mole_fraction[1], xa, 1e-8);
    // Mass balance of A, and mu(A2) = 2 mu(A) from the activities the core keeps, which for a
    // gas are relative to the current pressure (a = x; the interface reports a P).
    EXPECT_NEAR(amount(1) + 2.0 * amount(2), 1.0, kBalance);
    EXPECT_NEAR(activity(1), xa, 1e-8);
    EXPECT_NEAR(std::log(activity(2)) - 2.0 * std::log(activity(1)), 20000.0 / rt + std::log(c.pressure), kPotential);
}

INSTANTIATE_TEST_SUITE_P(CalculationDriver, DissociatingGas,
                         ::testing::Values(GasCase{"one_bar", 1000.0, 1.0}, GasCase{"ten_bar", 1000.0, 10.0},
                                           GasCase{"hot", 3000.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.id); });

// AB(s) = A(s) + B(g) with G_AB = -100000 + 80 T: below T = 1250 K the solid is stable and the
// gas could reach only p_B = exp(-(100000 - 80 T)/RT) < 1 bar; above it AB decomposes fully.
struct DecompositionCase {
    const char* id;
    double temperature;
    bool decomposed;
};

class Decomposition : public ::testing::TestWithParam<DecompositionCase> {};

TEST_P(Decomposition, IsDecidedByTheSignOfTheReactionGibbsEnergy)
{
    const DecompositionCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(calculate(), 0);

    const double k = std::exp(-(100000.0 - 80.0 * c.temperature) / (kR * c.temperature));
    // Slots: 1 B(g), 2 A(s), 3 AB(s).
    const double expected_ab = c.decomposed ? 0.0 : 1.0;
    EXPECT_NEAR(amount(3), expected_ab, kBalance);
    EXPECT_NEAR(amount(2), 1.0 - expected_ab, kBalance);
    EXPECT_NEAR(amount(1), 1.0 - expected_ab, kBalance);
    EXPECT_NEAR(amount(2) + amount(3), 1.0, kBalance);  // A
    EXPECT_NEAR(amount(1) + amount(3), 1.0, kBalance);  // B
    if (c.decomposed) {
        // Present: A(s) and the gas at 1 bar; absent AB(s) has activity 1/K.
        EXPECT_NEAR(activity(2), 1.0, kPotential);
        EXPECT_NEAR(activity(1), 1.0, kPotential);
        EXPECT_NEAR(activity(3), 1.0 / k, kPotential);
        EXPECT_LE(activity(3), 1.0 + kActivity);
    } else {
        // AB(s) is present; with a_A a_B = K no absent phase may reach activity 1.
        EXPECT_NEAR(activity(3), 1.0, kPotential);
        EXPECT_NEAR(activity(1) * activity(2), k, kPotential);
        EXPECT_LE(activity(1), 1.0 + kActivity);
        EXPECT_LE(activity(2), 1.0 + kActivity);
    }
}

INSTANTIATE_TEST_SUITE_P(CalculationDriver, Decomposition,
                         ::testing::Values(DecompositionCase{"below", 1200.0, false}, DecompositionCase{"above", 1300.0, true}),
                         [](const auto& info) { return std::string(info.param.id); });

// M + 1/2 O2 = MO with G_MO = -400000 + 100 T: at 1000 K the oxide is stable above
// a_O2 = exp(2 (-300000)/RT) = 4.3e-32 and the metal below it.
struct OxidationCase {
    const char* id;
    double oxygen_activity;
    bool oxide;
    bool as_potential = false;  // given as the chemical potential RT ln a in J instead
};

class Oxidation : public ::testing::TestWithParam<OxidationCase> {};

TEST_P(Oxidation, FollowsTheFixedOxygenActivity)
{
    const OxidationCase& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii("oxidation.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    if (c.as_potential) {
        ASSERT_EQ(set_condition("MU", 1, 1, kR * 1000.0 * std::log(c.oxygen_activity)), 0);
    } else {
        ASSERT_EQ(set_condition("AC", 1, 1, c.oxygen_activity), 0);
    }
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(calculate(), 0);

    // Slots: 1 O2, 2 M(s), 3 MO(s). The gas cannot form at a_O2 < 1.
    EXPECT_NEAR(amount(3), c.oxide ? 1.0 : 0.0, kBalance);
    EXPECT_NEAR(amount(2), c.oxide ? 0.0 : 1.0, kBalance);
    EXPECT_EQ(amount(1), 0.0);
    const double rt = kR * 1000.0;
    // ln a_MO - ln a_M = -(G_MO - G_M)/RT + ln a_O2 / 2 whatever phase is present.
    EXPECT_NEAR(std::log(activity(3)) - std::log(activity(2)), 300000.0 / rt + 0.5 * std::log(c.oxygen_activity),
                kPotential);
    EXPECT_LE(activity(c.oxide ? 2 : 3), 1.0 + kActivity);
    EXPECT_NEAR(activity(c.oxide ? 3 : 2), 1.0, kPotential);
    // After success a potential condition holds the amount it supplied: 0.5 mol O2 per MO.
    EXPECT_NEAR(condition_list.internal_value[2], c.oxide ? 0.5 : 0.0, kBalance);
}

INSTANTIATE_TEST_SUITE_P(CalculationDriver, Oxidation,
                         ::testing::Values(OxidationCase{"oxidising", 1e-25, true}, OxidationCase{"reducing", 1e-40, false},
                                           OxidationCase{"oxidising_potential", 1e-25, true, true},
                                           OxidationCase{"reducing_potential", 1e-40, false, true}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(CalculationDriver, ZeroAmountComponentDropsItsConstituents)
{
    // No B at all: B(g) and AB(s) are excluded for the calculation and A(s) holds all of A.
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(amount(2), 1.0, kBalance);
    EXPECT_EQ(amount(1), 0.0);
    EXPECT_EQ(amount(3), 0.0);
}

TEST(CalculationDriver, TinyIncomingAmountsBecomeZero)
{
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 5e-62), 0);
    (void)calculate();
    EXPECT_EQ(condition_list.saved_value[2], 0.0);
    EXPECT_EQ(condition_list.internal_value[2], 0.0);

    ASSERT_EQ(set_condition("IA", 0, 2, 2e-61), 0);
    (void)calculate();
    EXPECT_EQ(condition_list.saved_value[2], 2e-61);
    EXPECT_EQ(condition_list.internal_value[2], 2e-61);
}

TEST(CalculationDriver, LowerGibbsEnergyPerMoleOfComponentWinsBetweenIdenticalCompositions)
{
    // A(s) at -1000 J and A2(s) at -2000 J carry equal energies per mole of A: the earlier phase
    // keeps all of A.
    start_clean();
    ASSERT_EQ(read_ascii("identical_solids.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(amount(1), 1.0, kBalance);
    EXPECT_EQ(amount(2), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Continuation and repeatability

struct Amounts {
    double a = 0.0;
    double a2 = 0.0;
};

Amounts gas_at(double temperature, bool continued)
{
    EXPECT_EQ(set_condition("T", 0, 0, temperature), 0);
    Request q;
    q.continued = continued;
    EXPECT_EQ(calculate(q), 0);
    return {amount(1), amount(2)};
}

TEST(CalculationDriver, ContinuedCalculationGivesTheFreshAnswer)
{
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    (void)gas_at(1000.0, false);
    const Amounts continued = gas_at(1400.0, true);
    const Amounts fresh = gas_at(1400.0, false);
    EXPECT_NEAR(continued.a, fresh.a, 1e-9);
    EXPECT_NEAR(continued.a2, fresh.a2, 1e-9);
}

TEST(CalculationDriver, ContinuationStartsFreshWhenAComponentAppears)
{
    // Without B the previous calculation excluded every carrier of B; continuing from it would
    // keep them out. With B given now, the continued call starts fresh: AB(s) forms at 1200 K.
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(amount(3), 0.0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(calculate(continued()), 0);
    EXPECT_NEAR(amount(3), 1.0, kBalance);
    EXPECT_NEAR(amount(2), 0.0, kBalance);
}

TEST(CalculationDriver, SameInputGivesTheSameAnswerWhateverCameBefore)
{
    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    const Amounts first = gas_at(1000.0, false);

    // Another system in between.
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(calculate(), 0);

    start_clean();
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    (void)gas_at(2500.0, false);
    const Amounts again = gas_at(1000.0, false);
    EXPECT_NEAR(again.a, first.a, 1e-10);
    EXPECT_NEAR(again.a2, first.a2, 1e-10);
}

// A failed calculation leaves nothing to continue from: after it a continuation answers what a
// fresh calculation answers, also when the failure came right after another system's equilibrium
// (whose rows a continuation must never read) and when the failure was this system's own.
struct FailedThenContinuedCase {
    const char* id;
    const char* before;      // data-file calculated before, without TQINI; "" for none
    const char* file;        // the system that fails
    std::function<void()> failing_input;
    std::int32_t failure;
};

void PrintTo(const FailedThenContinuedCase& c, std::ostream* os) { *os << c.id; }

class FailedThenContinued : public ::testing::TestWithParam<FailedThenContinuedCase> {};

TEST_P(FailedThenContinued, StartsAfreshAndAnswersAsAFreshCalculation)
{
    const FailedThenContinuedCase& c = GetParam();
    start_clean();
    if (*c.before != '\0') {
        ASSERT_EQ(read_ascii(c.before), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
        ASSERT_EQ(calculate(), 0);
    }
    ASSERT_EQ(read_ascii(c.file), 0);
    c.failing_input();
    ASSERT_EQ(calculate(), c.failure);
    EXPECT_EQ(calculate(continued()), c.failure);
    EXPECT_EQ(interface_state.result_state, qv::ResultState::none_valid);
}

INSTANTIATE_TEST_SUITE_P(
    CalculationDriver, FailedThenContinued,
    ::testing::Values(
        // The amount and the activity of the only component of A2 = 2A cannot both hold.
        FailedThenContinuedCase{"gas_after_another_system", "decomposition.dat", "dissociating_gas.dat",
                                [] {
                                    amount_of_a();
                                    ASSERT_EQ(set_condition("AC", 1, 1, 0.5), 0);
                                },
                                703},
        FailedThenContinuedCase{"rows_after_another_system", "decomposition.dat", "proportional_rows.dat",
                                [] {
                                    amount_of_a();
                                    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
                                    ASSERT_EQ(set_condition("AC", 1, 1, 0.5), 0);
                                },
                                704},
        FailedThenContinuedCase{"rows_alone", "", "proportional_rows.dat",
                                [] {
                                    amount_of_a();
                                    ASSERT_EQ(set_condition("IA", 0, 2, 2.0), 0);
                                },
                                705}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(CalculationDriver, ContinuationAfterAFailureMatchesTheClosedForm)
{
    // The failing activity condition removed, TQCEN gives the closed-form A2 = 2A equilibrium.
    start_clean();
    ASSERT_EQ(read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(read_ascii("dissociating_gas.dat"), 0);
    amount_of_a();
    std::int32_t number = 0;
    std::int32_t info = 0;
    const std::int32_t one = 1;
    double activity_value = 0.5;
    TQSETC("AC", 2, &one, &one, &activity_value, &number, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(calculate(), 703);
    TQREMC(&number, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(calculate(continued()), 0);

    const double rt = kR * 1000.0;
    const double kp = std::exp(-20000.0 / rt);
    const double xa = (-kp + std::sqrt(kp * kp + 4.0 * kp)) / 2.0;
    EXPECT_NEAR(amount(1) / (amount(1) + amount(2)), xa, 1e-8);
    EXPECT_NEAR(amount(1) + 2.0 * amount(2), 1.0, kBalance);
    EXPECT_NEAR(std::log(activity(2)) - 2.0 * std::log(activity(1)), 20000.0 / rt, kPotential);
    // G = sum n mu with mu(A) = RT ln x(A), mu(A2) = -20000 + RT ln x(A2).
    double g = 0.0;
    std::int32_t zero = 0;
    TQGETR("G", 1, &zero, &zero, &g, &info);
    ASSERT_EQ(info, 0);
    const double xa2 = 1.0 - xa;
    EXPECT_NEAR(g, amount(1) * rt * std::log(xa) + amount(2) * (-20000.0 + rt * std::log(xa2)), 1e-6 * rt);
}

// A potential condition added, removed or moved to another constituent changes the rows a
// continuation would keep: it starts afresh and answers as TQCE does (found by the random-call
// driver, which read row 0 of the kept rows).
struct PotentialChangeCase {
    const char* id;
    std::function<void()> change;
};

void PrintTo(const PotentialChangeCase& c, std::ostream* os) { *os << c.id; }

class PotentialConditionsChanged : public ::testing::TestWithParam<PotentialChangeCase> {};

TEST_P(PotentialConditionsChanged, ContinuationAnswersAsAFreshCalculation)
{
    // AB(s) = A(s) + B(g) is at equilibrium at 1300 K where a(B) = exp(4000/RT) = 1.45; B held at
    // a lower activity (0.5, or exp(-5000/RT) = 0.63) decomposes AB(s) wholly into A(s).
    auto prepare = [] {
        start_clean();
        ASSERT_EQ(read_ascii("decomposition.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 1300.0), 0);
    };
    prepare();
    ASSERT_EQ(calculate(), 0);
    GetParam().change();
    const std::int32_t continued_info = calculate(continued());
    std::vector<double> continued_amounts;
    for (int j = 1; j <= 3; ++j) continued_amounts.push_back(amount(j));
    EXPECT_EQ(continued_info, 0);
    EXPECT_NEAR(amount(2), 1.0, kBalance);
    EXPECT_NEAR(amount(3), 0.0, kBalance);

    prepare();
    GetParam().change();
    EXPECT_EQ(continued_info, calculate());
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(continued_amounts[j - 1], amount(j), kBalance) << j;
}

INSTANTIATE_TEST_SUITE_P(CalculationDriver, PotentialConditionsChanged,
                         ::testing::Values(PotentialChangeCase{"activity_added",
                                                               [] { ASSERT_EQ(set_condition("AC", 1, 1, 0.5), 0); }},
                                           PotentialChangeCase{"potential_added",
                                                               [] { ASSERT_EQ(set_condition("MU", 1, 1, -5000.0), 0); }}),
                         [](const auto& info) { return std::string(info.param.id); });

// A map left after its first boundary: the next calculation is a plain equilibrium, not the
// map's next step, and a target option without a target is refused as usual.
TEST(CalculationDriver, CalculationAfterAnUnfinishedMapIsNoMapStep)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    const double vals[2] = {1100.0, 600.0};
    const std::int32_t zero = 0;
    std::int32_t icont = 0;
    std::int32_t info = 0;
    for (const char* option : {"TF", "TN", "TN"}) {
        TQMAP(option, 2, &zero, &zero, vals, &icont, &info);
        ASSERT_EQ(info, 0) << option;
    }
    ASSERT_GT(icont, 0);  // the eutectic is still to come

    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(calculate(), 0);
    // Above the liquidus everything is liquid: no A(s), no B(s).
    EXPECT_NEAR(equilibrium_results.phase_amount[2], 1.0, kBalance);
    EXPECT_EQ(amount(system_counts.first_condensed_constituent), 0.0);
    EXPECT_EQ(amount(system_counts.first_condensed_constituent + 1), 0.0);
    EXPECT_EQ(calculation_control.calculation_code, kCalcDone);

    EXPECT_EQ(calculate({.option = "T", .start = 900.0}), 511);
}

// A continuation keyword with no map set up, after a result left "unstable" (-2): there is no map
// to continue, so the call is a plain equilibrium at the current conditions.
TEST(CalculationDriver, ContinuationWithoutAMapIsAPlainCalculation)
{
    start_clean();
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(calculate(), 0);
    calculation_control.calculation_code = kCalcUnstable;
    const double vals[2] = {0.0, 0.0};
    const std::int32_t zero = 0;
    std::int32_t icont = -1;
    std::int32_t info = -1;
    TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(icont, 0);
    EXPECT_EQ(calculation_control.temperature, 1000.0);
    EXPECT_NEAR(equilibrium_results.phase_amount[2], 1.0, kBalance);
}

}  // namespace
}  // namespace qv
