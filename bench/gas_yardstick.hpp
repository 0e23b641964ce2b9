// A yardstick for the core on ideal gases beside pure condensed phases: the plain Newton
// iteration on the element potentials (the gas amounts follow from them), with the condensed
// phases taken in one at a time while one lies below the potentials and dropped when their
// amount turns negative. It knows nothing but this one kind of system.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace qv::bench {

struct GasYardstick {
    static constexpr double kR = 8.31451;
    int elements = 0;
    int gas = 0;                                  // species 0..gas-1 form the ideal gas
    std::vector<std::vector<double>> a;           // a[j][i]: element i in species j
    std::vector<std::array<double, 6>> g_coeff;   // G = sum c_k f_k(T), f: 1, T, T lnT, T2, T3, 1/T

    std::vector<double> potential;  // element potentials / RT
    std::vector<double> amount;     // mol per species
    double gibbs_energy = 0.0;      // J

    bool solve(const std::vector<double>& b, double t, double p);
};

// Solves m x = r in place (m is n x n, row-major); false when singular.
inline bool solve_dense(std::vector<double>& m, std::vector<double>& r, int n)
{
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int i = c + 1; i < n; ++i) if (std::fabs(m[i * n + c]) > std::fabs(m[pivot * n + c])) pivot = i;
        if (m[pivot * n + c] == 0.0) return false;
        for (int k = 0; k < n; ++k) std::swap(m[c * n + k], m[pivot * n + k]);
        std::swap(r[c], r[pivot]);
        for (int i = c + 1; i < n; ++i) {
            const double f = m[i * n + c] / m[c * n + c];
            for (int k = c; k < n; ++k) m[i * n + k] -= f * m[c * n + k];
            r[i] -= f * r[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k) r[c] -= m[c * n + k] * r[k];
        r[c] /= m[c * n + c];
    }
    return true;
}

inline bool GasYardstick::solve(const std::vector<double>& b, double t, double p)
{
    const int species = static_cast<int>(a.size());
    const double f[6] = {1.0, t, t * std::log(t), t * t, t * t * t, 1.0 / t};
    std::vector<double> g(species), ln_n(gas), dln(gas), mu(gas), m, r;
    for (int j = 0; j < species; ++j) {
        for (int k = 0; k < 6; ++k) g[j] += g_coeff[j][k] * f[k] / (kR * t);
        if (j < gas) g[j] += std::log(p);
    }
    amount.assign(species, 0.0);
    std::vector<int> present;  // condensed species taken in
    double total = 0.0;
    for (double v : b) total += v;
    for (int j = 0; j < gas; ++j) ln_n[j] = std::log(total / gas);
    double ln_sum = std::log(total);
    for (int round = 0; round < 2 * (species - gas) + 4; ++round) {
        bool converged = false;
        for (int it = 0; it < 200 && !converged; ++it) {
            const int c = static_cast<int>(present.size());
            const int n = elements + 1 + c;  // potentials, Δln(gas total), condensed amounts
            m.assign(n * n, 0.0);
            r.assign(n, 0.0);
            double sum = 0.0;
            for (int j = 0; j < gas; ++j) sum += amount[j] = std::exp(ln_n[j]);
            for (int j = 0; j < gas; ++j) mu[j] = g[j] + ln_n[j] - ln_sum;
            for (int i = 0; i < elements; ++i) {
                r[i] = b[i];
                for (int j = 0; j < gas; ++j) {
                    const double an = a[j][i] * amount[j];
                    for (int l = 0; l < elements; ++l) m[i * n + l] += an * a[j][l];
                    m[i * n + elements] += an;
                    m[elements * n + i] += an;
                    r[i] += an * (mu[j] - 1.0);
                }
                for (int k = 0; k < c; ++k) {
                    m[i * n + elements + 1 + k] = a[present[k]][i];
                    m[(elements + 1 + k) * n + i] = a[present[k]][i];
                    r[i] -= a[present[k]][i] * amount[present[k]];
                }
            }
            const double ln_total = std::exp(ln_sum);
            m[elements * n + elements] = sum - ln_total;
            r[elements] = ln_total - sum;
            for (int j = 0; j < gas; ++j) r[elements] += amount[j] * mu[j];
            for (int k = 0; k < c; ++k) r[elements + 1 + k] = g[present[k]];
            if (!solve_dense(m, r, n)) return false;
            double step = 1.0, change = std::fabs(r[elements]) * ln_total;
            for (int j = 0; j < gas; ++j) {
                dln[j] = r[elements] - mu[j];
                for (int i = 0; i < elements; ++i) dln[j] += a[j][i] * r[i];
                change = std::max(change, amount[j] * std::fabs(dln[j]));
                if (dln[j] > 0.0 && ln_n[j] - ln_sum > -18.4) step = std::min(step, 2.0 / dln[j]);
                if (dln[j] > 0.0 && ln_n[j] - ln_sum <= -18.4) step = std::min(step, std::fabs((-ln_n[j] + ln_sum - 9.21) / (dln[j] - r[elements])));
            }
            step = std::min(step, 2.0 / std::max(5.0 * std::fabs(r[elements]), 1e-300));
            for (int k = 0; k < c; ++k) change = std::max(change, std::fabs(r[elements + 1 + k]));
            for (int j = 0; j < gas; ++j) ln_n[j] += step * dln[j];
            for (int k = 0; k < c; ++k) amount[present[k]] += step * r[elements + 1 + k];
            ln_sum += step * r[elements];
            potential.assign(r.begin(), r.begin() + elements);
            converged = change <= 1e-11 * total && step == 1.0;
        }
        if (!converged) return false;
        // Drop the condensed species of most negative amount, or take in the one most below.
        int worst = -1;
        for (int k = 0; k < static_cast<int>(present.size()); ++k) {
            if (amount[present[k]] < 0.0 && (worst < 0 || amount[present[k]] < amount[present[worst]])) worst = k;
        }
        if (worst >= 0) {
            amount[present[worst]] = 0.0;
            present.erase(present.begin() + worst);
            continue;
        }
        int below = -1;
        double least = -1e-10;
        for (int j = gas; j < species; ++j) {
            double d = g[j];
            for (int i = 0; i < elements; ++i) d -= a[j][i] * potential[i];
            if (d < least && std::find(present.begin(), present.end(), j) == present.end()) least = d, below = j;
        }
        if (below < 0) break;
        present.push_back(below);
    }
    for (int j = 0; j < gas; ++j) amount[j] = std::exp(ln_n[j]);
    gibbs_energy = 0.0;
    for (int i = 0; i < elements; ++i) gibbs_energy += b[i] * potential[i] * kR * t;
    return true;
}

}  // namespace qv::bench
