// Comparison of the Gibbs-energy data of two constituents, range by range and term by term.
#include "data/constituent_comparison.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"

namespace qv {
namespace {

constexpr double kCoefficientTolerance = 1e-6;
constexpr double kVolumeTolerance = 1e-5;

// Both exactly 0, or a w1 / (b w2) within the tolerance of 1; written so that NaN differs.
bool scaled_equal(double a, double b, double w1, double w2, double tolerance)
{
    if (a == 0.0 && b == 0.0) return true;
    return std::fabs(a * w1 / (b * w2) - 1.0) <= tolerance;
}

bool ranges_agree(int r1, int r2, double w1, double w2)
{
    const auto& d = species_thermo_data;
    const int extra1 = std::clamp(d.extra_term_count[r1], 0, kMaxExtraTerms);
    const int extra2 = std::clamp(d.extra_term_count[r2], 0, kMaxExtraTerms);
    if ((extra1 > 0) != (extra2 > 0)) return false;
    for (int c = 1; c <= kGibbsTermColumns; ++c) {
        const double a = d.gibbs_coefficient(r1, c);
        const double b = d.gibbs_coefficient(r2, c);
        if (a == 0.0 || b == 0.0) {
            if (a != 0.0 || b != 0.0) return false;
        } else if (w2 > 0.0 && !(std::fabs(a * w1 / (b * w2) - 1.0) <= kCoefficientTolerance)) {
            return false;
        }
    }
    // Extra terms may stand in another order; exponents and upper limits are not compared.
    for (int t = 1; t <= extra1; ++t) {
        const double a = d.extra_term_coefficient(r1, t);
        if (a == 0.0) continue;
        bool matched = false;
        for (int u = 1; u <= extra2 && !matched; ++u) {
            const double b = d.extra_term_coefficient(r2, u);
            matched = b != 0.0 && std::fabs(w1 * a / (b * w2) - 1.0) < kCoefficientTolerance;
        }
        if (!matched) return false;
    }
    return true;
}

bool data_agree(int j1, int j2)
{
    const auto& d = species_thermo_data;
    if (d.type_magnitude[j1] != d.type_magnitude[j2]) return false;
    const double w1 = derived_composition_data.inverse_composition_sum[j1];
    const double w2 = derived_composition_data.inverse_composition_sum[j2];
    const int n1 = d.range_count[j1];
    const int n2 = d.range_count[j2];
    if (n1 > 0 || n2 > 0) {
        // The shorter list repeats its last range; a constituent without ranges has none to repeat.
        if (n1 < 1 || n2 < 1) return false;
        for (int i = 0; i < std::max(n1, n2); ++i) {
            const int r1 = d.first_range[j1] + std::min(i, n1 - 1);
            const int r2 = d.first_range[j2] + std::min(i, n2 - 1);
            if (r1 < 1 || r1 > kMaxRanges || r2 < 1 || r2 > kMaxRanges) return false;
            if (!ranges_agree(r1, r2, w1, w2)) return false;
        }
    }
    if (d.volume_class[j1] > 1) {
        if (!scaled_equal(d.molar_volume[j1], d.molar_volume[j2], w1, w2, kVolumeTolerance)) return false;
        if (d.volume_class[j1] == 3) {
            for (int c = 1; c <= kVolumeCoefficients; ++c) {
                if (!scaled_equal(d.volume_coefficient(j1, c), d.volume_coefficient(j2, c), 1.0, 1.0, kVolumeTolerance)) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

void compare_constituent_data(int j1, int j2)
{
    shared_answer.flag = !data_agree(j1, j2);
}

}  // namespace qv
