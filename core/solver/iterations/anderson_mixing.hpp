// Mixing of the last full steps of a fixed assemblage.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The minimiser's full step takes a mixture phase's curvature as that of ideal mixing. Where the
// model's curvature differs in more than one direction (sublattice phases, strong excess terms),
// successive full steps remove a steady share of each direction's force and the amounts settle
// only linearly; a single step scale cannot fit several directions. The last full steps show
// how the forces answer a change of the amounts: the step that cancels the current forces best
// in their span is a combination of the full steps' results (Anderson mixing). Every full step
// holds the mass balance, and so does any such combination.
class AndersonMixing {
public:
    static constexpr int kDepth = 3;  // earlier steps combined

    void reset() { count_ = 0; }

    // Records the state before a full step: the entries' ids (species numbers), amounts and full
    // changes. Returns whether a mixed change was written into `mixed` (1..count). A changed list
    // starts a new history.
    template <class Ids, class Amount, class Change, class Mixed>
    bool record(const Ids& ids, int count, Amount amount, Change change, Mixed& mixed)
    {
        if (count < 1 || count > kMaxSlots) {
            count_ = 0;
            return false;
        }
        if (count_ > 0 && !same_entries(ids, count)) count_ = 0;
        // Oldest entry out when the history is full.
        if (count_ == kDepth + 1) {
            for (int h = 1; h <= kDepth; ++h) std::swap(history_[static_cast<std::size_t>(h - 1)], history_[static_cast<std::size_t>(h)]);
            --count_;
        }
        Entry& e = history_[static_cast<std::size_t>(count_)];
        ++count_;
        entries_ = count;
        for (int i = 1; i <= count; ++i) {
            e.id[i] = ids[i];
            e.amount[i] = amount(i);
            e.change[i] = change(i);
        }
        if (count_ < 2) return false;
        return mix(mixed);
    }

private:
    struct Entry {
        OneBased<std::int32_t, kMaxSlots> id{};
        OneBased<double, kMaxSlots> amount{};
        OneBased<double, kMaxSlots> change{};
    };

    template <class Ids>
    bool same_entries(const Ids& ids, int count) const
    {
        if (count != entries_) return false;
        const Entry& last = history_[static_cast<std::size_t>(count_ - 1)];
        for (int i = 1; i <= count; ++i) {
            if (last.id[i] != ids[i]) return false;
        }
        return true;
    }

    // Least squares in the relative forces of the newest state: gamma minimises
    // |f_k - sum_i gamma_i (f_{k-i+1} - f_{k-i})| with each entry weighted by 1/amount; the mixed
    // state is G_k - sum_i gamma_i (G_{k-i+1} - G_{k-i}), G = amount + change.
    template <class Mixed>
    bool mix(Mixed& mixed) const
    {
        // Fewer columns when the newest ones leave the equations singular.
        for (int m = count_ - 1; m >= 1; --m) {
            if (mix_columns(m, mixed)) return true;
        }
        return false;
    }

    // Columns c = 0..m-1 are the differences of the newest m + 1 states.
    template <class Mixed>
    bool mix_columns(int m, Mixed& mixed) const
    {
        const int k = count_ - 1;
        const Entry& newest = history_[static_cast<std::size_t>(k)];
        std::array<std::array<double, kDepth>, kDepth> normal{};
        std::array<double, kDepth> right{};
        for (int i = 1; i <= entries_; ++i) {
            const double weight = 1.0 / newest.amount[i];
            std::array<double, kDepth> column{};
            for (int c = 0; c < m; ++c) {
                const Entry& a = history_[static_cast<std::size_t>(k - c)];
                const Entry& b = history_[static_cast<std::size_t>(k - c - 1)];
                column[static_cast<std::size_t>(c)] = (a.change[i] - b.change[i]) * weight;
            }
            const double f = newest.change[i] * weight;
            for (int r = 0; r < m; ++r) {
                right[static_cast<std::size_t>(r)] += column[static_cast<std::size_t>(r)] * f;
                for (int c = 0; c < m; ++c) normal[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] += column[static_cast<std::size_t>(r)] * column[static_cast<std::size_t>(c)];
            }
        }
        std::array<double, kDepth> gamma{};
        if (!solve_normal(normal, right, m, gamma)) return false;
        for (int c = 0; c < m; ++c) {
            if (!(std::fabs(gamma[static_cast<std::size_t>(c)]) <= kLargestWeight)) return false;
        }
        for (int i = 1; i <= entries_; ++i) {
            double state = newest.amount[i] + newest.change[i];
            for (int c = 0; c < m; ++c) {
                const Entry& a = history_[static_cast<std::size_t>(k - c)];
                const Entry& b = history_[static_cast<std::size_t>(k - c - 1)];
                state -= gamma[static_cast<std::size_t>(c)] * ((a.amount[i] + a.change[i]) - (b.amount[i] + b.change[i]));
            }
            mixed[i] = state - newest.amount[i];
        }
        return true;
    }

    // Gaussian elimination with partial pivoting of the m normal equations; false when they are
    // (nearly) singular.
    static bool solve_normal(std::array<std::array<double, kDepth>, kDepth> a, std::array<double, kDepth> b, int m,
                             std::array<double, kDepth>& x)
    {
        double scale = 0.0;
        for (int r = 0; r < m; ++r) scale = std::max(scale, std::fabs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(r)]));
        if (!(scale > 0.0)) return false;
        for (int k = 0; k < m; ++k) {
            int pivot = k;
            for (int r = k + 1; r < m; ++r) {
                if (std::fabs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)]) > std::fabs(a[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(k)])) pivot = r;
            }
            if (!(std::fabs(a[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(k)]) > kSingular * scale)) return false;
            std::swap(a[static_cast<std::size_t>(pivot)], a[static_cast<std::size_t>(k)]);
            std::swap(b[static_cast<std::size_t>(pivot)], b[static_cast<std::size_t>(k)]);
            for (int r = k + 1; r < m; ++r) {
                const double f = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] / a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
                for (int c = k; c < m; ++c) a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] -= f * a[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
                b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(k)];
            }
        }
        for (int k = m - 1; k >= 0; --k) {
            double v = b[static_cast<std::size_t>(k)];
            for (int c = k + 1; c < m; ++c) v -= a[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] * x[static_cast<std::size_t>(c)];
            x[static_cast<std::size_t>(k)] = v / a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
        }
        return true;
    }

    static constexpr double kLargestWeight = 10.0;
    static constexpr double kSingular = 1e-12;

    std::array<Entry, kDepth + 1> history_{};
    int count_ = 0;
    int entries_ = 0;
};

}  // namespace qv
