// The system a data-file read fills, as one part of the core state; above the reader it is
// read, not rebuilt. The record names (phase_table, ...) are const references: the reader, the
// routines that change the data on the caller's request (TQCDAT, TQAPAR, TQCSC, TQCNSC, TQCSUM,
// TQCFCT, TQCSP, TQCSPC), TQGDAT (which puts the coefficient columns in canonical order before it
// reads a heat-capacity form) and the loans of named functions (the writer, TQGFCT, TQCFCT) write
// through loaded_system. What a calculation shows at a slot beyond the loaded names and statuses
// (a phase copy's reordered constituents, a stream's left-out ones) is in ConstituentView; the
// solver's classes are in PhaseStatus; the result table keeps its extrapolation marks in its own
// record.
#pragma once

#include "data/change_system_components.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/named_functions.hpp"
#include "data/phase_model_extras.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

// Everything a read replaces: a new file starts from this part at load, so nothing of a file
// read before (sublattice codes, designations, parameters, usage counts) reaches the next one.
struct LoadedSystem {
    SystemCounts system_counts;
    PhaseTable phase_table;
    SpeciesTable species_table;
    StoichiometryData stoichiometry_data;
    ConstituentStatus constituent_status;
    ReadFailureContext read_failure_context;
    UsageCounts usage_counts;
    SpeciesThermoData species_thermo_data;
    SpeciesTypeCodes species_type_codes;
    PhaseAttributes phase_attributes;
    PhaseCopyTable phase_copy_table;
    DataFileFlags data_file_flags;
    PhaseHeaderData phase_header_data;
    SpeciesModelData species_model_data;
    PhaseGroupData phase_group_data;
    PhaseModelExtras phase_model_extras;
    DerivedCompositionData derived_composition_data;
    PhaseEvaluationFlags phase_evaluation_flags;
    ExcessParameterData excess_parameter_data;
    ParameterIndexTables parameter_index_tables;
    NamedFunctionData named_function_data;
    FunctionReferenceTable function_reference_table;
    QuasichemicalPairTable quasichemical_pair_table;
    QuasichemicalData quasichemical_data;
    SubqModelData subq_model_data;
    PairFractionData pair_fraction_data;
    SublatticeTable sublattice_table;
    SublatticeBounds sublattice_bounds;
};

// What the data layer keeps across reads: the point of the last evaluation, which the models
// compare against, and what the models and the solver derive and keep beside the loaded system
// (the values at that point, the BDEF start fractions, the pair fractions, the shared answer, the
// site numbers and charges that an ionic liquid's composition sets), the reader's integer edit
// format, and the work of a component change.
struct DataWork {
    EvaluationState evaluation_state;
    ExcessParameterValues excess_parameter_values;  // a read resets these six
    ReferenceStateData reference_state_data;
    BdefStartFractions bdef_start_fractions;
    PairEntryFractions pair_entry_fractions;
    SharedAnswer shared_answer;
    SublatticeSites sublattice_sites;
    FixedText<5> integer_field_format{{'(', 'I', ' ', ' ', ')'}};
    ComponentChangeWork component_change_work;
};

extern LoadedSystem& loaded_system;

}  // namespace qv
