// Polynomial excess terms: Redlich-Kister series, Muggianu ternary, reciprocal and quaternary
// products, the species-pair series, and the RKMP and HOCH term loops.
#pragma once

namespace qv {

struct ModelRecords;

// Where a term routine adds its site-fraction derivatives.
enum class DerivativeTable {
    site,             // SolutionModelState::excess_site_derivative
    magnetic_moment,  // ExcessModelWork::aux_site_derivatives_first
    magnetic_tc,      // ExcessModelWork::aux_site_derivatives_second
};

// Binary series G = xa xb sum_k L_k (xa - xb)^k over the term_count values l[0..]; sets
// term_value, term_derivative_first and term_derivative_second of ExcessModelWork.
void sum_redlich_kister_series(const ModelRecords& rec, double xa, double xb, const double* l, int n);

// Modes of add_ternary_term. The kTernaryVacancy... modes also form term_derivative_extra, the
// derivative by the vacancy fraction that multiplies the named term fractions (ionic-liquid
// ternaries of kinds 8 to 12, in this order).
enum class TernaryMode {
    term_only,
    vacancy_on_all,
    vacancy_on_first_two,
    vacancy_on_first,
    vacancy_on_second,
    vacancy_on_third,
};
inline constexpr TernaryMode kTernaryTermOnly = TernaryMode::term_only;
inline constexpr TernaryMode kTernaryVacancyOnAll = TernaryMode::vacancy_on_all;
inline constexpr TernaryMode kTernaryVacancyOnFirstTwo = TernaryMode::vacancy_on_first_two;
inline constexpr TernaryMode kTernaryVacancyOnFirst = TernaryMode::vacancy_on_first;
inline constexpr TernaryMode kTernaryVacancyOnSecond = TernaryMode::vacancy_on_second;
inline constexpr TernaryMode kTernaryVacancyOnThird = TernaryMode::vacancy_on_third;

// Muggianu ternary term of term_fractions y1..y3 with the values l[0..2] and weights u; adds
// the derivatives at slots i, j, k of first_sublattice, in one of the kTernary... modes.
void add_ternary_term(const ModelRecords& rec, int i, int j, int k, double u1, double u2, double u3, const double* l,
                      TernaryMode mode, DerivativeTable table);

// Reciprocal term of y1, y2 (first_sublattice) and y3, y4 (second_sublattice) over term_count values.
void add_reciprocal_term(const ModelRecords& rec, int i, int j, int k, int l_slot, const double* l, DerivativeTable table);

// Product term L y1 y2 y3 y4, derivatives at slots i..l of first_sublattice.
void add_quaternary_term(const ModelRecords& rec, int i, int j, int k, int l_slot, const double* l, DerivativeTable table);

// Modes of add_species_pair_series.
enum class PairSeries {
    in_product,  // scales the derivatives by term_factor
    alone,       // also adds the term to phase_excess
};
inline constexpr PairSeries kPairSeriesInProduct = PairSeries::in_product;
inline constexpr PairSeries kPairSeriesAlone = PairSeries::alone;

// Series in the overall fractions of two species codes summed over the sublattices of phase p.
void add_species_pair_series(const ModelRecords& rec, int p, PairSeries mode);

// Term loop of " RKMP" phases on fraction_copy, into excess_derivatives and phase_excess.
void run_redlich_kister_loop(const ModelRecords& rec, int p);

// Term loop of " HOCH" phases likewise.
void run_hoch_loop(const ModelRecords& rec, int p);

}  // namespace qv
