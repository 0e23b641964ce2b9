// Storage of the named functions and the merge of a constituent's ranges from its references.
#include "data/named_functions.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"

namespace qv {

namespace {

// Breakpoints closer than this count as one temperature.
constexpr double kBreakpointTolerance = 1e-7;

// Position of the function named in reference slot s, 0 when no function bears the name.
int find_function(int s)
{
    // The search stops at the first equal name, so of two functions with the same name the one at
    // the lower position is taken.
    for (int k = 1; k <= named_function_data.function_count; ++k) {
        if (named_function_data.function_name[k] == named_function_data.slot_function_name[s]) return k;
    }
    return 0;
}

// Sums the range counts of the functions before k, so that range i of function k is row offset + i
// of the function range table. With counts 2 and 3 for functions 1 and 2, function 3 has offset 5
// and starts at row 6.
int function_range_offset(int k)
{
    int offset = 0;
    for (int i = 1; i < k; ++i) offset += function_reference_table.function_range_count[i];
    return offset;
}

// Adds f times the terms of merge position p to range r; false when r has no room left for a
// new extra term.
bool add_position_terms(int p, int r, double f)
{
    auto& ranges = loaded_system.species_thermo_data;
    const auto& merge = named_function_data;
    for (int k = 1; k <= kGibbsTermColumns; ++k) {
        const double c = merge.merge_coefficient(p, k);
        if (c != 0.0) ranges.gibbs_coefficient(r, k) += f * c;
    }
    // A range keeps one extra term per exponent: a term whose exponent is already listed adds to
    // that coefficient instead of taking a new place. Starting from an empty range, coefficient 2
    // with factor 0.5 and coefficient 3 with factor 1 under the same exponent leave one term of 4.
    for (int t = 1; t <= kMaxExtraTerms; ++t) {
        const double c = merge.merge_coefficient(p, kGibbsTermColumns + t);
        if (c == 0.0) continue;
        const double e = merge.merge_exponent(p, t);
        int& count = ranges.extra_term_count[r];
        int same = 0;
        for (int i = 1; i <= count; ++i) {
            if (ranges.extra_term_exponent(r, i) == e) {
                same = i;
                break;
            }
        }
        if (same == 0) {
            if (count >= kMaxExtraTerms) return false;
            same = ++count;
            ranges.extra_term_exponent(r, same) = e;
        }
        ranges.extra_term_coefficient(r, same) += f * c;
    }
    return true;
}

}  // namespace

bool uses_named_function(int j)
{
    // The bounds on j are tested before the table is read, so a j outside the table gives false
    // rather than an access beyond it.
    return data_file_flags.function_block_flag && j >= 1 && j <= kMaxConstituents &&
           function_reference_table.gibbs_reference_count[j] > 0;
}

bool copy_named_gibbs_sets(int j)
{
    auto& merge = loaded_system.named_function_data;
    auto& refs = loaded_system.function_reference_table;
    auto& ranges = loaded_system.species_thermo_data;
    const int references = refs.gibbs_reference_count[j];
    if (references < 1 || references > kMaxFunctionReferences) return false;

    double t_max = 0.0;
    for (int i = 1; i <= references; ++i) {
        const int s = refs.gibbs_reference_slot(j, i);
        const int k = find_function(s);
        if (k == 0) return false;
        refs.gibbs_reference_function(j, i) = k;
        const int first = merge.slot_first_position[s];
        const int last = merge.slot_last_position[s];
        // An empty position interval is a valid reference that contributes nothing, though its
        // name must still be found.
        if (last < first) continue;
        // Without this limit the copy would run on into the ranges of the next function. Fewer
        // positions than ranges are accepted and take the function's first ranges.
        if (last - first + 1 > refs.function_range_count[k]) return false;
        const int offset = function_range_offset(k);
        for (int p = first; p <= last; ++p) {
            const int source = offset + p - first + 1;
            for (int c = 1; c <= kRangeCoefficients; ++c) {
                merge.merge_coefficient(p, c) = merge.function_range_coefficient(source, c);
            }
            for (int t = 1; t <= kMaxExtraTerms; ++t) {
                merge.merge_exponent(p, t) = merge.function_range_exponent(source, t);
            }
            merge.merge_upper_temperature[p] = merge.function_range_upper_temperature[source];
            t_max = std::max(t_max, merge.merge_upper_temperature[p]);
        }
    }

    // Breakpoints: every upper temperature of every reference, each reference reaching t_max.
    int count = 0;
    for (int i = 1; i <= references; ++i) {
        const int s = refs.gibbs_reference_slot(j, i);
        const int first = merge.slot_first_position[s];
        const int last = merge.slot_last_position[s];
        if (last < first) continue;
        // A reference that ends below t_max has its last range stretched up to it, so every
        // non-empty reference covers the whole merged span. This changes the work copy and leaves
        // the function range table as read.
        merge.merge_upper_temperature[last] = t_max;
        for (int p = first; p <= last; ++p) {
            const double t = merge.merge_upper_temperature[p];
            bool listed = false;
            for (int u = 1; u <= count; ++u) {
                if (std::fabs(merge.breakpoint[u] - t) <= kBreakpointTolerance) listed = true;
            }
            if (listed) continue;
            if (count >= kMaxRangesPerConstituent) return false;
            merge.breakpoint[++count] = t;
        }
    }
    // Breakpoints were collected reference by reference; the walk below needs them rising.
    std::sort(merge.breakpoint.data(), merge.breakpoint.data() + count);
    const int first_range = ranges.first_range[j];
    if (first_range < 1 || first_range + count - 1 > kMaxRanges) return false;
    ranges.range_count[j] = count;

    for (int r = first_range; r < first_range + count; ++r) {
        // Cleared because add_position_terms accumulates into the range and would otherwise add to
        // old values.
        for (int c = 1; c <= kRangeCoefficients; ++c) ranges.gibbs_coefficient(r, c) = 0.0;
        for (int t = 1; t <= kMaxExtraTerms; ++t) ranges.extra_term_exponent(r, t) = 0.0;
        ranges.extra_term_count[r] = 0;
    }

    // Each range takes the terms of the reference's position that covers it; positions and
    // breakpoints that differ by less than the tolerance are the same temperature.
    for (int i = 1; i <= references; ++i) {
        const int s = refs.gibbs_reference_slot(j, i);
        const double f = refs.gibbs_reference_factor(j, i);
        int p = merge.slot_first_position[s];
        const int last = merge.slot_last_position[s];
        // Breakpoints and positions advance together. With tops 1000 and 3000 in one reference and
        // 2000 and 3000 in another, the breakpoints are 1000, 2000 and 3000: the first reference
        // gives its position 1 to range 1 and position 2 to ranges 2 and 3, the second gives
        // position 1 to ranges 1 and 2 and position 2 to range 3.
        for (int u = 1; u <= count && p <= last; ++u) {
            const double bp = merge.breakpoint[u];
            const double top = merge.merge_upper_temperature[p];
            const int r = first_range + u - 1;
            if (bp <= top + kBreakpointTolerance) {
                if (!add_position_terms(p, r, f)) return false;
            }
            ranges.range_upper_temperature[r] = bp;
            if (bp >= top - kBreakpointTolerance) ++p;
        }
    }
    for (int u = 1; u <= count; ++u) ranges.range_upper_temperature[first_range + u - 1] = merge.breakpoint[u];

    // The molar volume is the sum of slot volumes weighted by their factors, and 0 without volume
    // references.
    double volume = 0.0;
    for (int i = 1; i <= merge.volume_reference_count[j]; ++i) {
        volume += merge.volume_reference_factor(j, i) * merge.slot_volume[merge.volume_reference_slot(j, i)];
    }
    ranges.molar_volume[j] = volume;
    for (int c = 1; c <= kVolumeCoefficients; ++c) {
        double sum = 0.0;
        if (ranges.volume_class[j] == 3) {
            for (int i = 1; i <= merge.volume_reference_count[j]; ++i) {
                sum += merge.slot_volume_coefficient(merge.volume_reference_slot(j, i), c);
            }
        }
        ranges.volume_coefficient(j, c) = sum;
    }
    return true;
}

}  // namespace qv
