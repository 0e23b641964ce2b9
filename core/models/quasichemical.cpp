// Quasichemical pair models. Per mole of end members i with equivalence factors q_i (their
// amounts count q_i times in the pair balance) and equivalent fractions Y_i = q_i x_i / sum q x:
//   G_mix / RT = sum_i x_i ln x_i + (sum_i q_i x_i) [ sum_i X_ii ln(X_ii / Y_i^2)
//               + sum_i<j X_ij ln(X_ij / (2 Y_i Y_j)) + sum_i<j X_ij C_ij(Y) ],
// the pair fractions X at their internal equilibrium, C_ij the pair-energy terms / RT.
// " QUAS " phases in the solver carry the pairs as constituents: the like pair i-i is end
// member i's own constituent (per 1/q_i of it), each unlike pair a constituent after the
// listed ones, and the minimiser finds the pair equilibrium itself.
// " QSOL " phases add solutes (group 2) and complexes (group 3) tied to partner constituents.
// Sources: R. H. Fowler and E. A. Guggenheim, Statistical Thermodynamics, Cambridge University
// Press (1939) (the pair approximation); A. D. Pelton and M. Blander, Metall. Trans. B 17
// (1986) 805-815 (equivalence factors and composition-dependent pair energies).
#include "models/quasichemical.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "models/model_records.hpp"
#include "models/pair_fractions.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

constexpr double kPresent = 1e-48;  // smallest fraction of an end member in the pair list
constexpr double kLn2 = 0.693147180559945;
constexpr int kQsolGroups = 3;

double q_of(const ModelRecords& rec, int j) { return rec.species_table.charge[j]; }

void clear_listed_fractions(const ModelRecords& rec, int p)
{
    for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_constituent[p]; ++j) {
        rec.pair_model_work.equivalent_fraction[j] = 0.0;
    }
}

// Below the iteration mode: the end members present, their pairs solved internally.
void end_member_phase(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    const auto& x = in.fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    clear_end_members(rec, p);
    clear_listed_fractions(rec, p);
    for (int j = f; j <= d; ++j) {
        if (x[j] > kPresent) append_end_member(rec, p, j, x[j]);
    }
    if (rec.pair_model_work.end_member_count >= 2) solve_pair_fractions(rec, in, p, mode, kPairMainCall);
    for (int j = f; j <= d; ++j) {
        if (x[j] > 0.0) in.potential[j] += std::log(x[j]);
    }
}

// From the iteration mode on: pair constituents of their own. Per mole of pairs, with W the
// equivalent fractions (x of the like pair plus half of each unlike pair) and Yq_i = W_i/q_i
// normalised,
//   G / RT = sum_i (W_i/q_i) ln Yq_i + sum_m x_m ln x_m - 2 sum_i W_i ln W_i
//            - ln 2 sum_unlike x_m + sum_unlike x_m C_m(W).
void pair_constituent_phase(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.pair_model_work;
    auto& mu = in.potential;
    const auto& x = in.fraction;
    const auto& counted = rec.constituent_status.ordinary_constituent;
    const auto& data = rec.excess_parameter_data;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int c = rec.phase_table.last_gibbs_constituent[p];
    const int last = rec.phase_table.last_constituent[p];
    const int n = d - f + 1;
    if (n <= 1 || n > kMaxPairEndMembers) return;

    OneBased<double, kMaxPairEndMembers> eq{};
    for (int k = 1; k <= n; ++k) eq[k] = x[f + k - 1];
    int pair = c;
    for (int i = 1; i < n; ++i) {
        for (int k = i + 1; k <= n && pair < last; ++k) {
            ++pair;
            if (x[pair] > 0.0) {
                eq[i] += 0.5 * x[pair];
                eq[k] += 0.5 * x[pair];
            }
        }
    }
    clear_end_members(rec, p);
    clear_listed_fractions(rec, p);
    OneBased<double, kMaxPairEndMembers> yq{};
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        const int j = f + k - 1;
        w.end_member_count = k;
        w.end_member_species[k] = j;
        w.end_member_position[k] = k;
        w.end_member_amount[k] = eq[k];
        w.equivalent_fraction[j] = eq[k];
        yq[k] = eq[k] / q_of(rec, j);
        sum += yq[k];
    }
    if (sum != 0.0) {
        for (int k = 1; k <= n; ++k) yq[k] /= sum;
    }
    for (int k = 1; k <= n; ++k) {
        const int j = f + k - 1;
        if (!(yq[k] > 0.0)) continue;
        mu[j] = std::log(yq[k]) / q_of(rec, j) - 2.0 * std::log(eq[k]);
        w.pair_energy[k] = 0.0;
    }
    const int pairs = std::min(last - rec.phase_table.constituent_offset[p], kMaxPairs);
    for (int m = n + 1; m <= pairs; ++m) {
        for (int k = 1; k <= n; ++k) w.pair_energy_derivative(m, k) = 0.0;
        w.pair_energy[m] = -kLn2;
    }
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) add_pair_parameter_terms(rec, p, q, n);

    // L(j) = ln x(j) + the energy of the pair j stands for (counted constituents in order).
    OneBased<double, kMaxSlots> l{};
    int counted_before = 0;
    for (int j = f; j <= last; ++j) {
        if (counted[j]) ++counted_before;
        if (x[j] > 0.0 && counted_before >= 1 && counted_before <= kMaxPairs) {
            l[j] = std::log(x[j]) + w.pair_energy[counted_before];
        }
    }
    for (int k = 1; k <= n; ++k) {
        const int j = f + k - 1;
        if (!(x[j] > 0.0)) continue;
        int counted_pairs = 0;
        for (int m = d + 1; m <= last; ++m) {
            if (!counted[m]) continue;
            ++counted_pairs;
            if (n + counted_pairs <= kMaxPairs) mu[j] += w.pair_energy_derivative(n + counted_pairs, k) * x[m];
        }
    }
    pair = c;
    for (int i = 1; i < n; ++i) {
        for (int k = i + 1; k <= n && pair < last; ++k) {
            ++pair;
            if (x[pair] > 0.0) mu[pair] = 0.5 * (mu[f + i - 1] + mu[f + k - 1]) + l[pair];
        }
    }
    for (int j = f; j <= d; ++j) {
        if (x[j] > 0.0) mu[j] += l[j];
    }
}

// " QSOL ": the end members' pairs, then solutes and complexes by their groups.
void qsol_phase(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    auto& w = rec.pair_model_work;
    auto& x = in.fraction;
    auto& amount = in.amount;
    auto& mu = in.potential;
    const auto& g0 = in.standard_potential;
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    const auto& partner = rec.quasichemical_data.qsol_partner;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int offset = rec.phase_table.constituent_offset[p];
    const auto group = [&](int j) { return std::clamp(index(j, 2), 1, kQsolGroups); };
    const auto weight = [&rec](int j) { return qsol_factor(rec.species_thermo_data, j); };

    clear_end_members(rec, p);
    std::array<double, kQsolGroups + 1> s{};
    for (int j = f; j <= d; ++j) {
        s[static_cast<std::size_t>(group(j))] += weight(j) * x[j];
        if (group(j) == 1 && x[j] > kPresent) append_end_member(rec, p, j, x[j]);
        w.equivalent_fraction[j] = 0.0;
    }
    const int listed_end_members = w.end_member_count;
    const int groups = std::clamp(rec.sublattice_table.sublattice_constituent_count(p, 2), 2, kQsolGroups);
    double all = 0.0;
    double s3 = 0.0;
    for (int g = 2; g <= groups; ++g) {
        auto& sg = s[static_cast<std::size_t>(g)];
        if (sg <= kPresent) {
            sg = 0.0;
            if (mode >= kEvalIteration) {
                for (int j = f; j <= d; ++j) {
                    if (group(j) != g) continue;
                    x[j] = 0.0;
                    amount[j] = 0.0;
                }
            }
            continue;
        }
        all += sg;
        if (g >= 3) s3 += sg;
    }

    OneBased<double, kMaxSlots> r{};
    if (all > 0.0) {
        std::array<double, kQsolGroups + 1> share{};
        double total = 0.0;
        for (int g = 2; g <= groups; ++g) {
            const double ratio = g == 2 ? rec.quasichemical_data.qsol_phase_value[p] : rec.quasichemical_data.qsol_anion_value[p];
            share[static_cast<std::size_t>(g)] = s[static_cast<std::size_t>(g)] * ratio;
            total += share[static_cast<std::size_t>(g)];
        }
        if (total != 0.0) {
            for (int g = 2; g <= groups; ++g) share[static_cast<std::size_t>(g)] /= total;
        }
        OneBased<std::int32_t, kMaxSlots> tied{};
        for (int j = f; j <= d; ++j) {
            const int pj = partner[j];
            tied[j] = (group(j) == 2 || (group(j) == 3 && pj >= f && pj <= d && x[pj] > 0.0)) ? 1 : 0;
        }
        for (int j = f; j <= d; ++j) {
            if (tied[j]) r[partner[j]] += x[j];
        }
        for (int j = f; j <= d; ++j) {
            if (!tied[j]) continue;
            x[j] = r[partner[j]] * share[static_cast<std::size_t>(group(j))];
            if (group(j) == 2 && x[j] > kPresent) append_end_member(rec, p, j, x[j]);
        }
        double phase_amount = in.phase_amount[p];
        if (mode == kEvalFinal && phase_amount > 0.0) {
            for (int j = d + 1; j <= rec.phase_table.last_constituent[p]; ++j) phase_amount -= amount[j];
            for (int j = f; j <= d; ++j) {
                if (tied[j] && amount[j] > 0.0) amount[j] = x[j] * phase_amount;
            }
        }
    }
    if (w.end_member_count >= 2) solve_pair_fractions(rec, in, p, mode, kPairMainCall);
    if (s[2] == 0.0 || s3 == 0.0) {
        for (int j = f; j <= d; ++j) {
            if (x[j] > 0.0) mu[j] += std::log(x[j]);
        }
        return;
    }

    // Solutes: their share of the pairs, one solute at a time.
    double t1 = s[1];
    double usum = 0.0;
    double acc = 0.0;
    for (int j = f; j <= d; ++j) {
        if (group(j) != 2) continue;
        r[j] = -q_of(rec, j) * r[j];
        usum += r[j];
        t1 += x[j];
        w.end_member_position[j - offset] = 0;
    }
    if (t1 == 0.0) return;
    OneBased<double, kMaxSlots> v{};
    OneBased<double, kMaxSlots> u{};
    for (int k = 1; k <= w.end_member_count; ++k) {
        const int sp = w.end_member_species[k];
        if (x[sp] > 0.0) v[sp] = mu[sp] + std::log(x[sp] / t1);
    }
    OneBased<std::int32_t, kMaxPairEndMembers> end_members{};
    for (int k = 1; k <= listed_end_members; ++k) end_members[k] = w.end_member_species[k];
    for (int j = f; j <= d; ++j) {
        if (group(j) == 2) {
            const double a = 1.0 / weight(j);
            r[j] = usum != 0.0 ? r[j] * a / usum : 0.0;
            const double b = a * s[2];
            if (listed_end_members > 0 && b > kPresent) {
                clear_end_members(rec, p);
                for (int k = 1; k <= listed_end_members; ++k) append_end_member(rec, p, end_members[k], x[end_members[k]]);
                clear_listed_fractions(rec, p);
                if (append_end_member(rec, p, j, b)) {
                    solve_pair_fractions(rec, in, p, mode, kPairSoluteCall);
                    acc += (std::log(b / (s[1] + b)) + mu[j]) * r[j];
                }
                w.end_member_position[j - offset] = 0;
            }
        } else if (group(j) == 3) {
            u[j] = g0[partner[j]] - g0[j];
        }
    }

    std::array<double, kQsolGroups + 1> z{};
    for (int g = 3; g <= groups; ++g) z[static_cast<std::size_t>(g)] = -acc;
    for (int q = data.first_parameter[p]; q >= 1 && q <= data.last_parameter[p]; ++q) {
        if (data.parameter_type_code[q] % 100 != 1) continue;
        const int cq = offset + data.parameter_constituents(q, 1);
        if (cq < f || cq > d) continue;
        z[static_cast<std::size_t>(group(cq))] += rec.excess_parameter_values.value[q] * r[partner[cq]];
    }

    const double d2 = s[2] - 2.0 * s[1];
    double e = 0.0;
    double h = 0.0;
    if (d2 >= 0.0) {
        const double fsum = all - s[1];
        if (fsum != 0.0 && groups >= 3) {
            for (int g = 3; g <= groups; ++g) s[static_cast<std::size_t>(g)] /= fsum;
        }
    } else {
        if (s[1] + s3 != 0.0 && groups >= 3) {
            for (int g = 3; g <= groups; ++g) s[static_cast<std::size_t>(g)] /= s[1] + s3;
        }
        const double bsum = s[1] + s[2];
        e = std::log(bsum / (3.0 * s3 + bsum)) + s3 * d2 / (bsum * s[2]);
        h = s[2] * s[2] / ((2.0 * s[1]) * (2.0 * s[1]));
    }
    if (groups < 3) {
        s[1] = 1.0;
        s[2] = 1.0;
    } else {
        double rest = 1.0;
        for (int g = 3; g <= groups; ++g) rest -= s[static_cast<std::size_t>(g)];
        s[1] = rest;
        s[2] = rest;
        if (d2 < 0.0 && h != 0.0) {
            for (int g = 3; g <= groups; ++g) s[static_cast<std::size_t>(g)] /= h;
        }
    }

    for (int j = f; j <= d; ++j) {
        const int pj = partner[j];
        const int g = group(j);
        double value = v[pj];
        if (g == 1) {
            if (s[1] > 0.0) value -= weight(j) * std::log(s[1]);
        } else if (g == 2 && d2 <= 0.0) {
            value += weight(j) * e;
        } else {
            const double sg = s[static_cast<std::size_t>(g)];
            if (sg > 0.0) value += weight(j) * std::log(sg);
            if (g >= 3) {
                value += z[static_cast<std::size_t>(g)] * weight(pj);
                for (int i = f; i <= d; ++i) {
                    if (i == j || group(i) != g) continue;
                    value += (u[j] * weight(partner[i]) - u[i] * weight(pj)) * r[partner[i]];
                }
            }
        }
        mu[j] = value;
    }
}

}  // namespace

void compute_quasichemical_model(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::qsol)) return qsol_phase(rec, in, p, mode);
    if (mode >= kEvalIteration) return pair_constituent_phase(rec, in, p);
    end_member_phase(rec, in, p, mode);
}

}  // namespace qv
