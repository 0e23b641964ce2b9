// Parameter blocks of the cell (" GAYE "), quasichemical-family (" Q") and aqueous-family phases,
// with the constituent arrangement of the " GAYE " and " QSOL " phases.
//
// The integers of a parameter name constituents of its phase (or sublattice constituents for
// " SUBX "), and are checked against the phase before anything uses them; user models keep
// theirs unchecked, as only the user routine knows their meaning. A parameter number past the
// table, or a constituent arrangement the models cannot use, fails the block.
#include "data/model_block_readers.hpp"

#include <algorithm>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

double& stored_qsol_factor(int j) { return loaded_system.species_thermo_data.magnetic_critical_temperature[j]; }

void fail_block(std::int32_t q)
{
    loaded_system.read_failure_context.block_status = 1;
    loaded_system.read_failure_context.excess_parameter_number = q;
}

int excess_terms() { return std::clamp(excess_parameter_data.excess_term_count, 0, kMaxExcessTermList); }

int phase_constituents(int p) { return phase_table.last_constituent[p] - phase_table.constituent_offset[p]; }

// How one parameter is laid out.
struct Layout {
    int integers = 0;     // integers after the code, at most kMaxParameterEntries
    int checked = 0;      // how many of them name constituents
    int lowest = 1;       // smallest constituent number allowed (0: unused positions)
    int highest = 0;      // largest constituent number allowed
    bool two_sets = false;
    bool additional = false;  // the " PIMZ "/" PICZ " additional value follows
    bool distinct_pair = false;  // the first two constituents must differ
};

// The parameter loop of the three readers; `layout_of` gives the layout of a code, or false to
// refuse it.
template <class LayoutOf, class After>
void read_parameter_loop(std::int32_t* position, std::int32_t unit, bool status_to_m, LayoutOf layout_of, After after)
{
    auto& data = loaded_system.excess_parameter_data;
    const int n = excess_terms();
    for (;;) {
        const std::int32_t q = *position;
        std::int32_t code = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&code) != IoResult::ok) return fail_block(q);
        }
        loaded_system.read_failure_context.block_status = code;
        if (code < 1) return;
        if (q < 1 || q > kMaxParameterNumber) return fail_block(q);
        data.parameter_type_code[q] = code;
        if (status_to_m) loaded_system.read_failure_context.block_status = code % 100;
        Layout layout;
        if (!layout_of(code, &layout)) return fail_block(q);
        {
            ReadStatement statement(unit, binary_read());
            for (int i = 1; i <= layout.integers; ++i) {
                std::int32_t& value = data.parameter_constituents(q, i);
                if (statement.integer(&value) != IoResult::ok) return fail_block(q);
                if (i <= layout.checked && (value < layout.lowest || value > layout.highest)) return fail_block(q);
            }
            for (int set = 0; set < (layout.two_sets ? 2 : 1); ++set) {
                for (int i = 1; i <= n; ++i) {
                    if (statement.real(&data.parameter_coefficient(q, set * kGibbsTermColumns + i)) != IoResult::ok) {
                        return fail_block(q);
                    }
                }
            }
            if (layout.additional && !binary_read() &&
                statement.real(&data.parameter_additional_value[q]) != IoResult::ok) {
                return fail_block(q);
            }
            if (statement.status() != IoResult::ok) return fail_block(q);
        }
        if (layout.distinct_pair && data.parameter_constituents(q, 1) == data.parameter_constituents(q, 2)) {
            return fail_block(q);
        }
        if (layout.additional && binary_read()) {
            ReadStatement statement(unit, true);
            if (statement.real(&data.parameter_additional_value[q]) != IoResult::ok) return fail_block(q);
        }
        after(q, layout);
        *position = q + 1;
    }
}

// Steps 2 and 3 of the " GAYE " arrangement: sublattice indexes from model integer `which`.
int number_by_model_integer(int p, int which, int start)
{
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    auto& index = loaded_system.sublattice_table.constituent_sublattice_index;
    const auto& integer = phase_header_data.constituent_model_integer;
    int count = start;
    index(f, which) = start;
    for (int j = f + 1; j <= d; ++j) {
        int earlier = 0;
        for (int i = f; i < j && earlier == 0; ++i) {
            if (integer(i, which) == integer(j, which)) earlier = i;
        }
        index(j, which) = earlier != 0 ? index(earlier, which) : ++count;
    }
    return count;
}

bool arrange_gaye(int p)
{
    auto& sub = loaded_system.sublattice_table;
    loaded_system.usage_counts.sublattices_used = std::max(loaded_system.usage_counts.sublattices_used, 2);
    sub.sublattice_count[p] = 2;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    if (d < f) return true;
    sub.sublattice_constituent_count(p, 1) = number_by_model_integer(p, 1, 1);
    sub.sublattice_constituent_count(p, 2) = number_by_model_integer(p, 2, 2);
    loaded_system.usage_counts.oxide_constituents_used =
        std::max(usage_counts.oxide_constituents_used, sub.sublattice_constituent_count(p, 1));
    if (sub.sublattice_constituent_count(p, 1) > kMaxOxideConstituents) return false;
    // The cell model holds the cells of one anion, one constituent for each cation: a second
    // anion (its codes start at 2) or a second constituent of one cation has no place in it.
    if (sub.sublattice_constituent_count(p, 2) > 2) return false;
    if (sub.sublattice_constituent_count(p, 1) != d - f + 1) return false;
    if (sub.sublattice_constituent_count(p, 2) > kMaxSublatticeConstituents - phase_table.constituent_offset[p]) {
        return false;
    }
    auto& index = sub.constituent_sublattice_index;
    for (int j = f; j <= d; ++j) {
        if (index(j, 2) != 2) continue;
        bool shared = false;
        for (int i = f; i <= d && !shared; ++i) shared = i != j && index(i, 1) == index(j, 1);
        if (!shared) index(j, 2) = 1;
    }
    return true;
}

bool arrange_qsol(int p)
{
    auto& sub = loaded_system.sublattice_table;
    auto& q = loaded_system.quasichemical_data;
    auto& index = sub.constituent_sublattice_index;
    const auto& integer = phase_header_data.constituent_model_integer;
    const auto& charge = species_table.charge;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const int offset = phase_table.constituent_offset[p];

    loaded_system.usage_counts.sublattices_used = std::max(loaded_system.usage_counts.sublattices_used, 2);
    sub.sublattice_count[p] = 2;
    for (int j = f; j <= d; ++j) {
        index(j, 2) = 1;
        stored_qsol_factor(j) = 1.0;
    }
    loaded_system.pair_fraction_data.positive_count[p] = 0;
    for (int j = f; j <= d; ++j) {
        if (charge[j] > 0.0) {
            const int positive = ++loaded_system.pair_fraction_data.positive_count[p];
            loaded_system.usage_counts.oxide_constituents_used = std::max(loaded_system.usage_counts.oxide_constituents_used, positive);
            if (positive > kMaxOxideConstituents) return false;
            q.qsol_partner[j] = j;
            index(j, 1) = j - offset;
            continue;
        }
        // A negative constituent refers to a constituent of the phase by its first model integer.
        const int t = integer(j, 1);
        if (t < 1 || t > d - offset) return false;
        const int partner = offset + t;
        q.qsol_partner[j] = partner;
        index(j, 1) = t;
        index(partner, 2) = 2;
        stored_qsol_factor(j) = charge[j] / species_table.charge_squared[j];
        stored_qsol_factor(partner) = -0.5 * charge[j];
    }
    q.qsol_phase_value[p] = 2.0;
    for (int j = f; j <= d; ++j) q.qsol_reference_count[j] = 0;
    int groups = 2;
    for (int j = f; j <= d; ++j) {
        if (!(charge[j] < 0.0)) continue;
        if (index(j, 2) == 1) {
            if (groups == 3) return false;
            for (int i = j; i <= d; ++i) {
                if (charge[i] < 0.0 && integer(i, 2) == integer(j, 2)) index(i, 2) = 3;
            }
            q.qsol_anion_value[p] = -species_table.charge_squared[j];
            groups = 3;
        }
        ++q.qsol_reference_count[q.qsol_partner[j]];
    }
    sub.sublattice_constituent_count(p, 2) = groups;
    if (d - offset < 2) return true;

    for (int a = f; a <= d; ++a) {
        if (!(charge[a] > 0.0) || q.qsol_reference_count[a] == 0) continue;
        for (int b = a + 1; b <= d; ++b) {
            if (!(charge[b] > 0.0) || q.qsol_reference_count[b] == 0) continue;
            if (q.qsol_reference_count[a] != q.qsol_reference_count[b]) return false;
            for (int j = f; j <= d; ++j) {
                if (!(charge[j] < 0.0) || q.qsol_partner[j] != a) continue;
                bool matched = false;
                for (int i = f; i <= d && !matched; ++i) {
                    matched = charge[i] < 0.0 && q.qsol_partner[i] == b && integer(i, 2) == integer(j, 2);
                }
                if (!matched) return false;
            }
        }
    }
    return true;
}

}  // namespace

void read_gaye_block(int p, std::int32_t* position, std::int32_t unit)
{
    if (!arrange_gaye(p)) return fail_block(*position);
    const int highest = phase_constituents(p);
    const std::int32_t first = *position;
    read_parameter_loop(
        position, unit, false,
        [&](std::int32_t code, Layout* layout) {
            layout->integers = 3;
            layout->checked = 2;
            layout->highest = highest;
            layout->two_sets = code >= 100;
            return true;
        },
        [](std::int32_t, const Layout&) {});
    if (read_failure_context.block_status == 1) return;
    // The third integer says whether the coefficient is constant (0) or goes with the oxide
    // fraction of the pair's first cation (1); the model knows no other.
    for (std::int32_t q = first; q < *position; ++q) {
        const std::int32_t index = excess_parameter_data.parameter_constituents(q, 3);
        if (index != 0 && index != 1) return fail_block(q);
    }
}

void read_q_model_block(int p, std::int32_t* position, std::int32_t unit)
{
    if (model_kind(p).is_plain(ModelFamily::qsol) && !arrange_qsol(p)) return fail_block(*position);
    const int highest = phase_constituents(p);
    // A pair term belongs to the unlike pair of its first two constituents: one constituent
    // twice names no pair.
    const bool pair_terms = model_kind(p).is_plain(ModelFamily::quas) || model_kind(p).is_plain(ModelFamily::qsol);
    read_parameter_loop(
        position, unit, true,
        [&](std::int32_t code, Layout* layout) {
            const int m = code % 100;
            // m constituents and their m exponents take the eight integer places.
            if (m < 1 || 2 * m > kMaxParameterEntries) return false;
            layout->integers = m == 1 ? 1 : 2 * m;
            layout->checked = m;
            layout->highest = highest;
            layout->two_sets = code >= 100;
            layout->distinct_pair = pair_terms && m >= 2;
            return true;
        },
        [](std::int32_t, const Layout&) {});
}

void read_aqueous_model_block(int p, std::int32_t* position, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    if (model_kind(p).in(ModelGroup::pi)) {
        data.pitzer_default[1] = 2.0;
        data.pitzer_default[2] = 1.4;
        data.pitzer_default[3] = 50.0;
        data.pitzer_default[4] = 12.0;
    }
    const bool user = model_kind(p).in(ModelGroup::us);
    const bool hoch = model_kind(p).is(ModelFamily::hoch);
    const bool pitzer_value = model_kind(p).is_plain(ModelFamily::pimz) || model_kind(p).is_plain(ModelFamily::picz);
    const int sublattice_constituents = loaded_system.sublattice_table.sublattice_cumulative_count(
        p, std::clamp(loaded_system.sublattice_table.sublattice_count[p], 0, kMaxSublattices));
    const int highest = model_kind(p).is_plain(ModelFamily::subx) ? sublattice_constituents : phase_constituents(p);
    read_parameter_loop(
        position, unit, true,
        [&](std::int32_t code, Layout* layout) {
            const int m = code % 100;
            int i = 1;
            if (model_kind(p).in(ModelGroup::pi) || model_kind(p).is(ModelFamily::hoch)) {
                i = 3;
            } else if (user) {
                i = m == 2 ? 3 : m;
            } else if (model_kind(p).is_plain(ModelFamily::bdef)) {
                i = 1;
            } else if (m <= 4) {
                i = m;
            }
            if (code > 200) i = 3;
            if (i < 0 || i > kMaxParameterEntries) return false;
            layout->integers = i;
            // The third integer of a HOCH parameter is its exponent, not a constituent.
            layout->checked = user ? 0 : (hoch ? std::min(i, 2) : i);
            layout->lowest = hoch ? 1 : 0;
            layout->highest = highest;
            layout->two_sets = code >= 100 && code <= 200;
            layout->additional = pitzer_value && code <= 200;
            return true;
        },
        [&](std::int32_t q, const Layout& layout) {
            if (!user) return;
            if (layout.integers == 1) {
                for (int e = 2; e <= 4; ++e) data.parameter_constituents(q, e) = 0;
            } else if (layout.integers == 3) {
                data.parameter_constituents(q, 4) = 0;
            }
        });
}

}  // namespace qv
