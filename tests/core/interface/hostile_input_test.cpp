// Hostile but ordinary input through the public interface: data-files with one token changed,
// values at the edge of the double range, and a map over a volume whose pressure never settles.
// Each case is refused with its error, or calculates to a finite result, and always returns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_datafile_writer.hpp"
#include "support/datafile.hpp"
#include "support/evaluate_accepted_file.hpp"
#include "setup/interface_state.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"
#include "support/messages.hpp"

namespace {

using qv::testing::BinaryDataFileWriter;
using qv::testing::calculate;
using qv::testing::data_file;
using qv::testing::file_contents;
using qv::testing::kept_message;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::set_condition;
using qv::testing::start_clean;

const std::string kBundled = qv::testing::kBundledDataFile;

// `text` with its n-th (1-based) occurrence of `old` replaced by `now`.
std::string replaced(std::string text, const std::string& old, const std::string& now, int n = 1)
{
    std::size_t at = std::string::npos;
    for (int seen = 0; seen < n; ++seen) {
        at = text.find(old, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no " << n << ". " << old;
            return text;
        }
    }
    return text.replace(at, old.size(), now);
}

double system_g(std::int32_t* info)
{
    const std::int32_t none = 0;
    double g = 0.0;
    TQGETR("G", 1, &none, &none, &g, info);
    return g;
}

// The bundled example as a binary data-file, with its Gibbs-energy term list as given.
void write_bundled_binary(BinaryDataFileWriter* w, std::initializer_list<std::int32_t> term_list)
{
    w->text_record("C-H-O ideal gas and graphite", 78);
    w->integers({3, 1, 6, 1});
    w->text("C", 25).text("H", 25).text("O", 25).end_record();
    w->reals({12.011, 1.008, 15.999});
    w->integers(term_list);
    w->integers({2, 1, 2});
    w->text_record("GAS", 25);
    w->text_record("IDMX", 6);
    auto constituent = [&](const char* name, double c, double h, double o, std::initializer_list<double> range) {
        w->text_record(name, 26);
        w->integer(1).integer(1).real(c).real(h).real(o).end_record();
        w->reals(range);
    };
    constituent("H2", 0, 2, 0, {3000.0, -7969.970872, 51.12805338, -27.05679057, -0.001688792832, 0, -36841.47286});
    constituent("O2", 0, 0, 2, {3000.0, -9459.626017, -6.287788408, -29.33714069, -0.002628596912, 0, 71420.72115});
    constituent("H2O", 0, 2, 1, {3000.0, -250667.014, 7.78405705, -28.89490679, -0.006065457973, 0, -46687.56718});
    constituent("CO", 1, 0, 1, {3000.0, -118925.2005, -12.41686088, -27.42373846, -0.00266312594, 0, -2224.42514});
    constituent("CO2", 1, 0, 2, {3000.0, -409991.5824, 87.43841545, -43.77562605, -0.005165440583, 0, 441069.067});
    constituent("CH4", 1, 4, 0, {3000.0, -89236.71973, 54.02016469, -33.57576726, -0.0180983259, 0, 409103.9278});
    constituent("C(graphite)", 1, 0, 0, {3000.0, -7426.290667, 102.4763961, -15.22472335, -0.003143272836, 0, 388731.4167});
}

// 1 mol of each element at 1000 K and 1 bar; the outcome and the system's G.
std::int32_t calculate_bundled_system(double* g)
{
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(set_condition("IA", 0, k, 1.0), 0);
    EXPECT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    const std::int32_t info = calculate();
    std::int32_t result_info = 0;
    *g = info == 0 ? system_g(&result_info) : 0.0;
    return info;
}

// A data-file with one token changed: read through the ASCII or the binary reader, it is refused
// with a read error, or read and then every calculation and query ends with a documented outcome.
struct ChangedFile {
    const char* id;
    std::string seed;  // a data-file of the tests, or the bundled example
    const char* old_token;
    const char* new_token;
    int occurrence;
};

class ChangedDataFile : public ::testing::TestWithParam<ChangedFile> {};

TEST_P(ChangedDataFile, IsRefusedOrCalculatesWithDocumentedOutcomes)
{
    const ChangedFile& c = GetParam();
    ScratchDirectory scratch;
    const std::string path = scratch.file("changed.dat");
    std::ofstream(path) << replaced(file_contents(c.seed), c.old_token, c.new_token, c.occurrence);
    start_clean();
    const std::int32_t info = read_file(path, false);
    EXPECT_TRUE(info == 0 || (info >= 102 && info <= 112)) << info;
    if (qv::interface_state.stage == qv::InterfaceStage::data_read) {
        EXPECT_TRUE(qv::testing::evaluate_accepted_file());
    }
    // The next file reads and calculates as in a fresh process.
    start_clean();
    ASSERT_EQ(read_file(kBundled, false), 0);
    double g = 0.0;
    ASSERT_EQ(calculate_bundled_system(&g), 0);
    EXPECT_TRUE(std::isfinite(g));
}

const std::string kMagnetic = data_file("gas_liquid_magnetic.dat");

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDataFile,
    ::testing::Values(
        // A Gibbs-energy basis number far out of range, or below 0.
        ChangedFile{"term_list_2147483647", kBundled, "6 1 2 3 4 5 6", "6 1 2 3 4 5 2147483647", 1},
        ChangedFile{"term_list_minus_1", kBundled, "6 1 2 3 4 5 6", "6 1 2 3 4 5 -1", 1},
        ChangedFile{"term_count_minus_2147483648", kBundled, "6 1 2 3 4 5 6", "-2147483648", 1},
        // The end mark of an excess block at the smallest integer: its negation overflows.
        ChangedFile{"block_status_smallest_integer", kMagnetic, "\n0\nFe(s)", "\n-2147483648\nFe(s)", 1},
        ChangedFile{"block_status_minus_2147483647", kMagnetic, "\n0\nFe(s)", "\n-2147483647\nFe(s)", 1},
        // A constituent count of an order/disorder sublattice near 2^31: twice it overflows.
        ChangedFile{"sublattice_count_2147483647", data_file("order_disorder.dat"), "\n2 2\n", "\n2147483647 2\n", 1},
        ChangedFile{"sublattice_count_1073741824", data_file("order_disorder.dat"), "\n2 2\n", "\n2 1073741824\n", 1},
        // Exponents of a quadruplet parameter whose sum overflows.
        ChangedFile{"quadruplet_exponents_2147483647", data_file("quadruplet_liquid.dat"), "g 1 2 3 3 1 0 0 0",
                    "g 1 2 3 3 2147483647 2147483647 2147483647 0", 1},
        ChangedFile{"quadruplet_exponents_smallest_integer", data_file("quadruplet_liquid.dat"), "B 1 1 3 4 0 0 0 0",
                    "B 1 1 3 4 -2147483648 -2147483648 0 0", 1}),
    [](const ::testing::TestParamInfo<ChangedFile>& info) { return info.param.id; });

// The bundled example written as a binary file reads to the same equilibrium as the ASCII one;
// with a basis number out of range in its term list it is refused as the ASCII file is.
TEST(HostileInput, BinaryTermListOutOfRangeIsRefused)
{
    ScratchDirectory scratch;
    start_clean();
    ASSERT_EQ(read_file(kBundled, false), 0);
    double ascii_g = 0.0;
    ASSERT_EQ(calculate_bundled_system(&ascii_g), 0);

    struct Case {
        const char* id;
        std::initializer_list<std::int32_t> term_list;
        bool accepted;
    };
    for (const Case& c : {Case{"as_bundled", {6, 1, 2, 3, 4, 5, 6}, true},
                          Case{"2147483647", {6, 1, 2, 3, 4, 5, 2147483647}, false},
                          Case{"minus_1", {6, 1, 2, 3, 4, 5, -1}, false},
                          Case{"9", {6, 1, 2, 3, 4, 5, 9}, false}}) {
        SCOPED_TRACE(c.id);
        BinaryDataFileWriter w;
        write_bundled_binary(&w, c.term_list);
        const std::string path = scratch.file(std::string(c.id) + ".bin");
        ASSERT_TRUE(w.save(path));
        start_clean();
        const std::int32_t info = read_file(path, true);
        if (!c.accepted) {
            EXPECT_GE(info, 102);
            EXPECT_LE(info, 112);
            continue;
        }
        ASSERT_EQ(info, 0);
        double g = 0.0;
        ASSERT_EQ(calculate_bundled_system(&g), 0);
        EXPECT_NEAR(g, ascii_g, 1e-9 * std::fabs(ascii_g));
    }
}

// Values at the edge of the double range: the calculation fails with a numbered error rather than
// report an infinite or undefined Gibbs energy; a large but representable amount calculates.
TEST(HostileInput, ResultsThatWouldOverflowFailTheCalculation)
{
    ScratchDirectory scratch;
    struct Case {
        const char* id;
        std::string file_text;
        double carbon;  // mol
        bool finite;
    };
    const std::string bundled = file_contents(kBundled);
    const std::string graphite = "3000.0 -7426.290667 102.4763961";
    const std::vector<Case> cases = {
        {"amount_1e308", bundled, 1e308, false},
        {"amount_1e200", bundled, 1e200, true},
        {"graphite_t_coefficient_minus_1e308", replaced(bundled, graphite, "3000.0 -7426.290667 -1e308"), 1.0, false},
        {"graphite_t_ln_t_coefficient_minus_1e308",
         replaced(bundled, graphite + " -15.22472335", graphite + " -1e308"), 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = scratch.file(std::string(c.id) + ".dat");
        std::ofstream(path) << c.file_text;
        start_clean();
        ASSERT_EQ(read_file(path, false), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, c.carbon), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 3, 1.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
        const std::int32_t info = calculate();
        std::int32_t result_info = 0;
        const double g = system_g(&result_info);
        if (c.finite) {
            ASSERT_EQ(info, 0);
            EXPECT_EQ(result_info, 0);
            // Nearly all of it graphite: G is the carbon amount times graphite's molar G at
            // 1000 K from its coefficients, to the relative weight of the gas.
            const double t = 1000.0;
            const double graphite_g = -7426.290667 + 102.4763961 * t - 15.22472335 * t * std::log(t) -
                                      0.003143272836 * t * t + 388731.4167 / t;
            EXPECT_NEAR(g, c.carbon * graphite_g, 1e-9 * std::fabs(c.carbon * graphite_g));
        } else {
            EXPECT_EQ(info, 701);
            EXPECT_EQ(result_info, 517);  // no result to read
        }
    }
}

// A map over the volume of a system whose pressure at a given volume does not settle returns at
// every call, with a documented outcome, and ends within the calls a map may take.
TEST(HostileInput, VolumeMapOfAnUnsettledPressureReturns)
{
    start_clean();
    ASSERT_EQ(read_file(kMagnetic, false), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 2502.5763), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.309894), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 2.215209), 0);
    ASSERT_EQ(set_condition("IA", 0, 3, 0.0), 0);
    ASSERT_EQ(calculate(), 0);
    const std::int32_t none = 0;
    const double vals[2] = {0.5976, 6.9958};
    std::int32_t icont = 0;
    std::int32_t info = 0;
    TQMAP("VF", 2, &none, &none, vals, &icont, &info);
    int calls = 1;
    while (info == 0 && icont > 0 && calls < 500) {
        TQMAP("VN", 2, &none, &none, vals, &icont, &info);
        ++calls;
    }
    EXPECT_TRUE(info == 0 || (info >= 701 && info <= 713)) << info;
    EXPECT_LE(icont, 0);
    EXPECT_LT(calls, 500);
    if (info == 0) {
        std::int32_t result_info = 0;
        EXPECT_TRUE(std::isfinite(system_g(&result_info)));
    }
}


// A map whose end is no number has nothing to bound its search. Every option that starts a map
// refuses such ends with 1027 and changes nothing.
TEST(HostileInput, MapEndsThatAreNoNumbersAreRefused)
{
    start_clean();
    ASSERT_EQ(read_file(kMagnetic, false), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int32_t none = 0;
    struct Case {
        const char* option;
        double from, to;
    };
    for (const Case& c : {Case{"VF", nan, 6000.0}, Case{"VF", 1.0, nan}, Case{"PF", inf, 1.0}, Case{"TF", 500.0, -inf},
                          Case{"TF", nan, nan}}) {
        const double vals[2] = {c.from, c.to};
        std::int32_t icont = 0;
        std::int32_t info = 0;
        TQMAP(c.option, 2, &none, &none, vals, &icont, &info);
        EXPECT_EQ(info, 1027) << c.option << " " << c.from << " " << c.to;
    }
    EXPECT_EQ(calculate(), 0);
}

// Calls that took from a second to minutes: every single-phase iteration of the minimisation (the
// driving force of an ordered phase at 0.5 K, the trial of a quasichemical liquid under a given
// potential) ran to its own limit at every inner iteration, thousands of times over. Their share
// of one minimisation is bounded, and the calls fail with 702 (equilibrium not obtained) instead.
TEST(HostileInput, MinimisationsWhosePhaseIterationsNeverSettleFailWith702)
{
    const std::int32_t none = 0;
    const auto register_potential = [](std::int32_t p, std::int32_t c, double mu) {
        const double vals[2] = {mu, -1.0};
        std::int32_t info = 0;
        TQCE("MU0", 3, &p, &c, vals, &info);
        return info;
    };
    const auto map = [](const char* option, std::int32_t p, std::int32_t c, double from, double to) {
        const double vals[2] = {from, to};
        std::int32_t icont = 0;
        std::int32_t info = 0;
        TQMAP(option, static_cast<std::int64_t>(std::char_traits<char>::length(option)), &p, &c, vals, &icont, &info);
        EXPECT_LE(icont, 0);
        return info;
    };
    struct Case {
        const char* id;
        const char* file;
        std::function<std::int32_t()> run;  // the conditions and the call, its INFO
    };
    const std::vector<Case> cases = {
        {"ordered_phase_at_half_a_kelvin", "order_disorder.dat",
         [&] {
             EXPECT_EQ(set_condition("IA", 0, 1, 1.0), 0);
             EXPECT_EQ(set_condition("IA", 0, 2, 1.0), 0);
             EXPECT_EQ(register_potential(2, 2, 0.030888885259628296), 0);
             EXPECT_EQ(set_condition("T", 0, 0, 0.5), 0);
             return calculate();
         }},
        {"ordered_phase_map_continued_without_amounts", "order_disorder.dat",
         [&] {
             EXPECT_EQ(register_potential(2, 2, 0.030888885259628296), 0);
             EXPECT_EQ(set_condition("T", 0, 0, 0.5), 0);
             return map("VN", 2, 6, 0.0013460591435432434, 341.0);
         }},
        {"pair_liquid_pressure_map_at_a_given_potential", "pair_liquid.dat",
         [&] {
             EXPECT_EQ(set_condition("MU", 1, 5, 2576.0), 0);
             return map("PN", 2, -1000, 1043.0, 1203.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        start_clean();
        ASSERT_EQ(read_file(data_file(c.file), false), 0);
        EXPECT_EQ(c.run(), 702);
        std::int32_t result_info = 0;
        double g = 0.0;
        TQGETR("G", 1, &none, &none, &g, &result_info);
        EXPECT_EQ(result_info, 517);  // no result to read
    }
}

// A value that is not a number is refused with 610 naming its phase, and the caller's buffer keeps
// what it held: a constituent property within 0.2 K of 0 K (its temperature differences reach
// below 0 K), and a pressure beyond the double range once it is given in Pa.
TEST(HostileInput, ValuesThatAreNotNumbersAreRefusedWith610)
{
    constexpr double kUntouched = -12345.0;
    const std::int32_t none = 0;
    start_clean();
    ASSERT_EQ(read_file(data_file("ideal_gas_pure_solids.dat"), false), 0);
    const std::int32_t gas = 1;
    const std::int32_t o2 = 1;
    struct PropertyCase {
        const char* option;
        double t;  // K
        bool number;
    };
    const PropertyCase properties[] = {{"CP", 0.1, false}, {"H", 0.1, false}, {"S", 0.1, false}, {"G", 0.1, true},
                                       {"V", 0.1, true},   {"CP", 0.25, true}, {"H", 0.25, true}, {"S", 0.25, true}};
    for (const PropertyCase& c : properties) {
        SCOPED_TRACE(std::string(c.option) + " at " + std::to_string(c.t) + " K");
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        double v = kUntouched;
        std::int32_t info = 0;
        TQGDPC(c.option, static_cast<std::int64_t>(std::char_traits<char>::length(c.option)), &gas, &o2, &v, &info);
        if (c.number) {
            EXPECT_EQ(info, 0);
            EXPECT_TRUE(std::isfinite(v)) << v;
        } else {
            EXPECT_EQ(info, 610);
            EXPECT_EQ(v, kUntouched);
            EXPECT_NE(kept_message().find("not calculated for GAS"), std::string::npos) << kept_message();
        }
    }
    // G/RT of O2 from its coefficients at 0.1 K, where it is still a number.
    ASSERT_EQ(set_condition("T", 0, 0, 0.1), 0);
    double g = 0.0;
    std::int32_t info = 0;
    TQGDPC("G", 1, &gas, &o2, &g, &info);
    ASSERT_EQ(info, 0);
    const double t = 0.1;
    const double o2_g = -6960.7 - 51.03 * t - 22.27 * t * std::log(t) - 0.0102 * t * t + 1.2e-6 * t * t * t - 76729.7 / t;
    EXPECT_NEAR(g, o2_g / (qv::testing::kCertificateR * t), 1e-9 * std::fabs(g));

    // The ideal eutectic holds no volumes: at 1e307 bar its equilibrium is that at 1 bar, and the
    // pressure is a number in bar but not in Pa.
    const std::vector<qv::testing::CertifiedConstituent> eutectic = {{"LIQUID", "A(l)", {1.0, 0.0}, 0.0, 0.0},
                                                                     {"LIQUID", "B(l)", {0.0, 1.0}, 0.0, 0.0},
                                                                     {"A(s)", "A(s)", {1.0, 0.0}, -10000.0, 10.0},
                                                                     {"B(s)", "B(s)", {0.0, 1.0}, -12000.0, 10.0}};
    std::vector<double> liquid_a;
    for (const double p : {1.0, 1e307}) {
        SCOPED_TRACE(p);
        start_clean();
        ASSERT_EQ(read_file(data_file("minimiser_eutectic.dat"), false), 0);
        ASSERT_EQ(set_condition("T", 0, 0, 800.0), 0);
        ASSERT_EQ(set_condition("P", 0, 0, p), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
        ASSERT_EQ(calculate(), 0);
        qv::testing::expect_certificate(eutectic, {0.9, 0.1}, 800.0);
        liquid_a.push_back(qv::testing::result("A", 1, 1));
    }
    EXPECT_NEAR(liquid_a[1], liquid_a[0], 1e-9);
    TQCSU("PRESSURE", 8, "Pa", 2, &info);
    ASSERT_EQ(info, 0);
    double pressure = kUntouched;
    TQGETR("P", 1, &none, &none, &pressure, &info);
    EXPECT_EQ(info, 610);
    EXPECT_NE(kept_message().find("not calculated for system"), std::string::npos) << kept_message();
    EXPECT_EQ(pressure, kUntouched);
    TQCSU("PRESSURE", 8, "bar", 3, &info);
    ASSERT_EQ(info, 0);
    TQGETR("P", 1, &none, &none, &pressure, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(pressure, 1e307);
}

}  // namespace
