// Tests on the six-character solution model names of the groups.
#pragma once

#include <string_view>

#include "data/data_model.hpp"

namespace qv {

// Whether the model name of group g begins with `prefix` (compared over its length).
inline bool model_name_begins(int g, std::string_view prefix)
{
    return phase_table.model_name[g].view().substr(0, prefix.size()) == prefix;
}

// Fifth character "Z": an aqueous phase.
inline bool is_aqueous_phase(int g) { return phase_table.model_name[g][5] == 'Z'; }

// Sixth character "M": a magnetic phase.
inline bool is_magnetic_phase(int g) { return phase_table.model_name[g][6] == 'M'; }

// Model names beginning " ID" and aqueous models carry no extra reals on the name records.
inline bool is_ideal_family(int g) { return model_name_begins(g, " ID") || is_aqueous_phase(g); }

}  // namespace qv
