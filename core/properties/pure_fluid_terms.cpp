// Pure-fluid terms G(T, P)/RT - G(T, 1 bar)/RT and V/RT of the known fluids:
//   CO2 and CH4 to 1273.15 K: the hard-sphere modified Redlich-Kwong equation of Kerrick and
//     Jacobs (Am. J. Sci. 281 (1981) 735);
//   the other light fluids, and CO2 and CH4 above 1273.15 K: corresponding-states series in the
//     reduced pressure, with temperature functions at 1 kbar;
//   SO2, H2S: reduced series of their own, ideal gas in a low range;
//   water: its equation of state (fluid_water.cpp) below 1273.15 K, pressure series above;
//   from 5 kbar: an exp-6 fluid equation of state, whose work integral from 5 kbar is added.
#include "properties/pure_fluid_terms.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "models/model_records.hpp"
#include "properties/bounded_relative_step.hpp"
#include "properties/fluid_water.hpp"

namespace qv {

namespace {

constexpr int kMaxSteps = 100;
constexpr double kConverged = 1e-12;
constexpr double kCriticalTemperatureWater = 647.073;
// K: above it the series replace the equations. The two do not meet there, so G steps: CO2 at
// 2.12 bar has ln f - ln P = 3.65e-4 on the hard-sphere equation and 3.0e-4 on the series, a step
// of -0.68 J/mol that a fresh temperature sweep shows as an upward jump of dG/dT.
constexpr double kHighTemperature = 1273.15;
constexpr double kSeriesSwitch = 1000.0;      // bar
constexpr double kSecondSeries = 5000.0;      // bar
constexpr double kHighPressureStartSwitch = 50000.0;  // bar

// Relative step d of x := x (1 - d), clipped to [-bound, upper] with the limits adapted as the
// steps keep or change their sign; the cap bounds the growth of the limits.
struct ShrinkStep {
    BoundedRelativeStep limits;
    ShrinkStep(double start_bound, double start_upper, double cap) : limits(cap)
    {
        limits.up = start_bound;
        limits.down = start_upper;
    }
    double next(double raw) { return -limits.next(-raw); }
};

void count_unsolved(const ModelRecords& rec) { ++rec.fluid_eos_work.unsolved_iterations; }

// Critical temperature (K) and pressure (bar) of fluids 1 to 10.
constexpr double kTc[11] = {0.0, 647.073, 304.15, 191.05, 133.15, 154.75, 33.25, 208.15, 430.95, 377.95, 373.55};
constexpr double kPc[11] = {0.0, 220.64, 73.8659, 46.4069, 34.9571, 50.7638, 12.9696, 72.954, 78.7295, 65.8612, 90.0779};

// Temperature functions G_k(T) at 1 kbar, kJ/mol: c0 + c1 ln T + c2 T + c3 T^2 + c4 T^3 + c5/T
// + c6/T^2 + c7/T^3.
struct KilobarFunction {
    double c[8];
};
constexpr KilobarFunction kKilobar[10] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}},                                  // H2O: its own branch
    {{-38.315, 6.2055, 0.054832, 0, 0, 0, 0, 0}},                // CO2
    {{-15.029, 2.8948, 0.055411, 0, 0, 0, 0, 0}},                // CH4
    {{-4.65, 1.1645, 0.056794, 0, 0, 0, 0, 0}},                  // CO
    {{-8.082, 1.6723, 0.056237, 0, 0, 0, 0, 0}},                 // O2
    {{0.604, 0.20685, 0.057324, 0, 0, 0, 0, 0}},                 // H2
    {{2.7243, -0.02184, 0.057308, 3.2792e-08, -3.0694e-12, -335.99, -145950.0, 296.88}},      // S2
    {{0, 0, 0, 0, 0, 0, 0, 0}},                                  // SO2: its own series
    {{5.7637, -0.16838, 0.057544, -1.4216e-08, 9.0888e-13, -293.39, -1787800.0, 272910000.0}},  // COS
    {{0, 0, 0, 0, 0, 0, 0, 0}},                                  // H2S: its own series
};

double kilobar_gibbs(int k, double t)
{
    const double* c = kKilobar[k - 1].c;
    return c[0] + c[1] * std::log(t) + c[2] * t + c[3] * t * t + c[4] * t * t * t + c[5] / t + c[6] / (t * t) +
           c[7] / (t * t * t);
}

// Exp-6 molecular constants of the high-pressure equation and its start volumes (cm3/mol).
struct HighPressureFluid {
    double sigma, epsilon, alpha, start_low, start_high;
};
constexpr HighPressureFluid kHighPressure[kFluidCount] = {
    {2.844, 446.7, 12.75, 12.4, 6.65},   {3.696, 198.6, 13.9, 20.8, 10.94}, {3.717, 140.9, 14.05, 20.17, 10.46},
    {3.653, 90.8, 14.48, 18.39, 9.46},   {3.369, 99.5, 14.45, 15.5, 7.97},  {2.978, 25.1, 13.34, 8.8, 3.92},
    {3.363, 109.0, 12.69, 14.4, 7.19},   {3.713, 263.5, 13.24, 20.8, 10.92}, {4.155, 248.9, 13.4, 27.2, 14.22},
    {3.69, 272.5, 13.47, 20.8, 11.0},    {3.685, 107.2, 13.26, 18.0, 9.0},  {3.234, 293.6, 13.45, 15.3, 8.16},
    {3.431, 122.0, 13.0, 15.4, 7.77},
};

// Coefficients of the high-pressure function: P/RT (first set) and its work integral (second).
struct HighPressureSet {
    double g[7];   // g0..g6
    double h[23];  // h1..h22 at h[1]..h[22]
};
constexpr HighPressureSet kHighPressureSets[2] = {
    {{4.3524325313683, -15.639200640842, 3.9520421807612, 2.6500346498992, 1.1063189285996, -0.64967289865578,
      18.857674009587},
     {0.0, -0.50547191364796, -8.4169648605462, 2.8182877114668, -5.2049316832836, 7.4080102279637,
      -0.43490428159049, -1.243973587407, 1.7143149438371, 1.7713671900001, 1.2663975536092, 0.49379340772562,
      -8.2273822358515, 0.10217324632514, -0.63676820398637, 1.182642554241, 0.60142122204215, -1.1758949819126,
      1.0091147682615, -1.1612231563102, 0.71546816499211, 3.4320198655789, -2.4091079873367}},
    {{4.3814091923683, -11.344386968401, 2.8957490913172, 2.1854023288992, 0.97658909559961, -0.60332346345948,
      18.052706684587},
     {0.0, -0.41115021863796, -6.6474814169462, 2.7156933574668, -4.7831589683836, 4.8539599279637,
      -0.57662210159049, -1.309750987407, 1.9453299438371, 1.7369989200001, 1.1237512136092, 0.93505310752562,
      -9.1420822358515, -0.092226736325144, -0.60401350198637, 0.90857123024104, 0.64619486687215,
      -1.0380595390227, 0.91537388843151, -0.98136014874019, 0.62241376399211, 3.5791184655789,
      -2.2728716873367}},
};

// Vapour-pressure equation of ordinary water: A. Saul and W. Wagner, J. Phys. Chem. Ref. Data
// 16 (1987) 893, coefficients a1..a6 with exponents 1, 1.5, 3, 3.5, 4, 7.5 of tau = 1 - Tr and
// the critical pressure 22.064 MPa; evaluated here with Tr = T/647.073.
constexpr double kSaturationCoefficient[6] = {-7.85823, 1.83991, -11.7811, 22.6705, -15.9393, 1.77516};
constexpr double kSaturationExponent[6] = {1.0, 1.5, 3.0, 3.5, 4.0, 7.5};
constexpr double kCriticalPressureMpa = 22.064;

void set_ideal(const ModelRecords& rec, int k, double p)
{
    rec.fluid_eos_work.fluid_log_fugacity[k] = std::log(p);
    rec.fluid_eos_work.fluid_volume[k] = 0.01 / p;
}

// ---- water -------------------------------------------------------------------------------

// d ln p_sat/dT (1/K) of the vapour-pressure equation at reduced temperature tr < 1.
double saturation_log_pressure_slope(double tr)
{
    const double tau = 1.0 - tr;
    double sum = 0.0;
    double slope = 0.0;  // d sum/d tau
    for (int i = 0; i < 6; ++i) {
        sum += kSaturationCoefficient[i] * std::pow(tau, kSaturationExponent[i]);
        slope += kSaturationCoefficient[i] * kSaturationExponent[i] * std::pow(tau, kSaturationExponent[i] - 1.0);
    }
    return (-slope / tr - sum / (tr * tr)) / kCriticalTemperatureWater;
}

// The temperature at which the saturation pressure equals p_mpa: a secant search kept between
// points of opposite sign where it can be.
double saturation_temperature(const ModelRecords& rec, double p_bar)
{
    const double p_mpa = 0.1 * p_bar;
    auto f = [p_mpa](double t) { return water_saturation_pressure(t / kCriticalTemperatureWater) - p_mpa; };
    const double t1 = kCriticalTemperatureWater / (1.0 - 0.13044913319955154 * std::log(p_bar * 0.004532269760696157));
    const double t2 = t1 - 2.0;
    const double f1 = f(t1);
    const double f2 = f(t2);
    if (f2 == f1) return t1;
    double tc = t1 + 2.0 * f1 / (f2 - f1);
    double ta = t1;
    double fa = f1;
    double tb = t2;
    double fb = f2;
    ShrinkStep control(1.0, 0.5, 8.0);
    for (int step = 1; step <= kMaxSteps; ++step) {
        const double fc = f(tc);
        if (fa * fc <= fb * fc) {
            tb = ta;
            fb = fa;
        }
        const double tm = 0.5 * (tb + tc);
        const double fm = f(tm);
        if (fc * fm <= fb * fm) {
            tb = tc;
            fb = fc;
        }
        if (fm == fb) return tm;
        const double d = control.next((tm - tb) * fm / ((fm - fb) * tm));
        tc = tm * (1.0 - d);
        ta = tm;
        fa = fm;
        if (std::fabs(d) <= kConverged) return tc;
    }
    count_unsolved(rec);
    return tc;
}

// Coefficient x0 + x1/T + x2/T^2 + x3/T^3 + x4 T + x5 ln T of the water pressure series.
double water_series_coefficient(const double (&x)[6], double t)
{
    return x[0] + x[1] / t + x[2] / (t * t) + x[3] / (t * t * t) + x[4] * t + x[5] * std::log(t);
}

struct WaterSegment {
    double low, high;  // bar
    double a[6], b[6], c[6];
};
constexpr WaterSegment kWaterSegments[4] = {
    {1.0, 10.0,
     {18.52, -2551.0, 927630.0, -140460000.0, -0.00014375, -0.98457},
     {0.89959, 718.35, -368400.0, 54379000.0, 0.00040267, -0.23965},
     {0.017952, -73.371, 37138.0, -6632400.0, -2.5984e-05, 0.0068494}},
    {10.0, 100.0,
     {18.394, -2455.4, 1298700.0, -285980000.0, 0.00040758, -1.067},
     {0.874, 803.37, -444570.0, 74301000.0, 0.0004027, -0.24792},
     {0.0038781, -2.5486, 850.59, -102690.0, -1.1371e-06, -0.00013657}},
    {100.0, 500.0,
     {40.511, -35194.0, 18536000.0, -2991600000.0, -0.0059424, -0.72234},
     {-1.0168, 456.27, -157280.0, 2722200.0, 6.1393e-05, 0.094293},
     {0.00047802, -1.4431, 788.98, -145260.0, -3.8548e-07, 0.00010234}},
    {500.0, 0.0,
     {42.568, -22746.0, 474620.0, 457400000.0, -0.0019179, -1.0585},
     {1.0202, 951.62, -731720.0, 179060000.0, 0.0002366, -0.24074},
     {0.0032345, -2.1426, 1203.9, -258890.0, -2.2552e-07, -0.00026166}},
};

void water_above_high_temperature(const ModelRecords& rec, const FluidState& s)
{
    const double t = s.temperature;
    const double p = s.pressure;
    FluidEosWork& w = rec.fluid_eos_work;
    if (s.evaluation_pressure >= kSeriesSwitch) {
        const double a = -0.7025 + 99.68 / t + 0.00116 * t;
        const double b = 0.2143 / t - 3.1423e-14 * t * t * t;
        const double c = -2.249e-6 / t - 0.1459 / (t * t * t) + 2.169e-15 * t * t;
        w.fluid_log_fugacity[kFluidWater] = (-222.943 + 0.029865 * t + 35.9794 * std::log(t)) * 1000.0 / s.rt +
                                            a * std::log(p / 1000.0) + (p - 1000.0) * (b + c * (p / 2.0 + 500.0));
        w.fluid_volume[kFluidWater] = (a + b * p + c * p * p) * 0.01 / p;
        return;
    }
    // Segments from 1 bar, each taken to min(P, its end) when the evaluation pressure reaches it.
    const double pe = s.evaluation_pressure;
    const bool used[4] = {true, pe >= 10.0, pe >= 100.01, pe >= 500.0};
    double sum = 0.0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    for (int g = 0; g < 4; ++g) {
        if (!used[g]) break;
        const WaterSegment& seg = kWaterSegments[g];
        const double lo = seg.low;
        const double hi = (g == 3) ? p : std::fmin(p, seg.high);
        a = water_series_coefficient(seg.a, t);
        b = water_series_coefficient(seg.b, t);
        c = water_series_coefficient(seg.c, t);
        sum += a * std::log(hi / lo) + (hi - lo) * (b + c * (hi + lo) / 2.0);
    }
    w.fluid_log_fugacity[kFluidWater] = 0.1 * sum;
    w.fluid_volume[kFluidWater] = 0.1 * (a + b * p + c * p * p) * 0.01 / p;
}

void water_terms(const ModelRecords& rec, const FluidState& s, double water_standard)
{
    FluidEosWork& w = rec.fluid_eos_work;
    const double t = s.temperature;
    const double p = s.pressure;
    w.water_damping_volume = 0.0;
    if (s.evaluation_temperature > kHighTemperature) {
        water_above_high_temperature(rec, s);
        return;
    }
    if (s.evaluation_pressure >= 220.64 || s.evaluation_temperature >= kCriticalTemperatureWater) {
        // One fluid: compressed liquid below the critical temperature, where the equation also
        // has roots inside the two-phase dome that belong to no stable fluid.
        const WaterRootChoice root =
            (s.evaluation_temperature < kCriticalTemperatureWater) ? kWaterHighDensity : kWaterLowDensity;
        evaluate_fluid_water(rec, root, 0.1 * p, t, s);
        w.fluid_log_fugacity[kFluidWater] = w.water_gibbs - water_standard;
        w.fluid_volume[kFluidWater] = w.water_volume;
        return;
    }
    const double ts = saturation_temperature(rec, p);
    if (ts <= s.evaluation_temperature) {
        // Vapour side: the equation of state, with a small term that vanishes at saturation.
        evaluate_fluid_water(rec, kWaterLowDensity, 0.1 * p, t, s);
        w.fluid_log_fugacity[kFluidWater] = 0.5 * (t - kCriticalTemperatureWater) * (t - ts) / (s.rt * (t - ts + 1.0)) +
                                            w.water_gibbs - water_standard;
        w.fluid_volume[kFluidWater] = w.water_volume;
        // The small term moves with P through T_s: dT_s/dP = 1/(P d ln p_sat/dT at T_s).
        const double ts_slope = 1.0 / (p * saturation_log_pressure_slope(ts / kCriticalTemperatureWater));
        w.water_damping_volume =
            -0.01 * 0.5 * (t - kCriticalTemperatureWater) * ts_slope / (s.rt * (t - ts + 1.0) * (t - ts + 1.0));
        return;
    }
    // Liquid side: the saturated vapour, extended to P as a damped ideal gas.
    const double ps = water_saturation_pressure(t / kCriticalTemperatureWater);
    evaluate_fluid_water(rec, kWaterFromStart, ps, t, s);
    w.fluid_log_fugacity[kFluidWater] =
        std::log(0.1 * p / ps) * (220.64 - p) / (221.64 - p) + w.water_gibbs - water_standard;
    w.fluid_volume[kFluidWater] = 0.01 / p;
    // The damping factor takes 1/(P (221.64 - P)) off the ideal 1/P and its own slope the rest.
    w.water_damping_volume = -0.01 * (1.0 / (p * (221.64 - p)) + std::log(0.1 * p / ps) / ((221.64 - p) * (221.64 - p)));
}

// ---- CO2 and CH4: hard-sphere modified Redlich-Kwong -------------------------------------

struct AttractionTerms {
    double b, c, d, e;  // cm3/mol; bar cm6 K^0.5/mol^2 and higher powers of the volume
};

AttractionTerms kerrick_jacobs_terms(int k, double t)
{
    if (k == kFluidCarbonDioxide) {
        return {58.0, 28310000.0 + 107210.0 * t - 8.81 * t * t, 9380000000.0 - 8530000.0 * t + 1189.0 * t * t,
                -368654000000.0 + 715900000.0 * t + 153400.0 * t * t};
    }
    return {60.0, 13403000.0 + 92800.0 * t + 2.7 * t * t, 5216000000.0 - 6800000.0 * t + 3280.0 * t * t,
            -233220000000.0 + 673800000.0 * t + 317900.0 * t * t};
}

// Below these temperatures (K) the isotherms of CO2 and CH4 have a loop: a gas and a dense root
// may both exist, and where the gas root has ended (CO2 near 250 K and 64 bar) only the dense one.
constexpr double kLoopTemperatureCarbonDioxide = 326.3;
constexpr double kLoopTemperatureMethane = 213.0;

struct KerrickJacobsRoot {
    double v = 0.0;    // cm3/mol
    double lnf = 0.0;  // ln of the fugacity in bar
    bool solved = false;
};

// Which root of an isotherm with a loop: the largest volume (gas) or the smallest (dense).
enum class RootSide : std::int8_t { gas, dense };

// The root of f in [lo, hi] where f(lo) > 0 > f(hi): regula falsi with the Illinois halving, down
// to neighbouring doubles.
template <class F> double root_in_bracket(const F& f, double lo, double f_lo, double hi, double f_hi)
{
    int last_side = 0;
    for (int step = 1; step <= 200; ++step) {
        double v = (lo * f_hi - hi * f_lo) / (f_hi - f_lo);
        if (!(v > lo && v < hi)) v = 0.5 * (lo + hi);
        if (!(v > lo && v < hi)) return v;
        const double fv = f(v);
        if (fv == 0.0) return v;
        if (fv > 0.0) {
            lo = v;
            f_lo = fv;
            if (last_side == 1) f_hi *= 0.5;
            last_side = 1;
        } else {
            hi = v;
            f_hi = fv;
            if (last_side == -1) f_lo *= 0.5;
            last_side = -1;
        }
        if (hi - lo <= 1e-15 * hi) break;
    }
    return (std::fabs(f_lo) < std::fabs(f_hi)) ? lo : hi;
}

// Golden-section search of [a, b] for the largest value of sign * f: where it lies and f there.
template <class F> std::pair<double, double> extreme_between(const F& f, double a, double b, double sign)
{
    constexpr double kGolden = 0.6180339887498949;
    double x1 = b - kGolden * (b - a);
    double x2 = a + kGolden * (b - a);
    double f1 = sign * f(x1);
    double f2 = sign * f(x2);
    for (int step = 1; step <= 80 && b - a > 1e-12 * b; ++step) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - kGolden * (b - a);
            f1 = sign * f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + kGolden * (b - a);
            f2 = sign * f(x2);
        }
    }
    return (f1 > f2) ? std::pair{x1, sign * f1} : std::pair{x2, sign * f2};
}

// The largest (gas) or smallest (dense) root of f(v) = P(v)/RT - P/RT, which is positive next to
// the excluded volume b/4 and negative at large v. A Newton iteration from a start volume could
// wander in the loop, stop where only its clipped step had shrunk (at a minimum of P(v), or 2 %
// off the pressure) or end unsolved, and a neighbouring state then took another root. Here the
// volume is scanned from the wanted side in steps of 10 % until f changes sign, and a sample
// extreme on the way is searched, so that two roots closer than a step are not passed over;
// the bracket is then closed. False where f gives no number.
template <class F> bool scanned_root(const F& f, double b, double v_ideal, RootSide side, double* root)
{
    constexpr double kScanRatio = 1.1;
    constexpr int kMaxScanSteps = 4000;
    const double v_min = 0.25 * b;
    // The scan's end at the start side, its last sample before it and f at both.
    double edge = 0.0;
    double f_edge = 0.0;
    double before = 0.0;
    double f_before = 0.0;
    if (side == RootSide::gas) {
        edge = std::fmax(2.0 * v_ideal, b);
        f_edge = f(edge);
        for (int step = 1; step <= 64 && !(f_edge < 0.0); ++step) {
            edge *= 2.0;
            f_edge = f(edge);
        }
        if (!(f_edge < 0.0)) return false;
    } else {
        edge = std::fmax(0.3 * b, v_min * (1.0 + 1e-9));
        f_edge = f(edge);
        for (int step = 1; step <= 64 && !(f_edge > 0.0); ++step) {
            edge = v_min + 0.5 * (edge - v_min);
            f_edge = f(edge);
        }
        if (!(f_edge > 0.0)) return false;
    }
    // sign * f is negative on the start side of the wanted root.
    const double sign = (side == RootSide::gas) ? 1.0 : -1.0;
    for (int step = 1; step <= kMaxScanSteps; ++step) {
        double v = (side == RootSide::gas) ? edge / kScanRatio : edge * kScanRatio;
        if (!(v > v_min)) v = v_min + 0.5 * (edge - v_min);
        const double fv = f(v);
        if (!std::isfinite(fv)) return false;
        if (sign * fv > 0.0) {
            *root = (side == RootSide::gas) ? root_in_bracket(f, v, fv, edge, f_edge) : root_in_bracket(f, edge, f_edge, v, fv);
            return true;
        }
        if (step > 1 && sign * f_edge > sign * f_before && sign * f_edge > sign * fv) {
            const auto [at, f_at] =
                (side == RootSide::gas) ? extreme_between(f, v, before, 1.0) : extreme_between(f, before, v, -1.0);
            if (sign * f_at > 0.0) {
                *root = (side == RootSide::gas) ? root_in_bracket(f, at, f_at, before, f_before)
                                                : root_in_bracket(f, before, f_before, at, f_at);
                return true;
            }
        }
        before = edge;
        f_before = f_edge;
        edge = v;
        f_edge = fv;
    }
    return false;
}

// The root next to volume v0 on the stable side of the isotherm (where P falls as v grows): from
// v0 the volume is scanned towards it in steps that start at 0.1 % and grow to 10 %, and the
// bracket is closed. At a neighbouring state of the one whose root was v0 this is the root that
// continues it, where the largest or smallest root could be another across a loop's end. False
// where f gives no number.
template <class F> bool continued_root(const F& f, double b, double v0, double* root)
{
    const double v_min = 0.25 * b;
    double edge = v0;
    double f_edge = f(edge);
    if (f_edge == 0.0) {
        *root = edge;
        return true;
    }
    if (!std::isfinite(f_edge)) return false;
    const bool upward = f_edge > 0.0;
    double ratio = 1.001;
    for (int step = 1; step <= 4000; ++step) {
        double v = upward ? edge * ratio : edge / ratio;
        if (!(v > v_min)) v = v_min + 0.5 * (edge - v_min);
        const double fv = f(v);
        if (!std::isfinite(fv)) return false;
        if (upward && fv < 0.0) {
            *root = root_in_bracket(f, edge, f_edge, v, fv);
            return true;
        }
        if (!upward && fv > 0.0) {
            *root = root_in_bracket(f, v, fv, edge, f_edge);
            return true;
        }
        edge = v;
        f_edge = fv;
        ratio = std::fmin(1.0 + 2.0 * (ratio - 1.0), 1.1);
    }
    return false;
}

// Which root a solve takes: the largest volume (gas), the smallest (dense), or the one that
// continues a given volume.
enum class RootChoice : std::int8_t { gas, dense, continued };

// The root of the given choice at T and P, with its ln f; not solved where f gave no number.
KerrickJacobsRoot kerrick_jacobs_root(const AttractionTerms& a, double t, double p, double rt, RootChoice choice, double v0 = 0.0)
{
    const double scale = 0.1 / (rt * std::sqrt(t));
    auto z_of = [&](double v) {
        const double y = a.b / (4.0 * v);
        const double one_minus = 1.0 - y;
        return (1.0 + y + y * y - y * y * y) / (one_minus * one_minus * one_minus) -
               (a.c + a.d / v + a.e / (v * v)) * scale / (v + a.b);
    };
    const double target = 0.1 * p / rt;
    auto f = [&](double v) { return z_of(v) / v - target; };

    double v = 0.0;
    const bool found = (choice == RootChoice::continued)
                           ? continued_root(f, a.b, v0, &v)
                           : scanned_root(f, a.b, 10.0 * rt / p, choice == RootChoice::gas ? RootSide::gas : RootSide::dense, &v);
    if (!found) return {};
    const double y = a.b / (4.0 * v);
    const double z = z_of(v);
    const double cp = a.c * scale;
    const double dp = a.d * scale;
    const double ep = a.e * scale;
    const double b = a.b;
    const double one_minus = 1.0 - y;
    const double ln_ratio = std::log(v / (v + b));
    double lnf = std::log(p) + (8.0 * y - 9.0 * y * y + 3.0 * y * y * y) / (one_minus * one_minus * one_minus);
    if (z > 0.0) lnf -= std::log(z);
    lnf += -(cp + dp / v + ep / (v * v)) / (v + b) + (cp / b) * ln_ratio - dp / (b * v) - (dp / (b * b)) * ln_ratio -
           ep / (2.0 * b * v * v) + ep / (b * b * v) + (ep / (b * b * b)) * ln_ratio;
    return {v, lnf, y < 1.0 && std::isfinite(lnf)};
}

// The root fluid k takes at the evaluation state: the dense one where it lies below the gas root
// in ln f, else the gas root.
KerrickJacobsRoot evaluation_root(int k, const FluidState& s)
{
    const double t = s.evaluation_temperature;
    const double p = s.evaluation_pressure;
    const double rt = s.gas_constant * t;
    const AttractionTerms a = kerrick_jacobs_terms(k, t);
    const KerrickJacobsRoot gas = kerrick_jacobs_root(a, t, p, rt, RootChoice::gas);
    const double loop = k == kFluidCarbonDioxide ? kLoopTemperatureCarbonDioxide : kLoopTemperatureMethane;
    if (!(t < loop)) return gas;
    const KerrickJacobsRoot dense = kerrick_jacobs_root(a, t, p, rt, RootChoice::dense);
    if (!dense.solved) return gas;
    // Where the isotherm has one root both scans reach it; only a distinct dense root of lower
    // ln f counts.
    return (!gas.solved || (dense.v < (1.0 - 1e-6) * gas.v && dense.lnf < gas.lnf)) ? dense : gas;
}

// Fluid k at state s: the root that continues the evaluation state's, so that the neighbours of
// one state (its T and P differences) stay on one branch of the isotherm.
void kerrick_jacobs(const ModelRecords& rec, int k, const FluidState& s)
{
    const double t = s.temperature;
    const double p = s.pressure;
    const double rt = s.rt;
    const AttractionTerms a = kerrick_jacobs_terms(k, t);
    const KerrickJacobsRoot start = evaluation_root(k, s);
    const KerrickJacobsRoot root = start.solved ? kerrick_jacobs_root(a, t, p, rt, RootChoice::continued, start.v)
                                                : kerrick_jacobs_root(a, t, p, rt, RootChoice::gas);
    if (!root.solved) count_unsolved(rec);
    rec.fluid_eos_work.fluid_log_fugacity[k] = root.lnf;
    rec.fluid_eos_work.fluid_volume[k] = 0.001 * root.v / rt;
}

// ---- corresponding states ----------------------------------------------------------------

void corresponding_states(const ModelRecords& rec, int k, const FluidState& s)
{
    const double t = s.temperature;
    const double p = s.pressure;
    const double pc = kPc[k];
    const double tr = t / kTc[k];
    const double pr = p / pc;
    const double pr0 = 1.0 / pc;
    const double pe = s.evaluation_pressure;
    FluidEosWork& w = rec.fluid_eos_work;

    if (pe < kSeriesSwitch) {
        const double b = 0.09827 / tr - 0.2709 / (tr * tr * tr);
        const double c = -0.00103 / std::pow(tr, 1.5) + 0.01427 / (tr * tr * tr * tr);
        w.fluid_log_fugacity[k] = std::log(p) + (pr - pr0) * (b + c * (pr + pr0) / 2.0);
        w.fluid_volume[k] = (1.0 + b * pr + c * pr * pr) * 0.01 / p;
        return;
    }
    const double kilobar = 1000.0 * kilobar_gibbs(k, t) / s.rt;
    if (k == kFluidHydrogen) {
        const double lt = std::log(t);
        const double a = 2.2615 - 68.712 / t - 10537.0 / (t * t) - 0.16936 * lt;
        const double b = -0.00026707 + 0.20173 / t + 4.57586 / (t * t) + 3.14515e-5 * lt;
        const double c = -2.33755e-9 + 3.4091e-7 / t - 1.4188e-5 / (t * t) + 3.0117e-10 * lt;
        const double d = -3.2606e-15 + 2.4402e-12 / t - 2.4027e-9 / (t * t);
        w.fluid_log_fugacity[k] = kilobar + a * std::log(p / 1000.0) +
                                  (p - 1000.0) * (b + c * (p + 1000.0) / 2.0 + d * ((p + 1000.0) * p + 1000000.0) / 3.0);
        w.fluid_volume[k] = (a + b * p + c * p * p + d * p * p * p) * 0.01 / p;
        return;
    }
    const double pr1 = 1000.0 / pc;
    const double a = 1.0 - 0.5917 / (tr * tr);
    const double b = 0.09122 / tr;
    const double c = -0.00014164 / (tr * tr) - 2.8349e-6 * std::log(tr);
    if (pe < kSecondSeries) {
        w.fluid_log_fugacity[k] = kilobar + a * std::log(p / 1000.0) + (pr - pr1) * (b + c * (pr + pr1) / 2.0);
        w.fluid_volume[k] = (a + b * pr + c * pr * pr) * 0.01 / p;
        return;
    }
    const double pr5 = 5000.0 / pc;
    const double a5 = 2.0614 - 2.2351 / (tr * tr) - 0.39411 * std::log(tr);
    const double b5 = 0.055125 / tr + 0.039344 / (tr * tr);
    const double c5 = -1.8935e-6 / tr - 1.1092e-5 / (tr * tr) - 2.1892e-5 / (tr * tr * tr);
    const double d5 = 5.0527e-11 / tr - 6.3032e-21 * tr * tr * tr;
    w.fluid_log_fugacity[k] = kilobar + a * 1.6094379124341003 + (pr5 - pr1) * (b + c * (pr5 + pr1) / 2.0) +
                              a5 * std::log(p / 5000.0) +
                              (pr - pr5) * (b5 + c5 * (pr + pr5) / 2.0 + d5 * (pr * pr + pr * pr5 + pr5 * pr5) / 3.0);
    w.fluid_volume[k] = (a5 + b5 * pr + c5 * pr * pr + d5 * pr * pr * pr) * 0.01 / p;
}

// ---- SO2 and H2S -------------------------------------------------------------------------

// x0 + x1 Tr + x2 ln Tr + x3/Tr + x4/Tr^2 + x5/Tr^3.
double reduced_coefficient(const double (&x)[6], double tr)
{
    return x[0] + x[1] * tr + x[2] * std::log(tr) + x[3] / tr + x[4] / (tr * tr) + x[5] / (tr * tr * tr);
}

void sulphur_dioxide(const ModelRecords& rec, const FluidState& s)
{
    const double t = s.temperature;
    const double p = s.pressure;
    const int k = kFluidSulphurDioxide;
    if (p <= 100.0 && t <= 300.0) {
        set_ideal(rec, k, p);
        return;
    }
    constexpr double xa[6] = {0.93, 0.04541, -0.021583, -0.24482, 0.24222, -0.53701};
    constexpr double xb[6] = {0.00067077, -0.00184, 0.0052307, 0.067399, -0.029688, 0.029577};
    constexpr double xc[6] = {-0.00036646, 2.0067e-05, 7.2484e-05, 0.00095671, -0.00080239, 0.00020236};
    const double tr = t / kTc[k];
    const double pr = p / kPc[k];
    const double pr0 = 1.0 / kPc[k];
    const double a = reduced_coefficient(xa, tr);
    const double b = reduced_coefficient(xb, tr);
    const double c = reduced_coefficient(xc, tr);
    rec.fluid_eos_work.fluid_log_fugacity[k] = a * std::log(p) + (pr - pr0) * (b + c * (pr + pr0) / 2.0);
    rec.fluid_eos_work.fluid_volume[k] = (a + b * pr + c * pr * pr) * 0.01 / p;
}

void hydrogen_sulphide(const ModelRecords& rec, const FluidState& s)
{
    const double t = s.temperature;
    const double p = s.pressure;
    const int k = kFluidHydrogenSulphide;
    if (!((p > 50.0 || t > 300.0) && t <= 1800.0)) {
        set_ideal(rec, k, p);
        return;
    }
    constexpr double xa1[6] = {1.4721, 1.1177, -3.82, 3.9657, -10.028, 4.5484};
    constexpr double xb1[6] = {0.16066, 0.10887, -0.45515, 0.29014, -0.99593, -0.18627};
    constexpr double xc1[6] = {-0.28933, -0.070522, 0.33972, 0.39828, -0.050533, 0.1176};
    const double pc = kPc[k];
    const double tr = t / kTc[k];
    const double pr = p / pc;
    const double pr0 = 1.0 / pc;
    const double a1 = reduced_coefficient(xa1, tr);
    const double b1 = reduced_coefficient(xb1, tr);
    const double c1 = reduced_coefficient(xc1, tr);
    double z = 0.0;
    if (s.evaluation_pressure < 500.01) {
        rec.fluid_eos_work.fluid_log_fugacity[k] = a1 * std::log(p) + (pr - pr0) * (b1 + c1 * (pr + pr0) / 2.0);
        z = a1 + b1 * pr + c1 * pr * pr;
    } else {
        constexpr double xa2[6] = {0.60031, 0.00018359, 0.25548, 0.046502, 0.36113, -0.79708};
        constexpr double xb2[6] = {0.022329, 0.0017675, -0.011308, 0.048904, -0.020378, 0.033047};
        constexpr double xc2[6] = {0.00056686, -4.2218e-06, -0.00026759, -0.0011837, 0.0014942, -0.00079541};
        const double a2 = reduced_coefficient(xa2, tr);
        const double b2 = reduced_coefficient(xb2, tr);
        const double c2 = reduced_coefficient(xc2, tr);
        const double pr500 = 500.0 / pc;
        rec.fluid_eos_work.fluid_log_fugacity[k] = a1 * 6.214608098422191 + (b1 + 250.5 * c1 / pc) * 499.0 / pc +
                                               a2 * std::log(p / 500.0) + (pr - pr500) * (b2 + c2 * (pr + pr500) / 2.0);
        z = a2 + b2 * pr + c2 * pr * pr;
    }
    rec.fluid_eos_work.fluid_volume[k] = z * 0.01 / p;
}

}  // namespace

double water_saturation_pressure(double tr)
{
    if (tr >= 1.0) return kCriticalPressureMpa;
    const double tau = 1.0 - tr;
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) sum += kSaturationCoefficient[i] * std::pow(tau, kSaturationExponent[i]);
    return kCriticalPressureMpa * std::exp(sum / tr);
}

void compute_pure_fluid_terms(const ModelRecords& rec, const FluidState& s, double water_standard)
{
    FluidEosWork& w = rec.fluid_eos_work;
    const double t = s.temperature;
    const double p = s.pressure;
    w.water_density = p / (4.0 * t);
    const bool high_temperature = s.evaluation_temperature > kHighTemperature;
    for (int k = 1; k <= kFluidCount; ++k) {
        if (w.fluid_species[k] == 0) continue;
        switch (k) {
        case kFluidWater: water_terms(rec, s, water_standard); break;
        case kFluidCarbonDioxide:
        case kFluidMethane:
            if (high_temperature) {
                corresponding_states(rec, k, s);
            } else {
                kerrick_jacobs(rec, k, s);
            }
            break;
        case kFluidSulphurDioxide: sulphur_dioxide(rec, s); break;
        case kFluidHydrogenSulphide: hydrogen_sulphide(rec, s); break;
        case kFluidNitrogen:
        case kFluidAmmonia:
        case kFluidArgon:
            // Ideal gas; also from 5 kbar below 400 K, where no equation of these fluids is
            // given: ln P stays consistent with the volume 0.01/P.
            set_ideal(rec, k, p);
            break;
        default: corresponding_states(rec, k, s); break;
        }
    }
}

double high_pressure_function(HighPressureTerm term, int k, double volume, double t)
{
    const HighPressureFluid& f = kHighPressure[k - 1];
    const HighPressureSet& c = kHighPressureSets[term == HighPressureTerm::pressure ? 0 : 1];
    const double* g = c.g;
    const double* h = c.h;
    const double scale = 0.6022 * f.sigma * f.sigma * f.sigma;
    const double v = volume / scale;
    const double u = 1.0 / v;
    const double tau = f.epsilon / t;
    const double tt = 0.01 / tau;
    const double a = f.alpha - 12.75;
    const double q1 = h[9] + h[11] * tau + h[7] * tt + h[5] * tt * tt;
    const double q2 = h[10] + h[12] * tau + h[8] * tt + h[6] * tt * tt;
    const double q3 = g[5] + g[6] * tau + g[4] * tt + h[1] * tt * tt;
    const double q4 = h[3] + h[2] * tau + h[4] * tt + g[3] * tt * tt;
    const double bstar = g[1] * tt + 0.1 * g[2];
    const double r1 = 0.1 * h[21] + h[17] * tau + h[19] * tt;
    const double r2 = 0.1 * h[22] + h[18] * tau + h[20] * tt;
    const double e = g[0];
    // K(v) = k0 + ku u + kv v.
    const double k0 = 1.0 + a * r1 + a * a * r2;
    const double ku = 0.1 * (a * h[13] + a * a * h[16]);
    const double kv = 0.1 * (a * h[15] + a * a * h[14]);
    const double gap = v - bstar;  // the caller keeps v above b*
    if (term == HighPressureTerm::pressure) {
        const double hv = q3 * std::pow(v, -e) + q2 * u * u + q4 * u * u * u + q1 / gap;
        return (k0 + ku * u + kv * v) * hv / scale;
    }
    const double ln_gap = std::log(gap);
    const double ln_v = std::log(v);
    const double plain = q3 * std::pow(v, 1.0 - e) / (1.0 - e) - q2 * u - q4 * u * u / 2.0 + q1 * ln_gap;
    // (ln(v - b*) - ln v)/b*, formed without cancellation; -1/v at b* = 0.
    const double pole = (bstar == 0.0) ? -u : std::log1p(-bstar * u) / bstar;
    const double u_weighted = -q3 * std::pow(v, -e) / e - q2 * u * u / 2.0 - q4 * u * u * u / 3.0 + q1 * pole;
    const double v_weighted = q3 * std::pow(v, 2.0 - e) / (2.0 - e) + q2 * ln_v - q4 * u + q1 * (v + bstar * ln_gap);
    return k0 * plain + ku * u_weighted + kv * v_weighted;
}

namespace {

// Whether the reduced volume of fluid k at volume v lies above the excluded volume b* of both
// coefficient sets, where the high-pressure function is defined.
bool inside_high_pressure_domain(int k, double v, double t)
{
    const HighPressureFluid& f = kHighPressure[k - 1];
    const double reduced = v / (0.6022 * f.sigma * f.sigma * f.sigma);
    const double tt = 0.01 * t / f.epsilon;
    for (const HighPressureSet& c : kHighPressureSets) {
        if (!(reduced > c.g[1] * tt + 0.1 * c.g[2])) return false;
    }
    return true;
}

}  // namespace

double solve_high_pressure_volume(const ModelRecords& rec, int k, double p, double v0, double t, double rt)
{
    const double target = 0.1 * p / rt;
    double v = v0;
    ShrinkStep control(1.0, 0.5, 8.0);
    for (int step = 1; step <= kMaxSteps; ++step) {
        if (!inside_high_pressure_domain(k, 0.9999 * v, t)) break;
        const double slope = high_pressure_function(HighPressureTerm::pressure, k, 1.0001 * v, t) -
                             high_pressure_function(HighPressureTerm::pressure, k, 0.9999 * v, t);
        if (slope == 0.0 || !std::isfinite(slope)) break;
        const double d = control.next(2e-4 * (high_pressure_function(HighPressureTerm::pressure, k, v, t) - target) / slope);
        v *= 1.0 - d;
        if (std::fabs(d) <= kConverged) return v;
    }
    count_unsolved(rec);
    return v;
}

void add_high_pressure_term(const ModelRecords& rec, int k, const FluidState& s)
{
    const double t = s.temperature;
    const double rt = s.rt;
    const HighPressureFluid& f = kHighPressure[k - 1];
    const double v1 = solve_high_pressure_volume(rec, k, kSecondSeries, 20.0, t, rt);
    const double start = (s.evaluation_pressure > kHighPressureStartSwitch) ? f.start_high : f.start_low;
    const double v2 = solve_high_pressure_volume(rec, k, s.pressure, start, t, rt);
    // A solve that left the domain is counted already; its work integral cannot be formed.
    if (!inside_high_pressure_domain(k, v1, t) || !inside_high_pressure_domain(k, v2, t)) return;
    auto phi = [&](double v) {
        return v * high_pressure_function(HighPressureTerm::pressure, k, v, t) -
               high_pressure_function(HighPressureTerm::work, k, v, t);
    };
    rec.fluid_eos_work.fluid_log_fugacity[k] += phi(v2) - phi(v1);
    rec.fluid_eos_work.fluid_volume[k] = 0.001 * v2 / rt;
}

}  // namespace qv
