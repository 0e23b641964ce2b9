// Excess Gibbs-energy and magnetic interaction parameters of the mixture phases.
#pragma once

#include <array>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Numbers 1..499 of the excess table and 1..29 of the magnetic table can be taken. A parameter
// of t terms takes t consecutive numbers; its code and list are stored under the first.
struct ExcessParameterData {
    std::int32_t excess_term_count = 0;  // excess term list of the header
    OneBased<std::int32_t, kMaxExcessTermList> excess_term_basis;

    OneBased<std::int32_t, kMaxMixturePhases> first_parameter;
    OneBased<std::int32_t, kMaxMixturePhases> last_parameter;
    OneBased<std::int32_t, kMaxExcessCoefficients> parameter_type_code;  // m = code mod 100
    // The m constituent numbers, then the term count at m + 1.
    OneBased2<std::int32_t, kMaxExcessCoefficients, kMaxParameterEntries> parameter_constituents;
    // 1-6 the first coefficient set, 7-12 the second (codes of 100 or more).
    OneBased2<double, kMaxExcessCoefficients, kParameterCoefficients> parameter_coefficient;
    OneBased2<double, kMaxExcessCoefficients, kMaxExtraTerms> parameter_exponent;
    OneBased<double, kMaxExcessCoefficients> parameter_additional_value;

    OneBased<std::int32_t, kMaxMixturePhases> first_magnetic_term;
    OneBased<std::int32_t, kMaxMixturePhases> last_magnetic_term;
    OneBased<std::int32_t, kMaxMagneticCoefficients> magnetic_constituent_count;
    // The n constituent numbers, then the term count at n + 1.
    OneBased2<std::int32_t, kMaxMagneticCoefficients, kMaxParameterEntries> magnetic_constituents;
    OneBased<double, kMaxMagneticCoefficients> magnetic_value_1;
    OneBased<double, kMaxMagneticCoefficients> magnetic_value_2;

    OneBased<std::int32_t, kMaxMixturePhases> designation_count;
    OneBased<std::int32_t, kMaxMixturePhases> first_designation;
    OneBased<std::int32_t, kMaxMixturePhases> last_designation;
    std::int32_t designation_total = 0;

    // Ternary designations, numbered across all phases. Pair text k belongs to members 1 and 2
    // (k = 1), 1 and 3 (k = 2) or 2 and 3 (k = 3). The interpolation routines know them as the
    // species triple (designation_member), the rule letter (designation_text) and the asymmetric
    // species (designation_target).
    OneBased2<std::int32_t, kMaxTernaryDesignations, kDesignationMembers> designation_member;
    OneBased2<std::int32_t, kMaxTernaryDesignations, kDesignationMembers> designation_member_as_read;
    OneBased2<std::int32_t, kMaxTernaryDesignations, kDesignationMembers> designation_target;
    // "K    ", "M    ", or "T" and four characters.
    OneBased2<FixedText<kDesignationTextWidth>, kMaxTernaryDesignations, kDesignationMembers> designation_text;
    OneBased<std::int32_t, kMaxTernaryDesignations> designation_fixed_member;

    OneBased<double, kPitzerDefaults> pitzer_default;  // set when a " PI" phase is read
};

// The term a quadruplet liquid's parameter makes at each evaluation.
enum class QuadrupletTerm : std::uint8_t { none, reciprocal, pair_product, binary };

// The models' values of the interaction parameters at the point of the last evaluation
// (EvaluationState), kept with that point; the parameters as read stay untouched.
struct ExcessParameterValues {
    OneBased<double, kMaxExcessCoefficients> value;  // term / RT
    // Second extra value / RT of the constituents of a phase with extra values.
    OneBased<double, kMaxConstituents> extra_value_2_over_rt;
    // Per parameter of a quadruplet liquid's binary quadruplet, the constituents its interpolated
    // sums may count (their roles in range), as bits: the sums read no other role.
    OneBased<std::uint64_t, kMaxExcessCoefficients> role_members;
    // Per such parameter with a third ion on a slot, the constituents its third factor moves, as
    // bits by the position on the common sublattice and what it holds: the common member at the
    // first position, the third ion there, the common member at the second, the third ion there.
    OneBased<std::array<std::uint64_t, 4>, kMaxExcessCoefficients> third_slot_moves;
    // Per parameter of a quadruplet liquid, the term it makes.
    OneBased<QuadrupletTerm, kMaxExcessCoefficients> quadruplet_term;
    // Per parameter of a reciprocal or pair-product term, the pairs it names (0 none).
    OneBased<std::int32_t, kMaxExcessCoefficients> first_term_pair;
    OneBased<std::int32_t, kMaxExcessCoefficients> second_term_pair;
    // Per pair of a quadruplet liquid, as bits: the other pairs with its first member, and those
    // with its second member and another first one (the sums of its end-member correction).
    OneBased<std::uint64_t, kMaxConstituents> first_member_pairs;
    OneBased<std::uint64_t, kMaxConstituents> second_member_pairs;
    // Per quadruplet liquid, its constituents that the pairs formed, and of those the ones whose
    // four pairs are pairs of the phase, as bits.
    OneBased<std::uint64_t, kMaxMixturePhases> formed_quadruplets;
    OneBased<std::uint64_t, kMaxMixturePhases> paired_quadruplets;
    // Per constituent of a quadruplet liquid, its related constituents, as bits.
    OneBased<std::uint64_t, kMaxConstituents> related_members;
    // Per quadruplet, its configurational constants: ln 2 times its sublattices with two members,
    // and its neighbouring positions (1 and 2, 2 and 3) that hold different pairs.
    OneBased<double, kMaxConstituents> mixed_log;
    OneBased<std::int8_t, kMaxConstituents> distinct_pairs;
};

struct ParameterIndexTables {
    OneBased<std::int32_t, kMaxExcessCoefficients> parameter_kind;
    OneBased2<std::int32_t, kMaxExcessCoefficients, kMaxParameterEntries> parameter_sublattice;
    OneBased2<std::int32_t, kMaxExcessCoefficients, kMaxParameterEntries> parameter_slot;
    OneBased<std::int32_t, kMaxMagneticCoefficients> magnetic_kind;
    OneBased2<std::int32_t, kMaxMagneticCoefficients, kMaxParameterEntries> magnetic_sublattice;
    OneBased2<std::int32_t, kMaxMagneticCoefficients, kMaxParameterEntries> magnetic_slot;
    OneBased<std::int32_t, kMaxExcessCoefficients> parameter_term_count;
    OneBased<char, kMaxExcessCoefficients> quadruplet_parameter_tag;  // upper case
};

extern const ExcessParameterData& excess_parameter_data;
extern const ParameterIndexTables& parameter_index_tables;
extern ExcessParameterValues& excess_parameter_values;

// The kind of parameter register_excess_parameter registers.
enum class RegisteredParameter {
    magnetic,     // a magnetic parameter of a sublattice phase
    interaction,  // an interaction parameter listed in sublattice order
    subm_subk,    // a " SUBM"/" SUBK " parameter
};

// Registers parameter k of phase p; m is the length of the list.
void register_excess_parameter(int p, int k, RegisteredParameter parameter, int m);

// Registers an interaction parameter whose list is not in sublattice order: each constituent
// on the sublattice that holds its number; kind 0 for one constituent or a first number below 1.
void register_unordered_parameter(int p, int k, int m);

// Whether the m numbers of the list lie in sublattice order in phase p: sublattice 1 first,
// then at least one of each further sublattice.
[[nodiscard]] bool in_sublattice_order(int p, const std::int32_t* list, int m);

// How a list was registered: in sublattice order (modes 1 and 2) or unordered.
enum class RegisteredList { magnetic, ordered, unordered };

// Whether the registered list of parameter k of phase p (m constituents) is one the phase's term
// loop can evaluate: every slot on its sublattice, and the sublattices its kind's form takes.
[[nodiscard]] bool registered_list_fits(int p, int k, int m, RegisteredList list);

// Whether a kind is evaluated as a ternary term of three consecutive values.
[[nodiscard]] bool ternary_form(int p, int kind);

// Reads the magnetic block of phase p, storing from *k on; *k ends one past the last number
// stored. Leaves ReadFailureContext::block_status (0 or 1) and, on failure, the parameter.
void read_magnetic_block(int p, std::int32_t* k, std::int32_t unit);

// Reads the interaction block of phase p likewise; a negative block status announces
// ternary designations.
void read_excess_parameters(int p, std::int32_t* k, std::int32_t unit);

}  // namespace qv
