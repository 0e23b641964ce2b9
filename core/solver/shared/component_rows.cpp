// The component rows' totals in the minimiser's units, and a fresh start's basis rows.
#include "solver/shared/component_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "data/phase_model_extras.hpp"
#include "platform/dense_linear_solver.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

// A per-site factor other than 1 takes precedence: 6 with a factor of 2 becomes 3, and the charge
// scaling below is then not applied as well.
double internal_amount(int slot, double v)
{
    const double per_site = per_site_factor(slot);
    if (per_site != 1.0) return v / per_site;
    const int g = group_of(slot);
    // Slots after the group's last species constituent keep v as given, even in a group whose
    // amounts are scaled.
    if (scales_condition_amounts(g) && slot <= last_species_constituent(g)) return v * species_table.charge[slot];
    return v;
}

// Spreads each amount condition over the components its slot holds: an internal amount of 2 on a
// slot with coefficient 3 for component m adds 6 to total m. It reads the basis stoichiometry and
// not the assemblage's rows, so load_basis_rows can call it before it changes those rows.
void component_totals(OneBased<double, kMaxComponents>& total)
{
    const ConditionList& c = condition_list;
    for (int m = 1; m <= system_counts.component_count; ++m) {
        total[m] = 0.0;
        for (int i = 1; i <= c.condition_count; ++i) {
            if (is_amount_condition(i)) total[m] += internal_amount(c.slot[i], c.saved_value[i]) * basis_stoichiometry(m, c.slot[i]);
        }
    }
}

bool holds_component_at_zero(int j, const OneBased<double, kMaxComponents>& total)
{
    for (int m = 1; m <= system_counts.component_count; ++m) {
        // The zero test is exact, so a total of 1e-30 counts as present; a negative coefficient
        // counts as holding the component just as a positive one does.
        if (total[m] == 0.0 && basis_stoichiometry(m, j) != 0.0) return true;
    }
    return false;
}

namespace {

// Columns of K species (K the component count) with the incoming amounts b a combination of them
// with non-negative amounts, the first such set in slot order; false when there is none.
bool species_spanning_totals(const OneBased<double, kMaxComponents>& totals, OneBased<std::int32_t, kMaxComponents>& chosen,
                             double inverse[kMaxComponents][kMaxComponents])
{
    const int n = system_counts.component_count;
    const int species = system_counts.species_count;
    // Near the top of the double range the totals' sums would overflow.
    const int exponent = scaling_exponent(totals, n);
    OneBased<double, kMaxComponents> b{};
    // Totals 6 and 2 give exponent 3 and become 0.75 and 0.25. One common factor changes no sign
    // or ratio, so the test below decides as it would on the unscaled totals, and the inverse does
    // not depend on b.
    for (int k = 1; k <= n; ++k) b[k] = std::ldexp(totals[k], -exponent);
    std::int32_t pick[kMaxComponents] = {};
    // Gauss-Jordan elimination with the identity beside the picked species' composition matrix.
    // The right half ends as the inverse, which turns component amounts into amounts of the picked
    // species. The outputs are written only when the set is accepted.
    const auto try_set = [&]() {
        double m[kMaxComponents][2 * kMaxComponents] = {};
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) m[r][c] = basis_stoichiometry(r + 1, pick[c]);
            m[r][n + r] = 1.0;
        }
        for (int c = 0; c < n; ++c) {
            int p = c;
            for (int r = c + 1; r < n; ++r) {
                if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
            }
            // A pivot this small means the picked compositions are linearly dependent and cannot
            // serve as a basis. The negated form also rejects a NaN pivot.
            if (!(std::fabs(m[p][c]) > 1e-12)) return false;
            for (int k = 0; k < 2 * n; ++k) std::swap(m[c][k], m[p][k]);
            const double d = m[c][c];
            for (int k = 0; k < 2 * n; ++k) m[c][k] /= d;
            for (int r = 0; r < n; ++r) {
                if (r == c || m[r][c] == 0.0) continue;
                const double f = m[r][c];
                for (int k = 0; k < 2 * n; ++k) m[r][k] -= f * m[c][k];
            }
        }
        double scale = 0.0;
        for (int k = 1; k <= n; ++k) scale += std::fabs(b[k]);
        for (int r = 0; r < n; ++r) {
            double amount = 0.0;
            for (int c = 0; c < n; ++c) amount += m[r][n + c] * b[c + 1];
            // Rounding may leave a true zero slightly negative, so the limit follows the size of
            // the totals: with 0.75 and 0.25 the scale is 1, and -1e-13 passes while -1e-11
            // rejects the set.
            if (amount < -1e-12 * scale) return false;
        }
        for (int r = 0; r < n; ++r) {
            chosen[r + 1] = pick[r];
            for (int c = 0; c < n; ++c) inverse[r][c] = m[r][n + c];
        }
        return true;
    };
    // Every K-subset of the species in slot order (K is at most three).
    for (int a = 1; a <= species; ++a) {
        pick[0] = a;
        if (n == 1) {
            if (try_set()) return true;
            continue;
        }
        for (int b2 = a + 1; b2 <= species; ++b2) {
            pick[1] = b2;
            if (n == 2) {
                if (try_set()) return true;
                continue;
            }
            for (int c = b2 + 1; c <= species; ++c) {
                pick[2] = c;
                if (try_set()) return true;
            }
        }
    }
    return false;
}

}  // namespace

void load_basis_rows()
{
    AssemblageState& s = assemblage_state;
    const int components = system_counts.component_count;
    for (int k = 1; k <= components; ++k) {
        // The system components are the default rows, and every early return below leaves them in
        // place.
        for (int j = 1; j <= system_counts.last_component_slot; ++j) s.row_stoichiometry(k, j) = basis_stoichiometry(k, j);
    }
    // A negative total is an electron balance's, or the amount of a compound made a component
    // (TQCSC); the minimiser's start and its amount bounds take every mass row as an amount
    // that phases hold, which a negative one is not.
    if (calculation_control.potential_condition_count != 0 || phase_model_extras.electron_constituent != 0) return;
    if (components < 1 || components > kMaxComponents) return;
    OneBased<double, kMaxComponents> b{};
    component_totals(b);
    bool negative = false;
    for (int m = 1; m <= components; ++m) negative = negative || b[m] < 0.0;
    if (!negative) return;
    OneBased<std::int32_t, kMaxComponents> chosen{};
    double inverse[kMaxComponents][kMaxComponents] = {};
    // Without a spanning set the rows stay those of the system components, negative total
    // included.
    if (!species_spanning_totals(b, chosen, inverse)) return;
    for (int j = 1; j <= system_counts.last_component_slot; ++j) {
        double row[kMaxComponents] = {};
        for (int k = 0; k < components; ++k) {
            // Each slot's composition is re-expressed in the chosen species. For totals (3, -1)
            // and species (1, 0) and (1, -1), the inverse has rows (1, 1) and (0, -1): the totals
            // become 2 and 1, and the second species' own column becomes (0, 1).
            for (int m = 0; m < components; ++m) row[k] += inverse[k][m] * basis_stoichiometry(m + 1, j);
        }
        for (int k = 0; k < components; ++k) s.row_stoichiometry(k + 1, j) = row[k];
    }
}

double condition_row_total(int k)
{
    const ConditionList& c = condition_list;
    const AssemblageState& s = assemblage_state;
    double sum = 0.0;
    for (int i = 1; i <= c.condition_count; ++i) {
        if (!is_amount_condition(i)) continue;
        // Uses the rows as they now stand, so after a change of basis the total is in the chosen
        // species' amounts.
        const double term = internal_amount(c.slot[i], c.saved_value[i]) * s.row_stoichiometry(k, c.slot[i]);
        sum = cut_sum(sum + term, term, kSolveCut);
    }
    if (s.face_offset_set) {
        for (int m = 1; m <= system_counts.component_count; ++m) {
            // The offset is given per system component; the component's own slot supplies its
            // coefficient in row k.
            sum += s.face_offset[m] * s.row_stoichiometry(k, system_counts.first_component_slot + m - 1);
        }
    }
    return sum;
}

int scaling_exponent(const OneBased<double, kMaxComponents>& v, int count)
{
    double largest = 0.0;
    // A NaN entry loses the comparison inside max and is passed over; if all values are 0 the
    // exponent is 0.
    for (int k = 1; k <= count; ++k) largest = std::max(largest, std::fabs(v[k]));
    int exponent = 0;
    if (std::isfinite(largest)) std::frexp(largest, &exponent);
    return exponent;
}

void row_sums(int r, const OneBased<double, kMaxSlots>& n, double& held, double& incoming)
{
    const AssemblageState& s = assemblage_state;
    held = 0.0;
    const int first_group = system_counts.first_phase;
    const int last_group = last_phase_group();
    if (first_group <= last_group) {
        // Runs through the slots as one block, which relies on the groups' constituents being
        // numbered consecutively.
        for (int j = phase_table.first_constituent[first_group]; j <= phase_table.last_constituent[last_group]; ++j) {
            const double term = n[j] * s.row_stoichiometry(r, j);
            held = cut_sum(held + term, term, kSolveCut);
        }
    }
    incoming = condition_row_total(r);
}

bool rows_keep_incoming_amounts(const OneBased<double, kMaxSlots>& n, double share)
{
    double total = 0.0;
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        if (is_amount_condition(i)) total += std::fabs(condition_list.saved_value[i]);
    }
    for (int r = 1; r <= assemblage_state.row_count; ++r) {
        double held = 0.0;
        double incoming = 0.0;
        row_sums(r, n, held, incoming);
        // The tolerance is shared by all rows, so a row whose own total is 0 may still hold a
        // small residue: amounts 3 and -1 sum to 4, and a share of 1e-6 allows 4e-6 in each row. A
        // NaN difference fails.
        if (!(std::fabs(held - incoming) <= share * total)) return false;
    }
    return true;
}

}  // namespace qv
