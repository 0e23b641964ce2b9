// TQSIZE, TQNSIZ, TQUSED, TQNUSE: the capacities of the data model and how much of them is in use.
#include <cstdint>

#include "data/data_model.hpp"
#include "interface/frame.hpp"
#include "platform/capacities.hpp"
#include "quorvin/tq.h"

// Fills caller-supplied integers either with the compile-time capacities of the data model or with
// the matching counts from the shared usage_counts. Each entry point first passes enter_routine
// and returns without writing a size or count if that refuses. TQSIZE and TQUSED share one order
// of positions, TQNSIZ and TQNUSE another, so a caller can compare limit and use position by
// position only within a pair. A change to one routine's order has to be made in its partner too.
extern "C" QV_API void TQSIZE(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE,
                              int32_t* NF, int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ,
                              int32_t* NK, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSIZE", StateNeed::initialised, INFO, OwedProperties::keep)) return;
    *NA = kMaxConstituents;
    *NB = kMaxComponents;
    *NC = kMaxMixturePhases;
    *ND = kMaxExcessCoefficients;
    *NE = kMaxMagneticCoefficients;
    *NF = kMaxSublattices;
    *NG = kMaxSublatticeConstituents;
    *NH = kMaxOxideConstituents;
    *NI = kMaxRangesPerConstituent;
    *NJ = kMaxRanges;
    *NK = kMaxVolumeConstituents;
}

// ND and NE are the per-phase excess and magnetic counts, set against the capacities TQSIZE
// returns in the same positions. TQNUSE reports totals for these two instead.
extern "C" QV_API void TQUSED(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE,
                              int32_t* NF, int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ,
                              int32_t* NK, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQUSED", StateNeed::initialised, INFO, OwedProperties::keep)) return;
    const UsageCounts& used = usage_counts;
    *NA = used.constituents_used;
    *NB = used.components_used;
    *NC = used.mixture_phases_used;
    *ND = used.excess_per_phase_used;
    *NE = used.magnetic_per_phase_used;
    *NF = used.sublattices_used;
    *NG = used.sublattice_constituents_used;
    *NH = used.oxide_constituents_used;
    *NI = used.ranges_per_constituent_used;
    *NJ = used.ranges_used;
    *NK = used.volume_constituents_used;
}

// From ND on the order departs from TQSIZE: sublattices come fourth here but sixth there, and the
// excess and magnetic capacities move back to NI and NJ.
extern "C" QV_API void TQNSIZ(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE,
                              int32_t* NF, int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ,
                              int32_t* NK, int32_t* NL, int32_t* NM, int32_t* NN, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNSIZ", StateNeed::initialised, INFO)) return;
    *NA = kMaxConstituents;
    *NB = kMaxComponents;
    *NC = kMaxMixturePhases;
    *ND = kMaxSublattices;
    *NE = kMaxOxideConstituents;
    *NF = kMaxRangesPerConstituent;
    *NG = kMaxRanges;
    *NH = kMaxPhases;
    *NI = kMaxExcessCoefficients;
    *NJ = kMaxMagneticCoefficients;
    *NK = kMaxTernaryDesignations;
    // Positions kept for capacities the data model does not have.
    *NL = 0;
    *NM = 0;
    *NN = 0;
}

// Follows the order of TQNSIZ, including the three trailing zeros. NI, NJ and NK are totals, so NI
// can differ from the ND of TQUSED for the same data.
extern "C" QV_API void TQNUSE(int32_t* NA, int32_t* NB, int32_t* NC, int32_t* ND, int32_t* NE,
                              int32_t* NF, int32_t* NG, int32_t* NH, int32_t* NI, int32_t* NJ,
                              int32_t* NK, int32_t* NL, int32_t* NM, int32_t* NN, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNUSE", StateNeed::initialised, INFO)) return;
    const UsageCounts& used = usage_counts;
    *NA = used.constituents_used;
    *NB = used.components_used;
    *NC = used.mixture_phases_used;
    *ND = used.sublattices_used;
    *NE = used.oxide_constituents_used;
    *NF = used.ranges_per_constituent_used;
    *NG = used.ranges_used;
    *NH = used.phases_used;
    *NI = used.excess_total_used;
    *NJ = used.magnetic_total_used;
    *NK = used.ternary_total_used;
    *NL = 0;
    *NM = 0;
    *NN = 0;
}
