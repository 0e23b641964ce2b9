// Log fugacity terms and volumes of the pure known fluids, each by its own correlation.
#pragma once

#include "properties/fluid_eos.hpp"

namespace qv {

struct ModelRecords;

// Every present fluid (fluid_eos_work.fluid_species non-zero) at state s: its
// fluid_log_fugacity and fluid_volume. water_standard is the G/RT at 1 bar of the water
// constituent (unused without water). Sets water_density to the start P/(4T) in any case.
void compute_pure_fluid_terms(const ModelRecords& rec, const FluidState& s, double water_standard);

// The exp-6 high-pressure extension of fluid k from 5000 bar to P, added to its log fugacity
// term; its volume becomes that of the high-pressure equation at P.
void add_high_pressure_term(const ModelRecords& rec, int k, const FluidState& s);

// The volume (cm3/mol) at which the high-pressure equation of fluid k gives pressure p (bar) at
// temperature t, from the start volume v0.
[[nodiscard]] double solve_high_pressure_volume(const ModelRecords& rec, int k, double p, double v0, double t, double rt);

// What high_pressure_function gives of fluid k at volume v (cm3/mol) and temperature t.
enum class HighPressureTerm {
    pressure,  // P/RT, mol/cm3
    work,      // the antiderivative over the reduced volume that gives the work integral
};
[[nodiscard]] double high_pressure_function(HighPressureTerm term, int k, double v, double t);

// Saturation pressure of water (MPa) at reduced temperature tr = T/647.073; 22.064 at tr >= 1.
[[nodiscard]] double water_saturation_pressure(double tr);

}  // namespace qv
