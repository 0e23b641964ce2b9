// Storage of the parameter records and the registration of a parameter's sublattices and slots.
#include <string_view>
#include <utility>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"

namespace qv {

namespace {

// The smallest sublattice s of phase p whose cumulative count the number does not exceed;
// the last sublattice when none does.
int sublattice_of(int p, int number)
{
    const int count = sublattice_table.sublattice_count[p];
    for (int s = 1; s < count; ++s) {
        if (number <= sublattice_table.sublattice_cumulative_count(p, s)) return s;
    }
    return count < 1 ? 1 : count;
}

int slot_of(int p, int s, int number) { return number + sublattice_bounds.sublattice_slot_base(p, s); }

bool neutral_on_sublattice_2(int slot, int marker)
{
    if (slot == marker) return true;
    if (slot < 1 || slot > kMaxSublatticeConstituents) return true;
    return !(sublattice_sites.sublattice_charge(slot, 2) > 0.0);
}

// The " SUBI " refinement of a kind computed for a list in sublattice order.
int ionic_kind(int p, int kind, int m, std::int32_t* sub, std::int32_t* slot)
{
    const int marker = sublattice_bounds.ionic_marker_slot[p];
    auto neutral = [&](int i) { return i <= m && neutral_on_sublattice_2(slot[i], marker); };
    if (kind == 5) {
        if (m >= 4 && neutral(3) && neutral(4)) {
            if (slot[3] == marker) {
                std::swap(slot[3], slot[4]);
                std::swap(sub[3], sub[4]);
            }
            return 9;
        }
        return kind;
    }
    if (sub[1] == 1) {
        if (kind <= m && slot[kind] == marker) return kind + 4;
        return kind;
    }
    if (!(neutral(1) && neutral(2))) return kind;
    if (kind == 4) {
        if (!neutral(3)) return kind;
        if (slot[1] == marker) return 10;
        if (slot[2] == marker) return 11;
        if (m >= 3 && slot[3] == marker) return 12;
        return 13;
    }
    if (slot[1] == marker) return 14;
    if (slot[2] == marker) return 15;
    return 16;
}

// Whether slot lies on sublattice s of phase p.
bool slot_on(int p, int s, int slot)
{
    if (s < 1 || s > sublattice_table.sublattice_count[p] || s > kMaxSublattices) return false;
    return slot > phase_table.constituent_offset[p] && slot <= sublattice_bounds.sublattice_last_slot(p, s);
}

// The sublattices a term loop takes for the positions of a kind: 'S' that of position 1, 'O'
// one other sublattice shared by every 'O' position. Empty for a kind the loop has no form for.
std::string_view kind_shape(int kind, bool ionic)
{
    if (ionic) {
        if (kind == 4 || (kind >= 8 && kind <= 13 && kind != 9)) return "SSSO";
        if (kind == 5 || kind == 9) return "SSOO";
        if (kind >= 16) return "SS";
        return "SSO";  // 3, 7, 14, 15 and the vacancy forms 2 or below and 6
    }
    switch (kind) {
    case 3: return "SS";
    case 4: return "SSS";
    case 5: return "SSOO";
    case 6: return "SSSS";
    default: return {};
    }
}

bool has_shape(std::string_view shape, int m, const std::int32_t* sub)
{
    if (shape.empty() || static_cast<int>(shape.size()) > m) return false;
    int other = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const int s = sub[i + 1];
        if (shape[i] == 'S') {
            if (s != sub[1]) return false;
        } else {
            if (s == sub[1] || (other != 0 && s != other)) return false;
            other = s;
        }
    }
    return true;
}

}  // namespace

bool in_sublattice_order(int p, const std::int32_t* list, int m)
{
    const int count = sublattice_table.sublattice_count[p];
    if (m < 1 || count < 1 || count > kMaxSublattices) return false;
    // Every number, not only the first of each group: a number of an earlier sublattice after a
    // later group would be registered on the later sublattice, outside its slots.
    int s = 1;
    for (int i = 0; i < m; ++i) {
        if (list[i] < 1 || list[i] > sublattice_table.sublattice_cumulative_count(p, count)) return false;
        const int own = sublattice_of(p, list[i]);
        if (own != s && !(i > 0 && own == s + 1)) return false;
        s = own;
    }
    return s == count;
}

void register_excess_parameter(int p, int k, RegisteredParameter parameter, int m)
{
    if (m < 1 || m > kMaxParameterEntries) return;
    auto& tables = loaded_system.parameter_index_tables;
    auto& data = loaded_system.excess_parameter_data;

    if (parameter == RegisteredParameter::subm_subk) {
        const auto number = [&](int i) { return data.parameter_constituents(k, i); };
        if (2 * m > kMaxParameterEntries) return;
        if (number(2 * m - 1) != 0 && m >= 2) {
            constexpr int kSublattices[] = {1, 1, 2, 2};
            for (int i = 1; i <= 4; ++i) {
                const int s = kSublattices[i - 1];
                tables.parameter_sublattice(k, i) = s;
                tables.parameter_slot(k, i) = s == 1 ? number(i) + loaded_system.phase_table.constituent_offset[p]
                                                     : slot_of(p, 2, number(i));
            }
            return;
        }
        const int s = number(1) > sublattice_table.sublattice_constituent_count(p, 1) ? 2 : 1;
        const int other = 3 - s;
        for (int i = 1; i <= m - 1; ++i) {
            tables.parameter_sublattice(k, i) = s;
            tables.parameter_slot(k, i) = slot_of(p, s, number(i));
        }
        tables.parameter_sublattice(k, 2 * m) = other;
        tables.parameter_slot(k, 2 * m) = slot_of(p, other, number(2 * m));
        return;
    }

    // Modes 1 and 2: walk the list sublattice by sublattice; a sublattice holding several
    // constituents fills the front, one holding a single constituent the back.
    const bool magnetic = parameter == RegisteredParameter::magnetic;
    std::int32_t list[kMaxParameterEntries + 1] = {};
    for (int i = 1; i <= m; ++i) {
        list[i] = magnetic ? data.magnetic_constituents(k, i) : data.parameter_constituents(k, i);
    }
    const int ns = sublattice_table.sublattice_count[p];
    std::int32_t sub[kMaxParameterEntries + 1] = {};
    std::int32_t slot[kMaxParameterEntries + 1] = {};
    int r = 1;
    int f = 1;
    int b = m;
    for (int s = 1; s <= ns - 1 && r <= m; ++s) {
        const int bound = sublattice_table.sublattice_cumulative_count(p, s);
        int c = 0;
        while (r + c + 1 <= m && list[r + c + 1] <= bound) ++c;
        if (c == 0) {
            sub[b] = s;
            slot[b] = slot_of(p, s, list[r]);
            --b;
            ++r;
        } else {
            for (int i = 0; i <= c; ++i) {
                sub[f + i] = s;
                slot[f + i] = slot_of(p, s, list[r + i]);
            }
            f += c + 1;
            r += c + 1;
        }
    }
    for (; r <= m && f <= b; ++r, ++f) {
        sub[f] = ns;
        slot[f] = slot_of(p, ns, list[r]);
    }

    int kind = 4;
    if (m == ns + 1) {
        kind = 3;
    } else if (m >= 4 && sub[3] == sub[4]) {
        kind = m == ns + 2 ? 5 : 6;
    }
    const int q = kind == 3 ? 3 : (kind == 4 ? 4 : 5);
    for (int lo = q, hi = m; lo < hi; ++lo, --hi) {
        std::swap(sub[lo], sub[hi]);
        std::swap(slot[lo], slot[hi]);
    }
    if (!magnetic && model_kind(p).is_plain(ModelFamily::subi)) kind = ionic_kind(p, kind, m, sub, slot);

    for (int i = 1; i <= m; ++i) {
        if (magnetic) {
            tables.magnetic_sublattice(k, i) = sub[i];
            tables.magnetic_slot(k, i) = slot[i];
        } else {
            tables.parameter_sublattice(k, i) = sub[i];
            tables.parameter_slot(k, i) = slot[i];
        }
    }
    if (magnetic) {
        tables.magnetic_kind[k] = kind;
    } else {
        tables.parameter_kind[k] = kind;
    }
}

// Unordered lists: each constituent on the sublattice that holds its number, in list order.
void register_unordered_parameter(int p, int k, int m)
{
    auto& tables = loaded_system.parameter_index_tables;
    const int first = excess_parameter_data.parameter_constituents(k, 1);
    if (first < 1) {
        tables.parameter_kind[k] = 0;
        return;
    }
    for (int i = 1; i <= m; ++i) {
        const int number = excess_parameter_data.parameter_constituents(k, i);
        const int s = sublattice_of(p, number);
        tables.parameter_sublattice(k, i) = s;
        tables.parameter_slot(k, i) = slot_of(p, s, number);
    }
    tables.parameter_kind[k] = m == 1 ? 0 : tables.parameter_sublattice(k, 1) - tables.parameter_sublattice(k, 2);
}

bool ternary_form(int p, int kind)
{
    return kind == 4 || (kind >= 8 && kind <= 13 && model_kind(p).is_plain(ModelFamily::subi));
}

bool registered_list_fits(int p, int k, int m, RegisteredList list)
{
    const auto& tables = parameter_index_tables;
    if (m < 1 || m > kMaxParameterEntries) return false;
    const bool magnetic = list == RegisteredList::magnetic;
    const int kind = magnetic ? tables.magnetic_kind[k] : tables.parameter_kind[k];
    std::int32_t sub[kMaxParameterEntries + 1] = {};
    for (int i = 1; i <= m; ++i) {
        sub[i] = magnetic ? tables.magnetic_sublattice(k, i) : tables.parameter_sublattice(k, i);
        const int slot = magnetic ? tables.magnetic_slot(k, i) : tables.parameter_slot(k, i);
        if (!slot_on(p, sub[i], slot)) return false;
    }
    const bool ionic = model_kind(p).is_plain(ModelFamily::subi);
    if (list != RegisteredList::unordered) return has_shape(kind_shape(kind, ionic), m, sub);
    // Unordered lists take the simple forms: one constituent, a series on one sublattice or a
    // product across two, or such a product with a third fraction on the first one's sublattice.
    // The ionic loop has no form for them beyond a single constituent.
    if (m == 1) return true;
    if (ionic || m > 3 || kind > 0) return false;
    return m == 2 || sub[3] == sub[1];
}

}  // namespace qv
