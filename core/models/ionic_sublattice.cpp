// Ionic two-sublattice excess terms on equivalent fractions P(c, s):
//   power term  G = L P1^e1 P2^e2 P3^e3 P4^e4 (slots 1, 2 on sublattice 1, 3, 4 on sublattice 2),
//   pair term   G = P(c, s) G_pp(P of the other sublattice), G_pp a power-product term of the
//               other sublattice's fractions with Kohler, Toop or Muggianu interpolation.
#include "models/ionic_sublattice.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/power_product.hpp"
#include "models/solution_model_state.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

// Sums e ln|P| over the four slots, takes G = L exp(sum), and gets the four derivatives from that
// one value as em G / Pm. With L = 1000, all exponents 1 and P = 0.5, 0.5, 1, 1, G is 250 and the
// derivative by P1 is 250 / 0.5 = 500.
void power_term(const ModelRecords& rec, int q)
{
    auto& work = rec.excess_model_work;
    auto& d = rec.solution_model_state.excess_site_derivative;
    const auto& eq = rec.solution_model_state.equivalent_fraction;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const int c[5] = {0, index.parameter_slot(q, 1), index.parameter_slot(q, 2), index.parameter_slot(q, 3),
                      index.parameter_slot(q, 4)};
    const int sub[5] = {0, 1, 1, 2, 2};
    double fraction[5] = {};
    for (int m = 1; m <= 4; ++m) fraction[m] = eq(c[m], sub[m]);
    if (fraction[1] == 0.0 || fraction[2] == 0.0 || !(fraction[3] > 0.0) || !(fraction[4] > 0.0)) return;
    // P1 and P2 are only required to be non-zero, hence the magnitudes.
    double s = 0.0;
    for (int m = 1; m <= 4; ++m) s += data.parameter_constituents(q, 4 + m) * std::log(std::fabs(fraction[m]));
    // A term this small is dropped whole; the negated test also drops a NaN sum before anything is
    // added.
    if (!(s > -kLnHuge)) return;
    const double t = rec.excess_parameter_values.value[q] * std::exp(s);
    // The early return has ruled out zero divisors. Adding lets a constituent named in two
    // positions collect both contributions.
    for (int m = 1; m <= 4; ++m) d(c[m], sub[m]) += data.parameter_constituents(q, 4 + m) * t / fraction[m];
    work.phase_excess += t;
}

// Has the power-product routine form G_pp on the other sublattice, then applies the product rule
// with the leading fraction P(c, s), which is named by entry 2n.
void pair_term(const ModelRecords& rec, int p, int q, int n)
{
    auto& work = rec.excess_model_work;
    auto& d = rec.solution_model_state.excess_site_derivative;
    const auto& eq = rec.solution_model_state.equivalent_fraction;
    const auto& index = rec.parameter_index_tables;
    const int c = index.parameter_slot(q, 2 * n);
    const int s = index.parameter_sublattice(q, 2 * n);
    if (s < 1 || s > 2 || eq(c, s) == 0.0) return;
    const int other = 3 - s;
    work.second_sublattice = s;
    work.first_sublattice = other;
    const int f = rec.phase_table.first_constituent[p];
    const int last = rec.sublattice_bounds.sublattice_last_slot(p, other);
    for (int k = f; k <= last; ++k) work.fraction_copy[k] = eq(k, other);
    for (int m = 1; m <= n - 1; ++m) {
        const int cm = index.parameter_slot(q, m);
        work.term_constituents[m] = cm;
        work.selected_fractions[cm] = work.fraction_copy[cm];
        // Leaves before phase_excess or the site derivatives are touched, so a vanishing term adds
        // nothing.
        if (work.selected_fractions[cm] == 0.0) return;
    }
    for (int k = f; k <= last; ++k) {
        work.constituent_labels[k] = rec.sublattice_table.sublattice_constituent_code(k, other);
        work.excess_derivatives[k] = 0.0;
    }
    // The callee adds G_pp to the running phase total, so the total is saved and G_pp recovered as
    // the difference. From 100 to 140 with P(c, s) = 0.25, G_pp is 40, d(c, s) gains 40 and the
    // total becomes 110.
    const double before = work.phase_excess;
    compute_power_product_terms(rec, p, q, last, n - 1, PowerTerms::fraction_products);
    const double increase = work.phase_excess - before;
    for (int k = f; k <= last; ++k) d(k, other) += eq(c, s) * work.excess_derivatives[k];
    d(c, s) += increase;
    work.phase_excess = before + eq(c, s) * increase;
}

}  // namespace

void run_ionic_sublattice_loop(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    // A first parameter of 0 means the phase has none, and the loop does not start.
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) {
        const int n = data.parameter_type_code[q] % 100;
        // The type code's last two digits give n, so 103 gives n = 3; the upper bound keeps entry
        // 2n inside the parameter's row.
        if (n < 2 || 2 * n > kMaxParameterEntries) continue;  // a term names at least two fractions
        work.current_parameter = q;
        work.term_count = 2 * n;
        // A zero in entry 2n - 1 marks the pair form.
        if (data.parameter_constituents(q, 2 * n - 1) != 0) {
            power_term(rec, q);
        } else {
            pair_term(rec, p, q, n);
        }
    }
}

}  // namespace qv
