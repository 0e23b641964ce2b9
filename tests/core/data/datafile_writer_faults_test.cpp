// The data-file writer where the reader's rules and the file system test it: records the reader
// reads only in some forms, values too wide for their fields, failures of the file itself, and
// equilibria before and after a round trip.
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/datafile_round_trip_support.hpp"
#include "data/datafile_writer.hpp"
#include "data/loaded_system.hpp"
#include "support/binary_datafile_writer.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"

namespace qv::testing {
namespace {

void save(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Read, write, read: the same records, and the second write equal to the first.
void expect_round_trip(const std::string& path)
{
    const ScratchDirectory scratch;
    const std::string first = scratch.file("first.dat");
    const std::string second = scratch.file("second.dat");
    start_clean();
    ASSERT_EQ(read_file(path, false), 0) << file_contents(path);
    const SystemRecords read = system_records();
    ASSERT_EQ(write_datafile(first), 0);
    EXPECT_EQ(file_contents(first).find('*'), std::string::npos) << file_contents(first);
    start_clean();
    ASSERT_EQ(read_file(first, false), 0) << file_contents(first);
    expect_same_records(read, system_records(), path);
    ASSERT_EQ(write_datafile(second), 0);
    EXPECT_EQ(file_contents(first), file_contents(second));
}

const char* const kUserGas =
    "Gas with a user model and its parameters\n"
    "2 1 2 1\n"
    "C                        O\n"
    "12.011 15.9994\n"
    "6 1 2 3 4 5 6\n"
    "2 1 2\n"
    "GAS\n"
    "USGX\n"
    "O2\n"
    "1 1 0.0 2.0\n"
    "6000.0 -6960.7 -51.03 -22.27 -0.0102 1.2E-6 -76729.7\n"
    "154.6 50.4 73.4 0.022 0.0\n"
    "CO\n"
    "1 1 1.0 1.0\n"
    "6000.0 -120809.0 18.9 -30.0 -0.004 0.0 40000.0\n"
    "132.9 35.0 93.1 0.048 0.0\n"
    "2\n"
    "1 2 7 -1500.0 2.5\n"
    "1\n"
    "2 -10.0 0.5\n"
    "0\n"
    "C(s)\n"
    "1 1 1.0 0.0\n"
    "6000.0 -17368.4 170.73 -24.3 -4.72E-4 0.0 250000.0\n";

struct ReaderRuleCase {
    const char* name;
    const char* fixture;
    Lines old_lines;
    Lines new_lines;
};

// Each file holds a record form that only the reader's own rules describe.
const ReaderRuleCase kReaderRuleCases[] = {
    // " SUBM" parameter naming one member: the reader takes two integers.
    {"pair_fraction_one_member", "pair_fraction_salt.dat", {"1 2 2 1 0 3 -20000.0 0.0", "0"},
     {"1 2 2 1 0 3 -20000.0 0.0", "1", "1 0 5.0 0.0", "0"}},
    // " BDEF " parameter of two members: one integer before the coefficients.
    {"bdef_two_members", "defect_dilute.dat", {"2 -2000.0 1.0", "0"}, {"2 -2000.0 1.0", "2", "2 -100.0 0.5", "0"}},
    // Aqueous parameter with a code above 200: three integers and one coefficient set.
    {"aqueous_code_above_200", "aqueous_water.dat", {"2 3 0 1.0 2.0 3.0 4.0 -2.5", "0"},
     {"2 3 0 1.0 2.0 3.0 4.0 -2.5", "203", "1 2 3 9.0 8.0", "0"}},
    // Quadruplet parameter with a code of 100 or more: the quadruplet form all the same.
    {"quadruplet_code_100", "quadruplet_liquid.dat", {"3", "B 1 1 3 4 0 0 0 0"}, {"103", "B 1 1 3 4 0 0 0 0"}},
    // Aqueous phase of three constituents, two of them ordinary: no model blocks follow.
    {"aqueous_two_ordinary", "aqueous_water.dat",
     {"Cl[-]                     ", "1 1 -1 0 0 1", "6000.0 -130000 50.0 -10.0 0.0 0.0 0.0", "1.0 2.0 3.0 4.0 5.0 6.0 7.0", "1",
      "2 3 0 -100.0 0.5 7.5", "150", "2 3 0 1.0 2.0 3.0 4.0 -2.5", "0"},
     {"Cl[-]                    +", "1 1 0 0 1", "6000.0 -130000 50.0 -10.0 0.0 0.0 0.0", "-1000.0 2.0"}},
    // Free-format fields too narrow for their values: a stoichiometry and a molar mass.
    {"wide_free_format_values", "ideal_gas_pure_solids.dat", {"12.011 15.9994", "6 1 2 3 4 5 6"},
     {"1234567.891 15.9994", "6 1 2 3 4 5 6"}},
    {"wide_stoichiometry", "ideal_gas_pure_solids.dat", {"4 1 1.0 2.0"}, {"4 1 12345.678 -2000.5"}},
};

class ReaderRules : public ::testing::TestWithParam<ReaderRuleCase> {};

TEST_P(ReaderRules, WrittenInTheFormTheReaderReads)
{
    const ReaderRuleCase& c = GetParam();
    const ScratchDirectory scratch;
    const std::string path = scratch.file("case.dat");
    save(path, joined(edited(lines_of(c.fixture), c.old_lines, c.new_lines)));
    expect_round_trip(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderRules, ::testing::ValuesIn(kReaderRuleCases),
                         [](const ::testing::TestParamInfo<ReaderRuleCase>& info) { return std::string(info.param.name); });

TEST(DatafileWriter, GasOfAUserModelKeepsItsParameterBlock)
{
    const ScratchDirectory scratch;
    const std::string path = scratch.file("user_gas.dat");
    save(path, kUserGas);
    expect_round_trip(path);
    EXPECT_EQ(excess_parameter_data.last_parameter[1] - excess_parameter_data.first_parameter[1] + 1, 2);
}

TEST(DatafileWriter, WideValuesAreWrittenInExponentForm)
{
    const ScratchDirectory scratch;
    const std::string path = scratch.file("wide.dat");
    save(path, joined(edited(lines_of("ideal_gas_pure_solids.dat"), {"4 1 1.0 2.0"}, {"4 1 12345.678 -2000.5"})));
    start_clean();
    ASSERT_EQ(read_file(path, false), 0);
    const std::string written = scratch.file("written.dat");
    ASSERT_EQ(write_datafile(written), 0);
    const std::string text = file_contents(written);
    EXPECT_NE(text.find("1.23456780000000E+04"), std::string::npos) << text;
    EXPECT_NE(text.find("-2.00050000000000E+03"), std::string::npos) << text;
}

// An ordinary constituent of a magnetic phase with a code of an odd group: the reader gives it
// magnetic values 0 and reads no magnetic record for it.
TEST(DatafileWriter, OddGroupConstituentOfAMagneticPhaseReadsBackTheSame)
{
    const ScratchDirectory scratch;
    const std::string written = scratch.file("magnetic.dat");
    load("gas_liquid_magnetic.dat");
    const int cr = phase_table.last_model_constituent[3];
    ASSERT_EQ(species_type_codes.type_code[cr], 1);
    ASSERT_EQ(species_thermo_data.type_magnitude[cr], 13);

    ASSERT_EQ(write_datafile(written), 0);
    EXPECT_NE(file_contents(written).find(" Cr                           0.00000     0.00000    \n   1  1"), std::string::npos)
        << file_contents(written);
    start_clean();
    ASSERT_EQ(read_file(written, false), 0);
    EXPECT_EQ(species_type_codes.type_code[cr], 1);

    // Magnetic values given to it since the read are written with the raised code.
    loaded_system.species_thermo_data.magnetic_critical_temperature[cr] = 300.0;
    loaded_system.species_thermo_data.magnetic_moment[cr] = 0.75;
    ASSERT_EQ(write_datafile(written), 0);
    start_clean();
    ASSERT_EQ(read_file(written, false), 0);
    EXPECT_EQ(species_type_codes.type_code[cr], 13);
    EXPECT_DOUBLE_EQ(species_thermo_data.magnetic_critical_temperature[cr], 300.0);
    EXPECT_DOUBLE_EQ(species_thermo_data.magnetic_moment[cr], 0.75);
}

TEST(DatafileWriter, ValueThatNoFieldHoldsRefusesTheWriteAndLeavesTheFile)
{
    const ScratchDirectory scratch;
    const std::string target = scratch.file("kept.dat");
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"component name longer than its 25 columns",
         [] { qv::loaded_system.species_table.species_name[system_counts.species_count + 1].assign(" Carbon_with_a_long_name_x"); }},
        {"coefficient that is not a number",
         [] { loaded_system.species_thermo_data.gibbs_coefficient(loaded_system.species_thermo_data.first_range[1], 2) = std::nan(""); }},
        {"infinite molar mass", [] { qv::loaded_system.species_table.molar_mass[system_counts.species_count + 2] = INFINITY; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(target, "kept\n");
        load("ideal_gas_pure_solids.dat");
        c.spoil();
        EXPECT_EQ(write_datafile(target), 1026);
        EXPECT_NE(kept_message().find("does not fit its field"), std::string::npos) << kept_message();
        EXPECT_EQ(file_contents(target), "kept\n");
    }
}

// The names in `folder` other than `kept`: what a write left behind.
std::vector<std::string> other_names(const std::string& folder, const std::string& kept)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != kept) names.push_back(entry.path().filename().string());
    }
    return names;
}

// Writes over `target` while files may not grow beyond `limit` bytes.
std::int32_t write_with_size_limit(const std::string& target, rlim_t limit)
{
    struct rlimit saved{};
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = limit;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int32_t info = write_datafile(target);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    return info;
}

// A write that fails part-way leaves the file it was to replace exactly as it was, and nothing
// else in its folder.
TEST(DatafileWriter, AFailedWriteLeavesTheOldFileAsItWas)
{
    struct Failure {
        const char* what;
        rlim_t size_limit;          // 0: no limit
        bool read_only_folder;
        std::int32_t error;
    };
    const Failure failures[] = {
        {"files may not grow beyond 100 bytes", 100, false, 109},
        {"files may not grow beyond 1024 bytes", 1024, false, 109},
        {"the folder may only be read", 0, true, 107},
    };
    load("ideal_gas_pure_solids.dat");
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        const ScratchDirectory scratch;
        const std::string folder = scratch.file("data");
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/target.dat";
        save(target, "the user's data-file of 33 bytes\n");
        if (f.read_only_folder) {
            if (::geteuid() == 0) continue;  // the superuser writes anywhere
            std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
        const std::int32_t info = f.size_limit > 0 ? write_with_size_limit(target, f.size_limit) : write_datafile(target);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(info, f.error);
        EXPECT_EQ(file_contents(target), "the user's data-file of 33 bytes\n");
        EXPECT_EQ(other_names(folder, "target.dat"), std::vector<std::string>{});
    }
}

// A regular file is replaced whole, keeping its permission bits; a link keeps pointing at the file
// it named, which holds the new data; a device is written in place and stays a device.
TEST(DatafileWriter, ReplacesTheFileALinkNamesAndWritesDevicesInPlace)
{
    const ScratchDirectory scratch;
    load("ideal_gas_pure_solids.dat");
    const std::string reference = scratch.file("reference.dat");
    ASSERT_EQ(write_datafile(reference), 0);
    const std::string expected = file_contents(reference);

    const std::string target = scratch.file("target.dat");
    save(target, "old\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    ASSERT_EQ(write_datafile(target), 0);
    EXPECT_EQ(file_contents(target), expected);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);

    const std::string link = scratch.file("link.dat");
    const std::string pointed = scratch.file("pointed.dat");
    save(pointed, "old\n");
    std::filesystem::create_symlink("pointed.dat", link);
    ASSERT_EQ(write_datafile(link), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(file_contents(pointed), expected);

    // A link to a file not yet there: the file is created where the link points.
    const std::string dangling = scratch.file("dangling.dat");
    std::filesystem::create_symlink("created.dat", dangling);
    ASSERT_EQ(write_datafile(dangling), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(file_contents(scratch.file("created.dat")), expected);

    EXPECT_EQ(write_datafile("/dev/null"), 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    if (std::filesystem::exists("/dev/full")) {
        // The open succeeds; the writing fails.
        EXPECT_EQ(write_datafile("/dev/full"), 109);
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }

    // A FIFO without a reader fails at once rather than waiting, and stays a FIFO.
    const std::string fifo = scratch.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(write_datafile(fifo), 107);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    const std::vector<std::string> names = other_names(scratch.file(""), "");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"reference.dat", "target.dat", "link.dat", "pointed.dat", "dangling.dat",
                                     "created.dat", "fifo"}));
}

TEST(DatafileWriter, FailuresOfTheFileAreNumberedErrors)
{
    const ScratchDirectory scratch;
    load("ideal_gas_pure_solids.dat");

    // A folder that does not exist.
    EXPECT_EQ(write_datafile(scratch.file("missing/out.dat")), 107);

    // A file that may only be read is left as it was.
    const std::string locked = scratch.file("locked.dat");
    save(locked, "locked\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    if (::geteuid() != 0) {
        EXPECT_EQ(write_datafile(locked), 107);
        EXPECT_EQ(file_contents(locked), "locked\n");
    }
}

TEST(DatafileWriter, FileNameIsTrimmed)
{
    const ScratchDirectory scratch;
    load("ideal_gas_pure_solids.dat");
    const std::string path = scratch.file("trimmed.dat");
    EXPECT_EQ(write_datafile("  " + path + "    "), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(write_datafile("    "), 107);
}

// A function range without extra terms is written with one zero pair; the ranges the functions
// borrow while they are written are given back bit for bit, and the range cursor ends where the
// reader left it.
TEST(DatafileWriter, NamedFunctionsAreWrittenFromBorrowedSlotsThatAreGivenBack)
{
    static_assert(std::is_trivially_copyable_v<SpeciesThermoData>);
    const ScratchDirectory scratch;
    load("named_functions.dat");
    const auto before = std::make_unique<SpeciesThermoData>(species_thermo_data);
    const std::int32_t cursor = data_file_flags.function_range_total;

    const std::string path = scratch.file("functions.dat");
    ASSERT_EQ(write_datafile(path), 0);
    const std::string text = file_contents(path);
    // GHSERAL: H 0, S 30, Cp 25 + 0.001 T to 3000 K, no extra term.
    EXPECT_NE(text.find("GHSERAL\n    1\n  0.00000000      30.0000000    \n"
                        "  3000.00000      25.0000000     0.100000000E-02  0.00000000      0.00000000    \n"
                        " 1  0.00000000       0.00\n"),
              std::string::npos)
        << text;
    // GHSERCU: a Cp term 100000 T^-2 in its first range only.
    EXPECT_NE(text.find(" 1  100000.000      -2.00\n  3000.00000      30.0000000 "), std::string::npos) << text;

    EXPECT_EQ(std::memcmp(before.get(), &species_thermo_data, sizeof(SpeciesThermoData)), 0);
    EXPECT_EQ(data_file_flags.function_range_total, cursor);
}

TEST(DatafileWriter, DatafileStillOpenIsNotOverwrittenAndItsTailIsCarriedOver)
{
    const ScratchDirectory scratch;
    const std::string source = scratch.file("source.dat");
    save(source, file_contents(data_file("minimiser_eutectic.dat")) + "Notes after the data   \nsecond line\n");
    const std::string original = file_contents(source);
    start_clean();
    std::int32_t info = 0;
    const std::int32_t unit = 10;
    TQOPNA(source.data(), static_cast<std::int64_t>(source.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQRFIL(&info);
    ASSERT_EQ(info, 0);

    EXPECT_EQ(write_datafile(source), 107);
    EXPECT_EQ(file_contents(source), original);

    const std::string copy = scratch.file("copy.dat");
    ASSERT_EQ(write_datafile(copy), 0);
    const std::string text = file_contents(copy);
    EXPECT_NE(text.find("\nNotes after the data\nsecond line\n"), std::string::npos) << text;
    TQCLOS(&unit, &info);
}

TEST(DatafileWriter, CallingOrderAndBinaryData)
{
    const ScratchDirectory scratch;
    const std::string path = scratch.file("out.dat");
    close_all_units();
    std::int32_t info = 0;
    TQINI(&info);
    io_settings.error_unit = 0;
    EXPECT_EQ(write_datafile(path), 104);

    BinaryDataFileWriter w;
    w.text_record("Ideal eutectic of A and B", 78);
    w.integers({2, 1, 2, 1});
    w.text("A", 25).text("B", 25).end_record();
    w.reals({10.0, 20.0});
    w.integers({6, 1, 2, 3, 4, 5, 6});
    w.integers({2, 1, 2});
    w.text_record("LIQUID", 25);
    w.text_record("IDMX", 6);
    w.text_record("A(l)", 26);
    w.integer(1).integer(1).real(1.0).real(0.0).end_record();
    w.reals({6000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    w.text_record("B(l)", 26);
    w.integer(1).integer(1).real(0.0).real(1.0).end_record();
    w.reals({6000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    w.text_record("A(s)", 26);
    w.integer(1).integer(1).real(1.0).real(0.0).end_record();
    w.reals({6000.0, -10000.0, 10.0, 0.0, 0.0, 0.0, 0.0});
    const std::string binary = scratch.file("eutectic.bin");
    ASSERT_TRUE(w.save(binary));
    ASSERT_EQ(read_file(binary, true), 0);
    EXPECT_EQ(write_datafile(path), 1000);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Equilibria of two systems before and after their data went through the writer.
TEST(DatafileWriter, EquilibriaAreTheSameAfterARoundTrip)
{
    struct Case {
        const char* file;
        double t;
        std::vector<double> input;
        std::vector<CertifiedConstituent> system;
    };
    const double t_gas = 1000.0;
    const std::vector<Case> cases = {
        {"minimiser_eutectic.dat", 800.0, {0.9, 0.1},
         {{"LIQUID", "A(l)", {1.0, 0.0}, 0.0, 0.0},
          {"LIQUID", "B(l)", {0.0, 1.0}, 0.0, 0.0},
          {"A(s)", "A(s)", {1.0, 0.0}, -10000.0, 10.0},
          {"B(s)", "B(s)", {0.0, 1.0}, -12000.0, 10.0}}},
        {"ideal_gas_pure_solids.dat", t_gas, {1.0, 1.5},
         {{"GAS", "O2", {0.0, 2.0}, g_form(t_gas, -6960.7, -51.03, -22.27, -0.0102, 1.2e-6, -76729.7), 0.0},
          {"GAS", "CO", {1.0, 1.0}, g_form(t_gas, -120809.0, 18.9, -30.0, -0.004, 0.0, 40000.0), 0.0},
          {"C(s)", "C(s)", {1.0, 0.0}, g_form(t_gas, -17368.4, 170.73, -24.3, -4.72e-4, 0.0, 250000.0), 0.0},
          {"C(diamond)", "C(diamond)", {1.0, 0.0}, g_form(t_gas, -16359.4, 175.6, -24.3, -4.72e-4, 0.0, 250000.0), 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ScratchDirectory scratch;
        const std::string written = scratch.file("written.dat");
        std::vector<std::vector<double>> amounts;
        for (const std::string& path : {data_file(c.file), written}) {
            start_clean();
            ASSERT_EQ(read_file(path, false), 0);
            ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
            set_incoming_amounts(c.input);
            ASSERT_EQ(calculate(), 0);
            expect_certificate(c.system, c.input, c.t);
            amounts.push_back(read_certified_state(c.system).amount);
            amounts.back().push_back(result("G"));
            if (path != written) ASSERT_EQ(write_datafile(written), 0);
        }
        for (std::size_t i = 0; i < amounts[0].size(); ++i) {
            EXPECT_NEAR(amounts[1][i], amounts[0][i], 1e-7 * (1.0 + std::fabs(amounts[0][i]))) << i;
        }
    }
}

}  // namespace
}  // namespace qv::testing
