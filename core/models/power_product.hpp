// Power-product excess terms with Kohler, Toop and Muggianu interpolation of binary terms.
#pragma once

namespace qv {

struct ModelRecords;

// Evaluates interaction parameter `parameter` of phase `phase` on the weighted fractions in
// ExcessModelWork::fraction_copy for the t constituents in term_constituents (all non-zero):
// adds its value to phase_excess and its derivatives to excess_derivatives. Third species for
// the interpolation of a binary are sought up to `last`. Kinds 1 to 3 (QKTO, SUBM/SUBK and
// QUSL/SUBP callers); kind 3 with t = 4 is the quaternary product. Kind 4 (pair energies of the
// quasichemical models) forms 0.5 L xi_i^p xi_j^q and, for three constituents, its ternary
// extension, whose value and derivatives are stored rather than added (the caller clears both).
void compute_power_product_terms(const ModelRecords& rec, int phase, int parameter, int last, int t, int kind);

}  // namespace qv
