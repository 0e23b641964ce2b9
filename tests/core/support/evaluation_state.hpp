// The temperature and pressure of an evaluation, set the same way by every test fixture.
#pragma once

#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"

namespace qv::testing {

// One definition for all fixtures: two differing inline definitions of one name would let the
// linker keep either.
inline void set_state(double t, double p = 1.0)
{
    constexpr double r = 8.31451;  // J/(mol K), as the reader stores it
    calculation_control.temperature = t;
    calculation_control.pressure = p;
    calculation_control.rt = r * t;
    evaluation_state.gas_constant = r;
    evaluation_state.evaluation_temperature = t;
    evaluation_state.evaluation_pressure = p;
}

}  // namespace qv::testing
