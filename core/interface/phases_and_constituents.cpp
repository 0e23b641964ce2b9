// The phases and their constituents: lookup, names, model, counts, stoichiometry, mass, charge.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "setup/unit_settings.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Answers queries about the phases of the loaded system and their constituents. Each entry routine
// runs enter_routine first and returns at once if it refuses, then turns the caller's indices or
// name into internal ones, and writes its result from the shared tables last, so a refused call
// leaves its output arguments unwritten. Phase queries go through checked_phase, which also
// refuses empty mixture phases; queries on one constituent use check_phase_constituent_index.
// Stored names carry one leading character before the name proper, which is why copies and
// comparisons start one character in.
constexpr int kNameProper = kNameWidth - 1;  // characters of a phase or constituent name returned
constexpr int kElectronNameProper = 21;      // characters of the phase name in "e(...)"


// A mixture phase without constituents is refused as if its constituent 1 were out of range.
bool has_constituents(std::int32_t p, std::int32_t* info)
{
    // The constituent range includes both ends, so it is empty when first is greater than last. A
    // pure phase passes before its range is looked at, because its constituent is kept in
    // pure_phase_constituent.
    if (!is_mixture_phase(p) || phase_table.first_constituent[p] <= phase_table.last_constituent[p]) return true;
    report_error(403, " ", 1, 1, info);
    return false;
}

// Internal phase of the caller's index, refusing an empty mixture phase; 0 after an error.
std::int32_t checked_phase(std::int32_t indexp, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    // The test for 0 must come first, so that the phase tables are not read for an index already
    // refused.
    if (p == 0 || !has_constituents(p, info)) return 0;
    return p;
}

// Charge of constituent j of internal phase p as the caller sees it.
double constituent_charge(std::int32_t p, std::int32_t j)
{
    if (!is_mixture_phase(p)) return 0.0;
    if (model_kind(p).aqueous) return species_table.charge[j];
    // Other mixture phases carry their charge in a component "e(" + phase name + ")".
    char wanted[3 + kElectronNameProper];
    // The buffer holds 24 characters: two for "e(", at most 21 of the phase name and one for ")".
    std::size_t n = 0;
    wanted[n++] = 'e';
    wanted[n++] = '(';
    // The stored length counts the leading character: a length of 5 copies the 4 characters at
    // positions 2 to 5. The cap keeps the writes inside the buffer.
    const int length = std::min(phase_table.phase_name_length[p] - 1, kElectronNameProper);
    for (int i = 2; i <= length + 1; ++i) wanted[n++] = phase_table.phase_name[p][i];
    wanted[n++] = ')';
    const std::string_view electron{wanted, n};
    // Components are looked up by slot, but the stoichiometry is indexed by component number,
    // hence the subtraction of species_count: with 40 species, slot 43 is component 3.
    for (int slot = system_counts.first_component_slot; slot <= system_counts.last_component_slot; ++slot) {
        const auto& name = shown_name(slot);
        const std::string_view proper = name.view().substr(1, static_cast<std::size_t>(species_table.name_length[slot] - 1));
        // The component counts electrons, so the sign is reversed: a stoichiometry of -1 gives a
        // charge of +1. A zero becomes -0 here, which TQCHAR turns into +0.
        if (proper == electron) return -stoichiometry_data.stoichiometry(j, slot - system_counts.species_count);
    }
    // A phase with no matching electron component is reported as uncharged.
    return 0.0;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQMODL(const int32_t* INDEXP, char* MODEL, int64_t MODEL_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQMODL", StateNeed::data_read, INFO)) return;
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    // A pure phase has no entry read from the model table; it gets the fixed word instead.
    const std::string_view model = is_mixture_phase(p) ? phase_table.model_name[p].view().substr(1) : "PURE";
    copy_to_field(model, MODEL, MODEL_len);
}

extern "C" QV_API void TQINP(const char* NAME, int64_t NAME_len, int32_t* INDEXP, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQINP", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    // The bounds are 0 and 0 here, where TQINPC passes the slots of one phase's constituents.
    lookup_name_index(INDEXP, field_view(NAME, NAME_len), 0, 0, INFO);
}

extern "C" QV_API void TQGNP(const int32_t* INDEXP, char* NAME, int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGNP", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    copy_to_field(phase_table.phase_name[p].view().substr(1, kNameProper), NAME, NAME_len);
}

extern "C" QV_API void TQNOP(int32_t* NUMBER, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNOP", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    *NUMBER = system_counts.phase_count - system_counts.phase_offset;
}

extern "C" QV_API void TQINPC(const char* NAME, int64_t NAME_len, const int32_t* INDEXP, int32_t* INDEXC,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQINPC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    const bool mixture = is_mixture_phase(p);
    // A pure phase is searched as a range of one slot, so both kinds of phase share the same
    // lookup. An empty mixture range was already refused by checked_phase.
    const std::int32_t first = mixture ? phase_table.first_constituent[p] : phase_table.pure_phase_constituent[p];
    const std::int32_t last = mixture ? phase_table.last_constituent[p] : first;
    lookup_name_index(INDEXC, field_view(NAME, NAME_len), first, last, INFO);
}

extern "C" QV_API void TQGNPC(const int32_t* INDEXP, const int32_t* INDEXC, char* NAME, int64_t NAME_len,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGNPC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    // Sets both p and j; they stay 0 and unused when either index is refused.
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    copy_to_field(shown_name(j).view().substr(1, kNameProper), NAME, NAME_len);
}

extern "C" QV_API void TQPCIS(const int32_t* INDEXP, const int32_t* INDEXC, int32_t* PERMITTED, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQPCIS", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    // The reader marks constituents that take no incoming amount by a "1" before the full name.
    *PERMITTED = species_table.full_name[j][1] == '1' ? 0 : 1;
}

extern "C" QV_API void TQNOPC(const int32_t* INDEXP, int32_t* NUMBER, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNOPC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    // For a mixture phase the count is the last slot less the offset before its first one: offset
    // 10 and last slot 14 give 4. A pure phase counts as 1.
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    *NUMBER = is_mixture_phase(p) ? phase_table.last_constituent[p] - phase_table.constituent_offset[p] : 1;
}

extern "C" QV_API void TQSTPC(const int32_t* INDEXP, const int32_t* INDEXC, double* STOICHIOMETRY, double* MASS,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTPC", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    // The stoichiometry and the mass leave only as numbers.
    bool finite = std::isfinite(unit_settings.amount_factors[j]);
    // Every value is tested before the first is written, so the caller gets either the whole row
    // and the mass or neither.
    for (int k = 1; k <= system_counts.component_count; ++k) finite = finite && std::isfinite(stoichiometry_data.stoichiometry(j, k));
    if (!finite) return report_error(610, phase_table.phase_name[p].view(), kNameWidth, 0, INFO);
    // Components are numbered from 1 inside and from 0 in the caller's array, which needs room for
    // component_count values.
    for (int k = 1; k <= system_counts.component_count; ++k) STOICHIOMETRY[k - 1] = stoichiometry_data.stoichiometry(j, k);
    *MASS = unit_settings.amount_factors[j];
}

extern "C" QV_API void TQCHAR(const int32_t* INDEXP, const int32_t* INDEXC, double* CHARGE, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCHAR", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    // The phase is needed as well as the constituent, because constituent_charge picks the source
    // of the charge by the kind of phase.
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    // A constituent without charge reads +0, never the -0 of a negated zero stoichiometry.
    const double charge = constituent_charge(p, j);
    *CHARGE = charge == 0.0 ? 0.0 : charge;
}
