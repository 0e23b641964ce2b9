// Magnetic contribution G_mag = R T ln(beta + 1) f(T / Tc) with the Inden function f.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// f and the derivative sums of the Inden function: g = -tau f'(tau), g2 = sum n_t^2 t_t,
// c3 = sum (n_t^2 + n_t^3) t_t over its power terms. The region is chosen on t_region (the
// evaluation temperature), the terms use t.
struct IndenTerms {
    double f = 0.0;
    double g = 0.0;
    double g2 = 0.0;
    double c3 = 0.0;
};
[[nodiscard]] IndenTerms inden_function(double tc, double structure_factor, double t, double t_region);

// Magnetic Cp, H, S and G of one constituent, each divided by R T (S and Cp per kelvin).
struct MagneticProperties {
    double cp = 0.0;
    double enthalpy = 0.0;
    double entropy = 0.0;
    double gibbs = 0.0;
};

// Constituent j of phase `phase` (which supplies p and the antiferromagnetic factor of its
// model constituents), at `temperature` (K).
[[nodiscard]] MagneticProperties compute_constituent_magnetic(const ModelRecords& rec, int phase, int j, double temperature);

// Leaves the magnetic part of each model constituent's G_j/RT in the potentials, and the phase's
// signed Tc and beta in in.curie_temperature and in.magnetic_moment, at the fractions and T of `in`.
// Every mode gives this Gibbs-energy pass; the H, S and Cp passes of the integral properties
// (kMagneticForProperties) are not formed here.
enum class MagneticUse {
    properties,  // the results' integral properties
    excess,      // a term of the excess Gibbs energy
};
inline constexpr MagneticUse kMagneticForProperties = MagneticUse::properties;
inline constexpr MagneticUse kMagneticInExcess = MagneticUse::excess;
void compute_magnetic_contribution(const ModelRecords& rec, const ModelInputs& in, int phase, MagneticUse use);

}  // namespace qv
