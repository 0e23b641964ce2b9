// Compound-energy excess terms on site fractions y(c, s):
//   binary on one sublattice  L y1 y2 sum_k L_k (y1 - y2)^k times the occupations of the others,
//   ternary (Muggianu), reciprocal and quaternary products, species-pair series across sublattices,
//   and the component terms a_s y(c, s) V, V = sum_k L_k N_k / N, of SUBS/SUBE phases.
// Source: M. Hillert, J. Alloys Compd. 320 (2001) 161-176 (compound energy formalism).
#include "models/sublattice.hpp"

#include <cstdint>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/redlich_kister.hpp"
#include "models/solution_model_state.hpp"

namespace qv {
namespace {

constexpr double kNegligible = 1e-75;

double& derivative(const ModelRecords& rec, int slot, int s) { return rec.solution_model_state.excess_site_derivative(slot, s); }

using SiteFractions = OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices>;
using SiteSlots = OneBased2<std::int32_t, kMaxConstituents, kMaxSublattices>;

// Product of the site fractions of constituent j's members, leaving out sublattice `skip`.
double member_product(const SiteFractions& y, const SiteSlots& slot, int j, int ns, int skip)
{
    double product = 1.0;
    for (int s = 1; s <= ns; ++s) {
        if (s != skip) product *= y(slot(j, s), s);
    }
    return product;
}

// N_k = sum_j x_j n_jk over the components, with x_j the product of its members' site fractions,
// so that the component terms are functions of the site fractions like every other term.
void component_sums(const ModelRecords& rec, int p)
{
    auto& sums = rec.excess_model_work.saved_partials;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const auto& composition = rec.derived_composition_data.model_composition;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int ns = rec.sublattice_table.sublattice_count[p];
    const int components = rec.system_counts.component_count;
    for (int k = 1; k <= components; ++k) sums[k] = 0.0;
    for (int j = f; j <= d; ++j) {
        const double x = member_product(y, slot, j, ns, 0);
        for (int k = 1; k <= components; ++k) sums[k] += x * composition(j, k);
    }
}

// Component term of member c on sublattice s: G = a_s y(c, s) V, V = sum_k L_k X_k,
// X_k = N_k / (N_1 + .. + N_m). The potentials are its derivatives: a_s V for the constituents
// that hold the member, and a_s y(c, s) times the change of V with the composition for all.
void component_term(const ModelRecords& rec, int p, int q)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const int m = data.parameter_constituents(q, 2);
    if (!(m > 0) || m > rec.system_counts.component_count) return;
    double total = 0.0;
    for (int k = 1; k <= m; ++k) total += work.saved_partials[k];
    if (total == 0.0) return;
    const auto& value = rec.excess_parameter_values.value;
    const auto& composition = rec.derived_composition_data.model_composition;
    auto& dy = rec.solution_model_state.excess_site_derivative;
    const auto& site_fraction = rec.solution_model_state.site_fraction;
    double v = 0.0;
    for (int k = 1; k <= m; ++k) {
        work.fraction_copy[k] = work.saved_partials[k] / total;
        v += value[q + k - 1] * work.fraction_copy[k];
    }
    const int s = rec.parameter_index_tables.parameter_sublattice(q, 1);
    const int c = rec.parameter_index_tables.parameter_slot(q, 1);
    const double a = rec.sublattice_sites.site_number(p, s);
    const double y = site_fraction(c, s);
    dy(c, s) += a * v;
    work.phase_excess += a * y * v;
    if (y == 0.0) return;
    const int ns = rec.sublattice_table.sublattice_count[p];
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    for (int j = f; j <= d; ++j) {
        // dV/dN_k = (L_k - V) / total, and N_k moves with x_j n_jk.
        double w = 0.0;
        for (int k = 1; k <= m; ++k) w += (value[q + k - 1] - v) * composition(j, k);
        if (w == 0.0) continue;
        w *= a * y / total;
        for (int t = 1; t <= ns; ++t) dy(slot(j, t), t) += w * member_product(site_fraction, slot, j, ns, t);
    }
}

// Interactions with kind below 1: series on one sublattice, products across two, species pairs.
void simple_term(const ModelRecords& rec, int p, int q, int n, int kind)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const auto& y = rec.solution_model_state.site_fraction;
    const double l = rec.excess_parameter_values.value[q];
    if (data.parameter_constituents(q, 1) <= 0) {
        work.term_value = l;
        work.first_species_label = data.parameter_constituents(q, 1);
        work.second_species_label = data.parameter_constituents(q, 2);
        add_species_pair_series(rec, p, kPairSeriesAlone);
        return;
    }
    const int s1 = index.parameter_sublattice(q, 1);
    const int c1 = index.parameter_slot(q, 1);
    const int c2 = index.parameter_slot(q, 2);
    work.first_sublattice = s1;
    const double y1 = y(c1, s1);
    if (kind < 0 || n == 3) {
        const int s2 = index.parameter_sublattice(q, 2);
        work.second_sublattice = s2;
        const double y2 = y(c2, s2);
        work.term_factor = y1 * y2;
        work.term_value = l;
        if (n == 3) {
            const int c3 = index.parameter_slot(q, 3);
            derivative(rec, c3, s1) += l * y1 * y2;
            work.term_value = l * y(c3, s1);
        } else if (data.parameter_constituents(q, 3) > 1) {
            work.first_species_label = rec.sublattice_table.sublattice_constituent_code(c1, s1);
            work.second_species_label = rec.sublattice_table.sublattice_constituent_code(c2, s2);
            add_species_pair_series(rec, p, kPairSeriesInProduct);
        }
        derivative(rec, c1, s1) += y2 * work.term_value;
        derivative(rec, c2, s2) += y1 * work.term_value;
        work.phase_excess += y1 * y2 * work.term_value;
        return;
    }
    const double y2 = y(c2, s1);
    sum_redlich_kister_series(rec, y1, y2, &rec.excess_parameter_values.value[q], data.parameter_constituents(q, 3));
    derivative(rec, c1, s1) += work.term_derivative_first;
    derivative(rec, c2, s1) += work.term_derivative_second;
    work.phase_excess += work.term_value;
}

// Compound-energy interactions, kind 1 or more: the term's own form times the occupations of
// the other sublattices (positions o..n).
void compound_term(const ModelRecords& rec, int q, int n, int kind)
{
    auto& work = rec.excess_model_work;
    const auto& index = rec.parameter_index_tables;
    const auto& y = rec.solution_model_state.site_fraction;
    if (n < 1 || n > kTermPositions) return;
    for (int m = 1; m <= n; ++m) {
        work.term_fractions[m] = y(index.parameter_slot(q, m), index.parameter_sublattice(q, m));
        if (work.term_fractions[m] == 0.0) return;
    }
    const int o = kind == 6 ? 5 : kind;
    double factor = 1.0;
    for (int m = o; m <= n; ++m) factor *= work.term_fractions[m];
    if (factor < kNegligible) return;
    work.term_factor = factor;
    auto slot = [&](int m) { return index.parameter_slot(q, m); };
    auto sub = [&](int m) { return index.parameter_sublattice(q, m); };
    work.first_sublattice = sub(1);
    const double* l = &rec.excess_parameter_values.value[q];
    const double y1 = work.term_fractions[1];
    const double y2 = work.term_fractions[2];
    if (kind == 3) {
        sum_redlich_kister_series(rec, y1, y2, l, work.term_count);
        derivative(rec, slot(1), sub(1)) += work.term_derivative_first * factor;
        derivative(rec, slot(2), sub(1)) += work.term_derivative_second * factor;
    } else if (kind == 4) {
        add_ternary_term(rec, slot(1), slot(2), slot(3), y1, y2, work.term_fractions[3], l, kTernaryTermOnly,
                         DerivativeTable::site);
    } else if (kind == 5) {
        work.second_sublattice = sub(3);
        add_reciprocal_term(rec, slot(1), slot(2), slot(3), slot(4), l, DerivativeTable::site);
    } else {
        add_quaternary_term(rec, slot(1), slot(2), slot(3), slot(4), l, DerivativeTable::site);
    }
    auto& dy = rec.solution_model_state.excess_site_derivative;
    for (int m = o; m <= n; ++m) {
        double others = 1.0;
        for (int k = o; k <= n; ++k) {
            if (k != m) others *= work.term_fractions[k];
        }
        dy(slot(m), sub(m)) += work.term_value * others;
    }
    work.phase_excess += work.term_value * factor;
}

}  // namespace

bool has_component_terms(const ModelRecords& rec, int p)
{
    return model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) || model_kind(rec.phase_table, p).is(ModelFamily::sube);
}

void run_sublattice_loop(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    if (has_component_terms(rec, p)) component_sums(rec, p);
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p];) {
        const int terms = rec.parameter_index_tables.parameter_term_count[q];
        const int next = q + (terms >= 1 ? terms : 1);
        const int n = data.parameter_type_code[q] % 100;
        const int kind = rec.parameter_index_tables.parameter_kind[q];
        work.current_parameter = q;
        work.term_count = terms;
        if (kind < 1 && n == 1) {
            component_term(rec, p, q);
        } else if (kind < 1) {
            simple_term(rec, p, q, n, kind);
        } else {
            compound_term(rec, q, n, kind);
        }
        q = next;
    }
}

}  // namespace qv
