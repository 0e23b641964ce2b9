// DEVURI: the equilibrium fraction of a pair or quadruplet of a quasichemical phase.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "platform/capacities.hpp"
#include "quorvin/tq.h"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

// Fraction of the quadruplet of phase p with the four members in any order; 0 when the phase
// has no such quadruplet.
void get_quadruplet_fraction(std::int32_t indexp, int p, std::int32_t index[4], double* val, std::int32_t* info)
{
    // Sorting lets the caller name the members in any order. It also puts the members of
    // sublattice 1 first, because those of sublattice 2 are numbered on from first_count. With
    // first_count 3, {5,1,4,2} becomes {1,2,4,5}, and the last two are checked as 1 and 2 on
    // sublattice 2. The match further down needs the stored members in ascending order too.
    std::sort(index, index + 4);
    std::int32_t phase = 0;
    const int first_count = sublattice_table.sublattice_constituent_count(p, 1);
    if (!check_sublattice_index(indexp, 1, index[0], &phase, info)) return;
    if (!check_sublattice_index(indexp, 1, index[1], &phase, info)) return;
    if (!check_sublattice_index(indexp, 2, index[2] - first_count, &phase, info)) return;
    if (!check_sublattice_index(indexp, 2, index[3] - first_count, &phase, info)) return;
    const auto& table = quasichemical_pair_table;
    for (int n = phase_table.first_constituent[p]; n <= phase_table.last_constituent[p]; ++n) {
        if (table.quadruplet_member_slot(n, 1) == 0) continue;  // not a quadruplet of the phase
        bool same = true;
        for (int m = 1; m <= 4; ++m) same = same && table.quadruplet_member(n, m) == index[m - 1];
        if (same) {
            *val = reported_results.pair_fraction[n];
            return;
        }
    }
}

void get_pair_fraction(std::int32_t indexp, std::int32_t indexa, std::int32_t indexb, std::int32_t indexc,
                       std::int32_t indexd, double* val, std::int32_t* info)
{
    // The sum is taken in 64 bits so that an extreme index from the caller cannot wrap round into
    // the valid range.
    const std::int64_t phase = static_cast<std::int64_t>(system_counts.phase_offset) + indexp;
    if (phase < system_counts.first_phase || phase > system_counts.mixture_phase_count) {
        return report_error(402, " ", 1, indexp, info);
    }
    const int p = static_cast<int>(phase);
    if (phase_table.first_constituent[p] > phase_table.last_constituent[p]) return report_error(403, " ", 1, 1, info);
    *val = 0.0;
    // Only this branch reads indexc and indexd; a pair is named by indexa and indexb alone.
    if (phase_attributes.quadruplet_phase[p]) {
        std::int32_t index[4] = {indexa, indexb, indexc, indexd};
        return get_quadruplet_fraction(indexp, p, index, val, info);
    }
    const ModelKind& model = model_kind(p);
    if (!model.is_plain(ModelFamily::quas) && !model.is_plain(ModelFamily::qsol)) {
        // The stored name with its leading blank, as far as it goes: the whole field's trailing
        // blanks would push the message onto a second line.
        return report_error(607, phase_table.phase_name[p].view(), phase_table.phase_name_length[p], 0, info);
    }
    std::int32_t checked = 0;
    std::int32_t i = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexa, &checked, &i, info)) return;
    if (!check_phase_constituent_index(indexp, indexb, &checked, &j, info)) return;
    const int last_ordinary = phase_table.last_model_constituent[p];
    // A constituent beyond the ordinary ones is no error here: the call ends with the fraction at
    // 0.
    if (i > last_ordinary || j > last_ordinary) return;
    const int offset = phase_table.constituent_offset[p];
    if (model.is_plain(ModelFamily::quas)) {
        // The n like pairs first, then (1,2)..(1,n), (2,3)..(2,n), ...
        const int n = last_ordinary - offset;
        const int a = std::min(indexa, indexb);
        const int b = std::max(indexa, indexb);
        // With n = 3 the like pairs take positions 1 to 3. Then (1,2) gives 2 + 3 - 1 = 4, (1,3)
        // gives 3 + 3 - 1 = 5 and (2,3) gives 3 + 6 - 3 = 6, each counted from offset. The formula
        // holds only for a < b, hence the min and max.
        const int position = a == b ? offset + a : offset + b + n * a - a * (a + 1) / 2;
        if (position <= phase_table.last_constituent[p]) *val = reported_results.pair_fraction[position];
        return;
    }
    const auto& pairs = pair_fraction_data;
    // The e >= 1 test ends the loop at once for a phase whose first entry is 0, and the last test
    // keeps e inside the table. A pair without an entry leaves the fraction at 0.
    for (int e = pairs.first_entry[p]; e >= 1 && e <= pairs.last_entry[p] && e <= kMaxPairEntries; ++e) {
        const int u = pairs.entry_constituent(e, 1);
        const int v = pairs.entry_constituent(e, 2);
        if ((u == i && v == j) || (u == j && v == i)) {
            *val = pair_entry_fractions.fraction[e];
            return;
        }
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void DEVURI(const int32_t* INDEXP, const int32_t* INDEXA, const int32_t* INDEXB, const int32_t* INDEXC,
                              const int32_t* INDEXD, double* VAL, int32_t* INFO)
{
    using namespace qv;
    // The arguments are dereferenced only after this check has let the call through.
    if (!enter_routine("DEVURI", StateNeed::data_read, INFO)) return;
    get_pair_fraction(*INDEXP, *INDEXA, *INDEXB, *INDEXC, *INDEXD, VAL, INFO);
}
