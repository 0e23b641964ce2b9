// Chemical potentials of every built model family against the numerical derivative of the
// phase's total Gibbs energy, and the Gibbs-Duhem sum.
#include "data/loaded_system.hpp"
#include "models/solution_gibbs_energy.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/aqueous_fixture.hpp"
#include "support/model_fixture.hpp"
#include "support/quadruplet_melt.hpp"

namespace qv {
namespace {

using namespace qv::testing;

struct ModelCase {
    std::string id;
    double temperature;
    std::function<int()> build;  // returns the phase
    std::vector<double> amounts;
    // How amounts become a state; the ionic liquids count theirs per formula unit.
    std::function<PhaseValues(int, const std::vector<double>&)> evaluate = [](int p, const std::vector<double>& n) {
        return evaluate_phase(p, n);
    };
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.id; }

void set_gibbs(int p, std::initializer_list<double> g)
{
    int j = phase_table.first_constituent[p];
    for (double v : g) equilibrium_results.standard_potential[j++] = v;
}

void set_magnetic(int p, std::initializer_list<double> tc, std::initializer_list<double> beta, double af,
                  double structure)
{
    const int f = phase_table.first_constituent[p];
    int j = f;
    for (double v : tc) loaded_system.species_thermo_data.magnetic_critical_temperature[j++] = v;
    j = f;
    for (double v : beta) loaded_system.species_thermo_data.magnetic_moment[j++] = v;
    loaded_system.species_thermo_data.antiferromagnetic_factor[f] = af;
    loaded_system.species_thermo_data.structure_factor[f] = structure;
}

int ideal_phase()
{
    const int p = add_phase(" IDMX ", 3);
    set_gibbs(p, {-1.0, 0.5, 2.0});
    return p;
}

int redlich_kister_phase()
{
    const int p = add_phase(" RKMP ", 3);
    set_gibbs(p, {-1.0, 0.5, 2.0});
    add_parameter(p, 2, {1, 2}, {-2.0, 0.8, 0.3}, 3);
    add_parameter(p, 2, {1, 3}, {1.1, -0.4}, 3);
    add_parameter(p, 2, {2, 3}, {0.7}, 3);
    add_parameter(p, 3, {1, 2, 3}, {2.0, -1.0, 0.5}, 4);
    return p;
}

int quaternary_phase()
{
    const int p = add_phase(" RKMP ", 4);
    set_gibbs(p, {0.2, -0.3, 0.1, 0.0});
    add_parameter(p, 2, {1, 2}, {-1.5}, 3);
    add_parameter(p, 4, {1, 2, 3, 4}, {3.0}, 5);
    return p;
}

int additional_constituent_phase()
{
    const int p = add_phase(" RKMP ", 2, 1);
    set_gibbs(p, {-1.0, 0.4, 1.5});
    add_parameter(p, 2, {1, 2}, {-2.0, 0.5}, 3);
    return p;
}

int hoch_phase()
{
    const int p = add_phase(" HOCH ", 2);
    set_gibbs(p, {0.3, -0.6});
    add_parameter(p, 2, {1, 2, 3}, {-1.5});  // exponent 3 in the third integer
    return p;
}

int magnetic_phase()
{
    const int p = add_phase(" RKMPM", 3);
    set_gibbs(p, {-1.0, 0.5, 2.0});
    add_parameter(p, 2, {1, 2}, {-1.2, 0.4}, 3);
    set_magnetic(p, {1043.0, 633.0, 300.0}, {2.22, 0.6, 0.1}, 1.0 / 3.0, 0.4);
    add_magnetic_parameter(p, {1, 2}, {{-500.0, -0.5}, {200.0, 0.3}});
    add_magnetic_parameter(p, {1, 2, 3}, {{100.0, 0.1}, {-50.0, 0.2}, {30.0, -0.1}});
    return p;
}

int antiferromagnetic_phase()
{
    const int p = add_phase(" RKMPM", 2);
    set_gibbs(p, {0.1, -0.2});
    set_magnetic(p, {-300.0, -100.0}, {-1.5, -0.5}, 1.0 / 3.0, 0.28);
    add_magnetic_parameter(p, {1, 2}, {{-60.0, 0.2}});
    return p;
}

// (A,B,E)0.6 (C,D)0.4 with every kind of compound-energy term.
int sublattice_phase()
{
    const int p = add_phase(" SUBL ", 6);
    set_sublattices(p, {0.6, 0.4}, {3, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    set_members(f + 4, {3, 1});
    set_members(f + 5, {3, 2});
    set_gibbs(p, {-1.0, 0.3, 0.5, -0.7, 1.2, 0.1});
    add_parameter(p, 3, {1, 2, 4}, {-1.2, 0.4}, 3, {{1, 1}, {1, 2}, {2, 1}});
    add_parameter(p, 3, {1, 3, 5}, {0.8}, 3, {{1, 1}, {1, 3}, {2, 2}});
    add_parameter(p, 4, {1, 2, 3, 4}, {1.0, -0.5, 0.3}, 4, {{1, 1}, {1, 2}, {1, 3}, {2, 1}});
    add_parameter(p, 4, {1, 2, 4, 5}, {-0.9, 0.6}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    add_parameter(p, 2, {4, 5}, {0.5, 0.2}, 0, {{2, 1}, {2, 2}});
    add_parameter(p, 2, {1, 4}, {0.7}, -1, {{1, 1}, {2, 1}});
    return p;
}

int sublattice_magnetic_phase()
{
    const int p = add_phase(" SUBLM", 4);
    set_sublattices(p, {0.5, 0.5}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    set_gibbs(p, {-0.5, 0.2, 0.4, -0.1});
    set_magnetic(p, {1000.0, 800.0, 300.0, 100.0}, {2.0, 1.5, 0.5, 0.2}, 0.25, 0.28);
    add_parameter(p, 3, {1, 2, 4}, {-1.0}, 3, {{1, 1}, {1, 2}, {2, 2}});
    add_magnetic_parameter(p, {1, 2, 3}, {{-200.0, -0.3}, {100.0, 0.1}}, 3, {{1, 1}, {1, 2}, {2, 1}});
    return p;
}

// Weighted fractions with factors 1, 2 and 1.5; binary terms with exponents (fields 3, 4) and a
// ternary product (exponents in fields 4 to 6). Groups 1, 1, 1 make every third species Kohler.
int power_product_phase(std::initializer_list<int> groups)
{
    const int p = add_phase(" QKTO ", 3);
    const int f = phase_table.first_constituent[p];
    set_gibbs(p, {-0.4, 0.2, 0.9});
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    qv::loaded_system.species_table.charge[f + 2] = 1.5;
    int j = f;
    for (int g : groups) loaded_system.sublattice_table.sublattice_constituent_code(j++, 1) = g;
    add_parameter(p, 2, {1, 2, 1, 1}, {-2.0});
    add_parameter(p, 2, {1, 2, 2, 1}, {0.8});
    add_parameter(p, 2, {1, 3, 1, 2}, {1.1});
    add_parameter(p, 2, {2, 3, 1, 1}, {-0.6});
    add_parameter(p, 3, {1, 2, 3, 1, 1, 1}, {1.7});
    return p;
}

int kohler_phase() { return power_product_phase({1, 1, 1}); }

// Groups: constituent 3 sides with constituent 1 against 2 (Toop by groups); a neutral group 0.
int group_phase() { return power_product_phase({1, 2, 1}); }
int neutral_group_phase() { return power_product_phase({1, 2, 0}); }

// The designation of triple (1, 2, 3): Toop for (1, 2) towards 1, Muggianu for (1, 3), Kohler for (2, 3).
int designated_phase()
{
    const int p = power_product_phase({1, 1, 1});
    const int f = loaded_system.phase_table.first_constituent[p];
    auto& d = loaded_system.excess_parameter_data;
    d.first_designation[p] = 1;
    d.last_designation[p] = 1;
    d.designation_total = 1;
    for (int m = 1; m <= 3; ++m) d.designation_member(1, m) = f + m - 1;
    d.designation_text(1, 1).assign("T");
    d.designation_target(1, 1) = f;  // the third species goes with constituent 1
    d.designation_text(1, 2).assign("M");
    d.designation_text(1, 3).assign("K");
    return p;
}

// (A,B)(X,Y) on equivalent fractions with unit coordination: a pair term (A,B interpolated
// binary at X, exponents 2 and 1) and a power term L P_A P_B P_X^2 P_Y.
int ionic_phase()
{
    const int p = add_phase(" SUBK ", 4);
    set_sublattices(p, {1.0, 1.0}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    for (int j = f; j <= f + 3; ++j) {
        sublattice_sites.constituent_coordination(j, 1) = 1.0;
        sublattice_sites.constituent_coordination(j, 2) = 1.0;
    }
    set_gibbs(p, {-0.5, 0.2, 0.4, -0.1});
    add_parameter(p, 3, {1, 2, 2, 1, 0, 3}, {-1.4}, 0, {{1, 1}, {1, 2}, {1, 1}, {1, 1}, {1, 1}, {2, 1}});
    add_parameter(p, 4, {1, 2, 3, 4, 1, 1, 2, 1}, {2.5}, 0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    return p;
}

// The same phase as " SUBM" with unit charges and weights: equivalent fractions equal the site
// fractions and the constituent fractions follow their product.
int charge_weighted_phase()
{
    const int p = ionic_phase();
    loaded_system.phase_table.model_name[p].assign(" SUBM ");
    set_model_attributes(p);
    const int f = phase_table.first_constituent[p];
    for (int k = f; k <= f + 1; ++k) {
        sublattice_sites.sublattice_charge(k, 1) = 1.0;
        sublattice_sites.sublattice_charge(k, 2) = 1.0;
    }
    return p;
}

// (A,B)(X,Y) site-constrained liquid without the quasichemical correction: a binary between
// AX and BX on the constituents that share X.
int site_pair_phase()
{
    const int p = add_phase(" QUSL ", 4);
    set_sublattices(p, {1.0, 1.0}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {2, 1});
    set_members(f + 2, {1, 2});
    set_members(f + 3, {2, 2});
    for (int j = f; j <= f + 3; ++j) {
        sublattice_sites.constituent_coordination(j, 1) = 1.0;
        sublattice_sites.constituent_coordination(j, 2) = 1.0;
    }
    for (int k = f; k <= f + 1; ++k) {
        sublattice_sites.sublattice_charge(k, 1) = 1.0;
        sublattice_sites.sublattice_charge(k, 2) = 1.0;
    }
    set_gibbs(p, {-0.5, 0.2, 0.4, -0.1});
    add_parameter(p, 2, {1, 2, 1, 1}, {-1.3});
    return p;
}

// (A,B)0.6(A,B)0.4 with the species codes A = 0 and B = -1 on both sublattices: a series in the
// overall fractions of A and B, and a cross-sublattice product A:B carrying such a series.
int species_pair_phase()
{
    const int p = add_phase(" SUBL ", 4);
    set_sublattices(p, {0.6, 0.4}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    for (int s = 1; s <= 2; ++s) {
        loaded_system.sublattice_table.sublattice_constituent_code(f, s) = 0;
        loaded_system.sublattice_table.sublattice_constituent_code(f + 1, s) = -1;
    }
    set_gibbs(p, {-0.3, 0.6, 0.1, 0.2});
    add_parameter(p, 2, {0, -1}, {-1.1, 0.5, 0.2}, 0);
    add_parameter(p, 2, {1, 4}, {0.9, -0.7}, -1, {{1, 1}, {2, 2}});
    return p;
}

// (A,B)2(X,Va)1 in components A, B, X, with component terms on A (over A and B) and on X (over
// all three) besides a binary of A and B at X.
int component_term_phase(const char* model)
{
    loaded_system.system_counts.component_count = 3;
    const int p = add_phase(model, 4);
    set_sublattices(p, {2.0, 1.0}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    const double composition[4][3] = {{2.0, 0.0, 1.0}, {2.0, 0.0, 0.0}, {0.0, 2.0, 1.0}, {0.0, 2.0, 0.0}};
    for (int j = 0; j < 4; ++j) {
        for (int k = 1; k <= 3; ++k) loaded_system.derived_composition_data.model_composition(f + j, k) = composition[j][k - 1];
    }
    set_gibbs(p, {-0.8, 0.3, -0.2, 0.6});
    add_parameter(p, 1, {1}, {0.5, -0.3}, 0, {{1, 1}});
    add_parameter(p, 1, {3}, {0.2, -0.4, 0.6}, 0, {{2, 1}});
    add_parameter(p, 3, {1, 2, 3}, {-0.9}, 3, {{1, 1}, {1, 2}, {2, 1}});
    return p;
}

int substitutional_component_phase() { return component_term_phase(" SUBS "); }
int extended_component_phase() { return component_term_phase(" SUBE "); }

// The ionic phase with coordination numbers other than 1: the equivalent fractions weigh each
// constituent by its numbers.
int coordinated_ionic_phase()
{
    const int p = ionic_phase();
    const int f = phase_table.first_constituent[p];
    const double numbers[4][2] = {{2.0, 1.0}, {1.0, 1.5}, {3.0, 2.0}, {1.0, 3.0}};
    for (int j = 0; j < 4; ++j) {
        sublattice_sites.constituent_coordination(f + j, 1) = numbers[j][0];
        sublattice_sites.constituent_coordination(f + j, 2) = numbers[j][1];
    }
    return p;
}

// (A+, B2+)(X-, Y2-) with a binary of the cations at X, one of the anions at A and a reciprocal term.
int ionic_liquid_phase()
{
    const int p = add_ionic_liquid(false);
    set_gibbs(p, {-2.0, -3.5, -4.0, -6.5});
    add_parameter(p, 3, {1, 2, 3}, {-1.0, 0.4}, 3, {{1, 1}, {1, 2}, {2, 1}});
    add_parameter(p, 3, {3, 4, 1}, {0.6}, 3, {{2, 1}, {2, 2}, {1, 1}});
    add_parameter(p, 4, {1, 2, 3, 4}, {-0.8, 0.3}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    return p;
}

// (A+, B2+)(X-, Va): the cations' binary at the vacancy carries Q y_Va^2 (kind 7), besides the
// cations at X, the anion and vacancy at A and the reciprocal term.
int ionic_liquid_vacancy_phase()
{
    const int p = add_ionic_liquid(true);
    set_gibbs(p, {-2.0, -0.7, -4.0, 0.4});
    add_parameter(p, 3, {1, 2, 3}, {-1.0, 0.4}, 3, {{1, 1}, {1, 2}, {2, 1}});
    add_parameter(p, 3, {1, 2, 4}, {1.3, -0.5}, 7, {{1, 1}, {1, 2}, {2, 2}});
    add_parameter(p, 3, {3, 4, 1}, {0.6, 0.2}, 3, {{2, 1}, {2, 2}, {1, 1}});
    add_parameter(p, 4, {1, 2, 3, 4}, {-0.8, 0.3}, 5, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    return p;
}

// Cell model: CaO-like (1, 1), Fe2O3-like (2, 3) and SiO2-like (1, 2) constituents, with constant
// and composition-dependent formation (code 1) and interaction (code 2) coefficients.
int cell_phase(bool third)
{
    const int p =
        third ? add_cell_phase({{1.0, 1.0}, {2.0, 3.0}, {1.0, 2.0}}) : add_cell_phase({{1.0, 1.0}, {2.0, 3.0}});
    set_gibbs(p, {-1.0, 0.5, 0.2});
    add_parameter(p, 1, {1, 2, 0}, {-1.8});
    add_parameter(p, 1, {1, 2, 1}, {0.6});
    add_parameter(p, 2, {1, 2, 0}, {0.9});
    add_parameter(p, 2, {1, 2, 1}, {-0.4});
    if (third) {
        add_parameter(p, 1, {3, 1, 0}, {-2.5});  // named with the higher cation first
        add_parameter(p, 2, {1, 3, 1}, {0.7});
        add_parameter(p, 1, {2, 3, 0}, {1.2});
        add_parameter(p, 2, {2, 3, 0}, {-0.5});
        add_parameter(p, 1, {2, 3, 1}, {-0.8});
    }
    return p;
}

int cell_binary_phase() { return cell_phase(false); }
int cell_ternary_phase() { return cell_phase(true); }

// Defect compound: scale 4, factor 0.5 around x2 = 0.48, defect energies 3 and 5 (over RT).
int defect_phase()
{
    const int p = add_phase(" BDEF ", 3);
    set_gibbs(p, {-0.7, -0.9, -1.1});
    loaded_system.species_thermo_data.bdef_phase_value(p, 1) = 4.0;
    loaded_system.species_thermo_data.bdef_phase_value(p, 2) = 0.5;
    loaded_system.species_thermo_data.bdef_phase_value(p, 3) = 0.48;
    add_parameter(p, 1, {2}, {3.0});
    add_parameter(p, 1, {2}, {5.0});
    return p;
}

// Interaction coefficients of every order: a Henry term, binary, ternary and quaternary
// products and a fifth-order term.
int dilute_phase()
{
    const int p = add_phase(" WAGN ", 3);
    set_gibbs(p, {0.0, -0.4, 0.3});
    add_parameter(p, 1, {2}, {1.7});
    add_parameter(p, 2, {2, 2}, {-6.0});
    add_parameter(p, 2, {2, 3}, {3.5});
    add_parameter(p, 3, {1, 2, 3}, {-2.2});
    add_parameter(p, 4, {2, 3, 3, 2}, {4.1});
    add_parameter(p, 5, {3}, {-9.0});
    return p;
}

PhaseValues evaluate_ionic(int p, const std::vector<double>& n) { return evaluate_ionic_liquid(p, n); }

// Aqueous phases: water, Na+, Mg2+, Cl-, SO4(2-) and a neutral solute, A = 0.39.
int aqueous_phase(const char* model)
{
    const int p = add_aqueous_phase(model, {1.0, 2.0, -1.0, -2.0, 0.0});
    set_pitzer_defaults();
    reference_state_data.debye_hueckel_slope = 0.39;
    set_gibbs(p, {-0.2, 0.3, -0.5, 0.1, 0.4, -0.3});
    return p;
}

int aqueous_ideal_phase() { return aqueous_phase(" IDWZ "); }
int aqueous_davies_phase() { return aqueous_phase(" IDDZ "); }
int aqueous_debye_hueckel_unsymmetrical_phase() { return aqueous_phase(" HTWZ "); }

// A user aqueous model under the shipped hooks, with a parameter they are handed and ignore.
int aqueous_user_phase()
{
    const int p = aqueous_phase(" USAZ ");
    add_parameter(p, 2, {2, 4, 0}, {0.3});
    return p;
}

// The extended form with symmetric pair terms (a ternary code is read as its pair).
int aqueous_extended_phase()
{
    const int p = aqueous_phase(" SITZ ");
    add_parameter(p, 2, {2, 4}, {0.15});
    add_parameter(p, 2, {3, 5}, {-0.2});
    add_parameter(p, 2, {2, 6}, {0.05});
    add_parameter(p, 3, {3, 4, 2}, {0.07});
    return p;
}

// Every kind of Pitzer term: beta0, beta1, beta2, C-phi, theta, lambda, psi.
void add_pitzer_terms(int p)
{
    add_parameter(p, 2, {2, 4, 0}, {0.0765});
    add_parameter(p, 2, {2, 4, 1}, {0.2664});
    add_parameter(p, 2, {2, 4, 3}, {0.00127});
    add_parameter(p, 2, {3, 5, 0}, {0.221});
    add_parameter(p, 2, {3, 5, 1}, {3.343});
    add_parameter(p, 2, {3, 5, 2}, {-37.23});
    add_parameter(p, 2, {3, 5, 3}, {0.025});
    add_parameter(p, 2, {3, 4, 1}, {1.6});
    add_parameter(p, 2, {2, 3, 0}, {0.07});
    add_parameter(p, 2, {4, 5, 0}, {0.02});
    add_parameter(p, 2, {6, 2, 0}, {0.1});
    add_parameter(p, 3, {2, 3, 4}, {-0.012});
    add_parameter(p, 3, {4, 5, 2}, {0.0014});
}

int aqueous_pitzer_default_exponents_phase()
{
    const int p = aqueous_phase(" PIWZ ");
    add_pitzer_terms(p);
    return p;
}

// Exponents per parameter, and the unsymmetrical-mixing terms of Na+/Mg2+ and Cl-/SO4(2-).
int aqueous_pitzer_unsymmetrical_phase()
{
    const int p = aqueous_phase(" PIMZ ");
    add_pitzer_terms(p);
    const double alpha[] = {0.0, 2.0, 0.0, 0.0, 1.4, 12.0, 0.0, 2.5};
    int k = loaded_system.excess_parameter_data.first_parameter[p];
    for (double a : alpha) loaded_system.excess_parameter_data.parameter_additional_value[k++] = a;
    return p;
}

// A gas of three constituents with second-virial terms B_ij P/(RT) of either sign in the table.
int virial_gas_phase()
{
    const int p = add_phase(" IDVD ", 3);
    loaded_system.system_counts.gas_constituent_count = 3;
    set_gibbs(p, {-0.4, 0.3, 1.1});
    const double terms[] = {-0.05, 0.02, -0.11, 0.07, -0.03, 0.04};  // 11, 22, 33, 12, 13, 23
    for (int s = 1; s <= 6; ++s) species_property_work.virial_table[s] = terms[s - 1];
    return p;
}

// Quasichemical pairs of end members with factors q = 1, 2, 0.5: a binary term of each kind of
// third species and a ternary term; with `pairs` the pair constituents (1,2), (1,3), (2,3) follow.
int pair_phase(bool pairs, bool designated)
{
    const int p = add_phase(" QUAS ", 3, pairs ? 3 : 0);
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.last_gibbs_constituent[p] = f + 2;
    const double q[3] = {1.0, 2.0, 0.5};
    for (int k = 0; k < 3; ++k) qv::loaded_system.species_table.charge[f + k] = q[k];
    for (int j = f; j <= phase_table.last_constituent[p]; ++j) {
        qv::loaded_system.constituent_status.ordinary_constituent[j] = true;
        loaded_system.sublattice_table.sublattice_constituent_code(j, 1) = 1;
    }
    set_gibbs(p, {-1.0, 0.5, 2.0});
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    add_parameter(p, 2, {1, 3, 2, 1}, {1.2});
    add_parameter(p, 3, {2, 3, 1, 1, 0, 2}, {2.0});
    add_parameter(p, 3, {1, 3, 2, 0, 1, 3}, {-0.7});
    if (designated) {
        auto& d = loaded_system.excess_parameter_data;
        d.first_designation[p] = 1;
        d.last_designation[p] = 1;
        for (int m = 1; m <= 3; ++m) d.designation_member(1, m) = f + m - 1;
        d.designation_text(1, 1).assign("T");
        d.designation_target(1, 1) = f;
        d.designation_text(1, 2).assign("T");
        d.designation_target(1, 2) = f + 2;
        d.designation_text(1, 3).assign("M");
    }
    return p;
}

// Groups 1, 1, 2: the third species of a binary of different groups joins its own group's side,
// and a ternary whose third species shares a group takes that member as asymmetric.
int grouped_pair_phase()
{
    const int p = pair_phase(false, false);
    loaded_system.sublattice_table.sublattice_constituent_code(phase_table.first_constituent[p] + 2, 1) = 2;
    return p;
}

// Two end members (q = 1, 2), an ideal solute and the pair constituent (1,2) after it.
int pair_phase_with_solute()
{
    const int p = add_phase(" QUAS ", 2, 2);
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.last_gibbs_constituent[p] = f + 2;
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    qv::loaded_system.constituent_status.ordinary_constituent[f + 3] = true;
    set_gibbs(p, {-1.0, 0.5, 0.3, 0.0});
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    return p;
}

int pair_end_member_phase() { return pair_phase(false, false); }
int pair_designated_phase() { return pair_phase(false, true); }
int pair_constituent_phase() { return pair_phase(true, false); }
int pair_constituent_designated_phase() { return pair_phase(true, true); }

// The end members below the solver's modes, their pairs solved inside the model.
PhaseValues evaluate_end_members(int p, const std::vector<double>& n) { return evaluate_phase(p, n, kEvalNoMagnetic); }

// The copper oxysulfide melt at 1500 K: nine quadruplets, binary terms of every tag, a third
// species on the common sublattice, a reciprocal term and an end-member correction.
int quadruplet_melt()
{
    load_oxysulfide_melt(false, 1500.0);
    return kMeltPhase;
}

// (A+, B+, C+2)(X-, Y-2): eighteen quadruplets; binary terms grouping the third cation by its
// code, by a designation ("T", "M" and "K" pair texts at X) or with none, a pair product of four
// pairs, a third cation on the common sublattice, a reciprocal term and a merged constant.
int three_cation_quadruplets()
{
    read_at(data_file("three_cation_quadruplets.dat"), 1400.0);
    EXPECT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count), ModelStatus::ok);
    return 2;
}

int quadruplet_melt_by_pair_weights()
{
    load_oxysulfide_melt(true, 1500.0);
    return kMeltPhase;
}

// A real fluid of four known fluids and a gas that is none of them, at 3 kbar where the pair
// interactions are strong.
int real_fluid_phase()
{
    const int p = add_phase(" IDBS ", 5);
    const char* names[] = {" CO2", " H2", " CH4", " CO", " XE"};
    const int f = phase_table.first_constituent[p];
    for (int i = 0; i < 5; ++i) qv::loaded_system.species_table.species_name[f + i].assign(names[i]);
    set_gibbs(p, {-1.0, 0.5, 2.0, 0.3, -0.2});
    calculation_control.pressure = 3000.0;
    evaluation_state.evaluation_pressure = 3000.0;
    return p;
}

const std::vector<ModelCase>& model_cases()
{
    static const std::vector<ModelCase> cases = {
        {"ideal_mixing", 1000.0, ideal_phase, {0.2, 0.5, 0.3}},
        {"redlich_kister_muggianu", 1000.0, redlich_kister_phase, {0.2, 0.5, 0.3}},
        {"quaternary_product", 1000.0, quaternary_phase, {0.1, 0.4, 0.3, 0.2}},
        {"additional_constituent", 1000.0, additional_constituent_phase, {0.4, 0.45, 0.15}},
        {"hoch", 1000.0, hoch_phase, {0.35, 0.65}},
        {"magnetic_below_tc", 400.0, magnetic_phase, {0.5, 0.3, 0.2}},
        {"magnetic_above_tc", 1500.0, magnetic_phase, {0.5, 0.3, 0.2}},
        {"antiferromagnetic", 50.0, antiferromagnetic_phase, {0.6, 0.4}},
        {"compound_energy", 1000.0, sublattice_phase, {0.1, 0.2, 0.15, 0.25, 0.12, 0.18}},
        {"species_pair_series", 1000.0, species_pair_phase, {0.1, 0.2, 0.3, 0.4}},
        {"compound_energy_magnetic", 400.0, sublattice_magnetic_phase, {0.3, 0.2, 0.1, 0.4}},
        {"order_disorder", 800.0, add_order_disorder_pair, {0.04, 0.76, 0.01, 0.19}},
        {"ionic_equivalent_fractions", 1000.0, ionic_phase, {0.3, 0.2, 0.1, 0.4}},
        {"ionic_coordinated", 1000.0, coordinated_ionic_phase, {0.3, 0.2, 0.1, 0.4}},
        {"component_terms_substitutional", 1000.0, substitutional_component_phase, {0.3, 0.25, 0.15, 0.3}},
        {"component_terms_extended", 1000.0, extended_component_phase, {0.3, 0.25, 0.15, 0.3}},
        {"ionic_charge_weighted", 1000.0, charge_weighted_phase, {0.3, 0.2, 0.1, 0.4}},
        {"site_pair", 1000.0, site_pair_phase, {0.3, 0.2, 0.1, 0.4}},
        {"kohler", 1000.0, kohler_phase, {0.3, 0.45, 0.25}},
        {"toop_by_groups", 1000.0, group_phase, {0.3, 0.45, 0.25}},
        {"neutral_group", 1000.0, neutral_group_phase, {0.3, 0.45, 0.25}},
        {"designated_toop_muggianu", 1000.0, designated_phase, {0.3, 0.45, 0.25}},
        {"real_fluid", 900.0, real_fluid_phase, {0.3, 0.25, 0.2, 0.15, 0.1}},
        {"ionic_liquid", 1200.0, ionic_liquid_phase, {0.3, 0.15, 0.2, 0.35}, evaluate_ionic},
        {"ionic_liquid_vacancy", 1200.0, ionic_liquid_vacancy_phase, {0.3, 0.15, 0.2, 0.35}, evaluate_ionic},
        {"ionic_liquid_vacancy_rich", 1200.0, ionic_liquid_vacancy_phase, {0.05, 0.5, 0.1, 0.35}, evaluate_ionic},
        {"cell_two_cations", 1500.0, cell_binary_phase, {0.35, 0.65}},
        {"cell_three_cations", 1500.0, cell_ternary_phase, {0.3, 0.25, 0.45}},
        {"cell_dilute_third_cation", 1500.0, cell_ternary_phase, {0.6, 0.399, 0.001}},
        {"defect_near_reference", 1000.0, defect_phase, {0.5, 0.5}},
        {"defect_far_from_reference", 1000.0, defect_phase, {0.7, 0.3}},
        {"interaction_coefficients", 1800.0, dilute_phase, {0.8, 0.12, 0.08}},
        {"aqueous_ideal", 298.15, aqueous_ideal_phase, {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_davies", 298.15, aqueous_davies_phase, {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_extended_pairs", 298.15, aqueous_extended_phase, {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_debye_hueckel_unsymmetrical", 298.15, aqueous_debye_hueckel_unsymmetrical_phase,
         {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_pitzer", 298.15, aqueous_pitzer_default_exponents_phase, {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_pitzer_unsymmetrical", 298.15, aqueous_pitzer_unsymmetrical_phase,
         {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"aqueous_pitzer_concentrated", 298.15, aqueous_pitzer_unsymmetrical_phase, {1.0, 0.06, 0.03, 0.1, 0.02, 0.01}},
        {"aqueous_user_model", 298.15, aqueous_user_phase, {1.0, 0.01, 0.004, 0.012, 0.003, 0.005}},
        {"virial_gas", 900.0, virial_gas_phase, {0.25, 0.6, 0.15}},
        {"quasichemical_end_members", 1000.0, pair_end_member_phase, {0.3, 0.45, 0.25}, evaluate_end_members},
        {"quasichemical_designated", 1000.0, pair_designated_phase, {0.3, 0.45, 0.25}, evaluate_end_members},
        {"quasichemical_groups", 1000.0, grouped_pair_phase, {0.3, 0.45, 0.25}, evaluate_end_members},
        {"quasichemical_pair_constituents", 1000.0, pair_constituent_phase, {0.2, 0.1, 0.15, 0.25, 0.1, 0.2}},
        {"quasichemical_pairs_with_solute", 1000.0, pair_phase_with_solute, {0.3, 0.2, 0.15, 0.35}},
        {"quasichemical_pairs_designated", 1000.0, pair_constituent_designated_phase, {0.2, 0.1, 0.15, 0.25, 0.1, 0.2}},
        {"quadruplets", 1500.0, quadruplet_melt, {0.3, 0.1, 0.2, 0.05, 0.07, 0.04, 0.06, 0.03, 0.02}},
        {"quadruplets_oxide_rich", 1500.0, quadruplet_melt, {0.6, 0.01, 0.3, 0.002, 0.01, 0.05, 0.001, 0.004, 0.003}},
        {"quadruplets_by_pair_weights", 1500.0, quadruplet_melt_by_pair_weights,
         {0.3, 0.1, 0.2, 0.05, 0.07, 0.04, 0.06, 0.03, 0.02}},
        {"quadruplets_three_cations", 1400.0, three_cation_quadruplets,
         {0.02, 0.111, 0.072, 0.033, 0.124, 0.085, 0.046, 0.007, 0.098, 0.059, 0.02, 0.111, 0.072, 0.033, 0.124, 0.085,
          0.046, 0.007}},
    };
    return cases;
}

class ModelConsistency : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(GetParam().temperature);
        phase_ = GetParam().build();
    }
    int phase_ = 0;
};

TEST_P(ModelConsistency, PotentialIsDerivativeOfTotalGibbsEnergy)
{
    const auto& n = GetParam().amounts;
    const auto& evaluate = GetParam().evaluate;
    const PhaseValues centre = evaluate(phase_, n);
    ASSERT_EQ(centre.status, ModelStatus::ok);
    const double h = 1e-6;
    for (std::size_t k = 0; k < n.size(); ++k) {
        auto up = n;
        auto down = n;
        up[k] += h;
        down[k] -= h;
        const double derivative = (evaluate(phase_, up).total - evaluate(phase_, down).total) / (2.0 * h);
        EXPECT_NEAR(derivative, centre.mu[k], 1e-6) << "constituent " << k + 1;
    }
}

TEST_P(ModelConsistency, GibbsDuhemSumVanishes)
{
    const auto& n = GetParam().amounts;
    const auto& evaluate = GetParam().evaluate;
    const PhaseValues centre = evaluate(phase_, n);
    const double h = 1e-6;
    for (std::size_t k = 0; k < n.size(); ++k) {
        auto up = n;
        auto down = n;
        up[k] += h;
        down[k] -= h;
        const PhaseValues a = evaluate(phase_, up);
        const PhaseValues b = evaluate(phase_, down);
        double sum = 0.0;
        for (std::size_t j = 0; j < n.size(); ++j) sum += centre.x[j] * (a.mu[j] - b.mu[j]) / (2.0 * h);
        EXPECT_NEAR(sum, 0.0, 1e-6) << "amount changed: " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ModelConsistency, ::testing::ValuesIn(model_cases()),
                         [](const auto& info) { return info.param.id; });

}  // namespace
}  // namespace qv
