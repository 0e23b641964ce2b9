// The loaded system as a list of labelled values, so that two reads can be compared item by
// item: the data a written file must give back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/named_functions.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "support/datafile.hpp"
#include "quorvin/tq.h"

namespace qv::testing {

// Exactly one of value and text carries the data, chosen by is_text; the other keeps its default.
// SystemRecords fills the fields by position in braces, so their order must not change without
// changing those calls.
struct RecordItem {
    std::string key;
    double value = 0.0;
    std::string text;
    bool is_text = false;
    double scale = 0.0;  // magnitude the precision of the value refers to; 0: the value's own
};

// An append-only list in which position identifies an item. Keys may repeat, as "term" does for
// each basis term, so two lists can be compared only if both were filled in the same order.
class SystemRecords {
public:
    void number(const std::string& key, double value, double scale = 0.0)
    {
        items_.push_back({key, value, {}, false, scale});
    }
    void text(const std::string& key, std::string_view value)
    {
        // Trailing blanks are dropped, so padding of fixed-width names does not count as a
        // difference. For a blank or empty value find_last_not_of gives npos, and npos + 1 wraps
        // to 0, which leaves an empty string.
        items_.push_back({key, 0.0, std::string(value.substr(0, value.find_last_not_of(' ') + 1)), true});
    }
    const std::vector<RecordItem>& items() const { return items_; }

private:
    std::vector<RecordItem> items_;
};

// A phase name as the writer writes it: blanks, tabs and "/" after the first character become "_".
inline std::string written_phase_name(std::string_view name)
{
    std::string s(name.substr(0, name.find_last_not_of(' ') + 1));
    // Starting at 1 leaves the first character as it is: "a b/c" becomes "a_b_c". Applying the
    // function again changes nothing, so a name read back from a written file compares equal to
    // the original.
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == ' ' || s[i] == '\t' || s[i] == '/') s[i] = '_';
    }
    return s;
}

// Sum of the magnitudes of the terms of G of constituent j at t: nine significant digits of
// each coefficient give G to this times 1e-9.
inline double gibbs_term_magnitude(int j, double t)
{
    const auto& d = species_thermo_data;
    const int first = d.first_range[j];
    // The walk stops at the first range whose upper limit is not below t, or at the last range.
    // With limits 1000 and 3000, t = 1000 uses the first range, while 1500 and 5000 use the
    // second. At least one range must exist, which gibbs_values checks before it calls.
    int r = first;
    while (r < first + d.range_count[j] - 1 && t > d.range_upper_temperature[r]) ++r;
    const double basis[6] = {1.0, t, t * std::log(t), t * t, t * t * t, 1.0 / t};
    double sum = 0.0;
    // Magnitudes are added because large terms can cancel: 100000 and -99990 sum to 10, yet their
    // rounding errors follow the size of the terms, here 199990. The coefficients count from 1 and
    // basis from 0, hence c - 1.
    for (int c = 1; c <= 6; ++c) sum += std::fabs(d.gibbs_coefficient(r, c) * basis[c - 1]);
    for (int i = 1; i <= d.extra_term_count[r]; ++i) {
        const double e = d.extra_term_exponent(r, i);
        // Exponents 0 and 99 both stand for ln(t) here; any other value is a plain power of t.
        sum += std::fabs(d.extra_term_coefficient(r, i) * ((e == 0.0 || e == 99.0) ? std::log(t) : std::pow(t, e)));
    }
    return sum;
}

// G of constituent j at t, in J/mol, from its ranges (datafile.hpp).
inline void gibbs_values(SystemRecords& r, int j)
{
    const auto& d = species_thermo_data;
    // Without a range there is no G to evaluate, and the index of the last range below would fall
    // before the first one.
    if (d.range_count[j] < 1) return;
    const double top = d.range_upper_temperature[d.first_range[j] + d.range_count[j] - 1];
    // The temperatures rise, so the first one above the top limit ends the loop. A top of 1000
    // gives four values, 1000 itself included. The number of items therefore depends on the limit,
    // and a changed limit can show up as lists of different length.
    for (const double t : {298.15, 400.0, 700.0, 1000.0, 1500.0, 2500.0}) {
        if (t > top) break;
        // The key must begin with "G ", because expect_same_records picks the tolerance for
        // energies by that prefix. The magnitude of the terms goes along as the scale.
        r.number("G " + std::to_string(j) + " at " + std::to_string(t), gibbs_energy(j, t), gibbs_term_magnitude(j, t));
    }
}

// Copies the global tables into a list of its own, so a list taken before a write stays valid when
// a later read overwrites the tables. Table indices count from 1. Counts are recorded as well as
// used as loop bounds, so the length of the list depends on the loaded system.
inline SystemRecords system_records()
{
    SystemRecords r;
    const auto& c = system_counts;
    const auto& table = phase_table;
    const auto& species = species_table;
    const auto& thermo = species_thermo_data;
    const auto& header = phase_header_data;
    const auto& sub = sublattice_table;
    const auto& data = excess_parameter_data;
    const std::string title(phase_header_data.title.view());
    // The characters at positions 76 and 77, counted from 0, are left out of the comparison. The
    // title must hold at least 78 characters, or the second substr throws.
    r.text("title", title.substr(0, 76) + title.substr(78, 2));
    r.number("components", c.component_count);
    r.number("mixtures", c.mixture_phase_count);
    r.number("phases", c.phase_count);
    r.number("species", c.species_count);
    r.number("function block", data_file_flags.function_block_flag);
    r.number("functions", named_function_data.function_count);
    for (int i = 1; i <= named_function_data.function_count; ++i) {
        r.text("function name", named_function_data.function_name[i].view());
        r.number("function ranges", function_reference_table.function_range_count[i]);
    }
    r.number("terms", thermo.term_count);
    for (int i = 1; i <= thermo.term_count; ++i) r.number("term", thermo.term_basis[i]);
    r.number("excess terms", data.excess_term_count);
    for (int k = c.first_component_slot; k <= c.last_component_slot; ++k) {
        r.text("component", species.species_name[k].view().substr(0, 28));
        r.number("mass", species.molar_mass[k]);
    }
    // The groups run through condensed_group, so the last of them need not be mixture phases; the
    // block under is_mixture_phase is skipped for those, while their constituents are still
    // recorded.
    for (int p = c.first_phase; p <= c.condensed_group; ++p) {
        const std::string g = "group " + std::to_string(p) + " ";
        r.text(g + "model", table.model_name[p].view());
        r.number(g + "count", table.constituent_count[p]);
        r.number(g + "last model", table.last_model_constituent[p]);
        r.number(g + "last gibbs", table.last_gibbs_constituent[p]);
        r.number(g + "last", table.last_constituent[p]);
        r.number(g + "declared", c.declared_constituent_count[p]);
        if (is_mixture_phase(p)) {
            // The name is compared in its written form, since the writer replaces blanks, tabs and
            // slashes; comparing the raw name would report a difference for such phases.
            r.text(g + "name", written_phase_name(table.phase_name[p].view()));
            r.text(g + "partner", header.order_partner_name[p].view());
            r.number(g + "header value", header.model_header_value[p]);
            r.number(g + "quadruplet rows", header.quadruplet_header_count[p]);
            r.number(g + "parameters from", data.first_parameter[p]);
            r.number(g + "parameters to", data.last_parameter[p]);
            r.number(g + "magnetic from", data.first_magnetic_term[p]);
            r.number(g + "magnetic to", data.last_magnetic_term[p]);
            r.number(g + "designations", data.designation_count[p]);
            r.number(g + "sublattices", sub.sublattice_count[p]);
            r.number(g + "site total", sub.site_total_inverse[p]);
            r.number(g + "ionic marker", sub.ionic_marker[p]);
            // The stored count was recorded unclamped above; the clamp only keeps this loop inside
            // the tables. A negative count gives no passes.
            for (int s = 1; s <= std::clamp(sub.sublattice_count[p], 0, kMaxSublattices); ++s) {
                r.number(g + "site", sublattice_sites.site_number(p, s));
                const int n = sub.sublattice_constituent_count(p, s);
                r.number(g + "on sublattice", n);
                // The lists of the phases share one table, each starting after its offset. The
                // bound stops at the room left after that offset, so slot stays within
                // kMaxSublatticeConstituents even if n is larger.
                for (int k = 1; k <= std::min(n, kMaxSublatticeConstituents - table.constituent_offset[p]); ++k) {
                    const int slot = table.constituent_offset[p] + k;
                    r.text(g + "sublattice name", sub.sublattice_constituent_name(slot, s).view());
                    r.number(g + "sublattice code", sub.sublattice_constituent_code(slot, s));
                    if (s <= 2) r.number(g + "sublattice charge", sublattice_sites.sublattice_charge(slot, s));
                }
            }
            r.number(g + "bdef 1", thermo.bdef_phase_value(p, 1));
            r.number(g + "bdef 3", thermo.bdef_phase_value(p, 3));
        }
        for (int j = table.first_constituent[p]; j <= table.last_constituent[p]; ++j) {
            const std::string s = "constituent " + std::to_string(j) + " ";
            r.text(s + "name", species.species_name[j].view().substr(0, 29));
            r.number(s + "charge", species.charge[j]);
            r.number(s + "charge squared", species.charge_squared[j]);
            r.number(s + "mass", species.molar_mass[j]);
            r.number(s + "ordinary", constituent_status.ordinary_constituent[j]);
            for (int k = 1; k <= c.component_count; ++k) r.number(s + "stoichiometry", stoichiometry_data.stoichiometry(j, k));
            for (int i = 1; i <= 4; ++i) {
                r.number(s + "quadruplet member", quasichemical_pair_table.quadruplet_member(j, i));
                r.number(s + "coordination number", quasichemical_pair_table.coordination_number(j, i));
            }
            for (int i = 1; i <= 2; ++i) {
                r.number(s + "coordination", sublattice_sites.constituent_coordination(j, i));
                r.number(s + "model integer", header.constituent_model_integer(j, i));
            }
            for (int sl = 1; sl <= kMaxSublattices; ++sl) r.number(s + "sublattice index", sub.constituent_sublattice_index(j, sl));
            // The constituents after the last one with Gibbs data have no entries to compare in
            // the fields below. Whatever must be checked for each constituent belongs above this
            // line.
            if (j > table.last_gibbs_constituent[p]) continue;
            r.number(s + "type", thermo.type_magnitude[j]);
            r.number(s + "ranges", thermo.range_count[j]);
            r.number(s + "volume class", thermo.volume_class[j]);
            r.number(s + "molar volume", thermo.molar_volume[j]);
            for (int k = 1; k <= kVolumeCoefficients; ++k) r.number(s + "volume coefficient", thermo.volume_coefficient(j, k));
            r.number(s + "Tc", thermo.magnetic_critical_temperature[j]);
            r.number(s + "moment", thermo.magnetic_moment[j]);
            r.number(s + "antiferromagnetic", thermo.antiferromagnetic_factor[j]);
            r.number(s + "structure", thermo.structure_factor[j]);
            r.number(s + "critical T", thermo.critical_temperature[j]);
            r.number(s + "critical P", thermo.critical_pressure[j]);
            r.number(s + "critical V", thermo.critical_volume[j]);
            r.number(s + "acentric", thermo.acentric_factor[j]);
            r.number(s + "gas extra", thermo.gas_extra_value[j]);
            for (int k = 1; k <= kAqueousModelValues; ++k) r.number(s + "aqueous", thermo.aqueous_model_data(j, k));
            r.number(s + "extra 1", header.constituent_extra_value_1[j]);
            r.number(s + "extra 2", header.constituent_extra_value_2[j]);
            r.number(s + "header value", header.constituent_header_value[j]);
            r.number(s + "log a", header.log10_term_a[j]);
            r.number(s + "log b", header.log10_term_b[j]);
            for (int k = 1; k <= kQuadrupletValues; ++k) r.number(s + "quadruplet value", header.quadruplet_values(j, k));
            for (int k = 1; k <= kPairRowEntries; ++k) {
                r.number(s + "pair row index", header.pair_row_index(j, k));
                r.number(s + "pair row value", header.pair_row_value(j, k));
            }
            r.number(s + "gibbs references", function_reference_table.gibbs_reference_count[j]);
            // Gibbs coefficients are not listed themselves; only the energies they give are. A
            // function rewritten in another form passes if its values agree and the number of
            // ranges recorded above is the same.
            gibbs_values(r, j);
        }
    }
    // The end recorded for the last mixture phase serves as the end of the whole parameter table,
    // so the loop needs no phase index.
    for (int q = 1; q <= data.last_parameter[c.mixture_phase_count]; ++q) {
        const std::string s = "parameter " + std::to_string(q) + " ";
        r.number(s + "code", data.parameter_type_code[q]);
        // The full width of each list is recorded, not just the entries in use, so unused places
        // must also match after a second read.
        for (int i = 1; i <= kMaxParameterEntries; ++i) r.number(s + "list", data.parameter_constituents(q, i));
        for (int i = 1; i <= kParameterCoefficients; ++i) r.number(s + "coefficient", data.parameter_coefficient(q, i));
        for (int i = 1; i <= kMaxExtraTerms; ++i) r.number(s + "exponent", data.parameter_exponent(q, i));
        r.number(s + "additional", data.parameter_additional_value[q]);
        r.number(s + "kind", parameter_index_tables.parameter_kind[q]);
        r.number(s + "slot 1", parameter_index_tables.parameter_slot(q, 1));
        r.number(s + "slot 2", parameter_index_tables.parameter_slot(q, 2));
    }
    // Magnetic terms are bounded in the same way as the parameters, by the end recorded for the
    // last mixture phase.
    for (int g = 1; g <= data.last_magnetic_term[c.mixture_phase_count]; ++g) {
        const std::string s = "magnetic " + std::to_string(g) + " ";
        r.number(s + "count", data.magnetic_constituent_count[g]);
        for (int i = 1; i <= kMaxParameterEntries; ++i) r.number(s + "list", data.magnetic_constituents(g, i));
        r.number(s + "value 1", data.magnetic_value_1[g]);
        r.number(s + "value 2", data.magnetic_value_2[g]);
    }
    for (int d = 1; d <= data.designation_total; ++d) {
        const std::string s = "designation " + std::to_string(d) + " ";
        for (int i = 1; i <= kDesignationMembers; ++i) {
            r.number(s + "member", data.designation_member(d, i));
            r.number(s + "target", data.designation_target(d, i));
            r.text(s + "text", data.designation_text(d, i).view());
        }
        r.number(s + "fixed", data.designation_fixed_member[d]);
    }
    r.number("extra volume sets", species_model_data.extra_volume_count);
    for (int v = 1; v <= species_model_data.extra_volume_count; ++v) {
        r.number("extra volume", species_model_data.extra_volume[v]);
        for (int k = 1; k <= kExtraVolumeValues; ++k) r.number("extra volume value", species_model_data.extra_volume_coefficient(v, k));
    }
    return r;
}

// Equal texts and integers, and reals equal within the precision the writer keeps: nine
// significant digits, on Gibbs energies of each term (and 1e-4 J/mol for those built from
// converted heat capacities).
inline void expect_same_records(const SystemRecords& before, const SystemRecords& after, const std::string& label)
{
    // Items are paired by position, so lists of different length cannot be matched and the
    // function returns here. A fatal assertion leaves only this function; the calling test runs on
    // unless it checks for the failure.
    ASSERT_EQ(before.items().size(), after.items().size()) << label;
    int reported = 0;
    // Reporting stops after ten differences, so one early fault in a table does not flood the
    // output.
    for (std::size_t i = 0; i < before.items().size() && reported < 10; ++i) {
        const RecordItem& a = before.items()[i];
        const RecordItem& b = after.items()[i];
        // Equal lengths do not ensure equal order; a differing key means the lists have drifted
        // apart, and further comparisons would be meaningless.
        ASSERT_EQ(a.key, b.key) << label;
        if (a.is_text) {
            if (a.text != b.text) {
                ADD_FAILURE() << label << ": " << a.key << " '" << a.text << "' became '" << b.text << "'";
                ++reported;
            }
            continue;
        }
        // The tolerance grows with the larger of the two values, or with the scale given at
        // recording if that is larger still. For G the terms may be far larger than their sum.
        const double scale = std::max({std::fabs(a.value), std::fabs(b.value), a.scale});
        // rfind with position 0 tests only the start of the key, and "group" keys do not match "G
        // ". An energy with scale 200000 may differ by 0.0021. Elsewhere the allowance for 1
        // against 2 is about 4e-8, so counts and codes must agree exactly until they reach tens of
        // millions.
        const double tolerance = a.key.rfind("G ", 0) == 0 ? 1e-4 + 1e-8 * scale : 1e-12 + 2e-8 * scale;
        // Written as a negated <= so that a NaN on either side, which makes the comparison false,
        // is reported as a difference.
        if (!(std::fabs(a.value - b.value) <= tolerance)) {
            ADD_FAILURE() << label << ": " << a.key << " " << a.value << " became " << b.value;
            ++reported;
        }
    }
}

// The length is passed beside the pointer, so the path goes over without relying on a terminator.
// The status is returned unexamined, and the caller must check it before reading the file back.
inline std::int32_t write_datafile(const std::string& path)
{
    std::int32_t info = 0;
    TQWASC(path.data(), static_cast<std::int64_t>(path.size()), &info);
    return info;
}

}  // namespace qv::testing
