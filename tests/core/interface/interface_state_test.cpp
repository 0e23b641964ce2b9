// Calling order, TQINI defaults and the target-only reset.
#include <gtest/gtest.h>

#include <string>

#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "setup/unit_settings.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

// TQERR itself must answer here.
std::string kept_line(int k)
{
    // Starting from -1 makes the check prove that the call wrote 0, not that the variable was left
    // alone.
    int32_t info = -1;
    const std::string line = qv::testing::kept_line(k, &info);
    EXPECT_EQ(info, 0);
    return line;
}

TEST(InterfaceState, VersionBeforeInitialisationIsRefusedInEnglishOnTheConsole)
{
    // The stage is global and outlives a test, so it is forced back here instead of relying on no
    // earlier test having called TQINI.
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    // Unit 0 would silence the message and language 3 would choose another text. The refusal has
    // to put back 6 and 1 itself, since TQINI has not run.
    qv::io_settings.error_unit = 0;
    qv::io_settings.language = 3;
    // A value no version would have: finding -5 afterwards shows that a refused call leaves its
    // output argument untouched.
    int32_t version = -5;
    int32_t info = 0;
    testing::internal::CaptureStdout();
    TQVERS(&version, &info);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    EXPECT_EQ(version, -5);
    EXPECT_EQ(qv::io_settings.error_unit, 6);
    EXPECT_EQ(qv::io_settings.language, 1);
    EXPECT_NE(printed.find(" Error number: 101"), std::string::npos) << printed;
    EXPECT_EQ(kept_line(1), " The subroutine \"TQINI\" must be called first");
    EXPECT_EQ(kept_line(2), " The error appeared after a call of \"TQVERS\"");

    // The same call succeeds once TQINI has run, so the refusal depends on the stage alone and
    // leaves nothing behind that blocks later calls.
    TQINI(&info);
    EXPECT_EQ(info, 0);
    TQVERS(&version, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(version, 837);
}

TEST(InterfaceState, ErrorRoutineKeepsTheNameOfTheRefusedRoutine)
{
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    int32_t version = 0;
    int32_t info = 0;
    testing::internal::CaptureStdout();
    TQVERS(&version, &info);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(info, 101);
    // Both reads go through the error routine, which must answer at this stage without putting its
    // own name in place of TQVERS.
    kept_line(1);
    kept_line(1);
    EXPECT_EQ(qv::report_context.routine_name.view(), "TQVERS");
}

TEST(InterfaceState, InitialisationSetsEveryDefaultAndRepeatsIdentically)
{
    int32_t info = -1;
    // These settings are moved away from their defaults first, so the checks below can pass only
    // if TQINI really writes them.
    qv::io_settings = {99, 99, 99, 99, 4};
    qv::unit_settings.pressure_unit = 3;
    qv::unit_settings.amount_unit = 2;
    qv::calculation_control.temperature = 5.0;
    qv::calculation_control.target = qv::Target{.kind = qv::TargetKind::precipitation};
    qv::target_limits.limit[2] = 1.0;
    // Starting from a later stage shows that TQINI also steps backwards, from data_read to
    // initialised.
    qv::interface_state.stage = qv::InterfaceStage::data_read;

    // The first round starts from the altered values, the second from the defaults themselves;
    // both must end in the same state.
    for (int round = 0; round < 2; ++round) {
        TQINI(&info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
        EXPECT_EQ(qv::interface_state.reader_form, qv::DataFileForm::binary);
        EXPECT_EQ(qv::interface_state.result_state, qv::ResultState::none_valid);
        // The trailing blank belongs to the stored name: five letters are filled up to six
        // characters, the length of "TQVERS".
        EXPECT_EQ(qv::report_context.routine_name.view(), "TQINI ");
        EXPECT_EQ(qv::io_settings.file_unit, 10);
        EXPECT_EQ(qv::io_settings.error_unit, 6);
        EXPECT_EQ(qv::io_settings.list_unit, 6);
        EXPECT_EQ(qv::io_settings.plot_unit, 6);
        EXPECT_EQ(qv::io_settings.language, 1);
        EXPECT_EQ(qv::unit_settings.pressure_unit, 0);
        EXPECT_EQ(qv::unit_settings.amount_unit, 0);
        EXPECT_EQ(qv::calculation_control.temperature, 1000.0);
        EXPECT_EQ(qv::calculation_control.pressure, 1.0);
        EXPECT_EQ(qv::calculation_control.volume, 0.0);
        EXPECT_EQ(qv::calculation_control.target, qv::Target{});
        EXPECT_EQ(qv::mapping_settings.mapping_ratio, 1.0);
        EXPECT_EQ(qv::stream_table.stream_pressure[1], -1.0);
        EXPECT_TRUE(qv::calculation_options.stream_properties);
        const double limits[] = {1e-50, 1e7, 1e-7, 1e50, 298.15, 6000.0};
        // The limit tables are used from index 1 and the expected array from 0, so limit[6] is
        // compared with limits[5], 6000.0. limit[2] was set to 1.0 above and must be 1e7 again.
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(qv::target_limits.limit[i], limits[i - 1]);
            EXPECT_EQ(qv::target_limits.default_limit[i], limits[i - 1]);
        }
    }
}

// Target fields and other settings are both changed before the reset. The first group must return
// to its empty state, and the second must keep the changed values.
TEST(InterfaceState, TargetOnlyResetLeavesUnitsSettingsAndLimitsAlone)
{
    int32_t info = 0;
    TQINI(&info);
    qv::calculation_control.target = qv::Target{.kind = qv::TargetKind::formation};
    qv::calculation_control.target_variable = qv::TargetVariable::temperature;
    qv::calculation_control.target_index = 4;
    qv::unit_settings.temperature_unit = 1;
    qv::io_settings.list_unit = 22;
    // TQINI sets this limit to 6000.0, so reading 3000.0 after the reset proves that the limits
    // were not reloaded.
    qv::target_limits.limit[6] = 3000.0;
    qv::reset_interface_defaults(qv::kResetTargetOnly);
    EXPECT_EQ(qv::calculation_control.target, qv::Target{});
    EXPECT_EQ(qv::calculation_control.target_variable, qv::TargetVariable::none);
    EXPECT_EQ(qv::calculation_control.target_index, 0);
    EXPECT_EQ(qv::unit_settings.temperature_unit, 1);
    EXPECT_EQ(qv::io_settings.list_unit, 22);
    EXPECT_EQ(qv::target_limits.limit[6], 3000.0);
}

}  // namespace
