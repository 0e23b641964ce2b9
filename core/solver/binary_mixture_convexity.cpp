// Convexity of a binary polynomial phase over a temperature range. With x the fraction of the
// first constituent and E(x) = x (1 - x) sum_k L_k (2x - 1)^k the excess energy, G/RT is convex
// where RT + x (1 - x) E''(x) > 0 on [0, 1] (the ideal term's second derivative times
// x (1 - x)). Interaction terms a + b T make that polynomial affine in T at every x: positive at
// both ends of the range, it is positive between them. Positivity on [0, 1] is shown by the
// Bernstein coefficients, which bound the polynomial from below on their interval.
#include "solver/binary_mixture_convexity.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {
namespace {

// Highest interaction order taken; beyond it the phase is not examined.
constexpr int kMaxOrder = 16;
constexpr int kMaxDegree = kMaxOrder + 2;
// Halvings of [0, 1] before the Bernstein coefficients must show positivity.
constexpr int kMaxHalvings = 10;

using Polynomial = std::array<double, kMaxDegree + 1>;

// Bernstein coefficients of the power-basis polynomial c of the given degree on [0, 1].
Polynomial bernstein_of(const double* c, int degree)
{
    Polynomial b{};
    for (int i = 0; i <= degree; ++i) {
        // sum_j C(i, j) / C(n, j) c_j, the ratio built up term by term.
        double ratio = 1.0;
        double sum = c[0];
        for (int j = 1; j <= i; ++j) {
            ratio *= static_cast<double>(i - j + 1) / static_cast<double>(degree - j + 1);
            sum += ratio * c[j];
        }
        b[static_cast<std::size_t>(i)] = sum;
    }
    return b;
}

bool bernstein_positive(const Polynomial& b, int degree, double margin, int halvings)
{
    const auto first = b.begin();
    const auto last = b.begin() + degree + 1;
    if (std::all_of(first, last, [margin](double v) { return v > margin; })) return true;
    // The ends are the polynomial's own values there.
    if (!(b[0] > margin) || !(b[static_cast<std::size_t>(degree)] > margin) || halvings == 0) return false;
    // de Casteljau at 1/2: the left half's coefficients are the first of each row, the right
    // half's the last.
    Polynomial row = b;
    Polynomial left{};
    Polynomial right{};
    left[0] = row[0];
    right[static_cast<std::size_t>(degree)] = row[static_cast<std::size_t>(degree)];
    for (int r = 1; r <= degree; ++r) {
        for (int i = 0; i + r <= degree; ++i) {
            row[static_cast<std::size_t>(i)] = 0.5 * (row[static_cast<std::size_t>(i)] + row[static_cast<std::size_t>(i + 1)]);
        }
        left[static_cast<std::size_t>(r)] = row[0];
        right[static_cast<std::size_t>(degree - r)] = row[static_cast<std::size_t>(degree - r)];
    }
    return bernstein_positive(left, degree, margin, halvings - 1) && bernstein_positive(right, degree, margin, halvings - 1);
}

// p += factor * x (1 - x) * d^2/dx^2 [x (1 - x) (2x - 1)^k].
void add_curvature_term(Polynomial& p, int k, double factor)
{
    // q = x (1 - x) (2x - 1)^k in the power basis: (2x - 1)^k by the binomial theorem, times x - x^2.
    Polynomial power{};
    double binomial = 1.0;
    for (int i = 0; i <= k; ++i) {
        power[static_cast<std::size_t>(i)] = binomial * std::pow(2.0, i) * (((k - i) % 2 == 0) ? 1.0 : -1.0);
        binomial = binomial * (k - i) / (i + 1);
    }
    Polynomial q{};
    for (int i = 0; i <= k; ++i) {
        q[static_cast<std::size_t>(i + 1)] += power[static_cast<std::size_t>(i)];
        q[static_cast<std::size_t>(i + 2)] -= power[static_cast<std::size_t>(i)];
    }
    // q'' has degree k; times x - x^2 it has degree k + 2.
    for (int i = 2; i <= k + 2; ++i) {
        const double second = static_cast<double>(i) * (i - 1) * q[static_cast<std::size_t>(i)];
        p[static_cast<std::size_t>(i - 1)] += factor * second;
        p[static_cast<std::size_t>(i)] -= factor * second;
    }
}

// The interaction terms L = a + b T of parameter term kk (J/mol); false when a term of the
// excess list depends on T otherwise or on the pressure.
bool linear_in_temperature(int kk, int code, double& a, double& b)
{
    const ExcessParameterData& data = excess_parameter_data;
    const int n = data.excess_term_count;
    if (n > kGibbsTermColumns) return false;
    a = 0.0;
    b = 0.0;
    for (int m = 1; m <= n; ++m) {
        const double c = data.parameter_coefficient(kk, m);
        if (code > 100 && data.parameter_coefficient(kk, kGibbsTermColumns + m) != 0.0) return false;
        if (c == 0.0) continue;
        switch (data.excess_term_basis[m]) {
        case 0: a += 0.1 * c; break;  // the volume factor 0.1/RT
        case 1: a += c; break;
        case 2: b += c; break;
        default: return false;
        }
    }
    return std::isfinite(a) && std::isfinite(b);
}

}  // namespace

bool polynomial_positive_on_unit_interval(const double* c, int degree, double margin)
{
    if (degree < 0 || degree > kMaxDegree) return false;
    return bernstein_positive(bernstein_of(c, degree), degree, margin, kMaxHalvings);
}

bool binary_polynomial_phase_convex(int p, double t_low, double t_high)
{
    using namespace solver;
    const SystemCounts& counts = system_counts;
    if (p < 1 || p > counts.mixture_phase_count) return false;
    if (!(t_low > 0.0) || !(t_high >= t_low) || !std::isfinite(t_high)) return false;
    const ModelKind& kind = model_kind(p);
    const PhaseAttributes& attributes = phase_attributes;
    if (!kind.is_plain(ModelFamily::rkmp) || kind.aqueous || has_partner(p) || attributes.site_constrained_phase[p] ||
        attributes.pair_fraction_phase[p] || attributes.quadruplet_phase[p]) {
        return false;
    }
    const int first = phase_table.first_constituent[p];
    const int second = first + 1;
    if (listed_last_constituent(p) != second || phase_table.last_constituent[p] != second) return false;
    // E(x) = ea(x) + T eb(x), as RT + x (1 - x) E'' = T (R + x (1 - x) eb'') + x (1 - x) ea''.
    Polynomial ea{};
    Polynomial eb{};
    int degree = 2;
    const ExcessParameterData& data = excess_parameter_data;
    const int offset = phase_table.constituent_offset[p];
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p];) {
        const int terms = parameter_index_tables.parameter_term_count[q];
        const int code = data.parameter_type_code[q];
        if (code % 100 != 2 || terms < 1 || terms > kMaxOrder + 1 || q + terms - 1 > kMaxExcessCoefficients) return false;
        const int i = data.parameter_constituents(q, 1) + offset;
        const int j = data.parameter_constituents(q, 2) + offset;
        if (!((i == first && j == second) || (i == second && j == first))) return false;
        // (x_i - x_j)^k = (+-1)^k (2x - 1)^k with x the first constituent's fraction.
        const bool reversed = i == second;
        for (int k = 0; k < terms; ++k) {
            double a = 0.0;
            double b = 0.0;
            if (!linear_in_temperature(q + k, code, a, b)) return false;
            const double sign = reversed && k % 2 == 1 ? -1.0 : 1.0;
            add_curvature_term(ea, k, sign * a);
            add_curvature_term(eb, k, sign * b);
            degree = std::max(degree, k + 2);
        }
        q += terms;
    }
    const double r = evaluation_state.gas_constant;
    for (const double t : {t_low, t_high}) {
        Polynomial curvature{};
        double scale = r * t;
        for (int i = 0; i <= degree; ++i) {
            curvature[static_cast<std::size_t>(i)] = ea[static_cast<std::size_t>(i)] + t * eb[static_cast<std::size_t>(i)];
            scale += std::fabs(ea[static_cast<std::size_t>(i)]) + t * std::fabs(eb[static_cast<std::size_t>(i)]);
        }
        curvature[0] += r * t;
        // Room for the rounding of coefficients of that size.
        if (!polynomial_positive_on_unit_interval(curvature.data(), degree, 1e-9 * scale)) return false;
    }
    return true;
}

}  // namespace qv
