// TQCE and TQCEN: the calculation option, the input checks, the solver and its outcome.
#include "data/constituent_view.hpp"
#include "data/model_names.hpp"
#include "interface/calculation_driver.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "listings/listing_work.hpp"
#include "listings/result_table.hpp"
#include "interface/stream_preparation.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "setup/unit_settings.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "properties/fluid_eos.hpp"
#include "platform/file_units.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "solver/shared/assemblage_state.hpp"
#include "solver/calculate_equilibrium.hpp"
#include "solver/assemblage/clear_phase_amounts.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {

namespace {

// Keyword positions of table 5.
enum CalculationOption : std::int32_t {
    kPressureTarget = 1,
    kVolumeTarget = 2,
    kTemperatureTarget = 3,
    kAmountTarget = 5,
    kPotentialTarget = 6,
    kAmountVaried = 8,
    kPotentialVaried = 9,
    kPlain = 10,
};
constexpr int kCalculationOptions = 5;

// Keyword positions of table 6 (phase maps).
enum MappingOption : std::int32_t {
    kPressureMap = 1,
    kVolumeMap = 2,
    kTemperatureMap = 3,
    kAmountMap = 5,
    kPotentialMap = 6,
    kAmountMapVaried = 8,
    kPotentialMapVaried = 9,
    kContinueFirst = 11,  // PN, VN, TN, IAN, MUN
};
constexpr int kMappingOptions = 6;

// Target kinds a map leaves behind.

void refuse(std::int32_t number, std::int32_t* info) { report_error(number, " ", 1, 0, info); }

// Runs the solver and turns its code into the outcome of the call.
void finish_run(RunMode mode, std::int32_t* info);

// IAF, MUF, IA0, MU0 of a map: the mapped condition, registered under the current stream.
bool register_mapped_condition(int k, std::int32_t indexp, std::int32_t indexc, const double* vals, std::int32_t* info)
{
    const bool amount = k == kAmountMap || k == kAmountMapVaried;
    if (amount && vals[1] < 0.0) {
        refuse(507, info);
        return false;
    }
    std::int32_t slot = 0;
    std::int32_t position = 0;
    if (!check_varied_condition(indexp, indexc, amount ? ConditionKind::amount : ConditionKind::potential, &slot, &position, info)) {
        return false;
    }
    const double factor = amount ? unit_settings.amount_factors[slot] : 1.0;
    condition_list.value[position] = vals[0] / factor;
    condition_list.end_value[position] = vals[1] / factor;
    condition_list.mapping_interval[position] = (vals[1] - vals[0]) / factor;
    return true;
}

// The map modes: stores the mapping variable and its ends. Returns
// false when the call ends here (a refusal, or IA0 and MU0, which only register and leave INFO 0).
bool read_mapping_option(int k, std::int32_t indexp, std::int32_t indexc, const double* vals, std::int32_t* info)
{
    CalculationControl& control = calculation_control;
    MappingSettings& map = mapping_settings;
    if (k >= kContinueFirst) return true;
    // Ends that are no numbers bound nothing: the search would walk its limits for nothing.
    if (!accept_finite(vals[0], info) || !accept_finite(vals[1], info)) return false;
    if (vals[0] == vals[1]) {
        refuse(506, info);
        return false;
    }
    map.mapping_ratio = 1.0;
    map.mapping_temperature_difference = 0.0;
    switch (k) {
    case kPressureMap: {
        if (!(vals[1] > 0.0)) {
            refuse(507, info);
            return false;
        }
        const double start = vals[0] * user_to_internal(UnitKind::pressure);
        const double end = vals[1] * user_to_internal(UnitKind::pressure);
        map.mapping_start = start;
        map.mapping_end = end;
        map.mapping_ratio = end / start;
        control.pressure = start;
        control.volume = 0.0;
        break;
    }
    case kVolumeMap:
        if (!(vals[1] > 0.0)) {
            refuse(507, info);
            return false;
        }
        map.mapping_start = vals[0] * user_to_internal(UnitKind::volume);
        map.mapping_end = vals[1] * user_to_internal(UnitKind::volume);
        control.volume = map.mapping_start;
        control.pressure = 1.0;
        break;
    case kTemperatureMap: {
        const double start = convert_temperature(vals[0], TemperatureConversion::to_kelvin);
        const double end = convert_temperature(vals[1], TemperatureConversion::to_kelvin);
        if (!(end > 0.0)) {
            refuse(507, info);
            return false;
        }
        map.mapping_start_temperature = start;
        map.mapping_end_temperature = end;
        map.mapping_temperature_difference = end - start;
        control.temperature = start;
        break;
    }
    default:
        if (!register_mapped_condition(k, indexp, indexc, vals, info)) return false;
        if (k == kAmountMapVaried || k == kPotentialMapVaried) return false;
        control.target_parameter = 0.5;
        break;
    }
    control.target = {.kind = TargetKind::map_end_points};
    control.target_variable = k <= kTemperatureMap ? static_cast<TargetVariable>(k) : TargetVariable::amounts;
    // A map starts afresh, whatever the previous calculation left: neither its failure code nor
    // the phase or constituent of a target set before may reach the map's equilibria.
    control.calculation_code = kCalcDone;
    control.target_index = 0;
    control.target_value = 0.0;
    return true;
}

// Error 203 naming what this build cannot calculate.
void refuse_not_built(std::string_view what, std::int32_t* info)
{
    report_error(203, what, static_cast<std::int32_t>(what.size()), 0, info);
}

// IA, MU, IA0, MU0: the varied condition, registered under the current stream.
bool register_varied_condition(int k, std::int32_t indexp, std::int32_t indexc, const double* vals, std::int32_t* info)
{
    if (vals[0] == vals[1]) {
        refuse(506, info);
        return false;
    }
    const bool amount = k == kAmountTarget || k == kAmountVaried;
    if (amount && vals[1] < 0.0) {
        refuse(507, info);
        return false;
    }
    std::int32_t slot = 0;
    std::int32_t position = 0;
    if (!check_varied_condition(indexp, indexc, amount ? ConditionKind::amount : ConditionKind::potential, &slot, &position, info)) {
        return false;
    }
    const double factor = amount ? unit_settings.amount_factors[slot] : 1.0;
    condition_list.value[position] = 0.0;
    condition_list.start_value[position] = vals[0] / factor;
    condition_list.target_interval[position] = (vals[1] - vals[0]) / factor;
    return true;
}

// The first mixture phase whose model family this build lacks, with a constituent that may
// take part; 0 when every phase can be evaluated.
int unbuilt_phase()
{
    const SystemCounts& c = system_counts;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        bool used = false;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            const char s = shown_status(j);
            used = used || (s != '#' && s != '?');
        }
        if (used && !solution_model_built(default_model_records(), p)) return p;
    }
    return 0;
}

// Whether the potential conditions are those the last equilibrium gave rows of their own, in the
// same order: a continuation keeps those rows as they stand.
bool potential_rows_kept()
{
    const ConditionList& list = condition_list;
    const int rows = calculation_control.potential_condition_count;
    int k = 0;
    for (int i = 1; i <= list.condition_count; ++i) {
        if (gives_amount(list.kind[i])) continue;
        ++k;
        if (k > rows || k > kMaxComponents || assemblage_state.basis_species[k] != list.slot[i]) return false;
    }
    return k == rows;
}

bool check_input(int k, std::int32_t* info)
{
    const SystemCounts& c = system_counts;
    ConditionList& list = condition_list;
    if (!(calculation_control.pressure > 0.0)) {
        refuse(509, info);
        return false;
    }
    if (!(calculation_control.temperature > 0.0)) {
        refuse(510, info);
        return false;
    }
    // A given total volume fixes the pressure in its place; 0 means the pressure is given.
    const double volume = calculation_control.volume;
    if (volume != 0.0 && !(volume > 0.0 && std::isfinite(volume))) {
        refuse(509, info);
        return false;
    }
    // The N options of a map continue with the input of its first call.
    if (k >= kContinueFirst) return true;
    if (list.condition_count == 0) {
        refuse(508, info);
        return false;
    }
    bool amount = false;
    for (int i = 1; i <= list.condition_count; ++i) amount = amount || gives_amount(list.kind[i]);
    if (!amount) {
        refuse(513, info);
        return false;
    }
    if (c.mixture_constituent_count > 0) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            std::int32_t phase = p;
            count_entered_sublattice_constituents(phase);
            if (phase == 0) {
                report_error(310, phase_table.phase_name[p].view(), phase_table.phase_name_length[p], 0, info);
                return false;
            }
        }
    }
    if (k == kPlain) {
        for (int i = 1; i <= list.condition_count; ++i) {
            if (list.target_interval[i] == 0.0) continue;
            list.value[i] = list.start_value[i];
            list.start_value[i] = 0.0;
            list.target_interval[i] = 0.0;
        }
    }
    for (int i = 1; i <= c.last_component_slot; ++i) stream_table.incoming_amount[i] = 0.0;
    if (const int p = unbuilt_phase(); p != 0) {
        refuse_unbuilt_model(p, info);
        return false;
    }
    return true;
}

}  // namespace

void refuse_unbuilt_model(int p, std::int32_t* info)
{
    // The model name without its leading blank, as the user sees it.
    std::string_view model = phase_table.model_name[p].view().substr(1);
    while (!model.empty() && model.back() == ' ') model.remove_suffix(1);
    refuse_not_built(model, info);
}

void count_entered_sublattice_constituents(std::int32_t& phase)
{
    const int p = phase;
    const ModelKind& model = model_kind(p);
    if (model.is_plain(ModelFamily::quas) || model.is_plain(ModelFamily::subs) || !phase_attributes.sublattice_phase[p]) return;
    // Constituents of " GAYE " and " QSOL " phases stand for groups, not sublattice products.
    if (model.is_plain(ModelFamily::gaye) || model.is_plain(ModelFamily::qsol)) return;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_model_constituent[p];
    for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
        OneBased<int, kMaxSublatticeConstituents> counter{};
        int remembered = 0;
        for (int j = first; j <= last; ++j) {
            if (shown_status(j) != ' ') continue;
            const int index = sublattice_table.constituent_sublattice_index(j, s);
            if (index < 1 || index > kMaxSublatticeConstituents) continue;
            ++counter[index];
            remembered = index;
        }
        if (remembered == 0) continue;
        for (int i = 1; i <= kMaxSublatticeConstituents; ++i) {
            if (counter[i] >= 1 && counter[i] != counter[remembered]) {
                phase = 0;
                return;
            }
        }
    }
}

void run_equilibrium(RunMode mode, const char* option, std::int64_t option_len, std::int32_t indexp, std::int32_t indexc,
                     const double* vals, std::int32_t* info)
{
    InterfaceState& state = interface_state;
    CalculationControl& control = calculation_control;
    // IA0 and MU0 calculate nothing: the results stay exactly as valid as they were, never
    // revived after a data-file read, a refusal or a failed calculation.
    const ResultState results_before = state.result_state;
    state.result_state = ResultState::none_valid;
    *info = 0;
    if (mode.continues() && state.data_stage == DataStage::read) {
        refuse(516, info);
        return;
    }
    if (mode.maps()) {
        const int k = match_option(kMappingOptions, option, option_len, info);
        if (*info != 0) return;
        if (!read_mapping_option(k, indexp, indexc, vals, info)) {
            if (*info == 0) state.result_state = results_before;
            return;
        }
        // Without a map set up, a negative code is an unstable result's, not a map's to continue.
        const bool map_set_up = control.target.is(TargetKind::map_end_points) || control.target.is(TargetKind::boundary_search);
        if (k >= kContinueFirst && !map_set_up && control.calculation_code.calls_again()) control.calculation_code = kCalcDone;
        // Every F option is a blank calculation option for the input checks.
        if (!check_input(k >= kContinueFirst ? static_cast<int>(kContinueFirst) : static_cast<int>(kPlain), info)) return;
        finish_run(mode, info);
        return;
    }
    const int k = match_option(kCalculationOptions, option, option_len, info);
    if (*info != 0) return;
    // A calculation is never the next step of a map: neither an unfinished map nor the "unstable"
    // code of the last result may send it into the boundary search.
    if (control.calculation_code.calls_again()) control.calculation_code = kCalcDone;
    if (control.target.is_mapping()) control.target = {};
    mapping_settings.mapping_ratio = 1.0;
    mapping_settings.mapping_temperature_difference = 0.0;
    // A T, P or V option without a target is refused before its guess replaces the condition.
    if ((k == kPressureTarget || k == kVolumeTarget || k == kTemperatureTarget) && control.target.is(TargetKind::none)) {
        refuse(511, info);
        return;
    }
    switch (k) {
    case kPressureTarget:
        control.target_variable = TargetVariable::pressure;
        control.pressure = vals[0] * user_to_internal(UnitKind::pressure);
        control.volume = 0.0;
        break;
    case kVolumeTarget:
        control.target_variable = TargetVariable::volume;
        control.volume = vals[0] * user_to_internal(UnitKind::volume);
        control.pressure = 1.0;
        break;
    case kTemperatureTarget:
        control.target_variable = TargetVariable::temperature;
        control.temperature = convert_temperature(vals[0], TemperatureConversion::to_kelvin);
        break;
    case kAmountTarget:
    case kPotentialTarget:
    case kAmountVaried:
    case kPotentialVaried:
        if (!register_varied_condition(k, indexp, indexc, vals, info)) return;
        if (k == kAmountVaried || k == kPotentialVaried) {
            state.result_state = results_before;
            return;
        }
        control.target_variable = TargetVariable::amounts;
        control.target_parameter = 0.5;
        break;
    default:
        reset_interface_defaults(kResetTargetOnly);
        break;
    }
    if (k != kPlain) {
        if (control.target.is(TargetKind::none) && control.target_variable != TargetVariable::none) {
            refuse(511, info);
            return;
        }
    }
    if (!check_input(k, info)) return;
    // A failed calculation leaves no equilibrium to continue from, only what the failure left
    // behind (after a new data-file not even rows of this system), nor does a stream's inner
    // equilibrium (its phases alone); and the rows of the last equilibrium no longer fit once its
    // potential conditions changed, here by a varied MU included: the continuation starts afresh.
    if (mode.continues() && (control.calculation_code.failed() || state.inner_state_left || !potential_rows_kept())) {
        mode.kind = RunKind::calculate;
    }
    finish_run(mode, info);
}

namespace {

// Every value the results report is a number. Data or amounts at the edge of the double range
// (a coefficient of 1e308, an amount of 1e308 mol) can overflow into an infinite or undefined
// Gibbs energy, which is no equilibrium to report.
bool results_finite()
{
    const CalculationControl& control = calculation_control;
    if (!std::isfinite(control.pressure) || !std::isfinite(control.temperature)) {
        return false;
    }
    const EquilibriumResults& r = equilibrium_results;
    const auto& shown = reported_results;
    // Owed properties are tested when they are formed; the Gibbs energy of the state, the sum of
    // the amounts times their potentials, is known now.
    const bool owed = properties_deferred();
    if (owed) {
        double g = 0.0;
        for (int j = 1; j <= std::min(system_counts.species_count, kMaxSlots); ++j) {
            if (shown.species_amount[j] > 0.0) g += shown.species_amount[j] * (r.standard_potential[j] + shown.ln_activity[j]);
        }
        if (!std::isfinite(g * control.rt)) return false;
    } else {
        if (!std::isfinite(control.total_volume)) return false;
        for (int k = 1; k <= kPropertyCount; ++k) {
            if (!std::isfinite(system_totals.reported[k])) return false;
        }
    }
    for (int j = 1; j <= std::min(system_counts.species_count, kMaxSlots); ++j) {
        if (!std::isfinite(shown.species_amount[j]) || !std::isfinite(shown.mole_fraction[j]) ||
            !std::isfinite(shown.ln_activity[j])) {
            return false;
        }
    }
    // The potentials of the constituents the minimiser weighs, as the properties were formed from
    // them; the pairs and quadruplets derived from them report none, and an absent one may be
    // left undefined.
    const auto& mu = evaluated_potentials();
    for (int p = system_counts.first_phase; p <= std::min(last_phase_group(), kMaxGroups); ++p) {
        for (int j = phase_table.first_constituent[p]; j <= std::min(phase_table.last_gibbs_constituent[p], kMaxSlots); ++j) {
            if (!std::isfinite(mu[j])) return false;
        }
    }
    for (int p = 1; p <= std::min(system_counts.mixture_phase_count, kMaxMixturePhases); ++p) {
        if (!std::isfinite(shown.phase_amount[p]) || !std::isfinite(shown.phase_activity[p])) return false;
    }
    return true;
}

void finish_run(RunMode mode, std::int32_t* info)
{
    // A listing opens with a blank record once the input has passed its checks; a LIST unit that
    // cannot take it refuses the call before anything is calculated.
    if (mode.listed && write_record(io_settings.list_unit, " ") != IoResult::ok) {
        refuse(102, info);
        return;
    }
    InterfaceState& state = interface_state;
    CalculationControl& control = calculation_control;
    // Nothing the listings mark may outlive the calculation that set it.
    clear_listing_marks();
    fluid_eos_work.unsolved_iterations = 0;
    const CalculationOutcome outcome = calculate_equilibrium(mode);
    state.inner_state_left = false;
    // A state changed after its last solve or result step is reported as it now stands.
    if (!reported_results.from_result_step) take_reported_results();
    if (outcome.reported && mode.listed) write_result_table(io_settings.list_unit);
    complete_calculation(outcome);
    state.data_stage = DataStage::calculated;
    if (!control.calculation_code.failed() && !results_finite()) control.calculation_code = kCalcNotObtained;
    // Values of a fluid equation of state that was not solved are no equilibrium to report.
    if (!control.calculation_code.failed() && fluid_eos_work.unsolved_iterations > 0) {
        control.calculation_code = kCalcNotObtained;
    }
    const CalculationCode code = control.calculation_code;
    if (!code.failed()) {
        state.result_state = ResultState::valid;
        return;
    }
    drop_deferred_properties();
    if (system_counts.mixture_constituent_count > 0) {
        clear_phase_amounts();
        take_reported_results();
    }
    report_error(error_number(code), " ", 1, 0, info);
}

}  // namespace

void complete_owed_properties()
{
    // The outcome of the calculation was decided at the call, which forms them at once where
    // they could prove undefined (property_stencil_in_range); a value that is not a number all
    // the same is refused where it is read (610), and the result stands.
    complete_deferred_properties();
}

}  // namespace qv

extern "C" QV_API void TQCE(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                            const double* VALS, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCE", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    // Calculated anew or refused, the last results are gone either way.
    drop_deferred_properties();
    if (prepare_streams(kIncomingStreams, {}, {}, nullptr, INFO); *INFO != 0) return;
    // A caller's plain calculation forms its properties when they are first read; the streams'
    // own calculations above and the listed ones form them at once.
    result_work.property_cache.allowed = true;
    run_equilibrium(kRunCalculate, OPTION, OPTION_len, *INDEXP, *INDEXC, VALS, INFO);
    result_work.property_cache.allowed = false;
}

extern "C" QV_API void TQCEN(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                             const double* VALS, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCEN", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    drop_deferred_properties();
    if (prepare_streams(kIncomingStreams, {}, {}, nullptr, INFO); *INFO != 0) return;
    // A caller's plain calculation forms its properties when they are first read; the streams'
    // own calculations above and the listed ones form them at once.
    result_work.property_cache.allowed = true;
    run_equilibrium(kRunContinue, OPTION, OPTION_len, *INDEXP, *INDEXC, VALS, INFO);
    result_work.property_cache.allowed = false;
}

namespace {

void run_map_step(qv::RunMode mode, const char* name, const char* option, int64_t option_len, const int32_t* indexp,
                  const int32_t* indexc, const double* vals, int32_t* icont, int32_t* info)
{
    using namespace qv;
    if (enter_routine(name, StateNeed::data_read, info)) {
        prepare_streams(kIncomingStreams, {}, {}, nullptr, info);
        if (*info == 0) run_equilibrium(mode, option, option_len, *indexp, *indexc, vals, info);
    }
    // Set even when the call was refused: it then reflects the previous calculation.
    *icont = -calculation_control.calculation_code.number();
}

}  // namespace

extern "C" QV_API void TQMAP(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                             const double* VALS, int32_t* ICONT, int32_t* INFO)
{
    run_map_step(qv::kRunMap, "TQMAP", OPTION, OPTION_len, INDEXP, INDEXC, VALS, ICONT, INFO);
}

extern "C" QV_API void TQMAPL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              const double* VALS, int32_t* ICONT, int32_t* INFO)
{
    run_map_step(qv::kRunMapListed, "TQMAPL", OPTION, OPTION_len, INDEXP, INDEXC, VALS, ICONT, INFO);
}
