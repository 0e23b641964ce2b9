// Compositions on a face of what the phases can hold: a compound's own composition, a join
// between salts, a single mixture phase at one of its end members, a component with amount 0.
// The equilibrium exists there and its G is the limit of the calculations beside the face: each
// case must converge, give the G of the calculation moved 1e-9 into the feasible side, and pass
// the certificate with the component potentials it reports, including every phase (present or
// absent) at compositions sampled over its constituents, each calculated with that phase alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::kCertificatePotential;
using testing::kCertificateR;
using testing::result;
using testing::set_condition;

// The neighbour is moved by this share of the limiting amount (or raised from 0 by it, in mol).
constexpr double kNeighbourShift = 1e-9;
// G on the face against its neighbour's, relative.
constexpr double kLimitTolerance = 1e-7;
// Potentials on a face with a free direction against the neighbour's, in RT. Along that direction
// they fall as 2 RT ln of the distance from the face, and at 1e-9 the minimiser resolves the
// traces that fix them to about 1 RT (its balance is of that order): the step path moved them by
// 40 RT.
constexpr double kFreeDirectionRT = 1.5;

struct DegenerateCase {
    const char* id;
    const char* file;
    double t;  // K
    double p;  // bar
    std::vector<double> amounts;        // mol of each system component
    std::vector<std::string> entered;   // the phases left entered; empty: all of them
    std::vector<std::string> components;  // TQCSC names; empty: the data-file's
    int limiting;                       // 1-based component moved for the neighbour
    // With a component at 0 whose raising alone leaves what the phases can hold: the 1-based
    // component moved inwards with it (0: none needed; -1: none serves, the potentials of the
    // other components depending on the direction the corner is approached from).
    int companion = 0;
    // Whether the phases fix only combinations of the potentials there, one direction being held
    // by traces the face takes to zero: the potentials must be the neighbour's, not only its G.
    bool free_direction = false;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.id; }

std::string phase_name(std::int32_t p)
{
    char name[29] = {};
    std::int32_t info = 0;
    TQGNP(&p, name, 28, &info);
    std::string s(name, 28);
    s.erase(s.find_last_not_of(" \0", std::string::npos, 2) + 1);
    return s;
}

void change_components(const std::vector<std::string>& names)
{
    if (names.empty()) return;
    std::string fields;
    for (const std::string& n : names) fields += n + std::string(28 - n.size(), ' ');
    std::int32_t info = 0;
    TQCSC(fields.data(), 28, &info);
    ASSERT_EQ(info, 0);
}

void eliminate_all_but(const std::vector<std::string>& entered)
{
    if (entered.empty()) return;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        if (std::find(entered.begin(), entered.end(), phase_name(p)) != entered.end()) continue;
        std::int32_t info = 0;
        TQCSP(&p, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0) << p;
    }
}

void set_up(const DegenerateCase& c, const std::vector<std::string>& entered, const std::vector<double>& amounts)
{
    testing::load(c.file);
    change_components(c.components);
    eliminate_all_but(entered);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, c.p), 0);
    testing::set_incoming_amounts(amounts);
}

std::vector<double> neighbour_amounts(const DegenerateCase& c)
{
    std::vector<double> b = c.amounts;
    double& moved = b[static_cast<std::size_t>(c.limiting - 1)];
    moved = moved != 0.0 ? moved * (1.0 - kNeighbourShift) : kNeighbourShift;
    return b;
}

// Compositions over phase p's constituents: each alone and each pair in equal parts (up to four
// constituents; beyond, each mixed 3:1 with all the others together, a point beside each end
// member inside the phase), and all together.
std::vector<std::vector<double>> sampled_compositions(std::int32_t p, std::size_t components)
{
    constexpr std::size_t kFacesUpTo = 4;
    std::vector<std::vector<double>> rows;
    for (std::int32_t c = 1; c <= testing::constituent_count(p); ++c) rows.push_back(testing::constituent_stoichiometry(p, c, components));
    std::vector<double> all(components, 0.0);
    for (const std::vector<double>& r : rows) {
        for (std::size_t k = 0; k < components; ++k) all[k] += r[k];
    }
    std::vector<std::vector<double>> samples;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.size() > kFacesUpTo) {
            std::vector<double> beside(components, 0.0);
            for (std::size_t k = 0; k < components; ++k) beside[k] = 3.0 * rows[i][k] + all[k];
            samples.push_back(beside);
            continue;
        }
        samples.push_back(rows[i]);
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            std::vector<double> pair(components, 0.0);
            for (std::size_t k = 0; k < components; ++k) pair[k] = rows[i][k] + rows[j][k];
            samples.push_back(pair);
        }
    }
    if (rows.size() > 2) samples.push_back(all);
    return samples;
}

// No phase lies below the plane of the potentials mu: each pure phase from its molar G, each
// mixture phase at the sampled compositions from an equilibrium of that phase alone (at a
// composition it cannot hold the calculation fails, and the sample is passed over).
void expect_no_phase_below(const DegenerateCase& c, const std::vector<double>& mu)
{
    const std::size_t n = mu.size();
    const double rt = kCertificateR * c.t;
    testing::load(c.file);
    change_components(c.components);
    std::vector<std::string> names;
    std::vector<std::vector<std::vector<double>>> samples;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        const std::string name = phase_name(p);
        if (!c.entered.empty() && std::find(c.entered.begin(), c.entered.end(), name) == c.entered.end()) continue;
        names.push_back(name);
        samples.push_back(sampled_compositions(p, n));
    }
    int checked = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const std::vector<double>& b : samples[i]) {
            set_up(c, {names[i]}, b);
            if (calculate() != 0) continue;
            double plane = 0.0;
            double total = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                plane += b[k] * mu[k];
                total += std::fabs(b[k]);
            }
            EXPECT_GE(result("G"), plane - kCertificatePotential * rt * total) << names[i] << " at a sampled composition";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

class DegenerateComposition : public ::testing::TestWithParam<DegenerateCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DegenerateComposition, ConvergesToTheLimitOfItsNeighboursWithPotentialsThatFit)
{
    const DegenerateCase& c = GetParam();
    set_up(c, c.entered, neighbour_amounts(c));
    ASSERT_EQ(calculate(), 0) << "the neighbour beside the face";
    const double g_limit = result("G");
    const std::vector<double> mu_limit = testing::component_potentials(static_cast<int>(c.amounts.size()));

    set_up(c, c.entered, c.amounts);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("G"), g_limit, kLimitTolerance * std::fabs(g_limit));
    testing::expect_general_certificate(c.amounts, c.t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(c.amounts.size()));
    for (double m : mu) ASSERT_TRUE(std::isfinite(m));
    if (c.free_direction) {
        const double rt = kCertificateR * c.t;
        for (std::size_t k = 0; k < mu.size(); ++k) EXPECT_NEAR(mu[k], mu_limit[k], kFreeDirectionRT * rt) << "component " << k + 1;
    }
    expect_no_phase_below(c, mu);
}

// The potential of a component with amount 0 is the limit the calculations approach as it comes
// in: the one of the neighbours with every such component raised by a share of the sum of the
// amounts (and where that alone leaves what the phases hold, the companion moved ten times as far
// inwards). A limit that falls as RT ln of the amount has no finite value: the potential must lie
// between those of the neighbours raised by 1e-9 and by 1e-13, within a share of RT.
constexpr double kAbsentRaises[] = {1e-9, 1e-13};
constexpr double kCompanionFactor = 10.0;
constexpr double kAbsentLimitRT = 0.05;

std::vector<double> absent_neighbour_amounts(const DegenerateCase& c, double raise)
{
    double sum = 0.0;
    for (double b : c.amounts) sum += std::fabs(b);
    std::vector<double> b = c.amounts;
    for (double& a : b) a = a == 0.0 ? raise * sum : a;
    if (c.companion > 0) b[static_cast<std::size_t>(c.companion - 1)] *= 1.0 - kCompanionFactor * raise;
    return b;
}

class AbsentComponent : public DegenerateComposition {};

TEST_P(AbsentComponent, TakesThePotentialItsNeighboursApproach)
{
    const DegenerateCase& c = GetParam();
    const int n = static_cast<int>(c.amounts.size());
    std::vector<std::vector<double>> limits;
    for (double raise : kAbsentRaises) {
        set_up(c, c.entered, absent_neighbour_amounts(c, raise));
        ASSERT_EQ(calculate(), 0) << "the neighbour with the absent components raised by " << raise;
        limits.push_back(testing::component_potentials(n));
    }

    set_up(c, c.entered, c.amounts);
    ASSERT_EQ(calculate(), 0);
    const std::vector<double> mu = testing::component_potentials(n);
    const double rt = kCertificateR * c.t;
    for (int k = 0; k < n; ++k) {
        if (c.amounts[static_cast<std::size_t>(k)] != 0.0) continue;
        const double a = limits[0][static_cast<std::size_t>(k)];
        const double b = limits[1][static_cast<std::size_t>(k)];
        const double m = mu[static_cast<std::size_t>(k)];
        EXPECT_GE(m, std::min(a, b) - kAbsentLimitRT * rt) << "component " << k + 1;
        EXPECT_LE(m, std::max(a, b) + kAbsentLimitRT * rt) << "component " << k + 1;
        // Its activity follows it, as at the neighbour the closest.
        const double activity = result("AC", 0, k + 1);
        ASSERT_GT(activity, 0.0);
        set_up(c, c.entered, absent_neighbour_amounts(c, kAbsentRaises[1]));
        ASSERT_EQ(calculate(), 0);
        EXPECT_NEAR(std::log(activity / result("AC", 0, k + 1)), (m - b) / rt, 1e-6) << "component " << k + 1;
        set_up(c, c.entered, c.amounts);
        ASSERT_EQ(calculate(), 0);
    }
}

// The limiting component is the one whose amount moved by 1e-9 (towards zero, or up from zero)
// stays inside what the phases can hold.
const DegenerateCase kCases[] = {
    // The compound A2B3 alone, just below its melting.
    {"compound_1190K", "ionic_liquid_compounds.dat", 1190.0, 1.0, {2.0, 3.0}, {}, {}, 1},
    {"compound_1250K", "ionic_liquid_compounds.dat", 1250.0, 1.0, {2.0, 3.0}, {}, {}, 1},
    // The same compound beside a sublattice solid and nine more compounds, 5 to 70 K below its
    // melting (between 1265 and 1270 K, where the liquid takes its composition alone).
    {"compound_among_many_1200K", "ionic_liquid_many_compounds.dat", 1200.0, 1.0, {2.0, 3.0}, {}, {}, 1},
    {"compound_among_many_1230K", "ionic_liquid_many_compounds.dat", 1230.0, 1.0, {2.0, 3.0}, {}, {}, 1},
    {"compound_among_many_1260K", "ionic_liquid_many_compounds.dat", 1260.0, 1.0, {2.0, 3.0}, {}, {}, 1},
    // AB(s) alone, where the gas and the liquid lie close above the plane.
    {"compound_beside_gas", "oversaturating_conditions.dat", 1603.81, 0.7395, {0.915903, 0.915903}, {}, {}, 1},
    // Fe3O4 beside Ni: the O:Fe ratio of the oxide exactly.
    {"oxide_beside_metal", "continuation_fe_ni_o.dat", 800.0, 1.0, {0.6, 0.3, 0.8}, {}, {}, 3},
    // The NaCl-AlCl3 join: chloride exactly the cations' charge.
    {"salt_join_solids", "salt_join_quadruplets.dat", 800.0, 1.0, {1.0, 0.5, 2.5}, {}, {}, 3},
    {"salt_join_melt", "salt_join_quadruplets.dat", 1000.0, 1.0, {1.0, 0.5, 2.5}, {}, {}, 3},
    {"salt_join_gas", "salt_join_quadruplets.dat", 1200.0, 1.0, {1.0, 1.5, 5.5}, {}, {}, 3},
    // The same join in a melt that also holds the Al2 dimer and metal (on Va), with no metal
    // solid: over temperatures, pressures and Al/Na ratios.
    {"dimer_join_1000K_1bar_al_na_1", "salt_join_dimer_quadruplets.dat", 1000.0, 1.0, {1.0, 1.0, 4.0}, {}, {}, 3},
    {"dimer_join_1000K_1bar_al_na_2", "salt_join_dimer_quadruplets.dat", 1000.0, 1.0, {1.0, 2.0, 7.0}, {}, {}, 3},
    {"dimer_join_950K_10bar_al_na_half", "salt_join_dimer_quadruplets.dat", 950.0, 10.0, {1.0, 0.5, 2.5}, {}, {}, 3},
    {"dimer_join_1050K_10bar_al_na_1", "salt_join_dimer_quadruplets.dat", 1050.0, 10.0, {1.0, 1.0, 4.0}, {}, {}, 3},
    {"dimer_join_1100K_10bar_al_na_3", "salt_join_dimer_quadruplets.dat", 1100.0, 10.0, {1.0, 3.0, 10.0}, {}, {}, 3},
    // A quadruplet melt at a pure salt, with its solid and alone.
    {"melt_pure_salt", "three_cation_quadruplets.dat", 887.14, 1.0, {1.01816, 0.0, 1.01816}, {}, {}, 3},
    {"melt_alone_pure_salt", "three_cation_quadruplets.dat", 887.14, 1.0, {1.01816, 0.0, 1.01816}, {"MELT"}, {}, 3},
    // The melt on the AX-CY join (A = X), beside solid A. Along A - X the potentials have no
    // limit there, and the state on the face continued from its neighbour set its traces on a
    // plane of their own, 1.5 to 4.7 RT from the neighbour's: AY was reported off the plane.
    {"melt_ax_cy_join_250K", "three_cation_quadruplets.dat", 250.0, 69.4033, {0.41319444444444431, 0.17013888888888884, 0.41319444444444431}, {}, {}, 1},
    {"melt_ax_cy_join_261K", "three_cation_quadruplets.dat", 261.298699, 69.4033, {0.41319444444444431, 0.17013888888888884, 0.41319444444444431}, {}, {}, 1},
    {"melt_ax_cy_join_275K", "three_cation_quadruplets.dat", 275.0, 69.4033, {0.41319444444444431, 0.17013888888888884, 0.41319444444444431}, {}, {}, 1},
    {"melt_ax_cy_join_ax_rich", "three_cation_quadruplets.dat", 261.298699, 69.4033, {0.9, 0.1, 0.9}, {}, {}, 1},
    // The gas alone at C:O = 1:1.
    {"gas_alone_co_800K", "cho_gas_graphite.dat", 800.0, 1.0, {1.0, 0.0, 1.0}, {"GAS"}, {}, 1},
    {"gas_alone_co_1500K", "cho_gas_graphite.dat", 1500.0, 1.0, {1.0, 0.0, 1.0}, {"GAS"}, {}, 1},
    // C:O = 1:1 without H, and C and H without O, beside graphite.
    {"co_without_hydrogen", "cho_gas_graphite.dat", 1000.0, 1.0, {1.0, 0.0, 1.0}, {}, {}, 2},
    {"ch_without_oxygen", "cho_gas_graphite.dat", 1000.0, 1.0, {1.0, 1.0, 0.0}, {}, {}, 3},
    // The spinel alone at Ni:O = 1:1.
    {"spinel_alone_nio", "sublattices.dat", 1000.0, 1.0, {0.0, 1.0, 1.0}, {"SPINEL"}, {}, 3},
    // (No defect compound without A: its phase ends at the edges of its defect range, so pure B
    // lies outside what the phases of defect_compound.dat can hold.)
    // No S, and O exactly 1.5 Fe: the fully oxidised face too.
    {"melt_without_sulfur", "quadruplet_liquid.dat", 1801.35, 6.1016, {0.60536, 0.90804, 0.0}, {}, {}, 2, -1},
    // The oxysulfide melt alone on the FeO-FeS join: no Fe3+, one anion per iron exactly. The melt
    // fixes only Fe + O and Fe + S there; Fe - O - S is held by Fe3+ traces alone.
    {"melt_alone_ferrous_join", "quadruplet_liquid.dat", 1675.3531709275958, 16.20295814368391, {2.0, 0.5, 1.5}, {"OXYSULFIDE"}, {}, 1, 0, true},
    {"melt_alone_ferrous_join_low_p", "quadruplet_liquid.dat", 1570.7466384199265, 0.00254229403717761, {2.0 / 3.0, 1.0 / 6.0, 0.5}, {"OXYSULFIDE"}, {}, 1, 0, true},
    // The ionic liquid alone at O = 2 Si: the phases fix only Si + 2 O.
    {"ionic_liquid_silica_line", "ionic_liquid.dat", 1859.0973, 0.54202, {0.1066047, 0.8762659, 1.7525318}, {}, {}, 2},
    // Components changed to Fe(s) and Fe3O4(s), the first with a negative total: Fe 0.123669,
    // O 0.775022, beyond Fe3O4 towards the gas.
    {"changed_components_negative_total", "iron_oxides.dat", 1019.57, 1.0, {-0.457597, 0.193755}, {}, {"Fe(s)", "Fe3O4(s)"}, 1},
};

// On the melt's AX-CY join the potentials along the join are slopes of G: moving the amounts by
// h times AX (A + X) or CY (A + B + X) keeps them on the join, and the central difference of G
// must equal that salt's row times the reported potentials.
TEST(AxCyJoin, ReportedPotentialsAreTheSlopesOfGAlongTheJoin)
{
    constexpr double kStep = 1e-4;        // mol
    constexpr double kSlopeRT = 1e-3;     // the difference's rounding and curvature, in RT
    const std::vector<double> b = {0.41319444444444431, 0.17013888888888884, 0.41319444444444431};
    const std::vector<std::vector<double>> rows = {{1.0, 0.0, 1.0}, {1.0, 1.0, 1.0}};
    for (double t : {250.0, 261.298699, 275.0}) {
        const DegenerateCase c{"join", "three_cation_quadruplets.dat", t, 69.4033, b, {}, {}, 1};
        set_up(c, {}, b);
        ASSERT_EQ(calculate(), 0) << t;
        const std::vector<double> mu = testing::component_potentials(3);
        for (const std::vector<double>& v : rows) {
            double g[2] = {};
            for (int side = 0; side < 2; ++side) {
                std::vector<double> moved = b;
                for (std::size_t k = 0; k < 3; ++k) moved[k] += (side == 0 ? kStep : -kStep) * v[k];
                set_up(c, {}, moved);
                ASSERT_EQ(calculate(), 0) << t;
                g[side] = result("G");
            }
            double field = 0.0;
            for (std::size_t k = 0; k < 3; ++k) field += v[k] * mu[k];
            EXPECT_NEAR((g[0] - g[1]) / (2.0 * kStep), field, kSlopeRT * kCertificateR * t) << t << " K, row " << v[1];
        }
    }
}

// In components changed to compounds the incoming amounts of one may be negative: the equilibrium
// is the one of the same amounts in the data-file's components, and so are the potentials of the
// elements they give (mu(Fe) = mu(Fe(s)), mu(O) = (mu(Fe3O4(s)) - 3 mu(Fe(s))) / 4).
TEST(ChangedComponents, ANegativeTotalGivesTheEquilibriumOfTheElements)
{
    const double fe = -0.457597;
    const double magnetite = 0.193755;
    const DegenerateCase elements{"elements", "iron_oxides.dat", 1019.57, 1.0, {fe + 3.0 * magnetite, 4.0 * magnetite}, {}, {}, 1};
    const DegenerateCase changed{"changed", "iron_oxides.dat", 1019.57, 1.0, {fe, magnetite}, {}, {"Fe(s)", "Fe3O4(s)"}, 1};
    set_up(elements, {}, elements.amounts);
    ASSERT_EQ(calculate(), 0);
    const double g = result("G");
    const std::vector<double> mu = testing::component_potentials(2);
    set_up(changed, {}, changed.amounts);
    ASSERT_EQ(calculate(), 0);
    const double rt = kCertificateR * elements.t;
    EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g));
    const std::vector<double> compounds = testing::component_potentials(2);
    EXPECT_NEAR(compounds[0], mu[0], kCertificatePotential * rt);
    EXPECT_NEAR((compounds[1] - 3.0 * compounds[0]) / 4.0, mu[1], kCertificatePotential * rt);
    testing::expect_general_certificate(changed.amounts, changed.t);
}

// Amounts that one compound alone holds, where no phase takes a little more of any of its
// components: no neighbour of the face converges, and the phases fix the components' potentials
// only in the compound's combination, so none of them is reported (606). The state is the
// compound alone at G = n g(T) from its coefficients; the certificate is read on its composition:
// mass balance, G = n times its molar G, every other phase absent at activity at most 1 and, alone
// at the same amounts, holding them at no lower G (or not at all). Off the compound's ratio the
// amounts have no equilibrium.
struct CompoundAloneCase {
    const char* id;
    const char* file;
    double t;  // K
    std::vector<double> amounts;
    const char* compound;  // the pure phase that holds them; nullptr: none does (705)
    double moles = 0.0;
    std::vector<double> g;  // a, b, c of g = a + b T + c T ln T, J/mol
};

void PrintTo(const CompoundAloneCase& c, std::ostream* os) { *os << c.id; }

const CompoundAloneCase kCompoundAloneCases[] = {
    {"salt_without_water", "aqueous_water.dat", 331.05, {0.0, 1.0, 1.0}, "NaCl", 1.0, {-410000.0, 70.0, -50.0}},
    {"lime_without_iron", "cell_slag.dat", 2359.79, {1.0, 0.0, 1.0}, "CaO(s)", 1.0, {-635000.0, 100.0, -50.0}},
    {"lime_twice_cooler", "cell_slag.dat", 1500.0, {2.0, 0.0, 2.0}, "CaO(s)", 2.0, {-635000.0, 100.0, -50.0}},
    {"lime_with_more_oxygen", "cell_slag.dat", 1500.0, {1.0, 0.0, 1.2}, nullptr, 0.0, {}},
    {"salt_with_more_sodium", "aqueous_water.dat", 331.05, {0.0, 1.5, 1.0}, nullptr, 0.0, {}},
    {"the_only_phase", "proportional_rows.dat", 1000.0, {1.0, 1.0}, "AB(s)", 1.0, {-1000.0, 0.0, 0.0}},
    {"the_only_phase_off_its_ratio", "proportional_rows.dat", 1000.0, {1.0, 2.0}, nullptr, 0.0, {}},
};

void set_up_alone(const CompoundAloneCase& c, const std::string& only)
{
    testing::load(c.file);
    if (!only.empty()) eliminate_all_but({only});
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    testing::set_incoming_amounts(c.amounts);
}

class CompoundAlone : public ::testing::TestWithParam<CompoundAloneCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(CompoundAlone, HoldsTheAmountsWithTheSplitOfItsPotentialsOpen)
{
    const CompoundAloneCase& c = GetParam();
    set_up_alone(c, "");
    if (c.compound == nullptr) {
        EXPECT_EQ(calculate(), 705);
        return;
    }
    ASSERT_EQ(calculate(), 0);
    const std::int32_t holder = testing::phase_index(c.compound);
    const double molar = c.g[0] + c.g[1] * c.t + c.g[2] * c.t * std::log(c.t);
    const double g = result("G");
    EXPECT_NEAR(g, c.moles * molar, 1e-9 * std::fabs(g));
    EXPECT_NEAR(result("A", holder), c.moles, 1e-9 * c.moles);
    EXPECT_NEAR(result("GM", holder, 1), molar, 1e-9 * std::fabs(molar));

    const std::size_t n = c.amounts.size();
    std::vector<double> balance(n, 0.0);
    std::vector<std::string> others;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        for (std::int32_t k = 1; k <= testing::constituent_count(p); ++k) {
            const std::vector<double> b = testing::constituent_stoichiometry(p, k, n);
            const double amount = result("A", p, k);
            for (std::size_t m = 0; m < n; ++m) balance[m] += amount * b[m];
        }
        if (p == holder) continue;
        EXPECT_EQ(result("A", p), 0.0) << phase_name(p);
        EXPECT_LE(result("AC", p), 1.0 + testing::kCertificateActivity) << phase_name(p);
        others.push_back(phase_name(p));
    }
    for (std::size_t m = 0; m < n; ++m) EXPECT_NEAR(balance[m], c.amounts[m], testing::kCertificateMass) << "component " << m + 1;
    for (std::int32_t m = 1; m <= static_cast<std::int32_t>(n); ++m) {
        if (c.amounts[static_cast<std::size_t>(m - 1)] == 0.0) continue;
        double mu = 0.0;
        std::int32_t info = 0;
        const std::int32_t system = 0;
        TQGETR("MU", 2, &system, &m, &mu, &info);
        EXPECT_EQ(info, 606) << "component " << m;
    }
    // Continued to amounts on the same face, the merged rows kept: G in proportion.
    std::vector<double> more = c.amounts;
    for (double& b : more) b *= 1.5;
    testing::set_incoming_amounts(more);
    ASSERT_EQ(calculate(true), 0);
    EXPECT_NEAR(result("G"), 1.5 * g, 1e-9 * std::fabs(g));
    EXPECT_NEAR(result("A", holder), 1.5 * c.moles, 1e-9 * c.moles);

    const double rt = kCertificateR * c.t;
    double total = 0.0;
    for (double b : c.amounts) total += b;
    for (const std::string& other : others) {
        set_up_alone(c, other);
        if (calculate() != 0) continue;  // amounts that phase cannot hold
        EXPECT_GE(result("G"), g - kCertificatePotential * rt * total) << other << " alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, CompoundAlone, ::testing::ValuesIn(kCompoundAloneCases),
                         [](const ::testing::TestParamInfo<CompoundAloneCase>& info) { return std::string(info.param.id); });

// The same face held by one constituent of a mixture phase, beside a component of amount 0 whose
// potential the minimiser keeps: SiO2 alone in the ionic liquid without Ca. The potentials of Si
// and O are fixed only in SiO2's combination, so none is reported (606), where before they came
// out as the undetermined marker, -172.7 RT each, with G = sum b mu off by 3.4 MJ. G is that of
// SiO2 in the data-file, -900000 + 150 T - 30 T ln T J/mol.
TEST(CompoundAloneInAMixture, ReportsNoPotentialOfItsComponents)
{
    for (const double t : {300.0, 1000.0, 2500.0}) {
        testing::load("ionic_liquid.dat");
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
        testing::set_incoming_amounts({0.0, 1.0, 2.0});
        ASSERT_EQ(calculate(), 0) << t;
        const double g = -900000.0 + 150.0 * t - 30.0 * t * std::log(t);
        EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g)) << t;
        const std::int32_t liquid = testing::phase_index("IONIC_LIQ");
        EXPECT_NEAR(result("A", liquid, 3), 1.0, 1e-12) << t;
        for (std::int32_t m = 1; m <= 3; ++m) {
            double mu = 0.0;
            std::int32_t info = 0;
            const std::int32_t system = 0;
            TQGETR("MU", 2, &system, &m, &mu, &info);
            EXPECT_EQ(info, 606) << "component " << m << " at " << t << " K";
        }
    }
}

std::string case_id(const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.id; }

std::vector<DegenerateCase> cases_with_an_absent_component()
{
    std::vector<DegenerateCase> found;
    for (const DegenerateCase& c : kCases) {
        if (c.companion >= 0 && std::find(c.amounts.begin(), c.amounts.end(), 0.0) != c.amounts.end()) found.push_back(c);
    }
    return found;
}

INSTANTIATE_TEST_SUITE_P(Faces, DegenerateComposition, ::testing::ValuesIn(kCases), case_id);
INSTANTIATE_TEST_SUITE_P(Faces, AbsentComponent, ::testing::ValuesIn(cases_with_an_absent_component()), case_id);

}  // namespace
}  // namespace qv

