// Power-product terms on weighted fractions W:
//   binary   G = L W_i W_j xi_i^(p-1) xi_j^(q-1), xi_i = 1/2 + (A_i - A_j) / (2 S),
//            S and the side sums A_i, A_j grown by the third species that Toop (to one side)
//            or Muggianu (to neither side) rules assign, Kohler species left out;
//   product  G = L S^(t-1) prod_a (W_a / S)^e_a;
//   quaternary (with_quaternary, t = 4)  G = L prod_a W_a^e_a;
//   pair energy 0.5 L xi_i^p xi_j^q, for three constituents times the ternary factor.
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
#include "models/model_records.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

double clamped_log(double v)
{
    if (v == kHuge) return kLnHuge;
    return v > 0.0 ? std::log(v) : 0.0;
}

int exponent_field(const ModelRecords& rec, int parameter, int field)
{
    if (field < 1 || field > kMaxParameterEntries) return 0;
    return rec.excess_parameter_data.parameter_constituents(parameter, field);
}

void quaternary_product(const ModelRecords& rec, int parameter)
{
    auto& work = rec.excess_model_work;
    const auto& w = work.fraction_copy;
    double l = 0.0;
    for (int a = 1; a <= 4; ++a) l += exponent_field(rec, parameter, 4 + a) * std::log(w[work.term_constituents[a]]);
    if (l < -kLnHuge) return;
    const double value = rec.excess_parameter_values.value[parameter] * std::exp(l);
    work.phase_excess = value;
    for (int a = 1; a <= 4; ++a) {
        const int c = work.term_constituents[a];
        work.excess_derivatives[c] = exponent_field(rec, parameter, 4 + a) * value / w[c];
    }
}

// The first two fractions of a product term in phase `phase`, as the designations are searched
// for a third species with them.
struct TermPair {
    const ExcessParameterData& data;  // holds the designations
    int phase = 0;
    int first = 0;
    int second = 0;  // 0 for a term of one fraction
    DesignationMatch designation_with(int third) const { return find_ternary_designation(data, phase, first, second, third); }
};

// The binary of a term before it is accumulated: its value and the derivatives that the sides
// and a Muggianu species take.
struct BinaryTerm {
    double value = 0.0;
    double di = 0.0;
    double dj = 0.0;
    double ds = 0.0;
};

// The designation rule text of binary b of designation d.
bool is_toop(const ModelRecords& rec, int d, int b) { return rec.excess_parameter_data.designation_text(d, b)[1] == 'T'; }

// Which binary of designation d the two species u, v form: 1 (members 1, 2), 2 (1, 3) or 3.
int binary_of(const ModelRecords& rec, int d, int u, int v)
{
    const auto& data = rec.excess_parameter_data;
    const int m1 = data.designation_member(d, 1);
    const int m2 = data.designation_member(d, 2);
    if ((m1 == u && m2 == v) || (m1 == v && m2 == u)) return 1;
    const int m3 = data.designation_member(d, 3);
    if ((m1 == u && m3 == v) || (m1 == v && m3 == u)) return 2;
    return 3;
}

// Form B: the binary interpolated over the third species of the phase; false when its
// logarithmic sum is negligible. Pair-energy terms are 0.5 L xi_i^p xi_j^q, with no fraction
// product in front.
bool interpolated_binary(const ModelRecords& rec, const TermPair& pair, int parameter, int last, int t, bool pair_energy,
                         BinaryTerm* term)
{
    const int p = pair.phase;
    auto& work = rec.excess_model_work;
    auto& side_of = work.third_species_side;
    const auto& data = rec.excess_parameter_data;
    const auto& w = work.fraction_copy;
    auto& side_sum = work.selected_fractions;
    const auto& group = work.constituent_labels;
    const int i = work.term_constituents[1];
    const int j = work.term_constituents[2];
    double s = w[i] + w[j];
    for (int k = rec.phase_table.first_constituent[p]; k <= last; ++k) {
        side_of[k] = 0;
        if (k == i || k == j || !(w[k] > 0.0)) continue;
        const DesignationMatch match = pair.designation_with(k);
        const int b = match.result;
        if (b > 0) {
            const int d = match.index;
            const auto& rule = data.designation_text(d, b);
            if (rule[1] == 'T') {
                const int side = data.designation_target(d, b);
                if (side == i || side == j) {
                    side_of[k] = side;
                    s += w[k];
                    side_sum[side] += w[k];
                }
            } else if (rule.trimmed() == "M") {
                side_of[k] = k;
                s += w[k];
            }
            continue;
        }
        if (group[i] == -1 || group[j] == -1) continue;
        if (group[i] == 0 || group[j] == 0 || group[k] == 0) {
            // Counted in S like a Muggianu species, so its fraction also takes the S derivative.
            side_of[k] = k;
            s += w[k];
        } else if (group[i] == group[j]) {
            continue;
        } else if (group[k] == group[i]) {
            side_of[k] = i;
            s += w[k];
            side_sum[i] += w[k];
        } else if (group[k] == group[j]) {
            side_of[k] = j;
            s += w[k];
            side_sum[j] += w[k];
        }
    }
    const double delta = (side_sum[i] - side_sum[j]) * 0.5 / s;
    const double xi_i = 0.5 + delta;
    const double xi_j = 0.5 - delta;
    double pe = exponent_field(rec, parameter, t + 1);
    double qe = exponent_field(rec, parameter, t + 2);
    if (!pair_energy) {
        pe -= 1.0;
        qe -= 1.0;
    }
    const double l = pe * clamped_log(xi_i) + qe * clamped_log(xi_j);
    if (l < -kLnHuge) return false;
    const double c = rec.excess_parameter_values.value[parameter] * std::exp(l);
    double gi = 0.0;
    double gj = 0.0;
    if (pair_energy) {
        term->value = 0.5 * c;
    } else {
        term->value = c * w[i] * w[j];
        gi = c * w[j];
        gj = c * w[i];
    }
    const double g = (xi_i != 0.0 && xi_j != 0.0) ? (pe / xi_i - qe / xi_j) * term->value / s : 0.0;
    term->di = xi_j * g;
    term->dj = -xi_i * g;
    term->ds = -delta * g;
    if (pair_energy && t != 2) return true;
    work.excess_derivatives[i] += gi + term->di;
    work.excess_derivatives[j] += gj + term->dj;
    work.phase_excess += term->value;
    // Species added to a side move with that side's fraction; Muggianu species only through S.
    for (int k = rec.phase_table.first_constituent[p]; k <= last; ++k) {
        const int side = side_of[k];
        if (side == 0) continue;
        work.excess_derivatives[k] += side == i ? term->di : (side == j ? term->dj : term->ds);
    }
    return true;
}

// A ternary pair-energy term: the binary (i, j) times F, where F = Phi^(r-1) W_k / A_a with
// Phi = (A_a - W_a) / A_a when a member a of the binary is asymmetric (Toop), otherwise
// F = Phi^(r-1) W_k with Phi = 1 - A_i - A_j over fractions summing to 1. The derivatives are
// those of the form made homogeneous in the fractions, so other species take their share.
void ternary_extension(const ModelRecords& rec, const TermPair& pair, int parameter, int last, const BinaryTerm& b)
{
    const int p = pair.phase;
    auto& work = rec.excess_model_work;
    const auto& side_of = work.third_species_side;
    const auto& data = rec.excess_parameter_data;
    const auto& w = work.fraction_copy;
    const auto& side_sum = work.selected_fractions;
    const auto& group = work.constituent_labels;
    auto& td = work.excess_derivatives;
    const int i = work.term_constituents[1];
    const int j = work.term_constituents[2];
    const int k = work.term_constituents[3];
    const double r = exponent_field(rec, parameter, 6);
    const DesignationMatch match = pair.designation_with(k);
    int a = 0;
    bool from_groups = false;
    if (match.result > 0) {
        const int d = match.index;
        const int bij = match.result;
        if (is_toop(rec, d, bij)) a = is_toop(rec, d, binary_of(rec, d, j, k)) ? i : data.designation_target(d, bij);
    } else if (group[i] != group[j] && (group[k] == group[i] || group[k] == group[j]) && group[i] > 0 &&
               group[j] > 0 && group[k] > 0) {
        a = group[j] == group[k] ? j : i;
        from_groups = true;
    }
    if (a != 0 && a != i && a != j) a = 0;  // an asymmetric member outside the binary has no side sum

    double value = 0.0;
    double x = 0.0;
    double y = 0.0;
    double absent = 0.0;
    double ds = 0.0;
    if (a != 0) {
        const double aa = side_sum[a];
        const double l = (r - 1.0) * clamped_log((aa - w[a]) / aa);
        if (l < -kLnHuge) return;
        const double f = std::exp(l) * w[k] / aa;
        value = b.value * f;
        td[i] = b.di * f;
        td[j] = b.dj * f;
        x = r * value / aa;
        if (aa != w[a]) y = (w[a] * x - value) / (aa - w[a]);
        ds = b.ds * f;
    } else {
        const double phi = 1.0 - side_sum[i] - side_sum[j];
        const double l = (r - 1.0) * clamped_log(phi);
        if (l < -kLnHuge) return;
        const double f = std::exp(l) * w[k];
        value = b.value * f;
        td[i] = b.di * f - r * value;
        td[j] = b.dj * f - r * value;
        absent = phi > 0.0 ? (r - 1.0) * value / phi - r * value : -r * value;
        ds = b.ds * f;
    }
    work.phase_excess = value;
    for (int kk = rec.phase_table.first_constituent[p]; kk <= last; ++kk) {
        if (kk == i || kk == j) continue;
        const int side = side_of[kk];
        if (from_groups) {
            if (w[kk] == 0.0) continue;
            if (side == i || side == j) {
                td[kk] = td[side] + (side == a ? y : 0.0);
            } else if (side == kk) {
                td[kk] = ds;
            }
            continue;
        }
        if (!(w[kk] > 0.0)) continue;
        const DesignationMatch found = pair.designation_with(kk);
        if (found.result > 0) {
            const int d = found.index;
            const int bij = found.result;
            if (is_toop(rec, d, bij)) {
                const int s = data.designation_target(d, bij);
                if (s >= 1 && s <= kMaxConstituents) td[kk] = td[s] + (s == a ? y : 0.0);
            }
        } else if (side == i || side == j) {
            td[kk] = td[side] + (side == a ? y : 0.0);
        }
        if (a == 0 && td[kk] == 0.0) td[kk] = absent;
        if (side == kk) td[kk] += ds;
    }
    if (a > 0) td[a] -= x;
    td[k] += value / w[k];
}

void general_product(const ModelRecords& rec, int parameter, int t)
{
    auto& work = rec.excess_model_work;
    const auto& w = work.fraction_copy;
    double s = 0.0;
    for (int a = 1; a <= t; ++a) s += w[work.term_constituents[a]];
    if ((t - 1) * std::log(s) < -kLnHuge) return;
    double e = rec.excess_parameter_values.value[parameter] * std::pow(s, t - 1);
    double exponent_sum = 0.0;
    for (int a = 1; a <= t; ++a) {
        const int ea = exponent_field(rec, parameter, t + a);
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
        work.excess_derivatives[c] += rest * e + exponent_field(rec, parameter, t + a) * value / w[c];
    }
    work.phase_excess += value;
}

}  // namespace

void compute_power_product_terms(const ModelRecords& rec, int p, int parameter, int last, int t, PowerTerms terms)
{
    auto& work = rec.excess_model_work;
    if (t < 1 || t > kTermPositions / 2) return;  // a product names at most four fractions
    work.current_parameter = parameter;
    const TermPair pair{rec.excess_parameter_data, p, work.term_constituents[1], t >= 2 ? work.term_constituents[2] : 0};
    const bool pair_energy = terms == PowerTerms::pair_energy;
    if (t == 4 && terms == PowerTerms::with_quaternary) {
        quaternary_product(rec, parameter);
    } else if (t == 2 || pair_energy) {
        const int bound = last < kMaxConstituents ? last : kMaxConstituents;
        BinaryTerm binary;
        if (interpolated_binary(rec, pair, parameter, bound, t, pair_energy, &binary) && t != 2) {
            ternary_extension(rec, pair, parameter, bound, binary);
        }
    } else {
        general_product(rec, parameter, t);
    }
}

}  // namespace qv
