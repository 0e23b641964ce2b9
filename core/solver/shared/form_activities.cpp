/*
 * Turns ln activities into activities group by group, replacing values outside the exponential's
 * range by fixed limits and zeroing slots after the listed constituents.
 */
#include "solver/shared/form_activities.hpp"

#include <cmath>

#include "platform/codes.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

double activity_from_ln(double l)
{
    // The marker must be tested first and exactly: anything lower is a real value and gives
    // kSmallestKept, not 0.
    if (l == -kLnHuge) return 0.0;
    if (l > kLnHuge) return kHuge;
    if (l < -kLnHuge) return kSmallestKept;
    return std::exp(l);
}

void form_activities(const OneBased<double, kMaxSlots>& ln_activity, OneBased<double, kMaxSlots>& activity)
{
    for (int p = system_counts.first_phase; p <= last_phase_group(); ++p) {
        const int listed_last = solver::listed_last_constituent(p);
        for (int j = phase_table.first_constituent[p]; j <= listed_last; ++j) activity[j] = activity_from_ln(ln_activity[j]);
        for (int j = listed_last + 1; j <= phase_table.last_constituent[p]; ++j) activity[j] = 0.0;
    }
}

}  // namespace qv
