// Power-product excess terms with Kohler, Toop and Muggianu interpolation of binary terms.
#pragma once

namespace qv {

struct ModelRecords;

// Evaluates interaction parameter `parameter` of phase `phase` on the weighted fractions in
// ExcessModelWork::fraction_copy for the t constituents in term_constituents (all non-zero):
// adds its value to phase_excess and its derivatives to excess_derivatives. Third species for
// the interpolation of a binary are sought up to `last`.
enum class PowerTerms {
    fraction_products,  // the QKTO, SUBM and SUBK terms
    with_quaternary,    // the QUSL and SUBP terms: four fractions form the quaternary product
    // Pair energies of the quasichemical models: 0.5 L xi_i^p xi_j^q and, for three constituents,
    // its ternary extension, whose value and derivatives are stored rather than added (the
    // caller clears both).
    pair_energy,
};

void compute_power_product_terms(const ModelRecords& rec, int phase, int parameter, int last, int t, PowerTerms terms);

}  // namespace qv
