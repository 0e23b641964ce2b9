// Site, equivalent and work fractions of the mixture phase under evaluation.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Rewritten at every phase evaluation; the solver and the result routines read the site
// fractions of a phase's last evaluation from here.
struct SolutionModelState {
    // Column 1: normalised fraction of an additional constituent; column 2: its saved mole fraction.
    OneBased2<double, kMaxConstituents, 2> work_fraction;
    // d(k, s): derivative of the phase's excess quantity with respect to y(k, s).
    OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices> excess_site_derivative;
    OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices> equivalent_fraction;
    OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices> site_fraction;
    OneBased<double, kMaxConstituents> pair_weight;
};

extern SolutionModelState& solution_model_state;

}  // namespace qv
