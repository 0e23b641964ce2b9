// The quadruplet phases (" SUBG", " SUBQ"): quadruplets built from the pairs, their coordination
// numbers, stoichiometries and names; the parameter block; and the interpolation roles of the
// parameters.
//
// The pairs and counts come from the data-file, so the building checks them as it goes: a
// quadruplet count that leaves no room for the binary quadruplets, a quadruplet past the phase's
// last constituent, a pair row that names no pair of the phase, a reciprocal quadruplet with
// more than four pairs, a related-constituent list past its room, a marked constituent among
// the pairs and a pair given twice fail the block. Constituents that the pairs do not form (the
// counts give more) keep no members and no slots.
#include "data/loaded_system.hpp"
#include "data/quasichemical_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "data/ternary_designations.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

constexpr int kQuadrupletIntegers = 8;
constexpr int kQuadrupletExtraTerms = 6;

struct Bounds {
    int offset, f, d, c, e, b, n1, n12;
};

Bounds bounds_of(int p)
{
    const auto& t = phase_table;
    return {t.constituent_offset[p],
            t.first_constituent[p],
            t.last_model_constituent[p],
            t.last_gibbs_constituent[p],
            quasichemical_pair_table.last_binary_quadruplet[p],
            t.last_constituent[p],
            sublattice_table.sublattice_cumulative_count(p, 1),
            sublattice_table.sublattice_cumulative_count(p, 2)};
}

int member(int j, int position) { return quasichemical_pair_table.quadruplet_member(j, position); }

// A constituent that the pairs formed: the pairs themselves and the quadruplets built from them.
bool built(int j) { return member(j, 1) > 0 && constituent_status.ordinary_constituent[j]; }

double q1(int slot) { return sublattice_sites.sublattice_charge(slot, 1); }
double q2(int slot) { return sublattice_sites.sublattice_charge(slot, 2); }
double w(int j) { return sublattice_sites.constituent_coordination(j, 1); }
double v(int j) { return sublattice_sites.constituent_coordination(j, 2); }
double& z(int j, int position) { return loaded_system.quasichemical_pair_table.coordination_number(j, position); }

void set_quadruplet(int q, int a, int b, int x, int y)
{
    auto& t = loaded_system.quasichemical_pair_table;
    t.quadruplet_member(q, 1) = a;
    t.quadruplet_member(q, 2) = b;
    t.quadruplet_member(q, 3) = x;
    t.quadruplet_member(q, 4) = y;
}

void clear_constituent(int j)
{
    auto& t = loaded_system.quasichemical_pair_table;
    for (int i = 1; i <= 4; ++i) {
        t.quadruplet_member(j, i) = 0;
        t.quadruplet_member_slot(j, i) = 0;
        t.coordination_number(j, i) = 0.0;
    }
    for (int i = 1; i <= kQuadrupletPositions; ++i) t.quadruplet_pair(j, i) = 0;
}

// Each couple of pairs sharing one member gives a binary quadruplet, each couple with two
// different members on both sublattices a reciprocal one.
bool build_quadruplets(const Bounds& n)
{
    auto& t = loaded_system.quasichemical_pair_table;
    int binary = n.c;
    int reciprocal = n.e;
    for (int j = n.f; j <= n.d; ++j) {
        for (int k = n.f; k <= n.d; ++k) {
            const int aj = member(j, 1), xj = member(j, 3), ak = member(k, 1), xk = member(k, 3);
            if (xj == xk || aj == ak) {
                if (xj < xk || aj < ak) {
                    if (++binary > n.e) return false;
                    set_quadruplet(binary, aj, ak, xj, xk);
                    t.quadruplet_pair(binary, 1) = j;
                    t.quadruplet_pair(binary, 2) = j;
                    t.quadruplet_pair(binary, 3) = k;
                    t.quadruplet_pair(binary, 4) = k;
                }
            } else if (aj < ak && xj < xk) {
                if (++reciprocal > n.b) return false;
                set_quadruplet(reciprocal, aj, ak, xj, xk);
                int found = 0;
                for (int m = n.f; m <= n.d; ++m) {
                    if ((member(m, 1) == aj || member(m, 1) == ak) && (member(m, 3) == xj || member(m, 3) == xk)) {
                        if (++found > 4) return false;
                        t.quadruplet_pair(reciprocal, found) = m;
                    }
                }
            }
        }
    }
    return true;
}

// Slots and names, then the related constituents.
bool set_slots_names_relations(int p, const Bounds& n)
{
    auto& t = loaded_system.quasichemical_pair_table;
    auto& names = loaded_system.pair_fraction_data;
    auto& related = loaded_system.quasichemical_data;
    names.longest_pair_name[p] = 35;
    for (int j = n.f; j <= n.b; ++j) {
        names.pair_name[j].blank();
        related.related_count[j] = 1;
        related.related_constituent(j, 1) = j;
        if (!built(j)) {
            for (int i = 1; i <= 4; ++i) t.quadruplet_member_slot(j, i) = 0;
            continue;
        }
        for (int i = 1; i <= 2; ++i) t.quadruplet_member_slot(j, i) = member(j, i) + n.offset;
        for (int i = 3; i <= 4; ++i) t.quadruplet_member_slot(j, i) = member(j, i) + loaded_system.sublattice_bounds.sublattice_slot_base(p, 2);
        char text[kPairNameWidth];
        std::size_t length = 0;
        text[length++] = ' ';
        for (int i = 1; i <= 4; ++i) {
            const int s = i <= 2 ? 1 : 2;
            const int slot = t.quadruplet_member_slot(j, i);
            const auto& name = sublattice_table.sublattice_constituent_name(slot, s);
            const int last = std::clamp(sublattice_table.sublattice_name_length(slot, s), 1, kSublatticeNameWidth);
            if (i > 1) text[length++] = '-';
            for (int c = 2; c <= last; ++c) text[length++] = name[c];
        }
        names.pair_name[j].assign({text, length});
        names.longest_pair_name[p] = std::max(names.longest_pair_name[p], static_cast<std::int32_t>(length));
    }
    for (int j = n.f; j < n.b; ++j) {
        if (!built(j)) continue;
        for (int k = j + 1; k <= n.b; ++k) {
            if (!built(k)) continue;
            const bool first = member(k, 1) == member(j, 1) || member(k, 2) == member(j, 2);
            const bool second = member(k, 3) == member(j, 3) || member(k, 4) == member(j, 4);
            if (!first || !second) continue;
            if (related.related_count[j] >= kMaxRelatedConstituents || related.related_count[k] >= kMaxRelatedConstituents) {
                return false;
            }
            related.related_constituent(j, ++related.related_count[j]) = k;
            related.related_constituent(k, ++related.related_count[k]) = j;
        }
    }
    return true;
}

// The coordination numbers and charges of the pairs.
bool set_pair_coordination(const Bounds& n)
{
    const auto& header = phase_header_data;
    for (int row = n.f; row <= n.d; ++row) {
        int pair = 0;
        for (int i = n.f; i <= n.d && pair == 0; ++i) {
            if (member(i, 1) == header.pair_row_index(row, 1) && member(i, 3) == header.pair_row_index(row, 3)) pair = i;
        }
        if (pair == 0) return false;
        const double zr = header.pair_row_value(row, 1);
        const int sa = quasichemical_pair_table.quadruplet_member_slot(pair, 1);
        const int sx = quasichemical_pair_table.quadruplet_member_slot(pair, 3);
        z(pair, 1) = zr;
        z(pair, 2) = zr;
        z(pair, 3) = zr * q2(sx) / q1(sa);
        z(pair, 4) = z(pair, 3);
        loaded_system.species_table.charge[pair] = 0.5 * zr * w(pair);
    }
    return true;
}

// An explicit row for quadruplet q: its coordination numbers, with one replaced so that the
// charges balance.
bool apply_explicit_row(int p, const Bounds& n, int q)
{
    const auto& header = phase_header_data;
    const int last_row = n.offset + header.quadruplet_header_count[p];
    for (int r = n.d + 1; r <= last_row; ++r) {
        bool equal = true;
        for (int i = 1; i <= 4; ++i) equal = equal && header.pair_row_index(r, i) == member(q, i);
        if (!equal) continue;
        for (int i = 1; i <= 4; ++i) z(q, i) = header.pair_row_value(r, i);
        const auto& slot = quasichemical_pair_table.quadruplet_member_slot;
        const int sa = slot(q, 1), sb = slot(q, 2), sx = slot(q, 3), sy = slot(q, 4);
        if (member(q, 1) == member(q, 2)) {
            z(q, 4) = q2(sy) / (q1(sa) / z(q, 1) + q1(sb) / z(q, 2) - q2(sx) / z(q, 3));
        } else {
            z(q, 2) = q1(sb) / (q2(sx) / z(q, 3) + q2(sy) / z(q, 4) - q1(sa) / z(q, 1));
        }
        return true;
    }
    return false;
}

void merge_marker(int q, char parent)
{
    char& marker = loaded_system.species_table.species_name[q][29];
    if (parent == '#') {
        marker = '#';
    } else if (parent == '!' && marker != '#') {
        marker = '!';
    }
}

void set_binary_quadruplets(int p, const Bounds& n)
{
    const auto& t = quasichemical_pair_table;
    for (int q = n.c + 1; q <= n.e; ++q) {
        if (!built(q)) continue;
        const int j = t.quadruplet_pair(q, 1);
        const int k = t.quadruplet_pair(q, 3);
        const bool anions_mix = member(q, 1) == member(q, 2);
        if (!apply_explicit_row(p, n, q)) {
            if (anions_mix) {
                z(q, 1) = 1.0 / (0.5 / z(j, 1) + 0.5 / z(k, 2));
                z(q, 2) = z(q, 1);
                z(q, 3) = z(j, 3);
                z(q, 4) = z(k, 4);
            } else {
                z(q, 1) = z(j, 1);
                z(q, 2) = z(k, 2);
                z(q, 3) = 1.0 / (0.5 / z(j, 3) + 0.5 / z(k, 4));
                z(q, 4) = z(q, 3);
            }
        }
        if (system_counts.component_count > 0) {
            const double fj = anions_mix ? 1.0 / (z(q, 3) * v(j)) : 1.0 / (z(q, 1) * w(j));
            const double fk = anions_mix ? 1.0 / (z(q, 4) * v(k)) : 1.0 / (z(q, 2) * w(k));
            for (int c = 1; c <= system_counts.component_count; ++c) {
                loaded_system.stoichiometry_data.stoichiometry(q, c) =
                    fk * stoichiometry_data.stoichiometry(k, c) + fj * stoichiometry_data.stoichiometry(j, c);
            }
        }
        const char mj = species_table.species_name[j][29];
        const char mk = species_table.species_name[k][29];
        if (mj == '#' || mk == '#') {
            loaded_system.species_table.species_name[q][29] = '#';
        } else if (mj == '!' || mk == '!') {
            loaded_system.species_table.species_name[q][29] = '!';
        }
    }
}

bool set_reciprocal_quadruplets(int p, const Bounds& n)
{
    auto& t = loaded_system.quasichemical_pair_table;
    for (int q = n.e + 1; q <= n.b; ++q) {
        if (!built(q)) continue;
        const int a = member(q, 1), b = member(q, 2), x = member(q, 3), y = member(q, 4);
        const int sa = t.quadruplet_member_slot(q, 1), sb = t.quadruplet_member_slot(q, 2);
        const int sx = t.quadruplet_member_slot(q, 3), sy = t.quadruplet_member_slot(q, 4);
        int position = 4;
        for (int bq = n.c + 1; bq <= n.e; ++bq) {
            const bool cations = (member(bq, 1) == a || member(bq, 1) == b) && (member(bq, 2) == a || member(bq, 2) == b);
            const bool anions = (member(bq, 3) == x || member(bq, 3) == y) && (member(bq, 4) == x || member(bq, 4) == y);
            if (!cations || !anions || !built(bq)) continue;
            if (position == kQuadrupletPositions) return false;  // more than its four binary quadruplets
            t.quadruplet_pair(q, ++position) = bq;
        }
        if (!apply_explicit_row(p, n, q)) {
            double ga = 0.0, gb = 0.0, gx = 0.0, gy = 0.0, s = 0.0;
            for (int i = 5; i <= position; ++i) {
                const int bq = t.quadruplet_pair(q, i);
                double share = 0.0;
                if (member(bq, 3) == x && member(bq, 4) == y) {
                    const bool on_a = member(bq, 1) == a && member(bq, 2) == a;
                    share = q1(on_a ? sa : sb) / (on_a ? z(bq, 1) : z(bq, 2));
                    gx += 1.0 / (z(bq, 3) * share);
                    gy += 1.0 / (z(bq, 4) * share);
                } else {
                    const bool on_x = member(bq, 3) == x && member(bq, 4) == x;
                    share = q2(on_x ? sx : sy) / (on_x ? z(bq, 3) : z(bq, 4));
                    ga += 1.0 / (z(bq, 1) * share);
                    gb += 1.0 / (z(bq, 2) * share);
                }
                s += share;
            }
            z(q, 1) = 1.0 / (s / 8.0 * ga);
            z(q, 2) = 1.0 / (s / 8.0 * gb);
            z(q, 3) = 1.0 / (s / 8.0 * gx);
            z(q, 4) = 1.0 / (s / 8.0 * gy);
        }
        if (system_counts.component_count > 0) {
            for (int c = 1; c <= loaded_system.system_counts.component_count; ++c) loaded_system.stoichiometry_data.stoichiometry(q, c) = 0.0;
            double budget[4] = {1.0 / z(q, 1), 1.0 / z(q, 2), 1.0 / z(q, 3), 1.0 / z(q, 4)};
            for (int m = 1; m <= 4; ++m) {
                const int i = t.quadruplet_pair(q, m);
                if (i == 0) continue;
                double& cation = budget[member(i, 2) == b ? 1 : 0];
                double& anion = budget[member(i, 4) == y ? 3 : 2];
                const double rho = std::min(cation / w(i), anion / v(i));
                if (!(rho > 0.0)) continue;
                cation -= w(i) * rho;
                anion -= v(i) * rho;
                for (int c = 1; c <= system_counts.component_count; ++c) {
                    loaded_system.stoichiometry_data.stoichiometry(q, c) += rho * loaded_system.stoichiometry_data.stoichiometry(i, c);
                }
                merge_marker(q, species_table.species_name[i][29]);
            }
        }
    }
    return true;
}

bool build_tables(int p)
{
    auto& t = loaded_system.quasichemical_pair_table;
    const auto& table = phase_table;
    const int f = table.first_constituent[p];
    const int d = table.last_model_constituent[p];
    const int c = table.last_gibbs_constituent[p];
    const int b = table.last_constituent[p];
    const int n1 = sublattice_table.sublattice_cumulative_count(p, 1);
    const int n12 = sublattice_table.sublattice_cumulative_count(p, 2);
    // Every pair needs its row; rows past the pairs give quadruplets explicitly.
    if (phase_header_data.quadruplet_header_count[p] < d - table.constituent_offset[p]) return false;
    // Marked constituents follow the pairs; one among them has no members to build from.
    for (int j = f; j <= d; ++j) {
        if (!constituent_status.ordinary_constituent[j]) return false;
    }
    for (int j = f; j <= b; ++j) clear_constituent(j);
    for (int j = f; j <= d; ++j) {
        const int a = sublattice_table.constituent_sublattice_index(j, 1);
        const int x = sublattice_table.constituent_sublattice_index(j, 2) + n1;
        // A pair given twice would form its quadruplets twice, past the room the counts give.
        for (int k = f; k < j; ++k) {
            if (member(k, 1) == a && member(k, 3) == x) return false;
        }
        set_quadruplet(j, a, a, x, x);
        for (int i = 1; i <= 4; ++i) t.quadruplet_pair(j, i) = j;
    }
    const long declared = system_counts.declared_constituent_count[p];
    const long e = (c - d) + table.constituent_offset[p] + ((declared - (c - d)) * n12) / 2;
    if (e < c || e > b) return false;
    t.last_binary_quadruplet[p] = static_cast<std::int32_t>(e);

    const Bounds n = bounds_of(p);
    if (!build_quadruplets(n)) return false;
    if (!set_slots_names_relations(p, n)) return false;
    if (!set_pair_coordination(n)) return false;
    set_binary_quadruplets(p, n);
    return set_reciprocal_quadruplets(p, n);
}

void fail_parameter(std::int32_t q)
{
    loaded_system.read_failure_context.block_status = 1;
    loaded_system.read_failure_context.excess_parameter_number = q;
}

void read_parameters(int p, std::int32_t* position, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    auto& index = loaded_system.parameter_index_tables;
    const int n12 = sublattice_table.sublattice_cumulative_count(p, 2);
    const int n = std::clamp(data.excess_term_count, 0, kMaxExcessTermList);
    for (;;) {
        const std::int32_t q = *position;
        std::int32_t code = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&code) != IoResult::ok) return fail_parameter(q);
        }
        if (code < 1) {
            loaded_system.read_failure_context.block_status = code;
            return;
        }
        if (q < 1 || q > kMaxParameterNumber) return fail_parameter(q);
        data.parameter_type_code[q] = code;
        {
            ReadStatement statement(unit, binary_read());
            char tag = ' ';
            if (statement.text(&tag, 1) != IoResult::ok) return fail_parameter(q);
            if (static_cast<unsigned char>(tag) > 96 && static_cast<unsigned char>(tag) < 128) tag = static_cast<char>(tag - 32);
            index.quadruplet_parameter_tag[q] = tag;
            for (int i = 1; i <= kQuadrupletIntegers; ++i) {
                if (statement.integer(&data.parameter_constituents(q, i)) != IoResult::ok) return fail_parameter(q);
            }
        }
        {
            ReadStatement statement(unit, binary_read());
            for (int i = 1; i <= kQuadrupletExtraTerms; ++i) {
                if (statement.real(&data.parameter_coefficient(q, kGibbsTermColumns + i)) != IoResult::ok ||
                    statement.real(&data.parameter_exponent(q, i)) != IoResult::ok) {
                    return fail_parameter(q);
                }
            }
        }
        std::int32_t first = 0;
        std::int32_t second = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&first) != IoResult::ok || statement.integer(&second) != IoResult::ok) {
                return fail_parameter(q);
            }
            for (int i = 1; i <= n; ++i) {
                if (statement.real(&data.parameter_coefficient(q, i)) != IoResult::ok) return fail_parameter(q);
            }
        }
        // The third member names a sublattice constituent of the phase.
        if (first > n12 || second > n12) return fail_parameter(q);
        if (first > 0 && second <= 0) {
            index.parameter_slot(q, 1) = first;
            index.parameter_slot(q, 2) = second;
        } else if (second > 0 && first <= 0) {
            index.parameter_slot(q, 1) = second;
            index.parameter_slot(q, 2) = first;
        } else {
            index.parameter_slot(q, 1) = first;
            index.parameter_slot(q, 2) = second;
        }
        *position = q + 1;
    }
}

// The role a designation gives pair u, or `role` unchanged.
std::uint8_t designated_role(int p, int u, int p1, int p2, std::uint8_t role, bool* found)
{
    const DesignationMatch match = find_ternary_designation(p, p1, p2, u);
    *found = match.result != 0;
    if (!*found) return role;
    const int d = match.index;
    const int k = match.result;
    const auto text = excess_parameter_data.designation_text(d, k).view();
    if (text == "K    ") return role;
    if (text == "M    ") return 4;
    const int target = excess_parameter_data.designation_target(d, k);
    if (target == p1) return 2;
    if (target == p2) return 3;
    return role;
}

}  // namespace

void read_quasichemical_block(int p, std::int32_t* position, std::int32_t unit)
{
    loaded_system.read_failure_context.block_status = 0;
    if (*position > 0) return read_parameters(p, position, unit);
    if (!build_tables(p)) loaded_system.read_failure_context.block_status = 1;
}

void link_quadruplet_parameters(int p)
{
    const auto& data = excess_parameter_data;
    auto& index = loaded_system.parameter_index_tables;
    auto& roles = loaded_system.subq_model_data;
    const auto& t = quasichemical_pair_table;
    const Bounds n = bounds_of(p);
    const int n1 = n.n1;
    roles.interpolation_limit[p] = n.e;
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        int r = 0;
        for (int j = n.c + 1; j <= n.b && r == 0; ++j) {
            bool equal = true;
            for (int i = 1; i <= 4; ++i) equal = equal && member(j, i) == data.parameter_constituents(q, i);
            if (equal && built(j)) r = j;
        }
        index.parameter_kind[q] = r;
        roles.third_ion_pair[q] = 0;
        roles.third_ion_slot[q] = 0;
        const char tag = index.quadruplet_parameter_tag[q];
        // Summed wide: the exponents are read as they stand, up to the integer range.
        const std::int64_t exponents = std::int64_t{data.parameter_constituents(q, 5)} +
                                       data.parameter_constituents(q, 6) + data.parameter_constituents(q, 7);
        if (tag == 'H' || tag == 'K' || tag == 'R' || r == 0 || (tag != 'B' && exponents <= 0)) continue;

        const bool one_cation = member(r, 1) == member(r, 2);
        const int s = one_cation ? 2 : 1;                 // the mixing sublattice
        const int common_first = one_cation ? 1 : 3;      // positions of the common side
        const int mixing_first = one_cation ? 3 : 1;      // positions of the mixing side
        const int c = member(r, common_first);
        const int p1 = t.quadruplet_pair(r, 1);
        const int p2 = t.quadruplet_pair(r, 3);

        const int vq = index.parameter_slot(q, 1);
        if (vq >= 1 && vq <= n.n12 && index.parameter_slot(q, 2) < 1) {
            const bool on_mixing = (vq > n1) == (s == 2);
            if (on_mixing) {
                if (vq != member(r, mixing_first) && vq != member(r, mixing_first + 1)) {
                    for (int u = n.f; u <= n.d; ++u) {
                        if (member(u, common_first) == c && member(u, mixing_first) == vq) roles.third_ion_pair[q] = u;
                    }
                }
            } else {
                roles.third_ion_slot[q] = vq + sublattice_bounds.sublattice_slot_base(p, 3 - s);
            }
        }

        const auto code_of = [&](int j) {
            const int slot = t.quadruplet_member_slot(j, mixing_first);
            return slot >= 1 ? sublattice_table.sublattice_constituent_code(slot, s) : 0;
        };
        const int g1 = code_of(r);
        const int g2 = [&] {
            const int slot = t.quadruplet_member_slot(r, mixing_first + 1);
            return slot >= 1 ? sublattice_table.sublattice_constituent_code(slot, s) : 0;
        }();
        const auto contains_c = [&](int u) { return member(u, common_first) == c && member(u, common_first + 1) == c; };
        auto role = [&](int j) -> std::uint8_t& { return roles.interpolation_role(q, j); };

        if (tag == 'G') {
            for (int j = n.f; j <= n.b; ++j) role(j) = 0;
            role(p1) = 2;
            role(p2) = 3;
            role(r) = 4;
            for (int u = n.f; u <= n.d; ++u) {
                if (u == p1 || u == p2) continue;
                bool found = false;
                role(u) = designated_role(p, u, p1, p2, role(u), &found);
                if (found || g1 == g2 || !contains_c(u)) continue;
                const int h = code_of(u);
                if (h == g1) role(u) = 2;
                else if (h == g2) role(u) = 3;
            }
            for (int u = n.c + 1; u <= n.e; ++u) {
                if (u == r || !built(u) || !contains_c(u)) continue;
                const int a = role(t.quadruplet_pair(u, 1));
                const int b = role(t.quadruplet_pair(u, 3));
                if (a == 2 && b == 2) role(u) = 2;
                else if (a == 3 && b == 3) role(u) = 3;
                else if ((a == 2 && b == 3) || (a == 3 && b == 2)) role(u) = 4;
            }
            if (model_kind(p).is(ModelFamily::subq)) {
                roles.interpolation_limit[p] = n.b;
                for (int u = n.c + 1; u <= n.b; ++u) {
                    if (role(u) != 0 || !built(u)) continue;
                    if (member(u, common_first) != c && member(u, common_first + 1) != c) continue;
                    for (int wq = n.f; wq <= n.e; ++wq) {
                        if (role(wq) == 0 || member(wq, mixing_first) != member(u, mixing_first) ||
                            member(wq, mixing_first + 1) != member(u, mixing_first + 1)) {
                            continue;
                        }
                        role(u) = static_cast<std::uint8_t>(role(wq) + 3);
                        break;
                    }
                }
            }
            continue;
        }

        role(p1) = 2;
        role(p2) = 3;
        for (int u = n.f; u <= n.d; ++u) {
            if (u == p1 || u == p2) continue;
            role(u) = 0;
            bool found = false;
            role(u) = designated_role(p, u, p1, p2, role(u), &found);
            if (found || !contains_c(u)) continue;
            const int h = code_of(u);
            if (g1 != 0 && g2 != 0 && h != 0) {
                if (g1 != g2 && h == g1) role(u) = 2;
                else if (g1 != g2 && h == g2) role(u) = 3;
            } else {
                role(u) = 4;
            }
        }
    }
}

}  // namespace qv
