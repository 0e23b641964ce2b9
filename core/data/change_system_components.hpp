// Re-expressing the loaded system in other system components.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/fixed_text.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Work of a change of system components. It has a linear system of its own and stages every
// new row, name and mass here, so that a change refused at any call leaves the system's records,
// the solver's linear system and the conditions exactly as they were.
struct ComponentChangeWork {
    OneBased<std::int32_t, kMaxComponents> new_component_slot;  // in the caller's order
    // Amount of new component c in constituent j.
    OneBased2<double, kMaxConstituents, kMaxComponents> converted_stoichiometry;
    // Old component columns: 1..n taken over by the new components, n+1..K still a basis with them.
    OneBased<std::int32_t, kMaxComponents> column_order;
    LinearSolverWork system;
    OneBased<double, kMaxComponents> staged_mass;  // g/mol
    OneBased<FixedText<kNameWidth>, kMaxComponents> staged_name;
    OneBased<std::int32_t, kMaxComponents> staged_name_length;
};

extern ComponentChangeWork& component_change_work;

enum class ComponentChange {
    tested,                  // n below the component count: the first n are independent
    changed,                 // the system is in the new components; its unit labels are due
    dependent,               // the first n are not linearly independent; nothing changed
};

// Whether a phase of the system has component terms: excess parameters over the fractions of the
// system components themselves, whose values hold only for the components of the data-file.
[[nodiscard]] bool has_component_term_parameters();

// Examines the first n entries of component_change_work.new_component_slot (slots 1 to the last
// component slot). Below the component count it only tests them; at the component count it
// tests them and then re-expresses every constituent in the new components, gives the component
// slots their names and molar masses, and recomputes the derived data and the amount factors.
// Callers go through n = 1, 2, ..., K so that a dependent component is refused at the first
// call that reaches it.
[[nodiscard]] ComponentChange change_system_components(int n);

}  // namespace qv
