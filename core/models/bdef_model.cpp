// Defect model: with d = c (x2 - x0) the scaled deviation from the reference composition, the
// defect fractions y1 and y2 = y1 + d of the two kinds obey y1 y2 = K (1 - y1)(1 - y2), and the
// intrinsic fraction y3 obeys (y3 / (1 - y3))^2 = K, K = exp(-(a + b)). The molar Gibbs energy
// is G3 + e F / c, F the free energy of the defects; its slope in x2 is e (L2 - L1) / 2.
#include "models/bdef_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "models/model_records.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

constexpr double kPureEnd = 100000.0;      // both potentials of a phase at a pure end
constexpr double kRelativeChange = 1e-14;  // convergence of the fraction iterations
constexpr double kSmallestFraction = 1e-75;
// Far beyond what a converging iteration needs; reaching it is a failed iteration.
constexpr int kFractionSteps = 2000;

constexpr double kRootResidual = 1e-3;   // relative; a settled run off any root misses by far more
// The distance 1 - |d| from the end of the range below which the defect fractions are the
// quadratic's root rather than iterated: above it the iteration settles within 1e-11 of it.
constexpr double kIteratedDistance = 1e-3;

bool inside_unit(double v) { return v > 0.0 && v < 1.0; }

// Whether both sides of an equation agree as they do at a root. Near y = 1 the corrections
// shrink with 1 - y, so a run pushed there settles without solving anything.
bool balances(double left, double right)
{
    return std::fabs(left - right) <= kRootResidual * std::max(std::fabs(left), std::fabs(right));
}

// One accepted candidate or a move back into (0, 1). Returns false when the fraction vanished.
// `done` is set when the candidate was taken with a correction below the tolerance.
bool advance(double& y, double correction, bool& done)
{
    const double candidate = y - correction;
    if (inside_unit(candidate)) {
        done = std::fabs(correction) < kRelativeChange * std::fabs(y);
        y = candidate;
        return true;
    }
    if (candidate <= 0.0) {
        y *= 0.5;
        return !(y < kSmallestFraction);
    }
    y = 0.5 * y + 0.5;
    return true;
}

// y / (1 - y) = sqrt(K); 0 when the iteration fails.
double solve_intrinsic_fraction(double k, double start)
{
    double y = inside_unit(start) ? start : 0.5;
    for (int step = 1; step <= kFractionSteps; ++step) {
        const double a = y / (1.0 - y);
        bool done = false;
        if (!advance(y, (y - y * k / (a * a)) * y / (2.0 * a), done)) return 0.0;
        if (y == 0.0 || y == 1.0) return 0.0;
        if (done) return balances(y * y, k * (1.0 - y) * (1.0 - y)) ? y : 0.0;
    }
    return 0.0;
}

// y ln y, 0 for a non-positive argument.
double entropy_term(double y) { return y > 0.0 ? y * std::log(y) : 0.0; }

// The fractions of the two defect kinds and their complements 1 - y; a fraction 0 is a failed
// iteration.
struct DefectFractions {
    double y1 = 0.0;
    double rest1 = 1.0;
    double y2 = 0.0;
    double rest2 = 1.0;
};

// The root in (0, 1) of the small kind's quadratic (1 - K) y^2 + (t + K (2 - t)) y - K (1 - t) = 0
// at t >= 0, in the form that keeps its digits; 0 where there is none (K = 0).
double small_defect_root(double t, double k)
{
    const double b = t + k * (2.0 - t);
    const double c = -k * (1.0 - t);
    if (!(b > 0.0)) return 0.0;
    const double q = -0.5 * (b + std::sqrt(b * b - 4.0 * (1.0 - k) * c));
    return c / q;
}

// Next to an end of its range, at the distance w = 1 - |d| (carried beside the amounts, or formed
// from d): the small kind's root of (1 - K) y^2 + ((1 - w) + K (1 + w)) y - K w = 0 and the large
// kind's complement w - y, both formed from w so that they keep its digits. A fraction 0 where the
// root is none.
DefectFractions defect_fractions_near_end(double d, double w, double k)
{
    const double b = (1.0 - w) + k * (1.0 + w);
    const double c = -k * w;
    const double q = -0.5 * (b + std::sqrt(b * b - 4.0 * (1.0 - k) * c));
    const double small = q < 0.0 ? c / q : 0.0;
    DefectFractions y;
    if (!(small > 0.0 && small < w)) return y;
    const bool second_small = d < 0.0;
    (second_small ? y.y2 : y.y1) = small;
    (second_small ? y.rest2 : y.rest1) = 1.0 - small;
    (second_small ? y.y1 : y.y2) = (1.0 - w) + small;
    (second_small ? y.rest1 : y.rest2) = w - small;
    return y;
}

// The two kinds are tied, y2 = y1 + d: the kind the deviation does not feed has the small root,
// the other that root plus |d|. The small root alone is iterated: the large one, iterated on its
// own, runs its partner y + t through zero when K is small and fails well inside the range (from
// |d| = 0.6 at K = 1e-11), and the limiting slope that then stands for it belongs to a vanishing
// fraction, not to one near |d|. Its complement is formed from 1 - |d|, which keeps its digits
// next to the edge of the range.
DefectFractions solve_defect_fractions(double d, double k, double start1, double start2)
{
    const double deviation = std::fabs(d);
    // Next to the end of the range the iteration's corrections shrink with 1 - |d| while its
    // test does not: it stops within some 1e-14 / (1 - |d|) of the root from wherever it
    // starts, and the start kept from the last evaluation passes for the root (at 1 - |d| = 4e-12
    // a root 1e-3 off, the potentials 6e-5 RT off those of the same composition evaluated
    // afresh). There the quadratic's root, formed from 1 - |d| (exact from |d| = 0.5 on).
    const double w = 1.0 - deviation;
    if (w < kIteratedDistance) {
        const DefectFractions y = defect_fractions_near_end(d, w, k);
        if (y.y1 > 0.0 && y.y2 > 0.0) return y;
    }
    const bool second_small = d < 0.0;
    double small = solve_bdef_defect_fraction(deviation, k, second_small ? start2 : start1);
    if (small == 0.0) {
        // Next to the end of the range the steps shrink with 1 - y - t: from |d| = 0.985 on they
        // need more than the iteration's bound from any start off the root, and the limiting
        // slope that then stands belongs to a vanishing fraction, not to one of about K (1 - |d|)
        // / |d| (at K = 5e-4 a G 0.03 J/mol high, potentials 4e-4 RT off the plane). From the
        // quadratic's root the iteration settles at once.
        const double root = small_defect_root(deviation, k);
        if (!(root < kSmallestFraction) && inside_unit(root) && inside_unit(root + deviation)) {
            small = solve_bdef_defect_fraction(deviation, k, root);
        }
    }
    DefectFractions y;
    double& y_small = second_small ? y.y2 : y.y1;
    double& rest_small = second_small ? y.rest2 : y.rest1;
    double& y_large = second_small ? y.y1 : y.y2;
    double& rest_large = second_small ? y.rest1 : y.rest2;
    y_small = small;
    rest_small = 1.0 - small;
    if (small > 0.0) {
        y_large = small + deviation;
        rest_large = (1.0 - deviation) - small;
    } else {
        // The limit of a vanishing small root; on its side the limiting slope stands.
        y_large = deviation > 0.0 ? deviation : 0.0;
        rest_large = 1.0 - deviation;
    }
    return y;
}

// The carried distance to the end of the range where x2 agrees with it to rounding (a few ulps
// of x2, scaled by c), else 0: a phase evaluated anywhere else takes its distance from x2.
constexpr double kCarriedAgreement = 64.0 * std::numeric_limits<double>::epsilon();

double carried_edge_distance(const ModelRecords& rec, int p, double d)
{
    const double carried = rec.bdef_start_fractions.edge_distance[p];
    if (!(carried > 0.0)) return 0.0;
    const double c = rec.species_thermo_data.bdef_phase_value(p, 1);
    const double from_fraction = 1.0 - std::fabs(d);
    return std::fabs(carried - from_fraction) <= kCarriedAgreement * std::fabs(c) ? carried : 0.0;
}

// The defect fractions at d: from the carried distance to the end of the range where it holds,
// else from d.
DefectFractions defect_fractions(const ModelRecords& rec, int p, double d, double k)
{
    const double w = carried_edge_distance(rec, p, d);
    if (w > 0.0) {
        const DefectFractions y = defect_fractions_near_end(d, w, k);
        if (y.y1 > 0.0 && y.y2 > 0.0) return y;
    }
    const auto& stored = rec.bdef_start_fractions.fraction;
    return solve_defect_fractions(d, k, stored(p, 1), stored(p, 2));
}

// The formation energies / RT of the two defect kinds (the phase's first two parameters, 0 for one
// the phase does not have), their sum and the mass-action constant exp(-s).
struct FormationEnergies {
    double a = 0.0;
    double b = 0.0;
    double s = 0.0;
    double k = 0.0;
};

FormationEnergies formation_energies(const ModelRecords& rec, int p)
{
    const auto& data = rec.excess_parameter_data;
    const int first = data.first_parameter[p];
    const int last = data.last_parameter[p];
    FormationEnergies f;
    f.a = first >= 1 && first <= last ? rec.excess_parameter_values.value[first] : 0.0;
    f.b = first >= 1 && first + 1 <= last ? rec.excess_parameter_values.value[first + 1] : 0.0;
    f.s = f.a + f.b;
    f.k = f.s < kLnHuge ? std::exp(-f.s) : 0.0;
    return f;
}

}  // namespace

double solve_bdef_defect_fraction(double t, double k, double start)
{
    // A start that leaves either fraction outside (0, 1) gives way to the middle of the range
    // where both are fractions (0.5 at the reference composition); from outside it, the steps
    // crawl back over thousands of iterations.
    double y = inside_unit(start) && inside_unit(start + t) ? start : 0.5 * (1.0 - t);
    double u = y + t;
    if (u == 0.0 || u == 1.0) return 0.0;
    for (int step = 1; step <= kFractionSteps; ++step) {
        const double a = u / (1.0 - u);
        const double yy = y / (1.0 - y);
        bool done = false;
        if (!advance(y, (y - y * k / (a * yy)) * u / (a + yy), done)) return 0.0;
        u = y + t;
        if (u == 0.0 || u == 1.0) return 0.0;
        // The second kind's fraction y + t must be a fraction too.
        if (done) return inside_unit(u) && balances(y * u, k * (1.0 - y) * (1.0 - u)) ? y : 0.0;
    }
    return 0.0;
}

void compute_bdef_model(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const int j1 = rec.phase_table.first_constituent[p];
    const int j2 = j1 + 1;
    const int j3 = j1 + 2;
    // The reader admits no defect phase without its reference species.
    if (j3 > rec.phase_table.last_constituent[p]) return;
    auto& mu = in.potential;
    const double x1 = in.fraction[j1];
    const double x2 = in.fraction[j2];
    if (x1 == 0.0 || x2 == 0.0) {
        mu[j1] = kPureEnd;
        mu[j2] = kPureEnd;
        return;
    }
    const auto [a, b, s, k] = formation_energies(rec, p);

    const double c = rec.species_thermo_data.bdef_phase_value(p, 1);
    const double e = rec.species_thermo_data.bdef_phase_value(p, 2);
    const double x0 = rec.species_thermo_data.bdef_phase_value(p, 3);
    const double d = c * (x2 - x0);
    // Beyond |d| = 1 neither defect kind can carry the deviation: both iterations fail, and
    // their limiting slopes give a G that no longer matches its potentials. The phase does not
    // extend there, as it does not to its pure ends.
    if (!(std::fabs(d) < 1.0)) {
        mu[j1] = kPureEnd;
        mu[j2] = kPureEnd;
        return;
    }
    auto& stored = rec.bdef_start_fractions.fraction;

    const DefectFractions y = defect_fractions(rec, p, d, k);
    const double y3 = solve_intrinsic_fraction(k, stored(p, 3));
    stored(p, 3) = y3;
    const double r = 1.0 - y3;

    double f = -2.0 * (entropy_term(r) + entropy_term(y3)) - y3 * s;
    double l1 = 0.0;
    double l2 = 0.0;
    // A failed defect iteration leaves the limiting slope: the other kind carries the deviation.
    if (y.y1 > 0.0) {
        f += y.y1 * (std::log(y.y1) + a) + entropy_term(y.rest1);
        l1 = std::log(y.y1) + a - std::log(y.rest1);
        stored(p, 1) = y.y1;
    } else {
        l1 = std::log(std::fabs(1.0 / d - 1.0)) - b;
        stored(p, 1) = 0.5;
    }
    if (y.y2 > 0.0) {
        f += y.y2 * (std::log(y.y2) + b) + entropy_term(y.rest2);
        l2 = std::log(y.y2) + b - std::log(y.rest2);
        stored(p, 2) = y.y2;
    } else {
        l2 = std::log(std::fabs(1.0 / d + 1.0)) - a;
        stored(p, 2) = 0.5;
    }

    const double slope = e * (l2 - l1) / 2.0;
    const double g = e * f / c + in.standard_potential[j3] - x2 * slope;
    if (x1 > 0.0) mu[j1] += g - (std::log(x1) + in.standard_potential[j1]);
    if (x2 > 0.0) mu[j2] += g + slope - (std::log(x2) + in.standard_potential[j2]);
}

// With u_i = 1 / (y_i (1 - y_i)), the mass-action law gives y1' u1 + y2' u2 = 0 and y2' = y1' + 1
// along d, so F'' = (L2 - L1)' / 2 = u1 u2 / (u1 + u2) = 1 / (1 / u1 + 1 / u2), and G'' = e c F''
// in x2.
double bdef_composition_curvature(const ModelRecords& rec, int p, double n1, double n2)
{
    if (!(n1 > 0.0 && n2 > 0.0)) return 0.0;
    const double c = rec.species_thermo_data.bdef_phase_value(p, 1);
    const double e = rec.species_thermo_data.bdef_phase_value(p, 2);
    const double x0 = rec.species_thermo_data.bdef_phase_value(p, 3);
    const double d = c * (n2 / (n1 + n2) - x0);
    if (!(std::fabs(d) < 1.0)) return 0.0;
    const double k = formation_energies(rec, p).k;
    const DefectFractions y = defect_fractions(rec, p, d, k);
    if (!(y.y1 > 0.0 && y.y2 > 0.0 && y.rest1 > 0.0 && y.rest2 > 0.0)) return 0.0;
    return e * c / (y.y1 * y.rest1 + y.y2 * y.rest2);
}

BdefRange bdef_composition_range(const ModelRecords& rec, int p)
{
    const double c = std::fabs(rec.species_thermo_data.bdef_phase_value(p, 1));
    const double x0 = rec.species_thermo_data.bdef_phase_value(p, 3);
    return {x0 - 1.0 / c, x0 + 1.0 / c};
}

double bdef_edge_distance(const ModelRecords& rec, int p, double x2)
{
    const double c = rec.species_thermo_data.bdef_phase_value(p, 1);
    const double x0 = rec.species_thermo_data.bdef_phase_value(p, 3);
    const double d = c * (x2 - x0);
    const double carried = carried_edge_distance(rec, p, d);
    return carried > 0.0 ? carried : 1.0 - std::fabs(d);
}

void carry_bdef_edge_distance(const ModelRecords& rec, int p, double distance)
{
    rec.bdef_start_fractions.edge_distance[p] = distance > 0.0 ? distance : 0.0;
}

void reset_bdef_start_fractions(const ModelRecords& rec)
{
    for (int p = 1; p <= rec.system_counts.mixture_phase_count; ++p) {
        if (!model_kind(rec.phase_table, p).is_plain(ModelFamily::bdef)) continue;
        for (int i = 1; i <= 3; ++i) rec.bdef_start_fractions.fraction(p, i) = kBdefStartFraction;
        rec.bdef_start_fractions.edge_distance[p] = 0.0;
    }
}

}  // namespace qv
