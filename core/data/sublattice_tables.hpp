// Sublattices of the mixture phases, their derived slot bounds and the element symbol table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

using SublatticeName = FixedText<kSublatticeNameWidth>;

struct SublatticeTable {
    OneBased<std::int32_t, kMaxMixturePhases> sublattice_count;  // 0 after a failed block
    OneBased<double, kMaxMixturePhases> site_total_inverse;
    OneBased2<std::int32_t, kMaxMixturePhases, kMaxSublattices> sublattice_constituent_count;

    // Sublattice constituents on sublattices 1..s, for s = 0..4.
    std::array<std::array<std::int32_t, kMaxSublattices + 1>, kMaxMixturePhases> cumulative_items{};
    std::int32_t& sublattice_cumulative_count(int p, int s)
    {
        QV_CHECK_INDEX(p, 1, kMaxMixturePhases);
        QV_CHECK_INDEX(s, 0, kMaxSublattices);
        return cumulative_items[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(s)];
    }
    std::int32_t sublattice_cumulative_count(int p, int s) const
    {
        QV_CHECK_INDEX(p, 1, kMaxMixturePhases);
        QV_CHECK_INDEX(s, 0, kMaxSublattices);
        return cumulative_items[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(s)];
    }

    // Per slot (phase offset + position in the sublattice) and sublattice.
    OneBased2<SublatticeName, kMaxSublatticeConstituents, kMaxSublattices> sublattice_constituent_name;
    OneBased2<std::int32_t, kMaxSublatticeConstituents, kMaxSublattices> sublattice_name_length;
    OneBased2<std::int32_t, kMaxSublatticeConstituents, kMaxSublattices> sublattice_constituent_code;

    // Per constituent: which constituent of sublattice s it holds (1..count of s).
    OneBased2<std::int32_t, kMaxConstituents, kMaxSublattices> constituent_sublattice_index;
    OneBased<std::int32_t, kMaxMixturePhases> ionic_marker;
};

// Site numbers, sublattice charges and coordinations: the reader fills them from the data-file,
// and the ionic liquid model sets its phases' values from the composition at each evaluation
// (the vacancy's charge and the site numbers P and Q), so they live beside the loaded system.
struct SublatticeSites {
    OneBased2<double, kMaxMixturePhases, kMaxSublattices> site_number;
    OneBased2<double, kMaxSublatticeConstituents, 2> sublattice_charge;  // sublattices 1 and 2
    OneBased2<double, kMaxConstituents, 2> constituent_coordination;
};

struct SublatticeBounds {
    OneBased2<std::int32_t, kMaxMixturePhases, kMaxSublattices> sublattice_last_slot;
    OneBased2<std::int32_t, kMaxMixturePhases, kMaxSublattices> sublattice_last_pair_slot;
    OneBased2<std::int32_t, kMaxConstituents, kMaxSublattices> constituent_sublattice_slot;
    OneBased2<std::int32_t, kMaxMixturePhases, kMaxSublattices> sublattice_slot_base;
    OneBased<std::int32_t, kMaxMixturePhases> ionic_marker_slot;
};

extern const SublatticeTable& sublattice_table;
extern const SublatticeBounds& sublattice_bounds;
extern SublatticeSites& sublattice_sites;

// Result codes of lookup_element_symbol beyond the element slots 1..105.
inline constexpr std::int32_t kElectronSymbol = 106;  // electron-like or blank
inline constexpr std::int32_t kUnknownSymbol = 107;

// Slot 1..105 of a matching element symbol (two characters, blanks significant), 106 for an
// electron-like or blank symbol, 107 when nothing matches.
[[nodiscard]] std::int32_t lookup_element_symbol(std::string_view symbol);

// Gives mixture phase p one sublattice holding its declared constituents, site number 1.
void set_single_sublattice_defaults(int p);

// Reads the sublattice block of mixture phase p and derives its slot bounds; on failure leaves
// sublattice_count(p) at 0.
void read_sublattice_block(int p, std::int32_t unit);

// What snap_to_sixtieths snaps: the stoichiometries of phase p's constituents to multiples of
// 1/60, or its site numbers, which are then divided by their total.
enum class SixtiethsSnap {
    stoichiometries,
    sites_beside_vacancy,  // a last vacancy-only sublattice is left out of the total
    sites,
};
void snap_to_sixtieths(int p, SixtiethsSnap what);

}  // namespace qv
