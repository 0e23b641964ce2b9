// Reader of the sublattice block of a sublattice phase: counts, site numbers, names, model data
// and the constituent-to-sublattice table, with the slot bounds derived from them.
//
// Counts and indexes are checked before they are used as slots: a sublattice without
// constituents or with more than its slots hold, an index outside its sublattice, an ionic
// marker past sublattice 2, or a " SUBS " phase whose constituents are not the product of its
// sublattice counts fails the block (the table would otherwise stay incomplete).
#include "data/loaded_system.hpp"
#include "data/sublattice_tables.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/model_names.hpp"
#include "platform/file_units.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

constexpr int kNamesPerRecord = 3;

// A sublattice count of 0 marks the phase as failed, so loops over its sublattices do not run.
// Counts, names and indexes stored before the failure are not cleared.
bool fail(int p)
{
    loaded_system.sublattice_table.sublattice_count[p] = 0;
    return false;
}

// One blank and the name from its first non-blank character; two-letter names are spelled as
// element symbols when they are one.
void store_name(std::string_view read, int slot, int s)
{
    char name[kSublatticeNameWidth];
    std::fill(name, name + kSublatticeNameWidth, ' ');
    const std::size_t start = read.find_first_not_of(' ');
    if (start != std::string_view::npos) {
        // A name from column 1 keeps 24 characters so that the result stays 25 wide.
        const std::size_t last = start == 0 ? kSublatticeNameWidth - 2 : kSublatticeNameWidth - 1;
        // Position 0 of the buffer stays blank and the first character read goes to position 1,
        // wherever it stood in the field. An entirely blank field skips this step and leaves a
        // blank name.
        for (std::size_t c = start; c <= last && c < read.size(); ++c) name[1 + c - start] = read[c];
    }
    auto& stored = loaded_system.sublattice_table.sublattice_constituent_name(slot, s);
    stored.assign({name, kSublatticeNameWidth});
    // The length includes the leading blank, so a one-letter name has length 2, which is also the
    // least value stored, even for a blank name.
    int length = std::max(last_nonblank(stored.view()), 2);
    // Length 3 is the blank plus two characters, at positions 2 and 3. A name read as "FE" or "fe"
    // becomes "Fe"; a pair that is not an element symbol gets back the spelling it was read with.
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // char values.
    if (length == 3) {
        const char first = stored[2];
        const char second = stored[3];
        stored[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(first)));
        stored[3] = static_cast<char>(std::tolower(static_cast<unsigned char>(second)));
        const char symbol[2] = {stored[2], stored[3]};
        if (lookup_element_symbol({symbol, 2}) == kUnknownSymbol) {
            stored[2] = first;
            stored[3] = second;
        }
    }
    loaded_system.sublattice_table.sublattice_name_length(slot, s) = length;
}

// The names of sublattice s: ASCII records of three 25-character fields, or one binary record.
bool read_names(int p, int s, std::int32_t unit)
{
    const int offset = phase_table.constituent_offset[p];
    const int count = loaded_system.sublattice_table.sublattice_constituent_count(p, s);
    char field[kSublatticeNameWidth];
    if (binary_read()) {
        ReadStatement statement(unit, true);
        for (int k = 1; k <= count; ++k) {
            if (statement.text(field, kSublatticeNameWidth) != IoResult::ok) return false;
            store_name({field, kSublatticeNameWidth}, offset + k, s);
        }
        return true;
    }
    char line[kNamesPerRecord * kSublatticeNameWidth];
    // Each pass takes one record, so seven names take three records of 3, 3 and 1 names. The test
    // on k + i keeps the unused fields of the last record from being stored as names.
    for (int k = 1; k <= count; k += kNamesPerRecord) {
        std::size_t length = 0;
        if (read_record(unit, line, sizeof line, &length) != IoResult::ok) return false;
        for (int i = 0; i < kNamesPerRecord && k + i <= count; ++i) {
            store_name({line + i * kSublatticeNameWidth, kSublatticeNameWidth}, offset + k + i, s);
        }
    }
    return true;
}

// One read of `count` integers into sublattice_constituent_code(offset + 1.., s).
bool read_codes(int p, int s, int count, std::int32_t unit)
{
    const int offset = phase_table.constituent_offset[p];
    ReadStatement statement(unit, binary_read());
    for (int k = 1; k <= count; ++k) {
        if (statement.integer(&loaded_system.sublattice_table.sublattice_constituent_code(offset + k, s)) != IoResult::ok) {
            return false;
        }
    }
    return statement.status() == IoResult::ok;
}

// The number of values comes from sublattice_constituent_count, which must be set for this phase
// before the call.
bool read_charges(int p, int s, std::int32_t unit)
{
    const int offset = phase_table.constituent_offset[p];
    ReadStatement statement(unit, binary_read());
    for (int k = 1; k <= loaded_system.sublattice_table.sublattice_constituent_count(p, s); ++k) {
        if (statement.real(&sublattice_sites.sublattice_charge(offset + k, s)) != IoResult::ok) return false;
    }
    return statement.status() == IoResult::ok;
}

// What is read depends on the model, and the first matching branch wins, so the model names take
// precedence over the storage family tested last. A phase that matches no branch reads nothing
// here and still succeeds.
bool read_model_data(int p, ExcessStorage family, std::int32_t unit)
{
    auto& sub = loaded_system.sublattice_table;
    const int count = sub.sublattice_count[p];
    if (model_kind(p).is(ModelFamily::subo)) {
        for (int s = 1; s <= count; ++s) {
            if (!read_codes(p, s, 2 * sub.sublattice_constituent_count(p, s), unit)) return false;
        }
    } else if (model_kind(p).is_plain(ModelFamily::subs) || model_kind(p).is(ModelFamily::sube)) {
        for (int s = 1; s <= count; ++s) {
            if (!read_codes(p, s, sub.sublattice_constituent_count(p, s), unit)) return false;
        }
    } else if (model_kind(p).is_plain(ModelFamily::subi)) {
        {
            // The inner braces end this statement before read_charges opens its own on the same
            // unit.
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&sub.ionic_marker[p]) != IoResult::ok) return false;
        }
        // A marker of 0 or less passes this test; read_block later gives a slot only to a positive
        // one.
        if (sub.ionic_marker[p] > sub.sublattice_constituent_count(p, 2)) return false;
        if (!read_charges(p, 1, unit) || !read_charges(p, 2, unit)) return false;
    } else if (family == ExcessStorage::none) {
        if (!read_charges(p, 1, unit) || !read_codes(p, 1, sub.sublattice_constituent_count(p, 1), unit)) return false;
        if (!read_charges(p, 2, unit) || !read_codes(p, 2, sub.sublattice_constituent_count(p, 2), unit)) return false;
    }
    return true;
}

// " SUBS ": the last sublattice varies fastest over the phase's constituents.
bool build_substitutional_table(int p)
{
    auto& sub = loaded_system.sublattice_table;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    long product = 1;
    for (int s = 1; s <= sub.sublattice_count[p]; ++s) product *= sub.sublattice_constituent_count(p, s);
    // The product must equal the number of constituents, which also makes each division of block
    // below exact.
    if (product != last - first + 1) return false;
    int block = last - first + 1;
    for (int s = 1; s <= sub.sublattice_count[p]; ++s) {
        const int count = sub.sublattice_constituent_count(p, s);
        // block is the number of consecutive constituents that share one index. With counts 2 and
        // 3 and six constituents, sublattice 1 has block 3 and gets 1 1 1 2 2 2, and sublattice 2
        // has block 1 and gets 1 2 3 1 2 3.
        block /= count;
        int j = first;
        while (j <= last) {
            for (int index = 1; index <= count && j <= last; ++index) {
                for (int n = 0; n < block && j <= last; ++n) sub.constituent_sublattice_index(j++, s) = index;
            }
        }
    }
    return true;
}

bool read_constituent_indexes(int p, std::int32_t unit)
{
    auto& sub = loaded_system.sublattice_table;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_model_constituent[p];
    for (int s = 1; s <= sub.sublattice_count[p]; ++s) {
        ReadStatement statement(unit, binary_read());
        const int count = sub.sublattice_constituent_count(p, s);
        for (int j = first; j <= last; ++j) {
            std::int32_t& index = sub.constituent_sublattice_index(j, s);
            if (statement.integer(&index) != IoResult::ok) return false;
            // The index is later added to the phase offset and used as a slot, so it must lie
            // within its own sublattice. The value is already stored when the test fails, but the
            // phase then ends with a sublattice count of 0.
            if (index < 1 || index > count) return false;
        }
        if (statement.status() != IoResult::ok) return false;
    }
    return true;
}

// The order of the steps follows the order of the records on the unit: counts, site numbers,
// names, model data, indexes. The constituent counts come before the names because they size every
// later read, and the derived slots come last because they need the complete index table.
bool read_block(int p, std::int32_t unit)
{
    auto& sub = loaded_system.sublattice_table;
    auto& bounds = loaded_system.sublattice_bounds;
    const ExcessStorage family = phase_attributes.excess_storage[p];
    const bool substitutional = model_kind(p).is_plain(ModelFamily::subs);
    const int offset = phase_table.constituent_offset[p];

    // Phases that are neither substitutional nor held by sublattice have no count or site numbers
    // read for them and take two sublattices.
    std::int32_t count = 2;
    if (substitutional || held_by_sublattice(family)) {
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&count) != IoResult::ok) return false;
        }
        // The maximum is raised before the limit is tested, so a refused count still shows in
        // usage_counts. The constituent counts below are treated the same way.
        loaded_system.usage_counts.sublattices_used = std::max(loaded_system.usage_counts.sublattices_used, count);
        if (count < 1 || count > kMaxSublattices) return false;
        sub.sublattice_count[p] = count;
        ReadStatement statement(unit, binary_read());
        for (int s = 1; s <= count; ++s) {
            if (statement.real(&sublattice_sites.site_number(p, s)) != IoResult::ok) return false;
        }
    } else {
        loaded_system.usage_counts.sublattices_used = std::max(loaded_system.usage_counts.sublattices_used, 2);
        sub.sublattice_count[p] = count;
    }
    {
        ReadStatement statement(unit, binary_read());
        for (int s = 1; s <= count; ++s) {
            std::int32_t n = 0;
            if (statement.integer(&n) != IoResult::ok) return false;
            loaded_system.usage_counts.sublattice_constituents_used = std::max(loaded_system.usage_counts.sublattice_constituents_used, n);
            // The " SUBO" codes take twice the slots of the sublattice; a count beyond the slots
            // is refused before it is doubled.
            if (n < 1 || n > kMaxSublatticeConstituents - offset) return false;
            const int slots = model_kind(p).is(ModelFamily::subo) ? 2 * n : n;
            if (slots > kMaxSublatticeConstituents - offset) return false;
            sub.sublattice_constituent_count(p, s) = n;
            bounds.sublattice_last_slot(p, s) = offset + n;
            bounds.sublattice_last_pair_slot(p, s) = offset + 2 * n;
        }
    }
    if (!substitutional) {
        for (int s = 1; s <= count; ++s) {
            if (!read_names(p, s, unit)) return false;
        }
    }
    if (!read_model_data(p, family, unit)) return false;

    if (substitutional) {
        if (!build_substitutional_table(p)) return false;
    } else {
        // For these phases the charges of sublattice 2 are kept as magnitudes, so -2 becomes 2.
        // This comes before the coordination numbers are derived from the charges further down.
        if (!model_kind(p).is_plain(ModelFamily::subp) && !held_by_sublattice(family)) {
            for (int k = 1; k <= sub.sublattice_constituent_count(p, 2); ++k) {
                double& charge = sublattice_sites.sublattice_charge(offset + k, 2);
                charge = std::fabs(charge);
            }
        }
        if (!read_constituent_indexes(p, unit)) return false;
    }

    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_model_constituent[p];
    for (int j = first; j <= last; ++j) {
        for (int s = 1; s <= count; ++s) {
            // Indexes count from 1 within a sublattice, and slots count across phases: index 3 in
            // a phase with offset 10 is slot 13.
            bounds.constituent_sublattice_slot(j, s) = sub.constituent_sublattice_index(j, s) + offset;
        }
    }

    // Slot 0 stands for no marker and is set for each model, so a value from an earlier read does
    // not remain.
    bounds.ionic_marker_slot[p] = 0;
    if (model_kind(p).is_plain(ModelFamily::subp)) {
        // Nothing further.
    } else if (model_kind(p).is_plain(ModelFamily::subi)) {
        if (sub.ionic_marker[p] > 0) bounds.ionic_marker_slot[p] = sub.ionic_marker[p] + offset;
    } else if (family == ExcessStorage::none && (model_kind(p).is(ModelFamily::subm) || model_kind(p).is_plain(ModelFamily::qusl))) {
        for (int j = first; j <= last; ++j) {
            const double cation = sublattice_sites.sublattice_charge(bounds.constituent_sublattice_slot(j, 1), 1);
            // The charge must be taken before the next block replaces the coordination number.
            // With a cation charge of 2 and a coordination number of 3, the species charge is 6,
            // and for ModelFamily::qusl the coordination number then becomes 0.5.
            loaded_system.species_table.charge[j] = cation * sublattice_sites.constituent_coordination(j, 1);
            if (model_kind(p).is_plain(ModelFamily::qusl)) {
                const double anion = sublattice_sites.sublattice_charge(bounds.constituent_sublattice_slot(j, 2), 2);
                sublattice_sites.constituent_coordination(j, 1) = 1.0 / cation;
                sublattice_sites.constituent_coordination(j, 2) = 1.0 / anion;
            }
        }
    } else if (family != ExcessStorage::none && !is_magnetic_phase(p)) {
        snap_to_sixtieths(p, SixtiethsSnap::sites);
    }

    // Column 0 holds the start value 0, so that the first sublattice needs no special case below.
    sub.sublattice_cumulative_count(p, 0) = 0;
    for (int s = 1; s <= count; ++s) {
        // The base turns a constituent number that runs on across the sublattices into a slot.
        // With offset 10 and counts 3 and 2 the bases are 10 and 7, so number 4, the first of
        // sublattice 2, gives 4 + 7 = 11, which is offset + 1.
        bounds.sublattice_slot_base(p, s) = offset - sub.sublattice_cumulative_count(p, s - 1);
        sub.sublattice_cumulative_count(p, s) =
            sub.sublattice_cumulative_count(p, s - 1) + sub.sublattice_constituent_count(p, s);
    }
    return true;
}

}  // namespace

// Nothing is returned to the caller; a failed block shows as sublattice_count[p] equal to 0.
void read_sublattice_block(int p, std::int32_t unit)
{
    if (!read_block(p, unit)) fail(p);
}

}  // namespace qv
