// Classification of the constituents and the component basis on small systems: zero-amount
// components, statuses, proportional rows, identical species, the basis re-expression and the
// amount floor.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "support/datafile.hpp"
#include "data/derived_data.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/start/choose_component_basis.hpp"
#include "solver/start/classify_constituents.hpp"
#include "solver/start/compute_amount_floor.hpp"
#include "solver/start/copy_component_matrix.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/start/find_identical_constituents.hpp"
#include "solver/start/mark_group_constituents.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/target_search_state.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using testing::read_ascii;
using testing::start_clean;

// Loads a data-file and sets up the component rows of a fresh start without potential
// conditions: the rows of the system components, with the given totals.
void load_rows(const char* file, std::initializer_list<double> totals)
{
    start_clean();
    ASSERT_EQ(read_ascii(file), 0);
    calculation_control.potential_condition_count = 0;
    calculation_control.calculation_code = kCalcDone;
    AssemblageState& s = assemblage_state;
    const int components = system_counts.component_count;
    for (int k = 1; k <= components; ++k) {
        for (int j = 1; j <= system_counts.last_component_slot; ++j) s.row_stoichiometry(k, j) = basis_stoichiometry(k, j);
    }
    int k = 0;
    for (double t : totals) s.row_value[++k] = t;
    s.first_free_row = 1;
    s.row_count = components;
}

ConstituentCode code(int j) { return phase_status.constituent_code[j]; }

// decomposition.dat: slots 1 B(g), 2 A(s), 3 AB(s), 4 and 5 the components A and B.
TEST(ConstituentClassification, ZeroAmountComponentExcludesItsCarriers)
{
    load_rows("decomposition.dat", {1.0, 0.0});
    classify_constituents(false, false);
    EXPECT_EQ(calculation_control.calculation_code, kCalcDone);
    // Row 2 (B, total 0) has coefficients of one sign only: dropped, and all its carriers out.
    EXPECT_EQ(assemblage_state.basis_species[2], 0);
    EXPECT_EQ(code(1), ConstituentCode::excluded);
    EXPECT_EQ(code(3), ConstituentCode::excluded);
    EXPECT_EQ(code(5), ConstituentCode::excluded);
    EXPECT_EQ(code(2), ConstituentCode::candidate);
    EXPECT_EQ(code(4), ConstituentCode::candidate);
    EXPECT_EQ(calculation_control.phase_count_limit, 0);

    choose_component_basis();
    EXPECT_EQ(calculation_control.calculation_code, kCalcDone);
    EXPECT_EQ(assemblage_state.row_count, 1);
    EXPECT_EQ(minimiser_work.free_component_count, 1);
}

TEST(ConstituentClassification, StatusesGiveTheirCodes)
{
    load_rows("decomposition.dat", {1.0, 1.0});
    qv::loaded_system.constituent_status.status[1] = '?';  // eliminated like '#'
    qv::loaded_system.constituent_status.status[3] = '!';  // dormant
    classify_constituents(false, false);
    EXPECT_EQ(code(1), ConstituentCode::excluded);
    EXPECT_EQ(code(3), ConstituentCode::candidate);
    // A dormant start candidate may take part but never starts the assemblage.
    choose_component_basis();
    EXPECT_EQ(code(3), ConstituentCode::takes_part);
    EXPECT_EQ(code(2), ConstituentCode::candidate);
}

TEST(ConstituentClassification, MarkingKeepsOutDormantAndUnbalancedConstituents)
{
    load_rows("decomposition.dat", {1.0, 1.0});
    classify_constituents(false, false);
    qv::loaded_system.constituent_status.status[3] = '!';
    mark_group_constituents(2, 3);
    EXPECT_EQ(code(2), ConstituentCode::takes_part);
    EXPECT_EQ(code(3), ConstituentCode::kept_out);

    // A pure constituent without a coefficient in any open row is kept out.
    assemblage_state.basis_species[1] = 0;  // row A no longer open
    qv::loaded_system.constituent_status.status[3] = ' ';
    phase_status.constituent_code[2] = ConstituentCode::candidate;
    mark_group_constituents(2, 2);
    EXPECT_EQ(code(2), ConstituentCode::kept_out);
}

TEST(ComponentBasis, ProportionalRowsLeaveADependentRow)
{
    // Only AB(s): the rows of A and B are proportional.
    load_rows("proportional_rows.dat", {1.0, 1.0});
    classify_constituents(false, false);
    choose_component_basis();
    EXPECT_EQ(assemblage_state.row_count, 1);
    EXPECT_EQ(calculation_control.calculation_code, kCalcMassBalanceUnsolved);

    // Without B, B's row is dropped together with AB(s), the only carrier of A: no row is left.
    load_rows("proportional_rows.dat", {1.0, 0.0});
    classify_constituents(false, false);
    EXPECT_EQ(code(1), ConstituentCode::excluded);
    choose_component_basis();
    EXPECT_EQ(calculation_control.calculation_code, kCalcNoIndependentAmount);
}

TEST(ComponentBasis, NoIndependentMassBalanceRowGivesCodeFour)
{
    // Both rows have total 0 and one-signed coefficients: everything is dropped.
    load_rows("decomposition.dat", {0.0, 0.0});
    classify_constituents(false, false);
    choose_component_basis();
    EXPECT_EQ(calculation_control.calculation_code, kCalcNoIndependentAmount);
}

TEST(ComponentBasis, SpeciesAreReExpressedInTheBasisOfThePotentialRow)
{
    // oxidation.dat: slots 1 O2, 2 M(s), 3 MO(s), 4 M, 5 O. Row 1 is fixed by O2; the basis is
    // completed by the unit vector of M. By hand, B = [[0, 2], [1, 0]] and B^T x = composition:
    // MO (1, 1) -> (0.5, 1), M(s) -> (0, 1), O2 -> (1, 0), the component slot O -> (0.5, 0).
    load_rows("oxidation.dat", {0.0, 0.0});
    assemblage_state.basis_species[1] = 1;
    copy_component_matrix(1, 2);
    const AssemblageState& s = assemblage_state;
    EXPECT_DOUBLE_EQ(s.a(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(s.a(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(s.a(2, 1), 0.0);
    EXPECT_DOUBLE_EQ(s.a(2, 2), 1.0);
    EXPECT_DOUBLE_EQ(s.a(3, 1), 0.5);
    EXPECT_DOUBLE_EQ(s.a(3, 2), 1.0);
    EXPECT_DOUBLE_EQ(s.a(5, 1), 0.5);
    EXPECT_DOUBLE_EQ(s.a(5, 2), 0.0);
}

TEST(ComponentBasis, TinyCoefficientsVanishExceptForIncomingAmounts)
{
    // In the basis O2, M(s) a species of composition (M, O) is (O/2) O2 + M M(s); a part of
    // magnitude up to 1e-7 vanishes.
    auto load_trace = [] {
        load_rows("oxidation.dat", {0.0, 0.0});
        assemblage_state.a(3, 1) = 1.0 + 5e-8;  // M
        assemblage_state.a(3, 2) = 1.0 + 5e-8;  // O
        assemblage_state.basis_species[1] = 1;  // O2
        assemblage_state.basis_species[2] = 2;  // M(s)
    };
    load_trace();
    copy_component_matrix(2, 2);
    EXPECT_DOUBLE_EQ(assemblage_state.a(3, 1), 0.5 + 2.5e-8);
    EXPECT_DOUBLE_EQ(assemblage_state.a(3, 2), 1.0 + 5e-8);

    load_trace();
    assemblage_state.a(3, 1) = 5e-8;  // nearly pure O
    copy_component_matrix(2, 2);
    EXPECT_EQ(assemblage_state.a(3, 2), 0.0);

    // The same trace is kept when MO carries an incoming amount.
    load_trace();
    assemblage_state.a(3, 1) = 5e-8;
    condition_list.condition_count = 1;
    condition_list.slot[1] = 3;
    condition_list.kind[1] = ConditionKind::amount;
    copy_component_matrix(2, 2);
    EXPECT_DOUBLE_EQ(assemblage_state.a(3, 2), 5e-8);
    condition_list.condition_count = 0;
}

// identical_solids.dat: slot 1 A(s) (-1000 J), slot 2 A2(s) (-2000 J, the same per mole of A).
TEST(IdenticalConstituents, LaterIdenticalSpeciesStepsBack)
{
    load_rows("identical_solids.dat", {1.0});
    classify_constituents(false, false);
    find_identical_constituents();
    EXPECT_EQ(code(1), ConstituentCode::candidate);
    EXPECT_EQ(code(2), ConstituentCode::takes_part);
}

TEST(IdenticalConstituents, LowerPotentialPerComponentUnitTakesPart)
{
    load_rows("identical_solids.dat", {1.0});
    // A2(s) at -2500 J: -1250 J per mole of A, below A(s).
    loaded_system.species_thermo_data.gibbs_coefficient(loaded_system.species_thermo_data.first_range[2], 1) = -2500.0;
    evaluation_state.evaluation_temperature = 1000.0;
    evaluation_state.evaluation_pressure = 1.0;
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, 2), ModelStatus::ok);
    classify_constituents(false, false);
    find_identical_constituents();
    EXPECT_EQ(code(1), ConstituentCode::takes_part);
    EXPECT_EQ(code(2), ConstituentCode::candidate);
}

TEST(IdenticalConstituents, TargetSearchOnlyLowersIdenticalLaterSpecies)
{
    load_rows("identical_solids.dat", {1.0});
    calculation_control.target_variable = TargetVariable::temperature;  // a temperature search
    calculation_control.target = qv::Target{.kind = qv::TargetKind::formation};
    classify_constituents(false, false);
    find_identical_constituents();
    EXPECT_EQ(code(1), ConstituentCode::candidate);
    EXPECT_EQ(code(2), ConstituentCode::takes_part);
    calculation_control.target_variable = TargetVariable::none;
    calculation_control.target = qv::Target{};
}

TEST(AmountFloor, WithoutSpecialPhasesIsATenMillionthOfTheSmallestRowMaximum)
{
    load_rows("decomposition.dat", {1.0, 1.0});
    AssemblageState& s = assemblage_state;
    s.determined_rows = 2;
    s.active_count = 0;
    s.pure_count = 2;
    s.pure_list[1] = 2;  // A(s): 3 mol, row A
    s.pure_list[2] = 3;  // AB(s): 0.5 mol, rows A and B
    equilibrium_results.species_amount[2] = 3.0;
    equilibrium_results.species_amount[3] = 0.5;
    minimiser_work.largest_amount = 10.0;
    // Row A: max(1e-61, 3, 0.5) = 3; row B: 0.5; the smaller is 0.5.
    EXPECT_DOUBLE_EQ(compute_amount_floor(1e-61), 0.5e-7);
}

}  // namespace
}  // namespace qv
