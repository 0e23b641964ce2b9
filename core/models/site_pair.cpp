// Site-pair excess terms of the site-constrained liquid: each parameter is a power-product term
// among the constituents that share one member on the other sublattice, scaled by that member's
// equivalent fraction r^-1 to the power n - 1.
#include "models/site_pair.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/power_product.hpp"
#include "models/solution_model_state.hpp"
#include "models/term_distribution.hpp"
#include "models/model_inputs.hpp"

namespace qv {

// Adds each parameter's excess term to the potentials of a phase, one parameter at a time. A term
// is accepted when its constituents lie in the phase's model range and have nonzero fractions; its
// first two constituents then decide which sublattice mixes and which member is shared. The shared
// work arrays are set up for that term, the power-product routine evaluates it, and the result is
// rescaled and joined to the potentials saved beforehand.
void run_site_pair_loop(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.excess_model_work;
    auto& mu = in.potential;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    const auto& slot = rec.sublattice_bounds.constituent_sublattice_slot;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int offset = rec.phase_table.constituent_offset[p];
    for (int j = f; j <= d; ++j) work.fraction_copy[j] = in.fraction[j];
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) {
        const int n = data.parameter_type_code[q] % 100;
        // A term needs a pair of fractions.
        if (n < 2 || n > kTermPositions / 2) continue;
        bool present = true;
        for (int m = 1; m <= n && present; ++m) {
            const int c = data.parameter_constituents(q, m) + offset;
            if (c < f || c > d) {
                present = false;
                break;
            }
            work.term_constituents[m] = c;
            work.selected_fractions[c] = work.fraction_copy[c];
            present = work.selected_fractions[c] != 0.0;
        }
        if (!present) continue;
        const int a = work.term_constituents[1];
        const int b = work.term_constituents[2];
        // Two constituents with the same member on sublattice 1 differ on sublattice 2, so mixing
        // is there; otherwise sublattice 2 is taken as the shared one.
        const bool on_second = index(a, 1) == index(b, 1);
        work.first_sublattice = on_second ? 2 : 1;
        work.second_sublattice = on_second ? 1 : 2;
        const int first = work.first_sublattice;
        const int second = work.second_sublattice;
        const int shared = index(a, second);
        for (int j = f; j <= d; ++j) {
            // Constituents without the shared member get the label -1, which sets them apart from
            // those taking part.
            work.constituent_labels[j] =
                index(j, second) == shared ? rec.sublattice_table.sublattice_constituent_code(slot(j, first), first) : -1;
            work.excess_derivatives[j] = 0.0;
        }
        // Cleared for each parameter so that g below is this term's value alone.
        work.phase_excess = 0.0;
        compute_power_product_terms(rec, p, q, d, n, PowerTerms::with_quaternary);
        const double g = work.phase_excess;
        // Earlier contributions are set aside and added back outside the power of r, so later
        // parameters do not rescale them.
        for (int j = f; j <= d; ++j) work.saved_partials[j] = mu[j];
        add_term_to_partials(rec, in, p, PartialTerm::derivatives);
        for (int j = f; j <= d; ++j) {
            if (n >= 4) {
                mu[j] += work.saved_partials[j];
            } else if (index(j, second) == shared) {
                const double equivalent = rec.solution_model_state.equivalent_fraction(slot(j, second), second);
                const double r = equivalent != 0.0 ? 1.0 / equivalent : 0.0;
                // Only n = 2 or 3 gets here. With n = 2 and an equivalent fraction of 0.5, r = 2
                // and the bracket is mu + g - 2 g, then doubled; at r = 1 the g parts cancel. A
                // zero equivalent fraction sets r to 0, and the power removes the contribution.
                mu[j] = (mu[j] + (n - 1) * g - r * (n - 1) * g) * std::pow(r, n - 1) + work.saved_partials[j];
            } else {
                mu[j] = work.saved_partials[j];
            }
        }
    }
}

}  // namespace qv
