// The least Gibbs energy combination of phases of fixed composition that holds given totals.
#include "solver/least_gibbs_combination.hpp"

#include <algorithm>

namespace qv {

namespace {

constexpr double kPivotFloor = 1e-12;
constexpr double kUnheldCost = 1e6;

void pivot(Combination& c, int r, int s)
{
    const int width = c.columns + c.rows;
    const double d = c.content[r][s];
    for (int j = 0; j < width; ++j) c.content[r][j] /= d;
    c.total[r] /= d;
    for (int i = 0; i < c.rows; ++i) {
        if (i == r || c.content[i][s] == 0.0) continue;
        const double f = c.content[i][s];
        for (int j = 0; j < width; ++j) c.content[i][j] -= f * c.content[r][j];
        c.total[i] -= f * c.total[r];
    }
    c.basis[r] = s;
}

// The largest total gain, entering the first column that gains (Bland's rule: no cycling).
bool maximise(Combination& c)
{
    const int width = c.columns + c.rows;
    for (int iteration = 0; iteration < 4 * Combination::kMaxColumns; ++iteration) {
        int s = -1;
        for (int j = 0; j < width && s < 0; ++j) {
            double reduced = c.gain[j];
            for (int i = 0; i < c.rows; ++i) reduced -= c.gain[c.basis[i]] * c.content[i][j];
            if (reduced > 1e-10) s = j;
        }
        if (s < 0) return true;
        int r = -1;
        for (int i = 0; i < c.rows; ++i) {
            if (c.content[i][s] <= kPivotFloor) continue;
            if (r < 0 || c.total[i] / c.content[i][s] < c.total[r] / c.content[r][s]) r = i;
        }
        if (r < 0) return false;
        pivot(c, r, s);
    }
    return false;
}

}  // namespace

bool solve_combination(Combination& c, double* amount)
{
    // One unheld column per row starts the basis; rows of negative total are turned over.
    const int width = c.columns + c.rows;
    for (int i = 0; i < c.rows; ++i) {
        if (c.total[i] < 0.0) {
            for (int j = 0; j < c.columns; ++j) c.content[i][j] = -c.content[i][j];
            c.total[i] = -c.total[i];
        }
        for (int j = c.columns; j < width; ++j) c.content[i][j] = j - c.columns == i ? 1.0 : 0.0;
        c.basis[i] = c.columns + i;
        c.gain[c.columns + i] = -kUnheldCost;
    }
    if (!maximise(c)) return false;
    for (int j = 0; j < c.columns; ++j) amount[j] = 0.0;
    for (int i = 0; i < c.rows; ++i) {
        if (c.basis[i] < c.columns) amount[c.basis[i]] = std::max(c.total[i], 0.0);
    }
    return true;
}

}  // namespace qv
