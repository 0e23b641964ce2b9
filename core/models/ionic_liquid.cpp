// Ionic two-sublattice liquid (C_i)_P (A_j, Va, B_k)_Q, P = sum_j z_j y_j + Q y_Va,
// Q = sum_i z_i y_i. Interactions among cations with a vacancy, and among the vacancy and the
// neutral species, carry powers of Q and of the vacancy fraction; dQ/dy(c, 1) = z_c spreads
// their Q derivative over the cations.
// Source: M. Hillert, B. Jansson, B. Sundman, J. Agren, Metall. Trans. A 16 (1985) 261-266.
#include "models/ionic_liquid.hpp"

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/redlich_kister.hpp"
#include "models/solution_model_state.hpp"

namespace qv {

// True when the vacancy is the sole constituent of sublattice 2 with a positive fraction; a phase
// without an ionic marker gives false. The vacancy's own slot is passed over, so its fraction is
// not tested.
bool holds_cations_only(const ModelRecords& rec, int p)
{
    if (rec.sublattice_table.ionic_marker[p] == 0) return false;
    const auto& y = rec.solution_model_state.site_fraction;
    const int kv = rec.sublattice_bounds.ionic_marker_slot[p];
    for (int k = rec.phase_table.first_constituent[p]; k <= rec.sublattice_bounds.sublattice_last_slot(p, 2); ++k) {
        if (k != kv && y(k, 2) > 0.0) return false;
    }
    return true;
}

// Adds each parameter's term to phase_excess and its site-fraction derivatives to the site table.
// Both are accumulated, never cleared here, and the parameter values, site fractions and Q must
// already be current.
void run_ionic_liquid_loop(const ModelRecords& rec, int p)
{
    auto& work = rec.excess_model_work;
    auto& d = rec.solution_model_state.excess_site_derivative;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const double q = rec.sublattice_sites.site_number(p, 2);
    // Cations alone fix Q at 1, so no term depends on the cations through Q.
    const bool spread_q = !holds_cations_only(rec, p);
    for (int par = data.first_parameter[p]; par >= 1 && par <= data.last_parameter[p];) {
        const int terms = index.parameter_term_count[par];
        const int next = par + (terms >= 1 ? terms : 1);
        // The last two digits of the type code count the constituents: 3 and 103 both name three.
        const int n = data.parameter_type_code[par] % 100;
        const int kind = index.parameter_kind[par];
        work.current_parameter = par;
        work.term_count = terms;
        // A parameter with a constituent count outside 2 to kTermPositions, or with one fraction
        // at 0, is skipped whole, derivatives included.
        bool present = n >= 2 && n <= kTermPositions;
        for (int m = 1; present && m <= n; ++m) {
            work.term_fractions[m] = y(index.parameter_slot(par, m), index.parameter_sublattice(par, m));
            present = work.term_fractions[m] != 0.0;
        }
        if (!present) {
            par = next;
            continue;
        }
        auto c = [&](int m) { return index.parameter_slot(par, m); };
        // Positions past n may still hold the fraction of an earlier parameter, so they read as 0.
        auto yv = [&](int m) { return m <= n ? work.term_fractions[m] : 0.0; };
        const int s1 = index.parameter_sublattice(par, 1);
        // Gives the other sublattice: 1 becomes 2 and 2 becomes 1.
        const int s2 = 3 - s1;
        work.first_sublattice = s1;
        work.second_sublattice = s2;
        const double* l = &rec.excess_parameter_values.value[par];
        const double y1 = yv(1);
        const double y2 = yv(2);
        const double y3 = yv(3);
        const double y4 = yv(4);
        double f = 1.0;
        double z = 0.0;  // dG/dQ of the term, spread over sublattice 1 for kinds 7 and above
        if (kind == 3) {
            // The term is a binary series times y3, so its derivative by y3 is the bare series
            // value.
            f = y3;
            sum_redlich_kister_series(rec, y1, y2, l, terms);
            d(c(1), s1) += work.term_derivative_first * f;
            d(c(2), s1) += work.term_derivative_second * f;
            d(c(3), s2) += work.term_value;
        } else if (kind == 4) {
            f = y4;
            // The factor is set in the shared record before the call. Only the derivative of the
            // fourth constituent is added here.
            work.term_factor = f;
            add_ternary_term(rec, c(1), c(2), c(3), y1, y2, y3, l, kTernaryTermOnly, DerivativeTable::site);
            d(c(4), s2) += work.term_value;
        } else if (kind == 5) {
            work.term_factor = 1.0;
            add_reciprocal_term(rec, c(1), c(2), c(3), c(4), l, DerivativeTable::site);
        } else if (kind >= 8 && kind <= 12) {
            // Ternaries of cations (8) or of neutral species (9-12) with the vacancy fraction y4.
            const double u[5][3] = {{y1 * y4, y2 * y4, y3 * y4},
                                    {y1 * y4, y2 * y4, y3},
                                    {y1 * y4, y2, y3},
                                    {y1, y2 * y4, y3},
                                    {y1, y2, y3 * y4}};
            // The tables are indexed by kind - 8, and per_q is the factor without Q. With Q = 2
            // and y4 = 0.5 the factor is 0.25 for kind 8, 0.5 for kind 9 and 1 for kinds 10 to 12.
            const double factor[5] = {q * y4 * y4 * y4, q * y4 * y4, q * y4, q * y4, q * y4};
            const double first[5] = {q * y4 * y4, q * y4, q, q, q};
            const double per_q[5] = {y4 * y4 * y4, y4 * y4, y4, y4, y4};
            constexpr TernaryMode kVacancyRows[5] = {kTernaryVacancyOnAll, kTernaryVacancyOnFirstTwo, kTernaryVacancyOnFirst,
                                                     kTernaryVacancyOnSecond, kTernaryVacancyOnThird};
            const int row = kind - 8;
            f = factor[row];
            work.term_factor = f;
            work.term_derivative_first = first[row];
            if (kind == 9) work.first_sublattice = s2;
            add_ternary_term(rec, c(1), c(2), c(3), u[row][0], u[row][1], u[row][2], l, kVacancyRows[row],
                             DerivativeTable::site);
            // Has to be read before the Q step at the end of the loop, which stores z in the same
            // field.
            d(c(4), s2) += work.term_derivative_extra;
            z = work.term_value * per_q[row];
        } else if (kind == 13) {
            f = q;
            work.term_factor = f;
            add_ternary_term(rec, c(1), c(2), c(3), y1, y2, y3, l, kTernaryTermOnly, DerivativeTable::site);
            z = work.term_value;
        } else if (kind == 14) {
            f = q;
            // The first composition is the product y1 y3, so the chain rule shares its derivative.
            // With y1 = 0.4, y3 = 0.5 and Q = 2, constituent 1 gets 1.0 and constituent 3 gets 0.8
            // times the first derivative.
            sum_redlich_kister_series(rec, y1 * y3, y2, l, terms);
            d(c(1), s1) += q * y3 * work.term_derivative_first;
            d(c(2), s1) += q * work.term_derivative_second;
            d(c(3), s2) += q * y1 * work.term_derivative_first;
            z = work.term_value;
        } else if (kind == 15) {
            f = q;
            // Mirror of kind 14: the product is the second composition, so constituents 2 and 3
            // share the second derivative.
            sum_redlich_kister_series(rec, y1, y2 * y3, l, terms);
            d(c(1), s1) += q * work.term_derivative_first;
            d(c(2), s1) += q * y3 * work.term_derivative_second;
            d(c(3), s2) += q * y2 * work.term_derivative_second;
            z = work.term_value;
        } else if (kind >= 16) {
            f = q;
            sum_redlich_kister_series(rec, y1, y2, l, terms);
            d(c(1), s1) += q * work.term_derivative_first;
            d(c(2), s1) += q * work.term_derivative_second;
            z = work.term_value;
        } else {
            // Kinds 2 or below, 6 and 7: cation interactions with the vacancy, Q y_Va^2.
            f = y3 * y3 * q;
            sum_redlich_kister_series(rec, y1, y2, l, terms);
            d(c(1), s1) += work.term_derivative_first * f;
            d(c(2), s1) += work.term_derivative_second * f;
            // Derivative of y3^2 Q by y3. With y3 = 0.5 and Q = 2 the factor f is 0.5 and this one
            // is 2. Of the kinds in this branch, 7 alone hands on a Q derivative, here 0.25 times
            // the series value.
            d(c(3), s2) += 2.0 * q * y3 * work.term_value;
            if (kind == 7) z = work.term_value * y3 * y3;
        }
        if (kind >= 7 && spread_q) {
            work.term_derivative_extra = z;
            for (int k = rec.phase_table.first_constituent[p]; k <= rec.sublattice_bounds.sublattice_last_slot(p, 1); ++k) {
                // Chain rule through Q: a term with z = 0.1 adds 0.2 to a cation of charge 2 and
                // 0.3 to one of charge 3.
                d(k, 1) += rec.sublattice_sites.sublattice_charge(k, 1) * z;
            }
        }
        // f must be the same factor that the derivatives above were built with, or energy and
        // potentials would disagree.
        work.phase_excess += work.term_value * f;
        par = next;
    }
}

}  // namespace qv
