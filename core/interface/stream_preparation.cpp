// Extensive properties of the input streams, each at its own temperature and pressure.
#include "interface/stream_preparation.hpp"

#include <algorithm>
#include <initializer_list>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "interface/calculation_driver.hpp"
#include "interface/interface_work.hpp"
#include "interface/keywords.hpp"
#include "interface/property_scratch.hpp"
#include "messages/error_reporter.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "properties/partial_properties.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/results/evaluate_given_phase_composition.hpp"
#include "solver/results/partial_property.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {
namespace {

constexpr int kStreamPropertyTable = 8;

// The property range and the totals of one evaluation.
struct Evaluation {
    StreamEvaluation mode = kIncomingStreams;
    int first_property = 1;
    int last_property = kPropertyCount;
    OneBased<double, kPropertyCount> total;
    std::int32_t first_error = 0;  // the first failure met; later ones are not reported
    bool inner_run = false;        // an inner equilibrium replaced the results
};

void add_molar(Evaluation& e, int k, double molar_over_rt, double amount)
{
    e.total[k] += molar_over_rt * amount * calculation_control.rt;
}

// Sets the state of stream s: pressure, temperature, RT, and those of the evaluation.
void enter_stream_state(int s)
{
    CalculationControl& c = calculation_control;
    c.pressure = stream_table.stream_pressure[s];
    c.temperature = stream_table.stream_temperature[s];
    c.rt = evaluation_state.gas_constant * c.temperature;
    evaluation_state.evaluation_pressure = c.pressure;
    evaluation_state.evaluation_temperature = c.temperature;
}

bool is_mixture_constituent(int j) { return j >= 1 && j <= system_counts.mixture_constituent_count; }

bool is_pure_constituent(int j)
{
    return j >= system_counts.first_condensed_constituent && j <= system_counts.species_count;
}

// The mixture phases that a quadruplet phase's inner equilibrium may split into: its copies.
int partner(int p, int entry)
{
    if (p < 1 || p > kMaxMixturePhases) return 0;
    const int q = phase_copy_table.copy_list(p, entry);
    return q >= 1 && q <= system_counts.mixture_phase_count && q != p ? q : 0;
}

bool in_phase(int j, int p) { return p >= 1 && j >= phase_table.first_constituent[p] && j <= phase_table.last_constituent[p]; }

// The equilibrium of stream s's constituents of quadruplet phase p alone: the composition of such
// a phase at given amounts is an equilibrium of its own.
void evaluate_quadruplet_phase(Evaluation& e, int s, int p, const ConditionList& kept)
{
    CalculationControl& c = calculation_control;
    InnerBackup& b = inner_backup;
    // The inner equilibrium is a whole calculation: it replaces the results and the system totals,
    // of which a query of one stream gives the totals back, so they are set aside before the first.
    if (!e.inner_run) {
        b.equilibrium_totals = system_totals.equilibrium;
        b.reported_totals = system_totals.reported;
    }
    const int p1 = partner(p, 1);
    const int p2 = partner(p, 2) != p1 ? partner(p, 2) : 0;
    b.conditions = condition_list;
    b.shown_slot = constituent_view.shown_slot;
    b.target = c.target;
    b.target_variable = c.target_variable;
    b.target_index = c.target_index;
    b.target_value = c.target_value;
    b.target_parameter = c.target_parameter;
    b.volume = c.volume;

    ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        list.value[i] = kept.value[i];
        if (stream_table.condition_stream[i] != s || list.kind[i] != ConditionKind::amount || !in_phase(list.slot[i], p)) {
            list.value[i] = 0.0;
        }
    }
    for (int j = 1; j <= system_counts.species_count; ++j) {
        constituent_view.left_out[j] = !in_phase(j, p) && !in_phase(j, p1) && !in_phase(j, p2);
    }
    if (e.mode == kIncomingStreams) {
        for (int k = 1; k <= kPropertyCount; ++k) system_totals.incoming[k] = 0.0;
    }
    c.volume = 0.0;  // at the stream's pressure, whatever the main calculation is given
    const double vals[2] = {0.0, 0.0};
    std::int32_t inner_info = 0;
    run_equilibrium(kRunCalculate, " ", 1, 0, 0, vals, &inner_info);
    e.inner_run = true;
    interface_state.result_state = ResultState::none_valid;
    if (inner_info != 0) {
        e.first_error = inner_info;
    } else {
        for (int k = e.first_property; k <= e.last_property; ++k) {
            for (const int q : {p, p1, p2}) {
                if (q == 0) continue;
                add_molar(e, k, partial_properties.phase_molar_property(q, k), reported_results.phase_amount[q]);
            }
        }
    }

    condition_list = b.conditions;
    constituent_view.left_out.fill(false);
    constituent_view.shown_slot = b.shown_slot;
    c.target = b.target;
    c.target_variable = b.target_variable;
    c.target_index = b.target_index;
    c.target_value = b.target_value;
    c.target_parameter = b.target_parameter;
    c.volume = b.volume;
}

// Adds the properties of stream s to the totals. The given amounts and their properties are
// evaluated in the scope's scratch; only an inner equilibrium writes the solver's records.
void evaluate_stream(Evaluation& e, const PropertyScope& scope, int s, const ConditionList& kept)
{
    const SystemCounts& counts = system_counts;
    EquilibriumResults& r = scope.results;
    PartialProperties& pp = scope.rec.partial_properties;
    enter_stream_state(s);
    const bool mixtures = counts.mixture_constituent_count > 0;
    if (mixtures) {
        // The given amounts of a phase go in as mole numbers and the phase amount.
        for (int j = 1; j <= counts.mixture_constituent_count; ++j) r.mole_fraction[j] = 0.0;
        for (int p = 1; p <= counts.mixture_phase_count; ++p) r.phase_driving_force[p] = 0.0;
    }
    for (int i = 1; i <= kept.condition_count; ++i) {
        if (stream_table.condition_stream[i] != s || kept.kind[i] != ConditionKind::amount) continue;
        const double amount = kept.value[i];
        if (!(amount > 0.0)) continue;
        const int j = kept.slot[i];
        if (is_mixture_constituent(j)) {
            r.mole_fraction[j] += amount;
            r.phase_driving_force[phase_group_data.constituent_phase[j]] += amount;
        } else if (is_pure_constituent(j)) {
            if (compute_partial_properties(scope, PropertyList::all, j, j, CompositionMode::standard_state) != ModelStatus::ok) {
                continue;
            }
            for (int k = e.first_property; k <= e.last_property; ++k) add_molar(e, k, partial_property(pp, k, j), amount);
        }
    }
    if (!mixtures) return;
    for (int p = counts.first_phase; p <= counts.mixture_phase_count; ++p) {
        if (!(r.phase_driving_force[p] > 0.0) || phase_attributes.quadruplet_phase[p]) continue;
        if (!solution_model_built(default_model_records(), p)) {
            if (e.first_error == 0) refuse_unbuilt_model(p, &e.first_error);
            continue;
        }
        evaluate_given_phase_composition(scope, p);
        // The entry now holds the amount in the phase's own units, those of its molar values.
        const double amount = r.phase_driving_force[p];
        for (int k = e.first_property; k <= e.last_property; ++k) {
            add_molar(e, k, pp.phase_molar_property(p, k), amount);
        }
    }
    for (int p = counts.first_phase; p <= counts.mixture_phase_count; ++p) {
        if (!(r.phase_driving_force[p] > 0.0) || !phase_attributes.quadruplet_phase[p]) continue;
        // After a failure no further inner equilibrium runs: its message stays the one reported.
        if (e.first_error != 0) continue;
        evaluate_quadruplet_phase(e, s, p, kept);
        enter_stream_state(s);
    }
}

}  // namespace

std::int32_t find_stream(std::string_view name)
{
    StreamName wanted;
    wanted.assign(name);
    const int count = std::min(stream_table.stream_count, kMaxStreams);
    for (int s = 1; s <= count; ++s) {
        if (stream_table.stream_name[s] == wanted) return s;
    }
    return 0;
}

void refuse_unknown_stream(std::string_view name, std::int32_t* info)
{
    std::string_view word = name.substr(0, std::min<std::size_t>(name.size(), kStreamNameWidth));
    word = word.substr(0, word.find(' ', 1));
    if (word.empty()) word = " ";
    report_error(202, word, static_cast<std::int32_t>(word.size()), 0, info);
}

void prepare_streams(StreamEvaluation mode, std::string_view name, std::string_view option, double* value,
                     std::int32_t* info)
{
    *info = 0;
    Evaluation e;
    e.mode = mode;
    int first_stream = 1;
    int last_stream = std::min(stream_table.stream_count, kMaxStreams);
    if (mode == kOneStream) {
        const std::int32_t s = find_stream(name);
        if (s == 0) return refuse_unknown_stream(name, info);
        const std::int32_t k = match_keyword(kStreamPropertyTable, option, info);
        if (*info != 0) return;
        e.first_property = e.last_property = k;
        first_stream = last_stream = s;
    } else {
        if (!calculation_options.stream_properties || calculation_control.input_mode.is(InputSource::global_conditions)) return;
    }
    ConditionList& list = condition_list;
    if (list.condition_count == 0) {
        if (value != nullptr) *value = 0.0;
        return;
    }

    CalculationControl& c = calculation_control;
    const double pressure = c.pressure;
    const double rt = c.rt;
    const double temperature = c.temperature;
    const double evaluation_pressure = evaluation_state.evaluation_pressure;
    const double evaluation_temperature = evaluation_state.evaluation_temperature;
    const DataStage data_stage = interface_state.data_stage;
    kept_conditions = list;
    PropertyScratch& scratch = property_scratch;
    take_solver_inputs(scratch);
    const ScratchEvaluation evaluation(scratch, evaluation_state, c.temperature, c.pressure, c.rt);

    const int positions = std::min(list.condition_count, kMaxStreamConstituents);
    for (int i = 1; i <= positions; ++i) {
        const int s = stream_table.condition_stream[i];
        const bool known = s >= 1 && s <= kMaxStreams;
        system_totals.stream_values(i, 1) = known ? stream_table.stream_temperature[s] : 0.0;
        system_totals.stream_values(i, 2) = known ? stream_table.stream_pressure[s] : 0.0;
    }
    for (int s = first_stream; s <= last_stream; ++s) {
        // A stream defined before its pressure and temperature were checked has none to use.
        if (!(stream_table.stream_pressure[s] > 0.0) || !(stream_table.stream_temperature[s] > 0.0)) continue;
        evaluate_stream(e, evaluation.scope(), s, kept_conditions);
    }

    if (e.inner_run) {
        // The inner equilibria replaced the results; none of them is the last calculation's.
        interface_state.result_state = ResultState::none_valid;
        interface_state.inner_state_left = true;
        interface_state.data_stage = data_stage;
    }
    if (mode == kOneStream) {
        if (e.inner_run) {
            system_totals.equilibrium = inner_backup.equilibrium_totals;
            system_totals.reported = inner_backup.reported_totals;
        }
        if (e.first_error == 0) *value = e.total[e.first_property] * internal_to_user(property_unit(e.first_property));
    } else if (e.first_error == 0) {
        for (int k = 1; k <= kPropertyCount; ++k) system_totals.incoming[k] = e.total[k];
    } else {
        // Refused like any input the driver refuses: the last results are no longer current.
        interface_state.result_state = ResultState::none_valid;
    }
    c.pressure = pressure;
    c.rt = rt;
    c.temperature = temperature;
    evaluation_state.evaluation_pressure = evaluation_pressure;
    evaluation_state.evaluation_temperature = evaluation_temperature;
    *info = e.first_error;
}

}  // namespace qv
