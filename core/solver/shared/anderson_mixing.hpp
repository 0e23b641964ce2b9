// Mixing of the last full steps of a fixed assemblage.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "platform/small_linear_system.hpp"

namespace qv {

// The minimiser's full step takes a mixture phase's curvature as that of ideal mixing. Where the
// model's curvature differs in more than one direction (sublattice phases, strong excess terms),
// successive full steps remove a steady share of each direction's force and the amounts settle
// only linearly; a single step scale cannot fit several directions. The last full steps show
// how the forces answer a change of the amounts: the step that cancels the current forces best
// in their span is a combination of the full steps' results (Anderson mixing). Every full step
// holds the mass balance, and so does any such combination.
template <int Depth>
class AndersonMixingOf {
public:
    static constexpr int kDepth = Depth;  // earlier steps combined

    void reset() { count_ = 0; }

    // Records the state before a full step: the entries' ids (species numbers), amounts and full
    // changes. Returns whether a mixed change was written into `mixed` (1..count). A changed list
    // starts a new history.
    template <class Ids, class Amount, class Change, class Mixed>
    bool record(const Ids& ids, int count, Amount amount, Change change, Mixed& mixed)
    {
        if (logarithms_) count_ = 0;
        logarithms_ = false;
        return record_state<false>(ids, count, amount, change, mixed);
    }

    // One pass of an iteration n <- n + change over the listed entries (`amount` and `change` by
    // list position, before the pass): an undamped pass is recorded and, from the second in a row
    // on, the trial amounts (by species) move to the mixed state when that keeps every one
    // positive; a damped pass ends the history.
    template <class Ids, class Values, class Trial>
    void mix_pass(bool undamped, const Ids& ids, int count, const Values& amount, const Values& change, Trial& trial)
    {
        if (!undamped) {
            reset();
            return;
        }
        if (!record(ids, count, [&](int i) { return amount[i]; }, [&](int i) { return change[i]; }, mixed_change_)) return;
        for (int i = 1; i <= count; ++i) {
            if (!(amount[i] + mixed_change_[i] > 0.0)) return;
        }
        for (int i = 1; i <= count; ++i) trial[ids[i]] = amount[i] + mixed_change_[i];
    }

    // One pass as mix_pass, in the logarithms of the amounts: `log_amount` and `log_change` (by
    // list position) are ln n and ln(n_full / n) before the pass. Returns whether the trial
    // amounts moved to the mixed state; its logarithms are then in `mixed_log`. Mixed logarithms
    // keep every amount positive, and near the answer the pass is nearly linear in them.
    template <class Ids, class Values, class Trial>
    bool mix_log_pass(bool undamped, const Ids& ids, int count, const Values& log_amount, const Values& log_change, Trial& trial,
                      Values& mixed_log)
    {
        if (!undamped) {
            reset();
            return false;
        }
        if (!logarithms_) count_ = 0;
        logarithms_ = true;
        const auto amount = [&](int i) { return log_amount[i]; };
        if (!record_state<true>(ids, count, amount, [&](int i) { return log_change[i]; }, mixed_change_)) return false;
        // The mixed step corrects the full one; a leap of more than a factor e past it is not
        // taken.
        for (int i = 1; i <= count; ++i) {
            if (!(std::fabs(mixed_change_[i] - log_change[i]) <= kLargestLogCorrection)) return false;
            mixed_log[i] = log_amount[i] + mixed_change_[i];
            if (!(mixed_log[i] < kLargestLog)) return false;
        }
        for (int i = 1; i <= count; ++i) trial[ids[i]] = std::exp(mixed_log[i]);
        return true;
    }

private:
    template <bool Logarithms, class Ids, class Amount, class Change, class Mixed>
    bool record_state(const Ids& ids, int count, Amount amount, Change change, Mixed& mixed)
    {
        if (count < 1 || count > kMaxSlots) {
            count_ = 0;
            return false;
        }
        if (count_ > 0 && !same_entries(ids, count)) count_ = 0;
        if (count_ == 0) {
            first_ = 0;
            entries_ = count;
            for (int i = 1; i <= count; ++i) ids_[i] = ids[i];
        }
        // The oldest state makes room when the history is full.
        if (count_ == kStates) {
            first_ = (first_ + 1) % kStates;
            --count_;
        }
        ++count_;
        Entry& e = state(count_ - 1);
        for (int i = 1; i <= count; ++i) {
            e.amount[i] = amount(i);
            e.change[i] = change(i);
        }
        if (count_ < 2) return false;
        return mix<Logarithms>(mixed);
    }

    static constexpr int kStates = kDepth + 1;

    struct Entry {
        OneBased<double, kMaxSlots> amount{};
        OneBased<double, kMaxSlots> change{};
    };

    // State h of the history, 0 the oldest.
    Entry& state(int h) { return history_[static_cast<std::size_t>((first_ + h) % kStates)]; }
    const Entry& state(int h) const { return history_[static_cast<std::size_t>((first_ + h) % kStates)]; }

    template <class Ids>
    bool same_entries(const Ids& ids, int count) const
    {
        if (count != entries_) return false;
        for (int i = 1; i <= count; ++i) {
            if (ids_[i] != ids[i]) return false;
        }
        return true;
    }

    // Least squares in the relative forces of the newest state k: gamma minimises
    // |f_k - sum_c gamma_c (f_{k-c} - f_{k-c-1})| with each entry weighted by 1/amount; the mixed
    // state is G_k - sum_c gamma_c (G_{k-c} - G_{k-c-1}), G = amount + change. The normal
    // equations of the newest m columns are the leading block of those of all columns, so fewer
    // columns are tried, from the same sums, when the newest ones leave the equations singular.
    template <bool Logarithms, class Mixed>
    bool mix(Mixed& mixed) const
    {
        const int k = count_ - 1;
        const int columns = k;
        std::array<const Entry*, kStates> at{};
        for (int h = 0; h <= k; ++h) at[static_cast<std::size_t>(h)] = &state(h);
        const Entry& newest = *at[static_cast<std::size_t>(k)];
        std::array<std::array<double, kDepth>, kDepth> normal{};
        std::array<double, kDepth> right{};
        for (int i = 1; i <= entries_; ++i) {
            // Changes of logarithms are relative changes already.
            const double weight = Logarithms ? 1.0 : 1.0 / newest.amount[i];
            std::array<double, kDepth> column{};
            for (int c = 0; c < columns; ++c) {
                column[static_cast<std::size_t>(c)] =
                    (at[static_cast<std::size_t>(k - c)]->change[i] - at[static_cast<std::size_t>(k - c - 1)]->change[i]) * weight;
            }
            const double f = newest.change[i] * weight;
            for (int r = 0; r < columns; ++r) {
                const double v = column[static_cast<std::size_t>(r)];
                right[static_cast<std::size_t>(r)] += v * f;
                for (int c = 0; c <= r; ++c) normal[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] += v * column[static_cast<std::size_t>(c)];
            }
        }
        for (int r = 0; r < columns; ++r) {
            for (int c = r + 1; c < columns; ++c) normal[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = normal[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
        }
        std::array<double, kDepth> gamma{};
        int m = columns;
        for (; m >= 1; --m) {
            // The leading m normal equations; (nearly) singular ones take fewer columns.
            double scale = 0.0;
            for (int r = 0; r < m; ++r) scale = std::max(scale, std::fabs(normal[static_cast<std::size_t>(r)][static_cast<std::size_t>(r)]));
            if (!(scale > 0.0)) continue;
            auto a = normal;
            gamma = right;
            if (!solve_small_system(a, gamma, m, kSingular * scale)) continue;
            bool bounded = true;
            for (int c = 0; c < m; ++c) bounded = bounded && std::fabs(gamma[static_cast<std::size_t>(c)]) <= kLargestWeight;
            if (bounded) break;
        }
        if (m < 1) return false;
        for (int i = 1; i <= entries_; ++i) {
            double mixed_state = newest.amount[i] + newest.change[i];
            for (int c = 0; c < m; ++c) {
                const Entry& a = *at[static_cast<std::size_t>(k - c)];
                const Entry& b = *at[static_cast<std::size_t>(k - c - 1)];
                mixed_state -= gamma[static_cast<std::size_t>(c)] * ((a.amount[i] + a.change[i]) - (b.amount[i] + b.change[i]));
            }
            mixed[i] = mixed_state - newest.amount[i];
        }
        return true;
    }

    static constexpr double kLargestWeight = 10.0;
    static constexpr double kLargestLog = 700.0;  // exp stays finite
    static constexpr double kLargestLogCorrection = 1.0;
    static constexpr double kSingular = 1e-12;

    std::array<Entry, kStates> history_{};
    OneBased<double, kMaxSlots> mixed_change_{};  // of mix_pass
    OneBased<std::int32_t, kMaxSlots> ids_{};
    int count_ = 0;
    int first_ = 0;
    bool logarithms_ = false;  // the history holds the logarithms of the amounts
    int entries_ = 0;
};

using AndersonMixing = AndersonMixingOf<3>;

}  // namespace qv
