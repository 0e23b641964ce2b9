// Queries and renaming of the system components after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "data/datafile_test_support.hpp"
#include "data/phase_model_extras.hpp"
#include "interface/interface_state.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

std::string component_name(int32_t k, int32_t* info, std::size_t width = 30)
{
    char name[40];
    std::fill(std::begin(name), std::end(name), '?');
    TQGNSC(&k, name, static_cast<int64_t>(width), info);
    const std::string s(name, width);
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

int32_t component_index(std::string_view name, int32_t* info)
{
    int32_t k = -1;
    TQINSC(name.data(), static_cast<int64_t>(name.size()), &k, info);
    return k;
}

class CarbonOxygen : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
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
    EXPECT_EQ(component_index("N", &info), 0);
    EXPECT_EQ(info, 305);
    EXPECT_EQ(component_name(3, &info), std::string(30, '?'));  // a refused call writes nothing
    EXPECT_EQ(info, 401);
}

TEST_F(CarbonOxygen, GivesUnitRowsAndMasses)
{
    double stoichiometry[2] = {-1, -1};
    double mass = -1;
    int32_t k = 2;
    TQSTSC(&k, stoichiometry, &mass, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(stoichiometry[0], 0.0);
    EXPECT_EQ(stoichiometry[1], 1.0);
    EXPECT_EQ(mass, 1.0);
    TQCSU("AMOUNT", 6, "gram", 4, &info);
    ASSERT_EQ(info, 0);
    TQSTSC(&k, stoichiometry, &mass, &info);
    EXPECT_DOUBLE_EQ(mass, 15.9994);
}

TEST_F(CarbonOxygen, RenamedComponentIsFoundByItsNewName)
{
    int32_t k = 1;
    const std::string longer = "Carbon_with_a_much_longer_name";  // 30 characters
    TQCNSC(&k, longer.data(), static_cast<int64_t>(longer.size()), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(component_name(1, &info), "Carbon_with_a_much_longe");  // 25 kept, 24 shown
    EXPECT_EQ(component_index("Carbon_with_a_much_longer", &info), 1);
    EXPECT_EQ(info, 0);
}

// Components spelled like electrons: E and EA become e[, e( keeps its bracket, Er stays.
TEST(SystemComponents, ElectronNamesAreRespelled)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("electrons.dat");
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
    EXPECT_EQ(qv::species_table.full_name[1 + 1].view().substr(0, 3), " E ");  // full name keeps what was read
    EXPECT_TRUE(qv::is_set(qv::phase_model_extras.component_symbol_flag[1]));
    EXPECT_FALSE(qv::is_set(qv::phase_model_extras.component_symbol_flag[3]));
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
    TQCSU("AMOUNT", 6, "gram", 4, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(read_file(path, false), 204);
    EXPECT_EQ(qv::interface_state.state_word, 2);
    EXPECT_EQ(qv::interface_state.data_flag, 1);
    char unit[8];
    TQGSU("AMOUNT", 6, unit, 8, &info);
    EXPECT_EQ(std::string(unit, 3), "mol");
    int32_t number = 0;
    TQNOSC(&number, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(number, 2);
}

}  // namespace
