// Setting and removing global conditions and targets: condition numbers, stored values in internal
// units, the refusals and what a refused call leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "support/calculation.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "setup/unit_settings.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

using qv::testing::buffered_message;

using qv::calculation_control;
using qv::testing::change_unit;
using qv::condition_list;
using qv::stream_table;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// gas_liquid_magnetic.dat: components Fe Ni Cr; GAS Fe(g) Ni(g) (slots 1-2), IDEAL_LIQUID
// Fe(l) Ni(l) Cr(l) (3-5), LIQUID Fe Ni Cr FeNi (6-9), pure Fe(s) (10), component slots 11-13.
constexpr int32_t kGas = 1;
constexpr int32_t kIdealLiquid = 2;
constexpr int32_t kLiquid = 3;
constexpr int32_t kPureIron = 4;
constexpr double kNickelMass = 58.6934;  // g/mol, from the file
constexpr double kIronMass = 55.845;

int32_t setc(std::string_view option, int32_t indexp, int32_t indexc, double val, int32_t* numcon)
{
    int32_t info = -1;
    TQSETC(option.data(), static_cast<int64_t>(option.size()), &indexp, &indexc, &val, numcon, &info);
    return info;
}

int32_t setc(std::string_view option, int32_t indexp, int32_t indexc, double val)
{
    int32_t numcon = -7;
    const int32_t info = setc(option, indexp, indexc, val, &numcon);
    if (info != 0) EXPECT_EQ(numcon, -7) << "NUMCON written by a refused call";
    return info;
}

int32_t remc(int32_t numcon)
{
    int32_t info = -1;
    TQREMC(&numcon, &info);
    return info;
}

// Position of the condition on `slot`, or 0.
int position_of(int32_t slot)
{
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        if (condition_list.slot[i] == slot) return i;
    }
    return 0;
}

struct ConditionSnapshot {
    qv::ConditionList list;
    qv::StreamTable streams;
    qv::CalculationControl control;
    int32_t target_component;
};

ConditionSnapshot snapshot()
{
    return {condition_list, stream_table, calculation_control, qv::name_work_buffer.target_component};
}

void expect_unchanged(const ConditionSnapshot& before)
{
    EXPECT_EQ(condition_list.condition_count, before.list.condition_count);
    for (int i = 1; i <= qv::kMaxConditions; ++i) {
        EXPECT_EQ(condition_list.slot[i], before.list.slot[i]) << i;
        EXPECT_EQ(condition_list.kind[i], before.list.kind[i]) << i;
        EXPECT_EQ(condition_list.value[i], before.list.value[i]) << i;
        EXPECT_EQ(stream_table.condition_stream[i], before.streams.condition_stream[i]) << i;
    }
    EXPECT_EQ(stream_table.stream_count, before.streams.stream_count);
    EXPECT_EQ(stream_table.current_stream, before.streams.current_stream);
    EXPECT_EQ(calculation_control.input_mode, before.control.input_mode);
    EXPECT_EQ(calculation_control.target, before.control.target);
    EXPECT_EQ(calculation_control.target_index, before.control.target_index);
    EXPECT_EQ(calculation_control.target_value, before.control.target_value);
    EXPECT_EQ(calculation_control.pressure, before.control.pressure);
    EXPECT_EQ(calculation_control.temperature, before.control.temperature);
    EXPECT_EQ(qv::name_work_buffer.target_component, before.target_component);
}

class Conditions : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("gas_liquid_magnetic.dat"), 0);
        ASSERT_EQ(qv::system_counts.species_count, 10);
    }
};

// ---------------------------------------------------------------------------------------------
// Constituent-level conditions

struct SlotCase {
    const char* id;
    const char* option;
    int32_t indexp;
    int32_t indexc;
    double val;
    int32_t slot;  // worked out from the file's phase and constituent order
    int32_t kind;
};

TEST_F(Conditions, ConstituentConditionsAreNumberedByTheirSlot)
{
    const SlotCase cases[] = {
        {"IA of component Ni", "IA", 0, 2, 5.0, 12, 1},
        {"IA of component Cr, negative phase", "IA", -1, 3, 0.5, 13, 1},
        {"IA of Ni(g)", "IA", kGas, 2, 1.0, 2, 1},
        {"IA of FeNi in LIQUID", "ia", kLiquid, 4, 0.25, 9, 1},
        {"IA of pure Fe(s), INDEXC not read", "I", kPureIron, 7, 3.0, 10, 1},
        {"MU of Fe(l)", "MU", kIdealLiquid, 1, -12000.0, 3, 4},
        {"AC of Cr in LIQUID", "AC", kLiquid, 3, 0.2, 8, 5},
    };
    int expected_count = 0;
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t numcon = 0;
        ASSERT_EQ(setc(c.option, c.indexp, c.indexc, c.val, &numcon), 0) << buffered_message();
        ++expected_count;
        EXPECT_EQ(numcon, c.slot);
        EXPECT_EQ(condition_list.condition_count, expected_count);
        const int i = position_of(c.slot);
        ASSERT_EQ(i, expected_count);
        EXPECT_EQ(static_cast<int32_t>(condition_list.kind[i]), c.kind);
        EXPECT_EQ(condition_list.value[i], c.val);  // amount unit mol; potentials unconverted
        EXPECT_EQ(stream_table.condition_stream[i], 1);
    }
    EXPECT_TRUE(calculation_control.input_mode.is(qv::InputSource::global_conditions));
    EXPECT_EQ(stream_table.stream_count, 1);
    EXPECT_EQ(stream_table.current_stream, 1);
}

TEST_F(Conditions, SecondConditionOnASlotReplacesTheFirstInPlace)
{
    ASSERT_EQ(setc("IA", kGas, 1, 2.0), 0);
    ASSERT_EQ(setc("IA", kLiquid, 2, 1.0), 0);
    ASSERT_EQ(setc("IA", kGas, 1, 4.0), 0);
    EXPECT_EQ(condition_list.condition_count, 2);
    EXPECT_EQ(condition_list.value[1], 4.0);

    // MU replaces the amount of the same constituent: same position, new kind, value as given.
    ASSERT_EQ(setc("MU", kLiquid, 2, -5000.0), 0);
    EXPECT_EQ(condition_list.condition_count, 2);
    EXPECT_EQ(condition_list.slot[2], 7);
    EXPECT_EQ(condition_list.kind[2], qv::ConditionKind::potential);
    EXPECT_EQ(condition_list.value[2], -5000.0);
}

TEST_F(Conditions, PotentialsOfSystemComponentsAreRefused)
{
    ASSERT_EQ(setc("IA", 0, 2, 5.0), 0);
    const ConditionSnapshot before = snapshot();
    EXPECT_EQ(setc("MU", 0, 2, -100.0), 502);
    EXPECT_NE(buffered_message().find("<MU>"), std::string::npos) << buffered_message();
    EXPECT_EQ(setc("AC", 0, 1, 0.5), 502);
    expect_unchanged(before);
    EXPECT_EQ(condition_list.kind[1], qv::ConditionKind::amount);
}

TEST_F(Conditions, ActivityOfZeroOrBelowIsRefused)
{
    ASSERT_EQ(setc("IA", kGas, 1, 1.0), 0);
    const ConditionSnapshot before = snapshot();
    for (double val : {0.0, -0.5, kNaN}) {
        SCOPED_TRACE(val);
        EXPECT_EQ(setc("AC", kGas, 1, val), 201);
        EXPECT_NE(buffered_message().find("AC"), std::string::npos) << buffered_message();
        expect_unchanged(before);
    }
}

struct IndexCase {
    const char* id;
    const char* option;
    int32_t indexp;
    int32_t indexc;
    int32_t error;
    const char* inserted;  // piece of the message that carries the refused index
};

TEST_F(Conditions, RefusedIndexesChangeNothing)
{
    ASSERT_EQ(setc("IA", kGas, 2, 1.0), 0);
    const IndexCase cases[] = {
        {"component 4 of 3", "IA", 0, 4, 401, "(= 4)"},
        {"component 0", "MU", 0, 0, 401, "(= 0)"},
        {"phase 5 of 4", "IA", 5, 1, 402, "(= 5)"},
        {"constituent 3 of the gas", "IA", kGas, 3, 403, "(= 3)"},
        {"constituent 0 of LIQUID", "AC", kLiquid, 0, 403, "(= 0)"},
        {"constituent 5 of LIQUID", "MU", kLiquid, 5, 403, "(= 5)"},
    };
    const ConditionSnapshot before = snapshot();
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(setc(c.option, c.indexp, c.indexc, 1.0), c.error);
        EXPECT_NE(buffered_message().find(c.inserted), std::string::npos) << buffered_message();
        expect_unchanged(before);
    }
}

TEST_F(Conditions, ConstituentMarkedAgainstIncomingAmountsIsRefusedByName)
{
    // The reader marks such constituents (BDEF phases) by "1" before the listing name.
    ASSERT_EQ(qv::species_table.full_name[7][1], ' ');
    qv::loaded_system.species_table.full_name[7][1] = '1';
    const ConditionSnapshot before = snapshot();
    for (const char* option : {"IA", "MU", "AC"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(setc(option, kLiquid, 2, 1.0), 514);
        EXPECT_NE(buffered_message().find("Incoming amounts for Ni/LIQUID/ cannot be entered"), std::string::npos)
            << buffered_message();
        expect_unchanged(before);
    }
    EXPECT_EQ(setc("IA", kLiquid, 1, 1.0), 0);
}

TEST_F(Conditions, FullListRefusesANewConditionButStillReplaces)
{
    // 53 conditions: 52 filed under other streams, the last on slot 2 of stream 1.
    condition_list.condition_count = qv::kMaxConditions;
    for (int i = 1; i < qv::kMaxConditions; ++i) {
        condition_list.slot[i] = 1 + (i - 1) % 13;
        condition_list.kind[i] = qv::ConditionKind::amount;
        stream_table.condition_stream[i] = 2 + (i - 1) / 13;
    }
    condition_list.slot[qv::kMaxConditions] = 2;
    stream_table.condition_stream[qv::kMaxConditions] = 1;

    const ConditionSnapshot before = snapshot();
    EXPECT_EQ(setc("IA", kGas, 1, 1.0), 405);
    EXPECT_NE(buffered_message().find("(= 53)"), std::string::npos) << buffered_message();
    expect_unchanged(before);

    int32_t numcon = 0;
    ASSERT_EQ(setc("IA", kGas, 2, 7.0, &numcon), 0);
    EXPECT_EQ(numcon, 2);
    EXPECT_EQ(condition_list.condition_count, qv::kMaxConditions);
    EXPECT_EQ(condition_list.value[qv::kMaxConditions], 7.0);
}

TEST_F(Conditions, StreamAmountsAndDefinedStreamsBlockGlobalConditions)
{
    // Stream amounts in use: every keyword is refused.
    condition_list.condition_count = 1;
    condition_list.slot[1] = 1;
    calculation_control.input_mode = qv::InputMode{qv::InputSource::stream_amounts};
    ConditionSnapshot before = snapshot();
    EXPECT_EQ(setc("P", 0, 0, 2.0), 501);
    EXPECT_EQ(setc("IA", kGas, 1, 1.0), 501);
    expect_unchanged(before);

    // A stream defined since the reset: IA, MU and AC are refused, the rest still works.
    condition_list.condition_count = 0;
    calculation_control.input_mode = qv::InputMode{qv::InputSource::none};
    stream_table.stream_pressure[1] = 2.0;
    before = snapshot();
    for (const char* option : {"IA", "MU", "AC"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(setc(option, kGas, 1, 1.0), 504);
        EXPECT_NE(buffered_message().find(std::string("<") + option + ">"), std::string::npos) << buffered_message();
        expect_unchanged(before);
    }
    int32_t numcon = 0;
    EXPECT_EQ(setc("T", 0, 0, 900.0, &numcon), 0);
    EXPECT_EQ(numcon, 54);
}

TEST_F(Conditions, UnknownAndAmbiguousKeywordsAreRefused)
{
    const ConditionSnapshot before = snapshot();
    for (const char* option : {"C", "Q", "VTX", "", " P"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(setc(option, 0, 0, 1.0), 201);
        expect_unchanged(before);
    }
}

// ---------------------------------------------------------------------------------------------
// System-level conditions and their units

TEST_F(Conditions, PressureVolumeAndTemperatureAreStoredInInternalUnits)
{
    int32_t numcon = 0;
    ASSERT_EQ(setc("VT", 0, 0, 3.5, &numcon), 0);
    EXPECT_EQ(numcon, 54);
    EXPECT_EQ(calculation_control.volume, 3.5);
    EXPECT_EQ(calculation_control.pressure, 1.0);

    qv::mapping_settings.mapping_ratio = 4.0;
    qv::mapping_settings.mapping_temperature_difference = -200.0;
    ASSERT_EQ(setc("P", 0, 0, 2.0, &numcon), 0);
    EXPECT_EQ(numcon, 54);
    EXPECT_EQ(calculation_control.pressure, 2.0);
    EXPECT_EQ(calculation_control.volume, 0.0);
    EXPECT_EQ(qv::mapping_settings.mapping_ratio, 1.0);
    EXPECT_EQ(qv::mapping_settings.mapping_temperature_difference, 0.0);

    ASSERT_EQ(setc("t", 0, 0, 1234.5, &numcon), 0);
    EXPECT_EQ(calculation_control.temperature, 1234.5);
    // No range test here: the driver refuses T or P <= 0.
    EXPECT_EQ(setc("T", 0, 0, -5.0), 0);
    EXPECT_EQ(condition_list.condition_count, 0);
}

TEST_F(Conditions, UserUnitsAreConvertedAtTheInterface)
{
    ASSERT_EQ(change_unit("TEMPERATURE", "C"), 0);
    ASSERT_EQ(setc("T", 0, 0, 25.0), 0);
    EXPECT_NEAR(calculation_control.temperature, 298.15, 1e-12);
    ASSERT_EQ(change_unit("TEMPERATURE", "F"), 0);
    ASSERT_EQ(setc("T", 0, 0, 77.0), 0);
    EXPECT_NEAR(calculation_control.temperature, 298.15, 1e-9);

    ASSERT_EQ(change_unit("PRESSURE", "atm"), 0);
    ASSERT_EQ(setc("P", 0, 0, 2.0), 0);
    EXPECT_NEAR(calculation_control.pressure, 2.0265, 1e-12);
    ASSERT_EQ(change_unit("PRESSURE", "Pa"), 0);
    ASSERT_EQ(setc("P", 0, 0, 250000.0), 0);
    EXPECT_NEAR(calculation_control.pressure, 2.5, 1e-12);

    ASSERT_EQ(change_unit("VOLUME", "cm3"), 0);
    ASSERT_EQ(setc("VT", 0, 0, 500.0), 0);
    EXPECT_NEAR(calculation_control.volume, 0.5, 1e-12);
}

TEST_F(Conditions, AmountsInMassUnitsBecomeMoles)
{
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    ASSERT_EQ(setc("IA", 0, 2, 2.0 * kNickelMass), 0);
    ASSERT_EQ(setc("IA", kGas, 1, 0.5 * kIronMass), 0);
    EXPECT_NEAR(condition_list.value[1], 2.0, 1e-12);
    EXPECT_NEAR(condition_list.value[2], 0.5, 1e-12);

    ASSERT_EQ(change_unit("AMOUNT", "kg"), 0);
    ASSERT_EQ(setc("IA", kPureIron, 1, 3.0 * kIronMass / 1000.0), 0);
    EXPECT_NEAR(condition_list.value[3], 3.0, 1e-12);

    // Chemical potentials and activities stay as given.
    ASSERT_EQ(setc("MU", kLiquid, 1, -4000.0), 0);
    EXPECT_EQ(condition_list.value[4], -4000.0);
}

// ---------------------------------------------------------------------------------------------
// Targets

constexpr qv::Target aim(qv::TargetKind kind, int32_t property = 0, int32_t phase = 0)
{
    return {.kind = kind, .property = property, .phase = phase};
}

struct TargetCase {
    const char* id;
    const char* option;
    int32_t indexp;
    int32_t indexc;
    double val;
    qv::Target target;
    int32_t index;
    double value;
};

TEST_F(Conditions, TargetsAreStoredWithTheirKindAndIndex)
{
    const TargetCase cases[] = {
        {"precipitation of a mixture phase", "A", kIdealLiquid, 0, -1.0, aim(qv::TargetKind::precipitation), 2, 0.0},
        {"formation of the gas", "A", kGas, 0, 0.0, aim(qv::TargetKind::formation), 1, 0.0},
        {"formation of a pure phase", "A", kPureIron, 0, 0.5, aim(qv::TargetKind::formation), 4, 0.5},
        {"heat capacity of the system", "CP", 0, 0, 12.0, aim(qv::TargetKind::system_property, 1), 0, 12.0},
        {"entropy of the system", "S", -1, 0, 3.0, aim(qv::TargetKind::system_property, 3), 0, 3.0},
        {"volume of the system", "V", 0, 0, 0.25, aim(qv::TargetKind::system_property, 5), 0, 0.25},
        {"enthalpy of phase 2", "H", kIdealLiquid, 0, -100.0, aim(qv::TargetKind::phase_property, 2, 2), 0, -100.0},
        {"Gibbs energy of the pure phase", "G", kPureIron, 0, -5.0, aim(qv::TargetKind::phase_property, 4, 4), 0, -5.0},
        {"activity of Ni in LIQUID", "AT", kLiquid, 2, 0.3, aim(qv::TargetKind::relative_activity), 7, 0.3},
        {"activity of pure Fe(s)", "AT", kPureIron, 9, 1.0, aim(qv::TargetKind::relative_activity), 10, 1.0},
        {"mole fraction of Fe(g)", "XT", kGas, 1, 0.75, aim(qv::TargetKind::mole_fraction), 1, 0.75},
        {"fraction of Cr in IDEAL_LIQUID", "XPT", kIdealLiquid, 3, 0.4, aim(qv::TargetKind::component_fraction), 2, 0.4},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t numcon = 0;
        ASSERT_EQ(setc(c.option, c.indexp, c.indexc, c.val, &numcon), 0) << buffered_message();
        EXPECT_EQ(numcon, 54);
        EXPECT_EQ(calculation_control.target, c.target);
        EXPECT_EQ(calculation_control.target_index, c.index);
        EXPECT_EQ(calculation_control.target_value, c.value);
    }
    EXPECT_EQ(qv::name_work_buffer.target_component, 3);
    EXPECT_EQ(condition_list.condition_count, 0);
}

TEST_F(Conditions, PropertyTargetsTakeTheUserEnergyAndVolumeUnits)
{
    ASSERT_EQ(change_unit("ENERGY", "cal"), 0);
    ASSERT_EQ(setc("H", 0, 0, 10.0), 0);
    EXPECT_NEAR(calculation_control.target_value, 41.84, 1e-12);
    ASSERT_EQ(change_unit("TEMPERATURE", "F"), 0);
    ASSERT_EQ(change_unit("ENERGY", "J"), 0);
    ASSERT_EQ(setc("S", 0, 0, 1.0), 0);  // 1 J/F is 1.8 J/K
    EXPECT_NEAR(calculation_control.target_value, 1.8, 1e-12);
    ASSERT_EQ(setc("G", 0, 0, 1.0), 0);  // an energy keeps its factor under F
    EXPECT_NEAR(calculation_control.target_value, 1.0, 1e-12);
    ASSERT_EQ(change_unit("VOLUME", "m3"), 0);
    ASSERT_EQ(setc("V", kGas, 0, 0.002), 0);
    EXPECT_NEAR(calculation_control.target_value, 2.0, 1e-12);
    // Mole-fraction and activity targets carry no unit.
    ASSERT_EQ(setc("AT", kGas, 1, 0.5), 0);
    EXPECT_EQ(calculation_control.target_value, 0.5);
}

TEST_F(Conditions, RefusedTargetsKeepThePreviousTarget)
{
    const TargetCase previous = {"", "XPT", kLiquid, 2, 0.6, aim(qv::TargetKind::component_fraction), 3, 0.6};
    ASSERT_EQ(setc(previous.option, previous.indexp, previous.indexc, previous.val), 0);
    const ConditionSnapshot before = snapshot();

    const IndexCase cases[] = {
        {"precipitation of a pure phase", "A", kPureIron, 0, 402, "(= 4)"},
        {"A on a phase out of range", "A", 5, 0, 402, "(= 5)"},
        {"A on phase 0", "A", 0, 0, 402, "(= 0)"},
        {"H of a phase out of range", "H", 7, 0, 402, "(= 7)"},
        {"XT on a pure phase", "XT", kPureIron, 1, 402, "(= 4)"},
        {"XPT on a pure phase", "XPT", kPureIron, 1, 402, "(= 4)"},
        {"AT constituent out of range", "AT", kGas, 3, 403, "(= 3)"},
        {"XPT component out of range", "XPT", kGas, 4, 401, "(= 4)"},
        {"AT without a constituent", "AT", kGas, 0, 201, "<AT>"},
        {"XPT without a component", "XPT", kGas, 0, 201, "<XPT>"},
        {"result keyword X", "X", kGas, 1, 201, "<X>"},
        {"result keyword XC", "XC", kGas, 1, 201, "<XC>"},
        {"result keyword GM", "GM", 0, 0, 201, "<GM>"},
        {"result keyword DY", "DY", kGas, 1, 201, "<DY>"},
        {"result keyword MM", "MM", kLiquid, 1, 201, "<MM>"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(setc(c.option, c.indexp, c.indexc, -1.0), c.error);
        EXPECT_NE(buffered_message().find(c.inserted), std::string::npos) << buffered_message();
        expect_unchanged(before);
    }
}

TEST_F(Conditions, TargetValuesOfZeroOrBelowAreRefused)
{
    ASSERT_EQ(setc("H", 0, 0, 5.0), 0);
    const ConditionSnapshot before = snapshot();
    for (const char* option : {"AT", "XT", "XPT"}) {
        for (double val : {0.0, -0.1, kNaN}) {
            SCOPED_TRACE(std::string(option) + " " + std::to_string(val));
            EXPECT_EQ(setc(option, kLiquid, 1, val), 201);
            expect_unchanged(before);
        }
    }
    // A has no sign to go by when the value is NaN.
    EXPECT_EQ(setc("A", kLiquid, 0, kNaN), 201);
    expect_unchanged(before);
}

TEST_F(Conditions, ActivityTargetsOnSubsConstituentsAreRefused)
{
    qv::loaded_system.phase_table.model_name[kLiquid].assign(" SUBS ");
    const ConditionSnapshot before = snapshot();
    EXPECT_EQ(setc("AT", kLiquid, 1, 0.5), 203);
    EXPECT_NE(buffered_message().find("AT for a SUBS constituent"), std::string::npos) << buffered_message();
    EXPECT_EQ(setc("xt", kLiquid, 1, 0.5), 203);
    EXPECT_NE(buffered_message().find("xt for a SUBS constituent"), std::string::npos) << buffered_message();
    expect_unchanged(before);
    EXPECT_EQ(setc("AT", kIdealLiquid, 1, 0.5), 0);
}

// ---------------------------------------------------------------------------------------------
// Removing conditions

TEST_F(Conditions, RemovingMovesTheLastConditionIntoTheFreedPosition)
{
    ASSERT_EQ(setc("IA", kGas, 1, 1.0), 0);
    ASSERT_EQ(setc("MU", kLiquid, 1, -10.0), 0);
    ASSERT_EQ(setc("IA", 0, 3, 3.0), 0);
    condition_list.start_value[3] = 2.0;
    condition_list.target_interval[3] = 4.0;
    condition_list.mapping_interval[3] = 5.0;
    condition_list.end_value[3] = 7.0;

    ASSERT_EQ(remc(1), 0);
    ASSERT_EQ(condition_list.condition_count, 2);
    EXPECT_EQ(condition_list.slot[1], 13);
    EXPECT_EQ(condition_list.kind[1], qv::ConditionKind::amount);
    EXPECT_EQ(condition_list.value[1], 3.0);
    EXPECT_EQ(condition_list.start_value[1], 2.0);
    EXPECT_EQ(condition_list.target_interval[1], 4.0);
    EXPECT_EQ(condition_list.mapping_interval[1], 5.0);
    EXPECT_EQ(condition_list.end_value[1], 7.0);
    EXPECT_EQ(stream_table.condition_stream[1], 1);
    EXPECT_EQ(condition_list.slot[2], 6);

    // The last one goes without a move.
    ASSERT_EQ(remc(6), 0);
    EXPECT_EQ(condition_list.condition_count, 1);
    EXPECT_EQ(condition_list.slot[1], 13);
}

TEST_F(Conditions, RemovingAnUnknownNumberIsRefused)
{
    int32_t info = remc(3);
    EXPECT_EQ(info, 404);  // empty list
    EXPECT_NE(buffered_message().find("NUMCON (= 3)"), std::string::npos) << buffered_message();
    ASSERT_EQ(setc("IA", kGas, 2, 1.0), 0);
    const ConditionSnapshot before = snapshot();
    EXPECT_EQ(remc(1), 404);
    EXPECT_EQ(remc(55), 404);
    expect_unchanged(before);
}

TEST_F(Conditions, NumberFiftyFourAndZeroNeedNoInitialisation)
{
    ASSERT_EQ(setc("IA", kGas, 2, 1.0), 0);
    ASSERT_EQ(setc("H", 0, 0, 1.0), 0);
    EXPECT_EQ(remc(54), 0);
    EXPECT_EQ(condition_list.condition_count, 1);
    EXPECT_EQ(calculation_control.target, aim(qv::TargetKind::system_property, 2));

    EXPECT_EQ(remc(0), 0);
    EXPECT_EQ(condition_list.condition_count, 0);
    EXPECT_EQ(calculation_control.target, aim(qv::TargetKind::system_property, 2));

    // Before TQINI: 0 and 54 pass without a message, a positive number is refused.
    const std::string routine(qv::report_context.routine_name.view());
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    EXPECT_EQ(remc(0), 0);
    EXPECT_EQ(remc(54), 0);
    EXPECT_EQ(std::string(qv::report_context.routine_name.view()), routine);
    EXPECT_EQ(remc(5), 101);
    qv::io_settings.error_unit = 0;
}

TEST_F(Conditions, NegativeNumbersResetTheTargetAndTheDefaults)
{
    ASSERT_EQ(change_unit("PRESSURE", "atm"), 0);
    ASSERT_EQ(setc("P", 0, 0, 3.0), 0);
    ASSERT_EQ(setc("IA", kGas, 2, 1.0), 0);
    ASSERT_EQ(setc("A", kGas, 0, 1.0), 0);

    // -2: the conditions and the target go, units and the pressure stay.
    EXPECT_EQ(remc(-2), 0);
    EXPECT_EQ(condition_list.condition_count, 0);
    EXPECT_EQ(calculation_control.target, qv::Target{});
    EXPECT_EQ(calculation_control.target_index, 0);
    EXPECT_EQ(qv::unit_settings.pressure_unit, 1);
    EXPECT_NEAR(calculation_control.pressure, 3.0 * 1.01325, 1e-12);

    // Any other negative number: the full reset of the interface defaults.
    ASSERT_EQ(setc("IA", kGas, 2, 1.0), 0);
    ASSERT_EQ(setc("A", kGas, 0, 1.0), 0);
    EXPECT_EQ(remc(-1), 0);
    EXPECT_EQ(condition_list.condition_count, 0);
    EXPECT_EQ(calculation_control.target, qv::Target{});
    EXPECT_EQ(qv::unit_settings.pressure_unit, 0);
    EXPECT_EQ(calculation_control.pressure, 1.0);
    EXPECT_EQ(calculation_control.temperature, 1000.0);
    EXPECT_EQ(stream_table.stream_pressure[1], -1.0);
    qv::io_settings.error_unit = 0;
}

TEST(ConditionsWithoutGas, PhaseIndexesAreShiftedByThePhaseOffset)
{
    // heat_capacity_form.dat: no gas constituents, so the caller's phase 1 is internal phase 2;
    // pure Sn(s) and SnX(s) hold slots 1 and 2, component Sn slot 3.
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("heat_capacity_form.dat"), 0);
    ASSERT_EQ(qv::system_counts.phase_offset, 1);

    int32_t numcon = 0;
    ASSERT_EQ(setc("IA", 2, 1, 1.0, &numcon), 0);
    EXPECT_EQ(numcon, 2);
    ASSERT_EQ(setc("IA", 0, 1, 1.0, &numcon), 0);
    EXPECT_EQ(numcon, 3);

    ASSERT_EQ(setc("H", 1, 0, 5.0), 0);
    EXPECT_EQ(calculation_control.target, aim(qv::TargetKind::phase_property, 2, 2));
    ASSERT_EQ(setc("A", 2, 0, 0.0), 0);
    EXPECT_EQ(calculation_control.target, qv::Target{.kind = qv::TargetKind::formation});
    EXPECT_EQ(calculation_control.target_index, 3);
    ASSERT_EQ(setc("AT", 1, 1, 0.5), 0);
    EXPECT_EQ(calculation_control.target_index, 1);

    EXPECT_EQ(setc("IA", 3, 1, 1.0), 402);
    EXPECT_EQ(setc("A", 3, 0, 1.0), 402);
}

TEST(ConditionsBeforeData, AreRefusedUntilADataFileIsRead)
{
    qv::testing::start_clean();
    int32_t numcon = -7;
    EXPECT_EQ(setc("T", 0, 0, 1000.0, &numcon), 104);
    EXPECT_EQ(numcon, -7);
    EXPECT_EQ(remc(1), 104);
    EXPECT_EQ(remc(54), 0);
}

}  // namespace
