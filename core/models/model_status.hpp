// Outcome of a mixture-phase evaluation: whole, or refused because its model family is missing.
#pragma once

namespace qv {

// A phase whose solution model has no implementation in this build is refused as a whole,
// never evaluated without its terms.
enum class ModelStatus {
    ok = 0,
    model_not_built,  // the phase's solution model family is not available in this build
};

}  // namespace qv
