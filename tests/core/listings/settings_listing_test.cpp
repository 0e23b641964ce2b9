// The settings listing of TQSHOW: golden listings compared byte for byte, the sections each state
// of the records gives, the line builders, the refusals, and that a listing changes no result.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_model.hpp"
#include "support/calculation.hpp"
#include "support/listing.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "listings/settings_listing.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::change_unit;
using qv::testing::file_contents;
using qv::testing::golden_file;
using qv::testing::kListUnit;
using qv::testing::Lines;
using qv::testing::listed;
using qv::testing::set_condition;
using qv::testing::split_lines;
using qv::calculation_control;
using qv::mapping_settings;


// ideal_gas_pure_solids.dat: components C, O; GAS O2 CO CO2 (CO2 marked dormant "!"),
// pure C(s) and C(diamond).
constexpr int32_t kGas = 1;
// These are phase indices, not constituent numbers: graphite is phase 2 here, but constituent 4 in
// the slots of the stream tests.
constexpr int32_t kGraphite = 2;
constexpr int32_t kDiamond = 3;

int32_t set_phase_status(int32_t indexp, std::string_view status)
{
    // Starting from -1 keeps a call that leaves info untouched from passing as success, which is
    // 0.
    int32_t info = -1;
    TQCSP(&indexp, status.data(), static_cast<int64_t>(status.size()), &info);
    return info;
}

int32_t set_constituent_status(int32_t indexp, int32_t indexc, std::string_view status)
{
    int32_t info = -1;
    TQCSPC(&indexp, &indexc, status.data(), static_cast<int64_t>(status.size()), &info);
    return info;
}

class SettingsListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from the same freshly read system, so the expected listings can rely
        // on its 1000 K, 1 bar and dormant CO2. Derived fixtures inherit this and change only what
        // their case needs.
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    }
    // Runs after a failed assertion too, so a unit left open by one test does not carry over to
    // the next.
    void TearDown() override { qv::close_all_units(); }

    // Runs TQSHOW with the LIST unit on a file and returns what it wrote.
    std::string show(int32_t* info_out = nullptr)
    {
        // Without info_out the call has to succeed; with it the caller judges the number itself,
        // as the test of the refusals does. The text written is returned in both cases.
        return listed(scratch_.file("listing.txt"), [&] {
            int32_t show_info = -1;
            TQSHOW(&show_info);
            if (info_out != nullptr) *info_out = show_info;
            else EXPECT_EQ(show_info, 0);
        });
    }
    Lines show_lines() { return split_lines(show()); }

    qv::testing::ScratchDirectory scratch_;
};

// The lines every listing of this file ends with: CO2 is dormant in the entered gas.
Lines with_dormant_co2(Lines lines)
{
    // The section goes last, so this helper fits only listings in which nothing follows the
    // dormant constituents. StatusSections spells out its lines because sections of eliminated
    // phases and constituents come after them.
    lines.insert(lines.end(), {"", " DORMANT CONSTITUENTS:", " CO2/GAS/"});
    return lines;
}

TEST_F(SettingsListing, FreshAfterReadingMatchesGoldenListing)
{
    EXPECT_EQ(show(), file_contents(golden_file("settings_fresh.txt")));
}

TEST_F(SettingsListing, ConditionsAndTargetInUserUnitsMatchGoldenListing)
{
    // The units are changed first because the conditions below are given in them: 25.0 is in
    // Celsius, and 24.022 gram at 12.011 g/mol is the 2 mol of C.
    ASSERT_EQ(change_unit("PRESSURE", "atm"), 0);
    ASSERT_EQ(change_unit("TEMPERATURE", "C"), 0);
    ASSERT_EQ(change_unit("AMOUNT", "gram"), 0);
    ASSERT_EQ(change_unit("ENERGY", "cal"), 0);
    const double tlow = 300.0;
    int32_t info = -1;
    TQCLIM("TLOW", 4, &tlow, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(set_condition("T", 0, 0, 25.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 24.022), 0);       // 2 mol of the component C
    ASSERT_EQ(set_condition("IA", kGas, 1, 32.0), 0);      // O2
    ASSERT_EQ(set_condition("AC", kGas, 2, 0.01), 0);      // CO: a gas, so a fugacity
    ASSERT_EQ(set_condition("AC", kDiamond, 1, 0.5), 0);   // a condensed phase: an activity
    ASSERT_EQ(set_condition("H", kGas, 0, -1200.0), 0);    // enthalpy of the gas, in cal
    ASSERT_EQ(set_phase_status(kGraphite, "ELIMINATED"), 0);

    EXPECT_EQ(show(), file_contents(golden_file("settings_conditions_target.txt")));
}

// The settings of a volume map once TQMAP has set it up and calculated its start point,
// towards a larger and towards a smaller volume: 1 mol C and 0.3 mol O2 at 1000 K.
class VolumeMapListing : public SettingsListing, public ::testing::WithParamInterface<const char*> {};

TEST_P(VolumeMapListing, MatchesGoldenListing)
{
    // The direction is taken from the golden file's name, so renaming the upward file also means
    // changing this comparison. Upward maps from 5 to 10 dm3, and any other name maps from 10 to
    // 5.
    const bool up = std::string_view(GetParam()) == "settings_volume_map_up.txt";
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", kGas, 1, 0.3), 0);
    const double vals[2] = {up ? 5.0 : 10.0, up ? 10.0 : 5.0};
    const int32_t zero = 0;
    int32_t icont = 0;
    int32_t info = -1;
    TQMAP("VF", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0);
    // TQMAP is called once only, and icont has to go from 0 to 1 before the listing is taken, so
    // the settings are those of a mapping that has just begun.
    ASSERT_EQ(icont, 1);
    EXPECT_EQ(show(), file_contents(golden_file(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(BothDirections, VolumeMapListing,
                         ::testing::Values("settings_volume_map_up.txt", "settings_volume_map_down.txt"));

TEST_F(SettingsListing, ListingLeavesResultsAndConditionsAsTheyAre)
{
    ASSERT_EQ(set_condition("VT", 0, 0, 5.0), 0);
    ASSERT_EQ(set_condition("IA", kGas, 1, 1.0), 0);
    calculation_control.total_volume = 7.5;  // as a calculation would have left it
    // Both records are copied after 7.5 is stored, so the comparisons below show what the listing
    // itself did, not what the preparation changed.
    const qv::CalculationControl control_before = calculation_control;
    const qv::MappingSettings mapping_before = mapping_settings;
    const int32_t conditions_before = qv::condition_list.condition_count;

    const Lines lines = show_lines();
    ASSERT_GE(lines.size(), 3u);
    // A blank line and the temperature come first, so index 2 is the volume line. It shows the
    // given 5 dm3, not the 7.5 stored as a result, and the stored value has to survive the call.
    EXPECT_EQ(lines[2], " V = 5 dm3");
    EXPECT_EQ(calculation_control.total_volume, 7.5);
    EXPECT_EQ(calculation_control.volume, control_before.volume);
    EXPECT_EQ(calculation_control.pressure, control_before.pressure);
    EXPECT_EQ(calculation_control.temperature, control_before.temperature);
    EXPECT_EQ(calculation_control.target, control_before.target);
    EXPECT_EQ(mapping_settings.mapping_ratio, mapping_before.mapping_ratio);
    EXPECT_EQ(qv::condition_list.condition_count, conditions_before);
}

TEST_F(SettingsListing, RangeLeftByAPressureMappingIsNoVolumeMapping)
{
    // A mapping from 1 to 10 bar, then the pressure given again: the range stays behind.
    mapping_settings.mapping_start = 1.0;
    mapping_settings.mapping_end = 10.0;
    mapping_settings.mapping_ratio = 10.0;
    // Giving the pressure again is what ends the mapping for the listing. In the case
    // pressure_mapping_in_atm the same three range fields are set without a new pressure, and
    // there the START,END,FACTOR line appears.
    ASSERT_EQ(set_condition("P", 0, 0, 2.0), 0);
    const Lines lines = show_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], " P = 2 bar");
}

TEST_F(SettingsListing, WithoutGivenVolumeTheVolumeLineShowsTheResult)
{
    calculation_control.volume = -1.0;  // not given: the last result's volume is shown
    calculation_control.total_volume = 2.5;
    const Lines lines = show_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], " V = 2.5000 dm3");
    EXPECT_EQ(calculation_control.total_volume, 2.5);
}

// What a state of the records gives, whole, for states that no exported routine sets yet.
struct RecordCase {
    const char* id;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It runs after
    // SetUp and therefore changes records of a system that has already been read.
    void (*prepare)();
    Lines expected;  // before the dormant CO2 trailer
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.id; }

class SettingsListingRecords : public SettingsListing, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SettingsListingRecords, WritesTheLinesOfTheState)
{
    GetParam().prepare();
    EXPECT_EQ(show_lines(), with_dormant_co2(GetParam().expected));
}

// The expected lines start at the top of the listing. The block of system units appears only after
// a unit has been changed, and then names all five quantities; with unchanged units the conditions
// follow the first blank line directly.
const RecordCase kRecordCases[] = {
    {"temperature_mapping_in_celsius",
     [] {
         // A failed ASSERT leaves only this lambda, not the test, so the listing is still compared
         // afterwards.
         ASSERT_EQ(change_unit("TEMPERATURE", "C"), 0);
         // The records hold kelvins: 300 - 273.15 gives 26.85 and 1000 - 273.15 gives 726.85. The
         // step is a difference, so the Celsius offset does not apply and 700 stays 700.
         mapping_settings.mapping_start_temperature = 300.0;
         mapping_settings.mapping_end_temperature = 1000.0;
         mapping_settings.mapping_temperature_difference = 700.0;
     },
     {" ", " SYSTEM UNITS:", " Pressure     : bar", " Volume       : dm3", " Temperature  : C", " Energy       : J",
      " Amount       : mol", " ", " T <START,END,STEP> =   26.85   726.85   700.00 C", " P = 1 bar"}},
    {"temperature_mapping_step_stays_in_kelvins",
     [] {
         ASSERT_EQ(change_unit("TEMPERATURE", "F"), 0);
         // The end points are converted from kelvins: 300 x 1.8 - 459.67 = 80.33 and 1000 x 1.8 -
         // 459.67 = 1340.33.
         mapping_settings.mapping_start_temperature = 300.0;
         mapping_settings.mapping_end_temperature = 1000.0;
         mapping_settings.mapping_temperature_difference = 700.0;
     },
     {" ", " SYSTEM UNITS:", " Pressure     : bar", " Volume       : dm3", " Temperature  : F", " Energy       : J",
      " Amount       : mol", " ", " T <START,END,STEP> =   80.33  1340.33   700.00 F", " P = 1 bar"}},
    {"volume_mapping_towards_larger_volume",
     [] {
         // No ratio is stored in this case; the factor 2 expected in the line is the end over the
         // start, 10 / 5. The current volume equals the start of the range.
         mapping_settings.mapping_start = 5.0;
         mapping_settings.mapping_end = 10.0;
         calculation_control.volume = 5.0;
     },
     {" ", " T = 1000.00000000 K", " V <START,END,FACTOR> = 5.00000E+00  1.00000E+01  2.00000E+00 dm3"}},
    {"volume_mapping_towards_smaller_volume_shows_the_volume",
     [] {
         // With the end below the start the range is not written, and the line falls back to the
         // current volume of 10 dm3.
         mapping_settings.mapping_start = 10.0;
         mapping_settings.mapping_end = 5.0;
         calculation_control.volume = 10.0;
     },
     {" ", " T = 1000.00000000 K", " V = 10 dm3"}},
    {"pressure_mapping_in_atm",
     [] {
         ASSERT_EQ(change_unit("PRESSURE", "atm"), 0);
         // The range is stored in bar whatever the user's unit: 1.01325 bar is listed as 1 atm and
         // 10.1325 bar as 10 atm. The ratio has no unit and stays 10.
         mapping_settings.mapping_start = 1.01325;
         mapping_settings.mapping_end = 10.1325;
         mapping_settings.mapping_ratio = 10.0;
     },
     {" ", " SYSTEM UNITS:", " Pressure     : atm", " Volume       : dm3", " Temperature  : K", " Energy       : J",
      " Amount       : mol", " ", " T = 1000.00000000 K",
      " P <START,END,FACTOR> = 1.00000E+00  1.00000E+01  1.00000E+01 atm"}},
    {"searched_temperature_is_not_listed",
     [] {
         // The temperature is the unknown of this calculation, so its line is missing and the
         // pressure follows the first blank line. The variable is named in the last section
         // instead.
         calculation_control.target_variable = qv::TargetVariable::temperature;
         calculation_control.target = qv::Target{.kind = qv::TargetKind::formation};
         calculation_control.target_index = kDiamond;
         calculation_control.target_value = 0.0;
     },
     {" ", " P = 1 bar", "", " FORMATION TARGET PHASE: C(diamond)", " EQUILIBRIUM AMOUNT/mol = 0.0000E+00", "",
      " TARGET VARIABLE LAST IN USE: TEMPERATURE"}},
    {"searched_pressure_and_volume_are_not_listed",
     [] {
         // Searching the volume removes both the pressure and the volume line. A precipitation
         // target also has no amount line, unlike the formation target above.
         calculation_control.target_variable = qv::TargetVariable::volume;
         calculation_control.target = qv::Target{.kind = qv::TargetKind::precipitation};
         calculation_control.target_index = kGas;
     },
     {" ", " T = 1000.00000000 K", "", " PRECIPITATION TARGET PHASE: GAS", "",
      " TARGET VARIABLE LAST IN USE: VOLUME"}},
    {"first_mapping_step_marks_the_searched_pressure",
     [] {
         calculation_control.target_variable = qv::TargetVariable::pressure;
         // This target kind keeps the searched pressure in the listing with a star in front,
         // whereas the formation and precipitation targets above drop the line of the searched
         // variable.
         calculation_control.target = qv::Target{.kind = qv::TargetKind::boundary_search};
         calculation_control.pressure = 2.5;
     },
     {" ", " T = 1000.00000000 K", " *P = 2.5000 bar", "", " ONE-DIMENSIONAL PHASE MAPPING", "",
      " TARGET VARIABLE LAST IN USE: PRESSURE"}},
    {"mapping_of_amounts",
     [] {
         calculation_control.target_variable = qv::TargetVariable::amounts;
         calculation_control.target = qv::Target{.kind = qv::TargetKind::map_end_points};
     },
     {" ", " T = 1000.00000000 K", " P = 1 bar", "", " ONE-DIMENSIONAL PHASE MAPPING", "",
      " TARGET VARIABLE LAST IN USE: ALPHA"}},
    {"volume_target_of_stream_input_keeps_the_d",
     [] {
         // Stream input puts a d before the property, giving dV/dm3. The Gibbs energy target in
         // the table of targets further down, set without stream input, is written as G/J.
         calculation_control.input_mode = qv::InputMode{qv::InputSource::stream_amounts};
         calculation_control.target = qv::Target{.kind = qv::TargetKind::system_property, .property = 5};
         calculation_control.target_index = 0;
         calculation_control.target_value = 0.25;
     },
     {" ", " T = 1000.00000000 K", " P = 1 bar", "", " EXTENSIVE PROPERTY TARGET:", " dV/dm3 =  2.5000E-01"}},
};

INSTANTIATE_TEST_SUITE_P(States, SettingsListingRecords, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.id); });

// Targets as TQSETC stores them: the block that follows the pressure line.
struct TargetCase {
    const char* id;
    const char* option;
    // Zero here makes the target one of the whole system. With a phase given, zero in indexc means
    // the phase itself, and a positive indexc selects one of its constituents or components.
    int32_t indexp;
    int32_t indexc;
    double value;
    Lines expected;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.id; }

class SettingsListingTargets : public SettingsListing, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SettingsListingTargets, WritesTheTargetBlock)
{
    const TargetCase& c = GetParam();
    ASSERT_EQ(set_condition(c.option, c.indexp, c.indexc, c.value), 0);
    // Setting a target leaves temperature and pressure at their values after the read, so each
    // case lists only the lines that follow them.
    Lines expected = {" ", " T = 1000.00000000 K", " P = 1 bar"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(show_lines(), with_dormant_co2(expected));
}

// For option A the sign of the value picks the target: -1.0 gives precipitation without an amount,
// 0.5 gives formation with its amount. The second index counts constituents for AT and XT, where 2
// is CO, but components for XPT, where 2 is O.
const TargetCase kTargetCases[] = {
    {"precipitation", "A", kGas, 0, -1.0, {"", " PRECIPITATION TARGET PHASE: GAS"}},
    {"formation", "A", kGraphite, 0, 0.5,
     {"", " FORMATION TARGET PHASE: C(s)", " EQUILIBRIUM AMOUNT/mol = 5.0000E-01"}},
    {"activity_of_a_constituent", "AT", kGas, 2, 0.25,
     {"", " FORMATION TARGET SPECIES: CO/GAS/", " EQUILIBRIUM ACTIVITY/mol = 2.5000E-01"}},
    {"mole_fraction_of_a_constituent", "XT", kGas, 1, 0.3,
     {"", " FORMATION TARGET SPECIES: O2/GAS/", " EQUILIBRIUM MOLE FRACTION/mol = 3.0000E-01"}},
    {"mole_fraction_of_a_component", "XPT", kGas, 2, 0.1,
     {"", " FORMATION TARGET COMPONENT: O/GAS", " EQUILIBRIUM MOLE FRACTION/mol = 1.0000E-01"}},
    {"gibbs_energy_of_the_system_without_input", "G", 0, 0, 12345.678,
     {"", " EXTENSIVE PROPERTY TARGET:", " G/J =  1.2346E+04"}},
    {"entropy_of_a_pure_phase", "S", kDiamond, 0, -3.5,
     {"", " EXTENSIVE PROPERTY TARGET FOR C(diamond):", " S/J.K-1 = -3.5000E+00"}},
};

INSTANTIATE_TEST_SUITE_P(Targets, SettingsListingTargets, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST_F(SettingsListing, HeatCapacityTargetInCaloriesPerFahrenheit)
{
    ASSERT_EQ(change_unit("ENERGY", "cal"), 0);
    ASSERT_EQ(change_unit("TEMPERATURE", "F"), 0);
    ASSERT_EQ(set_condition("CP", 0, 0, 2.0), 0);
    const Lines lines = show_lines();
    // The last six lines are the three of the target and the three of the dormant CO2. Taking the
    // tail leaves out the units block that the two unit changes add at the top.
    const Lines tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, with_dormant_co2({"", " EXTENSIVE PROPERTY TARGET:", " Cp/cal.F-1 =  2.0000E+00"}));
}

// The Part's own example of stream input, with a second condition on the same stream and a
// condition of the stream that stands for no stream of its own.
TEST_F(SettingsListing, StreamInputListsEachNamedStreamOnce)
{
    auto& streams = qv::stream_table;
    auto& conditions = qv::condition_list;
    streams.stream_name[1].assign("feed");
    streams.stream_temperature[1] = 1000.0;
    streams.stream_pressure[1] = 1.0;
    // The name made of zeros keeps stream 2 out of the table of stream names, but its condition is
    // still listed under stream number 2.
    streams.stream_name[2].assign("000000000000000000000000");
    streams.stream_temperature[2] = 500.0;
    streams.stream_pressure[2] = 2.0;
    const struct {
        // The slot is a constituent number: 1 is O2, 2 is CO and 4 is C(s). Kind 1 is listed as an
        // amount and kind 5, for a gas constituent, as a fugacity. Streams 1, 2, 1 give feed two
        // conditions, yet its name is expected once.
        int32_t slot, kind, stream;
        double value;
    } entries[] = {{1, 1, 1, 1.0}, {4, 1, 2, 0.5}, {2, 5, 1, 0.125}};
    conditions.condition_count = 3;
    // The condition records count from 1 while the local array counts from 0, hence the shift by
    // one. The count set above has to match the number of entries filled here.
    for (int i = 1; i <= 3; ++i) {
        conditions.slot[i] = entries[i - 1].slot;
        conditions.kind[i] = static_cast<qv::ConditionKind>(entries[i - 1].kind);
        conditions.value[i] = entries[i - 1].value;
        streams.condition_stream[i] = entries[i - 1].stream;
    }
    // Filling the stream records is not enough; this mode is what makes the listing write the
    // stream sections.
    calculation_control.input_mode = qv::InputMode{qv::InputSource::stream_amounts};

    const Lines expected = with_dormant_co2({
        " ",
        " T = 1000.00000000 K",
        " P = 1 bar",
        "",
        " STREAM NAME             STREAM NUMBER   TEMPERATURE/K   PRESSURE/bar",
        " feed",
        std::string(25, ' ') + "      1" + std::string(9, ' ') + "   1000.00" + std::string(6, ' ') + " 1.0000E+00",
        "",
        " STREAM NUMBER STREAM CONSTITUENT",
        "       1" + std::string(7, ' ') + "O2/GAS/",
        std::string(15, ' ') + "AMOUNT/mol    =" + "  1.00000000000000E+00",
        "       2" + std::string(7, ' ') + "C(s)",
        std::string(15, ' ') + "AMOUNT/mol    =" + "  5.00000000000000E-01",
        "       1" + std::string(7, ' ') + "CO/GAS/",
        std::string(15, ' ') + "FUGACITY/bar  =" + "  1.25000000000000E-01",
        "",
        " INACTIVE ELECTRON CONSTRAINT",
        "",
        " STREAM PROPERTIES WILL BE CALCULATED",
    });
    EXPECT_EQ(show_lines(), expected);
}

TEST_F(SettingsListing, StreamInputShowsMappedAndTargetedConditions)
{
    auto& streams = qv::stream_table;
    auto& conditions = qv::condition_list;
    streams.stream_name[1].assign("feed");
    streams.stream_temperature[1] = 1000.0;
    streams.stream_pressure[1] = 1.0;
    conditions.condition_count = 2;
    // A chemical potential varied by a mapping: written unconverted, interval on its own line.
    conditions.slot[1] = 2;
    conditions.kind[1] = qv::ConditionKind::potential;
    conditions.value[1] = -1000.0;
    conditions.end_value[1] = -500.0;
    conditions.mapping_interval[1] = 500.0;
    streams.condition_stream[1] = 1;
    // An amount varied by a target calculation: start and start + interval.
    conditions.slot[2] = 1;
    conditions.kind[2] = qv::ConditionKind::amount;
    // The first number listed is this start value and the second is start plus interval, 1.0 + 2.0
    // = 3.0. The value field of the condition is left alone.
    conditions.start_value[2] = 1.0;
    conditions.target_interval[2] = 2.0;
    streams.condition_stream[2] = 1;
    calculation_control.input_mode = qv::InputMode{qv::InputSource::stream_amounts};
    // Both options are turned round from the state the previous test lists, so that the other
    // wording of each of the two closing lines is checked.
    qv::calculation_options.stream_properties = false;
    qv::calculation_options.electron_constraint = true;

    const Lines lines = show_lines();
    const Lines expected = {
        "       1" + std::string(7, ' ') + "CO/GAS/",
        std::string(15, ' ') + "POTENTIAL/J   =" + " -1.00000000000000E+03" + " -5.00000000000000E+02",
        std::string(31, ' ') + " 5.00000000000000E+02",
        "       1" + std::string(7, ' ') + "O2/GAS/",
        std::string(15, ' ') + "AMOUNT/mol    =" + "  1.00000000000000E+00" + "  3.00000000000000E+00",
        "",
        " ACTIVE ELECTRON CONSTRAINT",
        "",
        " STREAM PROPERTIES WILL NOT BE CALCULATED",
    };
    // Nine lines come before the conditions: a blank, temperature, pressure, a blank, the stream
    // heading, the name, its values, a blank and the second heading. The size is asserted first
    // because the iterators below would otherwise run past the end.
    ASSERT_GE(lines.size(), 9 + expected.size());
    EXPECT_EQ(Lines(lines.begin() + 9, lines.begin() + 9 + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST_F(SettingsListing, TargetedConditionOfConditionInputShowsStartAndEnd)
{
    ASSERT_EQ(set_condition("IA", kGas, 2, 1.0), 0);
    // The condition just set is the only one, so it sits at index 1. Its line has to show the
    // start 0.5 and the end 0.5 + 1.5 = 2.0, not the 1.0 that was entered.
    qv::condition_list.start_value[1] = 0.5;
    qv::condition_list.target_interval[1] = 1.5;
    qv::condition_list.mapping_interval[1] = 9.0;  // not shown for condition input
    const Lines lines = show_lines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[5], " CO/GAS/");
    EXPECT_EQ(lines[6], " AMOUNT/mol    =  5.00000000000000E-01  2.00000000000000E+00");
}

TEST_F(SettingsListing, StatusSections)
{
    ASSERT_EQ(set_constituent_status(kGas, 1, "ELIMINATED"), 0);
    ASSERT_EQ(set_phase_status(kDiamond, "DORMANT"), 0);
    ASSERT_EQ(set_phase_status(kGraphite, "ELIMINATED"), 0);
    // The sections come in a fixed order, dormant before eliminated and phases before
    // constituents, and an empty one is left out with its heading. The parentheses around the
    // braced list keep the preprocessor from splitting it at its commas.
    EXPECT_EQ(show_lines(), (Lines{" ", " T = 1000.00000000 K", " P = 1 bar", "", " DORMANT PHASES:", " C(diamond)", "",
                                   " DORMANT CONSTITUENTS:", " CO2/GAS/", "", " ELIMINATED PHASES:", " C(s)", "",
                                   " ELIMINATED CONSTITUENTS:", " O2/GAS/"}));

    // A mixture phase with nothing entered is listed as a dormant phase, not its dormant constituents.
    ASSERT_EQ(set_phase_status(kGas, "DORMANT"), 0);
    // O2 is eliminated again after the status of the whole phase has been set. The gas then
    // appears as a dormant phase, which drops the separate entry of CO2, while O2 still has its
    // own line under the eliminated constituents.
    ASSERT_EQ(set_constituent_status(kGas, 1, "ELIMINATED"), 0);
    EXPECT_EQ(show_lines(), (Lines{" ", " T = 1000.00000000 K", " P = 1 bar", "", " DORMANT PHASES:", " GAS",
                                   " C(diamond)", "", " ELIMINATED PHASES:", " C(s)", "",
                                   " ELIMINATED CONSTITUENTS:", " O2/GAS/"}));
    // Once the phase itself is eliminated, its name stands for all of its constituents, and the O2
    // line disappears.
    ASSERT_EQ(set_phase_status(kGas, "ELIMINATED"), 0);
    EXPECT_EQ(show_lines(), (Lines{" ", " T = 1000.00000000 K", " P = 1 bar", "", " DORMANT PHASES:", " C(diamond)",
                                   "", " ELIMINATED PHASES:", " GAS", " C(s)"}));
}

TEST_F(SettingsListing, ChangedLimitAloneWritesAllThreeLimitLines)
{
    const double thigh = 5000.0;
    int32_t info = -1;
    // The length 5 counts the letters of THIGH without a terminator. Changing only the upper
    // temperature limit still brings out the pressure and volume limits, together with the
    // unchanged lower temperature of 298.15 K.
    TQCLIM("THIGH", 5, &thigh, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(show_lines(), with_dormant_co2({" ", " TARGET LIMITS:", " Pressure/bar : 1.00000E-50  1.00000E+07",
                                              " Volume/dm3   : 1.00000E-07  1.00000E+50",
                                              " Temperature/K:  298.15      5000.00", "", " T = 1000.00000000 K",
                                              " P = 1 bar"}));
}

TEST_F(SettingsListing, RefusedBeforeDataAndBeforeInitialisation)
{
    // This drops the system that SetUp has read, so TQSHOW finds no data: it reports 104 and
    // leaves the file empty.
    qv::testing::start_clean();
    int32_t info = 0;
    EXPECT_EQ(show(&info), "");
    EXPECT_EQ(info, 104);

    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    // The unit and language are set to values other than 6 and 1, so that the checks below prove
    // that the refused call itself puts those two back.
    qv::io_settings.error_unit = 0;
    qv::io_settings.language = 3;
    testing::internal::CaptureStdout();  // the 101 message goes to the console
    int32_t refused = 0;
    TQSHOW(&refused);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused, 101);
    EXPECT_EQ(qv::io_settings.error_unit, 6);
    EXPECT_EQ(qv::io_settings.language, 1);
    // The stage was overwritten by hand above, so the interface is brought back to its starting
    // state before the test ends.
    qv::testing::start_clean();
}

TEST_F(SettingsListing, ListUnitThatCannotBeWrittenGives102)
{
    const int32_t unconnected = 33;
    int32_t info = -1;
    TQCIO("LIST", 4, &unconnected, &info);
    // TQCIO accepts the number of a unit that is not connected; the failure shows up only when
    // TQSHOW tries to write, as 102.
    ASSERT_EQ(info, 0);
    TQSHOW(&info);
    EXPECT_EQ(info, 102);
}

// The line builders, with the Part's examples; each leaves its line in the shared line.
using TK = qv::TargetKind;

struct LineCase {
    const char* id;
    void (*builder)(int32_t);
    const char* pressure_unit;
    const char* temperature_unit;
    // Pressure is given in bar and temperature in kelvins whatever the two unit fields say,
    // because the test writes them straight into the control record.
    double pressure;
    double temperature;
    // Cast to the enumeration in the test; in the table 0 goes with no target, 1 with a searched
    // pressure and 3 with a searched temperature.
    int32_t target_variable;
    qv::TargetKind target_kind;
    const char* expected;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.id; }

class LineBuilders : public SettingsListing, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineBuilders, WriteOneLine)
{
    const LineCase& c = GetParam();
    ASSERT_EQ(change_unit("PRESSURE", c.pressure_unit), 0);
    ASSERT_EQ(change_unit("TEMPERATURE", c.temperature_unit), 0);
    calculation_control.pressure = c.pressure;
    calculation_control.temperature = c.temperature;
    calculation_control.target_variable = static_cast<qv::TargetVariable>(c.target_variable);
    calculation_control.target = {.kind = c.target_kind};
    const std::string path = scratch_.file("line.txt");
    int32_t info = 0;
    TQOPEN(path.data(), static_cast<int64_t>(path.size()), &kListUnit, &info);
    ASSERT_EQ(info, 0);
    c.builder(kListUnit);
    // The unit is closed before the file is read back, so the comparison sees the finished line.
    // The same text has to remain in the shared buffer, which the last check reads.
    TQCLOS(&kListUnit, &info);
    EXPECT_EQ(file_contents(path), std::string(c.expected) + "\n");
    EXPECT_EQ(std::string(qv::text_line_buffer.line.trimmed()), c.expected);
}

// One bar is 1 / 1.01325 = 0.98692 atm or 100000 Pa, and 1000 K is 726.85 C or 1340.33 F. The star
// needs both a searched variable and a fitting target kind: with map_end_points the same pressure
// is written without it. These builders give T = 1000 K, where the full listing writes eight
// decimals.
const LineCase kLineCases[] = {
    {"pressure_integer", qv::format_pressure_line, "bar", "K", 1.0, 1000.0, 0, TK::none, " P = 1 bar"},
    {"pressure_general", qv::format_pressure_line, "bar", "K", 2.5, 1000.0, 0, TK::none, " P = 2.5000 bar"},
    {"pressure_in_atm", qv::format_pressure_line, "atm", "K", 1.0, 1000.0, 0, TK::none, " P = 0.98692 atm"},
    {"pressure_in_pascal", qv::format_pressure_line, "Pa", "K", 1.0, 1000.0, 0, TK::none, " P = 100000 Pa"},
    {"pressure_searched", qv::format_pressure_line, "bar", "K", 2.5, 1000.0, 1, TK::formation, " *P = 2.5000 bar"},
    {"pressure_mapped_not_starred", qv::format_pressure_line, "bar", "K", 2.5, 1000.0, 1, TK::map_end_points, " P = 2.5000 bar"},
    {"temperature_integer", qv::format_temperature_line, "bar", "K", 1.0, 1000.0, 0, TK::none, " T = 1000 K"},
    {"temperature_fixed", qv::format_temperature_line, "bar", "K", 1.0, 298.15, 0, TK::none, " T = 298.15 K"},
    {"temperature_in_celsius", qv::format_temperature_line, "bar", "C", 1.0, 1000.0, 0, TK::none, " T = 726.85 C"},
    {"temperature_in_fahrenheit", qv::format_temperature_line, "bar", "F", 1.0, 1000.0, 0, TK::none, " T = 1340.33 F"},
    {"temperature_searched", qv::format_temperature_line, "bar", "K", 1.0, 298.15, 3, TK::relative_activity, " *T = 298.15 K"},
};

INSTANTIATE_TEST_SUITE_P(Examples, LineBuilders, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
