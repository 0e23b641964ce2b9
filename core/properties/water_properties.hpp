// Pure water by the Helmholtz equation of state of Haar, Gallagher and Kell, and the solvent
// properties of aqueous phases (solvent function g, dielectric constant, revised HKF energies).
#pragma once

#include <array>
#include <cstdint>

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Whether a bounded iteration met its tolerance. At the bound the last value is kept.
enum class WaterIteration {
    converged = 0,
    not_converged,  // the bound was reached, or the iteration could not go on
};

// Water block: the temperature functions of the last temperature prepared and the last solve.
struct WaterBlock {
    double base_excluded_volume = 0.0;  // b(T), cm3/g
    double base_virial = 0.0;           // B(T), cm3/g
    // G over R_w T of the base and residual parts at the last density solved; completed to the
    // full G/RT by the solvent function. Exactly 0 on entry to the solver marks a fresh start.
    double water_function = 0.0;
    double reduced_temperature = 0.0;         // T/T0
    std::array<double, 7> temperature_powers{};  // (T0/T)^k, k = 0..6
    double specific_rt = 0.0;                 // R_w T, J/g

    // Last saturation estimate: its pressure (MPa), the passes made and how it ended.
    double saturation_pressure = 0.0;
    std::int32_t saturation_passes = 0;
    WaterIteration saturation_status = WaterIteration::converged;
    // Density (g/cm3) of the last solvent evaluation and how its solve ended.
    double solvent_density = 0.0;
    WaterIteration density_status = WaterIteration::converged;
};

extern WaterBlock& water_block;

inline constexpr double kWaterMolarMass = 18.01528;                  // g/mol
inline constexpr double kInverseWaterMolarMass = 0.05550843506179199;  // mol/g
// Start density where the saturation curve gives none (at the reducing temperature), g/cm3.
inline constexpr double kWaterCriticalDensity = 0.32189;
inline constexpr int kWaterDensitySteps = 100;
inline constexpr int kWaterSaturationPasses = 100;

// Prepares the water block for temperature t (K); rt is R t in J/mol.
void prepare_water_block(const ModelRecords& rec, double t, double rt);

// Pressure (MPa) of water and its slope dP/drho (MPa cm3/g) at density rho (g/cm3) for the
// prepared temperature.
struct WaterPressure {
    double pressure = 0.0;
    double slope = 0.0;
};
[[nodiscard]] WaterPressure water_pressure(const ModelRecords& rec, double rho);

// Density (g/cm3) of water at t (K) and pressure (MPa) by a bounded Newton iteration from the
// start value in `density`; leaves w of the solution in water_block.water_function. Needs the
// water block prepared for t. Moves down from an unstable start when water_function is exactly
// 0 and the start is below 0.2967 g/cm3, up otherwise. Converged only where the pressure is met
// and rises with the density; steps that die out short of it (at an extremum of the pressure,
// where no root lies on the start's side) or the step bound keep the last density and say so.
WaterIteration compute_water_eos(const ModelRecords& rec, double t, double pressure, double& density);

// Saturated liquid and vapour densities (g/cm3) at the prepared temperature t; the branch is
// chosen on the evaluation temperature t_e. At most pass_limit passes: at the bound the last
// densities and pressure are kept and the status says so (also in the water block).
WaterIteration compute_water_saturation_densities(const ModelRecords& rec, double t, double t_e, double& liquid, double& vapour,
                                                  int pass_limit = kWaterSaturationPasses);

// Ideal-gas Gibbs energy G/RT of water at t (K), without reference constants.
[[nodiscard]] double water_ideal_gas_gibbs(double t);

// Solvent function g (Angstrom) at t (K), p (bar), density rho (g/cm3); the correction window
// is decided on the evaluation state t_e (K), p_e (bar).
[[nodiscard]] double solvent_g_function(double t, double p, double rho, double t_e, double p_e);

// Dielectric constant of water at t (K) and density rho (g/cm3).
[[nodiscard]] double water_dielectric_constant(double t, double rho);

// Density of the solvent at t (K), p (bar), rt (J/mol) into the water block (solvent_density,
// density_status, and w of the solution in water_function): from the vapour side of the
// saturation curve for the gas slot, else from its liquid side; the saturation estimate is
// decided on t_e (K). Rewrites the whole water block.
WaterIteration solve_solvent_density(const ModelRecords& rec, double t, double p, double rt, double t_e, bool vapour_side);

// G/RT of constituents first..last (clipped to the phase's model constituents by the caller) of
// aqueous phase `phase` into in.standard_potential, at in.temperature, in.pressure (bar) and
// in.rt; the solvent is the phase's first constituent. An empty range still evaluates water.
// Returns how the density solve ended (the saturation estimate leaves its own status in the
// water block).
WaterIteration compute_solvent_function(const ModelRecords& rec, ModelInputs& in, int phase, int first, int last);

// Whether the last solvent evaluation, which ended with `status`, found liquid water: a
// converged density above the critical one. A solve that did not converge, or that went to the
// vapour side (above the saturation temperature at a low pressure), gives no solvent.
[[nodiscard]] bool solvent_is_liquid(const ModelRecords& rec, WaterIteration status);

}  // namespace qv
