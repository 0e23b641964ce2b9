// The sublattices of a phase: their number, their constituents' number, names and lookup.
#include <algorithm>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

constexpr int kSublatticeNameProper = kSublatticeNameWidth - 1;  // 24 characters returned
constexpr int kPhaseNameProper = kNameWidth - 1;


// Phases of a sublattice model have their own sublattices; every other phase is one sublattice.
bool has_sublattices(std::int32_t p) { return is_mixture_phase(p) && phase_attributes.sublattice_phase[p]; }

}  // namespace
}  // namespace qv

extern "C" QV_API void TQNOSL(const int32_t* INDEXP, int32_t* NUMBER, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNOSL", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    if (!check_sublattice_index(*INDEXP, 1, 1, &p, INFO)) return;
    *NUMBER = has_sublattices(p) ? sublattice_table.sublattice_count[p] : 1;
}

extern "C" QV_API void TQNOLC(const int32_t* INDEXP, const int32_t* INDEXL, int32_t* NUMBER, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNOLC", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    if (!check_sublattice_index(*INDEXP, *INDEXL, 1, &p, INFO)) return;
    if (has_sublattices(p)) {
        *NUMBER = sublattice_table.sublattice_constituent_count(p, *INDEXL);
    } else if (is_mixture_phase(p)) {
        *NUMBER = phase_table.last_constituent[p] - phase_table.constituent_offset[p];
    } else {
        *NUMBER = 1;
    }
}

extern "C" QV_API void TQGNLC(const int32_t* INDEXP, const int32_t* INDEXL, const int32_t* INDEXS, char* NAME,
                              int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGNLC", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    if (!check_sublattice_index(*INDEXP, *INDEXL, *INDEXS, &p, INFO)) return;
    std::string_view name;
    // Only mixture phases have a constituent offset; a pure condensed phase names itself.
    if (has_sublattices(p)) {
        const int slot = phase_table.constituent_offset[p] + *INDEXS;
        name = sublattice_table.sublattice_constituent_name(slot, *INDEXL).view().substr(1, kSublatticeNameProper);
    } else if (is_mixture_phase(p)) {
        const int slot = phase_table.constituent_offset[p] + *INDEXS;
        name = shown_name(slot).view().substr(1, kSublatticeNameProper);
    } else {
        name = phase_table.phase_name[p].view().substr(1, kPhaseNameProper);
    }
    copy_to_field(name, NAME, NAME_len);
}

extern "C" QV_API void TQINLC(const char* NAME, int64_t NAME_len, int32_t* INDEXP, const int32_t* INDEXL,
                              int32_t* INDEXS, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQINLC", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    if (!check_sublattice_index(*INDEXP, *INDEXL, 1, &p, INFO)) return;
    if (is_mixture_phase(p)) {
        lookup_sublattice_constituent(INDEXS, field_view(NAME, NAME_len), p, *INDEXL, INFO);
        return;
    }
    // A pure condensed phase is its own single sublattice constituent: the name is looked up
    // among the phases, and the phase found is handed back.
    std::int32_t found = 0;
    lookup_name_index(&found, field_view(NAME, NAME_len), 0, 0, INFO);
    if (*INFO != 0) return;
    *INDEXP = found;
    *INDEXS = 1;
}
