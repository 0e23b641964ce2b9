// Order/disorder model: G = G_dis(y_avg) + [G_ord(y) - G_ord(y_avg)], y_avg(m) = sum_s a_s y(k, s)
// over the sublattice constituents k averaged into label m. The partner's potentials at y_avg are
// reduced to system-component potentials lambda, which the ordered constituents take per site.
// Source: I. Ansara, N. Dupin, H. L. Lukas, B. Sundman, J. Alloys Compd. 247 (1997) 20-30.
#include "models/order_disorder.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_dispatcher.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "models/solution_model_state.hpp"
#include "models/term_distribution.hpp"
#include "models/model_inputs.hpp"

namespace qv {
namespace {

// Corrects an ordered phase p in steps that must run in order: average its site fractions into one
// value per label, evaluate the partner at that average, then evaluate p itself there. The
// partner's evaluation turns its potentials into component potentials in disorder_potential, and
// the evaluation of p consumes them to correct the potentials p already has. Averages, component
// potentials and saved mole fractions all live in excess_model_work, so the steps of two ordered
// phases must not be interleaved. The comparison routine uses the first two steps alone.
bool label_in_range(int m) { return m >= 0 && m < kDisorderValues; }

int averaging_label(const ModelRecords& rec, int k, int s) { return rec.sublattice_table.sublattice_constituent_code(k, s); }

// Also clears disorder_potential, so component potentials of an earlier phase cannot leak into the
// correction of this one.
void average_site_fractions(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    work.disorder_average.fill(0.0);
    work.disorder_potential.fill(0.0);
    const int ns = rec.sublattice_table.sublattice_count[p];
    if (ns < 1) return;
    const int f = rec.phase_table.first_constituent[p];
    double total = 0.0;
    for (int s = 1; s <= ns; ++s) {
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            const int m = averaging_label(rec, k, s);
            if (!label_in_range(m)) continue;
            // Site numbers weight the sublattices: with 0.5 on each of two sublattices and
            // fractions 0.8 and 0.4 under the same label, that label gets 0.4 + 0.2 = 0.6.
            const double share = rec.sublattice_sites.site_number(p, s) * rec.solution_model_state.site_fraction(k, s);
            work.disorder_average[static_cast<std::size_t>(m)] += share;
            total += share;
        }
    }
    // A total below one, as when slots with an out-of-range label were skipped, is rescaled to
    // one: 0.6 and 0.2 become 0.75 and 0.25. A zero total returns here, before the division.
    if (total == 0.0 || total >= 1.0) return;
    // Each label once, however many sublattices carry it.
    for (double& v : work.disorder_average) v /= total;
}

// The averaged equivalent and site fractions of phase t.
void set_averaged_fractions(const ModelRecords& rec, int p, int t)
{
    auto& eq = rec.solution_model_state.equivalent_fraction;
    auto& y = rec.solution_model_state.site_fraction;
    const auto& v = rec.excess_model_work.disorder_average;
    const int fp = rec.phase_table.first_constituent[p];
    const int ft = rec.phase_table.first_constituent[t];
    const int nst = rec.sublattice_table.sublattice_count[t];
    for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
        for (int k = fp; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            const int m = averaging_label(rec, k, s);
            if (!label_in_range(m)) continue;
            const double value = v[static_cast<std::size_t>(m)];
            if (t == p) {
                eq(k, s) = value;
                continue;
            }
            // In the partner a label is a running number over its sublattices: with cumulative
            // counts 2 and 5, label 2 lands on sublattice 1 and label 4 on sublattice 2. A label
            // beyond the last count falls to the last sublattice.
            int target = nst;
            for (int st = 1; st <= nst; ++st) {
                if (rec.sublattice_table.sublattice_cumulative_count(t, st) >= m) {
                    target = st;
                    break;
                }
            }
            if (target < 1) continue;
            eq(m + rec.sublattice_bounds.sublattice_slot_base(t, target), target) = value;
        }
    }
    for (int s = 1; s <= nst; ++s) {
        if (rec.sublattice_bounds.sublattice_last_slot(t, s) == ft) eq(ft, s) = 1.0;
    }
    for (int s = 1; s <= nst; ++s) {
        const int last = rec.sublattice_bounds.sublattice_last_slot(t, s);
        double sum = 0.0;
        for (int k = ft; k <= last; ++k) sum += eq(k, s);
        // An empty sublattice keeps a factor of zero, which avoids a division by zero.
        if (sum > 0.0) sum = 1.0 / sum;
        for (int k = ft; k <= last; ++k) y(k, s) = eq(k, s) * sum;
    }
}

// Ideal mixing part of the potential of constituent j. Zero fractions are left out because their
// logarithm is infinite.
double configurational(const ModelRecords& rec, int t, int j)
{
    double sum = 0.0;
    for (int s = 1; s <= rec.sublattice_table.sublattice_count[t]; ++s) {
        const double ys = rec.solution_model_state.site_fraction(rec.sublattice_bounds.constituent_sublattice_slot(j, s), s);
        if (ys > 0.0) sum += rec.sublattice_sites.site_number(t, s) * std::log(ys);
    }
    return sum;
}

void correct_ordered(const ModelRecords& rec, const ModelInputs& in, int t)
{
    auto& mu = in.potential;
    const auto& work = rec.excess_model_work;
    for (int j = rec.phase_table.first_constituent[t]; j <= rec.phase_table.last_constituent[t]; ++j) {
        if (!rec.constituent_status.ordinary_constituent[j]) continue;
        // Potential at the real composition minus the one at the average. The sum saved_partials +
        // mu holds no ideal mixing term, so the loop below has to supply it along with the
        // partner's share.
        double ordering = work.saved_partial_gibbs[j] - (work.saved_partials[j] + mu[j]);
        for (int s = 1; s <= rec.sublattice_table.sublattice_count[t]; ++s) {
            const int c = rec.sublattice_table.constituent_sublattice_index(j, s);
            const int last = rec.sublattice_bounds.sublattice_last_slot(t, s);
            double term = 0.0;
            if (c >= 1 && last + c <= kMaxSublatticeConstituents) {
                const int component = rec.sublattice_table.sublattice_constituent_code(last + c, s);
                if (component >= 1 && component <= kDisorderValues) term = work.disorder_potential[component];
            }
            const double ys = rec.solution_model_state.site_fraction(rec.sublattice_bounds.constituent_sublattice_slot(j, s), s);
            // The site fractions are the averaged ones here, so this removes the ideal part at the
            // average.
            if (ys > 0.0) term -= std::log(ys);
            ordering += rec.sublattice_sites.site_number(t, s) * term;
        }
        mu[j] = ordering;
    }
}

// The component potentials that reproduce the partner's potentials at the averaged composition.
void partner_potentials(const ModelRecords& rec, const ModelInputs& in, int t)
{
    auto& mu = in.potential;
    auto& work = rec.excess_model_work;
    auto& lin = work.partner_system;
    const int n = rec.system_counts.component_count;
    int rows = 0;
    for (int j = rec.phase_table.first_constituent[t]; j <= rec.phase_table.last_constituent[t]; ++j) {
        if (rec.constituent_status.ordinary_constituent[j] && rows < kSolverRows) {
            ++rows;
            // This must read mu before the saved potential is put back below; the ideal part is
            // added to complete the partner's potential.
            lin.b(rows) = work.saved_partials[j] + mu[j] + configurational(rec, t, j);
            for (int k = 1; k <= n; ++k) lin.a(rows, k) = rec.phase_model_extras.partner_composition(j, k);
        }
        mu[j] = work.saved_partial_gibbs[j];
    }
    if (n < 1) return;
    solve_linear_system(lin, 1, rows, n);
    for (int k = 1; k <= n && k <= kDisorderValues; ++k) work.disorder_potential[k] = lin.solution[k];
}

}  // namespace

void compute_order_disorder_contribution(const ModelRecords& rec, const ModelInputs& in, OrderStep mode, int p, int t)
{
    if (mode == kOrderAverageSites) {
        average_site_fractions(rec, p);
        return;
    }
    auto& work = rec.excess_model_work;
    auto& x = in.fraction;
    const int ft = rec.phase_table.first_constituent[t];
    const int bt = rec.phase_table.last_constituent[t];
    set_averaged_fractions(rec, p, t);
    // Saved first because compute_site_fractions rewrites the mole fractions of t from the
    // averaged site fractions. After kOrderSetAverage the caller has to put them back, as
    // compare_ordered_disordered does.
    for (int j = ft; j <= bt; ++j) work.saved_mole_fraction[j] = x[j];
    compute_site_fractions(rec, in.fraction, t, kSiteFractionsFinish);
    if (mode == kOrderSetAverage) return;

    const bool magnetic = is_magnetic_phase(rec.phase_table, t);
    // Kept across the evaluation at the average, so that t ends with the values of its real
    // composition.
    const double saved_tc = magnetic ? in.curie_temperature[t] : 0.0;
    const double saved_moment = magnetic ? in.magnetic_moment[t] : 0.0;
    for (int j = ft; j <= bt; ++j) work.saved_partial_gibbs[j] = in.potential[j];
    // Both phases were checked as built before the ordered phase was evaluated.
    (void)compute_excess_gibbs_energy(rec, in, t, kEvalIteration);
    for (int j = ft; j <= bt; ++j) work.saved_partials[j] = in.potential[j];
    add_term_to_partials(rec, in, t, PartialTerm::reference_surface);
    // The correction of p reads disorder_potential, so the call for the partner must come before
    // the one with t equal to p.
    if (t == p) {
        correct_ordered(rec, in, t);
    } else {
        partner_potentials(rec, in, t);
    }
    for (int j = ft; j <= bt; ++j) x[j] = work.saved_mole_fraction[j];
    if (magnetic) {
        in.curie_temperature[t] = saved_tc;
        in.magnetic_moment[t] = saved_moment;
    }
}

void compare_ordered_disordered(const ModelRecords& rec, const ModelInputs& in, int a, int b, double tolerance)
{
    const int ordered = model_kind(rec.phase_table, b).is(ModelFamily::subo) ? b : a;
    const int partner = ordered == b ? a : b;
    compute_order_disorder_contribution(rec, in, kOrderAverageSites, ordered, partner);
    compute_order_disorder_contribution(rec, in, kOrderSetAverage, ordered, partner);
    auto& x = in.fraction;
    const auto& saved = rec.excess_model_work.saved_mole_fraction;
    bool agree = true;
    for (int j = rec.phase_table.first_constituent[partner]; j <= rec.phase_table.last_constituent[partner]; ++j) {
        const double now = x[j];
        const double before = saved[j];
        const bool close = std::fabs(now - before) < tolerance;
        // Closeness is not enough: with a tolerance of 1e-6, fractions 0 and 1e-9 are close yet
        // disagree, because one side lacks the constituent. Against an exact zero, a value below
        // 1e-15 still counts as absent.
        const bool present = (now > 0.0 && before > 0.0) || (now == 0.0 && before < 1e-15) ||
                             (before == 0.0 && now < 1e-15);
        if (!(close && present)) {
            agree = false;
            break;
        }
    }
    rec.shared_answer.flag = agree;
    // The set-average step left the averaged composition in x, so the restore covers the whole
    // partner even after an early break.
    for (int j = rec.phase_table.first_constituent[partner]; j <= rec.phase_table.last_constituent[partner]; ++j) {
        x[j] = saved[j];
    }
}

}  // namespace qv
