// The default core state, the record names bound to its parts, and the one reset.
#include "interface/core_state.hpp"

#include "data/utilities.hpp"
#include "models/model_records.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "platform/reset_in_place.hpp"

namespace qv {

// Holds the whole core state in one static object and gives the rest of the program named
// references into it, so code using a record name and code walking the object see the same memory.
// The model-record functions bundle parts of that state for the model code, once as a plain
// binding and once with property work and sites named separately for relaxation. The reset clears
// either the whole state or chosen parts. The names and both bundles stay tied to the default
// state, so resetting another CoreState leaves what they show unchanged.
CoreState default_core_state;

// A reference to a member of a static object is an address constant: these are bound before any
// code runs, whatever the order in which the objects are initialised.
constinit LoadedSystem& loaded_system = default_core_state.loaded;
// The partial resets leave the message records alone, so text held here outlives a calculation or
// condition reset; only a reset of everything clears it.
constinit MessageBuffer& message_buffer = default_core_state.messages.message_buffer;
constinit TextLineBuffer& text_line_buffer = default_core_state.messages.text_line_buffer;
constinit NameWorkBuffer& name_work_buffer = default_core_state.messages.name_work_buffer;
constinit ReportContext& report_context = default_core_state.messages.report_context;
// Names for loaded data are const: code holding them can read but not write. Writing takes the
// mutable loaded_system above or the state object itself.
constinit const SystemCounts& system_counts = default_core_state.loaded.system_counts;
constinit const PhaseTable& phase_table = default_core_state.loaded.phase_table;
constinit const SpeciesTable& species_table = default_core_state.loaded.species_table;
constinit const StoichiometryData& stoichiometry_data = default_core_state.loaded.stoichiometry_data;
constinit const ConstituentStatus& constituent_status = default_core_state.loaded.constituent_status;
constinit const ReadFailureContext& read_failure_context = default_core_state.loaded.read_failure_context;
constinit const UsageCounts& usage_counts = default_core_state.loaded.usage_counts;
// Mutable although it sits among the loaded names, because it belongs to data_work. No partial
// reset touches that part, so values here carry over from one calculation to the next unless
// overwritten.
constinit ReferenceStateData& reference_state_data = default_core_state.data_work.reference_state_data;
constinit const SpeciesThermoData& species_thermo_data = default_core_state.loaded.species_thermo_data;
constinit const SpeciesTypeCodes& species_type_codes = default_core_state.loaded.species_type_codes;
constinit const PhaseAttributes& phase_attributes = default_core_state.loaded.phase_attributes;
constinit const PhaseCopyTable& phase_copy_table = default_core_state.loaded.phase_copy_table;
constinit const DataFileFlags& data_file_flags = default_core_state.loaded.data_file_flags;
constinit const PhaseHeaderData& phase_header_data = default_core_state.loaded.phase_header_data;
constinit const SpeciesModelData& species_model_data = default_core_state.loaded.species_model_data;
constinit const PhaseGroupData& phase_group_data = default_core_state.loaded.phase_group_data;
constinit const PhaseModelExtras& phase_model_extras = default_core_state.loaded.phase_model_extras;
constinit const DerivedCompositionData& derived_composition_data = default_core_state.loaded.derived_composition_data;
constinit const PhaseEvaluationFlags& phase_evaluation_flags = default_core_state.loaded.phase_evaluation_flags;
constinit const ExcessParameterData& excess_parameter_data = default_core_state.loaded.excess_parameter_data;
constinit const ParameterIndexTables& parameter_index_tables = default_core_state.loaded.parameter_index_tables;
constinit const NamedFunctionData& named_function_data = default_core_state.loaded.named_function_data;
constinit const FunctionReferenceTable& function_reference_table = default_core_state.loaded.function_reference_table;
constinit const QuasichemicalPairTable& quasichemical_pair_table = default_core_state.loaded.quasichemical_pair_table;
constinit const QuasichemicalData& quasichemical_data = default_core_state.loaded.quasichemical_data;
constinit const SubqModelData& subq_model_data = default_core_state.loaded.subq_model_data;
constinit const PairFractionData& pair_fraction_data = default_core_state.loaded.pair_fraction_data;
constinit const SublatticeTable& sublattice_table = default_core_state.loaded.sublattice_table;
constinit const SublatticeBounds& sublattice_bounds = default_core_state.loaded.sublattice_bounds;
constinit EvaluationState& evaluation_state = default_core_state.data_work.evaluation_state;
constinit ExcessParameterValues& excess_parameter_values = default_core_state.data_work.excess_parameter_values;
constinit BdefStartFractions& bdef_start_fractions = default_core_state.data_work.bdef_start_fractions;
constinit PairEntryFractions& pair_entry_fractions = default_core_state.data_work.pair_entry_fractions;
constinit SharedAnswer& shared_answer = default_core_state.data_work.shared_answer;
constinit SublatticeSites& sublattice_sites = default_core_state.data_work.sublattice_sites;
constinit FixedText<5>& integer_field_format = default_core_state.data_work.integer_field_format;
constinit ComponentChangeWork& component_change_work = default_core_state.data_work.component_change_work;
// Lies outside every partial reset. The data-file read depends on this: it sets the stage, raises
// the read count and picks the reader form before it resets, then still uses that form afterwards.
constinit InterfaceState& interface_state = default_core_state.setup.interface_state;
constinit IoSettings& io_settings = default_core_state.setup.io_settings;
constinit UnitSettings& unit_settings = default_core_state.setup.unit_settings;
constinit CalculationControl& calculation_control = default_core_state.setup.calculation_control;
constinit MappingSettings& mapping_settings = default_core_state.setup.mapping_settings;
constinit ConditionList& condition_list = default_core_state.setup.conditions.condition_list;
constinit StreamTable& stream_table = default_core_state.setup.conditions.stream_table;
constinit CalculationOptions& calculation_options = default_core_state.setup.calculation_options;
constinit TargetLimits& target_limits = default_core_state.setup.target_limits;
constinit SavedCalculationState& saved_calculation_state = default_core_state.setup.saved_calculation_state;
constinit PartialProperties& partial_properties = default_core_state.evaluation.partial_properties;
constinit SpeciesPropertyWork& species_property_work = default_core_state.evaluation.species_property_work;
constinit FluidEosWork& fluid_eos_work = default_core_state.evaluation.fluid_eos_work;
constinit CpFormData& cp_form_data = default_core_state.evaluation.cp_form_data;
constinit SolutionModelState& solution_model_state = default_core_state.evaluation.solution_model_state;
constinit ExcessModelWork& excess_model_work = default_core_state.evaluation.excess_model_work;
constinit CellModelWork& cell_model_work = default_core_state.evaluation.cell_model_work;
constinit PairModelWork& pair_model_work = default_core_state.evaluation.pair_model_work;
constinit CompositionRangeMarkers& composition_range_markers = default_core_state.evaluation.composition_range_markers;
constinit WaterBlock& water_block = default_core_state.evaluation.water_block;
constinit QuadrupletModelWork& quadruplet_model_work = default_core_state.evaluation.quadruplet_model_work;
// A reference to a bare counter inside the evaluation work, so a calculation reset also restarts
// the count.
constinit std::uint64_t& solution_evaluations = default_core_state.evaluation.solution_evaluations;
constinit IterationWork& iteration_work = default_core_state.solver.iteration_work;
constinit SystemTotals& system_totals = default_core_state.solver.system_totals;
constinit MinimiserWork& minimiser_work = default_core_state.solver.minimiser_work;
constinit LinearSolverWork& linear_solver_work = default_core_state.solver.linear_solver_work;
constinit AssemblageState& assemblage_state = default_core_state.solver.assemblage_state;
constinit TargetSearchState& target_search_state = default_core_state.solver.target_search_state;
constinit StartChoiceState& start_choice_state = default_core_state.solver.start_choice_state;
constinit PhaseStatus& phase_status = default_core_state.phase_status;
constinit EquilibriumResults& equilibrium_results = default_core_state.results.equilibrium_results;
constinit ReportedResults& reported_results = default_core_state.results.reported_results;
constinit ResultWork& result_work = default_core_state.results.result_work;
constinit RelaxationSeed& relaxation_seed = default_core_state.results.relaxation_seed;
constinit SnapshotWork& snapshot_work = default_core_state.snapshots;
// Part of the object that snapshot_work names, not a separate store: clearing the snapshots clears
// the known states too.
constinit KnownStates& known_states = default_core_state.snapshots.known;
constinit ListingWork& listing_work = default_core_state.listing;
constinit TableMarks& table_marks = default_core_state.table_marks;
constinit ConstituentView& constituent_view = default_core_state.constituent_view;
constinit PropertyScratch& property_scratch = default_core_state.interface_work.property_scratch;
constinit InnerBackup& inner_backup = default_core_state.interface_work.inner_backup;
// Same type as condition_list but a different object with a different lifetime. A calculation
// reset clears this copy and leaves condition_list as it was; a conditions reset does the
// opposite.
constinit ConditionList& kept_conditions = default_core_state.interface_work.kept_conditions;

namespace {

// True when the two masks share at least one bit, so `part` should be a single flag; a combined
// one would match on any of its bits. With calculation | name_marks = 1 | 4 = 5, name_marks gives
// 5 & 4 = 4 and is included, while copy_order gives 5 & 8 = 0 and is not.
bool includes(StatePart parts, StatePart part)
{
    return (static_cast<std::uint32_t>(parts) & static_cast<std::uint32_t>(part)) != 0;
}

}  // namespace

// The bundle is built by constant initialisation, which cannot read values out of a mutable
// global. It can therefore carry only addresses into the default state, and callers see current
// contents, also after a reset. The returned reference stays valid for the whole run.
const ModelRecords& default_model_records()
{
    static constinit const ModelRecords records =
        bind_model_records(default_core_state.loaded, default_core_state.data_work, default_core_state.phase_status,
                           default_core_state.evaluation);
    return records;
}

const ModelRecords& relaxation_model_records()
{
    // Both local references must keep naming a static object: constinit accepts them in the
    // initialiser below only because their targets are known at compile time. Binding either to a
    // state passed in at run time would not compile.
    CoreState& s = default_core_state;
    EvaluationWork& w = s.evaluation;
    // Starts from the same binding as the default records and then names the property work
    // explicitly. The relaxation sites come from the results part, not from the evaluation work,
    // so they are cleared with the results.
    static constinit const ModelRecords records =
        with_own_property_work(bind_model_records(s.loaded, s.data_work, s.phase_status, w), s.data_work.evaluation_state,
                               w.partial_properties, w.species_property_work, w.excess_model_work,
                               s.results.result_work.relaxation_sites, w.composition_range_markers);
    return records;
}

// Each flag is tested on its own, so parts combine freely and an empty mask changes nothing.
// Loaded data, data work, messages and phase status are reached only through `everything`.
void reset_core_state(StatePart parts, CoreState& state)
{
    // Compared for equality, not tested by bits: the four named flags together make 15, which is
    // not ~0u, and so take the partial path below. The early return keeps the later field
    // assignments from altering the freshly initialised state.
    if (parts == StatePart::everything) {
        reset_in_place(state);
        return;
    }
    if (includes(parts, StatePart::calculation)) {
        reset_in_place(state.evaluation);
        reset_in_place(state.solver);
        reset_in_place(state.results);
        reset_in_place(state.snapshots);
        reset_in_place(state.listing);
        // This also discards kept_conditions, so conditions set aside there do not survive a
        // calculation reset.
        reset_in_place(state.interface_work);
        // What a calculation wrote into the set-up records; the caller's choices stay.
        auto& control = state.setup.calculation_control;
        // Fields are reset singly because the same record holds the target, its variable and the
        // input mode, which must outlast a calculation reset. A data-file read clears the target
        // and its variable itself.
        control.target_parameter = 0.0;
        control.total_volume = 0.0;
        control.target_value = 0.0;
        control.calculation_code = kCalcDone;
        control.potential_condition_count = 0;
        control.phase_count_limit = 0;
        auto& mapping = state.setup.mapping_settings;
        mapping.mapping_end = 0.0;
        mapping.mapping_start = 0.0;
        // The ratio rests at 1, unlike its neighbours, so zeroing the whole group would leave a
        // wrong start value.
        mapping.mapping_ratio = 1.0;
        mapping.mapping_end_temperature = 0.0;
        mapping.mapping_start_temperature = 0.0;
        mapping.mapping_temperature_difference = 0.0;
    }
    // Only the extrapolation marks are blanked; anything else in the table marks stays.
    if (includes(parts, StatePart::name_marks)) state.table_marks.extrapolation.fill(' ');
    if (includes(parts, StatePart::copy_order)) reset_in_place(state.constituent_view);
    if (includes(parts, StatePart::conditions)) {
        // Must come before the next line: the stream table is part of the conditions, and a later
        // reset would wipe the -1 marker.
        reset_in_place(state.setup.conditions);
        state.setup.conditions.stream_table.stream_pressure[1] = -1.0;  // no stream defined
        // The input mode is stored with the calculation control, outside the conditions, so it has
        // to be cleared by hand or it would describe conditions that are gone.
        state.setup.calculation_control.input_mode = InputMode{InputSource::none};
    }
}

}  // namespace qv
