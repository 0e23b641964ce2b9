// Streams through the exported routines: defining, filling and removing them, their extensive
// properties against values worked out by hand, the incoming totals of a stream calculation, the
// reaction's changes and an adiabatic target whose temperature is known in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/datafile.hpp"
#include "messages/message_buffer.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "support/equilibrium_certificate.hpp"
#include "solver/shared/system_totals.hpp"

namespace {

using qv::calculation_control;
using qv::condition_list;
using qv::stream_table;
using qv::system_totals;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The core forms H and S by differences over 0.1 K steps: good to about 1e-8 of the value here.
constexpr double kEnthalpyTolerance = 1e-3;  // J
constexpr double kEntropyTolerance = 1e-6;   // J/K

// streams_co.dat: components C, O; GAS O2, CO, CO2 (slots 1-3), pure C(s) (slot 4).
constexpr int32_t kGas = 1;
constexpr int32_t kCarbon = 2;
constexpr int32_t kO2 = 1;
constexpr int32_t kCO = 2;
constexpr int32_t kCO2 = 3;

// G = a + b T + c T ln T of each constituent as the file gives it: H = a - c T, Cp = -c.
struct Data {
    double a, b, c;
    double g(double t) const { return a + b * t + c * t * std::log(t); }
    double h(double t) const { return a - c * t; }
    double s(double t) const { return -b - c - c * std::log(t); }
    double cp() const { return -c; }
};
constexpr Data kO2Data{-9000.0, -60.0, -30.0};
constexpr Data kCOData{-50000.0, 0.0, -30.0};
constexpr Data kCO2Data{-300000.0, -50.0, -40.0};
constexpr Data kCarbonData{-3000.0, 50.0, -10.0};

int32_t define(std::string_view name, double t, double p)
{
    const double vals[2] = {t, p};
    int32_t info = -1;
    TQSTTP(name.data(), static_cast<int64_t>(name.size()), vals, &info);
    return info;
}

int32_t amount(std::string_view name, int32_t indexp, int32_t indexc, double val)
{
    int32_t info = -1;
    TQSTCA(name.data(), static_cast<int64_t>(name.size()), &indexp, &indexc, &val, &info);
    return info;
}

int32_t stream_condition(std::string_view option, int32_t indexp, double val)
{
    int32_t info = -1;
    TQSTEC(option.data(), static_cast<int64_t>(option.size()), &indexp, &val, &info);
    return info;
}

int32_t property(std::string_view name, std::string_view option, double* val)
{
    int32_t info = -1;
    TQSTXP(name.data(), static_cast<int64_t>(name.size()), option.data(), static_cast<int64_t>(option.size()), val,
           &info);
    return info;
}

double property(std::string_view name, std::string_view option)
{
    double val = kNaN;
    EXPECT_EQ(property(name, option, &val), 0) << name << " " << option;
    return val;
}

int32_t remove(std::string_view name)
{
    int32_t info = -1;
    TQSTRM(name.data(), static_cast<int64_t>(name.size()), &info);
    return info;
}

int32_t setc(std::string_view option, int32_t indexp, int32_t indexc, double val)
{
    int32_t numcon = 0;
    int32_t info = -1;
    TQSETC(option.data(), static_cast<int64_t>(option.size()), &indexp, &indexc, &val, &numcon, &info);
    return info;
}

int32_t calculate(std::string_view option = " ", double guess = 0.0)
{
    const int32_t zero = 0;
    const double vals[2] = {guess, 0.0};
    int32_t info = -1;
    TQCE(option.data(), static_cast<int64_t>(option.size()), &zero, &zero, vals, &info);
    return info;
}

int32_t change_unit(std::string_view quantity, std::string_view unit)
{
    int32_t info = -1;
    TQCSU(quantity.data(), static_cast<int64_t>(quantity.size()), unit.data(), static_cast<int64_t>(unit.size()),
          &info);
    return info;
}

int32_t stream_switch(int32_t on)
{
    const int32_t unused = 0;
    int32_t info = -1;
    TQCONF("S", 1, &on, &unused, &unused, &info);
    return info;
}

double result(std::string_view option, int32_t indexp, int32_t indexc)
{
    return qv::testing::result(std::string(option), indexp, indexc);
}

std::string kept_message()
{
    return std::string(qv::message_buffer.lines[1].view()) + std::string(qv::message_buffer.lines[2].view());
}

// The constituents of the file for the certificate, their Gibbs energies taken at temperature t.
std::vector<qv::testing::CertifiedConstituent> certified_system(double t)
{
    return {
        {"GAS", "O2", {0.0, 2.0}, kO2Data.g(t), 0.0},
        {"GAS", "CO", {1.0, 1.0}, kCOData.g(t), 0.0},
        {"GAS", "CO2", {1.0, 2.0}, kCO2Data.g(t), 0.0},
        {"C(s)", "C(s)", {1.0, 0.0}, kCarbonData.g(t), 0.0},
    };
}

class Streams : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("streams_co.dat"), 0);
    }
    void TearDown() override { qv::close_all_units(); }
};

// ---------------------------------------------------------------------------------------------
// Defining streams

TEST_F(Streams, DefiningANameAgainSetsItsTemperatureAndPressureInItsSlot)
{
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    ASSERT_EQ(define("air", 500.0, 2.0), 0);
    ASSERT_EQ(define("feed", 1200.0, 3.0), 0);
    EXPECT_EQ(stream_table.stream_count, 2);
    EXPECT_EQ(stream_table.current_stream, 1);
    EXPECT_EQ(stream_table.stream_temperature[1], 1200.0);
    EXPECT_EQ(stream_table.stream_pressure[1], 3.0);
    EXPECT_EQ(stream_table.stream_temperature[2], 500.0);
}

TEST_F(Streams, ValuesAreTakenInTheUserUnits)
{
    ASSERT_EQ(change_unit("TEMPERATURE", "C"), 0);
    ASSERT_EQ(change_unit("PRESSURE", "atm"), 0);
    ASSERT_EQ(define("feed", 726.85, 2.0), 0);
    EXPECT_NEAR(stream_table.stream_temperature[1], 1000.0, 1e-9);
    EXPECT_NEAR(stream_table.stream_pressure[1], 2.0 * 1.01325, 1e-12);
}

// A refused definition neither adds a stream nor changes the one of that name.
struct RefusedDefinition {
    const char* id;
    const char* name;
    double t;
    double p;
    int32_t error;
};

void PrintTo(const RefusedDefinition& c, std::ostream* os) { *os << c.id; }

class RefusedDefinitions : public Streams, public ::testing::WithParamInterface<RefusedDefinition> {};

TEST_P(RefusedDefinitions, LeaveEveryStreamAsItWas)
{
    const RefusedDefinition& c = GetParam();
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    ASSERT_EQ(define("air", 500.0, 2.0), 0);
    const qv::StreamTable before = stream_table;
    EXPECT_EQ(define(c.name, c.t, c.p), c.error);
    EXPECT_EQ(stream_table.stream_count, before.stream_count);
    EXPECT_EQ(stream_table.current_stream, before.current_stream);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(stream_table.stream_name[s], before.stream_name[s]) << s;
        EXPECT_EQ(stream_table.stream_temperature[s], before.stream_temperature[s]) << s;
        EXPECT_EQ(stream_table.stream_pressure[s], before.stream_pressure[s]) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RefusedDefinitions,
    ::testing::Values(RefusedDefinition{"blank_name", "   ", 1000.0, 1.0, 202},
                      RefusedDefinition{"empty_name", "", 1000.0, 1.0, 202},
                      RefusedDefinition{"zero_pressure_of_a_known_stream", "feed", 1200.0, 0.0, 509},
                      RefusedDefinition{"negative_pressure_of_a_new_stream", "coal", 1200.0, -1.0, 509},
                      RefusedDefinition{"pressure_not_a_number", "coal", 1200.0, kNaN, 509},
                      RefusedDefinition{"zero_temperature_of_a_known_stream", "air", 0.0, 1.0, 510},
                      RefusedDefinition{"negative_temperature_of_a_new_stream", "coal", -5.0, 1.0, 510},
                      RefusedDefinition{"bad_pressure_reported_before_bad_temperature", "coal", 0.0, 0.0, 509}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(Streams, AFiftyFourthStreamIsRefused)
{
    for (int s = 1; s <= 53; ++s) ASSERT_EQ(define("s" + std::to_string(s), 1000.0, 1.0), 0) << s;
    EXPECT_EQ(define("one too many", 1000.0, 1.0), 405);
    EXPECT_NE(kept_message().find("53"), std::string::npos) << kept_message();
    EXPECT_EQ(stream_table.stream_count, 53);
    // A known name is still set again.
    EXPECT_EQ(define("s53", 900.0, 1.0), 0);
    EXPECT_EQ(stream_table.stream_temperature[53], 900.0);
}

TEST_F(Streams, RoutinesNeedADataFile)
{
    qv::testing::start_clean();
    double val = 0.0;
    EXPECT_EQ(define("feed", 1000.0, 1.0), 104);
    EXPECT_EQ(amount("feed", kGas, kO2, 1.0), 104);
    EXPECT_EQ(stream_condition("T", 0, 1000.0), 104);
    EXPECT_EQ(property("feed", "H", &val), 104);
    EXPECT_EQ(remove("feed"), 104);
}

// ---------------------------------------------------------------------------------------------
// Amounts and conditions

TEST_F(Streams, AmountsAreConditionsOfTheirStream)
{
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    ASSERT_EQ(define("air", 500.0, 1.0), 0);
    ASSERT_EQ(amount("feed", kGas, kO2, 1.0), 0);
    ASSERT_EQ(amount("feed", kGas, kO2, 2.5), 0);  // replaces
    ASSERT_EQ(amount("air", kGas, kO2, 0.5), 0);   // a second condition on the same constituent
    ASSERT_EQ(amount("air", kCarbon, 99, 1.0), 0);  // the constituent index of a pure phase is not read
    ASSERT_EQ(condition_list.condition_count, 3);
    EXPECT_TRUE(calculation_control.input_mode.is(qv::InputSource::stream_amounts));
    EXPECT_EQ(condition_list.value[1], 2.5);
    EXPECT_EQ(stream_table.condition_stream[1], 1);
    EXPECT_EQ(condition_list.value[2], 0.5);
    EXPECT_EQ(stream_table.condition_stream[2], 2);
    EXPECT_EQ(condition_list.slot[3], 4);

    // The calculation applies the sum of both streams' oxygen.
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("IA", kGas, kO2), 3.0, 1e-12);
    EXPECT_NEAR(result("IA", kCarbon, 1), 1.0, 1e-12);
    qv::testing::expect_certificate(certified_system(1500.0), {1.0, 6.0}, 1500.0);
}

TEST_F(Streams, AmountsInGramsAreKeptInMoles)
{
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    ASSERT_EQ(define("coal", 1000.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 24.022), 0);
    EXPECT_NEAR(condition_list.value[1], 2.0, 1e-12);
}

TEST_F(Streams, AmountRefusals)
{
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    EXPECT_EQ(amount("feed", kGas, kO2, -1.0), 503);
    EXPECT_EQ(amount("feed", kGas, kO2, kNaN), 503);
    EXPECT_EQ(amount("nothing here", kGas, kO2, 1.0), 202);
    EXPECT_NE(kept_message().find("<nothing>"), std::string::npos) << kept_message();
    EXPECT_EQ(amount("feed", 7, 1, 1.0), 402);
    EXPECT_EQ(amount("feed", kGas, 4, 1.0), 403);
    EXPECT_EQ(condition_list.condition_count, 0);

    // Global amounts and stream amounts never mix, in either order.
    ASSERT_EQ(amount("feed", kGas, kO2, 1.0), 0);
    EXPECT_EQ(setc("IA", kGas, kO2, 1.0), 501);
    ASSERT_EQ(remove(""), 0);
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("streams_co.dat"), 0);
    ASSERT_EQ(setc("IA", kGas, kO2, 1.0), 0);
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    EXPECT_EQ(amount("feed", kGas, kO2, 1.0), 501);
}

TEST_F(Streams, StreamCalculationConditions)
{
    ASSERT_EQ(stream_condition("T", 0, 1234.0), 0);
    EXPECT_EQ(calculation_control.temperature, 1234.0);
    ASSERT_EQ(stream_condition("P", 0, 2.0), 0);
    EXPECT_EQ(calculation_control.pressure, 2.0);
    // Extensive-property targets of the system and of a phase, and the formation of a phase.
    ASSERT_EQ(stream_condition("H", 0, -5.0), 0);
    EXPECT_EQ(calculation_control.target, (qv::Target{.kind = qv::TargetKind::system_property, .property = 2}));
    EXPECT_EQ(calculation_control.target_value, -5.0);
    ASSERT_EQ(stream_condition("V", kGas, 1.0), 0);
    EXPECT_EQ(calculation_control.target, (qv::Target{.kind = qv::TargetKind::phase_property, .property = 5, .phase = 1}));
    ASSERT_EQ(stream_condition("A", kCarbon, 0.0), 0);
    EXPECT_EQ(calculation_control.target, qv::Target{.kind = qv::TargetKind::formation});
    EXPECT_EQ(calculation_control.target_index, kCarbon);

    for (const char* option : {"IA", "MU", "AC"}) {
        EXPECT_EQ(stream_condition(option, kGas, 1.0), 504) << option;
        EXPECT_NE(kept_message().find(std::string("<") + option + ">"), std::string::npos) << kept_message();
    }
    EXPECT_EQ(stream_condition("QQ", 0, 1.0), 201);
    EXPECT_EQ(stream_condition("XT", kGas, 0.5), 201);  // needs a constituent, which TQSTEC has not
    EXPECT_EQ(condition_list.condition_count, 0);
    EXPECT_TRUE(calculation_control.input_mode.is(qv::InputSource::none));
}

// ---------------------------------------------------------------------------------------------
// Removing streams

TEST_F(Streams, RemovingOneStreamTakesItsAmountsAndKeepsTheOtherSlots)
{
    ASSERT_EQ(define("first", 1000.0, 1.0), 0);
    ASSERT_EQ(define("second", 800.0, 1.0), 0);
    ASSERT_EQ(amount("first", kGas, kO2, 1.0), 0);
    ASSERT_EQ(amount("second", kGas, kCO, 2.0), 0);
    ASSERT_EQ(amount("first", kCarbon, 1, 3.0), 0);
    ASSERT_EQ(amount("second", kGas, kO2, 4.0), 0);
    ASSERT_EQ(remove("first"), 0);
    ASSERT_EQ(condition_list.condition_count, 2);
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(stream_table.condition_stream[i], 2) << i;
    double sum = condition_list.value[1] + condition_list.value[2];
    EXPECT_EQ(sum, 6.0);
    EXPECT_EQ(std::string(stream_table.stream_name[1].trimmed()), "000000000000000000000000");
    EXPECT_EQ(remove("first"), 202);

    ASSERT_EQ(define("third", 700.0, 1.0), 0);
    EXPECT_EQ(stream_table.current_stream, 3);
    EXPECT_NEAR(property("second", "H"), 2.0 * kCOData.h(800.0) + 4.0 * kO2Data.h(800.0), kEnthalpyTolerance);

    ASSERT_EQ(remove(""), 0);
    EXPECT_EQ(condition_list.condition_count, 0);
    EXPECT_EQ(stream_table.stream_count, 0);
    EXPECT_EQ(remove("second"), 202);
}

TEST_F(Streams, RemovingAStreamKeepsTheAppliedAmountsOfTheOthers)
{
    ASSERT_EQ(define("first", 1000.0, 1.0), 0);
    ASSERT_EQ(define("second", 1000.0, 1.0), 0);
    ASSERT_EQ(amount("first", kGas, kO2, 1.0), 0);
    ASSERT_EQ(amount("second", kGas, kCO, 2.0), 0);
    ASSERT_EQ(stream_condition("T", 0, 1000.0), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(remove("first"), 0);
    // The CO condition moved to position 1; the amount it applied moved with it.
    EXPECT_NEAR(result("IA", kGas, kCO), 2.0, 1e-12);
    EXPECT_EQ(result("IA", kGas, kO2), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Properties of one stream

TEST_F(Streams, PureCondensedStreamAtItsOwnTemperature)
{
    ASSERT_EQ(define("coal", 1200.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 2.0), 0);
    const double t = 1200.0;
    EXPECT_NEAR(property("coal", "H"), 2.0 * kCarbonData.h(t), kEnthalpyTolerance);
    EXPECT_NEAR(property("coal", "CP"), 2.0 * kCarbonData.cp(), 1e-5);
    EXPECT_NEAR(property("coal", "S"), 2.0 * kCarbonData.s(t), kEntropyTolerance);
    EXPECT_NEAR(property("coal", "G"), 2.0 * kCarbonData.g(t), 1e-6);
    EXPECT_EQ(property("coal", "V"), 0.0);  // the file gives it no volume
    // The stream's temperature, not the calculation's.
    EXPECT_EQ(calculation_control.temperature, 1000.0);

    ASSERT_EQ(change_unit("ENERGY", "cal"), 0);
    EXPECT_NEAR(property("coal", "H"), 2.0 * kCarbonData.h(t) / 4.184, kEnthalpyTolerance);
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    EXPECT_NEAR(property("coal", "CP"), 2.0 * kCarbonData.cp() / 4.184, 1e-5);
}

TEST_F(Streams, GasStreamWithItsMixingAndPressure)
{
    const double t = 800.0;
    const double p = 2.0;
    ASSERT_EQ(define("air", t, p), 0);
    ASSERT_EQ(amount("air", kGas, kO2, 1.0), 0);
    ASSERT_EQ(amount("air", kGas, kCO, 3.0), 0);
    const double rt = kR * t;
    const double h = kO2Data.h(t) + 3.0 * kCOData.h(t);
    const double g = kO2Data.g(t) + 3.0 * kCOData.g(t) + rt * (std::log(0.25) + 3.0 * std::log(0.75)) +
                     4.0 * rt * std::log(p);
    EXPECT_NEAR(property("air", "H"), h, kEnthalpyTolerance);
    EXPECT_NEAR(property("air", "G"), g, 1e-6);
    EXPECT_NEAR(property("air", "S"), (h - g) / t, kEntropyTolerance);
    EXPECT_NEAR(property("air", "CP"), 4.0 * 30.0, 1e-5);
    // 4 mol of ideal gas: n R T / P, with 1 J/bar = 0.01 dm3; a pressure difference gives it.
    EXPECT_NEAR(property("air", "V"), 4.0 * rt / p * 0.01, 1e-6 * 133.0);
}

TEST_F(Streams, PropertyRefusalsAndAStreamWithoutAmounts)
{
    ASSERT_EQ(define("empty", 1000.0, 1.0), 0);
    double val = kNaN;
    EXPECT_EQ(property("empty", "H", &val), 0);
    EXPECT_EQ(val, 0.0);
    ASSERT_EQ(define("coal", 1000.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 1.0), 0);
    EXPECT_EQ(property("empty", "H"), 0.0);
    val = -7.0;
    EXPECT_EQ(property("ghost", "H", &val), 202);
    EXPECT_EQ(property("coal", "T", &val), 201);
    EXPECT_EQ(property("coal", "X", &val), 201);
    EXPECT_EQ(val, -7.0);
}

// A query of a stream leaves the last calculation's results exactly as they were.
TEST_F(Streams, PropertyQueryLeavesTheResultsAsTheyWere)
{
    ASSERT_EQ(define("coal", 298.15, 1.0), 0);
    ASSERT_EQ(define("oxygen", 400.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 1.0), 0);
    ASSERT_EQ(amount("oxygen", kGas, kO2, 0.7), 0);
    ASSERT_EQ(amount("oxygen", kGas, kCO, 0.2), 0);
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    ASSERT_EQ(calculate(), 0);
    const std::vector<std::string> options = {"A", "MU", "AC", "H", "G", "S", "CP", "V", "HM", "GM", "T", "P"};
    auto read_all = [&]() {
        std::vector<double> values;
        for (const std::string& o : options) {
            for (int32_t c = 1; c <= 3; ++c) values.push_back(result(o, kGas, c));
            values.push_back(result(o, kCarbon, 1));
        }
        for (const char* o : {"H", "G", "S", "CP", "V"}) values.push_back(result(o, 0, 0));
        return values;
    };
    const std::vector<double> before = read_all();
    const double incoming_h = system_totals.incoming[qv::kPropertyH];
    static_cast<void>(property("oxygen", "G"));
    static_cast<void>(property("coal", "S"));
    EXPECT_EQ(qv::interface_state.result_state, qv::ResultState::valid);
    EXPECT_EQ(read_all(), before);
    EXPECT_EQ(system_totals.incoming[qv::kPropertyH], incoming_h);
    EXPECT_EQ(calculation_control.temperature, 1500.0);
}

// ---------------------------------------------------------------------------------------------
// Stream calculations

// 1 mol C(s) at 298.15 K and 2 mol O2 at 400 K react at 1500 K: the incoming totals are the sums
// of the streams, and the reported H is the equilibrium's, worked out from its amounts, less them.
TEST_F(Streams, IncomingTotalsAndTheReactionChanges)
{
    ASSERT_EQ(define("coal", 298.15, 1.0), 0);
    ASSERT_EQ(define("oxygen", 400.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 1.0), 0);
    ASSERT_EQ(amount("oxygen", kGas, kO2, 2.0), 0);
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    ASSERT_EQ(calculate(), 0);
    const double t = 1500.0;
    qv::testing::expect_certificate(certified_system(t), {1.0, 4.0}, t);

    const double h_in = kCarbonData.h(298.15) + 2.0 * kO2Data.h(400.0);
    EXPECT_NEAR(system_totals.incoming[qv::kPropertyH], h_in, kEnthalpyTolerance);
    const char* names[] = {"CP", "H", "S", "G", "V"};
    for (int k = 1; k <= qv::kPropertyCount; ++k) {
        const double streams = property("coal", names[k - 1]) + property("oxygen", names[k - 1]);
        EXPECT_NEAR(system_totals.incoming[k], streams, 1e-9 * (1.0 + std::fabs(streams))) << names[k - 1];
    }
    const double h_out = result("A", kGas, kO2) * kO2Data.h(t) + result("A", kGas, kCO) * kCOData.h(t) +
                         result("A", kGas, kCO2) * kCO2Data.h(t) + result("A", kCarbon, 1) * kCarbonData.h(t);
    EXPECT_NEAR(result("H", 0, 0), h_out - h_in, 2.0 * kEnthalpyTolerance);
    // Nearly all carbon burns to CO2 in the excess of oxygen.
    EXPECT_NEAR(result("A", kGas, kCO2), 1.0, 1e-3);
    // Per amount, the system's own values.
    EXPECT_NEAR(result("HM", 0, 0) * result("A", 0, 0), h_out, kEnthalpyTolerance);
}

TEST_F(Streams, WithTheStreamSwitchOffTheIncomingTotalsStay)
{
    ASSERT_EQ(stream_switch(0), 0);
    ASSERT_EQ(define("coal", 298.15, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 1.0), 0);
    ASSERT_EQ(amount("coal", kGas, kO2, 2.0), 0);
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    system_totals.incoming[qv::kPropertyH] = 123.0;
    ASSERT_EQ(calculate(), 0);
    EXPECT_EQ(system_totals.incoming[qv::kPropertyH], 123.0);
}

// Two streams of 1 mol O2 at 300 K and at 900 K with dH = 0: with a constant Cp the mixture
// ends at 600 K, and the reaction's H is the target's 0.
TEST_F(Streams, AdiabaticMixingEndsAtTheMeanTemperature)
{
    ASSERT_EQ(define("cold", 300.0, 1.0), 0);
    ASSERT_EQ(define("hot", 900.0, 1.0), 0);
    ASSERT_EQ(amount("cold", kGas, kO2, 1.0), 0);
    ASSERT_EQ(amount("hot", kGas, kO2, 1.0), 0);
    ASSERT_EQ(stream_condition("P", 0, 1.0), 0);
    ASSERT_EQ(stream_condition("H", 0, 0.0), 0);
    ASSERT_EQ(calculate("T", 1000.0), 0);
    EXPECT_NEAR(result("T", 0, 0), 600.0, 1e-4);
    EXPECT_NEAR(result("H", 0, 0), 0.0, 1e-3);
    // The same with 1000 J of heat given off: 60 J/K less 1000 J.
    ASSERT_EQ(stream_condition("H", 0, -1000.0), 0);
    ASSERT_EQ(calculate("T", 1000.0), 0);
    EXPECT_NEAR(result("T", 0, 0), 600.0 - 1000.0 / 60.0, 1e-4);
}

// The settings listing of the exported routines' stream input, as in the listing's own example.
TEST_F(Streams, SettingsListingShowsTheStreams)
{
    ASSERT_EQ(define("feed", 1000.0, 1.0), 0);
    ASSERT_EQ(amount("feed", kGas, kO2, 1.0), 0);
    qv::testing::ScratchDirectory scratch;
    const std::string path = scratch.file("listing.txt");
    const int32_t unit = 31;
    int32_t info = -1;
    TQOPEN(path.data(), static_cast<int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQCIO("LIST", 4, &unit, &info);
    ASSERT_EQ(info, 0);
    TQSHOW(&info);
    ASSERT_EQ(info, 0);
    TQCLOS(&unit, &info);
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string expected = " \n"
                                 " T = 1000.00000000 K\n"
                                 " P = 1 bar\n"
                                 "\n"
                                 " STREAM NAME             STREAM NUMBER   TEMPERATURE/K   PRESSURE/bar\n"
                                 " feed\n" +
                                 std::string(25, ' ') + "      1" + std::string(9, ' ') + "   1000.00" +
                                 std::string(6, ' ') + " 1.0000E+00\n"
                                 "\n"
                                 " STREAM NUMBER STREAM CONSTITUENT\n"
                                 "       1" + std::string(7, ' ') + "O2/GAS/\n" + std::string(15, ' ') +
                                 "AMOUNT/mol    =  1.00000000000000E+00\n"
                                 "\n"
                                 " INACTIVE ELECTRON CONSTRAINT\n"
                                 "\n"
                                 " STREAM PROPERTIES WILL BE CALCULATED\n";
    EXPECT_EQ(text, expected);
}

// The result table of stream input lists each amount with its stream and the properties of the
// incoming streams before those of the equilibrium.
TEST_F(Streams, ResultTableShowsTheStreamsAndTheirProperties)
{
    ASSERT_EQ(define("coal", 298.15, 1.0), 0);
    ASSERT_EQ(define("oxygen", 400.0, 1.0), 0);
    ASSERT_EQ(amount("coal", kCarbon, 1, 1.0), 0);
    ASSERT_EQ(amount("oxygen", kGas, kO2, 2.0), 0);
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    qv::testing::ScratchDirectory scratch;
    const std::string path = scratch.file("table.txt");
    const int32_t unit = 31;
    int32_t info = -1;
    TQOPEN(path.data(), static_cast<int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQCIO("LIST", 4, &unit, &info);
    ASSERT_EQ(info, 0);
    const int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    TQCEL(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    TQCLOS(&unit, &info);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    auto find = [&](std::string_view text) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) return i;
        }
        ADD_FAILURE() << "no line with " << text;
        return lines.size();
    };
    const std::size_t coal = find(" C(s) ");
    ASSERT_LT(coal, lines.size());
    // Label (32), amount E11.4, 5 blanks, temperature F8.2, 6 blanks, pressure E11.4, stream I7.
    EXPECT_EQ(lines[coal], " C(s)" + std::string(28, ' ') + " 1.0000E+00" + std::string(5, ' ') + "  298.15" +
                               std::string(6, ' ') + " 1.0000E+00" + "      1");
    const std::size_t oxygen = find(" O2/GAS/ ");
    ASSERT_LT(oxygen, lines.size());
    EXPECT_EQ(lines[oxygen], " O2/GAS/" + std::string(25, ' ') + " 2.0000E+00" + std::string(5, ' ') + "  400.00" +
                                 std::string(6, ' ') + " 1.0000E+00" + "      2");
    const std::size_t initial = find("Cp_INI");
    ASSERT_LT(initial + 3, lines.size());
    std::istringstream values(lines[initial + 3]);
    for (int k = 1; k <= qv::kPropertyCount; ++k) {
        double v = kNaN;
        values >> v;
        EXPECT_NEAR(v, system_totals.incoming[k], 1e-6 * (1.0 + std::fabs(system_totals.incoming[k]))) << k;
    }
    EXPECT_LT(find("DELTA H"), lines.size());
}

// ---------------------------------------------------------------------------------------------
// A phase of pair quadruplets has no properties at given amounts without an equilibrium of its
// own: the stream's amounts are calculated alone at the stream's temperature and pressure.

class QuadrupletStreams : public ::testing::Test {
protected:
    // quadruplet_liquid.dat: components Fe, O, S; phase 1 OXYSULFIDE (FeO, FeS, ...), phase 2 Fe(s).
    void SetUp() override
    {
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("quadruplet_liquid.dat"), 0);
    }
    void TearDown() override { qv::close_all_units(); }
};

// A melt of Fe+2 pairs alone (FeS here) holds its Fe+3 quadruplets at exactly 0: a composition
// on a face of what the melt can hold, whose equilibrium is the limit of the melt beside it. The
// stream is evaluated as that equilibrium (the melt alone at the stream's amounts, as a plain
// calculation gives it), and everything the inner equilibrium changed is given back.
TEST_F(QuadrupletStreams, AMeltOnAFaceIsEvaluatedAndEverythingIsGivenBack)
{
    ASSERT_EQ(define("melt", 1500.0, 1.0), 0);
    ASSERT_EQ(define("more melt", 1400.0, 1.0), 0);
    ASSERT_EQ(amount("melt", 1, 1, 1.0), 0);
    ASSERT_EQ(amount("melt", 1, 2, 0.5), 0);
    ASSERT_EQ(amount("more melt", 1, 2, 0.25), 0);
    ASSERT_EQ(stream_condition("H", 0, -5.0), 0);
    ASSERT_EQ(stream_condition("T", 0, 1300.0), 0);
    const qv::ConditionList conditions = condition_list;
    auto status_text = []() {
        std::string text;
        for (int j = 1; j <= qv::kMaxSlots; ++j) text += qv::constituent_status.status[j];
        return text;
    };
    const std::string statuses = status_text();

    const double h = property("more melt", "H");
    for (int i = 1; i <= conditions.condition_count; ++i) {
        EXPECT_EQ(condition_list.value[i], conditions.value[i]) << i;
        EXPECT_EQ(condition_list.slot[i], conditions.slot[i]) << i;
    }
    EXPECT_EQ(condition_list.condition_count, conditions.condition_count);
    EXPECT_EQ(status_text(), statuses);
    EXPECT_EQ(calculation_control.target, (qv::Target{.kind = qv::TargetKind::system_property, .property = 2}));
    EXPECT_EQ(calculation_control.target_value, -5.0);
    EXPECT_EQ(calculation_control.temperature, 1300.0);

    // The same amounts as a calculation, Fe(s) (phase 2) eliminated.
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("quadruplet_liquid.dat"), 0);
    std::int32_t solid = 2;
    std::int32_t info = 0;
    TQCSP(&solid, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(qv::testing::set_condition("T", 0, 0, 1400.0), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", 1, 2, 0.25), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(qv::testing::result("H"), h, 1e-9 * std::fabs(h));
}

// A melt of Fe+2 and Fe+3 oxides takes its quadruplet distribution from an equilibrium of its
// own: the same enthalpy as a calculation of those amounts with the melt alone entered.
TEST_F(QuadrupletStreams, TheStreamOfAMeltIsTheEquilibriumOfTheMeltAlone)
{
    ASSERT_EQ(define("oxide melt", 1500.0, 1.0), 0);
    ASSERT_EQ(amount("oxide melt", 1, 1, 1.0), 0);  // FeO
    ASSERT_EQ(amount("oxide melt", 1, 3, 0.2), 0);  // FeO1.5
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    const double h = property("oxide melt", "H");
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_EQ(condition_list.condition_count, 2);

    // The same amounts as a calculation, Fe(s) (phase 2) suspended.
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("quadruplet_liquid.dat"), 0);
    std::int32_t solid = 2;
    std::int32_t info = 0;
    TQCSP(&solid, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(qv::testing::set_condition("T", 0, 0, 1500.0), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", 1, 1, 1.0), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", 1, 3, 0.2), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(qv::testing::result("H"), h, 1e-9 * std::fabs(h));
}

// Given amounts of a quadruplet melt and of its copy each take an equilibrium of their own (the
// phase and its copies at those amounts alone), so a stream holding both is the sum of a stream
// of each, and each is the calculation of its amounts with only those phases entered: the melt
// and its copy for the melt's amounts, the copy alone for the copy's.
TEST(QuadrupletStreamCopies, AmountsInAMeltAndInItsCopyEachCount)
{
    // oxysulfide_melt_other_excess_copy.dat: components Cu, O, S; phase 2 a quadruplet melt,
    // phase 3 its copy; gas and pure solids besides.
    constexpr const char* kFile = "oxysulfide_melt_other_excess_copy.dat";
    constexpr double kT = 1500.0;
    struct Given {
        const char* stream;
        std::int32_t phase;
        std::int32_t constituent;
        double amount;
    };
    const std::vector<Given> melt{{"melt", 2, 1, 0.6}, {"melt", 2, 2, 0.3}};
    const std::vector<Given> copy{{"copy", 3, 2, 0.5}};
    auto entered = [&](const std::vector<Given>* part) {
        return part == &melt ? std::vector<std::int32_t>{2, 3} : std::vector<std::int32_t>{3};
    };
    const char* const kOptions[] = {"H", "S", "G"};

    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii(kFile), 0);
    for (const char* name : {"both", "melt", "copy"}) ASSERT_EQ(define(name, kT, 1.0), 0);
    for (const std::vector<Given>* part : {&melt, &copy}) {
        for (const Given& g : *part) {
            ASSERT_EQ(amount(g.stream, g.phase, g.constituent, g.amount), 0);
            ASSERT_EQ(amount("both", g.phase, g.constituent, g.amount), 0);
        }
    }
    ASSERT_EQ(stream_condition("T", 0, kT), 0);
    std::vector<double> of_melt;
    std::vector<double> of_copy;
    for (const char* option : kOptions) {
        of_melt.push_back(property("melt", option));
        of_copy.push_back(property("copy", option));
        const double both = property("both", option);
        EXPECT_NEAR(both, of_melt.back() + of_copy.back(), 1e-8 * (1.0 + std::fabs(both))) << option;
    }

    for (const std::vector<Given>* part : {&melt, &copy}) {
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii(kFile), 0);
        std::int32_t phases = 0;
        std::int32_t info = 0;
        TQNOP(&phases, &info);
        for (std::int32_t p = 1; p <= phases; ++p) {
            const std::vector<std::int32_t> kept = entered(part);
            if (std::find(kept.begin(), kept.end(), p) == kept.end()) TQCSP(&p, "ELIMINATED", 10, &info);
        }
        ASSERT_EQ(qv::testing::set_condition("T", 0, 0, kT), 0);
        std::vector<double> incoming(3, 0.0);
        for (const Given& g : *part) {
            ASSERT_EQ(qv::testing::set_condition("IA", g.phase, g.constituent, g.amount), 0);
            double stoichiometry[8] = {};
            double mass = 0.0;
            std::int32_t p = g.phase;
            std::int32_t c = g.constituent;
            TQSTPC(&p, &c, stoichiometry, &mass, &info);
            for (std::size_t k = 0; k < incoming.size(); ++k) incoming[k] += g.amount * stoichiometry[k];
        }
        ASSERT_EQ(calculate(), 0);
        const std::vector<double>& expected = part == &melt ? of_melt : of_copy;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(result(kOptions[i], 0, 0), expected[i], 1e-8 * (1.0 + std::fabs(expected[i]))) << kOptions[i];
        }
        qv::testing::expect_general_certificate(incoming, kT);
        const std::vector<double> mu = qv::testing::component_potentials(3);
        qv::testing::expect_no_phase_below({"stream part", kFile, kT, 1.0, incoming}, mu, entered(part));
    }
}

// ---------------------------------------------------------------------------------------------
// The pairs of a quasichemical liquid have slots of their own after its end members. Amounts given
// there count as a calculation counts them, by the pair's composition row: a mole of i-k pairs
// holds 1/(2 q_i) mol of end member i and 1/(2 q_k) of k. The stream is the liquid at that
// composition with its pairs at their own equilibrium, whichever slots it was given in.

// pair_liquid.dat: components Fe, Ni, Cu; phase 1 LIQUID of the end members Fe, Ni, Cu (1-3) and
// the pairs Fe-Ni, Fe-Cu, Ni-Cu (4-6); phase 2 Cu(s). The reader puts q = 0.6887 of Fe and Ni on
// its grid: 120 x 0.00573934896284056; q of Cu, 0.5, is on it already.
constexpr double kQFeNi = 120.0 * 0.00573934896284056;
constexpr double kPairQ[3] = {kQFeNi, kQFeNi, 0.5};
constexpr int kPairMembers[3][2] = {{0, 1}, {0, 2}, {1, 2}};  // slots 4, 5, 6

struct PairSlotCase {
    const char* id;
    double end_member[3];  // mol of Fe, Ni, Cu
    double pair[3];        // mol of Fe-Ni, Fe-Cu, Ni-Cu pairs
};

// The end members' amounts the case stands for.
std::vector<double> end_member_amounts(const PairSlotCase& c)
{
    std::vector<double> n(c.end_member, c.end_member + 3);
    for (int m = 0; m < 3; ++m) {
        for (int side = 0; side < 2; ++side) {
            const int i = kPairMembers[m][side];
            n[static_cast<std::size_t>(i)] += c.pair[m] / (2.0 * kPairQ[i]);
        }
    }
    return n;
}

class PairSlotStreams : public ::testing::TestWithParam<PairSlotCase> {
protected:
    void TearDown() override { qv::close_all_units(); }
};

TEST_P(PairSlotStreams, AreTheLiquidOfTheirEndMembersWhateverWasCalculatedBefore)
{
    constexpr double kT = 1500.0;
    const PairSlotCase& c = GetParam();
    const char* const kOptions[] = {"H", "S", "G"};
    const std::vector<double> n = end_member_amounts(c);

    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("pair_liquid.dat"), 0);
    ASSERT_EQ(define("pairs", kT, 1.0), 0);
    for (int32_t k = 0; k < 3; ++k) {
        ASSERT_EQ(amount("pairs", 1, k + 1, c.end_member[k]), 0);
        ASSERT_EQ(amount("pairs", 1, k + 4, c.pair[k]), 0);
    }
    std::vector<double> fresh;
    for (const char* option : kOptions) fresh.push_back(property("pairs", option));
    // A calculation of the stream at another temperature leaves potentials of its own behind.
    ASSERT_EQ(stream_condition("T", 0, 1200.0), 0);
    ASSERT_EQ(calculate(), 0);
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(property("pairs", kOptions[i]), fresh[i]) << kOptions[i];

    // The same liquid given by its end members.
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("pair_liquid.dat"), 0);
    ASSERT_EQ(define("members", kT, 1.0), 0);
    for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(amount("members", 1, k + 1, n[static_cast<std::size_t>(k)]), 0);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(property("members", kOptions[i]), fresh[i], 1e-9 * (1.0 + std::fabs(fresh[i]))) << kOptions[i];
    }

    // The same amounts in a calculation with the liquid alone: the minimiser finds the pairs'
    // equilibrium itself, in the pairs as constituents.
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("pair_liquid.dat"), 0);
    int32_t solid = 2;
    int32_t info = 0;
    TQCSP(&solid, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(setc("T", 0, 0, kT), 0);
    for (int32_t k = 0; k < 3; ++k) {
        if (c.end_member[k] > 0.0) {
            ASSERT_EQ(setc("IA", 1, k + 1, c.end_member[k]), 0);
        }
        if (c.pair[k] > 0.0) {
            ASSERT_EQ(setc("IA", 1, k + 4, c.pair[k]), 0);
        }
    }
    ASSERT_EQ(calculate(), 0);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(result(kOptions[i], 0, 0), fresh[i], 1e-7 * (1.0 + std::fabs(fresh[i]))) << kOptions[i];
    }
    qv::testing::expect_general_certificate(n, kT);
    const std::vector<double> mu = qv::testing::component_potentials(3);
    qv::testing::expect_no_phase_below({"pair slots", "pair_liquid.dat", kT, 1.0, n}, mu, {1});
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, PairSlotStreams,
    ::testing::Values(PairSlotCase{"end_members_only", {0.2, 0.3, 0.0}, {0.0, 0.0, 0.0}},
                      PairSlotCase{"pairs_only", {0.0, 0.0, 0.0}, {0.3, 0.2, 0.0}},
                      PairSlotCase{"pairs_and_an_end_member", {0.5, 0.0, 0.0}, {0.3, 0.2, 0.0}},
                      PairSlotCase{"every_slot", {0.2, 0.1, 0.3}, {0.15, 0.25, 0.05}},
                      // One unlike pair alone: the Ni-Cu edge of the composition triangle.
                      PairSlotCase{"one_pair_on_an_edge", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.4}},
                      // A pair of the end member given: still the Fe-Cu edge.
                      PairSlotCase{"pair_beside_its_member", {0.0, 0.0, 0.6}, {0.0, 0.1, 0.0}}),
    [](const ::testing::TestParamInfo<PairSlotCase>& info) { return info.param.id; });

// ---------------------------------------------------------------------------------------------
// The pair-entry solution of cell_slag.dat (phase 2, OXYSULFIDE: CaO, FeO, then their complexes)
// solves its pairs inside the model. A stream of its end members is the phase at that composition,
// whatever was calculated before: at 1000 K and x = (0.4, 0.6) the pair model's worked values (as
// in its model test) are mu/RT = (-0.98992861527057952, -0.50218099651306201) beyond the standard
// energies G = a + 50 T - 10 T ln T (a = -600000 J for CaO, -250000 J for FeO).
TEST(PairEntryStreams, EndMembersAreTheWorkedPairModelWhateverWasCalculatedBefore)
{
    constexpr double kT = 1000.0;
    constexpr int32_t kPhase = 2;
    const auto standard = [](double a) { return a + 50.0 * kT - 10.0 * kT * std::log(kT); };
    const double worked = 0.4 * (standard(-600000.0) + kR * kT * -0.98992861527057952) +
                          0.6 * (standard(-250000.0) + kR * kT * -0.50218099651306201);
    const auto define_at = [&](std::string_view name, double t, double scale) {
        ASSERT_EQ(define(name, t, 1.0), 0);
        ASSERT_EQ(amount(name, kPhase, 1, 0.4 * scale), 0);
        ASSERT_EQ(amount(name, kPhase, 2, 0.6 * scale), 0);
    };
    const char* const kOptions[] = {"H", "S", "G"};

    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("cell_slag.dat"), 0);
    define_at("oxysulfide", kT, 1.0);
    define_at("below", kT - 0.5, 1.0);
    define_at("above", kT + 0.5, 1.0);
    define_at("twice", kT, 2.0);
    std::vector<double> fresh;
    for (const char* option : kOptions) fresh.push_back(property("oxysulfide", option));
    EXPECT_NEAR(fresh[2], worked, 1e-9 * std::fabs(worked));
    // S from the neighbours' G, and H = G + T S.
    EXPECT_NEAR(fresh[1], property("below", "G") - property("above", "G"), 1e-6);
    EXPECT_NEAR(fresh[0], fresh[2] + kT * fresh[1], kEnthalpyTolerance);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(property("twice", kOptions[i]), 2.0 * fresh[i], 1e-12 * std::fabs(fresh[i])) << kOptions[i];
    }

    // A calculation of the streams at another temperature leaves a state of its own behind.
    ASSERT_EQ(stream_condition("T", 0, 1500.0), 0);
    ASSERT_EQ(calculate(), 0);
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(property("oxysulfide", kOptions[i]), fresh[i]) << kOptions[i];
    // That state: G reported as the change from the streams' G, the equilibrium's G being the
    // amounts on the plane of the potentials, and no phase below that plane.
    const std::vector<double> incoming = {2.0, 3.0, 5.0};  // Ca, Fe, O of the five units of stream
    const std::vector<double> mu = qv::testing::component_potentials(3);
    double streams_g = 0.0;
    for (const char* name : {"oxysulfide", "below", "above", "twice"}) streams_g += property(name, "G");
    double plane = 0.0;
    for (std::size_t k = 0; k < incoming.size(); ++k) plane += incoming[k] * mu[k];
    EXPECT_NEAR(result("G", 0, 0), plane - streams_g, 1e-5 * kR * 1500.0 * 10.0);
    qv::testing::expect_no_phase_below({"streams", "cell_slag.dat", 1500.0, 1.0, incoming}, mu);
}

// A stream of a quadruplet melt is evaluated by an equilibrium of the melt alone, every other
// phase left out of it. A continued calculation after such a query continues no calculation of
// the user's: it must reach the state a fresh one reaches with every phase there, not the melt
// alone (which it reported with INFO 0, 15 to 27 kJ above the gas and solids beside it).
TEST(QuadrupletStreamCopies, ACalculationContinuedAfterAMeltStreamHoldsEveryPhase)
{
    struct Case {
        const char* file;
        std::int32_t phase;  // of the stream's 0.6 mol
        std::int32_t constituent;
        double t;       // K, of the stream and of the calculations
        double scale;   // the calculations' amounts: 0.05 mol of each component and scale times
                        // 0.6 mol of the stream's constituent
    };
    // Components Cu, O, S; GAS (1), the quadruplet melt OXYSULFIDE (2), OXYSULFIDE_OTHER (3, its
    // copy in the first file), pure solids; constituent 9 a quadruplet of Cu+, Cu+2, O-2 and S-2.
    const std::vector<Case> cases{
        {"oxysulfide_melt_other_excess_copy.dat", 2, 9, 900.0, 1.0},
        {"oxysulfide_melt_other_excess_copy.dat", 3, 9, 900.0, 2.0},
        {"oxysulfide_melt_other_excess_copy.dat", 2, 9, 1700.0, 0.6},
        {"oxysulfide_melt.dat", 2, 9, 1300.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " phase " + std::to_string(c.phase) + " T " + std::to_string(c.t));
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii(c.file), 0);
        const std::vector<double> stoichiometry = qv::testing::constituent_stoichiometry(c.phase, c.constituent, 3);
        std::vector<double> amounts;
        for (double a : stoichiometry) amounts.push_back(0.05 + c.scale * 0.6 * a);
        auto set_conditions = [&] {
            ASSERT_EQ(qv::testing::set_condition("T", 0, 0, c.t), 0);
            ASSERT_EQ(qv::testing::set_condition("P", 0, 0, 1.0), 0);
            qv::testing::set_incoming_amounts(amounts);
        };
        set_conditions();
        ASSERT_EQ(calculate(), 0);
        const double fresh = qv::testing::result("G");
        qv::testing::expect_general_certificate(amounts, c.t);
        const std::vector<double> mu = qv::testing::component_potentials(3);

        std::int32_t none = 0;
        std::int32_t info = 0;
        TQREMC(&none, &info);
        ASSERT_EQ(info, 0);
        ASSERT_EQ(define("melt", c.t, 1.0), 0);
        ASSERT_EQ(amount("melt", c.phase, c.constituent, 0.6), 0);
        static_cast<void>(property("melt", "G"));
        TQREMC(&none, &info);
        ASSERT_EQ(remove(" "), 0);
        set_conditions();

        ASSERT_EQ(qv::testing::calculate(true), 0);
        EXPECT_NEAR(qv::testing::result("G"), fresh, 1e-7 * std::fabs(fresh));
        qv::testing::expect_general_certificate(amounts, c.t);
        const std::vector<double> continued = qv::testing::component_potentials(3);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(continued[k], mu[k], 1e-5 * kR * c.t) << k + 1;
        qv::testing::expect_no_phase_below({"continued", c.file, c.t, 1.0, amounts}, continued);
    }
}

}  // namespace
