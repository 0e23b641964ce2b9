// Cell model: the mass balances X_i sum_j exp(B_ij) X_j = N_i of the cells are followed from the
// random distribution (all factors 1) to the real one by a continuation in lambda (factors
// exp(lambda B_ij)) with a second-order predictor, then polished by Newton steps at lambda = 1.
#include "models/cell_model.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/sublattice_tables.hpp"
#include "models/model_records.hpp"

namespace qv {
namespace {

constexpr double kPresentFraction = 1e-53;  // a constituent at or below it is absent
constexpr double kFirstStep = 0.2;
constexpr double kSmallestStep = 0.01;
constexpr int kNewtonSteps = 100;
constexpr double kNewtonTolerance = 1e-12;

// Per-call values of the present cations, by compact number.
struct CellCations {
    OneBased<std::int32_t, kCellCations> constituent;  // J(c)
    OneBased<double, kCellCations> fraction;           // x_c
    OneBased<double, kCellCations> amount;             // N_c = g x_c
    OneBased<double, kCellCations> tail;               // S_c = N_c + ... + N_n
};

// Pair number of compact cations c1 < c2 among n.
int pair_of(int c1, int c2, int n) { return (c2 - c1) + (c1 - 1) * (2 * n - c1) / 2; }

// Mass-balance residuals' inverse Jacobian times v, into out (leading n entries).
void apply_inverse(const ModelRecords& rec, const OneBased<double, kCellCations>& v, OneBased<double, kCellCations>& out, int n)
{
    const auto& m = rec.cell_model_work.jacobian_inverse;
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= n; ++j) s += m(i, j) * v[j];
        out[i] = s;
    }
}

void set_factors(const ModelRecords& rec, double lambda, int n)
{
    auto& w = rec.cell_model_work;
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) {
            w.cell_factor(i, j) = std::exp(lambda * w.cell_exponent(i, j));
            w.cell_factor(j, i) = w.cell_factor(i, j);
        }
    }
}

// Steps 1 and 2: compact numbers of the present cations and anion; false when no term is due.
bool number_present(const ModelRecords& rec, const ModelInputs& in, int p, CellCations& c)
{
    auto& w = rec.cell_model_work;
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    w.cation_count = 0;
    w.anion_count = 0;
    w.anion_number = 0;
    for (int k = 1; k <= kCellCations; ++k) {
        w.cation_number[k] = 0;
        c.fraction[k] = 0.0;
        c.constituent[k] = 0;
    }
    for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_model_constituent[p]; ++j) {
        if (!(in.fraction[j] > kPresentFraction)) continue;
        const int cation = index(j, 1);
        if (cation < 1 || cation > kCellCations) continue;
        if (w.cation_number[cation] == 0) w.cation_number[cation] = ++w.cation_count;
        // Anion code 1 (the first anion, its cation in no other constituent) is the first anion.
        if (w.anion_number == 0) w.anion_number = ++w.anion_count;
        const int k = w.cation_number[cation];
        c.fraction[k] += in.fraction[j];
        c.constituent[k] = j;
    }
    return w.cation_count >= 2;
}

// Step 3: the formation and interaction coefficients of the present pairs.
void collect_parameters(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.cell_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    const int n = w.cation_count;
    const int offset = rec.phase_table.constituent_offset[p];
    const int count = rec.phase_table.last_model_constituent[p] - offset;
    w.pair_count = n * (n - 1) / 2;
    for (int t = 1; t <= 2; ++t) {
        for (int q = 1; q <= kCellPairs; ++q) {
            w.formation_energy(t, q) = 0.0;
            w.interaction_energy(t, q) = 0.0;
        }
    }
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        const int i1 = data.parameter_constituents(k, 1);
        const int i2 = data.parameter_constituents(k, 2);
        const int t = data.parameter_constituents(k, 3);
        if (i1 < 1 || i1 > count || i2 < 1 || i2 > count || t < 0 || t > 1) continue;
        const int j1 = offset + i1;
        const int j2 = offset + i2;
        if (!(in.fraction[j1] > kPresentFraction) || !(in.fraction[j2] > kPresentFraction)) continue;
        int c1 = w.cation_number[index(j1, 1)];
        int c2 = w.cation_number[index(j2, 1)];
        // Two constituents of one cation form no pair.
        if (c1 == 0 || c2 == 0 || c1 == c2) continue;
        if (c1 > c2) std::swap(c1, c2);
        const int q = pair_of(c1, c2, n);
        if (data.parameter_type_code[k] % 100 == 1) {
            w.formation_energy(t + 1, q) += rec.excess_parameter_values.value[k];
        } else {
            w.interaction_energy(t + 1, q) += rec.excess_parameter_values.value[k];
        }
    }
}

// W_ij and E_ij of compact cations i < j: the index-1 coefficient goes with the oxide
// fraction of the lower-numbered cation.
double formation(const ModelRecords& rec, int i, int j, const CellCations& c)
{
    const int q = pair_of(i, j, rec.cell_model_work.cation_count);
    return rec.cell_model_work.formation_energy(1, q) + rec.cell_model_work.formation_energy(2, q) * c.fraction[i];
}

double interaction(const ModelRecords& rec, int i, int j, const CellCations& c)
{
    const int q = pair_of(i, j, rec.cell_model_work.cation_count);
    return rec.cell_model_work.interaction_energy(1, q) + rec.cell_model_work.interaction_energy(2, q) * c.fraction[i];
}

// Steps 6 to 8: X from the random distribution to the cell distribution at lambda = 1.
void solve_distribution(const ModelRecords& rec, const CellCations& c)
{
    auto& w = rec.cell_model_work;
    const int n = w.cation_count;
    auto& x = w.cation_potential;
    auto& dx = w.first_derivative;
    auto& d2x = w.second_derivative;
    OneBased<double, kCellCations> rhs;
    const double root = std::sqrt(w.anion_amount);
    for (int i = 1; i <= n; ++i) x[i] = c.amount[i] / root;
    set_factors(rec, 0.0, n);

    double lambda = 0.0;
    while (lambda < 1.0) {
        solve_cell_model_system(rec);
        const auto& f = w.cell_factor;
        const auto& b = w.cell_exponent;
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += f(i, j) * b(i, j) * x[i] * x[j];
            rhs[i] = -s;
        }
        apply_inverse(rec, rhs, dx, n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) w.product_derivative(i, j) = x[i] * dx[j] + x[j] * dx[i];
        }
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) {
                const double curvature = b(i, j) * x[i] * x[j] + 2.0 * w.product_derivative(i, j);
                s += f(i, j) * (2.0 * dx[i] * dx[j] + b(i, j) * curvature);
            }
            rhs[i] = -s;
        }
        apply_inverse(rec, rhs, d2x, n);

        double h = kFirstStep;
        for (int i = 1; i <= n; ++i) {
            if (dx[i] != 0.0) h = std::min(h, std::fabs(x[i] / dx[i]));
            if (d2x[i] != 0.0) h = std::min(h, std::sqrt(std::fabs(x[i] / d2x[i])));
        }
        double step = 0.0;
        if (h >= 1.0 - lambda) {
            step = 1.0 - lambda;
            lambda = 1.0;
        } else {
            // The smallest step bounds the continuation to 100 steps; the last lands on 1.
            step = std::min(std::max(h, kSmallestStep), 1.0 - lambda);
            lambda = step == 1.0 - lambda ? 1.0 : lambda + step;
        }
        for (int i = 1; i <= n; ++i) x[i] = std::max(x[i] + (dx[i] + 0.5 * step * d2x[i]) * step, 0.5 * x[i]);
        set_factors(rec, lambda, n);
    }

    for (int iteration = 1; iteration <= kNewtonSteps; ++iteration) {
        solve_cell_model_system(rec);
        const auto& f = w.cell_factor;
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += f(i, j) * x[i] * x[j];
            rhs[i] = c.amount[i] - s;
        }
        apply_inverse(rec, rhs, dx, n);
        bool converged = true;
        for (int i = 1; i <= n; ++i) {
            x[i] = std::max(x[i] + dx[i], 0.5 * x[i]);
            if (x[i] != 0.0 && !(std::fabs(dx[i] / x[i]) < kNewtonTolerance)) converged = false;
        }
        if (converged) break;
    }
}

}  // namespace

void solve_cell_model_system(const ModelRecords& rec)
{
    auto& w = rec.cell_model_work;
    const int n = w.cation_count;
    const auto& x = w.cation_potential;
    const auto& f = w.cell_factor;
    auto& a = w.jacobian_inverse;
    for (int i = 1; i <= n; ++i) {
        double row = 0.0;
        for (int j = 1; j <= n; ++j) {
            w.cation_product(i, j) = x[i] * x[j];
            row += f(i, j) * x[j];
            a(i, j) = f(i, j) * x[i];
        }
        a(i, i) = row + f(i, i) * x[i];
    }

    // Gauss-Jordan inversion in place with complete pivoting.
    OneBased<std::int32_t, kCellMatrixOrder> used;
    OneBased<std::int32_t, kCellMatrixOrder> pivot_row;
    OneBased<std::int32_t, kCellMatrixOrder> pivot_column;
    for (int i = 1; i <= n; ++i) used[i] = 0;
    int stages = n;
    for (int stage = 1; stage <= n; ++stage) {
        int row = 0;
        int column = 0;
        double largest = -1.0;
        for (int r = 1; r <= n; ++r) {
            if (used[r] != 0) continue;
            for (int k = 1; k <= n; ++k) {
                if (used[k] != 0) continue;
                if (std::fabs(a(r, k)) > largest) {
                    largest = std::fabs(a(r, k));
                    row = r;
                    column = k;
                }
            }
        }
        // Entries that are not numbers offer no pivot: the elimination stops where it stands.
        if (column == 0) {
            stages = stage - 1;
            break;
        }
        used[column] = 1;
        if (row != column) {
            for (int k = 1; k <= n; ++k) std::swap(a(row, k), a(column, k));
        }
        pivot_row[stage] = row;
        pivot_column[stage] = column;
        // A zero pivot has no inverse: its row and column stay as they are.
        if (a(column, column) == 0.0) continue;
        const double inverse = 1.0 / a(column, column);
        a(column, column) = 1.0;
        for (int k = 1; k <= n; ++k) a(column, k) *= inverse;
        for (int r = 1; r <= n; ++r) {
            if (r == column) continue;
            const double factor = a(r, column);
            a(r, column) = 0.0;
            for (int k = 1; k <= n; ++k) a(r, k) -= a(column, k) * factor;
        }
    }
    for (int stage = stages; stage >= 1; --stage) {
        if (pivot_row[stage] == pivot_column[stage]) continue;
        for (int k = 1; k <= n; ++k) std::swap(a(k, pivot_row[stage]), a(k, pivot_column[stage]));
    }
}

void compute_cell_model(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.cell_model_work;
    CellCations c;
    if (!number_present(rec, in, p, c)) return;
    collect_parameters(rec, in, p);
    const int n = w.cation_count;
    const auto& g = rec.sublattice_sites.constituent_coordination;  // (j, 1) h, (j, 2) g

    // Step 4: anion amounts and their tail sums.
    w.anion_amount = 0.0;
    for (int i = 1; i <= n; ++i) {
        c.amount[i] = g(c.constituent[i], 2) * c.fraction[i];
        w.anion_amount += c.amount[i];
    }
    const double total = w.anion_amount;
    if (!(total > 0.0)) return;
    double tail = 0.0;
    for (int i = n; i >= 1; --i) {
        tail += c.amount[i];
        c.tail[i] = tail;
    }

    // Step 5: cation shifts from the higher-numbered partners, and the cell exponents.
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = i + 1; j <= n; ++j) s += interaction(rec, i, j, c) * c.amount[j];
        w.cation_shift[i] = s / total;
    }
    for (int i = 1; i <= n; ++i) {
        w.cell_exponent(i, i) = 0.0;
        for (int j = i + 1; j <= n; ++j) {
            w.cell_exponent(i, j) = w.cation_shift[i] + w.cation_shift[j] - formation(rec, i, j, c);
            w.cell_exponent(j, i) = w.cell_exponent(i, j);
        }
    }

    solve_distribution(rec, c);

    // Step 9: symmetric-cell fractions on the diagonal, cell amounts off it.
    const auto& x = w.cation_potential;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            w.cell_factor(i, j) = i == j ? x[i] * x[i] / total : w.cell_factor(i, j) * x[i] * x[j];
        }
    }

    // Step 10: the partial excess potentials.
    const auto& r = w.cell_factor;
    double c0 = 0.0;
    for (int m = 1; m <= n; ++m) c0 -= r(m, m) * w.cation_shift[m];
    OneBased<double, kCellCations> pp;
    OneBased<double, kCellCations> qq;
    for (int i = 1; i <= n; ++i) {
        pp[i] = c0 - std::log(c.amount[i] / total);
        qq[i] = 0.0;
    }
    for (int i = 1; i <= n - 1; ++i) {
        const int j_i = c.constituent[i];
        const double half = g(j_i, 1) / (2.0 * g(j_i, 2));
        pp[i] += half * std::log(c.amount[i] / c.tail[i]);
        const double l = std::log(c.tail[i + 1] / c.tail[i]);
        for (int j = i + 1; j <= n; ++j) {
            const int q = pair_of(i, j, n);
            pp[j] += half * l + interaction(rec, i, j, c) * r(i, i);
            qq[i] += w.formation_energy(2, q) * r(i, j) + w.interaction_energy(2, q) * r(i, i) * c.amount[j];
        }
    }
    double weighted = 0.0;
    for (int m = 1; m <= n - 1; ++m) weighted += c.fraction[m] * qq[m];
    for (int i = 1; i <= n; ++i) {
        const int j = c.constituent[i];
        double value = w.cation_shift[i] + pp[i];
        if (r(i, i) > 0.0) value += 0.5 * std::log(r(i, i));
        value = g(j, 2) * value + qq[i] - weighted;
        in.potential[j] += 2.0 * value;
    }
}

}  // namespace qv
