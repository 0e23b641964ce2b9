// Power-product terms on weighted fractions W:
//   binary   G = L W_i W_j xi_i^(p-1) xi_j^(q-1), xi_i = 1/2 + (A_i - A_j) / (2 S),
//            S and the side sums A_i, A_j grown by the third species that Toop (to one side)
//            or Muggianu (to neither side) rules assign, Kohler species left out;
//   product  G = L S^(t-1) prod_a (W_a / S)^e_a;
//   quaternary (kind 3, t = 4)  G = L prod_a W_a^e_a.
// The designation of a species triple decides its rule; without one, the constituent groups.
// Sources: F. Kohler, Monatsh. Chem. 91 (1960) 738-740; G. W. Toop, Trans. TMS-AIME 233 (1965)
// 850-855.
#include "models/power_product.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/ternary_designations.hpp"
#include "models/excess_model_work.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {


double clamped_log(double v)
{
    if (v == kHuge) return kLnHuge;
    return v > 0.0 ? std::log(v) : 0.0;
}

int exponent_field(int parameter, int field)
{
    if (field < 1 || field > kMaxParameterEntries) return 0;
    return excess_parameter_data.parameter_constituents(parameter, field);
}

void quaternary_product(int parameter)
{
    auto& work = excess_model_work;
    const auto& w = work.fraction_copy;
    double l = 0.0;
    for (int a = 1; a <= 4; ++a) l += exponent_field(parameter, 4 + a) * std::log(w[work.term_constituents[a]]);
    if (l < -kLnHuge) return;
    const double value = excess_parameter_data.parameter_value[parameter] * std::exp(l);
    work.phase_excess = value;
    for (int a = 1; a <= 4; ++a) {
        const int c = work.term_constituents[a];
        work.excess_derivatives[c] = exponent_field(parameter, 4 + a) * value / w[c];
    }
}

void interpolated_binary(int p, int parameter, int last, int kind)
{
    auto& work = excess_model_work;
    auto& subq = subq_model_data;
    const auto& data = excess_parameter_data;
    const auto& w = work.fraction_copy;
    auto& side_sum = work.selected_fractions;
    const auto& group = work.constituent_labels;
    const int i = work.term_constituents[1];
    const int j = work.term_constituents[2];
    double s = w[i] + w[j];
    for (int k = phase_table.first_constituent[p]; k <= last; ++k) {
        subq.third_species_side[k] = 0;
        if (k == i || k == j || !(w[k] > 0.0)) continue;
        subq.triple_third = k;
        find_ternary_designation(p);
        const int b = subq.designation_result;
        if (b > 0) {
            const int d = subq.designation_index;
            const auto& rule = data.designation_text(d, b);
            if (rule[1] == 'T') {
                const int side = data.designation_target(d, b);
                if (side == i || side == j) {
                    subq.third_species_side[k] = side;
                    s += w[k];
                    side_sum[side] += w[k];
                }
            } else if (rule.trimmed() == "M") {
                subq.third_species_side[k] = k;
                s += w[k];
            }
            continue;
        }
        if (group[i] == -1 || group[j] == -1) continue;
        if (group[i] == 0 || group[j] == 0 || group[k] == 0) {
            // Counted in S like a Muggianu species, so its fraction also takes the S derivative.
            subq.third_species_side[k] = k;
            s += w[k];
        } else if (group[i] == group[j]) {
            continue;
        } else if (group[k] == group[i]) {
            subq.third_species_side[k] = i;
            s += w[k];
            side_sum[i] += w[k];
        } else if (group[k] == group[j]) {
            subq.third_species_side[k] = j;
            s += w[k];
            side_sum[j] += w[k];
        }
    }
    const double delta = (side_sum[i] - side_sum[j]) * 0.5 / s;
    const double xi_i = 0.5 + delta;
    const double xi_j = 0.5 - delta;
    double pe = exponent_field(parameter, 3);
    double qe = exponent_field(parameter, 4);
    if (kind <= 3) {
        pe -= 1.0;
        qe -= 1.0;
    }
    const double l = pe * clamped_log(xi_i) + qe * clamped_log(xi_j);
    if (l < -kLnHuge) return;
    const double c = data.parameter_value[parameter] * std::exp(l);
    const double value = c * w[i] * w[j];
    const double gi = c * w[j];
    const double gj = c * w[i];
    const double g = (xi_i != 0.0 && xi_j != 0.0) ? (pe / xi_i - qe / xi_j) * value / s : 0.0;
    const double di = xi_j * g;
    const double dj = -xi_i * g;
    const double ds = -delta * g;
    work.excess_derivatives[i] += gi + di;
    work.excess_derivatives[j] += gj + dj;
    work.phase_excess += value;
    // Species added to a side move with that side's fraction; Muggianu species only through S.
    for (int k = phase_table.first_constituent[p]; k <= last; ++k) {
        const int side = subq.third_species_side[k];
        if (side == 0) continue;
        work.excess_derivatives[k] += side == i ? di : (side == j ? dj : ds);
    }
}

void general_product(int parameter, int t)
{
    auto& work = excess_model_work;
    const auto& w = work.fraction_copy;
    double s = 0.0;
    for (int a = 1; a <= t; ++a) s += w[work.term_constituents[a]];
    if ((t - 1) * std::log(s) < -kLnHuge) return;
    double e = excess_parameter_data.parameter_value[parameter] * std::pow(s, t - 1);
    double exponent_sum = 0.0;
    for (int a = 1; a <= t; ++a) {
        const int ea = exponent_field(parameter, t + a);
        exponent_sum += ea;
        const double f = ea * std::log(w[work.term_constituents[a]] / s);
        if (f < -kLnHuge) return;
        e *= std::exp(f);
        if (std::fabs(e) < 1e-75) return;
    }
    const double value = s * e;
    const double rest = (t - 1) - exponent_sum;
    for (int a = 1; a <= t; ++a) {
        const int c = work.term_constituents[a];
        work.excess_derivatives[c] += rest * e + exponent_field(parameter, t + a) * value / w[c];
    }
    work.phase_excess += value;
}

}  // namespace

void compute_power_product_terms(int p, int parameter, int last, int t, int kind)
{
    auto& subq = subq_model_data;
    auto& work = excess_model_work;
    if (t < 1 || t > kTermPositions / 2) return;  // a product names at most four fractions
    work.current_parameter = parameter;
    subq.triple_first = work.term_constituents[1];
    subq.triple_second = t >= 2 ? work.term_constituents[2] : 0;
    if (t == 4 && kind == 3) {
        quaternary_product(parameter);
    } else if (t == 2) {
        interpolated_binary(p, parameter, last < kMaxConstituents ? last : kMaxConstituents, kind);
    } else {
        general_product(parameter, t);
    }
}

}  // namespace qv
