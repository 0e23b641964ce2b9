// Step scaling from the contraction that successive full steps show.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The linear steps of the minimiser and of the relaxation take a mixture phase's curvature as that
// of ideal mixing. Where the excess terms change it, the forces (the potential differences the
// steps remove) shrink, or alternate, by a steady ratio from one step to the next: the steps
// converge linearly and slowly. The ratio of the largest force over the step that caused it gives
// the true curvature over the assumed one; once two steps agree on it, the next step is scaled by
// its inverse, which removes most of the remaining difference at once. Without that agreement (a
// first step, a changed list, a nonlinear stretch) the scaling is 1 and the steps are as before.
class CurvatureScaling {
public:
    static constexpr double kLargest = 8.0;
    static constexpr double kSmallest = 0.125;
    static constexpr double kAgreement = 0.2;  // two estimates agree within this share

    void reset()
    {
        last_step_ = 0.0;
        curvature_ = 0.0;
        ++generation_;
    }

    // The scaling for the next step, given the current force of each of the count entries
    // (species numbers in species[1..count], force(i) the force of entry i).
    template <class List, class Force>
    double next(const List& species, int count, Force force)
    {
        int at = 0;
        double largest = 0.0;
        for (int i = 1; i <= count; ++i) {
            const double f = std::fabs(force(i));
            if (f > largest) {
                largest = f;
                at = i;
            }
        }
        double scaling = 1.0;
        double estimate = 0.0;
        if (at > 0 && last_step_ > 0.0 && seen_[species[at]] == generation_ && last_force_[species[at]] != 0.0) {
            estimate = (1.0 - force(at) / last_force_[species[at]]) / last_step_;
            if (estimate > 0.0 && curvature_ > 0.0 && std::fabs(estimate - curvature_) <= kAgreement * curvature_) {
                scaling = std::clamp(1.0 / estimate, kSmallest, kLargest);
            }
        }
        curvature_ = estimate;
        ++generation_;
        for (int i = 1; i <= count; ++i) {
            last_force_[species[i]] = force(i);
            seen_[species[i]] = generation_;
        }
        return scaling;
    }

    // The step the forces just seen were multiplied by.
    void took(double step) { last_step_ = step; }

private:
    OneBased<double, kMaxSlots> last_force_{};
    OneBased<std::uint32_t, kMaxSlots> seen_{};  // generation in which last_force_ was written
    std::uint32_t generation_ = 1;
    double last_step_ = 0.0;
    double curvature_ = 0.0;
};

}  // namespace qv
