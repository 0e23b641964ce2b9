// Pressure-volume terms of constituents with P,T-dependent volume data (volume class 3).
#pragma once

#include <array>

namespace qv {

struct ModelRecords;

// The state one evaluation works at; volumes and terms are scaled by volume_factor = 0.1/RT.
struct VolumeEvaluationState {
    double t = 0.0;                       // K
    double p = 0.0;                       // bar
    double volume_factor = 0.0;           // 0.1/RT
    double evaluation_temperature = 0.0;  // K, chooses the reference branch of the Einstein model
    double gas_constant = 0.0;
    // Differences to 298.15 K.
    double dt = 0.0;    // T - 298.15
    double dt2h = 0.0;  // (T^2 - 298.15^2) / 2
    double dlnt = 0.0;  // ln T - ln 298.15
    double dinv = 0.0;  // 1/298.15 - 1/T
    double dt3 = 0.0;   // (T^3 - 298.15^3) / 3
};

[[nodiscard]] VolumeEvaluationState volume_evaluation_state(double t, double p, double gas_constant,
                                                            double evaluation_temperature);

// One volume data set: V0 (cm3/mol) and c[1..10] (c[0] unused); the equation is chosen by the
// data-type magnitude. reference[1..3] are the 298.15 K reference values of the constituent and
// g_so_far its G/RT before this term. Returns false when the thermal expansion integral
// saturates: then neither this set nor the constituent's later sets give a term.
[[nodiscard]] bool volume_set_term(const ModelRecords& rec, int magnitude, double v0, const std::array<double, 11>& c,
                                   const VolumeEvaluationState& s, const std::array<double, 4>& reference,
                                   double g_so_far, double& term);

// Whether the term of one volume data set at temperature t is affine in P: the incompressible
// forms (no compression modulus, or no exponential-integral data). The compressible ones are not
// examined and count as not affine.
[[nodiscard]] bool volume_set_affine_in_pressure(int magnitude, const std::array<double, 11>& c, double t);

// V(T) (P - 1) * 0.1/RT with V(T) = V0 + c1 dT + ... + c5 dT^5: the form of the aqueous
// Pitzer-type phases.
[[nodiscard]] double polynomial_volume_term(double v0, const std::array<double, 11>& c,
                                            const VolumeEvaluationState& s);

}  // namespace qv
