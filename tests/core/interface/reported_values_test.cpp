// Every value a routine reports with INFO 0 is a number that holds the physics, or the call
// fails with a numbered error: fugacities of a real-fluid gas, an aqueous solvent outside the
// water model's liquid range, values that are no numbers where data enter and leave, one
// outcome per calculation, and the system density of phases without volume data.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"

namespace qv::testing {
namespace {

constexpr double kGasConstant = 8.31451;  // J/(mol K), the data-files' own
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::int32_t listed_calculation(ScratchDirectory& scratch, std::string* text)
{
    std::int32_t info = -1;
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    *text = listed(scratch.file("list.txt"), [&] { TQCEL(" ", 1, &zero, &zero, vals, &info); });
    return info;
}

// The last number on the last listing line that starts with `label` (after its leading blank):
// the phase block comes after the incoming amounts.
double listed_value(const std::string& text, const std::string& label)
{
    double v = kNaN;
    for (const std::string& line : split_lines(text)) {
        if (line.rfind(" " + label + " ", 0) != 0) continue;
        std::istringstream in(line.substr(line.find_last_of(' ') + 1));
        in >> v;
    }
    return v;
}

std::int32_t read_info(const std::string& option, std::int32_t indexp, std::int32_t indexc)
{
    double v[64] = {};
    std::int32_t info = 0;
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, v, &info);
    return info;
}

// --- Fugacities of a real-fluid gas -------------------------------------------------------------

// fluid_nitrogen.dat: N2, ideal below 5000 bar in the real-fluid model, with monatomic N, an ideal
// gas of the same phase; G(N2) = 0, G(N) = 10000 J/mol. With 2 mol N the equilibrium
// N2 = 2 N gives K = exp(-20000/RT) = P x^2 / (1 - x), x the fraction of N, and the fugacities are
// (1 - x) P and x P, in bar. They were P times too large.
struct FugacityCase {
    double t;  // K
    double p;  // bar
};

class IdealFluidFugacity : public ::testing::TestWithParam<FugacityCase> {};

TEST_P(IdealFluidFugacity, IsTheFractionTimesThePressure)
{
    const FugacityCase& c = GetParam();
    const double k = std::exp(-20000.0 / (kGasConstant * c.t));
    const double x = (-k + std::sqrt(k * k + 4.0 * c.p * k)) / (2.0 * c.p);
    load_state({"", "fluid_nitrogen.dat", c.t, c.p, {2.0}});
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate({2.0}, c.t);
    EXPECT_NEAR(result("A", 1, 2) / result("A", 1, 0), x, 1e-7 * x);
    EXPECT_NEAR(result("AC", 1, 1), (1.0 - x) * c.p, 1e-7 * c.p);
    EXPECT_NEAR(result("AC", 1, 2), x * c.p, 1e-7 * x * c.p);

    ScratchDirectory scratch;
    std::string text;
    ASSERT_EQ(listed_calculation(scratch, &text), 0);
    EXPECT_NEAR(listed_value(text, "N2"), (1.0 - x) * c.p, 1e-4 * c.p) << text;
    EXPECT_NEAR(listed_value(text, "N"), x * c.p, 1e-4 * x * c.p) << text;
}

INSTANTIATE_TEST_SUITE_P(States, IdealFluidFugacity,
                         ::testing::Values(FugacityCase{1000.0, 1.0}, FugacityCase{1000.0, 10.0},
                                           FugacityCase{1500.0, 100.0}, FugacityCase{800.0, 1000.0}));

// Pure CO2 at 1000 K and 100 bar: an independent equation of state gives a fugacity coefficient
// of 1.0208; the model's is within a few percent of it, never 100 times it.
TEST(RealFluidFugacity, CarbonDioxideNearItsIndependentValue)
{
    load_state({"", "fluid_carbon_oxides.dat", 1000.0, 100.0, {1.0, 2.0}});
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate({1.0, 2.0}, 1000.0);
    const double x = result("A", 1, 1) / result("A", 1, 0);
    EXPECT_GT(x, 0.999);
    const double phi = result("AC", 1, 1) / (x * 100.0);
    EXPECT_GT(phi, 1.0);
    EXPECT_LT(phi, 1.05);
}

// The volume of a real-fluid mixture is dG/dP of the equilibrium (at a minimum of G over the
// amounts, dG/dP is the volume at the amounts held): the pure fluids' volumes and the pressure
// term of their pair mixing energy, which the pure volumes weight. Checked against a central
// difference of G from calculations at P +- dP, for mixtures of two and three fluids, beside
// graphite or alone, from dense CO2 with O2 to supercritical water with CO2, and water below
// its critical point on either side of saturation, where its term is damped. An aqueous phase's
// Debye-Hueckel slope follows the pressure through liquid water's density, whose formula above
// some 600 K below saturation nears its pole and kink: the slope changes by a factor of 50 over a
// condensed phase's step of 10 bar or P / 2, which once reported 5 times dG/dP or its double.
// Past the formula's kink the phase is out of its range (SaltWaterRange above).
struct FluidVolumeCase {
    FileState state;
};

class FluidMixtureVolume : public ::testing::TestWithParam<FluidVolumeCase> {};

void PrintTo(const FluidVolumeCase& c, std::ostream* os)
{
    *os << c.state.label;
}

TEST_P(FluidMixtureVolume, IsThePressureDerivativeOfG)
{
    const FileState& s = GetParam().state;
    const double dp = 1e-3 * s.p;
    double g[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        load_state({s.label, s.file, s.t, i == 0 ? s.p - dp : s.p + dp, s.amounts});
        ASSERT_EQ(calculate(), 0);
        g[i] = result("G");
    }
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())));
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double v = result("V");
    const double derivative = 0.01 * (g[1] - g[0]) / (2.0 * dp);  // J/bar to dm3
    EXPECT_NEAR(v, derivative, 2e-5 * std::fabs(derivative));
    // The gas phase's volume against the same, less the condensed phases' (their own molar
    // volumes, which the data-files leave at 0 here).
    EXPECT_NEAR(result("V", 1, 0), v, 1e-12 * std::fabs(v));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(States, FluidMixtureVolume, ::testing::Values(
    FluidVolumeCase{{"water_co2_700K_200bar", "fluid_water_lime.dat", 700.0, 200.0, {0.0, 0.5, 0.5}}},
    FluidVolumeCase{{"water_co2_1000K_2kbar", "fluid_water_lime.dat", 1000.0, 2000.0, {0.0, 0.3, 0.7}}},
    FluidVolumeCase{{"water_co2_1200K_1kbar", "fluid_water_lime.dat", 1200.0, 1000.0, {0.0, 0.8, 0.2}}},
    FluidVolumeCase{{"water_liquid_side_600K_150bar", "fluid_water_lime.dat", 600.0, 150.0, {0.0, 0.0, 1.0}}},
    FluidVolumeCase{{"water_co2_liquid_side_600K_150bar", "fluid_water_lime.dat", 600.0, 150.0, {0.0, 0.2, 0.8}}},
    FluidVolumeCase{{"water_liquid_side_296K_51bar", "fluid_water_lime.dat", 295.6, 51.2, {0.0, 0.0, 1.0}}},
    FluidVolumeCase{{"water_vapour_side_293K_17mbar", "fluid_water_lime.dat", 293.44, 0.0168, {0.0, 0.0, 1.0}}},
    FluidVolumeCase{{"water_co2_vapour_side_460K_10bar", "fluid_water_lime.dat", 460.0, 10.0, {0.0, 0.1, 0.9}}},
    FluidVolumeCase{{"co2_o2_255K_77bar", "fluid_carbon_oxides.dat", 255.0, 77.0, {1.0, 3.0}}},
    FluidVolumeCase{{"co_co2_graphite_1000K_50bar", "fluid_carbon_oxides.dat", 1000.0, 50.0, {3.0, 2.0}}},
    FluidVolumeCase{{"aqueous_salt_605K_57bar", "aqueous_salt_saturation.dat", 605.03, 57.2, {1.0, 0.05, 0.05}}},
    FluidVolumeCase{{"aqueous_salt_500K_10bar", "aqueous_salt_saturation.dat", 500.0, 10.0, {1.0, 0.1, 0.1}}}),
    [](const ::testing::TestParamInfo<FluidVolumeCase>& info) { return info.param.state.label; });
// clang-format on

// --- An aqueous solvent outside the water model's liquid range ------------------------------------

// aqueous_water.dat, the aqueous phase alone: 55.5 mol H2O, 0.5 mol Na and Cl. Where the model has
// liquid water the volume is that of a liquid (steam tables: liquid density above the critical
// 322 g/dm3, below about 1000 g/dm3 at these temperatures, so V of 999.8 g of water between 0.9
// and 3.1 dm3); where it has none (1 bar above about 600 K, 300 bar at 800 K, where steam-table
// water has 0.10 g/cm3) the calculation fails with 714, which names the limit. It once reported a negative
// volume at 630 K and the vapour root at 640 K with INFO 0.
struct SolventCase {
    const char* id;
    double t;  // K
    double p;  // bar
    bool liquid;
};

class AqueousSolventRange : public ::testing::TestWithParam<SolventCase> {};

TEST_P(AqueousSolventRange, LiquidVolumeOrANumberedError)
{
    const SolventCase& c = GetParam();
    const std::vector<double> amounts = {55.5, 0.5, 0.5};
    load_state({"", "aqueous_water.dat", c.t, c.p, amounts});
    const std::int32_t info = calculate();
    if (!c.liquid) {
        EXPECT_EQ(info, 714);
        EXPECT_EQ(read_info("A", -1, 0), 517);
        return;
    }
    ASSERT_EQ(info, 0);
    expect_general_certificate(amounts, c.t);
    const double v = result("V");
    EXPECT_GT(v, 0.9);
    EXPECT_LT(v, 55.5 * 18.0153 / 322.0);
}

INSTANTIATE_TEST_SUITE_P(
    States, AqueousSolventRange,
    ::testing::Values(SolventCase{"room", 298.15, 1.0, true}, SolventCase{"superheated_metastable", 550.0, 1.0, true},
                      SolventCase{"above_spinodal", 620.0, 1.0, false}, SolventCase{"negative_volume_once", 630.0, 1.0, false},
                      SolventCase{"vapour_root_once", 640.0, 1.0, false}, SolventCase{"compressed", 640.0, 500.0, true},
                      SolventCase{"dense_supercritical", 700.0, 1000.0, true},
                      SolventCase{"steam", 800.0, 300.0, false}),
    [](const ::testing::TestParamInfo<SolventCase>& info) { return info.param.id; });

// Beyond the liquid limit (1 bar, 640 K) the aqueous phase is left out whatever it holds: water
// alone, or water and one ion nothing else takes, names the limit too, not a reactant amount
// (704).
TEST(AqueousWithoutLiquidWater, AnyAmountsNameTheLimit)
{
    for (const std::vector<double>& amounts :
         {std::vector<double>{55.5, 0.0, 0.0}, std::vector<double>{55.5, 0.5, 0.0}, std::vector<double>{55.5, 0.0, 0.5}}) {
        load_state({"", "aqueous_water.dat", 640.0, 1.0, amounts});
        EXPECT_EQ(calculate(), 714) << amounts[1] << " " << amounts[2];
    }
}

// aqueous_salt_saturation.dat: salt water whose Debye-Hueckel slope follows T and P through the
// liquid-water volume of the 1967 formulation's subregion 1. Where that formula has no liquid
// (its square root's argument below 0 from some 597 K below saturation, its y below 0 from some
// 704 K) the phase is left out, and water, which no other phase holds, names the limit with 714.
// Steam tables agree that these states hold no liquid: each pressure lies below water's
// saturation pressure at its temperature (137 bar at 610 K, 152 bar at 617 K, 172 bar at 626 K,
// 203 bar at 640 K) or the temperature above the critical 647 K. The slope had reached 1.3 to
// 9.3 there, past b = 1.2 of the Pitzer term, and with INFO 0 the calculations returned states
// 0.3 to 37 RT/mol above the salt water at a thousandth of its solvent (626K_34bar, 627K_19bar
// and 785K_53bar were rows of the volume table below). Inside the formula's range the
// calculation stands and passes the certificate.
struct SaltWaterCase {
    const char* id;
    double t;  // K
    double p;  // bar
    std::vector<double> amounts;
    bool liquid;
};

class SaltWaterRange : public ::testing::TestWithParam<SaltWaterCase> {};

TEST_P(SaltWaterRange, AStateInsideTheSlopesRangeOrTheLimitsNumber)
{
    const SaltWaterCase& c = GetParam();
    load_state({c.id, "aqueous_salt_saturation.dat", c.t, c.p, c.amounts});
    const std::int32_t info = calculate();
    if (!c.liquid) {
        EXPECT_EQ(info, 714);
        EXPECT_EQ(read_info("A", -1, 0), 517);
        return;
    }
    ASSERT_EQ(info, 0);
    expect_general_certificate(c.amounts, c.t);
    EXPECT_GT(result("A", phase_index("AQUEOUS"), 0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    States, SaltWaterRange,
    ::testing::Values(
        SaltWaterCase{"room", 298.15, 1.0, {55.5, 0.5, 0.5}, true},
        SaltWaterCase{"superheated_metastable", 590.0, 1.0, {55.5, 0.5, 0.5}, true},
        SaltWaterCase{"compressed_near_the_kink", 600.0, 250.0, {55.5, 0.5, 0.5}, true},
        SaltWaterCase{"low_pressure_610K", 610.52, 1.536, {0.64133320189860687, 0.35866679810139313, 0.35866679810139313}, false},
        SaltWaterCase{"below_saturation_617K", 617.32, 84.43, {55.5, 0.5, 0.5}, false},
        SaltWaterCase{"626K_34bar", 625.894076, 33.6338, {1.0051794519955433, 1.36993636017128, 1.3727496998687607}, false},
        SaltWaterCase{"627K_19bar", 627.156561, 18.9265, {0.70883984672913392, 0.87313327733206769, 0.78189144451675385}, false},
        SaltWaterCase{"640K_150bar", 640.0, 150.0, {55.5, 0.5, 0.5}, false},
        SaltWaterCase{"785K_53bar", 784.9, 52.8, {1.0, 0.2, 0.2}, false}),
    [](const ::testing::TestParamInfo<SaltWaterCase>& info) { return info.param.id; });

// The volume is dG/dP of the model. Between 600 and 785 K the solvent's volume changes fast with
// the pressure near water's critical point, and below it the liquid ends at its spinodal a few
// bar below the state; a 10 bar difference reported V up to 5 % off there, and where its lower
// point found no liquid, a volume of another sign. The reference: continuations at P + h and
// P + 2h (h = 1e-5 P, on the liquid's side), second order in h.
struct VolumeCase {
    const char* id;
    double t;  // K
    double p;  // bar
    std::vector<double> amounts;
};

class AqueousVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(AqueousVolume, IsThePressureDerivativeOfG)
{
    const VolumeCase& c = GetParam();
    load_state({"", "aqueous_water.dat", c.t, c.p, c.amounts});
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(c.amounts, c.t);
    const double v = result("V");
    const double g0 = result("G");
    const double h = 1e-5 * c.p;
    double g[2] = {};
    for (int k = 1; k <= 2; ++k) {
        ASSERT_EQ(set_condition("P", 0, 0, c.p + k * h), 0);
        ASSERT_EQ(calculate(true), 0) << k;
        g[k - 1] = result("G");
    }
    // J/bar in dm3: 1 J/bar = 1e-2 dm3.
    const double dg_dp = (4.0 * g[0] - 3.0 * g0 - g[1]) / (2.0 * h) * 1e-2;
    EXPECT_NEAR(v, dg_dp, 1e-4 * std::fabs(dg_dp) + 1e-5) << c.t << " K " << c.p << " bar";
}

INSTANTIATE_TEST_SUITE_P(
    States, AqueousVolume,
    ::testing::Values(
        VolumeCase{"near_saturation_610K", 610.0, 150.0, {55.5, 0.5, 0.5}},
        VolumeCase{"subcritical_640K", 640.0, 250.0, {55.5, 0.5, 0.5}},
        VolumeCase{"critical_pressure_660K", 660.0, 300.0, {55.5, 0.5, 0.5}},
        VolumeCase{"supercritical_700K", 700.0, 500.0, {55.5, 0.5, 0.5}},
        VolumeCase{"supercritical_740K", 740.0, 800.0, {55.5, 0.5, 0.5}},
        VolumeCase{"dense_785K", 785.0, 1000.0, {55.5, 0.5, 0.5}},
        VolumeCase{"superheated_611K", 610.995221, 89.1772, {0.48135936157997383, 0.44408884432397611, 1.5090096638820509}},
        VolumeCase{"next_to_spinodal_600K", 600.306232, 23.7779, {0.31607946468079606, 0.88881355167298293, 0.1134138564212768}}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return info.param.id; });

// Liquid water at low pressure: its volume falls smoothly with the pressure. The solvent's
// density is solved to 1e-12 of itself, which leaves its G off by some 2e-8 bar times V; steps of
// 1e-3 P turned that into a scatter of 1e-3 in V below 1 bar, and a given volume taken from a
// calculation there found no pressure (711).
TEST(AqueousVolume, FallsSmoothlyWithPressureInTheLiquid)
{
    const std::vector<double> amounts = {55.5, 0.0, 0.0};
    double last = 0.0;
    double last_p = 0.0;
    for (const double p : {0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 5.0}) {
        load_state({"", "aqueous_water.dat", 280.58, p, amounts});
        ASSERT_EQ(calculate(), 0) << p;
        expect_general_certificate(amounts, 280.58);
        const double v = result("V");
        // Water near 281 K: about 5e-5 of its volume per bar.
        if (last > 0.0) {
            EXPECT_LT(v, last) << p;
            EXPECT_GT(v, last * (1.0 - 1e-4 * (p - last_p))) << p;
        }
        last = v;
        last_p = p;
    }
}

// A listing names the phase it left out.
TEST(AqueousSolventRange, ListingNotesThePhaseLeftOut)
{
    ScratchDirectory scratch;
    load_state({"", "aqueous_argon_gas.dat", 640.0, 1.0, {0.6, 0.7}});
    std::string text;
    ASSERT_EQ(listed_calculation(scratch, &text), 0);
    expect_general_certificate({0.6, 0.7}, 640.0);
    EXPECT_NE(text.find("AQUEOUS is deleted where water is not liquid"), std::string::npos) << text;
    EXPECT_EQ(result("A", phase_index("AQUEOUS")), 0.0);
}

// --- Values that are no numbers ------------------------------------------------------------------

std::int32_t change_data(std::int32_t item, std::int32_t i2, std::int32_t i3, std::int32_t i4, std::int32_t p,
                         double value)
{
    std::int32_t info = 0;
    TQCDAT(&item, &i2, &i3, &i4, &p, &value, &info);
    return info;
}

double enthalpy_298(std::int32_t p, std::int32_t c)
{
    const std::int32_t r = 1;
    std::int32_t n = 0;
    double v[16] = {};
    std::int32_t info = 0;
    TQGDAT(&p, &c, "H", 1, &r, &n, v, &info);
    EXPECT_EQ(info, 0);
    return v[0];
}

// TQCDAT refuses a value that is no number with 1027 and changes nothing; H298 of CO and the
// stoichiometry TQSTPC returns stay as they were.
TEST(NoNumbers, ConstituentDataRefusesThem)
{
    load("cho_gas_graphite.dat");
    const double before = enthalpy_298(1, 1);
    for (const double value : {kNaN, kInfinity, -kInfinity}) {
        EXPECT_EQ(change_data(1, 0, 0, 1, 1, value), 1027);
        EXPECT_EQ(change_data(16, 0, 1, 1, 1, value), 1027);
    }
    EXPECT_EQ(enthalpy_298(1, 1), before);
    const std::int32_t p = 1;
    const std::int32_t c = 1;
    double stoichiometry[3] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTPC(&p, &c, stoichiometry, &mass, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(stoichiometry[0], 1.0);
    EXPECT_EQ(stoichiometry[2], 1.0);
}

TEST(NoNumbers, NamedFunctionsAndSumsRefuseThem)
{
    load("function_sums_liquid.dat");
    std::int32_t f = 2;
    std::int32_t c = 1;
    std::int32_t r = 0;
    std::int32_t x = 0;
    double value = kNaN;
    std::int32_t info = 0;
    TQCFCT(&f, &c, "H", 1, &r, &x, &value, &info);
    EXPECT_EQ(info, 1027);
    value = -1500.0;
    TQCFCT(&f, &c, "H", 1, &r, &x, &value, &info);
    EXPECT_EQ(info, 0);
    std::int32_t p = 1;
    std::int32_t term = 1;
    value = kInfinity;
    TQCSUM(&p, &c, "G", 1, &term, &value, &info);
    EXPECT_EQ(info, 1027);
}

// A range that ends at a temperature that is not positive is refused by the reader (110, as
// any faulty record): TQGDAT once returned no number from it.
TEST(NoNumbers, ReaderRefusesARangeEndingBelowZeroKelvin)
{
    ScratchDirectory scratch;
    const Lines lines = lines_of("cho_gas_graphite.dat");
    for (const char* end : {"-5000.0", "0.0"}) {
        SCOPED_TRACE(end);
        const std::string path = scratch.file("edited.dat");
        {
            std::ofstream out(path);
            out << joined(edited(lines, {"6000.0 -110530.0 -197.660 0.000 0.0 0.0 0.0"},
                                 {std::string(end) + " -110530.0 -197.660 0.000 0.0 0.0 0.0"}));
        }
        start_clean();
        EXPECT_EQ(read_file(path, false), 110);
    }
}

// Data at the edge of the double range (H298 of CO at 1e308): the property of a stream of CO is
// no number, and TQSTXP says so with 610 instead of returning it.
TEST(NoNumbers, StreamPropertyOfDataAtTheEdge)
{
    load("cho_gas_graphite.dat");
    ASSERT_EQ(change_data(1, 0, 0, 1, 1, 1e308), 0);
    const double vals[2] = {1000.0, 1.0};
    std::int32_t info = 0;
    TQSTTP("S1", 2, vals, &info);
    ASSERT_EQ(info, 0);
    std::int32_t p = 1;
    std::int32_t c = 1;
    double amount = 2.0;
    TQSTCA("S1", 2, &p, &c, &amount, &info);
    ASSERT_EQ(info, 0);
    for (const char* option : {"H", "G", "CP"}) {
        double v = -7.0;
        TQSTXP("S1", 2, option, 1, &v, &info);
        if (info == 0) {
            EXPECT_TRUE(std::isfinite(v)) << option;
        } else {
            EXPECT_EQ(info, 610) << option;
            EXPECT_EQ(v, -7.0) << option;
        }
    }
}

// --- One outcome per calculation -----------------------------------------------------------------

// cho_gas_graphite.dat with H298 of CO at 1e308: the plain calculation answers as the listed one,
// which forms the properties at once, and a property read later does not withdraw it.
TEST(OneOutcome, PlainCalculationAnswersAsTheListedOne)
{
    for (const double t : {600.0, 1000.0, 1800.0}) {
        SCOPED_TRACE(t);
        const FileState s{"", "cho_gas_graphite.dat", t, 1.0, {1.0, 1.0, 1.0}};
        load_state(s);
        ASSERT_EQ(change_data(1, 0, 0, 1, 1, 1e308), 0);
        ScratchDirectory scratch;
        std::string text;
        const std::int32_t listed_info = listed_calculation(scratch, &text);

        load_state(s);
        ASSERT_EQ(change_data(1, 0, 0, 1, 1, 1e308), 0);
        const std::int32_t plain_info = calculate();
        EXPECT_EQ(plain_info, listed_info);
        const std::int32_t amounts = read_info("A", -1, 0);
        const std::int32_t enthalpy = read_info("H", 0, 0);
        EXPECT_EQ(read_info("A", -1, 0), amounts);
        if (plain_info == 0) EXPECT_EQ(enthalpy, 0);
    }
}

// --- The system density line ---------------------------------------------------------------------

// aqueous_salt_saturation.dat with 1 kg water: no constituent has volume data, and only the
// Debye-Hueckel pressure term gives the phase a volume (about 5e-5 dm3): no density is listed or
// returned, where 857.95 g/cm3 was.
TEST(SystemDensity, NotFromAnExcessVolumeAlone)
{
    ScratchDirectory scratch;
    load_state({"", "aqueous_salt_saturation.dat", 298.15, 1.0, {55.508, 0.1, 0.1}});
    std::string text;
    ASSERT_EQ(listed_calculation(scratch, &text), 0);
    expect_general_certificate({55.508, 0.1, 0.1}, 298.15);
    EXPECT_EQ(text.find("System density"), std::string::npos) << text;
    EXPECT_EQ(read_info("DY", 0, 0), 610);
}

// A gas whose volume its model gives: the density is the mass over n R T / P, n = 2 / (2 - x)
// from the closed form of fluid_nitrogen.dat at 1000 K and 10 bar.
TEST(SystemDensity, OfAnIdealGasIsMassOverNRTOverP)
{
    const double t = 1000.0;
    const double p = 10.0;
    const double k = std::exp(-20000.0 / (kGasConstant * t));
    const double x = (-k + std::sqrt(k * k + 4.0 * p * k)) / (2.0 * p);
    const double volume = 2.0 / (2.0 - x) * kGasConstant * t / (100.0 * p);  // dm3
    const double density = 2.0 * 14.007 / (1000.0 * volume);                 // g/cm3
    ScratchDirectory scratch;
    load_state({"", "fluid_nitrogen.dat", t, p, {2.0}});
    std::string text;
    ASSERT_EQ(listed_calculation(scratch, &text), 0);
    EXPECT_NEAR(result("DY"), density, 1e-6 * density);
    EXPECT_NE(text.find("System density"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::testing
