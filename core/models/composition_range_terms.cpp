// Composition-range terms, the pair-fraction split of quasichemical phases and the fraction
// routines of quadruplet phases.
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "models/composition_range_terms.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "models/model_inputs.hpp"
#include "models/model_records.hpp"
#include "platform/codes.hpp"
#include "models/excess_model_work.hpp"
#include "models/solution_model_state.hpp"

namespace qv {

namespace {


// ln z, saturated at 1e75, and 0 where the logarithm is not defined.
double range_log(double z)
{
    if (z == kHuge) return kLnHuge;
    // z reaches 0 when a constituent above its upper limit fills the whole phase. Returning 0
    // there keeps the slope expressions finite, and a NaN also gives 0 because the comparison
    // fails.
    return z > 0.0 ? std::log(z) : 0.0;
}

bool is_quas(const ModelRecords& rec, int p) { return model_kind(rec.phase_table, p).is_plain(ModelFamily::quas); }

// The equivalence factor of an end member of a quasichemical phase (a pair of a quadruplet one).
double formula_factor(const ModelRecords& rec, int j) { return rec.species_table.charge[j]; }

bool at_evaluated_temperature(const ModelRecords& rec, double temperature)
{
    return temperature == rec.evaluation_state.evaluation_temperature;
}

// Quadruplet phases: members are phase-wide sublattice constituent numbers (sublattice 2 after
// sublattice 1), member slots index the site-fraction tables.
int member(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.quadruplet_member(j, m); }
// Member positions 1 and 2 belong to sublattice 1, positions 3 and 4 to sublattice 2; the two
// members of a pair are read from positions 1 and 3.
int first_slot(const ModelRecords& rec, int j) { return rec.quasichemical_pair_table.quadruplet_member_slot(j, 1); }
int second_slot(const ModelRecords& rec, int j) { return rec.quasichemical_pair_table.quadruplet_member_slot(j, 3); }
double coordination(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.coordination_number(j, m); }
double first_charge(const ModelRecords& rec, int slot) { return rec.sublattice_sites.sublattice_charge(slot, 1); }
double second_charge(const ModelRecords& rec, int slot) { return rec.sublattice_sites.sublattice_charge(slot, 2); }
// Numbers of sublattice-1 and sublattice-2 members in a pair's formula unit.
double first_count(const ModelRecords& rec, int j) { return rec.sublattice_sites.constituent_coordination(j, 1); }
double second_count(const ModelRecords& rec, int j) { return rec.sublattice_sites.constituent_coordination(j, 2); }

// Branch of a quadruplet phase: y of a pair is the smaller of its two site fractions. A term of
// pair j reaches the other pairs too, by whether they share a member with j.
void quadruplet_range_terms(const ModelRecords& rec, double temperature, int p)
{
    const auto& header = rec.phase_header_data;
    const auto& y = rec.solution_model_state.site_fraction;
    auto& marker = rec.composition_range_markers.range_marker;
    auto& g = rec.excess_model_work.saved_partials;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const bool marking = at_evaluated_temperature(rec, temperature);
    // Cleared for the whole phase first, because the term of one pair adds to g of the other pairs
    // as well.
    for (int j = f; j <= d; ++j) {
        g[j] = 0.0;
        if (marking) marker[j] = 0;
    }
    for (int j = f; j <= d; ++j) {
        const double ya = y(first_slot(rec, j), 1);
        const double yb = y(second_slot(rec, j), 2);
        const double w = rec.excess_parameter_values.extra_value_2_over_rt[j];
        const double c = header.constituent_extra_value_1[j];
        // A lower limit is stored as a negative c, so the last test passes for any non-negative
        // fraction and the real range test follows below. For an upper limit both site fractions
        // must exceed c, which is the same as the smaller one doing so.
        if (ya == 0.0 || yb == 0.0 || w == 0.0 || !(c < ya && c < yb)) continue;
        const double m = std::min(ya, yb);
        const auto shares = [&](int k) {
            return first_slot(rec, k) == first_slot(rec, j) || second_slot(rec, k) == second_slot(rec, j);
        };
        if (c <= 0.0) {
            const double s = -c;
            // A limit of 0 also ends here, since s = 0 is not above any fraction, and the division
            // by s is not reached.
            if (s <= ya && s <= yb) continue;
            const double z = m / s;
            const double t2 = 2.0 * w * (range_log(z) - z + 1.0) / s;
            // t2 is dS/dy, and u is S - y dS/dy, which reduces to w (z - 1)^2. For c = -0.2 and
            // site fractions 0.1 and 0.5: z = 0.5, u = 0.25 w and t2 = 2 w (ln 0.5 + 0.5) / 0.2 =
            // -1.93 w.
            const double u = w * (z - 1.0) * (z - 1.0);
            g[j] += t2 + u;
            for (int k = f; k <= d; ++k) {
                // A pair that shares one member with j gets one dS/dy less than j itself, and a
                // pair that shares none gets two less.
                if (k != j) g[k] += shares(k) ? u : u - t2;
            }
        } else {
            // c < m here, so 1 - c is positive for fractions up to 1. t2 is now -dS/dy, hence the
            // changed signs: j gets u, a sharing pair u + t2, the rest u + 2 t2. For c = 0.6 and m
            // = 0.8: z = 0.5, u = 0.25 w and t2 = -0.97 w.
            const double z = (1.0 - m) / (1.0 - c);
            const double t2 = 2.0 * w * (range_log(z) + 1.0 - z) / (1.0 - c);
            const double u = w * (1.0 - z) * (1.0 - z);
            g[j] += u;
            for (int k = f; k <= d; ++k) {
                if (k != j) g[k] += shares(k) ? u + t2 : u + 2.0 * t2;
            }
        }
        if (marking) marker[j] = -1;
    }
    // Per pair formula unit.
    for (int j = f; j <= d; ++j) g[j] *= first_count(rec, j) * first_charge(rec, first_slot(rec, j)) / formula_factor(rec, j);
    // Must follow the scaling above, since the quadruplets' values are formed from the scaled
    // values of the pairs.
    average_pair_coordination(rec, p);
}

}  // namespace

void normalise_phase_fractions(const ModelRecords& rec, int p, OneBased<double, kMaxSlots>& fractions,
                               const OneBased<double, kMaxSlots>& amounts, double& result)
{
    // Site fractions (moles of each member per mole of its sublattice), not the coordination-
    // equivalent ones: charge-weighted products of them split every member's amount over its
    // pairs exactly, so that the pairs hold the phase's composition.
    const auto& y = rec.solution_model_state.site_fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    double sum = 0.0;
    for (int j = f; j <= d; ++j) {
        // A neutral pair of a first members with charge qa and b second members with charge qb has
        // a qa = b qb. The weight ya qb yb / a then makes the summed first members proportional to
        // ya and the summed second members proportional to yb.
        fractions[j] =
            y(first_slot(rec, j), 1) * second_charge(rec, second_slot(rec, j)) * y(second_slot(rec, j), 2) / first_count(rec, j);
        sum += fractions[j];
    }
    result = 0.0;
    // An empty phase leaves with result 0, before the division by sum.
    if (sum == 0.0) return;
    for (int j = f; j <= d; ++j) fractions[j] /= sum;

    // Reference member: the first one that the pairs hold with a non-zero share.
    const int members = rec.sublattice_table.sublattice_cumulative_count(p, 2);
    int k = 0;
    double share = 0.0;
    // The test on share ends the loop before k is replaced, so k stays at the candidate that gave
    // the first non-zero share.
    for (int candidate = 1; candidate <= members && share == 0.0; ++candidate) {
        k = candidate;
        for (int j = f; j <= d; ++j) {
            if (member(rec, j, 1) == k) {
                // share is the moles of member k in one formula unit of the pair mixture.
                share += fractions[j] * first_count(rec, j);
            } else if (member(rec, j, 3) == k) {
                share += fractions[j] * second_count(rec, j);
            }
        }
    }
    if (share == 0.0) return;
    double r = 0.0;
    for (int q = f; q <= rec.phase_table.last_constituent[p]; ++q) {
        if (!rec.constituent_status.ordinary_constituent[q]) continue;
        for (int m = 1; m <= 4; ++m) {
            // A position holds amount / coordination number moles of its member, so a member in
            // two positions counts twice: 6 moles of a quadruplet with coordination number 6 in
            // both give 2 moles of k.
            if (member(rec, q, m) == k) r += amounts[q] / coordination(rec, q, m);
        }
    }
    // Moles of k over moles of k per formula unit: r = 3 and share = 1.5 give 2 formula units.
    result = r / share;
}

// The values of the pairs must be complete on entry; only entries above c are written. Quadruplets
// c+1..e combine two pairs, those above e up to four.
void average_pair_coordination(const ModelRecords& rec, int p)
{
    const auto& pairs = rec.quasichemical_pair_table.quadruplet_pair;
    auto& g = rec.excess_model_work.saved_partials;
    const int c = rec.phase_table.last_gibbs_constituent[p];
    const int e = rec.quasichemical_pair_table.last_binary_quadruplet[p];
    const int last = rec.phase_table.last_constituent[p];
    const auto z = [&rec](int j, int m) { return coordination(rec, j, m); };

    for (int n = c + 1; n <= e; ++n) {
        const int e1 = pairs(n, 1);
        const int e3 = pairs(n, 3);
        // Missing pair numbers have to be caught here, as e1 and e3 are used as indices next.
        if (member(rec, n, 1) == 0 || e1 == 0 || e3 == 0) {
            g[n] = 0.0;
            continue;
        }
        double first = 0.0, second = 0.0, from_e3 = 0.0, from_e1 = 0.0;
        if (member(rec, n, 1) == member(rec, n, 2)) {
            // One cation, two anions: the pairs are averaged over the sublattice-2 positions.
            from_e3 = g[e3] * z(e3, 4);
            from_e1 = g[e1] * z(e1, 3);
            // e1 may hold either of the quadruplet's two sublattice-2 members. The test finds out
            // which, so that each pair's term is divided by the coordination number of its own
            // member in the quadruplet.
            const bool in_order = member(rec, n, 3) == member(rec, e1, 3);
            first = in_order ? z(n, 4) : z(n, 3);
            second = in_order ? z(n, 3) : z(n, 4);
        } else {
            from_e3 = g[e3] * z(e3, 2);
            from_e1 = g[e1] * z(e1, 1);
            const bool in_order = member(rec, n, 1) == member(rec, e1, 1);
            first = in_order ? z(n, 2) : z(n, 1);
            second = in_order ? z(n, 1) : z(n, 2);
        }
        // With every coordination number 6, terms of 2 for e1 and 4 for e3 give 3. If e1's member
        // has 3 in the quadruplet instead, its part doubles and the result is 0.5 (4 + 4) = 4.
        g[n] = 0.5 * (from_e3 / first + from_e1 / second);
    }

    for (int n = e + 1; n <= last; ++n) {
        double value = 0.0;
        double weight = 0.0;
        if (member(rec, n, 1) != 0) {
            for (int m = 1; m <= 4; ++m) {
                const int t = pairs(n, m);
                // A missing pair stays out of both sums, so the average runs over the pairs that
                // exist.
                if (t == 0) continue;
                const double wt =
                    second_charge(rec, second_slot(rec, t)) / (member(rec, t, 3) == member(rec, n, 3) ? z(n, 3) : z(n, 4));
                // Rescales the term from the sublattice-1 coordination number in the pair to the
                // one in the quadruplet; it enters value but not weight. With ratios of 1, weights
                // 1/6, 1/6, 1/3, 1/3 and terms 1, 1, 4, 4 give 3.
                const double ratio = member(rec, t, 1) == member(rec, n, 1) ? z(t, 1) / z(n, 1) : z(t, 2) / z(n, 2);
                value += g[t] * wt * ratio;
                weight += wt;
            }
        }
        g[n] = weight != 0.0 ? value / weight : 0.0;
    }
}

// target is added to and not cleared, so the caller has to seed it; the range terms pass a copy of
// the mole fractions.
void split_pair_fractions(const ModelRecords& rec, PairHalves mode, int p, const OneBased<double, kMaxSlots>& x,
                          OneBased<double, kMaxSlots>& target)
{
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    if (f < d) {
        // Pairs beyond the phase's last constituent have no slot and contribute nothing.
        const int last = rec.phase_table.last_constituent[p];
        // Pair slots are numbered row by row: with f = 1, d = 3 and last Gibbs constituent 3, slot
        // 4 is pair (1,2), slot 5 is (1,3) and slot 6 is (2,3).
        int pair = rec.phase_table.last_gibbs_constituent[p];
        for (int i = f; i < d && pair < last; ++i) {
            for (int k = i + 1; k <= d && pair < last; ++k) {
                ++pair;
                if (x[pair] > 0.0) {
                    target[k] += 0.5 * x[pair];
                    target[i] += 0.5 * x[pair];
                }
            }
        }
        if (mode == kPairHalvesOnly) return;
    }
    for (int j = f; j <= d; ++j) target[j] /= formula_factor(rec, j);
}

void compute_composition_range_terms(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    if (rec.phase_attributes.quadruplet_phase[p]) {
        quadruplet_range_terms(rec, in.temperature, p);
        const auto& g = rec.excess_model_work.saved_partials;
        auto& mu = in.potential;
        for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_constituent[p]; ++j) {
            if (rec.constituent_status.ordinary_constituent[j]) mu[j] += g[j];
        }
        return;
    }
    const auto& header = rec.phase_header_data;
    const auto& x = in.fraction;
    auto& marker = rec.composition_range_markers.range_marker;
    const int f = rec.phase_table.first_constituent[p];
    const int last_member = rec.phase_table.last_model_constituent[p];
    const int last = rec.phase_table.last_constituent[p];
    // Markers belong to the evaluated temperature, not to the steps of the partial properties.
    const bool marking = at_evaluated_temperature(rec, in.temperature);

    OneBased<double, kMaxSlots> y{};
    OneBased<double, kMaxSlots> slope{};
    OneBased<double, kMaxSlots> g{};
    for (int j = f; j <= last_member; ++j) {
        y[j] = x[j];
        if (marking) marker[j] = 0;
    }
    const bool pair_phase = is_quas(rec, p) && mode >= kEvalIteration;
    if (pair_phase) {
        split_pair_fractions(rec, kPairHalvesOnly, p, x, y);
        double sum = 0.0;
        for (int j = f; j <= last_member; ++j) {
            // The division comes before the normalisation. Fractions 0.2 and 0.3 with a pair
            // fraction of 0.5 become 0.45 and 0.55; factors 1 and 2 turn these into 0.45 and
            // 0.275, normalised to 0.62 and 0.38.
            y[j] /= formula_factor(rec, j);
            sum += y[j];
        }
        if (sum != 0.0) {
            for (int j = f; j <= last_member; ++j) y[j] /= sum;
        }
    }

    double s = 0.0;
    for (int j = f; j <= last_member; ++j) {
        const double w = rec.excess_parameter_values.extra_value_2_over_rt[j];
        const double c = header.constituent_extra_value_1[j];
        // Skipping an absent constituent also keeps ln z finite in the lower-limit case.
        if (y[j] == 0.0 || !(c < y[j]) || w == 0.0) continue;
        double z = 0.0;
        double lambda = 0.0;
        if (c <= 0.0) {
            if (-c <= y[j]) continue;
            z = y[j] / -c;
            lambda = std::log(z);
            slope[j] += 2.0 * w * (lambda - z + 1.0) / -c;
        } else {
            // The sum of the others takes the place of 1 - y[j], so the slope goes to them and not
            // to j. For others = 0.2 and c = 0.6: z = 0.5 and S = w (1 - 0.693 - 0.25) = 0.057 w.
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
        if (marking) marker[j] = -1;
    }
    // s is 0 when no constituent is outside its range, and the potentials then stay as they came.
    if (s == 0.0) return;

    // Partial values of the integral term S.
    double weighted = 0.0;
    for (int k = f; k <= last_member; ++k) weighted += y[k] * slope[k];
    // With a single lower-limit term this gives S + (1 - y) slope for its own constituent and S -
    // y slope for the others.
    for (int j = f; j <= last_member; ++j) g[j] = slope[j] + s - weighted;
    if (pair_phase) {
        // The end members are converted first, because each pair takes half the sum of the
        // converted values; the pair slots follow the numbering in split_pair_fractions.
        for (int j = f; j <= last_member; ++j) g[j] /= formula_factor(rec, j);
        int pair = rec.phase_table.last_gibbs_constituent[p];
        for (int i = f; i < last_member; ++i) {
            for (int k = i + 1; k <= last_member && pair < last; ++k) g[++pair] = 0.5 * (g[i] + g[k]);
        }
    }
    auto& mu = in.potential;
    // Slots that received no value still hold their initial 0 and add nothing.
    for (int j = f; j <= last; ++j) {
        if (rec.constituent_status.ordinary_constituent[j]) mu[j] += g[j];
    }
}

}  // namespace qv
