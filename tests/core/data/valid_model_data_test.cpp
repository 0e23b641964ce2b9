// Valid model data that the reader once refused are read from files and evaluate to the Gibbs
// energies worked out by hand, or to those of an equivalent parameter of another form.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "setup/calculation_control.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/evaluate_given_phase_composition.hpp"

namespace {

using qv::testing::edited;
using qv::testing::Lines;
using qv::testing::lines_of;

constexpr double kR = 8.31451;
constexpr double kT = 1000.0;

// Reads the lines as a data-file and gives the core the state of T = 1000 K, P = 1 bar.
void read_at_1000(const Lines& lines)
{
    qv::testing::ScratchDirectory scratch;
    const std::string path = scratch.file("model.dat");
    std::ofstream(path) << qv::testing::joined(lines);
    qv::testing::read_at(path, kT);
}

// Molar G/RT of phase p holding the given amounts of its constituents, from its first on.
double molar_gibbs(int p, std::initializer_list<double> amounts)
{
    int j = qv::phase_table.first_constituent[p];
    double total = 0.0;
    for (double n : amounts) {
        qv::equilibrium_results.mole_fraction[j++] = n;
        total += n;
    }
    qv::equilibrium_results.phase_driving_force[p] = total;
    qv::evaluate_given_phase_composition(p);
    return qv::partial_properties.phase_molar_property(p, qv::kPropertyG);
}

// G/RT of a liquid of pure liquids with G = 0: ideal mixing and the excess term.
double ideal(double xa, double xb) { return xa * std::log(xa) + xb * std::log(xb); }

// x_A L m (1 - (1 - x_B)^(m - 1)) with the exponent m = 3, larger than the two constituents.
TEST(ValidModelData, HochExponentAboveTheConstituentCount)
{
    read_at_1000(lines_of("hoch_liquid.dat"));
    const int p = qv::system_counts.first_phase;
    const double l = -20000.0 / (kR * kT);
    for (double xa : {0.2, 0.7}) {
        const double xb = 1.0 - xa;
        const double excess = xa * l * 3.0 * (1.0 - std::pow(1.0 - xb, 2.0));
        EXPECT_NEAR(molar_gibbs(p, {xa, xb}), ideal(xa, xb) + excess, 1e-10) << xa;
    }
}

// Two cations of charge 1 on one anion: the pair term with exponents 2 and 1 and the power term
// with the same cation exponents both give L x_A^2 x_B; the anion's fraction is 1, so its
// exponents, negative or above the count of sublattice constituents, change nothing.
TEST(ValidModelData, PairFractionExponentsAreAnyIntegers)
{
    const double l = -20000.0 / (kR * kT);
    const Lines pair = lines_of("pair_fraction_salt.dat");
    const Lines power = edited(pair, {"3", "1 2 2 1 0 3 -20000.0 0.0"}, {"4", "1 2 3 3 2 1 -1 5 -20000.0 0.0"});
    for (const Lines& file : {pair, power}) {
        read_at_1000(file);
        const int p = qv::system_counts.first_phase;
        for (double xa : {0.25, 0.6}) {
            const double xb = 1.0 - xa;
            EXPECT_NEAR(molar_gibbs(p, {xa, xb}), ideal(xa, xb) + l * xa * xa * xb, 1e-10) << xa;
        }
    }
}

// A species pair (A, B) of sublattice 1 holds the overall fractions a1 y_A and a1 y_B with the
// site number a1 = 1/3: with 9 L it gives the binary L y_A y_B of the same two constituents.
TEST(ValidModelData, SpeciesPairEqualsTheBinaryOfItsSpecies)
{
    const Lines base = lines_of("sublattices.dat");
    const Lines coded = edited(edited(base, {"0 0", "0 0"}, {"0 5", "7 9"}), {"3", "1 2 3 1", "-700.0 0.0"},
                               {"3", "1 2 3 1", "-700.0 0.0", "2", "0 5 1", "-90000.0 0.0"});
    const Lines binary = edited(edited(base, {"0 0", "0 0"}, {"0 5", "7 9"}), {"3", "1 2 3 1", "-700.0 0.0"},
                                {"3", "1 2 3 1", "-700.0 0.0", "2", "1 2 1", "-10000.0 0.0"});
    double g[3] = {};
    int k = 0;
    for (const Lines& file : {base, coded, binary}) {
        read_at_1000(file);
        int p = 0;
        for (int q = qv::system_counts.first_phase; q <= qv::system_counts.mixture_phase_count; ++q) {
            if (qv::phase_table.model_name[q].view() == " SUBS ") p = q;
        }
        ASSERT_GT(p, 0);
        g[k++] = molar_gibbs(p, {0.1, 0.2, 0.3, 0.4});
    }
    EXPECT_NEAR(g[1], g[2], 1e-10);
    EXPECT_GT(std::fabs(g[1] - g[0]), 1e-3);
}

}  // namespace
