// TQGSUM and TQCSUM: the Gibbs-energy and volume sums of named functions that give a mixture
// constituent its data.
//
// The reader built the constituent's ranges and volume from its sums; a changed pre-factor shows
// in TQGSUM and in a written data-file, while the calculations keep what was built at reading.
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/named_functions.hpp"
#include "interface/frame.hpp"
#include "interface/keywords.hpp"
#include "interface/name_lookup.hpp"
#include "messages/error_reporter.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "setup/interface_state.hpp"

namespace qv {
namespace {

constexpr int kFunctionSumTable = 15;
constexpr int kGibbsSum = 1;  // keyword G; V is the volume sum
constexpr int kGasPhase = 1;
constexpr int kReturnedNameWidth = kFunctionNameWidth - 1;

void refuse(std::int32_t number, std::int32_t value, std::int32_t* info) { report_error(number, " ", 1, value, info); }

// The constituent of a mixture phase other than the gas whose sums the caller asks for, and
// the sum the option selects; 0 after an error.
int summed_constituent(std::int32_t indexp, std::int32_t indexc, std::string_view option, int* sum,
                       std::int32_t* info)
{
    if (!data_file_flags.function_block_flag) {
        refuse(1001, 0, info);
        return 0;
    }
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return 0;
    if (p <= kGasPhase || !is_mixture_phase(p)) {
        refuse(402, indexp, info);
        return 0;
    }
    const std::int32_t k = match_keyword(kFunctionSumTable, option, info);
    if (*info != 0) return 0;
    *sum = k;
    return j;
}

int term_count(int j, int sum)
{
    const int n = sum == kGibbsSum ? function_reference_table.gibbs_reference_count[j]
                                   : named_function_data.volume_reference_count[j];
    return n < 0 ? 0 : (n > kMaxFunctionReferences ? kMaxFunctionReferences : n);
}

double term_factor(int j, int sum, int i)
{
    return sum == kGibbsSum ? function_reference_table.gibbs_reference_factor(j, i)
                            : named_function_data.volume_reference_factor(j, i);
}

// The factor TQCSUM changes, through the loaded system.
double& changed_term_factor(int j, int sum, int i)
{
    return sum == kGibbsSum ? loaded_system.function_reference_table.gibbs_reference_factor(j, i)
                            : loaded_system.named_function_data.volume_reference_factor(j, i);
}

int term_slot(int j, int sum, int i)
{
    return sum == kGibbsSum ? function_reference_table.gibbs_reference_slot(j, i)
                            : named_function_data.volume_reference_slot(j, i);
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGSUM(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              int32_t* NOVALS, double* VALS, char* CHRFCT, int64_t CHRFCT_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGSUM", StateNeed::data_read, INFO)) return;
    int sum = 0;
    const int j = summed_constituent(*INDEXP, *INDEXC, field_view(OPTION, OPTION_len), &sum, INFO);
    if (j == 0) return;
    const int n = term_count(j, sum);
    *NOVALS = n;
    for (int i = 1; i <= n; ++i) {
        VALS[i - 1] = term_factor(j, sum, i);
        const int s = term_slot(j, sum, i);
        const std::string_view name = s >= 1 && s <= kMaxReferenceSlots
                                          ? named_function_data.slot_function_name[s].view().substr(0, kReturnedNameWidth)
                                          : std::string_view();
        copy_to_field(name, CHRFCT + static_cast<std::int64_t>(i - 1) * CHRFCT_len, CHRFCT_len);
    }
}

extern "C" QV_API void TQCSUM(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              const int32_t* NVAL, const double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCSUM", StateNeed::data_read, INFO)) return;
    if (!accept_finite(*VAL, INFO)) return;
    int sum = 0;
    const int j = summed_constituent(*INDEXP, *INDEXC, field_view(OPTION, OPTION_len), &sum, INFO);
    if (j == 0) return;
    if (*NVAL < 1 || *NVAL > term_count(j, sum)) return refuse(1023, *NVAL, INFO);
    changed_term_factor(j, sum, *NVAL) = *VAL;
}
