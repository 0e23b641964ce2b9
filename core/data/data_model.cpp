// Storage of the system records.
#include "data/data_model.hpp"

#include "data/phase_model_extras.hpp"

namespace qv {

// Gives the system records storage for the whole run, so that code including data_model.hpp works
// on one shared set; phase_model_extras lives here too, though its type has its own header.
SystemCounts system_counts;
PhaseTable phase_table;
SpeciesTable species_table;
StoichiometryData stoichiometry_data;
ConstituentStatus constituent_status;
EvaluationState evaluation_state;
ReadFailureContext read_failure_context;
UsageCounts usage_counts;
ReferenceStateData reference_state_data;
SpeciesThermoData species_thermo_data;
SpeciesTypeCodes species_type_codes;
PhaseAttributes phase_attributes;
PhaseCopyTable phase_copy_table;
DataFileFlags data_file_flags;
PhaseHeaderData phase_header_data;
SpeciesModelData species_model_data;
PhaseGroupData phase_group_data;
PhaseModelExtras phase_model_extras;

}  // namespace qv
