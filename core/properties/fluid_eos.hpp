// Real-fluid gas phases: the pure-fluid terms of up to 13 known fluids at T and P and the
// non-ideal mixing of their pairs.
#pragma once

#include <array>
#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

inline constexpr int kFluidCount = 13;

// Fluid numbers: the fixed order of the per-fluid slots and of the interaction matrix.
inline constexpr int kFluidWater = 1;
inline constexpr int kFluidCarbonDioxide = 2;
inline constexpr int kFluidMethane = 3;
inline constexpr int kFluidCarbonMonoxide = 4;
inline constexpr int kFluidOxygen = 5;
inline constexpr int kFluidHydrogen = 6;
inline constexpr int kFluidSulphur = 7;
inline constexpr int kFluidSulphurDioxide = 8;
inline constexpr int kFluidCarbonylSulphide = 9;
inline constexpr int kFluidHydrogenSulphide = 10;
inline constexpr int kFluidNitrogen = 11;
inline constexpr int kFluidAmmonia = 12;
inline constexpr int kFluidArgon = 13;

// The state a fluid evaluation runs at: T, P and RT of the point (a finite-difference neighbour
// perhaps) and the evaluation state, which decides the ranges so that all neighbours of one
// state take the same branch.
struct FluidState {
    double temperature = 0.0;  // K
    double pressure = 0.0;     // bar
    double rt = 0.0;           // J/mol
    double evaluation_temperature = 0.0;
    double evaluation_pressure = 0.0;
    double gas_constant = 0.0;
};

// What the last critical-region evaluation of water left of its pressure slope.
enum class CriticalSlope : std::int8_t { unset, computed, on_coexistence };

// A density solve of the water equation that ended unsolved at every start: its inputs and what
// it left. Each such solve runs every start to its step limit, and a calculation asks for the
// same state again and again (a given-volume update evaluates the pressure the last one left, a
// result step the stencil of the one before), so the values are given back instead.
struct UnsolvedWaterRoot {
    std::int32_t root_choice = 0;  // WaterRootChoice
    double pressure = 0.0;         // MPa
    double temperature = 0.0;      // K
    double rt = 0.0;               // J/mol
    double start = 0.0;            // g/cm3, for a solve from the present density
    double density = 0.0;          // g/cm3
    double gibbs = 0.0;            // over R_w T, without the reference constant
    double water_function = 0.0;   // what the last density solve left in the water block
};
inline constexpr int kUnsolvedWaterRootsKept = 8;

// One instance, overwritten by every evaluation of a fluid phase.
struct FluidEosWork {
    // Near-critical water: the last evaluation of the scaled critical-region equation.
    double critical_field = 0.0;            // h, the scaled chemical-potential field
    double critical_pressure_slope = 0.0;   // dP/drho, MPa per kg/m3
    double critical_temperature_distance = 0.0;  // 1 - 647.073/T
    double critical_pressure = 0.0;         // MPa
    CriticalSlope critical_slope = CriticalSlope::unset;
    // Water of the fluid phase: density (g/cm3; kg/m3 inside the critical region), G/RT, V/RT.
    double water_density = 0.0;
    double water_gibbs = 0.0;
    double water_volume = 0.0;  // dm3/J
    // Per fluid: G(T, P) of the pure fluid minus its G at 1 bar, over RT; V/RT in dm3/J.
    OneBased<double, kFluidCount> fluid_log_fugacity;
    OneBased<double, kFluidCount> fluid_volume;
    // What water's damped terms beside saturation add to the pressure slope of its log fugacity
    // term, V/RT in dm3/J (0 elsewhere). Its fluid_volume, which sizes the molecule in the
    // mixing terms, leaves that out; the volume reported for water includes it.
    double water_damping_volume = 0.0;
    OneBased2<double, kFluidCount, kFluidCount> interaction_matrix;  // -W_ij/T, i != j
    OneBased<std::int32_t, kFluidCount> fluid_species;  // constituent of each fluid; 0: absent
    // What the per-fluid slots describe, so that the mixing never uses those of another state.
    std::int32_t evaluated_phase = 0;
    double evaluated_temperature = 0.0;
    double evaluated_pressure = 0.0;
    double evaluated_evaluation_temperature = 0.0;
    double evaluated_evaluation_pressure = 0.0;
    // Bounded iterations that ended without meeting their tolerance since the count was last
    // cleared: the calculation reports them as a failure instead of using their values.
    std::int32_t unsolved_iterations = 0;
    // The unsolved water solves kept, the oldest replaced first.
    std::array<UnsolvedWaterRoot, kUnsolvedWaterRootsKept> unsolved_roots{};
    std::int32_t unsolved_roots_kept = 0;
    std::int32_t next_unsolved_root = 0;
};

extern FluidEosWork& fluid_eos_work;

// The fluids of phase at state s (P > 0): which constituents are fluids, their pure terms (the
// high-pressure extension from 4999 bar and 400 K on the evaluation state), their volumes in
// species_property_work.constituent_fluid_volume, and the pair interaction matrix.
// standard_potential holds the constituents' G/RT at 1 bar (water's enters its term). A
// constituent of the phase's own model that is none of the fluids gets the volume of an ideal
// gas; its ln P is the caller's to add.
void compute_fluid_eos(const ModelRecords& rec, const FluidState& s, const OneBased<double, kMaxSlots>& standard_potential,
                       int phase);

// Whether constituent j is one of the fluids the last evaluation found.
[[nodiscard]] bool is_fluid_constituent(const ModelRecords& rec, int j);

// Whether constituent j is a fluid of an " IDBS " phase (by its name, whatever was evaluated
// last): its G stays at 1 bar and its pure-fluid term holds ln P, so its activity is already
// its fugacity in bar.
[[nodiscard]] bool is_named_fluid(const ModelRecords& rec, int j);

// Whether constituent j is a gas constituent whose activity is relative to the pressure (its G
// carries ln P), so that its fugacity in bar is the activity times P; a real fluid's activity is
// its fugacity already. AC reports, and an AT target takes, the fugacity of every gas constituent.
[[nodiscard]] bool activity_relative_to_pressure(const ModelRecords& rec, int j);

// Whether constituent j belongs to the gas slot, whose AC and AT are fugacities.
[[nodiscard]] bool is_gas_constituent(const ModelRecords& rec, int j);

// The state of `in` with the evaluation state of the loaded system.
[[nodiscard]] FluidState fluid_state(const ModelRecords& rec, const ModelInputs& in);

// The mixing part of the partial excess G/RT at fractions x, from the pure volumes and the pair
// matrix that the last evaluation of phase left: the pair term of each present fluid, and minus
// the pair sum for each constituent of the phase's own model that is none of the fluids. Other
// slots of `term` are left as they are.
void fluid_mixing_terms(const ModelRecords& rec, const OneBased<double, kMaxSlots>& x, int phase,
                        OneBased<double, kMaxSlots>& term);

// Partial excess G/RT of the present fluids of phase at in.fraction: the mixing term plus the
// pure-fluid term. Re-evaluates the fluids first when the last evaluation was of another phase
// or state.
void compute_fluid_mixing(const ModelRecords& rec, const ModelInputs& in, int phase);

}  // namespace qv
