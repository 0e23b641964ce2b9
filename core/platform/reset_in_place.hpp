// Puts a record back to its state at load without a temporary: some records are megabytes.
#pragma once

#include <memory>

namespace qv {

// Value-initialises `record` where it stands; names bound to it stay valid.
template <class Record>
void reset_in_place(Record& record)
{
    std::destroy_at(&record);
    std::construct_at(&record);
}

}  // namespace qv
