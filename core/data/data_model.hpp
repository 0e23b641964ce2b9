// The records that describe the loaded chemical system: sizes, names, stoichiometry, statuses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

using Name28 = FixedText<kNameWidth>;

// A group's model name, with the kind parsed from it each time a name is stored.
class ModelName {
public:
    static constexpr int width = kModelNameWidth;
    char operator[](int pos) const { return text_[pos]; }
    std::string_view view() const { return text_.view(); }
    std::string_view trimmed() const { return text_.trimmed(); }
    const char* data() const { return text_.data(); }
    const ModelKind& kind() const { return kind_; }
    void assign(std::string_view text)
    {
        text_.assign(text);
        kind_ = parse_model_kind(text_.view());
    }
    void blank() { assign({}); }
    bool operator==(const ModelName&) const = default;

private:
    FixedText<kModelNameWidth> text_;
    ModelKind kind_;
};


struct SystemCounts {
    std::int32_t component_count = 0;
    OneBased<std::int32_t, kMaxGroups> declared_constituent_count;
    std::int32_t first_component_slot = 0;       // species_count + 1
    std::int32_t last_component_slot = 0;        // species_count + component_count
    std::int32_t gas_constituent_count = 0;
    std::int32_t mixture_constituent_count = 0;  // last constituent of the last mixture phase
    std::int32_t mixture_phase_count = 0;        // gas slot counted, 1..5
    std::int32_t phase_count = 0;
    std::int32_t first_condensed_constituent = 0;
    std::int32_t species_count = 0;
    std::int32_t condensed_group = 0;            // mixture_phase_count + 1
    std::int32_t first_phase = 0;                // 1, or 2 without gas constituents
    std::int32_t phase_offset = 0;               // first_phase - 1
};

struct PhaseTable {
    OneBased<ModelName, kMaxGroups> model_name;
    OneBased<std::int32_t, kMaxGroups> constituent_count;
    OneBased<std::int32_t, kMaxGroups> first_constituent;
    OneBased<std::int32_t, kMaxGroups> last_constituent;
    OneBased<std::int32_t, kMaxGroups> last_gibbs_constituent;
    OneBased<std::int32_t, kMaxGroups> last_model_constituent;
    OneBased<std::int32_t, kMaxGroups> constituent_offset;
    // Set by the derived-data set-up (update_derived_phase_data).
    OneBased<std::int32_t, kMaxGroups> order_constituent;    // 0: no order/disorder test
    OneBased<std::int32_t, kMaxGroups> formula_unit_mode;    // 1: amounts counted per formula unit
    OneBased<double, kMaxGroups> formula_unit_factor;        // caller's amount per amount of the minimiser
    OneBased<std::int32_t, kMaxPhases> pure_phase_constituent;
    OneBased<std::int32_t, kMaxPhases> phase_name_length;  // leading blank counted, >= 2
    OneBased<Name28, kMaxPhases> phase_name;
};

struct SpeciesTable {
    OneBased<double, kMaxConstituents> charge;
    OneBased<double, kMaxConstituents> charge_magnitude;
    OneBased<double, kMaxConstituents> charge_squared;
    OneBased<double, kMaxSlots> molar_mass;  // g/mol
    OneBased<std::int32_t, kMaxConstituents> pure_phase;
    OneBased<std::int32_t, kMaxSlots> name_length;
    OneBased<std::int32_t, kMaxSlots> full_name_length;
    OneBased<FixedText<kSpeciesNameWidth>, kMaxSlots> species_name;  // 1-28 name, 29 status, 31 volume mark
    OneBased<FixedText<kFullNameWidth>, kMaxSlots> full_name;         // name/phase/ for mixture constituents
};

struct StoichiometryData {
    // Amount of component k in slot j; a fourth column beyond the three components.
    OneBased2<double, kMaxSlots, kMaxComponents + 1> stoichiometry;
    bool has_reference_constituents = false;
    bool has_subi_phase = false;
    bool has_subo_phase = false;
    OneBased<double, kMaxSlots> work_row;
};

// Gibbs-energy data of every constituent: the shared range table and the per-constituent codes.
struct SpeciesThermoData {
    // Range table, ranges numbered across all constituents in reading order. Columns 1-6 of
    // gibbs_coefficient multiply the term-list basis functions, 7-12 are the extra terms.
    OneBased<double, kMaxRanges> range_upper_temperature;  // K
    OneBased2<double, kMaxRanges, kRangeCoefficients> gibbs_coefficient;
    OneBased2<double, kMaxRanges, kMaxExtraTerms> extra_term_exponent;  // 99 marks ln T
    OneBased<std::int32_t, kMaxRanges> extra_term_count;                // 0..6

    // Coefficient 6 + t of range r: the coefficient of extra term t.
    double& extra_term_coefficient(int r, int t) { return gibbs_coefficient(r, kGibbsTermColumns + t); }
    double extra_term_coefficient(int r, int t) const
    {
        return gibbs_coefficient(r, kGibbsTermColumns + t);
    }

    std::int32_t term_count = 0;  // Gibbs-energy term list of the header
    OneBased<std::int32_t, kMaxGibbsTermList> term_basis;  // 1..8: 1 T TlnT T2 T3 1/T P P2; 0 volume
    std::int32_t range_total = 0;  // ranges used so far while reading

    // Per constituent (and, while the function block is read, per named function).
    OneBased<std::int32_t, kMaxSlots> first_range;
    OneBased<std::int32_t, kMaxSlots> range_count;
    OneBased<std::int32_t, kMaxSlots> type_magnitude;  // |data-type code|
    OneBased<std::int32_t, kMaxSlots> type_group;      // (magnitude + 11) / 12; even: magnetic
    OneBased<std::int32_t, kMaxSlots> type_form;       // 1..12; 7-12 heat-capacity form
    OneBased<std::int32_t, kMaxSlots> volume_class;    // 1 none, 2 constant, 3 P,T-dependent

    OneBased<double, kMaxConstituents> molar_volume;  // cm3/mol; 0 none
    OneBased2<double, kMaxConstituents, kVolumeCoefficients> volume_coefficient;

    // Gas constituents, in reading order.
    OneBased<double, kMaxConstituents> critical_temperature;
    OneBased<double, kMaxConstituents> critical_pressure;
    OneBased<double, kMaxConstituents> critical_volume;
    OneBased<double, kMaxConstituents> acentric_factor;
    OneBased<double, kMaxConstituents> gas_extra_value;

    OneBased2<double, kMaxConstituents, kAqueousModelValues> aqueous_model_data;

    // Magnetic data; the phase values sit at the index of the phase's first constituent.
    OneBased<double, kMaxConstituents> magnetic_critical_temperature;
    OneBased<double, kMaxConstituents> magnetic_moment;
    OneBased<double, kMaxConstituents> antiferromagnetic_factor;
    OneBased<double, kMaxConstituents> structure_factor;

    OneBased2<double, kMaxMixturePhases, 3> bdef_phase_value;  // header reals of " BDEF " phases

    // Whether constituent j's data-type code lies in a group with magnetic data.
    bool has_magnetic_data(int j) const { return type_group[j] % 2 == 0; }
};

struct SpeciesTypeCodes {
    OneBased<std::int32_t, kMaxConstituents> type_code;  // signed, as read
    OneBased<std::int32_t, kMaxGroups> solver_kind;      // 0, 1 or 2 per mixture phase
};

// How a phase's excess terms are held, from its model name.
enum class ExcessStorage : std::int8_t {
    none = 0,
    sublattice,           // the plain sublattice families and the magnetic order/disorder one
    sublattice_suffixed,  // the same families with a suffix to their name
    substitutional,       // the plain substitutional, ionic and site-constrained ones and RKMP
};

// Whether the terms are held by sublattice, suffixed or not.
constexpr bool held_by_sublattice(ExcessStorage s)
{
    return s == ExcessStorage::sublattice || s == ExcessStorage::sublattice_suffixed;
}

// Model classes of each group, set from its model name; all none or false for the condensed group.
struct PhaseAttributes {
    OneBased<ExcessStorage, kMaxGroups> excess_storage;
    OneBased<bool, kMaxGroups> pair_fraction_phase;
    OneBased<bool, kMaxGroups> quadruplet_phase;
    OneBased<bool, kMaxGroups> sublattice_phase;
    OneBased<bool, kMaxGroups> site_constrained_phase;
};

// Miscibility-gap copies and order/disorder partners.
struct PhaseCopyTable {
    OneBased<std::int32_t, kMaxPhases> order_partner;
    // Entry (p, 0) is p itself, (p, 1) and (p, 2) the other mixture phases of the same name.
    std::array<std::array<std::int32_t, 3>, kMaxMixturePhases> copy_list_items{};
    std::int32_t& copy_list(int p, int entry)
    {
        QV_CHECK_INDEX(p, 1, kMaxMixturePhases);
        QV_CHECK_INDEX(entry, 0, 2);
        return copy_list_items[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(entry)];
    }
    std::int32_t copy_list(int p, int entry) const
    {
        QV_CHECK_INDEX(p, 1, kMaxMixturePhases);
        QV_CHECK_INDEX(entry, 0, 2);
        return copy_list_items[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(entry)];
    }
    OneBased<std::int32_t, kMaxPhases> copy_count;
};

struct DataFileFlags {
    std::int32_t function_range_total = 0;  // ranges of the named functions stored so far
    bool function_block_flag = false;
    bool ascii_flag = false;  // true while and after an ASCII read
};

// Values of the data-file kept for the writer, the models and the solver.
struct PhaseHeaderData {
    FixedText<kTitleWidth> title;
    std::int32_t name_length = 0;  // 25, or 28 with the long-name flag
    OneBased<Name28, kMaxMixturePhases> order_partner_name;
    OneBased<std::int32_t, kMaxGroups> quadruplet_header_count;
    OneBased<double, kMaxGroups> model_header_value;
    OneBased<double, kMaxConstituents> constituent_header_value;
    OneBased<double, kMaxConstituents> constituent_extra_value_1;
    OneBased<double, kMaxConstituents> constituent_extra_value_2;
    OneBased2<std::int32_t, kMaxConstituents, 2> constituent_model_integer;
    OneBased2<double, kMaxConstituents, kQuadrupletValues> quadruplet_values;
    OneBased2<std::int32_t, kMaxConstituents, kPairRowEntries> pair_row_index;
    OneBased2<double, kMaxConstituents, kPairRowEntries> pair_row_value;
    OneBased<bool, kMaxGroups> extra_value_phase;

    // Decimal-logarithm terms A/T + B of the marked constituents, kept multiplied by ln 10.
    std::int32_t log10_term_count = 0;
    OneBased<std::int32_t, kMaxConstituents> log10_term_constituent;
    OneBased<double, kMaxConstituents> log10_term_a;
    OneBased<double, kMaxConstituents> log10_term_b;
};

// Additional volume data sets of constituents with a negative data-type code.
struct SpeciesModelData {
    std::int32_t extra_volume_count = 0;
    OneBased<std::int32_t, kMaxExtraVolumeSets> extra_volume_constituent;
    OneBased<double, kMaxExtraVolumeSets> extra_volume;
    // 1-10 coefficients; 11 announces a further set when above 0.
    OneBased2<double, kMaxExtraVolumeSets, kExtraVolumeValues> extra_volume_coefficient;
};

struct PhaseGroupData {
    OneBased<std::int32_t, kMaxSlots> constituent_phase;  // group of each slot
};

struct ConstituentStatus {
    OneBased<char, kMaxSlots> status;  // ' ' entered, '!' dormant, '#' eliminated; '+','-','?'
    OneBased<bool, kMaxConstituents> ordinary_constituent;  // false when marked
};

struct EvaluationState {
    double gas_constant = 0.0;  // J/(mol K)
    double evaluation_temperature = 0.0;
    double evaluation_pressure = 0.0;
};

struct ReadFailureContext {
    std::int32_t excess_parameter_number = 0;
    std::int32_t magnetic_parameter_number = 0;
    std::int32_t constituent = 0;
    std::int32_t phase = 0;
    std::int32_t block_status = 0;
    std::int32_t unpaired_order_phase = 0;  // " SUBO" phase whose partner name names no partner
};

struct UsageCounts {
    std::int32_t phases_used = 0;
    std::int32_t excess_total_used = 0;
    std::int32_t magnetic_total_used = 0;
    std::int32_t ternary_total_used = 0;
    std::int32_t constituents_used = 0;
    std::int32_t components_used = 0;
    std::int32_t mixture_phases_used = 0;
    std::int32_t excess_per_phase_used = 0;
    std::int32_t magnetic_per_phase_used = 0;
    std::int32_t sublattices_used = 0;
    std::int32_t sublattice_constituents_used = 0;
    std::int32_t oxide_constituents_used = 0;
    std::int32_t ranges_per_constituent_used = 0;
    std::int32_t ranges_used = 0;
    std::int32_t volume_constituents_used = 0;
};

// Reference values of aqueous phases and of constituents evaluated at 298.15 K and 1 bar.
// Values of the aqueous phases and reference values of constituents that the models and the
// solver derive at a state, kept beside the loaded system.
struct ReferenceStateData {
    double debye_hueckel_slope = 0.0;
    OneBased<double, kMaxGroups> molality_factor;
    OneBased<double, kMaxGroups> solvent_factor;  // 1000 / molar mass of the aqueous solvent
    OneBased<double, kMaxGroups> osmotic_coefficient;
    OneBased<double, kMaxGroups> ionic_strength;
    OneBased<double, kMaxGroups> total_molality;
    // 298.15 times Cp, H and S at 298.15 K and 1 bar, for data-type magnitudes 73 to 96.
    OneBased2<double, kMaxConstituents, 3> reference_value;
};

extern const SystemCounts& system_counts;
extern const PhaseTable& phase_table;
extern const SpeciesTable& species_table;
extern const StoichiometryData& stoichiometry_data;
extern const ConstituentStatus& constituent_status;
extern EvaluationState& evaluation_state;
extern const ReadFailureContext& read_failure_context;
extern const UsageCounts& usage_counts;
extern ReferenceStateData& reference_state_data;
extern const SpeciesThermoData& species_thermo_data;
extern const SpeciesTypeCodes& species_type_codes;
extern const PhaseAttributes& phase_attributes;
extern const PhaseCopyTable& phase_copy_table;
extern const DataFileFlags& data_file_flags;
extern const PhaseHeaderData& phase_header_data;
extern const SpeciesModelData& species_model_data;
extern const PhaseGroupData& phase_group_data;

// Mixture phases come first; the pure condensed phases follow them.
inline bool is_mixture_phase(int p) { return p <= system_counts.mixture_phase_count; }
inline bool is_pure_phase(int p) { return p > system_counts.mixture_phase_count; }

}  // namespace qv
