// Convergence tests of the minimiser's inner iterations.
#include "solver/iterations/convergence_tests.hpp"

#include <cmath>

namespace qv {

// Judges from the passed values alone, with no state kept between calls, whether an inner
// iteration's amounts and pressure have settled.
double change_tolerance(int n)
{
    return n < 1500 ? 1e-8 : (n < 3000 ? 1e-7 : 1e-5);
}

bool damped_changes_settled(double lambda, const OneBased<std::int32_t, kMaxConstituents>& moved, int count,
                            const OneBased<double, kMaxSlots>& change, const OneBased<double, kMaxSlots>& amount)
{
    bool settled = lambda != 1e-9;
    for (int i = 1; i <= count; ++i) {
        const int j = moved[i];
        // The negated comparison makes a NaN change, or an amount of zero, count as unsettled.
        if (!(std::fabs(change[j]) < 1e-7 * amount[j])) settled = false;
    }
    return settled;
}

bool pressure_settled(double pressure, double solved_pressure, double volume, int gas_constituents, double gas_amount)
{
    if (!(volume > 0.0) || gas_constituents == 0 || !(gas_amount > 0.0)) return true;
    // The bound is relative: at a pressure of 100 the two may differ by 1e-6.
    return std::fabs(pressure - solved_pressure) <= 1e-8 * std::fabs(pressure);
}

}  // namespace qv
