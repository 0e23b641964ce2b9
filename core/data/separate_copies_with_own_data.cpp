// Same-named mixture phases with data of their own are phases of their own, not copies.
#include "data/separate_copies_with_own_data.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"

namespace qv {
namespace {

// Entries first..last of a per-phase list, none when first is 0 or past last.
int list_length(std::int32_t first, std::int32_t last) { return first >= 1 && last >= first ? last - first + 1 : 0; }

// Rows come in as callables, so one loop serves tables that are indexed in different ways. The
// first unequal entry ends the comparison and a width of 0 counts as equal. Entries are compared
// exactly, with no tolerance, so two doubles that differ in the last digit make the rows differ.
template <class RowA, class RowB>
bool same_row(const RowA& a, const RowB& b, int width)
{
    for (int k = 1; k <= width; ++k) {
        if (!(a(k) == b(k))) return false;
    }
    return true;
}

// Name, stoichiometry, data type, Gibbs-energy ranges, magnetic and volume data of constituents
// i and j.
bool same_constituent_data(int i, int j)
{
    const auto& names = species_table;
    const auto& thermo = species_thermo_data;
    const auto& st = stoichiometry_data.stoichiometry;
    // The lengths go first, so that the loop below can use the length of i for both names.
    if (names.name_length[i] != names.name_length[j]) return false;
    for (int c = 1; c <= names.name_length[i]; ++c) {
        if (names.species_name[i][c] != names.species_name[j][c]) return false;
    }
    if (!same_row([&](int c) { return st(i, c); }, [&](int c) { return st(j, c); }, system_counts.component_count)) return false;
    if (species_type_codes.type_code[i] != species_type_codes.type_code[j]) return false;
    if (thermo.range_count[i] != thermo.range_count[j]) return false;
    for (int k = 0; k < thermo.range_count[i]; ++k) {
        // Ranges are paired by position and not by number: if the ranges of i start at 10 and
        // those of j at 40, k = 1 compares range 11 with range 41. The equal range_count checked
        // above keeps both inside their own lists.
        const int a = thermo.first_range[i] + k;
        const int b = thermo.first_range[j] + k;
        if (thermo.range_upper_temperature[a] != thermo.range_upper_temperature[b]) return false;
        if (thermo.extra_term_count[a] != thermo.extra_term_count[b]) return false;
        if (!same_row([&](int c) { return thermo.gibbs_coefficient(a, c); }, [&](int c) { return thermo.gibbs_coefficient(b, c); },
                      kRangeCoefficients) ||
            !same_row([&](int c) { return thermo.extra_term_exponent(a, c); },
                      [&](int c) { return thermo.extra_term_exponent(b, c); }, kMaxExtraTerms)) {
            return false;
        }
    }
    return thermo.magnetic_critical_temperature[i] == thermo.magnetic_critical_temperature[j] &&
           thermo.magnetic_moment[i] == thermo.magnetic_moment[j] &&
           thermo.antiferromagnetic_factor[i] == thermo.antiferromagnetic_factor[j] &&
           thermo.structure_factor[i] == thermo.structure_factor[j] && thermo.molar_volume[i] == thermo.molar_volume[j] &&
           same_row([&](int c) { return thermo.volume_coefficient(i, c); }, [&](int c) { return thermo.volume_coefficient(j, c); },
                    kVolumeCoefficients);
}

// The excess and magnetic parameters of phases p and q, entry by entry.
bool same_parameters(int p, int q)
{
    const auto& d = excess_parameter_data;
    // An unset list has length 0, so two phases without parameters agree here, while a phase with
    // parameters does not match one without.
    const int n = list_length(d.first_parameter[p], d.last_parameter[p]);
    if (n != list_length(d.first_parameter[q], d.last_parameter[q])) return false;
    for (int k = 0; k < n; ++k) {
        const int a = d.first_parameter[p] + k;
        const int b = d.first_parameter[q] + k;
        // Parameters are matched in list order, so the same parameters in another order make the
        // phases differ. Constituent numbers are compared as stored, with no shift by the first
        // constituent of either phase.
        if (d.parameter_type_code[a] != d.parameter_type_code[b] ||
            !same_row([&](int c) { return d.parameter_constituents(a, c); }, [&](int c) { return d.parameter_constituents(b, c); },
                      kMaxParameterEntries) ||
            !same_row([&](int c) { return d.parameter_coefficient(a, c); }, [&](int c) { return d.parameter_coefficient(b, c); },
                      kParameterCoefficients) ||
            !same_row([&](int c) { return d.parameter_exponent(a, c); }, [&](int c) { return d.parameter_exponent(b, c); },
                      kMaxExtraTerms)) {
            return false;
        }
    }
    const int m = list_length(d.first_magnetic_term[p], d.last_magnetic_term[p]);
    if (m != list_length(d.first_magnetic_term[q], d.last_magnetic_term[q])) return false;
    for (int k = 0; k < m; ++k) {
        const int a = d.first_magnetic_term[p] + k;
        const int b = d.first_magnetic_term[q] + k;
        if (d.magnetic_constituent_count[a] != d.magnetic_constituent_count[b] || d.magnetic_value_1[a] != d.magnetic_value_1[b] ||
            d.magnetic_value_2[a] != d.magnetic_value_2[b] ||
            !same_row([&](int c) { return d.magnetic_constituents(a, c); }, [&](int c) { return d.magnetic_constituents(b, c); },
                      kMaxParameterEntries)) {
            return false;
        }
    }
    return true;
}

// The bounds are compared relative to the first constituent of each phase, because the phases lie
// at different places in the table: 5 to 8 and 20 to 23 both give 3. Constituents are then paired
// by position, so the same ones in another order do not match.
bool same_phase_data(int p, int q)
{
    const auto& t = phase_table;
    const int f = t.first_constituent[p];
    const int g = t.first_constituent[q];
    if (!(t.model_name[p] == t.model_name[q]) || t.last_constituent[p] - f != t.last_constituent[q] - g ||
        t.last_gibbs_constituent[p] - f != t.last_gibbs_constituent[q] - g ||
        t.last_model_constituent[p] - f != t.last_model_constituent[q] - g) {
        return false;
    }
    // The equal extents checked above keep g + k within phase q.
    for (int k = 0; f + k <= t.last_constituent[p]; ++k) {
        if (!same_constituent_data(f + k, g + k)) return false;
    }
    return same_parameters(p, q);
}

}  // namespace

void separate_copies_with_own_data()
{
    auto& copies = loaded_system.phase_copy_table;
    const int first = system_counts.first_phase;
    const int last = system_counts.mixture_phase_count;
    // The relation is decided on the lists as the names made them, then written.
    std::array<std::array<std::int32_t, 2>, kMaxMixturePhases + 1> kept{};
    std::array<int, kMaxMixturePhases + 1> count{};
    for (int p = first; p <= last; ++p) {
        // No more than two entries are read, whatever copy_count holds, which also keeps the index
        // into kept within its two slots.
        for (int e = 1; e <= std::min<int>(copies.copy_count[p], 2); ++e) {
            const int q = copies.copy_list(p, e);
            // The tally of p doubles as its next free slot, so the copies that remain close up and
            // keep their order.
            if (same_phase_data(p, q)) kept[static_cast<std::size_t>(p)][static_cast<std::size_t>(count[static_cast<std::size_t>(p)]++)] = q;
        }
    }
    for (int p = first; p <= last; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // Equal counts mean that no copy was dropped, and the list stays as it is.
        if (count[i] == copies.copy_count[p]) continue;
        // Unused slots are filled and not cleared. If phase 4 lists 5 and 6 and only 6 agrees, the
        // list becomes 6, 6 with count 1; if neither agrees, it becomes 4, 4 with count 0. Slot 1
        // must be written first, since slot 2 may repeat it.
        copies.copy_list(p, 1) = count[i] >= 1 ? kept[i][0] : p;
        copies.copy_list(p, 2) = count[i] >= 2 ? kept[i][1] : copies.copy_list(p, 1);
        copies.copy_count[p] = count[i];
    }
}

}  // namespace qv
