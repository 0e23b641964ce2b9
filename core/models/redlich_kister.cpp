// Polynomial excess terms.
//   Redlich-Kister: G = x_a x_b sum_k L_k (x_a - x_b)^k
//   Muggianu ternary: G = x_i x_j x_k sum_m L_m (x_m + (1 - x_i - x_j - x_k)/3)
//   HOCH: G = x_i L m (1 - (1 - x_j)^(m - 1))
// Every power series stops after the first power d^k below 1e-75 in magnitude.
// Sources: O. Redlich, A. T. Kister, Ind. Eng. Chem. 40 (1948) 345-348; Y.-M. Muggianu,
// M. Gambino, J.-P. Bros, J. Chim. Phys. 72 (1975) 83-88.
#include "models/redlich_kister.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/solution_model_state.hpp"

namespace qv {
namespace {

// Evaluates polynomial excess terms with their fraction derivatives, passing most data through the
// shared ExcessModelWork record. The two loops walk a phase's parameters, read fraction_copy and
// accumulate into excess_derivatives and phase_excess. The ternary, reciprocal and quaternary
// routines handle one term whose fractions and sublattices the caller has already set; they add to
// a slot table and leave the bare product in term_value. Terms overwrite the same work fields, so
// results must be used before the next term runs.
constexpr double kNegligible = 1e-75;
constexpr double kThird = 0.3333333333333333;

double& table_entry(const ModelRecords& rec, DerivativeTable table, int slot, int s)
{
    switch (table) {
    case DerivativeTable::magnetic_moment: return rec.excess_model_work.aux_site_derivatives_first(slot, s);
    case DerivativeTable::magnetic_tc: return rec.excess_model_work.aux_site_derivatives_second(slot, s);
    case DerivativeTable::site: break;
    }
    return rec.solution_model_state.excess_site_derivative(slot, s);
}

// S += sum_k c_k d^k and D += sum_k k c_k d^(k-1), k = 1..count, with c_k = first[(k-1) stride].
void power_series(double d, const double* first, int count, int stride, double* s_sum, double* d_sum)
{
    // The derivative sum takes the power before it is multiplied by d, the value sum after. With d
    // = 0.2 and coefficients 5 and 3, D gains 5 + 2 * 3 * 0.2 = 6.2 and S gains 1 + 0.12 = 1.12.
    double power = 1.0;  // d^(k-1)
    for (int k = 1; k <= count; ++k) {
        const double coefficient = first[(k - 1) * stride];
        *d_sum += k * coefficient * power;
        power *= d;
        *s_sum += coefficient * power;
        // Testing after both sums are updated lets the first coefficient reach the derivative even
        // at d = 0.
        if (std::fabs(power) < kNegligible) break;
    }
}

}  // namespace

// Applies the product rule to xa xb S(xa - xb); D enters the second derivative with a minus
// because the difference falls as xb rises. For xa = 0.6, xb = 0.4 and l = {10, 5}, S = 11 and D =
// 5, so the value is 2.64 and the derivatives are 5.6 and 5.4.
void sum_redlich_kister_series(const ModelRecords& rec, double xa, double xb, const double* l, int n)
{
    auto& work = rec.excess_model_work;
    double s = l[0];
    double d_sum = 0.0;
    if (n >= 2) power_series(xa - xb, l + 1, n - 1, 1, &s, &d_sum);
    work.term_value = xa * xb * s;
    work.term_derivative_first = xb * s + xa * xb * d_sum;
    work.term_derivative_second = xa * s - xa * xb * d_sum;
}

void add_ternary_term(const ModelRecords& rec, int i, int j, int k, double u1, double u2, double u3, const double* l,
                      TernaryMode mode, DerivativeTable table)
{
    auto& work = rec.excess_model_work;
    const double y1 = work.term_fractions[1];
    const double y2 = work.term_fractions[2];
    const double y3 = work.term_fractions[3];
    const double avg = (l[0] + l[1] + l[2]) * kThird;
    // Weighting deviations from the mean shares 1 - u1 - u2 - u3 equally among the three values.
    // For l = {3, 6, 9} and u = (0.2, 0.3, 0.5), avg = 6 and lt = 6.9.
    const double lt = avg + u1 * (l[0] - avg) + u2 * (l[1] - avg) + u3 * (l[2] - avg);
    // Each b is the derivative of y lt by its own y when u equals y and moves with it. The example
    // gives 6.3, 6.9 and 8.4.
    const double b1 = lt + u1 * (l[0] - avg);
    const double b2 = lt + u2 * (l[1] - avg);
    const double b3 = lt + u3 * (l[2] - avg);
    const double f = work.term_factor;
    work.term_value = lt * y1 * y2 * y3;
    const int s = work.first_sublattice;
    table_entry(rec, table, i, s) += f * y2 * y3 * b1;
    table_entry(rec, table, j, s) += f * y1 * y3 * b2;
    table_entry(rec, table, k, s) += f * y1 * y2 * b3;
    // The comparison relies on term_only being first in the enum. term_derivative_first is an
    // input here, set before the call, and vacancy_on_third keeps the initial b3.
    if (mode >= kTernaryVacancyOnAll) {
        double weight = b3;
        if (mode == kTernaryVacancyOnAll) weight = b1 + b2 + b3;
        else if (mode == kTernaryVacancyOnFirstTwo) weight = b1 + b2;
        else if (mode == kTernaryVacancyOnFirst) weight = b1;
        else if (mode == kTernaryVacancyOnSecond) weight = b2;
        work.term_derivative_extra = y1 * y2 * y3 * work.term_derivative_first * weight;
    }
}

void add_reciprocal_term(const ModelRecords& rec, int i, int j, int k, int l_slot, const double* l, DerivativeTable table)
{
    auto& work = rec.excess_model_work;
    const double y1 = work.term_fractions[1];
    const double y2 = work.term_fractions[2];
    const double y3 = work.term_fractions[3];
    const double y4 = work.term_fractions[4];
    const int n = work.term_count;
    double s = l[0];
    double da = 0.0;
    double db = 0.0;
    // Series A in y3 - y4 takes L1, L3, ...; series B in y1 - y2 takes L2, L4, ...
    if (n / 2 >= 1) power_series(y3 - y4, l + 1, n / 2, 2, &s, &da);
    // Coefficients alternate between the series, hence the stride of 2: n = 4 gives L1 and L3 to A
    // and L2 to B, while n = 5 gives two to each. Both add to s but keep separate derivative sums.
    if (n >= 3) power_series(y1 - y2, l + 2, (n - 1) / 2, 2, &s, &db);
    const double f = work.term_factor;
    work.term_value = s * y1 * y2 * y3 * y4;
    const int s1 = work.first_sublattice;
    const int s2 = work.second_sublattice;
    // db acts only on the y1, y2 pair and da only on y3, y4, with the sign reversed for the second
    // of each pair.
    table_entry(rec, table, i, s1) += f * y3 * y4 * (y2 * s + y1 * y2 * db);
    table_entry(rec, table, j, s1) += f * y3 * y4 * (y1 * s - y1 * y2 * db);
    table_entry(rec, table, k, s2) += f * y1 * y2 * (y4 * s + y3 * y4 * da);
    table_entry(rec, table, l_slot, s2) += f * y1 * y2 * (y3 * s - y3 * y4 * da);
}

void add_quaternary_term(const ModelRecords& rec, int i, int j, int k, int l_slot, const double* l, DerivativeTable table)
{
    auto& work = rec.excess_model_work;
    const double y1 = work.term_fractions[1];
    const double y2 = work.term_fractions[2];
    const double y3 = work.term_fractions[3];
    const double y4 = work.term_fractions[4];
    const double c = l[0];
    work.term_value = c * y1 * y2 * y3 * y4;
    const int s = work.first_sublattice;
    // Multiplying the other three fractions, instead of dividing term_value by one, needs no
    // special case for a zero fraction.
    table_entry(rec, table, i, s) += c * y2 * y3 * y4;
    table_entry(rec, table, j, s) += c * y1 * y3 * y4;
    table_entry(rec, table, k, s) += c * y1 * y2 * y4;
    table_entry(rec, table, l_slot, s) += c * y1 * y2 * y3;
}

void add_species_pair_series(const ModelRecords& rec, int p, PairSeries mode)
{
    auto& work = rec.excess_model_work;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& code = rec.sublattice_table.sublattice_constituent_code;
    const int ns = rec.sublattice_table.sublattice_count[p];
    const int f = rec.phase_table.first_constituent[p];
    const int a = work.first_species_label;
    const int b = work.second_species_label;
    double xa = 0.0;
    double xb = 0.0;
    for (int s = 1; s <= ns; ++s) {
        double sa = 0.0;
        double sb = 0.0;
        for (int c = f; c <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++c) {
            if (code(c, s) == a) sa += y(c, s);
            if (code(c, s) == b) sb += y(c, s);
        }
        xa += sa * rec.sublattice_sites.site_number(p, s);
        xb += sb * rec.sublattice_sites.site_number(p, s);
    }
    // With either species absent, term_value, term_factor and the derivative table keep what they
    // held.
    if (xa == 0.0 || xb == 0.0) return;
    const int q = work.current_parameter;
    const double r = 1.0 / (xa + xb);
    const int n = rec.excess_parameter_data.parameter_constituents(q, 3);
    // The sum starts from term_value, so the caller must put the leading coefficient there first;
    // calling again without resetting it would add the higher terms twice.
    double s_sum = work.term_value;
    double d_sum = 0.0;
    if (n >= 2) power_series((xa - xb) * r, &rec.excess_parameter_values.value[q] + 1, n - 1, 1, &s_sum, &d_sum);
    work.term_value = s_sum;
    double ga = 0.0;
    double gb = 0.0;
    if (mode == kPairSeriesInProduct) {
        // The series variable is (xa - xb) / (xa + xb), with derivatives 2 xb r^2 and -2 xa r^2.
        // For xa = 0.6 and xb = 0.2 it is 0.5 and they are 0.625 and -1.875.
        ga = 2.0 * d_sum * work.term_factor * xb * r * r;
        gb = -2.0 * d_sum * work.term_factor * xa * r * r;
    } else {
        work.term_factor = xa * xb;
        const double qq = (2.0 * d_sum * xa * xb + (xb - xa) * s_sum) * r;
        ga = xb * qq;
        gb = -xa * qq;
        work.phase_excess += xa * xb * s_sum;
    }
    for (int s = 1; s <= ns; ++s) {
        const double site = rec.sublattice_sites.site_number(p, s);
        for (int c = f; c <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++c) {
            // A site fraction enters the overall amount multiplied by its site number, so the
            // chain rule brings that number back here.
            if (code(c, s) == a) rec.solution_model_state.excess_site_derivative(c, s) += site * ga;
            if (code(c, s) == b) rec.solution_model_state.excess_site_derivative(c, s) += site * gb;
        }
    }
}

void run_redlich_kister_loop(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& x = work.fraction_copy;
    auto& e = work.excess_derivatives;
    const int offset = rec.phase_table.constituent_offset[p];
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p];) {
        const int n = rec.parameter_index_tables.parameter_term_count[q];
        work.current_parameter = q;
        work.term_count = n;
        // Coefficients of one term sit at consecutive parameters and are consumed together: n = 3
        // at q = 10 moves on to 13. A count below 1 still advances by one, so the loop ends.
        const int next = q + (n >= 1 ? n : 1);
        const int i = data.parameter_constituents(q, 1) + offset;
        const int j = data.parameter_constituents(q, 2) + offset;
        const double* l = &rec.excess_parameter_values.value[q];
        const int type = data.parameter_type_code[q] % 100;
        // An absent constituent drops the whole term, including the derivative by that
        // constituent, which the formula alone need not make zero.
        if (x[i] == 0.0 || x[j] == 0.0) {
            q = next;
            continue;
        }
        if (type == 2) {
            sum_redlich_kister_series(rec, x[i], x[j], l, n);
            e[i] += work.term_derivative_first;
            e[j] += work.term_derivative_second;
            work.phase_excess += work.term_value;
        } else if (type == 3) {
            const int k = data.parameter_constituents(q, 3) + offset;
            if (x[k] != 0.0) {
                const double avg = (l[0] + l[1] + l[2]) * kThird;
                const double lt = avg + x[i] * (l[0] - avg) + x[j] * (l[1] - avg) + x[k] * (l[2] - avg);
                e[i] += x[j] * x[k] * (lt + x[i] * (l[0] - avg));
                e[j] += x[i] * x[k] * (lt + x[j] * (l[1] - avg));
                work.term_derivative_extra = x[i] * x[j] * (lt + x[k] * (l[2] - avg));
                e[k] += work.term_derivative_extra;
                work.term_value = lt * x[i] * x[j] * x[k];
                work.phase_excess += work.term_value;
            }
        } else {
            // A type other than 2 or 3 is read as a product of four constituents with the single
            // coefficient l[0].
            const int k = data.parameter_constituents(q, 3) + offset;
            const int m = data.parameter_constituents(q, 4) + offset;
            if (x[k] != 0.0 && x[m] != 0.0) {
                e[i] += l[0] * x[j] * x[k] * x[m];
                e[j] += l[0] * x[i] * x[k] * x[m];
                e[k] += l[0] * x[i] * x[j] * x[m];
                work.term_factor = l[0] * x[i] * x[j] * x[k];
                e[m] += work.term_factor;
                work.term_value = l[0] * x[i] * x[j] * x[k] * x[m];
                work.phase_excess += work.term_value;
            }
        }
        q = next;
    }
}

void run_hoch_loop(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& x = work.fraction_copy;
    const int offset = rec.phase_table.constituent_offset[p];
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        work.current_parameter = q;
        const int i = data.parameter_constituents(q, 1) + offset;
        const int j = data.parameter_constituents(q, 2) + offset;
        // If the fractions sum to at most one, a positive x[i] also keeps x[j] below 1, as the
        // logarithm and the division by 1 - x[j] need.
        if (!(x[i] > 0.0 && x[j] > 0.0)) continue;
        // The third constituent entry is the number m of the formula, not an index, so it takes no
        // offset.
        const double m = data.parameter_constituents(q, 3);
        const double l = rec.excess_parameter_values.value[q];
        work.term_factor = m - 1.0;
        const double b = l * m * std::exp((m - 1.0) * std::log(1.0 - x[j]));
        // For l = 100, m = 3 and both fractions 0.5, b = 75 and h = 225; the derivative by x[j] is
        // 2 * 0.5 * 75 / 0.5 = 150, and 112.5 joins the total.
        const double h = l * m - b;
        work.excess_derivatives[i] += h;
        work.excess_derivatives[j] += (m - 1.0) * x[i] * b / (1.0 - x[j]);
        work.phase_excess += x[i] * h;
    }
}

}  // namespace qv
