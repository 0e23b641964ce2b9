// Step control of the minimiser's inner iterations: the step length and the step weight.
#pragma once

namespace qv {

// A constituent's full step changes its amount n by -r n (a pure phase's by its own step). The
// step length lambda (at most 1) is cut so that no amount grows by more than w times itself nor
// loses more than w/(w+1) of itself: amounts move by factors, never through zero. The weight w
// adapts to the tracked change, the largest relative change of the step: while it keeps its
// direction w grows towards the target c, and a sign change (an oscillation) halves w at once.
// Slow progress or repeated cycles halve c.
struct StepControl {
    // Adaptation states of `damping`.
    static constexpr int kUndamped = 0;     // no tracked change: the plain convergence test
    static constexpr int kDamped = 6;       // w halved by an oscillation, or a slow end: the damped test
    // 1 and 3: the direction held, w may grow (doubled from 1, by 2.2 from 3); 2, 4 and 5: w
    // grew to c or past it. In 1 to 5 the amounts are still on the move.

    double w = 0.125;             // step weight
    double target = 1024.0;       // c
    double lower_target = 0.125;  // l, the floor c rises back to after a low spell
    int damping = kUndamped;
    int slow_count = 1;           // inner iterations past 249 without a cycle, since the last one
    int cycle_count = 0;          // cycles detected past 249 inner iterations
    int low_target_count = 0;     // steps with c below 1 and w settled
    double previous_step = 0.0;   // lambda of the step before

    // A new step preparation: w 0.125, c 1024, undamped.
    void start_preparation();
    // A new inner loop: the progress counters.
    void start_inner_loop();

    // lambda cut so that a full step changing an amount by -r of itself (r > 0 a decrease) keeps
    // within the weight.
    [[nodiscard]] double limit_step(double lambda, double r) const;
    // The bounded step from the second inner iteration on: with c above its floor a step below
    // a hundredth of the one before (itself above 0.01) collapses to 1e-9, the mark of a
    // collapsed step; with c at 0.125 a full step after one below 0.5 goes half way.
    [[nodiscard]] double settle_step(double lambda, int inner_iteration) const;

    // Whether w and the step have both died away: the assemblage cannot be iterated further.
    [[nodiscard]] bool exhausted(double lambda) const { return w < 1e-8 && lambda < 1e-8; }
    // The target after a step of length lambda: once steps are large (from 0.125) a quarter of
    // c, kept between 1 and 8 (0.125 and 1 for a repeated assemblage with w at most 1); 1024
    // again when the step stopped at the decrease bound w/(w+1).
    [[nodiscard]] double next_target(double lambda, bool repeated_assemblage) const;
    // Adapts w and the state to the step just taken: `oscillation` when the tracked change
    // changed sign; `candidate` becomes c.
    void adapt(double candidate, bool oscillation);
    // Halves c, with w and l no higher than the new c.
    void halve_target();

    enum class Progress { go_on, next_iteration, abandon };
    // Review of inner iteration n (from 1) with step lambda: after 249 iterations, slow progress
    // (every 49th) or every fourth detected cycle halves c, and a run that stalls past 6000 or
    // 24000 iterations is given up; a low c (below 1) that holds for 150 steps doubles again.
    // `cycling`: a cycle was detected in the step; `tests_pending`: phase-change tests are pending.
    [[nodiscard]] Progress review_progress(int n, double lambda, bool cycling, bool tests_pending);
};

// Whether a relative change v, whose amount changed by v_prev in the step before, takes over the
// tracking from the change `tracked`: beyond the tolerance, at least as large, not on an amount
// that stood still, and not the tracked change itself turning back.
[[nodiscard]] bool takes_over_tracking(double v, double v_prev, double tracked, double tolerance);

}  // namespace qv
