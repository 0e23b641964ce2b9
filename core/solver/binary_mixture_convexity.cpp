// Convexity of a binary polynomial phase over a temperature range. With x the fraction of the
// first constituent and E(x) = x (1 - x) sum_k L_k (2x - 1)^k the excess energy, G/RT is convex
// where RT + x (1 - x) E''(x) > 0 on [0, 1] (the ideal term's second derivative times
// x (1 - x)). Interaction terms a + b T make that polynomial affine in T at every x: positive at
// both ends of the range, it is positive between them. Positivity on [0, 1] is shown by the
// Bernstein coefficients, which bound the polynomial from below on their interval. An ionic
// liquid's end member is bounded by its own surface and by a pure phase of its proportions, each
// affine in 1/T piece by piece, so where each holds is found exactly.
#include "solver/binary_mixture_convexity.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/phase_model_extras.hpp"
#include "data/sublattice_tables.hpp"
#include "solver/shared/solver_fields.hpp"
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

namespace {

// An interval of 1/T (1/K); empty where lo > hi.
struct InverseRange {
    double lo = 0.0;
    double hi = 0.0;
};

// Constituent j's G as a + b T at every temperature: one range whose only terms are 1 and T, no
// magnetic, volume, extra or log10 term.
bool gibbs_linear_in_temperature(int j, double& a, double& b)
{
    const SpeciesThermoData& d = species_thermo_data;
    if (d.range_count[j] != 1 || d.first_range[j] < 1 || d.has_magnetic_data(j)) return false;
    if (d.molar_volume[j] != 0.0 && d.volume_class[j] > 1) return false;
    if (j == phase_model_extras.electron_constituent) return false;
    const PhaseHeaderData& h = phase_header_data;
    for (int e = 1; e <= h.log10_term_count; ++e) {
        if (h.log10_term_constituent[e] == j) return false;
    }
    const int r = d.first_range[j];
    for (int m = 1; m <= d.extra_term_count[r]; ++m) {
        if (d.extra_term_coefficient(r, m) != 0.0) return false;
    }
    a = 0.0;
    b = 0.0;
    for (int k = 1; k <= d.term_count; ++k) {
        const double c = d.gibbs_coefficient(r, k);
        if (c == 0.0) continue;
        if (d.term_basis[k] == 1) {
            a += c;
        } else if (d.term_basis[k] == 2) {
            b += c;
        } else {
            return false;
        }
    }
    return std::isfinite(a) && std::isfinite(b);
}

// Where max_k (m_k u + c_k) < limit on [lo, hi]: each affine piece cuts the interval from one side.
InverseRange below_limit(const double* m, const double* c, int count, double limit, double lo, double hi)
{
    InverseRange r{lo, hi};
    for (int k = 0; k < count && r.lo <= r.hi; ++k) {
        if (m[k] == 0.0) {
            if (!(c[k] < limit)) r.lo = hi + 1.0;
            continue;
        }
        const double root = (limit - c[k]) / m[k];
        if (m[k] > 0.0) {
            r.hi = std::min(r.hi, std::nextafter(root, -INFINITY));
        } else {
            r.lo = std::max(r.lo, std::nextafter(root, INFINITY));
        }
    }
    return r;
}

// The regular interactions of ionic liquid p among its anion-sublattice species (slots), as
// a + b T; false where the phase is not of that kind.
struct RegularPair {
    int first = 0;
    int second = 0;
    double a = 0.0;
    double b = 0.0;
};
constexpr int kMaxRegularPairs = 64;

bool regular_anion_pairs(int p, std::array<RegularPair, kMaxRegularPairs>& pairs, int& count)
{
    const ExcessParameterData& data = excess_parameter_data;
    const ParameterIndexTables& index = parameter_index_tables;
    count = 0;
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) {
        const int code = data.parameter_type_code[q];
        const int n = code % 100;
        if (index.parameter_term_count[q] != 1 || n < 2 || n > 3 || count == kMaxRegularPairs) return false;
        std::array<int, 2> anion{};
        int anions = 0;
        for (int m = 1; m <= n; ++m) {
            if (index.parameter_sublattice(q, m) == 2) {
                if (anions == 2) return false;
                anion[static_cast<std::size_t>(anions++)] = index.parameter_slot(q, m);
            } else if (index.parameter_sublattice(q, m) != 1 || n != 3) {
                return false;
            }
        }
        if (anions != 2 || anion[0] == anion[1]) return false;
        RegularPair& pair = pairs[static_cast<std::size_t>(count++)];
        pair.first = anion[0];
        pair.second = anion[1];
        if (!linear_in_temperature(q, code, pair.a, pair.b)) return false;
    }
    return true;
}

// Where the end member's own surface keeps ln a below `bound`, in u = 1/T on [lo, hi]: C / RT =
// (A + B / 2) / RT, A the largest positive interaction of the end member's species with another,
// B the largest negative one between two others (taken positive), each affine in u per pair.
bool own_surface_range(int p, int e, double bound, double lo, double hi, InverseRange& range)
{
    std::array<RegularPair, kMaxRegularPairs> pairs{};
    int count = 0;
    if (!regular_anion_pairs(p, pairs, count)) return false;
    const double r = evaluation_state.gas_constant;
    // The pieces of A / RT and of B / 2RT: m u + c, zero among them.
    std::array<double, kMaxRegularPairs + 1> am{}, ac{}, bm{}, bc{};
    int na = 1;
    int nb = 1;
    for (int k = 0; k < count; ++k) {
        const RegularPair& pair = pairs[static_cast<std::size_t>(k)];
        if (pair.first == e || pair.second == e) {
            am[static_cast<std::size_t>(na)] = pair.a / r;
            ac[static_cast<std::size_t>(na++)] = pair.b / r;
        } else {
            bm[static_cast<std::size_t>(nb)] = -0.5 * pair.a / r;
            bc[static_cast<std::size_t>(nb++)] = -0.5 * pair.b / r;
        }
    }
    // Room for rounding in the curvature's limit.
    const double limit = largest_regular_curvature_below(bound) * (1.0 - 1e-9);
    // The sum of two maxima is the maximum of the sums: each sum cuts the range from one side.
    range = InverseRange{lo, hi};
    for (int i = 0; i < na; ++i) {
        for (int k = 0; k < nb && range.lo <= range.hi; ++k) {
            const double m = am[static_cast<std::size_t>(i)] + bm[static_cast<std::size_t>(k)];
            const double c = ac[static_cast<std::size_t>(i)] + bc[static_cast<std::size_t>(k)];
            range = below_limit(&m, &c, 1, limit, range.lo, range.hi);
        }
    }
    return true;
}

}  // namespace

double largest_regular_curvature_below(double bound)
{
    if (!(bound > 0.0)) return 2.0;
    // ln(1 - s) + c s^2 has its inner maximum at s = (1 + sqrt(1 - 2/c)) / 2 for c > 2; for c at
    // most 2 it falls from 0 at s = 0.
    const auto peak = [](double c) {
        const double s = 0.5 * (1.0 + std::sqrt(1.0 - 2.0 / c));
        return std::log1p(-s) + c * s * s;
    };
    double lo = 2.0;
    double hi = 4.0;
    while (peak(hi) <= bound && hi < 1e6) {
        lo = hi;
        hi *= 2.0;
    }
    for (int k = 0; k < 100 && hi - lo > 1e-12 * hi; ++k) {
        const double mid = 0.5 * (lo + hi);
        (peak(mid) <= bound ? lo : hi) = mid;
    }
    return lo;
}

bool ionic_end_member_activity_below(int j, double bound, double t_low, double t_high)
{
    using namespace solver;
    const SystemCounts& counts = system_counts;
    if (!(bound > 0.0) || !(t_low > 0.0) || !(t_high >= t_low) || !std::isfinite(t_high)) return false;
    if (stoichiometry_data.has_reference_constituents || j < 1 || j > counts.species_count) return false;
    // A dormant phase may lie below the plane; its activities are bounded by neither.
    if (status_of(j) != ' ') return false;
    const int p = phase_group_data.constituent_phase[j];
    if (p < 2 || p > counts.mixture_phase_count || j > listed_last_constituent(p)) return false;
    const ModelKind& kind = model_kind(p);
    const PhaseAttributes& attributes = phase_attributes;
    if (!kind.is_plain(ModelFamily::subi) || kind.aqueous || has_partner(p) || attributes.site_constrained_phase[p] ||
        attributes.pair_fraction_phase[p] || attributes.quadruplet_phase[p]) {
        return false;
    }
    // One cation of charge 1: Q = 1 and the cation's entropy vanishes, so the phase mixes its
    // anion-sublattice species as one site, end member by end member.
    const int first = phase_table.first_constituent[p];
    if (sublattice_table.sublattice_count[p] != 2 || sublattice_bounds.sublattice_last_slot(p, 1) != first ||
        sublattice_sites.sublattice_charge(first, 1) != 1.0) {
        return false;
    }
    const int e = sublattice_bounds.constituent_sublattice_slot(j, 2);
    if (e < first || e > sublattice_bounds.sublattice_last_slot(p, 2)) return false;

    const double lo = 1.0 / t_high;
    const double hi = 1.0 / t_low;
    std::array<InverseRange, kMaxPhases + 1> covered{};
    int n = 0;
    if (!own_surface_range(p, e, bound, lo, hi, covered[0])) return false;
    ++n;
    double aj = 0.0;
    double bj = 0.0;
    if (gibbs_linear_in_temperature(j, aj, bj)) {
        const double r = evaluation_state.gas_constant;
        // A pure phase's own G is never below the plane beyond the solver's tolerance (per mole
        // of the phase, t of them to the end member).
        constexpr double kPlaneTolerance = 1e-3;
        for (int k = counts.mixture_phase_count + 1; k <= counts.phase_count && k <= kMaxPhases; ++k) {
            const int jk = phase_table.pure_phase_constituent[k];
            if (jk < 1 || status_of(jk) != ' ') continue;
            // nu_j = t nu_k in every component.
            double t = 0.0;
            bool proportional = true;
            for (int c = 1; c <= counts.component_count && proportional; ++c) {
                const double vj = stoichiometry_data.stoichiometry(j, c);
                const double vk = stoichiometry_data.stoichiometry(jk, c);
                if (vk == 0.0 || vj == 0.0) {
                    proportional = vk == vj;
                } else if (t == 0.0) {
                    t = vj / vk;
                } else {
                    proportional = std::fabs(vj / vk - t) <= 1e-12 * std::fabs(t);
                }
            }
            double ak = 0.0;
            double bk = 0.0;
            if (!proportional || !(t > 0.0) || !gibbs_linear_in_temperature(jk, ak, bk)) continue;
            // ln a <= (t G_k - G_j) / RT = (t a_k - a_j) u / R + (t b_k - b_j) / R.
            const double m = (t * ak - aj) / r;
            const double c = (t * bk - bj) / r;
            covered[static_cast<std::size_t>(n++)] = below_limit(&m, &c, 1, bound - t * kPlaneTolerance, lo, hi);
        }
    }
    // Whether the ranges together cover [lo, hi].
    std::sort(covered.begin(), covered.begin() + n, [](const InverseRange& x, const InverseRange& y) { return x.lo < y.lo; });
    double reached = lo;
    for (int k = 0; k < n; ++k) {
        const InverseRange& r = covered[static_cast<std::size_t>(k)];
        if (r.lo > r.hi) continue;
        if (r.lo > reached) return false;
        reached = std::max(reached, r.hi);
        if (reached >= hi) return true;
    }
    return reached >= hi;
}

}  // namespace qv
