// Work values of the result step: phase masses and volumes, saved fractions and volumes.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/one_based.hpp"
#include "solver/shared/build_order_index.hpp"
#include "solver/shared/anderson_mixing.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/system_totals.hpp"
#include "models/model_records.hpp"
#include "models/solution_model_state.hpp"
#include "setup/calculation_control.hpp"

namespace qv {

// The component order of the last relaxation: the rank of its listed constituents' rows and the
// row exchanges that moved its dependent components behind them. Every point of a property
// stencil relaxes the same list on the same rows; the order depends on nothing else.
struct RelaxationOrder {
    std::int32_t total = 0;  // listed constituents; 0: nothing kept
    std::int32_t components = 0;
    OneBased<std::int32_t, kMaxSlots> constituent;
    OneBased2<double, kMaxSlots, kMaxComponents> rows;  // (list entry, component) before the exchanges
    std::int32_t rank = 0;
    std::int32_t exchange_count = 0;
    OneBased2<std::int32_t, kMaxComponents, 2> exchange;  // rows k and c, in order
};

// The relaxation's own system: the totals of its rows and its answer, apart from the
// minimiser's, whose step a given-volume minimisation may hold while it asks for a volume.
struct RelaxationSystem {
    std::int32_t determined_rows = 0;    // the rank of the listed entries' rows
    std::int32_t pure_unknown_base = 0;  // determined_rows + listed phases
    OneBased<double, kMaxComponents> row_value;
    OneBased<double, kSolverOrderSlots> solution;
    OneBased<std::int32_t, kMaxConstituents> free_constituent;
    OneBased<std::int32_t, kMaxConstituents> free_phase_unknown;
    std::int32_t free_constituent_count = 0;
};

// A plain calculation's properties wait for the first caller that reads them: the stencil of
// relaxed evaluations behind them costs as much as the minimisation. Kept here is what the
// result step would have seen beside the minimiser's own state: the calculation's conditions,
// which the caller may set anew before reading (the deferred result step reads its point and
// conditions here), and the phase factors and rows of ionic liquids (set back to factor 1).
struct FinalState {
    std::uint64_t generation = 0;  // counts the states kept
    CalculationControl conditions;
    OneBased<double, kMaxMixturePhases> phase_factor;
    OneBased2<double, kMaxComponents, kMaxSlots> row_stoichiometry;
    // An absent quadruplet phase's quadruplets in the product form of its site fractions, and the
    // pairs per quadruplet they stand for (keep_absent_quadruplet_starts): the reported pairs are
    // formed from them, and the next solve takes them as the phase's start once.
    OneBased<double, kMaxSlots> quadruplet_start;
    OneBased<double, kMaxMixturePhases> quadruplet_scale;
    OneBased<bool, kMaxMixturePhases> quadruplet_start_set;
    // Whether the last search of a quadruplet phase's exact corners came near the plane: a plain
    // continuation searches them again whatever its budget.
    OneBased<bool, kMaxMixturePhases> corner_basin_near;
};

// The properties as a cache of the kept final state: they describe it once their generation is
// the state's. A state whose results are gone (replaced, failed, refused) owes none either.
struct PropertyCache {
    bool allowed = false;          // while a caller's plain calculation may leave them to first need
    std::uint64_t generation = 0;  // of the final state they were formed from
};

// The copy of the minimiser's results and assemblage that a relaxation of the property step
// varies, so that the final state stays as the minimiser left it.
struct RelaxationCopy {
    EquilibriumResults results;
    AssemblageState assemblage;
};

struct ResultWork {
    OneBased2<double, kMaxGroups, kMaxComponents> phase_component_amount;  // mol of c in phase p
    OneBased<double, kMaxMixturePhases> saved_phase_amount;  // the minimiser's, at the result step
    OneBased<double, kMaxSlots> saved_partial_volume;         // across the T and P steps
    double total_mass = 0.0;                                  // g, present phases
    OneBased<double, kMaxPhases> phase_volume;                // dm3, present phases
    OneBased<double, kMaxPhases> phase_mass;                  // g, present phases
    bool negative_volume_flag = false;                    // true when a phase volume is negative
    double density_volume = 0.0;  // dm3, the present phases' volumes that their densities count
    AndersonMixing relaxation_mixing;                         // of the relaxation running
    OneBased<double, kMaxSlots> relaxation_mixed_change;      // its mixed change, by list entry
    RelaxationOrder relaxation_order;
    RelaxationSystem relaxation_system;
    RelaxationCopy relaxation_copy;
    // The site fractions the relaxation's evaluations derive, each from the composition it
    // evaluates: the final state's stay as they were.
    SolutionModelState relaxation_sites;
    // What the models read of the final state, which the result step's own evaluations work on.
    RelaxationCopy evaluation_copy;
    // Whether the result step evaluated the state as it now stands: the properties reported are
    // formed from the potentials its evaluations end with, in evaluation_copy.
    bool state_evaluated = false;
    FinalState final_state;
    PropertyCache property_cache;
    // Moles of each component per mole of one phase, and the order its sums take.
    OneBased<double, kMaxComponents> component_work;
    OrderWork order;
    OneBased<double, kMaxSlots> listed_standard_potential;  // G/RT of a site phase's listed constituents
};

extern ResultWork& result_work;

// The default state's model records with ResultWork::relaxation_sites in place of the models'
// site fractions: those a relaxation evaluates on.
const ModelRecords& relaxation_model_records();

}  // namespace qv
