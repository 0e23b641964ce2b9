// Names to indexes and the checks of the callers' one-based indexes.
#include "interface/name_lookup.hpp"

#include <algorithm>
#include <utility>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "listings/listing_work.hpp"
#include "messages/error_reporter.hpp"
#include "messages/message_buffer.hpp"
#include "platform/capacities.hpp"

namespace qv {
namespace {

// Turns names and caller indexes into the positions used by the data tables, and refuses what does
// not fit with a numbered error. Both lookups clean the name with searched_name, refuse long and
// blank names, and let find_entry search for an exact name or a unique abbreviation. The index
// checks add the caller's one-based index to an offset and test the sum against the bounds of the
// loaded system. check_phase_index comes first in the constituent and sublattice checks, because
// their tables are read by internal phase.
constexpr int kLongestName = 27;  // a name proper of 28 characters cannot be stored
constexpr std::int32_t kBlankName = 314;

// The name without its leading blanks, at most 78 characters, and its length without
// trailing blanks.
std::string_view searched_name(std::string_view name)
{
    const std::size_t start = name.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    name = name.substr(start, kNameWorkWidth);
    auto& field = name_work_buffer.label_field;
    // The text goes into the shared name_work_buffer, so the next search overwrites it; finish
    // with one wanted name before cleaning another.
    field.assign(name);
    return field.trimmed();
}

// Walks `count` entries with `proper(i)` the name proper of entry i and `record(i)` its whole
// stored name record; returns the entry found (1-based) or 0, with *ambiguous set when two
// different abbreviations match.
template <class Proper, class Record>
int find_entry(std::string_view name, int count, Proper proper, Record record, bool* ambiguous)
{
    // A search for "FE" over "FEO" and "FE2O3" counts two different abbreviations and gives 0 with
    // *ambiguous set. If "FE" itself follows them, the exact match returns at once and clears the
    // flag. The comparison is case-sensitive. A count of zero or less skips the loop and reads as
    // not found.
    const std::size_t n = name.size();
    int found = 0;
    int counted = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string_view candidate = proper(i);
        if (candidate.size() < n || candidate.substr(0, n) != name) continue;
        if (candidate.size() == n) {
            *ambiguous = false;
            return i;
        }
        // Entries with the same record are one name stored twice, not a conflict, so the first of
        // them stays the answer.
        if (found != 0 && record(i) == record(found)) continue;
        found = i;
        ++counted;
    }
    *ambiguous = counted >= 2;
    return counted == 1 ? found : 0;
}

std::string_view proper_of(std::string_view record, int stored_length)
{
    // The first character of a record is not part of the name proper, but the stored length counts
    // it: a stored length of 5 gives the 4 characters from position 1. The clamp turns a stored
    // length of 0 into an empty name, which find_entry passes over because the wanted name has at
    // least one character.
    const int length = std::clamp(stored_length - 1, 0, static_cast<int>(record.size()) - 1);
    return record.substr(1, static_cast<std::size_t>(length));
}

void refuse_name(std::int32_t number, std::string_view name, std::int32_t* info)
{
    report_error(number, name, static_cast<std::int32_t>(name.size()), 0, info);
}

// An empty name would abbreviate every entry (and select the only one); it is refused with a
// message of its own instead of one that shows "<>".
bool refuse_blank_name(std::string_view wanted, std::int32_t* result, std::int32_t* info)
{
    if (!wanted.empty()) return false;
    *result = 0;
    report_error(kBlankName, " ", 1, 0, info);
    return true;
}

}  // namespace

void lookup_name_index(std::int32_t* result, std::string_view name, std::int32_t first, std::int32_t last,
                       std::int32_t* info)
{
    const std::string_view wanted = searched_name(name);
    // This return comes before *result is written, so after error 301 the caller's variable holds
    // its old value.
    if (wanted.size() > kLongestName) return refuse_name(301, wanted, info);
    if (refuse_blank_name(wanted, result, info)) return;
    *result = 0;
    const auto& counts = system_counts;
    bool ambiguous = false;
    int found = 0;
    std::int32_t not_found = 303;
    if (first <= 0) {
        // Entry i of the search is internal phase base + i. With first_phase 2, base is 1 and
        // entry 3 is internal phase 4.
        const int base = counts.first_phase - 1;
        found = find_entry(
            wanted, counts.phase_count - base,
            [&](int i) {
                const int p = base + i;
                return proper_of(phase_table.phase_name[p].view(), phase_table.phase_name_length[p]);
            },
            [&](int i) { return phase_table.phase_name[base + i]; }, &ambiguous);
        // Goes from the search position to the internal phase and then to the caller's index; with
        // base 1 and phase_offset 1, position 3 becomes 4 and then 3 again.
        if (found != 0) found += base - counts.phase_offset;
    } else {
        const int lo = first;
        // Keeps the walk inside the slot arrays when the caller's last lies beyond them.
        const int hi = std::min<std::int32_t>(last, kMaxSlots);
        found = find_entry(
            wanted, hi - lo + 1,
            [&](int i) {
                const int j = lo + i - 1;
                return proper_of(shown_name(j).view(), species_table.name_length[j]);
            },
            [&](int i) {
                const int j = lo + i - 1;
                // The extrapolation mark belongs to the record: two slots with equal names but
                // different marks count as different, and an abbreviation of both is ambiguous.
                return std::pair{shown_name(j), table_marks.extrapolation[j]};
            },
            &ambiguous);
        // The order matters: a range that starts at 1 but ends before the components is a phase's
        // constituents and gives 304, so 306 is left for ranges that run from 1 into the
        // components.
        if (last < counts.first_component_slot) {
            not_found = 304;
        } else if (first == 1) {
            not_found = 306;
        } else {
            not_found = 305;
        }
    }
    if (found != 0) {
        *result = found;
        return;
    }
    refuse_name(ambiguous ? 302 : not_found, wanted, info);
}

void lookup_sublattice_constituent(std::int32_t* result, std::string_view name, std::int32_t phase,
                                   std::int32_t sublattice, std::int32_t* info)
{
    const std::string_view wanted = searched_name(name);
    if (wanted.size() > kLongestName) return refuse_name(301, wanted, info);
    if (refuse_blank_name(wanted, result, info)) return;
    *result = 0;
    bool ambiguous = false;
    int found = 0;
    // A phase or sublattice out of range skips the search and ends as name not found, 311, not as
    // an index error.
    if (phase >= 1 && phase <= kMaxMixturePhases && sublattice >= 1 && sublattice <= kMaxSublattices) {
        const int offset = phase_table.constituent_offset[phase];
        // A phase without sublattice structure holds its constituents' names on sublattice 1.
        const int held = phase_attributes.sublattice_phase[phase]
                             ? sublattice_table.sublattice_constituent_count(phase, sublattice)
                             : phase_table.last_gibbs_constituent[phase] - offset;
        // The names of a phase start after its offset in a table of kMaxSublatticeConstituents
        // rows, so only the rows behind the offset may be searched.
        const int count = std::min(held, kMaxSublatticeConstituents - offset);
        found = find_entry(
            wanted, count,
            [&](int i) {
                return proper_of(sublattice_table.sublattice_constituent_name(offset + i, sublattice).view(),
                                 sublattice_table.sublattice_name_length(offset + i, sublattice));
            },
            [&](int i) { return sublattice_table.sublattice_constituent_name(offset + i, sublattice); }, &ambiguous);
    }
    if (found != 0) {
        *result = found;
        return;
    }
    refuse_name(ambiguous ? 302 : 311, wanted, info);
}

std::int32_t check_phase_index(std::int32_t indexp, std::int32_t* info)
{
    // The sum is formed in 64 bits, since an index near the largest 32-bit integer plus the offset
    // would overflow before the range test.
    const std::int64_t phase = static_cast<std::int64_t>(system_counts.phase_offset) + indexp;
    if (phase < system_counts.first_phase || phase > system_counts.phase_count) {
        report_error(402, " ", 1, indexp, info);
        return 0;
    }
    return static_cast<std::int32_t>(phase);
}

bool check_phase_constituent_index(std::int32_t indexp, std::int32_t indexc, std::int32_t* phase,
                                   std::int32_t* slot, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return false;
    *phase = p;
    // Phases numbered above the mixture phases have a single constituent, so indexc is ignored
    // here.
    if (p > system_counts.mixture_phase_count) {
        *slot = phase_table.pure_phase_constituent[p];
        return true;
    }
    // *phase is already written at this point and stays set even if error 403 follows.
    const std::int64_t j = static_cast<std::int64_t>(phase_table.constituent_offset[p]) + indexc;
    if (j < phase_table.first_constituent[p] || j > phase_table.last_constituent[p]) {
        report_error(403, " ", 1, indexc, info);
        return false;
    }
    *slot = static_cast<std::int32_t>(j);
    return true;
}

bool check_sublattice_index(std::int32_t indexp, std::int32_t indexl, std::int32_t indexs, std::int32_t* phase,
                            std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return false;
    *phase = p;
    // A pure phase counts as one sublattice with one constituent, so just the index pair 1, 1 is
    // accepted.
    if (p > system_counts.mixture_phase_count) {
        if (indexl != 1) {
            report_error(406, " ", 1, indexl, info);
            return false;
        }
        if (indexs != 1) {
            report_error(407, " ", 1, indexs, info);
            return false;
        }
        return true;
    }
    // A mixture phase without sublattice structure is one sublattice holding all its constituents.
    const bool structured = phase_attributes.sublattice_phase[p];
    const int count = structured ? sublattice_table.sublattice_count[p] : 1;
    // Must precede the constituent count below, which reads the table at sublattice indexl.
    if (indexl < 1 || indexl > count) {
        report_error(406, " ", 1, indexl, info);
        return false;
    }
    const int constituents = structured ? sublattice_table.sublattice_constituent_count(p, indexl)
                                        : phase_table.last_constituent[p] - phase_table.constituent_offset[p];
    if (indexs < 1 || indexs > constituents) {
        report_error(407, " ", 1, indexs, info);
        return false;
    }
    return true;
}

std::int32_t check_component_index(std::int32_t indexc, std::int32_t* info)
{
    // Component slots lie behind the species: with 40 species, component 2 is slot 42. The 64-bit
    // sum keeps an extreme index from overflowing, and 0 can serve as the error answer because it
    // is not a valid slot.
    const std::int64_t slot = static_cast<std::int64_t>(system_counts.species_count) + indexc;
    if (slot < system_counts.first_component_slot || slot > system_counts.last_component_slot) {
        report_error(401, " ", 1, indexc, info);
        return 0;
    }
    return static_cast<std::int32_t>(slot);
}

}  // namespace qv
