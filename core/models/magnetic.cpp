// Magnetic contribution, Hillert-Jarl-Inden form:
//   G_mag / RT = ln(beta + 1) f(tau), tau = T / Tc,
//   f = 1 - [79/(140 p tau) + 474/497 (1/p - 1)(tau^3/6 + tau^9/135 + tau^15/600)] / A  (tau < 1)
//   f = -[tau^-5/10 + tau^-15/315 + tau^-25/1500] / A                                   (tau >= 1)
//   A = 518/1125 + 11692/15975 (1/p - 1).
// Tc and beta of a phase are composition dependent with Redlich-Kister type interactions.
// Source: M. Hillert, M. Jarl, Calphad 2 (1978) 227-238; G. Inden, Proc. CALPHAD V (1976) III.4.
#include "models/magnetic.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "models/model_inputs.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/redlich_kister.hpp"
#include "models/solution_model_state.hpp"
#include "models/term_distribution.hpp"

namespace qv {
namespace {

// Product of multiplying site fractions below which a sublattice interaction is skipped: two
// fractions of 1e-38 give 1e-76 and the term is left out.
constexpr double kNegligible = 1e-75;

// A sum that cancels to within 1e-13 of the added term is exactly 0.
void add_cancelling(double* sum, double term)
{
    *sum += term;
    // The sign of the finished Tc or beta decides whether the antiferromagnetic scaling applies,
    // so a rounding residue must not pass for a negative value. After adding a term of -500, a
    // remainder of -5.7e-14 gives 0.57 < 500 and becomes 0.
    if (std::fabs(*sum) * 1e13 < std::fabs(term)) *sum = 0.0;
}

// Chooses how compute_magnetic_contribution works: true means end members plus site-fraction
// interactions, false means interactions directly on mole fractions.
bool sublattice_family(const ModelRecords& rec, int p)
{
    return model_kind(rec.phase_table, p).in(ModelGroup::sub) || model_kind(rec.phase_table, p).is(ModelFamily::qusl);
}

// The structure factor and antiferromagnetic factor sit with the phase's first constituent for
// its model constituents, with the constituent itself otherwise.
int factor_slot(const ModelRecords& rec, int phase, int j)
{
    // With a first constituent of 10 and a last model constituent of 14, j = 12 reads slot 10
    // while j = 15 reads its own slot. A phase number outside the mixture phases also falls back
    // to j.
    if (phase >= 1 && phase <= rec.system_counts.mixture_phase_count && j >= rec.phase_table.first_constituent[phase] &&
        j <= rec.phase_table.last_model_constituent[phase]) {
        return rec.phase_table.first_constituent[phase];
    }
    return j;
}

// Interaction terms of a phase on mole fractions, for one quantity (values 1: Tc, 2: beta).
void add_constituent_interactions(const ModelRecords& rec, const ModelInputs& in, int p, const double* values_base, double* total,
                                  double* derivative_base)
{
    const auto& data = rec.excess_parameter_data;
    const auto& x = in.fraction;
    const int offset = rec.phase_table.constituent_offset[p];
    // Slots count from 1 but the base pointer addresses element 0, hence j - 1; the coefficient
    // pointer l below is shifted the same way.
    auto deriv = [&](int j) -> double& { return derivative_base[j - 1]; };
    for (int k = data.first_magnetic_term[p]; k >= 1 && k <= data.last_magnetic_term[p];) {
        const int n = data.magnetic_constituent_count[k];
        const int slots = (n >= 1 && n + 1 <= kMaxParameterEntries) ? data.magnetic_constituents(k, n + 1) : 1;
        // A term occupies as many consecutive entries as it has coefficients, a count stored just
        // after its constituents. With k = 5 and three coefficients, l covers entries 5 to 7 and
        // the next term starts at 8. The minimum step of 1 keeps the loop moving when the stored
        // count is zero or negative.
        const int next = k + (slots >= 1 ? slots : 1);
        const double* l = values_base + (k - 1);
        const int i1 = data.magnetic_constituents(k, 1) + offset;
        const int i2 = data.magnetic_constituents(k, 2) + offset;
        if (!(x[i1] > 0.0 && x[i2] > 0.0)) {
            k = next;
            continue;
        }
        if (n == 2) {
            // The series routine leaves its value and both derivatives in the shared work record,
            // so they are read before another term can replace them.
            sum_redlich_kister_series(rec, x[i1], x[i2], l, slots);
            const auto& work = rec.excess_model_work;
            deriv(i1) += work.term_derivative_first;
            deriv(i2) += work.term_derivative_second;
            add_cancelling(total, work.term_value);
        } else if (n == 3) {
            const int i3 = data.magnetic_constituents(k, 3) + offset;
            if (x[i3] != 0.0) {
                const double mean = (l[0] + l[1] + l[2]) / 3.0;
                // Equals the sum of l_i x_i plus mean (1 - x1 - x2 - x3), so the part of the phase
                // outside this ternary is shared equally among the three coefficients. For l = 3,
                // 6, 9 and x = 0.2 each, v = -0.6 + 0 + 0.6 + 6 = 6.
                const double v = (l[0] - mean) * x[i1] + (l[1] - mean) * x[i2] + (l[2] - mean) * x[i3] + mean;
                // Product rule on x1 x2 x3 v: v itself depends on x1 with slope l[0] - mean, which
                // gives the second part.
                deriv(i1) += x[i2] * x[i3] * (v + (l[0] - mean) * x[i1]);
                deriv(i2) += x[i1] * x[i3] * (v + (l[1] - mean) * x[i2]);
                deriv(i3) += x[i1] * x[i2] * (v + (l[2] - mean) * x[i3]);
                add_cancelling(total, x[i1] * x[i2] * x[i3] * v);
            }
        } else {
            const int i3 = data.magnetic_constituents(k, 3) + offset;
            const int i4 = data.magnetic_constituents(k, 4) + offset;
            if (x[i3] != 0.0 && x[i4] != 0.0) {
                deriv(i1) += l[0] * x[i2] * x[i3] * x[i4];
                deriv(i2) += l[0] * x[i1] * x[i3] * x[i4];
                deriv(i3) += l[0] * x[i1] * x[i2] * x[i4];
                deriv(i4) += l[0] * x[i1] * x[i2] * x[i3];
                add_cancelling(total, l[0] * x[i1] * x[i2] * x[i3] * x[i4]);
            }
        }
        k = next;
    }
}

// Partial values of the end-member sum of one quantity, through the end-member distribution.
void end_member_partials(const ModelRecords& rec, const ModelInputs& in, int p, const double* values, double* derivative_base)
{
    // Borrows phase_excess and excess_derivatives as input to the distribution step, which
    // delivers its result in in.potential. The caller's potentials are therefore overwritten here,
    // and a total held in phase_excess is lost.
    auto& work = rec.excess_model_work;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    double sum = 0.0;
    for (int j = f; j <= d; ++j) {
        work.excess_derivatives[j] = values[j - 1];
        sum += in.fraction[j] * values[j - 1];
    }
    work.phase_excess = sum;
    add_term_to_partials(rec, in, p, PartialTerm::end_member_sum);
    // Copied out at once because the next use of the distribution, for beta or for the final
    // magnetic term, goes through the same potentials.
    for (int j = f; j <= d; ++j) derivative_base[j - 1] = in.potential[j];
}

// Interaction terms of a sublattice phase on site fractions, into one of the site tables.
void add_site_interactions(const ModelRecords& rec, int p, const double* values_base, DerivativeTable table,
                           TernaryMode term_mode, double* total)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const auto& y = rec.solution_model_state.site_fraction;
    auto entry = [&](int slot, int s) -> double& {
        // Tc derivatives go to the second table and moment derivatives to the first. The sign
        // scaling in compute_magnetic_contribution relies on the same assignment.
        return table == DerivativeTable::magnetic_tc ? work.aux_site_derivatives_second(slot, s)
                                                     : work.aux_site_derivatives_first(slot, s);
    };
    for (int k = data.first_magnetic_term[p]; k >= 1 && k <= data.last_magnetic_term[p];) {
        const int n = data.magnetic_constituent_count[k];
        const int slots = (n >= 1 && n + 1 <= kMaxParameterEntries) ? data.magnetic_constituents(k, n + 1) : 1;
        const int next = k + (slots >= 1 ? slots : 1);
        const double* l = values_base + (k - 1);
        // The upper bound keeps the writes to term_fractions within its positions. A zero site
        // fraction ends the scan early and skips the term.
        bool skip = n < 1 || n > kTermPositions;
        for (int m = 1; !skip && m <= n; ++m) {
            work.term_fractions[m] = y(index.magnetic_slot(k, m), index.magnetic_sublattice(k, m));
            if (work.term_fractions[m] == 0.0) skip = true;
        }
        // The kind doubles as the first position that is a plain multiplier: with kind 3 and n =
        // 4, positions 1 and 2 form the binary series and positions 3 and 4 multiply it. When kind
        // exceeds n there are no multipliers and the factor stays 1.
        const int kind = index.magnetic_kind[k] == 6 ? 5 : index.magnetic_kind[k];
        double factor = 1.0;
        for (int m = kind; !skip && m <= n; ++m) factor *= work.term_fractions[m];
        if (skip || factor < kNegligible) {
            k = next;
            continue;
        }
        auto slot = [&](int m) { return index.magnetic_slot(k, m); };
        auto sub = [&](int m) { return index.magnetic_sublattice(k, m); };
        // The term routines take these values through the work record rather than as arguments, so
        // they must be set before the dispatch below.
        work.term_factor = factor;
        work.term_count = slots;
        work.current_parameter = k;
        work.first_sublattice = sub(1);
        work.second_sublattice = n >= 3 ? sub(3) : sub(1);
        const double y1 = work.term_fractions[1];
        const double y2 = work.term_fractions[2];
        if (kind == 3) {
            sum_redlich_kister_series(rec, y1, y2, l, slots);
            // The series routine is not given a table, so its two derivatives are scaled by the
            // multipliers and stored here; the other routines receive the table as an argument.
            entry(slot(1), sub(1)) += work.term_derivative_first * factor;
            entry(slot(2), sub(2)) += work.term_derivative_second * factor;
        } else if (kind == 4) {
            add_ternary_term(rec, slot(1), slot(2), slot(3), y1, y2, work.term_fractions[3], l, term_mode, table);
        } else if (kind == 5) {
            add_reciprocal_term(rec, slot(1), slot(2), slot(3), slot(4), l, table);
        } else {
            add_quaternary_term(rec, slot(1), slot(2), slot(3), slot(4), l, table);
        }
        // Derivatives by the multiplying fractions: the term value times the product of the other
        // multipliers, built afresh instead of dividing the factor. With a term value of 10 and
        // multipliers 0.5 and 0.2, these are 10 · 0.2 = 2 and 10 · 0.5 = 5, and the total gains 1.
        for (int m = kind; m <= n; ++m) {
            double others = 1.0;
            for (int o = kind; o <= n; ++o) {
                if (o != m) others *= work.term_fractions[o];
            }
            entry(slot(m), sub(m)) += work.term_value * others;
        }
        add_cancelling(total, work.term_value * factor);
        k = next;
    }
}

}  // namespace

// Both branches evaluate f with numerator and A multiplied through by p, so p is not itself a
// divisor, and then weight the same power terms by their exponents to get g, g2 and c3. The two
// forms meet at tau = 1: for p = 0.4 either gives f of about -0.0667.
IndenTerms inden_function(double tc, double p, double t, double t_region)
{
    IndenTerms r;
    // Since t_region picks the branch and t fills in tau, evaluations at temperatures on both
    // sides of Tc stay on one expression as long as t_region is held.
    if (!(tc > t_region)) {
        // A zero or vanishing Tc returns all sums as zero, so the constituent or phase has no
        // magnetic part. It also spares callers a separate test for non-magnetic data.
        if (tc <= 1e-25) return r;
        const double u = tc / t;
        const double u5 = u * u * u * u * u;
        const double u10 = u5 * u5;
        // The denominator is negative for p below about 2.69, which carries the minus sign of the
        // high-temperature form into all three terms.
        const double t3 = u5 * 1.5975 * p / (4.3364 * p - 11.692);
        const double t9 = t3 * u10 / 31.5;
        const double t15 = t3 * u10 * u10 / 150.0;
        r.f = t3 + t9 + t15;
        r.g = 5.0 * t3 + 15.0 * t9 + 25.0 * t15;
        r.g2 = 25.0 * t3 + 225.0 * t9 + 625.0 * t15;
        // The weights are n^2 + n^3 for exponents -5, -15 and -25: 25 - 125 = -100, 225 - 3375 =
        // -3150 and 625 - 15625 = -15000.
        r.c3 = -100.0 * t3 - 3150.0 * t9 - 15000.0 * t15;
        return r;
    }
    const double a = 3.555 / (6.07096 * p - 16.3688);
    const double tau = t / tc;
    const double tau3 = tau * tau * tau;
    const double tau9 = tau3 * tau3 * tau3;
    const double tau15 = tau9 * tau3 * tau3;
    const double t1 = 3.55 * a / tau;
    const double t3 = a * (1.0 - p) * tau3;
    const double t9 = (2.0 / 45.0) * a * (1.0 - p) * tau9;
    const double t15 = 0.01 * a * (1.0 - p) * tau15;
    r.f = 1.0 + t1 + t3 + t9 + t15;
    r.g = t1 - 3.0 * t3 - 9.0 * t9 - 15.0 * t15;
    r.g2 = t1 + 9.0 * t3 + 81.0 * t9 + 225.0 * t15;
    // The tau^-1 term is absent because its weight is 1 - 1 = 0; the constant 1 in f has exponent
    // 0 and drops out of g, g2 and c3 alike.
    r.c3 = 36.0 * t3 + 810.0 * t9 + 3600.0 * t15;
    return r;
}

MagneticProperties compute_constituent_magnetic(const ModelRecords& rec, int phase, int j, double temperature)
{
    const auto& thermo = rec.species_thermo_data;
    const int at = factor_slot(rec, phase, j);
    double tc = thermo.magnetic_critical_temperature[j];
    double beta = thermo.magnetic_moment[j];
    // A negative Tc or moment marks antiferromagnetic ordering and is turned into a positive
    // effective value: -300 with a factor of 0.5 becomes 150.
    if (tc < 0.0) tc = -tc * thermo.antiferromagnetic_factor[at];
    if (beta < 0.0) beta = -beta * thermo.antiferromagnetic_factor[at];
    const double t = temperature;
    const IndenTerms fn = inden_function(tc, thermo.structure_factor[at], t, rec.evaluation_state.evaluation_temperature);
    const double l = std::log(beta + 1.0);
    MagneticProperties r;
    r.gibbs = l * fn.f;
    r.enthalpy = l * fn.g;
    // S = (H - G) / T, and Cp follows from H/RT = l g because T dg/dT = -g2, which gives l (g -
    // g2) / T.
    r.entropy = (l * fn.g - l * fn.f) / t;
    r.cp = l * (fn.g - fn.g2) / t;
    return r;
}

// Builds Tc and beta with their composition derivatives, folds negative values, evaluates the
// Inden function once for the phase and leaves the distribution step to turn the result into
// partials. In the sublattice case the potentials serve as scratch on the way, so that final step
// must stay last.
void compute_magnetic_contribution(const ModelRecords& rec, const ModelInputs& in, int p, MagneticUse use)
{
    const auto& thermo = rec.species_thermo_data;
    auto& work = rec.excess_model_work;
    const auto& x = in.fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const auto& data = rec.excess_parameter_data;

    double tc = 0.0;
    double beta = 0.0;
    for (int j = f; j <= d; ++j) {
        tc += x[j] * thermo.magnetic_critical_temperature[j];
        beta += x[j] * thermo.magnetic_moment[j];
    }
    double* dtc = work.critical_temperature_derivative.data();
    double* dbeta = work.moment_derivative.data();
    const bool sublattice = sublattice_family(rec, p);
    if (!sublattice) {
        for (int j = f; j <= d; ++j) {
            dtc[j - 1] = thermo.magnetic_critical_temperature[j];
            dbeta[j - 1] = thermo.magnetic_moment[j];
        }
        add_constituent_interactions(rec, in, p, data.magnetic_value_1.data(), &tc, dtc);
        add_constituent_interactions(rec, in, p, data.magnetic_value_2.data(), &beta, dbeta);
    } else {
        end_member_partials(rec, in, p, thermo.magnetic_critical_temperature.data(), dtc);
        end_member_partials(rec, in, p, thermo.magnetic_moment.data(), dbeta);
        for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
            for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                // The site interactions add into these tables, so values from an earlier phase or
                // call must be cleared over the same slot ranges first.
                work.aux_site_derivatives_first(k, s) = 0.0;
                work.aux_site_derivatives_second(k, s) = 0.0;
            }
        }
        add_site_interactions(rec, p, data.magnetic_value_1.data(), DerivativeTable::magnetic_tc, kTernaryTermOnly, &tc);
        add_site_interactions(rec, p, data.magnetic_value_2.data(), DerivativeTable::magnetic_moment, kTernaryTermOnly, &beta);
    }

    // Antiferromagnetic ordering: negative values scaled by -F; the site tables follow the
    // per-constituent derivatives, so that both parts of a sublattice partial are scaled alike.
    const double af = thermo.antiferromagnetic_factor[f];
    // Kept because the folding below loses the sign that the stored Curie temperature has to show.
    const double unscaled_tc = tc;
    if (tc < 0.0) {
        tc = -tc * af;
        // The derivatives take the same factor -F as the value, as the chain rule requires;
        // scaling Tc alone would leave the partials inconsistent with the phase's G.
        for (int j = f; j <= d; ++j) dtc[j - 1] *= -af;
        if (sublattice) {
            for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
                for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                    work.aux_site_derivatives_second(k, s) *= -af;
                }
            }
        }
    }
    if (beta < 0.0) {
        beta = -beta * af;
        for (int j = f; j <= d; ++j) dbeta[j - 1] *= -af;
        if (sublattice) {
            for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
                for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                    work.aux_site_derivatives_first(k, s) *= -af;
                }
            }
        }
    }
    // Magnitude after scaling, sign from before: a raw Tc of -300 with F = 0.5 is reported as
    // -150, while the Inden function below receives 150. The moment is stored in its scaled form.
    in.curie_temperature[p] = std::copysign(std::fabs(tc), unscaled_tc);
    in.magnetic_moment[p] = beta;

    const double t = in.temperature;
    const IndenTerms fn = inden_function(tc, thermo.structure_factor[f], t, rec.evaluation_state.evaluation_temperature);
    const double l = std::log(beta + 1.0);
    // Derivative of ln(beta + 1) by beta; together with f it gives the moment's share of a
    // partial.
    work.magnetic_inverse_moment = 1.0 / (beta + 1.0);
    work.magnetic_log_moment = l;
    // Times g this is the derivative of G/RT by Tc, since df/dTc = g / Tc. Zero replaces the
    // quotient when Tc is not positive, which avoids dividing by zero.
    work.magnetic_log_moment_per_tc = tc > 0.0 ? l / tc : 0.0;
    work.magnetic_quantity = fn.f;
    work.magnetic_companion = fn.g;
    add_term_to_partials(rec, in, p, PartialTerm::magnetic);
    (void)use;
}

}  // namespace qv
