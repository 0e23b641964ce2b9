// The writer's records that depend on the solution model of a phase.
#pragma once

#include "data/datafile_record_writer.hpp"

namespace qv {

// The records that close constituent j of group p (not the gas slot) after its magnetic values:
// the decimal-logarithm terms of a marked constituent, or the per-constituent model values of
// an ordinary constituent of a mixture phase.
void write_constituent_model_values(RecordWriter& out, int p, int j);

// The blocks after the last constituent of mixture phase p, exactly when the reader reads them:
// sublattice block and pair rows, magnetic block, interaction parameters, ternary designations.
void write_model_blocks(RecordWriter& out, int p);

}  // namespace qv
