// Parameter blocks of the cell, quasichemical-family and aqueous-family phases.
#pragma once

#include <cstdint>

namespace qv {

// Each reads the parameters of phase p, numbering them from *position and leaving it one past
// the last. ReadFailureContext::block_status is left as the block's terminating integer (a
// negative one announces ternary designations), or 1 on failure with the parameter number.

// " GAYE ": arranges the constituents on two sublattices by their model integers first.
void read_gaye_block(int p, std::int32_t* position, std::int32_t unit);

// Model names beginning " Q"; a " QSOL " phase is checked and arranged by its model reals first.
void read_q_model_block(int p, std::int32_t* position, std::int32_t unit);

// Every other model that reads a parameter block: the aqueous, Wagner, BDEF, HOCH, user and
// " SUBX " models.
void read_aqueous_model_block(int p, std::int32_t* position, std::int32_t unit);

}  // namespace qv
