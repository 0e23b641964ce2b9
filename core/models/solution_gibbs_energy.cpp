// Solution-phase Gibbs energy: mu_j / RT = g_j + ideal mixing + partial excess, with the
// additional constituents of a phase treated as ideal solutes:
//   constituent models:  mu_j = g_j + ln x_j + mu_ex_j
//   compound energy:     mu_j = reference surface + sum_s a_s ln y(c_s(j), s) + mu_ex_j
#include "models/solution_gibbs_energy.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_dispatcher.hpp"
#include "models/excess_model_work.hpp"
#include "models/composition_range_terms.hpp"
#include "models/ionic_liquid.hpp"
#include "models/model_records.hpp"
#include "models/order_disorder.hpp"
#include "models/quadruplet_liquid.hpp"
#include "models/solution_model_state.hpp"
#include "models/term_distribution.hpp"
#include "models/model_inputs.hpp"

namespace qv {
namespace {

// Evaluates one mixture phase at a time, turning mole fractions and standard potentials into
// potentials in units of RT. The entry point first sets aside the additional constituents, then
// sends the phase down one of three paths: quadruplet, plain constituent or sublattice. Afterwards
// it puts the additional constituents back and may refresh the constituent amounts. The paths
// share the fraction records reached through the bundle, so site fractions must be current before
// the excess terms or the logarithms read them. Fractions may be rescaled or re-projected in place
// along the way, which makes the order of the steps part of the result.
constexpr double kNegligible = 1e-75;


// A remembered site number of the ionic liquid; 0 means none was applied yet, that is 1.
double applied_q(double q) { return q > 0.0 ? q : 1.0; }

// Constituent j of ionic liquid p pairs its cation with the anion-sublattice vacancy.
bool is_vacancy_constituent(const ModelRecords& rec, int p, int j)
{
    // The marker must be positive before the comparison, so that a phase without a vacancy, marker
    // 0, cannot match a constituent whose sublattice index is also 0.
    return rec.sublattice_table.ionic_marker[p] > 0 &&
           rec.sublattice_table.constituent_sublattice_index(j, 2) == rec.sublattice_table.ionic_marker[p];
}

// Site numbers of the ionic liquid: Q = sum of cation charges, P = sum of anion charges, the
// vacancy counting with charge Q; each constituent holds as many cations as its anion's charge
// and as many anions as its cation's charge. A vacancy end member thus holds Q cations, so its
// entries in the minimiser's component rows and its standard Gibbs energy follow Q.
void set_ionic_site_numbers(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& t = rec.sublattice_sites;
    auto& w = rec.solution_model_state.work_fraction;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int last1 = rec.sublattice_bounds.sublattice_last_slot(p, 1);
    const int last2 = rec.sublattice_bounds.sublattice_last_slot(p, 2);
    const int v = rec.sublattice_table.ionic_marker[p];
    const int kv = rec.sublattice_bounds.ionic_marker_slot[p];
    double q = 0.0;
    if (holds_cations_only(rec, p)) {
        // A liquid of cations alone: one site each, as a metal.
        q = 1.0;
        // A slot below 1 means the vacancy has no entry, and the one-based table must not be
        // written there.
        if (kv >= 1) t.sublattice_charge(kv, 2) = 1.0;
    } else {
        // Charge-weighted mean over the cations: site fractions 0.25 and 0.75 with charges 2 and 3
        // give Q = 2.75. The vacancy's charge is stored right after, because the sum for P below
        // reads it.
        for (int k = f; k <= last1; ++k) q += y(k, 1) * t.sublattice_charge(k, 1);
        if (v > 0 && kv >= 1) t.sublattice_charge(kv, 2) = q;
    }
    // The numbers go in crosswise: Q, from the cations, is the site number of sublattice 2, and P,
    // from the anions, that of sublattice 1.
    t.site_number(p, 2) = q;
    double pp = 0.0;
    for (int k = f; k <= last2; ++k) pp += y(k, 2) * t.sublattice_charge(k, 2);
    t.site_number(p, 1) = pp;
    for (int j = f; j <= d; ++j) {
        t.constituent_coordination(j, 1) = t.sublattice_charge(slot(j, 2), 2);
        t.constituent_coordination(j, 2) = t.sublattice_charge(slot(j, 1), 1);
        // For model constituents column 1 holds cations per P and column 2 anions per Q;
        // sublattice_phase reads column 1 in its vacancy term. Additional constituents use the
        // same record above last_model_constituent, so the two uses do not overlap.
        w(j, 1) = pp > 0.0 ? t.constituent_coordination(j, 1) / pp : 0.0;
        w(j, 2) = q > 0.0 ? t.constituent_coordination(j, 2) / q : 0.0;
    }
    if (!(v > 0 && q > 0.0)) return;
    auto& g = in.standard_potential;
    // Only the ratio to the Q already contained in the arrays is applied, so repeated evaluations
    // do not compound. With 2 applied before and 2.5 now the factor is 1.25; with nothing applied,
    // stored as 0, it is 2.5. Both ratios must be formed before the remembered numbers are
    // overwritten, and rows and Gibbs energies each keep their own number.
    const double row_scale = q / applied_q(in.row_site_number[p]);
    const double gibbs_scale = q / applied_q(in.gibbs_site_number[p]);
    in.row_site_number[p] = q;
    in.gibbs_site_number[p] = q;
    const int rows = in.row_count < kMaxComponents ? in.row_count : kMaxComponents;
    for (int j = f; j <= d; ++j) {
        if (!is_vacancy_constituent(rec, p, j)) continue;
        for (int r = 1; r <= rows; ++r) in.row_stoichiometry(r, j) *= row_scale;
        g[j] *= gibbs_scale;
    }
}

// From the iteration mode on, a " QUAS " phase carries its pairs as constituents of their own.
bool pair_constituents(const ModelRecords& rec, int p, EvalMode mode)
{
    return model_kind(rec.phase_table, p).is_plain(ModelFamily::quas) && mode >= kEvalIteration;
}

// What the share scaling did, for the end of the evaluation to undo.
struct ModelShare {
    double t = 1.0;      // share of the model constituents
    double scale = 0.0;  // the sum the mole fractions were divided by, 0 when untouched
};

// Weighs each model constituent by the factor that put_back_additional later applies to ln t, so
// the two branch lists must stay in step. The additional fractions are saved and zeroed, and the
// rest is scaled to sum to 1, so that the model sees only its own constituents. The returned share
// is needed to undo the scaling.
ModelShare take_out_additional(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    auto& y_model = rec.excess_model_work.fraction_copy;
    auto& x = in.fraction;
    auto& w = rec.solution_model_state.work_fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int b = rec.phase_table.last_constituent[p];
    const int c = rec.phase_table.last_gibbs_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const double h = rec.sublattice_table.site_total_inverse[p];
    const bool per_site = rec.phase_attributes.excess_storage[p] == ExcessStorage::sublattice;
    if (!per_site && rec.phase_attributes.quadruplet_phase[p]) {
        // The pairs' fractions from the site fractions, scaled to the phase's pair units.
        update_site_fractions(rec, x, p);
        OneBased<double, kMaxSlots> pairs{};
        double r = 0.0;
        normalise_phase_fractions(rec, p, pairs, x, r);
        for (int j = f; j <= d; ++j) y_model[j] = pairs[j] * r;
    }
    for (int j = f; j <= d; ++j) {
        if (!per_site && rec.phase_attributes.quadruplet_phase[p]) {
            continue;
        } else if (per_site) {
            // A per-site phase counts its constituents by moles of sites, hence the same factor h
            // here and on ln t in put_back_additional.
            y_model[j] = x[j] * h;
        } else if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
            // A vacancy end member counts Q times, using the Q its component rows currently
            // contain, not one computed from the present fractions.
            y_model[j] = is_vacancy_constituent(rec, p, j) ? x[j] * applied_q(in.row_site_number[p]) : x[j];
        } else if (model_kind(rec.phase_table, p).is(ModelFamily::qusl)) {
            y_model[j] = x[j] / rec.species_table.charge[j];
        } else {
            y_model[j] = x[j];
        }
    }
    if (pair_constituents(rec, p, mode)) {
        // The end members' amounts per pair: their like pairs, half of each unlike pair, per q.
        OneBased<double, kMaxSlots> y{};
        for (int j = f; j <= d; ++j) y[j] = y_model[j];
        split_pair_fractions(rec, kPairHalvesPerEquivalent, p, x, y);
        for (int j = f; j <= d; ++j) y_model[j] = y[j];
    }
    double s1 = 0.0;
    // Example with unit weights: model fractions 0.6 and 0.3 and one additional of 0.1 give s1 =
    // 0.9 and a total of 1, so t = 0.9. The model fractions become 0.667 and 0.333, with 0.9 kept
    // as the scale.
    for (int j = f; j <= d; ++j) s1 += y_model[j];
    double s = s1;
    for (int j = d + 1; j <= c; ++j) {
        y_model[j] = x[j];
        x[j] = 0.0;
        s += y_model[j];
    }
    // From here s is the reciprocal of the total; an empty phase keeps 0, which makes t zero and
    // skips the scaling.
    if (s > 0.0) s = 1.0 / s;
    // The saved fractions go into work_fraction because fraction_copy is scratch space: the
    // component terms of the sublattice loop overwrite it during the excess evaluation.
    for (int j = d + 1; j <= c; ++j) {
        w(j, 1) = y_model[j] * s;
        w(j, 2) = y_model[j];
    }
    ModelShare share;
    share.t = s * s1;
    // A share of 1 means no additional constituent is present and 0 that no model constituent is;
    // in both cases the fractions stay unscaled and scale stays 0. put_back_additional repeats
    // this test, which also keeps ln 0 out.
    if (share.t > 0.0 && share.t < 1.0) {
        double sum = 0.0;
        // The sum runs to the last constituent, so pairs or quadruplets stored beyond the Gibbs
        // constituents are scaled as well. The additional ones are already zero here.
        for (int j = f; j <= b; ++j) sum += x[j];
        if (sum != 0.0) {
            for (int j = f; j <= b; ++j) x[j] /= sum;
            share.scale = sum;
        }
    }
    return share;
}

// The share term ln t of the model constituents of a quadruplet phase: per pair unit for the
// pairs, through the first coordination numbers of their pairs for the quadruplets.
void add_quadruplet_share(const ModelRecords& rec, const ModelInputs& in, int p, double l)
{
    auto& mu = in.potential;
    const auto& t = rec.quasichemical_pair_table;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int e = t.last_binary_quadruplet[p];
    for (int j = f; j <= d; ++j) mu[j] += l / rec.species_table.charge[j];
    for (int j = rec.phase_table.last_gibbs_constituent[p] + 1; j <= rec.phase_table.last_constituent[p]; ++j) {
        // A first member slot of 0 marks an entry that holds no quadruplet, and its pair indices
        // must not be followed.
        if (t.quadruplet_member_slot(j, 1) == 0) continue;
        if (j <= e) {
            // Up to last_binary_quadruplet only pair positions 1 and 3 are used, each with full
            // weight; beyond it all four positions count with weight one half.
            mu[j] += l / t.coordination_number(t.quadruplet_pair(j, 1), 1) + l / t.coordination_number(t.quadruplet_pair(j, 3), 1);
            continue;
        }
        double sum = 0.0;
        for (int m = 1; m <= 4; ++m) {
            const int k = t.quadruplet_pair(j, m);
            // Pair numbers outside the model constituents add nothing, which also keeps them from
            // indexing the coordination tables.
            if (k >= f && k <= d)
                sum += 1.0 / (rec.sublattice_sites.constituent_coordination(k, 1) * t.coordination_number(k, 1));
        }
        mu[j] += 0.5 * l * sum;
    }
}

// Adds the share term to the model constituents, restores the fraction scale and then gives the
// additional constituents their ideal potentials. It relies on work_fraction still holding what
// take_out_additional saved.
void put_back_additional(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode, const ModelShare& share)
{
    auto& x = in.fraction;
    auto& mu = in.potential;
    const auto& g = in.standard_potential;
    const auto& w = rec.solution_model_state.work_fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int b = rec.phase_table.last_constituent[p];
    const int c = rec.phase_table.last_gibbs_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    if (share.t > 0.0 && share.t < 1.0) {
        const double l = std::log(share.t);
        const double h = rec.sublattice_table.site_total_inverse[p];
        if (rec.phase_attributes.excess_storage[p] != ExcessStorage::sublattice && rec.phase_attributes.quadruplet_phase[p]) {
            add_quadruplet_share(rec, in, p, l);
        }
        for (int j = f; j <= d; ++j) {
            if (rec.phase_attributes.excess_storage[p] != ExcessStorage::sublattice && rec.phase_attributes.quadruplet_phase[p]) {
                // The quadruplet phase got its whole share term from add_quadruplet_share, so
                // nothing may be added a second time.
                break;
            } else if (rec.phase_attributes.excess_storage[p] == ExcessStorage::sublattice) {
                mu[j] += h * l;
            } else if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
                mu[j] += is_vacancy_constituent(rec, p, j) ? applied_q(in.row_site_number[p]) * l : l;
            } else if (model_kind(rec.phase_table, p).is(ModelFamily::qusl) || pair_constituents(rec, p, mode)) {
                mu[j] += l / rec.species_table.charge[j];
            } else {
                mu[j] += l;
            }
        }
        // Pair constituents follow the Gibbs constituents in the order of this double loop: with f
        // = 1, d = 3 and c = 4 the pairs (1,2), (1,3) and (2,3) are constituents 5, 6 and 7. The
        // bound b stops the walk when fewer are stored.
        if (pair_constituents(rec, p, mode)) {
            // Each pair constituent holds half of each of its two end members.
            int pair = c;
            for (int i = f; i < d; ++i) {
                for (int k = i + 1; k <= d && pair < b; ++k) {
                    ++pair;
                    mu[pair] += 0.5 * (l / rec.species_table.charge[i] + l / rec.species_table.charge[k]);
                }
            }
        }
        // The scale must be undone before the saved fractions return below; in the other order the
        // additional fractions, which were never divided, would be multiplied too.
        if (share.scale != 0.0) {
            for (int j = f; j <= b; ++j) x[j] *= share.scale;
        }
    }
    for (int j = d + 1; j <= c; ++j) {
        // Assigned, not added, so whatever the model evaluation left for these constituents is
        // dropped. A fraction of zero gets no logarithm and keeps a finite potential.
        mu[j] = g[j];
        if (is_aqueous_phase(rec.phase_table, p) && rec.reference_state_data.molality_factor[p] > 0.0) {
            mu[j] += std::log(rec.reference_state_data.molality_factor[p]);
        }
        if (w(j, 1) > 0.0) mu[j] += std::log(w(j, 1));
        x[j] = w(j, 2);
    }
}

// Starts from the partial excess values left in the potentials, adds the standard values up to the
// last constituent, pairs included, and then ln x for the model constituents alone.
void constituent_phase(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    auto& mu = in.potential;
    const auto& x = in.fraction;
    const auto& g = in.standard_potential;
    const int f = rec.phase_table.first_constituent[p];
    (void)compute_excess_gibbs_energy(rec, in, p, mode);
    for (int j = f; j <= rec.phase_table.last_constituent[p]; ++j) mu[j] += g[j];
    // These three families get no ln x here; adding it would put a plain ideal mixing term on top
    // of what their excess evaluation returned.
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::gaye) ||
        model_kind(rec.phase_table, p).is_plain(ModelFamily::quas) || model_kind(rec.phase_table, p).is_plain(ModelFamily::qsol))
        return;
    for (int j = f; j <= rec.phase_table.last_model_constituent[p]; ++j) {
        if (x[j] > 0.0) mu[j] += std::log(x[j]);
    }
}

// Builds the potentials in a fixed order: site fractions, then for the ionic liquid the site
// numbers derived from them, then excess, reference surface and finally the mixing term of the
// family. Each mixing branch skips fractions that are zero, so absent species contribute no
// infinite logarithm.
void sublattice_phase(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    auto& mu = in.potential;
    auto& saved = rec.excess_model_work.saved_partials;
    const auto& x = in.fraction;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    update_site_fractions(rec, in.fraction, p);
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) set_ionic_site_numbers(rec, in, p);
    (void)compute_excess_gibbs_energy(rec, in, p, mode);
    // The excess part is parked while the reference surface is formed in the same potentials. The
    // copy can be taken only after the excess evaluation, since the sublattice loop uses
    // saved_partials for its component sums.
    for (int j = f; j <= d; ++j) saved[j] = mu[j];
    add_term_to_partials(rec, in, p, PartialTerm::reference_surface);
    for (int j = f; j <= d; ++j) mu[j] += saved[j];

    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) || held_by_sublattice(rec.phase_attributes.excess_storage[p])) {
        const int ns = rec.sublattice_table.sublattice_count[p];
        for (int j = f; j <= d; ++j) {
            for (int s = 1; s <= ns; ++s) {
                const double ys = y(slot(j, s), s);
                // With 1 and 3 sites and site fractions 0.5 and 0.2 for its members, a constituent
                // receives ln 0.5 + 3 ln 0.2 = -5.52.
                if (ys > 0.0) mu[j] += rec.sublattice_sites.site_number(p, s) * std::log(ys);
            }
        }
        if (model_kind(rec.phase_table, p).is(ModelFamily::subo)) {
            // The partner index can be used unchecked: solution_model_built has already refused a
            // partner that is out of range, equal to p or itself of this family. The averaging
            // call has to stay ahead of the two evaluations.
            const int r = rec.phase_copy_table.order_partner[p];
            compute_order_disorder_contribution(rec, in, kOrderAverageSites, p, r);
            compute_order_disorder_contribution(rec, in, kOrderEvaluateAverage, p, r);
            compute_order_disorder_contribution(rec, in, kOrderEvaluateAverage, p, p);
        }
        return;
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subp) ||
        model_kind(rec.phase_table, p).is_plain(ModelFamily::subk)) {
        for (int j = f; j <= d; ++j) {
            if (x[j] > 0.0) mu[j] += std::log(x[j]);
        }
        return;
    }
    // Two-sublattice models with coordination numbers a(j), b(j).
    for (int j = f; j <= d; ++j) {
        if (!(x[j] > 0.0)) continue;
        const double y1 = y(slot(j, 1), 1);
        const double y2 = y(slot(j, 2), 2);
        if (y1 > 0.0) mu[j] += rec.sublattice_sites.constituent_coordination(j, 1) * std::log(y1);
        if (y2 > 0.0) mu[j] += rec.sublattice_sites.constituent_coordination(j, 2) * std::log(y2);
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi) && rec.sublattice_table.ionic_marker[p] > 0) {
        // The vacancy's share of sublattice 2 changes with Q, which every cation moves.
        const int kv = rec.sublattice_bounds.ionic_marker_slot[p];
        const double yv = kv >= 1 ? y(kv, 2) : 0.0;
        if (yv > 0.0) {
            const double q = rec.sublattice_sites.site_number(p, 2);
            const double yv_ln_yv = yv * std::log(yv);
            const auto& w = rec.solution_model_state.work_fraction;
            for (int j = f; j <= d; ++j) {
                // Constituents whose cation charge equals Q get nothing. With Q = 2.5, half the
                // anion sites vacant and the rest of charge 2, P is 2.25; a constituent of cation
                // charge 2 and anion charge 2 gets 0.5 * 0.889 * (0.5 ln 0.5) = -0.154.
                mu[j] += (q - rec.sublattice_sites.constituent_coordination(j, 2)) * w(j, 1) * yv_ln_yv;
            }
        }
        return;
    }
    if (rec.phase_attributes.site_constrained_phase[p]) {
        const auto& eq = rec.solution_model_state.equivalent_fraction;
        for (int j = f; j <= d; ++j) {
            const double pp = eq(slot(j, 1), 1) * eq(slot(j, 2), 2);
            // The correction vanishes when the pair fraction equals the product of the equivalent
            // fractions, that is for random pairing. With both equivalent fractions 0.5, x = 0.4
            // and a header value of 2 it is 2 ln(0.4 / 0.25) = 0.94.
            if (x[j] > 0.0 && pp > 0.0) mu[j] += rec.phase_header_data.model_header_value[p] * std::log(x[j] / pp);
        }
    }
}

// The modified quasichemical model in the quadruplet approximation.
void quadruplet_phase(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    // The pair sums and the excess follow the refreshed site fractions, and the configuration part
    // is added last, onto the potentials the excess evaluation has left.
    update_site_fractions(rec, in.fraction, p);
    compute_pair_sums(rec, in, p);
    (void)compute_excess_gibbs_energy(rec, in, p, mode);
    add_quadruplet_configuration(rec, in, p);
}

// Brings the amounts into line with the fractions, which the site-fraction step may have
// re-projected. It runs after the additional constituents are back, so the fractions again refer
// to the whole phase.
void set_sublattice_amounts(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    const double amount = in.phase_amount[p];
    if (!(mode > kEvalIteration) || amount == 0.0) return;
    if (rec.phase_attributes.quadruplet_phase[p] || !model_kind(rec.phase_table, p).in(ModelGroup::sub) ||
        model_kind(rec.phase_table, p).is_plain(ModelFamily::subp) ||
        model_kind(rec.phase_table, p).is_plain(ModelFamily::subk)) {
        return;
    }
    for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_constituent[p]; ++j) {
        // An amount of zero stays zero even if the re-projection gave that constituent a positive
        // fraction.
        if (in.amount[j] > 0.0) {
            in.amount[j] = amount * in.fraction[j];
        }
    }
}

}  // namespace

// The recursion goes one level deep at most, because a partner of the order-disorder family is
// refused before the nested call.
bool solution_model_built(const ModelRecords& rec, int p)
{
    if (!excess_model_built(rec, p)) return false;
    if (model_kind(rec.phase_table, p).is(ModelFamily::subo)) {
        const int r = rec.phase_copy_table.order_partner[p];
        if (!(r >= 1 && r <= rec.system_counts.mixture_phase_count) || r == p) return false;
        if (model_kind(rec.phase_table, r).is(ModelFamily::subo) || !solution_model_built(rec, r)) return false;
    }
    return true;
}

ModelStatus compute_solution_gibbs_energy(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    ++rec.solution_evaluations;
    // The check comes before any fraction is touched, but after the counter, so refused calls are
    // counted too.
    if (!solution_model_built(rec, p)) return ModelStatus::model_not_built;
    const bool additional = rec.phase_table.last_model_constituent[p] < rec.phase_table.last_gibbs_constituent[p];
    ModelShare share;
    if (additional) share = take_out_additional(rec, in, p, mode);
    if (rec.phase_attributes.quadruplet_phase[p]) {
        quadruplet_phase(rec, in, p, mode);
    } else if (!rec.phase_attributes.sublattice_phase[p]) {
        constituent_phase(rec, in, p, mode);
    } else {
        sublattice_phase(rec, in, p, mode);
    }
    if (additional) put_back_additional(rec, in, p, mode, share);
    set_sublattice_amounts(rec, in, p, mode);
    return ModelStatus::ok;
}

// Chooses how the raw sums are formed before the common finishing step. Coordination-weighted
// phases are cleared and summed here, quadruplet phases are only cleared because the finishing
// step does their counting, and the others accumulate plain mole fractions.
void update_site_fractions(const ModelRecords& rec, OneBased<double, kMaxSlots>& x, int p)
{
    const auto& a = rec.phase_attributes;
    if (a.site_constrained_phase[p] || a.pair_fraction_phase[p]) {
        auto& y = rec.solution_model_state.site_fraction;
        const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
        compute_site_fractions(rec, x, p, kSiteFractionsClear);
        for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_model_constituent[p]; ++j) {
            // Each constituent brings its coordination number of sites: fractions 0.5 and 0.5 with
            // numbers 2 and 1 leave 1.0 and 0.5, which the finishing step normalises to 0.667 and
            // 0.333.
            y(slot(j, 1), 1) += rec.sublattice_sites.constituent_coordination(j, 1) * x[j];
            y(slot(j, 2), 2) += rec.sublattice_sites.constituent_coordination(j, 2) * x[j];
        }
        compute_site_fractions(rec, x, p, kSiteFractionsFinish);
        return;
    }
    compute_site_fractions(rec, x, p, a.quadruplet_phase[p] ? kSiteFractionsClear : kSiteFractionsAccumulate);
    compute_site_fractions(rec, x, p, kSiteFractionsFinish);
}

void compute_site_fractions(const ModelRecords& rec, OneBased<double, kMaxSlots>& x, int p, SiteFractionStep mode)
{
    // Each record is a load through the bundle: bound once, before the loops.
    auto& y = rec.solution_model_state.site_fraction;
    auto& eq = rec.solution_model_state.equivalent_fraction;
    const auto& bounds = rec.sublattice_bounds;
    const auto& slot = bounds.constituent_sublattice_slot;
    const auto& attributes = rec.phase_attributes;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int ns = rec.sublattice_table.sublattice_count[p];
    if (mode == kSiteFractionsClear) {
        for (int s = 1; s <= ns; ++s) {
            // A quadruplet phase's sublattice may hold more members than it has pairs.
            int last = d;
            if (attributes.quadruplet_phase[p]) last = std::max(d, bounds.sublattice_last_slot(p, s));
            for (int j = f; j <= last; ++j) {
                y(j, s) = 0.0;
                eq(j, s) = 0.0;
            }
        }
        return;
    }
    if (mode == kSiteFractionsAccumulate) {
        for (int s = 1; s <= ns; ++s) {
            const int last = bounds.sublattice_last_slot(p, s);
            for (int k = f; k <= last; ++k) y(k, s) = 0.0;
            // Constituents AC, AD, BC and BD at 0.1, 0.2, 0.3 and 0.4 give A 0.3, B 0.7, C 0.4 and
            // D 0.6. These sums are not normalised later for ordinary phases, so they add up to
            // whatever the mole fractions do.
            for (int j = f; j <= d; ++j) y(slot(j, s), s) += x[j];
        }
        return;
    }
    const ModelKind& kind = model_kind(rec.phase_table, p);
    if (kind.is(ModelFamily::subm) || kind.is(ModelFamily::qusl)) {
        const auto& charge = rec.sublattice_sites.sublattice_charge;
        for (int s = 1; s <= 2; ++s) {
            double sy = 0.0;
            double sz = 0.0;
            const int last = bounds.sublattice_last_slot(p, s);
            for (int k = f; k <= last; ++k) {
                // Equivalents weigh each member by its charge: equal site fractions with charges 2
                // and 1 become equivalent fractions 0.667 and 0.333.
                eq(k, s) = charge(k, s) * y(k, s);
                sy += y(k, s);
                sz += eq(k, s);
            }
            if (sy > 0.0) {
                for (int k = f; k <= last; ++k) {
                    y(k, s) /= sy;
                    eq(k, s) = sz != 0.0 ? eq(k, s) / sz : 0.0;
                }
            }
        }
        if (kind.is(ModelFamily::subm)) {
            const auto& species_charge = rec.species_table.charge;
            double sum = 0.0;
            for (int j = f; j <= d; ++j) {
                // The mole fractions are rebuilt from the equivalent fractions and then
                // normalised; a constituent that is absent stays absent. The other family in this
                // branch leaves with its mole fractions unchanged.
                if (x[j] > 0.0) x[j] = eq(slot(j, 1), 1) * eq(slot(j, 2), 2) / species_charge[j];
                sum += x[j];
            }
            if (sum != 0.0) {
                for (int j = f; j <= d; ++j) x[j] /= sum;
            }
        }
        return;
    }
    if (attributes.site_constrained_phase[p] || attributes.pair_fraction_phase[p]) {
        for (int s = 1; s <= 2; ++s) {
            const int last = bounds.sublattice_last_slot(p, s);
            double sum = 0.0;
            for (int k = f; k <= last; ++k) sum += y(k, s);
            if (sum > 0.0) {
                for (int k = f; k <= last; ++k) {
                    y(k, s) /= sum;
                    eq(k, s) = y(k, s);
                }
            }
        }
        return;
    }
    if (attributes.quadruplet_phase[p]) {
        // Each member position counts 1/Z of its constituent's fraction into y and 1/2 into P.
        const auto& t = rec.quasichemical_pair_table;
        const auto& ordinary = rec.constituent_status.ordinary_constituent;
        const int b = rec.phase_table.last_constituent[p];
        for (int j = f; j <= b; ++j) {
            if (!ordinary[j] || t.quadruplet_member_slot(j, 1) == 0) continue;
            // Read once: the stores into y and eq might otherwise alias it.
            const double xj = x[j];
            // Unrolled: at -O2 the counting of the four positions costs more than their sums.
#pragma GCC unroll 4
            for (int m = 1; m <= 4; ++m) {
                // Positions 1 and 2 lie on sublattice 1, positions 3 and 4 on sublattice 2. A
                // quadruplet with A and B on sublattice 1, Z of 6 and 3, adds x/6 and x/3 to y, so
                // alone it gives site fractions 1/3 and 2/3 while both equivalent fractions are
                // x/2. The sums build on the zeros of the clearing step.
                const int s = m <= 2 ? 1 : 2;
                const int k = t.quadruplet_member_slot(j, m);
                eq(k, s) += xj;
                y(k, s) += xj / t.coordination_number(j, m);
            }
        }
        for (int s = 1; s <= 2; ++s) {
            const int last = bounds.sublattice_last_slot(p, s);
            double sum = 0.0;
            for (int k = f; k <= last; ++k) {
                eq(k, s) /= 2.0;
                sum += y(k, s);
            }
            if (sum > 0.0) {
                for (int k = f; k <= last; ++k) y(k, s) /= sum;
            }
        }
        return;
    }
    // Such a phase keeps its mole fractions as passed in, unless it has an order partner, in which
    // case it is re-projected like the rest.
    if (rec.phase_evaluation_flags.single_mixed_sublattice_flag[p] && !(rec.phase_copy_table.order_partner[p] > 0)) {
        return;
    }
    for (int j = f; j <= d; ++j) {
        double product = 1.0;
        for (int s = 1; s <= ns; ++s) product *= y(slot(j, s), s);
        // With the site fractions A 0.3 and C 0.4, constituent AC goes from 0.1 to 0.12:
        // correlations between sublattices are lost and only the site fractions count. Products
        // below the limit become exactly zero, so the later tests for x > 0 treat the constituent
        // as absent.
        x[j] = product < kNegligible ? 0.0 : product;
    }
}

}  // namespace qv
