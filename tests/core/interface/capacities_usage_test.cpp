// TQSIZE, TQNSIZ, TQUSED and TQNUSE: capacities, usage counts and their two orders.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "quorvin/tq.h"

namespace {

using Eleven = std::array<int32_t, 11>;
using Fourteen = std::array<int32_t, 14>;

// Checks four routines that report capacities or usage counts in a list of eleven or of fourteen
// values. Wrappers spread an array over the output arguments and return the info code, so whole
// lists can be compared at once. The usage counts are written directly into the loaded system,
// which is shared between tests, so tests that need zero counts set them and the one that fills
// them clears them again.
int32_t call_size(Eleven& n)
{
    int32_t info = -1;
    TQSIZE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &info);
    return info;
}

int32_t call_used(Eleven& n)
{
    int32_t info = -1;
    TQUSED(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &info);
    return info;
}

int32_t call_nsize(Fourteen& n)
{
    int32_t info = -1;
    TQNSIZ(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11],
           &n[12], &n[13], &info);
    return info;
}

int32_t call_nuse(Fourteen& n)
{
    int32_t info = -1;
    TQNUSE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11],
           &n[12], &n[13], &info);
    return info;
}

void initialise()
{
    int32_t info = 0;
    TQINI(&info);
    // Follows TQINI, so that initialisation cannot replace the setting.
    qv::io_settings.error_unit = 0;
}

TEST(CapacitiesUsage, RefusedBeforeInitialisationWithOutputsUnchanged)
{
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    Eleven eleven;
    Fourteen fourteen;
    // Keeps the four refusal messages out of the test output; the captured text is dropped at the
    // end.
    testing::internal::CaptureStdout();

    // No count is negative, so a -9 that survives proves the argument was not written.
    eleven.fill(-9);
    EXPECT_EQ(call_size(eleven), 101);
    for (int32_t v : eleven) EXPECT_EQ(v, -9);
    EXPECT_EQ(call_used(eleven), 101);
    for (int32_t v : eleven) EXPECT_EQ(v, -9);

    fourteen.fill(-9);
    EXPECT_EQ(call_nsize(fourteen), 101);
    for (int32_t v : fourteen) EXPECT_EQ(v, -9);
    EXPECT_EQ(call_nuse(fourteen), 101);
    for (int32_t v : fourteen) EXPECT_EQ(v, -9);

    testing::internal::GetCapturedStdout();
}

TEST(CapacitiesUsage, CapacitiesAfterInitialisation)
{
    initialise();
    Eleven eleven;
    eleven.fill(-9);
    EXPECT_EQ(call_size(eleven), 0);
    EXPECT_EQ(eleven, (Eleven{50, 3, 5, 500, 30, 4, 50, 3, 20, 250, 50}));

    Fourteen fourteen;
    fourteen.fill(-9);
    EXPECT_EQ(call_nsize(fourteen), 0);
    // The same capacities in the other order: phases (50), total excess (500), magnetic (30) and
    // ternary (30) terms follow the ranges (250), and the last three places are zero. The
    // sublattice constituents of the shorter list have no place here.
    EXPECT_EQ(fourteen, (Fourteen{50, 3, 5, 4, 3, 20, 250, 50, 500, 30, 30, 0, 0, 0}));

    // Only the stage changes, without a read, as capacities do not depend on loaded data.
    qv::interface_state.stage = qv::InterfaceStage::data_read;  // also with data
    EXPECT_EQ(call_size(eleven), 0);
}

TEST(CapacitiesUsage, NothingUsedBeforeARead)
{
    initialise();
    qv::loaded_system.usage_counts = {};  // the counts at load
    Eleven eleven;
    eleven.fill(-9);
    EXPECT_EQ(call_used(eleven), 0);
    EXPECT_EQ(eleven, Eleven{});
    Fourteen fourteen;
    fourteen.fill(-9);
    EXPECT_EQ(call_nuse(fourteen), 0);
    EXPECT_EQ(fourteen, Fourteen{});
}

TEST(CapacitiesUsage, UsageCountsInBothOrders)
{
    initialise();
    auto& u = qv::loaded_system.usage_counts;
    // Each count gets its own number, so that two exchanged outputs cannot go unnoticed.
    u.phases_used = 101;
    u.excess_total_used = 102;
    u.magnetic_total_used = 103;
    u.ternary_total_used = 104;
    u.constituents_used = 105;
    u.components_used = 106;
    u.mixture_phases_used = 107;
    u.excess_per_phase_used = 108;
    u.magnetic_per_phase_used = 109;
    u.sublattices_used = 110;
    u.sublattice_constituents_used = 111;
    u.oxide_constituents_used = 112;
    u.ranges_per_constituent_used = 113;
    u.ranges_used = 114;
    u.volume_constituents_used = 115;

    Eleven eleven;
    EXPECT_EQ(call_used(eleven), 0);
    // These are 105 to 115 in sequence; the four totals 101 to 104 do not appear in this list.
    EXPECT_EQ(eleven, (Eleven{105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}));

    Fourteen fourteen;
    fourteen.fill(-9);
    EXPECT_EQ(call_nuse(fourteen), 0);
    // Here the totals 101 to 104 fill places 8 to 11, while 108, 109, 111 and 115 are left out.
    EXPECT_EQ(fourteen, (Fourteen{105, 106, 107, 110, 112, 113, 114, 101, 102, 103, 104, 0, 0, 0}));

    // Later tests in this process would otherwise find the invented counts.
    qv::loaded_system.usage_counts = {};
}

TEST(CapacitiesUsage, EachRoutineRecordsItsOwnName)
{
    initialise();
    Eleven eleven;
    Fourteen fourteen;
    EXPECT_EQ(call_size(eleven), 0);
    // Read directly after the call, because the next routine replaces the name.
    EXPECT_EQ(qv::report_context.routine_name.view(), "TQSIZE");
    EXPECT_EQ(call_used(eleven), 0);
    EXPECT_EQ(qv::report_context.routine_name.view(), "TQUSED");
    EXPECT_EQ(call_nsize(fourteen), 0);
    EXPECT_EQ(qv::report_context.routine_name.view(), "TQNSIZ");
    EXPECT_EQ(call_nuse(fourteen), 0);
    EXPECT_EQ(qv::report_context.routine_name.view(), "TQNUSE");
}

}  // namespace
