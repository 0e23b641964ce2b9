// Configuration of calculations, target limits and saved amounts: TQCONF, TQCLIM, TQYSAV, TQYGET.
#include "setup/calculation_options.hpp"

#include <algorithm>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "interface/name_lookup.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

// Sets options and limits for later calculations and carries species amounts from one calculation
// to another. The two calls that take a keyword turn it into a table position first, and position
// 0 ends the call with nothing changed. Electron marks and the stream switch are kept in
// calculation_options, the bounds in target_limits. Amounts are saved under a name, stamped with
// the count of data-file reads, and a restore succeeds only while that count is unchanged.
constexpr std::int32_t kElectronOption = 1;  // table 13: E, S
constexpr std::int32_t kSaveNameTableFull = 408;

using SaveName = FixedText<kStreamNameWidth>;

// A component that may carry charge has a name beginning with one of these pairs.
bool is_electron_name(std::int32_t slot)
{
    const auto& name = shown_name(slot);  // position 1 is the lead character
    const char a = name[2];
    const char b = name[3];
    // The case matters: "EA" fits but "Ea" does not, and "[" is accepted only after a small e.
    return (a == 'e' && b == '(') || (a == 'E' && b == '(') || (a == 'e' && b == '[') || (a == 'E' && b == 'A');
}

// Takes the component index, not the species slot that the name check works on. Both flags are
// only ever set here, so marks from repeated calls add up.
void mark_electron_component(std::int32_t index)
{
    calculation_options.electron_component[index] = true;
    calculation_options.electron_constraint = true;
}

// For the electron option, IVALA 0 marks every component whose name fits and is no error when none
// does; another value picks one component, refused with 312 if its name does not fit. Any other
// option is a plain on/off switch.
void configure(std::int32_t option, std::int32_t ivala, std::int32_t* info)
{
    if (option != kElectronOption) {
        calculation_options.stream_properties = ivala != 0;
        return;
    }
    if (ivala == 0) {
        const std::int32_t count = std::min(system_counts.component_count, kMaxComponents);
        for (std::int32_t k = 1; k <= count; ++k) {
            // Component slots follow the species slots: with 40 species, component 2 has its name
            // in slot 42.
            if (is_electron_name(system_counts.species_count + k)) mark_electron_component(k);
        }
        return;
    }
    const std::int32_t slot = check_component_index(ivala, info);
    if (slot == 0) return;
    if (!is_electron_name(slot)) {
        const auto& name = shown_name(slot);
        // The length drops by one with the lead character; the clamp keeps a stored length of 0
        // from becoming -1.
        const std::int32_t length = std::clamp(species_table.name_length[slot] - 1, 0, kNameWidth - 1);
        report_error(312, name.view().substr(1), length, 0, info);
        return;
    }
    mark_electron_component(ivala);
}

// Limits 1..6: PLOW PHIGH VLOW VHIGH TLOW THIGH; a low limit must stay below its high one.
void change_target_limit(std::int32_t k, double val, std::int32_t* info)
{
    auto& limit = target_limits.limit;
    const bool high = k % 2 == 0;
    // The limits pair up as 1-2, 3-4 and 5-6, so k = 4 is tested against limit 3 and k = 5 against
    // limit 6. Equal values are refused. To move a range of 100 to 200 up to 300 to 400, the high
    // limit must be set first.
    const bool ordered = high ? val > limit[k - 1] : val < limit[k + 1];  // NaN is never ordered
    if (!ordered) {
        report_error(505, " ", 1, 0, info);
        return;
    }
    limit[k] = val;
}

// Position of a save of that name, or 0.
std::int32_t find_save(const SaveName& name)
{
    const auto& saved = saved_calculation_state;
    const std::int32_t count = std::min(saved.save_count, kMaxSaveNames);
    for (std::int32_t i = 1; i <= count; ++i) {
        if (saved.save_name[i] == name) return i;
    }
    return 0;
}

std::int32_t saved_constituent_count() { return std::clamp(system_counts.species_count, 0, kMaxConstituents); }

void save_amounts(std::string_view text, std::int32_t* info)
{
    auto& saved = saved_calculation_state;
    SaveName name;
    name.assign(text);
    std::int32_t i = find_save(name);
    // The name is looked up before the table is tested for room, so an existing save can be
    // overwritten even when the table is full.
    if (i == 0) {
        // The name table is full: refused rather than written past its end.
        if (saved.save_count >= kMaxSaveNames) {
            report_error(kSaveNameTableFull, " ", 1, kMaxSaveNames, info);
            return;
        }
        i = saved.save_count + 1;
        saved.save_count = i;
        saved.save_name[i] = name;
    }
    // Renewed on overwriting as well, which makes a name from before a new data-file restorable
    // again.
    saved.save_read[i] = interface_state.datafile_reads;
    const std::int32_t count = saved_constituent_count();
    for (std::int32_t j = 1; j <= count; ++j) saved.saved_amount(i, j) = reported_results.species_amount[j];
}

void restore_amounts(std::string_view text, std::int32_t* info)
{
    SaveName name;
    name.assign(text);
    const std::int32_t i = saved_calculation_state.save_count == 0 ? 0 : find_save(name);
    // Amounts are stored by slot number, and after another data-file read a slot may stand for a
    // different species, so an outdated save is refused just like an unknown name, before any
    // amount is touched.
    if (i == 0 || saved_calculation_state.save_read[i] != interface_state.datafile_reads) {
        report_error(1010, " ", 1, 0, info);
        return;
    }
    const std::int32_t count = saved_constituent_count();
    // The minimiser continues from them and callers read them.
    for (std::int32_t j = 1; j <= count; ++j) {
        equilibrium_results.species_amount[j] = saved_calculation_state.saved_amount(i, j);
        reported_results.species_amount[j] = saved_calculation_state.saved_amount(i, j);
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQCONF(const char* OPTION, int64_t OPTION_len, const int32_t* IVALA, const int32_t* IVALB,
                              const int32_t* IVALC, int32_t* INFO)
{
    using namespace qv;
    (void)IVALB;
    (void)IVALC;
    if (!enter_routine("TQCONF", StateNeed::data_read, INFO)) return;
    const std::int32_t option = match_option(13, OPTION, OPTION_len, INFO);
    if (option == 0) return;
    configure(option, *IVALA, INFO);
}

extern "C" QV_API void TQCLIM(const char* OPTION, int64_t OPTION_len, const double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCLIM", StateNeed::data_read, INFO)) return;
    const std::int32_t k = match_option(9, OPTION, OPTION_len, INFO);
    if (k == 0) return;
    // An infinite limit would put no bound on a target search.
    if (!accept_finite(*VAL, INFO)) return;
    change_target_limit(k, *VAL, INFO);
}

extern "C" QV_API void TQYSAV(const char* NAME, int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQYSAV", StateNeed::data_read, INFO)) return;
    save_amounts(field_view(NAME, NAME_len), INFO);
}

extern "C" QV_API void TQYGET(const char* NAME, int64_t NAME_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQYGET", StateNeed::data_read, INFO)) return;
    // Only the amounts come back; temperature, pressure and conditions stay as they are now.
    restore_amounts(field_view(NAME, NAME_len), INFO);
}
