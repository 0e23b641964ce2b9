// The solution model kind of the groups, parsed from the model name when the name is stored.
#pragma once

#include <string_view>

#include "data/data_model.hpp"

namespace qv {

inline const ModelKind& model_kind(int g) { return phase_table.model_name[g].kind(); }

// Whether the model name text of group g begins with `prefix` (compared over its length): the
// rule that the parsed kind answers for every name.
inline bool model_name_begins(int g, std::string_view prefix)
{
    return phase_table.model_name[g].view().substr(0, prefix.size()) == prefix;
}

inline bool is_aqueous_phase(int g) { return model_kind(g).aqueous; }
inline bool is_magnetic_phase(int g) { return model_kind(g).magnetic; }

// Aqueous models whose solvent and solutes come from the water model (" PICZ ", " HT...").
inline bool uses_water_model(int g) { return model_kind(g).is_plain(ModelFamily::picz) || model_kind(g).in(ModelGroup::ht); }

// Ideal-family and aqueous models carry no extra reals on the name records.
inline bool is_ideal_family(int g) { return model_kind(g).in(ModelGroup::id) || is_aqueous_phase(g); }

}  // namespace qv
