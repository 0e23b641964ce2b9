// Reader of the phase sections of a data-file: mixture phases, then the pure condensed constituents.
//
// Counts and positions read from the file are checked before anything is stored under them: a
// header count that would move a phase's constituents past its own range, a data-type code or
// range count out of range, a reference to a slot or function that does not exist, or more
// additional volume sets than the table holds ends the read with the state word -2, as does any
// block that its reader refuses.
#include "data/phase_reader.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_block_readers.hpp"
#include "data/model_names.hpp"
#include "data/named_functions.hpp"
#include "data/phase_model_extras.hpp"
#include "data/constituent_gibbs_ranges.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "data/ternary_designations.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

// Unit of the grid that snap_to_coordination_grid rounds to.
constexpr double kCoordinationStep = 0.00573934896284056;
// Natural logarithm of 10, which turns coefficients of a decimal logarithm into those of a natural
// one.
constexpr double kLn10 = 2.30258509299405;
constexpr int kMaxDataTypeMagnitude = 9999;  // beyond any data-type code in use

// A failed read; ReadFailureContext tells where.
constexpr bool fail() { return false; }

// One blank, then up to `keep` characters from the first non-blank character of `text`.
template <class Field>
void left_justify(std::string_view text, int keep, Field* out)
{
    // The buffer starts out blank, so a short text is padded and a text of blanks gives a blank
    // field. The second limit, N - 1, holds the copy inside the field even when `keep` is larger.
    constexpr int N = Field::width;
    char buffer[N];
    std::fill(buffer, buffer + N, ' ');
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string_view::npos) {
        const std::string_view rest = text.substr(start, static_cast<std::size_t>(keep));
        std::copy(rest.begin(), rest.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(rest.size()), N - 1),
                  buffer + 1);
    }
    out->assign({buffer, static_cast<std::size_t>(N)});
}

// Characters accepted as the status of a constituent. read_constituent_name stores a blank in
// place of any other character.
bool is_status_marker(char c)
{
    return c == ' ' || c == '!' || c == '#' || c == '+' || c == '-' || c == '?';
}

// A free-format read of `count` reals into consecutive targets.
template <class Target>
bool read_reals(std::int32_t unit, int count, Target target)
{
    // All values come from one statement, and `target` is called with 1 to count, so a caller can
    // spread consecutive values over unrelated fields by mapping the index.
    ReadStatement statement(unit, binary_read());
    for (int i = 1; i <= count; ++i) {
        if (statement.real(&target(i)) != IoResult::ok) return false;
    }
    // With a count of 0 the loop does not run and the status of the opened statement alone
    // decides.
    return statement.status() == IoResult::ok;
}

// Turns the model of phase p into the flags that the record and block readers branch on. It has to
// run once the model name is stored and before any constituent of the phase is read.
void set_phase_attributes(int p)
{
    auto& a = loaded_system.phase_attributes;
    const bool storage_one = model_kind(p).is(ModelFamily::subl) || model_kind(p).is(ModelFamily::subo) ||
                             model_kind(p).is(ModelFamily::sube) || model_kind(p).is(ModelFamily::subx);
    ExcessStorage storage = ExcessStorage::none;
    // Tested first because a magnetic subo phase also satisfies storage_one, where a model that is
    // not plain would get the suffixed storage.
    if ((model_kind(p).is(ModelFamily::subo) && model_kind(p).magnetic)) {
        storage = ExcessStorage::sublattice;
    } else if (storage_one) {
        storage = model_kind(p).plain ? ExcessStorage::sublattice : ExcessStorage::sublattice_suffixed;
    } else if (model_kind(p).is(ModelFamily::rkmp) || model_kind(p).is_plain(ModelFamily::subs) || model_kind(p).is_plain(ModelFamily::subi) ||
               model_kind(p).is_plain(ModelFamily::subp)) {
        storage = ExcessStorage::substitutional;
    }
    a.excess_storage[p] = storage;
    a.pair_fraction_phase[p] = model_kind(p).is(ModelFamily::subm) || model_kind(p).is_plain(ModelFamily::subk);
    a.quadruplet_phase[p] = model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq);
    a.sublattice_phase[p] = model_kind(p).in(ModelGroup::sub) || model_kind(p).is(ModelFamily::qusl);
    a.site_constrained_phase[p] = model_kind(p).is(ModelFamily::qusl) || model_kind(p).is(ModelFamily::subp);
}

// Phase name, model name and the header values of mixture phase p.
bool read_phase_header(int p, std::int32_t unit)
{
    // A binary record holds exactly the name length given by the file, while a text line is taken
    // at the full work width and trimmed afterwards.
    const int name_width = binary_read() ? phase_header_data.name_length : kNameWorkWidth;
    char line[kNameWorkWidth];
    // A failure message must not name a phase of the system read before.
    loaded_system.phase_table.phase_name[p].blank();
    // The shortest length is 2, the leading blank and one character. A read that fails on the next
    // record thus leaves a blank name with a usable length.
    loaded_system.phase_table.phase_name_length[p] = 2;
    if (read_text_record(unit, line, static_cast<std::size_t>(name_width)) != IoResult::ok) return fail();
    left_justify({line, static_cast<std::size_t>(name_width)}, kNameWidth - 1, &loaded_system.phase_table.phase_name[p]);
    loaded_system.phase_table.phase_name_length[p] = std::max(last_nonblank(loaded_system.phase_table.phase_name[p].view()), 2);

    const int model_width = binary_read() ? kModelNameWidth : kNameWorkWidth;
    if (read_text_record(unit, line, static_cast<std::size_t>(model_width)) != IoResult::ok) return fail();
    left_justify({line, static_cast<std::size_t>(model_width)}, kModelNameWidth - 1, &loaded_system.phase_table.model_name[p]);
    set_phase_attributes(p);
    // read_gas_values files the parameter of gas constituent j under row j, so these rows are
    // claimed here. With 4 gas constituents in phase 1, read_group starts the parameters of phase
    // 2 at row 5.
    if (model_kind(p).is_plain(ModelFamily::idsr)) loaded_system.excess_parameter_data.last_parameter[p] = loaded_system.system_counts.gas_constituent_count;

    const int count = phase_table.constituent_count[p];
    // Each model has its own header records, and they must be consumed exactly, since the
    // constituent records follow directly.
    if (model_kind(p).is_plain(ModelFamily::subs)) {
        ReadStatement statement(unit, binary_read());
        std::int32_t unused = 0;
        std::int32_t declared = 0;
        if (statement.integer(&unused) != IoResult::ok || statement.integer(&declared) != IoResult::ok) return fail();
        // read_group_constituents reads as many constituents as are declared, so a count above the
        // phase's own would write into the range of the next phase.
        if (declared < 1 || declared > count) return fail();
        loaded_system.system_counts.declared_constituent_count[p] = declared;
    } else if (model_kind(p).is(ModelFamily::subo)) {
        if (read_text_record(unit, line, static_cast<std::size_t>(name_width)) != IoResult::ok) return fail();
        left_justify({line, static_cast<std::size_t>(name_width)}, kNameWidth - 1, &loaded_system.phase_header_data.order_partner_name[p]);
    } else if (model_kind(p).is(ModelFamily::qusl)) {
        double value = 0.0;
        if (!read_reals(unit, 1, [&](int) -> double& { return value; })) return fail();
        loaded_system.phase_header_data.model_header_value[p] = snap_to_coordination_grid(value);
    } else if (model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq)) {
        if (model_kind(p).is(ModelFamily::subg)) {
            double value = 0.0;
            if (!read_reals(unit, 1, [&](int) -> double& { return value; })) return fail();
            loaded_system.phase_header_data.model_header_value[p] = snap_to_coordination_grid(value);
        }
        ReadStatement statement(unit, binary_read());
        std::int32_t declared = 0;
        std::int32_t quadruplets = 0;
        if (statement.integer(&declared) != IoResult::ok || statement.integer(&quadruplets) != IoResult::ok) {
            return fail();
        }
        // A quadruplet count of 0 is accepted, whereas at least one constituent must be declared.
        // Both counts later bound loops over this phase's constituents and may not pass its end.
        if (declared < 1 || declared > count || quadruplets < 0 || quadruplets > count) return fail();
        loaded_system.system_counts.declared_constituent_count[p] = declared;
        loaded_system.phase_header_data.quadruplet_header_count[p] = quadruplets;
    } else if (model_kind(p).is_plain(ModelFamily::bdef)) {
        if (!read_reals(unit, 3, [&](int i) -> double& { return loaded_system.species_thermo_data.bdef_phase_value(p, i); })) {
            return fail();
        }
    }

    // The two magnetic values belong to the phase as a whole and are kept at its first
    // constituent. They are read even for an empty phase, to stay in step with the file, but not
    // stored there, because that index may belong to the next phase.
    if (is_magnetic_phase(p)) {
        double values[2] = {};
        if (!read_reals(unit, 2, [&](int i) -> double& { return values[i - 1]; })) return fail();
        const int first = phase_table.first_constituent[p];
        if (count >= 1) {
            loaded_system.species_thermo_data.antiferromagnetic_factor[first] = snap_antiferromagnetic_factor(values[0]);
            loaded_system.species_thermo_data.structure_factor[first] = values[1];
        }
    }
    return true;
}

// The name record of constituent j into its name slot; false only at the end of the file.
bool read_constituent_name(int p, int j, std::int32_t unit)
{
    // One column more than the name: the last one carries the status marker.
    const int width = phase_header_data.name_length + 1;
    const bool extra_reals = !is_ideal_family(p);
    char work[kNameWorkWidth];
    std::fill(work, work + kNameWorkWidth, ' ');
    // Everything is reset before reading, because a damaged record is tolerated and must not leave
    // values of an earlier constituent or system behind.
    loaded_system.phase_header_data.constituent_extra_value_1[j] = 0.0;
    loaded_system.phase_header_data.constituent_extra_value_2[j] = 0.0;
    loaded_system.species_table.species_name[j].blank();
    loaded_system.species_table.name_length[j] = 2;

    if (!binary_read()) {
        char line[kNameWorkWidth];
        std::size_t length = 0;
        const IoResult result = read_record(unit, line, kNameWorkWidth, &length);
        if (result == IoResult::end_of_file) return fail();
        // A damaged record does not end the read: the name keeps what could be taken.
        if (result == IoResult::ok) {
            std::copy(line, line + width, work);
            if (extra_reals) {
                // The two reals sit in fixed fields of 12 characters right after the marker
                // column. A field that cannot be parsed leaves its value at 0 and does not fail
                // the read.
                const std::string_view fields{line + width, 24};
                double value = 0.0;
                if (parse_real_field(fields.substr(0, 12), 6, &value)) loaded_system.phase_header_data.constituent_extra_value_1[j] = value;
                if (parse_real_field(fields.substr(12, 12), 6, &value)) loaded_system.phase_header_data.constituent_extra_value_2[j] = value;
            }
        }
    } else {
        ReadStatement statement(unit, true);
        if (statement.status() == IoResult::end_of_file) return fail();
        if (statement.text(work, static_cast<std::size_t>(width)) == IoResult::ok && extra_reals) {
            double value = 0.0;
            if (statement.real(&value) == IoResult::ok) loaded_system.phase_header_data.constituent_extra_value_1[j] = value;
            if (statement.real(&value) == IoResult::ok) loaded_system.phase_header_data.constituent_extra_value_2[j] = value;
        }
    }

    // The marker is taken out of the text before justification, otherwise it would become part of
    // the name or count towards its length.
    const char marker = work[width - 1];
    work[width - 1] = ' ';
    FixedText<kSpeciesNameWidth>& name = loaded_system.species_table.species_name[j];
    left_justify({work, static_cast<std::size_t>(width)}, kNameWidth - 1, &name);
    // The length is measured before the marker goes into name[29], so a marker cannot lengthen the
    // name.
    loaded_system.species_table.name_length[j] = std::max(last_nonblank(name.view().substr(0, kNameWidth)), 2);
    name[29] = is_status_marker(marker) ? marker : ' ';
    // The markers '!' and '#' are kept in the name but leave the constituent ordinary. With '+',
    // '-' or '?' it is read by other rules: read_constituent_values expects logarithm coefficients
    // for it and no model record.
    loaded_system.constituent_status.ordinary_constituent[j] = marker != '+' && marker != '-' && marker != '?';

    const int length = species_table.name_length[j];
    // Beyond the mixture phases each constituent is a phase of its own, so its name also serves as
    // the name of its phase.
    if (p > system_counts.mixture_phase_count) {
        loaded_system.species_table.full_name[j].assign(name.view().substr(0, kNameWidth));
        loaded_system.species_table.full_name_length[j] = length;
        const int phase = species_table.pure_phase[j];
        loaded_system.phase_table.phase_name[phase].assign(name.view().substr(0, kNameWidth));
        loaded_system.phase_table.phase_name_length[phase] = length;
    } else {
        // Builds the constituent name, a slash, the phase name without its leading blank, and a
        // closing slash. Names " AB" and " LIQ" of lengths 3 and 4 give " AB/LIQ/", whose 8
        // characters match the stored length 3 + 4 + 1.
        char full[kFullNameWidth];
        std::size_t n = 0;
        for (int i = 1; i <= length; ++i) full[n++] = name[i];
        full[n++] = '/';
        for (int i = 2; i <= phase_table.phase_name_length[p]; ++i) full[n++] = phase_table.phase_name[p][i];
        full[n++] = '/';
        loaded_system.species_table.full_name[j].assign({full, n});
        loaded_system.species_table.full_name_length[j] = length + phase_table.phase_name_length[p] + 1;
        // Defaults for a mixture constituent; the data record of an aqueous phase or the model
        // record of a q-group phase may replace them later.
        loaded_system.species_table.charge_magnitude[j] = 1.0;
        loaded_system.species_table.charge_squared[j] = 1.0;
    }
    return true;
}

// Reference records of a constituent whose ranges come from named functions.
bool read_function_references(int j, std::int32_t unit)
{
    auto& refs = loaded_system.function_reference_table;
    auto& merge = loaded_system.named_function_data;
    char name[kFunctionNameWidth];
    // Each Gibbs reference takes two records, the numbers and then the function name. The numeric
    // statement is closed off in its own scope, so it has ended when the name record is read.
    for (int i = 1; i <= refs.gibbs_reference_count[j]; ++i) {
        std::int32_t slot = 0;
        {
            ReadStatement statement(unit, binary_read());
            std::int32_t first = 0;
            std::int32_t last = 0;
            double factor = 0.0;
            if (statement.integer(&slot) != IoResult::ok || statement.integer(&first) != IoResult::ok ||
                statement.integer(&last) != IoResult::ok || statement.real(&factor) != IoResult::ok) {
                return false;
            }
            if (slot < 1 || slot > kMaxReferenceSlots) return false;
            // Positions are checked only for a non-empty interval. One with last below first
            // passes whatever its values, since copy_named_gibbs_sets skips it.
            if (last >= first && (first < 1 || last > kMaxMergePositions)) return false;
            refs.gibbs_reference_slot(j, i) = slot;
            refs.gibbs_reference_factor(j, i) = factor;
            // Positions and name are stored by slot, not by constituent. A later record naming the
            // same slot replaces them, so the merge has to run before the next constituent is
            // read.
            merge.slot_first_position[slot] = first;
            merge.slot_last_position[slot] = last;
        }
        if (read_text_record(unit, name, kFunctionNameWidth) != IoResult::ok) return false;
        merge.slot_function_name[slot].assign({name, kFunctionNameWidth});
    }
    for (int i = 1; i <= merge.volume_reference_count[j]; ++i) {
        std::int32_t slot = 0;
        {
            ReadStatement statement(unit, binary_read());
            double factor = 0.0;
            if (statement.integer(&slot) != IoResult::ok || statement.real(&factor) != IoResult::ok) return false;
            if (slot < 1 || slot > kMaxReferenceSlots) return false;
            merge.volume_reference_slot(j, i) = slot;
            merge.volume_reference_factor(j, i) = factor;
        }
        if (read_text_record(unit, name, kFunctionNameWidth) != IoResult::ok) return false;
        merge.slot_function_name[slot].assign({name, kFunctionNameWidth});
        // Volume class 2 has the volume alone in its record; the other classes are followed by the
        // coefficients. Index 1 goes to the volume and index c to coefficient c - 1.
        const int coefficients = species_thermo_data.volume_class[j] == 2 ? 0 : kVolumeCoefficients;
        if (!read_reals(unit, 1 + coefficients, [&](int c) -> double& {
                return c == 1 ? merge.slot_volume[slot] : merge.slot_volume_coefficient(slot, c - 1);
            })) {
            return false;
        }
        // The slot may still hold the coefficients of an earlier reference.
        if (coefficients == 0) {
            for (int c = 1; c <= kVolumeCoefficients; ++c) merge.slot_volume_coefficient(slot, c) = 0.0;
        }
    }
    return true;
}

// Data record, function references and ranges of constituent j.
bool read_constituent_data(int p, int j, std::int32_t unit)
{
    auto& thermo = loaded_system.species_thermo_data;
    const bool ordinary = constituent_status.ordinary_constituent[j];
    {
        ReadStatement statement(unit, binary_read());
        std::int32_t code = 0;
        std::int32_t ranges = 0;
        if (statement.integer(&code) != IoResult::ok || statement.integer(&ranges) != IoResult::ok) return fail();
        loaded_system.species_type_codes.type_code[j] = code;
        thermo.range_count[j] = ranges;
        // The charge stands between the range count and the stoichiometry of the same record, and
        // just for ordinary constituents of an aqueous phase. Reading it in another case, or
        // skipping it here, would shift every stoichiometry value by one.
        if (p <= system_counts.mixture_phase_count && is_aqueous_phase(p) && ordinary) {
            double charge = 0.0;
            if (statement.real(&charge) != IoResult::ok) return fail();
            loaded_system.species_table.charge[j] = charge;
            loaded_system.species_table.charge_magnitude[j] = std::fabs(charge);
            loaded_system.species_table.charge_squared[j] = charge * charge;
        }
        for (int k = 1; k <= system_counts.component_count; ++k) {
            if (statement.real(&loaded_system.stoichiometry_data.stoichiometry(j, k)) != IoResult::ok) return fail();
        }
        // Both limits are applied before the code is used: they keep std::abs and the sums below
        // from overflowing. A code of 0 would fall into group 0, whereas the groups start at 1.
        if (code == 0 || code < -kMaxDataTypeMagnitude || code > kMaxDataTypeMagnitude) return fail();
        if (ranges < 0 || ranges > kMaxRangesPerConstituent) return fail();
    }
    // The code splits into a sign, a group of twelve, a form from 1 to 12 and a volume class from
    // 1 to 3. Code -18 has magnitude 18, group (18 + 11) / 12 = 2, form 18 - 12 = 6 and class (5 %
    // 3) + 1 = 3; its sign announces additional volume sets to read_volume_data.
    const int magnitude = std::abs(species_type_codes.type_code[j]);
    thermo.type_magnitude[j] = magnitude;
    thermo.type_group[j] = (magnitude + 11) / 12;
    thermo.type_form[j] = magnitude - 12 * (thermo.type_group[j] - 1);
    thermo.volume_class[j] = ((thermo.type_form[j] - 1) % 3) + 1;
    // Set before the ranges are read, because copy_named_gibbs_sets writes from this position on.
    thermo.first_range[j] = thermo.range_total + 1;

    // Zero counts make uses_named_function false for a constituent without references and remove
    // those of an earlier read.
    loaded_system.function_reference_table.gibbs_reference_count[j] = 0;
    loaded_system.named_function_data.volume_reference_count[j] = 0;
    if (data_file_flags.function_block_flag) {
        ReadStatement statement(unit, binary_read());
        std::int32_t gibbs = 0;
        std::int32_t volume = 0;
        if (statement.integer(&gibbs) != IoResult::ok || statement.integer(&volume) != IoResult::ok) return fail();
        if (gibbs < 0 || gibbs > kMaxFunctionReferences || volume < 0 || volume > kMaxFunctionReferences) {
            return fail();
        }
        loaded_system.function_reference_table.gibbs_reference_count[j] = gibbs;
        loaded_system.named_function_data.volume_reference_count[j] = volume;
    }

    if (!uses_named_function(j)) {
        // Here the number of ranges is known from the record, so the total is raised and checked
        // before read_species_gibbs_ranges stores anything.
        thermo.range_total += thermo.range_count[j];
        if (thermo.range_total > kMaxRanges) return fail();
        if (!read_species_gibbs_ranges(j, unit)) return fail();
    } else {
        if (!read_function_references(j, unit)) return fail();
        // The merge replaces the range count of the data record by the number of merged ranges, so
        // the total can be raised only afterwards. The merge itself checks the room in the range
        // table before writing.
        if (!copy_named_gibbs_sets(j)) return fail();
        thermo.range_total += thermo.range_count[j];
        if (thermo.range_total > kMaxRanges) return fail();
    }
    loaded_system.usage_counts.ranges_per_constituent_used = std::max(loaded_system.usage_counts.ranges_per_constituent_used, thermo.range_count[j]);
    loaded_system.usage_counts.ranges_used = std::max(loaded_system.usage_counts.ranges_used, thermo.range_total);
    // A magnitude divisible by 3 is the same as volume class 3, since groups of twelve do not
    // change the remainder.
    if (magnitude % 3 == 0) ++loaded_system.usage_counts.volume_constituents_used;
    return true;
}

// Reads the extra record that some gas models have for each constituent. Models not named here
// have none, and the function succeeds without touching the file.
bool read_gas_values(int p, int j, std::int32_t unit)
{
    auto& thermo = loaded_system.species_thermo_data;
    if (model_kind(p).is_plain(ModelFamily::idvd) || model_kind(p).in(ModelGroup::usg) || model_kind(p).is_plain(ModelFamily::idvt)) {
        // With four values the fifth stays at its initial 0, so gas_extra_value is defined in both
        // cases.
        const int count = model_kind(p).is_plain(ModelFamily::idvt) ? 4 : 5;
        double values[5] = {};
        if (!read_reals(unit, count, [&](int i) -> double& { return values[i - 1]; })) return fail();
        thermo.critical_temperature[j] = values[0];
        thermo.critical_pressure[j] = values[1];
        thermo.critical_volume[j] = values[2];
        thermo.acentric_factor[j] = values[3];
        thermo.gas_extra_value[j] = values[4];
    } else if (model_kind(p).is_plain(ModelFamily::idsr)) {
        if (!read_reals(unit, 6, [&](int i) -> double& { return loaded_system.excess_parameter_data.parameter_coefficient(j, i); })) {
            return fail();
        }
        // Row and constituent share the number j, which relies on the rows reserved in
        // read_phase_header.
        loaded_system.excess_parameter_data.parameter_type_code[j] = 1;
        loaded_system.excess_parameter_data.parameter_constituents(j, 1) = j;
    }
    return true;
}

// Molar volume and coefficients, then the additional sets of a negative data-type code.
bool read_volume_data(int j, std::int32_t unit)
{
    auto& thermo = loaded_system.species_thermo_data;
    const int volume_class = thermo.volume_class[j];
    // Class 1 has no volume record, so nothing may be read for it.
    if (volume_class == 1) {
        thermo.molar_volume[j] = 0.0;
        return true;
    }
    if (volume_class == 2) {
        if (!read_reals(unit, 1, [&](int) -> double& { return thermo.molar_volume[j]; })) return fail();
        for (int c = 1; c <= kVolumeCoefficients; ++c) thermo.volume_coefficient(j, c) = 0.0;
        return true;
    }
    if (!read_reals(unit, 1 + kVolumeCoefficients, [&](int c) -> double& {
            return c == 1 ? thermo.molar_volume[j] : thermo.volume_coefficient(j, c - 1);
        })) {
        return fail();
    }
    // A positive code ends the volume data here; with a negative one, at least one additional set
    // follows.
    if (species_type_codes.type_code[j] >= 0) return true;
    auto& sets = loaded_system.species_model_data;
    for (;;) {
        // The table is shared by the constituents of the whole file, so the room is checked before
        // each set is counted.
        if (sets.extra_volume_count >= kMaxExtraVolumeSets) return fail();
        const int s = ++sets.extra_volume_count;
        sets.extra_volume_constituent[s] = j;
        if (!read_reals(unit, 1 + kExtraVolumeValues, [&](int c) -> double& {
                return c == 1 ? sets.extra_volume[s] : sets.extra_volume_coefficient(s, c - 1);
            })) {
            return fail();
        }
        // The last value of a set tells whether another follows: above 0 the loop goes on, at 0 or
        // below it ends. The negated comparison also ends it for a value that is not a number.
        if (!(sets.extra_volume_coefficient(s, kExtraVolumeValues) > 0.0)) return true;
    }
}

// Reads the model-specific record of an ordinary mixture constituent. The tests run from the phase
// flags to single models and the first match decides; a model that matches none has no record
// here.
bool read_model_record(int p, int j, std::int32_t unit)
{
    auto& header = loaded_system.phase_header_data;
    if (phase_attributes.site_constrained_phase[p] || phase_attributes.pair_fraction_phase[p]) {
        return read_reals(unit, 2, [&](int i) -> double& { return sublattice_sites.constituent_coordination(j, i); }) || fail();
    }
    if (model_kind(p).is_plain(ModelFamily::gaye)) {
        // Reals and integers alternate in this record, so it cannot go through read_reals.
        ReadStatement statement(unit, binary_read());
        if (statement.real(&sublattice_sites.constituent_coordination(j, 1)) != IoResult::ok ||
            statement.integer(&header.constituent_model_integer(j, 1)) != IoResult::ok ||
            statement.real(&sublattice_sites.constituent_coordination(j, 2)) != IoResult::ok ||
            statement.integer(&header.constituent_model_integer(j, 2)) != IoResult::ok) {
            return fail();
        }
        return true;
    }
    if (phase_attributes.quadruplet_phase[p]) {
        // The first two values are coordinations and the others fill the quadruplet values, hence
        // the shift of the index by 2.
        if (!read_reals(unit, 2 + kQuadrupletValues, [&](int i) -> double& {
                return i <= 2 ? sublattice_sites.constituent_coordination(j, i) : header.quadruplet_values(j, i - 2);
            })) {
            return fail();
        }
        // A subq phase gives this value per constituent in a record of its own. For subg,
        // read_group copies the one value of the phase header to the constituents instead.
        if (model_kind(p).is(ModelFamily::subq)) {
            double value = 0.0;
            if (!read_reals(unit, 1, [&](int) -> double& { return value; })) return fail();
            header.constituent_header_value[j] = snap_to_coordination_grid(value);
        }
        return true;
    }
    if (model_kind(p).in(ModelGroup::q)) {
        double value = 0.0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.real(&value) != IoResult::ok ||
                statement.integer(&header.constituent_model_integer(j, 1)) != IoResult::ok) {
                return fail();
            }
        }
        loaded_system.species_table.charge[j] = value;
        loaded_system.species_table.charge_magnitude[j] = value;
        // A negative value announces a second record with one more real and the second model
        // integer. For other values that record does not exist, and reading it would consume the
        // next constituent's name.
        if (value < 0.0) {
            ReadStatement statement(unit, binary_read());
            if (statement.real(&loaded_system.species_table.charge_squared[j]) != IoResult::ok ||
                statement.integer(&header.constituent_model_integer(j, 2)) != IoResult::ok) {
                return fail();
            }
        }
    }
    return true;
}

// Records of constituent j after its ranges, by group and model.
bool read_constituent_values(int p, int j, std::int32_t unit, int* marked)
{
    auto& thermo = loaded_system.species_thermo_data;
    // Gas constituents end with their model's own record; the volume, magnetic and model records
    // below are not read for them.
    if (p == 1) return read_gas_values(p, j, unit);
    const bool mixture = p <= system_counts.mixture_phase_count;
    const bool ordinary = constituent_status.ordinary_constituent[j];
    if (mixture && ordinary && (model_kind(p).is_plain(ModelFamily::picz) || model_kind(p).in(ModelGroup::ht))) {
        if (!read_reals(unit, kAqueousModelValues, [&](int i) -> double& { return thermo.aqueous_model_data(j, i); })) {
            return fail();
        }
    }
    // With named functions the volume has already been merged by copy_named_gibbs_sets, and the
    // file has no volume record for the constituent.
    if (!uses_named_function(j) && !read_volume_data(j, unit)) return false;
    if (thermo.has_magnetic_data(j)) {
        // An ordinary mixture constituent has two magnetic values, as the other two are given once
        // in the phase header. Pure condensed constituents and marked ones bring all four.
        const bool four = !mixture || !ordinary;
        double values[4] = {};
        if (!read_reals(unit, four ? 4 : 2, [&](int i) -> double& { return values[i - 1]; })) return fail();
        thermo.magnetic_critical_temperature[j] = values[0];
        thermo.magnetic_moment[j] = values[1];
        if (four) {
            thermo.antiferromagnetic_factor[j] = snap_antiferromagnetic_factor(values[2]);
            thermo.structure_factor[j] = values[3];
        }
    }
    // A marked constituent ends with two coefficients of decimal logarithms, stored for natural
    // ones: a value of 2 becomes about 4.605. It is entered in a list that runs over the whole
    // file, and `marked` tells the caller to leave it out of the model constituents.
    if (!ordinary) {
        auto& header = loaded_system.phase_header_data;
        double values[2] = {};
        if (!read_reals(unit, 2, [&](int i) -> double& { return values[i - 1]; })) return fail();
        header.log10_term_a[j] = values[0] * kLn10;
        header.log10_term_b[j] = values[1] * kLn10;
        header.log10_term_constituent[++header.log10_term_count] = j;
        ++*marked;
        return true;
    }
    if (!mixture) return true;
    if (!read_model_record(p, j, unit)) return false;
    // Snapping is limited to positive charges. For qsol the second model integer, which the file
    // gives only with a negative value, receives the position within the phase: with offset 10,
    // constituent 12 gets 2.
    if ((model_kind(p).is_plain(ModelFamily::quas) || model_kind(p).is_plain(ModelFamily::qsol)) && species_table.charge[j] > 0.0) {
        if (model_kind(p).is_plain(ModelFamily::qsol)) {
            loaded_system.phase_header_data.constituent_model_integer(j, 2) = j - phase_table.constituent_offset[p];
        }
        loaded_system.species_table.charge[j] = snap_to_coordination_grid(species_table.charge[j]);
    }
    return true;
}

// The constituent records of group p; a group without constituents has none.
bool read_group_constituents(int p, std::int32_t unit)
{
    auto& table = loaded_system.phase_table;
    const int offset = table.constituent_offset[p];
    // Provisional end of the loop below: the declared count, which the pair search for a quas
    // phase may still lower.
    table.last_gibbs_constituent[p] = offset + loaded_system.system_counts.declared_constituent_count[p];
    table.last_model_constituent[p] = offset;
    int marked = 0;
    const bool end_members = p <= system_counts.mixture_phase_count && model_kind(p).is_plain(ModelFamily::quas);
    // The failure context names the constituent about to be read, so it is set before the first
    // one, moved on after each success, and cleared once the group is complete.
    loaded_system.read_failure_context.constituent = table.first_constituent[p];
    for (int j = table.first_constituent[p]; j <= table.last_gibbs_constituent[p]; ++j) {
        if (!read_constituent_name(p, j, unit)) return false;
        if (!read_constituent_data(p, j, unit)) return false;
        if (!read_constituent_values(p, j, unit, &marked)) return false;

        // Marked constituents are subtracted, so this index covers exactly the model constituents
        // when the marked ones come last. With j = 15 and two marked so far it is 13.
        table.last_model_constituent[p] = j - marked;
        if (end_members) {
            const int i = table.last_model_constituent[p] - offset;
            // The declared count of a quas phase covers i end members and their i(i - 1)/2 pairs,
            // and the loop looks for the i that satisfies this. A count of 6 stops at i = 3,
            // because 6 - 3 = 3, leaving three pairs without constituent records. A count of 5
            // fits no i, so all five are read as end members and refused afterwards.
            if (j == table.last_gibbs_constituent[p] - i * (i - 1) / 2) {
                if (i > kMaxPairEndMembers) return fail();
                // From here on the phase counts its end members alone; read_group blanks the names
                // of the constituents behind them.
                table.last_gibbs_constituent[p] = j;
                loaded_system.system_counts.declared_constituent_count[p] = j - offset;
                break;
            }
        }
        if (j < table.last_gibbs_constituent[p]) loaded_system.read_failure_context.constituent = j + 1;
    }
    // A count that leaves no room for pairs makes every constituent an end member; the pair
    // models hold three at most.
    if (end_members && table.last_model_constituent[p] - offset > kMaxPairEndMembers) return fail();
    loaded_system.read_failure_context.constituent = 0;
    return true;
}

// Sets position 31 of the name to 'V' for constituents with volume data, by a rule that depends on
// the model. The branches exclude each other, and just the last one, based on volume class,
// reports to has_volume_data; that flag decides whether read_datafile_phases adds the 'O' marks.
void mark_volume_constituents(int p, bool* has_volume_data)
{
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_gibbs_constituent[p];
    auto mark = [](int j) { loaded_system.species_table.species_name[j][31] = 'V'; };
    if (p <= system_counts.mixture_phase_count && model_kind(p).in(ModelGroup::idv)) {
        for (int j = first; j <= last; ++j) {
            const auto& t = species_thermo_data;
            // One value other than 0 is enough; a constituent whose four values are all 0 stays
            // unmarked.
            if (t.critical_temperature[j] != 0.0 || t.critical_pressure[j] != 0.0 || t.critical_volume[j] != 0.0 ||
                t.acentric_factor[j] != 0.0) {
                mark(j);
            }
        }
    } else if (p <= system_counts.mixture_phase_count && (model_kind(p).is_plain(ModelFamily::idbs) || model_kind(p).in(ModelGroup::usg))) {
        for (int j = first; j <= last; ++j) mark(j);
    } else if (p <= system_counts.mixture_phase_count && model_kind(p).in(ModelGroup::ht)) {
        // In this group one mark on the first constituent stands for the phase; the test keeps an
        // empty phase from marking a constituent that is not its own.
        if (first <= last) mark(first);
    } else if (p >= 2) {
        for (int j = first; j <= last; ++j) {
            const int volume_class = species_thermo_data.volume_class[j];
            // Class 2, a volume without coefficients, counts as volume data but gets no mark.
            if (volume_class == 3) mark(j);
            if (volume_class >= 2) *has_volume_data = true;
        }
    }
}

// The parameter block of phase p by its model.
void read_model_parameters(int p, std::int32_t* position, std::int32_t unit)
{
    // A plain subx phase has an excess storage too, yet it does not use this reader and goes on to
    // the tests below.
    const bool excess_family = phase_attributes.pair_fraction_phase[p] ||
                               (phase_attributes.excess_storage[p] != ExcessStorage::none && !model_kind(p).is_plain(ModelFamily::subx));
    if (excess_family) return read_excess_parameters(p, position, unit);
    if (model_kind(p).is_plain(ModelFamily::gaye)) return read_gaye_block(p, position, unit);
    if (phase_attributes.quadruplet_phase[p]) {
        // Counts the quadruplet values other than 0 among the model constituents before the block
        // is read, so the count is already in place when the reader starts.
        int count = 0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
            for (int i = 1; i <= kQuadrupletValues; ++i) {
                if (phase_header_data.quadruplet_values(j, i) != 0.0) ++count;
            }
        }
        loaded_system.phase_model_extras.quadruplet_value_count[p] = count;
        return read_quasichemical_block(p, position, unit);
    }
    if (model_kind(p).in(ModelGroup::q)) return read_q_model_block(p, position, unit);
    // Reached by every model that none of the tests above has claimed.
    read_aqueous_model_block(p, position, unit);
}

bool read_parameter_blocks(int p, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    // With fewer than two constituents there is nothing to interact and no parameter block is
    // read. A lone constituent of a quadruplet phase gets charge 1.
    if (phase_table.constituent_count[p] < 2) {
        if (phase_attributes.quadruplet_phase[p] && phase_table.constituent_count[p] == 1) {
            loaded_system.species_table.charge[phase_table.first_constituent[p]] = 1.0;
        }
        return true;
    }
    // The magnetic block stands before the excess block in the file, so the order of the two reads
    // is fixed.
    if (is_magnetic_phase(p)) {
        std::int32_t position = data.first_magnetic_term[p];
        read_magnetic_block(p, &position, unit);
        // Block readers return nothing; they report through block_status, where 1 means refused.
        if (read_failure_context.block_status == 1) return fail();
        // The reader moves `position` to the next free row. Starting at 5 and reading three terms
        // it returns 8, so the last row is 7 and 8 - 5 = 3 are in use.
        data.last_magnetic_term[p] = position - 1;
        loaded_system.usage_counts.magnetic_per_phase_used =
            std::max(usage_counts.magnetic_per_phase_used, position - data.first_magnetic_term[p]);
        loaded_system.read_failure_context.magnetic_parameter_number = 0;
    }
    std::int32_t position = data.first_parameter[p];
    read_model_parameters(p, &position, unit);
    if (read_failure_context.block_status == 1) return fail();
    loaded_system.read_failure_context.excess_parameter_number = 0;
    data.last_parameter[p] = position - 1;
    loaded_system.usage_counts.excess_per_phase_used = std::max(loaded_system.usage_counts.excess_per_phase_used, position - data.first_parameter[p]);
    // A negative end mark counts the ternary designations that follow; one beyond their capacity
    // is refused before it is negated (the smallest integer has no positive counterpart).
    if (read_failure_context.block_status < -kMaxTernaryDesignations) return fail();
    // A status of -2 therefore gives two designations, and 0 gives none.
    data.designation_count[p] = -loaded_system.read_failure_context.block_status;
    if (read_failure_context.block_status < 0) {
        read_ternary_designations(p, unit);
        // read_ternary_designations signals a refusal by setting the count to 0, which cannot be
        // mistaken for an empty list because the count was above 0 before the call.
        if (data.designation_count[p] == 0) return fail();
    }
    // The snap is done when the phase has at least one excess or magnetic parameter; an empty
    // interval has its last row below its first.
    if ((model_kind(p).is(ModelFamily::subo) && model_kind(p).magnetic) && (data.last_parameter[p] >= data.first_parameter[p] ||
                                           data.last_magnetic_term[p] >= data.first_magnetic_term[p])) {
        snap_to_sixtieths(p, SixtiethsSnap::sites_beside_vacancy);
    }
    if (phase_attributes.quadruplet_phase[p] && data.last_parameter[p] >= data.first_parameter[p]) {
        link_quadruplet_parameters(p);
    }
    return true;
}

// The pair rows of a quadruplet phase, then its quadruplets.
bool read_quadruplet_set_up(int p, std::int32_t unit)
{
    auto& header = loaded_system.phase_header_data;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.constituent_offset[p] + header.quadruplet_header_count[p];
    // A row holds its integers first and its reals after them, all in one statement. The header
    // count was checked against the phase size, so the rows stay within the phase.
    for (int i = first; i <= last; ++i) {
        ReadStatement statement(unit, binary_read());
        for (int k = 1; k <= kPairRowEntries; ++k) {
            if (statement.integer(&header.pair_row_index(i, k)) != IoResult::ok) return fail();
        }
        for (int k = 1; k <= kPairRowEntries; ++k) {
            if (statement.real(&header.pair_row_value(i, k)) != IoResult::ok) return fail();
        }
    }
    for (int i = first; i <= last; ++i) {
        for (int k = 1; k <= kPairRowEntries; ++k) header.pair_row_value(i, k) = snap_to_coordination_grid(header.pair_row_value(i, k));
    }
    // This position is local and dropped after the call, so the set-up claims no parameter rows;
    // read_parameter_blocks later calls the same reader with the real position.
    std::int32_t position = 0;
    read_quasichemical_block(p, &position, unit);
    return read_failure_context.block_status != 1 || fail();
}

// Header, constituents and blocks of group p.
bool read_group(int p, std::int32_t unit, bool* has_volume_data)
{
    // The steps follow the order of the file: header, constituents, sublattices with the
    // quadruplet set-up, then parameters. Each step depends on counts and flags left by the ones
    // before it.
    auto& table = loaded_system.phase_table;
    auto& data = loaded_system.excess_parameter_data;
    const bool mixture = p <= system_counts.mixture_phase_count;
    // Without a smaller count in the header, every constituent of the group has its own records.
    loaded_system.system_counts.declared_constituent_count[p] = table.constituent_count[p];
    loaded_system.read_failure_context.phase = mixture ? p : 0;
    if (mixture && !read_phase_header(p, unit)) return false;
    if (!read_group_constituents(p, unit)) return false;
    if (!mixture) {
        mark_volume_constituents(p, has_volume_data);
        return true;
    }

    // Gives each constituent the value of the phase, so that subg and subq can both be evaluated
    // from constituent_header_value.
    if (model_kind(p).is(ModelFamily::subg)) {
        for (int j = table.first_constituent[p]; j <= table.last_model_constituent[p]; ++j) {
            loaded_system.phase_header_data.constituent_header_value[j] = loaded_system.phase_header_data.model_header_value[p];
        }
    }
    // Just the declared constituents of a plain subs phase have records, while its model works on
    // all of them.
    if (model_kind(p).is_plain(ModelFamily::subs)) table.last_model_constituent[p] = table.last_constituent[p];
    set_single_sublattice_defaults(p);
    if (p > 1) {
        // Each interval starts out empty right behind that of the phase before: after a last row
        // of 12, first is 13 and last is 12. This is done before the early return below, so that a
        // phase without blocks still hands the position on to the next one.
        data.first_parameter[p] = data.last_parameter[p - 1] + 1;
        data.last_parameter[p] = data.last_parameter[p - 1];
        data.first_magnetic_term[p] = data.last_magnetic_term[p - 1] + 1;
        data.last_magnetic_term[p] = data.last_magnetic_term[p - 1];
        data.first_designation[p] = data.last_designation[p - 1] + 1;
        data.last_designation[p] = data.last_designation[p - 1];
    }
    snap_to_sixtieths(p, SixtiethsSnap::stoichiometries);
    mark_volume_constituents(p, has_volume_data);

    // These phases have no blocks after their constituents. An aqueous phase is included when it
    // has at most two model constituents.
    const bool section_ends = model_kind(p).in(ModelGroup::id) || model_kind(p).in(ModelGroup::ht) ||
                              (is_aqueous_phase(p) && table.last_model_constituent[p] <= table.constituent_offset[p] + 2);
    if (section_ends) return true;
    // Constituents without records of their own could still carry names and marks of an earlier
    // system.
    for (int j = table.last_gibbs_constituent[p] + 1; j <= table.last_constituent[p]; ++j) {
        loaded_system.species_table.species_name[j].blank();
        loaded_system.constituent_status.ordinary_constituent[j] = true;
    }
    if (phase_attributes.sublattice_phase[p]) {
        read_sublattice_block(p, unit);
        // A sublattice count of 0 is how read_sublattice_block reports that it refused the block.
        if (loaded_system.sublattice_table.sublattice_count[p] == 0) return fail();
        // The quadruplet rows directly follow the sublattice block and must be consumed before the
        // parameters.
        if (phase_attributes.quadruplet_phase[p] && !read_quadruplet_set_up(p, unit)) return false;
    }
    return read_parameter_blocks(p, unit);
}

}  // namespace

// Restores the precision of a value that was rounded when written to the file. A value on the grid
// replaces one that lies within 0.0005 of it; simple fractions and values far from the grid come
// back unchanged.
double snap_to_coordination_grid(double v)
{
    // Multiples of 1/k for k up to 10 are taken as exact: 0.75 gives 3 at k = 4 and is returned as
    // it is. The small addition before truncation catches a product that falls just below a whole
    // number.
    for (int k = 1; k <= 10; ++k) {
        const double kv = k * v;
        if (std::fabs(kv - std::trunc(kv + 1e-14)) < 1e-14) return v;
    }
    // Only multiples of 3 or 4 steps belong to the grid. A value of 0.0172 is within 0.0005 of 3
    // steps and becomes about 0.017218. Neighbouring grid points are at least one step apart, over
    // ten times the tolerance, so at most one can match. The grid ends near 5.51.
    for (int m = 3; m <= 960; ++m) {
        if (m % 3 != 0 && m % 4 != 0) continue;
        if (std::fabs(m * kCoordinationStep - v) <= 0.0005) return m * kCoordinationStep;
    }
    return v;
}

double snap_antiferromagnetic_factor(double factor)
{
    // A file gives one third as a rounded decimal. The value 0.333333 is about 3.3e-7 away and
    // becomes the full fraction, while 0.33333 is about 3.3e-6 away and is kept.
    constexpr double kThird = 1.0 / 3.0;
    return std::fabs(factor - kThird) < 1e-6 ? kThird : factor;
}

bool read_datafile_phases(std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    // These counters run over the whole file and would otherwise continue from the previous read.
    loaded_system.species_model_data.extra_volume_count = 0;
    loaded_system.phase_header_data.log10_term_count = 0;
    // Empty intervals for phase 1. read_group derives those of each later phase from the phase
    // before, so the chain needs this start.
    data.first_parameter[1] = 1;
    data.last_parameter[1] = 0;
    data.first_magnetic_term[1] = 1;
    data.last_magnetic_term[1] = 0;
    data.first_designation[1] = 1;
    data.last_designation[1] = 0;
    data.designation_total = 0;

    bool has_volume_data = false;
    // The order must be ascending, because every group continues the parameter, magnetic and
    // designation rows where the group before it stopped.
    for (int p = system_counts.first_phase; p <= system_counts.condensed_group; ++p) {
        if (!read_group(p, unit, &has_volume_data)) return false;
    }

    const int last_mixture = system_counts.mixture_phase_count;
    // The rows are numbered through all phases, so the last row of the last mixture phase is also
    // the total.
    loaded_system.usage_counts.excess_total_used = data.last_parameter[last_mixture];
    loaded_system.usage_counts.magnetic_total_used = data.last_magnetic_term[last_mixture];
    loaded_system.usage_counts.ternary_total_used = data.last_designation[last_mixture];
    // When no constituent reported volume data, a missing volume is not worth a mark and the names
    // stay as they are.
    if (!has_volume_data) return true;
    // Group 1 is left out, since its constituents are not judged by volume class.
    for (int g = 2; g <= system_counts.condensed_group; ++g) {
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_gibbs_constituent[g]; ++j) {
            if (species_thermo_data.volume_class[j] == 1) loaded_system.species_table.species_name[j][31] = 'O';
        }
    }
    return true;
}

}  // namespace qv
