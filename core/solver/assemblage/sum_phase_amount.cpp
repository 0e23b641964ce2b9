// Amount, mole fractions and constituent potentials of one mixture phase after its amounts changed.
#include "solver/assemblage/sum_phase_amount.hpp"

#include <cmath>

#include "data/model_names.hpp"
#include "models/excess_model_work.hpp"
#include "setup/calculation_control.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/start/find_identical_constituents.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

// Whether the pressure, just updated from previous, came to rest where it rested before with
// moving updates between; a new rest is kept.
bool returned_to_earlier_rest(double previous)
{
    auto& w = iteration_work;
    const double pressure = calculation_control.pressure;
    const bool at_rest = std::fabs(pressure - previous) <= kGivenVolumeRestShare * std::fabs(pressure);
    const bool arrived = at_rest && !w.pressure_at_rest;
    w.pressure_at_rest = at_rest;
    if (!arrived) return false;
    const bool late = solution_evaluations - w.first_evaluation >= kGivenVolumeRevisitEvaluations;
    for (int i = 1; i <= w.rest_count; ++i) {
        const bool moved_since = w.rest_updates[i] < w.given_volume_updates;
        const bool same = std::fabs(pressure - w.rest_pressure[i]) <= kGivenVolumeRevisitShare * std::fabs(pressure);
        if (late && moved_since && same) return true;
    }
    if (w.rest_count < kGivenVolumeRestCapacity) {
        ++w.rest_count;
        w.rest_pressure[w.rest_count] = pressure;
        w.rest_updates[w.rest_count] = w.given_volume_updates;
    }
    return false;
}

// Whether the pressure, just updated from previous, moved the same way as the update before, by
// a share of that move between kGivenVolumeCreepRatio and 1, for the kGivenVolumeCreepUpdates-th
// time in a row.
bool pressure_creeps(double previous)
{
    auto& w = iteration_work;
    const double move = calculation_control.pressure - previous;
    if (move == 0.0) return false;
    const double ratio = w.last_pressure_move != 0.0 ? move / w.last_pressure_move : 0.0;
    w.creep_updates = ratio >= kGivenVolumeCreepRatio && ratio < 1.0 ? w.creep_updates + 1 : 0;
    w.last_pressure_move = move;
    return w.creep_updates >= kGivenVolumeCreepUpdates;
}

// The pressure of a given-volume calculation from the gas amount and the condensed volume;
// whether it set the ideal-gas pressure of the gas amount in the free volume.
bool follow_given_volume()
{
    auto& cc = calculation_control;
    auto& w = iteration_work;
    // A pressure that has stopped moving around a state whose steps never settle: the solve ends
    // as on its evaluation budget, and fails as past the bound on updates, so that the pressure
    // search takes over at once.
    if (solution_evaluations - w.moving_update_evaluation >= kGivenVolumeStallEvaluations) {
        w.given_volume_updates = kMaxGivenVolumeUpdates;
        w.evaluations_exhausted = true;
    }
    // Past its bound the pressure stays put and the assemblage counts as a cycle; the solve
    // then fails (solve_equilibrium).
    if (w.given_volume_updates >= kMaxGivenVolumeUpdates) {
        w.cycle_detected = 2;
        return false;
    }
    evaluation_state.evaluation_pressure = cc.pressure;
    (void)compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count);
    if (system_counts.phase_count > 2) find_identical_constituents();
    const double last_change = w.trial_last_change;
    const double step = w.trial_step;
    const double gain = w.best_gain;
    const double tracked = w.trial_tracked_change;
    const int to_add = w.phase_to_add;
    const int cycle = w.cycle_detected;
    w.saved_pressure = cc.pressure;
    compute_phase_volumes();
    // The volume left for the gas; when the condensed phases fill the given volume or more, no
    // pressure follows and the assemblage is treated as a cycle instead of dividing by it.
    const double free_volume = cc.volume + result_work.phase_volume[1] - cc.total_volume;
    const bool gas_has_room = free_volume > 0.0;
    const double previous = cc.pressure;
    if (gas_has_room) cc.pressure = cc.rt * 0.01 * equilibrium_results.phase_amount[1] / free_volume;
    // Only updates that still move the pressure count towards the bound.
    if (!gas_has_room || !(std::fabs(cc.pressure - previous) <= kSettledPressure * std::fabs(cc.pressure))) {
        ++w.given_volume_updates;
        w.moving_update_evaluation = solution_evaluations;
    }
    if (gas_has_room && returned_to_earlier_rest(previous)) w.given_volume_updates = kMaxGivenVolumeUpdates;
    if (gas_has_room && w.creep_hands_over && pressure_creeps(previous)) {
        w.handed_over = true;
        w.given_volume_updates = kMaxGivenVolumeUpdates;
    }
    // The gas potentials refreshed next, and the component potentials solved from them, belong to
    // the new pressure; the volume differences above also left the standard potentials at a
    // stepped one. A fluid equation of state unsolved at a pressure passed on the way (where the
    // dense root of a fluid ends) says nothing of the state at this one: its count starts again.
    fluid_eos_work.unsolved_iterations = 0;
    evaluation_state.evaluation_pressure = cc.pressure;
    (void)compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count);
    w.trial_last_change = last_change;
    w.trial_step = step;
    w.best_gain = gain;
    w.trial_tracked_change = tracked;
    w.phase_to_add = to_add;
    w.cycle_detected = gas_has_room ? cycle : 1;
    return gas_has_room;
}

// A gas with second-virial terms at given volume: the terms are evaluated at the pressure saved
// before the update, and the ideal-gas pressure P becomes the real one, P (1 + B) with
// B = sum_i sum_j x_i x_j B_ij P/(RT). A real pressure of 0 or below keeps its magnitude and
// counts as a cycle (2 when it nearly cancels the pressure the terms were evaluated at).
void evaluate_real_gas_at_given_volume()
{
    auto& cc = calculation_control;
    auto& w = iteration_work;
    const double evaluated_at = w.saved_pressure;
    ModelInputs in = solver_model_inputs();
    in.pressure = evaluated_at;
    // A gas the models refuse leaves no term, not the last one.
    excess_model_work.gas_mixture_term = 0.0;
    (void)compute_solution_gibbs_energy(default_model_records(), in, 1, kEvalFinal);
    const double real = cc.pressure * (1.0 + excess_model_work.gas_mixture_term);
    if (real > 0.0) {
        cc.pressure = real;
        return;
    }
    w.cycle_detected = std::fabs(evaluated_at + real) < 1e-5 * std::fabs(real) ? 2 : 1;
    cc.pressure = std::fabs(real);
}

bool has_real_gas_terms() { return model_kind(1).in(ModelGroup::idv) || model_kind(1).in(ModelGroup::usg); }

}  // namespace

void sum_phase_amount(int p)
{
    using namespace qv::solver;
    auto& er = equilibrium_results;
    const int first = first_constituent(p);
    const int last = last_constituent(p);
    if (last < first) {
        er.phase_amount[p] = 0.0;
        return;
    }
    double amount = 0.0;
    for (int j = first; j <= last; ++j) amount += er.species_amount[j];
    er.phase_amount[p] = amount;
    if (amount == 0.0) return;
    for (int j = first; j <= last; ++j) er.mole_fraction[j] = er.species_amount[j] / amount;
    auto& cc = calculation_control;
    if (p == 1 && cc.volume > 0.0 && follow_given_volume() && has_real_gas_terms()) {
        evaluate_real_gas_at_given_volume();
    } else {
        (void)compute_solution_gibbs_energy(p, kEvalFinal);
    }
    if (p == 1 && !(cc.pressure > 0.0) && cc.volume != 0.0) {
        iteration_work.cycle_detected = 1;
        cc.pressure = -cc.pressure;
    }
}

}  // namespace qv
