// Lets one member of each group of identical representative species take part.
#pragma once

namespace qv {

// Groups the representative species of the phases that have the same composition per component
// unit; the one with the lowest potential per component unit keeps or gets a code above 5, the
// others are lowered by 2. In a temperature, pressure or volume target calculation identical
// later species are only lowered.
void find_identical_constituents();

}  // namespace qv
