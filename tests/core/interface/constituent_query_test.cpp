// TQGDPC beside the results of a calculation: a query evaluates one constituent at the current
// conditions and leaves every result as it was.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

std::int32_t query(const std::string& option, std::int32_t p, std::int32_t c, double* v)
{
    std::int32_t info = 0;
    TQGDPC(option.data(), static_cast<std::int64_t>(option.size()), &p, &c, v, &info);
    return info;
}

std::int32_t phase_count()
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOP(&n, &info);
    return n;
}

std::int32_t constituent_count(std::int32_t p)
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOPC(&p, &n, &info);
    return n;
}

// Every value TQGETR gives, for every result option and every selection (constituents, phases,
// components, the system, the arrays), with its INFO; bit patterns, so that values that are not
// numbers compare too.
std::vector<std::uint64_t> all_results()
{
    static const char* const kOptions[] = {"A",  "MU", "AC", "CP", "H",  "S",  "G",  "V",  "CPM", "HM", "SM",
                                           "GM", "VM", "X",  "XP", "AP", "XC", "CN", "MM", "DY",  "IA"};
    std::vector<std::uint64_t> all;
    const std::int32_t phases = phase_count();
    for (const char* option : kOptions) {
        const std::string text = option;
        for (std::int32_t p = -1; p <= phases; ++p) {
            const std::int32_t last = p > 0 ? constituent_count(p) : 4;
            for (std::int32_t c = -1; c <= last; ++c) {
                double v[64];
                for (double& x : v) x = 12345.0;
                std::int32_t info = 0;
                TQGETR(text.data(), static_cast<std::int64_t>(text.size()), &p, &c, v, &info);
                all.push_back(static_cast<std::uint64_t>(info));
                for (double x : v) all.push_back(std::bit_cast<std::uint64_t>(x));
            }
        }
    }
    return all;
}

// Every quantity of TQGDPC for every constituent of every phase.
void query_everything(const std::string& option)
{
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
            double v = 0.0;
            ASSERT_EQ(query(option, p, c, &v), 0) << option << " " << p << " " << c;
        }
    }
}

struct QueryCase {
    const char* id;
    const char* file;
    std::vector<double> amounts;  // mol of each system component
    double temperature;
};

class ConstituentQuery : public ::testing::TestWithParam<QueryCase> {
protected:
    void SetUp() override
    {
        const QueryCase& c = GetParam();
        start_clean();
        ASSERT_EQ(read_ascii(c.file), 0);
        for (std::size_t k = 0; k < c.amounts.size(); ++k) {
            ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
        }
        ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
        ASSERT_EQ(calculate(), 0);
    }

    // G of the system against the sum of amount times potential over the components that have an
    // amount: the potentials a query once moved break it.
    static void expect_gibbs_energy_of_the_components()
    {
        const std::vector<double>& amounts = GetParam().amounts;
        double sum = 0.0;
        for (std::size_t k = 0; k < amounts.size(); ++k) {
            if (amounts[k] > 0.0) sum += amounts[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
        }
        const double g = result("G", 0, 0);
        EXPECT_NEAR(sum, g, 1e-6 * std::fabs(g));
    }
};

TEST_P(ConstituentQuery, LeavesEveryResultAsItWas)
{
    expect_gibbs_energy_of_the_components();
    const std::vector<std::uint64_t> before = all_results();
    for (const char* option : {"CP", "H", "S", "G", "V", "T"}) {
        query_everything(option);
        EXPECT_TRUE(all_results() == before) << "after the queries of " << option;
    }
    expect_gibbs_energy_of_the_components();
}

// A temperature set after the calculation is the query's temperature; the results keep theirs.
TEST_P(ConstituentQuery, AtANewTemperatureLeavesEveryResultAsItWas)
{
    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    const std::vector<std::uint64_t> before = all_results();
    for (const char* option : {"CP", "H", "S", "G", "V"}) query_everything(option);
    EXPECT_TRUE(all_results() == before);
    expect_gibbs_energy_of_the_components();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstituentQuery,
    ::testing::Values(QueryCase{"gas_and_carbon", "ideal_gas_pure_solids.dat", {1.0, 1.5}, 1200.0},
                      QueryCase{"magnetic_liquid", "gas_liquid_magnetic.dat", {1.0, 0.1, 0.0}, 1700.0}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.id); });

// The case by number: O2 queried after C 1, O 1.5 at 1200 K; and the query's own value at
// a temperature set afterwards, from the coefficients of the file.
TEST(ConstituentQueryValues, OxygenQueryKeepsThePotentialOfOxygenAndTakesTheNewTemperature)
{
    start_clean();
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    ASSERT_EQ(calculate(), 0);
    const double mu_o = result("MU", 0, 2);
    double v = 0.0;
    ASSERT_EQ(query("G", 1, 1, &v), 0);
    EXPECT_NEAR(v * kCertificateR * 1200.0, gibbs_energy(1, 1200.0), 1e-6);  // O2 at 1 bar
    EXPECT_EQ(result("MU", 0, 2), mu_o);

    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    ASSERT_EQ(query("G", 1, 1, &v), 0);
    EXPECT_NEAR(v * kCertificateR * 900.0, gibbs_energy(1, 900.0), 1e-6);
    EXPECT_EQ(result("MU", 0, 2), mu_o);
}

// The constituents of an aqueous phase take their standard properties from the water model: at
// 25 C and 1 bar each has the energy of its own data, and water has the volume and enthalpy of
// the steam tables.
TEST(ConstituentQueryValues, AqueousConstituentsTakeTheWaterModel)
{
    start_clean();
    ASSERT_EQ(read_ascii("aqueous_water.dat"), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 298.15), 0);
    const double rt = kCertificateR * 298.15;
    const double a[] = {-300000.0, -260000.0, -130000.0};  // G = a + 50 T - 10 T lnT
    for (std::int32_t c = 1; c <= constituent_count(1); ++c) {
        double v = 0.0;
        ASSERT_EQ(query("G", 1, c, &v), 0) << c;
        EXPECT_NEAR(v * rt, a[c - 1] + 50.0 * 298.15 - 10.0 * 298.15 * std::log(298.15), 0.5) << c;
    }
    double v = 0.0;
    ASSERT_EQ(query("V", 1, 1, &v), 0);
    EXPECT_NEAR(v * rt, 18.01528 / 0.997061 * 1e-3, 1e-6);  // dm3/mol at 0.997061 g/cm3
    ASSERT_EQ(query("H", 1, 1, &v), 0);
    const double h25 = v * rt;

    // Steam tables at 0.1 MPa: h(90 C) - h(25 C) = 376.97 - 104.92 kJ/kg.
    ASSERT_EQ(set_condition("T", 0, 0, 363.15), 0);
    ASSERT_EQ(query("H", 1, 1, &v), 0);
    EXPECT_NEAR(v * kCertificateR * 363.15 - h25, (376.97 - 104.92) * 18.01528, 15.0);
}

}  // namespace
}  // namespace qv::testing
