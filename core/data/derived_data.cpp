// Model compositions, composition sums, vacancy constituents, sublattice flags and equivalent
// sublattices.
#include "data/derived_data.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/constituent_comparison.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"

namespace qv {

namespace {

// Decides which phases update_derived_phase_data hands to analyse_sublattices. The first four
// families are tested with is, subs with is_plain.
bool in_sublattice_family(int p)
{
    return model_kind(p).is(ModelFamily::subl) || model_kind(p).is(ModelFamily::subo) || model_kind(p).is(ModelFamily::sube) || model_kind(p).is(ModelFamily::subx) ||
           model_kind(p).is_plain(ModelFamily::subs);
}

// Wider than in_sublattice_family by subi and subp. These two can get the multi-sublattice flag
// but never go through analyse_sublattices, so their single-mixed flag stays false.
bool in_multi_sublattice_class(int p)
{
    return in_sublattice_family(p) || model_kind(p).is_plain(ModelFamily::subi) || model_kind(p).is_plain(ModelFamily::subp);
}

int component_count() { return system_counts.component_count; }

// Rows of the constituents of phase p as its model counts them.
void set_model_compositions(int p)
{
    const int nk = component_count();
    // With no components the rows keep their former contents. A phase whose model matches none of
    // the branches below keeps its rows too.
    if (nk < 1) return;
    auto& row = loaded_system.derived_composition_data.model_composition;
    const auto& stoich = stoichiometry_data.stoichiometry;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const int c = phase_table.last_gibbs_constituent[p];
    const int b = phase_table.last_constituent[p];

    if (model_kind(p).is_plain(ModelFamily::subl) || model_kind(p).is_plain(ModelFamily::subo) || model_kind(p).is_plain(ModelFamily::sube) || model_kind(p).is_plain(ModelFamily::subx) ||
        (model_kind(p).is(ModelFamily::subo) && model_kind(p).magnetic)) {
        // Scales each formula to one mole of sites: with an inverse of 0.25, a stoichiometry of 3
        // becomes 0.75.
        const double factor = sublattice_table.site_total_inverse[p];
        for (int j = f; j <= d; ++j) {
            for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k) * factor;
        }
    } else if (model_kind(p).is_plain(ModelFamily::subs)) {
        const int offset = phase_table.constituent_offset[p];
        // The sublattice loop below adds into these rows, so they must start at zero or a second
        // update would pile onto the first.
        for (int j = f; j <= b; ++j) {
            for (int k = 1; k <= nk; ++k) row(j, k) = 0.0;
        }
        for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
            for (int j = f; j <= b; ++j) {
                // The phase's constituents name the sublattice constituents in sublattice order.
                const int occupant = offset + sublattice_table.sublattice_cumulative_count(p, s - 1) +
                                     sublattice_table.constituent_sublattice_index(j, s);
                // Example: offset 10, two constituents on the sublattices before s and index 1
                // give occupant 13. A number outside the phase is passed over, so that sublattice
                // adds nothing to the row.
                if (occupant < f || occupant > b) continue;
                for (int k = 1; k <= nk; ++k) {
                    row(j, k) += sublattice_sites.site_number(p, s) * stoich(occupant, k);
                }
            }
        }
    } else if (model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq) || model_kind(p).in(ModelGroup::qu)) {
        // Rows are taken per unit of charge: a stoichiometry of 2 with charge 4 gives 0.5. This
        // loop must come before the pair rows of quas, which average its results.
        for (int j = f; j <= d; ++j) {
            const double charge = species_table.charge[j];
            for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k) / charge;
        }
        if (model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq)) {
            // The slots after the last Gibbs constituent take their stoichiometry unscaled, unlike
            // the slots above.
            for (int j = c + 1; j <= b; ++j) {
                for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k);
            }
        } else if (model_kind(p).is_plain(ModelFamily::quas) && phase_table.constituent_count[p] > 1) {
            // Pair slots follow the order of the two loops: constituents 1, 2, 3 fill c+1 with
            // 1-2, c+2 with 1-3 and c+3 with 2-3. Each row is the mean of its two constituents'
            // rows, and the bound on b stops the filling at the phase's last slot.
            int pair = c + 1;
            for (int i = f; i <= d - 1; ++i) {
                for (int i2 = i + 1; i2 <= d && pair <= b; ++i2, ++pair) {
                    for (int k = 1; k <= nk; ++k) row(pair, k) = (row(i, k) + row(i2, k)) * 0.5;
                }
            }
        }
    }
}

// The comparison is exact, without tolerance, so rows that differ only by rounding count as
// different. With no components any two rows are equal.
bool rows_equal(int j1, int j2)
{
    const auto& row = derived_composition_data.model_composition;
    for (int k = 1; k <= component_count(); ++k) {
        if (row(j1, k) != row(j2, k)) return false;
    }
    return true;
}

// Composition sums, the single-mixed flag, and the sublattices of an order/disorder
// phase whose constituents are interchangeable (equal compositions and equal data).
void analyse_sublattices(int p)
{
    // Needs the rows from set_model_compositions, and a caller that has already cleared the
    // equivalent-sublattice count. The early returns below leave that count at 0 even when
    // sublattice numbers were already stored, so only the count tells whether the list is valid.
    auto& derived = loaded_system.derived_composition_data;
    const auto& sub = sublattice_table;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const int nk = component_count();
    // Keeps s within the available array below.
    const int sublattices = std::clamp(sub.sublattice_count[p], 0, kMaxSublattices);

    for (int j = f; j <= d; ++j) {
        // The value stays 0 when there are no components or an amount is negative. These signed
        // sums serve the pair comparison below; run_final_pass later replaces them with sums over
        // absolute values.
        derived.inverse_composition_sum[j] = 0.0;
        if (nk < 1) continue;
        double sum = 0.0;
        bool negative = false;
        for (int k = 1; k <= nk; ++k) {
            const double x = derived.model_composition(j, k);
            negative = negative || x < 0.0;
            sum += x;
        }
        if (negative) continue;
        derived.inverse_composition_sum[j] = sum > 0.0 ? 1.0 / sum : sum;
    }

    // Counts sublattices with at least two constituents: counts of 3, 1, 1 give one mixed
    // sublattice and set the flag, while 2, 2 give two and clear it.
    int mixed = 0;
    bool available[kMaxSublattices + 1] = {};
    for (int s = 1; s <= sublattices; ++s) {
        if (sub.sublattice_constituent_count(p, s) >= 2) ++mixed;
        available[s] = true;
    }
    loaded_system.phase_evaluation_flags.single_mixed_sublattice_flag[p] = mixed == 1;

    int appended = 0;
    for (int j1 = f; j1 <= d; ++j1) {
        for (int j2 = j1 + 1; j2 <= d; ++j2) {
            // The sums are a cheap first test before the rows are compared component by component.
            if (derived.inverse_composition_sum[j2] != derived.inverse_composition_sum[j1] || !rows_equal(j1, j2)) continue;
            compare_constituent_data(j1, j2);
            // The comparison leaves its result in shared_answer, so it must be read before another
            // routine overwrites it. A set flag rejects the pair.
            if (shared_answer.flag) continue;
            // A matching pair marks the sublattices where its two constituents differ. If A:B and
            // B:A match, both sublattices are listed. The available array lets each sublattice be
            // listed once, however many pairs point to it.
            for (int s = 1; s <= sublattices; ++s) {
                if (!available[s]) continue;
                if (sub.constituent_sublattice_index(j1, s) == sub.constituent_sublattice_index(j2, s)) continue;
                derived.equivalent_sublattices(p, ++appended) = s;
                available[s] = false;
            }
        }
    }
    // Interchange takes at least two sublattices, all with the same number of constituents.
    if (appended < 2) return;
    const int n = sub.sublattice_constituent_count(p, derived.equivalent_sublattices(p, 1));
    for (int i = 2; i <= appended; ++i) {
        if (sub.sublattice_constituent_count(p, derived.equivalent_sublattices(p, i)) != n) return;
    }
    // Counts constituents that share their row with at least one other; the break counts each of
    // them once.
    int twins = 0;
    for (int j = f; j <= d; ++j) {
        for (int i = f; i <= d; ++i) {
            if (i != j && (nk < 1 || rows_equal(i, j))) {
                ++twins;
                break;
            }
        }
    }
    // Of the n^appended ways to fill the listed sublattices, the n with the same constituent on
    // each have no permuted partner. Two constituents on two sublattices need 4 - 2 = 2 twins, A:B
    // and B:A; on four they need 16 - 2 = 14.
    long needed = 1;
    for (int i = 1; i <= appended; ++i) needed *= n;
    if (twins < needed - n) return;
    derived.equivalent_sublattice_count[p] = appended;
    // The numbers were stored in the order the pairs turned them up; this puts them in ascending
    // order.
    for (int a = 1; a <= appended; ++a) {
        for (int b = a + 1; b <= appended; ++b) {
            if (derived.equivalent_sublattices(p, b) < derived.equivalent_sublattices(p, a)) {
                std::swap(derived.equivalent_sublattices(p, a), derived.equivalent_sublattices(p, b));
            }
        }
    }
}

// Composition sums over absolute values, and the vacancy constituents.
void run_final_pass()
{
    const int nk = component_count();
    for (int j = 1; j <= system_counts.species_count; ++j) {
        double sum = 0.0;
        // Absolute values keep amounts of opposite sign from cancelling: 2 and -1 give a sum of 3,
        // not 1.
        for (int k = 1; k <= nk; ++k) sum += std::fabs(derived_composition_data.model_composition(j, k));
        if (sum > 0.0 && nk >= 1) {
            loaded_system.derived_composition_data.inverse_composition_sum[j] = 1.0 / sum;
            continue;
        }
        loaded_system.derived_composition_data.inverse_composition_sum[j] = 0.0;
        // Only mixture phases keep a vacancy constituent; an empty pure constituent has none.
        const int phase = phase_group_data.constituent_phase[j];
        if (phase >= 1 && phase <= system_counts.mixture_phase_count) {
            // If several constituents of a phase are empty, the last one stays.
            loaded_system.phase_evaluation_flags.vacancy_constituent[phase] = j;
        }
    }
}

}  // namespace

void update_derived_phase_data(DerivedDataChange change)
{
    // After a change of system components the sums and vacancy markers must be those of the new
    // rows, not the ones of the basis before.
    bool final_pass = change == DerivedDataChange::read || change == DerivedDataChange::components;
    // No data-file record names an order constituent or a formula unit: no phase read from a file
    // is tested for disorder by one constituent's fraction, and every phase counts its amounts as
    // the caller does.
    for (int p = 1; p <= kMaxGroups; ++p) {
        loaded_system.phase_table.order_constituent[p] = 0;
        loaded_system.phase_table.formula_unit_mode[p] = 0;
        loaded_system.phase_table.formula_unit_factor[p] = 1.0;
    }
    if (system_counts.mixture_constituent_count >= 1) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            // Cleared here because analyse_sublattices runs for some phases only and can return
            // early; old results would otherwise survive. A change of components keeps both
            // values.
            if (change == DerivedDataChange::read || change == DerivedDataChange::stoichiometry) {
                loaded_system.derived_composition_data.equivalent_sublattice_count[p] = 0;
                loaded_system.phase_evaluation_flags.single_mixed_sublattice_flag[p] = false;
            }
            set_model_compositions(p);
            if ((change == DerivedDataChange::read || change == DerivedDataChange::stoichiometry) && in_sublattice_family(p)) {
                analyse_sublattices(p);
                // The analysis has overwritten the sums with signed ones, so the final pass must
                // follow.
                final_pass = true;
            }
            // Must come after analyse_sublattices, which sets the single-mixed flag read here.
            const bool multi = in_multi_sublattice_class(p) && !model_kind(p).is(ModelFamily::rkmp) &&
                               !phase_evaluation_flags.single_mixed_sublattice_flag[p];
            loaded_system.phase_evaluation_flags.multi_sublattice_flag[p] = multi;
            // Cleared before run_final_pass, which writes a number only where it finds an empty
            // constituent.
            loaded_system.phase_evaluation_flags.vacancy_constituent[p] = 0;
        }
    }
    if (final_pass) run_final_pass();
}

}  // namespace qv
