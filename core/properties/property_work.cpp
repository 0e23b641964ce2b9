// Storage of the standard-state work values.
#include "properties/property_work.hpp"

namespace qv {

SpeciesPropertyWork species_property_work;

void reset_species_property_work() { species_property_work = SpeciesPropertyWork{}; }

}  // namespace qv
