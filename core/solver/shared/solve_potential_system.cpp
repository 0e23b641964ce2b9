// Assembly and solution of the minimiser's potential system.
#include "solver/shared/solve_potential_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/sublattice_tables.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

double& element(int i, int c) { return iteration_work.newton_matrix(i, c); }
double& rhs(int i) { return iteration_work.newton_rhs[i]; }

}  // namespace

double fixed_row_potential(int i)
{
    const AssemblageState& s = assemblage_state;
    const int species = s.basis_species[i];
    const int h = group_of(species);
    const double mu0 = equilibrium_results.standard_potential[species];
    if (h <= system_counts.mixture_phase_count && model_kind(h).is_plain(ModelFamily::subi) &&
        species <= last_species_constituent(h)) {
        if (sublattice_table.constituent_sublattice_index(species, 2) == sublattice_table.ionic_marker[h]) {
            return (s.row_value[i] * s.phase_factor[h] + mu0) / s.a(species, i);
        }
        return s.row_value[i] + mu0;
    }
    double pi = s.row_value[i] + mu0;
    if (species <= system_counts.gas_constituent_count) pi -= gas_pressure_term();
    return pi;
}

namespace {

// Adds the contribution of constituent j (a = A(j, k) n_j) to rows k..upper of the upper triangle.
void add_row_terms(const AssemblageState& s, int j, int k, double a, int upper)
{
    for (int l = k; l <= upper; ++l) element(k, l) += s.a(j, l) * a;
}

// The sums over the active phases' constituents: the rows' block (k, l), l >= k, the rows' and
// the phases' right-hand sides and the phase columns.
struct PhaseTermSums {
    std::array<std::array<double, kMaxComponents + 1>, kMaxComponents + 1> row_block{};
    std::array<double, kMaxComponents + 1> row_rhs{};
    int free = 0;
};

// The sums are taken in small local records, which the compiler keeps apart from the records it
// reads; each element takes its terms in the same order as when summed in place from the cleared
// system, so the sums are the same to the last bit. Rows is the row count where the compiler is
// to know it (the loops over the rows then unroll), else 0. Weighed: the system has stiffness
// factors, each phase's constituents weigh n / s, and the amounts the rows' right-hand sides take
// off are taken off here, as the columns no longer hold them.
template <int Rows, bool Weighed>
void sum_phase_terms(const AssemblageSystem& sys, int first, PhaseTermSums& t)
{
    const AssemblageState& s = sys.assemblage;
    const EquilibriumResults& r = sys.results;
    const int rows = Rows > 0 ? Rows : std::min(sys.determined_rows, kMaxComponents);
    for (int q = 1; q <= s.active_count; ++q) {
        const int p = s.phase_list[q];
        const int c = rows + q;
        std::array<double, kMaxComponents + 1> column{};
        double phase_rhs = 0.0;
        [[maybe_unused]] const double stiffness = Weighed && p <= kMaxMixturePhases ? (*sys.stiffness)[p] : 1.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            const double n = r.species_amount[j];
            if (!(n > 0.0)) continue;
            ++t.free;
            sys.free_constituent[t.free] = j;
            sys.free_phase_unknown[t.free] = c;
            const double mu = r.species_potential[j];
            const double weight = Weighed ? n / stiffness : n;
            phase_rhs += mu * weight;
            for (int k = 1; k <= rows; ++k) {
                if (s.a(j, k) == 0.0) continue;
                const double a = s.a(j, k) * weight;
                column[k] += a;
                if constexpr (Weighed) {
                    if (k >= first) t.row_rhs[k] += a * mu - s.a(j, k) * n;
                } else {
                    if (k >= first) t.row_rhs[k] += a * mu;
                }
                for (int l = k; l <= rows; ++l) t.row_block[k][l] += s.a(j, l) * a;
            }
        }
        for (int k = 1; k <= rows; ++k) element(k, c) = column[k];
        rhs(c) = phase_rhs;
    }
}

void assemble_assemblage(const AssemblageSystem& sys, int first, int last)
{
    const AssemblageState& s = sys.assemblage;
    const EquilibriumResults& r = sys.results;
    const int rows = sys.determined_rows;
    PhaseTermSums t;
    for (int k = first; k <= rows; ++k) t.row_rhs[k] = sys.row_value[k];
    static_assert(kMaxComponents >= 3, "the cases below hold up to three rows");
    const bool weighed = sys.stiffness != nullptr;
    if (weighed) {
        sum_phase_terms<0, true>(sys, first, t);
    } else {
        switch (rows) {
        case 1: sum_phase_terms<1, false>(sys, first, t); break;
        case 2: sum_phase_terms<2, false>(sys, first, t); break;
        case 3: sum_phase_terms<3, false>(sys, first, t); break;
        default: sum_phase_terms<0, false>(sys, first, t); break;
        }
    }
    sys.free_constituent_count = t.free;
    for (int k = 1; k <= rows; ++k) {
        for (int l = k; l <= rows; ++l) element(k, l) = t.row_block[k][l];
    }
    for (int k = first; k <= rows; ++k) rhs(k) = t.row_rhs[k];
    // b(k) = row_value(k) + sum a_jk n_j (mu_j - 1)
    if (s.active_count >= 1 && !weighed) {
        for (int k = first; k <= rows; ++k) {
            for (int c = rows + 1; c <= sys.pure_unknown_base; ++c) rhs(k) -= element(k, c);
        }
    }
    for (int i = 1; i <= s.pure_count; ++i) {
        const int species = s.pure_list[i];
        const int c = sys.pure_unknown_base + i;
        rhs(c) = r.standard_potential[species];
        for (int k = 1; k <= rows; ++k) element(k, c) = s.a(species, k);
    }
    for (int c = 2; c <= last; ++c) {
        for (int row = 1; row < c; ++row) element(c, row) = element(row, c);
    }
    for (int i = 1; i <= sys.potential_count; ++i) {
        const double pi = fixed_row_potential(i);
        sys.solution[i] = pi;
        for (int c = first; c <= last; ++c) rhs(c) -= element(c, i) * pi;
    }
}

void assemble_phase(int p, int first, int last)
{
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    for (int k = first; k <= last; ++k) rhs(k) = 0.0;
    const double ln_amount = std::log(r.phase_amount[p]);
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        const double n = r.species_amount[j];
        if (!(n > 0.0)) continue;
        r.species_potential[j] += ln_amount;
        const double mu = r.species_potential[j];
        for (int k = 1; k <= std::min(last, first - 1); ++k) {
            if (s.a(j, k) == 0.0) continue;
            add_row_terms(s, j, k, s.a(j, k) * n, last);
        }
        for (int k = std::max(first, 1); k <= last; ++k) {
            if (s.a(j, k) == 0.0) continue;
            const double a = s.a(j, k) * n;
            rhs(k) += a * mu - a;
            add_row_terms(s, j, k, a, last);
        }
    }
    for (int c = first; c <= last; ++c) {
        for (int row = 1; row < c; ++row) element(c, row) = element(row, c);
        for (int m = 1; m <= s.determined_rows; ++m) rhs(c) -= element(c, m) * linear_solver_work.solution[m];
    }
}

// Row in k..last with exactly one non-zero element among columns k..last, and that column. A
// row is left at its second non-zero element.
[[gnu::always_inline]] inline bool find_single_entry_row(int k, int last, int& pivot_row, int& pivot_column)
{
    #pragma GCC unroll 6
    for (int i = k; i <= last; ++i) {
        int column = 0;
        bool several = false;
        #pragma GCC unroll 6
        for (int c = k; c <= last; ++c) {
            if (element(i, c) == 0.0) continue;
            if (column != 0) {
                several = true;
                break;
            }
            column = c;
        }
        if (column != 0 && !several) {
            pivot_row = i;
            pivot_column = column;
            return true;
        }
    }
    return false;
}

// Largest magnitude in rows and columns k..last; false when it is 0.
[[gnu::always_inline]] inline bool find_largest_entry(int k, int last, int& pivot_row, int& pivot_column)
{
    double largest = 0.0;
    #pragma GCC unroll 6
    for (int i = k; i <= last; ++i) {
        #pragma GCC unroll 6
        for (int c = k; c <= last; ++c) {
            const double m = std::fabs(element(i, c));
            if (m > largest) {
                largest = m;
                pivot_row = i;
                pivot_column = c;
            }
        }
    }
    return largest > 0.0;
}

[[gnu::always_inline]] inline void eliminate_range(int first, int last)
{
    LinearSolverWork& lw = linear_solver_work;
    #pragma GCC unroll 6
    for (int k = first; k <= last; ++k) lw.unknown_order[k] = k;
    #pragma GCC unroll 6
    for (int k = first; k <= last - 1; ++k) {
        int pivot_row = k;
        int pivot_column = k;
        if (!find_single_entry_row(k, last, pivot_row, pivot_column) &&
            !find_largest_entry(k, last, pivot_row, pivot_column)) {
            continue;
        }
        if (pivot_row != k) {
            #pragma GCC unroll 6
            for (int c = k; c <= last; ++c) std::swap(element(pivot_row, c), element(k, c));
            std::swap(rhs(pivot_row), rhs(k));
        }
        if (pivot_column != k) {
            #pragma GCC unroll 6
            for (int i = first; i <= last; ++i) std::swap(element(i, pivot_column), element(i, k));
            std::swap(lw.unknown_order[pivot_column], lw.unknown_order[k]);
        }
        #pragma GCC unroll 6
        for (int i = k + 1; i <= last; ++i) {
            const double f = -element(i, k) / element(k, k);
            #pragma GCC unroll 6
            for (int c = k + 1; c <= last; ++c) element(i, c) += f * element(k, c);
            rhs(i) += f * rhs(k);
        }
    }
}

// False when a strict solve meets a pivot it cannot take (a row of `rows` with a non-zero
// total, or a phase unknown).
[[gnu::always_inline]] inline bool back_substitute(const AssemblageSystem* rows, OneBased<double, kSolverOrderSlots>& solution,
                                                   int first, int last)
{
    const LinearSolverWork& lw = linear_solver_work;
    #pragma GCC unroll 6
    for (int k = last; k >= first; --k) {
        const double d = element(k, k);
        const int u = lw.unknown_order[k];
        const double size = std::fabs(d);
        if (!(size > 1e-75 && size < kHuge)) {
            if (rows != nullptr) {
                if (u > rows->determined_rows || rows->row_value[u] != 0.0) return false;
                solution[u] = kSmallestKept;
            } else {
                solution[u] = 0.0;
            }
            continue;
        }
        const double x = rhs(k) / d;
        solution[u] = x;
        if (k == first) return true;
        #pragma GCC unroll 6
        for (int i = first; i <= k - 1; ++i) {
            const double t = element(i, k) * x;
            rhs(i) -= t;
            if (std::fabs(t) > kSolveCut * std::fabs(rhs(i))) rhs(i) = 0.0;
        }
    }
    return true;
}

// Eliminates unknowns first..last and substitutes back; false as back_substitute.
[[gnu::always_inline]] inline bool solve_range(const AssemblageSystem* rows, OneBased<double, kSolverOrderSlots>& solution,
                                               int first, int last)
{
    eliminate_range(first, last);
    return back_substitute(rows, solution, first, last);
}

// A system without potential conditions begins at unknown 1 and holds at most kNewtonSize
// unknowns: with the bounds known to the compiler, the loops over them unroll. The pivots and
// every operation on an element are those of the general loops.
template <int Last>
bool solve_from_first(const AssemblageSystem* rows, OneBased<double, kSolverOrderSlots>& solution)
{
    return solve_range(rows, solution, 1, Last);
}

bool solve_unknowns(const AssemblageSystem* rows, OneBased<double, kSolverOrderSlots>& solution, int first, int last)
{
    static_assert(kNewtonSize == 6, "the cases below hold up to six unknowns");
    if (first == 1) {
        switch (last) {
        case 2: return solve_from_first<2>(rows, solution);
        case 3: return solve_from_first<3>(rows, solution);
        case 4: return solve_from_first<4>(rows, solution);
        case 5: return solve_from_first<5>(rows, solution);
        case 6: return solve_from_first<6>(rows, solution);
        default: break;
        }
    }
    return solve_range(rows, solution, first, last);
}

void clear_system(int last)
{
    for (int i = 1; i <= last; ++i) {
        for (int c = i; c <= last; ++c) element(i, c) = 0.0;
    }
}

}  // namespace

bool solve_assemblage_system(const AssemblageSystem& system, int first, int last)
{
    // More unknowns than the system holds: no assemblage of this size can be solved.
    if (last > kNewtonSize) return false;
    clear_system(last);
    assemble_assemblage(system, first, last);
    if (first < 1 || last < first) return true;
    if (!solve_unknowns(&system, system.solution, first, last)) return false;
    if (system.stiffness != nullptr) {
        // The unknown of a phase weighed by n / s came out as s times its relative change.
        const AssemblageState& s = system.assemblage;
        for (int q = 1; q <= s.active_count; ++q) {
            const int p = s.phase_list[q];
            if (p <= kMaxMixturePhases) system.solution[system.determined_rows + q] /= (*system.stiffness)[p];
        }
    }
    return true;
}

bool solve_assemblage_system(int first, int last, const OneBased<double, kMaxMixturePhases>* stiffness)
{
    AssemblageState& s = assemblage_state;
    IterationWork& w = iteration_work;
    const AssemblageSystem own{.assemblage = s,
                               .results = equilibrium_results,
                               .determined_rows = s.determined_rows,
                               .pure_unknown_base = s.pure_unknown_base,
                               .potential_count = calculation_control.potential_condition_count,
                               .row_value = s.row_value,
                               .solution = linear_solver_work.solution,
                               .free_constituent = w.free_constituent,
                               .free_phase_unknown = w.free_phase_unknown,
                               .free_constituent_count = w.free_constituent_count,
                               .stiffness = stiffness};
    return solve_assemblage_system(own, first, last);
}

void solve_phase_system(int p, int first, int last)
{
    if (last > kNewtonSize) return;
    clear_system(last);
    assemble_phase(p, first, last);
    if (first < 1 || last < first) return;
    static_cast<void>(solve_unknowns(nullptr, linear_solver_work.solution, first, last));
}

}  // namespace qv
