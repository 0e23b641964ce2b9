// The process-wide records of the quasichemical phases.
#include "data/quasichemical_tables.hpp"

namespace qv {

QuasichemicalPairTable quasichemical_pair_table;
QuasichemicalData quasichemical_data;
SubqModelData subq_model_data;
PairFractionData pair_fraction_data;

}  // namespace qv
