// Pairs and quadruplets of the quasichemical phases, the " QSOL " arrangement, the role table of
// the quadruplet parameters, and the readers that fill them.
#pragma once

#include <cstdint>

#include "data/data_model.hpp"
#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Members of a " SUBG"/" SUBQ" constituent (A, B on sublattice 1; X, Y on sublattice 2, as
// phase-wide sublattice constituent numbers), their slots, pairs and coordination numbers.
struct QuasichemicalPairTable {
    OneBased2<std::int32_t, kMaxConstituents, 4> quadruplet_member;
    OneBased2<std::int32_t, kMaxConstituents, 4> quadruplet_member_slot;  // 0 for a marked constituent
    // 1-4 pairs (a pair itself four times); 5-8 the binary quadruplets of a reciprocal one.
    OneBased2<std::int32_t, kMaxConstituents, kQuadrupletPositions> quadruplet_pair;
    OneBased2<double, kMaxConstituents, 4> coordination_number;  // ZA, ZB, ZX, ZY
    OneBased<std::int32_t, kMaxGroups> last_binary_quadruplet;    // E per phase
};

struct QuasichemicalData {
    // Constituents sharing a member with j on both sublattices, j itself first.
    OneBased2<std::int32_t, kMaxConstituents, kMaxRelatedConstituents> related_constituent;
    OneBased<std::int32_t, kMaxConstituents> related_count;

    OneBased<std::int32_t, kMaxConstituents> qsol_partner;
    OneBased<double, kMaxGroups> qsol_phase_value;  // 2.0 per " QSOL " phase
    OneBased<double, kMaxGroups> qsol_anion_value;
    OneBased<std::int32_t, kMaxConstituents> qsol_reference_count;
};

// The roles of the quadruplet parameters: their third ion pairs and interpolation roles.
struct SubqModelData {
    OneBased<std::int32_t, kMaxExcessCoefficients> third_ion_pair;
    OneBased<std::int32_t, kMaxExcessCoefficients> third_ion_slot;
    // Per parameter and constituent: 0 none, 2 with the first mixing member, 3 with the second,
    // 4 symmetric, 5 to 7 the role of a matching binary constituent plus 3.
    OneBased2<std::uint8_t, kMaxExcessCoefficients, kMaxConstituents> interpolation_role;
    OneBased<std::int32_t, kMaxGroups> interpolation_limit;
};

using PairName = FixedText<kPairNameWidth>;

// Names and entries of the pair models.
struct PairFractionData {
    // Per constituent slot: end-member and pair names of " QUAS " phases, quadruplet names of
    // " SUBG"/" SUBQ" phases.
    OneBased<PairName, kMaxConstituents> pair_name;
    OneBased<std::int32_t, kMaxGroups> longest_pair_name;
    // " QSOL " entries, numbered across the " QSOL " phases: the singles (j, j), then (i, k).
    OneBased2<std::int32_t, kMaxPairEntries, 2> entry_constituent;
    OneBased<PairName, kMaxPairEntries> entry_name;
    OneBased<std::int32_t, kMaxGroups> first_entry;
    OneBased<std::int32_t, kMaxGroups> last_entry;
    OneBased<std::int32_t, kMaxGroups> entry_count;
    OneBased<std::int32_t, kMaxGroups> positive_count;
    std::int32_t entry_total = 0;  // reset by every data-file read
};

// The fractions of the " QSOL " entries at the last evaluation of their phase, written by its
// model beside the loaded system.
struct PairEntryFractions {
    OneBased<double, kMaxPairEntries> fraction;  // 2 P of the entry's pair
};

extern const QuasichemicalPairTable& quasichemical_pair_table;
extern const QuasichemicalData& quasichemical_data;
extern const SubqModelData& subq_model_data;
extern const PairFractionData& pair_fraction_data;
extern PairEntryFractions& pair_entry_fractions;

// The " QSOL " factor of constituent j shares the storage of its magnetic critical temperature.
inline double qsol_factor(const SpeciesThermoData& thermo, int j) { return thermo.magnetic_critical_temperature[j]; }
inline double qsol_factor(int j) { return qsol_factor(species_thermo_data, j); }

// With *position 0 builds the quadruplets of phase p from its pairs (a phase whose pairs and
// counts do not fit fails with block status 1); above 0 reads its parameter block, numbering
// from *position and leaving it one past the last parameter.
void read_quasichemical_block(int p, std::int32_t* position, std::int32_t unit);

// Ties each parameter of quadruplet phase p to its quadruplet and sets the interpolation roles.
void link_quadruplet_parameters(int p);

}  // namespace qv
