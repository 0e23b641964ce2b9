// The disordered state of an order/disorder phase's ordered form, and the tilt that leaves it.
#include "solver/assemblage/ordering_seed.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

namespace {

// Detects when an ordered form has the same site fractions on its equally sized sublattices and,
// if so, scales its end-member amounts slightly to break that symmetry. The amounts are changed in
// place, and only after both the form and the symmetry have been checked.
constexpr double kTilt = 0.01;  // relative

}  // namespace

bool sublattices_alike(int p, const OneBased<double, kMaxSlots>& amount, double tolerance)
{
    const auto& index = sublattice_table.constituent_sublattice_index;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    const int ns = sublattice_table.sublattice_count[p];
    double total = 0.0;
    for (int j = first; j <= last; ++j) total += amount[j];
    // An empty phase counts as alike, and the tilt then leaves its zero amounts at zero.
    if (!(total > 0.0)) return true;
    for (int s = 1; s < ns; ++s) {
        for (int t = s + 1; t <= ns; ++t) {
            const int count = sublattice_table.sublattice_constituent_count(p, s);
            if (count != sublattice_table.sublattice_constituent_count(p, t)) continue;
            for (int c = 1; c <= count; ++c) {
                double on_s = 0.0;
                double on_t = 0.0;
                for (int j = first; j <= last; ++j) {
                    if (index(j, s) == c) on_s += amount[j];
                    if (index(j, t) == c) on_t += amount[j];
                }
                // The limit scales with the phase: a total of 2 at tolerance 1e-6 allows a
                // difference of 2e-6.
                if (std::fabs(on_s - on_t) > tolerance * total) return false;
            }
        }
    }
    return true;
}

bool is_ordered_form(int p) { return model_kind(p).is(ModelFamily::subo) && solver::has_partner(p); }

void tilt_if_disordered(int p, OneBased<double, kMaxSlots>& amount)
{
    if (!is_ordered_form(p) || !sublattices_alike(p, amount, kNearlyAlike)) return;
    const auto& index = sublattice_table.constituent_sublattice_index;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    int largest = 1;
    // Starting from 1 keeps the divisor below positive.
    for (int j = first; j <= last; ++j) largest = std::max({largest, index(j, 1), index(j, 2)});
    // With largest 2, end member (1,2) is scaled by 0.995, (2,1) by 1.005, and (1,1) is unchanged.
    for (int j = first; j <= last; ++j) amount[j] *= 1.0 + kTilt * (index(j, 1) - index(j, 2)) / largest;
}

}  // namespace qv
