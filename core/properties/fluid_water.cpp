// Water of a fluid phase. Close to the critical point: the scaled equation of J.M.H. Levelt
// Sengers, B. Kamgar-Parsi, F.W. Balfour and J.V. Sengers, J. Phys. Chem. Ref. Data 12 (1983) 1,
// in its parametric form: with Dtau = 1 - Tc/T, rectilinear diameter D = 1 + d1 Dtau,
//   t' = Dtau + c h = r (1 - b^2 theta^2),
//   rho/rho_c - D = k0 r^beta theta + k1 r^(beta+Delta) theta - e C(r, theta),
//   h = a r^(beta delta) theta (1 - theta^2),
//   P Tc/(Pc T) = 1 + D h + P1 Dtau + P2 Dtau^2 + P3 Dtau^3 + a Q(r, theta).
// Elsewhere: the density equation of state of water, choosing among its roots.
#include "properties/fluid_water.hpp"

#include <cmath>

#include "models/model_records.hpp"
#include "properties/bounded_relative_step.hpp"
#include "properties/water_properties.hpp"

namespace qv {

namespace {

constexpr int kMaxSteps = 100;
constexpr double kConverged = 1e-12;
constexpr double kWaterPerGram = 0.05550843506179199;  // mol/g

constexpr double kBeta = 0.325;
constexpr double kDiameterSlope = 0.49177593767572;
constexpr double kInverseCriticalDensity = 0.0030981045796181893;  // m3/kg
constexpr double kCriticalDensity = 322.778;                         // kg/m3
constexpr double kTemperatureShift = 0.017762;                      // -c
constexpr double kAsymmetry = 0.4203661492;
constexpr double kScaledK0 = 1.4403;
constexpr double kScaledK1 = 0.2942;
constexpr double kBSquared = 1.3757;
constexpr double kThetaScale = 0.8525858711782589;  // 1/b
constexpr double kFieldAmplitude = 23.6666;         // a
constexpr double kPressureFactor = 0.034070660379837;  // Pc/Tc, MPa/K

// Relative step d of x := x (1 - d), clipped to [-bound, upper]: starting bound 1, upper limit
// 0.5, cap 8.
struct ShrinkStep {
    BoundedRelativeStep limits{8.0};
    ShrinkStep()
    {
        limits.up = 1.0;
        limits.down = 0.5;
    }
    double next(double raw) { return -limits.next(-raw); }
};

// The asymmetric term C(r, theta).
double asymmetry(double r, double theta)
{
    const double t2 = theta * theta;
    return std::pow(r, 0.8915) * (1.5979125923891881 - 2.8538046320114283 * t2) +
           std::pow(r, 1.3915) * (0.07264166596668177 - 0.24813161412961265 * t2);
}

struct Parametric {
    double r = 0.0;
    double theta = 0.0;  // unscaled
    double field = 0.0;  // h
};

double q1(double t2) { return 0.8447859330632924 + kScaledK0 * t2 * (0.61290322580645 * t2 - 1.0262433891202); }
double q2(double t2) { return 0.030374938727444508 + kScaledK1 * t2 * (0.16032243415919 - 0.1698595146871 * t2); }

double pressure_of(const Parametric& s, double dtau, double diameter, double t)
{
    const double t2 = s.theta * s.theta;
    const double background = 6.8445 * dtau - 25.4915 * dtau * dtau + 5.238 * dtau * dtau * dtau;
    const double singular = std::pow(s.r, 1.8915) * q1(t2) + std::pow(s.r, 2.3915) * q2(t2);
    return kPressureFactor * t * (1.0 + diameter * s.field + background + kFieldAmplitude * singular);
}

// dP/drho (MPa per kg/m3) at constant T: the two parametric relations F1(r, theta) = Dtau and
// F2(r, theta) = rho/rho_c - D fix r and theta; only F2 moves with rho, so
// (dr, dtheta) = (-F1_theta, F1_r) drho / (rho_c (F1_r F2_theta - F1_theta F2_r)).
double pressure_slope(const Parametric& s, double diameter, double t, bool& defined)
{
    const double r = s.r;
    const double th = s.theta;
    const double t2 = th * th;
    defined = r > 0.0;
    if (!defined) return 0.0;
    const double h_r = 1.5665 * s.field / r;
    const double h_theta = kFieldAmplitude * std::pow(r, 1.5665) * (1.0 - 3.0 * t2);
    const double f1_r = 1.0 - kBSquared * t2 + kTemperatureShift * h_r;
    const double f1_theta = -2.0 * kBSquared * th * r + kTemperatureShift * h_theta;
    const double c1 = 1.5979125923891881 - 2.8538046320114283 * t2;
    const double c2 = 0.07264166596668177 - 0.24813161412961265 * t2;
    const double f2_r = kScaledK0 * kBeta * std::pow(r, kBeta - 1.0) * th + 0.825 * kScaledK1 * std::pow(r, -0.175) * th -
                        kAsymmetry * (0.8915 * std::pow(r, -0.1085) * c1 + 1.3915 * std::pow(r, 0.3915) * c2);
    const double f2_theta = kScaledK0 * std::pow(r, kBeta) + kScaledK1 * std::pow(r, 0.825) -
                            kAsymmetry * th * (-2.0 * 2.8538046320114283 * std::pow(r, 0.8915) -
                                               2.0 * 0.24813161412961265 * std::pow(r, 1.3915));
    const double det = f1_r * f2_theta - f1_theta * f2_r;
    defined = det != 0.0 && std::isfinite(det);
    if (!defined) return 0.0;
    const double dr = -f1_theta / (kCriticalDensity * det);
    const double dtheta = f1_r / (kCriticalDensity * det);
    const double q1_theta = kScaledK0 * (4.0 * 0.61290322580645 * t2 * th - 2.0 * 1.0262433891202 * th);
    const double q2_theta = kScaledK1 * (2.0 * 0.16032243415919 * th - 4.0 * 0.1698595146871 * t2 * th);
    const double p_r = diameter * h_r + kFieldAmplitude * (1.8915 * std::pow(r, 0.8915) * q1(t2) +
                                                            2.3915 * std::pow(r, 1.3915) * q2(t2));
    const double p_theta = diameter * h_theta + kFieldAmplitude * (std::pow(r, 1.8915) * q1_theta + std::pow(r, 2.3915) * q2_theta);
    return kPressureFactor * t * (p_r * dr + p_theta * dtheta);
}

// theta* (= b theta) from t' and delta = k0 r^beta theta with r = |t'/(1 - theta*^2)|.
double solve_scaled_theta(double tp, double delta, bool& solved)
{
    solved = true;
    const double magnitude = std::fabs(delta);
    if (tp == 0.0) return std::copysign(1.0, delta);
    if (magnitude == 0.0) return 0.0;
    double ts = (tp >= 0.0) ? std::pow(1.0 + tp * std::pow(1.2279794302580462 / magnitude, 1.0 / kBeta), -kBeta)
                            : 1.0 - 0.4602139552300521 * tp * std::pow(kScaledK0 / magnitude, 1.0 / kBeta);
    ts = std::copysign(ts, delta);
    ShrinkStep control;
    const double scale = std::pow(std::fabs(tp), -kBeta) * 0.8143458883426582 * delta;
    for (int step = 1; step <= kMaxSteps; ++step) {
        const double w = 1.0 - ts * ts;
        const double denominator = (0.65 * ts * ts + w) * ts;
        if (denominator == 0.0) break;
        const double d = control.next((ts - std::pow(std::fabs(w), kBeta) * scale) * w / denominator);
        ts *= 1.0 - d;
        if (std::fabs(d) <= kConverged) return ts;
    }
    solved = false;
    return ts;
}

}  // namespace

void evaluate_critical_region_water(const ModelRecords& rec, CriticalState mode, double temperature)
{
    FluidEosWork& w = rec.fluid_eos_work;
    const double t = temperature;
    const double dtau = 1.0 - 647.073 / t;
    const double diameter = 1.0 + kDiameterSlope * dtau;
    w.critical_temperature_distance = dtau;

    if (mode == kCriticalCoexistence) {
        Parametric s{.r = -2.6616981634282677 * dtau, .theta = -1.0, .field = 0.0};
        const double r = s.r;
        w.water_density = 0.322778 * (diameter - kScaledK0 * std::pow(r, kBeta) - kScaledK1 * std::pow(r, 0.825) +
                                      kAsymmetry * (1.25589203962224 * std::pow(r, 0.8915) +
                                                    0.17548994816293087 * std::pow(r, 1.3915)));
        w.critical_pressure = pressure_of(s, dtau, diameter, t);
        w.critical_field = 0.0;
        w.critical_slope = CriticalSlope::on_coexistence;
        return;
    }

    const double drho = w.water_density * kInverseCriticalDensity - diameter;
    const double x = (dtau > 0.0) ? dtau : -2.6616981634282677 * dtau;
    const double sign = (dtau > 0.0) ? 0.0 : 1.0;
    const double delta0 = drho + kAsymmetry * ((1.5979125923891881 - 2.8538046320114283 * sign) * std::pow(x, 0.8915) +
                                               (0.07264166596668177 - 0.24813161412961265 * sign) * std::pow(x, 1.3915));
    Parametric s;
    bool solved = true;
    if (dtau <= 0.0 && std::fabs(delta0) < kScaledK0 * std::pow(x, kBeta) + kScaledK1 * std::pow(x, 0.825)) {
        // Inside the coexistence curve: the state of the boundary.
        s = Parametric{.r = x, .theta = (delta0 >= 0.0) ? 1.0 : -1.0, .field = 0.0};
    } else {
        double delta = delta0;
        double tp = dtau;
        ShrinkStep control;
        solved = false;
        for (int pass = 1; pass <= kMaxSteps; ++pass) {
            bool inner = true;
            const double ts = solve_scaled_theta(tp, delta, inner);
            const double wt = 1.0 - ts * ts;
            if (tp == 0.0) {
                s.r = std::pow(0.8143458883426582 * std::fabs(delta), 1.0 / kBeta);
            } else {
                s.r = std::fabs(tp / wt);
            }
            s.theta = kThetaScale * ts;
            s.field = 20.17780877882738 * std::pow(s.r, 1.5665) * ts * (1.0 - s.theta * s.theta);
            tp = dtau - kTemperatureShift * s.field;
            const double implied = drho - 0.2508307633006438 * std::pow(s.r, 0.825) * ts + kAsymmetry * asymmetry(s.r, s.theta);
            if (pass == 1) {
                delta = implied;
                continue;
            }
            if (delta == 0.0) {
                solved = inner && implied == 0.0;
                break;
            }
            const double dd = control.next((delta - implied) / delta);
            delta *= 1.0 - dd;
            if (std::fabs(dd) <= kConverged) {
                solved = inner;
                break;
            }
        }
        if (!solved || !std::isfinite(s.r)) ++w.unsolved_iterations;
    }
    w.critical_pressure = pressure_of(s, dtau, diameter, t);
    w.critical_field = s.field;
    if (s.theta * s.theta != 1.0) {
        bool defined = true;
        w.critical_pressure_slope = pressure_slope(s, diameter, t, defined);
        w.critical_slope = defined ? CriticalSlope::computed : CriticalSlope::on_coexistence;
    } else {
        w.critical_slope = CriticalSlope::on_coexistence;
    }
}

namespace {

// The critical-region branch: density (kg/m3) of pressure p (MPa) by Newton from the critical
// density, moved off the coexistence boundary first.
void critical_region_branch(const ModelRecords& rec, double p, double t, double specific_rt, double g0)
{
    FluidEosWork& w = rec.fluid_eos_work;
    w.water_density = kCriticalDensity;
    ShrinkStep control;
    bool solved = false;
    for (int step = 1; step <= kMaxSteps; ++step) {
        evaluate_critical_region_water(rec, kCriticalAtDensity, t);
        // Off the boundary: the dense side when the pressure is too low, else the light side.
        for (int moves = 0; w.critical_slope != CriticalSlope::computed && moves < 2; ++moves) {
            w.water_density = (w.critical_pressure < p) ? 420.04 : 199.775;
            evaluate_critical_region_water(rec, kCriticalAtDensity, t);
        }
        const double denominator = w.critical_pressure_slope * w.water_density;
        if (w.critical_slope != CriticalSlope::computed || denominator == 0.0) break;
        const double d = control.next((w.critical_pressure - p) / denominator);
        w.water_density *= 1.0 - d;
        if (std::fabs(d) <= kConverged) {
            solved = true;
            break;
        }
    }
    if (!solved) ++w.unsolved_iterations;
    const double dtau = w.critical_temperature_distance;
    w.water_gibbs = (0.105554468953389 * t *
                         (w.critical_field - 11.2326 - 22.6547 * dtau - 17.8876 * dtau * dtau - 4.9332 * dtau * dtau * dtau) +
                     g0) /
                    specific_rt;
    w.water_volume = 1.0 / (w.water_density * specific_rt);
}

struct WaterRoot {
    double density = 0.0;  // g/cm3
    double gibbs = 0.0;    // over R_w T, without the reference constant
    bool solved = false;
};

// A root is a density the solver reports converged (it meets the pressure on a rising branch),
// that a fresh solve from it keeps and that moves with the pressure; the last two only still
// decide next to an extremum of the pressure, where a slightly higher pressure has no root.
WaterRoot solve_water(const ModelRecords& rec, double p, double t, double start, double added)
{
    WaterRoot root;
    root.density = start;
    rec.water_block.water_function = 0.0;
    root.solved = compute_water_eos(rec, t, p, root.density) == WaterIteration::converged && root.density > 0.0;
    root.gibbs = rec.water_block.water_function + added;
    if (root.solved) {
        double again = root.density;
        rec.water_block.water_function = 0.0;
        root.solved = compute_water_eos(rec, t, p, again) == WaterIteration::converged &&
                      std::fabs(again - root.density) <= 1e-8 * root.density;
        // And a root moves with the pressure: the density of a slightly higher pressure lies
        // above it (a point where the steps merely stall does not move).
        double denser = root.density;
        rec.water_block.water_function = 0.0;
        root.solved = root.solved && compute_water_eos(rec, t, p * (1.0 + 1e-5), denser) == WaterIteration::converged &&
                      denser - root.density > 1e-10 * root.density;
    }
    return root;
}

// The kept unsolved solve of these inputs; none when there is none. Compared exactly: the solve
// is a function of them alone (the water block is prepared from T and RT), so what it gives back
// is what the solve would give.
const UnsolvedWaterRoot* find_unsolved_root(const FluidEosWork& w, WaterRootChoice mode, double p, double t, double rt,
                                            double start)
{
    for (int i = 0; i < w.unsolved_roots_kept; ++i) {
        const UnsolvedWaterRoot& k = w.unsolved_roots[static_cast<std::size_t>(i)];
        if (k.root_choice == static_cast<std::int32_t>(mode) && k.pressure == p && k.temperature == t && k.rt == rt &&
            k.start == start) {
            return &k;
        }
    }
    return nullptr;
}

void keep_unsolved_root(FluidEosWork& w, const UnsolvedWaterRoot& root)
{
    const int i = w.unsolved_roots_kept < kUnsolvedWaterRootsKept ? w.unsolved_roots_kept++ : w.next_unsolved_root;
    w.unsolved_roots[static_cast<std::size_t>(i)] = root;
    if (i == w.next_unsolved_root) w.next_unsolved_root = (w.next_unsolved_root + 1) % kUnsolvedWaterRootsKept;
}

// The density equation of state: one root from the present density, or the lower or higher of
// two roots found from a dense and a dilute start (then from starts stepping through the range).
void hgk_branch(const ModelRecords& rec, WaterRootChoice mode, double p, double t, double rt, double g0)
{
    FluidEosWork& w = rec.fluid_eos_work;
    prepare_water_block(rec, t, rt);
    const double specific_rt = rec.water_block.specific_rt;
    const double start = mode == kWaterFromStart ? w.water_density : 0.0;
    const auto finish = [&](double density, double gibbs) {
        w.water_density = density;
        w.water_gibbs = g0 / specific_rt + gibbs;
        w.water_volume = (density > 0.0) ? 0.001 / (density * specific_rt) : 0.0;
    };
    if (const UnsolvedWaterRoot* kept = find_unsolved_root(w, mode, p, t, rt, start)) {
        ++w.unsolved_iterations;
        rec.water_block.water_function = kept->water_function;
        finish(kept->density, kept->gibbs);
        return;
    }
    const double added = water_ideal_gas_gibbs(t) + 4328.455039 / t + 6.6180802;
    const double dense_start = std::fmax(1.11 - 0.0004 * t, 0.5);
    WaterRoot root = solve_water(rec, p, t, (mode == kWaterFromStart) ? w.water_density : dense_start, added);
    if (mode != kWaterFromStart) {
        WaterRoot other = solve_water(rec, p, t, 10.0 * p / (4.0 * t), added);
        double start = 0.0;
        while ((!other.solved || std::fabs(other.density - root.density) < 0.01) && start < 1.0) {
            start += 0.1;
            other = solve_water(rec, p, t, start, added);
        }
        if (other.solved && !root.solved) {
            root = other;
        } else if (other.solved) {
            const bool other_lower = other.density < root.density;
            if ((mode == kWaterLowDensity) == other_lower) root = other;
        }
    }
    if (!root.solved) {
        ++w.unsolved_iterations;
        keep_unsolved_root(w, {.root_choice = static_cast<std::int32_t>(mode),
                               .pressure = p,
                               .temperature = t,
                               .rt = rt,
                               .start = start,
                               .density = root.density,
                               .gibbs = root.gibbs,
                               .water_function = rec.water_block.water_function});
    }
    finish(root.density, root.gibbs);
}

bool in_critical_region(const ModelRecords& rec, double p, double t, const FluidState& s)
{
    const double te = s.evaluation_temperature;
    const double pe = 0.1 * s.evaluation_pressure;
    if (!(te >= 643.0 && te < 695.0) || !(pe >= 0.17577751704627 * te - 92.03037434715762)) return false;
    if (pe < 0.38029364612623 * te - 223.82208405773022) return true;
    if (!(te < 645.3)) return false;
    evaluate_critical_region_water(rec, kCriticalCoexistence, t);
    return p <= rec.fluid_eos_work.critical_pressure;
}

}  // namespace

void evaluate_fluid_water(const ModelRecords& rec, WaterRootChoice mode, double pressure, double temperature, const FluidState& s)
{
    const double t = temperature;
    const double specific_rt = s.gas_constant * kWaterPerGram * t;
    const double g0 = -3.5144 * t - 15971.0;
    if (in_critical_region(rec, pressure, t, s)) {
        critical_region_branch(rec, pressure, t, specific_rt, g0);
        return;
    }
    hgk_branch(rec, mode, pressure, t, s.gas_constant * t, g0);
}

}  // namespace qv
