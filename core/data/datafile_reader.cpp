// Reader of a complete thermodynamic data-file: header, function block, counts, components,
// term lists, the phase sections, and the names, copies and settings derived from them.
//
// Every count is checked against the capacities before anything is stored under it; a file
// that breaks one is refused with the state word -2 and leaves the core able to read the next.
#include "data/datafile_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/constituent_gibbs_ranges.hpp"
#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/loaded_system.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/named_functions.hpp"
#include "data/phase_model_extras.hpp"
#include "data/phase_reader.hpp"
#include "data/phase_status.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/separate_copies_with_own_data.hpp"
#include "data/sublattice_tables.hpp"
#include "platform/record_io.hpp"
#include "platform/reset_in_place.hpp"
#include "data/cp_form_data.hpp"
#include "data/gibbs_data_conversion.hpp"

namespace qv {
namespace {

// Reads a data-file front to back into loaded_system, then derives the relations, names and
// settings that need all phases present. read_datafile runs the steps in a fixed order, because
// the early records give the sizes of the later ones and the derived steps build on each other. A
// step returns false on a failed read or a broken limit and the read stops there; several first
// note the phase in read_failure_context. The named functions borrow cp_form_data and the range
// table of the constituents, so they are finished before any phase is read.
constexpr double kGasConstant = 8.31451;                  // J/(mol K)
constexpr double kElectronChargeFactor = 2.899158905e-22;  // gas electron charge term
constexpr int kBinaryTitleWidth = 78;


// Record 1: the title and its flags.
bool read_title(std::int32_t unit)
{
    char title[kTitleWidth];
    // Blanks go in first so that the columns beyond a shorter binary title are defined when the
    // flags are examined.
    std::fill(title, title + kTitleWidth, ' ');
    // A binary title ends at column 78, which still covers the long-name flag in columns 77 and
    // 78. The function flag in columns 79 and 80 can therefore be set by ASCII files only.
    const std::size_t width = binary_read() ? kBinaryTitleWidth : kTitleWidth;
    if (read_text_record(unit, title, width) != IoResult::ok) return false;
    loaded_system.phase_header_data.title.assign({title, kTitleWidth});
    const auto& t = phase_header_data.title;
    loaded_system.phase_header_data.name_length = (t[77] == ' ' && (t[78] == 'L' || t[78] == 'l')) ? kNameWidth : kComponentNameWidth;
    const bool functions = !binary_read() && t[79] == ' ' && (t[80] == 'F' || t[80] == 'f');
    loaded_system.data_file_flags.function_block_flag = functions;
    return true;
}

// Records 2 to 7: the named functions, converted to Gibbs-energy ranges one at a time through
// constituent slot i and ranges 1..n, then copied into the function range table.
bool read_function_block(std::int32_t unit)
{
    auto& functions = loaded_system.named_function_data;
    auto& thermo = loaded_system.species_thermo_data;
    auto& cp = cp_form_data;
    {
        ReadStatement statement(unit, false);
        std::int32_t count = 0;
        if (statement.integer(&count) != IoResult::ok) return false;
        if (count < 0 || count > kMaxNamedFunctions) return false;
        functions.function_count = count;
    }
    for (int i = 1; i <= functions.function_count; ++i) {
        char name[kFunctionNameWidth];
        if (read_text_record(unit, name, kFunctionNameWidth) != IoResult::ok) return false;
        functions.function_name[i].assign({name, kFunctionNameWidth});

        std::int32_t n = 0;
        {
            ReadStatement statement(unit, false);
            if (statement.integer(&n) != IoResult::ok) return false;
        }
        // Ranges are appended to the function table at function_range_total + k, so the room left
        // there is tested along with the limit for one slot before any range is read.
        if (n < 0 || n > kMaxRangesPerConstituent || data_file_flags.function_range_total + n > kMaxFunctionRanges) {
            return false;
        }
        // Each function starts again at range 1 and overwrites the converted ranges of the one
        // before, which have been copied out by then.
        thermo.first_range[i] = 1;
        thermo.range_count[i] = n;
        loaded_system.function_reference_table.function_range_count[i] = n;
        {
            ReadStatement statement(unit, false);
            if (statement.real(&cp.reference_enthalpy) != IoResult::ok ||
                statement.real(&cp.reference_entropy) != IoResult::ok) {
                return false;
            }
        }
        for (int k = 1; k <= n; ++k) {
            {
                // This statement ends with its block, so the extra-term count below starts a new
                // read.
                ReadStatement statement(unit, false);
                if (!read_upper_temperature(statement, &thermo.range_upper_temperature[k])) return false;
                for (int c = 1; c <= 4; ++c) {
                    if (statement.real(&cp.cp_coefficient(c, k)) != IoResult::ok) return false;
                }
            }
            // The block gives no transitions: a function's enthalpy is continuous.
            if (k < n) cp.transition_enthalpy[k] = 0.0;
            ReadStatement statement(unit, false);
            std::int32_t m = 0;
            if (statement.integer(&m) != IoResult::ok) return false;
            if (m < 0 || m > kMaxExtraTerms) return false;
            thermo.extra_term_count[k] = m;
            // All six places get the neutral pair 0 and 1, since the buffers still hold the terms
            // of the previous function.
            for (int t = 1; t <= kMaxExtraTerms; ++t) {
                cp.cp_extra_coefficient(t, k) = 0.0;
                thermo.extra_term_exponent(k, t) = 1.0;
            }
            for (int t = 1; t <= m; ++t) {
                double& exponent = thermo.extra_term_exponent(k, t);
                if (statement.real(&cp.cp_extra_coefficient(t, k)) != IoResult::ok) return false;
                if (statement.real(&exponent) != IoResult::ok) return false;
                // The stored exponent is one above the power of T in Cp, as integration raises it:
                // 2 becomes 3. A power of -1 integrates to a logarithm, so it gets the ln T mark
                // 99 instead of 0.
                exponent = exponent == -1.0 ? 99.0 : exponent + 1.0;
            }
        }
        cp_form_to_gibbs_data(i);
        for (int k = 1; k <= n; ++k) {
            const int slot = data_file_flags.function_range_total + k;
            const int m = thermo.extra_term_count[k];
            for (int c = 1; c <= kRangeCoefficients; ++c) {
                // Columns past the terms in use are zeroed rather than copied, because the scratch
                // range may hold leftovers there. With m = 2, columns 1 to 8 are copied and 9 to
                // 12 become 0.
                functions.function_range_coefficient(slot, c) = c <= kGibbsTermColumns + m ? thermo.gibbs_coefficient(k, c) : 0.0;
            }
            for (int t = 1; t <= kMaxExtraTerms; ++t) {
                functions.function_range_exponent(slot, t) = t <= m ? thermo.extra_term_exponent(k, t) : 1.0;
            }
            functions.function_range_upper_temperature[slot] = thermo.range_upper_temperature[k];
        }
        // Raised only after the copy, because slot is computed from the old total throughout the
        // loop above.
        loaded_system.data_file_flags.function_range_total += n;
    }
    return true;
}

// Record 8: the counts, checked against the capacities before they are used.
bool read_counts(std::int32_t unit)
{
    auto& counts = loaded_system.system_counts;
    auto& table = loaded_system.phase_table;
    std::int32_t components = 0;
    std::int32_t mixtures = 0;
    std::int32_t group_counts[kMaxGroups] = {};
    {
        ReadStatement statement(unit, binary_read());
        if (statement.integer(&components) != IoResult::ok || statement.integer(&mixtures) != IoResult::ok) return false;
        // A binary record lists |NSOL| + 1 counts, an ASCII read NSOL + 1; never more than the groups.
        const std::int64_t magnitude = mixtures < 0 ? -static_cast<std::int64_t>(mixtures) : mixtures;
        // With NSOL = 3 both modes read 4 counts. With NSOL = -2 a binary read takes 3 and an
        // ASCII read none, and the file is then refused below. The magnitude is held in 64 bits
        // because the lowest 32-bit integer has no positive counterpart.
        const int listed = binary_read() ? static_cast<int>(std::min<std::int64_t>(magnitude, kMaxMixturePhases)) + 1
                                         : std::clamp(mixtures, -1, kMaxMixturePhases) + 1;
        for (int g = 0; g < listed; ++g) {
            if (statement.integer(&group_counts[g]) != IoResult::ok) return false;
        }
    }
    // The numbers are stored before the limits are tested, so after a refusal usage_counts still
    // tells what the file asked for.
    counts.component_count = components;
    counts.mixture_phase_count = mixtures;
    loaded_system.usage_counts.components_used = components;
    loaded_system.usage_counts.mixture_phases_used = mixtures;
    if (components < 0 || components > kMaxComponents) return false;
    if (mixtures < 1 || mixtures > kMaxMixturePhases) return false;

    // Summed in 64 bits, so that large counts in a damaged file cannot wrap round to a total that
    // passes the test.
    std::int64_t total = 0;
    bool negative = false;
    for (int g = 1; g <= mixtures + 1; ++g) {
        negative = negative || group_counts[g - 1] < 0;
        total += group_counts[g - 1];
    }
    const std::int64_t pure = group_counts[mixtures];
    loaded_system.usage_counts.constituents_used = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
    // The components take the slots directly after the constituents, hence the second limit on the
    // sum of both.
    if (negative || total > kMaxConstituents || total + components > kMaxSlots) return false;

    // Lays the groups end to end. Counts 3, 0, 4 with two mixtures give slots 1 to 3, an empty
    // group and slots 4 to 7. The empty group has first 4 and last 3, so loops from first to last
    // skip it without a special case.
    for (int g = 1; g <= mixtures + 1; ++g) {
        table.constituent_count[g] = group_counts[g - 1];
        table.constituent_offset[g] = g == 1 ? 0 : table.last_constituent[g - 1];
        table.first_constituent[g] = table.constituent_offset[g] + 1;
        table.last_constituent[g] = table.constituent_offset[g] + table.constituent_count[g];
    }
    counts.declared_constituent_count[1] = 0;
    counts.condensed_group = mixtures + 1;
    counts.species_count = table.last_constituent[mixtures + 1];
    counts.last_component_slot = components + counts.species_count;
    counts.gas_constituent_count = table.constituent_count[1];
    counts.mixture_constituent_count = table.last_constituent[mixtures];
    counts.first_condensed_constituent = table.first_constituent[mixtures + 1];
    counts.first_component_slot = counts.species_count + 1;
    // Without gas constituents the minimum is 0, giving first_phase 2 and phase_offset 1. With 5
    // gas constituents it is 1, giving 1 and 0.
    counts.first_phase = 2 - std::min(table.constituent_count[1], 1);
    counts.phase_offset = 1 - std::min(table.constituent_count[1], 1);
    // Each pure condensed constituent counts as a phase of its own: two mixtures and 4 pure
    // constituents make 6 phases.
    counts.phase_count = static_cast<std::int32_t>(mixtures + pure);
    loaded_system.usage_counts.phases_used = counts.phase_count;
    if (counts.phase_count > kMaxPhases) return false;

    const int condensed = counts.condensed_group;
    table.last_gibbs_constituent[condensed] = counts.species_count;
    // The condensed group also gets a model name, so tests on the model kind of a group work for
    // it as well.
    table.model_name[condensed].assign(" IDMX ");
    loaded_system.phase_header_data.extra_value_phase[condensed] = false;
    // Pairs each pure constituent with its phase in both directions. With two mixtures and
    // condensed constituents 4 to 7, constituent 4 is phase 3 and constituent 7 is phase 6.
    for (int m = 0; counts.first_condensed_constituent + m <= counts.species_count; ++m) {
        const int j = counts.first_condensed_constituent + m;
        const int phase = mixtures + 1 + m;
        table.pure_phase_constituent[phase] = j;
        loaded_system.species_table.pure_phase[j] = phase;
        loaded_system.phase_copy_table.order_partner[phase] = 0;
        loaded_system.phase_copy_table.copy_count[phase] = 0;
    }
    return true;
}

// Records 9 and 10: component names, normalised, with the electron spelling, and their masses.
bool read_components(std::int32_t unit)
{
    const auto& counts = system_counts;
    char names[kMaxComponents * kComponentNameWidth];
    std::fill(std::begin(names), std::end(names), ' ');
    for (int j = counts.first_component_slot; j <= counts.last_component_slot; ++j) loaded_system.species_table.species_name[j].blank();
    if (counts.component_count > 0) {
        if (!binary_read()) {
            std::size_t length = 0;
            // In ASCII the names stand side by side in one record, 25 columns each; in binary they
            // are read one after another through a single statement.
            const std::size_t width = static_cast<std::size_t>(counts.component_count) * kComponentNameWidth;
            if (read_record(unit, names, width, &length) != IoResult::ok) return false;
        } else {
            ReadStatement statement(unit, true);
            for (int k = 0; k < counts.component_count; ++k) {
                if (statement.text(names + k * kComponentNameWidth, kComponentNameWidth) != IoResult::ok) return false;
            }
        }
    }
    for (int k = 1; k <= counts.component_count; ++k) {
        const int j = counts.species_count + k;
        const std::string_view read{names + (k - 1) * kComponentNameWidth, kComponentNameWidth};
        const std::size_t nonblank = read.find_first_not_of(' ');
        // p is the 1-based column of the first nonblank character. A blank name gives 31, which
        // the next line cuts to 25, so that a single blank is copied.
        const int p = nonblank == std::string_view::npos ? 31 : static_cast<int>(nonblank) + 1;
        const int from = std::min(p, kComponentNameWidth);
        // The name is moved to start in column 2 behind a blank, which leaves room for 24
        // characters. A name starting in column 1 is therefore taken from columns 1 to 24, one
        // starting in column 2 from 2 to 25, and a later one up to column 25.
        const int to = p < 3 ? p + 23 : kComponentNameWidth;
        char name[kSpeciesNameWidth];
        std::fill(std::begin(name), std::end(name), ' ');
        for (int c = from; c <= to; ++c) name[1 + c - from] = read[static_cast<std::size_t>(c - 1)];
        auto& slot = loaded_system.species_table.species_name[j];
        slot.assign({name, kSpeciesNameWidth});
        loaded_system.species_table.full_name[j].assign({name, kSpeciesNameWidth});
        // The length counts the leading blank and is at least 2, even for a blank name.
        const int length = std::max(last_nonblank(slot.view()), 2);
        loaded_system.species_table.name_length[j] = length;
        loaded_system.species_table.full_name_length[j] = length;

        // An electron component is respelled to begin with \" e[\" or \" e(\", the two forms that
        // set_phase_relations looks for. The full name was stored above and keeps the spelling of
        // the file.
        const char symbol[2] = {slot[2], slot[3]};
        if (lookup_element_symbol({symbol, 2}) == kElectronSymbol && slot[2] != 'Q') {
            slot[2] = 'e';
            if (slot[3] != '[' && slot[3] != '(') slot[3] = '[';
        }
        // The two characters are taken again because the respelling may have changed them.
        const char spelled[2] = {slot[2], slot[3]};
        const std::int32_t found = lookup_element_symbol({spelled, 2});
        loaded_system.phase_model_extras.component_symbol_flag[k] = found > 100 && found != kUnknownSymbol;
    }

    ReadStatement statement(unit, binary_read());
    // The masses go into the component slots of molar_mass, from which final_pass sums the mass of
    // each constituent.
    for (int j = counts.first_component_slot; j <= counts.last_component_slot; ++j) {
        if (statement.real(&loaded_system.species_table.molar_mass[j]) != IoResult::ok) return false;
    }
    return statement.status() == IoResult::ok;
}

// Records 11 and 12: a count and that many basis numbers; the lists hold at most the
// coefficient columns of a range or of a parameter.
bool read_term_list(std::int32_t unit, std::int32_t* count, std::int32_t* basis, int capacity)
{
    ReadStatement statement(unit, binary_read());
    if (statement.integer(count) != IoResult::ok) return false;
    // Only the upper limit is tested. A count of 0 or less reads no basis numbers, and
    // read_gibbs_form takes a negative term count as 0.
    if (*count > capacity) return false;
    for (int i = 0; i < *count; ++i) {
        if (statement.integer(&basis[i]) != IoResult::ok) return false;
        // 0 is the volume factor, 1 to 8 the functions of T and P.
        if (basis[i] < 0 || basis[i] > kMaxBasisNumber) return false;
    }
    return true;
}

bool read_term_lists(std::int32_t unit)
{
    std::int32_t basis[kMaxGibbsTermList] = {};
    auto& thermo = loaded_system.species_thermo_data;
    // Limited to the six term columns of a range, because the columns after them belong to the
    // extra terms.
    if (!read_term_list(unit, &thermo.term_count, basis, kGibbsTermColumns)) return false;
    for (int i = 1; i <= thermo.term_count; ++i) thermo.term_basis[i] = basis[i - 1];
    auto& excess = loaded_system.excess_parameter_data;
    if (!read_term_list(unit, &excess.excess_term_count, basis, kMaxExcessTermList)) return false;
    for (int i = 1; i <= excess.excess_term_count; ++i) excess.excess_term_basis[i] = basis[i - 1];
    return true;
}

// Step after the phases: component slots are pseudo-constituents of the condensed group.
void set_component_slots()
{
    const auto& counts = system_counts;
    for (int j = counts.first_component_slot; j <= counts.last_component_slot; ++j) {
        const int k = j - counts.species_count;
        loaded_system.phase_group_data.constituent_phase[j] = counts.condensed_group;
        // Component names fill at most 25 columns, so character 29 is blank and the slot starts as
        // entered.
        loaded_system.constituent_status.status[j] = species_table.species_name[j][29];
        for (int c = 1; c <= counts.component_count; ++c) {
            // Each component consists of one unit of itself: the second of three gets the row 0,
            // 1, 0.
            const double unit_entry = c == k ? 1.0 : 0.0;
            loaded_system.stoichiometry_data.stoichiometry(j, c) = unit_entry;
            loaded_system.derived_composition_data.model_composition(j, c) = unit_entry;
        }
    }
}

// Only valid until name_phase_copies appends its suffixes; after that, copies of one phase no
// longer have equal names.
bool same_phase_name(int p, int q) { return phase_table.phase_name[p] == phase_table.phase_name[q]; }

// The 25-character name " e(" + phase name + ")" of the electron component of phase p.
FixedText<kComponentNameWidth> electron_name(int p)
{
    char name[kComponentNameWidth];
    std::fill(std::begin(name), std::end(name), ' ');
    std::size_t n = 0;
    name[n++] = ' ';
    name[n++] = 'e';
    name[n++] = '(';
    // The phase name is cut to 21 characters, since \" e(\" and \")\" take 4 of the 25. A phase
    // named \" AQ\", of length 3 with its blank, gives \" e(AQ)\".
    const int length = std::min(phase_table.phase_name_length[p] - 1, 21);
    for (int i = 2; i <= length + 1; ++i) name[n++] = phase_table.phase_name[p][i];
    name[n++] = ')';
    FixedText<kComponentNameWidth> text;
    text.assign({name, kComponentNameWidth});
    return text;
}

// Cuts the wider species name to 25 characters, so that it can be compared with the text from
// electron_name.
std::string_view component_name25(int k)
{
    return species_table.species_name[system_counts.species_count + k].view().substr(0, kComponentNameWidth);
}

// Tests that row j holds exactly in_h of component h, in_e of component e and nothing else. A
// component number of 0 matches no column, so passing e = 0 leaves that part out. The comparison
// is exact, which suits whole-number amounts.
bool row_is(int j, int h, double in_h, int e, double in_e)
{
    for (int k = 1; k <= system_counts.component_count; ++k) {
        const double expected = k == h ? in_h : (k == e ? in_e : 0.0);
        if (stoichiometry_data.stoichiometry(j, k) != expected) return false;
    }
    return true;
}

// The labels of every order/disorder phase with a partner: each sublattice constituent is
// averaged into a sublattice constituent of the partner, and takes the potential of a system
// component; both are numbers the averaging and the correction use as places.
bool order_labels_fit()
{
    const auto& sub = loaded_system.sublattice_table;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const int partner = phase_copy_table.order_partner[p];
        if (!model_kind(p).is(ModelFamily::subo) || partner < 1 || partner > system_counts.mixture_phase_count) continue;
        const int partner_sublattices = sub.sublattice_count[partner];
        if (partner_sublattices < 1 || partner_sublattices > kMaxSublattices) continue;
        // With a cumulative count of 5 over the partner's sublattices, labels 1 to 5 are accepted,
        // unless kMaxDisorderLabels is lower.
        const int averaged = std::min(sub.sublattice_cumulative_count(partner, partner_sublattices), kMaxDisorderLabels);
        const int components = std::min(system_counts.component_count, kMaxDisorderLabels + 1);
        const int offset = phase_table.constituent_offset[p];
        for (int s = 1; s <= sub.sublattice_count[p]; ++s) {
            const int count = sub.sublattice_constituent_count(p, s);
            for (int k = offset + 1; k <= offset + count; ++k) {
                // The codes of a sublattice stand in two blocks of count rows. With offset 10 and
                // count 3, rows 11 to 13 hold the labels and rows 14 to 16 the component numbers.
                const int label = sub.sublattice_constituent_code(k, s);
                const int component = sub.sublattice_constituent_code(k + count, s);
                if (label < 1 || label > averaged || component < 1 || component > components) {
                    loaded_system.read_failure_context.phase = p;
                    return false;
                }
            }
        }
    }
    return true;
}

// Steps 10 to 12: copies, partners, aqueous hydrogen ions and electrons, the gas electron.
bool set_phase_relations()
{
    const auto& counts = system_counts;
    auto& copies = loaded_system.phase_copy_table;
    auto& extras = loaded_system.phase_model_extras;
    // These values are set before the early return, so a file without mixture constituents also
    // ends with them at 0 or false.
    extras.electron_constituent = 0;
    loaded_system.stoichiometry_data.has_subi_phase = false;
    loaded_system.stoichiometry_data.has_subo_phase = false;
    extras.hydrogen_gas_constituent = 0;
    if (counts.mixture_constituent_count < 1) return true;

    const int last = counts.mixture_phase_count;
    for (int p = counts.first_phase; p <= last; ++p) {
        // Partners are cleared in a loop of their own, because the pairing loop below writes the
        // entries of both phases; clearing there would wipe a link made by an earlier phase.
        copies.order_partner[p] = 0;
        phase_status.phase_state[p] = kPhaseKeptOut;
        extras.hydrogen_ion_constituent[p] = 0;
        if (p == 1) extras.gas_electron_component = 0;
        copies.copy_list(p, 0) = p;
        copies.copy_list(p, 1) = p;
        int c = 0;
        // Collects the other phases of the same name in rising order. For phases 2, 4 and 7 of one
        // name, the list of phase 4 is 4, 2, 7 and its copy count is 2.
        for (int q = counts.first_phase; q <= last; ++q) {
            if (q == p || !same_phase_name(p, q)) continue;
            // The copy list holds two others: a fourth phase of one name is refused.
            if (c == 2) {
                loaded_system.read_failure_context.phase = q;
                return false;
            }
            copies.copy_list(p, ++c) = q;
        }
        // A missing second copy repeats the first entry, so the list is always filled: phases 2
        // and 4 alone give 2, 4, 4 and 4, 2, 2.
        if (c < 2) copies.copy_list(p, 2) = copies.copy_list(p, 1);
        copies.copy_count[p] = c;
    }

    int hydrogen = 0;
    for (int p = counts.first_phase; p <= last; ++p) {
        if (model_kind(p).is(ModelFamily::subo)) {
            for (int q = counts.phase_offset + 1; q <= last; ++q) {
                if (phase_table.phase_name[q] != phase_header_data.order_partner_name[p]) continue;
                // A partner that is still free is linked in both directions and ends the search.
                // One already taken is only noted for p, and the search goes on for a free copy,
                // so ordered phases share a disordered one only when no free one is left.
                if (copies.order_partner[q] == 0) {
                    copies.order_partner[q] = p;
                    copies.order_partner[p] = q;
                    for (int j = phase_table.first_constituent[q]; j <= phase_table.last_constituent[q]; ++j) {
                        // Keeps the composition of the disordered phase's constituents, at their
                        // own slots, for the ordered phase that was paired with it.
                        for (int k = 1; k <= counts.component_count; ++k) {
                            extras.partner_composition(j, k) = stoichiometry_data.stoichiometry(j, k);
                        }
                    }
                    break;
                }
                copies.order_partner[p] = q;
            }
            // Without a disordered partner the phase cannot be evaluated: refused here, under the
            // partner's name, rather than at the first calculation.
            const int partner = copies.order_partner[p];
            // Besides a missing partner, this refuses a phase that names itself and a partner that
            // is an ordered phase as well.
            if (partner == 0 || partner == p || model_kind(partner).is(ModelFamily::subo)) {
                loaded_system.read_failure_context.unpaired_order_phase = p;
                return false;
            }
            loaded_system.stoichiometry_data.has_subo_phase = true;
        } else if (model_kind(p).is_plain(ModelFamily::subi)) {
            loaded_system.stoichiometry_data.has_subi_phase = true;
        } else if (is_aqueous_phase(p)) {
            // Built from the phase name before any copy suffix is added, the form in which the
            // components are searched.
            const auto electron = electron_name(p);
            int h = 0;
            int e = 0;
            for (int k = 1; k <= counts.component_count; ++k) {
                const int j = counts.species_count + k;
                const auto name = species_table.species_name[j].view();
                // Hydrogen must match over its whole stored length, so a component such as \" HE\"
                // is not taken for it; the first match is kept.
                if (h == 0 && name.substr(0, static_cast<std::size_t>(species_table.name_length[j])) == " H") h = k;
                if (e == 0 && (component_name25(k) == electron.view() || name.substr(0, 3) == " e[")) e = k;
            }
            if (h != 0) hydrogen = h;
            // The first aqueous phase for which a pure condensed constituent contains its electron
            // component settles this value. The loop runs to the end, so the last such constituent
            // is kept.
            if (e != 0 && counts.first_condensed_constituent <= counts.species_count && extras.electron_constituent == 0) {
                for (int j = counts.first_condensed_constituent; j <= counts.species_count; ++j) {
                    if (stoichiometry_data.stoichiometry(j, e) != 0.0) extras.electron_constituent = j;
                }
            }
            if (h != 0 && e != 0) {
                for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
                    // The hydrogen ion is recognised by composition and not by name: one hydrogen,
                    // minus one electron and nothing else.
                    if (row_is(j, h, 1.0, e, -1.0)) {
                        extras.hydrogen_ion_constituent[p] = j;
                        break;
                    }
                }
            }
        }
    }

    if (counts.gas_constituent_count > 0) {
        // Hydrogen gas is sought only if an aqueous phase has named a hydrogen component. It is
        // the first gas constituent with 2 of that component and no other.
        if (hydrogen != 0) {
            for (int j = 1; j <= counts.gas_constituent_count; ++j) {
                if (row_is(j, hydrogen, 2.0, 0, 0.0)) {
                    extras.hydrogen_gas_constituent = j;
                    break;
                }
            }
        }
        const auto electron = electron_name(1);
        for (int k = 1; k <= counts.component_count; ++k) {
            if (component_name25(k) != electron.view()) continue;
            for (int c = 1; c <= counts.gas_constituent_count; ++c) {
                const double s = stoichiometry_data.stoichiometry(c, k);
                // Squaring drops the sign, so amounts of +1 and -1 of the electron give the same
                // value.
                loaded_system.species_table.charge_squared[c] = s * s * kElectronChargeFactor;
            }
            extras.gas_electron_component = k;
        }
    }
    return true;
}

// The "#1", "#2", "#3" suffixes of phase copies and the full names that carry them.
void name_phase_copies(int p)
{
    auto& table = loaded_system.phase_table;
    const auto& copies = phase_copy_table;
    if (copies.copy_count[p] > 0) {
        // Cutting at 26 leaves room for the two suffix characters within 28. On a name of 28
        // characters they replace the last two.
        const int l = std::min(table.phase_name_length[p], 26);
        char digit = '3';
        // The list entries are the other copies in rising order, so comparing p with them gives
        // its rank. Among phases 2, 4 and 7, phase 2 is below both and gets 1, phase 4 lies
        // between them and gets 2, and phase 7 gets 3.
        if (p < copies.copy_list(p, 1)) {
            digit = '1';
        } else if (copies.copy_count[p] == 1 || p < copies.copy_list(p, 2)) {
            digit = '2';
        }
        table.phase_name[p][l + 1] = '#';
        table.phase_name[p][l + 2] = digit;
        table.phase_name_length[p] = l + 2;
        for (int j = table.first_constituent[p]; j <= table.last_gibbs_constituent[p]; ++j) {
            char full[kFullNameWidth];
            std::size_t n = 0;
            const int length = species_table.name_length[j];
            for (int i = 1; i <= length; ++i) full[n++] = species_table.species_name[j][i];
            full[n++] = '/';
            for (int i = 2; i <= table.phase_name_length[p]; ++i) full[n++] = table.phase_name[p][i];
            full[n++] = '/';
            loaded_system.species_table.full_name[j].assign({full, n});
            // The blank dropped from the phase name makes up for one of the two slashes. A name of
            // length 4 and a phase name of length 7 give 4 + 1 + 6 + 1 = 12, which is 4 + 7 + 1.
            loaded_system.species_table.full_name_length[j] = length + table.phase_name_length[p] + 1;
        }
    }
}

// A phase without sublattices holds its constituents on one.
void name_single_sublattice(int p)
{
    const auto& table = phase_table;
    for (int j = table.first_constituent[p]; j <= table.last_gibbs_constituent[p]; ++j) {
        auto& name = loaded_system.sublattice_table.sublattice_constituent_name(j, 1);
        name.assign(species_table.species_name[j].view().substr(0, kSublatticeNameWidth));
        loaded_system.sublattice_table.sublattice_name_length(j, 1) = std::max(last_nonblank(name.view()), 2);
    }
    // Ends the single sublattice at the last constituent with Gibbs-energy data, so later slots of
    // the phase are not part of it.
    loaded_system.sublattice_bounds.sublattice_last_slot(p, 1) = table.last_gibbs_constituent[p];
}

// Name proper of constituent j (from its second character) appended to `text`.
void append_name_proper(int j, char* text, std::size_t* n)
{
    // The limit of 28 keeps the status character in column 29 out of the text, and starting at 2
    // drops the leading blank.
    const int length = std::clamp(species_table.name_length[j], 1, kNameWidth);
    for (int i = 2; i <= length; ++i) text[(*n)++] = species_table.species_name[j][i];
}

// " " + name of i + "-" + name of k, the form of the pair names; its length with the blank.
std::int32_t pair_name_of(int i, int k, PairName* name)
{
    // The names \" A\" and \" B\" give \" A-B\" with length 4.
    char text[kPairNameWidth];
    std::size_t n = 0;
    text[n++] = ' ';
    append_name_proper(i, text, &n);
    text[n++] = '-';
    append_name_proper(k, text, &n);
    name->assign({text, n});
    return static_cast<std::int32_t>(n);
}

// " SUBS ": the phase's constituents, in order, name the constituents of its sublattices; those
// so used take no incoming amount.
void name_substitutional_sublattices(int p)
{
    const auto& table = phase_table;
    // j runs on through all sublattices while k starts again in each. With sublattices of 2 and 3,
    // constituents 1 and 2 name the first and 3 to 5 the second.
    const int offset = table.constituent_offset[p];
    int j = table.first_constituent[p];
    for (int s = 1; s <= loaded_system.sublattice_table.sublattice_count[p]; ++s) {
        for (int k = 1; k <= loaded_system.sublattice_table.sublattice_constituent_count(p, s); ++k, ++j) {
            auto& name = loaded_system.sublattice_table.sublattice_constituent_name(offset + k, s);
            // When the sublattices have more places than the phase has constituents, the remaining
            // places get a blank name of length 2 instead of names from the next phase.
            if (j > table.last_constituent[p]) {
                name.blank();
                loaded_system.sublattice_table.sublattice_name_length(offset + k, s) = 2;
                continue;
            }
            name.assign(species_table.species_name[j].view().substr(0, kSublatticeNameWidth));
            loaded_system.sublattice_table.sublattice_name_length(offset + k, s) = std::max(last_nonblank(name.view()), 2);
            loaded_system.species_table.full_name[j][1] = '1';
        }
    }
}

// Passes the status of two end members on to their pair. Eliminated outranks dormant, so '#' with
// '!' gives '#'; if neither has one of these marks, the pair keeps its own character.
void merge_pair_marker(int pair, int i, int k)
{
    const char a = species_table.species_name[i][29];
    const char b = species_table.species_name[k][29];
    char& marker = loaded_system.species_table.species_name[pair][29];
    if (a == '#' || b == '#') {
        marker = '#';
    } else if (a == '!' || b == '!') {
        marker = '!';
    }
}

// " QUAS ": end-member names i-i and pair names i-k of the pairs after the end members.
void name_quasichemical_pairs(int p)
{
    const auto& table = phase_table;
    auto& names = loaded_system.pair_fraction_data;
    const int f = table.first_constituent[p];
    const int d = table.last_model_constituent[p];
    // 35 is the least value recorded; longer names raise it.
    names.longest_pair_name[p] = 35;
    for (int i = f; i <= d; ++i) {
        pair_name_of(i, i, &names.pair_name[i]);
        // Each name length counts one leading blank, and the pair text has one blank and one
        // hyphen, so the sum of the two lengths is exact: two names of length 5 make 10
        // characters.
        names.longest_pair_name[p] = std::max(names.longest_pair_name[p], 2 * species_table.name_length[i]);
    }
    // Pairs take the slots after the last constituent with Gibbs-energy data, in the order 1-2,
    // 1-3, 2-3 for three end members. The inner loop also stops at the phase's last slot, so no
    // name spills into the next phase.
    int pair = table.last_gibbs_constituent[p] + 1;
    for (int i = f; i <= d - 1; ++i) {
        for (int k = i + 1; k <= d && pair <= table.last_constituent[p]; ++k, ++pair) {
            pair_name_of(i, k, &names.pair_name[pair]);
            names.longest_pair_name[p] =
                std::max(names.longest_pair_name[p], species_table.name_length[i] + species_table.name_length[k]);
            merge_pair_marker(pair, i, k);
        }
    }
}

// " QSOL ": the entries (j, j) of the constituents with a positive model real, then (i, k).
bool list_qsol_entries(int p)
{
    const auto& table = phase_table;
    auto& entries = loaded_system.pair_fraction_data;
    int positive[kMaxConstituents];
    int n = 0;
    for (int j = table.first_constituent[p]; j <= table.last_model_constituent[p]; ++j) {
        if (species_table.charge[j] > 0.0) positive[n++] = j;
    }
    // Three constituents make 6 entries, the 3 with themselves and the 3 mixed ones. The room is
    // tested before the first is added, so a refused phase leaves the list as it was.
    const int count = n * (n + 1) / 2;
    if (count > kMaxPairEntries - entries.entry_total) return false;
    entries.longest_pair_name[p] = 35;
    // The phases share one list and each owns a consecutive block of it. A phase with no positive
    // constituent gets a last entry one below its first, an empty block.
    entries.first_entry[p] = entries.entry_total + 1;
    entries.entry_count[p] = count;
    const auto add = [&](int i, int k) {
        const int e = ++entries.entry_total;
        entries.entry_constituent(e, 1) = i;
        entries.entry_constituent(e, 2) = k;
        const std::int32_t length = pair_name_of(i, k, &entries.entry_name[e]);
        entries.longest_pair_name[p] = std::max(entries.longest_pair_name[p], length);
    };
    for (int a = 0; a < n; ++a) add(positive[a], positive[a]);
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) add(positive[a], positive[b]);
    }
    entries.last_entry[p] = entries.entry_total;
    return true;
}

// The solver's kind of phase p and what its model prepares.
bool prepare_phase_model(int p)
{
    const auto& table = phase_table;
    int kind = 0;
    // The first branch that matches decides, so the attribute test for sublattice phases goes
    // before the tests on single model families.
    if (phase_attributes.sublattice_phase[p] || model_kind(p).is_plain(ModelFamily::quas)) {
        kind = 1;
        if (model_kind(p).is_plain(ModelFamily::subs)) name_substitutional_sublattices(p);
        if (model_kind(p).is_plain(ModelFamily::quas)) name_quasichemical_pairs(p);
        if (model_kind(p).is_plain(ModelFamily::subs) || model_kind(p).is_plain(ModelFamily::quas) || phase_attributes.quadruplet_phase[p]) {
            // final_pass sums masses only up to the last constituent with Gibbs-energy data, so
            // the zeros set here for the later slots remain.
            for (int j = table.last_gibbs_constituent[p] + 1; j <= table.last_constituent[p]; ++j) {
                loaded_system.species_table.molar_mass[j] = 0.0;
            }
        }
    } else if (model_kind(p).is_plain(ModelFamily::gaye) || model_kind(p).is_plain(ModelFamily::qsol)) {
        // The kind depends on the second sublattice: more than 2 constituents give 1, otherwise 0.
        kind = loaded_system.sublattice_table.sublattice_constituent_count(p, 2) > 2 ? 1 : 0;
        if (model_kind(p).is_plain(ModelFamily::qsol) && !list_qsol_entries(p)) return false;
    } else if (model_kind(p).in(ModelGroup::idv) || model_kind(p).in(ModelGroup::usg)) {
        kind = 1;
    } else if (model_kind(p).is_plain(ModelFamily::bdef)) {
        kind = 1;
        // The model takes the energy of the reference compound from the third constituent and
        // divides by the scale of the deviation.
        const int third = table.first_constituent[p] + 2;
        if (third > table.last_constituent[p] || species_thermo_data.bdef_phase_value(p, 1) == 0.0) return false;
        // Marks the reference compound as eliminated. final_pass copies this character into the
        // status table, so the mark has to be set before it runs.
        loaded_system.species_table.species_name[third][29] = '#';
        // The same mark in column 1 that name_substitutional_sublattices gives to constituents
        // that take no incoming amount.
        loaded_system.species_table.full_name[third][1] = '1';
        for (int i = 1; i <= 3; ++i) bdef_start_fractions.fraction(p, i) = kBdefStartFraction;
    } else if (model_kind(p).is(ModelFamily::wagn) || is_aqueous_phase(p)) {
        kind = 2;
    }
    loaded_system.species_type_codes.solver_kind[p] = kind;
    return true;
}

// Term counts of the phase's parameters.
void set_parameter_term_counts(int p)
{
    const auto& data = excess_parameter_data;
    auto& counts = loaded_system.parameter_index_tables.parameter_term_count;
    const int first = data.first_parameter[p];
    const int last = data.last_parameter[p];
    if (!model_kind(p).is_plain(ModelFamily::subx) && phase_attributes.excess_storage[p] != ExcessStorage::none) {
        // The reader checked every code and term count, so the walk advances by at least 1.
        for (int k = first; k <= last;) {
            // The last two digits of the type code are the number of constituents m, and the term
            // count stands right after them. A code of 203 means m = 3 with the count in place 4.
            const int m = data.parameter_type_code[k] % 100;
            const int terms = data.parameter_constituents(k, m + 1);
            // Only the first row of a parameter gets the count, and the walk then jumps over its
            // other rows: 3 terms at row 10 lead on to row 13.
            counts[k] = terms;
            k += std::max(terms, 1);
        }
    } else {
        // In the other phases each row is a parameter of its own with a single term.
        for (int k = first; k <= last; ++k) counts[k] = 1;
    }
}

bool finish_mixture_phases()
{
    const auto& counts = system_counts;
    const auto& table = phase_table;
    for (int p = counts.first_phase; p <= counts.mixture_phase_count; ++p) {
        // This comes before prepare_phase_model, because rebuilding the full names of a copy would
        // erase the mark which that step puts in their first column.
        name_phase_copies(p);
        if (!phase_attributes.sublattice_phase[p]) name_single_sublattice(p);

        bool extra_values = false;
        if (!model_kind(p).in(ModelGroup::id) && !is_aqueous_phase(p)) {
            for (int j = table.first_constituent[p]; j <= table.last_model_constituent[p]; ++j) {
                const double v = phase_header_data.constituent_extra_value_1[j];
                // 0 and 1 count as no extra value, so a single constituent with another value is
                // enough to flag the phase.
                if (v != 0.0 && v != 1.0) extra_values = true;
            }
        }
        loaded_system.phase_header_data.extra_value_phase[p] = extra_values;
        if (!prepare_phase_model(p)) {
            loaded_system.read_failure_context.phase = p;
            return false;
        }

        // In a magnetic phase all model constituents are to have magnetic data, so those without
        // get the magnetic type code and zero values. Magnitude 1 lies in group (1 + 11) / 12 = 1;
        // raised to 13 it lies in group 2, and even groups are magnetic.
        if (is_magnetic_phase(p)) {
            auto& thermo = loaded_system.species_thermo_data;
            for (int j = table.first_constituent[p]; j <= table.last_model_constituent[p]; ++j) {
                if (thermo.has_magnetic_data(j)) continue;
                thermo.type_magnitude[j] += 12;
                thermo.type_group[j] += 1;
                thermo.magnetic_critical_temperature[j] = 0.0;
                thermo.magnetic_moment[j] = 0.0;
            }
        }
        set_parameter_term_counts(p);
    }
    return true;
}

// Statuses, groups, molar masses and the model compositions' first values.
void final_pass()
{
    const auto& counts = system_counts;
    const auto& table = phase_table;
    loaded_system.stoichiometry_data.has_reference_constituents = false;
    for (int g = counts.first_phase; g <= counts.condensed_group; ++g) {
        loaded_system.phase_model_extras.group_setting[g] = -1;
        for (int j = table.first_constituent[g]; j <= table.last_constituent[g]; ++j) {
            // Character 29 of the name is the source of the status here, including the marks set
            // while the phase models were prepared.
            loaded_system.constituent_status.status[j] = species_table.species_name[j][29];
            loaded_system.phase_group_data.constituent_phase[j] = g;
        }
        for (int j = table.first_constituent[g]; j <= table.last_gibbs_constituent[g]; ++j) {
            double mass = 0.0;
            for (int k = 1; k <= counts.component_count; ++k) {
                const double s = stoichiometry_data.stoichiometry(j, k);
                // With components H (1.008) and O (15.999), a row of 2 and 1 gives 2 * 1.008 +
                // 15.999 = 18.015 g/mol.
                mass += s * species_table.molar_mass[counts.species_count + k];
                loaded_system.derived_composition_data.model_composition(j, k) = s;
            }
            loaded_system.species_table.molar_mass[j] = mass;
            const int magnitude = species_thermo_data.type_magnitude[j];
            if (magnitude >= 73 && magnitude <= 96) loaded_system.stoichiometry_data.has_reference_constituents = true;
        }
    }
}

}  // namespace

ReadOutcome read_datafile(std::int32_t unit, bool ascii)
{
    // Nothing of the last file (usage counts, the attributes of a phase slot this file leaves
    // unread, the failure context) may reach this one.
    reset_in_place(loaded_system);
    reset_in_place(phase_status);
    reset_in_place(excess_parameter_values);
    reset_in_place(reference_state_data);
    reset_in_place(bdef_start_fractions);
    reset_in_place(pair_entry_fractions);
    reset_in_place(shared_answer);
    reset_in_place(sublattice_sites);
    evaluation_state.gas_constant = kGasConstant;
    // Set after the reset of loaded_system, which holds this flag, and before read_title, whose
    // first step already asks binary_read() for the mode.
    loaded_system.data_file_flags.ascii_flag = ascii;

    // An unreadable title has its own outcome, apart from the failures in later records.
    if (!read_title(unit)) return ReadOutcome::title_unreadable;
    // The function block stands between the title and the counts and exists only when the title
    // announces it, so skipping or misjudging it would shift all later records.
    if (data_file_flags.function_block_flag && !read_function_block(unit)) return ReadOutcome::failed;
    if (!data_file_flags.function_block_flag) loaded_system.named_function_data.function_count = 0;
    if (!read_counts(unit)) return ReadOutcome::failed;
    if (!read_components(unit)) return ReadOutcome::failed;
    if (!read_term_lists(unit)) return ReadOutcome::failed;

    if (!read_datafile_phases(unit)) return ReadOutcome::failed;

    set_component_slots();
    // Needs the names, compositions and constituent ranges of all phases. It has to come before
    // order_labels_fit, which follows the partner links made here, and before the copies get their
    // suffixes.
    if (!set_phase_relations()) return ReadOutcome::failed;
    if (!order_labels_fit()) return ReadOutcome::failed;
    if (!finish_mixture_phases()) return ReadOutcome::failed;
    separate_copies_with_own_data();
    // Runs after the steps that may still change status characters, and fills masses and statuses
    // before the derived phase data are updated.
    final_pass();
    update_derived_phase_data(DerivedDataChange::read);
    return ReadOutcome::read;
}

}  // namespace qv
