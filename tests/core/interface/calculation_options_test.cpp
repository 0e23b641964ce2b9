// Electron marks and the stream switch (TQCONF), target limits (TQCLIM) and saved equilibrium
// amounts (TQYSAV, TQYGET).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "platform/reset_in_place.hpp"
#include "support/datafile.hpp"
#include "setup/calculation_options.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "support/messages.hpp"

namespace {

using qv::testing::buffered_message;

using qv::calculation_options;
using qv::saved_calculation_state;
using qv::target_limits;

// Drives four exported option calls through thin wrappers that return the info code, then reads
// the shared records to see what each call left behind. The fixture resets the library, loads a
// file with two components and five constituents and clears the equilibrium results, so its tests
// start from known defaults. Amounts are written straight into reported_results, so saving and
// restoring are tested without running a calculation. Refusals are checked by their code and by
// the state that must stay as it was.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The option goes over as pointer and length, so it needs no terminator. Starting info at -1 keeps
// a call that never writes it from looking like success, which is 0.
int32_t conf(std::string_view option, int32_t ivala)
{
    int32_t info = -1;
    // Fills both remaining integer arguments; the tests expect their results from the option and
    // ivala alone.
    const int32_t unused = 99;
    TQCONF(option.data(), static_cast<int64_t>(option.size()), &ivala, &unused, &unused, &info);
    return info;
}

int32_t clim(std::string_view option, double val)
{
    int32_t info = -1;
    TQCLIM(option.data(), static_cast<int64_t>(option.size()), &val, &info);
    return info;
}

int32_t ysav(std::string_view name)
{
    int32_t info = -1;
    TQYSAV(name.data(), static_cast<int64_t>(name.size()), &info);
    return info;
}

int32_t yget(std::string_view name)
{
    int32_t info = -1;
    TQYGET(name.data(), static_cast<int64_t>(name.size()), &info);
    return info;
}

// Gives component k of the loaded system a new stored name.
void rename_component(int k, std::string_view name)
{
    // Component names are stored behind the species names: with five species, component 2 sits in
    // slot 7.
    const int slot = qv::system_counts.species_count + k;
    auto& record = qv::loaded_system.species_table.species_name[slot];
    // The stored name begins with a blank and its length counts that blank, so "e(GAS)" is kept
    // with length 7.
    record.assign(" " + std::string(name));
    qv::loaded_system.species_table.name_length[slot] = static_cast<int32_t>(name.size()) + 1;
}

// ideal_gas_pure_solids.dat: components C and O, five constituents.
class CalculationOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the read, which would otherwise meet limits, marks and saves of an
        // earlier test.
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
        // The tests rely on these counts: set_amounts fills constituents 1 to 5 and
        // rename_component derives its slot from the species count. A failed assertion here keeps
        // the test body from running.
        ASSERT_EQ(qv::system_counts.species_count, 5);
        ASSERT_EQ(qv::system_counts.component_count, 2);
        // Cleared so that amounts found here later can only come from the test's own calls.
        qv::reset_in_place(qv::equilibrium_results);
    }
};

// ---------------------------------------------------------------------------------------------
// TQCONF

TEST_F(CalculationOptions, StreamSwitchFollowsAnyNonZeroValue)
{
    EXPECT_TRUE(calculation_options.stream_properties);  // default after the reset
    ASSERT_EQ(conf("S", 0), 0);
    EXPECT_FALSE(calculation_options.stream_properties);
    // A negative value and a lower-case option both count, so the switch turns on.
    ASSERT_EQ(conf("s", -5), 0);
    EXPECT_TRUE(calculation_options.stream_properties);
    // Switched off once more; otherwise the next check would still see the true left by -5.
    ASSERT_EQ(conf("S", 0), 0);
    ASSERT_EQ(conf("S", 3), 0);
    EXPECT_TRUE(calculation_options.stream_properties);
}

// Gives component 2 one name after another and tries to mark it, expecting either both the mark
// and the overall flag, or error 312 and neither.
TEST_F(CalculationOptions, ElectronMarksNeedAnElectronLikeName)
{
    struct NameCase {
        const char* name;
        bool electron;
    };
    // The rows set close pairs side by side: "EA" passes while "Ea" and "ea" fail, so case matters
    // there, and "Fe(" fails although it contains "e(", so a match inside the name is not enough.
    const NameCase cases[] = {
        {"e(GAS)", true}, {"E(AQ)", true}, {"e[-]", true}, {"EA", true},    {"EAX", true},
        {"Ea", false},    {"ea", false},   {"E[", false}, {"e", false},     {"(e)", false},
        {"Fe(", false},   {"E", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the mark of the previous row. The refused rows follow accepted ones and expect
        // false, and a refusal itself removes nothing.
        qv::reset_interface_defaults(qv::kResetAll);
        qv::io_settings.error_unit = 0;
        rename_component(2, c.name);
        const int32_t info = conf("E", 2);
        if (c.electron) {
            EXPECT_EQ(info, 0);
            EXPECT_TRUE(calculation_options.electron_component[2]);
            EXPECT_TRUE(calculation_options.electron_constraint);
        } else {
            EXPECT_EQ(info, 312);
            // The message quotes the name without the leading blank it is stored with.
            EXPECT_NE(buffered_message().find(std::string("<") + c.name + "> is a system component"), std::string::npos)
                << buffered_message();
            EXPECT_FALSE(calculation_options.electron_component[2]);
            EXPECT_FALSE(calculation_options.electron_constraint);
        }
        EXPECT_FALSE(calculation_options.electron_component[1]);
    }
}

// Index 0 addresses the components together. A name that gives 312 when its component is asked for
// singly is passed over here with code 0, and the overall flag turns on only once a component
// really is marked.
TEST_F(CalculationOptions, ElectronMarkOfEveryComponentSkipsTheOthersQuietly)
{
    ASSERT_EQ(conf("E", 0), 0);  // C and O: nothing to mark, no error
    EXPECT_FALSE(calculation_options.electron_component[1]);
    EXPECT_FALSE(calculation_options.electron_component[2]);
    EXPECT_FALSE(calculation_options.electron_constraint);

    rename_component(2, "e(GAS)");
    ASSERT_EQ(conf("E", 0), 0);
    EXPECT_FALSE(calculation_options.electron_component[1]);
    EXPECT_TRUE(calculation_options.electron_component[2]);
    EXPECT_TRUE(calculation_options.electron_constraint);
}

TEST_F(CalculationOptions, RefusedConfigurationChangesNothing)
{
    // Marks component 1 first, so there is a set mark and a set flag that a refusal could wrongly
    // clear.
    rename_component(1, "e(GAS)");
    ASSERT_EQ(conf("E", 1), 0);
    const qv::CalculationOptions before = calculation_options;
    struct RefusalCase {
        const char* option;
        int32_t ivala;
        int32_t error;
        const char* inserted;
    };
    // Index 3 lies one above the two loaded components and -1 below zero; index 2 is in range, but
    // O is no electron name. "SE" joins two valid letters and is still unknown, so the option is
    // compared as a whole.
    const RefusalCase cases[] = {
        {"E", 3, 401, "(= 3)"}, {"E", -1, 401, "(= -1)"}, {"E", 2, 312, "<O>"},
        {"X", 1, 201, "<X>"},    {"", 1, 201, "option"},    {"SE", 0, 201, "<SE>"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.ivala));
        EXPECT_EQ(conf(c.option, c.ivala), c.error);
        EXPECT_NE(buffered_message().find(c.inserted), std::string::npos) << buffered_message();
        EXPECT_EQ(calculation_options.electron_constraint, before.electron_constraint);
        // Runs to the capacity and not to the two loaded components, so a mark written beyond them
        // is noticed too.
        for (int k = 1; k <= qv::kMaxComponents; ++k)
            EXPECT_EQ(calculation_options.electron_component[k], before.electron_component[k]);
        EXPECT_EQ(calculation_options.stream_properties, before.stream_properties);
    }
}

// ---------------------------------------------------------------------------------------------
// TQCLIM

TEST_F(CalculationOptions, LimitsMoveOnlyWhileLowStaysBelowHigh)
{
    // The low limits have the odd indices and the high ones the even index after them. Tracing the
    // temperature rows: TLOW becomes 300, so a high of 300 is refused with 505 because equality is
    // not enough, 300.5 is taken, and then a low of 300.5 is refused in turn. Values that are not
    // finite give 1027 even where the order would hold, as with minus infinity for PLOW.
    struct LimitCase {
        const char* option;
        double val;
        int32_t info;
        int index;  // limit changed on success
    };
    // Applied in order; each starts from what the rows above left.
    const LimitCase cases[] = {
        {"TLOW", 300.0, 0, 5},   {"THIGH", 250.0, 505, 6}, {"TLOW", 6000.0, 505, 5}, {"TH", 300.0, 505, 6},
        {"th", 300.5, 0, 6},     {"TL", 300.5, 505, 5},    {"PLOW", 1e7, 505, 1},    {"PHIGH", 0.0, 505, 2},
        {"PHIGH", 1e-40, 0, 2}, {"PL", 1e-40, 505, 1},     {"VLOW", 1.0, 0, 3},      {"VHIGH", 1.0, 505, 4},   {"VHIGH", kNaN, 1027, 4},
        {"VLOW", kNaN, 1027, 3}, {"PLOW", -kInf, 1027, 1}, {"THIGH", kInf, 1027, 6}, {"vhi", 2.0, 0, 4},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.val));
        // Taken anew for each row, because accepted rows accumulate.
        const qv::TargetLimits before = target_limits;
        EXPECT_EQ(clim(c.option, c.val), c.info);
        for (int k = 1; k <= qv::kTargetLimitCount; ++k) {
            // Just the addressed limit may move, and only on success; in a refused row the index
            // merely tells which limit was aimed at.
            const double expected = (c.info == 0 && k == c.index) ? c.val : before.limit[k];
            EXPECT_EQ(target_limits.limit[k], expected) << k;
        }
    }
    // Both attempts on PLOW were refused, so it still has its default, while PHIGH went down to
    // 1e-40, which is still above it.
    EXPECT_EQ(target_limits.limit[1], 1e-50);
    EXPECT_EQ(target_limits.limit[2], 1e-40);
    EXPECT_EQ(target_limits.limit[3], 1.0);
    EXPECT_EQ(target_limits.limit[4], 2.0);
    EXPECT_EQ(target_limits.limit[5], 300.0);
    EXPECT_EQ(target_limits.limit[6], 300.5);

    // The copy of the defaults stays as the reset left it.
    const double defaults[] = {1e-50, 1e7, 1e-7, 1e50, 298.15, 6000.0};
    // The limits count from 1 and the local array from 0, hence k - 1.
    for (int k = 1; k <= qv::kTargetLimitCount; ++k)
        EXPECT_EQ(target_limits.default_limit[k], defaults[k - 1]);
}

TEST_F(CalculationOptions, LimitsAreTakenInKelvinWhateverTheUnit)
{
    int32_t info = -1;
    TQCSU("TEMPERATURE", 11, "C", 1, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(clim("TLOW", 500.0), 0);
    // Stored as given although Celsius is selected; a conversion would have left 773.15.
    EXPECT_EQ(target_limits.limit[5], 500.0);
    TQCSU("PRESSURE", 8, "atm", 3, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(clim("PHIGH", 10.0), 0);
    // Likewise for pressure: 10 atm converted to bar would be 10.1325.
    EXPECT_EQ(target_limits.limit[2], 10.0);
}

// "TL" and "TH" are accepted elsewhere, but a single letter fits both the low and the high limit.
// "TLOWER" is longer than the option and "LOW" lacks its first letter. The value 1.0 would be in
// order for each of the low limits, so the refusal is due to the name.
TEST_F(CalculationOptions, AmbiguousOrUnknownLimitsAreRefused)
{
    const qv::TargetLimits before = target_limits;
    for (const char* option : {"P", "T", "V", "PX", "TLOWER", "LOW"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(clim(option, 1.0), 201);
        for (int k = 1; k <= qv::kTargetLimitCount; ++k) EXPECT_EQ(target_limits.limit[k], before.limit[k]);
    }
}

// ---------------------------------------------------------------------------------------------
// TQYSAV, TQYGET

void set_amounts(double base)
{
    // Base 10 gives 11 to 15: values differ between constituents and between the bases used, so a
    // mixed-up index or save shows.
    for (int j = 1; j <= 5; ++j) qv::reported_results.species_amount[j] = base + j;
}

void expect_amounts(double base)
{
    // Exact comparison is right here, as small whole numbers are exact in a double and are only
    // copied.
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(qv::reported_results.species_amount[j], base + j) << j;
}

TEST_F(CalculationOptions, SavedAmountsComeBackByName)
{
    set_amounts(10.0);
    ASSERT_EQ(ysav("first"), 0);
    set_amounts(20.0);
    ASSERT_EQ(ysav("second"), 0);
    set_amounts(30.0);
    ASSERT_EQ(ysav("first"), 0);  // overwrites the first save
    // Three saves under two names occupy two places.
    EXPECT_EQ(saved_calculation_state.save_count, 2);

    // Zeroed so that the amounts checked next cannot be those left from the third save.
    set_amounts(0.0);
    const qv::ResultState result_state = qv::interface_state.result_state;
    ASSERT_EQ(yget("first"), 0);
    expect_amounts(30.0);
    ASSERT_EQ(yget("second"), 0);
    expect_amounts(20.0);
    // The next calculation continues from them too.
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(qv::equilibrium_results.species_amount[j], 20.0 + j) << j;
    // Restoring amounts does not pass for a new calculation: the result state stays what it was.
    EXPECT_EQ(qv::interface_state.result_state, result_state);

    // Names compare over the whole blank-padded field, case included.
    ASSERT_EQ(yget("second   "), 0);
    EXPECT_EQ(yget("Second"), 1010);
    // Save names cannot be abbreviated, unlike the limit options.
    EXPECT_EQ(yget("sec"), 1010);
    expect_amounts(20.0);
}

TEST_F(CalculationOptions, NothingSavedGivesError1010)
{
    set_amounts(1.0);
    EXPECT_EQ(yget("any"), 1010);
    EXPECT_NE(buffered_message().find("No calculated equilibrium composition can be found"), std::string::npos) << buffered_message();
    expect_amounts(1.0);
}

TEST_F(CalculationOptions, FiftyFirstSaveNameIsRefused)
{
    // Fills each place with its own amounts, so that a later restore shows which save it came
    // from.
    for (int i = 1; i <= qv::kMaxSaveNames; ++i) {
        set_amounts(i);
        ASSERT_EQ(ysav("save " + std::to_string(i)), 0) << i;
    }
    set_amounts(100.0);
    EXPECT_EQ(ysav("save 51"), 408);
    EXPECT_EQ(saved_calculation_state.save_count, qv::kMaxSaveNames);
    // The refused name must not have been entered halfway.
    EXPECT_EQ(yget("save 51"), 1010);

    // A name already held can still be overwritten.
    ASSERT_EQ(ysav("save 50"), 0);
    set_amounts(0.0);
    ASSERT_EQ(yget("save 50"), 0);
    expect_amounts(100.0);
    // An early save still holds its own amounts, so neither the refusal nor the overwriting
    // touched it.
    ASSERT_EQ(yget("save 7"), 0);
    expect_amounts(7.0);
}

TEST_F(CalculationOptions, ResetClearsTheSavesAndReadingADataFileKeepsThem)
{
    set_amounts(5.0);
    ASSERT_EQ(ysav("kept"), 0);
    ASSERT_EQ(clim("THIGH", 4000.0), 0);
    ASSERT_EQ(conf("S", 0), 0);
    ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_EQ(saved_calculation_state.save_count, 1);
    EXPECT_EQ(target_limits.limit[6], 4000.0);
    EXPECT_FALSE(calculation_options.stream_properties);

    qv::testing::start_clean();
    // The read is needed before the checks, since without data yget would answer 104 and not 1010.
    ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_EQ(saved_calculation_state.save_count, 0);
    EXPECT_EQ(yget("kept"), 1010);
    EXPECT_EQ(target_limits.limit[6], 6000.0);
    EXPECT_TRUE(calculation_options.stream_properties);
}

// A save holds the amounts of the system it was taken for: after a read (another file, or the same
// one read again) its constituents are not those of the loaded system, and TQYGET refuses it as it
// refuses an unknown name, changing nothing. The name stays taken; saving it again under the new
// system makes it usable.
TEST_F(CalculationOptions, SaveOfAnEarlierReadIsNotRestored)
{
    set_amounts(5.0);
    ASSERT_EQ(ysav("before"), 0);
    for (const char* next : {"heat_capacity_form.dat", "ideal_gas_pure_solids.dat"}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(qv::testing::read_ascii(next), 0);
        // Set after the read, so there is something that a wrongly accepted restore would
        // overwrite.
        set_amounts(40.0);
        EXPECT_EQ(yget("before"), 1010);
        EXPECT_NE(buffered_message().find("No calculated equilibrium composition can be found"), std::string::npos) << buffered_message();
        expect_amounts(40.0);
        EXPECT_EQ(saved_calculation_state.save_count, 1);
    }
    ASSERT_EQ(ysav("before"), 0);
    set_amounts(0.0);
    ASSERT_EQ(yget("before"), 0);
    expect_amounts(40.0);
    EXPECT_EQ(saved_calculation_state.save_count, 1);

    // An open that fails reads nothing: the loaded system and its saves stay.
    ASSERT_EQ(qv::testing::read_file(qv::testing::data_file("missing.dat"), false), -107);
    EXPECT_EQ(yget("before"), 0);
}

TEST_F(CalculationOptions, ReadingADataFileClearsTheElectronMarks)
{
    // Marks are indexed by the components of the file that was loaded; the next file's
    // components are unrelated to them.
    rename_component(2, "e(GAS)");
    ASSERT_EQ(conf("E", 2), 0);
    ASSERT_TRUE(calculation_options.electron_constraint);
    ASSERT_EQ(qv::testing::read_ascii("heat_capacity_form.dat"), 0);
    for (int k = 1; k <= qv::kMaxComponents; ++k) EXPECT_FALSE(calculation_options.electron_component[k]);
    EXPECT_FALSE(calculation_options.electron_constraint);
}

// Uses no fixture, because its SetUp would read a data-file. Code 104 comes back for each of the
// four calls even though their arguments are valid.
TEST(CalculationOptionsBeforeData, AreRefusedUntilADataFileIsRead)
{
    qv::testing::start_clean();
    EXPECT_EQ(conf("S", 1), 104);
    EXPECT_EQ(clim("TLOW", 300.0), 104);
    EXPECT_EQ(ysav("x"), 104);
    EXPECT_EQ(yget("x"), 104);
}

}  // namespace
