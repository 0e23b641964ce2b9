// Cell model of molten oxides (" GAYE "): cells of one anion between two cations, the cell
// distribution at the current composition and the partial excess Gibbs energies from it.
#pragma once

#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

inline constexpr int kCellCations = kMaxOxideConstituents;  // distinct cations of one phase
inline constexpr int kCellPairs = 3;                        // cation pairs of three cations
inline constexpr int kCellMatrixOrder = 6;                  // the Jacobian's storage

// Work of the last cell-model evaluation; 3 x 3 arrays are symmetric, by compact cation number.
struct CellModelWork {
    std::int32_t cation_count = 0;  // n, distinct cations present
    std::int32_t anion_count = 0;   // distinct anions present; the reader admits one
    std::int32_t pair_count = 0;    // n (n - 1) / 2
    OneBased<std::int32_t, kCellCations> cation_number;  // per cation code: compact number, 0 absent
    std::int32_t anion_number = 0;                        // compact number of the phase's anion
    OneBased2<double, 2, kCellPairs> formation_energy;    // W0, W1 per pair
    OneBased2<double, 2, kCellPairs> interaction_energy;  // E0, E1 per pair
    OneBased<double, kCellCations> cation_shift;          // V_i
    OneBased2<double, kCellCations, kCellCations> cell_exponent;  // B_ij
    // exp(lambda B_ij) while solving; afterwards the cell amounts R_ij off the diagonal and the
    // symmetric-cell fractions r_ii on it.
    OneBased2<double, kCellCations, kCellCations> cell_factor;
    double anion_amount = 0.0;                              // N, anions per mole of phase
    OneBased<double, kCellCations> cation_potential;        // X_i
    OneBased2<double, kCellCations, kCellCations> cation_product;      // X_i X_j
    OneBased2<double, kCellCations, kCellCations> product_derivative;  // d(X_i X_j)/d lambda
    OneBased2<double, kCellMatrixOrder, kCellMatrixOrder> jacobian_inverse;
    OneBased<double, kCellCations> first_derivative;   // dX/d lambda; the Newton correction
    OneBased<double, kCellCations> second_derivative;  // d2X/d lambda2
};

extern CellModelWork& cell_model_work;

// Adds the partial excess Gibbs energies / RT of the present constituents of cell-model phase p
// to the potentials of `in`, and leaves the cell distribution in cell_model_work.
void compute_cell_model(const ModelRecords& rec, const ModelInputs& in, int p);

// From cation_potential and cell_factor: the products X_i X_j and the inverse of the Jacobian of
// the cell mass balances X_i sum_j factor_ij X_j, inverted in place (Gauss-Jordan, complete
// pivoting; a zero pivot is left as it is).
void solve_cell_model_system(const ModelRecords& rec);

}  // namespace qv
