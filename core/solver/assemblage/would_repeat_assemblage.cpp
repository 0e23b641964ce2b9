// Cycle test on assemblage signatures.
#include "solver/assemblage/would_repeat_assemblage.hpp"

#include "data/data_model.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {

bool would_repeat_assemblage(int p, PhaseInSignature phase)
{
    auto& w = iteration_work;
    const int n = w.outer.iteration;
    if (n < 2 || n > kMaxOuterIterations) return false;
    AssemblageSignature& probe = w.assemblage_signature(0);
    probe = w.assemblage_signature(n);
    probe[p] = phase == PhaseInSignature::present ? 'T' : ' ';
    for (int m = 1; m < n; ++m) {
        if (w.assemblage_signature(m) == probe) return true;
    }
    return false;
}

bool removal_repeats_collapsed_trial(int p)
{
    auto& w = iteration_work;
    const int n = w.outer.iteration;
    if (n < 2 || n > kMaxOuterIterations) return false;
    AssemblageSignature& probe = w.assemblage_signature(0);
    probe = w.assemblage_signature(n);
    probe[p] = ' ';
    for (int m = 1; m < n; ++m) {
        if (w.assemblage_signature(m) == probe && w.outer.collapsed[m]) return true;
    }
    return false;
}

bool removal_repeats_tried_assemblage(int p)
{
    auto& w = iteration_work;
    const int n = w.outer.iteration;
    if (n < 2 || n > kMaxOuterIterations) return false;
    AssemblageSignature& probe = w.assemblage_signature(0);
    probe = w.assemblage_signature(n);
    probe[p] = ' ';
    for (int m = 1; m < n; ++m) {
        if (w.assemblage_signature(m) == probe && !w.outer.collapsed[m]) return true;
    }
    return false;
}

}  // namespace qv
