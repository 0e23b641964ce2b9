// Water: Helmholtz function of the HGK equation of state, its density solver and saturation
// estimate, and the revised HKF standard energies of an aqueous phase built on them.
#include "properties/water_properties.hpp"

#include <algorithm>
#include <cmath>

#include "data/cp_form_data.hpp"
#include "data/data_model.hpp"
#include "data/gibbs_data_conversion.hpp"
#include "models/model_records.hpp"
#include "platform/codes.hpp"
#include "properties/bounded_relative_step.hpp"
#include "properties/water_coefficients.hpp"

namespace qv {

namespace {

struct ResidualParts {
    double helmholtz = 0.0;   // A_res, J/g
    double first = 0.0;       // dA_res/drho
    double second = 0.0;      // d2A_res/drho2
};

ResidualParts residual_parts(const ModelRecords& rec, double rho)
{
    const WaterBlock& wb = rec.water_block;
    ResidualParts r;
    const double e = std::exp(-rho);
    const double u = 1.0 - e;
    for (const water::ResidualTerm& term : water::kResidualTerms) {
        const double c = term.g * wb.temperature_powers[static_cast<std::size_t>(term.l)];
        const double u_k1 = std::pow(u, term.k - 1);
        r.helmholtz += c / term.k * u_k1 * u;
        r.first += c * u_k1 * e;
        const double u_k2 = (term.k >= 2) ? std::pow(u, term.k - 2) : 0.0;
        r.second += c * ((term.k - 1) * u_k2 * e * e - u_k1 * e);
    }
    const double t = wb.reduced_temperature * water::kReducingTemperature;
    for (const water::AdditionalTerm& term : water::kAdditionalTerms) {
        const double delta = rho * term.inverse_density - 1.0;
        if (delta == 0.0) continue;
        const double tau = t * term.inverse_temperature - 1.0;
        const double dk = std::pow(delta, term.k);
        const double exponent = -term.alpha * dk - term.beta * tau * tau;
        if (std::fabs(exponent) >= kLnHuge) continue;
        const double common = term.g * std::exp(exponent);
        // Derivatives over delta of delta^l exp(-alpha delta^k): q = l/delta - alpha k delta^(k-1).
        const double dl = std::pow(delta, term.l);
        const double q_times_delta = term.l - term.alpha * term.k * dk;  // q delta
        const double dq_times_delta2 = -term.l - term.alpha * term.k * (term.k - 1) * dk;  // q' delta^2
        const double value = common * dl;
        r.helmholtz += value;
        r.first += value * q_times_delta / delta * term.inverse_density;
        r.second += value * (q_times_delta * q_times_delta + dq_times_delta2) / (delta * delta) * term.inverse_density *
                    term.inverse_density;
    }
    return r;
}

}  // namespace

WaterPressure water_pressure(const ModelRecords& rec, double rho)
{
    const WaterBlock& wb = rec.water_block;
    const double b = wb.base_excluded_volume;
    const double y = 0.25 * b * rho;
    const double inv = 1.0 / std::fabs(1.0 - y);
    const double inv3 = inv * inv * inv;
    const double numerator = 1.0 + water::kBaseAlpha * y + water::kBaseBeta * y * y;
    const double virial = 4.0 * (wb.base_virial / b - water::kBaseGamma);
    const double z = numerator * inv3 + virial * y;
    const double dz = (water::kBaseAlpha + 2.0 * water::kBaseBeta * y) * inv3 + 3.0 * numerator * inv3 * inv + virial;
    const ResidualParts r = residual_parts(rec, rho);
    WaterPressure s;
    s.pressure = rho * wb.specific_rt * z + rho * rho * r.first;
    s.slope = wb.specific_rt * (z + y * dz) + 2.0 * rho * r.first + rho * rho * r.second;
    return s;
}

namespace {

// G over R_w T of the base and residual parts at density rho.
double gibbs_over_rt(const ModelRecords& rec, double rho)
{
    const WaterBlock& wb = rec.water_block;
    const double b = wb.base_excluded_volume;
    const double y = 0.25 * b * rho;
    const double inv = 1.0 / std::fabs(1.0 - y);
    const double virial_term = 4.0 * y * (wb.base_virial / b - water::kBaseGamma);
    const double z = (1.0 + water::kBaseAlpha * y + water::kBaseBeta * y * y) * inv * inv * inv + virial_term;
    // ln(rho R_w T / p0 / |1 - y|) - (alpha - beta + 3)/2 - (beta - 1)/|1 - y| + (alpha + beta + 1)/(2 (1 - y)^2)
    const double base = std::log(wb.specific_rt * rho * inv / water::kBaseReferencePressure) + 15.166666666666666 -
                        (260.0 / 6.0) * inv + (169.0 / 6.0) * inv * inv + virial_term + z;
    const ResidualParts r = residual_parts(rec, rho);
    return base + (r.helmholtz + rho * r.first) / wb.specific_rt;
}

inline constexpr double kDensityTolerance = 1e-12;
inline constexpr double kPressureRounding = 1e-10;  // relative; the pressure's rounding floor
inline constexpr int kUnstableSteps = 20;     // an unstable start is nudged only before these
inline constexpr int kNudges = 1000;          // and at most this often
inline constexpr double kSaturationTolerance = 1e-4;
// The HKF terms in 1/|T - 228 K| take this distance at 228 K itself, where they have no value.
inline constexpr double kHkfTemperatureFloor = 1e-6;

}  // namespace

void prepare_water_block(const ModelRecords& rec, double t, double rt)
{
    WaterBlock& wb = rec.water_block;
    wb.reduced_temperature = t * water::kInverseReducingTemperature;
    const double inverse = 1.0 / wb.reduced_temperature;
    wb.temperature_powers[0] = 1.0;
    for (std::size_t k = 1; k < wb.temperature_powers.size(); ++k) wb.temperature_powers[k] = wb.temperature_powers[k - 1] * inverse;
    wb.specific_rt = rt * kInverseWaterMolarMass;
    const auto& p = wb.temperature_powers;
    const auto& b = water::kExcludedVolume;
    const auto& v = water::kBaseVirial;
    wb.base_excluded_volume = b[0] + b[1] * std::log(wb.reduced_temperature) + b[2] * p[3] + b[3] * p[5];
    wb.base_virial = v[0] + v[1] * p[1] + v[2] * p[2] + v[3] * p[4];
}

WaterIteration compute_water_eos(const ModelRecords& rec, double t, double pressure, double& density)
{
    (void)t;  // the prepared block holds every function of t
    WaterBlock& wb = rec.water_block;
    const bool moving_down = wb.water_function == 0.0 && density < 0.2967;
    BoundedRelativeStep step(1.0);
    step.up = 0.125;  // the step grows rho by at most 1 + L and shrinks it by at most 1/(1 + L)
    step.down = 0.125 / 1.125;
    double rho = density;
    int steps = 0;
    int nudges = 0;
    WaterIteration status = WaterIteration::not_converged;
    while (steps < kWaterDensitySteps) {
        const WaterPressure s = water_pressure(rec, rho);
        const bool falling = !(s.slope > 0.0);
        // Past the excluded-volume pole (y = b rho / 4 = 1) the equation describes no fluid: a
        // nudge up to it ends the nudging, and the Newton steps go on from where it stands.
        if (falling && !moving_down && 0.25 * wb.base_excluded_volume * rho * 1.02 >= 1.0) nudges = kNudges;
        if (falling && steps < kUnstableSteps && nudges < kNudges) {
            rho *= moving_down ? 0.98 : 1.02;
            ++nudges;
            continue;
        }
        const double raw = (s.pressure - pressure) / (rho * s.slope);
        const double change = step.next(-raw);  // rho := rho (1 - d) with d = -change
        rho *= 1.0 + change;
        ++steps;
        if (std::fabs(change) <= kDensityTolerance) {
            // The step bounds shrink on every change of sign, so at an extremum of the pressure
            // short of the target the steps die out too: only a Newton step that is itself that
            // small, or a pressure met to rounding where the slope vanishes, is a solution, and
            // only where the pressure rises with the density.
            const bool met = std::fabs(raw) <= kDensityTolerance ||
                             std::fabs(s.pressure - pressure) <= kPressureRounding * std::fabs(pressure);
            if (met && !falling) status = WaterIteration::converged;
            break;
        }
    }
    density = rho;
    wb.water_function = gibbs_over_rt(rec, rho);
    return status;
}

WaterIteration compute_water_saturation_densities(const ModelRecords& rec, double t, double t_e, double& liquid, double& vapour,
                                                  int pass_limit)
{
    WaterBlock& wb = rec.water_block;
    const double tr = wb.reduced_temperature;
    wb.saturation_passes = 0;
    if (t_e >= 646.3) {
        if (tr >= 1.0) {
            liquid = 0.0;
            vapour = 0.0;
        } else {
            const double d = std::pow(1.0 - tr, 0.325);
            liquid = 0.32189 + 0.657128 * d;
            vapour = 0.32189 - 0.657128 * d;
        }
        wb.saturation_pressure = 0.0;
        wb.saturation_status = WaterIteration::converged;
        return wb.saturation_status;
    }
    double ps = 0.0;
    if (t_e < 314.0) {
        ps = 0.1 * std::exp(6.3573118 - 8858.843 / t + 607.56335 * std::pow(t, -0.6));
    } else {
        const double x = std::fabs(1.0 - tr);
        const double s = -7.8889166 * x + 2.5514255 * std::pow(x, 1.5) - 6.716169 * x * x + 33.239495 * std::pow(x, 2.5) -
                         105.38479 * std::pow(x, 3) + 174.35319 * std::pow(x, 3.5) - 148.39348 * std::pow(x, 4) +
                         48.631602 * std::pow(x, 4.5);
        ps = 22.093 * std::exp(s / tr);
    }
    WaterIteration status = WaterIteration::not_converged;
    for (int pass = 1; pass <= pass_limit; ++pass) {
        wb.saturation_passes = pass;
        wb.water_function = 0.0;
        liquid = 1.11 - 0.0004 * t;
        (void)compute_water_eos(rec, t, ps, liquid);
        const double g_liquid = wb.water_function;
        vapour = ps / wb.specific_rt;
        (void)compute_water_eos(rec, t, ps, vapour);
        const double g_vapour = wb.water_function;
        if (std::fabs(g_liquid - g_vapour) < kSaturationTolerance) {
            status = WaterIteration::converged;
            break;
        }
        // Newton step on the equality of the two Gibbs energies; it has no meaning when both
        // solves found the same root, and the last pass keeps its pressure.
        if (pass == pass_limit || liquid == vapour) break;
        const double next = ps + liquid * vapour * (g_liquid - g_vapour) * wb.specific_rt / (liquid - vapour);
        if (!(next > 0.0) || !std::isfinite(next)) break;
        ps = next;
    }
    wb.saturation_pressure = ps;
    wb.saturation_status = status;
    return status;
}

double water_ideal_gas_gibbs(double t)
{
    const auto& c = water::kIdealGas;
    const double tau = t * 0.01;
    const double ln_tau = std::log(tau);
    double sum = 0.0;
    double power = 1.0 / (tau * tau * tau);  // tau^(i-6) from i = 3
    for (std::size_t i = 2; i < c.size(); ++i) {
        sum += c[i] * power;
        power *= tau;
    }
    return -(c[0] / tau + c[1]) * ln_tau - sum;
}

double solvent_g_function(double t, double p, double rho, double t_e, double p_e)
{
    const double tc = t - 273.15;
    const auto& a = water::kSolventA;
    const auto& b = water::kSolventB;
    double g = 0.0;
    if (rho < 1.0) {
        const double ag = a[0] + a[1] * tc + a[2] * tc * tc;
        const double bg = b[0] + b[1] * tc + b[2] * tc * tc;
        g = ag * std::pow(1.0 - rho, bg);
    }
    const double tc_e = t_e - 273.15;
    if (tc_e > 155.2 && p_e < 1000.0 && rho >= 0.35 && !(tc_e >= 350.0 && p_e < 500.0)) {
        const auto& f = water::kSolventCorrection;
        const double x = std::max(t / 300.0 - 1.4271666666666667, 0.0);
        const double q = 1000.0 - p;
        const double q3 = q * q * q;
        g -= (std::pow(x, 4.8) + f[0] * std::pow(x, 16)) * (f[1] * q3 + f[2] * q3 * q);
    }
    return g;
}

double water_dielectric_constant(double t, double rho)
{
    const auto& a = water::kDielectric;
    const double th = t / 298.15;
    const double k1 = a[0] / th;
    const double k2 = a[1] / th + a[2] + a[3] * th;
    const double k3 = a[4] / th + a[5] * th + a[6] * th * th;
    const double k4 = a[7] / (th * th) + a[8] / th + a[9];
    return 1.0 + rho * (k1 + rho * (k2 + rho * (k3 + rho * k4)));
}

WaterIteration solve_solvent_density(const ModelRecords& rec, double t, double p, double rt, double t_e, bool vapour_side)
{
    WaterBlock& wb = rec.water_block;
    prepare_water_block(rec, t, rt);
    double rho = 0.0;
    if (wb.reduced_temperature > 1.0) {
        rho = p / (4.0 * t);
    } else {
        double liquid = 0.0;
        double vapour = 0.0;
        (void)compute_water_saturation_densities(rec, t, t_e, liquid, vapour);
        rho = vapour_side ? vapour : liquid;
    }
    // At the reducing temperature itself the saturation curve closes at density 0, from which
    // a relative step never moves.
    if (!(rho > 0.0)) rho = kWaterCriticalDensity;
    wb.water_function = 0.0;
    const WaterIteration status = compute_water_eos(rec, t, 0.1 * p, rho);
    wb.density_status = status;
    wb.solvent_density = rho;
    return status;
}

WaterIteration compute_solvent_function(const ModelRecords& rec, ModelInputs& in, int phase, int first, int last)
{
    WaterBlock& wb = rec.water_block;
    const double t = in.temperature;
    const double p = in.pressure;
    const double rt = in.rt;
    const double t_e = rec.evaluation_state.evaluation_temperature;
    const double p_e = rec.evaluation_state.evaluation_pressure;
    const WaterIteration status = solve_solvent_density(rec, t, p, rt, t_e, phase < 2);
    const double rho = wb.solvent_density;
    wb.water_function += 7.4131172 + 4101.288442 / t + water_ideal_gas_gibbs(t);

    const double g = solvent_g_function(t, p, rho, t_e, p_e);
    const double inverse_epsilon = 1.0 / water_dielectric_constant(t, rho);
    const double lp = std::log(0.00038446751249519417 * p + 0.9996155324875048);
    const double inverse_distance = 1.0 / std::max(std::fabs(t - 228.0), kHkfTemperatureFloor);
    const double ln_t = std::log(t / 298.15);
    const double c2_term =
        (t / 228.0) * (std::log(298.15 / (70.15 * t * inverse_distance)) / 228.0 + inverse_distance - 1.0 / 70.15) -
        (inverse_distance - 1.0 / 70.15);
    const int solvent = rec.phase_table.first_constituent[phase];
    for (int j = first; j <= last; ++j) {
        write_cp_form(rec.species_thermo_data, rec.cp_form_data, j);
        const double h_minus_ts = rec.cp_form_data.reference_enthalpy - t * rec.cp_form_data.reference_entropy;
        if (j == solvent) {
            in.standard_potential[j] = h_minus_ts / rt + wb.water_function;
            continue;
        }
        const auto hkf = [&rec, j](int i) { return rec.species_thermo_data.aqueous_model_data(j, i); };
        const double omega_r = hkf(7);
        const double z = rec.species_table.charge[j];
        double omega = omega_r;
        if (z != 0.0) {
            constexpr double eta = 694657.0;  // J Angstrom/mol
            constexpr double r = 3.082;       // Angstrom
            const double a = omega_r + eta * z / r;
            omega = a / (1.0 + g * a / (eta * std::fabs(z))) - eta * z / (r + g);
        }
        const double value = h_minus_ts + hkf(1) * (p - 1.0) + hkf(2) * lp + (hkf(3) * (p - 1.0) + hkf(4) * lp) * inverse_distance +
                             hkf(5) * ((t - 298.15) - t * ln_t) + hkf(6) * c2_term + omega * (inverse_epsilon - 1.0) +
                             omega_r * (0.987219654437438 - 5.798649609e-5 * (t - 298.15));
        in.standard_potential[j] = value / rt;
    }
    return status;
}

bool solvent_is_liquid(const ModelRecords& rec, WaterIteration status)
{
    return status == WaterIteration::converged && rec.water_block.solvent_density > kWaterCriticalDensity;
}

}  // namespace qv
