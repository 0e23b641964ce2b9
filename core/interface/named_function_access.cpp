// TQNFCT, TQLFCT, TQIFCT, TQEFCT, TQGFCT and TQCFCT: the named functions of the data-file's
// function block and the volume records of the constituents' volume references.
//
// A function is read and changed in the heat-capacity form, through the data slot it is lent
// for the call (NamedFunctionLoan). A change stays in the function data, from which a written
// data-file takes it; the constituents the reader built from the function keep their ranges.
#include <cstdint>
#include <string_view>

#include "data/cp_form_data.hpp"
#include "data/cp_form_queries.hpp"
#include "data/data_model.hpp"
#include "data/gibbs_data_conversion.hpp"
#include "data/loaded_system.hpp"
#include "data/named_function_loan.hpp"
#include "data/named_functions.hpp"
#include "interface/frame.hpp"
#include "interface/keywords.hpp"
#include "messages/error_reporter.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "setup/interface_state.hpp"

namespace qv {
namespace {

// Lists, reads and changes the named functions of a loaded data-file and the volume records of
// constituents. TQGFCT and TQCFCT check the function index, match the option in table 14, and then
// split: V goes straight to the volume records, the other options work on a function lent to a
// data slot. There the Gibbs data are converted to the heat-capacity form in the shared
// cp_form_data. A read answers from that form; a change edits it, converts it back and stores it
// into the function, in that order.
constexpr int kFunctionDataTable = 14;

// Positions in keyword table 14.
enum FunctionDatum : int { kFunctionH = 1, kFunctionS, kFunctionCp, kFunctionTt, kFunctionHt, kFunctionV };

// The stored name fills the whole field from its first character; callers receive 79 of them.
constexpr int kReturnedNameWidth = kFunctionNameWidth - 1;

void refuse(std::int32_t number, std::int32_t value, std::int32_t* info) { report_error(number, " ", 1, value, info); }

bool has_function_block() { return data_file_flags.function_block_flag; }

// Without a function block the count is 0, so TQNFCT answers 0 without an error, whereas the
// routines that need a function report 1001.
int function_count() { return has_function_block() ? named_function_data.function_count : 0; }

std::string_view returned_name(int f) { return named_function_data.function_name[f].view().substr(0, kReturnedNameWidth); }

std::int32_t significant_length(std::string_view name) { return last_nonblank(name); }

// The common start: a function block, and INDEXF one of its functions.
bool function_index_valid(std::int32_t indexf, std::int32_t* info)
{
    // Tested before the range so that a data-file without the block gives 1001 and not 1021 for
    // whatever index was passed.
    if (!has_function_block()) {
        refuse(1001, 0, info);
        return false;
    }
    if (indexf < 1 || indexf > function_count()) {
        refuse(1021, indexf, info);
        return false;
    }
    return true;
}

// Cp is -T times the second temperature derivative of G, so a Gibbs term in T^p becomes one in
// T^(p-1): p = 3 gives 2 and p = -1 gives -2. The value 99 is a code and not a power; it answers
// -1.
double heat_capacity_exponent(double p) { return p == 99.0 ? -1.0 : p - 1.0; }

void get_function_thermo(int kind, std::int32_t indexf, std::int32_t indexr, std::int32_t* nvalv, double* valv,
                         std::int32_t* info)
{
    const NamedFunctionLoan loan(indexf);
    const int slot = loan.slot();
    const int n = loan.range_count();
    const auto& thermo = species_thermo_data;
    const auto& cp = cp_form_data;
    // The upper temperature of a range is the same in both forms, so it is answered before the
    // conversion.
    if (kind == kFunctionTt) {
        if (indexr < 1 || indexr > n) return refuse(1023, indexr, info);
        *nvalv = 1;
        valv[0] = thermo.range_upper_temperature[indexr];
        return;
    }
    // Without a range there is no heat-capacity form to answer from.
    if (n < 1) return refuse(1023, indexr, info);
    // Overwrites the shared cp_form_data with this function; the cases below must read it before
    // another conversion runs. H and S belong to the whole function, so INDEXR is not tested for
    // them.
    gibbs_data_to_cp_form(slot);
    switch (kind) {
        case kFunctionH:
            *nvalv = 1;
            valv[0] = cp.reference_enthalpy;
            return;
        case kFunctionS:
            *nvalv = 1;
            valv[0] = cp.reference_entropy;
            return;
        case kFunctionHt:
            // Transitions lie between neighbouring ranges, so n ranges have n - 1 of them: with 3
            // ranges INDEXR may be 1 or 2, and with one range every index is refused.
            if (indexr < 1 || indexr > n - 1) return refuse(1023, indexr, info);
            *nvalv = 1;
            valv[0] = cp.transition_enthalpy[indexr];
            return;
        default: break;
    }
    // What is left here is CP, since V is handled by the caller and the other options have
    // returned.
    if (indexr < 1 || indexr > n) return refuse(1023, indexr, info);
    const int m = thermo.extra_term_count[indexr];
    *nvalv = 4 + 2 * m;
    for (int i = 1; i <= 4; ++i) valv[i - 1] = cp.cp_coefficient(i, indexr);
    // Extra terms follow the four fixed coefficients as pairs of coefficient and exponent. With m
    // = 2, *nvalv is 8: term 1 fills valv[4] and valv[5], term 2 fills valv[6] and valv[7]. The
    // caller's array must have room for 4 + 2m values.
    for (int i = 1; i <= m; ++i) {
        valv[2 + 2 * i] = cp.cp_extra_coefficient(i, indexr);
        valv[3 + 2 * i] = heat_capacity_exponent(thermo.extra_term_exponent(indexr, i));
    }
}

// Volume record of reference INDEXR of constituent INDEXC of mixture phase INDEXF (internal
// numbering); 0 after an error.
int volume_reference_slot(std::int32_t indexf, std::int32_t indexc, std::int32_t indexr, std::int32_t* info)
{
    const auto& counts = system_counts;
    const auto& table = phase_table;
    if (indexf < counts.first_phase || indexf > counts.mixture_phase_count) {
        refuse(1021, indexf, info);
        return 0;
    }
    // Constituents marked "?", "+" or "-" carry no volume references.
    int last = table.last_constituent[indexf];
    // Lowers the end by one for each marked constituent, wherever it stands, so the result is
    // right when the marked ones come last in the phase. Slots 11 to 15 with two marked give last
    // = 13, and with offset 10 indexc may run from 1 to 3.
    for (int j = table.first_constituent[indexf]; j <= table.last_constituent[indexf]; ++j) {
        if (!constituent_status.ordinary_constituent[j]) --last;
    }
    // Added in 64 bits so that a very large indexc is refused and does not wrap round; the
    // narrowing to int below comes after the test.
    const std::int64_t j = static_cast<std::int64_t>(table.constituent_offset[indexf]) + indexc;
    if (indexc < 1 || j > last) {
        refuse(1022, indexc, info);
        return 0;
    }
    const int c = static_cast<int>(j);
    if (indexr < 1 || indexr > named_function_data.volume_reference_count[c]) {
        refuse(1023, indexr, info);
        return 0;
    }
    return named_function_data.volume_reference_slot(c, indexr);
}

// Element v (1..11) of the volume record of reference slot s: V298, then the ten coefficients.
double volume_value(int s, int v)
{
    // Element 1 is kept in its own array, so elements 2 to 11 map to coefficients 1 to 10.
    return v == 1 ? named_function_data.slot_volume[s] : named_function_data.slot_volume_coefficient(s, v - 1);
}

// The same element as TQCFCT changes it, through the loaded system.
double& changed_volume_value(int s, int v)
{
    auto& functions = loaded_system.named_function_data;
    return v == 1 ? functions.slot_volume[s] : functions.slot_volume_coefficient(s, v - 1);
}

void get_function_data(std::int32_t indexf, std::int32_t indexc, std::string_view option, std::int32_t indexr,
                       std::int32_t* nvalv, double* valv, std::int32_t* info)
{
    if (!function_index_valid(indexf, info)) return;
    const int kind = match_keyword(kFunctionDataTable, option, info);
    // The matcher has already reported an unknown option; without this return its 0 would go on as
    // a kind.
    if (*info != 0) return;
    if (kind != kFunctionV) return get_function_thermo(kind, indexf, indexr, nvalv, valv, info);
    const int s = volume_reference_slot(indexf, indexc, indexr, info);
    if (s == 0) return;
    *nvalv = kExtraVolumeValues;
    for (int v = 1; v <= kExtraVolumeValues; ++v) valv[v - 1] = volume_value(s, v);
}

void change_function_thermo(int kind, std::int32_t indexf, std::int32_t indexr, std::int32_t indexx, double value,
                            std::int32_t* info)
{
    const NamedFunctionLoan loan(indexf);
    const int slot = loan.slot();
    const int n = loan.range_count();
    const auto& thermo = species_thermo_data;
    auto& cp = cp_form_data;
    // A function without ranges has nothing to convert, so even H and S are refused.
    if (n < 1) return refuse(1023, indexr, info);
    // The whole function is converted although one value changes, because the way back rebuilds
    // the Gibbs data from the complete heat-capacity form. Each refusal below returns before that
    // step, so the stored function stays as it was.
    gibbs_data_to_cp_form(slot);
    if (kind == kFunctionH) {
        cp.reference_enthalpy = value;
    } else if (kind == kFunctionS) {
        cp.reference_entropy = value;
    } else {
        if (indexr < 1 || indexr > n) return refuse(1023, indexr, info);
        const int m = thermo.extra_term_count[indexr];
        // INDEXX counts coefficients alone, unlike the pairs TQGFCT returns. With m = 2 it runs
        // from 1 to 6: the coefficient of extra term 2 is INDEXX 6 here but the seventh value
        // there. Exponents cannot be changed.
        if (indexx < 1 || indexx > m + 4) return refuse(1024, indexx, info);
        if (indexx >= 5) {
            const double e = thermo.extra_term_exponent(indexr, indexx - 4);
            // Gibbs terms in T^0 and T^1 have a zero second derivative and so add nothing to Cp; a
            // heat-capacity coefficient for them could not be carried back into the Gibbs data.
            if (e == 0.0 || e == 1.0) return refuse(1024, indexx, info);
        }
        const bool continuation = has_continuation_range(slot);
        // The continuation range is derived from the range before it, so a caller may not set it
        // directly.
        if (continuation && indexr == n) return refuse(1023, indexr, info);
        if (indexx <= 4) {
            cp.cp_coefficient(indexx, indexr) = value;
        } else {
            cp.cp_extra_coefficient(indexx - 4, indexr) = value;
        }
        // Range n continues the heat capacity reached at the end of range n - 1. It is recomputed
        // after the new coefficient is in place and before the conversion back; otherwise Cp would
        // jump at the boundary.
        if (continuation && indexr == n - 1) cp.cp_coefficient(1, n) = heat_capacity_at_range_end(slot, n - 1);
    }
    cp_form_to_gibbs_data(slot);
    // Copies the rebuilt data from the lent slot into the function; without it the change would
    // not reach the function data.
    loan.store_into_function();
}

void change_function_data(std::int32_t indexf, std::int32_t indexc, std::string_view option, std::int32_t indexr,
                          std::int32_t indexx, double value, std::int32_t* info)
{
    if (!function_index_valid(indexf, info)) return;
    const int kind = match_keyword(kFunctionDataTable, option, info);
    if (*info != 0) return;
    // TT and HT are valid words for reading but not for changing, so they get the same error 201
    // as an unknown option.
    if (kind == kFunctionTt || kind == kFunctionHt) {
        // The option's first word: position 1 always belongs to it, then up to the first blank.
        const std::size_t blank = option.find(' ', 1);
        // Without a blank, find gives npos and the whole option is the word. The matcher has
        // refused an empty option by now, so starting at position 1 is within the text.
        const std::string_view word = option.substr(0, blank);
        report_error(201, word, static_cast<std::int32_t>(word.size()), 0, info);
        return;
    }
    if (kind != kFunctionV) return change_function_thermo(kind, indexf, indexr, indexx, value, info);
    const int s = volume_reference_slot(indexf, indexc, indexr, info);
    if (s == 0) return;
    // Element 1 is V298 and the others are the coefficients, the same numbering in which TQGFCT
    // returns them.
    if (indexx < 1 || indexx > kExtraVolumeValues) return refuse(1024, indexx, info);
    changed_volume_value(s, indexx) = value;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQNFCT(int32_t* NFUNC, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNFCT", StateNeed::data_read, INFO)) return;
    *NFUNC = function_count();
}

extern "C" QV_API void TQLFCT(int32_t* NFUNC, char* CHRFCT, int64_t CHRFCT_len, int32_t* LGTFCT, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQLFCT", StateNeed::data_read, INFO)) return;
    if (!has_function_block()) return refuse(1001, 0, INFO);
    const int count = function_count();
    *NFUNC = count;
    for (int f = 1; f <= count; ++f) {
        const std::string_view name = returned_name(f);
        // The names lie one after another, CHRFCT_len characters apart: with a length of 79 the
        // third name starts at character 158. The caller provides room for as many names and
        // lengths as TQNFCT counts.
        copy_to_field(name, CHRFCT + static_cast<std::int64_t>(f - 1) * CHRFCT_len, CHRFCT_len);
        // Measured on the name itself and not on the caller's field, so the length can exceed a
        // shorter CHRFCT_len.
        LGTFCT[f - 1] = significant_length(name);
    }
}

extern "C" QV_API void TQIFCT(const int32_t* INDEXF, char* NAME, int64_t NAME_len, int32_t* LGTFCT, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQIFCT", StateNeed::data_read, INFO)) return;
    if (!function_index_valid(*INDEXF, INFO)) return;
    const std::string_view name = returned_name(*INDEXF);
    copy_to_field(name, NAME, NAME_len);
    *LGTFCT = significant_length(name);
}

extern "C" QV_API void TQEFCT(const int32_t* INDEXF, int32_t* NOEXPR, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQEFCT", StateNeed::data_read, INFO)) return;
    if (!function_index_valid(*INDEXF, INFO)) return;
    *NOEXPR = function_reference_table.function_range_count[*INDEXF];
}

extern "C" QV_API void TQGFCT(const int32_t* INDEXF, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              const int32_t* INDEXR, int32_t* NVALV, double* VALV, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGFCT", StateNeed::data_read, INFO)) return;
    get_function_data(*INDEXF, *INDEXC, field_view(OPTION, OPTION_len), *INDEXR, NVALV, VALV, INFO);
    // A zero of the conversions (such as a = -c3 for c3 = 0) reads +0, never -0.
    if (*INFO == 0) {
        // NVALV may be unwritten after an error, which is why the loop depends on INFO being 0.
        for (std::int32_t i = 0; i < *NVALV; ++i) VALV[i] = VALV[i] == 0.0 ? 0.0 : VALV[i];
    }
}

extern "C" QV_API void TQCFCT(const int32_t* INDEXF, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              const int32_t* INDEXR, const int32_t* INDEXX, const double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCFCT", StateNeed::data_read, INFO)) return;
    // Tested before any lookup or conversion, so a refused value leaves the function data
    // untouched.
    if (!accept_finite(*VAL, INFO)) return;
    change_function_data(*INDEXF, *INDEXC, field_view(OPTION, OPTION_len), *INDEXR, *INDEXX, *VAL, INFO);
}
