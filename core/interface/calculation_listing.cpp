// TQCEL and TQCENL: TQCE and TQCEN followed by the result table on the LIST unit.
#include <cstdint>

#include "interface/calculation_driver.hpp"
#include "interface/frame.hpp"
#include "interface/stream_preparation.hpp"
#include "platform/codes.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Runs one equilibrium calculation in a listed mode; the mode's listed flag, not this code, makes
// run_equilibrium write the result table as part of finishing the run.
void calculate_with_listing(const char* name, RunMode mode, const char* option, std::int64_t option_len,
                            const std::int32_t* indexp, const std::int32_t* indexc, const double* vals,
                            std::int32_t* info)
{
    if (!enter_routine(name, StateNeed::data_read, info)) return;
    // run_equilibrium sets INFO to 0 when it starts, so an error from the streams has to end the
    // call here or it would be lost.
    if (prepare_streams(kIncomingStreams, {}, {}, nullptr, info); *info != 0) return;
    run_equilibrium(mode, option, option_len, *indexp, *indexc, vals, info);
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQCEL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                             const double* VALS, int32_t* INFO)
{
    qv::calculate_with_listing("TQCEL", qv::kRunCalculateListed, OPTION, OPTION_len, INDEXP, INDEXC, VALS, INFO);
}

// Where run_equilibrium must start a continuation afresh, it changes only the kind of the mode, so
// the table is still listed.
extern "C" QV_API void TQCENL(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              const double* VALS, int32_t* INFO)
{
    qv::calculate_with_listing("TQCENL", qv::kRunContinueListed, OPTION, OPTION_len, INDEXP, INDEXC, VALS, INFO);
}
