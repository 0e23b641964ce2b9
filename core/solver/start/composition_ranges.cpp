// Whether the incoming amounts can be held by the phases within their composition ranges.
#include "solver/start/composition_ranges.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {
namespace {

using Column = std::array<double, kMaxComponents>;

// Relative size below which a reduced cost or a pivot counts as 0.
constexpr double kFeasibilityCut = 1e-11;

// The amount of a constituent taken from the totals, over their size, to ask whether they hold
// some of it: far above the cut, so that an exact face's shortfall stands clear of rounding, and
// far below any amount a calculation would resolve as more than a trace.
constexpr double kRoomShare = 1e-9;

bool entered(int j)
{
    const char c = shown_status(j);
    return c == ' ' || c == '+';
}

Column stoichiometry(int j)
{
    Column s{};
    for (int m = 1; m <= system_counts.component_count; ++m) s[m - 1] = derived_composition_data.model_composition(j, m);
    return s;
}

// The composition x_B of a defect phase's range end (side -1 or +1).
double range_end(int p, int side)
{
    const double c = species_thermo_data.bdef_phase_value(p, 1);
    const double x0 = species_thermo_data.bdef_phase_value(p, 3);
    return std::clamp(x0 + side / c, 0.0, 1.0);
}

// The columns the phases offer: every entered constituent, a defect phase by its range ends.
std::vector<Column> offered_columns()
{
    std::vector<Column> columns;
    std::vector<bool> taken(static_cast<std::size_t>(system_counts.species_count) + 1, false);
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (!model_kind(p).is_plain(ModelFamily::bdef)) continue;
        const int j1 = phase_table.first_constituent[p];
        for (int j = j1; j <= phase_table.last_constituent[p]; ++j) taken[static_cast<std::size_t>(j)] = true;
        if (j1 + 2 > phase_table.last_constituent[p] || !entered(j1) || !entered(j1 + 1)) continue;
        const Column a = stoichiometry(j1);
        const Column b = stoichiometry(j1 + 1);
        for (int side : {-1, 1}) {
            const double x = range_end(p, side);
            Column end{};
            for (int m = 0; m < kMaxComponents; ++m) end[m] = (1.0 - x) * a[m] + x * b[m];
            columns.push_back(end);
        }
    }
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (!taken[static_cast<std::size_t>(j)] && entered(j)) columns.push_back(stoichiometry(j));
    }
    return columns;
}

// How far b is from a non-negative combination of the columns: the first phase of the simplex
// method, an artificial amount per row driven as low as it goes (Bland's rule, which cannot
// cycle), and the sum of the artificials left; 0 for b = 0.
double cone_shortfall(const std::vector<Column>& columns, Column b, int rows)
{
    const int n = static_cast<int>(columns.size());
    const int width = n + rows + 1;  // columns, artificials, right-hand side
    std::vector<double> t(static_cast<std::size_t>((rows + 1) * width), 0.0);
    const auto at = [&](int r, int c) -> double& { return t[static_cast<std::size_t>(r * width + c)]; };
    std::vector<int> basis(static_cast<std::size_t>(rows));
    double scale = 0.0;
    for (int r = 0; r < rows; ++r) {
        const double sign = b[r] < 0.0 ? -1.0 : 1.0;
        for (int c = 0; c < n; ++c) at(r, c) = sign * columns[static_cast<std::size_t>(c)][r];
        at(r, n + r) = 1.0;
        at(r, width - 1) = sign * b[r];
        scale += std::fabs(b[r]);
        basis[static_cast<std::size_t>(r)] = n + r;
    }
    if (!(scale > 0.0)) return 0.0;
    // The objective row: minus the sum of the artificials, in reduced form.
    for (int c = 0; c < width; ++c) {
        if (c >= n && c < n + rows) continue;
        for (int r = 0; r < rows; ++r) at(rows, c) -= at(r, c);
    }
    for (int step = 0; step < 100 * (n + rows); ++step) {
        int enter = -1;
        for (int c = 0; c < n + rows && enter < 0; ++c) {
            if (at(rows, c) < -kFeasibilityCut) enter = c;
        }
        if (enter < 0) break;
        int leave = -1;
        double best = 0.0;
        for (int r = 0; r < rows; ++r) {
            if (!(at(r, enter) > kFeasibilityCut)) continue;
            const double ratio = at(r, width - 1) / at(r, enter);
            if (leave < 0 || ratio < best ||
                (ratio == best && basis[static_cast<std::size_t>(r)] < basis[static_cast<std::size_t>(leave)])) {
                leave = r;
                best = ratio;
            }
        }
        if (leave < 0) break;
        const double pivot = at(leave, enter);
        for (int c = 0; c < width; ++c) at(leave, c) /= pivot;
        for (int r = 0; r <= rows; ++r) {
            if (r == leave || at(r, enter) == 0.0) continue;
            const double f = at(r, enter);
            for (int c = 0; c < width; ++c) at(r, c) -= f * at(leave, c);
        }
        basis[static_cast<std::size_t>(leave)] = enter;
    }
    return -at(rows, width - 1);
}

// The totals over a power of two that brings the largest to [0.5, 1): amounts near the top of the
// double range would overflow the sums below, and a power of two scales every step of the
// simplex method exactly, so that the tests, which are relative, decide as unscaled.
Column column_of(const OneBased<double, kMaxComponents>& total, int rows)
{
    Column b{};
    double largest = 0.0;
    for (int m = 1; m <= rows; ++m) largest = std::max(largest, std::fabs(total[m]));
    int exponent = 0;
    if (std::isfinite(largest)) std::frexp(largest, &exponent);
    for (int m = 1; m <= rows; ++m) b[m - 1] = std::ldexp(total[m], -exponent);
    return b;
}

double size_of(const Column& b, int rows)
{
    double scale = 0.0;
    for (int r = 0; r < rows; ++r) scale += std::fabs(b[r]);
    return scale;
}

}  // namespace

bool has_defect_phase()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (model_kind(p).is_plain(ModelFamily::bdef)) return true;
    }
    return false;
}

bool defect_phase_present()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (model_kind(p).is_plain(ModelFamily::bdef) && equilibrium_results.phase_amount[p] > 0.0) return true;
    }
    return false;
}

bool amounts_fit_composition_ranges(const OneBased<double, kMaxComponents>& total)
{
    const int rows = system_counts.component_count;
    if (rows < 1 || rows > kMaxComponents) return true;
    const Column b = column_of(total, rows);
    return cone_shortfall(offered_columns(), b, rows) <= kFeasibilityCut * size_of(b, rows);
}

bool amounts_far_beyond_composition_ranges(const OneBased<double, kMaxComponents>& total, double share)
{
    const int rows = system_counts.component_count;
    if (rows < 1 || rows > kMaxComponents) return false;
    const Column b = column_of(total, rows);
    return cone_shortfall(offered_columns(), b, rows) > share * size_of(b, rows);
}

bool amounts_leave_no_room_for(int j, const OneBased<double, kMaxComponents>& total)
{
    const int rows = system_counts.component_count;
    if (rows < 1 || rows > kMaxComponents) return false;
    Column b = column_of(total, rows);
    const Column s = stoichiometry(j);
    const double size = size_of(b, rows);
    const double own = size_of(s, rows);
    if (!(size > 0.0 && own > 0.0)) return false;
    const double taken = kRoomShare * size / own;
    for (int r = 0; r < rows; ++r) b[r] -= taken * s[r];
    return cone_shortfall(offered_columns(), b, rows) > kFeasibilityCut * size;
}

bool defect_phase_beyond_its_range()
{
    const auto& r = equilibrium_results;
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (!model_kind(p).is_plain(ModelFamily::bdef) || !(r.phase_amount[p] > 0.0)) continue;
        const int j1 = phase_table.first_constituent[p];
        const double n1 = r.species_amount[j1];
        const double n2 = r.species_amount[j1 + 1];
        if (!(n1 > 0.0 && n2 > 0.0)) return true;
        const double c = species_thermo_data.bdef_phase_value(p, 1);
        const double x0 = species_thermo_data.bdef_phase_value(p, 3);
        if (!(std::fabs(c * (n2 / (n1 + n2) - x0)) < 1.0)) return true;
    }
    return false;
}

}  // namespace qv
