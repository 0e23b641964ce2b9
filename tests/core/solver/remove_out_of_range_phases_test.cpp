// Removal of aqueous and Wagner phases outside their range, with the note the result table gives.
#include "solver/start/remove_out_of_range_phases.hpp"

#include <gtest/gtest.h>

#include "data/phase_status.hpp"
#include "support/property_fixture.hpp"

namespace qv::testing {
namespace {

// Phase 1 gas (2 constituents), phase 2 aqueous (3), phase 3 Wagner (2); every code 5.
class RemoveOutOfRangePhasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Constituents are numbered on through the phases: 1 and 2 gas, 3 to 5 aqueous, 6 and 7
        // Wagner.
        build_system({{" IDMX ", 2}, {" IDWZ ", 3}, {" WAGN ", 2}}, 0);
        loaded_system.system_counts.first_phase = 1;
        for (int j = 1; j <= 7; ++j) phase_status.constituent_code[j] = ConstituentCode::takes_part;
        // 298.15 K and 1 bar lie inside the range, so a test that needs a phase out of range sets
        // its own state.
        set_state(298.15, 1.0);
    }
    static ConstituentCode code(int j) { return phase_status.constituent_code[j]; }
    static PhaseNote note(int p) { return equilibrium_results.phase_note[p]; }
};

TEST_F(RemoveOutOfRangePhasesTest, InsideTheRangeNothingChanges)
{
    remove_out_of_range_phases();
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(code(j), ConstituentCode::takes_part) << j;
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(note(p), PhaseNote::none) << p;
}

TEST_F(RemoveOutOfRangePhasesTest, AboveTheTemperatureOrPressureLimitTheAqueousPhaseGoes)
{
    struct Case {
        double t, p;
    };
    // Each case passes one limit only, so temperature and pressure are each shown to be enough
    // alone.
    for (const Case c : {Case{1300.0, 1.0}, Case{300.0, 6000.0}}) {
        // The first case leaves codes excluded and a note set; without a fresh setup the second
        // could pass on those leftovers.
        SetUp();
        phase_status.constituent_code[3] = ConstituentCode::excluded;  // already out; the ones after it still go
        set_state(c.t, c.p);
        remove_out_of_range_phases();
        for (int j = 3; j <= 5; ++j) EXPECT_EQ(code(j), ConstituentCode::excluded) << j;
        EXPECT_EQ(code(2), ConstituentCode::takes_part);
        EXPECT_EQ(code(6), ConstituentCode::takes_part);
        // Constituent 3 is the solvent and was already excluded, yet the note is out_of_range: the
        // range takes precedence over the missing solvent.
        EXPECT_EQ(note(2), PhaseNote::out_of_range);
        EXPECT_EQ(note(3), PhaseNote::none);
    }
}

TEST_F(RemoveOutOfRangePhasesTest, AnExcludedSolventTakesItsPhaseOut)
{
    phase_status.constituent_code[3] = ConstituentCode::excluded;  // solvent of the aqueous phase
    phase_status.constituent_code[6] = ConstituentCode::excluded;  // first constituent of the Wagner phase
    // The state is still inside the range, so only the missing first constituents can take out 4,
    // 5 and 7.
    remove_out_of_range_phases();
    EXPECT_EQ(code(4), ConstituentCode::excluded);
    EXPECT_EQ(code(5), ConstituentCode::excluded);
    EXPECT_EQ(code(7), ConstituentCode::excluded);
    EXPECT_EQ(note(2), PhaseNote::no_solvent);
    EXPECT_EQ(note(3), PhaseNote::no_solvent);
    EXPECT_EQ(code(1), ConstituentCode::takes_part);
}

TEST_F(RemoveOutOfRangePhasesTest, NothingLeftToRemoveSetsNoNote)
{
    // With the whole aqueous phase out beforehand, neither reason may leave a note: the missing
    // solvent in the first call, the temperature of 1300 K in the second. A note marks a removal
    // made by the call, not a phase that is merely absent.
    for (int j = 3; j <= 5; ++j) phase_status.constituent_code[j] = ConstituentCode::excluded;
    remove_out_of_range_phases();
    EXPECT_EQ(note(2), PhaseNote::none);
    set_state(1300.0, 1.0);
    remove_out_of_range_phases();
    EXPECT_EQ(note(2), PhaseNote::none);
}

}  // namespace
}  // namespace qv::testing
