// Reader of one constituent's temperature ranges, in the Gibbs-energy or the heat-capacity form.
#pragma once

#include <cstdint>

namespace qv {

class ReadStatement;

// Reads the upper temperature of a range (K) from `statement`; false on a read failure or a
// temperature that is not positive, which no range can end at.
[[nodiscard]] bool read_upper_temperature(ReadStatement& statement, double* t);

// Reads the range records of constituent j, whose first range, range count and data form are
// set and whose ranges end at SpeciesThermoData::range_total. On a read failure, an extra-term
// count outside 0..6 or a term list longer than the coefficient columns, sets range_total to 0
// and returns false.
[[nodiscard]] bool read_species_gibbs_ranges(int j, std::int32_t unit);

}  // namespace qv
