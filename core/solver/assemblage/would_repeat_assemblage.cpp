// Cycle test on assemblage signatures.
#include "solver/assemblage/would_repeat_assemblage.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {

namespace {

// Which earlier outer iterations count as a repeat.
enum class EarlierTrial { any, collapsed, not_collapsed };

// Whether the current signature with phase p marked `mark` is that of an earlier outer
// iteration of the kind `which`.
bool signature_repeats(int p, char mark, EarlierTrial which)
{
    auto& w = iteration_work;
    const int n = w.outer.iteration;
    if (n < 2 || n > kMaxOuterIterations) return false;
    AssemblageSignature& probe = w.assemblage_signature(0);
    probe = w.assemblage_signature(n);
    probe[p] = mark;
    for (int m = std::max(w.outer.basin_start, 1); m < n; ++m) {
        if (!(w.assemblage_signature(m) == probe)) continue;
        if (which == EarlierTrial::any || w.outer.collapsed[m] == (which == EarlierTrial::collapsed)) return true;
    }
    return false;
}

}  // namespace

bool would_repeat_assemblage(int p, PhaseInSignature phase)
{
    return signature_repeats(p, phase == PhaseInSignature::present ? 'T' : ' ', EarlierTrial::any);
}

bool removal_repeats_collapsed_trial(int p)
{
    return signature_repeats(p, ' ', EarlierTrial::collapsed);
}

bool removal_repeats_tried_assemblage(int p)
{
    return signature_repeats(p, ' ', EarlierTrial::not_collapsed);
}

}  // namespace qv
