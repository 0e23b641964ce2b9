// The system components: lookup by name, names, renaming, count, stoichiometry and mass, and the
// change to other components.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/change_system_components.hpp"
#include "data/loaded_system.hpp"
#include "data/data_model.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"
#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "setup/unit_labels.hpp"

namespace {
// Looks up, names, renames, counts and describes the system components, and exchanges them for
// another set. The components sit in the name slots after the species, up to last_component_slot;
// where a caller passes a component index, check_component_index turns it into a slot, with 0 for
// a refused one. The exchange resolves all new names into component_change_work before
// change_system_components runs, and resets conditions, results and data stage only after that has
// succeeded.
constexpr int kComponentNameShown = 24;  // characters of a component name returned
constexpr std::int32_t kInvalidComponentName = 313;
constexpr std::int32_t kBlankName = 314;

constexpr std::string_view kOrderDisorderRefusal = "for systems modeled with SUBO phases";
constexpr std::string_view kComponentTermRefusal = "for systems with component-term parameters";

// Conditions and a target that name a system component meant the components before the change;
// conditions on constituents keep their meaning.
void drop_component_conditions()
{
    using namespace qv;
    bool on_component = false;
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        on_component = on_component || condition_list.slot[i] >= system_counts.first_component_slot;
    }
    // One condition on a component empties the whole list, those on constituents included. With
    // first_component_slot 11, slots 3 and 12 lead to an empty list, while slots 3 and 5 are both
    // kept.
    if (on_component) condition_list.condition_count = 0;
    if (calculation_control.target.is(TargetKind::component_fraction)) reset_interface_defaults(kResetTargetOnly);
}
}  // namespace

extern "C" QV_API void TQINSC(const char* NAME, int64_t NAME_len, int32_t* INDEXC, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQINSC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    // The search is limited to the component slots, so a species of the same name is not found
    // instead.
    lookup_name_index(INDEXC, field_view(NAME, NAME_len), system_counts.first_component_slot,
                      system_counts.last_component_slot, INFO);
}

extern "C" QV_API void TQGNSC(const int32_t* INDEXC, char* NAME, int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGNSC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    const std::int32_t slot = check_component_index(*INDEXC, INFO);
    if (slot == 0) return;
    // The first character of the stored record is not part of the name handed out, so the copy
    // starts at the second.
    copy_to_field(shown_name(slot).view().substr(1, kComponentNameShown), NAME, NAME_len);
}

extern "C" QV_API void TQCNSC(const int32_t* INDEXC, const char* NAME, int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCNSC", StateNeed::data_read, INFO)) return;
    const std::int32_t slot = check_component_index(*INDEXC, INFO);
    if (slot == 0) return;
    // A new name is kept whole: one that TQGNSC could not give back in full, or an empty one,
    // is refused rather than cut.
    std::string_view given = field_view(NAME, NAME_len);
    // Trailing blanks are cut first, so padding from a fixed-width caller does not count towards
    // the 24 characters. Leading blanks do count.
    const std::size_t end = given.find_last_not_of(' ');
    given = end == std::string_view::npos ? std::string_view() : given.substr(0, end + 1);
    if (given.find_first_not_of(' ') == std::string_view::npos) {
        report_error(kBlankName, " ", 1, 0, INFO);
        return;
    }
    if (given.size() > static_cast<std::size_t>(kComponentNameShown)) {
        // Only the text for the message is shortened here; the stored name has not been touched.
        const std::string_view insert = given.substr(0, static_cast<std::size_t>(kNameWorkWidth));
        report_error(kInvalidComponentName, insert, static_cast<std::int32_t>(insert.size()), 0, INFO);
        return;
    }
    auto& name = loaded_system.species_table.species_name[slot];
    // Position 1 is left alone and the name starts at position 2. The rest is filled with blanks,
    // or the end of a longer old name would remain: "FE" puts F at 2, E at 3 and blanks from 4 on.
    for (int i = 2; i <= kNameWidth; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 2);
        name[i] = at < given.size() ? given[at] : ' ';
    }
    // The length includes the leading position: "FE" has its last character at offset 2 of the
    // view, which gives 3. It is never set below 2.
    loaded_system.species_table.name_length[slot] = std::max(static_cast<int>(name.view().substr(0, kNameWidth).find_last_not_of(' ')) + 1, 2);
}

extern "C" QV_API void TQNOSC(int32_t* NUMBER, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNOSC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    *NUMBER = system_counts.last_component_slot - system_counts.species_count;
}

extern "C" QV_API void TQSTSC(const int32_t* INDEXC, double* STOICHIOMETRY, double* MASS, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTSC", StateNeed::data_read, INFO)) return;
    const std::int32_t slot = check_component_index(*INDEXC, INFO);
    if (slot == 0) return;
    // The caller's array must have room for component_count values; component k is written to
    // element k - 1.
    for (int k = 1; k <= system_counts.component_count; ++k) {
        STOICHIOMETRY[k - 1] = stoichiometry_data.stoichiometry(slot, k);
    }
    *MASS = unit_settings.amount_factors[slot];
}

extern "C" QV_API void TQCSC(const char* NAMES, int64_t NAMES_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCSC", StateNeed::data_read, INFO)) return;
    // Both refusals come before any name is read, so a refused system keeps its components and
    // conditions.
    if (stoichiometry_data.has_subo_phase) {
        report_error(203, kOrderDisorderRefusal, static_cast<std::int32_t>(kOrderDisorderRefusal.size()), 0, INFO);
        return;
    }
    // Their Gibbs energy would change with the basis.
    if (has_component_term_parameters()) {
        report_error(203, kComponentTermRefusal, static_cast<std::int32_t>(kComponentTermRefusal.size()), 0, INFO);
        return;
    }
    const std::int32_t n = system_counts.last_component_slot - system_counts.species_count;
    auto& work = component_change_work;
    for (int i = 1; i <= n; ++i) {
        // NAMES is one block of n fixed-width fields without separators: with a NAMES_len of 24
        // the third name starts at offset 48.
        const char* name = NAMES == nullptr ? nullptr : NAMES + static_cast<std::ptrdiff_t>(i - 1) * NAMES_len;
        // A null array, a length below 1 or a field that starts with a zero byte counts as a
        // missing name; the error carries n, the number of names needed.
        if (name == nullptr || NAMES_len < 1 || name[0] == '\0') {
            report_error(307, " ", 1, n, INFO);
            return;
        }
        std::int32_t slot = 0;
        // The range starts at slot 1, so species can be named as well as present components. An
        // unknown name ends the call before any component is changed.
        lookup_name_index(&slot, field_view(name, NAMES_len), 1, system_counts.last_component_slot, INFO);
        if (*INFO != 0) return;
        work.new_component_slot[i] = slot;
    }
    if (n < 1) return;

    ComponentChange outcome = ComponentChange::tested;
    for (int i = 1; i <= n; ++i) {
        outcome = change_system_components(i);
        // A dependent set ends the call here, with conditions and results not yet reset. Otherwise
        // outcome holds the answer of the last step, which decides below whether the labels are
        // renewed.
        if (outcome == ComponentChange::dependent) {
            report_error(308, " ", 1, 0, INFO);
            return;
        }
    }
    drop_component_conditions();
    // Results and the minimiser's last state are in the components before the change: neither is
    // read nor continued from.
    interface_state.result_state = ResultState::none_valid;
    interface_state.data_stage = DataStage::read;
    // The mass unit's labels follow the new component masses.
    if (outcome == ComponentChange::changed && set_unit_labels(true) == AmountUnit::refused) {
        report_error(204, " ", 1, 0, INFO);
    }
}
