// TQSHOW: the present settings on the LIST unit.
#include <cstdint>

#include "interface/frame.hpp"
#include "listings/settings_listing.hpp"
#include "quorvin/tq.h"

extern "C" QV_API void TQSHOW(int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSHOW", StateNeed::data_read, INFO)) return;
    write_settings_listing(INFO);
}
