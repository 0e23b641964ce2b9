// Queries of phases and phase constituents after a read: numbering, names, models, counts,
// stoichiometry, masses, charges, and the index errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/datafile.hpp"
#include "data/phase_model_extras.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"

namespace {

using qv::testing::field_text;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// Returns the phase's name and leaves the call's code in the caller's info, the pattern shared by
// these helpers: each takes its indexes by value and hands the library their addresses. A call
// that succeeds writes 0 over the old code, so one check after a run of calls tests the last of
// them.
std::string phase_name(int32_t p, int32_t* info)
{
    char name[32];
    // The fill shows whether TQGNP wrote at all: a refused call gives back 32 question marks,
    // which a later test compares.
    std::fill(std::begin(name), std::end(name), '?');
    TQGNP(&p, name, sizeof name, info);
    return field_text(name, sizeof name);
}

std::string constituent_name(int32_t p, int32_t c, int32_t* info)
{
    // Not filled beforehand, unlike the buffer in phase_name, so the text has a meaning only when
    // info is 0.
    char name[32];
    TQGNPC(&p, &c, name, sizeof name, info);
    return field_text(name, sizeof name);
}

std::string model(int32_t p, int32_t* info)
{
    char name[8];
    TQMODL(&p, name, sizeof name, info);
    return field_text(name, sizeof name);
}

int32_t phase_index(std::string_view name, int32_t* info)
{
    // Starting at -1 tells a call that wrote no index from one that answered 0 for a name it could
    // not resolve.
    int32_t p = -1;
    // A string_view need not end in a null character, so the length goes along with the pointer.
    TQINP(name.data(), static_cast<int64_t>(name.size()), &p, info);
    return p;
}

int32_t constituent_index(std::string_view name, int32_t p, int32_t* info)
{
    int32_t c = -1;
    TQINPC(name.data(), static_cast<int64_t>(name.size()), &p, &c, info);
    return c;
}

int32_t constituent_count(int32_t p, int32_t* info)
{
    int32_t n = -1;
    TQNOPC(&p, &n, info);
    return n;
}

class MagneticSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the read, so nothing an earlier test loaded or set, such as the
        // kg unit chosen below, carries over. If the read fails, the fatal assertion keeps the
        // test body from running.
        start_clean();
        ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    }
    // Neither success nor one of the error codes expected here, so a call that never writes info
    // cannot pass for one that returned 0.
    int32_t info = -1;
};

TEST_F(MagneticSystem, NamesPhasesAndTheirModels)
{
    int32_t number = 0;
    TQNOP(&number, &info);
    // Pure phases count together with the mixtures: Fe(s), whose model is PURE, is the fourth.
    EXPECT_EQ(number, 4);
    EXPECT_EQ(phase_name(1, &info), "GAS");
    EXPECT_EQ(phase_name(3, &info), "LIQUID");
    EXPECT_EQ(phase_name(4, &info), "Fe(s)");
    EXPECT_EQ(model(1, &info), "IDMX");
    EXPECT_EQ(model(3, &info), "RKMPM");
    EXPECT_EQ(model(4, &info), "PURE");
    EXPECT_EQ(info, 0);
}

TEST_F(MagneticSystem, CountsAndNamesConstituents)
{
    EXPECT_EQ(constituent_count(2, &info), 3);
    EXPECT_EQ(constituent_count(3, &info), 4);
    EXPECT_EQ(constituent_count(4, &info), 1);
    EXPECT_EQ(constituent_name(3, 4, &info), "FeNi");
    EXPECT_EQ(constituent_name(4, 5, &info), "Fe(s)");  // a pure phase uses its constituent whatever the index
    EXPECT_EQ(info, 0);
}

TEST_F(MagneticSystem, FindsNamesExactlyOrByUniqueAbbreviation)
{
    EXPECT_EQ(phase_index("LIQUID", &info), 3);  // exact, although it also begins no other name
    EXPECT_EQ(phase_index("IDEAL", &info), 2);
    // Blanks on either side of the name are ignored.
    EXPECT_EQ(phase_index("  Fe(s)  ", &info), 4);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(constituent_index("Fe", 3, &info), 1);  // exact Fe before the abbreviation of FeNi
    // Only FeNi, the fourth constituent, begins with FeN, so the abbreviation is unique.
    EXPECT_EQ(constituent_index("FeN", 3, &info), 4);
    EXPECT_EQ(constituent_index("Fe(s)", 4, &info), 1);
    EXPECT_EQ(info, 0);

    EXPECT_EQ(phase_index("SOLID", &info), 0);
    EXPECT_EQ(info, 303);
    EXPECT_EQ(constituent_index("Cr(l)", 3, &info), 0);
    EXPECT_EQ(info, 304);
    EXPECT_EQ(constituent_index("fe", 3, &info), 0);  // case matters
    EXPECT_EQ(info, 304);
    // This 28-letter name gets a code of its own and leaves the helper's -1 in place, while a name
    // that is merely not found sets the index to 0.
    EXPECT_EQ(phase_index("ABCDEFGHIJKLMNOPQRSTUVWXYZAB", &info), -1);
    EXPECT_EQ(info, 301);
}

TEST_F(MagneticSystem, RefusesIndexesOutOfRange)
{
    struct Case {
        int32_t p, c, error;
    };
    // With 4 phases, and 4 constituents in phase 3, the indexes 0 and 5 lie just outside either
    // range; the two int32_t extremes would expose overflow in index arithmetic. The lowest is
    // written as a difference because 2147483648 does not fit an int32_t.
    for (const Case& k : {Case{0, 1, 402}, Case{5, 1, 402}, Case{-2147483647 - 1, 1, 402}, Case{3, 0, 403},
                          Case{3, 5, 403}, Case{1, 3, 403}, Case{2147483647, 1, 402}}) {
        double charge = 7.0;
        // Reset for each case, or the code left by the case before could satisfy this one.
        info = -1;
        TQCHAR(&k.p, &k.c, &charge, &info);
        EXPECT_EQ(info, k.error) << k.p << ' ' << k.c;
        EXPECT_EQ(charge, 7.0);
    }
    info = -1;
    // The text is dropped because a refused call gives none; only the code matters.
    static_cast<void>(model(5, &info));
    EXPECT_EQ(info, 402);
}

TEST_F(MagneticSystem, GivesStoichiometryAndMassInTheAmountUnit)
{
    // One entry per component of the system, three here; TQSTPC gets no array length, so the
    // caller must provide the room.
    double stoichiometry[3] = {-1, -1, -1};
    double mass = -1;
    int32_t p = 3;
    int32_t c = 4;
    TQSTPC(&p, &c, stoichiometry, &mass, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(stoichiometry[0], 1.0);
    EXPECT_EQ(stoichiometry[1], 1.0);
    EXPECT_EQ(stoichiometry[2], 0.0);
    // In the unit in force after the read, one formula unit of FeNi counts as 1, not as its two
    // atoms.
    EXPECT_EQ(mass, 1.0);

    const std::string_view amount = "AMOUNT";
    const std::string_view kg = "kg";
    TQCSU(amount.data(), 6, kg.data(), 2, &info);
    // Fatal, because the mass below means nothing unless the unit changed.
    ASSERT_EQ(info, 0);
    TQSTPC(&p, &c, stoichiometry, &mass, &info);
    // One mole of FeNi is 55.845 + 58.6934 = 114.5384 g, so 0.1145384 in kg.
    EXPECT_DOUBLE_EQ(mass, (55.845 + 58.6934) * 0.001);
}

TEST_F(MagneticSystem, PermitsIncomingAmountsOfOrdinaryConstituents)
{
    int32_t permitted = -1;
    int32_t p = 3;
    int32_t c = 2;
    TQPCIS(&p, &c, &permitted, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(permitted, 1);
}

TEST(PhasesAndConstituents, HiddenGasSlotShiftsThePhaseNumbers)
{
    start_clean();
    ASSERT_EQ(read_ascii("phase_copies.dat"), 0);
    int32_t info = -1;
    int32_t number = 0;
    TQNOP(&number, &info);
    // Three copies of LIQUID and Cu(s); the empty gas slot is neither counted nor numbered.
    EXPECT_EQ(number, 4);
    EXPECT_EQ(phase_name(1, &info), "LIQUID#1");
    EXPECT_EQ(phase_name(3, &info), "LIQUID#3");
    EXPECT_EQ(phase_name(4, &info), "Cu(s)");
    EXPECT_EQ(phase_index("LIQUID#2", &info), 2);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(phase_index("LIQUID", &info), 0);  // three phases begin with it
    EXPECT_EQ(info, 302);
    EXPECT_EQ(phase_name(0, &info), std::string(32, '?'));  // a refused call writes nothing
    EXPECT_EQ(info, 402);
}

// A gas with the component e(GAS) and an aqueous phase: the charges as the caller sees them.
TEST(PhasesAndConstituents, ChargesFromElectronComponentsAndAqueousData)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("charged.dat");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Each species gives its amounts in the order H, O, e(GAS), and an
    // aqueous one has its charge in front of them.
    std::ofstream(path) << "Charged species\n"
                           "3 2 2 3 0\n"
                           "H                        O                        e(GAS)\n"
                           "1.00794 15.9994 0.0\n"
                           "6 1 2 3 4 5 6\n"
                           "0\n"
                           "GAS\nIDMX\n"
                           "H2\n1 1 2 0 0\n6000 0 0 0 0 0 0\n"
                           "OH-\n1 1 1 1 1\n6000 -100000 0 0 0 0 0\n"
                           "AQUEOUS\nIDWZ\n"
                           "H2O\n1 1 0.0 2 1 0\n6000 -285000 0 0 0 0 0\n"
                           "H+\n1 1 1.0 1 0 -1\n6000 0 0 0 0 0 0\n"
                           "OH[-]\n1 1 -1.0 1 1 1\n6000 -230000 0 0 0 0 0\n";
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    int32_t info = -1;
    double charge = 0.0;
    int32_t p = 1;
    int32_t c = 2;
    TQCHAR(&p, &c, &charge, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(charge, -1.0);  // minus the amount of e(GAS)
    // The table runs on through all phases, so entry 2 is the gas's OH-. It does not hold the
    // plain square of the charge, as the aqueous entry below does.
    EXPECT_DOUBLE_EQ(qv::species_table.charge_squared[2], 2.899158905e-22);
    EXPECT_EQ(qv::phase_model_extras.gas_electron_component, 3);
    EXPECT_EQ(qv::phase_model_extras.hydrogen_gas_constituent, 1);

    p = 2;
    c = 3;
    TQCHAR(&p, &c, &charge, &info);
    EXPECT_EQ(charge, -1.0);  // stored with the aqueous data
    c = 1;
    TQCHAR(&p, &c, &charge, &info);
    EXPECT_EQ(charge, 0.0);
    // Entry 5 is the aqueous OH[-]: two gas constituents come first, and it is the third of its
    // phase.
    EXPECT_DOUBLE_EQ(qv::species_table.charge_squared[5], 1.0);
    EXPECT_DOUBLE_EQ(qv::species_table.charge_magnitude[5], 1.0);
    // The aqueous phase has no electron component of its own, so no hydrogen ion is marked.
    EXPECT_EQ(qv::phase_model_extras.hydrogen_ion_constituent[2], 0);
    EXPECT_EQ(qv::species_type_codes.solver_kind[2], 2);
    // Moles of water in 1 kg: 1000 / 18.01528, about 55.51.
    EXPECT_DOUBLE_EQ(qv::reference_state_data.solvent_factor[2], 1000.0 / (2 * 1.00794 + 15.9994));
}

TEST(PhasesAndConstituents, AqueousPhaseFindsItsHydrogenIon)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("aqueous.dat");
    // The header gives the gas no constituents, the aqueous phase three and one pure phase. The
    // electron component is now named for the aqueous phase, which lets H+ be marked.
    std::ofstream(path) << "Aqueous hydrogen ion\n"
                           "3 2 0 3 1\n"
                           "H                        O                        e(AQUEOUS)\n"
                           "1.00794 15.9994 0.0\n"
                           "6 1 2 3 4 5 6\n"
                           "0\n"
                           "AQUEOUS\nIDWZ\n"
                           "H2O\n1 1 0.0 2 1 0\n6000 -285000 0 0 0 0 0\n"
                           "OH-\n1 1 -1.0 1 1 1\n6000 -230000 0 0 0 0 0\n"
                           "H+\n1 1 1.0 1 0 -1\n6000 0 0 0 0 0 0\n"
                           "e-(s)\n1 1 0 0 1\n6000 0 0 0 0 0 0\n";
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    // The aqueous phase stays at index 2 although the gas is empty; the 3 is the place of H+
    // within it.
    EXPECT_EQ(qv::phase_model_extras.hydrogen_ion_constituent[2], 3);
    // Counted through all phases: three aqueous constituents, then e-(s).
    EXPECT_EQ(qv::phase_model_extras.electron_constituent, 4);
}

}  // namespace
