// The partial-property record and the pressure step of its volume difference.
#include "properties/partial_properties.hpp"

namespace qv {

double pressure_step(double p)
{
    if (p < 20.0) return 0.5 * p;
    if (p < 1000.0) return 10.0;
    return 0.01 * p;
}

}  // namespace qv
