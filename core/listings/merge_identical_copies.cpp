// Merging of miscibility-gap copies whose compositions agree into one listed phase.
#include "listings/merge_identical_copies.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "listings/listing_work.hpp"
#include "listings/table_writer.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

constexpr double kSameFraction = 0.001;
constexpr int kLastNameColumn = 32;

// Whether copy q has the composition of p; an identical composition hands p's activity to q.
bool identical(int p, int q)
{
    auto& r = reported_results;
    const int fp = phase_table.first_constituent[p];
    const int fq = phase_table.first_constituent[q];
    const int lq = phase_table.last_constituent[q];
    bool all_zero = true;
    for (int j = fq; j <= lq; ++j) all_zero = all_zero && r.mole_fraction[j] == 0.0;
    if (all_zero) return true;
    for (int j = fq; j <= lq; ++j) {
        const int k = fp + (j - fq);
        if (!(std::fabs(r.mole_fraction[j] - r.mole_fraction[k]) < kSameFraction)) return false;
    }
    r.phase_activity[q] = r.phase_activity[p];
    return true;
}

// An identical copy all of whose constituents are eliminated is not merged.
bool mergeable(int q)
{
    for (int j = phase_table.first_constituent[q]; j <= phase_table.last_constituent[q]; ++j) {
        if (shown_name(j)[29] != '#') return true;
    }
    return false;
}

// Writes the suffix behind the name, or the long form over the name's end: ending in column 32,
// or where the name ends when it reaches further, so that no rest of the name follows it.
void extend_line(int p, std::string_view suffix, std::string_view long_form)
{
    const int length = phase_table.phase_name_length[p];
    const int column = 8 + length;
    if (column + static_cast<int>(suffix.size()) - 1 > kLastNameColumn) {
        const int last = std::max(kLastNameColumn, column - 1);
        put_text(last - static_cast<int>(long_form.size()) + 1, long_form);
    } else {
        put_text(column, suffix);
    }
}

}  // namespace

void merge_identical_copies(std::int32_t p)
{
    auto& w = listing_work;
    const int n = phase_copy_table.copy_count[p];
    if (n < 1 || n > 2) return;
    const bool empty = reported_results.phase_amount[p] == 0.0;
    const int first = phase_copy_table.copy_list(p, 1);
    const auto merge = [&](int q) {
        if (!identical(p, q) || !mergeable(q)) return false;
        w.merged[q] = 1;
        return true;
    };
    if (n == 1) {
        if (merge(first)) extend_line(p, empty ? ";#2" : "(;#2)", empty ? "#1;#2" : "#1(;#2)");
        return;
    }
    const int second = phase_copy_table.copy_list(p, 2);
    if (first < p) {
        if (merge(second)) extend_line(p, empty ? ";#3" : "(;#3)", empty ? "#2;#3" : "#2(;#3)");
        return;
    }
    if (!merge(first)) return;
    if (merge(second)) {
        extend_line(p, empty ? ";#2;#3" : "(;#2;#3)", empty ? "#1;#2;#3" : "#1(;#2;#3)");
    } else {
        extend_line(p, empty ? ";#2" : "(;#2)", empty ? "#1;#2" : "#1(;#2)");
    }
}

}  // namespace qv
