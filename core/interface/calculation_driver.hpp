// The calculation driver behind TQCE and TQCEN: option, input checks, solver, outcome.
#pragma once

#include <cstdint>

#include "platform/codes.hpp"

namespace qv {

// mode: a calculation mode kRun... (codes.hpp). vals: start and end value in the user's units.
// Errors 104, 203 (a request or a phase model this build cannot calculate, named in the
// message), 310, 402, 403, 405, 506, 507, 508, 509 (also a given volume that is negative or not
// finite), 510, 511, 513, 514, 516, 700 + n.
void run_equilibrium(RunMode mode, const char* option, std::int64_t option_len, std::int32_t indexp, std::int32_t indexc,
                     const double* vals, std::int32_t* info);

// Forms the properties the last plain calculation deferred. The calculation's outcome stands:
// it deferred them only where they cannot overflow, and a value that is no number all the same
// is refused where it is read.
void complete_owed_properties();

// Error 203 naming the model of phase p, which this build cannot evaluate.
void refuse_unbuilt_model(int p, std::int32_t* info);

// Sets phase to 0 when the entered constituents of mixture phase p do not form a full product
// of sublattice constituents; leaves it unchanged otherwise.
void count_entered_sublattice_constituents(std::int32_t& phase);

}  // namespace qv
