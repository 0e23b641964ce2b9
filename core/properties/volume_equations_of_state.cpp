// Pressure-volume terms G/RT = P V - V0 + integral of P dV from V to V1, V1 = V0 exp(I) being
// the zero-pressure volume at T and I the expansivity integrated from 298.15 K:
//   third-order Birch-Murnaghan, P = 1.5 K (f^7 - f^5)(1 + 0.75 (K' - 4)(f^2 - 1)), f = (V1/V)^(1/3)
//     (F. Birch, Phys. Rev. 71 (1947) 809, eq. 16);
//   Vinet, P = 3 K (1 - X) X^-2 exp(1.5 (K' - 1)(1 - X)), X = (V/V1)^(1/3)
//     (P. Vinet et al., J. Geophys. Res. 92 (1987) 9319, eq. 1);
//   a scaled-Einstein thermal model with a cold compression curve, and an exponential-integral
//   model, in the forms the data-file coefficients are defined for.
#include "models/model_records.hpp"
#include "platform/codes.hpp"
#include "properties/volume_equations_of_state.hpp"

#include <cmath>

#include "properties/bounded_relative_step.hpp"
#include "properties/exponential_integral.hpp"
#include "properties/property_work.hpp"

namespace qv {

namespace {

// The square and logarithm below belong to this same 298.15 and must change with it, or the
// temperature differences would no longer vanish at the reference temperature.
constexpr double kT298 = 298.15;
constexpr double kT298Squared = 88893.4225;
constexpr double kLnT298 = 5.69759671556912;
constexpr int kMaxUpdates = 1000;
constexpr double kConverged = 1e-15;

// Guarded Newton on v: `relative_step(v, raw)` sets the raw relative step and returns false on
// a zero denominator, which ends the iteration with the current v.
template <class RelativeStep>
double solve_relative(double v, RelativeStep relative_step)
{
    // One limiter serves one solve, since it is asked once per update; a new solve starts with a
    // new one.
    BoundedRelativeStep limits;
    for (int update = 1; update <= kMaxUpdates; ++update) {
        double raw = 0.0;
        if (!relative_step(v, raw)) break;
        const double step = limits.next(raw);
        v += step * v;
        // The test follows the update, so the last small step is still applied. It looks at the
        // limited step, not at the raw one.
        if (std::fabs(step) <= kConverged) break;
    }
    // Convergence, a zero denominator and the update limit all end here alike; the caller gets the
    // latest v and no sign of which it was.
    return v;
}

// The cubic in T is the compressibility in 1e-6/bar: a value of 2 gives K = 500000 bar. The 0
// returned for a zero cubic is a marker that callers must test before using K as a modulus.
double compression_modulus(const std::array<double, 11>& c, double t)
{
    const double denominator = c[5] + c[6] * t + c[7] * t * t + c[8] * t * t * t;
    return (denominator == 0.0) ? 0.0 : 1e6 / denominator;  // 0: incompressible
}

// Expanding the pressure equation gives P = w f^7 - e f^5 - d f^9. As w = e + d, P is zero at f =
// 1, that is at V1. With K' = 4, d is 0 and w = e = 1.5 K. Volumes come in multiplied by 0.1/RT,
// so volume times bar is already a G/RT term.
double birch_murnaghan_term(double k, double k_prime, double v0s, double v1, double p)
{
    const double d = 18.0 * k * (0.25 - 0.0625 * k_prime);
    const double e = 1.5 * k + d;
    const double w = e + d;
    const double v = solve_relative(v1, [&](double vol, double& raw) {
        const double f = std::cbrt(v1 / vol);
        const double f2 = f * f;
        const double f5 = f2 * f2 * f;
        const double f7 = f5 * f2;
        const double f9 = f7 * f2;
        const double denominator = 5.0 * e * f5 - 7.0 * w * f7 + 9.0 * d * f9;
        if (denominator == 0.0) return false;
        // Newton step (p - P)/(V dP/dV), already relative to V. At the start V = V1 the
        // denominator is -3K, so the step is -p/K: -0.01 for p = 10000 and K = 1e6.
        raw = 3.0 * (p - w * f7 + e * f5 + d * f9) / denominator;
        return true;
    });
    const double ff = std::pow(v1 / v, 2.0 / 3.0);
    // Integral of P dV from V to V1 in closed form, with ff = f^2; it is zero when V = V1.
    const double work = 0.5 * v1 * (3.0 * (w * (ff * ff - 1.0) / 2.0 + e * (1.0 - ff)) + d * (1.0 - ff * ff * ff));
    return p * v - v0s + work;
}

double vinet_term(double k, double k_prime, double v0s, double v1, double p)
{
    const double eta = 1.5 * k_prime - 1.5;
    const double v = solve_relative(v1, [&](double vol, double& raw) {
        const double x = std::cbrt(vol / v1);
        const double u = eta * (1.0 - x);
        const double eu = std::exp(u);
        // V dP/dV of the Vinet equation; vol/v1 is X^3, so the quotient by X^4 leaves 1/X. At X =
        // 1 it equals -K, which makes the first raw step -p/K here too.
        const double denominator = k * eu * (vol / v1) * (1.0 - 2.0 / x - u) / (x * x * x * x);
        if (denominator == 0.0) return false;
        raw = (p - 3.0 * k * (1.0 - x) * eu / (x * x)) / denominator;
        return true;
    });
    const double x = std::cbrt(v / v1);
    const double u = eta * (1.0 - x);
    // At eta = 0 the work tends to 9 K V1 (1 - X)^2 / 2; the general form would divide 0 by 0.
    const double work = (eta == 0.0) ? 4.5 * k * v1 * (1.0 - x) * (1.0 - x)
                                     : 9.0 * k * v1 * (1.0 - std::exp(u) + u * std::exp(u)) / (eta * eta);
    return p * v - v0s + work;
}

// Scaled-Einstein thermal model with a cold compression curve; no iteration.
double einstein_term(const std::array<double, 11>& c, double v0s, const VolumeEvaluationState& s,
                     const std::array<double, 4>& r, double g_so_far)
{
    // The result vanishes at zero pressure: x = 0 gives y = w = scale = root = xi = 1, so the
    // cold, thermal and quasi-harmonic parts each drop out. A change to one part should keep this.
    const double t = s.t;
    const double x = s.p / (30000.0 * c[1]);
    const double sc = 3.0 * c[2];
    const double n = 3.0 / (sc - 1.0);
    const double z = std::pow(1.0 + 4.0 * x / n, 0.25);
    const double y = 1.0 + n * (z - 1.0);
    const double s2 = sc * sc;
    const double s3 = s2 * sc;
    const double g1 = (2.0 / 3.0) * (9.0 * c[2] + s3 - 3.0 * s2) - 2.0 / 3.0;
    const double g2 = 2.0 * (9.0 * s2 - 72.0 * c[2] - s3) + 32.0;
    const double g3 = (144.0 * c[2] + s3 - 12.0 * s2) / 3.0 - 21.333333333333332;
    const double g4 = 2.0 * (6.0 * s2 - 27.0 * c[2] - s3) + 8.0;
    // Subtracting g1 + g2 + g3 makes the cold part zero at y = 1, where the logarithm is zero as
    // well.
    const double cold = (v0s * 30000.0 * c[1] / 18.0) *
                        (g1 * y + g4 * std::log(y) + g2 / y + g3 / (y * y) - (g1 + g2 + g3));

    // The divisors built from c[1], c[2], c[5], c[6] and c[8] are tested for zero by
    // volume_set_term before the call; a further divisor needs its own test there.
    const double q = 0.5 / (1.5 * c[6] - 0.5);
    const double mm = (c[5] + 1.0) / 3.0;
    const double w = 1.0 / (q * std::sqrt(1.0 + 6.0 * mm * x / q) + 1.0 - q);
    const double scale = std::exp(c[4] * ((1.0 - w) * w + (w - 2.0) * 1.5 * c[6] * w + 1.5 * c[6]) / mm);

    const double u = c[3] / t;
    const double u0 = c[3] / kT298;
    const double thermal = 3.0 * c[9] * (std::log(1.0 - std::exp(-u * scale)) - std::log(1.0 - std::exp(-u)));
    const double e0 = std::exp(-u0);
    // The subtracted part is the Einstein heat capacity over R at 298.15 K.
    const double a298 = r[1] - 3.0 * c[9] * u0 * u0 * e0 / ((1.0 - e0) * (1.0 - e0));
    double quasi_harmonic = 0.0;
    if (s.evaluation_temperature > kT298) {
        // This branch subtracts the G/RT summed so far, so its value depends on what the caller
        // added before this set. The branch is chosen by the evaluation temperature, while the
        // formula uses t.
        quasi_harmonic = 3.0 * c[9] * (std::log(1.0 - std::exp(-u)) - std::log(1.0 - e0) + (u0 - u) * e0 / (1.0 - e0)) +
                         a298 - r[3] + (r[2] - 149.075 * a298) / t - g_so_far;
    } else {
        quasi_harmonic = a298 * t * 0.0016770082173402652;  // T / (2 * 298.15)
    }
    const double c8 = std::fabs(c[8]);
    const double root = std::sqrt(1.0 + 6.0 * (c[7] + 1.0) * x * c8);
    const double xi = (root + c8) * std::exp((1.0 - root) / c8) / (c8 + 1.0);
    return (1.0 - xi) * quasi_harmonic + thermal + cold;
}

// Solves E1(root) = E1(u) + (p - 1) beta exp(-u) for root. The pressure derivative of the result
// is b root, the scaled volume, which equals v1 at 1 bar, where root = u and the term is zero.
double exponential_integral_term(const ModelRecords& rec, double b, double beta, double v0s, double v1, double p)
{
    const double u = v1 / b;
    if (!(u > 0.0)) return p * v1 - v0s;  // E1 needs a positive argument
    SpeciesPropertyWork& w = rec.species_property_work;
    compute_exponential_integral(rec, u);
    // The target must be formed before the loop, because each refresh overwrites the E1 value in
    // the shared work record.
    const double target = w.e1_value + (p - 1.0) * beta * std::exp(-u);
    // The same guarded iteration, with E1 refreshed after every update.
    double root = u;
    BoundedRelativeStep limits;
    for (int update = 1; update <= kMaxUpdates; ++update) {
        const double denominator = w.e1_derivative * root;
        if (denominator == 0.0) break;
        const double step = limits.next((target - w.e1_value) / denominator);
        root += step * root;
        compute_exponential_integral(rec, root);
        if (std::fabs(step) <= kConverged) break;
    }
    return b * (std::exp(u - root) - 1.0) / beta;
}

}  // namespace

// The differences are the integrals from 298.15 K to t of 1, T, 1/T, 1/T^2 and T^2. At t = 596.3,
// dt is 298.15 and dinv is 1/298.15 - 1/596.3 = 0.001677. t must be positive.
VolumeEvaluationState volume_evaluation_state(double t, double p, double gas_constant, double evaluation_temperature)
{
    VolumeEvaluationState s;
    s.t = t;
    s.p = p;
    s.gas_constant = gas_constant;
    s.volume_factor = 0.1 / (gas_constant * t);
    s.evaluation_temperature = evaluation_temperature;
    s.dt = t - kT298;
    s.dt2h = (t * t - kT298Squared) / 2.0;
    s.dlnt = std::log(t) - kLnT298;
    s.dinv = s.dt / (kT298 * t);
    s.dt3 = s.dt * (t * t + kT298Squared + kT298 * t) / 3.0;
    return s;
}

// The magnitude picks the equation: up to 48 Birch-Murnaghan, 49 to 72 Vinet, 73 to 96 Einstein,
// from 97 the exponential integral. On false, term is left untouched and the caller stops adding
// sets.
bool volume_set_term(const ModelRecords& rec, int magnitude, double v0, const std::array<double, 11>& c,
                     const VolumeEvaluationState& s, const std::array<double, 4>& reference, double g_so_far, double& term)
{
    const double t = s.t;
    const double vf = s.volume_factor;
    double integral = 0.0;
    double k = 0.0;
    double beta = 0.0;
    double b = 0.0;
    if (magnitude <= 24) {
        integral = c[1] * s.dt + c[2] * s.dt2h + c[3] * s.dlnt + c[4] * s.dinv;
        k = compression_modulus(c, t);
    } else if (magnitude <= 72) {
        integral = c[1] * s.dt + c[2] * s.dt2h + c[3] * s.dt3 + c[4] * s.dinv;
        k = compression_modulus(c, t);
    } else if (magnitude >= 97) {
        // Here the integral is a plain polynomial in T, not a difference from 298.15 K, so c[1]
        // shifts the volume at every temperature.
        integral = c[1] + c[2] * t + c[3] * t * t + c[4] * t * t * t;
        beta = c[5] + c[6] * t + c[7] * t * t + c[8] * t * t * t;
        b = 1e6 * (c[9] + c[10] * t) * vf;
    }
    // Written as a negated comparison so that a NaN integral is rejected along with one too large
    // for exp.
    if (!(std::fabs(integral) < kLnHuge)) return false;
    const double v0s = v0 * vf;
    const double v1 = v0s * std::exp(integral);

    if (magnitude <= 72) {
        // Both factors change sign at 298.15 K, so their product is never negative and K' is c[9]
        // there. At 596.3 K the factor of c[10] is 298.15 ln 2 = 206.7.
        const double k_prime = c[9] + c[10] * s.dt * std::log(t / kT298);
        if (k == 0.0) {
            term = s.p * v1 - v0s;
        } else if (magnitude <= 48) {
            term = birch_murnaghan_term(k, k_prime, v0s, v1, s.p);
        } else {
            term = vinet_term(k, k_prime, v0s, v1, s.p);
        }
    } else if (magnitude <= 96) {
        // Data that would divide by zero in the Einstein model give no term.
        const bool usable = (3.0 * c[2] - 1.0) != 0.0 && (1.5 * c[6] - 0.5) != 0.0 && (c[5] + 1.0) != 0.0 &&
                            c[8] != 0.0 && c[1] != 0.0;
        term = usable ? einstein_term(c, v0s, s, reference, g_so_far) : 0.0;
    } else {
        term = (b == 0.0 || beta == 0.0) ? s.p * v1 - v0s : exponential_integral_term(rec, b, beta, v0s, v1, s.p);
    }
    return true;
}

// Tells whether the term takes the form p V1 - V0, linear in pressure. Its limits and zero tests
// repeat those of volume_set_term and must be changed together with them.
bool volume_set_affine_in_pressure(int magnitude, const std::array<double, 11>& c, double t)
{
    if (magnitude <= 72) return compression_modulus(c, t) == 0.0;
    if (magnitude <= 96) return false;
    const double beta = c[5] + c[6] * t + c[7] * t * t + c[8] * t * t * t;
    return beta == 0.0 || c[9] + c[10] * t == 0.0;
}

double polynomial_volume_term(double v0, const std::array<double, 11>& c, const VolumeEvaluationState& s)
{
    const double dt = s.dt;
    // The coefficients add to the volume itself instead of entering an exponent: v0 = 10, c[1] =
    // 0.001 and dt = 100 give 10.1. The factor p - 1 makes the term zero at 1 bar.
    const double v = v0 + dt * (c[1] + dt * (c[2] + dt * (c[3] + dt * (c[4] + dt * c[5]))));
    return v * (s.p - 1.0) * s.volume_factor;
}

}  // namespace qv
