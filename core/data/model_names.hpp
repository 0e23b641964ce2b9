// The solution model kind of the groups, parsed from the model name when the name is stored.
#pragma once

#include <string_view>

#include "data/data_model.hpp"

namespace qv {

// Each query takes the phase table it reads; the forms without it read the loaded one.
inline const ModelKind& model_kind(const PhaseTable& phases, int g) { return phases.model_name[g].kind(); }
inline const ModelKind& model_kind(int g) { return model_kind(phase_table, g); }

// Whether the model name text of group g begins with `prefix` (compared over its length): the
// rule that the parsed kind answers for every name.
inline bool model_name_begins(const PhaseTable& phases, int g, std::string_view prefix)
{
    return phases.model_name[g].view().substr(0, prefix.size()) == prefix;
}
inline bool model_name_begins(int g, std::string_view prefix) { return model_name_begins(phase_table, g, prefix); }

inline bool is_aqueous_phase(const PhaseTable& phases, int g) { return model_kind(phases, g).aqueous; }
inline bool is_aqueous_phase(int g) { return is_aqueous_phase(phase_table, g); }
inline bool is_magnetic_phase(const PhaseTable& phases, int g) { return model_kind(phases, g).magnetic; }
inline bool is_magnetic_phase(int g) { return is_magnetic_phase(phase_table, g); }

// Aqueous models whose solvent and solutes come from the water model (" PICZ ", " HT...").
inline bool uses_water_model(const PhaseTable& phases, int g)
{
    return model_kind(phases, g).is_plain(ModelFamily::picz) || model_kind(phases, g).in(ModelGroup::ht);
}
inline bool uses_water_model(int g) { return uses_water_model(phase_table, g); }

// Aqueous models whose Debye-Hueckel slope follows T and P through water's dielectric constant:
// all but " IDWZ " and " HTSZ ".
inline bool has_debye_hueckel_slope(const PhaseTable& phases, int g)
{
    const ModelKind& kind = model_kind(phases, g);
    return kind.aqueous && !kind.is_plain(ModelFamily::idwz) && !kind.is_plain(ModelFamily::htsz);
}
inline bool has_debye_hueckel_slope(int g)
{
    return has_debye_hueckel_slope(phase_table, g);
}

// Ideal-family and aqueous models carry no extra reals on the name records.
inline bool is_ideal_family(const PhaseTable& phases, int g)
{
    return model_kind(phases, g).in(ModelGroup::id) || is_aqueous_phase(phases, g);
}
inline bool is_ideal_family(int g) { return is_ideal_family(phase_table, g); }

}  // namespace qv
