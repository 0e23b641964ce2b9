// Heat capacity at the end of a range and the continuation range, read from the heat-capacity form.
#include "data/cp_form_queries.hpp"

#include <cmath>

#include "data/cp_form_data.hpp"
#include "data/data_model.hpp"

namespace qv {
namespace {

// Evaluates Cp at the top of a range and tests whether the last range merely holds that value.
// Coefficients come from cp_form_data by relative range, temperatures and exponents from
// species_thermo_data by shared range number, so cp_form_data must hold the slot being asked
// about. The extra-term count is clamped to keep the column index in range.
int extra_terms(int r)
{
    const int m = species_thermo_data.extra_term_count[r];
    return m < 0 ? 0 : (m > kMaxExtraTerms ? kMaxExtraTerms : m);
}

}  // namespace

double heat_capacity_at_range_end(int slot, int k)
{
    const auto& thermo = species_thermo_data;
    const auto& cp = cp_form_data;
    const int r = thermo.first_range[slot] + k - 1;
    const double t = thermo.range_upper_temperature[r];
    double value = cp.cp_coefficient(1, k) + cp.cp_coefficient(2, k) * t + cp.cp_coefficient(3, k) * t * t +
                   cp.cp_coefficient(4, k) / (t * t);
    for (int i = 1; i <= extra_terms(r); ++i) {
        const double y = cp.cp_extra_coefficient(i, k);
        if (y == 0.0) continue;
        const double p = thermo.extra_term_exponent(r, i);
        value += (p == 99.0 || p == 0.0) ? y / t : y * std::pow(t, p - 1.0);
    }
    return value;
}

bool has_continuation_range(int slot)
{
    const auto& thermo = species_thermo_data;
    const auto& cp = cp_form_data;
    const int n = thermo.range_count[slot];
    if (n < 2 || n > kMaxRangesPerConstituent) return false;
    if (cp.cp_coefficient(2, n) != 0.0 || cp.cp_coefficient(3, n) != 0.0 || cp.cp_coefficient(4, n) != 0.0) {
        return false;
    }
    const int r = thermo.first_range[slot] + n - 1;
    for (int i = 1; i <= extra_terms(r); ++i) {
        if (cp.cp_extra_coefficient(i, n) != 0.0) return false;
    }
    const double a = cp.cp_coefficient(1, n);
    // With a = 50 the tolerance is 0.05, so 50.04 at the end of range n - 1 passes and 50.06 does
    // not. The strict comparison makes a = 0 answer false.
    return std::fabs(a - heat_capacity_at_range_end(slot, n - 1)) < 0.001 * std::fabs(a);
}

}  // namespace qv
