// Queries and renaming of the system components after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/datafile.hpp"
#include "data/phase_model_extras.hpp"
#include "setup/interface_state.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// Exercises the calls on system components after a data file is read: counting, lookup by index
// and by name, stoichiometry and mass, renaming, and electron handling. The two helpers wrap the
// name and index calls and pass the error code back through info, so each check of info belongs to
// the call just before it. Component indexes start at 1. The loaded system sits in global state,
// so the fixture clears it and reads its file again before each test. The last two tests write
// their own small data files instead and read those.
std::string component_name(int32_t k, int32_t* info, std::size_t width = 30)
{
    char name[40];
    // Trimming removes blanks but not '?', so a buffer the call never touched comes back as a run
    // of question marks. The width must not exceed the 40 characters of the array.
    std::fill(std::begin(name), std::end(name), '?');
    TQGNSC(&k, name, static_cast<int64_t>(width), info);
    const std::string s(name, width);
    // The field is padded with blanks: "C" in 30 characters gives end 0 and a one-character
    // result. An all-blank field gives npos, which must not reach the end + 1 below.
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

int32_t component_index(std::string_view name, int32_t* info)
{
    // Starting from -1 proves that the 0 expected for an unknown name was written by the call.
    int32_t k = -1;
    TQINSC(name.data(), static_cast<int64_t>(name.size()), &k, info);
    return k;
}

class CarbonOxygen : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a
        // half-loaded system.
        ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    }
    int32_t info = -1;
};

TEST_F(CarbonOxygen, CountsNamesAndFindsComponents)
{
    int32_t number = 0;
    TQNOSC(&number, &info);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(component_name(1, &info), "C");
    EXPECT_EQ(component_name(2, &info), "O");
    EXPECT_EQ(component_index("O", &info), 2);
    EXPECT_EQ(info, 0);
    // An unknown name gives index 0 together with error 305.
    EXPECT_EQ(component_index("N", &info), 0);
    EXPECT_EQ(info, 305);
    EXPECT_EQ(component_name(3, &info), std::string(30, '?'));  // a refused call writes nothing
    EXPECT_EQ(info, 401);
}

TEST_F(CarbonOxygen, GivesUnitRowsAndMasses)
{
    // The -1 entries show that the zeros in the row are really written. Component 2 gives the unit
    // row {0, 1}.
    double stoichiometry[2] = {-1, -1};
    double mass = -1;
    int32_t k = 2;
    TQSTSC(&k, stoichiometry, &mass, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(stoichiometry[0], 0.0);
    EXPECT_EQ(stoichiometry[1], 1.0);
    EXPECT_EQ(mass, 1.0);
    // In mol the mass of a component is 1. After the change to gram the same query gives 15.9994
    // for O, without another read.
    TQCSU("AMOUNT", 6, "gram", 4, &info);
    ASSERT_EQ(info, 0);
    TQSTSC(&k, stoichiometry, &mass, &info);
    EXPECT_DOUBLE_EQ(mass, 15.9994);
}

TEST_F(CarbonOxygen, RenamedComponentIsFoundByItsNewName)
{
    int32_t k = 1;
    const std::string longest = "Carbon_with_a_long_name_";  // 24 characters: TQGNSC gives them all back
    TQCNSC(&k, longest.data(), static_cast<int64_t>(longest.size()), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(component_name(1, &info), longest);
    EXPECT_EQ(component_index(longest, &info), 1);
    EXPECT_EQ(info, 0);
    const std::string padded = "Gr    ";  // trailing blanks are padding, not part of the name
    TQCNSC(&k, padded.data(), static_cast<int64_t>(padded.size()), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(component_name(1, &info), "Gr");
    // Lookup works with the trimmed name, although six characters were passed to the rename.
    EXPECT_EQ(component_index("Gr", &info), 1);
}

// A name that could not be given back whole, or no name at all, is refused with 313 and the
// component keeps its name.
TEST_F(CarbonOxygen, RenamingRefusesEmptyAndOverlongNames)
{
    // Too many characters give 313 and a blank or empty name 314. The 25-character case sits just
    // above the limit, and the 24-character name in the test before it is the longest one
    // accepted.
    struct Case {
        std::string name;
        int32_t error;
        std::string text;
    };
    const std::string too_long = "> is not a valid system component name (1 to 24 characters)";
    const std::string blank = "No name has been entered (the name given is empty or all blanks)";
    const Case cases[] = {
        {"Carbon_with_a_much_longer_name", 313, "<Carbon_with_a_much_longer_name" + too_long},  // 30
        {"Carbon_with_a_long_name_x", 313, "<Carbon_with_a_long_name_x" + too_long},            // 25
        {"", 314, blank},
        {"     ", 314, blank},
    };
    for (const Case& c : cases) {
        int32_t k = 1;
        // The name and index checks at the end of the loop body overwrite info, so it is reset for
        // each case.
        info = -1;
        TQCNSC(&k, c.name.data(), static_cast<int64_t>(c.name.size()), &info);
        EXPECT_EQ(info, c.error) << '"' << c.name << '"';
        char message[3 * 80];
        int32_t error_info = -1;
        TQERR(message, 80, &error_info);
        // The two message lines, trimmed and joined: a long name moves words to line 2.
        const auto line = [&](int k) {
            const std::string_view l(message + (k - 1) * 80, 80);
            const std::size_t first = l.find_first_not_of(' ');
            const std::size_t last = l.find_last_not_of(' ');
            return std::string(l.substr(first, last - first + 1));
        };
        // Joining with one blank restores a phrase that was broken between two words, so the
        // search does not depend on where the break fell.
        const std::string text = line(1) + " " + line(2);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(component_name(1, &info), "C");
        EXPECT_EQ(component_index("C", &info), 1);
    }
}

// Components spelled like electrons: E and EA become e[, e( keeps its bracket, Er stays.
TEST(SystemComponents, ElectronNamesAreRespelled)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("electrons.dat");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // read_file opens it.
    std::ofstream(path) << "Electron spellings\n"
                           "3 1 0 1\n"
                           "E                        EA                       Er\n"
                           "0.0 0.0 167.26\n"
                           "6 1 2 3 4 5 6\n"
                           "0\n"
                           "Er(s)\n1 1 0 0 1\n6000 0 0 0 0 0 0\n";
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    int32_t info = -1;
    EXPECT_EQ(component_name(1, &info), "e[");
    EXPECT_EQ(component_name(2, &info), "e[");
    EXPECT_EQ(component_name(3, &info), "Er");
    // Component entries follow the species in this table. Er(s) is the only species, so component
    // 1 is at slot 1 + 1.
    EXPECT_EQ(qv::species_table.full_name[1 + 1].view().substr(0, 3), " E ");  // full name keeps what was read
    EXPECT_TRUE(qv::phase_model_extras.component_symbol_flag[1]);
    EXPECT_FALSE(qv::phase_model_extras.component_symbol_flag[3]);
}

// With a mass unit chosen, a massless constituent that holds a component keeps the data loaded,
// switches the amount unit to mol and reports 204 on its own.
TEST(SystemComponents, MassUnitFallsBackToMolWithTheDataKept)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("massless.dat");
    std::ofstream(path) << "Massless electron\n"
                           "2 1 2 0\n"
                           "O                        E\n"
                           "15.9994 0.0\n"
                           "6 1 2 3 4 5 6\n"
                           "0\n"
                           "GAS\nIDMX\n"
                           "O2\n1 1 2 0\n6000 0 0 0 0 0 0\n"
                           "e-\n1 1 0 1\n6000 0 0 0 0 0 0\n";
    start_clean();
    int32_t info = -1;
    // The unit is chosen before the read, so it is the read itself that meets the massless e-
    // while gram is active.
    TQCSU("AMOUNT", 6, "gram", 4, &info);
    ASSERT_EQ(info, 0);
    // 204 does not mean a failed load here: both stages below still say that the data are in
    // place.
    EXPECT_EQ(read_file(path, false), 204);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::data_read);
    EXPECT_EQ(qv::interface_state.data_stage, qv::DataStage::read);
    char unit[8];
    TQGSU("AMOUNT", 6, unit, 8, &info);
    // Only the first three of the eight characters are compared, which leaves the padding out.
    EXPECT_EQ(std::string(unit, 3), "mol");
    int32_t number = 0;
    TQNOSC(&number, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(number, 2);
}

}  // namespace
