// The work the property and model evaluations leave behind, as one part of the core state.
#pragma once

#include <cstdint>

#include "models/cell_model.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_model_work.hpp"
#include "models/pair_fractions.hpp"
#include "models/quadruplet_liquid.hpp"
#include "models/solution_model_state.hpp"
#include "data/cp_form_data.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "properties/water_properties.hpp"

namespace qv {

// Holds the work blocks by value, so one object owns them together. A block can serve several
// steps: saved_partials in the excess work is filled by the magnetic step and again by the range
// terms of a quadruplet phase, so its content is valid only until the next step that writes it.
struct EvaluationWork {
    PartialProperties partial_properties;
    SpeciesPropertyWork species_property_work;
    FluidEosWork fluid_eos_work;
    CpFormData cp_form_data;
    SolutionModelState solution_model_state;
    ExcessModelWork excess_model_work;
    CellModelWork cell_model_work;
    PairModelWork pair_model_work;
    CompositionRangeMarkers composition_range_markers;
    WaterBlock water_block;
    QuadrupletModelWork quadruplet_model_work;
    std::uint64_t solution_evaluations = 0;
};

}  // namespace qv
