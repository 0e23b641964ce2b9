// Gaussian elimination with partial pivoting for the small fixed-size systems some iterations
// build on their own (a few unknowns), beside the component systems of dense_linear_solver.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace qv {

// Solves the first m equations of a x = b in place: b becomes the solution. False when a pivot
// is not above least_pivot in magnitude (a is then left part-eliminated).
template <std::size_t N>
bool solve_small_system(std::array<std::array<double, N>, N>& a, std::array<double, N>& b, int m, double least_pivot)
{
    const auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
    for (int k = 0; k < m; ++k) {
        int pivot = k;
        for (int r = k + 1; r < m; ++r) {
            if (std::fabs(at(at(a, r), k)) > std::fabs(at(at(a, pivot), k))) pivot = r;
        }
        if (!(std::fabs(at(at(a, pivot), k)) > least_pivot)) return false;
        std::swap(at(a, pivot), at(a, k));
        std::swap(at(b, pivot), at(b, k));
        for (int r = k + 1; r < m; ++r) {
            const double f = at(at(a, r), k) / at(at(a, k), k);
            for (int c = k; c < m; ++c) at(at(a, r), c) -= f * at(at(a, k), c);
            at(b, r) -= f * at(b, k);
        }
    }
    for (int k = m - 1; k >= 0; --k) {
        double v = at(b, k);
        for (int c = k + 1; c < m; ++c) v -= at(at(a, k), c) * at(b, c);
        at(b, k) = v / at(at(a, k), k);
    }
    return true;
}

}  // namespace qv
