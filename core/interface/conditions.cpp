// Global conditions: TQSETC, TQREMC, and the storage of system-level conditions and targets.
#include "data/model_names.hpp"
#include "setup/conditions.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "messages/message_buffer.hpp"
#include "interface/name_lookup.hpp"
#include "models/model_records.hpp"
#include "properties/fluid_eos.hpp"
#include "setup/unit_settings.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Keyword positions of table 4 that this file acts on.
enum ConditionKeyword : std::int32_t {
    // Keywords 1 to 3 write the system state directly in set_condition and never become a target.
    kPressure = 1,
    kVolume = 2,
    kTemperature = 3,
    kActivityTarget = 4,
    kIncomingAmount = 5,
    // Keywords 5 to 7 must stay adjacent: set_global_condition sends that whole range to the
    // condition list and everything else to set_condition.
    kPotential = 6,
    kActivity = 7,
    kHeatCapacity = 8,
    kPropertyLast = 12,  // CP, H, S, G, V
    kActivityOfConstituent = 23,
    kMoleFractionOfConstituent = 24,
    kComponentFraction = 25,
};

// Conditions set through TQSETC all belong to this stream, which is why they cannot coexist with a
// stream 1 that has its own pressure.
constexpr std::int32_t kGlobalStream = 1;
constexpr std::int32_t kRemoveTargetNumber = -2;  // TQREMC: removes only the target

// The word of an option as the matcher reads it: position 1, then up to the first blank.
std::string_view option_word(std::string_view option)
{
    // A single blank keeps the reported word at length 1 when the option is empty.
    if (option.empty()) return " ";
    // The search starts at the second character, so a leading blank does not end the word: " CP x"
    // gives " CP", and an option without a later blank is returned whole.
    return option.substr(0, option.find(' ', 1));
}

void refuse_option(std::int32_t number, std::string_view option, std::int32_t* info)
{
    const std::string_view word = option_word(option);
    report_error(number, word, static_cast<std::int32_t>(word.size()), 0, info);
}


// Internal number of a target phase: 402 outside the phases, 403 (value 1) for a mixture phase
// without constituents; 0 after an error.
std::int32_t target_phase(std::int32_t indexp, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return 0;
    // An empty mixture phase is recognised by a constituent range whose first index lies above its
    // last.
    if (is_mixture_phase(p) && phase_table.first_constituent[p] > phase_table.last_constituent[p]) {
        report_error(403, " ", 1, 1, info);
        return 0;
    }
    return p;
}

// Collects a target while it is still being checked. set_condition copies it to the shared control
// block only after acceptance, so a refused call leaves the previous target in force.
struct TargetRequest {
    Target aim;
    std::int32_t index = 0;
    double value = 0.0;
    std::int32_t component = 0;  // a component fraction target only
};

// A: precipitation of a mixture phase (VAL < 0) or formation of any phase (VAL >= 0).
bool phase_target(std::string_view option, std::int32_t indexp, double val, TargetRequest* target, std::int32_t* info)
{
    // A NaN has no sign to choose between the two targets.
    if (val != val) {
        refuse_option(201, option, info);
        return false;
    }
    const std::int32_t p = target_phase(indexp, info);
    if (p == 0) return false;
    target->index = p;
    // Zero counts as formation, so only a strictly negative VAL asks for precipitation.
    if (val >= 0.0) {
        target->aim = {.kind = TargetKind::formation};
        target->value = val;
        return true;
    }
    if (!is_mixture_phase(p)) {
        report_error(402, " ", 1, indexp, info);
        return false;
    }
    target->aim = {.kind = TargetKind::precipitation};
    // Only the sign of VAL matters for precipitation; -1 and -500 both store 0.
    target->value = 0.0;
    return true;
}

// CP, H, S, G, V of the system (INDEXP <= 0) or of one phase, in the user's energy or volume unit.
bool property_target(std::int32_t k, std::int32_t indexp, double val, TargetRequest* target, std::int32_t* info)
{
    // Maps the keywords onto property numbers from 1: CP is 8 - 8 + 1 = 1 and V is 12 - 8 + 1 = 5.
    // The order of the keywords therefore has to match the order property_unit expects.
    const std::int32_t property = k - kHeatCapacity + 1;
    target->aim = {.kind = TargetKind::system_property, .property = property};
    if (indexp > 0) {
        const std::int32_t p = target_phase(indexp, info);
        if (p == 0) return false;
        target->aim = {.kind = TargetKind::phase_property, .property = property, .phase = p};
    }
    // The index stays 0 even for a phase property, because the phase number travels inside the
    // aim.
    target->index = 0;
    target->value = val * user_to_internal(property_unit(property));
    return true;
}

// AT, XT: relative activity or mole fraction of one phase constituent.
bool constituent_target(std::int32_t k, std::string_view option, std::int32_t indexp, std::int32_t indexc,
                        double val, TargetRequest* target, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return false;
    if (is_mixture_phase(p)) {
        // The sum is formed in 64 bits so that a very large INDEXC cannot overflow before the
        // range check. With an offset of 10, INDEXC 3 gives constituent 13, accepted only if it
        // lies within this phase's range.
        const std::int64_t j = static_cast<std::int64_t>(phase_table.constituent_offset[p]) + indexc;
        if (j < phase_table.first_constituent[p] || j > phase_table.last_constituent[p]) {
            report_error(403, " ", 1, indexc, info);
            return false;
        }
        target->index = static_cast<std::int32_t>(j);
    } else {
        // A pure phase has a single constituent, so its mole fraction cannot be a target. Its
        // activity can, and INDEXC then plays no part in choosing the constituent.
        if (k == kMoleFractionOfConstituent) {
            report_error(402, " ", 1, indexp, info);
            return false;
        }
        target->index = phase_table.pure_phase_constituent[p];
    }
    if (is_mixture_phase(p) && model_kind(p).is_plain(ModelFamily::subs)) {
        // The message insert is two characters of the option followed by the 23 of the suffix,
        // exactly 25. A longer suffix needs a larger array, or the copy runs past its end.
        char insert[25];
        std::fill(std::begin(insert), std::end(insert), ' ');
        std::copy_n(option.data(), std::min<std::size_t>(option.size(), 2), insert);
        constexpr std::string_view kSuffix = " for a SUBS constituent";
        std::copy(kSuffix.begin(), kSuffix.end(), insert + 2);
        report_error(203, {insert, sizeof insert}, static_cast<std::int32_t>(sizeof insert), 0, info);
        return false;
    }
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // values.
    if (!(val > 0.0)) {
        refuse_option(201, option, info);
        return false;
    }
    target->aim = {.kind = k == kActivityOfConstituent ? TargetKind::relative_activity : TargetKind::mole_fraction};
    target->value = val;
    // A gas constituent's activity target is the fugacity that AC reports, in the user pressure
    // unit: a value read back and set as a target returns the state it was read at.
    if (k == kActivityOfConstituent && is_gas_constituent(default_model_records(), target->index)) {
        target->value = val * user_to_internal(UnitKind::pressure);
    }
    return true;
}

// XPT: mole fraction of system component INDEXC in mixture phase INDEXP.
bool component_fraction_target(std::string_view option, std::int32_t indexp, std::int32_t indexc, double val,
                               TargetRequest* target, std::int32_t* info)
{
    std::int32_t p = 0;
    std::int32_t slot = 0;
    // Constituent 1 is passed only to validate the phase; the slot it yields is not used
    // afterwards.
    if (!check_phase_constituent_index(indexp, 1, &p, &slot, info)) return false;
    if (!is_mixture_phase(p)) {
        report_error(402, " ", 1, indexp, info);
        return false;
    }
    if (check_component_index(indexc, info) == 0) return false;
    if (!(val > 0.0)) {
        refuse_option(201, option, info);
        return false;
    }
    target->aim = {.kind = TargetKind::component_fraction};
    target->index = p;
    target->value = val;
    // The component has no place in the aim or the index, so it is carried separately until
    // set_condition stores it in name_work_buffer.
    target->component = indexc;
    return true;
}

// IA, MU, AC through TQSETC: a condition of stream 1 on a constituent or system component.
bool set_constituent_condition(std::int32_t k, std::string_view option, std::int32_t indexp, std::int32_t indexc,
                               double val, std::int32_t* numcon, std::int32_t* info)
{
    // A positive pressure in slot 1 means stream 1 has been defined as a stream of its own, and
    // global conditions would write into that same stream.
    if (stream_table.stream_pressure[1] > 0.0) {
        refuse_option(504, option, info);
        return false;
    }
    std::int32_t slot = 0;
    if (!check_condition_slot(kSlotComponentOrConstituent, indexp, indexc, &slot, info)) return false;
    // Slots from first_component_slot upward are system components, which accept an incoming
    // amount but neither a potential nor an activity.
    if (k != kIncomingAmount && slot >= system_counts.first_component_slot) {
        refuse_option(502, option, info);
        return false;
    }
    // A relative activity of 0 or below has no logarithm; refused like the other bad targets.
    if (k == kActivity && !(val > 0.0)) {
        refuse_option(201, option, info);
        return false;
    }
    std::int32_t position = 0;
    const ConditionKind kind = k == kIncomingAmount ? ConditionKind::amount : (k == kPotential ? ConditionKind::potential : ConditionKind::activity);
    // Registration comes before the changes to stream and input mode, so a full list leaves those
    // settings as they were.
    if (!register_condition(slot, kGlobalStream, kind, &position, info)) return false;
    // Amounts are stored in mol: with a factor of 50, a VAL of 100 is kept as 2. Potentials and
    // activities are stored exactly as given.
    condition_list.value[position] = k == kIncomingAmount ? val / unit_settings.amount_factors[slot] : val;
    stream_table.current_stream = kGlobalStream;
    calculation_control.input_mode = InputMode{InputSource::global_conditions};
    stream_table.stream_count = 1;
    *numcon = slot;
    return true;
}

// The body of TQSETC after the frame.
bool set_global_condition(const char* option, std::int64_t option_len, std::int32_t indexp, std::int32_t indexc,
                          double val, std::int32_t* numcon, std::int32_t* info)
{
    // Global conditions and stream amounts cannot be mixed. The test also needs a non-empty list,
    // so removing all conditions opens the way to global input again.
    if (condition_list.condition_count != 0 && calculation_control.input_mode.is(InputSource::stream_amounts)) {
        report_error(501, " ", 1, 0, info);
        return false;
    }
    const std::int32_t k = match_option(4, option, option_len, info);
    if (k == 0) return false;
    const std::string_view text = field_view(option, option_len);
    // This branch returns the slot as the condition number, which TQREMC later searches for. The
    // other keywords return the common system number, as they occupy no list entry.
    if (k >= kIncomingAmount && k <= kActivity)
        return set_constituent_condition(k, text, indexp, indexc, val, numcon, info);
    if (!set_condition(k, text, indexp, indexc, val, info)) return false;
    *numcon = kSystemConditionNumber;
    return true;
}

// Moves the last condition into `position` and shortens the list.
void remove_condition_at(std::int32_t position)
{
    // Order is not preserved: with four entries, removing position 2 moves entry 4 there and
    // leaves three. A position held for the last entry is stale afterwards.
    auto& list = condition_list;
    const std::int32_t last = list.condition_count;
    if (position != last) {
        list.slot[position] = list.slot[last];
        list.kind[position] = list.kind[last];
        list.value[position] = list.value[last];
        list.start_value[position] = list.start_value[last];
        list.end_value[position] = list.end_value[last];
        list.target_interval[position] = list.target_interval[last];
        list.mapping_interval[position] = list.mapping_interval[last];
        stream_table.condition_stream[position] = stream_table.condition_stream[last];
        // The amount the last calculation applied stays with its condition.
        stream_table.incoming_amount[position] = stream_table.incoming_amount[last];
    }
    list.condition_count = last - 1;
}

void remove_condition(std::int32_t numcon, std::int32_t* info)
{
    // The count is capped at the capacity so the search cannot index past the arrays.
    const std::int32_t count = std::min(condition_list.condition_count, kMaxConditions);
    for (std::int32_t i = 1; i <= count; ++i) {
        // Matching is by slot alone, whatever the stream, and the search ends with the first entry
        // found.
        if (condition_list.slot[i] != numcon) continue;
        remove_condition_at(i);
        return;
    }
    report_error(404, " ", 1, numcon, info);
}

}  // namespace

// Gives other source files access to the file-local removal. The position must lie between 1 and
// condition_count, since it is not checked here.
void remove_condition_entry(std::int32_t position) { remove_condition_at(position); }

bool set_condition(std::int32_t k, std::string_view option, std::int32_t indexp, std::int32_t indexc, double val,
                   std::int32_t* info)
{
    auto& control = calculation_control;
    if (k >= kPressure && k <= kTemperature) {
        // A fixed pressure, volume or temperature cancels the mapping settings: the ratio returns
        // to 1 and the temperature difference to 0.
        mapping_settings.mapping_ratio = 1.0;
        mapping_settings.mapping_temperature_difference = 0.0;
        if (k == kPressure) {
            control.pressure = val * user_to_internal(UnitKind::pressure);
            // Pressure and volume replace each other. Setting a pressure clears the volume to 0,
            // while setting a volume puts the pressure back to 1.
            control.volume = 0.0;
        } else if (k == kVolume) {
            control.volume = val * user_to_internal(UnitKind::volume);
            control.pressure = 1.0;
        } else {
            control.temperature = convert_temperature(val, TemperatureConversion::to_kelvin);
        }
        return true;
    }

    TargetRequest target;
    bool accepted = false;
    if (k == kActivityTarget) {
        accepted = phase_target(option, indexp, val, &target, info);
    } else if (k >= kHeatCapacity && k <= kPropertyLast) {
        // Keywords 8 to 12 accept a system-wide request, so unlike the constituent targets below
        // they do not require a nonzero INDEXC.
        accepted = property_target(k, indexp, val, &target, info);
    } else if (indexc != 0 && (k == kActivityOfConstituent || k == kMoleFractionOfConstituent)) {
        accepted = constituent_target(k, option, indexp, indexc, val, &target, info);
    } else if (indexc != 0 && k == kComponentFraction) {
        accepted = component_fraction_target(option, indexp, indexc, val, &target, info);
    } else {
        // Result-only keywords (CPM to PH, XC, DY to MM) and the targets without a constituent.
        refuse_option(201, option, info);
    }
    if (!accepted) return false;

    // There is one target at a time, and a newly accepted one overwrites the previous.
    control.target = target.aim;
    control.target_index = target.index;
    control.target_value = target.value;
    if (target.aim.is(TargetKind::component_fraction)) name_work_buffer.target_component = target.component;
    return true;
}

bool check_condition_slot(SlotMode mode, std::int32_t indexp, std::int32_t indexc, std::int32_t* slot,
                          std::int32_t* info)
{
    // With a constituent-only mode this branch is skipped, so an INDEXP of 0 or below goes to the
    // phase check instead of selecting a system component.
    if (mode != kSlotConstituentOnly && indexp <= 0) {
        const std::int32_t s = check_component_index(indexc, info);
        if (s == 0) return false;
        *slot = s;
        return true;
    }
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return false;
    // The reader marks a constituent that takes no incoming amount by "1" before its listing name.
    const auto& listing = species_table.full_name[j];
    if (listing[1] == '1') {
        // The marker is blanked in a copy, because the table entry must keep it for later checks.
        FixedText<kFullNameWidth> insert = listing;
        insert[1] = ' ';
        const std::int32_t length = std::clamp(species_table.full_name_length[j], 1, kFullNameWidth);
        report_error(514, insert.view(), length, 0, info);
        return false;
    }
    *slot = j;
    return true;
}

// Keeps at most one entry per pair of slot and stream. Registering the pair again reuses its
// position and replaces its kind, for example an amount by an activity. The value is not set here;
// the caller writes it at the returned position.
bool register_condition(std::int32_t slot, std::int32_t stream, ConditionKind kind, std::int32_t* position,
                        std::int32_t* info)
{
    auto& list = condition_list;
    const std::int32_t count = std::min(list.condition_count, kMaxConditions);
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (list.slot[i] == slot && stream_table.condition_stream[i] == stream) {
            found = i;
            break;
        }
    }
    if (found == 0) {
        // The capacity matters only for a new pair, so an existing condition can still be changed
        // when the list is full.
        if (count >= kMaxConditions) {
            report_error(405, " ", 1, kMaxConditions, info);
            return false;
        }
        found = count + 1;
        list.condition_count = found;
        list.slot[found] = slot;
    }
    // Resets the start value and both intervals, so a reused entry does not carry an earlier
    // variation into the new condition.
    list.start_value[found] = 0.0;
    list.mapping_interval[found] = 0.0;
    list.target_interval[found] = 0.0;
    list.kind[found] = kind;
    stream_table.condition_stream[found] = stream;
    *position = found;
    return true;
}

bool check_stream_condition(SlotMode mode, std::int32_t indexp, std::int32_t indexc, ConditionKind kind, std::int32_t* slot,
                            std::int32_t* position, std::int32_t* info)
{
    std::int32_t s = 0;
    if (!check_condition_slot(mode, indexp, indexc, &s, info)) return false;
    if (!register_condition(s, stream_table.current_stream, kind, position, info)) return false;
    *slot = s;
    return true;
}

bool check_varied_condition(std::int32_t indexp, std::int32_t indexc, ConditionKind kind, std::int32_t* slot,
                            std::int32_t* position, std::int32_t* info)
{
    // Without any input so far, a varied condition opens global input itself; otherwise it joins
    // the current stream.
    const bool first = calculation_control.input_mode.is(InputSource::none);
    const std::int32_t stream = stream_table.current_stream;
    // Must precede the check, which registers the condition under current_stream. The saved number
    // is put back if the check fails.
    if (first) stream_table.current_stream = kGlobalStream;
    if (!check_stream_condition(kSlotConstituentOnly, indexp, indexc, kind, slot, position, info)) {
        stream_table.current_stream = stream;
        return false;
    }
    if (first) {
        calculation_control.input_mode = InputMode{InputSource::global_conditions};
        stream_table.stream_count = 1;
    }
    return true;
}

}  // namespace qv

extern "C" QV_API void TQSETC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              const double* VAL, int32_t* NUMCON, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSETC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    std::int32_t numcon = 0;
    // NUMCON is written only on success, so after an error the caller's variable keeps its old
    // content.
    if (set_global_condition(OPTION, OPTION_len, *INDEXP, *INDEXC, *VAL, &numcon, INFO)) *NUMCON = numcon;
}

// The sign of NUMCON selects the action: a positive number other than the system number removes
// one list entry, while zero and negative numbers clear without passing enter_routine.
extern "C" QV_API void TQREMC(const int32_t* NUMCON, int32_t* INFO)
{
    using namespace qv;
    const std::int32_t numcon = *NUMCON;
    // 54 and the numbers that clear everything need neither a routine name nor TQINI.
    if (numcon == kSystemConditionNumber) {
        *INFO = 0;
        // The system number stands for no list entry, so there is nothing to remove and the call
        // succeeds.
        return;
    }
    if (numcon <= 0) {
        // Resetting the count is enough to empty the list, since the searches here stop at
        // condition_count.
        condition_list.condition_count = 0;
        // Any negative number but kRemoveTargetNumber resets every default.
        if (numcon < 0) reset_interface_defaults(numcon == kRemoveTargetNumber ? kResetTargetOnly : kResetAll);
        *INFO = 0;
        return;
    }
    if (!enter_routine("TQREMC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    remove_condition(numcon, INFO);
}
