// What the slots of the loaded constituents show beyond the loaded data.
#pragma once

#include <cstdint>

#include "data/data_model.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The start of a calculation hands the constituents of a phase copy to a lower copy of the same
// phase when only the higher one holds active constituents; the names and statuses seen at those
// slots follow them until the next read (getters, look-up, listings and the writer see them so).
// A stream's inner equilibrium of one phase sees the other constituents as eliminated while it
// runs. The loaded system stays as read and as the status routines set it.
struct ConstituentView {
    OneBased<std::int32_t, kMaxSlots> shown_slot;  // the loaded slot seen at a slot; 0: itself
    OneBased<bool, kMaxSlots> left_out;            // seen as eliminated
};

extern ConstituentView& constituent_view;

// The loaded slot whose name and status slot j shows.
inline int loaded_slot(int j)
{
    const std::int32_t s = constituent_view.shown_slot[j];
    return s == 0 ? j : s;
}

inline char shown_status(int j) { return constituent_view.left_out[j] ? '#' : constituent_status.status[loaded_slot(j)]; }

// The whole name record seen at slot j: name, status character and volume mark.
inline const FixedText<kSpeciesNameWidth>& shown_name(int j) { return species_table.species_name[loaded_slot(j)]; }

// Slots a and b show each other's loaded constituents from now on.
inline void exchange_shown_slots(int a, int b)
{
    const int la = loaded_slot(a);
    constituent_view.shown_slot[a] = loaded_slot(b);
    constituent_view.shown_slot[b] = la;
}

}  // namespace qv
