// Statuses of phases and constituents through the interface: reading, changing in both marker
// styles, derived pairs and quadruplets, miscibility-gap copies, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/data_model.hpp"
#include "interface/name_lookup.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "setup/interface_state.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

using qv::testing::calculate;
using qv::testing::field_text;
using qv::testing::kept_message;
using qv::testing::read_ascii;
using qv::testing::start_clean;

// The status arrives in a fixed 12-byte field, room enough for the 10 characters of ELIMINATED,
// and field_text turns it into a string. info is handed straight through, neither reset nor
// checked here, so callers must clear an earlier error themselves.
std::string phase_status(std::int32_t p, std::int32_t* info)
{
    char status[12];
    TQGSP(&p, status, sizeof status, info);
    return field_text(status, sizeof status);
}

std::string constituent_status(std::int32_t p, std::int32_t c, std::int32_t* info)
{
    char status[12];
    TQGSPC(&p, &c, status, sizeof status, info);
    return field_text(status, sizeof status);
}

// The option travels as pointer and explicit length, so its end is given by the size and not by a
// terminator. As with the getters, info belongs to the caller.
void set_phase(std::int32_t p, const std::string& option, std::int32_t* info)
{
    TQCSP(&p, option.data(), static_cast<std::int64_t>(option.size()), info);
}

void set_constituent(std::int32_t p, std::int32_t c, const std::string& option, std::int32_t* info)
{
    TQCSPC(&p, &c, option.data(), static_cast<std::int64_t>(option.size()), info);
}

TEST(Statuses, PhaseStatusFollowsItsMostActiveConstituent)
{
    // The tests share global tables and interface state, so a clean start has to come before the
    // data-file is read; otherwise statuses set by another test could show here.
    start_clean();
    ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    std::int32_t info = 0;
    EXPECT_EQ(phase_status(1, &info), "ENTERED");
    // Leaves constituent 1 as the only entered one of six, so the phase's status rests on it
    // alone: the two changes to it below must carry the whole phase to DORMANT and then to
    // ELIMINATED.
    for (std::int32_t c = 2; c <= 6; ++c) set_constituent(1, c, "ELIMINATED", &info);
    EXPECT_EQ(phase_status(1, &info), "ENTERED") << "one entered, five eliminated";
    set_constituent(1, 1, "DORMANT", &info);
    EXPECT_EQ(phase_status(1, &info), "DORMANT");
    // Two letters are enough here, since EL fits ELIMINATED but not ENTERED; a lone E fits both
    // and is refused with 201 in the Refusals test.
    set_constituent(1, 1, "EL", &info);
    EXPECT_EQ(phase_status(1, &info), "ELIMINATED");
    EXPECT_EQ(info, 0);
    EXPECT_EQ(phase_status(3, &info), "ENTERED") << "a pure condensed phase";
}

TEST(Statuses, ChangingAPhaseMarksTheDataOnlyWhenAStatusChanges)
{
    start_clean();
    ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    std::int32_t info = 0;
    // The stage is set by hand, with no calculation run, so that a later fall to read can come
    // only from the status change under test.
    qv::interface_state.data_stage = qv::DataStage::calculated;
    set_phase(1, "ENTERED", &info);
    EXPECT_EQ(qv::interface_state.data_stage, qv::DataStage::calculated) << "nothing changed";
    // Lower case is accepted, and one call on the phase reaches all six of its constituents.
    set_phase(1, "dormant", &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(qv::interface_state.data_stage, qv::DataStage::read);
    for (std::int32_t c = 1; c <= 6; ++c) EXPECT_EQ(constituent_status(1, c, &info), "DORMANT") << c;
    // The name record carries the same character.
    EXPECT_EQ(qv::species_table.species_name[1][29], '!');
    EXPECT_EQ(qv::constituent_status.status[1], '!');
}

// Two sets of markers encode the same three statuses. Plain constituents use blank, ! and # for
// entered, dormant and eliminated; marked ones use +, - and ?. A change must stay within the
// constituent's own set, or the mark itself would be lost.
TEST(Statuses, MarkedConstituentsKeepTheirStyle)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    // LIQUID (caller's phase 3): Fe, Ni, Cr and the marked FeNi (+).
    const int feni = qv::phase_table.first_constituent[3] + 3;
    // The fourth constituent of the phase, hence first_constituent + 3 here and index 4 through
    // the interface. The checks below mean nothing unless it starts out marked.
    ASSERT_EQ(qv::constituent_status.status[feni], '+');
    std::int32_t info = 0;
    set_phase(3, "DORMANT", &info);
    EXPECT_EQ(qv::constituent_status.status[feni], '-');
    // The unmarked neighbour, Cr, goes dormant in the same call but takes the plain marker.
    EXPECT_EQ(qv::constituent_status.status[feni - 1], '!');
    EXPECT_EQ(constituent_status(3, 4, &info), "DORMANT");
    set_constituent(3, 4, "ELIMINATED", &info);
    EXPECT_EQ(qv::constituent_status.status[feni], '?');
    EXPECT_EQ(constituent_status(3, 4, &info), "ELIMINATED");
    set_constituent(3, 4, "ENTERED", &info);
    EXPECT_EQ(qv::constituent_status.status[feni], '+');
    EXPECT_EQ(info, 0);
}

// info is set back to 0 between the cases so that a code left by one refusal can't pass for the
// result of the next. The codes seen are 201 for the option, 402 for the phase index, 403 for the
// constituent index and 309 for a change that is not permitted.
TEST(Statuses, Refusals)
{
    start_clean();
    ASSERT_EQ(read_ascii("sublattices.dat"), 0);
    std::int32_t info = 0;
    set_constituent(1, 1, "E", &info);
    EXPECT_EQ(info, 201) << "E begins ENTERED and ELIMINATED";
    info = 0;
    set_phase(1, "ACTIVE", &info);
    EXPECT_EQ(info, 201);
    info = 0;
    set_phase(4, "DORMANT", &info);
    EXPECT_EQ(info, 402);
    info = 0;
    set_constituent(1, 7, "DORMANT", &info);
    EXPECT_EQ(info, 403);
    info = 0;
    constituent_status(1, 0, &info);
    EXPECT_EQ(info, 403);
    info = 0;
    set_constituent(2, 1, "DORMANT", &info);
    EXPECT_EQ(info, 309);
    EXPECT_NE(kept_message().find("Status for Fe/SUBST/"), std::string::npos) << kept_message();
    // Phase 1 fills slots 1 to 6, so slot 7 is the first constituent of phase 2, the one whose
    // change was just refused.
    EXPECT_EQ(qv::constituent_status.status[7], ' ') << "nothing changes";
}

TEST(Statuses, QuadrupletsFollowTheirPairs)
{
    start_clean();
    ASSERT_EQ(read_ascii("quadruplet_liquid.dat"), 0);
    std::int32_t info = 0;
    set_constituent(1, 1, "ELIMINATED", &info);  // FeO
    ASSERT_EQ(info, 0);
    // Quadruplets 5 (FeO, FeS), 6 (FeO, FeO1.5) and 9 (all four pairs) hold FeO; 7 and 8 do not.
    const char expected[] = {'#', ' ', ' ', ' ', '#', '#', ' ', ' ', '#'};
    // Slots count from 1 and the array from 0, hence j - 1. Slots 1 to 4 are the pairs themselves,
    // of which only FeO changed.
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(qv::constituent_status.status[j], expected[j - 1]) << j;
    set_constituent(1, 4, "DORMANT", &info);  // FeS1.5
    EXPECT_EQ(qv::constituent_status.status[7], '!');
    // Quadruplet 9 now holds an eliminated pair, FeO, and a dormant one, FeS1.5; the less active
    // status wins, so # is not raised to !.
    EXPECT_EQ(qv::constituent_status.status[9], '#') << "eliminated stays eliminated";
}

TEST(Statuses, PairsFollowTheirEndMembers)
{
    start_clean();
    ASSERT_EQ(read_ascii("pair_liquid.dat"), 0);
    std::int32_t info = 0;
    set_constituent(1, 1, "DORMANT", &info);  // Fe
    EXPECT_EQ(constituent_status(1, 4, &info), "DORMANT");  // Fe-Ni
    EXPECT_EQ(constituent_status(1, 5, &info), "DORMANT");  // Fe-Cu
    // Ni-Cu has no Fe in it, so it must not follow.
    EXPECT_EQ(constituent_status(1, 6, &info), "ENTERED");  // Ni-Cu
}

TEST(Statuses, CopiesOfAPhaseFollowTogether)
{
    start_clean();
    ASSERT_EQ(read_ascii("phase_copies.dat"), 0);
    std::int32_t info = 0;
    // The change is made through the second copy and must reach the first and third as well. Cu(l)
    // is the only constituent of each, so eliminating it eliminates the phases.
    set_constituent(2, 1, "ELIMINATED", &info);
    ASSERT_EQ(info, 0);
    for (std::int32_t p = 1; p <= 3; ++p) EXPECT_EQ(phase_status(p, &info), "ELIMINATED") << p;
    EXPECT_EQ(phase_status(4, &info), "ENTERED") << "the pure solid is no copy";
}

// A dormant first copy beside an entered second one: the start hands the second copy's
// constituents to the first, and from then on every reader sees them there: getters, the next
// calculation, name look-up, a changed status and a written data-file read back.
TEST(Statuses, CopiesHandedOverAtTheStartShowTheirStatusesThere)
{
    start_clean();
    ASSERT_EQ(read_ascii("phase_copies.dat"), 0);  // LIQUID#1..#3, each Cu(l); Cu(s)
    std::int32_t info = 0;
    // A change by phase touches this one copy, unlike the change by constituent in the test above,
    // which reaches them all. That is how the copies come to differ.
    set_phase(1, "DORMANT", &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(qv::testing::set_condition("T", 0, 0, 1500.0), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(calculate(), 0);
    qv::testing::expect_general_certificate({1.0}, 1500.0);
    // #1 takes over from #2, then #2 from #3.
    const std::string shown[] = {"ENTERED", "ENTERED", "DORMANT"};
    // info is captured by reference and checked at the end, so it must be 0 on entry; this is why
    // the refused look-up below is followed by a reset.
    auto expect_shown = [&](const std::string* want, const char* when) {
        for (std::int32_t p = 1; p <= 3; ++p) {
            EXPECT_EQ(phase_status(p, &info), want[p - 1]) << when << " phase " << p;
            EXPECT_EQ(constituent_status(p, 1, &info), want[p - 1]) << when << " phase " << p;
        }
        EXPECT_EQ(phase_status(4, &info), "ENTERED") << when;
        EXPECT_EQ(info, 0) << when;
    };
    expect_shown(shown, "after the calculation");
    const double g = qv::testing::result("G");

    ASSERT_EQ(calculate(), 0);
    expect_shown(shown, "after a second calculation");
    // Exact equality is meant: repeating the calculation from the handed-over state must give the
    // identical number.
    EXPECT_EQ(qv::testing::result("G"), g);

    for (std::int32_t p = 1; p <= 3; ++p) EXPECT_EQ(qv::testing::constituent_index(p, "Cu(l)"), 1) << p;
    // Starts at -1 so that the 0 expected below shows the look-up wrote it.
    std::int32_t found = -1;
    qv::lookup_name_index(&found, "Cu(l", 1, 5, &info);
    EXPECT_EQ(info, 302) << "the copies' name records differ in their status";
    EXPECT_EQ(found, 0);
    info = 0;

    set_phase(3, "ELIMINATED", &info);
    const std::string changed[] = {"ENTERED", "ENTERED", "ELIMINATED"};
    expect_shown(changed, "after eliminating #3");

    const qv::testing::ScratchDirectory scratch;
    const std::string written = scratch.file("copies.dat");
    TQWASC(written.data(), static_cast<std::int64_t>(written.size()), &info);
    ASSERT_EQ(info, 0);
    // Read over the same session: the new file's slots show their own constituents.
    ASSERT_EQ(qv::testing::read_file(written, false), 0) << qv::testing::file_contents(written);
    expect_shown(changed, "read back");
    ASSERT_EQ(qv::testing::set_condition("T", 0, 0, 1500.0), 0);
    ASSERT_EQ(qv::testing::set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(calculate(), 0);
    // A relative tolerance here, not equality, because the data have been through a written file.
    EXPECT_NEAR(qv::testing::result("G"), g, 1e-9 * std::fabs(g));
    expect_shown(changed, "read back and calculated");
}


TEST(Statuses, DefectPhaseKeepsItsThirdConstituentOut)
{
    start_clean();
    ASSERT_EQ(read_ascii("defect_dilute.dat"), 0);
    std::int32_t info = 0;
    // Entering the phase as a whole must pass over constituent 3, which stays eliminated; asking
    // for it directly is refused with 309.
    set_phase(1, "ENTERED", &info);
    EXPECT_EQ(constituent_status(1, 2, &info), "ENTERED");
    EXPECT_EQ(constituent_status(1, 3, &info), "ELIMINATED");
    set_constituent(1, 3, "ENTERED", &info);
    EXPECT_EQ(info, 309);
    // Starts at -1, so a 0 afterwards is the routine's answer and not the initial value.
    std::int32_t permitted = -1;
    const std::int32_t p = 1;
    const std::int32_t c = 3;
    info = 0;
    TQPCIS(&p, &c, &permitted, &info);
    EXPECT_EQ(permitted, 0);
}

}  // namespace
