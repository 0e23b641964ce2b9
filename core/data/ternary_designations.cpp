// Ternary designations of a mixture phase: reading them, completing those of sublattice phases
// with the members of the other sublattice, and looking a species triple up among them.
//
// Members, targets and fixed members name constituents, so each is checked against the phase: a
// member outside it, a member with no pair constituent, or more designations than the table
// holds (copies for the other sublattice included) fails the read.
#include "data/ternary_designations.hpp"

#include <algorithm>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "data/utilities.hpp"
#include "messages/message_buffer.hpp"
#include "platform/file_units.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

// A text record is made of five-column fields: the members in columns 1 to 15, three groups of
// text, a and b starting at columns 16, 31 and 46, and the fixed member in columns 61 to 65.
constexpr int kFieldWidth = 5;
constexpr int kGroups = 3;

// One designation as it stands in the data-file, before any check or offset. In each group a and b
// name the pair of members that the text belongs to; a fixed member of 0 means none was given.
struct DesignationRecord {
    std::int32_t member[kGroups] = {};
    char text[kGroups][kFieldWidth] = {};
    std::int32_t a[kGroups] = {};
    std::int32_t b[kGroups] = {};
    std::int32_t fixed = 0;
};

bool integer_at(const char* line, int column, std::int32_t* value)
{
    return parse_integer_field({line + column - 1, kFieldWidth}, value);
}

// Both forms carry the same items in the same order: members, then text, a and b group by group,
// then the fixed member. The binary form takes them all through one ReadStatement, and the first
// item that cannot be read fails the record.
bool read_record_of(std::int32_t unit, DesignationRecord* r)
{
    if (binary_read()) {
        ReadStatement statement(unit, true);
        for (int i = 0; i < kGroups; ++i) {
            if (statement.integer(&r->member[i]) != IoResult::ok) return false;
        }
        for (int i = 0; i < kGroups; ++i) {
            if (statement.text(r->text[i], kFieldWidth) != IoResult::ok || statement.integer(&r->a[i]) != IoResult::ok ||
                statement.integer(&r->b[i]) != IoResult::ok) {
                return false;
            }
        }
        return statement.integer(&r->fixed) == IoResult::ok;
    }
    char line[kDesignationRecordWidth];
    std::size_t length = 0;
    if (read_record(unit, line, sizeof line, &length) != IoResult::ok) return false;
    for (int i = 0; i < kGroups; ++i) {
        if (!integer_at(line, 1 + kFieldWidth * i, &r->member[i])) return false;
    }
    for (int i = 0; i < kGroups; ++i) {
        // For the second group, i = 1, the column is 31: text in 31 to 35, a in 36 to 40 and b in
        // 41 to 45.
        const int column = 16 + 3 * kFieldWidth * i;
        std::copy(line + column - 1, line + column - 1 + kFieldWidth, r->text[i]);
        if (!integer_at(line, column + kFieldWidth, &r->a[i]) || !integer_at(line, column + 2 * kFieldWidth, &r->b[i])) {
            return false;
        }
    }
    return integer_at(line, 61, &r->fixed);
}

// The constituent a "T" text designates: the integer that starts at its first non-blank
// character after the first; 0 when there is none or it cannot be read.
std::int32_t target_of(const char* text)
{
    // read_integer_field reads only from this shared buffer, so the text is copied there and the
    // buffer's former content is lost. Blanking the line first makes the number end after column 5
    // at the latest. "T  12" is read from position 4 and gives 12.
    auto& line = name_work_buffer.input_line;
    line.blank();
    for (int c = 1; c <= kFieldWidth; ++c) line[c] = text[c - 1];
    for (int c = 2; c <= kFieldWidth; ++c) {
        if (line[c] != ' ') return read_integer_field(c);
    }
    return 0;
}

// True for the model families whose designations count the phase's own constituents from 1. They
// get the phase offset added when stored and skip the completion with pairs; other phases are
// stored with offset 0.
bool numbered_in_phase(int p)
{
    return model_kind(p).is_plain(ModelFamily::quas) || model_kind(p).is_plain(ModelFamily::qsol) || model_kind(p).is(ModelFamily::qkto);
}

// The pair constituent of phase p whose two members are v and e; 0 when the phase has none.
int pair_constituent(int p, int v, int e)
{
    // Members of sublattice 2 are numbered on from those of sublattice 1: with n1 = 3, member 5 is
    // the second constituent of sublattice 2. The test accepts v and e in either order, but two
    // members of the same sublattice match no constituent.
    const int n1 = sublattice_table.sublattice_constituent_count(p, 1);
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
        const int first = sublattice_table.constituent_sublattice_index(j, 1);
        const int second = sublattice_table.constituent_sublattice_index(j, 2) + n1;
        if ((first == v || first == e) && (second == v || second == e)) return j;
    }
    return 0;
}

// Checks the whole record before writing anything, then files each group under the pair it
// describes: k = 1 for members 1 and 2, 2 for members 1 and 3, and 3 otherwise.
// find_ternary_designation returns the same numbering as its result.
bool store_designation(int p, int d, const DesignationRecord& r, int highest)
{
    auto& data = loaded_system.excess_parameter_data;
    const int offset = numbered_in_phase(p) ? phase_table.constituent_offset[p] : 0;
    for (int i = 0; i < kGroups; ++i) {
        if (r.member[i] < 1 || r.member[i] > highest) return false;
    }
    if (r.fixed < 0 || r.fixed > highest) return false;
    for (int i = 0; i < kGroups; ++i) {
        // Pairs are recognised by their sum, so the order of a and b does not matter. With members
        // 2, 5 and 7, a group with a = 7 and b = 2 has s = 9 = 2 + 7 and goes to k = 2.
        const int s = r.a[i] + r.b[i];
        const char lead = r.text[i][0];
        std::int32_t target = r.member[i];
        if (lead == 'T' || lead == 't') target = target_of(r.text[i]);
        // A target outside the phase does not fail the read as a bad member does; it is stored as
        // 0, no target.
        if (target < 0 || target > highest) target = 0;
        int k = 3;
        if (r.member[0] + r.member[1] == s) {
            k = 1;
        } else if (r.member[0] + r.member[2] == s) {
            k = 2;
        }
        data.designation_member_as_read(d, i + 1) = r.member[i];
        data.designation_member(d, i + 1) = r.member[i] + offset;
        data.designation_target(d, k) = target == 0 ? 0 : target + offset;
        auto& text = data.designation_text(d, k);
        if (lead == 'K' || lead == 'k') {
            text.assign("K");
        } else if (lead == 'M' || lead == 'm') {
            text.assign("M");
        } else {
            // Every lead letter other than K and M is stored as T, and the four characters after
            // it are kept.
            text.assign("T");
            for (int c = 2; c <= kFieldWidth; ++c) text[c] = r.text[i][c - 1];
        }
    }
    // Stored without the offset. complete_with_pairs works with this number, and it runs only for
    // phases whose offset is 0.
    data.designation_fixed_member[d] = r.fixed;
    return true;
}

void copy_designation(int from, int to)
{
    auto& data = loaded_system.excess_parameter_data;
    for (int i = 1; i <= kDesignationMembers; ++i) {
        data.designation_member(to, i) = data.designation_member(from, i);
        data.designation_member_as_read(to, i) = data.designation_member_as_read(from, i);
        data.designation_target(to, i) = data.designation_target(from, i);
        data.designation_text(to, i) = data.designation_text(from, i);
    }
    data.designation_fixed_member[to] = data.designation_fixed_member[from];
}

// Sublattice phases name sublattice constituents: each designation is completed by a member of
// the other sublattice and its members become the pair constituents.
bool complete_with_pairs(int p)
{
    // Works in two passes. The first gives each designation a fixed member, adding copies so that
    // every member of the other sublattice has one; the second replaces members and targets by
    // pair constituents. The passes cannot be merged simply, because copies must be taken while
    // the members are still sublattice numbers.
    auto& data = loaded_system.excess_parameter_data;
    const int n1 = sublattice_table.sublattice_constituent_count(p, 1);
    const int n2 = sublattice_table.sublattice_constituent_count(p, 2);
    const int last_read = data.last_designation[p];
    for (int d = data.first_designation[p]; d <= last_read; ++d) {
        if (data.designation_fixed_member[d] != 0) continue;
        // The first member decides the side for the whole designation. With n1 = 3, n2 = 2 and
        // members 1, 2 and 3, the others are 4 and 5: the designation itself takes 4 and one copy
        // takes 5.
        const bool other_is_second = data.designation_member(d, 1) <= n1;
        const int lo = other_is_second ? n1 + 1 : 1;
        const int hi = other_is_second ? n1 + n2 : n1;
        data.designation_fixed_member[d] = lo;
        for (int e = lo + 1; e <= hi; ++e) {
            if (data.designation_total >= kMaxTernaryDesignations) return false;
            copy_designation(d, ++data.designation_total);
            data.designation_fixed_member[data.designation_total] = e;
        }
    }
    // Copies go to the end of the table, so the phase's range stays contiguous only because this
    // phase was the last to reserve slots.
    data.last_designation[p] = data.designation_total;
    for (int d = data.first_designation[p]; d <= data.last_designation[p]; ++d) {
        const int e = data.designation_fixed_member[d];
        for (int i = 1; i <= kDesignationMembers; ++i) {
            const int pair = pair_constituent(p, data.designation_member(d, i), e);
            if (pair == 0) return false;
            data.designation_member(d, i) = pair;
            const int target = data.designation_target(d, i);
            // A target without a pair constituent becomes 0, whereas a member without one fails
            // the read.
            data.designation_target(d, i) = target == 0 ? 0 : pair_constituent(p, target, e);
        }
    }
    return true;
}

bool read_designations(int p, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    const int count = data.designation_count[p];
    // Comparing with the room left keeps the reservation below within the table. With 7
    // designations stored and a count of 3, the phase gets 8 to 10.
    if (count < 1 || count > kMaxTernaryDesignations - data.designation_total) return false;
    data.first_designation[p] = data.designation_total + 1;
    data.designation_total += count;
    data.last_designation[p] = data.designation_total;

    const bool numbered = numbered_in_phase(p);
    const bool sublattices = !numbered && sublattice_table.sublattice_count[p] >= 2;
    // The largest number a record may use: the phase's own constituent count, or the constituents
    // of all its sublattices together. The clamp keeps the sublattice index in range.
    const int highest = numbered ? phase_table.last_constituent[p] - phase_table.constituent_offset[p]
                                 : sublattice_table.sublattice_cumulative_count(
                                       p, std::clamp(sublattice_table.sublattice_count[p], 0, kMaxSublattices));
    for (int d = data.first_designation[p]; d <= data.last_designation[p]; ++d) {
        DesignationRecord record;
        if (!read_record_of(unit, &record)) return false;
        if (!store_designation(p, d, record, highest)) return false;
    }
    if (sublattices) {
        if (!complete_with_pairs(p)) return false;
        // The count now includes the copies, so it can exceed the number of records read.
        data.designation_count[p] = data.last_designation[p] - data.first_designation[p] + 1;
    }
    return true;
}

}  // namespace

void read_ternary_designations(int p, std::int32_t unit)
{
    // Slots reserved before the failure are not given back; only the count is cleared.
    if (!read_designations(p, unit)) loaded_system.excess_parameter_data.designation_count[p] = 0;
}

DesignationMatch find_ternary_designation(int p, int i, int j, int k)
{
    return find_ternary_designation(excess_parameter_data, p, i, j, k);
}

DesignationMatch find_ternary_designation(const ExcessParameterData& data, int p, int i, int j, int k)
{
    // The limits are clamped to the table, so a phase whose range is still 0 to 0 gives an empty
    // loop.
    const int first = std::max(data.first_designation[p], 1);
    const int last = std::min(data.last_designation[p], kMaxTernaryDesignations);
    for (int d = first; d <= last; ++d) {
        const int m1 = data.designation_member(d, 1);
        const int m2 = data.designation_member(d, 2);
        const int m3 = data.designation_member(d, 3);
        const auto holds = [&](int x) { return x == m1 || x == m2 || x == m3; };
        if (!holds(i) || !holds(j) || !holds(k)) continue;
        // The three species may come in any order. With members 11, 14 and 16, the triple (16, 11,
        // 14) has i + j = 27 = m1 + m3, so the result is 2. The numbers compared are the stored
        // ones, after offset or pair conversion.
        if (m1 + m2 == i + j) return {d, 1};
        if (m1 + m3 == i + j) return {d, 2};
        return {d, 3};
    }
    return {data.last_designation[p] + 1, 0};
}

}  // namespace qv
