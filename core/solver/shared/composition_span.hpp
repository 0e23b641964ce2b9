// The span of constituents' compositions over the system components, one composition at a time.
#pragma once

#include <cmath>

#include "platform/capacities.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

// An orthonormal basis of the compositions added (Gram-Schmidt), over the first `n` components.
struct CompositionSpan {
    int n = 0;
    int rank = 0;
    double basis[kMaxComponents][kMaxComponents] = {};

    // Projects the span out of v; returns the length left.
    double residual(double* v) const
    {
        for (int b = 0; b < rank; ++b) {
            double dot = 0.0;
            for (int m = 0; m < n; ++m) dot += basis[b][m] * v[m];
            for (int m = 0; m < n; ++m) v[m] -= dot * basis[b][m];
        }
        double norm = 0.0;
        for (int m = 0; m < n; ++m) norm += v[m] * v[m];
        return std::sqrt(norm);
    }

    // Constituent j's composition into v; returns its length.
    double composition(int j, double* v) const
    {
        double length = 0.0;
        for (int m = 0; m < n; ++m) {
            v[m] = basis_stoichiometry(m + 1, j);
            length += v[m] * v[m];
        }
        return std::sqrt(length);
    }

    // Adds v, of length `length`, where more than `rounding` of that length lies outside the
    // span; v is left as its part outside.
    void add(double* v, double length, double rounding)
    {
        const double left = residual(v);
        if (!(left > rounding * length)) return;
        for (int m = 0; m < n; ++m) basis[rank][m] = v[m] / left;
        ++rank;
    }

    // Adds j's composition where more than `rounding` of its length lies outside the span.
    void add(int j, double rounding)
    {
        double v[kMaxComponents] = {};
        const double length = composition(j, v);
        add(v, length, rounding);
    }
};

}  // namespace qv
