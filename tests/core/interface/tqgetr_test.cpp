// TQGETR on a hand-set result state: selections, user units and the refusals.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/loaded_system.hpp"
#include "support/result_state_fixture.hpp"
#include "setup/conditions.hpp"
#include "messages/message_buffer.hpp"
#include "support/messages.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv::testing {
namespace {

constexpr double kRel = 1e-12;
// C 12.011 and O 15.9994 g/mol.
constexpr double kGasMass = 0.5 * 31.9988 + 1.5 * 28.0104 + 44.0098;  // 102.0248 g
// 24.022 g, which together with the gas makes 126.0468 g for the whole system.
constexpr double kGraphiteMass = 2.0 * 12.011;

class TqgetrTest : public ResultStateTest {
protected:
    // The indexes are taken by value so that their addresses can be handed on. On a refusal *val
    // keeps what the caller put there, which the refusal tests rely on.
    std::int32_t get(const char* option, std::int32_t indexp, std::int32_t indexc, double* val)
    {
        std::int32_t info = -1;
        const std::string text = option;
        TQGETR(text.data(), static_cast<std::int64_t>(text.size()), &indexp, &indexc, val, &info);
        return info;
    }
    // Has room for one number only, so the option and indexes must not select a list.
    double value(const char* option, std::int32_t indexp, std::int32_t indexc)
    {
        double v = -999.0;
        const std::int32_t info = get(option, indexp, indexc, &v);
        EXPECT_EQ(info, 0) << option << " " << indexp << " " << indexc;
        return v;
    }
    // The buffer is longer than any list asked for here, and element n must still hold the filler
    // after the call. This catches a list that runs past its end, and n must stay below 53.
    std::vector<double> values(const char* option, std::int32_t indexp, std::int32_t indexc, int n)
    {
        std::vector<double> v(53, -999.0);
        EXPECT_EQ(get(option, indexp, indexc, v.data()), 0) << option;
        EXPECT_EQ(v[static_cast<std::size_t>(n)], -999.0) << "written past the selection";
        v.resize(static_cast<std::size_t>(n));
        return v;
    }
    static void set_unit(const char* quantity, const char* unit)
    {
        std::int32_t info = 0;
        const std::string q = quantity;
        const std::string u = unit;
        TQCSU(q.data(), static_cast<std::int64_t>(q.size()), u.data(), static_cast<std::int64_t>(u.size()), &info);
        // A failed ASSERT leaves only this helper, and the calling test goes on with the old unit.
        ASSERT_EQ(info, 0);
    }
};

void expect_values(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Must be fatal, because the loop indexes both vectors by the size of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The tolerance is relative. The tiny added term keeps it above zero when the expected
        // value is 0.
        EXPECT_NEAR(actual[i], expected[i], std::fabs(expected[i]) * kRel + 1e-300) << i;
    }
}

TEST_F(TqgetrTest, StateVariablesInUserUnits)
{
    EXPECT_EQ(value("P", 0, 0), 2.0);
    set_unit("PRESSURE", "atm");
    EXPECT_NEAR(value("P", 0, 0), 2.0 / 1.01325, kRel);
    set_unit("TEMPERATURE", "C");
    // The state is at 1000 K, and 1000 - 273.15 = 726.85.
    EXPECT_NEAR(value("T", 0, 0), 726.85, 1e-10);
    set_unit("VOLUME", "cm3");
    // Volumes are in dm3 by default, hence the factor 1000 to cm3.
    EXPECT_NEAR(value("VT", 0, 0), kRT * 0.0120013 * 1000.0, kRT * 1e-9);
}

TEST_F(TqgetrTest, AmountsBySelectionInMolAndGram)
{
    EXPECT_NEAR(value("A", 0, 0), 5.0, kRel);
    EXPECT_NEAR(value("A", 1, 0), 3.0, kRel);
    expect_values(values("A", 1, -1, 3), {0.5, 1.5, 1.0});
    expect_values(values("A", 0, -1, 2), {4.5, 4.5});  // C: 1.5 + 1 + 2; O: 1 + 1.5 + 2
    set_unit("AMOUNT", "gram");
    EXPECT_NEAR(value("A", 0, 0), kGasMass + kGraphiteMass, 1e-10);  // the total mass
    EXPECT_NEAR(value("A", 1, 2), 1.5 * 28.0104, 1e-10);
    // A negative INDEXP with INDEXC 0 lists the phases. The third one is not present and still
    // gets its entry, 0.
    expect_values(values("A", -1, 0, 3), {kGasMass, kGraphiteMass, 0.0});
    // 4.5 mol of C over both phases weigh 54.0495 g.
    EXPECT_NEAR(value("A", 0, 1), 4.5 * 12.011, 1e-10);
    EXPECT_NEAR(value("A", 2, 5), kGraphiteMass, 1e-10);  // a pure phase ignores INDEXC
}

TEST_F(TqgetrTest, IncomingAmountsFromTheConditions)
{
    condition_list.condition_count = 2;
    condition_list.slot[1] = kCO;
    // Both streams bring CO, so the constituent total is 3 + 1 = 4. The same 4 mol of CO carry 4
    // mol of O, the value asked for with INDEXP 0 and INDEXC 2.
    condition_list.slot[2] = kCO;  // a second stream adds to the same slot
    stream_table.incoming_amount[1] = 3.0;
    stream_table.incoming_amount[2] = 1.0;
    EXPECT_EQ(value("IA", 1, 2), 4.0);
    EXPECT_EQ(value("IA", 1, 1), 0.0);
    EXPECT_EQ(value("IA", 0, 2), 4.0);
    double v = 0.0;
    // With INDEXC 0 the request is refused for the system, for one phase and for the list of
    // phases alike.
    EXPECT_EQ(get("IA", 0, 0, &v), 601);
    EXPECT_EQ(get("IA", 1, 0, &v), 601);
    EXPECT_EQ(get("IA", -1, 0, &v), 601);
}

TEST_F(TqgetrTest, FractionsOfSystemComponents)
{
    expect_values(values("X", 0, -1, 2), {0.5, 0.5});
    // The gas holds 2.5 mol of C and 4.5 mol of O, so the fractions are 2.5/7 = 5/14 and 4.5/7 =
    // 9/14.
    expect_values(values("XP", 1, -1, 2), {5.0 / 14.0, 9.0 / 14.0});
    EXPECT_EQ(value("XP", 2, 1), 1.0);
    EXPECT_NEAR(value("AP", 1, 2), 4.5, kRel);
    EXPECT_EQ(value("XC", 1, 2), 0.5);
    set_unit("AMOUNT", "gram");
    // C and O are equal in moles, so the mass fraction reduces to 12.011 / (12.011 + 15.9994),
    // about 0.4288.
    EXPECT_NEAR(value("X", 0, 1), 12.011 / 28.0104, kRel);  // a mass fraction now
    // CO makes up 42.0156 g of the 102.0248 g of gas.
    EXPECT_NEAR(value("XC", 1, 2), 0.4118175188777631, kRel);
    EXPECT_NEAR(value("AP", 2, 1), kGraphiteMass, 1e-10);
}

TEST_F(TqgetrTest, ExtensivePropertiesTotalAndMolar)
{
    EXPECT_NEAR(value("H", 0, 0), kRT * -7.85, kRT * 1e-12);
    EXPECT_NEAR(value("G", 2, 1), 2.0 * kRT * -3.0, kRT * 1e-12);
    // The list gives each constituent's share, its amount times its molar value, not the molar
    // values themselves.
    expect_values(values("CP", 1, -1, 3), {0.5 * kRT * 4.0e-3, 1.5 * kRT * 3.5e-3, kRT * 5.0e-3});
    EXPECT_NEAR(value("HM", 1, 0), kRT * -2.65, kRT * 1e-12);
    // -31.5 is the sum over the components, 4.5 * -3 + 4.5 * -4, and it is divided by the 5 mol of
    // the system.
    EXPECT_NEAR(value("GM", 0, 0), kRT * -31.5 / 5.0, kRT * 1e-12);
    set_unit("ENERGY", "cal");
    EXPECT_NEAR(value("H", 0, 0), kRT * -7.85 / 4.184, kRT * 1e-12);
    set_unit("AMOUNT", "gram");
    // With gram chosen, the molar keywords are given per gram: the value per mole in cal is
    // divided by 12.011 g/mol.
    EXPECT_NEAR(value("GM", 2, 1), kRT * -3.0 / 4.184 / 12.011, kRT * 1e-12);
    // About 34.008 g/mol, the mean molar mass of the gas.
    const double gas_grams_per_mole = kGasMass / 3.0;
    EXPECT_NEAR(value("HM", 1, 0), kRT * -2.65 / 4.184 / gas_grams_per_mole, kRT * 1e-12);
}

TEST_F(TqgetrTest, PotentialsAndActivities)
{
    EXPECT_NEAR(value("MU", 1, 2), kRT * -0.5, kRT * kRel);
    // The activity of a gas constituent is multiplied by the pressure: 0.6065 * 2 bar gives
    // 1.2131.
    EXPECT_NEAR(value("AC", 1, 2), std::exp(-0.5) * 2.0, kRel);  // fugacity in bar
    EXPECT_EQ(value("AC", 2, 1), 1.0);
    EXPECT_EQ(value("MU", 1, 0), 0.0);
    // Component potentials fixed by the phases present: mu_C/RT = -3, mu_O/RT = -4.
    expect_values(values("MU", 0, -1, 2), {kRT * -3.0, kRT * -4.0});
    // A component's activity is exp(mu/RT) without the pressure factor that gas constituents get.
    EXPECT_NEAR(value("AC", 0, 2), std::exp(-4.0), 1e-15);
    set_unit("PRESSURE", "atm");
    set_unit("ENERGY", "cal");
    EXPECT_NEAR(value("AC", 1, 2), std::exp(-0.5) * 2.0 / 1.01325, kRel);
    EXPECT_NEAR(value("MU", 1, 2), kRT * -0.5 / 4.184, kRT * kRel);
}

TEST_F(TqgetrTest, PhaseActivityZeroGivesZeroPotential)
{
    // The logarithm of zero is minus infinity, so this case has to be answered with 0 instead of
    // RT ln a.
    reported_results.phase_activity[1] = 0.0;
    EXPECT_EQ(value("MU", 1, 0), 0.0);
    EXPECT_EQ(value("AC", 1, 0), 0.0);
    reported_results.phase_activity[1] = 0.5;
    EXPECT_NEAR(value("MU", 1, 0), kRT * std::log(0.5), kRT * kRel);
}

TEST_F(TqgetrTest, DensitiesAndExtendedProperties)
{
    // The factor 1e-3 turns grams into kilograms, so the density is in kg per dm3.
    EXPECT_NEAR(value("DY", 1, 0), kGasMass * 1e-3 / (kRT * 0.012), 1e-15);
    EXPECT_NEAR(value("DY", 0, 0), (kGasMass + kGraphiteMass) * 1e-3 / (kRT * 0.0120013), 1e-15);
    // The stored value is per mole: 20 times the 3 mol of gas gives 60.
    reported_results.phase_cv[1] = 20.0;
    EXPECT_NEAR(value("CV", 1, 0), 60.0, 1e-12);
    set_unit("ENERGY", "cal");
    EXPECT_NEAR(value("CV", 1, 0), 60.0 / 4.184, 1e-12);
}

TEST_F(TqgetrTest, PhAndEhOfAnAqueousPhase)
{
    // PH and EH depend on the phase model. With the fixture's own model EH for this phase is
    // refused with 1007, and with this one it gets as far as 609.
    loaded_system.phase_table.model_name[1].assign(" IDWZ ");
    reported_results.phase_ph[1] = 7.0;
    EXPECT_EQ(value("PH", 1, 0), 7.0);
    double v = 0.0;
    EXPECT_EQ(get("EH", 1, 0, &v), 609);
}

TEST_F(TqgetrTest, MagneticPropertiesInUserUnits)
{
    // The sign is dropped before the unit conversion: 300 K becomes 26.85 C, whereas converting
    // -300 first would give -573.15.
    reported_results.phase_curie_temperature[1] = -300.0;  // antiferromagnetic
    reported_results.phase_magnetic_moment[1] = 0.7;
    EXPECT_EQ(value("CN", 1, 0), 300.0);
    EXPECT_EQ(value("MM", 1, 0), 0.7);
    set_unit("TEMPERATURE", "C");
    EXPECT_NEAR(value("CN", 1, 0), 26.85, 1e-10);
}

TEST_F(TqgetrTest, RefusalsLeaveTheValueUnwritten)
{
    struct Case {
        const char* option;
        std::int32_t indexp, indexc, error;
    };
    // With both fractions of phase 1 at zero, XP for a valid component gives 605. INDEXC 0 still
    // gives 401, so a bad index is reported even then.
    reported_results.phase_component_fraction(1, 1) = 0.0;
    reported_results.phase_component_fraction(1, 2) = 0.0;
    // Three of the A rows tell the index errors apart: component 9 of 2 gives 401, phase 9 of 3
    // gives 402, and constituent 7 of the 3 in the gas gives 403.
    const Case cases[] = {
        {"MU", 0, 0, 602}, {"AC", 0, 0, 602}, {"H", 0, 1, 603}, {"CPM", -1, -1, 603},
        {"XP", 0, 1, 604}, {"AP", -1, 1, 604}, {"XP", 1, 1, 605}, {"XP", 1, 0, 401},
        {"X", 0, 3, 401},  {"A", 0, 9, 401},   {"A", 9, 0, 402},  {"A", 1, 7, 403},
        {"EH", 1, 0, 1007}, {"PH", 2, 0, 1007}, {"DY", 1, 1, 1022}, {"CN", 1, 2, 1022},
        {"DY", 3, 0, 610}, {"MM", 1, 0, 610},  {"CN", 2, 0, 610}, {"AT", 1, 1, 201},
        {"QQ", 0, 0, 201},
    };
    for (const Case& c : cases) {
        double v = -999.0;
        EXPECT_EQ(get(c.option, c.indexp, c.indexc, &v), c.error) << c.option << " " << c.indexp << " " << c.indexc;
        EXPECT_EQ(v, -999.0) << c.option;
    }
}

// What the public header promises a caller's buffer: one value, or one per phase, per constituent
// of the phase or per system component when an index selects every item, and never a value
// beyond; a refusal writes nothing. Every keyword over a grid of indexes, the most negative
// int among them (a wrapped index must not become a longer answer than its selection).
TEST_F(TqgetrTest, WritesWhatThePublicHeaderPromises)
{
    const char* const keywords[] = {"P",  "VT", "T",  "A",  "IA", "MU", "AC", "CP", "H",  "S",  "G",
                                    "V",  "CPM", "HM", "SM", "GM", "VM", "X",  "XP", "AP", "EH", "PH",
                                    "XC", "DY", "TX", "BM", "CV", "GR", "CN", "MM"};
    const std::int32_t most_negative = std::numeric_limits<std::int32_t>::min();
    // 3 is a valid phase but lies beyond the two components, so the grid includes refusals as well
    // as answers.
    const std::int32_t indexes[] = {most_negative, -2, -1, 0, 1, 2, 3};
    std::int32_t phases = 0;
    std::int32_t components = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    TQNOSC(&components, &info);
    ASSERT_EQ(phases, 3);
    ASSERT_EQ(components, 2);
    auto constituents_of = [](std::int32_t p) {
        std::int32_t n = 0;
        std::int32_t status = 0;
        TQNOPC(&p, &n, &status);
        return n;
    };
    // Gives the length of an accepted answer, so it may return a number for index pairs that the
    // call refuses. For example, A with (1, -1) gives the 3 gas constituents, (0, -1) the 2
    // components and (-1, 0) the 3 phases.
    auto promised = [&](const std::string& k, std::int32_t p, std::int32_t c) {
        if (k == "X") return c <= 0 ? components : 1;
        if (k == "XP" || k == "AP") return c < 0 ? components : 1;
        const bool selecting = k == "A" || k == "IA" || k == "MU" || k == "AC" || k.starts_with("C") ||
                               k == "H" || k == "S" || k == "G" || k == "V" || k.ends_with("M");
        // CN, CV and MM match the letter patterns above but give a single value, so they are taken
        // out here.
        if (!selecting || k == "CN" || k == "CV" || k == "MM") return 1;
        if (p > 0) return c < 0 ? constituents_of(p) : 1;
        if (c < 0) return components;
        return p < 0 && c == 0 ? phases : 1;
    };
    // The check for untouched elements is an exact comparison, so this must be a number that no
    // result can equal.
    constexpr double kUnwritten = -7.25e301;
    for (const char* keyword : keywords) {
        for (const std::int32_t p : indexes) {
            for (const std::int32_t c : indexes) {
                // Eight guard elements follow the 53, so a longer answer is caught inside the
                // vector.
                std::vector<double> v(53 + 8, kUnwritten);
                const std::int32_t error = get(keyword, p, c, v.data());
                int written = 0;
                for (int i = 0; i < static_cast<int>(v.size()); ++i) {
                    // Keeps the position after the last changed element, so a stray write far
                    // beyond the answer counts too.
                    if (v[static_cast<std::size_t>(i)] != kUnwritten) written = i + 1;
                }
                const int expected = error == 0 ? promised(keyword, p, c) : 0;
                EXPECT_EQ(written, expected) << keyword << " " << p << " " << c << " error " << error;
                EXPECT_LE(written, 53);
            }
        }
    }
}

TEST_F(TqgetrTest, NotCalculatedNamesThePhase)
{
    double v = 0.0;
    ASSERT_EQ(get("MM", 1, 0, &v), 610);
    const std::string text = kept_message();
    EXPECT_NE(text.find("The requested parameter is not calculated for"), std::string::npos) << text;
    EXPECT_NE(text.find("GAS"), std::string::npos) << text;
}

TEST_F(TqgetrTest, ExtensivePropertyNotCalculated)
{
    // A stored total of 1e75 marks a property that was not calculated, and entry 2 is the one
    // behind H.
    system_totals.reported[2] = 1e75;
    double v = 0.0;
    EXPECT_EQ(get("H", 0, 0, &v), 608);
}

TEST_F(TqgetrTest, ComponentPotentialsNeedAPhaseThatFixesThem)
{
    // With every constituent activity at zero, no phase is left to fix the component potentials.
    for (int j = 1; j <= 5; ++j) reported_results.activity[j] = 0.0;
    double v = 0.0;
    EXPECT_EQ(get("MU", 0, 1, &v), 606);
    interface_state.result_state = qv::ResultState::stream_properties_only;  // stream properties only
    EXPECT_EQ(get("AC", 0, 1, &v), 517);
    EXPECT_EQ(value("A", 1, 2), 1.5);  // everything else is answered
}

TEST_F(TqgetrTest, NoResultBeforeACalculation)
{
    interface_state.result_state = qv::ResultState::none_valid;
    double v = -999.0;
    // The four calls share v, so the single check after the loop covers all of them.
    for (const char* option : {"P", "A", "H", "DY"}) EXPECT_EQ(get(option, 0, 0, &v), 517) << option;
    EXPECT_EQ(v, -999.0);
}

}  // namespace
}  // namespace qv::testing
