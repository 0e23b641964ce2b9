// The quadruplet liquids: standard energies in the model's form, the interpolated excess terms
// and the configurational part.
#include "models/quadruplet_liquid.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "data/ternary_designations.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/solution_model_state.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

constexpr double kLogExponent = 99.0;  // an extra-term exponent that stands for ln T
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLn4 = 1.3862943611198906;
// The least sum S of a grouped third-pair term's ratios (Y/S)^e. Below it S counts as
// (S^2 + s^2) / (2 s), the same value and slope at s: the ratios' slopes, near 1/S, stay bounded
// where the sides and the quadruplet vanish beside a reciprocal quadruplet that keeps the term.
constexpr double kSideSumFloor = 1e-5;

int member(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.quadruplet_member(j, m); }
int member_slot(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.quadruplet_member_slot(j, m); }
int pair_of(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.quadruplet_pair(j, m); }
double zeta(const ModelRecords& rec, int j, int m) { return rec.quasichemical_pair_table.coordination_number(j, m); }
double pair_sum(const ModelRecords& rec, int k) { return rec.quadruplet_model_work.pair_sum[k]; }
double equivalent(const ModelRecords& rec, int slot, int s) { return rec.solution_model_state.equivalent_fraction(slot, s); }
// The sublattice of a member position: 1 and 2 on the first, 3 and 4 on the second.
int sublattice_of(int position) { return position <= 2 ? 1 : 2; }

// x^e; the exponents of the data are mostly 0 and 1, which need no pow (the same values).
double raised_to(double x, double e)
{
    if (e == 1.0) return x;
    if (e == 0.0) return 1.0;
    return std::pow(x, e);
}

// The bits of constituents 1 to n.
std::uint64_t below(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// A constituent the pairs formed (additional constituents and unformed slots have no members).
bool has_members(const ModelRecords& rec, int j) { return member_slot(rec, j, 1) > 0 && member_slot(rec, j, 3) > 0; }

struct Range {
    int f, d, c, e, b;
    std::uint64_t up_to_e;  // the bits of constituents 1 to e
};

Range range_of(const ModelRecords& rec, int p)
{
    const auto& t = rec.phase_table;
    const int e = rec.quasichemical_pair_table.last_binary_quadruplet[p];
    return {t.first_constituent[p], t.last_model_constituent[p], t.last_gibbs_constituent[p], e, t.last_constituent[p], below(e)};
}

// The pair of phase p whose sublattice-1 member is a and sublattice-2 member x; 0 when none.
int pair_with(const ModelRecords& rec, const Range& r, int a, int x)
{
    for (int j = r.f; j <= r.d; ++j) {
        if (has_members(rec, j) && member(rec, j, 1) == a && member(rec, j, 3) == x) return j;
    }
    return 0;
}

// A derivative d by the pair fraction Q(k) handed to the mole fractions: Q(k) holds 1/4 of a
// constituent's fraction per position of k in it, so k takes d, a binary quadruplet holding k
// twice d/2, a reciprocal one d/4. Each related constituent (k itself among them, after its
// first half) takes one share, so they are visited by kind. Inlined: a call costs more than its loops.
[[gnu::always_inline]] inline void distribute(const ModelRecords& rec, const Range& range, int k, double d)
{
    auto& derivative = rec.excess_model_work.excess_derivatives;
    const std::uint64_t related = rec.excess_parameter_values.related_members[k];
    const std::uint64_t binary = range.up_to_e;
    const double half = 0.5 * d;
    const double quarter = 0.25 * d;
    derivative[k] += half;
    for (std::uint64_t left = related & binary; left != 0; left &= left - 1) derivative[std::countr_zero(left) + 1] += half;
    for (std::uint64_t left = related & ~binary; left != 0; left &= left - 1) derivative[std::countr_zero(left) + 1] += quarter;
}

// The related constituents of j, as bits; each appears once in its list.
std::uint64_t related_members(const ModelRecords& rec, int j)
{
    const auto& related = rec.quasichemical_data;
    const int count = std::min(related.related_count[j], kMaxRelatedConstituents);
    std::uint64_t members = 0;
    for (int i = 1; i <= count; ++i) {
        const int r = related.related_constituent(j, i);
        if (r >= 1) members |= std::uint64_t{1} << (r - 1);
    }
    return members;
}

// The sides of a binary quadruplet: the common member lies on the sublattice with one member.
struct Sides {
    int c1, c2, m1, m2;
    int common;  // the common sublattice
    int mixing;  // the mixing sublattice
};

Sides sides_of(const ModelRecords& rec, int k)
{
    if (member(rec, k, 1) == member(rec, k, 2)) return {1, 2, 3, 4, 1, 2};
    return {3, 4, 1, 2, 2, 1};
}

// The third-species factor F of a parameter, with what its derivatives need.
struct ThirdFactor {
    double value = 1.0;
    bool formed = true;
    enum class Kind { none, slot, pair } kind = Kind::none;
    // Slot kind: dF/dPc and dF/dP(s3).
    double by_common = 0.0;
    double by_slot = 0.0;
    // Pair kind: dF/dQ(t3) alone, dF/dSuv and dF/dSigma (each partial), and the two groups:
    // Suv sums the pairs grouped in `uv_first`, `uv_second`; Sigma those in `sigma_first`,
    // `sigma_second` and `sigma_third` (0 names no group).
    double by_third = 0.0;
    double by_uv = 0.0;
    double by_sigma = 0.0;
    int uv_first = 0, uv_second = 0;
    int sigma_first = 0, sigma_second = 0, sigma_third = 0;
};

ThirdFactor grouped_third_factor(const ModelRecords& rec, const Range& r, int p, int q, int k, const Sides& s, double e)
{
    auto& work = rec.quadruplet_model_work;
    const auto& data = rec.excess_parameter_data;
    const int u = pair_of(rec, k, 1);
    const int v = pair_of(rec, k, 3);
    const int t3 = rec.subq_model_data.third_ion_pair[q];
    const int ck = member(rec, k, s.c1);
    ThirdFactor out;
    out.kind = ThirdFactor::Kind::pair;
    for (int j = r.f; j <= r.d; ++j) {
        work.assignment[j] = 0;
        work.grouped[j] = 0;
        work.group_sum[j] = 0.0;
    }
    const auto code = [&](int slot) { return slot >= 1 ? rec.sublattice_table.sublattice_constituent_code(slot, s.mixing) : 0; };
    const int g1 = code(member_slot(rec, k, s.m1));
    const int g2 = code(member_slot(rec, k, s.m2));
    work.group_sum[u] = pair_sum(rec, u);
    work.group_sum[v] = pair_sum(rec, v);
    for (int j = r.f; j <= r.d; ++j) {
        if (j == u || j == v || !has_members(rec, j) || member(rec, j, s.c1) != ck || !(pair_sum(rec, j) > 0.0)) continue;
        work.grouped[j] = 1;
        const DesignationMatch match = find_ternary_designation(rec.excess_parameter_data, p, u, v, j);
        int a = 0;
        if (match.result != 0) {
            const int d = match.index;
            const int text = match.result;
            const int target = data.designation_target(d, text);
            if (data.designation_text(d, text)[1] == 'T' && target >= r.f && target <= r.d) a = target;
        } else if (g1 != g2 && g1 > 0 && g2 > 0) {
            const int gj = code(member_slot(rec, j, s.m1));
            a = gj == g1 ? u : (gj == g2 ? v : 0);
        }
        work.assignment[j] = a;
        work.group_sum[a != 0 ? a : t3] += pair_sum(rec, j);
    }
    const int assigned = work.assignment[t3];
    double suv = 0.0;
    double sigma = 0.0;
    if (assigned == 0) {
        suv = work.group_sum[u] + work.group_sum[v];
        sigma = suv + work.group_sum[t3];
        out.uv_first = u;
        out.uv_second = v;
        out.sigma_first = u;
        out.sigma_second = v;
        out.sigma_third = t3;
    } else {
        sigma = work.group_sum[assigned];
        suv = pair_sum(rec, assigned);
        out.sigma_first = assigned;
    }
    if (!(sigma > 0.0)) {
        out.formed = false;
        return out;
    }
    const double qr = 1.0 - suv / sigma;
    if (!(qr > 0.0)) {
        out.formed = false;
        return out;
    }
    const double power = raised_to(qr, e);
    const double f = pair_sum(rec, t3) / sigma * power;
    const double h = e * f / qr;
    out.value = f;
    out.by_third = power / sigma;
    out.by_uv = -h / sigma;
    out.by_sigma = (suv * h / sigma - f) / sigma;
    return out;
}

// dF/dQ(j) of the grouped third species for pair j.
double grouped_derivative(const ModelRecords& rec, const ThirdFactor& third, int j, int u, int v, int t3)
{
    const auto& work = rec.quadruplet_model_work;
    int group = 0;
    if (j == u) {
        group = u;
    } else if (j == v) {
        group = v;
    } else if (work.grouped[j] != 0) {
        group = work.assignment[j] != 0 ? work.assignment[j] : t3;
    }
    double d = j == t3 ? third.by_third : 0.0;
    const auto in = [&](int a, int b, int c) { return group != 0 && (group == a || group == b || group == c); };
    if (third.uv_first == 0) {
        // t3 grouped with a: Suv is Q(a) alone.
        if (j == third.sigma_first) d += third.by_uv;
    } else if (in(third.uv_first, third.uv_second, 0)) {
        d += third.by_uv;
    }
    if (in(third.sigma_first, third.sigma_second, third.sigma_third)) d += third.by_sigma;
    return d;
}

// One binary-quadruplet parameter with its sums YA, YB, YC; leaves dG/dYA, dG/dYB, dG/dYC in
// by_a, by_b, by_c. Nothing is added when a factor is not formed.
void interpolated_terms(const ModelRecords& rec, const ModelInputs& in, const Range& r, int p, int q, int k, const Sides& s,
                        double pc, double ya, double yb, double yc, double floor, double* by_a, double* by_b, double* by_c)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& x = in.fraction;
    *by_a = *by_b = *by_c = 0.0;
    const char tag = rec.parameter_index_tables.quadruplet_parameter_tag[q];
    const double e1 = data.parameter_constituents(q, 5);
    const double e2 = data.parameter_constituents(q, 6);
    const double e3 = data.parameter_constituents(q, 7);
    const double sum = ya + yb + yc;
    const bool floored = sum < floor;
    const double rs = floored ? 2.0 * floor / (sum * sum + floor * floor) : 1.0 / sum;
    const double slope = floored ? sum / floor : 1.0;
    const int ck = member(rec, k, s.c1);
    const int mk1 = member(rec, k, s.m1);
    const int mk2 = member(rec, k, s.m2);
    const int u = pair_of(rec, k, 1);
    const int v = pair_of(rec, k, 3);

    // Binary factor.
    double binary = 0.0;
    double xa = 0.0, xb = 0.0, d = 0.0;
    if (tag == 'G') {
        binary = raised_to(ya * rs, e1) * raised_to(yb * rs, e2);
    } else {
        d = (ya - yb) * rs / 2.0;
        xa = 0.5 + d;
        xb = 0.5 - d;
        // A side of exponent 0 adds 0 (its logarithm is finite): no logarithm taken for it.
        const double la = xa > 0.0 && e1 != 0.0 ? std::log(xa) : 0.0;
        const double lb = xb > 0.0 && e2 != 0.0 ? std::log(xb) : 0.0;
        binary = std::exp(e1 * la + e2 * lb);
    }
    const double lp = rec.excess_parameter_values.value[q] * binary;

    // Third factor.
    const double e = e3 - 1.0;
    const int t3 = rec.subq_model_data.third_ion_pair[q];
    const int s3 = rec.subq_model_data.third_ion_slot[q];
    ThirdFactor third;
    if (t3 == 0 && s3 > 0) {
        const double rest = 1.0 - pc;
        if (!(rest > 0.0)) return;
        third.kind = ThirdFactor::Kind::slot;
        third.by_slot = raised_to(rest, e);
        third.value = equivalent(rec, s3, s.common) * third.by_slot;
        third.by_common = -e * third.value / rest;
    } else if (t3 >= r.f && t3 <= r.d) {
        third = grouped_third_factor(rec, r, p, q, k, s, e);
        if (!third.formed) return;
    }
    const double f = third.value;

    // Fourth factor.
    double m = 0.0;
    if (tag == 'B') {
        const int pa = member(rec, u, s.m1) == mk1 ? u : v;
        const int pb = pa == u ? v : u;
        m = pair_sum(rec, pa) * pair_sum(rec, pb) / pc;
        const std::uint64_t pairs = rec.quadruplet_model_work.fourth_members[k] & below(r.d);
        for (std::uint64_t left = pairs; left != 0; left &= left - 1) {
            const int j = std::countr_zero(left) + 1;
            double dj = -m;
            if (member(rec, j, s.m1) == mk1) {
                dj = pair_sum(rec, pb) - m;
            } else if (member(rec, j, s.m1) == mk2) {
                dj = pair_sum(rec, pa) - m;
            }
            distribute(rec, r, j, f * lp * dj / pc);
        }
    } else {
        m = 0.5 * x[k];
        work.excess_derivatives[k] += 0.5 * f * lp;
        const std::uint64_t reciprocal = rec.quadruplet_model_work.fourth_members[k] & ~r.up_to_e;
        for (std::uint64_t left = reciprocal; left != 0; left &= left - 1) {
            const int j = std::countr_zero(left) + 1;
            int c = 0;
            if (member(rec, j, s.c1) == ck) {
                c = s.c1;
            } else if (member(rec, j, s.c2) == ck) {
                c = s.c2;
            } else {
                continue;
            }
            const double share = 0.25 * zeta(rec, k, c) / zeta(rec, j, c);
            m += share * x[j];
            work.excess_derivatives[j] += share * f * lp;
        }
    }

    // Value, and the derivatives of the third factor.
    const double g = f * lp * m;
    work.phase_excess += g;
    const double n = lp * m;
    if (n != 0.0 && third.kind == ThirdFactor::Kind::slot) {
        const double by_common = 0.5 * third.by_common * n;
        const double by_slot = 0.5 * third.by_slot * n;
        // A constituent takes its shares position by position, common member before third ion;
        // the constituents are apart, so each kind of share is handed out in one pass.
        const auto& moves = rec.excess_parameter_values.third_slot_moves[q];
        const double share[4] = {by_common, by_slot, by_common, by_slot};
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            for (std::uint64_t left = moves[i]; left != 0; left &= left - 1)
                work.excess_derivatives[std::countr_zero(left) + 1] += share[i];
        }
    } else if (n != 0.0 && third.kind == ThirdFactor::Kind::pair) {
        for (int j = r.f; j <= r.d; ++j) {
            const double dj = grouped_derivative(rec, third, j, u, v, t3);
            if (dj != 0.0) distribute(rec, r, j, dj * n);
        }
    }

    // Derivatives by the sums, for the caller.
    if (tag == 'G') {
        *by_c = -(e1 + e2) * rs * slope * g;
        *by_a = e1 != 0.0 ? *by_c + e1 * g / ya : *by_c;
        *by_b = e2 != 0.0 ? *by_c + e2 * g / yb : *by_c;
    } else {
        const double dd = xa != 0.0 && xb != 0.0 ? (e1 / xa - e2 / xb) * rs * g : 0.0;
        *by_a = xb * dd;
        *by_b = -xa * dd;
        *by_c = -d * dd;
    }
}

// A parameter of a reciprocal quadruplet K: 1/2 L x(K) x(j)^e1 with j the pair it names.
void reciprocal_term(const ModelRecords& rec, const ModelInputs& in, int q, int k)
{
    auto& work = rec.excess_model_work;
    const auto& index = rec.parameter_index_tables;
    const auto& x = in.fraction;
    if (!(index.parameter_slot(q, 2) > 0) || !(x[k] > 0.0)) return;
    const int j = rec.excess_parameter_values.first_term_pair[q];
    if (j == 0 || !(x[j] > 0.0)) return;
    const double e1 = rec.excess_parameter_data.parameter_constituents(q, 5);
    // x^e1 is far from underflow unless x is a deep trace (10 ln 1e-7 = -161 > -kLnHuge): the
    // logarithm that tells is taken only there.
    const bool far_from_underflow = x[j] >= 1e-7 && e1 >= 0.0 && e1 <= 10.0;
    if (!far_from_underflow && !(e1 * std::log(x[j]) > -kLnHuge)) return;
    const double value = 0.5 * rec.excess_parameter_values.value[q] * raised_to(x[j], e1);
    const double term = x[k] * value;
    work.excess_derivatives[j] += e1 * term / x[j];
    work.excess_derivatives[k] += value;
    work.phase_excess += term;
}

// A term in the pair fractions alone (tag "H"): L Q(u) Q(v) Q(w) (1 - Q(u) - Q(v) + 2 Q(w)) / 3
// with one further pair w, or L Q(u) Q(v) Q(w) Q(z) with two (found when the energies are
// prepared).
void pair_product_term(const ModelRecords& rec, const Range& r, int q, int k)
{
    auto& work = rec.excess_model_work;
    const auto& index = rec.parameter_index_tables;
    const int u = pair_of(rec, k, 1);
    const int v = pair_of(rec, k, 3);
    if (!(pair_sum(rec, u) > 0.0) || !(pair_sum(rec, v) > 0.0)) return;
    const int w = rec.excess_parameter_values.first_term_pair[q];
    if (w == 0 || pair_sum(rec, w) == 0.0) return;
    const double l = rec.excess_parameter_values.value[q];
    const double qu = pair_sum(rec, u), qv = pair_sum(rec, v), qw = pair_sum(rec, w);
    if (index.parameter_slot(q, 2) == 0) {
        const double third = 0.3333333333333333 * l;
        const double lt = third * (1.0 - qu - qv + 2.0 * qw);
        const double g = qu * qv * qw * lt;
        distribute(rec, r, w, qu * qv * (lt + 0.6666666666666667 * l * qw));
        distribute(rec, r, u, qv * qw * (lt - third * qu));
        distribute(rec, r, v, qu * qw * (lt - third * qv));
        work.phase_excess += g;
        return;
    }
    const int z = rec.excess_parameter_values.second_term_pair[q];
    if (z == 0 || !(pair_sum(rec, z) > 0.0)) return;
    const double qz = pair_sum(rec, z);
    const double g = l * qu * qv * qw * qz;
    distribute(rec, r, u, l * qv * qw * qz);
    distribute(rec, r, v, l * qu * qw * qz);
    distribute(rec, r, w, l * qu * qv * qz);
    distribute(rec, r, z, l * qu * qv * qw);
    work.phase_excess += g;
}

// A binary-quadruplet parameter grouped by the interpolation roles.
void binary_term(const ModelRecords& rec, const ModelInputs& in, const Range& r, int p, int q, int k)
{
    auto& work = rec.excess_model_work;
    const auto& roles = rec.subq_model_data;
    const auto& x = in.fraction;
    const Sides s = sides_of(rec, k);
    const double pc = equivalent(rec, member_slot(rec, k, s.c1), s.common);
    if (pc == 0.0) return;
    double sums[8] = {};  // by role 2..7
    // The constituents counted into the sums and their roles; nothing outside the term reads them.
    int recorded[kMaxConstituents];
    int recorded_role[kMaxConstituents];
    int recorded_count = 0;
    const bool by_quadruplet = rec.parameter_index_tables.quadruplet_parameter_tag[q] == 'G';
    const auto& pair_sums = rec.quadruplet_model_work.pair_sum;
    // The constituents of r.f to `last` whose roles lie in 2 to highest_role, ascending.
    for (std::uint64_t left = rec.excess_parameter_values.role_members[q]; left != 0; left &= left - 1) {
        const int j = std::countr_zero(left) + 1;
        const int g = roles.interpolation_role(q, j);
        const double fraction = by_quadruplet ? x[j] : pair_sums[j];
        if (!(fraction > 0.0)) continue;
        recorded[recorded_count] = j;
        recorded_role[recorded_count] = g;
        ++recorded_count;
        sums[g] += fraction;
    }
    const double ya = sums[2] + 0.5 * sums[5];
    const double yb = sums[3] + 0.5 * sums[6];
    const double yc = sums[4] + 0.5 * sums[7];
    // A side's factor (Y/S)^e tends to 1 as its sum tends to 0 when e is 0: the term stays on
    // there, or G would step where the side's last trace leaves. A term that groups a third pair
    // keeps S above a floor, else its limit steepens without bound where the other side and the
    // quadruplet vanish beside a reciprocal quadruplet, and the minimiser does not settle there.
    const bool limit_kept = by_quadruplet;
    const auto absent = [&](double y, int exponent_column) {
        return !(y > 0.0) && (!limit_kept || rec.excess_parameter_data.parameter_constituents(q, exponent_column) != 0);
    };
    if (absent(ya, 5) || absent(yb, 6) || !(ya + yb + yc > 0.0)) return;
    double derivative[8] = {};
    const double floor = by_quadruplet && roles.third_ion_pair[q] != 0 ? kSideSumFloor : 0.0;
    interpolated_terms(rec, in, r, p, q, k, s, pc, ya, yb, yc, floor, &derivative[2], &derivative[3], &derivative[4]);
    // Roles 5 to 7 count half into the sums.
    for (int g = 5; g <= 7; ++g) derivative[g] = 0.5 * derivative[g - 3];
    for (int i = 0; i < recorded_count; ++i) {
        const int j = recorded[i];
        const double dj = derivative[recorded_role[i]];
        if (by_quadruplet) {
            work.excess_derivatives[j] += dj;
        } else {
            distribute(rec, r, j, dj);
        }
    }
}

// The pairs' end-member corrections: (YA YB - Q(j)) w, YA the pairs sharing j's first member, YB
// those sharing its second member with another first one, j counted in both.
void end_member_correction(const ModelRecords& rec, const Range& r)
{
    auto& work = rec.excess_model_work;
    const auto& extra = rec.quadruplet_model_work.extra_gibbs;
    const std::uint64_t phase_pairs = below(r.d) & ~below(r.f - 1);
    for (std::uint64_t pairs = rec.quadruplet_model_work.corrected_pairs & phase_pairs; pairs != 0; pairs &= pairs - 1) {
        const int j = std::countr_zero(pairs) + 1;
        const double w = extra[j];
        const std::uint64_t first = rec.excess_parameter_values.first_member_pairs[j];
        const std::uint64_t second = rec.excess_parameter_values.second_member_pairs[j];
        double ya = pair_sum(rec, j);
        double yb = pair_sum(rec, j);
        for (std::uint64_t left = first; left != 0; left &= left - 1) ya += pair_sum(rec, std::countr_zero(left) + 1);
        for (std::uint64_t left = second; left != 0; left &= left - 1) yb += pair_sum(rec, std::countr_zero(left) + 1);
        if (!(ya > 0.0) || !(yb > 0.0)) continue;
        distribute(rec, r, j, (ya + yb - 1.0) * w);
        // Ascending over both sets: two pairs' distributions may reach one quadruplet.
        for (std::uint64_t left = first | second; left != 0; left &= left - 1) {
            const int i = std::countr_zero(left) + 1;
            distribute(rec, r, i, (first & (left & -left)) != 0 ? yb * w : ya * w);
        }
        work.phase_excess += (ya * yb - pair_sum(rec, j)) * w;
    }
}

// The other pairs of range r with pair j's first member (`first`) or, with another first member,
// its second one (`second`), as bits.
void member_pairs(const ModelRecords& rec, const Range& r, int j, std::uint64_t& first, std::uint64_t& second)
{
    first = 0;
    second = 0;
    if (!has_members(rec, j)) return;
    for (int i = r.f; i <= r.d; ++i) {
        if (i == j || !has_members(rec, i)) continue;
        if (member(rec, i, 1) == member(rec, j, 1)) {
            first |= std::uint64_t{1} << (i - 1);
        } else if (member(rec, i, 3) == member(rec, j, 3)) {
            second |= std::uint64_t{1} << (i - 1);
        }
    }
}

// The pairs a reciprocal or pair-product parameter q names, found among the pairs of range r.
std::pair<int, int> term_pairs(const ModelRecords& rec, const Range& r, int q, QuadrupletTerm term)
{
    const auto& index = rec.parameter_index_tables;
    const int k = index.parameter_kind[q];
    if (term == QuadrupletTerm::reciprocal) return {pair_with(rec, r, index.parameter_slot(q, 1), index.parameter_slot(q, 2)), 0};
    if (term != QuadrupletTerm::pair_product) return {0, 0};
    // The further pairs join the quadruplet's common member to the members named on its mixing sublattice.
    const Sides s = sides_of(rec, k);
    const int common = member(rec, k, s.c1);
    const auto further = [&](int named) {
        return s.mixing == 2 ? pair_with(rec, r, common, named) : pair_with(rec, r, named, common);
    };
    const int second = index.parameter_slot(q, 2) != 0 ? further(index.parameter_slot(q, 2)) : 0;
    return {further(index.parameter_slot(q, 1)), second};
}

// One bit per constituent of the whole system.
static_assert(kMaxConstituents <= 64, "role_members holds a bit per constituent");

// The constituents a binary-quadruplet parameter q's sums may count: by quadruplet (tag G) those
// up to the phase's interpolation limit with roles 2 to 7, else the pairs with roles 2 to 4.
std::uint64_t role_members(const ModelRecords& rec, const Range& r, int p, int q)
{
    const auto& roles = rec.subq_model_data;
    const bool by_quadruplet = rec.parameter_index_tables.quadruplet_parameter_tag[q] == 'G';
    const int last = by_quadruplet ? std::min(roles.interpolation_limit[p], r.b) : r.d;
    const int highest_role = by_quadruplet ? 7 : 4;
    std::uint64_t members = 0;
    for (int j = r.f; j <= last; ++j) {
        const int g = roles.interpolation_role(q, j);
        if (g >= 2 && g <= highest_role) members |= std::uint64_t{1} << (j - 1);
    }
    return members;
}

// The constituents a slot-kind third factor of binary-quadruplet parameter q moves: those with
// the parameter's common member or its third ion on the common sublattice, by position and kind.
std::array<std::uint64_t, 4> third_slot_moves(const ModelRecords& rec, const Range& r, int q)
{
    const int k = rec.parameter_index_tables.parameter_kind[q];
    const int s3 = rec.subq_model_data.third_ion_slot[q];
    std::array<std::uint64_t, 4> moves{};
    if (k <= r.c || k > r.e || !has_members(rec, k) || rec.subq_model_data.third_ion_pair[q] != 0 || !(s3 > 0)) return moves;
    const Sides s = sides_of(rec, k);
    const int common_slot = member_slot(rec, k, s.c1);
    const int first_position = s.common == 1 ? 1 : 3;
    for (int j = r.f; j <= r.b; ++j) {
        if (!has_members(rec, j)) continue;
        const std::uint64_t bit = std::uint64_t{1} << (j - 1);
        for (int i = 0; i < 2; ++i) {
            const int slot = member_slot(rec, j, first_position + i);
            if (slot == common_slot) moves[2 * i] |= bit;
            if (slot == s3) moves[2 * i + 1] |= bit;
        }
    }
    return moves;
}

// The term parameter q of phase range r makes, read from the loaded data alone.
QuadrupletTerm quadruplet_term(const ModelRecords& rec, const Range& r, int q)
{
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const int k = index.parameter_kind[q];
    if (k <= r.c || k > r.b || !has_members(rec, k)) return QuadrupletTerm::none;
    if (k > r.e) return QuadrupletTerm::reciprocal;
    const char tag = index.quadruplet_parameter_tag[q];
    if (tag == 'H') return QuadrupletTerm::pair_product;
    const double exponents = static_cast<double>(data.parameter_constituents(q, 5)) + data.parameter_constituents(q, 6) +
                             data.parameter_constituents(q, 7);
    return exponents > 0.0 || tag == 'B' ? QuadrupletTerm::binary : QuadrupletTerm::none;
}

}  // namespace

void prepare_quadruplet_energies(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    auto& work = rec.quadruplet_model_work;
    auto& g = in.standard_potential;
    auto& saved = rec.excess_model_work.saved_partials;
    const Range r = range_of(rec, p);
    const double t = in.temperature;
    const double inverse_rt = 1.0 / in.rt;
    const double basis[4] = {0.0, inverse_rt, t * inverse_rt, t * std::log(t) * inverse_rt};
    for (int j = r.c + 1; j <= r.b; ++j) work.merged_parameter[j] = 0;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        rec.excess_parameter_values.role_members[k] = role_members(rec, r, p, k);
        rec.excess_parameter_values.third_slot_moves[k] = third_slot_moves(rec, r, k);
        rec.excess_parameter_values.quadruplet_term[k] = quadruplet_term(rec, r, k);
        const auto [first_pair, second_pair] = term_pairs(rec, r, k, rec.excess_parameter_values.quadruplet_term[k]);
        rec.excess_parameter_values.first_term_pair[k] = first_pair;
        rec.excess_parameter_values.second_term_pair[k] = second_pair;
        double& value = rec.excess_parameter_values.value[k];
        value +=
            (in.pressure - 1.0) * (data.parameter_coefficient(k, 7) * basis[1] + data.parameter_coefficient(k, 8) * basis[2] +
                                   data.parameter_coefficient(k, 9) * basis[3]);
        for (int m = 1; m <= 3; ++m) {
            const double d = data.parameter_coefficient(k, 9 + m);
            if (d == 0.0) continue;
            const double exponent = data.parameter_exponent(k, 3 + m);
            value += exponent == kLogExponent ? d * std::log(t) * inverse_rt : d * std::exp(exponent * std::log(t)) * inverse_rt;
        }
        const int l = index.parameter_kind[k];
        const bool constant = data.parameter_constituents(k, 5) < 1 && data.parameter_constituents(k, 6) < 1 &&
                              data.parameter_constituents(k, 7) < 1 && data.parameter_constituents(k, 8) < 1;
        if (index.quadruplet_parameter_tag[k] == 'B' || l <= r.c || l > r.b || index.parameter_slot(k, 1) != 0 || !constant) {
            continue;
        }
        if (work.merged_parameter[l] == 0) {
            work.merged_parameter[l] = k;
        } else {
            rec.excess_parameter_values.value[work.merged_parameter[l]] += value;
            value = 0.0;
        }
    }
    std::uint64_t formed = 0;
    std::uint64_t paired = 0;
    for (int j = r.f; j <= r.b; ++j) {
        auto& values = rec.excess_parameter_values;
        values.mixed_log[j] = 0.0;
        values.distinct_pairs[j] = 0;
        values.related_members[j] = related_members(rec, j);
        if (!has_members(rec, j)) continue;
        formed |= std::uint64_t{1} << (j - 1);
        bool pairs_of_phase = true;
        for (int m = 1; m <= 4; ++m) pairs_of_phase = pairs_of_phase && pair_of(rec, j, m) >= r.f && pair_of(rec, j, m) <= r.d;
        if (pairs_of_phase) paired |= std::uint64_t{1} << (j - 1);
        const int mixed = (member(rec, j, 1) != member(rec, j, 2) ? 1 : 0) + (member(rec, j, 3) != member(rec, j, 4) ? 1 : 0);
        values.mixed_log[j] = mixed * kLn2;
        values.distinct_pairs[j] = static_cast<std::int8_t>((pair_of(rec, j, 1) != pair_of(rec, j, 2) ? 1 : 0) +
                                                            (pair_of(rec, j, 2) != pair_of(rec, j, 3) ? 1 : 0));
    }
    rec.excess_parameter_values.formed_quadruplets[p] = formed;
    rec.excess_parameter_values.paired_quadruplets[p] = paired;
    for (int k = r.c + 1; k <= r.e; ++k) {
        std::uint64_t members = 0;
        if (has_members(rec, k)) {
            const Sides s = sides_of(rec, k);
            const int ck = member(rec, k, s.c1);
            for (int j = r.f; j <= r.d; ++j) {
                if (has_members(rec, j) && member(rec, j, s.c1) == ck) members |= std::uint64_t{1} << (j - 1);
            }
            for (int j = r.e + 1; j <= r.b; ++j) {
                if (!has_members(rec, j) || member(rec, j, s.m1) != member(rec, k, s.m1) || member(rec, j, s.m2) != member(rec, k, s.m2)) continue;
                if (member(rec, j, s.c1) == ck || member(rec, j, s.c2) == ck) members |= std::uint64_t{1} << (j - 1);
            }
        }
        work.fourth_members[k] = members;
    }
    for (int j = r.f; j <= r.d; ++j) {
        g[j] /= rec.species_table.charge[j];
        saved[j] = g[j];
        member_pairs(rec, r, j, rec.excess_parameter_values.first_member_pairs[j],
                     rec.excess_parameter_values.second_member_pairs[j]);
    }
    for (int j = r.f; j <= r.d; ++j) work.extra_gibbs[j] = 0.0;
    if (rec.phase_model_extras.quadruplet_value_count[p] > 0) {
        const auto& values = rec.phase_header_data.quadruplet_values;
        for (int j = r.f; j <= r.d; ++j) {
            work.extra_gibbs[j] = 4.0 * (values(j, 1) * basis[1] + values(j, 2) * basis[2] + values(j, 3) * basis[3]) /
                                  rec.phase_header_data.constituent_header_value[j];
        }
    }
    // The phases' pairs are apart: this phase's bits alone are set again.
    std::uint64_t corrected = 0;
    for (int j = r.f; j <= r.d; ++j) {
        if (work.extra_gibbs[j] != 0.0 && has_members(rec, j)) corrected |= std::uint64_t{1} << (j - 1);
    }
    work.corrected_pairs = (work.corrected_pairs & ~(below(r.d) & ~below(r.f - 1))) | corrected;
    average_pair_coordination(rec, p);
    const auto merged_value = [&](int j) {
        const int k = work.merged_parameter[j];
        return k > 0 ? rec.excess_parameter_values.value[k] : 0.0;
    };
    for (int j = r.c + 1; j <= r.e; ++j) g[j] = saved[j] + 0.5 * merged_value(j);
    for (int j = r.e + 1; j <= r.b; ++j) {
        double sum = 0.0;
        for (int m = 5; m <= kQuadrupletPositions; ++m) {
            const int b = pair_of(rec, j, m);
            if (b < r.c + 1 || b > r.e || work.merged_parameter[b] == 0) continue;
            const double v = merged_value(b);
            if (member(rec, b, 1) == member(rec, b, 2)) {
                sum += member(rec, b, 1) == member(rec, j, 1) ? v * zeta(rec, b, 1) / zeta(rec, j, 1)
                                                              : v * zeta(rec, b, 2) / zeta(rec, j, 2);
            } else {
                sum += member(rec, b, 3) == member(rec, j, 3) ? v * zeta(rec, b, 3) / zeta(rec, j, 3)
                                                              : v * zeta(rec, b, 4) / zeta(rec, j, 4);
            }
        }
        g[j] = 0.25 * sum + saved[j] + merged_value(j);
    }
}

void compute_pair_sums(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.quadruplet_model_work;
    auto& state = rec.solution_model_state;
    const auto& x = in.fraction;
    const Range r = range_of(rec, p);
    for (int k = r.f; k <= r.d; ++k) work.pair_sum[k] = 0.0;
    const std::uint64_t paired = rec.excess_parameter_values.paired_quadruplets[p];
    for (std::uint64_t left = rec.excess_parameter_values.formed_quadruplets[p]; left != 0; left &= left - 1) {
        const int j = std::countr_zero(left) + 1;
        // Read once: the stores into the pair sums might otherwise alias it.
        const double xj = x[j];
        if (!(xj > 0.0)) continue;
        if ((paired & (left & -left)) != 0) {
#pragma GCC unroll 4
            for (int m = 1; m <= 4; ++m) work.pair_sum[pair_of(rec, j, m)] += xj;
            continue;
        }
#pragma GCC unroll 4
        for (int m = 1; m <= 4; ++m) {
            const int k = pair_of(rec, j, m);
            if (k >= r.f && k <= r.d) work.pair_sum[k] += xj;
        }
    }
    for (int k = r.f; k <= r.d; ++k) work.pair_sum[k] *= 0.25;
    if (!model_kind(rec.phase_table, p).is(ModelFamily::subq)) return;
    double sum = 0.0;
    for (int k = r.f; k <= r.d; ++k) {
        state.pair_weight[k] = work.pair_sum[k] / rec.phase_header_data.constituent_header_value[k];
        sum += state.pair_weight[k];
    }
    if (!(sum > 0.0)) return;
    for (int s = 1; s <= 2; ++s) {
        for (int k = r.f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) state.work_fraction(k, s) = 0.0;
    }
    for (int k = r.f; k <= r.d; ++k) {
        state.pair_weight[k] /= sum;
        if (!has_members(rec, k)) continue;
        state.work_fraction(member_slot(rec, k, 1), 1) += state.pair_weight[k];
        state.work_fraction(member_slot(rec, k, 3), 2) += state.pair_weight[k];
    }
}

void compute_interpolated_excess(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const auto& data = rec.excess_parameter_data;
    const auto& index = rec.parameter_index_tables;
    const auto& term = rec.excess_parameter_values.quadruplet_term;
    const Range r = range_of(rec, p);
    const int first = data.first_parameter[p];
    const int last = data.last_parameter[p];
    for (int q = first; q >= 1 && q <= last; ++q) {
        switch (term[q]) {
        case QuadrupletTerm::none: break;
        case QuadrupletTerm::reciprocal: reciprocal_term(rec, in, q, index.parameter_kind[q]); break;
        case QuadrupletTerm::pair_product: pair_product_term(rec, r, q, index.parameter_kind[q]); break;
        case QuadrupletTerm::binary: binary_term(rec, in, r, p, q, index.parameter_kind[q]); break;
        }
    }
    if (rec.phase_model_extras.quadruplet_value_count[p] != 0) end_member_correction(rec, r);
}

void add_quadruplet_configuration(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& mu = in.potential;
    const auto& x = in.fraction;
    const auto& g = in.standard_potential;
    const auto& y = rec.solution_model_state.site_fraction;
    const auto& state = rec.solution_model_state;
    const Range r = range_of(rec, p);
    const bool subq = model_kind(rec.phase_table, p).is(ModelFamily::subq);
    const double zeta_phase = rec.phase_header_data.model_header_value[p];
    QuadrupletLogs& logs = rec.quadruplet_model_work.logs;
    auto& ln_work = logs.work;
    auto& ln_weight = logs.weight;
    if (++logs.now == 0) {
        ln_work.stamp.fill(0);
        ln_weight.stamp.fill(0);
        logs.now = 1;
    }
    const std::uint32_t now = logs.now;
    auto key = [](int slot, int s) { return 2 * slot + s - 1; };
    // The logarithms of the positive site, equivalent and pair fractions, each taken once: each
    // belongs to a present quadruplet, which reads it below. The members' slots lie within their
    // sublattices' slots of the phase, the pairs within its first constituents.
    auto& ln_site = logs.site;
    auto& ln_equivalent = logs.equivalent;
    auto& ln_pair_sum = logs.pair_sum;
    const auto& eq = rec.solution_model_state.equivalent_fraction;
    for (int s = 1; s <= 2; ++s) {
        const int last_slot = std::min(rec.sublattice_bounds.sublattice_last_slot(p, s), QuadrupletLogs::kSlotKeys / 2 - 1);
        for (int slot = r.f; slot <= last_slot; ++slot) {
            if (y(slot, s) > 0.0) ln_site[key(slot, s)] = std::log(y(slot, s));
            if (eq(slot, s) > 0.0) ln_equivalent[key(slot, s)] = std::log(eq(slot, s));
        }
    }
    for (int k = r.f; k <= r.d; ++k) {
        if (pair_sum(rec, k) > 0.0) ln_pair_sum[k] = std::log(pair_sum(rec, k));
    }
    for (int j = r.f; j <= r.b; ++j) mu[j] += g[j];
    const auto& constants = rec.excess_parameter_values;
    // The logarithm of the last fraction taken: the uniform and corner compositions the search
    // below the plane starts from hold most quadruplets at one fraction.
    double last_x = 0.0;
    double last_ln_x = 0.0;
    for (std::uint64_t left = rec.excess_parameter_values.formed_quadruplets[p]; left != 0; left &= left - 1) {
        const int j = std::countr_zero(left) + 1;
        if (!(x[j] > 0.0)) continue;
        // The four positions unrolled: an evaluation spends more on the loops' counting than on
        // their bodies (-O2 does not unroll them); the arithmetic and its order stay as written.
        double muj = mu[j];
#pragma GCC unroll 4
        for (int m = 1; m <= 4; ++m) {
            const int slot = member_slot(rec, j, m);
            const double ym = y(slot, sublattice_of(m));
            if (ym > 0.0) muj += ln_site[key(slot, sublattice_of(m))] / zeta(rec, j, m);
        }
        mu[j] = muj;
        // Products of four fractions underflow long before their logarithms do: sums of logarithms.
        double ln_pp = 0.0;
        double ln_qq = 0.0;
        bool formed = true;
#pragma GCC unroll 4
        for (int m = 1; m <= 4 && formed; ++m) {
            const int slot = member_slot(rec, j, m);
            const int k = pair_of(rec, j, m);
            const double pm = equivalent(rec, slot, sublattice_of(m));
            const double qm = pair_sum(rec, k);
            formed = pm > 0.0 && qm > 0.0;
            if (formed) {
                ln_pp += ln_equivalent[key(slot, sublattice_of(m))];
                ln_qq += ln_pair_sum[k];
            }
        }
        if (!formed) continue;
        if (x[j] != last_x) {
            last_x = x[j];
            last_ln_x = std::log(last_x);
        }
        const double ln_x = last_ln_x;
        if (subq) {
            double pairs = 0.0;
#pragma GCC unroll 4
            for (int m = 1; m <= 4; ++m) {
                const int k = pair_of(rec, j, m);
                const int first = member_slot(rec, k, 1);
                const int second = member_slot(rec, k, 3);
                pairs += (ln_weight.of(k, state.pair_weight[k], now) -
                          ln_work.of(key(first, 1), state.work_fraction(first, 1), now) -
                          ln_work.of(key(second, 2), state.work_fraction(second, 2), now)) /
                         rec.phase_header_data.constituent_header_value[k];
            }
            mu[j] += 0.5 * ln_pp + ln_x - 0.75 * ln_qq - constants.mixed_log[j] + pairs;
        } else {
            ln_pp += constants.mixed_log[j];
            const int distinct = constants.distinct_pairs[j];
            if (distinct >= 1) ln_qq += kLn4;
            if (distinct >= 2) ln_qq += kLn4;
            mu[j] += ln_x + ln_pp - ln_qq - (2.0 * ln_pp - ln_qq) / zeta_phase;
        }
    }
}

}  // namespace qv
