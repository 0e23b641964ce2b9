// The properties of a plain calculation are formed when a caller first reads them: whatever the
// caller does in between (new conditions, amounts and fractions read, a data query), they are
// those of the calculation, bit for bit what a listed calculation, which forms them at once,
// gives.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"
#include "support/sweep_systems.hpp"

namespace qv::testing {
namespace {

// Every value of a TQGETR option for a selection (up to 64), or the INFO as the only entry.
std::vector<double> read_all(const std::string& option, std::int32_t indexp, std::int32_t indexc)
{
    std::vector<double> v(64, -7.0);
    std::int32_t info = 0;
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, v.data(), &info);
    if (info != 0) return {static_cast<double>(info)};
    return v;
}

// The options that read the properties, for the system, every phase and every component.
std::vector<std::vector<double>> read_properties()
{
    std::vector<std::vector<double>> values;
    for (const char* option : {"CP", "H", "S", "G", "V", "VT"}) values.push_back(read_all(option, 0, 0));
    for (const char* option : {"CPM", "HM", "SM", "GM", "VM", "DY", "TX", "BM", "CV", "GR", "AC"}) {
        values.push_back(read_all(option, -1, 0));
    }
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        for (const char* option : {"HM", "GM", "VM", "AC", "MU"}) values.push_back(read_all(option, p, -1));
    }
    values.push_back(read_all("MU", 0, -1));
    return values;
}

// The options that read amounts, fractions and activities, for every phase and its constituents.
std::vector<std::vector<double>> read_amounts()
{
    std::vector<std::vector<double>> values;
    for (std::int32_t p = -1; p <= phase_count(); ++p) {
        for (const char* option : {"A", "X", "XP", "AP", "AT", "XT", "EH", "PH"}) values.push_back(read_all(option, p, -1));
    }
    return values;
}

// What a caller may do before reading the properties: other conditions, the amounts and
// fractions of the result.
void set_other_conditions(double t, double p, std::size_t components)
{
    EXPECT_EQ(set_condition("T", 0, 0, t + 317.0), 0);
    EXPECT_EQ(set_condition("P", 0, 0, 2.0 * p), 0);
    for (std::size_t k = 1; k <= components; ++k) {
        EXPECT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k), 0.25 * static_cast<double>(k)), 0);
    }
    static_cast<void>(read_all("A", -1, 0));
    for (std::int32_t p = 1; p <= phase_count(); ++p) static_cast<void>(read_all("X", p, -1));
}

// Conditions that make the next calculation another kind: a given volume and a target on the
// system's enthalpy. The properties of the plain calculation before are still its own.
void set_other_kind()
{
    EXPECT_EQ(set_condition("V", 0, 0, 10.0), 0);
    EXPECT_EQ(set_condition("H", 0, 0, 1234.0), 0);
}

// A data-file and where its pseudo-random points lie: temperatures between the two limits,
// component amounts each within 20 % of the base amounts (or from 0.1 to 2 mol without them).
struct DeferredCase {
    const char* file;
    double t_low;   // K
    double t_high;  // K
    std::vector<double> base;
};

void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.file; }

class DeferredPropertyFiles : public ::testing::TestWithParam<DeferredCase> {};

// Pseudo-random points of systems whose result step converts the minimiser's state (sublattice,
// ionic, quadruplet, pair, defect and magnetic phases): the properties formed at the first read
// and formed only after other conditions and other reads are the same.
TEST_P(DeferredPropertyFiles, ReadLaterAreTheCalculations)
{
    const DeferredCase& c = GetParam();
    ScratchDirectory scratch;
    load(c.file);
    const std::size_t components = static_cast<std::size_t>(component_count());
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int calculated = 0;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        FileState s{"", c.file, c.t_low + (c.t_high - c.t_low) * unit(random),
                    std::exp(std::log(0.01) + unit(random) * std::log(1e4)), {}};
        for (std::size_t k = 0; k < components; ++k) {
            s.amounts.push_back(c.base.empty() ? 0.1 + 1.9 * unit(random) : c.base[k] * (0.8 + 0.4 * unit(random)));
        }

        // Formed with the calculation (a listed one lists them), then read after the changes ...
        load_state(s);
        std::int32_t info = -1;
        static_cast<void>(listed(scratch.file("list.txt"), [&] {
            const std::int32_t zero = 0;
            const double vals[2] = {0.0, 0.0};
            TQCEL(" ", 1, &zero, &zero, vals, &info);
        }));
        if (info != 0) continue;
        ++calculated;
        expect_general_certificate(s.amounts, s.t);
        set_other_conditions(s.t, s.p, components);
        set_other_kind();
        const auto at_once = read_properties();

        // ... and formed only after them (reads of gas activities take the pressure set).
        load_state(s);
        ASSERT_EQ(calculate(), 0);
        set_other_conditions(s.t, s.p, components);
        set_other_kind();
        const auto amounts_before = read_amounts();
        const auto later = read_properties();
        // Forming them leaves the amounts, fractions and activities read before as they were.
        EXPECT_EQ(read_amounts(), amounts_before);
        ASSERT_EQ(later.size(), at_once.size());
        for (std::size_t k = 0; k < later.size(); ++k) EXPECT_EQ(later[k], at_once[k]) << "read " << k;
        // The conditions set in between stay set.
        EXPECT_EQ(result("T"), s.t + 317.0);
    }
    EXPECT_GE(calculated, 8);
}

INSTANTIATE_TEST_SUITE_P(Files, DeferredPropertyFiles,
                         ::testing::Values(DeferredCase{"ionic_liquid.dat", 1200.0, 2500.0, {1.0, 0.1, 0.8}},
                                           DeferredCase{"ionic_liquid_compounds.dat", 1200.0, 2500.0, {}},
                                           DeferredCase{"sublattices.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"oxysulfide_melt.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"defect_compound.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"gas_liquid_magnetic.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"pair_liquid_binary.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"continuation_fe_ni_o.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"aqueous_salt_saturation.dat", 300.0, 600.0, {}},
                                           DeferredCase{"carbon_cluster_gas.dat", 400.0, 1900.0, {}},
                                           DeferredCase{"minimiser_regular_gap.dat", 400.0, 1900.0, {}}),
                         [](const ::testing::TestParamInfo<DeferredCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Solids with G = a + b T only: the enthalpy of the equilibrium is the sum of the amounts times
// a, whatever was set and read before it was asked for, and a later calculation and a data
// query in between do not disturb the next one's.
TEST(DeferredProperties, EnthalpyOfSolidsReadAfterNewConditions)
{
    load("continuation_binary_liquid.dat");
    const std::vector<double> amounts = {0.4, 0.6};
    set_incoming_amounts(amounts);
    ASSERT_EQ(set_condition("T", 0, 0, 350.0), 0);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(amounts, 350.0);
    set_other_conditions(350.0, 1.0, amounts.size());

    double h = 0.0;
    double held = 0.0;
    for (const DataConstituent& c : kBinaryLiquid) {
        const std::int32_t p = phase_index(c.phase);
        if (p <= 0 || constituent_count(p) != 1) continue;
        const double n = result("A", p, 0);
        h += n * c.a;
        held += n;
    }
    ASSERT_GT(held, 0.0);
    EXPECT_NEAR(result("H"), h, 1e-9 * std::fabs(h));

    // The next calculation at the conditions set, its enthalpy read after a data query.
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate({0.25, 0.5}, 667.0);
    const double g = result("G");
    std::int32_t p = 1;
    std::int32_t c = 1;
    double data[5] = {};
    std::int32_t info = 0;
    TQGDPC("H", 1, &p, &c, data, &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(result("G"), g);
}

// A data change between the calculation and the read: the enthalpy is the calculation's, from
// the data it was calculated with (sum of the solids' amounts times a); the next calculation's
// moves by the present solid's amount times the change of its a (1 J: the assemblage stays).
TEST(DeferredProperties, EnthalpyReadAfterADataChangeIsTheCalculations)
{
    load("continuation_binary_liquid.dat");
    const std::vector<double> amounts = {0.4, 0.6};
    set_incoming_amounts(amounts);
    ASSERT_EQ(set_condition("T", 0, 0, 350.0), 0);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(amounts, 350.0);
    // The same calculation again, its properties not read before the change.
    ASSERT_EQ(calculate(), 0);

    double h = 0.0;
    std::int32_t changed = 0;
    double changed_amount = 0.0;
    for (const DataConstituent& c : kBinaryLiquid) {
        const std::int32_t p = phase_index(c.phase);
        if (p <= 0 || constituent_count(p) != 1) continue;
        const double n = result("A", p, 0);
        h += n * c.a;
        if (n > changed_amount) {
            changed = p;
            changed_amount = n;
        }
    }
    ASSERT_GT(changed, 0);
    // H298, which is a for G = a + b T, raised by 1 J.
    double a = 0.0;
    for (const DataConstituent& c : kBinaryLiquid) {
        if (phase_index(c.phase) == changed) a = c.a;
    }
    const std::int32_t one = 1;
    const std::int32_t zero = 0;
    const double value = a + 1.0;
    std::int32_t info = 0;
    TQCDAT(&one, &zero, &zero, &one, &changed, &value, &info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(result("H"), h, 1e-9 * std::fabs(h));

    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(amounts, 350.0);
    EXPECT_NEAR(result("A", changed, 0), changed_amount, 1e-9);
    EXPECT_NEAR(result("H"), h + changed_amount, 1e-9 * std::fabs(h));
}

// Without a valid calculation there are no properties to form, as before.
TEST(DeferredProperties, NoPropertiesAfterAFailedOrRefusedCalculation)
{
    load("continuation_binary_liquid.dat");
    set_incoming_amounts({0.4, 0.6});
    ASSERT_EQ(set_condition("T", 0, 0, 350.0), 0);
    ASSERT_EQ(calculate(), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    std::int32_t info = 0;
    TQCE("NOSUCHOPTION", 12, &zero, &zero, vals, &info);
    EXPECT_NE(info, 0);
    EXPECT_EQ(read_all("H", 0, 0), std::vector<double>{517.0});
}

}  // namespace
}  // namespace qv::testing
