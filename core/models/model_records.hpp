// The records a model or property routine reads and writes besides its inputs, named by its
// caller: the loaded data (read only), what the models derive beside it, and their work records.
#pragma once

#include <cstdint>

#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "models/evaluation_work.hpp"

namespace qv {

// The names are those of the core state's records, so a model reads `rec.phase_table` where
// the layers above read `phase_table`. A caller may bind them to any state's parts.
struct ModelRecords {
    // Loaded by the reader.
    const SystemCounts& system_counts;
    // Supplies the slot range of a phase, from first_constituent to last_model_constituent, and
    // the offset that turns a phase-relative constituent number into a slot. Like the other
    // members it is a reference: copying ModelRecords copies no data, the struct cannot be
    // reassigned, and the bound records must outlive it.
    const PhaseTable& phase_table;
    const SpeciesTable& species_table;
    // Magnetic data are read by slot, but the structure and antiferromagnetic factors of a mixture
    // phase are taken from the slot of its first constituent.
    const SpeciesThermoData& species_thermo_data;
    const SpeciesModelData& species_model_data;
    const ConstituentStatus& constituent_status;
    const PhaseAttributes& phase_attributes;
    const PhaseCopyTable& phase_copy_table;
    const PhaseGroupData& phase_group_data;
    const PhaseHeaderData& phase_header_data;
    const PhaseModelExtras& phase_model_extras;
    const PhaseEvaluationFlags& phase_evaluation_flags;
    const DerivedCompositionData& derived_composition_data;
    // Parameters and magnetic terms lie in runs given by a first and a last index per phase,
    // counted from 1; the term loops treat a first index of 0 as an empty run.
    const ExcessParameterData& excess_parameter_data;
    // Gives the slot and sublattice of a parameter's entries, by the same parameter or term number
    // as excess_parameter_data, so the two must stay in step.
    const ParameterIndexTables& parameter_index_tables;
    const QuasichemicalPairTable& quasichemical_pair_table;
    const QuasichemicalData& quasichemical_data;
    const SubqModelData& subq_model_data;
    const PairFractionData& pair_fraction_data;
    // Gives the last slot used on a sublattice of a phase. The models run from the phase's first
    // constituent up to it, both when clearing site tables and when summing over them.
    const SublatticeBounds& sublattice_bounds;
    const SublatticeTable& sublattice_table;
    // Derived beside the loaded data at the evaluation point.
    EvaluationState& evaluation_state;
    // Coefficients at the evaluation point, which the term loops read without recomputing, so they
    // must be current beforehand. with_own_property_work keeps base's values even though it takes
    // another evaluation point.
    ExcessParameterValues& excess_parameter_values;
    ReferenceStateData& reference_state_data;
    BdefStartFractions& bdef_start_fractions;
    PairEntryFractions& pair_entry_fractions;
    SharedAnswer& shared_answer;
    SublatticeSites& sublattice_sites;  // an ionic liquid's site numbers follow its composition
    // Read only here, unlike its neighbours, and handed to bind_model_records as an argument of
    // its own rather than as part of DataWork.
    const PhaseStatus& phase_status;
    // The models' and properties' own work.
    PartialProperties& partial_properties;
    SpeciesPropertyWork& species_property_work;
    FluidEosWork& fluid_eos_work;
    CpFormData& cp_form_data;
    // Writable even through a const ModelRecords&, because const on the struct does not reach
    // through a reference member. The ionic loops depend on this when they add to
    // excess_site_derivative.
    SolutionModelState& solution_model_state;
    // Holds running totals together with values passed between a model and its helper routines,
    // such as phase_excess and term_value. A nested evaluation on the same record would overwrite
    // them, so calculations that overlap need separate work records.
    ExcessModelWork& excess_model_work;
    // Stays bound to base's record in with_own_property_work, as do the pair and quadruplet work
    // records; a property evaluation that writes one of them changes base's copy.
    CellModelWork& cell_model_work;
    PairModelWork& pair_model_work;
    CompositionRangeMarkers& composition_range_markers;
    WaterBlock& water_block;
    QuadrupletModelWork& quadruplet_model_work;
    // A reference to the counter, so that evaluations made through different bindings of the same
    // work record add to one count.
    std::uint64_t& solution_evaluations;
};

// The records of one core state's parts.
constexpr ModelRecords bind_model_records(const LoadedSystem& loaded, DataWork& data, const PhaseStatus& status,
                                          EvaluationWork& work)
{
    // Designated initializers have to follow the order of declaration, and a reference member left
    // out does not compile. A new record therefore needs its declaration, this list and the one in
    // with_own_property_work changed together, with the same position in all three. Loaded records
    // come in as const, while those from data and work stay writable.
    return ModelRecords{.system_counts = loaded.system_counts,
                        .phase_table = loaded.phase_table,
                        .species_table = loaded.species_table,
                        .species_thermo_data = loaded.species_thermo_data,
                        .species_model_data = loaded.species_model_data,
                        .constituent_status = loaded.constituent_status,
                        .phase_attributes = loaded.phase_attributes,
                        .phase_copy_table = loaded.phase_copy_table,
                        .phase_group_data = loaded.phase_group_data,
                        .phase_header_data = loaded.phase_header_data,
                        .phase_model_extras = loaded.phase_model_extras,
                        .phase_evaluation_flags = loaded.phase_evaluation_flags,
                        .derived_composition_data = loaded.derived_composition_data,
                        .excess_parameter_data = loaded.excess_parameter_data,
                        .parameter_index_tables = loaded.parameter_index_tables,
                        .quasichemical_pair_table = loaded.quasichemical_pair_table,
                        .quasichemical_data = loaded.quasichemical_data,
                        .subq_model_data = loaded.subq_model_data,
                        .pair_fraction_data = loaded.pair_fraction_data,
                        .sublattice_bounds = loaded.sublattice_bounds,
                        .sublattice_table = loaded.sublattice_table,
                        .evaluation_state = data.evaluation_state,
                        .excess_parameter_values = data.excess_parameter_values,
                        .reference_state_data = data.reference_state_data,
                        .bdef_start_fractions = data.bdef_start_fractions,
                        .pair_entry_fractions = data.pair_entry_fractions,
                        .shared_answer = data.shared_answer,
                        .sublattice_sites = data.sublattice_sites,
                        .phase_status = status,
                        .partial_properties = work.partial_properties,
                        .species_property_work = work.species_property_work,
                        .fluid_eos_work = work.fluid_eos_work,
                        .cp_form_data = work.cp_form_data,
                        .solution_model_state = work.solution_model_state,
                        .excess_model_work = work.excess_model_work,
                        .cell_model_work = work.cell_model_work,
                        .pair_model_work = work.pair_model_work,
                        .composition_range_markers = work.composition_range_markers,
                        .water_block = work.water_block,
                        .quadruplet_model_work = work.quadruplet_model_work,
                        .solution_evaluations = work.solution_evaluations};
}

// `base` with a property evaluation's own evaluation point, partial properties and model work in
// place of base's, so that it computes apart from the records of the last calculation.
constexpr ModelRecords with_own_property_work(const ModelRecords& base, EvaluationState& point,
                                              PartialProperties& partials, SpeciesPropertyWork& property_work,
                                              ExcessModelWork& excess_work, SolutionModelState& model_state,
                                              CompositionRangeMarkers& range_markers)
{
    // Six records are replaced: the evaluation state, partial properties, species property work,
    // solution model state, excess model work and range markers. The rest alias the objects base
    // refers to, including the evaluation counter. The new binding refers to those objects and not
    // to base itself, so base may go away first, but the six supplied records must live as long as
    // the result is used.
    return ModelRecords{.system_counts = base.system_counts,
                        .phase_table = base.phase_table,
                        .species_table = base.species_table,
                        .species_thermo_data = base.species_thermo_data,
                        .species_model_data = base.species_model_data,
                        .constituent_status = base.constituent_status,
                        .phase_attributes = base.phase_attributes,
                        .phase_copy_table = base.phase_copy_table,
                        .phase_group_data = base.phase_group_data,
                        .phase_header_data = base.phase_header_data,
                        .phase_model_extras = base.phase_model_extras,
                        .phase_evaluation_flags = base.phase_evaluation_flags,
                        .derived_composition_data = base.derived_composition_data,
                        .excess_parameter_data = base.excess_parameter_data,
                        .parameter_index_tables = base.parameter_index_tables,
                        .quasichemical_pair_table = base.quasichemical_pair_table,
                        .quasichemical_data = base.quasichemical_data,
                        .subq_model_data = base.subq_model_data,
                        .pair_fraction_data = base.pair_fraction_data,
                        .sublattice_bounds = base.sublattice_bounds,
                        .sublattice_table = base.sublattice_table,
                        .evaluation_state = point,
                        .excess_parameter_values = base.excess_parameter_values,
                        .reference_state_data = base.reference_state_data,
                        .bdef_start_fractions = base.bdef_start_fractions,
                        .pair_entry_fractions = base.pair_entry_fractions,
                        .shared_answer = base.shared_answer,
                        .sublattice_sites = base.sublattice_sites,
                        .phase_status = base.phase_status,
                        .partial_properties = partials,
                        .species_property_work = property_work,
                        .fluid_eos_work = base.fluid_eos_work,
                        .cp_form_data = base.cp_form_data,
                        .solution_model_state = model_state,
                        .excess_model_work = excess_work,
                        .cell_model_work = base.cell_model_work,
                        .pair_model_work = base.pair_model_work,
                        .composition_range_markers = range_markers,
                        .water_block = base.water_block,
                        .quadruplet_model_work = base.quadruplet_model_work,
                        .solution_evaluations = base.solution_evaluations};
}

// The default core state's records, for the layers above that still act on it (bound with the
// record names in interface/core_state.cpp).
const ModelRecords& default_model_records();

}  // namespace qv
