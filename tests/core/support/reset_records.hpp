// Puts records back to their state at load part-way through a test, without temporaries.
#pragma once

#include "platform/reset_in_place.hpp"

namespace qv::testing {

template <class... Records>
void reset_records(Records&... records)
{
    (reset_in_place(records), ...);
}

}  // namespace qv::testing
