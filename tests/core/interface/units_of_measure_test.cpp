// TQGSU and TQCSU: unit names, abbreviations, refusals and the fallback of mass units to mol.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "setup/unit_labels.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "setup/unit_settings.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

using qv::testing::kept_line;

// Checks how units are chosen with TQCSU and read back with TQGSU. The fixture initialises the
// interface before each test, and change and current wrap the two calls so that a test can set a
// unit and compare its name. Units, loaded data and the interface stage are global, so some tests
// set the stage or data directly and read the stored factors. A table covers spellings and
// refusals, and later tests cover messages, conversion factors, short fields and the return to mol
// when a constituent has no mass.
class UnitsOfMeasure : public testing::Test {
protected:
    // The table test also calls this directly, to put all units back to their defaults between
    // rows.
    void SetUp() override
    {
        int32_t info = 0;
        TQINI(&info);
        qv::io_settings.error_unit = 0;  // keep messages, print nothing
    }

    static int32_t change(std::string_view option, std::string_view unit)
    {
        int32_t info = -1;
        // A string_view need not end in a null character, so the lengths are passed explicitly.
        TQCSU(option.data(), static_cast<int64_t>(option.size()), unit.data(),
              static_cast<int64_t>(unit.size()), &info);
        return info;
    }

    // The unit name as TQGSU returns it in an 8-character field, trailing blanks removed.
    static std::string current(std::string_view option)
    {
        char unit[8];
        // A character the call leaves unwritten stays '?' and spoils the comparison, so this also
        // checks that the name is padded to the full width.
        std::fill(std::begin(unit), std::end(unit), '?');
        int32_t info = -1;
        TQGSU(option.data(), static_cast<int64_t>(option.size()), unit, 8, &info);
        EXPECT_EQ(info, 0) << option;
        const std::string text(unit, 8);
        // For an all-blank field npos + 1 wraps to 0, which gives an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(UnitsOfMeasure, DefaultsAfterInitialisation)
{
    EXPECT_EQ(current("PRESSURE"), "bar");
    EXPECT_EQ(current("VOLUME"), "dm3");
    EXPECT_EQ(current("TEMPERATURE"), "K");
    EXPECT_EQ(current("ENERGY"), "J");
    EXPECT_EQ(current("AMOUNT"), "mol");
}

// The rows show the matching rules. Case is ignored and a beginning is enough if it fits one unit:
// P fits both Pa and psi and is refused, PS selects psi. A word longer than the name is refused
// (bars), while text after a blank is ignored (Pa junk). The same letter depends on the quantity:
// K is kPa for pressure and kWh for energy.
struct UnitCase {
    std::string_view quantity;
    std::string_view word;
    std::string_view selected;  // empty: refused with 201
};

// clang-format off
constexpr UnitCase kUnitCases[] = {
    {"PRESSURE", "P", ""}, {"PRESSURE", "p", ""}, {"PRESSURE", "PA", "Pa"}, {"PRESSURE", "pa", "Pa"},
    {"PRESSURE", "bars", ""}, {"PRESSURE", "B", "bar"}, {"PRESSURE", "A", "atm"},
    {"PRESSURE", "K", "kPa"}, {"PRESSURE", "PS", "psi"}, {"PRESSURE", "T", "torr"},
    {"PRESSURE", "TORR", "torr"}, {"PRESSURE", "Pa junk", "Pa"}, {"PRESSURE", "X", ""},
    {"VOLUME", "D", "dm3"}, {"VOLUME", "c", "cm3"}, {"VOLUME", "M", "m3"}, {"VOLUME", "f", "ft3"},
    {"VOLUME", "I", "in3"}, {"VOLUME", "m3x", ""}, {"VOLUME", "M3", "m3"},
    {"TEMPERATURE", "K", "K"}, {"TEMPERATURE", "c", "C"}, {"TEMPERATURE", "F", "F"},
    {"TEMPERATURE", "KE", ""}, {"TEMPERATURE", "Kelvin", ""}, {"TEMPERATURE", "C degrees", "C"},
    {"ENERGY", "J", "J"}, {"ENERGY", "JJ", ""}, {"ENERGY", "C", "cal"}, {"ENERGY", "b", "Btu"},
    {"ENERGY", "K", "kWh"}, {"ENERGY", "kwh", "kWh"}, {"ENERGY", "kWhs", ""},
    {"AMOUNT", "M", "mol"}, {"AMOUNT", "G", "gram"}, {"AMOUNT", "K", "kg"}, {"AMOUNT", "t", "tonne"},
    {"AMOUNT", "L", "lb"}, {"AMOUNT", "grams", ""}, {"AMOUNT", "", ""},
    {"p", "atm", "atm"}, {"Temp", "F", "F"}, {"a", "kg", "kg"},
};
// clang-format on

TEST_F(UnitsOfMeasure, NamesAbbreviationsAndRefusals)
{
    for (const UnitCase& c : kUnitCases) {
        // Without this reset a unit left by an earlier row could make a later row pass, as several
        // rows in turn expect Pa.
        SetUp();
        const std::string before = current(c.quantity);
        const int32_t info = change(c.quantity, c.word);
        if (c.selected.empty()) {
            EXPECT_EQ(info, 201) << c.quantity << " '" << c.word << "'";
            // A refused word must also leave the selected unit as it was.
            EXPECT_EQ(current(c.quantity), before) << c.quantity << " '" << c.word << "'";
        } else {
            EXPECT_EQ(info, 0) << c.quantity << " '" << c.word << "'";
            EXPECT_EQ(current(c.quantity), c.selected) << c.quantity << " '" << c.word << "'";
        }
    }
}

TEST_F(UnitsOfMeasure, RefusedUnitNamesTheWordInTheMessage)
{
    ASSERT_EQ(change("PRESSURE", "P"), 201);
    EXPECT_EQ(kept_line(1), " The entered option <P> cannot be interpreted");
    EXPECT_EQ(kept_line(2), " The error appeared after a call of \"TQCSU\"");

    // Only the first word is read as the unit, so only that word is quoted.
    ASSERT_EQ(change("PRESSURE", "bars of it"), 201);
    EXPECT_EQ(kept_line(1), " The entered option <bars> cannot be interpreted");

    // kg is a valid unit, but the message names the unknown quantity, and the amount unit stays
    // mol.
    ASSERT_EQ(change("WEIGHT", "kg"), 201);
    EXPECT_EQ(kept_line(1), " The entered option <WEIGHT> cannot be interpreted");
    EXPECT_EQ(current("AMOUNT"), "mol");
}

TEST_F(UnitsOfMeasure, ChangeReachesTheConversions)
{
    ASSERT_EQ(change("ENERGY", "cal"), 0);
    ASSERT_EQ(change("TEMPERATURE", "F"), 0);
    ASSERT_EQ(change("PRESSURE", "atm"), 0);
    // One Fahrenheit degree is 1/1.8 K, so 1 cal per degree F is 4.184 * 1.8 = 7.5312 J/K.
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::UnitKind::energy_per_degree), 4.184 * 1.8);
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::UnitKind::pressure), 1.01325);
    EXPECT_EQ(qv::unit_settings.entropy_label.view(), "cal.F-1");
    EXPECT_NEAR(qv::convert_temperature(32.0, qv::TemperatureConversion::to_kelvin), 273.15, 1e-12);
}

TEST_F(UnitsOfMeasure, ShortUnitFieldIsCut)
{
    ASSERT_EQ(change("AMOUNT", "tonne"), 0);
    // The field has no room for a terminator. A name that is too long is cut without an error.
    char unit[3] = {'?', '?', '?'};
    int32_t info = -1;
    TQGSU("AMOUNT", 6, unit, 3, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(std::string(unit, 3), "ton");
}

TEST_F(UnitsOfMeasure, MassUnitBeforeAnyDataIsAccepted)
{
    // At this stage there are no constituents whose masses could prevent the change.
    ASSERT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    EXPECT_EQ(change("AMOUNT", "gram"), 0);
    EXPECT_EQ(current("AMOUNT"), "gram");
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
}

// One gas constituent A (10 g/mol) and an electron-like E (no mass, one unit of component 2).
void set_up_system_with_electron()
{
    auto& counts = qv::loaded_system.system_counts;
    counts = {};
    counts.component_count = 2;
    counts.species_count = 2;
    // The two species take slots 1 and 2, so the components follow at 3 and 4. The stoichiometry
    // rows and molar masses below use the same numbering.
    counts.first_component_slot = 3;
    counts.last_component_slot = 4;
    counts.gas_constituent_count = 2;
    counts.mixture_phase_count = 1;
    counts.mixture_constituent_count = 2;
    counts.condensed_group = 2;
    counts.phase_count = 1;
    counts.first_phase = 1;
    qv::loaded_system.phase_table = {};
    qv::loaded_system.phase_table.model_name[1].assign(" IDMX ");
    qv::loaded_system.phase_table.first_constituent[1] = 1;
    qv::loaded_system.phase_table.last_constituent[1] = 2;
    qv::loaded_system.phase_table.last_gibbs_constituent[1] = 2;
    // A first index above the last one describes an empty range.
    qv::loaded_system.phase_table.first_constituent[2] = 3;  // no pure condensed constituents
    qv::loaded_system.phase_table.last_gibbs_constituent[2] = 2;
    auto& s = qv::loaded_system.stoichiometry_data.stoichiometry;
    s.fill(0.0);
    s(1, 1) = 1.0;
    s(2, 2) = 1.0;
    s(3, 1) = 1.0;
    s(4, 2) = 1.0;
    // Slots 2 and 4, E and its component, keep mass zero. This is what makes a mass unit
    // impossible.
    qv::loaded_system.species_table.molar_mass.fill(0.0);
    qv::loaded_system.species_table.molar_mass[1] = 10.0;
    qv::loaded_system.species_table.molar_mass[3] = 10.0;
    // Marks the tables above as loaded data, so that a change of unit takes them into account.
    qv::interface_state.stage = qv::InterfaceStage::data_read;
}

TEST_F(UnitsOfMeasure, MassUnitWithMasslessConstituentFallsBackToMol)
{
    set_up_system_with_electron();
    EXPECT_EQ(change("AMOUNT", "gram"), 204);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::data_read);
    EXPECT_EQ(current("AMOUNT"), "mol");
    // The name alone would not show that the factors went back to mol as well.
    EXPECT_EQ(qv::unit_settings.amount_factors[1], 1.0);
    EXPECT_EQ(kept_line(1),
              " Amount unit reset to mol (the molecular mass of a phase constituent is <=0)");

    // Without the electron the same request is granted.
    qv::loaded_system.stoichiometry_data.stoichiometry(2, 2) = 0.0;
    // E now holds no component, so its zero mass no longer matters. A has 10 g/mol, which gives
    // the factor 0.01 in kg.
    EXPECT_EQ(change("AMOUNT", "kg"), 0);
    EXPECT_EQ(current("AMOUNT"), "kg");
    EXPECT_DOUBLE_EQ(qv::unit_settings.amount_factors[1], 0.01);
}

TEST_F(UnitsOfMeasure, RefusedBeforeInitialisation)
{
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    char unit[4] = {'?', '?', '?', '?'};
    int32_t info = 0;
    // Captures whatever the refused calls print and discards it, so that it stays out of the test
    // output.
    testing::internal::CaptureStdout();
    TQGSU("PRESSURE", 8, unit, 4, &info);
    EXPECT_EQ(info, 101);
    TQCSU("PRESSURE", 8, "atm", 3, &info);
    EXPECT_EQ(info, 101);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(unit, 4), "????");
    // Read from the settings directly, because TQGSU is itself refused at this stage.
    EXPECT_EQ(qv::unit_settings.pressure_unit, 0);
}

}  // namespace
