// Canonical order of the Gibbs-energy coefficient columns, which the heat-capacity form assumes.
#include "data/gibbs_term_order.hpp"

#include <array>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"

namespace qv {

bool bring_terms_into_canonical_order(std::int32_t* outside)
{
    auto& thermo = loaded_system.species_thermo_data;
    const int n = thermo.term_count < 0 ? 0 : (thermo.term_count > kGibbsTermColumns ? kGibbsTermColumns : thermo.term_count);
    bool canonical = n == kGibbsTermColumns;
    for (int k = 1; k <= n; ++k) {
        const int b = thermo.term_basis[k];
        if (b < 1 || b > kGibbsTermColumns) {
            *outside = b;
            return false;
        }
        if (b != k) canonical = false;
    }
    if (canonical) return true;

    const int last = thermo.range_total < 0 ? 0 : (thermo.range_total > kMaxRanges ? kMaxRanges : thermo.range_total);
    for (int r = 1; r <= last; ++r) {
        // A basis named twice keeps the sum of its columns, as the evaluation adds them.
        std::array<double, kGibbsTermColumns + 1> scratch{};
        for (int k = 1; k <= n; ++k) scratch[static_cast<std::size_t>(thermo.term_basis[k])] += thermo.gibbs_coefficient(r, k);
        for (int k = 1; k <= kGibbsTermColumns; ++k) thermo.gibbs_coefficient(r, k) = scratch[static_cast<std::size_t>(k)];
    }
    thermo.term_count = kGibbsTermColumns;
    for (int k = 1; k <= kGibbsTermColumns; ++k) thermo.term_basis[k] = k;
    return true;
}

}  // namespace qv
