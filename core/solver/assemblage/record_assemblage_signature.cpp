// Recording of a proposed phase addition, refused when it would repeat a cycle of assemblages.
#include "solver/assemblage/record_assemblage_signature.hpp"

#include "solver/shared/iteration_work.hpp"

namespace qv {

// Builds the signature that the proposed addition would give and compares it with those of earlier
// outer iterations, recording the proposal unless it closes a repeated cycle.
void record_assemblage_signature(int phase, double gain)
{
    auto& w = iteration_work;
    const int n = w.outer.iteration;
    const auto record = [&] {
        w.phase_to_add = phase;
        w.best_gain = gain;
    };
    if (n <= 1 || n > kMaxOuterIterations) {
        record();
        return;
    }
    // Slot 0 serves as scratch space, so the signatures of iterations 1 to n stay untouched.
    AssemblageSignature& proposed = w.assemblage_signature(0);
    proposed = w.assemblage_signature(n);
    proposed[phase] = 'T';
    bool seen = false;
    for (int m = 1; m < n && !seen; ++m) seen = w.assemblage_signature(m) == proposed;
    if (!seen || n < 3) {
        record();
        return;
    }
    int matches = 0;
    for (int k = 1; k <= n - 2; ++k) {
        // With history A, B, A, B, A and B proposed again, k = 1 and k = 3 match, so the proposal
        // is not recorded.
        if (w.assemblage_signature(k) == w.assemblage_signature(n) && w.assemblage_signature(k + 1) == proposed) {
            if (++matches == 2) {
                w.cycle_detected = 1;
                return;
            }
        }
    }
    record();
}

}  // namespace qv
