// The result step after a converged minimisation: totals, activities, masses, derivatives.
#pragma once

#include "solver/results/property_scope.hpp"

namespace qv {

// Partial properties of the current state and, from them, the molar properties of the mixture
// phases, SystemTotals::equilibrium, ResultWork::phase_volume and the total volume.
void compute_phase_integral_properties();

// The volumes alone of what compute_phase_integral_properties sums: ResultWork::phase_volume of
// the present phases, the equilibrium volume and the total volume (the other totals and molar
// properties are left as they were).
void compute_phase_volumes();

// The summing half of compute_phase_integral_properties, from the partial properties as they
// stand (no evaluation), at the scope's RT. Returns the total volume, which the caller keeps.
[[nodiscard]] double sum_phase_integral_properties(const PropertyScope& scope);

// Every result quantity of the current state: reported totals, phase composition results,
// pH and Eh, activities, masses and densities, thermophysical derivatives of present phases.
// Properties a deferred result step still owed are forgotten: they described an earlier state.
void compute_equilibrium_results();

// The same from the final state that `scope`, a copy of what the models read of it, holds, at the
// scope's point and under its conditions: the evaluations vary only the copy and the point.
// Returns the total volume, which the caller keeps.
[[nodiscard]] double compute_results_in(const PropertyScope& scope);

// The result step of a plain calculation that a caller may never ask the properties of: every
// result but the properties (the extensive totals, the partial and molar properties, volumes,
// densities and derivatives), which complete_deferred_properties forms on demand. Their stencil
// of relaxed evaluations costs about as much as the minimisation, and many callers read only
// amounts, fractions and activities.
void compute_results_deferring_properties();

// Whether the property stencil of the minimiser's state stays within the double range, so
// that properties formed later cannot prove undefined: a state near its edge (data of 1e308)
// forms them at once and its calculation reports what they give.
[[nodiscard]] bool property_stencil_in_range();

// Whether a deferred result step still owes its properties.
bool properties_deferred();

// Forms the properties a deferred result step owes, exactly as compute_equilibrium_results
// would have at the end of the calculation, at the point and under the conditions the final
// state keeps; the conditions set since stay set. Nothing when none are owed.
void complete_deferred_properties();

// Forgets owed properties: a calculation replaces the state they describe.
void drop_deferred_properties();

// The total volume of the current state from the volumes alone of its present phases, evaluated
// in the result step's copy (the final state is left as it is); only the partial volumes are
// written. What a trial of a given volume's pressure search needs where its caller uses only the
// stable set.
[[nodiscard]] double compute_trial_volume();

// The total volume of the current state as compute_equilibrium_results forms it, to the last
// digit: the present phases and pure constituents are evaluated by the same calls at the same
// point and summed in the same order; the absent phases, the derivatives and every other result
// are left out (only partial properties are written). What a trial of a given volume's pressure
// search reads.
[[nodiscard]] double compute_search_trial_volume();

// The activity reported for a ln activity: 0 at the absent marker, the largest or smallest kept
// value beyond the range, else its exponential.
[[nodiscard]] double reported_activity(double ln_activity);

// What a trial of a phase-boundary search looks at: the phase composition results and the
// activities, without the partial properties (left as they were) and the values that need them.
void compute_trial_results();

// The reported record (ReportedResults) takes the minimiser's amounts, fractions, ln activities
// and constituent classes as they stand, with the activities formed from them: the result step
// converts them from there, and a calculation that ends without one reports them so.
void take_reported_results();

// mu/RT of the constituents the reported properties were formed from: those the result step's
// evaluations end with, or the final state's where no result step evaluated it.
[[nodiscard]] const OneBased<double, kMaxSlots>& evaluated_potentials();

// Named steps of compute_equilibrium_results, in their order, at the scope's point and under its
// conditions.
void compute_reported_totals(const PropertyScope& scope);
void compute_phase_results(const PropertyScope& scope);  // composition, component content, magnetic, pH, Eh
void compute_activities();
void compute_masses_and_densities(double total_volume);  // dm3, from sum_phase_integral_properties
void compute_thermophysical_derivatives(const PropertyScope& scope);  // evaluated in scope

}  // namespace qv
