// A final Newton polish of a converged minimisation's state.
#pragma once

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct CalculationControl;
struct RelaxedState;

// The minimiser's steps take a mixture phase's curvature as that of ideal mixing and end on the
// relative change of the amounts. Where a phase's true curvature is far larger (a defect phase
// with a small defect fraction), amounts settled to that tolerance leave the phase's potentials
// up to 1e-4 RT off the plane of the row potentials, or the rows short of their totals. A
// converged plain state whose present constituents miss the plane by more than 1e-9 RT, or whose
// rows miss their totals by more than 1e-12 of them, takes a few Newton steps of the present
// amounts and the row potentials with each mixture phase's curvature from its own potentials
// (central differences; a defect phase's from its model, its composition stepping in the log of
// the distance to the end of its range); a step is kept only where it brings both closer.
// Phases described per site or by pairs, and ordered phases with partners, are left to the
// minimiser. Returns whether a step was kept.
[[nodiscard]] bool polish_converged_state();

// The same polish on a relaxation's copy of the state at its own temperature and pressure, its
// phases evaluated in `mode`, starting from and leaving the row potentials in `pi`. Next to the
// end of a defect phase's range the relaxation's steps, taken with ideal mixing's curvature,
// leave the range from any start; a stencil point of the properties settles here instead.
// Returns whether the copy ends on the plane and its totals (to the polish's targets).
[[nodiscard]] bool polish_relaxed_state(const RelaxedState& st, EvalMode mode, OneBased<double, kSolverOrderSlots>& pi);

// Whether a listed phase of st is a defect phase holding its two amounts less than `distance`
// (in 1 - |d|) from the end of its range.
[[nodiscard]] bool holds_defect_pair_near_end(const RelaxedState& st, double distance);

// Constituents of a present mixture phase that the minimiser let fall below its floor (a
// fraction of the largest amount holding each of their elements) and dropped, though the plane of
// the row potentials implies amounts for them: those above a trace that counts (1e-13 of the row
// totals) are written to `implied` (0 elsewhere). A non-ideal phase's activity coefficient is its
// model's at a vanishing fraction, one evaluation per phase with such constituents. Phases with
// declared copies, and non-ideal phases the polish does not take, are left out; their present
// constituents still count for the elements held. Returns whether there was one.
[[nodiscard]] bool implied_dropped_traces(OneBased<double, kMaxSlots>& implied);

// Whether a calculation under `conditions` is one the polish serves: incoming amounts at a given
// T and P, no target, no potential condition (a target's final state is interpolated between its
// ends). Short of them, the calculation's conditions as they stand.
[[nodiscard]] bool polish_applies(const CalculationControl& conditions);
[[nodiscard]] bool polish_applies();

// Whether the polish above takes mixture phase p: not one whose minimiser amounts are not per
// mole of its listed constituents, nor one whose evaluation reads a partner's state.
[[nodiscard]] bool polishable_phase(int p);

// The largest distance (RT) from the plane of the row potentials over the present constituents
// of the phases the polish takes and the present pure species; 0 when there are none.
[[nodiscard]] double plane_distance();

}  // namespace qv
