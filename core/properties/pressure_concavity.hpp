// Whether the loaded system's equilibrium volume can only fall as the pressure rises.
#pragma once

namespace qv {

struct ModelRecords;

// At temperature t (K), whether the Gibbs energy of every phase, pure or mixture, at fixed
// amounts and composition is concave in P over every pressure: an ideal gas (its ln P), and
// otherwise pressure terms that are affine in P or quadratic with a coefficient of P^2 at most 0.
// The equilibrium energy at fixed amounts is the lowest of such functions, so it is concave too,
// and its slope, the equilibrium volume, does not rise with P. Forms not examined (real gases and
// fluids, aqueous and user models, compressible volume data, pressure-dependent excess
// parameters, an electron constituent) count as not shown: false.
[[nodiscard]] bool volume_never_rises_with_pressure(const ModelRecords& rec, double t);

// Where volume_never_rises_with_pressure holds: a volume (dm3) that no state holding the
// component amounts b[0 .. component_count - 1] exceeds at temperature t and pressure p > 0 (the
// amounts times the largest molar volume per unit of amount among the constituents, a gas's
// being R T / P and what its data add). Infinite where no bound is shown (a negative amount or
// stoichiometry, a constituent with a volume and no amount).
[[nodiscard]] double volume_bound(const ModelRecords& rec, double t, double p, const double* b);

// Whether no phase's Gibbs energy depends on the pressure: no gas constituent and no electron,
// every model taking the pressure only through its constituents' standard energies and excess
// parameters, and none of those holding a pressure term or volume data. Every equilibrium and
// each of its properties is then the same at every pressure.
[[nodiscard]] bool gibbs_energies_pressure_free(const ModelRecords& rec);

// Whether constituent j's molar volume is 0 in every state: no gas constituent, its standard
// energy free of the pressure, and its mixture phase's model and excess parameters too. False
// with an electron constituent anywhere.
[[nodiscard]] bool constituent_volume_free(const ModelRecords& rec, int j);

// Whether constituent j's standard energy holds no pressure term: no coefficient of P or P^2 in
// any range, and no volume data (none, or a molar volume of 0, which the volume sets multiply).
[[nodiscard]] bool standard_energy_pressure_free(const ModelRecords& rec, int j);

}  // namespace qv
