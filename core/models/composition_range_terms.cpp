// Composition-range terms and the pair-fraction split of quasichemical phases.
#include "models/composition_range_terms.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "interface/calculation_control.hpp"
#include "solver/equilibrium_results.hpp"

namespace qv {

CompositionRangeMarkers composition_range_markers;

namespace {

constexpr double kSaturatedLogarithm = 172.693881974553;  // ln 1e75

// ln z, saturated at 1e75, and 0 where the logarithm is not defined.
double range_log(double z)
{
    if (z == 1e75) return kSaturatedLogarithm;
    return z > 0.0 ? std::log(z) : 0.0;
}

bool is_quas(int p) { return phase_table.model_name[p].view() == " QUAS "; }

// The equivalence factor of an end member of a quasichemical phase.
double formula_factor(int j) { return species_table.charge[j]; }

}  // namespace

void split_pair_fractions(int mode, int p, OneBased<double, kMaxSlots>& target)
{
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const auto& x = equilibrium_results.mole_fraction;
    if (f < d) {
        // Pairs beyond the phase's last constituent have no slot and contribute nothing.
        const int last = phase_table.last_constituent[p];
        int pair = phase_table.last_gibbs_constituent[p];
        for (int i = f; i < d && pair < last; ++i) {
            for (int k = i + 1; k <= d && pair < last; ++k) {
                ++pair;
                if (x[pair] > 0.0) {
                    target[k] += 0.5 * x[pair];
                    target[i] += 0.5 * x[pair];
                }
            }
        }
        if (mode == 1) return;
    }
    for (int j = f; j <= d; ++j) target[j] /= formula_factor(j);
}

void compute_composition_range_terms(int p, int mode)
{
    const auto& header = phase_header_data;
    const auto& x = equilibrium_results.mole_fraction;
    auto& marker = composition_range_markers.range_marker;
    const int f = phase_table.first_constituent[p];
    const int last_member = phase_table.last_model_constituent[p];
    const int last = phase_table.last_constituent[p];
    // Markers belong to the evaluated temperature, not to the steps of the partial properties.
    const bool at_evaluated_temperature = calculation_control.temperature == evaluation_state.evaluation_temperature;

    OneBased<double, kMaxSlots> y{};
    OneBased<double, kMaxSlots> slope{};
    OneBased<double, kMaxSlots> g{};
    for (int j = f; j <= last_member; ++j) {
        y[j] = x[j];
        if (at_evaluated_temperature) marker[j] = 0;
    }
    const bool pair_phase = is_quas(p) && mode >= 3;
    if (pair_phase) {
        split_pair_fractions(1, p, y);
        double sum = 0.0;
        for (int j = f; j <= last_member; ++j) {
            y[j] /= formula_factor(j);
            sum += y[j];
        }
        if (sum != 0.0) {
            for (int j = f; j <= last_member; ++j) y[j] /= sum;
        }
    }

    double s = 0.0;
    for (int j = f; j <= last_member; ++j) {
        const double w = header.extra_value_2_over_rt[j];
        const double c = header.constituent_extra_value_1[j];
        if (y[j] == 0.0 || !(c < y[j]) || w == 0.0) continue;
        double z = 0.0;
        double lambda = 0.0;
        if (c <= 0.0) {
            if (-c <= y[j]) continue;
            z = y[j] / -c;
            lambda = std::log(z);
            slope[j] += 2.0 * w * (lambda - z + 1.0) / -c;
        } else {
            double others = 0.0;
            for (int k = f; k <= last_member; ++k) {
                if (k != j) others += y[k];
            }
            z = others / (1.0 - c);
            lambda = range_log(z);
            for (int k = f; k <= last_member; ++k) {
                if (k != j && y[k] > 0.0) slope[k] += 2.0 * w * (lambda - z + 1.0) / (1.0 - c);
            }
        }
        s += w * (1.0 + 2.0 * z * lambda - z * z);
        if (at_evaluated_temperature) marker[j] = -1;
    }
    if (s == 0.0) return;

    // Partial values of the integral term S.
    double weighted = 0.0;
    for (int k = f; k <= last_member; ++k) weighted += y[k] * slope[k];
    for (int j = f; j <= last_member; ++j) g[j] = slope[j] + s - weighted;
    if (pair_phase) {
        for (int j = f; j <= last_member; ++j) g[j] /= formula_factor(j);
        int pair = phase_table.last_gibbs_constituent[p];
        for (int i = f; i < last_member; ++i) {
            for (int k = i + 1; k <= last_member && pair < last; ++k) g[++pair] = 0.5 * (g[i] + g[k]);
        }
    }
    auto& mu = equilibrium_results.species_potential;
    for (int j = f; j <= last; ++j) {
        if (is_set(constituent_status.ordinary_constituent[j])) mu[j] += g[j];
    }
}

}  // namespace qv
