// Conversion of a mixture phase's raw minimiser state into the results the caller sees.
#include "solver/results/phase_composition_results.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "solver/shared/build_order_index.hpp"
#include "models/composition_range_terms.hpp"
#include "platform/small_linear_system.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/composition_span.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/results/partial_property.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

using solver::listed_last_constituent;

namespace {

constexpr double kComponentCut = 1e6;       // cancellation cut of the component content sums
constexpr double kSpanRounding = 1e-9;      // of a composition's length
constexpr double kLeastFitWeight = 1e-100;  // relative to the heaviest row of a fit

// Multiplies the ln activity (unless absent) and the partial properties of constituent j by s.
void scale_constituent(int j, double s)
{
    auto& l = reported_results.ln_activity[j];
    if (l != -kLnHuge) l *= s;
    for (int k = 1; k <= kPropertyCount; ++k) partial_property(k, j) *= s;
}

using SmallMatrix = std::array<std::array<double, kMaxComponents>, kMaxComponents>;

std::size_t at(int c)
{
    return static_cast<std::size_t>(c);
}

// The slots a fit rests on, heaviest first, with the coordinates of their minimiser's rows in the
// span they build in that order. A row's coordinates along the directions that lighter rows add
// later are 0, as they are exactly: the rounding of the heavy rows there swamped what only the
// light ones determine (quadruplets at 1e-20 beside others at 0.4), and the fit failed.
struct HeldRows {
    int count = 0;
    std::array<int, kMaxSlots> slot{};
    std::array<double, kMaxSlots> weight{};
    std::array<std::array<double, kMaxComponents>, kMaxSlots> coordinates{};
};

template <class ForEachHeld> HeldRows order_held_rows(ForEachHeld for_each_held, CompositionSpan& span)
{
    HeldRows rows;
    std::array<int, kMaxSlots> order{};
    for_each_held([&](int j, double w) {
        if (rows.count >= kMaxSlots) return;
        rows.slot[at(rows.count)] = j;
        rows.weight[at(rows.count)] = w;
        order[at(rows.count)] = rows.count;
        ++rows.count;
    });
    const auto first = order.begin();
    std::stable_sort(first, first + rows.count, [&](int a, int b) { return rows.weight[at(a)] > rows.weight[at(b)]; });
    HeldRows sorted;
    sorted.count = rows.count;
    for (int i = 0; i < rows.count; ++i) {
        const int j = rows.slot[at(order[at(i)])];
        sorted.slot[at(i)] = j;
        sorted.weight[at(i)] = rows.weight[at(order[at(i)])];
        double v[kMaxComponents] = {};
        const double length = span.composition(j, v);
        span.add(v, length, kSpanRounding);
        for (int b = 0; b < span.rank; ++b) {
            double dot = 0.0;
            for (int m = 0; m < span.n; ++m) dot += span.basis[b][m] * basis_stoichiometry(m + 1, j);
            sorted.coordinates[at(i)][at(b)] = dot;
        }
    }
    return sorted;
}

// Values y per system component of property k over the span of the held rows a_j with weights
// w_j: the least squares of sum_j w_j (a_j . y - P_j)^2. With `exact_total` y is then moved along
// c = sum_j w_j a_j until c . y = sum_j w_j P_j exactly. False where the fit fails.
bool fit_component_values(const HeldRows& rows, const CompositionSpan& span, int k, bool exact_total,
                          std::array<double, kMaxComponents>& y)
{
    const int r = span.rank;
    SmallMatrix normal{};
    std::array<double, kMaxComponents> alpha{};
    std::array<double, kMaxComponents> content{};
    double total = 0.0;
    // The normal equations weigh each row relative to the heaviest, at least kLeastFitWeight, so
    // that the weights' products stay normal numbers: a quadruplet at 5e-324 beside others at 1
    // gave its direction a pivot of 0.
    const double heaviest = rows.count > 0 ? rows.weight[0] : 0.0;
    for (int i = 0; i < rows.count; ++i) {
        const auto& c = rows.coordinates[at(i)];
        const double x = rows.weight[at(i)];
        const double w = std::max(x / heaviest, kLeastFitWeight);
        const double v = partial_property(k, rows.slot[at(i)]);
        total += x * v;
        for (int a = 0; a < r; ++a) {
            content[at(a)] += x * c[at(a)];
            alpha[at(a)] += w * v * c[at(a)];
            for (int b = 0; b < r; ++b) normal[at(a)][at(b)] += w * c[at(a)] * c[at(b)];
        }
    }
    if (!solve_small_system(normal, alpha, r, 0.0)) return false;
    double along = 0.0;
    double length = 0.0;
    for (int a = 0; a < r; ++a) {
        along += content[at(a)] * alpha[at(a)];
        length += content[at(a)] * content[at(a)];
    }
    if (exact_total && length > 0.0) {
        for (int a = 0; a < r; ++a) alpha[at(a)] += (total - along) / length * content[at(a)];
    }
    y.fill(0.0);
    for (int b = 0; b < r; ++b) {
        for (int m = 0; m < span.n; ++m) y[at(m)] += alpha[at(b)] * span.basis[b][m];
    }
    for (double v : y) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

template <class ForEachHeld> ComponentPartials fit_component_partials(ForEachHeld for_each_held, bool exact_total)
{
    ComponentPartials fit;
    fit.span.n = system_counts.component_count;
    const HeldRows rows = order_held_rows(for_each_held, fit.span);
    if (fit.span.rank < 1) return fit;
    fit.fitted = fit_component_values(rows, fit.span, kPropertyCp, exact_total, fit.cp) &&
                 fit_component_values(rows, fit.span, kPropertyH, exact_total, fit.enthalpy);
    return fit;
}

// The minimiser's constituents present phase p holds, weighted by their fractions.
ComponentPartials fit_phase_component_partials(int p)
{
    if (!(reported_results.phase_amount[p] > 0.0)) return {};
    // Those with amounts, as the relaxation moves them: a fraction can be left at 5e-324 where
    // the amount is 0, and its slot's values are the model's at no composition.
    const auto for_each_held = [p](auto f) {
        const auto& x = equilibrium_results.mole_fraction;
        const auto& n = equilibrium_results.species_amount;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (x[j] > 0.0 && n[j] > 0.0) f(j, x[j]);
        }
    };
    return fit_component_partials(for_each_held, true);
}

// A present phase's component values: its own over the span of what it holds, the state's
// beyond it.
ComponentPartials extend_by_state(ComponentPartials phase, const ComponentPartials& state)
{
    if (!phase.fitted || !state.fitted) return phase;
    double cp[kMaxComponents] = {};
    double h[kMaxComponents] = {};
    for (int c = 0; c < phase.span.n; ++c) {
        cp[c] = state.cp[at(c)];
        h[c] = state.enthalpy[at(c)];
    }
    static_cast<void>(phase.span.residual(cp));
    static_cast<void>(phase.span.residual(h));
    for (int c = 0; c < phase.span.n; ++c) {
        phase.cp[at(c)] += cp[c];
        phase.enthalpy[at(c)] += h[c];
    }
    phase.span = state.span;
    return phase;
}

// The constituents reported in place of the minimiser's (a pair liquid's end members, a
// quadruplet phase's pairs, a site phase's sublattice constituents) take their partial
// enthalpy and heat capacity from the component values of the constituents the phase holds,
// so that they sum to the phase's: a pair liquid's end members took the like pairs' values,
// which the unlike pairs match only to the relaxation's rounding (0.4 % of Cp), and a
// quadruplet phase's pair whose own quadruplet holds nothing took that quadruplet's
// standard-state values. Only a constituent whose potential lies on the plane of the component
// potentials (`on_plane`) and whose composition lies in the fitted span; one whose potential is
// its model's keeps the model's enthalpy and heat capacity with it.
template <class OnPlane> void take_component_partials(int p, const ComponentPartials& fit, OnPlane on_plane)
{
    if (!fit.fitted) return;
    const int nc = system_counts.component_count;
    for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p); ++j) {
        if (!on_plane(j)) continue;
        double v[kMaxComponents] = {};
        double length = 0.0;
        for (int c = 0; c < nc; ++c) {
            v[c] = stoichiometry_data.stoichiometry(j, c + 1);
            length += v[c] * v[c];
        }
        if (fit.span.residual(v) > kSpanRounding * std::sqrt(length)) continue;
        double cp = 0.0;
        double h = 0.0;
        for (int c = 0; c < nc; ++c) {
            const double s = stoichiometry_data.stoichiometry(j, c + 1);
            cp += s * fit.cp[at(c)];
            h += s * fit.enthalpy[at(c)];
        }
        partial_property(kPropertyCp, j) = cp;
        partial_property(kPropertyH, j) = h;
    }
}

// S = (H - G) / T for the reported constituents of a present phase, once their G is final. Where
// G was taken from elsewhere than the stencil (the plane of the component potentials, which holds
// a constituent at the floor fraction at the floor's logarithm), S takes the same logarithm: GM
// beside HM - T SM differed by RT ln of the floor (2.7e5 J).
void settle_entropies(const PropertyScope& scope, int p)
{
    if (!(reported_results.phase_amount[p] > 0.0)) return;
    const double t = scope.temperature;
    for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p); ++j) {
        partial_property(kPropertyS, j) = (partial_property(kPropertyH, j) - partial_property(kPropertyG, j)) / t;
    }
}

// The phase's extensive properties stay those of the minimiser's state.
void finish_present_phase(int p)
{
    const double before = result_work.saved_phase_amount[p];
    const double after = reported_results.phase_amount[p];
    if (after == 0.0) return;
    for (int k = 1; k <= kPropertyCount; ++k) partial_properties.phase_molar_property(p, k) *= before / after;
}

// An absent phase gets molar properties from its converted fractions.
void finish_absent_phase(int p)
{
    const int f = phase_table.first_constituent[p];
    const int l2 = listed_last_constituent(p);
    for (int k = 1; k <= kPropertyCount; ++k) {
        double sum = 0.0;
        for (int j = f; j <= l2; ++j) sum += reported_results.mole_fraction[j] * partial_property(k, j);
        partial_properties.phase_molar_property(p, k) = sum;
    }
}

// The minimiser's pairs (quadruplets) of a quasichemical phase, reported as fractions of its
// counted constituents.
void record_pair_fractions(int p)
{
    const auto& results = equilibrium_results;
    auto& shown = reported_results;
    const auto& counted = constituent_status.ordinary_constituent;
    const int f = phase_table.first_constituent[p];
    const int l3 = phase_table.last_constituent[p];
    double sum = 0.0;
    for (int j = f; j <= l3; ++j) {
        if (counted[j]) sum += results.mole_fraction[j];
    }
    for (int j = f; j <= l3; ++j) {
        shown.pair_fraction[j] = counted[j] && sum != 0.0 ? results.mole_fraction[j] / sum : 0.0;
    }
}

// In a present quadruplet phase each pair is reported wherever its two members are, while its
// own quadruplet may hold a trace or nothing; at equilibrium every pair's potential is its
// stoichiometry times the component potentials, which its activity holds, whereas the model's
// value at such a trace is not resolved (a trace's potential moves with the logarithms of the
// other traces). The pairs' Gibbs energies are taken from their activities. Called after the
// pairs are scaled per formula unit.
void take_pair_potentials_from_field(int p)
{
    auto& results = equilibrium_results;
    auto& shown = reported_results;
    if (!(shown.phase_amount[p] > 0.0)) return;
    const int f = phase_table.first_constituent[p];
    const int l1 = last_species_constituent(p);
    for (int j = f; j <= l1; ++j) {
        if (shown.ln_activity[j] == -kLnHuge) continue;
        partial_property(kPropertyG, j) = species_table.charge[j] * results.standard_potential[j] + shown.ln_activity[j];
    }
}

using ComponentVector = std::array<double, kMaxComponents>;

// What the pairs f..L1 of a present quadruplet phase must hold: the content of the minimiser's
// quadruplets (their rows) less that of the listed constituents after the pairs, which keep
// their own amounts.
ComponentVector pair_content(int p)
{
    const auto& n = reported_results.species_amount;
    const int l1 = last_species_constituent(p);
    const int l2 = listed_last_constituent(p);
    ComponentVector b{};
    for (int c = 0; c < system_counts.component_count; ++c) {
        double sum = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            sum += n[j] * derived_composition_data.model_composition(j, c + 1);
        }
        for (int j = l1 + 1; j <= l2; ++j) sum -= n[j] * stoichiometry_data.stoichiometry(j, c + 1);
        b[at(c)] = sum;
    }
    return b;
}

constexpr double kContentTolerance = 1e-14;  // relative to the content: rounding of the sums
constexpr int kTiltSteps = 100;

// The pair amounts n_i (i = f..L1) summed with their stoichiometries s_i, less the content b.
ComponentVector content_residual(int f, int l1, const OneBased<double, kMaxSlots>& n, const ComponentVector& b)
{
    ComponentVector residual{};
    for (int c = 0; c < system_counts.component_count; ++c) {
        double sum = -b[at(c)];
        for (int j = f; j <= l1; ++j) sum += n[j] * stoichiometry_data.stoichiometry(j, c + 1);
        residual[at(c)] = sum;
    }
    return residual;
}

bool holds_content(const ComponentVector& residual, const ComponentVector& b)
{
    double scale = 0.0;
    double largest = 0.0;
    for (std::size_t c = 0; c < b.size(); ++c) {
        scale += std::fabs(b[c]);
        largest = std::max(largest, std::fabs(residual[c]));
    }
    return largest <= kContentTolerance * scale;
}

// s_i . v for pair i.
double along_stoichiometry(int j, const ComponentVector& v)
{
    double sum = 0.0;
    for (int c = 0; c < system_counts.component_count; ++c) sum += stoichiometry_data.stoichiometry(j, c + 1) * v[at(c)];
    return sum;
}

// The pairs' product distribution holds the phase's content when each pair's site counts are
// those of its formula; a data-file may give a pair other site counts (FeO1.5 on one anion site),
// and then the reported pairs would miss part of what the minimiser's quadruplets hold. They are
// tilted to it, n_i exp(s_i . lambda) by Newton steps in lambda: of the distributions with that
// content, the one nearest to the product form. False, with n unchanged, when the pairs'
// stoichiometries cannot reach the content.
bool tilt_pairs_to_content(int f, int l1, OneBased<double, kMaxSlots>& n, const ComponentVector& b)
{
    const int nc = system_counts.component_count;
    OneBased<double, kMaxSlots> tilted = n;
    ComponentVector lambda{};
    for (int step = 1; step <= kTiltSteps; ++step) {
        ComponentVector residual = content_residual(f, l1, tilted, b);
        if (holds_content(residual, b)) {
            for (int j = f; j <= l1; ++j) n[j] = tilted[j];
            return true;
        }
        std::array<ComponentVector, kMaxComponents> jacobian{};
        for (int j = f; j <= l1; ++j) {
            for (int c = 0; c < nc; ++c) {
                for (int k = 0; k < nc; ++k) {
                    jacobian[at(c)][at(k)] +=
                        tilted[j] * stoichiometry_data.stoichiometry(j, c + 1) * stoichiometry_data.stoichiometry(j, k + 1);
                }
            }
        }
        // A component that no pair holds keeps lambda 0: its content must be 0.
        for (int c = 0; c < nc; ++c) {
            if (jacobian[at(c)][at(c)] != 0.0) continue;
            if (residual[at(c)] != 0.0) return false;
            jacobian[at(c)][at(c)] = 1.0;
        }
        for (auto& v : residual) v = -v;
        if (!solve_small_system(jacobian, residual, nc, 0.0)) return false;
        // No pair grows or shrinks by more than a factor e in one step.
        double largest = 0.0;
        for (int j = f; j <= l1; ++j) {
            if (tilted[j] > 0.0) largest = std::max(largest, std::fabs(along_stoichiometry(j, residual)));
        }
        const double damping = largest > 1.0 ? 1.0 / largest : 1.0;
        for (int c = 0; c < nc; ++c) lambda[at(c)] += damping * residual[at(c)];
        for (int j = f; j <= l1; ++j) tilted[j] = n[j] * std::exp(along_stoichiometry(j, lambda));
    }
    return false;
}

// A quadruplet phase reported by its pairs, normalised from the site fractions of its last
// evaluation.
void convert_quadruplet_phase(int p)
{
    auto& shown = reported_results;
    const int f = phase_table.first_constituent[p];
    const int l1 = last_species_constituent(p);
    const int l2 = listed_last_constituent(p);
    const int l3 = phase_table.last_constituent[p];
    double r = 0.0;
    if (shown.phase_amount[p] != 0.0) {
        // The site fractions of the minimiser's quadruplets, whatever phase was evaluated last.
        update_site_fractions(p);
        const ComponentVector content = pair_content(p);
        normalise_phase_fractions(default_model_records(), p, shown.mole_fraction, shown.species_amount, r);
        for (int j = f; j <= l1; ++j) shown.species_amount[j] = shown.mole_fraction[j] * r;
        const bool tilted = !holds_content(content_residual(f, l1, shown.species_amount, content), content) &&
                            tilt_pairs_to_content(f, l1, shown.species_amount, content);
        double amount = 0.0;
        for (int j = f; j <= l2; ++j) amount += shown.species_amount[j];
        if (!tilted) {
            amount = r;
            for (int j = l1 + 1; j <= l2; ++j) amount += shown.species_amount[j];
        }
        shown.phase_amount[p] = amount;
        if ((tilted || l1 < l2) && amount != 0.0) {
            for (int j = f; j <= l2; ++j) shown.mole_fraction[j] = shown.species_amount[j] / amount;
        }
        for (int j = l2 + 1; j <= l3; ++j) {
            shown.mole_fraction[j] = 0.0;
            shown.species_amount[j] = 0.0;
        }
        return finish_present_phase(p);
    }
    // Absent: the final state's quadruplets in product form.
    const FinalState& d = result_work.final_state;
    const auto& w = d.quadruplet_start;
    r = d.quadruplet_scale[p];
    for (int j = f; j <= l1; ++j) shown.mole_fraction[j] = w[j] * r;
    double sum = 0.0;
    for (int j = f; j <= l2; ++j) sum += shown.mole_fraction[j];
    if (sum != 0.0) {
        for (int j = f; j <= l2; ++j) shown.mole_fraction[j] /= sum;
    }
    for (int j = l2 + 1; j <= l3; ++j) shown.mole_fraction[j] = 0.0;
    auto& activity = shown.phase_activity[p];
    if (r > 0.0 && activity > 0.0) activity = std::exp(std::log(activity) / r);
    finish_absent_phase(p);
}

// A quasichemical phase reported by its end members: each takes half of every pair it
// belongs to, per equivalent (the factor q kept in the charge field).
void convert_pair_fractions(int p)
{
    auto& shown = reported_results;
    const int f = phase_table.first_constituent[p];
    const int l1 = last_species_constituent(p);
    const int l2 = listed_last_constituent(p);
    const int l3 = phase_table.last_constituent[p];
    for (int j = f; j <= l1; ++j) scale_constituent(j, species_table.charge[j]);
    record_pair_fractions(p);
    if (phase_attributes.quadruplet_phase[p]) {
        take_pair_potentials_from_field(p);
        return convert_quadruplet_phase(p);
    }
    OneBased<double, kMaxSlots> w{};
    for (int j = f; j <= l2; ++j) w[j] = shown.mole_fraction[j];
    split_pair_fractions(kPairHalvesPerEquivalent, p, w);
    double sum = 0.0;
    for (int j = f; j <= l2; ++j) sum += w[j];
    if (sum != 0.0) {
        for (int j = f; j <= l2; ++j) shown.mole_fraction[j] = w[j] / sum;
    }
    for (int j = l2 + 1; j <= l3; ++j) shown.mole_fraction[j] = 0.0;
    const double amount = shown.phase_amount[p];
    if (amount == 0.0) return finish_absent_phase(p);
    for (int j = f; j <= l2; ++j) shown.species_amount[j] = w[j] * amount;
    for (int j = l2 + 1; j <= l3; ++j) shown.species_amount[j] = 0.0;
    shown.phase_amount[p] = sum * amount;
    finish_present_phase(p);
}

void convert_pair_phase(const PropertyScope& scope, int p, const ComponentPartials& state)
{
    const ComponentPartials fit = extend_by_state(fit_phase_component_partials(p), state);
    convert_pair_fractions(p);
    const auto& shown = reported_results;
    const bool quadruplets = phase_attributes.quadruplet_phase[p];
    const int l1 = last_species_constituent(p);
    // A quadruplet phase's pairs have the potentials of the field wherever they have an activity;
    // every other reported constituent has it where the phase holds it.
    take_component_partials(p, fit, [&](int j) {
        if (quadruplets && j <= l1) return shown.ln_activity[j] != -kLnHuge;
        return shown.species_amount[j] > 0.0;
    });
    settle_entropies(scope, p);
}

// A " SUBI " phase counts the constituents of its scaled sublattice per site of the other: they
// are reported per formula unit, the phase factor A times as many.
void convert_scaled_sublattice_phase(const PropertyScope& scope, int p)
{
    auto& shown = reported_results;
    const int f = phase_table.first_constituent[p];
    const int l1 = last_species_constituent(p);
    const int l3 = phase_table.last_constituent[p];
    const double factor = scope.assemblage.phase_factor[p];
    const double a = factor > 0.0 ? factor : 1.0;
    OneBased<double, kMaxSlots> w{};
    for (int j = f; j <= l3; ++j) w[j] = shown.mole_fraction[j];
    double t = 1.0;
    for (int j = f; j <= l1; ++j) {
        const double x = shown.mole_fraction[j];
        if (x == 0.0 || sublattice_table.constituent_sublattice_index(j, 2) != sublattice_table.ionic_marker[p]) continue;
        shown.species_amount[j] *= a;
        w[j] = x * a;
        scale_constituent(j, 1.0 / a);
        t += x * a - x;
    }
    for (int j = f; j <= l3; ++j) shown.mole_fraction[j] = w[j] / t;
    if (shown.phase_amount[p] == 0.0) return finish_absent_phase(p);
    shown.phase_amount[p] *= t;
    finish_present_phase(p);
}

// Slot of the listed constituent that end member j has on sublattice s of " SUBS " phase p.
int sublattice_position(int p, int j, int s)
{
    return phase_table.constituent_offset[p] + sublattice_table.sublattice_cumulative_count(p, s - 1) +
           sublattice_table.constituent_sublattice_index(j, s);
}

bool is_listed_position(int p, int position)
{
    return position >= phase_table.first_constituent[p] && position <= listed_last_constituent(p);
}

// Projects property k of the listed constituents f..L2 onto the system components by a solve
// over their component rows, and replaces each by the sum of its stoichiometry times the
// component values; leaves the component values in LinearSolverWork::solution.
void project_onto_components(int p, int k)
{
    auto& w = linear_solver_work;
    const int f = phase_table.first_constituent[p];
    const int l2 = listed_last_constituent(p);
    const int offset = phase_table.constituent_offset[p];
    const int nc = system_counts.component_count;
    for (int j = f; j <= l2; ++j) {
        const int row = j - offset;
        w.b(row) = partial_property(k, j);
        for (int c = 1; c <= nc; ++c) w.a(row, c) = derived_composition_data.model_composition(j, c);
    }
    solve_linear_system(1, l2 - offset, nc);
    for (int j = f; j <= l2; ++j) {
        double sum = 0.0;
        for (int c = 1; c <= nc; ++c) sum += stoichiometry_data.stoichiometry(j, c) * w.solution[c];
        partial_property(k, j) = sum;
    }
}

// G/RT of listed constituent j of a site phase at the scope's T and P, in the result step's
// scratch: the slot's standard potential in the final state is that of the minimiser's end member.
double listed_standard_potential(const PropertyScope& scope, int j)
{
    const ModelInputs s = scope_model_inputs(scope);
    ModelInputs in{.temperature = s.temperature,
                   .pressure = s.pressure,
                   .rt = s.rt,
                   .fraction = s.fraction,
                   .potential = s.potential,
                   .standard_potential = result_work.listed_standard_potential,
                   .amount = s.amount,
                   .phase_amount = s.phase_amount,
                   .magnetic_moment = s.magnetic_moment,
                   .curie_temperature = s.curie_temperature,
                   .row_site_number = s.row_site_number,
                   .gibbs_site_number = s.gibbs_site_number,
                   .row_stoichiometry = s.row_stoichiometry,
                   .row_count = s.row_count};
    static_cast<void>(compute_standard_gibbs_energies(scope.rec, in, kExcessNone, j, j));
    scope.rt = in.rt;
    return result_work.listed_standard_potential[j];
}

// Whether the end members of present phase p that hold amounts span fewer directions than
// the components. Its projection then rests along the others on the fractions of end members
// the minimiser holds at zero (a vacancy at 1e-26 on a phase of 1e-51 mol), which no balance
// fixes: GM of a listed constituent came out 100 RT off the plane.
bool present_end_members_leave_directions(int p)
{
    const int nc = system_counts.component_count;
    CompositionSpan span;
    span.n = nc;
    for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p) && span.rank < nc; ++j) {
        if (!(equilibrium_results.species_amount[j] > 0.0)) continue;
        double v[kMaxComponents] = {};
        double length = 0.0;
        for (int c = 0; c < nc; ++c) {
            v[c] = derived_composition_data.model_composition(j, c + 1);
            length += v[c] * v[c];
        }
        span.add(v, std::sqrt(length), kSpanRounding);
    }
    return span.rank < nc;
}

// A " SUBS " phase is minimised over its end members and reported by the constituents of its
// sublattices: fractions summed over the sites, potentials from the component potentials. A
// present phase whose end members with amounts leave directions open takes the potentials the
// final state records: its end members with amounts lie on their plane.
void convert_site_phase(const PropertyScope& scope, int p, const ComponentPartials& state)
{
    const ComponentPartials fit = extend_by_state(fit_phase_component_partials(p), state);
    auto& results = equilibrium_results;
    auto& shown = reported_results;
    const int f = phase_table.first_constituent[p];
    const int l2 = listed_last_constituent(p);
    const int l3 = phase_table.last_constituent[p];
    const int ns = sublattice_table.sublattice_count[p];
    const int nc = system_counts.component_count;
    OneBased<double, kMaxSlots> w{};
    OneBased<ConstituentCode, kMaxSlots> code{};
    for (int j = f; j <= l2; ++j) code[j] = ConstituentCode::excluded;
    for (int s = 1; s <= ns; ++s) {
        for (int j = f; j <= l3; ++j) {
            const int position = sublattice_position(p, j, s);
            if (!is_listed_position(p, position)) continue;
            w[position] += results.mole_fraction[j] * sublattice_sites.site_number(p, s);
            code[position] = higher_class(code[position], phase_status.constituent_code[j]);
        }
    }
    for (int k = kPropertyCount; k >= 1; --k) {
        if (k != kPropertyG) project_onto_components(p, k);
    }
    // The Gibbs-energy projection last, so that its component values stay in the solution.
    project_onto_components(p, kPropertyG);
    OneBased<double, kMaxComponents> y{};
    for (int c = 1; c <= nc; ++c) y[c] = linear_solver_work.solution[c];
    bool recorded = results.phase_amount[p] > 0.0;
    for (int c = 1; c <= nc && recorded; ++c) recorded = results.minimiser_potential_set[c];
    recorded = recorded && present_end_members_leave_directions(p);
    if (recorded) {
        for (int c = 1; c <= nc; ++c) {
            y[c] = results.minimiser_potential[c];
            linear_solver_work.solution[c] = y[c];
        }
        for (int j = f; j <= l2; ++j) {
            double sum = 0.0;
            for (int c = 1; c <= nc; ++c) sum += stoichiometry_data.stoichiometry(j, c) * y[c];
            partial_property(kPropertyG, j) = sum;
        }
    }
    // The slots f..L2 hold the minimiser's end members, whose rows a continuation keeps: the
    // reported constituents take their stoichiometry from the data, not from those rows, and
    // their codes in the reported record.
    // Every component counts in the activity, as in the partial G: on a face the minimiser's
    // rows are fewer than the components (one at zero amount), and cut at their count the
    // activity missed the later components' potentials (oxygen's, 2.7e5 J).
    // Taken from the recorded plane, a constituent the phase holds none of has no activity:
    // at that plane a vacancy's is exp(-G/RT), above 1, although no composition of the phase
    // lies below the plane.
    // An absent phase's constituents take their activities against the plane the phase was
    // checked against, as those of every other absent phase do. Against its own projected plane,
    // which gives a vacancy the potential 0, oxygen beside vacancies showed exp(-G(Va)/RT) times
    // its fraction over theirs, 1.5 to 2, although no composition of the phase lay below.
    // Its vacancy has no activity: holding no component, its potential is 0 on any plane and
    // exp(-G/RT) says nothing of whether the phase forms; the phase's own activity tells that.
    const bool phase_absent = !(results.phase_amount[p] > 0.0);
    bool against_recorded = phase_absent;
    for (int c = 1; c <= nc && against_recorded; ++c) against_recorded = results.minimiser_potential_set[c];
    for (int j = f; j <= l2; ++j) {
        shown.constituent_code[j] = code[j];
        if (is_excluded(code[j])) {
            shown.ln_activity[j] = -kLnHuge;
            shown.mole_fraction[j] = 0.0;
            continue;
        }
        double l = -listed_standard_potential(scope, j);
        bool absent = recorded && w[j] == 0.0;
        bool holds_component = false;
        for (int c = 1; c <= nc; ++c) {
            const double a = stoichiometry_data.stoichiometry(j, c);
            l += a * (against_recorded ? results.minimiser_potential[c] : y[c]);
            absent = absent || (a != 0.0 && y[c] == kSmallestKept);
            holds_component = holds_component || a != 0.0;
        }
        absent = absent || (phase_absent && !holds_component);
        shown.ln_activity[j] = absent ? -kLnHuge : l;
        shown.mole_fraction[j] = w[j];
    }
    for (int j = l2 + 1; j <= l3; ++j) shown.mole_fraction[j] = 0.0;
    const double amount = shown.phase_amount[p];
    if (amount == 0.0) return finish_absent_phase(p);
    for (int j = f; j <= l2; ++j) shown.species_amount[j] = shown.mole_fraction[j] * amount;
    for (int j = l2 + 1; j <= l3; ++j) shown.species_amount[j] = 0.0;
    finish_present_phase(p);
    // Every listed constituent's potential lies on the projected or the recorded plane.
    take_component_partials(p, fit, [](int) { return true; });
    settle_entropies(scope, p);
}

// Reports a per-site phase per formula unit: amounts times h, ln activities and partial
// properties divided by h, the same extensive properties.
void convert_per_site_phase(int p)
{
    auto& shown = reported_results;
    const double h = sublattice_table.site_total_inverse[p];
    const int f = phase_table.first_constituent[p];
    const int d = last_species_constituent(p);
    const int l3 = phase_table.last_constituent[p];
    for (int j = f; j <= d; ++j) scale_constituent(j, 1.0 / h);
    auto& activity = shown.phase_activity[p];
    if (activity > 0.0) activity = std::exp(std::log(activity) / h);
    if (d < l3) {
        // Additional constituents are counted per mole already: the fractions shift between them.
        double sum = 0.0;
        for (int j = f; j <= l3; ++j) sum += shown.mole_fraction[j] * (j <= d ? h : 1.0);
        if (sum > 0.0) {
            for (int j = f; j <= l3; ++j) shown.mole_fraction[j] *= (j <= d ? h : 1.0) / sum;
        }
    }
    if (shown.phase_amount[p] == 0.0) return finish_absent_phase(p);
    for (int j = f; j <= d; ++j) shown.species_amount[j] *= h;
    double amount = 0.0;
    for (int j = f; j <= l3; ++j) amount += shown.species_amount[j];
    shown.phase_amount[p] = amount;
    finish_present_phase(p);
}

}  // namespace

ComponentPartials fit_state_component_partials()
{
    const auto for_each_held = [](auto f) {
        const auto& n = equilibrium_results.species_amount;
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (!(equilibrium_results.phase_amount[p] > 0.0)) continue;
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                if (n[j] > 0.0) f(j, n[j]);
            }
        }
        if (!has_pure_condensed()) return;
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            if (n[j] > 0.0) f(j, n[j]);
        }
    };
    return fit_component_partials(for_each_held, false);
}

void compute_phase_composition_results(const PropertyScope& scope, int p)
{
    compute_phase_composition_results(scope, p, fit_state_component_partials());
}

bool takes_component_partials(int p)
{
    const ModelKind& model = model_kind(p);
    const bool pairs = model.in(ModelGroup::qu) || phase_attributes.quadruplet_phase[p];
    return reported_results.phase_amount[p] > 0.0 && (pairs || model.is_plain(ModelFamily::subs));
}

void compute_phase_composition_results(const PropertyScope& scope, int p, const ComponentPartials& state)
{
    result_work.saved_phase_amount[p] = equilibrium_results.phase_amount[p];
    const ModelKind& model = model_kind(p);
    const bool pairs = model.in(ModelGroup::qu) || phase_attributes.quadruplet_phase[p];
    const bool converted = model.is_plain(ModelFamily::subs) || model.is_plain(ModelFamily::subi) || pairs || counted_per_site(p);
    // Every other phase is described per mole of its listed constituents already.
    if (!converted) return;
    if (model.is_plain(ModelFamily::subs)) return convert_site_phase(scope, p, state);
    if (model.is_plain(ModelFamily::subi)) return convert_scaled_sublattice_phase(scope, p);
    if (pairs) return convert_pair_phase(scope, p, state);
    convert_per_site_phase(p);
}

void compute_phase_component_composition(int p)
{
    auto& shown = reported_results;
    auto& work = result_work;
    const int f = phase_table.first_constituent[p];
    const int l2 = listed_last_constituent(p);
    const int nc = system_counts.component_count;
    for (int c = 1; c <= nc; ++c) {
        shown.phase_component_fraction(p, c) = 0.0;
        work.phase_component_amount(p, c) = 0.0;
    }
    if (l2 < f) return;
    // The fractions are summed from the smallest up, so that opposite-signed residues cancel.
    OrderWork& order = work.order;
    for (int j = f; j <= l2; ++j) order.key[j] = shown.mole_fraction[j];
    build_order_index(order.arrays(), f, l2, OrderIndex::by_key);
    double total = 0.0;
    for (int c = 1; c <= nc; ++c) {
        double b = 0.0;
        for (int k = l2; k >= f; --k) {
            const double term = order.key[k] * stoichiometry_data.stoichiometry(order.index[k], c);
            b += term;
            if (std::fabs(b) * kComponentCut < std::fabs(term)) b = 0.0;
        }
        work.component_work[c] = b;
        total += b;
    }
    for (int c = 1; c <= nc; ++c) {
        if (work.component_work[c] < 0.0) return;
    }
    if (total == 0.0) return;
    for (int c = 1; c <= nc; ++c) {
        shown.phase_component_fraction(p, c) = work.component_work[c] / total;
        work.phase_component_amount(p, c) = work.component_work[c] * shown.phase_amount[p];
    }
}

void compute_phase_partial_results(const PropertyScope& scope, int p)
{
    const auto& shown = reported_results;
    const int f = phase_table.first_constituent[p];
    const int l3 = phase_table.last_constituent[p];
    if (compute_partial_properties(scope, PropertyList::volume_only, f, l3, CompositionMode::relaxed) != ModelStatus::ok) {
        static_cast<void>(compute_partial_properties(scope, PropertyList::volume_only, f, l3, CompositionMode::current));
    }
    const ModelKind& model = model_kind(p);
    const int l1 = last_species_constituent(p);
    if (model.is_plain(ModelFamily::subs)) {
        project_onto_components(p, kPropertyV);
    } else if (model.is_plain(ModelFamily::subi)) {
        for (int j = f; j <= l1; ++j) {
            // Vacancy end members: the vacancy is on sublattice 2, as the model counts it.
            if (sublattice_table.ionic_marker[p] > 0 &&
                sublattice_table.constituent_sublattice_index(j, 2) == sublattice_table.ionic_marker[p]) {
                partial_properties.volume[j] /= scope.assemblage.phase_factor[p];
            }
        }
    } else if (model.is(ModelFamily::qusl) || phase_attributes.quadruplet_phase[p]) {
        for (int j = f; j <= l1; ++j) partial_properties.volume[j] *= species_table.charge[j];
    } else if (counted_per_site(p)) {
        for (int j = f; j <= l1; ++j) partial_properties.volume[j] /= sublattice_table.site_total_inverse[p];
    }
    double v = 0.0;
    for (int j = f; j <= listed_last_constituent(p); ++j) v += partial_properties.volume[j] * shown.mole_fraction[j];
    partial_properties.phase_molar_property(p, kPropertyV) = v;
}

}  // namespace qv
