// The solution models and the standard Gibbs energies evaluated on the solver's records: T, P and
// RT of CalculationControl, the per-slot arrays of EquilibriumResults and the component rows of
// AssemblageState. Each call names these inputs afresh, so a change of T or of the rows between
// two calls is seen by the next one.
#pragma once

#include "data/data_model.hpp"
#include "models/bdef_model.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_dispatcher.hpp"
#include "models/excess_parameter_values.hpp"
#include "models/magnetic.hpp"
#include "models/model_inputs.hpp"
#include "models/model_records.hpp"
#include "models/order_disorder.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "models/term_distribution.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

// The model inputs that one state's records hold: those of the solver, or of a copy of the state.
inline ModelInputs model_inputs_of(EquilibriumResults& r, AssemblageState& a, double temperature, double pressure,
                                   double rt)
{
    // T, P and RT arrive by value, so a callee that changes rt in this record does not change
    // CalculationControl. Two pairs go by different names on the two sides: phase_factor becomes
    // row_site_number and ionic_q_for_gibbs becomes gibbs_site_number. Designated initialisers
    // must keep the order in which ModelInputs declares its members.
    return ModelInputs{.temperature = temperature,
                       .pressure = pressure,
                       .rt = rt,
                       .fraction = r.mole_fraction,
                       .potential = r.species_potential,
                       .standard_potential = r.standard_potential,
                       .amount = r.species_amount,
                       .phase_amount = r.phase_amount,
                       .magnetic_moment = r.phase_magnetic_moment,
                       .curie_temperature = r.phase_curie_temperature,
                       .row_site_number = a.phase_factor,
                       .gibbs_site_number = a.ionic_q_for_gibbs,
                       .row_stoichiometry = a.row_stoichiometry,
                       .row_count = a.row_count};
}

// Takes RT as the control holds it, without deriving it from the temperature. The control is const
// here, so a new RT has to be stored by the caller.
inline ModelInputs model_inputs_of(EquilibriumResults& r, AssemblageState& a, const CalculationControl& control)
{
    return model_inputs_of(r, a, control.temperature, control.pressure, control.rt);
}

// Binds the solver's own global records; for a copy of the state, call model_inputs_of with that
// copy instead.
inline ModelInputs solver_model_inputs()
{
    return model_inputs_of(equilibrium_results, assemblage_state, calculation_control);
}

// The shorter argument list selects this overload and the longer one the model's, so the call
// inside does not recurse. After a change of temperature, RT is still the old one here until
// compute_standard_gibbs_energies has stored the new one.
[[nodiscard]] inline ModelStatus compute_solution_gibbs_energy(int phase, EvalMode mode)
{
    return compute_solution_gibbs_energy(default_model_records(), solver_model_inputs(), phase, mode);
}

// Only the model records and these arguments go in: amounts that differ from the solver's current
// ones can be tried without touching EquilibriumResults.
[[nodiscard]] inline double bdef_composition_curvature(int phase, double n1, double n2)
{
    return bdef_composition_curvature(default_model_records(), phase, n1, n2);
}

[[nodiscard]] inline BdefRange bdef_composition_range(int phase)
{
    return bdef_composition_range(default_model_records(), phase);
}

[[nodiscard]] inline double bdef_edge_distance(int phase, double x2)
{
    return bdef_edge_distance(default_model_records(), phase, x2);
}

inline void carry_bdef_edge_distance(int phase, double distance)
{
    carry_bdef_edge_distance(default_model_records(), phase, distance);
}

// Works from the mole fractions alone, so these must be up to date for the phase before the call;
// amounts are not passed.
inline void update_site_fractions(int phase)
{
    update_site_fractions(default_model_records(), equilibrium_results.mole_fraction, phase);
}

inline void compute_site_fractions(int phase, SiteFractionStep mode)
{
    compute_site_fractions(default_model_records(), equilibrium_results.mole_fraction, phase, mode);
}

[[nodiscard]] inline ModelStatus compute_excess_gibbs_energy(int phase, EvalMode mode)
{
    return compute_excess_gibbs_energy(default_model_records(), solver_model_inputs(), phase, mode);
}

inline void evaluate_excess_parameters(int phase, EvalMode mode)
{
    evaluate_excess_parameters(default_model_records(), solver_model_inputs(), phase, mode);
}

inline void add_term_to_partials(int phase, PartialTerm term)
{
    add_term_to_partials(default_model_records(), solver_model_inputs(), phase, term);
}

inline void compute_composition_range_terms(int phase, EvalMode mode)
{
    compute_composition_range_terms(default_model_records(), solver_model_inputs(), phase, mode);
}

// The source is fixed to the solver's mole fractions, while the caller owns the target. Passing
// mole_fraction as target would make both the same array.
inline void split_pair_fractions(PairHalves mode, int phase, OneBased<double, kMaxSlots>& target)
{
    split_pair_fractions(default_model_records(), mode, phase, equilibrium_results.mole_fraction, target);
}

inline void compute_magnetic_contribution(int phase, MagneticUse use)
{
    compute_magnetic_contribution(default_model_records(), solver_model_inputs(), phase, use);
}

// Needs just the temperature and hands its result back by value, unlike
// compute_magnetic_contribution, which is given the full solver inputs.
[[nodiscard]] inline MagneticProperties compute_constituent_magnetic(int phase, int j)
{
    return compute_constituent_magnetic(default_model_records(), phase, j, calculation_control.temperature);
}

inline void compare_ordered_disordered(int a, int b, double tolerance)
{
    compare_ordered_disordered(default_model_records(), solver_model_inputs(), a, b, tolerance);
}

// Also leaves RT = R T in CalculationControl, where the solver reads it.
[[nodiscard]] inline ModelStatus compute_standard_gibbs_energies(EvalMode excess_mode, int first, int last)
{
    // A named record rather than a temporary, because its rt is read after the call.
    ModelInputs in = solver_model_inputs();
    const ModelStatus status = compute_standard_gibbs_energies(default_model_records(), in, excess_mode, first, last);
    // Stored whatever the status, so a failed evaluation also updates RT. If T went from 1000 to
    // 1200, the record starts with T = 1200 and the RT of 1000; this line brings the control's RT
    // to 1200 R for the calls that follow.
    calculation_control.rt = in.rt;
    return status;
}

}  // namespace qv
