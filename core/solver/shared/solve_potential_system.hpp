// The small symmetric system of component potentials, phase amount changes and pure amounts.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/one_based.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

// The rows an assemblage's system is solved on: rows 1..determined_rows with their totals, the
// first potential_count of them held at their conditions' potentials, the pure phases' unknowns
// behind pure_unknown_base; and where the answer goes: the unknowns and the constituents that
// took part, with the unknown of their phase. The minimiser solves on its own records; the
// relaxation of the result step on its own scratch, leaving the minimiser's step as it was.
struct AssemblageSystem {
    const AssemblageState& assemblage;  // listed phases, pure constituents, component rows
    const EquilibriumResults& results;  // amounts, potentials
    int determined_rows = 0;
    int pure_unknown_base = 0;
    int potential_count = 0;
    const OneBased<double, kMaxComponents>& row_value;
    OneBased<double, kSolverOrderSlots>& solution;
    OneBased<std::int32_t, kMaxConstituents>& free_constituent;
    OneBased<std::int32_t, kMaxConstituents>& free_phase_unknown;
    std::int32_t& free_constituent_count;
    // Per mixture phase, its curvature over that of ideal mixing where a binary phase's model
    // gives it (1 elsewhere); none: ideal mixing's curvature throughout.
    const OneBased<double, kMaxMixturePhases>* stiffness = nullptr;
};

// Potential of potential row i, fixed by its condition: the condition's value plus the basis
// species' standard part.
[[nodiscard]] double fixed_row_potential(int i);

// Assembles the system of the current assemblage and solves its rows and unknowns first..last
// into LinearSolverWork::solution by unknown number. A negligible or huge pivot of a phase
// unknown, or of a row with a non-zero value, stops the solve and returns false, as do more
// unknowns than the system holds.
// With `stiffness`, a listed phase of two amounts whose entry s is not 1 takes s times ideal
// mixing's curvature (its exact curvature, as a binary phase's is a multiple of the ideal one):
// its constituents weigh n / s in the system, and a constituent's relative change is
// (row potential - mu) / s + its phase's unknown, which stays the phase's relative change.
[[nodiscard]] bool solve_assemblage_system(int first, int last, const OneBased<double, kMaxMixturePhases>* stiffness = nullptr);
// The same on the rows of `system`, into its answer.
[[nodiscard]] bool solve_assemblage_system(const AssemblageSystem& system, int first, int last);
// The same for the system of the single phase p, which is never refused: an unknown whose pivot
// it cannot take is 0, and a system too large for the work record is not solved.
void solve_phase_system(int p, int first, int last);

}  // namespace qv
