// The target search: the value of one variable at which the target condition holds.
#pragma once

#include <cstdint>

namespace qv {

// Varies CalculationControl::target_variable inside the target limits until the target of
// CalculationControl::target holds; each trial is a full equilibrium. The outcome is
// CalculationControl::calculation_code: kCalcDone with the variable at its target value and the
// results of that equilibrium, or a failure code with the variable back at its first trial.
void target_search_in_limits();

// The relative deviation from a given volume that a reported state may keep: the volumes are
// pressure differences of the Gibbs energies, an ideal gas's exact to about 3e-7.
inline constexpr double kGivenVolumeTolerance = 1e-6;
// The share of a given volume within which one trial of its pressure search meets it: condensed
// phases alone meet a volume over a range of pressures, within the last digits of their volumes.
inline constexpr double kGivenVolumeMetShare = 1e-7;

// The pressure at which the system fills the given volume CalculationControl::volume, when no
// gas phase formed at the pressure tried or the minimiser's state misses the amounts or the
// volume: a target search on the system volume over the pressure, whose end states must lie at
// one pressure where the volume jumps; where that search ends without the volume, a bisection of
// ln P between a trial below the volume and one above it. A final state whose volume misses the
// given one by more than kGivenVolumeTolerance is refused with kCalcVolumeFailed; a volume that
// no pressure within the limits reaches, or that the volume jumps across, fails with
// kCalcNoSolution. The volume, the variable and the input mode are as before afterwards.
// `before`: what the equilibrium at the given volume solved before left (no gas formed, or its
// state missed). Only after a solved one, or a failed plain one, may a volume shown out of reach
// end the search, and then only once the search's first trial is solved, so that amounts no
// equilibrium holds fail as they do there; one whose state holds the incoming amounts already
// shows that some equilibrium holds them, so no trial is solved for that. A map's trials keep
// their full search (unsolved).
enum class GivenVolumeBefore { unsolved, failed, solved, balanced };
void search_constant_volume_pressure(GivenVolumeBefore before = GivenVolumeBefore::solved);

// Offers `phase` as the candidate of a precipitation target or of a phase boundary: best_phase
// and best_value take it (or its alike order/disorder partner) with its ln activity, in one of
// the PhaseOffer modes; a copy at the composition of a
// present copy and a disordered order/disorder phase are never offered.
enum class PhaseOffer {
    taking_part,  // mixture phases of class kPhaseTakesPart only
    any,
    candidates,   // mixture phases of class kPhaseCandidate only
};
void offer_phase_candidate(PhaseOffer mode, int phase, std::int32_t& best_phase, double& best_value);

// Whether constituent j is one the minimiser pinned (AssemblageState::pinned_species).
[[nodiscard]] bool is_pinned_constituent(int j);

// A formation target over T, P or V whose complete bracket ends differ in exactly one pure
// condensed phase sets TargetSearchState::tight_bracket for the next step, so that the bracket
// is closed tightly there. Returns whether it did.
bool flag_formation_bracket();

// TargetSearchState::stable_now and ::phase_value of every phase from the results of the
// latest equilibrium (mixture phases keep the value the minimiser left).
void record_stable_phases();

}  // namespace qv
