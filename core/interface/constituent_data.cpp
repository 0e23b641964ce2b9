// TQGDAT and TQCDAT: reading and changing the thermodynamic data of single phase constituents.
//
// Values cross in the units of the data-file (J, K, mol, cm3), never in the user units. A value
// of the enthalpy, entropy or heat-capacity kind is read from the heat-capacity form and written
// back through it, so the stored Gibbs-energy ranges always carry a change to the next
// calculation. A change of a mixture constituent reaches the constituent at the same position in
// every miscibility copy of its phase.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "data/cp_form_data.hpp"
#include "data/cp_form_queries.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/gibbs_data_conversion.hpp"
#include "data/gibbs_term_order.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/named_functions.hpp"
#include "setup/unit_labels.hpp"
#include "interface/frame.hpp"
#include "interface/keywords.hpp"
#include "interface/name_lookup.hpp"
#include "messages/error_reporter.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "setup/interface_state.hpp"

namespace qv {
namespace {

constexpr int kConstituentDataTable = 11;

// Positions in keyword table 11.
enum ConstituentDatum : int {
    kDatumH = 1,
    kDatumS,
    kDatumCp,
    kDatumTt,
    kDatumHt,
    kDatumV,
    kDatumGc,
    kDatumM,
    kDatumCh,
    kDatumMp,
};

// The data items of TQCDAT, by group of three (INDEX1 1-3, 4-6, ...), then 16 to 18.
enum class DataItem { gibbs, volume, magnetic, excess_magnetic, excess_gibbs, stoichiometry, none };

DataItem data_item(std::int32_t index1)
{
    if (index1 >= 16) return index1 == 16 ? DataItem::stoichiometry : DataItem::none;
    switch ((index1 - 1) / 3) {
        case 0: return DataItem::gibbs;
        case 1: return DataItem::volume;
        case 2: return DataItem::magnetic;
        case 3: return DataItem::excess_magnetic;
        default: return DataItem::excess_gibbs;
    }
}

constexpr int kGasPhase = 1;          // internal number of the gas slot
constexpr int kMaxDataItem = 18;
constexpr int kAqueousParameters = kAqueousModelValues;
constexpr int kVolumeClassNone = 1;
constexpr int kVolumeClassConstant = 2;
constexpr int kVolumeClassFull = 3;
// Data-type codes whose fourth volume row holds one coefficient fewer.
constexpr int kShortVolumeRowFirst = 25;
constexpr int kShortVolumeRowLast = 96;

void refuse(std::int32_t number, std::int32_t value, std::int32_t* info) { report_error(number, " ", 1, value, info); }

bool read_from_ascii(std::int32_t* info)
{
    if (data_file_flags.ascii_flag) return true;
    refuse(1000, 0, info);
    return false;
}

// PICZ and HT* phases keep seven aqueous-model values for their unmarked constituents.
bool carries_aqueous_model_data(int p, int j)
{
    return is_mixture_phase(p) && constituent_status.ordinary_constituent[j] &&
           (model_kind(p).is_plain(ModelFamily::picz) || model_kind(p).in(ModelGroup::ht));
}

// Model names beginning " IDV" or " USG" keep the real-gas data of the gas constituents.
bool keeps_real_gas_data(int p) { return model_kind(p).in(ModelGroup::idv) || model_kind(p).in(ModelGroup::usg); }

bool has_magnetic_data(int j) { return species_thermo_data.has_magnetic_data(j); }

int extra_term_count(int r)
{
    const int m = species_thermo_data.extra_term_count[r];
    return m < 0 ? 0 : (m > kMaxExtraTerms ? kMaxExtraTerms : m);
}

int absolute_range(int j, int k) { return species_thermo_data.first_range[j] + k - 1; }

// The heat-capacity conversion reads the columns in canonical order; a term list that cannot be
// brought into it is refused before any value is read or changed.
bool canonical_columns(std::int32_t* info)
{
    std::int32_t outside = 0;
    if (bring_terms_into_canonical_order(&outside)) return true;
    refuse(1003, outside, info);
    return false;
}

// The heat-capacity exponent of stored exponent p: the stored one is the Gibbs-energy exponent,
// 99 (and, for data given in the heat-capacity form, 0) marking the term c ln T.
double heat_capacity_exponent(int j, double p)
{
    if (p == 99.0) return -1.0;
    if (p == 0.0) return species_thermo_data.type_form[j] <= 6 ? 0.0 : -1.0;
    return p - 1.0;
}

// Constituent at the position of j in copy e of mixture phase p, 0 when that copy is shorter.
int copy_constituent(int p, int e, int j)
{
    const int q = phase_copy_table.copy_list(p, e);
    const int jq = phase_table.first_constituent[q] + (j - phase_table.first_constituent[p]);
    return jq <= phase_table.last_constituent[q] ? jq : 0;
}

int copy_count(int p)
{
    if (!is_mixture_phase(p)) return 0;
    const int c = phase_copy_table.copy_count[p];
    return c < 0 ? 0 : (c > 2 ? 2 : c);
}

// Applies `change` to constituent j of phase p and to the constituents at its position in the
// phase's copies.
template <class Change>
void change_with_copies(int p, int j, Change change)
{
    change(j);
    for (int e = 1; e <= copy_count(p); ++e) {
        const int jq = copy_constituent(p, e, j);
        if (jq != 0) change(jq);
    }
}

// The copies take their Gibbs-energy ranges from the same heat-capacity form. A copy whose
// constituent has another number of ranges describes another substance and keeps its own.
void rebuild_gibbs_ranges(int p, int j)
{
    cp_form_to_gibbs_data(j);
    for (int e = 1; e <= copy_count(p); ++e) {
        const int jq = copy_constituent(p, e, j);
        if (jq == 0 || uses_named_function(jq)) continue;
        if (species_thermo_data.range_count[jq] != species_thermo_data.range_count[j]) continue;
        cp_form_to_gibbs_data(jq);
    }
}

// ---------------------------------------------------------------------------------------------
// TQGDAT

void get_gibbs_data(int kind, int p, int j, std::int32_t indexp, std::int32_t indexr, std::int32_t* nvalv,
                    double* valv, std::int32_t* info)
{
    const auto& thermo = species_thermo_data;
    const auto& cp = cp_form_data;
    if (uses_named_function(j)) return refuse(402, indexp, info);
    const int n = thermo.range_count[j];
    // Without a range there is no heat-capacity form to answer from.
    if (n < 1) return refuse(1003, indexr, info);
    const int last = kind == kDatumHt ? n - 1 : n;
    if ((kind == kDatumCp || kind == kDatumTt || kind == kDatumHt) && (indexr < 1 || indexr > last)) {
        return refuse(1003, indexr, info);
    }
    if (kind == kDatumTt) {
        *nvalv = 1;
        valv[0] = thermo.range_upper_temperature[absolute_range(j, indexr)];
        return;
    }
    if (!canonical_columns(info)) return;
    *nvalv = 1;
    gibbs_data_to_cp_form(j);
    switch (kind) {
        case kDatumH: valv[0] = cp.reference_enthalpy; return;
        case kDatumS: valv[0] = cp.reference_entropy; return;
        case kDatumHt: valv[0] = cp.transition_enthalpy[indexr]; return;
        default: break;
    }
    if (carries_aqueous_model_data(p, j)) {
        *nvalv = kAqueousParameters;
        for (int i = 1; i <= kAqueousParameters; ++i) valv[i - 1] = thermo.aqueous_model_data(j, i);
        return;
    }
    const int r = absolute_range(j, indexr);
    const int m = extra_term_count(r);
    *nvalv = 4 + 2 * m;
    for (int i = 1; i <= 4; ++i) valv[i - 1] = cp.cp_coefficient(i, indexr);
    for (int i = 1; i <= m; ++i) {
        valv[2 + 2 * i] = cp.cp_extra_coefficient(i, indexr);
        valv[3 + 2 * i] = heat_capacity_exponent(j, thermo.extra_term_exponent(r, i));
    }
}

void get_constituent_data(std::int32_t indexp, std::int32_t indexc, std::string_view option, std::int32_t indexr,
                          std::int32_t* nvalv, double* valv, std::int32_t* info)
{
    if (!read_from_ascii(info)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return;
    const int kind = match_keyword(kConstituentDataTable, option, info);
    if (*info != 0) return;
    const auto& thermo = species_thermo_data;
    switch (kind) {
        case kDatumH:
        case kDatumS:
        case kDatumCp:
        case kDatumTt:
        case kDatumHt: return get_gibbs_data(kind, p, j, indexp, indexr, nvalv, valv, info);
        case kDatumV: {
            if (uses_named_function(j)) return refuse(402, indexp, info);
            if (thermo.volume_class[j] == kVolumeClassNone) return refuse(1004, 0, info);
            *nvalv = 1;
            valv[0] = thermo.molar_volume[j];
            if (thermo.volume_class[j] == kVolumeClassFull) {
                *nvalv = 1 + kVolumeCoefficients;
                for (int c = 1; c <= kVolumeCoefficients; ++c) valv[c] = thermo.volume_coefficient(j, c);
            }
            return;
        }
        case kDatumGc: {
            if (p != kGasPhase) return refuse(1007, 0, info);
            if (!keeps_real_gas_data(p)) return refuse(1005, 0, info);
            valv[0] = thermo.critical_temperature[j];
            valv[1] = thermo.critical_pressure[j];
            valv[2] = thermo.critical_volume[j];
            valv[3] = thermo.acentric_factor[j];
            valv[4] = thermo.gas_extra_value[j];
            *nvalv = model_kind(p).is_plain(ModelFamily::idvt) ? 4 : 5;
            return;
        }
        case kDatumM:
        case kDatumMp: {
            if (!has_magnetic_data(j)) return refuse(1006, 0, info);
            valv[0] = thermo.magnetic_critical_temperature[j];
            valv[1] = thermo.magnetic_moment[j];
            *nvalv = 2;
            if (kind == kDatumMp) {
                // The phase's factors sit with its first constituent.
                const int f = is_mixture_phase(p) ? phase_table.first_constituent[p] : j;
                valv[2] = thermo.antiferromagnetic_factor[f];
                valv[3] = thermo.structure_factor[f];
                *nvalv = 4;
            }
            return;
        }
        case kDatumCh: {
            if (!is_mixture_phase(p) || !model_kind(p).aqueous) return refuse(1007, 0, info);
            *nvalv = 1;
            valv[0] = species_table.charge[j];
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// TQCDAT

struct ChangeRequest {
    std::int32_t index1;
    std::int32_t index2;
    std::int32_t index3;
    std::int32_t index4;
    std::int32_t indexp;
    double value;
};

void change_gibbs_data(const ChangeRequest& c, int p, int j, std::int32_t* info)
{
    auto& thermo = loaded_system.species_thermo_data;
    auto& cp = cp_form_data;
    if (c.index2 == 0) {
        if (c.index3 != 0 && c.index3 != 1) return refuse(1023, c.index3, info);
        // Without a range a new H298 or S298 would be stored nowhere.
        if (thermo.range_count[j] < 1) return refuse(1022, c.index2, info);
        if (!canonical_columns(info)) return;
        gibbs_data_to_cp_form(j);
        (c.index3 == 0 ? cp.reference_enthalpy : cp.reference_entropy) = c.value;
        return rebuild_gibbs_ranges(p, j);
    }
    if (carries_aqueous_model_data(p, j)) {
        if (c.index3 < 1 || c.index3 > kAqueousParameters) return refuse(1023, c.index3, info);
        return change_with_copies(p, j, [&](int k) { thermo.aqueous_model_data(k, c.index3) = c.value; });
    }
    const int n = thermo.range_count[j];
    const int k = c.index2;
    if (k < 1 || k > n) return refuse(1022, c.index2, info);
    const int r = absolute_range(j, k);
    const int m = extra_term_count(r);
    if (c.index3 == m + 5) {
        if (k == n) return refuse(1023, c.index3, info);
        if (!canonical_columns(info)) return;
        gibbs_data_to_cp_form(j);
        cp.transition_enthalpy[k] = c.value;
        return rebuild_gibbs_ranges(p, j);
    }
    if (c.index3 < 1 || c.index3 > m + 4) return refuse(1023, c.index3, info);
    if (c.index3 >= 5) {
        // Exponents 0 and 1 mark the terms the reader folded into the plain coefficients.
        const double e = thermo.extra_term_exponent(r, c.index3 - 4);
        if (e == 0.0 || e == 1.0) return refuse(1023, c.index3, info);
    }
    if (!canonical_columns(info)) return;
    gibbs_data_to_cp_form(j);
    const bool continuation = has_continuation_range(j);
    if (continuation && k == n) return refuse(1022, c.index2, info);
    if (c.index3 <= 4) {
        cp.cp_coefficient(c.index3, k) = c.value;
    } else {
        cp.cp_extra_coefficient(c.index3 - 4, k) = c.value;
    }
    if (continuation && k == n - 1) cp.cp_coefficient(1, n) = heat_capacity_at_range_end(j, n - 1);
    rebuild_gibbs_ranges(p, j);
}

void change_volume_data(const ChangeRequest& c, int p, int j, std::int32_t* info)
{
    auto& thermo = loaded_system.species_thermo_data;
    if (p == kGasPhase) {
        if (!keeps_real_gas_data(p)) return refuse(1005, 0, info);
        switch (c.index3) {
            case 1: thermo.critical_temperature[j] = c.value; return;
            case 2: thermo.critical_pressure[j] = c.value; return;
            case 3: thermo.critical_volume[j] = c.value; return;
            case 4: thermo.acentric_factor[j] = c.value; return;
            case 5:
                if (!model_kind(p).is_plain(ModelFamily::idvt)) {
                    thermo.gas_extra_value[j] = c.value;
                    return;
                }
                break;
            default: break;
        }
        return refuse(1023, c.index3, info);
    }
    if (thermo.volume_class[j] == kVolumeClassNone) return refuse(1004, 0, info);
    if (c.index2 == 1) return change_with_copies(p, j, [&](int k) { thermo.molar_volume[k] = c.value; });
    if (thermo.volume_class[j] == kVolumeClassConstant) return refuse(1025, 0, info);
    if (c.index2 < 1 || c.index2 > 4) return refuse(1022, c.index2, info);
    if (c.index3 < 1 || c.index3 > 4) return refuse(1023, c.index3, info);
    int coefficient = 4 * (c.index2 - 2) + c.index3;
    const int code = thermo.type_magnitude[j];
    if (c.index2 == 4 && code >= kShortVolumeRowFirst && code <= kShortVolumeRowLast) --coefficient;
    if (coefficient > kVolumeCoefficients) return refuse(1023, c.index3, info);
    change_with_copies(p, j, [&](int k) { thermo.volume_coefficient(k, coefficient) = c.value; });
}

void change_magnetic_data(const ChangeRequest& c, int p, int j, std::int32_t* info)
{
    auto& thermo = loaded_system.species_thermo_data;
    if (!has_magnetic_data(j)) return refuse(1006, 0, info);
    if (c.index3 != 1 && c.index3 != 2) return refuse(1023, c.index3, info);
    auto& field = c.index3 == 1 ? thermo.magnetic_critical_temperature : thermo.magnetic_moment;
    change_with_copies(p, j, [&](int k) { field[k] = c.value; });
}

// Slots of the excess parameter whose first slot is k.
int magnetic_expressions(int k)
{
    const auto& data = excess_parameter_data;
    const int n = data.magnetic_constituent_count[k];
    if (n < 0 || n + 1 > kMaxParameterEntries) return 1;
    const int terms = data.magnetic_constituents(k, n + 1);
    return terms >= 1 ? terms : 1;
}

int gibbs_expressions(int k)
{
    const int terms = parameter_index_tables.parameter_term_count[k];
    return terms >= 1 ? terms : 1;
}

// First slot of parameter `number` (1-based) among the slots first..last, stepping over each
// parameter's expressions; 0 when the phase has fewer parameters.
template <class Expressions>
int parameter_slot(int first, int last, int number, Expressions expressions)
{
    int k = first;
    for (int i = 1; k <= last; ++i) {
        if (i == number) return k;
        k += expressions(k);
    }
    return 0;
}

// The slots first..last of one phase in a table shared by all mixture phases.
struct SlotRun {
    int first;
    int last;
};

// Stores a value at `slot` of phase p's run first..last of a shared table, and at the same
// offset in the runs of its copies that reach that far.
template <class Bounds, class Store>
void store_in_copies(int p, int slot, Bounds bounds, Store store)
{
    const int offset = slot - bounds(p).first;
    store(slot);
    for (int e = 1; e <= copy_count(p); ++e) {
        const int q = phase_copy_table.copy_list(p, e);
        const auto run = bounds(q);
        if (run.first + offset <= run.last) store(run.first + offset);
    }
}

void change_excess_magnetic(const ChangeRequest& c, int p, std::int32_t* info)
{
    auto& data = loaded_system.excess_parameter_data;
    const auto bounds = [&](int q) { return SlotRun{data.first_magnetic_term[q], data.last_magnetic_term[q]}; };
    const SlotRun run = bounds(p);
    if (run.last < run.first) return refuse(1009, 0, info);
    const int k = c.index2 >= 1 ? parameter_slot(run.first, run.last, c.index2, magnetic_expressions) : 0;
    if (k == 0) return refuse(1022, c.index2, info);
    if (c.index3 < 1 || c.index3 > magnetic_expressions(k)) return refuse(1023, c.index3, info);
    if (c.index4 != 1 && c.index4 != 2) return refuse(1024, c.index4, info);
    auto& field = c.index4 == 1 ? data.magnetic_value_1 : data.magnetic_value_2;
    store_in_copies(p, k + c.index3 - 1, bounds, [&](int slot) { field[slot] = c.value; });
}

void change_excess_gibbs(const ChangeRequest& c, int p, std::int32_t* info)
{
    auto& data = loaded_system.excess_parameter_data;
    const auto bounds = [&](int q) { return SlotRun{data.first_parameter[q], data.last_parameter[q]}; };
    const SlotRun run = bounds(p);
    if (run.last < run.first) return refuse(1008, 0, info);
    const int k = c.index2 >= 1 ? parameter_slot(run.first, run.last, c.index2, gibbs_expressions) : 0;
    if (k == 0) return refuse(1022, c.index2, info);

    const bool quasichemical = model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq);
    const int last_expression = quasichemical ? 2 : gibbs_expressions(k);
    if (c.index3 < 1 || c.index3 > last_expression) return refuse(1023, c.index3, info);

    // Coefficient columns: 1..K the first value set, 7..6+K the second (codes of 100 or more);
    // the second expression of a quasichemical parameter is the second set of its first slot.
    const int terms = data.excess_term_count < 0 ? 0 : data.excess_term_count;
    int column = 0;
    if (quasichemical && c.index3 == 2) {
        if (c.index4 >= 1 && c.index4 <= kMaxExcessTermList) column = kGibbsTermColumns + c.index4;
    } else if (c.index4 >= 1 && c.index4 <= terms) {
        column = c.index4;
    } else if (data.parameter_type_code[k] >= 100 && c.index4 > terms && c.index4 <= 2 * terms) {
        column = kGibbsTermColumns + c.index4 - terms;
    }
    if (column == 0) return refuse(1024, c.index4, info);
    const int slot = quasichemical ? k : k + c.index3 - 1;
    store_in_copies(p, slot, bounds, [&](int s) { data.parameter_coefficient(s, column) = c.value; });
}

void change_stoichiometry(const ChangeRequest& c, int p, int j, std::int32_t* info)
{
    const auto& counts = system_counts;
    if (c.index3 < 1 || c.index3 > counts.component_count) return refuse(1023, c.index3, info);
    loaded_system.stoichiometry_data.stoichiometry(j, c.index3) = c.value;
    double mass = 0.0;
    for (int k = 1; k <= counts.component_count; ++k) {
        mass += stoichiometry_data.stoichiometry(j, k) * species_table.molar_mass[counts.species_count + k];
    }
    change_with_copies(p, j, [&](int k) {
        loaded_system.stoichiometry_data.stoichiometry(k, c.index3) = c.value;
        loaded_system.species_table.molar_mass[k] = mass;
    });
    update_derived_phase_data(DerivedDataChange::stoichiometry);
    // The state word stays as it is: a constituent that now has no mass only sends the amounts
    // back to mol, which the caller learns from 204 with the change made.
    if (set_unit_labels(true) == AmountUnit::refused) refuse(204, 0, info);
}

void change_constituent_data(const ChangeRequest& c, std::int32_t* info)
{
    if (!read_from_ascii(info)) return;
    if (c.index1 < 1 || c.index1 > kMaxDataItem) return refuse(1021, c.index1, info);
    const std::int32_t p = check_phase_index(c.indexp, info);
    if (p == 0) return;
    const DataItem item = data_item(c.index1);
    const bool excess = item == DataItem::excess_magnetic || item == DataItem::excess_gibbs;
    int j = 0;
    if (!is_mixture_phase(p)) {
        if (excess) return refuse(1021, c.index1, info);
        j = phase_table.pure_phase_constituent[p];
    } else if (!excess) {
        const std::int64_t slot = static_cast<std::int64_t>(phase_table.constituent_offset[p]) + c.index4;
        if (c.index4 < 1 || slot > phase_table.last_constituent[p]) return refuse(403, c.index4, info);
        j = static_cast<int>(slot);
        if (uses_named_function(j)) return refuse(402, c.indexp, info);
    }
    switch (item) {
        case DataItem::gibbs: return change_gibbs_data(c, p, j, info);
        case DataItem::volume: return change_volume_data(c, p, j, info);
        case DataItem::magnetic: return change_magnetic_data(c, p, j, info);
        case DataItem::excess_magnetic: return change_excess_magnetic(c, p, info);
        case DataItem::excess_gibbs: return change_excess_gibbs(c, p, info);
        case DataItem::stoichiometry: return change_stoichiometry(c, p, j, info);
        case DataItem::none: return;
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGDAT(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              const int32_t* INDEXR, int32_t* NVALV, double* VALV, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGDAT", StateNeed::data_read, INFO)) return;
    get_constituent_data(*INDEXP, *INDEXC, field_view(OPTION, OPTION_len), *INDEXR, NVALV, VALV, INFO);
    if (*INFO != 0) return;
    // A zero of the conversions (such as a = -c3 for c3 = 0) reads +0, never -0; data at the edge
    // of the double range can convert into values that are no numbers.
    for (std::int32_t i = 0; i < *NVALV; ++i) {
        if (!std::isfinite(VALV[i])) {
            *NVALV = 0;
            return report_error(610, " system", 7, 0, INFO);
        }
        VALV[i] = VALV[i] == 0.0 ? 0.0 : VALV[i];
    }
}

extern "C" QV_API void TQCDAT(const int32_t* INDEX1, const int32_t* INDEX2, const int32_t* INDEX3,
                              const int32_t* INDEX4, const int32_t* INDEXP, const double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCDAT", StateNeed::data_read, INFO)) return;
    if (!accept_finite(*VAL, INFO)) return;
    change_constituent_data({*INDEX1, *INDEX2, *INDEX3, *INDEX4, *INDEXP, *VAL}, INFO);
}
