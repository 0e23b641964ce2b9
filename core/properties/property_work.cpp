// Reset of the standard-state work values.
#include "properties/property_work.hpp"

namespace qv {

void reset_species_property_work() { species_property_work = SpeciesPropertyWork{}; }

}  // namespace qv
