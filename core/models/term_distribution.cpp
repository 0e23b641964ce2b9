// Gibbs-Duhem bookkeeping of every solution model: mu_i = dG/dn_i from G and its derivatives.
#include "models/term_distribution.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/ionic_liquid.hpp"
#include "models/model_records.hpp"
#include "models/solution_model_state.hpp"
#include "models/model_inputs.hpp"

namespace qv {
namespace {

// Turns a phase quantity G and its derivatives into one potential per constituent, written to
// in.potential. The end-member path first sets the values e(j) and G, unless the caller left them,
// and then multiplies out the sublattice fractions. The derivative path reads G and either the
// constituent derivatives or the sublattice-slot derivatives, and picks its conversion rule from
// the model family and the storage kind. The magnetic term fills those same tables itself and then
// takes the derivative path. The stages pass their data through ExcessModelWork and
// SolutionModelState, so whatever a stage reads must be set before it runs.
constexpr double kNegligible = 1e-75;


// Both end-member stages ask this one test, so that e(j) and G are prepared in the form the
// distribution expects. A phase whose excess storage is held by sublattice counts here whatever
// its model family.
bool general_case(const ModelRecords& rec, int p)
{
    return model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) || held_by_sublattice(rec.phase_attributes.excess_storage[p]);
}

// Modes 0-4: the end-member values e(j) and the reference G; false when g is copied as it is.
bool prepare_end_members(const ModelRecords& rec, const ModelInputs& in, int p)
{
    // The result goes to two places: e(j) in excess_derivatives and G in phase_excess. Both are
    // overwritten, so a sum the caller still needs must not be there.
    auto& work = rec.excess_model_work;
    const auto& sm = rec.solution_model_state;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    if (general_case(rec, p) || model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
        double g_sum = 0.0;
        for (int j = f; j <= d; ++j) {
            work.excess_derivatives[j] = in.standard_potential[j];
            g_sum += in.fraction[j] * in.standard_potential[j];
        }
        work.phase_excess = g_sum;
        return true;
    }
    if (model_kind(rec.phase_table, p).is(ModelFamily::subm)) {
        double g_sum = 0.0;
        for (int j = f; j <= d; ++j) {
            // Here e(j) is the standard value divided by the charge, and G is weighted with
            // equivalent fractions. distribute_end_members multiplies by the charge at its end,
            // which brings the potentials back to the basis of the constituents.
            work.excess_derivatives[j] = in.standard_potential[j] / rec.species_table.charge[j];
            if (in.fraction[j] > 0.0) {
                g_sum += work.excess_derivatives[j] *
                         sm.equivalent_fraction(rec.sublattice_bounds.constituent_sublattice_slot(j, 1), 1) *
                         sm.equivalent_fraction(rec.sublattice_bounds.constituent_sublattice_slot(j, 2), 2);
            }
        }
        work.phase_excess = g_sum;
        return true;
    }
    // The remaining models have no surface to multiply out: the standard values are the
    // potentials, and false tells add_term_to_partials to stop here.
    for (int j = f; j <= d; ++j) in.potential[j] = in.standard_potential[j];
    return false;
}

// The potentials are overwritten, not added to, so terms that accumulate have to come after this
// call.
void distribute_end_members(const ModelRecords& rec, const ModelInputs& in, int p, PartialTerm term)
{
    auto& work = rec.excess_model_work;
    auto& mu = in.potential;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& equivalent = rec.solution_model_state.equivalent_fraction;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int ns = rec.sublattice_table.sublattice_count[p];
    const auto& e = work.excess_derivatives;

    if (general_case(rec, p)) {
        // G = sum_j e(j) prod_s y; mu(i) = sum_s dG/dy(c_s(i), s) - (ns - 1) G.
        const int k = term == PartialTerm::end_member_sum ? ns : ns - 1;
        // With k = ns - 1 the potentials weighted by the fractions sum to G; with k = ns, for a
        // sum left by the caller, G itself is left out and they sum to 0. For two sublattices the
        // subtracted part is G in the first case and 2 G in the second. phase_excess holds k G
        // from here on, no longer G.
        work.phase_excess *= k;
        for (int i = f; i <= d; ++i) mu[i] = -work.phase_excess;
        for (int j = f; j <= d; ++j) {
            for (int s = 1; s <= ns; ++s) {
                double t = e[j];
                // The derivative in y(c_s(j), s) is built as a product that leaves sublattice s
                // out, not by dividing the full product by y, so it also holds where that site
                // fraction is 0. With one sublattice the product is empty and t is e(j).
                for (int other = 1; other <= ns; ++other) {
                    if (other != s) t *= y(slot(j, other), other);
                }
                if (!(std::fabs(t) > kNegligible)) continue;
                for (int i = f; i <= d; ++i) {
                    // dG/dy belongs to the species on sublattice s, so the term goes to each
                    // constituent i that has the same species there as j, j itself included.
                    if (index(i, s) == index(j, s)) mu[i] += t;
                }
            }
        }
        return;
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
        const auto& w = rec.solution_model_state.work_fraction;
        // The weights w(i, 1) and w(i, 2) scale the two sublattice derivatives, and G is taken off
        // with their product. This is what the SUBI rule of convert_derivatives gives for a G
        // linear in the fractions of each sublattice, where phi1 and phi2 both equal -G.
        for (int i = f; i <= d; ++i) mu[i] = -work.phase_excess * w(i, 1) * w(i, 2);
        for (int j = f; j <= d; ++j) {
            for (int i = f; i <= d; ++i) {
                if (index(i, 1) == index(j, 1)) mu[i] += w(i, 1) * y(slot(j, 2), 2) * e[j];
                if (index(i, 2) == index(j, 2)) mu[i] += w(i, 2) * y(slot(j, 1), 1) * e[j];
            }
        }
        return;
    }
    if (model_kind(rec.phase_table, p).is(ModelFamily::subm)) {
        // Same choice as k above for two sublattices: G is subtracted once for the reference
        // surface and twice for a sum left by the caller.
        if (term == PartialTerm::end_member_sum) work.phase_excess *= 2.0;
        for (int i = f; i <= d; ++i) mu[i] = -work.phase_excess;
        for (int j = f; j <= d; ++j) {
            for (int i = f; i <= d; ++i) {
                if (index(i, 1) == index(j, 1)) mu[i] += equivalent(slot(j, 2), 2) * e[j];
                if (index(i, 2) == index(j, 2)) mu[i] += equivalent(slot(j, 1), 1) * e[j];
            }
        }
        // Must come last, since the sums above are per unit of charge, as e(j) is.
        for (int i = f; i <= d; ++i) mu[i] *= rec.species_table.charge[i];
        return;
    }
    // Reached for end_member_sum only: for a reference surface of these models prepare_end_members
    // has returned false.
    for (int j = f; j <= d; ++j) mu[j] = e[j];
}

// Mode 7, first stage: the magnetic derivatives in the form rule 1 or the site tables expect.
void prepare_magnetic(const ModelRecords& rec, const ModelInputs& in, int p)
{
    // By the product rule the derivative of the magnetic G is a times the moment derivative plus b
    // times the critical-temperature derivative. The same a and b are formed again in
    // add_term_to_partials for its second stage and have to stay equal to these.
    auto& work = rec.excess_model_work;
    work.phase_excess = work.magnetic_log_moment * work.magnetic_quantity;
    const double a = work.magnetic_quantity * work.magnetic_inverse_moment;
    const double b = work.magnetic_companion * work.magnetic_log_moment_per_tc;
    const int f = rec.phase_table.first_constituent[p];
    if (!rec.phase_attributes.sublattice_phase[p]) {
        for (int j = f; j <= rec.phase_table.last_model_constituent[p]; ++j) {
            work.excess_derivatives[j] = work.critical_temperature_derivative[j] * b + work.moment_derivative[j] * a;
            // The constituent rule of convert_derivatives weights with fraction_copy, not with
            // in.fraction, so the copy has to be refreshed along with the derivatives.
            work.fraction_copy[j] = in.fraction[j];
        }
        return;
    }
    // Slots of each sublattice start at the phase's first constituent f; only the last slot
    // differs from one sublattice to the next.
    for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            rec.solution_model_state.excess_site_derivative(k, s) =
                work.aux_site_derivatives_first(k, s) * a + work.aux_site_derivatives_second(k, s) * b;
        }
    }
}

// The caller must have set phase_excess and the derivative table of the rule that applies. The
// rules are tested in order and each returns, so a later test relies on the earlier ones having
// failed.
void convert_derivatives(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.excess_model_work;
    auto& mu = in.potential;
    const auto& sm = rec.solution_model_state;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const int f = rec.phase_table.first_constituent[p];
    const int b_last = rec.phase_table.last_constituent[p];
    const int c_last = rec.phase_table.last_gibbs_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const ExcessStorage storage = rec.phase_attributes.excess_storage[p];
    const double g = work.phase_excess;

    // The same condition stands in add_term_to_partials as constituent_rule; the two must change
    // together, or the second magnetic stage is added to the wrong phases.
    const bool constituent_model =
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) &&
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subp) && !held_by_sublattice(storage) &&
        (rec.phase_attributes.quadruplet_phase[p] || !model_kind(rec.phase_table, p).in(ModelGroup::sub));
    if (constituent_model) {
        // If the model range does not end with the Gibbs range, only ordinary constituents take
        // part. The others stay out of phi and keep the potential they had.
        const bool all = d == c_last;
        auto counted = [&](int j) { return all || rec.constituent_status.ordinary_constituent[j]; };
        // mu(j) = d(j) + G - sum_k x_k d(k). For G = 1000 x1 x2 at x1 = 0.25, G is 187.5 and the
        // derivatives are 750 and 250; phi becomes -187.5, and the potentials 562.5 and 62.5,
        // which weighted with x give 187.5 again.
        double phi = g;
        for (int j = f; j <= b_last; ++j) {
            if (counted(j)) phi -= work.fraction_copy[j] * work.excess_derivatives[j];
        }
        for (int j = f; j <= b_last; ++j) {
            if (counted(j)) mu[j] = work.excess_derivatives[j] + phi;
        }
        return;
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subk)) {
        // P(k, s) = sum over the constituents on k of c_js x_j / z_s, z_s = sum_j c_js x_j, with
        // c_js the coordination numbers; dP/dn_j brings in c_js / z_s.
        const auto& x = in.fraction;
        // Indexed by sublattice number 1 and 2; element 0 is unused.
        double z[3] = {0.0, 0.0, 0.0};
        double psi[3] = {0.0, 0.0, 0.0};
        for (int s = 1; s <= 2; ++s) {
            for (int j = f; j <= d; ++j) z[s] += rec.sublattice_sites.constituent_coordination(j, s) * x[j];
            for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                psi[s] += sm.excess_site_derivative(k, s) * sm.equivalent_fraction(k, s);
            }
        }
        for (int j = f; j <= d; ++j) {
            double sum = g;
            for (int s = 1; s <= 2; ++s) {
                // A sublattice whose coordination sum is 0 adds nothing, and skipping it avoids
                // the division by z_s.
                if (z[s] == 0.0) continue;
                sum += rec.sublattice_sites.constituent_coordination(j, s) / z[s] *
                       (sm.excess_site_derivative(slot(j, s), s) - psi[s]);
            }
            mu[j] = sum;
        }
        return;
    }
    if (!held_by_sublattice(storage) && !model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) &&
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subp) &&
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
        // Two-sublattice rule weighted with equivalent fractions; the site-fraction rule at the
        // end of the method has the same form for any number of sublattices.
        double phi = g;
        for (int s = 1; s <= 2; ++s) {
            for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                phi -= sm.excess_site_derivative(k, s) * sm.equivalent_fraction(k, s);
            }
        }
        for (int j = f; j <= d; ++j) {
            mu[j] = sm.excess_site_derivative(slot(j, 1), 1) + sm.excess_site_derivative(slot(j, 2), 2) + phi;
        }
        return;
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
        double phi1 = 0.0;
        double phi2 = 0.0;
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, 1); ++k) {
            phi1 -= sm.excess_site_derivative(k, 1) * sm.site_fraction(k, 1);
        }
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, 2); ++k) {
            phi2 -= sm.excess_site_derivative(k, 2) * sm.site_fraction(k, 2);
        }
        // The rule above holds the vacancies' share of the anion sublattice fixed. A constituent
        // whose cation charge b differs from Q changes Q and with it that share, which adds
        // w1 (Q - b) (y_Va / Q) (d(Va) + phi2 + G); the configurational term gets the same
        // correction in the solution model. Cations alone count Q as 1, which nothing moves.
        const bool vacancy = rec.sublattice_table.ionic_marker[p] > 0 && !holds_cations_only(rec, p);
        // Slot 0 stands for no vacancy, and the site fraction is then taken as 0 without reading
        // the table.
        const int kv = vacancy ? rec.sublattice_bounds.ionic_marker_slot[p] : 0;
        const double q = rec.sublattice_sites.site_number(p, 2);
        const double yv = kv >= 1 ? sm.site_fraction(kv, 2) : 0.0;
        const double vacancy_term =
            yv > 0.0 && q > 0.0 ? yv / q * (sm.excess_site_derivative(kv, 2) + phi2 + g) : 0.0;
        for (int j = f; j <= d; ++j) {
            const double w1 = sm.work_fraction(j, 1);
            const double w2 = sm.work_fraction(j, 2);
            // The factor on G is 1 as soon as one of the weights is 1: w1 = 1 and w2 = 0.5 give 1
            // + 0.5 - 0.5. With both at 0.5 it is 0.75.
            mu[j] = w1 * (sm.excess_site_derivative(slot(j, 1), 1) + phi1) +
                    w2 * (sm.excess_site_derivative(slot(j, 2), 2) + phi2) + (w1 + w2 - w1 * w2) * g;
            if (vacancy_term != 0.0) {
                mu[j] += w1 * (q - rec.sublattice_sites.constituent_coordination(j, 2)) * vacancy_term;
            }
        }
        return;
    }
    const int ns = rec.sublattice_table.sublattice_count[p];
    // For a G linear in the fractions of each sublattice the double sum is ns G, so phi is -(ns -
    // 1) G, in agreement with the reference surface in distribute_end_members.
    double phi = g;
    for (int s = 1; s <= ns; ++s) {
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            phi -= sm.site_fraction(k, s) * sm.excess_site_derivative(k, s);
        }
    }
    for (int j = f; j <= d; ++j) {
        double sum = phi;
        for (int s = 1; s <= ns; ++s) sum += sm.excess_site_derivative(slot(j, s), s);
        mu[j] = sum;
    }
}

}  // namespace

void add_term_to_partials(const ModelRecords& rec, const ModelInputs& in, int p, PartialTerm term)
{
    if (term == PartialTerm::reference_surface || term == PartialTerm::end_member_sum) {
        // Only the reference surface is prepared here; for end_member_sum e(j) and G must already
        // be in the work record.
        if (term == PartialTerm::reference_surface && !prepare_end_members(rec, in, p)) return;
        distribute_end_members(rec, in, p, term);
        return;
    }
    // Has to precede the conversion, which reads the G and the derivatives set here.
    if (term == PartialTerm::magnetic) prepare_magnetic(rec, in, p);
    convert_derivatives(rec, in, p);
    if (term != PartialTerm::magnetic) return;
    // Second stage of the magnetic distribution, for every rule but the plain constituent one.
    const bool constituent_rule =
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subs) &&
        !model_kind(rec.phase_table, p).is_plain(ModelFamily::subp) && !held_by_sublattice(rec.phase_attributes.excess_storage[p]) &&
        (rec.phase_attributes.quadruplet_phase[p] || !model_kind(rec.phase_table, p).in(ModelGroup::sub));
    // In these phases the moment and critical-temperature derivatives are already part of
    // excess_derivatives, so adding them below would count them twice.
    if (constituent_rule && !rec.phase_attributes.sublattice_phase[p]) return;
    const auto& work = rec.excess_model_work;
    const double a = work.magnetic_quantity * work.magnetic_inverse_moment;
    const double b = work.magnetic_companion * work.magnetic_log_moment_per_tc;
    for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_model_constituent[p]; ++j) {
        // Adds to what convert_derivatives has just written, so the two stages cannot be swapped.
        in.potential[j] +=
            work.moment_derivative[j] * a + work.critical_temperature_derivative[j] * b;
    }
}

}  // namespace qv
