// TQGTLC, DEVURI, TQGDPC and TQFLOW on hand-set results and on the test data-files.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/loaded_system.hpp"
#include "support/result_state_fixture.hpp"

namespace qv::testing {
namespace {

// Each static helper takes plain values, passes their addresses to one library call, and returns
// the INFO code while the value comes back through v. A test then checks code and value together.
// No test here runs a calculation: the tests write the inputs they need into global state, such as
// calculation_control, loaded_system and interface_state, and query straight away. The two plain
// tests at the end do not use the fixture, so they call start_clean themselves.
class FractionQueryTest : public ResultStateTest {
protected:
    static std::int32_t site_fraction(std::int32_t p, std::int32_t l, std::int32_t c, double* v)
    {
        // Starts at -1 so that a call which leaves INFO unwritten cannot pass for success.
        std::int32_t info = -1;
        TQGTLC(&p, &l, &c, v, &info);
        return info;
    }
    static std::int32_t pair_fraction(std::int32_t p, std::int32_t a, std::int32_t b, double* v)
    {
        std::int32_t info = -1;
        const std::int32_t none = 0;
        DEVURI(&p, &a, &b, &none, &none, v, &info);
        return info;
    }
    static std::int32_t constituent_property(const char* option, std::int32_t p, std::int32_t c, double* v)
    {
        std::int32_t info = -1;
        const std::string text = option;
        TQGDPC(text.data(), static_cast<std::int64_t>(text.size()), &p, &c, v, &info);
        return info;
    }
    static std::int32_t flow(std::int32_t p, std::int32_t c, std::string* name, double* v)
    {
        std::int32_t info = -1;
        // The whole field goes into the string, trailing blanks included, so callers compare a
        // prefix such as "AB " and not the full name.
        char field[40];
        TQFLOW(&p, &c, field, sizeof field, v, &info);
        *name = std::string(field, sizeof field);
        return info;
    }
    static void set_amount_unit(const char* unit)
    {
        std::int32_t info = 0;
        const std::string q = "AMOUNT";
        const std::string u = unit;
        TQCSU(q.data(), static_cast<std::int64_t>(q.size()), u.data(), static_cast<std::int64_t>(u.size()), &info);
        // A fatal assertion needs a void function, and it leaves only this helper: the calling
        // test goes on.
        ASSERT_EQ(info, 0);
    }
};

TEST_F(FractionQueryTest, SiteFractionOfAPhaseWithoutSublatticesIsItsMoleFraction)
{
    double v = 0.0;
    ASSERT_EQ(site_fraction(1, 1, 2, &v), 0);
    EXPECT_EQ(v, 0.5);
    ASSERT_EQ(site_fraction(2, 1, 1, &v), 0);
    EXPECT_EQ(v, 1.0);  // a pure condensed phase
    // One index is wrong in each of these calls, first the sublattice, then the constituent, then
    // the phase, and each has its own code.
    EXPECT_EQ(site_fraction(1, 2, 1, &v), 406);
    EXPECT_EQ(site_fraction(1, 1, 4, &v), 407);
    EXPECT_EQ(site_fraction(7, 1, 1, &v), 402);
}

TEST_F(FractionQueryTest, PairFractionsOnlyForPairAndQuadrupletPhases)
{
    double v = 0.0;
    ASSERT_EQ(pair_fraction(1, 1, 2, &v), 607);
    // Room for three message lines of 80 characters; all three are searched, as the phase name may
    // stand in any of them.
    char text[3 * 80];
    std::int32_t info = 0;
    TQERR(text, 80, &info);
    EXPECT_NE(std::string(text, sizeof text).find("GAS"), std::string::npos);
    // Phase 2 exists, as the site fraction test shows, yet here it gets the same 402 as phase 0
    // and not the 607 of the gas.
    EXPECT_EQ(pair_fraction(2, 1, 1, &v), 402);
    EXPECT_EQ(pair_fraction(0, 1, 1, &v), 402);
}

// G of C(diamond) over RT at 1000 K from its coefficients of 1, T, T ln T, T^2, T^3, 1/T.
TEST_F(FractionQueryTest, ConstituentPropertiesFromTheDataAtTheCurrentState)
{
    const double t = kT;
    const double a = -16359.4, b = 175.6, c = -24.3, d = -4.72e-4, f = 250000.0;
    const double g = a + b * t + c * t * std::log(t) + d * t * t + f / t;
    // H = G - T dG/dT: the b term cancels, c and d change sign and the 1/T term doubles. At 1000 K
    // this is -16359.4 + 24300 + 472 + 500 = 8912.6.
    const double h = a - c * t - d * t * t + 2.0 * f / t;
    double v = 0.0;
    ASSERT_EQ(constituent_property("G", 3, 1, &v), 0);
    EXPECT_NEAR(v, g / kRT, 1e-9);
    ASSERT_EQ(constituent_property("H", 3, 1, &v), 0);
    // H is formed from temperature differences, so it is held to a relative 1e-6, looser than G.
    EXPECT_NEAR(v, h / kRT, 1e-6 * std::fabs(h / kRT));
    std::int32_t info = 0;
    TQCSU("ENERGY", 6, "cal", 3, &info);
    ASSERT_EQ(constituent_property("G", 3, 1, &v), 0);
    EXPECT_NEAR(v, g / kRT, 1e-9);  // divided by RT, whatever the energy unit
    EXPECT_EQ(constituent_property("QQ", 3, 1, &v), 201);
    // Constituent 4 of the gas is 403 here, where TQGTLC answers 407.
    EXPECT_EQ(constituent_property("G", 1, 4, &v), 403);
}

TEST_F(FractionQueryTest, UpperLimitOfTheRangeInEffect)
{
    struct Case {
        double t, upper;
    };
    // A limit belongs to the range below it, so 1000 K still gives 1000; above the last range,
    // 7000 K gives that range's 6000.
    for (const Case c : {Case{1000.0, 1000.0}, Case{1500.0, 6000.0}, Case{7000.0, 6000.0}}) {
        calculation_control.temperature = c.t;
        double v = 0.0;
        ASSERT_EQ(constituent_property("T", 1, 2, &v), 0);  // CO: ranges up to 1000 and 6000 K
        EXPECT_EQ(v, c.upper) << c.t;
    }
}

TEST_F(FractionQueryTest, FlowNameAndAmountPerUnitOfFlow)
{
    qv::loaded_system.species_table.species_name[kCO].assign(" (AB):2");
    // Counts the leading blank: " (AB):2" has 7 characters. The later " (AB):x" is as long, so
    // this stays valid.
    qv::loaded_system.species_table.name_length[kCO] = 7;
    std::string name;
    double v = 0.0;
    ASSERT_EQ(flow(1, 2, &name, &v), 0);
    EXPECT_EQ(name.substr(0, 3), "AB ");
    // The amount 1.5 divided by the 2 after the colon; without a number the full 1.5 is reported
    // below.
    EXPECT_EQ(v, 0.75);
    qv::loaded_system.species_table.species_name[kCO].assign(" (AB):x");
    ASSERT_EQ(flow(1, 2, &name, &v), 0);  // no number after the colon: a plain name
    EXPECT_EQ(name.substr(0, 8), " (AB):x ");
    EXPECT_EQ(v, 1.5);
}

TEST_F(FractionQueryTest, FlowOfPlainConstituentsInTheAmountUnit)
{
    set_amount_unit("gram");
    std::string name;
    double v = 0.0;
    ASSERT_EQ(flow(1, 3, &name, &v), 0);
    EXPECT_EQ(name.substr(0, 5), " CO2 ");
    EXPECT_EQ(v, 1.0);  // gas constituents stay in mol
    ASSERT_EQ(flow(2, 1, &name, &v), 0);
    // 2 mol of carbon at 12.011 g/mol, 24.022 g.
    EXPECT_NEAR(v, 2.0 * 12.011, 1e-12);
    // Comes last because it invalidates the results: the same query that just succeeded now fails.
    interface_state.result_state = qv::ResultState::none_valid;
    EXPECT_EQ(flow(2, 1, &name, &v), 517);
}

// The pair liquid of Fe, Ni and Cu: like pairs in the end-member slots, then (1,2), (1,3), (2,3),
// as the reported results keep the minimiser's pair fractions.
TEST(PairFractionTest, QuasichemicalPairsInEitherOrder)
{
    start_clean();
    ASSERT_EQ(read_ascii("pair_liquid.dat"), 0);
    ASSERT_EQ(phase_table.model_name[2].view(), " QUAS ");
    const int f = phase_table.first_constituent[2];
    // Six different values, so a wrong slot shows up as a wrong number: offset 4 holds pair (1,3),
    // and asking for (3,1) must give 0.5.
    for (int k = 0; k < 6; ++k) reported_results.pair_fraction[f + k] = 0.1 * (k + 1);
    std::int32_t p = 1;  // no gas phase: the liquid is the caller's phase 1
    std::int32_t info = -1;
    const std::int32_t none = 0;
    const double expected[][3] = {{1, 1, 0.1}, {2, 2, 0.2}, {1, 2, 0.4}, {2, 1, 0.4}, {3, 1, 0.5}, {2, 3, 0.6}};
    for (const auto& e : expected) {
        std::int32_t a = static_cast<std::int32_t>(e[0]);
        std::int32_t b = static_cast<std::int32_t>(e[1]);
        // Reset for each pair, since (1,2) and (2,1) expect the same 0.4 and a leftover value
        // would match.
        double v = -1.0;
        DEVURI(&p, &a, &b, &none, &none, &v, &info);
        ASSERT_EQ(info, 0);
        // Not an exact comparison, because 0.1 * 6 is not the double nearest to 0.6.
        EXPECT_NEAR(v, e[2], 1e-15) << a << " " << b;
    }
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// Every result routine of this family in one table: 101 before TQINI, 104 before a data-file.
TEST(ResultRoutineFrame, RefusedBeforeInitialisationAndBeforeData)
{
    // Collects the codes in call order, so one vector comparison covers all five routines.
    auto call_all = [] {
        std::vector<std::int32_t> errors;
        std::int32_t info = 0;
        const std::int32_t one = 1;
        double v = 0.0;
        char name[30];
        TQGETR("A", 1, &one, &one, &v, &info);
        errors.push_back(info);
        TQGTLC(&one, &one, &one, &v, &info);
        errors.push_back(info);
        DEVURI(&one, &one, &one, &one, &one, &v, &info);
        errors.push_back(info);
        TQGDPC("G", 1, &one, &one, &v, &info);
        errors.push_back(info);
        TQFLOW(&one, &one, name, sizeof name, &v, &info);
        errors.push_back(info);
        return errors;
    };
    start_clean();
    EXPECT_EQ(call_all(), std::vector<std::int32_t>(5, 104));
    // start_clean leaves the library initialised, so the earlier stage has to be set by hand.
    interface_state.stage = qv::InterfaceStage::not_initialised;
    EXPECT_EQ(call_all(), std::vector<std::int32_t>(5, 101));
    // Puts the global stage back for tests that run later in the same process.
    start_clean();
}

}  // namespace
}  // namespace qv::testing
