// A property evaluation of a TQ routine in its own scratch, so that the last results, their
// partial properties and the models' work stay as the calculation left them.
#pragma once

#include "data/data_model.hpp"
#include "interface/interface_work.hpp"
#include "models/model_records.hpp"
#include "solver/results/property_scope.hpp"

namespace qv {

// The scratch's arrays start from the solver's values of those the models read, so that what an
// evaluation leaves in the shared caches (the fluid and water terms) is what the same evaluation
// on the solver's arrays would leave.
void take_solver_inputs(PropertyScratch& scratch);

// The scope of an evaluation in `scratch` at the point t, p, rt, with `point` as the models'
// evaluation point; the listed phases and component rows are the solver's.
class ScratchEvaluation {
public:
    ScratchEvaluation(PropertyScratch& scratch, EvaluationState& point, double& t, double& p, double& rt);
    ScratchEvaluation(const ScratchEvaluation&) = delete;
    ScratchEvaluation& operator=(const ScratchEvaluation&) = delete;

    [[nodiscard]] const PropertyScope& scope() const { return scope_; }

private:
    ModelRecords rec_;
    PropertyScope scope_;
};

}  // namespace qv
